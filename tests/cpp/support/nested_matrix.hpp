#pragma once
// Test helper: a matrix as a list of rows, for comparing with literals.
#include <cstdint>
#include <expected>
#include <vector>

#include "metrics/flat_matrix.hpp"
#include "metrics/metric_error.hpp"

namespace orvel::test_support {

using NestedDistances = std::vector<std::vector<std::uint64_t>>;
using NestedScores = std::vector<std::vector<double>>;

template <class Cell>
std::vector<std::vector<Cell>> nested(const FlatMatrix<Cell>& m) {
  std::vector<std::vector<Cell>> out;
  for (std::size_t i = 0; i < m.rows(); ++i) out.emplace_back(m.row(i).begin(), m.row(i).end());
  return out;
}
template <class Cell>
std::vector<std::vector<Cell>> nested(const std::expected<FlatMatrix<Cell>, MetricError>& m) {
  return nested(*m);
}

}  // namespace orvel::test_support
