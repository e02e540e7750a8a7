// Loading the shipped bundles whole, as load_bundle does: metadata, licence
// files, payload file digest, the indexed payload with every entry checked,
// and the metadata-versus-payload checks, the canonical checksum computed by
// the payload load. BM_BundleLoadParts times parts of the whole UniDic's
// load one by one.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <optional>
#include <string>

#include "bundle/bundle_loader.hpp"
#include "bundle/file_digest.hpp"
#include "ja/unidic_reading_index.hpp"

namespace {

using namespace orvel;

std::filesystem::path bundle_metadata(const char* bundle) {
  return std::filesystem::path(ORVEL_SOURCE_DIR) / "bundles" / bundle / "metadata.yaml";
}

template <class Load>
void run_bundle_load(benchmark::State& state, const char* bundle, Load load) {
  const std::filesystem::path metadata = bundle_metadata(bundle);
  if (!std::filesystem::exists(metadata)) {
    state.SkipWithError("bundle not found");
    return;
  }
  for (auto _ : state) {
    auto loaded = load(metadata, std::nullopt);
    if (!loaded) {
      state.SkipWithError(loaded.error().message().c_str());
      return;
    }
    benchmark::DoNotOptimize(loaded);
  }
  state.SetLabel(bundle);
}

void BM_BundleLoadJa(benchmark::State& state) {
  run_bundle_load(state, state.range(0) != 0 ? "ja-unidic" : "ja-unidic-sample", bundle::load_unidic_bundle);
}
BENCHMARK(BM_BundleLoadJa)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_BundleLoadZh(benchmark::State& state) {
  run_bundle_load(state, state.range(0) != 0 ? "zh-cedict-tone3" : "zh-cedict-no-tone", bundle::load_zh_bundle);
}
BENCHMARK(BM_BundleLoadZh)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// range(0): 0 the file digest, 1 the payload load without a checksum, 2 the
// metadata checks with the checksum taken by walking the loaded index (as
// for a map-form index); all of the whole UniDic.
void BM_BundleLoadParts(benchmark::State& state) {
  const std::filesystem::path metadata = bundle_metadata("ja-unidic");
  auto prepared = bundle::prepare_unidic_bundle(metadata, std::nullopt);
  if (!prepared) {
    state.SkipWithError("bundles/ja-unidic not found");
    return;
  }
  const std::filesystem::path& payload = prepared->payload_path;
  auto load = [&] {
    auto bytes = ja::unidic::read_payload_file_bounded(payload);
    return std::move(*ja::UnidicReadingIndex::from_indexed_owned_bytes(std::move(*bytes)));
  };
  const ja::UnidicReadingIndex index = load();
  for (auto _ : state) {
    switch (state.range(0)) {
      case 0: benchmark::DoNotOptimize(bundle::artifact_file_digest_path(payload)); break;
      case 1: benchmark::DoNotOptimize(load()); break;
      default: benchmark::DoNotOptimize(bundle::verify_metadata_payload(prepared->metadata, index)); break;
    }
  }
  static const char* const kParts[] = {"file digest", "payload load", "checksum walk"};
  state.SetLabel(kParts[state.range(0)]);
}
BENCHMARK(BM_BundleLoadParts)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace
