// The Japanese query front over the UniDic sample (map form): lattices and
// romaji strings of 10-, 40- and 200-character mixed texts (kanji words,
// kana and typed romaji), with the lattice size as counters: nodes and arcs
// of the lattice the front returns, and raw_nodes and raw_arcs of the
// builder's lattice of the same dictionary paths before it is reduced.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bundle_payloads.hpp"
#include "ja/query.hpp"
#include "ja/romaji_lattice_fronts.hpp"
#include "ja/romaji_lattice_reduction.hpp"
#include "ja/segmentation.hpp"
#include "ja/unidic_reading_index.hpp"
#include "reference/dictionary_reading_paths.hpp"
#include "reference/romaji_string_list.hpp"
#include "text/utf8.hpp"

namespace {

using orvel::DictionaryOptions;
using orvel::ja::UnidicReadingIndex;

// The map form of the sample's index (bundles/ja-unidic-sample).
const UnidicReadingIndex* sample_index() {
  // Built once: the shipped indexed payload is opened, exported with artifact_payload and rebuilt
  // through from_artifact_payload, so the benchmarks run on the map form and not the indexed one;
  // any failed step leaves a null pointer, which each benchmark turns into a skip.
  static const std::unique_ptr<UnidicReadingIndex> index = []() -> std::unique_ptr<UnidicReadingIndex> {
    auto bytes = orvel::ja::unidic::read_payload_file_bounded(orvel::bench::bundle_payload("ja-unidic-sample"));
    if (!bytes) return nullptr;
    auto indexed = UnidicReadingIndex::from_indexed_owned_bytes(std::move(*bytes));
    if (!indexed) return nullptr;
    auto loaded = UnidicReadingIndex::from_artifact_payload(indexed->artifact_payload());
    if (!loaded) return nullptr;
    return std::make_unique<UnidicReadingIndex>(std::move(*loaded));
  }();
  return index.get();
}

// A mixed text of `chars` characters, repeating one 10-character phrase.
std::string mixed_text(std::size_t chars) {
  // Lengths are counted in code points: the phrase is repeated until the text reaches at least
  // chars and then cut to exactly chars, so a cut can fall inside the phrase.
  static const std::u32string phrase = U"東京の猫はneko";
  std::u32string text;
  while (text.size() < chars) text += phrase;
  text.resize(chars);
  // Encoded to UTF-8 only after the cut, so no multi-byte character is split.
  return orvel::text::encode_utf8(text);
}

void BM_JaLatticeFront(benchmark::State& state) {
  const UnidicReadingIndex* index = sample_index();
  if (index == nullptr) {
    state.SkipWithError("bundles/ja-unidic-sample not found");
    return;
  }
  // range(0) is the text length in characters, range(1) the max_paths value.
  const std::string text = mixed_text(static_cast<std::size_t>(state.range(0)));
  DictionaryOptions options;
  options.max_paths = static_cast<std::uint64_t>(state.range(1));
  std::uint64_t nodes = 0, arcs = 0;
  for (auto _ : state) {
    auto lattice = orvel::ja::unidic_or_direct_lattice(text, *index, options);
    // A failed front ends the benchmark with its error message instead of timing an error path.
    if (!lattice) {
      state.SkipWithError(lattice.error().message().c_str());
      return;
    }
    // The counters keep the sizes from the last iteration.
    nodes = lattice->node_count();
    arcs = lattice->arcs().size();
    benchmark::DoNotOptimize(lattice);
  }
  state.counters["nodes"] = static_cast<double>(nodes);
  state.counters["arcs"] = static_cast<double>(arcs);

  // The same segmentations (these texts are read with direct stretches)
  // through the builder alone.
  auto paths = orvel::ja::dictionary_reading_paths(*index, text, options, true);
  // The raw counters are left off when the paths fail; the timed result still stands.
  if (!paths) return;
  std::vector<std::vector<orvel::ja::RomajiSegmentInput>> inputs;
  // Each dictionary path becomes one segment list, direct stretches marked Direct and the others
  // Reading, the input form the builder takes.
  for (const orvel::ja::DictionaryReadingPath& path : *paths) {
    auto& input = inputs.emplace_back();
    path.for_each_segment([&](const orvel::ja::DictionaryReadingSegment& segment) {
      input.push_back({segment.reading,
                       segment.direct ? orvel::ja::RomajiSegmentMode::Direct : orvel::ja::RomajiSegmentMode::Reading});
    });
  }
  // The same options, including range(1) as max_paths, feed these paths, so raw and reduced counts
  // describe the same text and limit.
  auto raw = orvel::ja::romaji_lattice_from_supported_segmented_readings(inputs);
  // Both the outer result and the lattice inside it must be present before it can be counted.
  if (!raw || !*raw) return;
  state.counters["raw_nodes"] = static_cast<double>((*raw)->node_count());
  state.counters["raw_arcs"] = static_cast<double>((*raw)->arcs().size());
}

// The reduction alone, on the builder's lattice of the text's dictionary
// paths.
void BM_JaLatticeReduction(benchmark::State& state) {
  const UnidicReadingIndex* index = sample_index();
  if (index == nullptr) {
    state.SkipWithError("bundles/ja-unidic-sample not found");
    return;
  }
  const std::string text = mixed_text(static_cast<std::size_t>(state.range(0)));
  // Paths and raw lattice are built once with default options outside the loop, so only the
  // reduction is timed.
  auto paths = orvel::ja::dictionary_reading_paths(*index, text, DictionaryOptions{}, true);
  if (!paths) {
    state.SkipWithError(paths.error().message().c_str());
    return;
  }
  std::vector<std::vector<orvel::ja::RomajiSegmentInput>> inputs;
  for (const orvel::ja::DictionaryReadingPath& path : *paths) {
    auto& input = inputs.emplace_back();
    path.for_each_segment([&](const orvel::ja::DictionaryReadingSegment& segment) {
      input.push_back({segment.reading,
                       segment.direct ? orvel::ja::RomajiSegmentMode::Direct : orvel::ja::RomajiSegmentMode::Reading});
    });
  }
  auto raw = orvel::ja::romaji_lattice_from_supported_segmented_readings(inputs);
  // Skips when the builder fails or yields no lattice.
  if (!raw || !*raw) {
    state.SkipWithError("no lattice");
    return;
  }
  std::uint64_t nodes = 0;
  for (auto _ : state) {
    // Every iteration reduces the same prebuilt raw lattice.
    orvel::Lattice reduced = orvel::ja::reduce_reading_lattice(**raw);
    nodes = reduced.node_count();
    benchmark::DoNotOptimize(reduced);
  }
  state.counters["nodes"] = static_cast<double>(nodes);
}
// Text lengths of 10, 40 and 200 characters.
BENCHMARK(BM_JaLatticeReduction)->Arg(10)->Arg(40)->Arg(200)->Unit(benchmark::kMicrosecond);
// Text length, then max_paths.
BENCHMARK(BM_JaLatticeFront)
    ->Args({10, 1024})
    ->Args({40, 1024})
    ->Args({200, 1024})
    ->Args({200, 16384})
    ->Unit(benchmark::kMicrosecond);

void BM_JaRomajiPathsFront(benchmark::State& state) {
  const UnidicReadingIndex* index = sample_index();
  if (index == nullptr) {
    state.SkipWithError("bundles/ja-unidic-sample not found");
    return;
  }
  const std::string text = mixed_text(static_cast<std::size_t>(state.range(0)));
  const DictionaryOptions options;
  std::uint64_t strings = 0;
  for (auto _ : state) {
    // The front returns the romaji strings; strings counts them from the last iteration.
    auto paths = orvel::ja::unidic_or_direct_romaji_paths(text, *index, options);
    if (!paths) {
      state.SkipWithError(paths.error().message().c_str());
      return;
    }
    strings = paths->size();
    benchmark::DoNotOptimize(paths);
  }
  state.counters["strings"] = static_cast<double>(strings);
}
// Text lengths of 10, 40 and 200 characters, with default options.
BENCHMARK(BM_JaRomajiPathsFront)->Arg(10)->Arg(40)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace
