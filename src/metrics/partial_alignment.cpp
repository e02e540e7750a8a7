#include "metrics/partial_alignment.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "common/interrupt.hpp"
#include "core/distance_error.hpp"
#include "core/pattern_masks.hpp"
#include "core/string_distance.hpp"
#include "metrics/partial_spans.hpp"
#include "text/utf8.hpp"

namespace orvel {

namespace {

// Levenshtein distances of the query against every prefix of a text run,
// bit-parallel (Myers' algorithm in Hyyro's formulation): the query is the
// pattern, one bit per character in ceil(q / 64) words, and each further
// text character is one step over those words whose score is the distance
// to the prefix read so far. Spans sharing a start thus cost one step each
// instead of a table each. The lattice distance of two chain lattices is
// the Levenshtein distance of their strings, so the free searches need no
// lattice.
class PrefixDistances {
 public:
  // A non-empty query.
  explicit PrefixDistances(std::u32string_view query) : length_(query.size()) {
    masks_.build(query);
    vp_.resize(masks_.words());
    vn_.resize(masks_.words());
  }

  // Back to the empty prefix.
  void restart() {
    std::fill(vp_.begin(), vp_.end(), ~std::uint64_t{0});
    std::fill(vn_.begin(), vn_.end(), 0);
    score_ = length_;
  }

  // The distance to the prefix once c is appended to it.
  std::uint64_t step(char32_t c) {
    const std::uint64_t* const pm = masks_.masks(c);
    const std::size_t words = vp_.size();
    const unsigned top = static_cast<unsigned>((length_ - 1) % 64);
    std::uint64_t hp_carry = 1, hn_carry = 0;  // the top row grows by one per character
    for (std::size_t w = 0; w < words; ++w) {
      levenshtein_word(vp_[w], vn_[w], pm[w], hp_carry, hn_carry, w + 1 < words ? 63 : top);
    }
    score_ = score_ + hp_carry - hn_carry;
    return score_;
  }

 private:
  std::uint64_t length_;
  PatternMasks masks_;
  std::vector<std::uint64_t> vp_;
  std::vector<std::uint64_t> vn_;
  std::uint64_t score_ = 0;
};

// Runs score(start, end, distance) over the spans of the text in
// enumeration order, distances computed prefix by prefix, except that the
// spans of a start stop at the first span of at least the query's length
// for which done(start, end) holds: the callers' test is true only when
// that span and every longer one of its start cannot change the result.
template <class Done, class Score>
void for_each_span_distance(std::u32string_view query, std::u32string_view text, const TextSpanIter& spans,
                            Done done, Score score) {
  if (spans.single_empty_span()) {
    score(0, 0, static_cast<std::uint64_t>(query.size()));
    return;
  }
  PrefixDistances prefixes(query);
  for (std::uint64_t start = 0; start < spans.char_count(); ++start) {
    poll_interrupt();
    prefixes.restart();
    const std::uint64_t last_end = spans.span_end_limit(start);
    for (std::uint64_t end = start + 1; end <= last_end; ++end) {
      if (end - start >= query.size() && done(start, end)) break;
      score(start, end, prefixes.step(text[end - 1]));
    }
  }
}

// Where the text first holds a character of the query, if anywhere.
std::optional<std::uint64_t> first_shared_character(std::u32string_view query, std::u32string_view text) {
  std::u32string sorted(query);
  std::sort(sorted.begin(), sorted.end());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (std::binary_search(sorted.begin(), sorted.end(), text[i])) return i;
  }
  return std::nullopt;
}

bool exceeds_cells(std::uint64_t left_nodes, std::uint64_t right_nodes) {
  std::uint64_t cells = 0;
  return __builtin_mul_overflow(left_nodes, right_nodes, &cells) || cells > MAX_DISTANCE_CELLS;
}

// The cell check of the span lattices, in span order. The cell count grows
// with the span length, and the first start offers every length up to the
// longest, so the first refused span is the shortest refused length at start
// 0 (or the one empty span).
std::expected<void, MetricError> check_span_cells(std::uint64_t query_chars, const TextSpanIter& spans) {
  const std::uint64_t left_nodes = query_chars + 1;
  const std::uint64_t longest = spans.single_empty_span() ? 0 : spans.span_end_limit(0);
  if (!exceeds_cells(left_nodes, longest + 1)) return {};
  std::uint64_t first_refused = spans.single_empty_span() ? 0 : std::max<std::uint64_t>(1, MAX_DISTANCE_CELLS / left_nodes);
  return std::unexpected(MetricError::from(DistanceError{DistanceError::Kind::TooManyCells, left_nodes,
                                                         first_refused + 1, MAX_DISTANCE_CELLS}));
}

}  // namespace

std::expected<std::optional<RatioAlignment>, MetricError> partial_ratio_alignment(std::string_view query,
                                                                                  std::string_view text,
                                                                                  std::uint64_t span_limit,
                                                                                  ScoreCutoff cutoff) {
  // There is always a span, and the cutoff is checked at the first one.
  if (cutoff && !valid_score_cutoff(*cutoff)) return std::unexpected(MetricError::score_cutoff_range());
  const std::u32string query_chars = text::decode_utf8(query);
  const std::u32string text_chars = text::decode_utf8(text);
  const TextSpanIter spans = text_spans(text, span_limit, query_chars.empty());
  const std::uint64_t q = query_chars.size();
  BestSpan<double, BetterScore::Higher> best;
  const auto similarity = [&](std::uint64_t d, std::uint64_t length) {
    const double s = normalized_similarity_from_distance(d, q, length);
    return cutoff && s < *cutoff ? 0.0 : s;
  };
  if (!spans.single_empty_span()) {
    // A span sharing no character with the query is at distance max(q,
    // length): similarity 0.0, never a candidate. Otherwise the one
    // character span of a shared character, at distance q - 1, is a
    // candidate (when it passes the cutoff), and offering it first leaves
    // the result as it is (the best is the greatest candidate by score,
    // then shortness, then start, in whatever order they come) while the
    // spans too long to beat it are skipped from the start.
    const std::optional<std::uint64_t> shared = first_shared_character(query_chars, text_chars);
    if (!shared) return std::nullopt;
    if (const double s = similarity(q - 1, 1); s > 0.0) best.offer(s, *shared, *shared + 1);
  }
  // A span of length >= q is at least length - q from the query, so its
  // similarity is at most that of length - q, which only falls as spans
  // grow: once that bound could not be a candidate or beat the best, no
  // longer span of the start can.
  const auto done = [&](std::uint64_t start, std::uint64_t end) {
    const double bound = similarity(end - start - q, end - start);
    return bound == 0.0 || !best.may_take(bound, start, end);
  };
  for_each_span_distance(query_chars, text_chars, spans, done,
                         [&](std::uint64_t start, std::uint64_t end, std::uint64_t d) {
                           const double s = similarity(d, end - start);
                           if (s > 0.0) best.offer(s, start, end);
                         });
  return best.result(q);
}

std::expected<std::optional<DistanceAlignment>, MetricError> partial_distance_alignment(
    std::string_view query, std::string_view text, std::uint64_t span_limit, DistanceCutoff cutoff) {
  const std::u32string query_chars = text::decode_utf8(query);
  const std::u32string text_chars = text::decode_utf8(text);
  const TextSpanIter spans = text_spans(text, span_limit, query_chars.empty());
  const std::uint64_t q = query_chars.size();
  if (auto ok = check_span_cells(q, spans); !ok) return std::unexpected(ok.error());
  BestSpan<std::uint64_t, BetterScore::Lower> best;
  // A span of length >= q is at least length - q from the query, a bound
  // that only grows with the span: once it could not be a candidate or
  // beat the best, no longer span of the start can.
  const auto done = [&](std::uint64_t start, std::uint64_t end) {
    const std::uint64_t bound = end - start - q;
    return (cutoff && bound > *cutoff) || !best.may_take(bound, start, end);
  };
  for_each_span_distance(query_chars, text_chars, spans, done,
                         [&](std::uint64_t start, std::uint64_t end, std::uint64_t d) {
                           if (!cutoff || d <= *cutoff) best.offer(d, start, end);
                         });
  return best.result(q);
}

}  // namespace orvel
