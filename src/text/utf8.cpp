#include "text/utf8.hpp"

#include <fmt/format.h>

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orvel::text {

std::string Utf8Error::message() const {
  if (error_len == 0) return fmt::format("incomplete utf-8 byte sequence from index {}", valid_up_to);
  return fmt::format("invalid utf-8 sequence of {} bytes from index {}", error_len, valid_up_to);
}

std::string Utf8Error::debug() const {
  if (error_len == 0) return fmt::format("Utf8Error {{ valid_up_to: {}, error_len: None }}", valid_up_to);
  return fmt::format("Utf8Error {{ valid_up_to: {}, error_len: Some({}) }}", valid_up_to, error_len);
}

namespace {

// Eight bytes at `p` are all ASCII.
bool ascii_word(const unsigned char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, 8);
  return (word & 0x8080'8080'8080'8080u) == 0;
}

// End of the longest prefix made of ASCII and of the two- and three-byte
// sequences whose second byte may be any continuation byte (leads C2 to DF,
// E1 to EC, EE and EF: all of kana and the common kanji). The prefix is well
// formed and ends on a sequence boundary.
std::size_t common_prefix_end(const unsigned char* p, std::size_t n) {
  std::size_t i = 0;
  while (i < n) {
    if (n - i >= 8 && ascii_word(p + i)) {
      i += 8;
      continue;
    }
    const unsigned char lead = p[i];
    if (lead < 0x80) {
      ++i;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      if (n - i < 2 || !detail::is_continuation_byte(p[i + 1])) break;
      i += 2;
    } else if (lead >= 0xE1 && lead <= 0xEF && lead != 0xED) {
      if (n - i < 3 || !detail::is_continuation_byte(p[i + 1]) || !detail::is_continuation_byte(p[i + 2])) break;
      i += 3;
    } else {
      break;
    }
  }
  return i;
}

}  // namespace

std::expected<void, Utf8Error> validate_utf8(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  // At a sequence boundary the walk below depends on the position alone, so
  // starting it after the common prefix gives what starting it at 0 gives.
  std::size_t i = common_prefix_end(p, n);
  while (i < n) {
    const unsigned char lead = p[i];
    if (lead < 0x80) {
      ++i;
      continue;
    }
    std::size_t width;
    if (lead >= 0xC2 && lead <= 0xDF) width = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) width = 3;
    else if (lead >= 0xF0 && lead <= 0xF4) width = 4;
    else return std::unexpected(Utf8Error{i, 1});
    // Walk the continuation bytes; the maximal subpart ends at the first
    // byte that cannot continue the sequence.
    for (std::size_t k = 1; k < width; ++k) {
      if (i + k >= n) return std::unexpected(Utf8Error{i, 0});
      const unsigned char b = p[i + k];
      const bool ok = k == 1 ? detail::second_byte_ok(lead, b) : detail::is_continuation_byte(b);
      if (!ok) return std::unexpected(Utf8Error{i, k});
    }
    i += width;
  }
  return {};
}

void append_decoded_utf8(std::string_view text, std::u32string& out) {
  const std::size_t old_size = out.size();
  out.resize_and_overwrite(old_size + text.size(), [text, old_size](char32_t* dst, std::size_t) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t size = old_size, pos = 0;
    while (pos < text.size()) {
#if defined(__SSE2__)
      if (pos + 16 <= text.size()) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + pos));
        if (_mm_movemask_epi8(chunk) == 0) {
          const __m128i zero = _mm_setzero_si128();
          const __m128i low = _mm_unpacklo_epi8(chunk, zero), high = _mm_unpackhi_epi8(chunk, zero);
          auto* to = reinterpret_cast<__m128i*>(dst + size);
          _mm_storeu_si128(to, _mm_unpacklo_epi16(low, zero));
          _mm_storeu_si128(to + 1, _mm_unpackhi_epi16(low, zero));
          _mm_storeu_si128(to + 2, _mm_unpacklo_epi16(high, zero));
          _mm_storeu_si128(to + 3, _mm_unpackhi_epi16(high, zero));
          size += 16;
          pos += 16;
          continue;
        }
      }
#endif
      if (pos + 8 <= text.size() && ascii_word(bytes + pos)) {
        for (unsigned k = 0; k < 8; ++k) dst[size + k] = bytes[pos + k];
        size += 8;
        pos += 8;
        continue;
      }
      const detail::ScalarStep step = detail::scalar_step(bytes, pos, text.size());
      dst[size++] = step.value;
      pos += step.width;
    }
    return size;
  });
}

std::u32string decode_utf8(std::string_view text) {
  std::u32string out;
  append_decoded_utf8(text, out);
  return out;
}

std::vector<std::size_t> char_boundaries(std::string_view text) {
  std::vector<std::size_t> b;
  b.reserve(text.size() + 1);
  std::size_t pos = 0;
  while (pos < text.size()) {
    b.push_back(pos);
    pos += utf8_sequence_length(static_cast<unsigned char>(text[pos]));
  }
  b.push_back(text.size());
  return b;
}

std::size_t count_scalars(std::string_view text) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t count = 0, pos = 0;
  while (pos < text.size()) {
    if (pos + 8 <= text.size() && ascii_word(bytes + pos)) {
      count += 8;
      pos += 8;
      continue;
    }
    pos += detail::scalar_step(bytes, pos, text.size()).width;
    ++count;
  }
  return count;
}

void append_utf8(std::string& out, char32_t cp) {
  char bytes[4];
  out.append(bytes, write_utf8(cp, bytes));
}

std::string encode_utf8(const std::u32string_view scalars) {
  std::string out;
  out.reserve(scalars.size());
  for (char32_t cp : scalars) append_utf8(out, cp);
  return out;
}

}  // namespace orvel::text
