#pragma once
// The compact path lattice: the minimal acyclic graph whose readings are
// exactly the distinct input paths. The paths form a trie; the trie is
// minimised bottom-up (nodes with equal terminal symbols and equal edges
// into already merged nodes become one); the nodes are numbered root first,
// then by descending height (longest path to the end), ties by creation
// order, so every arc runs from a lower to a higher node. The result depends
// only on the set of paths, not on their order.
#include <cstdint>
#include <cstddef>
#include <span>
#include <vector>

#include "core/lattice.hpp"

namespace orvel {

class CompactPathBuilder {
 public:
  // Adds one path (copied); a path given twice is one reading. An empty path
  // adds nothing (the path checks of Lattice::try_from_symbol_paths_compact
  // come before). O(length).
  void insert(std::span<const std::uint32_t> path);

  // The minimised lattice: the root is node 0 (start), the shared final
  // node is the last one (end). The paths are sorted first unless they came
  // in ascending order (as a search lists them), then read once each, with
  // one signature lookup per trie node: O(sort + symbols). A broken internal
  // invariant throws FatalError "valid compact path lattice: ...".
  Lattice into_lattice() &&;

 private:
  std::span<const std::uint32_t> last() const {
    return {symbols_.data() + offsets_.back(), symbols_.size() - offsets_.back()};
  }

  // The paths' symbols one after another, where each starts, and the paths
  // in the order they are read.
  std::vector<std::uint32_t> symbols_;
  std::vector<std::size_t> offsets_;
  std::vector<std::size_t> paths_;
  bool ascending_ = true;
};

}  // namespace orvel
