#pragma once
// The cells of the reading matrices, by lane walks (core/lane_walk.hpp):
// the strings of the texts of one side go into packs of 64, and each pack
// walks the lattice of every text of the other side once. Which side is
// packed is chosen per matrix by the estimated work: packs times lattice
// arcs walked. A text whose strings are too many (over kMaxPackedStrings) or
// too long to pack is walked instead, against packs of the other side; a
// pair where neither text fits a walk (over 255 distinct symbols in the
// call, strings or paths over kMaxWalkLength symbols) gets the lattice
// kernels of core (LatticeSimilarityWorkspace, DistanceWorkspace), whose
// values the walks reproduce exactly.
//
// Cost: for P packed strings and lattices of A arcs in all on the walked
// side, about (P / 64) x A x (string length) vector steps, plus the listing
// of each packed text's strings. Memory: the packs, one walk graph per
// walked text, and the caller's matrix.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "core/lattice.hpp"
#include "core/lattice_similarity.hpp"
#include "metrics/flat_matrix.hpp"

namespace orvel {

// Texts with more strings than this are walked, never packed.
inline constexpr std::uint64_t kMaxPackedStrings = 2048;

// cells[i][j] = best normalized similarity of queries[i] and choices[j], as
// LatticeSimilarityWorkspace::best_normalized_similarity gives it. `cells`
// becomes queries x choices. When given, `worthless(bound)` says that a
// value no larger than `bound` will be reported as nothing anyway (below a
// cutoff): a cell whose lengths bound its value so may hold any value up to
// that bound.
void best_similarity_cells(std::span<const ReadingLattice> queries, std::span<const ReadingLattice> choices,
                           FlatMatrix<double>& cells, const std::function<bool(double)>& worthless);

// The same for one pair. With a floor above 0.0, a value below the floor
// may come out lower (never at or above it).
double best_similarity(const ReadingLattice& left, const ReadingLattice& right, double floor = 0.0);

// The least similarity in 0.0 to 1.0 that `worthless` (true for a value,
// then for every lower one) keeps: below it every value is worthless. 1.0
// when even that is worthless.
double least_kept_similarity(const std::function<bool(double)>& worthless);

// cells[i][j] = the lattice Levenshtein (or restricted Damerau) distance of
// queries[i] and choices[j] under the integer cutoff rule (a distance above
// `cutoff` is cutoff + 1), as the lattice kernels give it, size check aside:
// the caller checks every pair's node counts first.
void lattice_distance_cells(std::span<const Lattice> queries, std::span<const Lattice> choices, bool damerau,
                            std::optional<std::uint64_t> cutoff, FlatMatrix<std::uint64_t>& cells);

}  // namespace orvel
