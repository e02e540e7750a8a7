/*
 * Checks that the Japanese and Chinese dictionary-backed matrices agree, cell by cell, with the
 * pairwise functions on the same texts. Each text list goes through dictionary_lattices or
 * dictionary_reading_sets with a DictionaryCall holding the index and options. The lattices feed
 * the distance and combined matrices, and the reading sets feed the similarity matrix. Each cell
 * is compared with a lattice built on its own by unidic_or_direct_lattice or zh_or_direct_lattice.
 * The error tests show that one unreadable text fails the whole list with that text's message.
 */
#include "metrics/dictionary_methods.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ja/query.hpp"
#include "ja/reading_front.hpp"
#include "ja/unidic_reading_index.hpp"
#include "metrics/cdist_reading_matrices.hpp"
#include "metrics/lattice_metrics.hpp"
#include "metrics/path_metrics.hpp"
#include "reference/dictionary_similarity.hpp"
#include "zh/cedict_reading_index.hpp"
#include "zh/reading_front.hpp"
#include "zh/zh_query.hpp"

namespace orvel {
namespace {

// A function-local static, so the YAML file is parsed on first use and the same index then serves
// every test in this file.
const ja::UnidicReadingIndex& ja_index() {
  static const ja::UnidicReadingIndex index =
      *ja::UnidicReadingIndex::from_artifact_payload_path(ORVEL_TEST_DATA_DIR "/unidic/small.yaml");
  return index;
}

// Loaded once, the same way as the UniDic index, from the tone-numbered CEDICT test file.
const zh::CedictReadingIndex& zh_index() {
  static const zh::CedictReadingIndex index =
      *zh::CedictReadingIndex::from_artifact_payload_path(ORVEL_TEST_DATA_DIR "/cedict/small-tone3.yaml");
  return index;
}

// One default options object is shared by the batch calls and the pairwise references, so both
// sides read texts under the same settings.
const DictionaryOptions kDefaults;

TEST(CdistJapanese, CellsEqualThePairwiseReadingsOfEachText) {
  // Kanji, kana in both scripts and typed romaji of one name, and 日本 with
  // its nihon / nippon readings.
  const std::vector<std::string> queries = {"東京", "とうきょう", "tokyo", "日本"};
  const std::vector<std::string> choices = {"トウキョウ", "toukyou", "にっぽん", "日本"};
  // Queries and choices are converted separately with the same call shape; the distance and
  // combined matrices take these lattices.
  const auto query_lattices = dictionary_lattices(DictionaryCall<ja::ReadingFront>{ja_index(), kDefaults}, queries);
  const auto choice_lattices = dictionary_lattices(DictionaryCall<ja::ReadingFront>{ja_index(), kDefaults}, choices);
  ASSERT_TRUE(query_lattices && choice_lattices);
  const auto lev = *cdist_distance_matrix(*query_lattices, *choice_lattices, std::nullopt);
  const auto combined =
      *cdist_combined_distance_matrix(queries, choices, *query_lattices, *choice_lattices, std::nullopt);
  // The similarity matrix takes reading sets rather than lattices, so the sets are built again
  // from the same texts.
  const auto query_sets = *dictionary_reading_sets(DictionaryCall<ja::ReadingFront>{ja_index(), kDefaults}, queries);
  const auto choice_sets = *dictionary_reading_sets(DictionaryCall<ja::ReadingFront>{ja_index(), kDefaults}, choices);
  const auto sim = *cdist_similarity_matrix(query_sets, choice_sets, std::nullopt);
  for (std::size_t i = 0; i < queries.size(); ++i) {
    // Each text's lattice is built directly, apart from the batch conversion, so that it can serve
    // as the pairwise reference for row i.
    const Lattice q = *ja::unidic_or_direct_lattice(queries[i], ja_index(), kDefaults);
    for (std::size_t j = 0; j < choices.size(); ++j) {
      const Lattice c = *ja::unidic_or_direct_lattice(choices[j], ja_index(), kDefaults);
      EXPECT_EQ(lev[i][j], *distance_with_cutoff(q, c, std::nullopt)) << queries[i] << "/" << choices[j];
      EXPECT_EQ(combined[i][j], *combined_distance_with_cutoff(queries[i], choices[j], q, c, std::nullopt));
      EXPECT_EQ(sim[i][j], *ja::normalized_similarity_with_unidic_index(queries[i], choices[j], ja_index(),
                                                                         kDefaults));
    }
  }
  // 東京 reads toukyou among others, so it is at distance 0 from the kana and
  // romaji spellings; tokyo lacks the two long vowels.
  EXPECT_EQ(lev[0][0], 0u);
  EXPECT_EQ(lev[1][1], 0u);
  // tokyo against the reading toukyou needs the two missing u's inserted, so the distance is 2.
  EXPECT_EQ(lev[2][1], 2u);
  EXPECT_EQ(lev[3][2], 0u);  // 日本 / にっぽん: the nippon reading
  EXPECT_EQ(combined[3][3], 0u);
  // tokyo (5 letters) against トウキョウ read as toukyou (7) is distance 2, so the similarity is 1 -
  // 2/7 = 5/7.
  EXPECT_DOUBLE_EQ(sim[2][0], 5.0 / 7.0);
}

TEST(CdistJapanese, FirstUnreadableTextFailsTheConversion) {
  // Neither the small index nor the kana rules read 你; no kind of reading
  // error is skipped in a matrix.
  const std::vector<std::string> texts = {"東京", "你好", "我"};
  const auto lattices = dictionary_lattices(DictionaryCall<ja::ReadingFront>{ja_index(), kDefaults}, texts);
  ASSERT_FALSE(lattices.has_value());
  // The message comes from 你好, the second text, so the character index counts within that text and
  // not across the list.
  EXPECT_EQ(lattices.error().message(), "unsupported character '你' at char index 0");
  const auto sets = dictionary_reading_sets(DictionaryCall<ja::ReadingFront>{ja_index(), kDefaults}, texts);
  ASSERT_FALSE(sets.has_value());
  EXPECT_EQ(sets.error().message(), "unsupported character '你' at char index 0");
  const std::vector<std::string> none;
  // An empty text list converts to an empty result rather than an error.
  EXPECT_TRUE(dictionary_lattices(DictionaryCall<ja::ReadingFront>{ja_index(), kDefaults}, none)->empty());
}

TEST(CdistChinese, CellsEqualThePairwiseReadingsOfEachText) {
  // 北京 against its typed pinyin with and without tones; 中国 has two
  // readings of 中 (zhong1, zhong4).
  const std::vector<std::string> queries = {"北京", "中国"};
  const std::vector<std::string> choices = {"bei3jing1", "beijing", "zhong4guo2"};
  const auto query_lattices = dictionary_lattices(DictionaryCall<zh::ReadingFront>{zh_index(), kDefaults}, queries);
  const auto choice_lattices = dictionary_lattices(DictionaryCall<zh::ReadingFront>{zh_index(), kDefaults}, choices);
  ASSERT_TRUE(query_lattices && choice_lattices);
  const auto lev = *cdist_distance_matrix(*query_lattices, *choice_lattices, std::nullopt);
  // The reading sets are built inline, from the same call shape, for both sides of the similarity
  // matrix.
  const auto sim = *cdist_similarity_matrix(*dictionary_reading_sets(DictionaryCall<zh::ReadingFront>{zh_index(), kDefaults}, queries),
                                            *dictionary_reading_sets(DictionaryCall<zh::ReadingFront>{zh_index(), kDefaults}, choices), std::nullopt);
  for (std::size_t i = 0; i < queries.size(); ++i) {
    const Lattice q = *zh::zh_or_direct_lattice(queries[i], zh_index(), kDefaults);
    for (std::size_t j = 0; j < choices.size(); ++j) {
      const Lattice c = *zh::zh_or_direct_lattice(choices[j], zh_index(), kDefaults);
      EXPECT_EQ(lev[i][j], *distance_with_cutoff(q, c, std::nullopt)) << queries[i] << "/" << choices[j];
      EXPECT_EQ(sim[i][j],
                *zh::normalized_similarity_with_zh_index(queries[i], choices[j], zh_index(), kDefaults));
    }
  }
  EXPECT_EQ(lev[0][0], 0u);
  // bei3jing1 against beijing deletes the two tone digits, one edit each.
  EXPECT_EQ(lev[0][1], 2u);  // the two tone digits
  EXPECT_EQ(lev[1][2], 0u);  // zhong4guo2 is one reading of 中国
}

TEST(CdistChinese, UnsupportedDirectPinyinFailsTheWholeConversion) {
  const std::vector<std::string> texts = {"北京", "とうきょう"};
  const auto lattices = dictionary_lattices(DictionaryCall<zh::ReadingFront>{zh_index(), kDefaults}, texts);
  ASSERT_FALSE(lattices.has_value());
  // The Chinese front rejects kana typed as direct input, and the message quotes the whole text
  // rather than one character.
  EXPECT_EQ(lattices.error().message(), "unsupported direct pinyin input \"とうきょう\"");
  // Reading sets go through the same front, so they fail on the same list.
  EXPECT_FALSE(dictionary_reading_sets(DictionaryCall<zh::ReadingFront>{zh_index(), kDefaults}, texts).has_value());
}

}  // namespace
}  // namespace orvel
