#pragma once
// Best-span alignment through a dictionary's reading front: the query's
// reading paths against the reading paths of each span of the text, spans
// the dictionary cannot read being skipped.
//
// Caller's side (the dictionary _partial_ methods): make the query's reading
// paths first (any error there, the skipped kind included, fails the call
// before a span is read); take the span limit from
// effective_partial_span_limit(query, max_span_chars, query paths); for the
// distance search build the query lattice with Lattice::from_paths of the
// query paths. Then call the search with a span reader: a callable taking a
// span's UTF-8 slice, or its TextSpan (to know where the span lies), and
// returning
//   std::expected<std::optional<ReadingPathSet>, ReadingError>
// (or a ReadingLattice in place of the list) with no value for a span to
// skip (optional_reading_paths turns a reading front's outcome into that
// shape). A language's reader is its front's SpanReader (ja/reading_front.hpp,
// zh/reading_front.hpp), which front_partial_ratio_alignment and
// front_partial_distance_alignment below read the spans with.
//
// Spans are read grouped by their end (ends ascending, for each end starts
// descending), and the spans of one end are scored together: their readings
// end alike, and the similarity programme runs once over what they share.
// Results are those of the walk in span order (start ascending, then end
// ascending): the best span is kept by a total order, and of the errors the
// one that walk meets first ends the search: a span reading error that is
// not skipped (the reader's error); in the ratio search the cutoff range
// (MetricError::Kind::ScoreCutoffRange) at the first span that is scored; in
// the distance search MetricError::Kind::Distance of an oversized span
// lattice. A search in which every span is skipped returns none, whatever
// the cutoff. A reader may say that its readings fail alike (see
// detail::reading_fails_alike): the ratio search then walks the narrow
// spans first, and leaves unread the spans that not even a similarity of
// 1.0 would make the best. A reader whose readings fail alike may also
// bound the spans of an end without reading them (detail::bounds_similarity,
// detail::bounds_distance): both searches then leave unread the spans that
// those bounds keep from becoming the best (and, in the distance search,
// whose lattices cannot fail the cell check). A reader may also tell bounds
// of a span's string lengths without reading it (span_lengths(start, end),
// a StringLengths or none): the ratio search then names the spans whose
// lengths alone keep them from becoming the best to walk_spans_by_end.
#include <concepts>
#include <cstdint>
#include <deque>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "common/interrupt.hpp"
#include "core/dictionary_options.hpp"
#include "core/lattice.hpp"
#include "core/lattice_distance.hpp"
#include "core/lattice_similarity.hpp"
#include "core/optional_reading.hpp"
#include "core/string_distance.hpp"
#include "metrics/cdist_matrix.hpp"
#include "metrics/lattice_metrics.hpp"
#include "metrics/metric_error.hpp"
#include "metrics/partial_alignment.hpp"
#include "metrics/partial_spans.hpp"
#include "metrics/score_cutoff.hpp"
#include "text/utf8.hpp"

namespace orvel {

// A dictionary alignment's failure: a span's reading error or a metric error.
template <class ReadingError>
struct DictionaryAlignmentError {
  // Index 0: the span's reading error; index 1: the metric error.
  std::variant<ReadingError, MetricError> error;

  static DictionaryAlignmentError reading(ReadingError e) {
    return {decltype(error)(std::in_place_index<0>, std::move(e))};
  }
  static DictionaryAlignmentError metric(MetricError e) {
    return {decltype(error)(std::in_place_index<1>, std::move(e))};
  }

  // The display text of whichever error it holds (a ValueError's message).
  std::string message() const {
    return std::visit([](const auto& e) { return e.message(); }, error);
  }
};

// The span limit of the dictionary methods: the requested max_span_chars when
// it is not 0, else the larger of max(2q, q + 4) (0 for an empty query) and
// the longest query reading path in chars (q when there is none), q being the
// query's char count.
std::uint64_t effective_partial_span_limit(std::string_view query, std::uint64_t requested_max_span_chars,
                                           std::span<const std::string> query_paths);
// The same with the query readings as a reading set (its longest string).
std::uint64_t effective_partial_span_limit(std::string_view query, std::uint64_t requested_max_span_chars,
                                           const ReadingLattice& query_readings);

// The lattice of a reading set for a lattice distance: its own lattice. A set
// that also holds the empty string has no such lattice; the reading fronts
// never give one, and it is refused as a list of such strings would be.
const Lattice& reading_set_lattice(const ReadingLattice& readings);

namespace detail {

// A span reader takes the span's slice or, when it can use where the span
// lies, the TextSpan.
template <class Reader>
decltype(auto) read_span(Reader& reader, const TextSpan& span) {
  if constexpr (std::is_invocable_v<Reader&, const TextSpan&>) {
    return std::invoke(reader, span);
  } else {
    return std::invoke(reader, span.slice);
  }
}
template <class Reader>
using SpanReading = decltype(read_span(std::declval<Reader&>(), std::declval<const TextSpan&>()));
template <class Reader>
using SpanReadingError = typename SpanReading<Reader>::error_type;

// A span's readings as a reading set of its own.
inline ReadingLattice own_reading_set(ReadingLattice&& readings) { return std::move(readings); }
inline ReadingLattice own_reading_set(const ReadingPathSet& readings) { return reading_lattice_from_paths(readings); }

// The readable spans that end at one place, in the order they were read
// (start descending).
struct SpanGroup {
  std::vector<TextSpan> spans;
  std::vector<ReadingLattice> readings;
};

// What a search's pass_over says of a span (see walk_spans_by_end).
enum class SpanPass { Read, Over, Wider };

// Whether a span reader's readings fail only alike: a reader that says so
// through reading_fails_alike() fails either every span's reading with the
// same error or none but by skipping it, so that a span read without error
// shows that no other span's reading fails.
template <class Reader>
bool reading_fails_alike(const Reader& reader) {
  if constexpr (requires { reader.reading_fails_alike(); }) {
    return reader.reading_fails_alike();
  } else {
    return false;
  }
}

// Whether a span reader bounds, without reading them, the spans that end
// at one place (its bounds hold once it has read a span without error):
//   similarity_bound(start, end, score): at least the normalized
//     similarity of every reading of the span with a query reading, and
//     below `score` only when each of them is;
//   least_distance(start, end): at most the span's lattice distance;
//   most_reading_nodes(start, end): at least the node count of the span's
//     exact reading lattice.
template <class Reader>
concept bounds_similarity = requires(Reader& reader, std::uint64_t start, std::uint64_t end, double score) {
  { reader.similarity_bound(start, end, score) } -> std::same_as<double>;
};
template <class Reader>
concept bounds_distance = requires(Reader& reader, std::uint64_t start, std::uint64_t end) {
  { reader.least_distance(start, end) } -> std::same_as<std::uint64_t>;
  { reader.most_reading_nodes(start, end) } -> std::same_as<std::uint64_t>;
};

// The spans of a group worth scoring: those that keep(span lengths, query
// lengths, index in the group) lets through. A span holding the empty
// string, or any span of a query holding it, is always scored.
class SpansWorthScoring {
 public:
  explicit SpansWorthScoring(const ReadingLattice& query) {
    if (!query.contains_empty()) query_ = string_lengths(query.lattice);
  }

  template <class Keep>
  void select(const SpanGroup& group, Keep keep) {
    indices_.clear();
    pointers_.clear();
    for (std::size_t i = 0; i < group.readings.size(); ++i) {
      const ReadingLattice& readings = group.readings[i];
      if (query_ && !readings.contains_empty()) {
        const std::optional<StringLengths> lengths = string_lengths(readings.lattice);
        if (lengths && !keep(*lengths, *query_, i)) continue;
      }
      indices_.push_back(i);
      pointers_.push_back(&readings);
    }
  }

  std::size_t size() const { return indices_.size(); }
  // The group index of the k-th span selected.
  std::size_t index(std::size_t k) const { return indices_[k]; }
  std::span<const ReadingLattice* const> pointers() const { return pointers_; }

 private:
  std::optional<StringLengths> query_;
  std::vector<std::size_t> indices_;
  std::vector<const ReadingLattice*> pointers_;
};

// The spans of a reader that cannot fail (reading_cannot_fail) read through
// it, the others skipped: a walk through it meets no reading error.
template <class Reader>
struct SpansThatCannotFail {
  Reader& reader;

  SpanReading<Reader> operator()(const TextSpan& span) {
    if (!reader.reading_cannot_fail(span.start, span.end)) return SpanReading<Reader>(std::nullopt);
    return read_span(reader, span);
  }
  static bool reading_cannot_fail(std::uint64_t, std::uint64_t) { return true; }
};

// The most arcs of span lattices read and not scored yet (about 4 MB); a
// text of thirty characters reads some 50,000 to 250,000 in all.
inline constexpr std::uint64_t kPendingSpanArcs = std::uint64_t{1} << 16;

// Reads every span and hands the readable ones to score_group, grouped by
// their end: ends ascending and, for each end, starts descending (spans
// with one end read alike towards their end, and a reader may share that
// work). score_group(group, fail, errors_only) scores a group and calls
// fail(i, error) for a span whose scoring fails; groups are scored in the
// order they were read, but may wait until later groups are read (up to
// kPendingSpanArcs). Once an error has come up the outcome is an error,
// whatever the scores: errors_only is then true, and only which spans'
// scoring fails still counts.
//
// The outcome is that of the walk in span order (start ascending, then end
// ascending) that stops at the first error: a reading error that is not a
// skip, or a scoring error. So every error is kept with its span, and the
// first in span order wins; spans after it are not read, but for those read
// while the groups holding a scoring error waited. A search that keeps its
// best span by a total order of (score, span) finds the same span in either
// order.
//
// pass_over is nullptr, or says of a span (pass_over(start, end), a
// SpanPass) whether it can become the best or fail its scoring as things
// stand: Read when it may; Over when it cannot; Wider when neither it nor
// any wider span of its end can. With a reader whose readings fail alike
// (reading_fails_alike) no error can come up in a later group but for that
// group's own scoring errors: then groups are scored as soon as they are
// read, and while no error has come up the spans that pass_over names are
// not read at all. A reader may also tell of one span that its reading can
// only succeed or be skipped (reading_cannot_fail(start, end)): while no
// error has come up, such a span that pass_over names is not read either,
// and groups are scored as soon as they are read.
template <class Reader, class ScoreGroup, class PassOver>
std::expected<void, DictionaryAlignmentError<SpanReadingError<Reader>>> walk_spans_by_end(
    std::string_view query, std::string_view text, std::uint64_t span_limit, Reader& reader,
    ScoreGroup score_group, PassOver pass_over) {
  using Error = DictionaryAlignmentError<SpanReadingError<Reader>>;
  const TextSpanIter spans = text_spans(text, span_limit, query.empty());
  const bool passing_over = !std::is_null_pointer_v<PassOver> && reading_fails_alike(reader);
  // A reader that tells which spans cannot fail has its groups scored as
  // soon as they are read too: the best found so far leaves more unread.
  constexpr bool tells_failures = requires { reader.reading_cannot_fail(std::uint64_t{0}, std::uint64_t{0}); };
  const bool scoring_at_once = passing_over || (!std::is_null_pointer_v<PassOver> && tells_failures);
  std::optional<std::pair<std::pair<std::uint64_t, std::uint64_t>, Error>> first_error;
  const auto before_first_error = [&](std::uint64_t start, std::uint64_t end) {
    return !first_error || std::pair(start, end) < first_error->first;
  };
  const auto keep_error = [&](std::uint64_t start, std::uint64_t end, Error error) {
    if (before_first_error(start, end)) first_error.emplace(std::pair(start, end), std::move(error));
  };
  // Groups read but not scored yet, oldest first. Scoring waits while they
  // hold few arcs: an error met in a later group makes their scores
  // unneeded, and then only their scoring errors are looked for.
  std::deque<SpanGroup> pending;
  std::uint64_t pending_arcs = 0;
  const auto score_pending = [&](bool all) {
    while (!pending.empty() && (all || first_error || pending_arcs > kPendingSpanArcs)) {
      SpanGroup& group = pending.front();
      score_group(
          group,
          [&](std::size_t i, MetricError error) {
            keep_error(group.spans[i].start, group.spans[i].end, Error::metric(std::move(error)));
          },
          first_error.has_value());
      for (const ReadingLattice& readings : group.readings) pending_arcs -= readings.lattice.arcs().size();
      pending.pop_front();
    }
  };
  // Reads a span into the group unless it is skipped or fails.
  const auto read_into_group = [&](SpanGroup& group, std::uint64_t start, std::uint64_t end) {
    poll_interrupt();
    const TextSpan span = spans.span(start, end);
    SpanReading<Reader> readings = detail::read_span(reader, span);
    if (!readings) {
      keep_error(start, end, Error::reading(std::move(readings.error())));
      return;
    }
    if (!*readings) return;
    group.spans.push_back(span);
    group.readings.push_back(own_reading_set(std::move(**readings)));
    pending_arcs += group.readings.back().lattice.arcs().size();
  };
  const auto hand_on = [&](SpanGroup&& group) {
    if (!group.spans.empty()) pending.push_back(std::move(group));
    score_pending(scoring_at_once);
  };
  const auto read_group = [&](std::uint64_t end, std::uint64_t lowest_start) {
    // Ends whose spans are all passed over read nothing that would poll.
    poll_interrupt();
    SpanGroup group;
    for (std::uint64_t start = end; start-- > lowest_start;) {
      if (!before_first_error(start, end)) continue;
      if constexpr (!std::is_null_pointer_v<PassOver>) {
        if (passing_over && !first_error) {
          const SpanPass pass = pass_over(start, end);
          if (pass == SpanPass::Wider) break;
          if (pass == SpanPass::Over) continue;
        } else if constexpr (requires { reader.reading_cannot_fail(start, end); }) {
          if (!first_error && pass_over(start, end) != SpanPass::Read && reader.reading_cannot_fail(start, end)) {
            continue;
          }
        }
      }
      read_into_group(group, start, end);
    }
    hand_on(std::move(group));
  };
  // One span read as a group of its own.
  const auto read_one = [&](std::uint64_t start, std::uint64_t end) {
    SpanGroup group;
    read_into_group(group, start, end);
    hand_on(std::move(group));
  };
  if (spans.single_empty_span()) {
    read_one(0, 0);
  } else {
    // Readings fail mostly on long spans, and the longest span from the
    // first char comes early in span order but last by end: when it fails,
    // the answer is the first error of that first row. Where readings fail
    // alike, the first span read tells as much.
    // A span that the reader tells cannot fail tells nothing more read.
    const std::uint64_t widest_end = spans.span_end_limit(0);
    bool widest_cannot_fail = false;
    if constexpr (tells_failures) widest_cannot_fail = reader.reading_cannot_fail(0, widest_end);
    if (SpanReading<Reader> widest = passing_over || widest_cannot_fail
                                         ? SpanReading<Reader>(std::nullopt)
                                         : detail::read_span(reader, spans.span(0, widest_end));
        !widest) {
      keep_error(0, widest_end, Error::reading(std::move(widest.error())));
      for (std::uint64_t end = 1; end < widest_end && first_error->first.second == widest_end; ++end) {
        read_one(0, end);
      }
      return std::unexpected(std::move(first_error->second));
    }
    for (std::uint64_t end = 1; end <= spans.char_count() && !first_error; ++end) {
      read_group(end, spans.span_start_limit(end));
    }
    if (first_error) {
      // Once an error has come up at (s, e), every span before it that is
      // still unread starts before s and ends after e (a scoring error of a
      // group that waited may leave some of those read already): walk those
      // in span order, up to the first error.
      const auto [error_start, error_end] = first_error->first;
      for (std::uint64_t start = 0; start < error_start; ++start) {
        for (std::uint64_t end = error_end + 1; end <= spans.span_end_limit(start); ++end) {
          read_one(start, end);
          if (first_error->first.first == start) return std::unexpected(std::move(first_error->second));
        }
      }
    }
  }
  score_pending(true);
  if (first_error) return std::unexpected(std::move(first_error->second));
  return {};
}

}  // namespace detail

// Best span by the best normalized similarity between a query reading and a
// span reading (the value of max_normalized_similarity). With a cutoff c a
// similarity below c counts as 0.0; candidates score above 0.0. The reader
// gives a span's readings as a string list or as a reading set.
template <class Reader>
std::expected<std::optional<RatioAlignment>, DictionaryAlignmentError<detail::SpanReadingError<Reader>>>
dictionary_partial_ratio_alignment(std::string_view query, std::string_view text, std::uint64_t span_limit,
                                   ScoreCutoff cutoff, const ReadingLattice& query_readings, Reader&& read_span) {
  LatticeSimilarityWorkspace workspace;
  std::vector<LatticeSimilarityWorkspace::SharedSimilarity> similarities;
  BestSpan<double, BetterScore::Higher> best;
  detail::SpansWorthScoring worth(query_readings);
  const bool cutoff_applies = cutoff && valid_score_cutoff(*cutoff);
  // Spans of at most this many chars have been read and scored without an
  // error (see below).
  std::uint64_t narrow_read = 0;
  // No similarity is above 1.0: a span that 1.0 would not make the best
  // cannot become it, nor can a wider one of its end, and once a best is
  // kept the cutoff's range has been accepted, so their scoring cannot fail
  // either.
  const std::optional<StringLengths> query_lengths =
      query_readings.contains_empty() ? std::nullopt : string_lengths(query_readings.lattice);
  const auto pass_over = [&](std::uint64_t start, std::uint64_t end) {
    if (!best.may_take(1.0, start, end)) return detail::SpanPass::Wider;
    // A reader that bounds the similarity of a span (see
    // detail::bounds_similarity) leaves it unread when it cannot beat the
    // best so far, or reach a valid cutoff.
    if constexpr (detail::bounds_similarity<std::remove_cvref_t<Reader>>) {
      double floor = best.score().value_or(0.0);
      if (cutoff_applies) floor = std::max(floor, *cutoff);
      if (floor > 0.0) {
        const double bound = read_span.similarity_bound(start, end, floor);
        if (bound < floor || !best.may_take(bound, start, end)) return detail::SpanPass::Over;
      }
    }
    if (end - start <= narrow_read) return detail::SpanPass::Over;
    // As the scoring's selection does with the lengths of its readings.
    if constexpr (requires { read_span.span_lengths(start, end); }) {
      if (query_lengths) {
        if (const std::optional<StringLengths> lengths = read_span.span_lengths(start, end)) {
          const double bound = similarity_bound(*lengths, *query_lengths);
          if (!best.may_take(bound, start, end) || (cutoff_applies && bound < *cutoff)) return detail::SpanPass::Over;
        }
      }
    }
    return detail::SpanPass::Read;
  };
  const auto score_group = [&](const detail::SpanGroup& group, auto fail, bool errors_only) {
    // A span whose lengths alone keep it from beating the best so far,
    // or below a valid cutoff, cannot become the best and fails nothing.
    worth.select(group, [&](const StringLengths& span, const StringLengths& query_lengths, std::size_t i) {
      const double bound = similarity_bound(span, query_lengths);
      return best.may_take(bound, group.spans[i].start, group.spans[i].end) &&
             !(cutoff_applies && bound < *cutoff);
    });
    if (errors_only) {
      // Only the cutoff's range fails a span's scoring, whatever its value.
      if (const auto checked = apply_similarity_cutoff(0.0, cutoff); !checked) {
        for (std::size_t k = 0; k < worth.size(); ++k) fail(worth.index(k), checked.error());
      }
      return;
    }
    // Values that cannot reach the best so far, or a valid cutoff, need
    // not be exact.
    double floor = best.score().value_or(0.0);
    if (cutoff_applies) floor = std::max(floor, *cutoff);
    workspace.best_similarities_sharing_endings(query_readings, worth.pointers(), similarities, true, floor);
    for (std::size_t k = 0; k < worth.size(); ++k) {
      const std::size_t i = worth.index(k);
      const std::expected<double, MetricError> s = apply_similarity_cutoff(similarities[k].similarity, cutoff);
      if (!s) {
        fail(i, s.error());
        continue;
      }
      if (*s > 0.0) best.offer(*s, group.spans[i].start, group.spans[i].end);
    }
  };
  // When readings fail alike, errors are found alike in any order: the
  // options' error at the first span read, the cutoff's range at the first
  // span scored (one message for every span). So the narrow spans, those
  // of at most half as many chars as the query's shortest reading has
  // symbols (a syllable spells two or more but for a few, so an exact match
  // mostly lies among them), are walked first: a best of 1.0 found among
  // them leaves the wider spans unread. After a walk without an error they
  // are not read again; after an error the search starts anew.
  if (detail::reading_fails_alike(read_span) && !query.empty() && !text.empty() &&
      !query_readings.contains_empty()) {
    if (const std::optional<StringLengths> lengths = string_lengths(query_readings.lattice)) {
      const std::uint64_t narrow = std::max<std::uint64_t>(1, lengths->shortest / 2);
      if (narrow < span_limit) {
        if (detail::walk_spans_by_end(query, text, narrow, read_span, score_group, pass_over)) {
          narrow_read = narrow;
        } else {
          best = {};
        }
      }
    }
  }
  // A reader that tells which spans cannot fail, and bounds of their
  // lengths, has the narrow spans that cannot fail walked first (narrow as
  // above), for a best to start from: the search leaves unread the spans
  // that this best keeps out, and reads those that can fail as it would.
  // No span of that walk fails its scoring: the cutoff is none or in range.
  if constexpr (requires {
                  read_span.reading_cannot_fail(std::uint64_t{0}, std::uint64_t{0});
                  read_span.span_lengths(std::uint64_t{0}, std::uint64_t{0});
                }) {
    if ((!cutoff || cutoff_applies) && query_lengths && !query.empty() && !text.empty()) {
      const std::uint64_t narrow = std::max<std::uint64_t>(1, query_lengths->shortest / 2);
      if (narrow < span_limit) {
        detail::SpansThatCannotFail<std::remove_reference_t<Reader>> safe{read_span};
        if (!detail::walk_spans_by_end(query, text, narrow, safe, score_group, pass_over)) best = {};
      }
    }
  }
  auto walked = detail::walk_spans_by_end(query, text, span_limit, read_span, score_group, pass_over);
  if (!walked) return std::unexpected(std::move(walked.error()));
  return best.result(text::count_scalars(query));
}

template <class Reader>
auto dictionary_partial_ratio_alignment(std::string_view query, std::string_view text, std::uint64_t span_limit,
                                        ScoreCutoff cutoff, std::span<const std::string> query_paths,
                                        Reader&& read_span) {
  return dictionary_partial_ratio_alignment(query, text, span_limit, cutoff, reading_lattice_from_paths(query_paths),
                                            std::forward<Reader>(read_span));
}

// Best span by the lattice Levenshtein distance between the query lattice and
// the lattice of the span's readings (any lattice spelling them gives the
// same distance; a reading set's own lattice is used). Spans whose readings
// share no similarity with the query's (best similarity 0.0) are skipped
// without a distance; with cutoff k only spans at distance <= k are
// candidates.
//
// The cell limit of a distance table reads the node count of the span's own
// lattice. A reader may give lattices that spell the right strings with at
// least as many nodes (cheaper to make) and offer exact_reading(span), the
// reading in the shape whose node counts count; it is asked for only where
// the cell check or the distance programme needs that lattice.
template <class Reader>
std::expected<std::optional<DistanceAlignment>, DictionaryAlignmentError<detail::SpanReadingError<Reader>>>
dictionary_partial_distance_alignment(std::string_view query, std::string_view text, std::uint64_t span_limit,
                                      DistanceCutoff cutoff, const ReadingLattice& query_readings,
                                      const Lattice& query_lattice, Reader&& read_span) {
  LatticeSimilarityWorkspace similarity_workspace;
  std::vector<LatticeSimilarityWorkspace::SharedSimilarity> similarities;
  DistanceWorkspace lattice_workspace;
  BestSpan<std::uint64_t, BetterScore::Lower> best;
  const bool has_cutoff = cutoff.has_value();
  const std::uint64_t limit = cutoff.value_or(0);
  detail::SpansWorthScoring worth(query_readings);
  // A span's lattice may fail the cell check whatever its place: every span
  // is read, but where the reader bounds the spans of an end and a span's
  // lattice cannot fail the check.
  const auto pass_over = [&] {
    if constexpr (detail::bounds_distance<std::remove_cvref_t<Reader>>) {
      return [&](std::uint64_t start, std::uint64_t end) {
        if (!check_distance_cells(query_lattice.node_count(), read_span.most_reading_nodes(start, end))) {
          return detail::SpanPass::Read;
        }
        const std::uint64_t least = read_span.least_distance(start, end);
        if ((has_cutoff && least > limit) || !best.may_take(least, start, end)) return detail::SpanPass::Over;
        return detail::SpanPass::Read;
      };
    } else {
      return nullptr;
    }
  }();
  auto walked = detail::walk_spans_by_end(
      query, text, span_limit, read_span, [&](const detail::SpanGroup& group, auto fail, bool errors_only) {
        // A span whose lengths alone keep it from beating the best so far,
        // or further than the cutoff, cannot become the best; it fails
        // nothing when the lattice it came in passes the cell check (the
        // exact one is no larger). Only failures count once errors_only.
        worth.select(group, [&](const StringLengths& span, const StringLengths& query_lengths, std::size_t i) {
          if (!check_distance_cells(query_lattice, reading_set_lattice(group.readings[i]))) return true;
          if (errors_only) return false;
          const std::uint64_t gap = length_gap(span, query_lengths);
          return best.may_take(gap, group.spans[i].start, group.spans[i].end) && !(has_cutoff && gap > limit);
        });
        // Only whether a similarity is 0.0 counts here, and the least distance.
        similarity_workspace.best_similarities_sharing_endings(query_readings, worth.pointers(), similarities, false);
        for (std::size_t k = 0; k < worth.size(); ++k) {
          const std::size_t i = worth.index(k);
          const Lattice* span_lattice = &reading_set_lattice(group.readings[i]);
          if (similarities[k].similarity == 0.0) continue;
          // The similarity programme gives the least distance too, unless
          // the distance table would be refused.
          std::expected<std::uint64_t, MetricError> d = similarities[k].least_distance.value_or(0);
          const auto programme_needed = [&](const Lattice& lattice) {
            return !similarities[k].least_distance || !check_distance_cells(query_lattice, lattice);
          };
          if (programme_needed(*span_lattice)) {
            std::optional<ReadingLattice> exact;
            if constexpr (requires { read_span.exact_reading(group.spans[i]); }) {
              exact.emplace(read_span.exact_reading(group.spans[i]));
              span_lattice = &reading_set_lattice(*exact);
            }
            if (programme_needed(*span_lattice)) {
              d = distance_with_cutoff_workspace(lattice_workspace, query_lattice, *span_lattice, cutoff);
            }
          }
          if (!d) {
            fail(i, d.error());
            continue;
          }
          if (!errors_only && (!has_cutoff || *d <= limit)) best.offer(*d, group.spans[i].start, group.spans[i].end);
        }
      },
      pass_over);
  if (!walked) return std::unexpected(std::move(walked.error()));
  return best.result(text::count_scalars(query));
}

template <class Reader>
auto dictionary_partial_distance_alignment(std::string_view query, std::string_view text, std::uint64_t span_limit,
                                           DistanceCutoff cutoff, std::span<const std::string> query_paths,
                                           const Lattice& query_lattice, Reader&& read_span) {
  return dictionary_partial_distance_alignment(query, text, span_limit, cutoff,
                                               reading_lattice_from_paths(query_paths), query_lattice,
                                               std::forward<Reader>(read_span));
}

// The searches through a language's reading front: the spans of `text` read
// by Front::SpanReader, with the index and options of the call.
template <class Front>
std::expected<std::optional<RatioAlignment>, DictionaryAlignmentError<typename Front::ReadingError>>
front_partial_ratio_alignment(std::string_view query, std::string_view text, std::uint64_t span_limit,
                              ScoreCutoff cutoff, const typename Front::Index& index,
                              const DictionaryOptions& options, const ReadingLattice& query_readings) {
  typename Front::SpanReader reader(index, text, options, span_limit, query_readings, true);
  return dictionary_partial_ratio_alignment(query, text, span_limit, cutoff, query_readings, reader);
}

template <class Front>
std::expected<std::optional<DistanceAlignment>, DictionaryAlignmentError<typename Front::ReadingError>>
front_partial_distance_alignment(std::string_view query, std::string_view text, std::uint64_t span_limit,
                                 DistanceCutoff cutoff, const typename Front::Index& index,
                                 const DictionaryOptions& options, const ReadingLattice& query_readings,
                                 const Lattice& query_lattice) {
  typename Front::SpanReader reader(index, text, options, span_limit, query_readings, false);
  return dictionary_partial_distance_alignment(query, text, span_limit, cutoff, query_readings, query_lattice,
                                               reader);
}

}  // namespace orvel
