#include "core/compact_lattice.hpp"

#include <algorithm>

#include "common/fatal_error.hpp"

namespace orvel {

namespace {

constexpr std::uint64_t kNone = ~std::uint64_t{0};

// The minimised nodes: per compact id its terminal symbols and its edges
// (symbol, compact id), both ascending by symbol, with a register of the
// distinct (terminals, edges) signatures.
class CompactNodes {
 public:
  std::uint64_t size() const { return term_offsets_.size() - 1; }
  std::span<const std::uint32_t> terminals(std::uint64_t id) const {
    return {terms_.data() + term_offsets_[id], terms_.data() + term_offsets_[id + 1]};
  }
  std::span<const std::pair<std::uint32_t, std::uint64_t>> edges(std::uint64_t id) const {
    return {edges_.data() + edge_offsets_[id], edges_.data() + edge_offsets_[id + 1]};
  }

  // The signature under construction is appended to the flat lists; intern()
  // either keeps it as a new id or drops it in favour of an equal one.
  void add_terminal(std::uint32_t symbol) { terms_.push_back(symbol); }
  void add_edge(std::uint32_t symbol, std::uint64_t id) { edges_.emplace_back(symbol, id); }

  std::uint64_t intern() {
    const std::uint64_t candidate = size();
    const std::span<const std::uint32_t> terms{terms_.data() + term_offsets_.back(), terms_.data() + terms_.size()};
    const std::span<const std::pair<std::uint32_t, std::uint64_t>> edges{edges_.data() + edge_offsets_.back(),
                                                                         edges_.data() + edges_.size()};
    const std::uint64_t h = hash(terms, edges);
    if (2 * (size() + 1) > table_.size()) grow();
    const std::size_t mask = table_.size() - 1;
    std::size_t slot = h & mask;
    for (; table_[slot] != kNone; slot = (slot + 1) & mask) {
      const std::uint64_t id = table_[slot];
      if (hashes_[id] == h && std::ranges::equal(terminals(id), terms) && std::ranges::equal(this->edges(id), edges)) {
        terms_.resize(term_offsets_.back());
        edges_.resize(edge_offsets_.back());
        return id;
      }
    }
    table_[slot] = candidate;
    hashes_.push_back(h);
    term_offsets_.push_back(terms_.size());
    edge_offsets_.push_back(edges_.size());
    return candidate;
  }

 private:
  static std::uint64_t hash(std::span<const std::uint32_t> terms,
                            std::span<const std::pair<std::uint32_t, std::uint64_t>> edges) {
    std::uint64_t h = 0x9E3779B97F4A7C15ULL ^ terms.size();
    auto mix = [&h](std::uint64_t v) {
      h ^= v + 0x9E3779B97F4A7C15ULL + (h << 6) + (h >> 2);
      h *= 0xFF51AFD7ED558CCDULL;
    };
    for (auto t : terms) mix(t);
    mix(edges.size());
    for (const auto& [symbol, id] : edges) {
      mix(symbol);
      mix(id);
    }
    return h ^ (h >> 33);
  }

  void grow() {
    std::vector<std::uint64_t> table(std::max<std::size_t>(16, table_.size() * 2), kNone);
    const std::size_t mask = table.size() - 1;
    for (std::uint64_t id = 0; id < size(); ++id) {
      std::size_t slot = hashes_[id] & mask;
      while (table[slot] != kNone) slot = (slot + 1) & mask;
      table[slot] = id;
    }
    table_ = std::move(table);
  }

  std::vector<std::uint64_t> term_offsets_{0};
  std::vector<std::uint32_t> terms_;
  std::vector<std::uint64_t> edge_offsets_{0};
  std::vector<std::pair<std::uint32_t, std::uint64_t>> edges_;
  std::vector<std::uint64_t> hashes_;  // per id
  std::vector<std::uint64_t> table_;   // open addressing over ids, kNone = free
};

// The trie of the paths minimised bottom-up, the paths taken in ascending
// order: the trie nodes a path opens stay open while the next paths pass
// through them, and a node is closed (its signature interned) once no later
// path can reach it. So nodes close in the trie's postorder with children in
// ascending symbol order, which numbers the compact ids as a recursive
// minimisation of the whole trie would, without the trie. Each open node
// holds its terminal symbols and the edges of its closed children, both
// ascending. Returns the root's compact id.
class SortedMinimiser {
 public:
  explicit SortedMinimiser(CompactNodes& nodes) : nodes_(nodes) {}

  // The next path in ascending order, not empty.
  void add(std::span<const std::uint32_t> path) {
    // The trie nodes of a path are its prefixes of 0 to length - 1 symbols;
    // the last symbol is a terminal of the deepest. Those it shares with the
    // path before stay open; the previous path's deeper ones close.
    std::size_t common = 0;
    if (!open_.empty()) {
      const std::size_t bound = std::min(path.size(), previous_.size()) - 1;
      while (common < bound && path[common] == previous_[common]) ++common;
    }
    close_below(common);
    while (open_.size() < path.size()) open_.push_back(Open{terms_.size(), edges_.size()});
    // open_[d] is the node of the prefix of d symbols.
    Open& deepest = open_.back();
    if (terms_.size() == deepest.first_term || terms_.back() != path.back()) terms_.push_back(path.back());
    previous_.assign(path.begin(), path.end());
  }

  // Closes every node; the root's compact id.
  std::uint64_t finish() {
    if (open_.empty()) open_.push_back(Open{0, 0});
    close_below(0);
    close_top();
    return root_;
  }

 private:
  struct Open {
    std::size_t first_term = 0;
    std::size_t first_edge = 0;
  };

  // Closes the open nodes deeper than `depth`, each an edge of its parent.
  void close_below(std::size_t depth) {
    while (open_.size() > depth + 1) {
      const std::uint64_t id = close_top();
      const std::uint32_t symbol = previous_[open_.size() - 1];
      edges_.emplace_back(symbol, id);
    }
  }

  // Interns the deepest open node and drops it.
  std::uint64_t close_top() {
    const Open top = open_.back();
    for (std::size_t k = top.first_term; k < terms_.size(); ++k) nodes_.add_terminal(terms_[k]);
    for (std::size_t k = top.first_edge; k < edges_.size(); ++k) nodes_.add_edge(edges_[k].first, edges_[k].second);
    const std::uint64_t id = nodes_.intern();
    terms_.resize(top.first_term);
    edges_.resize(top.first_edge);
    open_.pop_back();
    root_ = id;
    return id;
  }

  CompactNodes& nodes_;
  std::vector<Open> open_;
  std::vector<std::uint32_t> terms_;
  std::vector<std::pair<std::uint32_t, std::uint64_t>> edges_;
  std::vector<std::uint32_t> previous_;
  std::uint64_t root_ = 0;
};

// The compact ids in lattice order: the root first, then by descending
// height (the longest path to the final node), ties by ascending id. Heights
// fall strictly along every edge, so every arc ascends. Every compact node
// is reachable from the root; children come before parents in id order.
std::vector<std::uint64_t> arc_order(const CompactNodes& nodes, std::uint64_t root) {
  const std::uint64_t count = nodes.size();
  std::vector<std::uint64_t> height(count, 0);
  for (std::uint64_t id = 0; id < count; ++id) {
    std::uint64_t h = nodes.terminals(id).empty() ? 0 : 1;
    for (const auto& edge : nodes.edges(id)) h = std::max(h, height[edge.second] + 1);
    height[id] = h;
  }
  std::vector<std::uint64_t> order(count);
  for (std::uint64_t id = 0; id < count; ++id) order[id] = id;
  std::sort(order.begin(), order.end(), [&](std::uint64_t a, std::uint64_t b) {
    if ((a == root) != (b == root)) return a == root;
    if (height[a] != height[b]) return height[a] > height[b];
    return a < b;
  });
  return order;
}

// The arcs of the lattice over `order`: node p is order[p], the final node
// comes last; per node its terminal arcs, then its edges, each ascending by
// symbol.
std::vector<Arc> compact_arcs(const CompactNodes& nodes, const std::vector<std::uint64_t>& order) {
  const std::uint64_t count = nodes.size();
  std::vector<std::uint64_t> position(count);
  for (std::uint64_t p = 0; p < count; ++p) position[order[p]] = p;
  const std::uint64_t final_node = count;
  std::vector<Arc> arcs;
  for (std::uint64_t p = 0; p < count; ++p) {
    for (const std::uint32_t symbol : nodes.terminals(order[p])) arcs.push_back(Arc{p, final_node, symbol});
    for (const auto& [symbol, target] : nodes.edges(order[p])) arcs.push_back(Arc{p, position[target], symbol});
  }
  return arcs;
}

}  // namespace

void CompactPathBuilder::insert(std::span<const std::uint32_t> path) {
  if (path.empty()) return;
  const std::span<const std::uint32_t> before = paths_.empty() ? std::span<const std::uint32_t>() : last();
  ascending_ = ascending_ && !std::ranges::lexicographical_compare(path, before);
  offsets_.push_back(symbols_.size());
  symbols_.insert(symbols_.end(), path.begin(), path.end());
  paths_.push_back(offsets_.size() - 1);
}

Lattice CompactPathBuilder::into_lattice() && {
  // The paths in ascending order (their order does not change the result).
  const auto path = [&](std::size_t k) {
    const std::size_t begin = offsets_[k];
    const std::size_t end = k + 1 < offsets_.size() ? offsets_[k + 1] : symbols_.size();
    return std::span<const std::uint32_t>(symbols_.data() + begin, end - begin);
  };
  if (!ascending_) {
    std::sort(paths_.begin(), paths_.end(), [&](std::size_t a, std::size_t b) {
      return std::ranges::lexicographical_compare(path(a), path(b));
    });
  }
  CompactNodes nodes;
  SortedMinimiser minimiser(nodes);
  for (const std::size_t k : paths_) minimiser.add(path(k));
  const std::uint64_t root = minimiser.finish();
  const std::vector<std::uint64_t> order = arc_order(nodes, root);
  const std::uint64_t final_node = nodes.size();
  return expect_valid(Lattice::from_edges(final_node + 1, 0, final_node, compact_arcs(nodes, order)),
                      "valid compact path lattice");
}

std::expected<Lattice, LatticeError> Lattice::try_from_symbol_paths_compact(std::span<const SymbolPath> paths) {
  if (paths.empty()) return std::unexpected(LatticeError::empty());
  if (paths.size() == 1 && paths[0].empty()) return detail::empty_path_lattice();
  for (const auto& path : paths) {
    if (path.empty()) return std::unexpected(LatticeError::mixed_empty_and_non_empty_paths());
  }
  CompactPathBuilder builder;
  for (const auto& path : paths) builder.insert(path);
  return std::move(builder).into_lattice();
}

}  // namespace orvel
