// Chinese reading index: loading the whole CC-CEDICT (both views) as YAML
// and as an indexed payload, with the heap the loaded index holds, and the
// pinyin-paths and lattice fronts for Chinese texts of 4, 16 and 64
// characters. The dictionaries are those of bundles/zh-cedict-tone3 and
// bundles/zh-cedict-no-tone; a YAML copy of each payload, and an indexed one
// rewritten from the YAML form, are written to a temporary directory once.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "bundle_payloads.hpp"
#include "reference/pinyin_string_list.hpp"
#include "text/utf8.hpp"
#include "zh/cedict_reading_index.hpp"
#include "zh/cedict_yaml_records.hpp"
#include "zh/zh_indexed_payload_writer.hpp"
#include "zh/zh_query.hpp"

namespace {

using orvel::DictionaryOptions;
using orvel::zh::CedictReadingIndex;

// Holds the paths of the written YAML and indexed files, and their sizes in bytes, which
// BM_CedictLoadSample reports as bytes processed.
struct Forms {
  std::filesystem::path yaml, indexed;
  std::uint64_t yaml_bytes = 0, indexed_bytes = 0;
};

// Loads the shipped indexed payload and writes its entries as YAML, with a header that carries
// that index's pinyin view. It then loads the YAML back through the path loader and writes that
// index out as indexed bytes. The .idx file is therefore the rewrite from YAML, not the shipped
// file. Failed loads return nullopt.
std::optional<Forms> make_forms(const char* bundle) {
  Forms forms;
  auto shipped = orvel::zh::read_payload_file_bounded(orvel::bench::bundle_payload(bundle));
  if (!shipped) return std::nullopt;
  auto shipped_index = CedictReadingIndex::from_indexed_owned_bytes(std::move(*shipped));
  if (!shipped_index) return std::nullopt;
  const std::string text = orvel::bench::payload_yaml(
      "schema_version: 1\npayload_type: orvel.zh.reading-index.surface-readings\npinyin_view: " +
          std::string(shipped_index->pinyin_view()) + "\n",
      shipped_index->artifact_payload().entries);
  // Uses a fixed directory under the system temp path, with one file pair per bundle name,
  // overwritten each time the process starts.
  const auto dir = std::filesystem::temp_directory_path() / "orvel_cedict_bench";
  std::filesystem::create_directories(dir);
  forms.yaml = dir / (std::string(bundle) + ".yaml");
  forms.indexed = dir / (std::string(bundle) + ".idx");
  std::ofstream(forms.yaml, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
  auto index = CedictReadingIndex::from_artifact_payload_path(forms.yaml);
  if (!index) return std::nullopt;
  const auto bytes = orvel::zh::zh_indexed_payload_bytes(*index);
  std::ofstream(forms.indexed, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  forms.yaml_bytes = text.size();
  forms.indexed_bytes = bytes.size();
  return forms;
}

// Both statics are initialised on the first call in declaration order, so whichever view is asked
// for first, both bundles' files are written then.
const std::optional<Forms>& sample(bool tone3) {
  static const std::optional<Forms> t = make_forms("zh-cedict-tone3");
  static const std::optional<Forms> n = make_forms("zh-cedict-no-tone");
  return tone3 ? t : n;
}

// Called only after sample() has succeeded, on files that make_forms has just written and loaded
// once.
CedictReadingIndex load_indexed(const std::filesystem::path& path) {
  auto bytes = orvel::zh::read_payload_file_bounded(path);
  return std::move(*CedictReadingIndex::from_indexed_owned_bytes(std::move(*bytes)));
}

CedictReadingIndex load(const Forms& forms, bool indexed) {
  return indexed ? load_indexed(forms.indexed) : *CedictReadingIndex::from_artifact_payload_path(forms.yaml);
}

// mallinfo2 is glibc's. uordblks is the number of bytes in chunks currently allocated, so a
// before-and-after difference approximates what one load keeps on the heap.
std::size_t heap_in_use() { return mallinfo2().uordblks; }

// range(0): 1 tone3 / 0 no-tone; range(1): 1 indexed / 0 YAML.
void BM_CedictLoadSample(benchmark::State& state) {
  const bool tone3 = state.range(0) != 0;
  const bool indexed = state.range(1) != 0;
  const auto& forms = sample(tone3);
  if (!forms) {
    state.SkipWithError("bundles/zh-cedict-* not found");
    return;
  }
  std::size_t held = 0;
  for (auto _ : state) {
    const std::size_t before = heap_in_use();
    auto index = load(*forms, indexed);
    // Measured while `index` is still alive. It is destroyed at the end of the body, so each
    // iteration starts from a similar heap, and `held` keeps the last iteration's value.
    held = heap_in_use() - before;
    benchmark::DoNotOptimize(index);
  }
  // Bytes are converted to MiB with 2^20. For example, 50,331,648 held bytes shows as 48.
  state.counters["index_heap_MiB"] = static_cast<double>(held) / (1 << 20);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() *
                                                    (indexed ? forms->indexed_bytes : forms->yaml_bytes)));
  state.SetLabel(std::string(tone3 ? "tone3 " : "no-tone ") + (indexed ? "indexed" : "yaml"));
}
// The product gives four runs: tone3 YAML, tone3 indexed, no-tone YAML and no-tone indexed.
// Iterations(3) fixes the count at three.
BENCHMARK(BM_CedictLoadSample)->ArgsProduct({{1, 0}, {0, 1}})->Unit(benchmark::kMillisecond)->Iterations(3);

// A Chinese text of n characters cut from a fixed run of common words.
std::string chinese_text(std::size_t n) {
  // Repeats the 37-character run until it reaches at least n code points, then cuts in UTF-32 so
  // no UTF-8 sequence is split. For n = 4 the text is 中国人民, and for n = 64 two copies (74
  // characters) are cut to 64.
  const std::u32string words = U"中国人民银行在北京和上海的大学里听音乐长城重庆你好我们的朋友都很高兴见到你";
  std::u32string text;
  while (text.size() < n) text += words;
  return orvel::text::encode_utf8(std::u32string_view(text).substr(0, n));
}

// Keeps two tone3 indexes, one loaded from the YAML file and labelled "map", and one from the
// rewritten .idx. Both are built on the first call.
const CedictReadingIndex* front_index(bool indexed) {
  static const std::optional<CedictReadingIndex> map =
      sample(true) ? std::optional(load(*sample(true), false)) : std::nullopt;
  static const std::optional<CedictReadingIndex> idx =
      sample(true) ? std::optional(load(*sample(true), true)) : std::nullopt;
  const auto& which = indexed ? idx : map;
  return which ? &*which : nullptr;
}

// range(0): characters; range(1): 1 indexed / 0 map; range(2): max_paths.
template <bool Lattice>
void run_front(benchmark::State& state) {
  const CedictReadingIndex* index = front_index(state.range(1) != 0);
  if (index == nullptr) {
    state.SkipWithError("bundles/zh-cedict-* not found");
    return;
  }
  const std::string text = chinese_text(static_cast<std::size_t>(state.range(0)));
  DictionaryOptions options;
  options.max_paths = static_cast<std::uint64_t>(state.range(2));
  // Holds the node or path count from the last iteration, which is reported once after the loop.
  std::size_t size = 0;
  for (auto _ : state) {
    if constexpr (Lattice) {
      auto lattice = orvel::zh::zh_or_direct_lattice(text, *index, options);
      size = lattice->node_count();
      benchmark::DoNotOptimize(lattice);
    } else {
      auto paths = orvel::zh::zh_or_direct_pinyin_paths(text, *index, options);
      size = paths->size();
      benchmark::DoNotOptimize(paths);
    }
  }
  state.counters[Lattice ? "nodes" : "paths"] = static_cast<double>(size);
  state.SetLabel(state.range(1) != 0 ? "indexed" : "map");
}

void BM_CedictPinyinPaths(benchmark::State& state) { run_front<false>(state); }
void BM_CedictLattice(benchmark::State& state) { run_front<true>(state); }
// Each product gives six runs (three lengths times two index forms) with max_paths 1024.
BENCHMARK(BM_CedictPinyinPaths)->ArgsProduct({{4, 16, 64}, {0, 1}, {1024}})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CedictLattice)->ArgsProduct({{4, 16, 64}, {0, 1}, {1024}})->Unit(benchmark::kMicrosecond);
// The largest path cap on the longest text: work and memory stay bounded.
BENCHMARK(BM_CedictPinyinPaths)->Args({64, 0, 16384})->Unit(benchmark::kMillisecond);
// The 16384 cap runs only on the map index (range(1) is 0), with 64 characters.
BENCHMARK(BM_CedictLattice)->Args({64, 0, 16384})->Unit(benchmark::kMillisecond);

}  // namespace
