/*
 * Opens and decodes an indexed payload. parse_indexed_header checks the 40-byte header against an
 * IndexedPayloadFormat and the section bounds. IndexedPayload::open then opens the fst section in
 * place over a shared buffer and checks the fst's key count against the header, and lookup maps a
 * surface through the fst to an offset that a readings decoder turns into readings.
 * decode_checked_reading_views does every check, decode_readings_record copies its views into
 * owned strings, and decode_reading_views repeats only the bounds. Each IndexedPayloadError
 * factory fills just the fields that debug() prints for its kind.
 */
#include "io/indexed_payload.hpp"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

#include <fmt/format.h>
#include <fmt/ranges.h>

namespace orvel::io {

namespace {

using Kind = IndexedPayloadError::Kind;

// Local shorthands for the two factories the decoders call most.
IndexedPayloadError truncated(std::string_view field) { return IndexedPayloadError::truncated(field); }

IndexedPayloadError limit(std::string_view field, std::uint64_t len, std::uint64_t max) {
  return IndexedPayloadError::limit_exceeded(field, len, max);
}

}  // namespace

// All other fields keep their defaults; `value` matters only to the kinds whose debug line prints
// it.
IndexedPayloadError IndexedPayloadError::make(Kind kind, std::uint64_t value) {
  IndexedPayloadError error;
  error.kind = kind;
  error.value = value;
  return error;
}

IndexedPayloadError IndexedPayloadError::truncated(std::string_view field) {
  IndexedPayloadError error = make(Kind::Truncated);
  error.field = field;
  return error;
}

IndexedPayloadError IndexedPayloadError::limit_exceeded(std::string_view field, std::uint64_t len,
                                                        std::uint64_t max) {
  IndexedPayloadError error = make(Kind::LimitExceeded);
  error.field = field;
  error.len = len;
  error.max = max;
  return error;
}

IndexedPayloadError IndexedPayloadError::invalid_fst(const FstError& fst) {
  IndexedPayloadError error = make(Kind::InvalidFst);
  error.fst = fst;
  return error;
}

// No fields of their own: `len` holds the header's count and `max` the fst's, which is how debug()
// prints them.
IndexedPayloadError IndexedPayloadError::entry_count_mismatch(std::uint64_t header_entries,
                                                              std::uint64_t fst_entries) {
  IndexedPayloadError error = make(Kind::EntryCountMismatch);
  error.len = header_entries;
  error.max = fst_entries;
  return error;
}

IndexedPayloadError IndexedPayloadError::invalid_utf8(std::string_view field, text::Utf8Error utf8) {
  IndexedPayloadError error = make(Kind::InvalidUtf8);
  error.field = field;
  error.utf8 = utf8;
  return error;
}

IndexedPayloadError IndexedPayloadError::about_surface(Kind kind, std::string_view surface, std::uint64_t value) {
  IndexedPayloadError error = make(kind, value);
  error.surface = surface;
  return error;
}

IndexedPayloadError IndexedPayloadError::duplicate_reading(std::string_view surface, std::string_view reading) {
  IndexedPayloadError error = make(Kind::DuplicateReading);
  error.surface = surface;
  error.reading = reading;
  return error;
}

std::string IndexedPayloadError::debug() const {
  switch (kind) {
    case Kind::LimitExceeded:
      return fmt::format("LimitExceeded {{ field: \"{}\", len: {}, max: {} }}", field, len, max);
    case Kind::Truncated:
      return fmt::format("Truncated {{ field: \"{}\" }}", field);
    case Kind::InvalidMagic:
      return fmt::format("InvalidMagic {{ magic: [{}] }}", fmt::join(magic, ", "));
    case Kind::UnsupportedVersion:
      return fmt::format("UnsupportedVersion {{ version: {} }}", value);
    case Kind::InvalidHeaderWord:
      return fmt::format("InvalidHeaderWord {{ value: {} }}", value);
    case Kind::InvalidFst:
      return fmt::format("InvalidFst {{ error: {} }}", fst.debug());
    case Kind::EntryCountMismatch:
      return fmt::format("EntryCountMismatch {{ header_entries: {}, fst_entries: {} }}", len, max);
    case Kind::InvalidOffset:
      return fmt::format("InvalidOffset {{ offset: {} }}", value);
    case Kind::InvalidUtf8:
      return fmt::format("InvalidUtf8 {{ field: \"{}\", source: {} }}", field, utf8.debug());
    case Kind::EmptySurface:
      return fmt::format("EmptySurface {{ entry_index: {} }}", value);
    case Kind::EmptyReadings:
      // The {:?} spec prints the surface quoted and escaped, so control bytes stay visible.
      return fmt::format("EmptyReadings {{ surface: {:?} }}", surface);
    case Kind::EmptyReading:
      return fmt::format("EmptyReading {{ surface: {:?}, reading_index: {} }}", surface, value);
    case Kind::DuplicateReading:
      return fmt::format("DuplicateReading {{ surface: {:?}, reading: {:?} }}", surface, reading);
  }
  // Reached only when `kind` holds a value outside the enumerators.
  return "IndexedPayloadError";
}

std::expected<std::uint64_t, IndexedPayloadError> read_u64_le_bytes(std::span<const std::uint8_t> bytes,
                                                                    std::size_t offset,
                                                                    std::string_view field) {
  // Testing offset > size first keeps size - offset from wrapping. With size 10 and offset 4, 6
  // bytes remain, fewer than 8, so the result is Truncated.
  if (offset > bytes.size() || bytes.size() - offset < 8) return std::unexpected(truncated(field));
  return load_u64_le(bytes.data() + offset);
}

std::expected<IndexedPayloadHeader, IndexedPayloadError> parse_indexed_header(
    std::span<const std::uint8_t> payload, const IndexedPayloadFormat& format) {
  const std::uint64_t size = payload.size();
  // The size limit comes before any other check, so an oversized payload is refused as
  // LimitExceeded even when its header is malformed.
  if (size > format.max_payload_bytes) return std::unexpected(limit("payload_bytes", size, format.max_payload_bytes));
  if (size < kIndexedHeaderBytes) return std::unexpected(truncated("header"));
  const std::uint8_t* p = payload.data();

  // The first 8 bytes are readable because size >= 40 was checked above.
  if (!std::equal(format.magic.begin(), format.magic.end(), p)) {
    IndexedPayloadError error = IndexedPayloadError::make(Kind::InvalidMagic);
    // The error carries the bytes actually found, not the expected magic.
    std::copy_n(p, 8, error.magic.begin());
    return std::unexpected(std::move(error));
  }
  IndexedPayloadHeader header;
  header.version = load_u32_le(p + 8);
  // Version 1 is the only version accepted.
  if (header.version != 1) {
    return std::unexpected(IndexedPayloadError::make(Kind::UnsupportedVersion, header.version));
  }
  header.header_word = load_u32_le(p + 12);
  if (header.header_word > format.max_header_word) {
    return std::unexpected(IndexedPayloadError::make(Kind::InvalidHeaderWord, header.header_word));
  }
  header.entry_count = load_u64_le(p + 16);
  if (header.entry_count > format.max_entries) {
    return std::unexpected(limit("entry_count", header.entry_count, format.max_entries));
  }
  header.fst_len = load_u64_le(p + 24);
  header.readings_len = load_u64_le(p + 32);
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  // Each addition is guarded before it is made. With fst_len = 2^64 - 10, adding 40 would wrap to
  // a small start, so the payload is refused as Truncated instead.
  if (header.fst_len > kMax - kIndexedHeaderBytes) return std::unexpected(truncated("fst_section"));
  const std::uint64_t readings_start = kIndexedHeaderBytes + header.fst_len;
  if (header.readings_len > kMax - readings_start) return std::unexpected(truncated("readings_section"));
  // Bytes after the readings section are not refused. Record offsets are later checked against the
  // whole payload size, not against readings_len.
  if (size < readings_start + header.readings_len) return std::unexpected(truncated("indexed_payload"));
  return header;
}

std::expected<void, IndexedPayloadError> decode_checked_reading_views(std::span<const std::uint8_t> payload,
                                                                      std::uint64_t readings_start,
                                                                      std::uint64_t value,
                                                                      const IndexedPayloadFormat& format,
                                                                      std::vector<std::string_view>& readings) {
  readings.clear();
  const std::uint64_t size = payload.size();
  const std::uint8_t* bytes = payload.data();
  // The offset must leave at least one byte after it. The overflow test comes first so that
  // readings_start + value is never formed when it would wrap.
  if (value > std::numeric_limits<std::uint64_t>::max() - readings_start || readings_start + value >= size) {
    return std::unexpected(IndexedPayloadError::make(Kind::InvalidOffset, value));
  }
  const std::uint64_t record = readings_start + value;
  // record < size, so adding small constants cannot overflow below.
  if (size - record < 4) return std::unexpected(truncated("reading_count"));
  const std::uint32_t count = load_u32_le(bytes + record);
  if (count > format.max_reading_count) {
    return std::unexpected(limit("reading_count", count, format.max_reading_count));
  }
  // The count was just capped at max_reading_count, so this reserve is bounded whatever the record
  // claims.
  readings.reserve(count);
  std::uint64_t at = record + 4;
  for (std::uint32_t i = 0; i < count; ++i) {
    // `at` never passes `size`, because each advance was checked first, so size - at cannot wrap.
    if (size - at < 4) return std::unexpected(truncated("reading_len"));
    const std::uint32_t len = load_u32_le(bytes + at);
    if (len > format.max_reading_bytes) return std::unexpected(limit("reading_bytes", len, format.max_reading_bytes));
    at += 4;
    if (size - at < len) return std::unexpected(truncated("reading"));
    std::string_view text(reinterpret_cast<const char*>(bytes + at), len);
    // UTF-8 is checked only after the reading's bounds, so a cut-off reading reports Truncated
    // rather than a UTF-8 error.
    if (auto valid = text::validate_utf8(text); !valid) {
      return std::unexpected(IndexedPayloadError::invalid_utf8("reading", valid.error()));
    }
    readings.push_back(text);
    at += len;
  }
  return {};
}

// Failures inside the loop break rather than return, so that they all reach one rollback point at
// the end.
bool decode_reading_views(std::span<const std::uint8_t> payload, std::uint64_t readings_start, std::uint64_t value,
                          const IndexedPayloadFormat& format, std::vector<std::string_view>& out) {
  // decode_readings_record's bounds, in the same order.
  const std::uint64_t size = payload.size();
  const std::uint8_t* bytes = payload.data();
  if (value > std::numeric_limits<std::uint64_t>::max() - readings_start || readings_start + value >= size) {
    return false;
  }
  const std::uint64_t record = readings_start + value;
  if (size - record < 4) return false;
  const std::uint32_t count = load_u32_le(bytes + record);
  if (count > format.max_reading_count) return false;
  const std::size_t before = out.size();
  std::uint64_t at = record + 4;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (size - at < 4) break;
    const std::uint32_t len = load_u32_le(bytes + at);
    if (len > format.max_reading_bytes) break;
    at += 4;
    if (size - at < len) break;
    out.emplace_back(reinterpret_cast<const char*>(bytes + at), len);
    at += len;
  }
  // A short loop means some reading failed. For example, with count 3 and the third length field
  // cut off, two views were appended; they are removed again and false is returned. A count of 0
  // appends nothing and returns true.
  if (out.size() - before == count) return true;
  out.resize(before);
  return false;
}

std::expected<std::vector<std::string>, IndexedPayloadError> decode_readings_record(
    std::span<const std::uint8_t> payload, std::uint64_t readings_start, std::uint64_t value,
    const IndexedPayloadFormat& format) {
  std::vector<std::string_view> views;
  if (auto decoded = decode_checked_reading_views(payload, readings_start, value, format, views); !decoded) {
    return std::unexpected(std::move(decoded.error()));
  }
  // The views point into the payload; these copies own their bytes and outlive it.
  return std::vector<std::string>(views.begin(), views.end());
}

namespace {

// For up to 8 readings, a quadratic scan returns the smallest j that equals an earlier reading.
template <class Text>
std::optional<std::size_t> first_duplicate_of(std::span<const Text> readings) {
  const std::size_t n = readings.size();
  if (n <= 8) {
    for (std::size_t j = 1; j < n; ++j) {
      for (std::size_t k = 0; k < j; ++k) {
        if (readings[k] == readings[j]) return j;
      }
    }
    return std::nullopt;
  }
  // Sorting by (text, position) puts each repeat right after its first
  // occurrence's group; the earliest second occurrence over all groups is the
  // first position that repeats an earlier reading.
  std::vector<std::size_t> order(n);
  for (std::size_t i = 0; i < n; ++i) order[i] = i;
  // Ties in text are broken by position, so within each equal group the first occurrence sorts
  // first.
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const int c = std::string_view(readings[a]).compare(readings[b]);
    return c != 0 ? c < 0 : a < b;
  });
  std::optional<std::size_t> first;
  for (std::size_t i = 1; i < n; ++i) {
    // Example: readings [b, a, b, a] sort as a(1), a(3), b(0), b(2). The equal adjacent pairs
    // yield positions 3 and 2, and the minimum, 2, matches the quadratic scan.
    if (readings[order[i]] == readings[order[i - 1]] && (!first || order[i] < *first)) first = order[i];
  }
  return first;
}

}  // namespace

std::optional<std::size_t> first_duplicate(std::span<const std::string> readings) {
  return first_duplicate_of(readings);
}

std::optional<std::size_t> first_duplicate(std::span<const std::string_view> readings) {
  return first_duplicate_of(readings);
}

std::expected<IndexedPayload, IndexedPayloadError> IndexedPayload::open(std::vector<std::uint8_t> bytes,
                                                                       const IndexedPayloadFormat& format) {
  // The bytes move into a shared buffer; the fst map and the IndexedPayload both hold it, so the
  // spans over it remain valid.
  auto payload = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
  auto header = parse_indexed_header({payload->data(), payload->size()}, format);
  if (!header) return std::unexpected(std::move(header.error()));

  // The fst map reads its section in place; the shared buffer keeps it alive.
  std::span<const std::uint8_t> section(payload->data() + kIndexedHeaderBytes,
                                        static_cast<std::size_t>(header->fst_len));
  auto fst = FstMap::open(payload, section);
  if (!fst) return std::unexpected(IndexedPayloadError::invalid_fst(fst.error()));
  // A mismatch here stops the open before any entry is read.
  if (fst->key_count() != header->entry_count) {
    return std::unexpected(IndexedPayloadError::entry_count_mismatch(header->entry_count, fst->key_count()));
  }
  // This cannot overflow: parse_indexed_header already refused fst_len > max - 40.
  const std::uint64_t readings_start = kIndexedHeaderBytes + header->fst_len;
  return IndexedPayload(format, std::move(*fst), std::move(payload), readings_start, header->entry_count,
                        header->header_word);
}

std::expected<std::optional<std::vector<std::string>>, IndexedPayloadError> IndexedPayload::lookup(
    std::string_view surface) const {
  // Failure while walking the fst is reported as InvalidFst; a surface that is not present is not
  // an error.
  auto value = fst_.get(surface);
  if (!value) return std::unexpected(IndexedPayloadError::invalid_fst(value.error()));
  // An absent surface succeeds with an empty optional.
  if (!*value) return std::optional<std::vector<std::string>>();
  // A readings error passes through unchanged.
  auto readings = readings_at(**value);
  if (!readings) return std::unexpected(std::move(readings.error()));
  return std::optional<std::vector<std::string>>(std::move(*readings));
}

}  // namespace orvel::io
