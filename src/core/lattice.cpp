#include "core/lattice.hpp"

#include "common/fatal_error.hpp"

namespace orvel {

namespace {

// detail::group_by into `offsets` (n + 1 entries) without a second array of
// cursors: the counts are turned into each group's start one place up, and
// placing an item moves its group's cursor there to the group's end, which
// is the next group's start. The same offsets and places.
template <class GroupOf, class Place>
void group_in_place(std::vector<std::uint64_t>& offsets, std::size_t n, std::size_t m, GroupOf group_of, Place place) {
  offsets.assign(n + 1, 0);
  for (std::size_t item = 0; item < m; ++item) ++offsets[group_of(item) + 1];
  std::uint64_t start = 0;
  for (std::size_t g = 0; g < n; ++g) {
    const std::uint64_t count = offsets[g + 1];
    offsets[g + 1] = start;
    start += count;
  }
  for (std::size_t item = 0; item < m; ++item) place(offsets[group_of(item) + 1]++, item);
}

}  // namespace

std::expected<Lattice, LatticeError> Lattice::from_edges(std::uint64_t node_count, std::uint64_t start,
                                                         std::uint64_t end, std::vector<Arc> arcs) {
  if (node_count == 0) return std::unexpected(LatticeError::empty());
  if (start > end || start >= node_count || end >= node_count) {
    return std::unexpected(LatticeError::invalid_endpoint(start, end));
  }
  // Validate every arc before allocating anything per node, so a bad arc
  // list costs nothing and the first failing arc decides the error.
  for (const Arc& arc : arcs) {
    if (arc.src >= node_count) return std::unexpected(LatticeError::invalid_node(arc.src, node_count));
    if (arc.dst >= node_count) return std::unexpected(LatticeError::invalid_node(arc.dst, node_count));
    if (arc.src >= arc.dst) return std::unexpected(LatticeError::invalid_arc_order(arc.src, arc.dst));
  }

  Lattice lattice;
  lattice.node_count_ = node_count;
  lattice.start_ = start;
  lattice.end_ = end;

  // Arcs grouped by destination (incoming) and by source (outgoing); arc
  // indices come out ascending per node.
  const std::size_t n = node_count;
  const std::size_t m = arcs.size();
  lattice.incoming_.indices_.resize(m);
  lattice.outgoing_.indices_.resize(m);
  lattice.in_ends_.resize(m);
  lattice.out_ends_.resize(m);
  group_in_place(
      lattice.incoming_.offsets_, n, m, [&](std::size_t k) { return arcs[k].dst; },
      [&](std::uint64_t slot, std::size_t k) {
        lattice.incoming_.indices_[slot] = k;
        lattice.in_ends_[slot] = ArcEnd{arcs[k].src, arcs[k].symbol};
      });
  group_in_place(
      lattice.outgoing_.offsets_, n, m, [&](std::size_t k) { return arcs[k].src; },
      [&](std::uint64_t slot, std::size_t k) {
        lattice.outgoing_.indices_[slot] = k;
        lattice.out_ends_[slot] = ArcEnd{arcs[k].dst, arcs[k].symbol};
      });
  lattice.arcs_ = std::move(arcs);
  return lattice;
}

Lattice Lattice::from_symbol_paths_compact(std::span<const SymbolPath> paths) {
  return expect_valid(try_from_symbol_paths_compact(paths), "valid compact symbol path lattice");
}

void fail_string_path_lattice(const LatticeError& error) { fail_fatal("valid string path lattice", error.debug()); }

namespace detail {

std::expected<Lattice, LatticeError> empty_path_lattice() { return Lattice::from_edges(1, 0, 0, {}); }

std::expected<Lattice, LatticeError> chain_lattice(std::uint64_t interior, std::vector<Arc> arcs) {
  return Lattice::from_edges(interior + 2, 0, interior + 1, std::move(arcs));
}

}  // namespace detail

bool mark_useful_nodes(const Lattice& lattice, std::vector<std::uint8_t>& marks) {
  const std::uint64_t start = lattice.start();
  const std::uint64_t end = lattice.end();
  // Arcs ascend, so only nodes start..end can carry both bits.
  marks.assign(lattice.node_count(), 0);
  marks[start] |= 1;
  for (std::uint64_t u = start; u <= end; ++u) {
    if ((marks[u] & 1) == 0) continue;
    for (const ArcEnd& next : lattice.outgoing_ends(u)) marks[next.node] |= 1;
  }
  if ((marks[end] & 1) == 0) return false;
  marks[end] |= 2;
  for (std::uint64_t u = end + 1; u-- > start;) {
    if ((marks[u] & 2) == 0) continue;
    for (const ArcEnd& prev : lattice.incoming_ends(u)) marks[prev.node] |= 2;
  }
  return true;
}

}  // namespace orvel
