/*
 * Builds and hashes the canonical text of the UniDic reading index: a header, then for each
 * surface a length-prefixed surface record, a count line of its readings and one length-prefixed
 * record per reading. artifact_payload exports either form of the index as a list of entries, and
 * unidic_canonical_text turns that list into the text. The checksum method writes the same stream
 * of entries straight into a digest, so no payload is built. The checksummed load hands a digest
 * to the indexed load, so the checksum comes out of the validation pass itself.
 */
#include "ja/unidic_canonical.hpp"

#include <algorithm>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "common/fatal_error.hpp"
#include "ja/unidic_indexed_payload.hpp"
#include "ja/unidic_reading_index.hpp"

namespace orvel::ja {

// Each entry writes an 'S' record for the surface, an 'R' count line and then one 'r' record per
// reading in stored order. An empty payload gives the header alone.
std::string unidic_canonical_text(const UnidicReadingIndexPayload& exported) {
  std::string text(kUnidicCanonicalHeader);
  for (const UnidicReadingIndexPayloadEntry& entry : exported.entries) {
    io::push_len_prefixed(text, 'S', entry.surface);
    io::push_count_line(text, 'R', entry.readings.size());
    for (const std::string& reading : entry.readings) io::push_len_prefixed(text, 'r', reading);
  }
  return text;
}

UnidicReadingIndexPayload UnidicReadingIndex::artifact_payload() const {
  UnidicReadingIndexPayload exported;
  // Map form: unordered_map iteration order is unspecified, so the entries are sorted by surface
  // to make the export deterministic. Keys are unique, so no two entries compare equal.
  if (const Map* m = map()) {
    exported.entries.reserve(m->size());
    for (const auto& [surface, readings] : *m) exported.entries.push_back({surface, readings});
    // std::string compares as unsigned bytes (char_traits<char>::compare is
    // memcmp), so this is the byte order of the surfaces.
    std::stable_sort(exported.entries.begin(), exported.entries.end(),
                     [](const auto& a, const auto& b) { return a.surface < b.surface; });
    return exported;
  }
  // Indexed form: entries are appended in the order the fst visits its keys, with no re-sort.
  const IndexedUnidicPayload& payload = *indexed();
  exported.entries.reserve(payload.entry_count());
  auto visited = payload.container().fst().for_each([&](std::string_view key, std::uint64_t value) {
    // Keys and records were checked when the index was loaded, so a failure here is fatal rather
    // than returned.
    if (!text::validate_utf8(key)) fail_fatal("validated indexed artifact should decode", "InvalidIndexedUtf8");
    auto readings = payload.readings_at(value);
    if (!readings) fail_fatal("validated indexed artifact should decode", readings.error().debug());
    exported.entries.push_back({std::string(key), std::move(*readings)});
  });
  // An error from the fst walk itself, as opposed to one from the callback, is fatal as well.
  if (!visited) fail_fatal("validated indexed artifact should decode", visited.error().debug());
  return exported;
}

// Holds the whole payload and the whole text in memory at once.
std::string UnidicReadingIndex::canonical_text() const { return unidic_canonical_text(artifact_payload()); }

namespace {

// UniDic offers both canonical checksums.
std::optional<io::CanonicalDigest> unidic_digest(std::string_view algorithm) {
  // An unknown algorithm name gives nullopt, which callers pass on as "no checksum".
  const std::optional<io::CanonicalDigest::Algorithm> chosen = io::canonical_algorithm(algorithm);
  if (!chosen) return std::nullopt;
  return std::optional<io::CanonicalDigest>(std::in_place, *chosen);
}

}  // namespace

std::optional<std::string> UnidicReadingIndex::artifact_payload_checksum_for_algorithm(
    std::string_view algorithm) const {
  // The canonical text of unidic_canonical_text, hashed as it is written:
  // the entries are visited in the export's order and never copied.
  std::optional<io::CanonicalDigest> digest = unidic_digest(algorithm);
  if (!digest) return std::nullopt;
  // The header goes in first, as in unidic_canonical_text, and the entries follow it.
  digest->append(kUnidicCanonicalHeader);
  if (const Map* m = map()) {
    // Map entries are visited in surface byte order, the same order the sort in artifact_payload
    // gives.
    io::for_each_in_byte_order(*m, [&](std::string_view surface, std::span<const std::string> readings) {
      digest->push_entry(surface, readings);
    });
    return digest->finish_hex();
  }
  const io::IndexedPayload& container = indexed()->container();
  // One vector is reused for every entry, so no fresh vector is allocated per record.
  std::vector<std::string_view> readings;
  auto visited = container.fst().for_each([&](std::string_view key, std::uint64_t value) {
    auto decoded = container.checked_reading_views_at(value, readings);
    if (!decoded) fail_fatal("validated indexed artifact should decode", decoded.error().debug());
    digest->push_entry(key, readings);
  });
  if (!visited) fail_fatal("validated indexed artifact should decode", visited.error().debug());
  return digest->finish_hex();
}

std::expected<ChecksummedUnidicIndex, UnidicArtifactPayloadError>
UnidicReadingIndex::from_indexed_owned_bytes_with_checksum(std::vector<std::uint8_t> bytes,
                                                          std::string_view checksum_algorithm) {
  // An unknown name gives no digest, so the load runs without hashing and the result's checksum is
  // nullopt.
  std::optional<io::CanonicalDigest> digest = unidic_digest(checksum_algorithm);
  auto indexed = IndexedUnidicPayload::from_owned_bytes(std::move(bytes), digest ? &*digest : nullptr);
  if (!indexed) return std::unexpected(std::move(indexed.error()));
  // The load wrote the whole canonical text of the index it made.
  return ChecksummedUnidicIndex{UnidicReadingIndex(std::make_shared<const IndexedUnidicPayload>(std::move(*indexed))),
                                digest ? std::optional<std::string>(digest->finish_hex()) : std::nullopt};
}

}  // namespace orvel::ja
