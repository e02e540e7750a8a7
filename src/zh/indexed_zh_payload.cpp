#include "zh/indexed_zh_payload.hpp"

#include "zh/cedict_canonical.hpp"
#include "zh/cedict_reading_index.hpp"
#include "zh/pinyin.hpp"

namespace orvel::zh {

const io::IndexedPayloadFormat& IndexedZhPayload::format() {
  static const io::IndexedPayloadFormat zh_format{
      .magic = kZhIndexedMagic,
      .max_header_word = kZhIndexedViewTone3,
      .max_entries = kZhMaxEntries,
      .max_surface_bytes = kZhMaxSurfaceBytes,
      .max_reading_count = kZhMaxReadingCount,
      .max_reading_bytes = kZhMaxReadingBytes,
      .max_payload_bytes = io::kMaxPayloadBytes,
  };
  return zh_format;
}

namespace {

bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Whether normalize_artifact_reading leaves an ASCII reading as it is,
// without building the normal form; nothing for a reading with other bytes.
// Over ASCII the normal form only lowers A-Z, and otherwise only removes
// bytes ("u:" becomes "v", whitespace goes, and in the no-tone view the
// digits 1 to 5 after a letter), so the reading is its own normal form
// exactly when none of these occurs in it.
std::optional<bool> ascii_reading_is_normal(std::string_view reading, bool tone3) {
  char previous = '\0';
  for (const char c : reading) {
    if (static_cast<unsigned char>(c) >= 0x80) return std::nullopt;
    if ((c >= 'A' && c <= 'Z') || c == ' ' || (c >= '\t' && c <= '\r')) return false;
    if (c == ':' && previous == 'u') return false;
    if (!tone3 && c >= '1' && c <= '5' && is_ascii_letter(previous)) return false;
    previous = c;
  }
  return true;
}

}  // namespace

std::expected<IndexedZhPayload, ZhArtifactPayloadError> IndexedZhPayload::load(std::vector<std::uint8_t> bytes,
                                                                              io::CanonicalDigest* digest) {
  auto opened = io::IndexedPayload::open(std::move(bytes), format());
  if (!opened) return std::unexpected(ZhArtifactPayloadError::from_indexed(opened.error()));
  IndexedZhPayload payload(std::move(*opened));
  const bool tone3 = payload.tone3();
  if (digest != nullptr) {
    digest->append(kZhCanonicalHeader);
    digest->push_len_prefixed('V', pinyin_view_name(tone3 ? PinyinView::Tone3 : PinyinView::NoTone));
  }
  auto valid = io::validate_indexed_entries<ZhArtifactPayloadError>(
      payload.payload_,
      [tone3](std::string_view surface, std::string_view reading) {
        std::optional<ZhArtifactPayloadError> failure;
        if (ascii_reading_is_normal(reading, tone3).value_or(false)) return failure;
        std::string normal = normalize_artifact_reading(reading, tone3);
        if (normal != reading) {
          failure = ZhArtifactPayloadError::reading_not_normalized(std::string(surface), std::string(reading),
                                                                   std::move(normal));
        }
        return failure;
      },
      digest);
  if (!valid) return std::unexpected(std::move(valid.error()));
  return payload;
}

std::expected<std::vector<std::string>, ZhArtifactPayloadError> IndexedZhPayload::readings_at(
    std::uint64_t offset) const {
  auto readings = payload_.readings_at(offset);
  if (!readings) return std::unexpected(ZhArtifactPayloadError::from_indexed(readings.error()));
  return std::move(*readings);
}

std::expected<std::optional<std::vector<std::string>>, ZhArtifactPayloadError> IndexedZhPayload::lookup(
    std::string_view surface) const {
  auto found = payload_.lookup(surface);
  if (!found) return std::unexpected(ZhArtifactPayloadError::from_indexed(found.error()));
  return std::move(*found);
}

}  // namespace orvel::zh
