#include "text/utf8.hpp"

#include <cstring>
#include <memory>
#include <optional>
#include <random>
#include <string>

#include <gtest/gtest.h>

namespace orvel::text {
namespace {

struct InvalidCase {
  std::string bytes;
  std::string message;
};

TEST(Utf8Validation, ReportsMaximalSubpartOrIncompleteEnd) {
  const InvalidCase cases[] = {
      {"ab\x80", "invalid utf-8 sequence of 1 bytes from index 2"},
      {"\xC0\xAF", "invalid utf-8 sequence of 1 bytes from index 0"},       // overlong lead
      {"\xE0\x80\x80", "invalid utf-8 sequence of 1 bytes from index 0"},   // overlong second byte
      {"\xED\xA0\x80", "invalid utf-8 sequence of 1 bytes from index 0"},   // surrogate
      {"\xF4\x90\x80\x80", "invalid utf-8 sequence of 1 bytes from index 0"},  // above U+10FFFF
      {"x\xE3\x81z", "invalid utf-8 sequence of 2 bytes from index 1"},
      {"\xF0\x9F\x98z", "invalid utf-8 sequence of 3 bytes from index 0"},
      {"\xFE", "invalid utf-8 sequence of 1 bytes from index 0"},
      {"\xE3\x81", "incomplete utf-8 byte sequence from index 0"},
      {"ok\xF0\x9F\x98", "incomplete utf-8 byte sequence from index 2"},
      {"\xE0", "incomplete utf-8 byte sequence from index 0"},
      {"\xE0\x80", "invalid utf-8 sequence of 1 bytes from index 0"},  // 0x80 can never follow E0
  };
  for (const auto& c : cases) {
    auto r = validate_utf8(c.bytes);
    ASSERT_FALSE(r.has_value()) << c.message;
    EXPECT_EQ(r.error().message(), c.message);
  }
}

TEST(Utf8Validation, AcceptsValidText) {
  for (std::string_view s : {"", "abc", "東京", "\xF0\x9F\x98\x80", "\xEF\xBF\xBF", "\xF4\x8F\xBF\xBF"}) {
    EXPECT_TRUE(validate_utf8(s).has_value()) << s;
  }
}

// Table 3-7 of the Unicode standard, walked one sequence at a time: the
// first fault with its maximal subpart, or nothing for well-formed bytes.
std::optional<Utf8Error> reference_fault(std::string_view s) {
  struct Row {
    unsigned lead_lo, lead_hi, second_lo, second_hi;
    std::size_t width;
  };
  static constexpr Row kRows[] = {{0x00, 0x7F, 0, 0, 1},         {0xC2, 0xDF, 0x80, 0xBF, 2},
                                  {0xE0, 0xE0, 0xA0, 0xBF, 3},   {0xE1, 0xEC, 0x80, 0xBF, 3},
                                  {0xED, 0xED, 0x80, 0x9F, 3},   {0xEE, 0xEF, 0x80, 0xBF, 3},
                                  {0xF0, 0xF0, 0x90, 0xBF, 4},   {0xF1, 0xF3, 0x80, 0xBF, 4},
                                  {0xF4, 0xF4, 0x80, 0x8F, 4}};
  std::size_t i = 0;
  while (i < s.size()) {
    const unsigned lead = static_cast<unsigned char>(s[i]);
    const Row* row = nullptr;
    for (const Row& r : kRows) {
      if (lead >= r.lead_lo && lead <= r.lead_hi) row = &r;
    }
    if (row == nullptr) return Utf8Error{i, 1};
    for (std::size_t k = 1; k < row->width; ++k) {
      if (i + k >= s.size()) return Utf8Error{i, 0};
      const unsigned b = static_cast<unsigned char>(s[i + k]);
      const unsigned lo = k == 1 ? row->second_lo : 0x80, hi = k == 1 ? row->second_hi : 0xBF;
      if (b < lo || b > hi) return Utf8Error{i, k};
    }
    i += row->width;
  }
  return std::nullopt;
}

TEST(Utf8Validation, MatchesTheStandardsTableOnMixedText) {
  // Runs of ASCII and kana (the fast path) mixed with every kind of
  // sequence and fault, at every offset.
  const std::string pieces[] = {"a",        "abcdefghij", "\xE3\x81\x82", "\xE6\x9D\xB1\xE4\xBA\xAC",
                                "\xC3\xA9", "\xE0\xA4\x85", "\xED\x9F\xBF", "\xF0\x9F\x98\x80",
                                "\xF4\x8F\xBF\xBF", "\x80",  "\xC0",           "\xC2",
                                "\xE3\x81",  "\xE0\x80",   "\xED\xA0\x80",   "\xF0\x8F",
                                "\xF4\x90",  "\xF5",       "\xFF",            "\xE3z"};
  std::mt19937 rng(2026);
  for (int round = 0; round < 20'000; ++round) {
    std::string text;
    const int count = static_cast<int>(rng() % 8);
    for (int i = 0; i < count; ++i) {
      // Mostly well-formed pieces, so that faults come late as often as early.
      const std::size_t pick = rng() % 4 != 0 ? rng() % 9 : rng() % std::size(pieces);
      text += pieces[pick];
    }
    const std::optional<Utf8Error> expected = reference_fault(text);
    const auto got = validate_utf8(text);
    ASSERT_EQ(got.has_value(), !expected.has_value()) << "round " << round;
    if (expected) {
      ASSERT_EQ(got.error(), *expected) << "round " << round;
    }
  }
}

TEST(Utf8Codec, RoundTripsScalars) {
  const std::u32string scalars = {U'a', U'\u00e9', U'\u6771', U'\U0001F600', U'e', U'\u0301'};
  const std::string bytes = encode_utf8(scalars);
  const auto decoded = decode_utf8(bytes);
  EXPECT_EQ(decoded, scalars);
  EXPECT_EQ(count_scalars(bytes), scalars.size());
}

// The scalars at the edges of each encoded length, written one at a time.
TEST(Utf8Codec, WritesEachLengthUpToItsEdges) {
  const struct {
    char32_t scalar;
    std::string bytes;
  } cases[] = {
      {U'\0', std::string(1, '\0')}, {0x7F, "\x7F"},         {0x80, "\xC2\x80"},
      {0x7FF, "\xDF\xBF"},        {0x800, "\xE0\xA0\x80"}, {0xFFFF, "\xEF\xBF\xBF"},
      {0x10000, "\xF0\x90\x80\x80"}, {0x10FFFF, "\xF4\x8F\xBF\xBF"},
  };
  for (const auto& c : cases) {
    char out[4];
    EXPECT_EQ(std::string(out, write_utf8(c.scalar, out)), c.bytes) << std::hex << std::uint32_t(c.scalar);
    EXPECT_EQ(utf8_length(c.scalar), c.bytes.size());
    std::string appended = "x";
    append_utf8(appended, c.scalar);
    EXPECT_EQ(appended, "x" + c.bytes);
  }
}

// A non-ASCII byte anywhere, in the 64-byte steps or in the tail, is seen.
TEST(Utf8Codec, IsAsciiSeesEveryByte) {
  for (const std::size_t size : {0, 1, 63, 64, 65, 130}) {
    const std::string ascii(size, '\x7F');
    EXPECT_TRUE(is_ascii(ascii)) << size;
    for (std::size_t at = 0; at < size; ++at) {
      std::string text = ascii;
      text[at] = '\x80';
      EXPECT_FALSE(is_ascii(text)) << size << " " << at;
    }
  }
}

}  // namespace
}  // namespace orvel::text

// Decoding is meant for validated text, but a broken promise must stay inside
// the given bytes (checked under AddressSanitizer in CI).
TEST(Utf8DecodeUnvalidated, TruncatedAndStrayBytesStayInBounds) {
  struct Case { std::string bytes; std::u32string expected; };
  const Case cases[] = {
      {std::string("a\xE6\x9D", 3), U"a\uFFFD"},
      {std::string("\xF0\x9F", 2), U"\uFFFD"},
      {std::string("\x80\x80z", 3), U"\uFFFDz"},
      {std::string("\xE6\x9D\xB1\xC3", 4), U"\u6771\uFFFD"},
      // A stray continuation byte after a whole character.
      {std::string("\xC3\xA9\xA9" "a", 4), U"\u00e9\uFFFDa"},
      // A lead byte whose sequence breaks off: the bytes after it stand.
      {std::string("\xE3" "ab", 3), U"\uFFFDab"},
      {std::string("\xF0\x9F\x98z\x80", 5), U"\uFFFDz\uFFFD"},
      // Overlong, surrogate, above U+10FFFF, never a lead.
      {std::string("\xE0\x80\x80", 3), U"\uFFFD"},
      {std::string("\xED\xA0\x80x", 4), U"\uFFFDx"},
      {std::string("\xF4\x90\x80\x80", 4), U"\uFFFD"},
      {std::string("\xC0\xAF\xFF", 3), U"\uFFFD\uFFFD"},
      // ASCII runs around a broken byte, past the eight- and sixteen-byte steps.
      {std::string("abcdefghijklmnop\x80qrstuvwxyz", 27), U"abcdefghijklmnop\uFFFDqrstuvwxyz"},
  };
  for (const Case& c : cases) {
    // A heap copy of exactly the given length, so an overread is caught.
    const std::unique_ptr<char[]> heap(new char[c.bytes.size()]);
    std::memcpy(heap.get(), c.bytes.data(), c.bytes.size());
    const std::string_view bytes(heap.get(), c.bytes.size());
    EXPECT_EQ(orvel::text::decode_utf8(bytes), c.expected);
    EXPECT_EQ(orvel::text::count_scalars(bytes), c.expected.size());
    std::u32string stepped;
    for (std::size_t pos = 0; pos < bytes.size();) stepped.push_back(orvel::text::next_scalar(bytes, pos));
    EXPECT_EQ(stepped, c.expected);
  }
}
