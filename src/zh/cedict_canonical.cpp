/*
 * Builds the canonical export of a Chinese reading index: the payload with entries in ascending
 * surface byte order, its canonical text, and the SHA-256 checksum of that text. The canonical
 * text is a header, a 'V' record for the pinyin view, then per entry an 'S' surface, an 'R'
 * reading count and one 'r' per reading. The checksum writes the same records straight into a
 * digest, so the text is never held whole. The indexed loader can fill the digest during its
 * validation pass instead of walking the index again.
 */
#include "zh/cedict_canonical.hpp"

#include <algorithm>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "common/fatal_error.hpp"
#include "io/canonical.hpp"
#include "zh/cedict_reading_index.hpp"
#include "zh/cedict_yaml_records.hpp"
#include "zh/indexed_zh_payload.hpp"

namespace orvel::zh {

void push_len_prefixed(std::string& out, char tag, std::string_view bytes) { io::push_len_prefixed(out, tag, bytes); }

// Entries are written in the payload's own order, so the result is canonical only for a payload
// from artifact_payload. For example, surface "你" with readings ["ni3"] yields an S record, an R
// count line of 1 and one r record.
std::string canonical_text_of(const ZhReadingIndexPayload& payload) {
  std::string out(kZhCanonicalHeader);
  push_len_prefixed(out, 'V', payload.pinyin_view);
  for (const ZhReadingIndexPayloadEntry& entry : payload.entries) {
    push_len_prefixed(out, 'S', entry.surface);
    io::push_count_line(out, 'R', entry.readings.size());
    for (const std::string& reading : entry.readings) push_len_prefixed(out, 'r', reading);
  }
  return out;
}

ZhReadingIndexPayload CedictReadingIndex::artifact_payload() const {
  ZhReadingIndexPayload payload;
  payload.schema_version = kZhSchemaVersion;
  payload.payload_type = std::string(kZhPayloadType);
  payload.pinyin_view = std::string(pinyin_view());
  // Map form: every entry is copied, then sorted, because unordered_map iteration order is
  // arbitrary; map keys are unique, so the sort fixes one order.
  if (const Map* m = map()) {
    payload.entries.reserve(m->size());
    for (const auto& [surface, readings] : *m) payload.entries.push_back({surface, readings});
    // std::string compares as unsigned bytes, a proper prefix first.
    std::sort(payload.entries.begin(), payload.entries.end(),
              [](const ZhReadingIndexPayloadEntry& a, const ZhReadingIndexPayloadEntry& b) {
                return a.surface < b.surface;
              });
    return payload;
  }
  // Indexed form: no sort; entries are appended in the fst's visit order. A decode failure returns
  // false to stop the walk, and both failure paths are fatal because loading already validated
  // every record.
  const IndexedZhPayload& indexed_payload = *indexed();
  payload.entries.reserve(static_cast<std::size_t>(indexed_payload.entry_count()));
  std::optional<ZhArtifactPayloadError> failure;
  auto visited = indexed_payload.fst().for_each([&](std::string_view key, std::uint64_t value) -> bool {
    auto readings = indexed_payload.readings_at(value);
    if (!readings) {
      failure = std::move(readings.error());
      return false;
    }
    payload.entries.push_back({std::string(key), std::move(*readings)});
    return true;
  });
  if (failure) fail_fatal("validated indexed artifact should decode", failure->debug());
  if (!visited) fail_fatal("validated indexed artifact should decode", visited.error().debug());
  return payload;
}

std::string CedictReadingIndex::canonical_text() const { return canonical_text_of(artifact_payload()); }

namespace {

// The Chinese side offers only SHA-256.
std::optional<io::CanonicalDigest> zh_digest(std::string_view algorithm) {
  // Any other name gives nullopt, so no checksum is computed and the loader gets no digest.
  if (algorithm != io::kSha256CanonicalV1) return std::nullopt;
  return std::optional<io::CanonicalDigest>(std::in_place, io::CanonicalDigest::Algorithm::Sha256);
}

}  // namespace

std::optional<std::string> CedictReadingIndex::artifact_payload_checksum_for_algorithm(
    std::string_view algorithm) const {
  std::optional<io::CanonicalDigest> chosen = zh_digest(algorithm);
  if (!chosen) return std::nullopt;
  // The canonical text of canonical_text_of, hashed as it is written: the
  // entries are visited in the export's order and never copied.
  io::CanonicalDigest& digest = *chosen;
  digest.append(kZhCanonicalHeader);
  digest.push_len_prefixed('V', pinyin_view());
  if (const Map* m = map()) {
    io::for_each_in_byte_order(*m, [&](std::string_view surface, std::span<const std::string> readings) {
      digest.push_entry(surface, readings);
    });
    return digest.finish_hex();
  }
  // The readings vector is reused for every entry as views into the container's bytes, so no
  // reading string is copied.
  const io::IndexedPayload& container = indexed()->container();
  std::vector<std::string_view> readings;
  auto visited = container.fst().for_each([&](std::string_view key, std::uint64_t value) {
    auto decoded = container.checked_reading_views_at(value, readings);
    if (!decoded) fail_fatal("validated indexed artifact should decode", decoded.error().debug());
    digest.push_entry(key, readings);
  });
  if (!visited) fail_fatal("validated indexed artifact should decode", visited.error().debug());
  return digest.finish_hex();
}

std::expected<ChecksummedZhIndex, ZhArtifactPayloadError> CedictReadingIndex::from_indexed_owned_bytes_with_checksum(
    std::vector<std::uint8_t> bytes, std::string_view checksum_algorithm) {
  // With no digest, load validates only and the result carries no checksum.
  std::optional<io::CanonicalDigest> digest = zh_digest(checksum_algorithm);
  auto payload = IndexedZhPayload::load(std::move(bytes), digest ? &*digest : nullptr);
  if (!payload) return std::unexpected(std::move(payload.error()));
  // Read before the payload is moved into the shared pointer below.
  const bool tone3 = payload->tone3();
  // The load wrote the whole canonical text of the index it made.
  return ChecksummedZhIndex{
      CedictReadingIndex(std::make_shared<const IndexedZhPayload>(std::move(*payload)), tone3),
      digest ? std::optional<std::string>(digest->finish_hex()) : std::nullopt};
}

}  // namespace orvel::zh
