/*
 * Implements the dictionary methods for each reading front (Japanese and Chinese), turning texts
 * into lattices or reading sets through the front and then running a lattice metric over them.
 * Every method takes the same path. The front reads the left text, or the query list, first, and
 * then the right text or the choice list. A failure there is wrapped as a reading error. Otherwise
 * the metric kernel or matrix builder runs, and a failure there is wrapped as a metric error. The
 * first error ends the call, and the templates are instantiated explicitly for both fronts at the
 * end.
 */
#include "metrics/dictionary_methods.hpp"

#include <utility>

#include "core/lattice_distance.hpp"
#include "ja/reading_front.hpp"
#include "metrics/cdist_reading_lists.hpp"
#include "metrics/cdist_reading_matrices.hpp"
#include "metrics/lane_matrices.hpp"
#include "metrics/lattice_metrics.hpp"
#include "metrics/partial_dictionary.hpp"
#include "zh/reading_front.hpp"

namespace orvel {

namespace {

// Wraps a front's reading error, and in the helper below a metric error, in the front's
// DictionaryError, so that every method returns one error type whatever stage failed.
template <class Front>
DictionaryError<Front> reading_error(typename Front::ReadingError error) {
  return DictionaryError<Front>::reading(std::move(error));
}

template <class Front>
DictionaryError<Front> metric_error(MetricError error) {
  return DictionaryError<Front>::metric(std::move(error));
}

// The lattice of left, then of right (left's error wins), and the kernel over
// both.
template <class Front, class Kernel>
auto with_lattices(DictionaryCall<Front> call, std::string_view left, std::string_view right, Kernel kernel)
    -> DictionaryResult<Front, typename std::invoke_result_t<Kernel&, const Lattice&, const Lattice&>::value_type> {
  // Right is read only after left succeeds, so an unreadable left text is reported even when right
  // is unreadable too.
  auto l = Front::lattice(left, call.index, call.options);
  if (!l) return std::unexpected(reading_error<Front>(std::move(l.error())));
  auto r = Front::lattice(right, call.index, call.options);
  if (!r) return std::unexpected(reading_error<Front>(std::move(r.error())));
  // The kernel returns a std::expected; its value type is the method's result type, and its error
  // becomes a metric error.
  auto result = kernel(*l, *r);
  if (!result) return std::unexpected(metric_error<Front>(std::move(result.error())));
  return std::move(*result);
}

// The best similarity of the two texts' readings; when `worthless(bound)`
// says a value up to the bound their lengths allow is reported as nothing
// anyway, that bound stands for the value.
// The reading set of one text of a pair: the front's pair_readings where it
// has one.
template <class Front>
auto pair_readings(DictionaryCall<Front> call, std::string_view text) {
  // Chosen at compile time: a front that declares pair_readings for these arguments reads pairs
  // through it, and any other front falls back to its plain readings.
  if constexpr (requires { Front::pair_readings(text, call.index, call.options); }) {
    return Front::pair_readings(text, call.index, call.options);
  } else {
    return Front::readings(text, call.index, call.options);
  }
}

// Computes the best similarity of the two texts' readings. When worthless(bound) says that even
// the best value the reading lengths allow would be reported as nothing, the bound is returned in
// place of a search.
template <class Front, class Worthless>
DictionaryResult<Front, double> best_similarity(DictionaryCall<Front> call, std::string_view left,
                                                std::string_view right, Worthless worthless) {
  auto l = pair_readings(call, left);
  if (!l) return std::unexpected(reading_error<Front>(std::move(l.error())));
  auto r = pair_readings(call, right);
  if (!r) return std::unexpected(reading_error<Front>(std::move(r.error())));
  // When both reading sets hold the empty reading, the length shortcut is skipped and the full
  // search below decides.
  if (!(l->contains_empty() && r->contains_empty())) {
    const auto a = string_lengths(l->lattice);
    const auto b = string_lengths(r->lattice);
    // The shortcut needs string lengths for both lattices and a nonempty longest string on each
    // side; otherwise it falls through to the search.
    if (a && b && a->longest > 0 && b->longest > 0) {
      const double bound = similarity_bound(*a, *b);
      // For example, with a similarity cutoff of 0.8 and a bound of 0.6, 0.6 is returned without
      // searching and the caller's cutoff turns it into 0.0.
      if (worthless(bound)) return bound;
    }
  }
  // Full search over the reading pairs; the predicate is handed on through least_kept_similarity
  // so that the search can drop values it would report as nothing.
  return best_similarity(*l, *r, least_kept_similarity(worthless));
}

// Shared by both matrix forms: reads all queries, then all choices, then hands both lists to
// build. Each return is wrapped in the same Result type, because the deduced return type must
// agree across branches.
template <class Front, class Read, class Build>
auto matrix_over(DictionaryCall<Front> call, std::span<const std::string> queries,
                 std::span<const std::string> choices, Read read, Build build) {
  using Readings = typename std::invoke_result_t<Read&, DictionaryCall<Front>, std::span<const std::string>>::value_type;
  using Result = DictionaryResult<Front, typename std::invoke_result_t<Build&, const Readings&, const Readings&>::value_type>;
  // A reading error in the queries ends the call before any choice is read.
  auto q = read(call, queries);
  if (!q) return Result(std::unexpected(reading_error<Front>(std::move(q.error()))));
  auto c = read(call, choices);
  if (!c) return Result(std::unexpected(reading_error<Front>(std::move(c.error()))));
  // The builder sees only the readings; a builder that also needs the raw texts captures them
  // itself, as the combined form does.
  auto matrix = build(*q, *c);
  if (!matrix) return Result(std::unexpected(metric_error<Front>(std::move(matrix.error()))));
  return Result(std::move(*matrix));
}

template <class Front, class Build>
auto lattice_matrix(DictionaryCall<Front> call, std::span<const std::string> queries,
                    std::span<const std::string> choices, Build build) {
  // Lattices are read for the distance forms.
  return matrix_over(call, queries, choices, dictionary_lattices<Front>, build);
}

template <class Front, class Build>
auto reading_set_matrix(DictionaryCall<Front> call, std::span<const std::string> queries,
                        std::span<const std::string> choices, Build build) {
  // Reading sets are read for the similarity forms.
  return matrix_over(call, queries, choices, dictionary_reading_sets<Front>, build);
}

}  // namespace

// Reads every text into its lattice.
template <class Front>
std::expected<std::vector<Lattice>, typename Front::ReadingError> dictionary_lattices(
    DictionaryCall<Front> call, std::span<const std::string> texts) {
  // read_texts stops at the first text the front cannot read and returns that reading error.
  return read_texts(texts, [&](std::string_view t) { return Front::lattice(t, call.index, call.options); });
}

template <class Front>
std::expected<std::vector<ReadingLattice>, typename Front::ReadingError> dictionary_reading_sets(
    DictionaryCall<Front> call, std::span<const std::string> texts) {
  // Same as above, but reads each text into its reading set.
  return read_texts(texts, [&](std::string_view t) { return Front::readings(t, call.index, call.options); });
}

template <class Front>
DictionaryResult<Front, std::uint64_t> dictionary_distance(DictionaryCall<Front> call, std::string_view left,
                                                           std::string_view right, DistanceCutoff cutoff) {
  return with_lattices(call, left, right,
                       [&](const Lattice& l, const Lattice& r) { return distance_with_cutoff(l, r, cutoff); });
}

template <class Front>
DictionaryResult<Front, std::uint64_t> dictionary_damerau_distance(DictionaryCall<Front> call, std::string_view left,
                                                                   std::string_view right, DistanceCutoff cutoff) {
  return with_lattices(call, left, right, [&](const Lattice& l, const Lattice& r) {
    return damerau_distance_with_cutoff(l, r, cutoff);
  });
}

template <class Front>
DictionaryResult<Front, std::uint64_t> dictionary_combined_distance(DictionaryCall<Front> call,
                                                                    std::string_view left, std::string_view right,
                                                                    DistanceCutoff cutoff) {
  return with_lattices(call, left, right, [&](const Lattice& l, const Lattice& r) {
    // Besides the two lattices, the combined distance takes the raw texts, since it also compares
    // left and right directly.
    return combined_distance_with_cutoff(left, right, l, r, cutoff);
  });
}

template <class Front>
DictionaryResult<Front, bool> dictionary_within_distance(DictionaryCall<Front> call, std::string_view left,
                                                         std::string_view right, std::uint64_t threshold) {
  return with_lattices(call, left, right, [&](const Lattice& l, const Lattice& r) -> std::expected<bool, MetricError> {
    // The within check has its own error type; MetricError::from converts it. The explicit lambda
    // return type lets both returns share one std::expected.
    auto within = try_within_distance(l, r, threshold);
    if (!within) return std::unexpected(MetricError::from(within.error()));
    return *within;
  });
}

template <class Front>
DictionaryResult<Front, bool> dictionary_within_damerau_distance(DictionaryCall<Front> call, std::string_view left,
                                                                 std::string_view right, std::uint64_t threshold) {
  return with_lattices(call, left, right, [&](const Lattice& l, const Lattice& r) -> std::expected<bool, MetricError> {
    auto within = try_within_damerau_distance(l, r, threshold);
    if (!within) return std::unexpected(MetricError::from(within.error()));
    return *within;
  });
}

template <class Front>
DictionaryResult<Front, double> dictionary_normalized_similarity(DictionaryCall<Front> call, std::string_view left,
                                                                 std::string_view right, ScoreCutoff cutoff) {
  // A similarity below a valid cutoff is reported as 0.0.
  const bool prunes = cutoff && valid_score_cutoff(*cutoff);
  // Pruning is used only for a valid cutoff. With a NaN or out-of-range cutoff the full search
  // runs, and the range error comes from apply_similarity_cutoff below, after both texts were
  // read, so a reading error is reported first.
  auto s = best_similarity(call, left, right, [&](double bound) { return prunes && bound < *cutoff; });
  if (!s) return std::unexpected(std::move(s.error()));
  // Applies the cutoff rule, which can fail on the cutoff itself; that failure becomes a metric
  // error.
  auto value = apply_similarity_cutoff(*s, cutoff);
  if (!value) return std::unexpected(metric_error<Front>(std::move(value.error())));
  return *value;
}

template <class Front>
DictionaryResult<Front, double> dictionary_normalized_distance(DictionaryCall<Front> call, std::string_view left,
                                                               std::string_view right, ScoreCutoff cutoff) {
  // A normalized distance above a valid cutoff is reported as 1.0.
  const bool prunes = cutoff && valid_score_cutoff(*cutoff);
  // Here the pruning test is on the distance. With a cutoff of 0.3 and a bound of 0.6, 1.0 - 0.6 =
  // 0.4 > 0.3, so the bound is returned and then reported as 1.0.
  auto s = best_similarity(call, left, right, [&](double bound) { return prunes && 1.0 - bound > *cutoff; });
  if (!s) return std::unexpected(std::move(s.error()));
  // The best similarity becomes a distance as 1.0 minus it, so the best reading pair gives the
  // smallest distance.
  auto value = apply_normalized_distance_cutoff(1.0 - *s, cutoff);
  if (!value) return std::unexpected(metric_error<Front>(std::move(value.error())));
  return *value;
}

template <class Front>
DictionaryResult<Front, DistanceMatrix> dictionary_cdist_distance(DictionaryCall<Front> call,
                                                                  std::span<const std::string> queries,
                                                                  std::span<const std::string> choices,
                                                                  DistanceCutoff cutoff) {
  return lattice_matrix(call, queries, choices, [&](const std::vector<Lattice>& q, const std::vector<Lattice>& c) {
    return cdist_distance_matrix(q, c, cutoff);
  });
}

template <class Front>
DictionaryResult<Front, DistanceMatrix> dictionary_cdist_damerau_distance(DictionaryCall<Front> call,
                                                                          std::span<const std::string> queries,
                                                                          std::span<const std::string> choices,
                                                                          DistanceCutoff cutoff) {
  return lattice_matrix(call, queries, choices, [&](const std::vector<Lattice>& q, const std::vector<Lattice>& c) {
    return cdist_damerau_distance_matrix(q, c, cutoff);
  });
}

template <class Front>
DictionaryResult<Front, DistanceMatrix> dictionary_cdist_combined_distance(DictionaryCall<Front> call,
                                                                           std::span<const std::string> queries,
                                                                           std::span<const std::string> choices,
                                                                           DistanceCutoff cutoff) {
  return lattice_matrix(call, queries, choices, [&](const std::vector<Lattice>& q, const std::vector<Lattice>& c) {
    // queries and choices are the same spans that were read into q and c, so text i lines up with
    // lattice i on each side.
    return cdist_combined_distance_matrix(queries, choices, q, c, cutoff);
  });
}

template <class Front>
DictionaryResult<Front, ScoreMatrix> dictionary_cdist_normalized_similarity(DictionaryCall<Front> call,
                                                                            std::span<const std::string> queries,
                                                                            std::span<const std::string> choices,
                                                                            ScoreCutoff cutoff) {
  return reading_set_matrix(call, queries, choices,
                            [&](const std::vector<ReadingLattice>& q, const std::vector<ReadingLattice>& c) {
                              // The builder applies the cutoff rule and its range check per
                              // matrix, not per cell.
                              return cdist_similarity_matrix(q, c, cutoff);
                            });
}

template <class Front>
DictionaryResult<Front, ScoreMatrix> dictionary_cdist_normalized_distance(DictionaryCall<Front> call,
                                                                          std::span<const std::string> queries,
                                                                          std::span<const std::string> choices,
                                                                          ScoreCutoff cutoff) {
  return reading_set_matrix(call, queries, choices,
                            [&](const std::vector<ReadingLattice>& q, const std::vector<ReadingLattice>& c) {
                              // Same reading sets as the similarity matrix, with the normalized
                              // distance rule.
                              return cdist_normalized_distance_matrix(q, c, cutoff);
                            });
}

template <class Front>
DictionaryResult<Front, std::optional<RatioAlignment>> dictionary_partial_ratio(DictionaryCall<Front> call,
                                                                                std::string_view query,
                                                                                std::string_view text,
                                                                                std::uint64_t max_span_chars,
                                                                                ScoreCutoff cutoff) {
  // The query must be readable, whatever would only skip a span.
  auto readings = Front::readings(query, call.index, call.options);
  // Reading the query first means an unreadable query fails the call before any span of the text
  // is looked at.
  if (!readings) return std::unexpected(reading_error<Front>(std::move(readings.error())));
  // The span limit is derived from the query, the caller's max_span_chars and the query's readings
  // together.
  const std::uint64_t span_limit = effective_partial_span_limit(query, max_span_chars, *readings);
  return front_partial_ratio_alignment<Front>(query, text, span_limit, cutoff, call.index, call.options, *readings);
}

template <class Front>
DictionaryResult<Front, std::optional<DistanceAlignment>> dictionary_partial_distance(DictionaryCall<Front> call,
                                                                                      std::string_view query,
                                                                                      std::string_view text,
                                                                                      std::uint64_t max_span_chars,
                                                                                      DistanceCutoff cutoff) {
  auto readings = Front::readings(query, call.index, call.options);
  if (!readings) return std::unexpected(reading_error<Front>(std::move(readings.error())));
  const std::uint64_t span_limit = effective_partial_span_limit(query, max_span_chars, *readings);
  // The distance form also needs the lattice of the query's reading set, built here from the same
  // readings.
  return front_partial_distance_alignment<Front>(query, text, span_limit, cutoff, call.index, call.options,
                                                 *readings, reading_set_lattice(*readings));
}

// The templates are defined in this file, so other translation units can link only the
// instantiations listed here. A new method, or a changed signature, needs a matching line in this
// macro, and the macro must be expanded for each front.
#define ORVEL_INSTANTIATE_DICTIONARY_METHODS(Front)                                                              \
  template std::expected<std::vector<Lattice>, Front::ReadingError> dictionary_lattices(                         \
      DictionaryCall<Front>, std::span<const std::string>);                                                      \
  template std::expected<std::vector<ReadingLattice>, Front::ReadingError> dictionary_reading_sets(              \
      DictionaryCall<Front>, std::span<const std::string>);                                                      \
  template DictionaryResult<Front, std::uint64_t> dictionary_distance(DictionaryCall<Front>, std::string_view,   \
                                                                      std::string_view, DistanceCutoff);         \
  template DictionaryResult<Front, std::uint64_t> dictionary_damerau_distance(                                   \
      DictionaryCall<Front>, std::string_view, std::string_view, DistanceCutoff);                                \
  template DictionaryResult<Front, std::uint64_t> dictionary_combined_distance(                                  \
      DictionaryCall<Front>, std::string_view, std::string_view, DistanceCutoff);                                \
  template DictionaryResult<Front, bool> dictionary_within_distance(DictionaryCall<Front>, std::string_view,     \
                                                                    std::string_view, std::uint64_t);            \
  template DictionaryResult<Front, bool> dictionary_within_damerau_distance(DictionaryCall<Front>,               \
                                                                            std::string_view, std::string_view,  \
                                                                            std::uint64_t);                      \
  template DictionaryResult<Front, double> dictionary_normalized_similarity(DictionaryCall<Front>,               \
                                                                            std::string_view, std::string_view,  \
                                                                            ScoreCutoff);                        \
  template DictionaryResult<Front, double> dictionary_normalized_distance(DictionaryCall<Front>, std::string_view, \
                                                                          std::string_view, ScoreCutoff);        \
  template DictionaryResult<Front, DistanceMatrix> dictionary_cdist_distance(                                    \
      DictionaryCall<Front>, std::span<const std::string>, std::span<const std::string>, DistanceCutoff);        \
  template DictionaryResult<Front, DistanceMatrix> dictionary_cdist_damerau_distance(                            \
      DictionaryCall<Front>, std::span<const std::string>, std::span<const std::string>, DistanceCutoff);        \
  template DictionaryResult<Front, DistanceMatrix> dictionary_cdist_combined_distance(                           \
      DictionaryCall<Front>, std::span<const std::string>, std::span<const std::string>, DistanceCutoff);        \
  template DictionaryResult<Front, ScoreMatrix> dictionary_cdist_normalized_similarity(                          \
      DictionaryCall<Front>, std::span<const std::string>, std::span<const std::string>, ScoreCutoff);           \
  template DictionaryResult<Front, ScoreMatrix> dictionary_cdist_normalized_distance(                            \
      DictionaryCall<Front>, std::span<const std::string>, std::span<const std::string>, ScoreCutoff);           \
  template DictionaryResult<Front, std::optional<RatioAlignment>> dictionary_partial_ratio(                      \
      DictionaryCall<Front>, std::string_view, std::string_view, std::uint64_t, ScoreCutoff);                    \
  template DictionaryResult<Front, std::optional<DistanceAlignment>> dictionary_partial_distance(                \
      DictionaryCall<Front>, std::string_view, std::string_view, std::uint64_t, DistanceCutoff)

// One expansion per front; a front without an expansion has none of these methods available to
// link.
ORVEL_INSTANTIATE_DICTIONARY_METHODS(ja::ReadingFront);
ORVEL_INSTANTIATE_DICTIONARY_METHODS(zh::ReadingFront);

#undef ORVEL_INSTANTIATE_DICTIONARY_METHODS

}  // namespace orvel
