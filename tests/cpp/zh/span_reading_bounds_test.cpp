// The bounds on the spans of an end against the spans read one by one: no
// span's similarity above the bound (and none reaching the score asked when
// the bound is below it), no span's distance below the least distance, no
// exact reading lattice with more nodes than the bound.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "../support/random_text.hpp"
#include "core/lattice_distance.hpp"
#include "core/lattice_similarity.hpp"
#include "text/utf8.hpp"
#include "zh/span_reading_bounds.hpp"
#include "zh/zh_query.hpp"
#include "zh_test_support.hpp"

namespace orvel::zh {
namespace {

using testing::data_path;

// The tone-numbered index is loaded once, on first call, and shared by every test here. The
// dereference takes for granted that the artifact loads.
const CedictReadingIndex& small() {
  static const CedictReadingIndex index =
      *CedictReadingIndex::from_artifact_payload_path(data_path("cedict/small-tone3.yaml"));
  return index;
}

// A copy of the same index passed through testing::indexed_copy. The random tests alternate
// between it and small() on even and odd rounds, so every bound is checked against both.
const CedictReadingIndex& small_indexed() {
  static const CedictReadingIndex index = testing::indexed_copy(small());
  return index;
}

// Indexed words, characters without an entry, and typed pinyin with its
// awkward parts: upper case, "u:" pairs split by spaces, lone colons,
// spaces and punctuation.
const std::vector<std::string> kPieces = {"北京", "北", "京", "重", "庆", "长", "城", "银", "行", "大",
                                          "学", "中", "国", "好", "你", "乐", "音", "猫", "bei", "3",
                                          "jing", "nu", ":", "u:", "U :", "lu:4", "NV", " ", "·", "。"};

// Picks one of five option sets by rng() % 5. The default case keeps DictionaryOptions as
// constructed, and the others narrow spans, paths, readings per segment or longest matches.
DictionaryOptions random_options(std::mt19937& rng) {
  DictionaryOptions o;
  switch (rng() % 5) {
    case 0:
      o.max_span_chars = 2;
      o.max_paths = 3;
      break;
    case 1:
      o.max_readings_per_segment = 1;
      break;
    case 2:
      o.longest_only = true;
      break;
    case 3:
      o.max_span_chars = 1;
      break;
    default:
      break;
  }
  return o;
}

// What one span gives when read as a text of its own: its best normalized similarity to the query,
// its distance to the query lattice, and the node count of its reading lattice.
struct SpanFigures {
  double similarity = 0.0;
  std::uint64_t distance = 0;
  std::uint64_t nodes = 0;
};

// Each readable span of the end read alone, widest first.
std::vector<std::pair<std::size_t, SpanFigures>> spans_ending_at(const CedictReadingIndex& index,
                                                                 const std::string& text,
                                                                 const std::vector<std::size_t>& b, std::size_t end,
                                                                 std::size_t width, const DictionaryOptions& o,
                                                                 const ReadingLattice& query) {
  std::vector<std::pair<std::size_t, SpanFigures>> out;
  DistanceWorkspace workspace;
  const std::uint64_t shortest_query = string_lengths(query.lattice)->shortest;
  // Starts run from max(0, end - width) up to end - 1, so the widest span comes first. For
  // example, end 5 with width 2 gives starts 3 and 4, while width 100 gives starts 0 to 4.
  for (std::size_t start = end > width ? end - width : 0; start < end; ++start) {
    // b holds the byte offset of each character boundary, so this cuts characters start to end -
    // 1. Spans that fail to read are skipped, and no bound is checked for them.
    const auto read = zh_or_direct_pinyin_lattice(text.substr(b[start], b[end] - b[start]), index, o);
    if (!read) continue;
    SpanFigures f;
    f.similarity = best_normalized_similarity(query, *read);
    f.nodes = read->lattice.node_count();
    // A lattice whose start node is its end node spells only the empty string, so its distance is
    // the query's shortest spelling length. Otherwise the workspace distance is dereferenced,
    // taking for granted that it succeeds.
    f.distance = read->lattice.start() == read->lattice.end() ? shortest_query
                                                              : *workspace.try_distance(query.lattice, read->lattice);
    // A reading that may also be empty can match by dropping the whole query, so its distance is
    // capped at the query's shortest length.
    if (read->also_empty) f.distance = std::min(f.distance, shortest_query);
    out.emplace_back(start, f);
  }
  return out;
}

void check_text(std::mt19937& rng, const CedictReadingIndex& index, const std::string& text,
                const std::string& query_text, std::size_t width, const DictionaryOptions& o) {
  // The query is always read from the plain index with default options, whatever index and options
  // the text uses. Queries that fail, or that can spell the empty string, are skipped here;
  // NoBoundWithoutOne covers the latter.
  const auto query = zh_or_direct_pinyin_lattice(query_text, small(), DictionaryOptions{});
  if (!query || query->contains_empty()) return;
  const std::vector<std::size_t> b = text::char_boundaries(text);
  // char_boundaries returns one offset more than there are characters, so n is the character
  // count.
  const std::size_t n = b.size() - 1;
  // by_score and steady are built alike. by_score is asked with many scores per end in shuffled
  // order, while steady is asked with one score for the whole text. The bounds are therefore
  // checked under both a changing and a fixed score.
  SpanReadingBounds by_score(index, text, o, width, *query, true);
  SpanReadingBounds steady(index, text, o, width, *query, true);
  SpanReadingBounds distances(index, text, o, width, *query, false);
  // One of 16 values, from 0.25 up to 0.25 + 0.5 * 15/16 = 0.71875.
  const double steady_score = 0.25 + 0.5 * static_cast<double>(rng() % 16) / 16.0;
  for (std::size_t end = 1; end <= n; ++end) {
    const auto spans = spans_ending_at(index, text, b, end, width, o, *query);
    const std::string where = "end " + std::to_string(end) + " of [" + text + "], query [" + query_text + "]";
    // The scores asked: the spans' own (exact ratios, ties) and others.
    std::vector<double> scores = {0.5, 1.0 / 3.0, 0.9, 0.1};
    for (const auto& [start, f] : spans) {
      if (f.similarity > 0.0) scores.push_back(f.similarity);
    }
    // Shuffling changes the order in which the scores are asked at each end.
    std::shuffle(scores.begin(), scores.end(), rng);
    for (const double score : scores) {
      for (const auto& [start, f] : spans) {
        const double bound = by_score.similarity_bound(start, end, score);
        ASSERT_LE(f.similarity, bound) << "span from " << start << ", score " << score << ", " << where;
      }
    }
    for (const auto& [start, f] : spans) {
      ASSERT_LE(f.similarity, steady.similarity_bound(start, end, steady_score))
          << "span from " << start << ", steady score " << steady_score << ", " << where;
      // No span may have a distance below least_distance, or an exact reading lattice with more
      // nodes than most_reading_nodes.
      ASSERT_LE(distances.least_distance(start, end), f.distance) << "span from " << start << ", " << where;
      ASSERT_LE(f.nodes, distances.most_reading_nodes(start, end)) << "span from " << start << ", " << where;
    }
  }
}

TEST(SpanReadingBounds, NoSpanBeyondItsBounds) {
  std::mt19937 rng(3301);
  // Uses a fixed seed, texts of up to 10 pieces and queries of up to 3. Width 100 is wider than
  // any text built from ten pieces, so every start of an end is reached.
  for (int round = 0; round < 300; ++round) {
    const std::string text = test_support::random_text(rng, kPieces, 10);
    const std::string query = test_support::random_text(rng, kPieces, 3);
    const std::size_t width = std::vector<std::size_t>{2, 4, 100}[rng() % 3];
    const DictionaryOptions o = random_options(rng);
    check_text(rng, round % 2 == 0 ? small() : small_indexed(), text, query, width, o);
  }
}

// Close matches, where the bounds meet the spans' own scores.
TEST(SpanReadingBounds, QueriesCutFromTheText) {
  std::mt19937 rng(3302);
  for (int round = 0; round < 200; ++round) {
    const std::string text = test_support::random_text(rng, kPieces, 12);
    const std::vector<std::size_t> b = text::char_boundaries(text);
    const std::size_t n = b.size() - 1;
    // At least two characters are needed so that n - 1 is nonzero for the modulus below.
    if (n < 2) continue;
    const std::size_t start = rng() % (n - 1);
    // The start lies in [0, n - 2] and end = start + 1 + rng() % min(4, n - start), so the query
    // is 1 to 4 characters and end never passes n. For example, n 5 and start 3 give min(4, 2) =
    // 2, so end is 4 or 5.
    const std::size_t end = start + 1 + rng() % std::min<std::size_t>(4, n - start);
    const std::string query = text.substr(b[start], b[end] - b[start]);
    // Width 6 is wider than any query cut here, so the span equal to the query is among those
    // checked.
    check_text(rng, round % 2 == 0 ? small() : small_indexed(), text, query, 6, random_options(rng));
  }
}

TEST(SpanReadingBounds, NoBoundWithoutOne) {
  const auto query = zh_or_direct_pinyin_lattice("bei3jing1", small(), DictionaryOptions{});
  ASSERT_TRUE(query.has_value());
  // Not UTF-8: the spans are read alone, and nothing is bounded.
  const std::string broken = "北京\xff北京";
  SpanReadingBounds bounds(small(), broken, DictionaryOptions{}, 4, *query, true);
  // Here the loosest values come back: a similarity bound of 1.0 and a least distance of 0.
  EXPECT_EQ(bounds.similarity_bound(0, 1, 0.5), 1.0);
  EXPECT_EQ(bounds.least_distance(0, 1), 0u);
  // A query holding the empty string.
  const auto spaces = zh_or_direct_pinyin_lattice("  ", small(), DictionaryOptions{});
  ASSERT_TRUE(spaces.has_value());
  ASSERT_TRUE(spaces->contains_empty());
  SpanReadingBounds empty(small(), "北京", DictionaryOptions{}, 4, *spaces, true);
  // An empty-capable query gets the same loose bounds even for a valid UTF-8 text.
  EXPECT_EQ(empty.similarity_bound(0, 2, 0.5), 1.0);
  EXPECT_EQ(empty.least_distance(0, 2), 0u);
}

}  // namespace
}  // namespace orvel::zh
