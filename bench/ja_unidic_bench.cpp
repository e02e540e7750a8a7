// UniDic reading index: loading the sample payload in its three forms, the
// whole dictionary in indexed and binary form, and lookups per second in both
// forms. The dictionaries are those of bundles/ja-unidic-sample and
// bundles/ja-unidic; YAML and binary copies of their payloads, and an indexed
// one rewritten from the YAML record, are written to a temporary directory once.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "bundle_payloads.hpp"
#include "ja/unidic_payload_writer.hpp"
#include "ja/unidic_reading_index.hpp"
#include "ja/unidic_yaml_records.hpp"

namespace {

using orvel::ja::UnidicReadingIndex;
using orvel::ja::UnidicReadingIndexPayload;

// Paths of the three payload files written from one bundle, the bundle's surfaces in shuffled
// order as lookup probes, and each file's size in bytes for the bytes-per-second rates.
struct Forms {
  std::filesystem::path yaml, binary, indexed;
  std::vector<std::string> surfaces;
  std::uint64_t yaml_bytes = 0, binary_bytes = 0, indexed_bytes = 0;
};

std::optional<Forms> make_forms(const char* bundle) {
  Forms forms;
  // The shipped indexed payload is opened, exported with artifact_payload, written as YAML text
  // and decoded back, so all three written forms come from one decoded record.
  auto shipped = orvel::ja::unidic::read_payload_file_bounded(orvel::bench::bundle_payload(bundle));
  if (!shipped) return std::nullopt;
  auto index = UnidicReadingIndex::from_indexed_owned_bytes(std::move(*shipped));
  if (!index) return std::nullopt;
  const UnidicReadingIndexPayload exported = index->artifact_payload();
  const std::string text = orvel::bench::payload_yaml(
      "schema_version: 1\npayload_type: orvel.unidic.reading-index.surface-readings\n", exported.entries);
  auto payload = orvel::ja::decode_unidic_payload_yaml(text);
  // A failed decode returns nullopt, which skips every benchmark of that bundle.
  if (!payload) return std::nullopt;
  for (const auto& entry : payload->entries) forms.surfaces.push_back(entry.surface);
  // Lookups come in no particular order: the surfaces of the export (in
  // byte order) are shuffled with a fixed seed.
  std::shuffle(forms.surfaces.begin(), forms.surfaces.end(), std::mt19937_64(20261213));
  // One fixed directory under the system temp directory; the file names carry the bundle name, so
  // the sample and the whole dictionary do not overwrite each other.
  const auto dir = std::filesystem::temp_directory_path() / "orvel_unidic_bench";
  std::filesystem::create_directories(dir);
  forms.yaml = dir / (std::string(bundle) + ".yaml");
  forms.binary = dir / (std::string(bundle) + ".bin");
  forms.indexed = dir / (std::string(bundle) + ".idx");
  std::ofstream(forms.yaml, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
  const auto binary = orvel::ja::unidic_binary_payload_bytes(*payload);
  // The indexed copy is rewritten from the decoded record, not copied from the shipped file.
  auto indexed = orvel::ja::unidic_indexed_payload_bytes(*payload);
  if (!indexed || !orvel::ja::write_payload_file(forms.binary, binary) ||
      !orvel::ja::write_payload_file(forms.indexed, *indexed)) {
    return std::nullopt;
  }
  // Sizes are set only once every file has been written.
  forms.yaml_bytes = text.size();
  forms.binary_bytes = binary.size();
  forms.indexed_bytes = indexed->size();
  return forms;
}

const std::optional<Forms>& sample() {
  // Each bundle's forms are made once, on first use, and shared by all its benchmarks.
  static const std::optional<Forms> forms = make_forms("ja-unidic-sample");
  return forms;
}

const std::optional<Forms>& full() {
  static const std::optional<Forms> forms = make_forms("ja-unidic");
  return forms;
}

// Reads the whole file into owned bytes and opens the index over them, as the shipped bundle is
// read.
UnidicReadingIndex load_indexed(const std::filesystem::path& path) {
  auto bytes = orvel::ja::unidic::read_payload_file_bounded(path);
  auto index = UnidicReadingIndex::from_indexed_owned_bytes(std::move(*bytes));
  return std::move(*index);
}

template <class Load>
void run_load(benchmark::State& state, const std::optional<Forms>& forms, std::uint64_t Forms::*bytes, Load load) {
  if (!forms) {
    state.SkipWithError("bundles/ja-unidic* not found");
    return;
  }
  for (auto _ : state) {
    auto index = load(*forms);
    benchmark::DoNotOptimize(index);
  }
  // Iterations times that file's size, giving bytes read per second.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * ((*forms).*bytes)));
}

void BM_UnidicLoadSampleYaml(benchmark::State& state) {
  run_load(state, sample(), &Forms::yaml_bytes,
           [](const Forms& f) { return *UnidicReadingIndex::from_artifact_payload_path(f.yaml); });
}
BENCHMARK(BM_UnidicLoadSampleYaml)->Unit(benchmark::kMillisecond);

void BM_UnidicLoadSampleBinary(benchmark::State& state) {
  run_load(state, sample(), &Forms::binary_bytes,
           [](const Forms& f) { return *UnidicReadingIndex::from_binary_artifact_payload_path(f.binary); });
}
BENCHMARK(BM_UnidicLoadSampleBinary)->Unit(benchmark::kMillisecond);

void BM_UnidicLoadSampleIndexed(benchmark::State& state) {
  run_load(state, sample(), &Forms::indexed_bytes, [](const Forms& f) { return load_indexed(f.indexed); });
}
BENCHMARK(BM_UnidicLoadSampleIndexed)->Unit(benchmark::kMillisecond);

// Opening and validating the whole dictionary (663,935 surfaces).
void BM_UnidicLoadFullIndexed(benchmark::State& state) {
  run_load(state, full(), &Forms::indexed_bytes, [](const Forms& f) { return load_indexed(f.indexed); });
}
BENCHMARK(BM_UnidicLoadFullIndexed)->Unit(benchmark::kMillisecond);

void BM_UnidicLoadFullBinary(benchmark::State& state) {
  run_load(state, full(), &Forms::binary_bytes,
           [](const Forms& f) { return *UnidicReadingIndex::from_binary_artifact_payload_path(f.binary); });
}
BENCHMARK(BM_UnidicLoadFullBinary)->Unit(benchmark::kMillisecond);

// Lookups of every sample surface in turn, each also with one character
// appended (a miss); state.range(0) selects the indexed form.
void BM_UnidicLookup(benchmark::State& state) {
  const auto& forms = sample();
  if (!forms) {
    state.SkipWithError("bundles/ja-unidic* not found");
    return;
  }
  // range(0) 1 loads the indexed file; 0 loads the binary file into the map form, labelled map.
  const UnidicReadingIndex index = state.range(0) != 0
                                       ? load_indexed(forms->indexed)
                                       : *UnidicReadingIndex::from_binary_artifact_payload_path(forms->binary);
  // Two probes per surface, the surface and it with の appended, so the list is twice the surface
  // count.
  std::vector<std::string> probes;
  for (const auto& s : forms->surfaces) {
    probes.push_back(s);
    probes.push_back(s + "の");
  }
  std::size_t i = 0;
  for (auto _ : state) {
    auto found = index.try_readings(probes[i]);
    benchmark::DoNotOptimize(found);
    // Wraps to the first probe, so any iteration count stays in range.
    if (++i == probes.size()) i = 0;
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
  state.SetLabel(state.range(0) != 0 ? "indexed" : "map");
}
BENCHMARK(BM_UnidicLookup)->Arg(0)->Arg(1);

void BM_UnidicChecksumSample(benchmark::State& state) {
  const auto& forms = sample();
  if (!forms) {
    state.SkipWithError("bundles/ja-unidic* not found");
    return;
  }
  const UnidicReadingIndex index = state.range(0) != 0
                                       ? load_indexed(forms->indexed)
                                       : *UnidicReadingIndex::from_binary_artifact_payload_path(forms->binary);
  for (auto _ : state) {
    // Computed over the whole loaded index on every iteration, for either form, with the same
    // algorithm name.
    auto checksum = index.artifact_payload_checksum_for_algorithm("sha256-canonical-v1");
    benchmark::DoNotOptimize(checksum);
  }
  state.SetLabel(state.range(0) != 0 ? "indexed" : "map");
}
// 0 times the map form, 1 the indexed form.
BENCHMARK(BM_UnidicChecksumSample)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
