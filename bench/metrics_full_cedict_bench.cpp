// Every kind of dictionary method on ordinary Chinese sentences with the
// whole CC-CEDICT in the tone3 view (bundles/zh-cedict-tone3, loaded once),
// and on texts of one character repeated, whose spans have as many
// dictionary paths as the options keep.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bundle_payloads.hpp"
#include "core/dictionary_options.hpp"
#include "metrics/dictionary_methods.hpp"
#include "zh/reading_front.hpp"
#include "zh/cedict_reading_index.hpp"
#include "zh/cedict_yaml_records.hpp"

namespace orvel {
namespace {

// Builds the index once, on first call, in a function-local static. Any failed step leaves it
// empty, so this returns null and every benchmark skips instead of failing. The indexed payload is
// loaded first, and its artifact payload is then loaded again as a second index, which is the one
// kept.
const zh::CedictReadingIndex* sample_index() {
  static const std::optional<zh::CedictReadingIndex> index = []() -> std::optional<zh::CedictReadingIndex> {
    auto bytes = zh::read_payload_file_bounded(bench::bundle_payload("zh-cedict-tone3"));
    if (!bytes) return std::nullopt;
    auto indexed = zh::CedictReadingIndex::from_indexed_owned_bytes(std::move(*bytes));
    if (!indexed) return std::nullopt;
    // The map form, as a YAML payload gives it.
    auto loaded = zh::CedictReadingIndex::from_artifact_payload(indexed->artifact_payload());
    if (!loaded) return std::nullopt;
    return std::move(*loaded);
  }();
  return index ? &*index : nullptr;
}

// A query and a text (the text about 30 characters or fewer).
const std::vector<std::pair<std::string, std::string>> kPairs = {
    {"北京", "我明年去北京上大学"},
    {"这个问题我们需要好好讨论一下", "春节是中国最重要的传统节日这个问题我们需要好好讨论一下"},
    {"人工智能", "人工智能的发展速度越来越快请把窗户关上外面太冷了"},
    {"2024年北京奥运会", "2024年北京奥运会长长长长长长长长长长长长长长长长长长长长"},
    {"重重重重重重重重", "乐乐乐乐乐乐乐乐乐乐乐乐乐乐乐乐乐乐乐乐乐乐乐乐乐乐乐乐乐乐"},
    {"长长长长长长长长长长长长长长长长长长长长", "行行行行行行行行行行行行行行行行行行行行长长长长长长长长长长长长长长长长长长长长"},
};

// Default-constructed options are shared by every benchmark, so all runs use the library's default
// limits.
const DictionaryOptions kDefaults;

// Resolves the index and the pair chosen by range(0) before the timed loop, so each iteration
// times only `body`. kPairs.at throws when range(0) is past the table, so every DenseRange here
// must stay within its six entries.
template <class Body>
void with_pair(benchmark::State& state, Body body) {
  const zh::CedictReadingIndex* index = sample_index();
  if (index == nullptr) {
    state.SkipWithError("bundles/zh-cedict-tone3 not found");
    return;
  }
  const auto& pair = kPairs.at(static_cast<std::size_t>(state.range(0)));
  // One call object, holding the index and the default options, is built per run and passed to
  // every iteration.
  const DictionaryCall<zh::ReadingFront> call{*index, kDefaults};
  for (auto _ : state) body(call, pair);
}

void BM_FullZhNormalizedSimilarity(benchmark::State& state) {
  with_pair(state, [](const auto& call, const auto& pair) {
    benchmark::DoNotOptimize(dictionary_normalized_similarity(call, pair.first, pair.second, std::nullopt));
  });
}
// DenseRange(0, 5) registers one run for each pair index from 0 to 5, which covers all six entries
// of kPairs. Times are reported in milliseconds.
BENCHMARK(BM_FullZhNormalizedSimilarity)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

void BM_FullZhDistance(benchmark::State& state) {
  with_pair(state, [](const auto& call, const auto& pair) {
    benchmark::DoNotOptimize(dictionary_distance(call, pair.first, pair.second, std::nullopt));
  });
}
BENCHMARK(BM_FullZhDistance)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

void BM_FullZhPartialRatio(benchmark::State& state) {
  with_pair(state, [](const auto& call, const auto& pair) {
    // pair.first is searched in pair.second, as in the UniDic partial benchmarks. For pair 4,
    // eight 重 are looked for in thirty 乐.
    benchmark::DoNotOptimize(dictionary_partial_ratio(call, pair.first, pair.second, 0, std::nullopt));
  });
}
BENCHMARK(BM_FullZhPartialRatio)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

void BM_FullZhPartialDistance(benchmark::State& state) {
  with_pair(state, [](const auto& call, const auto& pair) {
    benchmark::DoNotOptimize(dictionary_partial_distance(call, pair.first, pair.second, 0, std::nullopt));
  });
}
BENCHMARK(BM_FullZhPartialDistance)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orvel
