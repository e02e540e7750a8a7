// The reading matrices by lane walks against the lattice kernels, cell by
// cell: best similarities of reading sets, and lattice Levenshtein and
// restricted Damerau distances under a cutoff.
//
// Input: a mode byte, the query and choice counts (1 to 4 and 1 to 6), then
// per lattice a node count, an arc count and per arc its source,
// destination and symbol bytes (arcs run forward; start 0 and end
// node_count - 1, or free endpoints with mode bit 2), and a flag byte whose
// bit 0 adds the empty string to the reading set. Mode bits 0-1: alphabet
// size - 1; bits 4-5: the distance cutoff (none, 0, 1, 3); bits 6-7: the
// similarity cutoff.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/lattice_distance.hpp"
#include "core/lattice_similarity.hpp"
#include "fuzz_support.hpp"
#include "metrics/lane_matrices.hpp"
#include "metrics/lattice_metrics.hpp"

namespace {

using orvel::Lattice;

Lattice decode_lattice(orvel::fuzz::Bytes& in, std::uint8_t mode) {
  return orvel::fuzz::decode_forward_lattice(in, 1u + (mode & 3u), (mode & 4u) != 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  orvel::fuzz::Bytes in(data, size);
  const std::uint8_t mode = in.byte();
  const std::size_t query_count = 1 + in.byte() % 4;
  const std::size_t choice_count = 1 + in.byte() % 6;
  std::vector<orvel::ReadingLattice> queries, choices;
  for (std::size_t k = 0; k < query_count + choice_count; ++k) {
    Lattice lattice = decode_lattice(in, mode);
    const bool also_empty = (in.byte() & 1u) != 0;
    (k < query_count ? queries : choices).push_back(orvel::ReadingLattice{std::move(lattice), also_empty});
  }

  orvel::FlatMatrix<double> similarities;
  orvel::best_similarity_cells(queries, choices, similarities, {});
  // With a cutoff (mode bits 6-7: 0.25, 0.5, 0.75, 0.9), values at or above
  // it stay exact.
  static constexpr double kFloors[] = {0.25, 0.5, 0.75, 0.9};
  const double floor = kFloors[mode >> 6];
  orvel::FlatMatrix<double> above;
  orvel::best_similarity_cells(queries, choices, above, [floor](double bound) { return bound < floor; });
  static orvel::LatticeSimilarityWorkspace similarity;
  for (std::size_t i = 0; i < queries.size(); ++i) {
    for (std::size_t j = 0; j < choices.size(); ++j) {
      const double expected = similarity.best_normalized_similarity(queries[i], choices[j]);
      ORVEL_FUZZ_CHECK(similarities[i][j] == expected);
      ORVEL_FUZZ_CHECK((above[i][j] >= floor ? above[i][j] : 0.0) == (expected >= floor ? expected : 0.0));
    }
  }

  static constexpr std::optional<std::uint64_t> kCutoffs[] = {std::nullopt, 0, 1, 3};
  const std::optional<std::uint64_t> cutoff = kCutoffs[(mode >> 4) & 3u];
  std::vector<Lattice> q, c;
  for (const auto& s : queries) q.push_back(s.lattice);
  for (const auto& s : choices) c.push_back(s.lattice);
  static orvel::DistanceWorkspace workspace;
  for (const bool damerau : {false, true}) {
    orvel::FlatMatrix<std::uint64_t> distances;
    orvel::lattice_distance_cells(q, c, damerau, cutoff, distances);
    for (std::size_t i = 0; i < q.size(); ++i) {
      for (std::size_t j = 0; j < c.size(); ++j) {
        const auto expected = damerau ? orvel::damerau_distance_with_cutoff_workspace(workspace, q[i], c[j], cutoff)
                                      : orvel::distance_with_cutoff_workspace(workspace, q[i], c[j], cutoff);
        ORVEL_FUZZ_CHECK(expected.has_value() && distances[i][j] == *expected);
      }
    }
  }
  return 0;
}
