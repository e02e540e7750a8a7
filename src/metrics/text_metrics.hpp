#pragma once
// Metrics over two texts (UTF-8, compared as Unicode scalar values).
//
// Under a float cutoff the similarity forms compute the distance only as
// far as the cutoff needs it: the largest distance whose similarity (or
// normalized distance) still passes, derived from the two lengths exactly
// as the value is computed (largest_distance_with_similarity_at_least), is
// the cutoff of the bounded distance (core/string_distance.hpp), and a
// distance beyond it is reported as the rule reports a failing value. So
// close long texts cost about their length times the cutoff's distance /
// 64, whatever the cutoff, and unrelated ones one pass. An invalid cutoff
// is refused before anything is computed: the value itself cannot fail, so
// that is what checking it after the value would give.
#include <cstdint>
#include <expected>
#include <string_view>

#include "metrics/metric_error.hpp"
#include "metrics/score_cutoff.hpp"

namespace orvel {

// Levenshtein distance; with a cutoff the bounded algorithm runs.
std::uint64_t text_distance(std::string_view left, std::string_view right, DistanceCutoff cutoff);

// Restricted Damerau (optimal string alignment) distance; with a cutoff the
// bounded algorithm runs. The string forms never report a DistanceError, the
// error side exists for symmetry with the lattice forms.
std::expected<std::uint64_t, MetricError> raw_damerau_distance_pair_with_cutoff(std::string_view left,
                                                                               std::string_view right,
                                                                               DistanceCutoff cutoff);

// Normalized Levenshtein similarity, 1.0 for two empty texts.
double raw_normalized_similarity_pair(std::string_view left, std::string_view right);

// raw_normalized_similarity_pair under the float similarity rule.
std::expected<double, MetricError> text_normalized_similarity(std::string_view left, std::string_view right,
                                                              ScoreCutoff cutoff);
// 1 - similarity under the float distance rule.
std::expected<double, MetricError> text_normalized_distance(std::string_view left, std::string_view right,
                                                            ScoreCutoff cutoff);

}  // namespace orvel
