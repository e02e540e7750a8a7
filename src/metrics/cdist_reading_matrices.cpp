/*
 * Builds cdist matrices over readings. Distance matrices first check that no query–choice pair
 * would need an oversized distance table, then fill every cell with the lattice kernel. The
 * combined variant then keeps, per cell, the smaller of that reading distance and the texts' own
 * Damerau–Levenshtein distance. Similarity and normalized-distance matrices fill each cell with
 * the best reading similarity, then pass every cell through a cutoff rule that may fail. A valid
 * cutoff also yields a predicate, handed to the kernel, that tells it which bounds cannot meet the
 * cutoff.
 */
#include "metrics/cdist_reading_matrices.hpp"

#include <algorithm>
#include <functional>

#include "common/interrupt.hpp"
#include "core/lattice_distance.hpp"
#include "core/string_distance.hpp"
#include "metrics/lane_matrices.hpp"
#include "metrics/lattice_metrics.hpp"

namespace orvel {

namespace {

// The first pair in row order whose distance table would exceed the cell
// limit, as the lattice kernels would report it.
std::optional<DistanceError> first_oversized_pair(std::span<const Lattice> queries,
                                                  std::span<const Lattice> choices) {
  // With an empty side there are no pairs, so nothing can be oversized.
  if (queries.empty() || choices.empty()) return std::nullopt;
  std::uint64_t widest = 0;
  // The widest choice bounds every pair in a row. With choices of 3, 7 and 5 nodes, widest is 7,
  // and a query that fits against 7 nodes skips the per-pair loop.
  for (const Lattice& c : choices) widest = std::max(widest, c.node_count());
  for (const Lattice& q : queries) {
    if (check_distance_cells(q.node_count(), widest)) continue;
    for (const Lattice& c : choices) {
      // Choices are checked in order, so the error returned belongs to the first failing pair in
      // row order.
      if (auto checked = check_distance_cells(q, c); !checked) return checked.error();
    }
  }
  return std::nullopt;
}

std::expected<DistanceMatrix, MetricError> lattice_matrix(std::span<const Lattice> queries,
                                                          std::span<const Lattice> choices, DistanceCutoff cutoff,
                                                          bool damerau) {
  // One oversized pair fails the whole matrix before any cell is computed.
  if (const auto oversized = first_oversized_pair(queries, choices)) {
    return std::unexpected(MetricError::from(*oversized));
  }
  DistanceMatrix matrix;
  lattice_distance_cells(queries, choices, damerau, cutoff, matrix);
  return matrix;
}

template <class Rule>
std::expected<ScoreMatrix, MetricError> reading_set_matrix(std::span<const ReadingLattice> queries,
                                                           std::span<const ReadingLattice> choices, Rule rule,
                                                           const std::function<bool(double)>& worthless) {
  // The cutoff's range decides alone whether the first cell fails.
  if (!queries.empty() && !choices.empty()) {
    // Probing the rule with 0.0 lets an invalid cutoff fail before any cell work is done. With no
    // cells at all, no error is raised.
    if (auto checked = rule(0.0); !checked) return std::unexpected(std::move(checked.error()));
  }
  ScoreMatrix matrix;
  best_similarity_cells(queries, choices, matrix, worthless);
  // Every cell is replaced by the rule's result, and the first failing cell ends the call.
  for (std::size_t i = 0; i < matrix.rows(); ++i) {
    for (double& cell : std::span<double>(matrix.row(i), matrix.cols())) {
      auto value = rule(cell);
      if (!value) return std::unexpected(std::move(value.error()));
      cell = *value;
    }
  }
  return matrix;
}

}  // namespace

std::expected<DistanceMatrix, MetricError> cdist_distance_matrix(std::span<const Lattice> queries,
                                                                 std::span<const Lattice> choices,
                                                                 DistanceCutoff cutoff) {
  return lattice_matrix(queries, choices, cutoff, false);
}

std::expected<DistanceMatrix, MetricError> cdist_damerau_distance_matrix(std::span<const Lattice> queries,
                                                                         std::span<const Lattice> choices,
                                                                         DistanceCutoff cutoff) {
  return lattice_matrix(queries, choices, cutoff, true);
}

std::expected<DistanceMatrix, MetricError> cdist_combined_distance_matrix(
    std::span<const std::string> query_texts, std::span<const std::string> choice_texts,
    std::span<const Lattice> query_lattices, std::span<const Lattice> choice_lattices, DistanceCutoff cutoff) {
  // Only the overlap is used: 3 query texts with 2 query lattices give 2 rows, and the extra text
  // is ignored.
  const std::size_t rows = std::min(query_texts.size(), query_lattices.size());
  const std::size_t columns = std::min(choice_texts.size(), choice_lattices.size());
  // The readings' distances first: an oversized pair fails the call whatever
  // the texts' own distance.
  auto matrix = lattice_matrix(query_lattices.first(rows), choice_lattices.first(columns), cutoff, false);
  if (!matrix) return matrix;
  // Each text is decoded to code points once, not once per cell.
  const std::vector<std::u32string> query_chars = char_sets(query_texts.first(rows));
  const std::vector<std::u32string> choice_chars = char_sets(choice_texts.first(columns));
  StringDistanceWorkspace workspace;
  for (std::size_t i = 0; i < rows; ++i) {
    poll_interrupt();
    std::uint64_t* row = matrix->row(i);
    for (std::size_t j = 0; j < columns; ++j) {
      // With a cutoff, the bounded distance is used, passed through bounded_or_successor against
      // that cutoff. Without one, the full distance is computed.
      const std::uint64_t surface =
          cutoff ? bounded_or_successor(workspace.damerau_levenshtein_with_cutoff(query_chars[i], choice_chars[j], *cutoff),
                                        *cutoff)
                 : workspace.damerau_levenshtein(query_chars[i], choice_chars[j]);
      // The cell keeps the smaller of the surface distance and the reading distance, and the
      // cutoff is then applied to that result.
      row[j] = apply_distance_cutoff(std::min(surface, row[j]), cutoff);
    }
  }
  return matrix;
}

std::expected<ScoreMatrix, MetricError> cdist_similarity_matrix(std::span<const ReadingLattice> queries,
                                                                std::span<const ReadingLattice> choices,
                                                                ScoreCutoff cutoff) {
  // A similarity below a valid cutoff is reported as 0.0.
  std::function<bool(double)> worthless;
  // Without a valid cutoff the predicate stays empty.
  if (cutoff && valid_score_cutoff(*cutoff)) worthless = [c = *cutoff](double bound) { return bound < c; };
  return reading_set_matrix(
      queries, choices, [cutoff](double best) { return apply_similarity_cutoff(best, cutoff); }, worthless);
}

std::expected<ScoreMatrix, MetricError> cdist_normalized_distance_matrix(std::span<const ReadingLattice> queries,
                                                                         std::span<const ReadingLattice> choices,
                                                                         ScoreCutoff cutoff) {
  // A normalized distance above a valid cutoff is reported as 1.0.
  std::function<bool(double)> worthless;
  // Normalized distance is 1 − similarity. With c = 0.3, a bound of 0.6 gives 0.4 > 0.3, so that
  // pair is worthless.
  if (cutoff && valid_score_cutoff(*cutoff)) worthless = [c = *cutoff](double bound) { return 1.0 - bound > c; };
  // The best similarity is turned into a distance before the cutoff is applied: a best of 0.75
  // becomes 0.25.
  return reading_set_matrix(
      queries, choices, [cutoff](double best) { return apply_normalized_distance_cutoff(1.0 - best, cutoff); },
      worthless);
}

}  // namespace orvel
