// Bundle loading end to end: the input becomes a bundle directory and goes
// through the bundle library, payload format dispatch included. Any bundle loads or gives a BundleError; a bundle that loads
// passes the index checks. The whole load reports what its parts report
// when run one after the other, the checksum taken from a walk of the
// loaded index.
//
// Input: a flags byte (bit 0: Chinese, else Japanese; bit 1: name the
// metadata file rather than its directory), the metadata text up to the
// first NUL byte, then the payload bytes, written to payload/readings.idx
// beside the metadata and a LICENSE file.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>

#include "bundle/bundle_loader.hpp"
#include "bundle/payload_loading.hpp"
#include "index_checks.hpp"

namespace {

// The message of the load run part by part ("loaded" when it succeeds).
template <class Prepare, class Load, class Verify, class Options>
std::string stepwise_outcome(const std::filesystem::path& target, orvel::bundle::BundleLanguage lang, Prepare prepare,
                             Load load, Verify verify, Options options) {
  auto prepared = prepare(target, std::nullopt);
  if (!prepared) return prepared.error().message();
  auto index = load(prepared->payload_path, prepared->metadata.payload.format);
  if (!index) return orvel::bundle::BundleError::payload(lang, index.error()).message();
  if (auto verified = verify(prepared->metadata, *index, std::nullopt); !verified) return verified.error().message();
  auto made = options(prepared->metadata);
  return made ? "loaded" : made.error().message();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  orvel::fuzz::Bytes in(data, size);
  const std::uint8_t flags = in.byte();
  const std::string_view metadata = in.until(0);
  const std::string_view payload = in.rest();

  static const std::filesystem::path dir = [] {
    auto d = orvel::fuzz::scratch_dir() / "bundle";
    std::filesystem::create_directories(d / "payload");
    orvel::fuzz::write_file(d / "LICENSE", "licence text\n");
    return d;
  }();
  orvel::fuzz::write_file(dir / "metadata.yaml", metadata);
  orvel::fuzz::write_file(dir / "payload" / "readings.idx", payload);
  const std::filesystem::path target = (flags & 2u) != 0 ? dir / "metadata.yaml" : dir;

  namespace b = orvel::bundle;
  if ((flags & 1u) == 0) {
    auto bundle = b::load_unidic_bundle(target, std::nullopt);
    ORVEL_FUZZ_CHECK((bundle ? std::string("loaded") : bundle.error().message()) ==
                     stepwise_outcome(target, b::BundleLanguage::Japanese, b::prepare_unidic_bundle,
                                      b::load_unidic_payload, b::verify_metadata_payload, b::unidic_bundle_options));
    if (!bundle) {
      ORVEL_FUZZ_CHECK(!bundle.error().message().empty());
      orvel::fuzz::note(bundle.error().debug());
      return 0;
    }
    orvel::fuzz::note("loaded");
    orvel::fuzz::check_unidic_index(bundle->index);
  } else {
    auto bundle = b::load_zh_bundle(target, std::nullopt);
    ORVEL_FUZZ_CHECK((bundle ? std::string("loaded") : bundle.error().message()) ==
                     stepwise_outcome(target, b::BundleLanguage::Chinese, b::prepare_zh_bundle, b::load_zh_payload,
                                      b::verify_zh_metadata_payload, b::zh_bundle_options));
    if (!bundle) {
      ORVEL_FUZZ_CHECK(!bundle.error().message().empty());
      orvel::fuzz::note(bundle.error().debug());
      return 0;
    }
    orvel::fuzz::note("loaded");
    ORVEL_FUZZ_CHECK(bundle->pinyin_view == bundle->index.pinyin_view());
    orvel::fuzz::check_zh_index(bundle->index);
  }
  return 0;
}
