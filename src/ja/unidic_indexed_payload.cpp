/*
 * Opens and validates the UniDic indexed container. unidic_indexed_format fixes the magic number
 * and the size limits that the generic container checks apply. from_owned_bytes opens the bytes
 * with that format, then validates every entry, optionally feeding a digest, before it wraps the
 * container. readings_at and lookup delegate to the container and convert its errors into
 * UnidicArtifactPayloadError.
 */
#include "ja/unidic_indexed_payload.hpp"

#include "ja/unidic_canonical.hpp"
#include "ja/unidic_payload.hpp"

namespace orvel::ja {

const io::IndexedPayloadFormat& unidic_indexed_format() {
  // A function-local static, built on the first call and shared by reference with every caller.
  static const io::IndexedPayloadFormat format{
      .magic = kUnidicIndexedMagic,
      .max_header_word = 0,
      .max_entries = kUnidicMaxEntries,
      .max_surface_bytes = kMaxSurfaceBytes,
      .max_reading_count = kMaxReadingCount,
      .max_reading_bytes = kMaxReadingBytes,
      .max_payload_bytes = io::kMaxPayloadBytes,
  };
  return format;
}

std::expected<IndexedUnidicPayload, UnidicArtifactPayloadError> IndexedUnidicPayload::from_owned_bytes(
    std::vector<std::uint8_t> bytes, io::CanonicalDigest* digest) {
  auto container = io::IndexedPayload::open(std::move(bytes), unidic_indexed_format());
  if (!container) return std::unexpected(UnidicArtifactPayloadError::from_indexed(container.error()));
  // The header is written before validation so that the entries pushed during validation follow
  // it. On failure the partly written digest is simply left to the caller.
  if (digest != nullptr) digest->append(kUnidicCanonicalHeader);
  // UniDic has no reading test of its own.
  auto checked = io::validate_indexed_entries<UnidicArtifactPayloadError>(
      *container, [](std::string_view, std::string_view) { return std::optional<UnidicArtifactPayloadError>(); },
      digest);
  if (!checked) return std::unexpected(std::move(checked.error()));
  // Reached only after every entry has passed, so later decodes of this container are expected to
  // succeed.
  return IndexedUnidicPayload(std::move(*container));
}

std::expected<std::vector<std::string>, UnidicArtifactPayloadError> IndexedUnidicPayload::readings_at(
    std::uint64_t value) const {
  auto readings = container_.readings_at(value);
  if (!readings) return std::unexpected(UnidicArtifactPayloadError::from_indexed(readings.error()));
  return std::move(*readings);
}

std::expected<std::optional<std::vector<std::string>>, UnidicArtifactPayloadError> IndexedUnidicPayload::lookup(
    std::string_view surface) const {
  auto found = container_.lookup(surface);
  if (!found) return std::unexpected(UnidicArtifactPayloadError::from_indexed(found.error()));
  return std::move(*found);
}

}  // namespace orvel::ja
