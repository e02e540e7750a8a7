/*
 * Checks dictionary segmentation of text into indexed words and directly readable stretches:
 * option validation and its error order, the path and reading caps, longest-only spans,
 * width-normalised lookup, and the linked-chain form of DictionaryReadingPath. A reference
 * programme rebuilds every position's paths from right to left with std::map keyed by the whole
 * reading and copied segment lists. Random texts then compare its described paths and readings
 * with dictionary_reading_paths and dictionary_readings. Paths are expected in key order, and the
 * first path inserted for a reading keeps its place.
 */
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "ja/romaji_expansion.hpp"
#include "ja/segmentation.hpp"
#include "ja/unidic_reading_index.hpp"
#include "reference/dictionary_reading_paths.hpp"
#include "romaji_test_support.hpp"
#include "segmentation_test_support.hpp"
#include "text/utf8.hpp"

namespace orvel::ja {
namespace {

using testing::describe;
using testing::make_index;
using testing::options;
using Strings = std::vector<std::string>;

Strings paths_of(const UnidicReadingIndex& index, std::string_view text, const DictionaryOptions& o,
                 bool include_direct) {
  // On an error the failure is recorded and an empty list is returned, so one bad case does not
  // stop the rest of the test.
  auto paths = dictionary_reading_paths(index, text, o, include_direct);
  EXPECT_TRUE(paths.has_value()) << paths.error().message();
  return paths ? describe(*paths) : Strings{};
}

TEST(DictionaryOptionsCheck, FirstViolatedLimitInOrder) {
  const UnidicReadingIndex index = make_index({{"東", {"トウ"}}});
  // Limits are checked in order span, paths, readings per segment; when two are exceeded, as in
  // (300, 20000), only the first one is reported.
  const std::pair<DictionaryOptions, const char*> cases[] = {
      {options(257), "UniDic artifact max_span_chars length/count 257 exceeds limit 256"},
      {options(8, 16385), "UniDic artifact max_paths length/count 16385 exceeds limit 16384"},
      {options(8, 1024, 257), "UniDic artifact max_readings_per_segment length/count 257 exceeds limit 256"},
      {options(300, 20000), "UniDic artifact max_span_chars length/count 300 exceeds limit 256"},
      {options(8, 20000, 300), "UniDic artifact max_paths length/count 20000 exceeds limit 16384"},
  };
  for (const auto& [o, message] : cases) {
    SCOPED_TRACE(message);
    auto checked = validate_dictionary_options(o);
    ASSERT_FALSE(checked.has_value());
    EXPECT_EQ(checked.error(), JaLatticeError::dictionary(message));
    // The searches check too, before anything else (even for the empty text).
    for (bool include_direct : {false, true}) {
      // Validation runs even for the empty text, which would otherwise give no paths without any
      // error.
      EXPECT_EQ(dictionary_reading_paths(index, "", o, include_direct).error().message(), message);
      EXPECT_EQ(dictionary_readings(index, "東", o, include_direct).error().message(), message);
    }
  }
  // The exact maxima and all zeros both pass, and validation returns the options unchanged.
  for (const DictionaryOptions& ok : {options(256, 16384, 256), options(0, 0, 0)}) {
    auto checked = validate_dictionary_options(ok);
    ASSERT_TRUE(checked.has_value());
    EXPECT_EQ(*checked, ok);
  }
}

TEST(DictionarySegmentation, NothingToSearch) {
  const UnidicReadingIndex index = make_index({{"かな", {"カナ"}}});
  for (bool include_direct : {false, true}) {
    // Zero span or zero paths is not an error; it just yields no paths.
    EXPECT_EQ(paths_of(index, "", options(), include_direct), Strings{});
    EXPECT_EQ(paths_of(index, "かな", options(0), include_direct), Strings{});
    EXPECT_EQ(paths_of(index, "かな", options(8, 0), include_direct), Strings{});
  }
}

TEST(DictionarySegmentation, FirstInsertionOfAReadingWins) {
  // 東+京 and 東京 both read トウキョウ; the shorter first span is tried first.
  const UnidicReadingIndex index =
      make_index({{"東", {"トウ", "ヒガシ"}}, {"京", {"キョウ", "ケイ"}}, {"東京", {"トウキョウ"}}});
  // Only four paths result: 東京/トウキョウ has the same reading as 東/トウ+京/キョウ, which is inserted first
  // through the shorter first span, so the compound is dropped.
  EXPECT_EQ(paths_of(index, "東京", options(), false),
            (Strings{"東/トウ+京/キョウ", "東/トウ+京/ケイ", "東/ヒガシ+京/キョウ", "東/ヒガシ+京/ケイ"}));
  auto sequences = dictionary_readings(index, "東京", options(), false);
  EXPECT_EQ(*sequences, (Strings{"トウキョウ", "トウケイ", "ヒガシキョウ", "ヒガシケイ"}));
}

TEST(DictionarySegmentation, CapFollowsInsertionOrderNotByteOrder) {
  // Readings in stored order: ヒガシ before トウ. With two paths per position
  // the survivors are the first two inserted, not the first two by bytes.
  const UnidicReadingIndex index = make_index({{"東", {"ヒガシ", "トウ"}}, {"京", {"キョウ", "ケイ"}}});
  // The cap of two keeps the first two by insertion order at each position; with ヒガシ stored first,
  // both kept paths start with it.
  EXPECT_EQ(paths_of(index, "東京", options(8, 2), false), (Strings{"東/ヒガシ+京/キョウ", "東/ヒガシ+京/ケイ"}));
  EXPECT_EQ(paths_of(index, "東京", options(8, 1), false), (Strings{"東/ヒガシ+京/キョウ"}));
}

TEST(DictionarySegmentation, ReadingsPerSegment) {
  const UnidicReadingIndex index = make_index({{"東", {"ヒガシ", "トウ"}}, {"かな", {"カナ"}}});
  EXPECT_EQ(paths_of(index, "東", options(8, 1024, 1), false), (Strings{"東/ヒガシ"}));
  // Zero readings per segment leaves 東 with nothing, so there is no path.
  EXPECT_EQ(paths_of(index, "東", options(8, 1024, 0), false), Strings{});
  // Only direct stretches remain.
  EXPECT_EQ(paths_of(index, "かな", options(8, 1024, 0), true), (Strings{"かな/かな*"}));
  // 東 has no allowed reading and no direct stretch covers it, so the whole text has no path.
  EXPECT_EQ(paths_of(index, "東かな", options(8, 1024, 0), true), Strings{});
}

TEST(DictionarySegmentation, LongestOnly) {
  const UnidicReadingIndex index =
      make_index({{"東", {"トウ", "ヒガシ"}}, {"京", {"キョウ", "ケイ"}}, {"東京", {"トウキョウ"}}});
  // Longest-only keeps only the longest span at each position, so 東京 wins over 東+京.
  EXPECT_EQ(paths_of(index, "東京", options(8, 1024, std::nullopt, true), false), (Strings{"東京/トウキョウ"}));
  // With direct stretches every span counts.
  EXPECT_EQ(paths_of(index, "東京", options(8, 1024, std::nullopt, true), true).size(), 4u);
}

TEST(DictionarySegmentation, DirectStretches) {
  const UnidicReadingIndex word = make_index({{"東", {"トウ"}}});
  // The rest after an indexed word; the stretch may pass max_span_chars.
  EXPECT_EQ(paths_of(word, "東かなかなかな", options(2), false), Strings{});
  // The six-character direct stretch is longer than the span limit of 2, which bounds only
  // dictionary spans.
  EXPECT_EQ(paths_of(word, "東かなかなかな", options(2), true), (Strings{"東/トウ+かなかなかな/かなかなかな*"}));
  const UnidicReadingIndex index = make_index({{"東", {"トウ"}}, {"かな", {"カナ"}}});
  // A direct stretch is the longest readable run, never a part of it.
  EXPECT_EQ(paths_of(index, "かな", options(), true), (Strings{"かな/かな*", "かな/カナ"}));
  // Nothing covers ゐ.
  EXPECT_EQ(paths_of(index, "東ゐ", options(), true), Strings{});
  EXPECT_EQ(paths_of(index, "ab東", options(), true), (Strings{"ab/ab*+東/トウ"}));
}

TEST(DictionarySegmentation, WidthNormalisedLookupKeepsTypedSurface) {
  const UnidicReadingIndex index = make_index({{"ABC", {"エービーシー"}}, {"A B", {"エービー"}}});
  // Full-width letters and the ideographic space match the ASCII index keys, but each segment
  // keeps the characters as typed.
  EXPECT_EQ(paths_of(index, "ＡＢＣ", options(), false), (Strings{"ＡＢＣ/エービーシー"}));
  EXPECT_EQ(paths_of(index, "Ａ\u3000Ｂ", options(), false), (Strings{"Ａ\u3000Ｂ/エービー"}));
}

TEST(DictionaryReadingPath, FromSegments) {
  // Each segment is {surface, reading, direct}; the direct one reads as its own surface.
  const DictionaryReadingPath path({{"東", "トウ", false}, {"かな", "かな", true}});
  EXPECT_EQ(path.reading(), "トウかな");
  EXPECT_EQ(path.segment_count(), 2u);
  EXPECT_EQ(describe(path), "東/トウ+かな/かな*");
  // A default path has no segments and reads as the empty string.
  EXPECT_EQ(DictionaryReadingPath().reading(), "");
}

// A path is a chain of links, each in a block owning the block after it.
// Releasing a chain as long as a long text must not recurse once per link
// (that overflowed the stack at about 200,000 characters).
TEST(DictionaryReadingPath, LongChainsAreReleasedWithoutDeepRecursion) {
  constexpr std::size_t kLinks = 300000;
  {
    std::vector<DictionaryReadingSegment> segments(kLinks, DictionaryReadingSegment{"東", "トウ", false});
    const DictionaryReadingPath path(std::move(segments));
    EXPECT_EQ(path.segment_count(), kLinks);
    // Each トウ adds two reading characters, so the head counts 2 × 300,000.
    EXPECT_EQ(path.head().chars(), 2 * kLinks);
  }
  const UnidicReadingIndex index = make_index({{"東", {"トウ"}}});
  std::string text;
  for (std::size_t i = 0; i < kLinks; ++i) text += "東";
  auto paths = dictionary_reading_paths(index, text, options(), false);
  ASSERT_TRUE(paths.has_value());
  ASSERT_EQ(paths->size(), 1u);
  EXPECT_EQ(paths->front().head().chars(), 2 * kLinks);
  // Releases the 300,000-link path here, inside the test.
  paths->clear();
}

// Each link knows the reading characters from it to the end of its chain.
TEST(DictionarySegmentation, LinksCountTheReadingCharactersToTheEnd) {
  const UnidicReadingIndex index =
      make_index({{"東", {"トウ", "ヒガシ"}}, {"京", {"キョウ", "ケイ"}}, {"東京", {"トウキョウ"}}});
  auto paths = dictionary_reading_paths(index, "東京東", options(), false);
  ASSERT_TRUE(paths.has_value());
  ASSERT_FALSE(paths->empty());
  for (const DictionaryReadingPath& path : *paths) {
    // Every link in turn is taken as the start of a suffix, and its stored count is checked
    // against the readings recounted to the end.
    for (detail::DictionaryPathLink link = path.head(); link; link = link.next()) {
      std::string rest;
      for (detail::DictionaryPathLink n = link; n; n = n.next()) {
        // Links without a segment add no characters.
        if (n.segment()) rest += n.segment()->reading;
      }
      const std::uint64_t chars = orvel::text::count_scalars(rest);
      EXPECT_EQ(link.chars(), chars) << path.reading();
      if (chars > 0) {
        // chars_exceed(k) must hold exactly when the count is greater than k, so it is checked
        // just below the count and at the count.
        EXPECT_TRUE(link.chars_exceed(chars - 1)) << path.reading();
      }
      EXPECT_FALSE(link.chars_exceed(chars)) << path.reading();
    }
  }
}

// ---- The programme as stated, with whole strings and copied segment lists ----

struct ReferencePath {
  // Unlike the linked chain, each reference path copies its full segment list.
  std::vector<DictionaryReadingSegment> segments;
};

// Grows the run one character at a time while the prefix from start stays directly buildable and
// stops at the first prefix that is not; it gives nullopt when start == end or the first character
// alone fails.
std::optional<std::size_t> reference_direct_fallback_end(std::string_view text, const std::vector<std::size_t>& b,
                                                         std::size_t start, std::size_t end) {
  std::size_t i = start;
  while (i < end && can_build_direct_romaji_path(text.substr(b[start], b[i + 1] - b[start]))) ++i;
  if (i > start) return i;
  return std::nullopt;
}

std::vector<std::string> reference_paths(const UnidicReadingIndex& index, std::string_view text,
                                         const DictionaryOptions& o, bool include_direct) {
  const std::vector<std::size_t> b = char_boundaries(text);
  const std::size_t n = b.size() - 1;
  if (o.max_span_chars == 0 || text.empty() || o.max_paths == 0) return {};
  // entries[v] maps each full reading from v to the end to one path; std::map keeps keys sorted,
  // which fixes the output order.
  std::vector<std::map<std::string, ReferencePath>> entries(n + 1);
  // The end position holds one empty path, so each span that reaches the end can extend it.
  entries[n][""] = ReferencePath{};
  // Positions are filled right to left, so every span's tail entries are finished before they are
  // used.
  for (std::size_t v = n; v-- > 0;) {
    auto& entry = entries[v];
    std::vector<std::pair<std::size_t, std::vector<std::string>>> candidates;
    // Spans run from one character up to max_span_chars, clipped at the text end; ends with no
    // paths are skipped, and candidates stay in order from shortest to longest.
    for (std::size_t e = v + 1; e <= std::min<std::size_t>(v + o.max_span_chars, n); ++e) {
      if (entries[e].empty()) continue;
      auto found = index.try_readings(text.substr(b[v], b[e] - b[v]));
      if (*found) candidates.emplace_back(e, (**found).list());
    }
    // Longest-only keeps just the last candidate, the longest span, and only when direct stretches
    // are off.
    if (o.longest_only && !include_direct && !candidates.empty()) candidates.erase(candidates.begin(), candidates.end() - 1);
    bool stop = false;
    for (const auto& [e, readings] : candidates) {
      // max_readings_per_segment caps how many of each span's readings are tried, in stored order.
      const std::size_t used = o.max_readings_per_segment ? std::min<std::size_t>(readings.size(), *o.max_readings_per_segment) : readings.size();
      for (std::size_t r = 0; r < used && !stop; ++r) {
        for (const auto& [key, tail] : entries[e]) {
          ReferencePath path;
          path.segments.push_back({std::string(text.substr(b[v], b[e] - b[v])), readings[r], false});
          path.segments.insert(path.segments.end(), tail.segments.begin(), tail.segments.end());
          // try_emplace keeps the first path for a key, so a later segmentation with the same
          // whole reading is dropped; for example, トウ with tail key キョウ gives トウキョウ.
          entry.try_emplace(readings[r] + key, std::move(path));
          // Reaching max_paths sets stop, which ends the tail loop, the reading loop and the
          // candidate loop.
          if (entry.size() >= o.max_paths) { stop = true; break; }
        }
      }
      if (stop) break;
    }
    // The direct stretch is offered only while the position still has room below the cap, and
    // after every dictionary candidate.
    if (include_direct && entry.size() < o.max_paths) {
      auto d = reference_direct_fallback_end(text, b, v, n);
      if (d && !entries[*d].empty()) {
        const std::string surface(text.substr(b[v], b[*d] - b[v]));
        for (const auto& [key, tail] : entries[*d]) {
          ReferencePath path;
          path.segments.push_back({surface, surface, true});
          path.segments.insert(path.segments.end(), tail.segments.begin(), tail.segments.end());
          entry.try_emplace(surface + key, std::move(path));
          if (entry.size() >= o.max_paths) break;
        }
      }
    }
  }
  std::vector<std::string> out;
  // Emits entry 0 in key order, described through a real DictionaryReadingPath so the format
  // matches.
  for (const auto& [key, path] : entries[0]) out.push_back(describe(DictionaryReadingPath(path.segments)));
  return out;
}

// Draws a length from 0 to max_len, then that many alphabet pieces.
std::string random_text(std::mt19937& rng, const std::vector<std::string>& alphabet, std::size_t max_len) {
  std::uniform_int_distribution<std::size_t> len(0, max_len);
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  std::string s;
  for (std::size_t k = len(rng); k > 0; --k) s += alphabet[pick(rng)];
  return s;
}

TEST(DictionarySegmentation, MatchesTheLiteralProgrammeOnRandomTexts) {
  // Words overlap and share readings so that keys collide across
  // segmentations, the cap bites and direct stretches meet words.
  const UnidicReadingIndex index = make_index({
      {"東", {"トウ", "ヒガシ", "ト"}},
      {"京", {"キョウ", "ウキョウ"}},
      {"東京", {"トウキョウ", "トウケイ"}},
      {"都", {"ト", "ミヤコ"}},
      {"京都", {"キョウト"}},
      {"か", {"カ"}},
      {"かな", {"カナ", "かな"}},
      {"な東", {"ナヒガシ"}},
      {"ab", {"エービー"}},
      {"ー", {"ー"}},
  });
  // ゐ, 。 and 漢 are not indexed, so some texts have no path at all.
  const std::vector<std::string> alphabet = {"東", "京", "都", "か", "な", "a", "b", "ゐ", "ー", "。", "漢"};
  std::mt19937 rng(20261210);
  for (int round = 0; round < 4000; ++round) {
    const std::string text = random_text(rng, alphabet, 12);
    const DictionaryOptions o =
        options(std::uniform_int_distribution<int>(0, 4)(rng), std::uniform_int_distribution<int>(0, 9)(rng),
                round % 4 == 0 ? std::optional<std::uint64_t>(round % 3) : std::nullopt, round % 5 == 0);
    for (bool include_direct : {false, true}) {
      SCOPED_TRACE(text + " span " + std::to_string(o.max_span_chars) + " paths " + std::to_string(o.max_paths) +
                   (include_direct ? " direct" : ""));
      const Strings expected = reference_paths(index, text, o, include_direct);
      ASSERT_EQ(paths_of(index, text, o, include_direct), expected);
      Strings readings;
      const auto paths = dictionary_reading_paths(index, text, o, include_direct);
      for (const auto& p : *paths) readings.push_back(p.reading());
      // dictionary_readings must equal the readings of the paths, in the same order.
      ASSERT_EQ(*dictionary_readings(index, text, o, include_direct), readings);
    }
  }
}

TEST(DirectFallbackEnd, MatchesPrefixByPrefixTest) {
  // Includes small kana, the combining voiced mark, half-width katakana, the long vowel mark, a
  // space and punctuation, all of which could end a directly readable run.
  const std::vector<std::string> alphabet = {"か", "キ", "ゃ", "ャ", "ゐ", "ー", "a", " ", "。", "東", "\u3099", "ｶ", "っ"};
  std::mt19937 rng(7);
  for (int round = 0; round < 2000; ++round) {
    const std::string text = random_text(rng, alphabet, 12);
    const std::vector<std::size_t> b = char_boundaries(text);
    const std::size_t n = b.size() - 1;
    // Covers every start and end with start ≤ end, including empty ranges and ranges at the text
    // end.
    for (std::size_t start = 0; start <= n; ++start) {
      for (std::size_t end = start; end <= n; ++end) {
        ASSERT_EQ(direct_fallback_end(text, b, start, end), reference_direct_fallback_end(text, b, start, end))
            << text << " " << start << " " << end;
      }
    }
  }
}

TEST(DictionarySegmentation, LongTextWithManyPathsPerPosition) {
  // 1,000 characters, each with two readings and every pair a word of its
  // own: every position keeps the full 16,384 paths.
  const UnidicReadingIndex index = make_index({{"か", {"カ", "ガ"}}, {"き", {"キ", "ギ"}}, {"かき", {"カキ", "ケ"}}});
  std::string text;
  for (int k = 0; k < 500; ++k) text += "かき";
  auto paths = dictionary_reading_paths(index, text, options(8, 16384), true);
  ASSERT_TRUE(paths.has_value());
  EXPECT_EQ(paths->size(), 16384u);
  // No reading is longer than its surface (カキ reads two characters for two, ケ one for two), so any
  // reading has at most 1,000 characters.
  EXPECT_EQ(text::count_scalars(paths->front().reading()) <= 1000, true);
  // Paths come out ordered by reading, as the map keys order them in the reference programme.
  EXPECT_TRUE(std::is_sorted(paths->begin(), paths->end(),
                             [](const auto& a, const auto& b) { return a.reading() < b.reading(); }));
}

}  // namespace
}  // namespace orvel::ja
