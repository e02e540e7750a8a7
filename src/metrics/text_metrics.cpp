/*
 * Levenshtein metrics over two UTF-8 texts, counted in Unicode scalar values. The distance forms
 * run the full or the bounded distance and pass a bounded result through bounded_or_successor with
 * the cutoff. The normalized forms, once a float cutoff is valid, share similarity_within. It
 * turns the cutoff and the two lengths into the largest distance still worth knowing and runs the
 * bounded distance under it. It then maps an exceeded bound or a failing value to the value the
 * cutoff rule reports.
 */
#include "metrics/text_metrics.hpp"

#include "core/string_distance.hpp"
#include "text/utf8.hpp"

namespace orvel {

std::uint64_t text_distance(std::string_view left, std::string_view right, DistanceCutoff cutoff) {
  if (!cutoff) return levenshtein_str(left, right);
  return bounded_or_successor(levenshtein_str_with_cutoff(left, right, *cutoff), *cutoff);
}

std::expected<std::uint64_t, MetricError> raw_damerau_distance_pair_with_cutoff(std::string_view left,
                                                                               std::string_view right,
                                                                               DistanceCutoff cutoff) {
  if (!cutoff) {
    // The Damerau string forms return an expected; their error is rewrapped as a MetricError
    // rather than dropped, with or without a cutoff.
    auto d = try_damerau_levenshtein_str(left, right);
    if (!d) return std::unexpected(MetricError::from(d.error()));
    return *d;
  }
  auto d = try_damerau_levenshtein_str_with_cutoff(left, right, *cutoff);
  if (!d) return std::unexpected(MetricError::from(d.error()));
  return bounded_or_successor(*d, *cutoff);
}

double raw_normalized_similarity_pair(std::string_view left, std::string_view right) {
  const TextDistance d = levenshtein_str_counted(left, right);
  return normalized_similarity_from_distance(d.distance, d.left_length, d.right_length);
}

namespace {

// The similarity of the two texts under a valid cutoff: the bounded
// distance with the largest distance the cutoff leaves worth knowing,
// `beyond` when the distance exceeds it (a similarity below the cutoff, or
// a normalized distance above it), and finish(similarity) otherwise.
template <class Bound, class Finish>
double similarity_within(std::string_view left, std::string_view right, Bound bound, double beyond,
                         Finish finish) {
  // The lengths are counted in scalar values, not bytes, because the normalized similarity divides
  // by them.
  const std::uint64_t left_length = text::count_scalars(left);
  const std::uint64_t right_length = text::count_scalars(right);
  // No bound (nullopt) means the cutoff leaves every distance relevant, so the unbounded distance
  // runs; otherwise the bounded run can stop early.
  const std::optional<std::uint64_t> largest = bound(left_length, right_length);
  const std::optional<std::uint64_t> d =
      largest ? levenshtein_str_with_cutoff(left, right, *largest) : levenshtein_str(left, right);
  // An empty bounded result means the distance exceeded the largest one worth knowing, so the
  // value certainly fails the cutoff.
  if (!d) return beyond;
  return finish(normalized_similarity_from_distance(*d, left_length, right_length));
}

}  // namespace

std::expected<double, MetricError> text_normalized_similarity(std::string_view left, std::string_view right,
                                                              ScoreCutoff cutoff) {
  if (!cutoff) return raw_normalized_similarity_pair(left, right);
  // Computing the value cannot fail, so refusing the cutoff first answers
  // what checking it after the value would.
  if (!valid_score_cutoff(*cutoff)) return std::unexpected(MetricError::score_cutoff_range());
  const double c = *cutoff;
  return similarity_within(
      left, right, [c](std::uint64_t l, std::uint64_t r) { return largest_distance_with_similarity_at_least(c, l, r); },
      0.0, [c](double s) { return s < c ? 0.0 : s; });
}

std::expected<double, MetricError> text_normalized_distance(std::string_view left, std::string_view right,
                                                            ScoreCutoff cutoff) {
  if (!cutoff) return 1.0 - raw_normalized_similarity_pair(left, right);
  if (!valid_score_cutoff(*cutoff)) return std::unexpected(MetricError::score_cutoff_range());
  const double c = *cutoff;
  return similarity_within(
      left, right,
      [c](std::uint64_t l, std::uint64_t r) { return largest_distance_with_normalized_distance_at_most(c, l, r); },
      1.0, [c](double s) {
        const double v = 1.0 - s;
        // A normalized distance above the cutoff is reported as 1.0: with c = 0.2, a distance of
        // 0.25 gives 1.0.
        return v > c ? 1.0 : v;
      });
}

}  // namespace orvel
