// The Chinese best-span searches against the same searches with every span
// read alone by the plain front (zh_or_direct_pinyin_lattice): the span
// reader passes over spans that cannot become the best, and each outcome
// must still be the same span with the same score, or the same error.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "../support/bundle_index.hpp"
#include "metrics/partial_dictionary.hpp"
#include "text/utf8.hpp"
#include "zh/cedict_reading_index.hpp"
#include "zh/indexed_zh_payload.hpp"
#include "zh/reading_front.hpp"
#include "zh/zh_query.hpp"
#include "../zh/zh_test_support.hpp"

namespace orvel {
namespace {

// Every span read alone, in whichever order the search asks.
struct PlainZhReader {
  const zh::CedictReadingIndex& index;
  const DictionaryOptions& options;

  auto operator()(std::string_view span) {
    return optional_reading_paths(zh::zh_or_direct_pinyin_lattice(span, index, options),
                                  [](const zh::CnLatticeError& e) {
                                    return e.kind == zh::CnLatticeError::Kind::UnsupportedDirectPinyin;
                                  });
  }
};

template <class Outcome>
std::string describe(const Outcome& outcome) {
  if (!outcome) return "error: " + outcome.error().message();
  if (!*outcome) return "none";
  std::ostringstream out;
  out.precision(17);
  out << (*outcome)->score << " query " << (*outcome)->query_start << ".." << (*outcome)->query_end << " text "
      << (*outcome)->text_start << ".." << (*outcome)->text_end;
  return out.str();
}

// The ratio and distance searches of the dictionary methods and of the plain
// reader, side by side; "query unreadable" when the query has no readings.
struct Outcomes {
  std::string ratio, plain_ratio, distance, plain_distance;
};

Outcomes search_both_ways(const zh::CedictReadingIndex& index, const std::string& query, const std::string& text,
                          std::uint64_t max_span_chars, ScoreCutoff ratio_cutoff, DistanceCutoff distance_cutoff,
                          const DictionaryOptions& options) {
  const auto query_readings = zh::zh_or_direct_pinyin_lattice(query, index, DictionaryOptions{});
  if (!query_readings) return {"query unreadable", "query unreadable", "", ""};
  const std::uint64_t limit = effective_partial_span_limit(query, max_span_chars, *query_readings);
  Outcomes out;
  out.ratio = describe(
      front_partial_ratio_alignment<zh::ReadingFront>(query, text, limit, ratio_cutoff, index, options, *query_readings));
  out.plain_ratio = describe(dictionary_partial_ratio_alignment(query, text, limit, ratio_cutoff, *query_readings,
                                                                PlainZhReader{index, options}));
  if (query_readings->contains_empty()) return out;
  const Lattice& query_lattice = reading_set_lattice(*query_readings);
  out.distance = describe(
      front_partial_distance_alignment<zh::ReadingFront>(query, text, limit, distance_cutoff, index, options,
                                                         *query_readings, query_lattice));
  out.plain_distance = describe(dictionary_partial_distance_alignment(
      query, text, limit, distance_cutoff, *query_readings, query_lattice, PlainZhReader{index, options}));
  return out;
}

void expect_same_outcomes(const zh::CedictReadingIndex& index, const std::string& query, const std::string& text,
                          std::uint64_t max_span_chars, ScoreCutoff ratio_cutoff, DistanceCutoff distance_cutoff,
                          const DictionaryOptions& options = {}) {
  const Outcomes o = search_both_ways(index, query, text, max_span_chars, ratio_cutoff, distance_cutoff, options);
  EXPECT_EQ(o.ratio, o.plain_ratio) << "query " << query << " text " << text << " width " << max_span_chars
                                    << " cutoff " << ratio_cutoff.value_or(-1);
  EXPECT_EQ(o.distance, o.plain_distance) << "query " << query << " text " << text << " width " << max_span_chars;
}

const zh::CedictReadingIndex& small_index() {
  static const zh::CedictReadingIndex index = zh::testing::map_index({
      {"地铁", {"di4tie3"}},
      {"地", {"di4", "de5"}},
      {"铁", {"tie3"}},
      {"弟", {"di4"}},
      {"帖", {"tie3", "tie1"}},
      // One character read as the whole two-character phrase: a shorter span
      // of the same score later in the text.
      {"𫟹", {"di4tie3"}},
      {"坐", {"zuo4"}},
      {"去", {"qu4"}},
      {"我", {"wo3"}},
      // Read only whole: no span of it narrower than four chars is readable.
      {"甲乙丙丁", {"jia3yi3bing3ding1"}},
  });
  return index;
}

const std::uint64_t kUnlimited = std::numeric_limits<std::uint64_t>::max();

TEST(ChineseSpanPassOver, BestSpanAndTiesAsWhenEverySpanIsRead) {
  const zh::CedictReadingIndex& index = small_index();
  // An exact match early, then only narrower spans may still win.
  auto o = search_both_ways(index, "di4tie3", "我坐地铁去地铁弟帖我坐去", 0, std::nullopt, std::nullopt, {});
  EXPECT_EQ(o.ratio, "1 query 0..7 text 2..4");
  EXPECT_EQ(o.ratio, o.plain_ratio);
  // A later one-character span of the same score replaces the wider one.
  o = search_both_ways(index, "di4tie3", "我坐地铁去𫟹去地铁", 0, std::nullopt, std::nullopt, {});
  EXPECT_EQ(o.ratio, "1 query 0..7 text 5..6");
  EXPECT_EQ(o.ratio, o.plain_ratio);
  EXPECT_EQ(o.distance, o.plain_distance);
  // The same reading typed in the text spans more characters: it stays behind.
  o = search_both_ways(index, "地铁", "坐地铁 di4tie3 去", 0, std::nullopt, std::nullopt, {});
  EXPECT_EQ(o.ratio, "1 query 0..2 text 1..3");
  EXPECT_EQ(o.ratio, o.plain_ratio);

  const std::vector<std::string> texts = {
      "我坐地铁去地铁弟帖我坐去", "我坐地铁去𫟹去地铁", "坐地铁 di4tie3 去", "地铁", "𫟹地铁𫟹", "弟帖地帖",
      "我坐😀地铁😀去", "di4 tie3 坐 地铁", "😀😀", "", "我", "地铁地铁地铁地铁地铁地铁地铁地铁地铁地铁地铁",
      "甲乙丙丁", "我坐甲乙丙丁去地铁", "di4tie3 我 ditie 地铁",
  };
  const std::vector<std::string> queries = {"di4tie3",    "地铁",     "ditie",          "di4",
                                            "我坐地铁去", "𫟹",       "tie3di4",        "zuo4 qu4",
                                            "甲乙丙丁",   "jia3yi3bing3ding1", "jia3yi3bing3ting1", "d"};
  const std::vector<ScoreCutoff> ratio_cutoffs = {std::nullopt, 0.0, 0.6, 1.0};
  const std::vector<DistanceCutoff> distance_cutoffs = {std::nullopt, 0, 2};
  for (const std::string& text : texts) {
    for (const std::string& query : queries) {
      for (const std::uint64_t width : {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{3}, kUnlimited}) {
        for (std::size_t c = 0; c < ratio_cutoffs.size(); ++c) {
          expect_same_outcomes(index, query, text, width, ratio_cutoffs[c], distance_cutoffs[c % 3]);
        }
      }
    }
  }
}

TEST(ChineseSpanPassOver, ErrorsAsWhenEverySpanIsRead) {
  const zh::CedictReadingIndex& index = small_index();
  // A cutoff out of range fails at the first span scored, however good the
  // spans after it.
  for (const double cutoff : {1.5, -0.25, std::nan("")}) {
    for (const std::string text : {"我坐地铁去𫟹", "地铁", "😀地铁😀"}) {
      const auto o = search_both_ways(index, "di4tie3", text, 0, cutoff, std::nullopt, {});
      EXPECT_EQ(o.ratio, o.plain_ratio);
      EXPECT_EQ(o.ratio, "error: score_cutoff must be between 0.0 and 1.0");
    }
  }
  // Only spans wider than a narrow one readable, or also narrow ones.
  for (const std::string text : {"甲乙丙丁", "😀甲乙丙丁😀", "甲乙丙丁地铁"}) {
    const auto wide = search_both_ways(index, "di4tie3", text, 0, 1.5, std::nullopt, {});
    EXPECT_EQ(wide.ratio, "error: score_cutoff must be between 0.0 and 1.0");
    EXPECT_EQ(wide.ratio, wide.plain_ratio);
  }
  // Nothing readable: none, whatever the cutoff.
  EXPECT_EQ(search_both_ways(index, "di4tie3", "😀😀", 0, 1.5, std::nullopt, {}).ratio, "none");
  // Options beyond their limits fail every span's reading alike.
  DictionaryOptions too_many_paths;
  too_many_paths.max_paths = 16385;
  const auto o = search_both_ways(index, "di4tie3", "我坐地铁去", 0, std::nullopt, std::nullopt, too_many_paths);
  EXPECT_EQ(o.ratio, "error: zh artifact max_paths length/count 16385 exceeds limit 16384");
  EXPECT_EQ(o.ratio, o.plain_ratio);
  EXPECT_EQ(o.distance, o.plain_distance);
}

// --- Real phrases of the whole CC-CEDICT ------------------------------------

std::vector<std::string> hanzi_phrases(const zh::CedictReadingIndex& index) {
  std::vector<std::string> phrases;
  const auto visited = index.indexed()->fst().for_each([&](std::string_view key, std::uint64_t) {
    const std::u32string chars = text::decode_utf8(key);
    if (chars.empty() || chars.size() > 4) return;
    for (const char32_t c : chars) {
      if (c < 0x4E00 || c > 0x9FFF) return;
    }
    phrases.emplace_back(key);
  });
  EXPECT_TRUE(visited.has_value());
  return phrases;
}

// A phrase's first reading typed as someone might: syllables apart or not,
// tone digits dropped, now and then a letter changed.
std::string typed(std::mt19937& rng, const zh::CedictReadingIndex& index, const std::string& phrase) {
  const auto found = index.try_readings(phrase);
  if (!found || !*found) return phrase;
  const bool spaced = rng() % 2 == 0, digits = rng() % 2 == 0;
  std::string out;
  for (const char c : (**found)[0]) {
    if (c >= '1' && c <= '5') {
      if (digits) out += c;
      if (spaced) out += ' ';
    } else {
      out += c;
    }
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  if (!out.empty() && rng() % 3 == 0) out[rng() % out.size()] = "aeiouxz"[rng() % 7];
  return out;
}

const std::vector<std::string> kInserts = {"，", "。", "😀", " ", "ni3 hao3", "长", "行"};

void compare_with_plain_reading(const zh::CedictReadingIndex& index, std::uint32_t seed) {
  std::mt19937 rng(seed);
  const std::vector<std::string> phrases = hanzi_phrases(index);
  ASSERT_FALSE(phrases.empty());
  std::vector<DictionaryOptions> options(4);
  options[1].max_paths = 4;
  options[2].max_readings_per_segment = 1;
  options[3].longest_only = true;
  for (int round = 0; round < 120; ++round) {
    // A text of phrases, sometimes with punctuation, typed pinyin or a
    // character of no reading between them; the query one of its phrases
    // (in hanzi or typed) or a phrase from elsewhere.
    std::vector<std::string> pieces;
    std::string text;
    const int count = 2 + static_cast<int>(rng() % 12);
    for (int k = 0; k < count; ++k) {
      pieces.push_back(phrases[rng() % phrases.size()]);
      text += rng() % 6 == 0 ? typed(rng, index, pieces.back()) : pieces.back();
      if (rng() % 4 == 0) text += kInserts[rng() % kInserts.size()];
    }
    const std::string& source = rng() % 4 == 0 ? phrases[rng() % phrases.size()] : pieces[rng() % pieces.size()];
    const std::string query = rng() % 3 == 0 ? source : typed(rng, index, source);
    const std::uint64_t widths[] = {0, 0, 2, 5, kUnlimited};
    std::uint64_t width = widths[rng() % 5];
    if (width == kUnlimited && text::count_scalars(text) > 24) width = 0;
    const ScoreCutoff ratio_cutoffs[] = {std::nullopt, std::nullopt, 0.5, 0.8, 1.0};
    const DistanceCutoff distance_cutoffs[] = {std::nullopt, std::nullopt, 1, 3, 0};
    const std::size_t c = rng() % 5;
    expect_same_outcomes(index, query, text, width, ratio_cutoffs[c], distance_cutoffs[c], options[rng() % 4]);
  }
}

TEST(ChineseSpanPassOver, WholeCedictTone3) {
  const auto index = test_support::zh_bundle_index("zh-cedict-tone3");
  ASSERT_TRUE(index.has_value());
  compare_with_plain_reading(*index, 4101);
}

TEST(ChineseSpanPassOver, WholeCedictNoTone) {
  const auto index = test_support::zh_bundle_index("zh-cedict-no-tone");
  ASSERT_TRUE(index.has_value());
  compare_with_plain_reading(*index, 4102);
}

// Long texts, where the bounds of the spans of an end leave most spans
// unread: queries found in the text (ties between its repeats), found only
// roughly, and absent, with and without cutoffs, under several options.
void compare_long_texts_with_plain_reading(const zh::CedictReadingIndex& index) {
  const std::string sentence = "我每天早上都坐地铁去公司上班。";
  std::string repeated;
  for (int k = 0; k < 12; ++k) repeated += sentence;
  const std::vector<std::string> texts = {
      repeated,
      repeated + "北京上海" + repeated.substr(0, 30),
      "今天 Bei3jing1 很冷，明天去上海 shang4hai3 看 lu:4 色的 NU: 。" + repeated.substr(0, 60),
  };
  const std::vector<std::string> queries = {"北京上海", "di4tie3", "地铁", "gong1si1 shang4", "beijing",
                                            "上班", "zz", "每天早上都坐"};
  std::vector<DictionaryOptions> options(3);
  options[1].max_paths = 8;
  options[1].max_readings_per_segment = 1;
  options[2].longest_only = true;
  options[2].max_span_chars = 3;
  const std::vector<ScoreCutoff> ratio_cutoffs = {std::nullopt, 0.45, 0.9};
  const std::vector<DistanceCutoff> distance_cutoffs = {std::nullopt, 6, 0};
  for (const std::string& text : texts) {
    for (std::size_t q = 0; q < queries.size(); ++q) {
      for (std::size_t c = 0; c < ratio_cutoffs.size(); ++c) {
        const std::uint64_t width = q % 4 == 3 ? 12 : 0;
        expect_same_outcomes(index, queries[q], text, width, ratio_cutoffs[c], distance_cutoffs[c],
                             options[(q + c) % options.size()]);
      }
    }
  }
}

TEST(ChineseSpanPassOver, LongTextsWholeCedictTone3) {
  const auto index = test_support::zh_bundle_index("zh-cedict-tone3");
  ASSERT_TRUE(index.has_value());
  compare_long_texts_with_plain_reading(*index);
}

TEST(ChineseSpanPassOver, LongTextsWholeCedictNoTone) {
  const auto index = test_support::zh_bundle_index("zh-cedict-no-tone");
  ASSERT_TRUE(index.has_value());
  compare_long_texts_with_plain_reading(*index);
}

}  // namespace
}  // namespace orvel
