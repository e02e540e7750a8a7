// Every kind of dictionary method on ordinary Japanese sentences with the
// whole UniDic dictionary (663,935 surfaces), and the steps they are made
// of: the lattice front, the romaji reading set, the similarity kernel.
//
// The dictionary is the indexed payload of bundles/ja-unidic.
#include <benchmark/benchmark.h>

#include <optional>
#include <string>
#include <vector>

#include "bundle_payloads.hpp"
#include "core/dictionary_options.hpp"
#include "core/lattice_similarity.hpp"
#include "ja/query.hpp"
#include "ja/unidic_reading_index.hpp"
#include "ja/reading_front.hpp"
#include "metrics/dictionary_methods.hpp"

namespace orvel {
namespace {

// Loads only the indexed payload, once, in a function-local static. It is not rebuilt through the
// artifact payload. A missing or unreadable file leaves the static empty, so the function returns
// null.
const ja::UnidicReadingIndex* full_index() {
  static const std::optional<ja::UnidicReadingIndex> index = []() -> std::optional<ja::UnidicReadingIndex> {
    auto bytes = ja::unidic::read_payload_file_bounded(bench::bundle_payload("ja-unidic"));
    if (!bytes) return std::nullopt;
    auto loaded = ja::UnidicReadingIndex::from_indexed_owned_bytes(std::move(*bytes));
    if (!loaded) return std::nullopt;
    return std::move(*loaded);
  }();
  return index ? &*index : nullptr;
}

// Sentence pairs of 5 to 30 characters, and two of about 60.
const std::vector<std::pair<std::string, std::string>> kPairs = {
    {"一二三四五", "漢字仮名交じり文"},
    {"私は東京に行きたい", "東京都の新聞社"},
    {"明日は雨が降るでしょう", "あしたはあめがふるでしょう"},
    {"東京駅から新幹線で大阪へ向かう", "東京駅から新幹"},
    {"はより実用的なプログラミング言語の開発を開始し", "ハヨリジツヨウテキナプログラミングゲンゴノカイハツヲカイシシ"},
    {"彼女は毎朝コーヒーを飲みながら新聞を読んでいます", "かのじょはまいあさこーひーをのみながらしんぶんをよんでいます"},
    {"日本の首都である東京には多くの人が住んでおり、毎日たくさんの電車が走っています。週末には観光客も訪れます。",
     "にほんのしゅとであるとうきょうにはおおくのひとがすんでおり、まいにちたくさんのでんしゃがはしっています。"},
};

// Default options are shared by every benchmark and by the kernel setup, so the fronts and the
// full methods read with the same limits.
const DictionaryOptions kDefaults;

// Runs `body(call, pairs[range(0)])`, skipping without the dictionary.
template <class Body>
void with_pair(benchmark::State& state, Body body,
               const std::vector<std::pair<std::string, std::string>>& pairs = kPairs) {
  // `pairs` defaults to kPairs. The short-query benchmarks pass kShortQueries instead, and
  // range(0) must index whichever table is passed, because .at throws past its end.
  const ja::UnidicReadingIndex* index = full_index();
  if (index == nullptr) {
    state.SkipWithError("whole UniDic indexed payload not found");
    return;
  }
  const auto& pair = pairs.at(static_cast<std::size_t>(state.range(0)));
  const DictionaryCall<ja::ReadingFront> call{*index, kDefaults};
  for (auto _ : state) body(call, pair);
}

// Registers one argument per entry of kPairs, so the runs follow the table's size. Its seven pairs
// give arguments 0 to 6.
void PairArgs(benchmark::internal::Benchmark* b) {
  for (std::size_t i = 0; i < kPairs.size(); ++i) b->Arg(static_cast<std::int64_t>(i));
  b->Unit(benchmark::kMillisecond);
}

// Times only the lattice front of the left text. pair.second is not used here.
void BM_FullJaLatticeFront(benchmark::State& state) {
  with_pair(state, [](const auto& call, const auto& pair) {
    benchmark::DoNotOptimize(ja::unidic_or_direct_lattice(pair.first, call.index, call.options));
  });
}
BENCHMARK(BM_FullJaLatticeFront)->Apply(PairArgs);

// Times the romaji reading set of the left text alone, the input that the similarity kernel takes.
void BM_FullJaReadingSet(benchmark::State& state) {
  with_pair(state, [](const auto& call, const auto& pair) {
    benchmark::DoNotOptimize(ja::unidic_or_direct_romaji_lattice(pair.first, call.index, call.options));
  });
}
BENCHMARK(BM_FullJaReadingSet)->Apply(PairArgs);

// Both romaji lattices are built once, before the loop, so only best_normalized_similarity is
// timed. One workspace is created outside the loop and reused by every iteration.
void BM_FullJaSimilarityKernel(benchmark::State& state) {
  const ja::UnidicReadingIndex* index = full_index();
  if (index == nullptr) {
    state.SkipWithError("whole UniDic indexed payload not found");
    return;
  }
  const auto& pair = kPairs.at(static_cast<std::size_t>(state.range(0)));
  const auto left = ja::unidic_or_direct_romaji_lattice(pair.first, *index, kDefaults);
  const auto right = ja::unidic_or_direct_romaji_lattice(pair.second, *index, kDefaults);
  if (!left || !right) {
    // The left side's error is reported when both fronts fail, because `left` is tested first.
    state.SkipWithError((left ? right.error() : left.error()).message().c_str());
    return;
  }
  LatticeSimilarityWorkspace workspace;
  for (auto _ : state) benchmark::DoNotOptimize(workspace.best_normalized_similarity(*left, *right));
  // Node counts are recorded after the loop so the kernel time can be read against lattice size.
  state.counters["left_nodes"] = static_cast<double>(left->lattice.node_count());
  state.counters["right_nodes"] = static_cast<double>(right->lattice.node_count());
}
BENCHMARK(BM_FullJaSimilarityKernel)->Apply(PairArgs);

void BM_FullJaDistance(benchmark::State& state) {
  with_pair(state, [](const auto& call, const auto& pair) {
    benchmark::DoNotOptimize(dictionary_distance(call, pair.first, pair.second, std::nullopt));
  });
}
BENCHMARK(BM_FullJaDistance)->Apply(PairArgs);

void BM_FullJaNormalizedSimilarity(benchmark::State& state) {
  with_pair(state, [](const auto& call, const auto& pair) {
    benchmark::DoNotOptimize(dictionary_normalized_similarity(call, pair.first, pair.second, std::nullopt));
  });
}
BENCHMARK(BM_FullJaNormalizedSimilarity)->Apply(PairArgs);

void BM_FullJaCdistSimilarity1x1(benchmark::State& state) {
  with_pair(state, [](const auto& call, const auto& pair) {
    // The one-element vectors are built inside the timed body, so their construction counts in the
    // time. Compare with BM_FullJaNormalizedSimilarity to see what the cdist path adds for a
    // single pair.
    const std::vector<std::string> q{pair.first}, c{pair.second};
    benchmark::DoNotOptimize(dictionary_cdist_normalized_similarity(call, q, c, std::nullopt));
  });
}
BENCHMARK(BM_FullJaCdistSimilarity1x1)->Apply(PairArgs);

// The right text searched in the left one, automatic width.
void BM_FullJaPartialRatio(benchmark::State& state) {
  with_pair(state, [](const auto& call, const auto& pair) {
    // substr cuts bytes, not characters. Every right text here starts with three-byte UTF-8
    // characters, so 9 bytes is exactly three characters. For example, pair 0 gives 漢字仮 and pair 3
    // gives 東京駅.
    benchmark::DoNotOptimize(dictionary_partial_ratio(call, pair.second.substr(0, 9), pair.first, 0, std::nullopt));
  });
}
BENCHMARK(BM_FullJaPartialRatio)->Apply(PairArgs);

void BM_FullJaPartialDistance(benchmark::State& state) {
  with_pair(state, [](const auto& call, const auto& pair) {
    benchmark::DoNotOptimize(
        dictionary_partial_distance(call, pair.second.substr(0, 9), pair.first, 0, std::nullopt));
  });
}
BENCHMARK(BM_FullJaPartialDistance)->Apply(PairArgs);

// The left sentence searched in the right one, both whole.
void BM_FullJaPartialRatioWhole(benchmark::State& state) {
  with_pair(state, [](const auto& call, const auto& pair) {
    benchmark::DoNotOptimize(dictionary_partial_ratio(call, pair.first, pair.second, 0, std::nullopt));
  });
}
BENCHMARK(BM_FullJaPartialRatioWhole)->Apply(PairArgs);

void BM_FullJaPartialDistanceWhole(benchmark::State& state) {
  with_pair(state, [](const auto& call, const auto& pair) {
    benchmark::DoNotOptimize(dictionary_partial_distance(call, pair.first, pair.second, 0, std::nullopt));
  });
}
BENCHMARK(BM_FullJaPartialDistanceWhole)->Apply(PairArgs);

// A sentence's query searched in the next pair's longer sentence, whose
// spans are read at every width up to the query's own.
void BM_FullJaPartialRatioAcross(benchmark::State& state) {
  // With range 0 to 4, `next` runs from 1 to 5, so pair 6 is never the text. For range 0, 一二三四五 is
  // searched in 私は東京に行きたい. kPairs.at(next) is looked up inside the timed body.
  const auto next = static_cast<std::size_t>(state.range(0)) + 1;
  with_pair(state, [next](const auto& call, const auto& pair) {
    benchmark::DoNotOptimize(dictionary_partial_ratio(call, pair.first, kPairs.at(next).first, 0, std::nullopt));
  });
}
BENCHMARK(BM_FullJaPartialRatioAcross)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

void BM_FullJaPartialDistanceAcross(benchmark::State& state) {
  const auto next = static_cast<std::size_t>(state.range(0)) + 1;
  with_pair(state, [next](const auto& call, const auto& pair) {
    benchmark::DoNotOptimize(dictionary_partial_distance(call, pair.first, kPairs.at(next).first, 0, std::nullopt));
  });
}
BENCHMARK(BM_FullJaPartialDistanceAcross)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

// Queries in texts of up to 30 characters: short queries in a sentence whose
// spans near the reading limits (many short spans, each with hundreds of
// dictionary paths); typed romaji before kanji (spans read with and without
// direct stretches); sentences found in two sentences joined.
const std::vector<std::pair<std::string, std::string>> kShortQueries = {
    {"一二三四", "週末には観光客も訪れますが、平日は静かな町です。駅前の商店街"},
    {"一二三四五六", "週末には観光客も訪れますが、平日は静かな町です。駅前の商店街"},
    {"東京駅から新幹", "週末には観光客も訪れますが、平日は静かな町です。駅前の商店街"},
    {"konnichiwa", "konnichiwa日日日日日日日日日日日日日日日日日日日日"},
    {"日日日日日日日日日日日日日日日日日日日日", "日日日日日日日日日日日日日日日日日日日日"},
    {"弟はまだ小学生なのに背が高い", "弟はまだ小学生なのに背が高いこの辺りは夜になると静かになる"},
    {"東京特許許可局長今日急遽休暇許可拒否", "すもももももももものうち東京特許許可局長今日急遽休暇許可拒否"},
    // Ends in an expansion limit met part way through the text.
    {"私の名前は田中です", "昨日の夜、友達と一緒に映画を見に行った私の名前は田中です"},
};

// kShortQueries is passed as the table, and DenseRange(0, 7) covers its eight entries.
void BM_FullJaPartialRatioShortQuery(benchmark::State& state) {
  with_pair(
      state,
      [](const auto& call, const auto& pair) {
        benchmark::DoNotOptimize(dictionary_partial_ratio(call, pair.first, pair.second, 0, std::nullopt));
      },
      kShortQueries);
}
BENCHMARK(BM_FullJaPartialRatioShortQuery)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);

void BM_FullJaPartialDistanceShortQuery(benchmark::State& state) {
  with_pair(
      state,
      [](const auto& call, const auto& pair) {
        benchmark::DoNotOptimize(dictionary_partial_distance(call, pair.first, pair.second, 0, std::nullopt));
      },
      kShortQueries);
}
BENCHMARK(BM_FullJaPartialDistanceShortQuery)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);

// Ten sentences against ten.
void BM_FullJaCdistSimilarity10x10(benchmark::State& state) {
  // Builds ten queries and ten choices from the first five pairs only. For each i, the queries
  // take pair i's two texts, and the choices take the second text of pair (i+1)%5 and the first
  // text of pair (i+2)%5. For i = 4, these are pair 0's second and pair 1's first. The lists are
  // built before the loop, and a single run is registered with no range.
  const ja::UnidicReadingIndex* index = full_index();
  if (index == nullptr) {
    state.SkipWithError("whole UniDic indexed payload not found");
    return;
  }
  std::vector<std::string> queries, choices;
  for (std::size_t i = 0; i < 5; ++i) {
    queries.push_back(kPairs[i].first);
    queries.push_back(kPairs[i].second);
    choices.push_back(kPairs[(i + 1) % 5].second);
    choices.push_back(kPairs[(i + 2) % 5].first);
  }
  const DictionaryCall<ja::ReadingFront> call{*index, kDefaults};
  for (auto _ : state) benchmark::DoNotOptimize(dictionary_cdist_normalized_similarity(call, queries, choices, std::nullopt));
}
BENCHMARK(BM_FullJaCdistSimilarity10x10)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orvel
