/*
 * Checks the partial alignment searches against brute-force references that score every span of
 * the text up to a character limit. These searches find the text span best matching the whole
 * query, either by similarity ratio or by edit distance. reference_spans lists candidate spans by
 * start, then by length, in Unicode scalar positions. reference_ratio and reference_distance score
 * each span and keep the best under the replaces tie rule and the optional cutoffs. The tests
 * cover seeded random inputs with multi-byte characters, fixed examples, invalid cutoffs, the
 * distance matrix cell limit and long queries, and each dereferences the search result, so every
 * search there must succeed.
 */
#include "metrics/partial_alignment.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/lattice.hpp"
#include "core/lattice_distance.hpp"
#include "core/string_distance.hpp"
#include "text/utf8.hpp"

namespace orvel {
namespace {

// Serves both as a span limit that bounds nothing beyond the text's length and as a distance
// cutoff that admits every distance.
constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

// A candidate span: its UTF-8 bytes plus its half-open range [start, end) in scalar values, not
// bytes.
struct RefSpan {
  std::string slice;
  std::uint64_t start;
  std::uint64_t end;
};

// Every span the search may look at, in its order, written out directly.
std::vector<RefSpan> reference_spans(const std::string& text, std::uint64_t limit, bool query_empty) {
  const std::u32string chars = text::decode_utf8(text);
  // An empty query, a zero limit or an empty text leaves only the single empty span at 0, so "" in
  // "anything" aligns to 0..0 even though longer spans exist.
  if (query_empty || limit == 0 || chars.empty()) return {{"", 0, 0}};
  std::vector<RefSpan> out;
  for (std::uint64_t s = 0; s < chars.size(); ++s) {
    // Lengths run from 1 up to the smaller of limit and what remains of the text; for "abc" with
    // limit 2 that gives a, ab, b, bc, c.
    for (std::uint64_t e = s + 1; e <= chars.size() && e - s <= limit; ++e) {
      out.push_back({text::encode_utf8(std::u32string_view(chars).substr(s, e - s)), s, e});
    }
  }
  return out;
}

// Tie rule: better score, else shorter, else earlier start.
template <class Score>
bool replaces(Score score, std::uint64_t len, std::uint64_t start, const SpanAlignment<Score>& best, bool higher) {
  // Ratios rank higher-is-better and distances lower-is-better; only an exact score tie falls
  // through to the length and start rules.
  if (score != best.score) return higher ? score > best.score : score < best.score;
  const std::uint64_t best_len = best.text_end - best.text_start;
  // Spans arrive in increasing start, so among equal scores and lengths the first one found is
  // kept.
  return len < best_len || (len == best_len && start < best.text_start);
}

std::optional<RatioAlignment> reference_ratio(const std::string& query, const std::string& text,
                                              std::uint64_t limit, std::optional<double> cutoff) {
  const std::uint64_t q = text::count_scalars(query);
  std::optional<RatioAlignment> best;
  for (const RefSpan& span : reference_spans(text, limit, q == 0)) {
    const std::uint64_t d = levenshtein_str(query, span.slice);
    double s = normalized_similarity_from_distance(d, q, span.end - span.start);
    // A span scoring under the cutoff counts as 0.0 and is dropped by the next line, so cutoff 0.0
    // behaves like no cutoff.
    if (cutoff && s < *cutoff) s = 0.0;
    // Similarity 0.0 is never reported, which is why "abc" against only the empty span gives
    // nullopt.
    if (s <= 0.0) continue;
    if (!best || replaces(s, span.end - span.start, span.start, *best, true)) {
      // The query is always aligned whole, from 0 to its scalar count.
      best = RatioAlignment{s, 0, q, span.start, span.end};
    }
  }
  return best;
}

std::optional<DistanceAlignment> reference_distance(const std::string& query, const std::string& text,
                                                    std::uint64_t limit, std::optional<std::uint64_t> cutoff) {
  const std::uint64_t q = text::count_scalars(query);
  // The query lattice is built once, while each span gets its own lattice and a fresh workspace.
  const Lattice query_lattice = Lattice::from_paths(query);
  std::optional<DistanceAlignment> best;
  for (const RefSpan& span : reference_spans(text, limit, q == 0)) {
    DistanceWorkspace ws;
    const std::uint64_t d = *ws.try_distance(query_lattice, Lattice::from_paths(span.slice));
    // The cutoff is inclusive: a distance equal to it is kept, and cutoff 0 keeps only exact
    // matches.
    if (cutoff && d > *cutoff) continue;
    if (!best || replaces(d, span.end - span.start, span.start, *best, false)) {
      best = DistanceAlignment{d, 0, q, span.start, span.end};
    }
  }
  return best;
}

std::string random_text(std::mt19937& rng, std::size_t max_len) {
  // Two of the five letters take more than one byte, so scalar and byte positions disagree in most
  // texts.
  const std::vector<std::string> alphabet = {"a", "b", "c", "東", "é"};
  std::uniform_int_distribution<std::size_t> length(0, max_len);
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  std::string t;
  for (std::size_t n = length(rng); n > 0; --n) t += alphabet[pick(rng)];
  return t;
}

TEST(PartialAlignment, AgreesWithBruteForceOverAllSpans) {
  std::mt19937 rng(4242);
  // Limit 0 exercises the empty-span path, and kMax exceeds any generated text length.
  const std::uint64_t limits[] = {0, 1, 2, 3, 5, kMax};
  for (int round = 0; round < 300; ++round) {
    const std::string query = random_text(rng, 4);
    const std::string text = random_text(rng, 9);
    for (const std::uint64_t limit : limits) {
      for (const std::optional<double> c : {std::optional<double>{}, std::optional<double>{0.0},
                                            std::optional<double>{0.5}, std::optional<double>{1.0}}) {
        EXPECT_EQ(*partial_ratio_alignment(query, text, limit, c), reference_ratio(query, text, limit, c))
            << query << " in " << text << " limit " << limit;
      }
      for (const std::optional<std::uint64_t> k : {std::optional<std::uint64_t>{}, std::optional<std::uint64_t>{0},
                                                   std::optional<std::uint64_t>{1}, std::optional<std::uint64_t>{kMax}}) {
        EXPECT_EQ(*partial_distance_alignment(query, text, limit, k), reference_distance(query, text, limit, k))
            << query << " in " << text << " limit " << limit;
      }
    }
  }
}

// One fixed input with its expected ratio and distance results; nullopt expects no span at all.
struct Case {
  std::string query;
  std::string text;
  std::uint64_t limit;
  std::optional<double> ratio_cutoff;
  std::optional<std::uint64_t> distance_cutoff;
  std::optional<RatioAlignment> ratio;
  std::optional<DistanceAlignment> distance;
};

TEST(PartialAlignment, ExamplesTiesAndEmptyInputs) {
  const Case cases[] = {
      {"abc", "xxabcxx", 3, {}, {}, RatioAlignment{1.0, 0, 3, 2, 5}, DistanceAlignment{0, 0, 3, 2, 5}},
      // xb (0, 2) and b (1, 2) tie at 0.5 and distance 1: the shorter wins.
      {"ab", "xb", 4, {}, {}, RatioAlignment{0.5, 0, 2, 1, 2}, DistanceAlignment{1, 0, 2, 1, 2}},
      // Two equal spans of equal length: the first one found stays.
      {"ab", "abab", 2, {}, {}, RatioAlignment{1.0, 0, 2, 0, 2}, DistanceAlignment{0, 0, 2, 0, 2}},
      // Empty query: the one empty span matches it exactly.
      {"", "anything", 3, {}, {}, RatioAlignment{1.0, 0, 0, 0, 0}, DistanceAlignment{0, 0, 0, 0, 0}},
      {"", "", 0, {}, {}, RatioAlignment{1.0, 0, 0, 0, 0}, DistanceAlignment{0, 0, 0, 0, 0}},
      // Limit 0 or empty text: only the empty span, similarity 0.0, distance q.
      {"abc", "abc", 0, {}, {}, std::nullopt, DistanceAlignment{3, 0, 3, 0, 0}},
      {"東京", "", 9, {}, {}, std::nullopt, DistanceAlignment{2, 0, 2, 0, 0}},
      {"abc", "", 9, {}, 2, std::nullopt, std::nullopt},
      // Cutoffs that exclude every span.
      {"ab", "xb", 4, 0.6, 0, std::nullopt, std::nullopt},
      // Char positions count scalar values, not bytes.
      {"京", "東京都", 2, {}, {}, RatioAlignment{1.0, 0, 1, 1, 2}, DistanceAlignment{0, 0, 1, 1, 2}},
  };
  // Each expected value is compared as an optional, so nullopt cases check that nothing was found.
  for (const Case& c : cases) {
    EXPECT_EQ(*partial_ratio_alignment(c.query, c.text, c.limit, c.ratio_cutoff), c.ratio) << c.query << "/" << c.text;
    EXPECT_EQ(*partial_distance_alignment(c.query, c.text, c.limit, c.distance_cutoff), c.distance)
        << c.query << "/" << c.text;
  }
}

TEST(PartialAlignment, InvalidRatioCutoffAlwaysFails) {
  // NaN is in the list because it fails both bounds comparisons, and the check must still reject
  // it.
  for (const double bad : {1.5, -0.5, std::nan("")}) {
    // These inputs include some with only the empty span, so the cutoff is refused before any
    // scoring could hide it.
    for (const auto& [query, text, limit] : {std::tuple{"abc", "xxabcxx", 3}, std::tuple{"", "", 0},
                                             std::tuple{"a", "", 5}}) {
      const auto r = partial_ratio_alignment(query, text, limit, bad);
      ASSERT_FALSE(r.has_value());
      EXPECT_EQ(r.error().message(), "score_cutoff must be between 0.0 and 1.0");
    }
  }
}

TEST(PartialAlignment, DistanceSearchRefusesTheFirstOversizedSpan) {
  // Query lattice 4,000 nodes; spans of 3,999 chars fit (4,000 x 4,000), the
  // first span of 4,000 chars does not.
  const std::string query(3999, 'q');
  // With limit kMax, spans grow up to 4,005 chars; 4,000 x 4,001 = 16,004,000 cells exceeds
  // 16,000,000, while 4,000 x 4,000 is exactly the maximum.
  const std::string text(4005, 't');
  const auto refused = partial_distance_alignment(query, text, kMax, std::nullopt);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message(), "distance matrix 4000x4001 exceeds the maximum of 16000000 cells");
  // A limit that keeps every span within the cell limit is accepted.
  const auto accepted = partial_distance_alignment(query, std::string(20, 'q'), 2, 3998);
  ASSERT_TRUE(accepted.has_value());
  EXPECT_EQ(*accepted, (DistanceAlignment{3997, 0, 3999, 0, 2}));
}

}  // namespace
}  // namespace orvel

#include "../support/near_copies.hpp"

namespace orvel {
namespace {

// Queries on both sides of the 64-character word against texts that hold
// near copies of them among unrelated characters, with span limits below,
// at and far past the query's length: the searches skip the spans too long
// to win (and, for ratios, texts sharing no character with the query), and
// still answer what every span's score gives.
TEST(PartialAlignment, LongQueriesAndUnlimitedSpansAgreeWithBruteForce) {
  std::mt19937 rng(808);
  // This alphabet shares no character with `other`, so round 2 texts, built only from `other`,
  // hold nothing of the query.
  const std::vector<std::string> alphabet = {"a", "b", "c", "\u6771"};
  const std::vector<std::string> other = {"x", "y", "\u00e9"};
  for (const std::size_t q : {1, 2, 5, 63, 64, 65}) {
    for (int round = 0; round < 3; ++round) {
      const std::string query = test_support::text_of(rng, q, alphabet);
      std::string text = test_support::text_of(rng, rng() % 10, round == 2 ? other : alphabet);
      // Round 0 passes 0 to near_copy_of and round 1 passes 1 + q / 8, for example 9 when q is 65.
      if (round < 2) text += test_support::near_copy_of(rng, query, round * (1 + q / 8), alphabet);
      text += test_support::text_of(rng, rng() % 12, other);
      // Limit 1 falls below the query's length for all but q 1, q + 3 exceeds it, and kMax lets
      // every span through.
      for (const std::uint64_t limit : {std::uint64_t{1}, std::uint64_t{q + 3}, kMax}) {
        for (const std::optional<double> c : {std::optional<double>{}, std::optional<double>{0.3},
                                              std::optional<double>{0.9}}) {
          ASSERT_EQ(*partial_ratio_alignment(query, text, limit, c), reference_ratio(query, text, limit, c))
              << q << " round " << round << " limit " << limit;
        }
        for (const std::optional<std::uint64_t> k : {std::optional<std::uint64_t>{}, std::optional<std::uint64_t>{2},
                                                     std::optional<std::uint64_t>{q / 4}}) {
          // ASSERT_EQ stops the test at the first mismatch, so one failing case does not flood the
          // output.
          ASSERT_EQ(*partial_distance_alignment(query, text, limit, k), reference_distance(query, text, limit, k))
              << q << " round " << round << " limit " << limit;
        }
      }
    }
  }
}

}  // namespace
}  // namespace orvel
