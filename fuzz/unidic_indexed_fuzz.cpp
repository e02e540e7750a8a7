// The Japanese indexed payload "ORVELI01" (header, fst section, readings
// records): any bytes load or give a typed error; the loader checks every
// record up front, so a payload that loads answers every lookup and exports
// without error (the index checks), and unknown surfaces look up cleanly.
// The load that computes a checksum on its way fails with the same error, or
// loads with the checksum a walk of the index gives.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "index_checks.hpp"
#include "ja/unidic_indexed_payload.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using orvel::ja::UnidicReadingIndex;
  auto index = UnidicReadingIndex::from_indexed_owned_bytes(std::vector<std::uint8_t>(data, data + size));
  const std::string_view algorithm = size % 2 == 0 ? "sha256-canonical-v1" : "fnv1a64-canonical-v1";
  auto checksummed = UnidicReadingIndex::from_indexed_owned_bytes_with_checksum(
      std::vector<std::uint8_t>(data, data + size), algorithm);
  ORVEL_FUZZ_CHECK(checksummed.has_value() == index.has_value());
  if (!index) {
    ORVEL_FUZZ_CHECK(!index.error().message().empty());
    ORVEL_FUZZ_CHECK(checksummed.error().debug() == index.error().debug());
    orvel::fuzz::note(index.error().debug());
    return 0;
  }
  ORVEL_FUZZ_CHECK(checksummed->checksum == index->artifact_payload_checksum_for_algorithm(algorithm));
  ORVEL_FUZZ_CHECK(index->is_indexed());
  orvel::fuzz::note("loaded");
  orvel::fuzz::check_unidic_index(*index);
  // Keys that are rarely stored: the empty text, a prefix of the input, and
  // a fullwidth text that takes the width-folded retry.
  for (const std::string_view probe : {std::string_view(), std::string_view(reinterpret_cast<const char*>(data),
                                                                            size < 6 ? size : 6),
                                       std::string_view("\xef\xbd\x81\xe3\x80\x80")}) {
    auto found = index->try_readings(probe);
    ORVEL_FUZZ_CHECK(found.has_value());
  }
  return 0;
}
