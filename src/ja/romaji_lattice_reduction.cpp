#include "ja/romaji_lattice_reduction.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "common/fatal_error.hpp"
#include "ja/sequence_table.hpp"

namespace orvel::ja {

namespace {

struct SmallArc {
  std::uint32_t src = 0;
  std::uint32_t dst = 0;
  std::uint32_t symbol = 0;

  friend bool operator==(const SmallArc&, const SmallArc&) = default;
};

// A trimmed lattice: start 0, end node_count - 1, every node on a
// start-to-end path, arcs ascending, sorted by (source, symbol, destination)
// and distinct. Then the start is the only node without incoming arcs and
// the end the only one without outgoing arcs.
struct Graph {
  std::uint32_t node_count = 0;
  std::vector<SmallArc> arcs;

  std::uint32_t end() const { return node_count - 1; }
};

bool smaller(const Graph& a, const Graph& b) {
  if (a.node_count != b.node_count) return a.node_count < b.node_count;
  return a.arcs.size() < b.arcs.size();
}

// Subset construction over a trimmed graph. A state is the sorted set of
// nodes that one prefix reaches; states are numbered in the order they are
// found.
struct Automaton {
  std::vector<std::uint32_t> min_node;  // per state: its smallest node
  std::vector<char> accepting;          // per state: holds the end node
  std::vector<std::uint32_t> offsets;   // per state: its transitions
  std::vector<std::pair<std::uint32_t, std::uint32_t>> transitions;  // (symbol, state), by symbol

  void clear() {
    min_node.clear();
    accepting.clear();
    offsets.assign(1, 0);
    transitions.clear();
  }
};

// Stored subset members allowed in all (4 bytes each, plus the map's copy).
constexpr std::size_t kMaxSubsetMembers = std::size_t{1} << 22;

constexpr std::uint64_t kMaxSmall = std::numeric_limits<std::uint32_t>::max() - 1;

std::optional<Lattice> to_lattice(const Graph& g) {
  std::vector<Arc> arcs;
  arcs.reserve(g.arcs.size());
  for (const SmallArc& a : g.arcs) arcs.push_back(Arc{a.src, a.dst, a.symbol});
  auto lattice = Lattice::from_edges(g.node_count, 0, g.end(), std::move(arcs));
  if (!lattice) return std::nullopt;
  return std::move(*lattice);
}

// Class ids for node signatures in the order they are first met. Most
// signatures are one (class, symbol) pair, kept in a table of their own
// keyed by the pair; the others go to a sequence table. Both draw ids from
// one count, so the numbering is that of one table over all signatures.
class SignatureClasses {
 public:
  void reset() {
    general_.reset();
    pairs_.clear();
    count_ = 0;
    if (++round_ == 0) {
      std::fill(slots_.begin(), slots_.end(), PairSlot{});
      round_ = 1;
    }
  }

  std::uint32_t count() const { return count_; }

  std::uint32_t of_pair(std::uint32_t a, std::uint32_t b) {
    if ((pairs_.size() + 1) * 2 > slots_.size()) grow();
    const std::uint64_t key = std::uint64_t{a} << 32 | b;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = hash(key) & mask;; at = (at + 1) & mask) {
      PairSlot& slot = slots_[at];
      if (slot.round != round_) {
        slot = PairSlot{key, round_, count_};
        pairs_.emplace_back(key, count_);
        return count_++;
      }
      if (slot.key == key) return slot.id;
    }
  }

  std::uint32_t of(std::span<const std::uint32_t> words) {
    if (words.size() == 2) return of_pair(words[0], words[1]);
    const auto [id, inserted] = general_.intern(words);
    if (inserted) {
      general_ids_.resize(id + 1);
      general_ids_[id] = count_++;
    }
    return general_ids_[id];
  }

 private:
  struct PairSlot {
    std::uint64_t key = 0;
    std::uint32_t round = 0;
    std::uint32_t id = 0;
  };

  static std::uint64_t hash(std::uint64_t key) {
    key *= 0x9E37'79B9'7F4A'7C15ull;
    return key ^ (key >> 29);
  }

  void grow() {
    slots_.assign(slots_.empty() ? 64 : slots_.size() * 2, PairSlot{});
    round_ = 1;
    const std::size_t mask = slots_.size() - 1;
    for (const auto& [key, id] : pairs_) {
      std::size_t at = hash(key) & mask;
      while (slots_[at].round == round_) at = (at + 1) & mask;
      slots_[at] = PairSlot{key, round_, id};
    }
  }

  std::vector<PairSlot> slots_;
  std::vector<std::pair<std::uint64_t, std::uint32_t>> pairs_;
  std::uint32_t round_ = 1;
  SequenceTable general_;
  std::vector<std::uint32_t> general_ids_;
  std::uint32_t count_ = 0;
};

// The steps of the reduction, with the buffers they share. One reducer per
// thread is kept between calls (reducer() below), so that a reduction
// allocates nothing but its result once the buffers have grown. Node classes
// are numbered in the order their signatures are first met, which makes the
// result a function of the input alone.
class Reducer {
 public:
  // Whether the buffers grew past what is worth keeping between calls.
  bool oversized() const {
    constexpr std::size_t kKeep = std::size_t{1} << 16;
    return ids_.stored_words() > kKeep || marks_.capacity() > kKeep || dfa_.transitions.capacity() > kKeep ||
           pairs_.capacity() > kKeep || incoming_.capacity() > kKeep || sorted_.capacity() > kKeep ||
           best_.arcs.capacity() > kKeep || other_.arcs.capacity() > kKeep;
  }

  // Keeps the nodes on start-to-end paths, renumbered in their old order;
  // false for a lattice that reduce_reading_lattice leaves as it is (no
  // non-empty string, an unreachable end, or too many nodes or arcs).
  bool trimmed_graph(const Lattice& lattice, Graph& g) {
    return trimmed_graph(lattice.node_count(), lattice.start(), lattice.end(), lattice.arcs(), g);
  }
  // The same for the arcs of a lattice (as Lattice::from_edges accepts
  // them). Once sorted by source, the arcs are read in that order to mark
  // the nodes reached from the start (a source is marked before its arcs
  // are read, as every arc ascends) and backwards to mark those that reach
  // the end; the renumbering keeps the order.
  bool trimmed_graph(std::uint64_t n, std::uint64_t start, std::uint64_t end, std::span<const Arc> arcs, Graph& g) {
    if (start == end || n > kMaxSmall || arcs.size() > kMaxSmall) return false;
    g.arcs.clear();
    g.arcs.reserve(arcs.size());
    for (const Arc& a : arcs) {
      g.arcs.push_back(SmallArc{static_cast<std::uint32_t>(a.src), static_cast<std::uint32_t>(a.dst), a.symbol});
    }
    sort_unique(g.arcs, static_cast<std::uint32_t>(n));
    // 1: reached from the start; 2: reaches the end.
    marks_.assign(n, 0);
    marks_[start] = 1;
    for (const SmallArc& a : g.arcs) {
      if (marks_[a.src] & 1) marks_[a.dst] |= 1;
    }
    if (!(marks_[end] & 1)) return false;
    marks_[end] |= 2;
    for (auto a = g.arcs.rbegin(); a != g.arcs.rend(); ++a) {
      if (marks_[a->dst] & 2) marks_[a->src] |= 2;
    }
    renumbered_.assign(n, 0);
    g.node_count = 0;
    for (std::uint64_t v = 0; v < n; ++v) {
      if (marks_[v] == 3) renumbered_[v] = g.node_count++;
    }
    std::size_t kept = 0;
    for (const SmallArc& a : g.arcs) {
      if (marks_[a.src] == 3 && marks_[a.dst] == 3) g.arcs[kept++] = SmallArc{renumbered_[a.src], renumbered_[a.dst], a.symbol};
    }
    g.arcs.resize(kept);
    return true;
  }

  // Rounds of merge_forward and merge_backward until one merges nothing;
  // each round can enable merges in the other direction. The cap only
  // bounds the time on adversarial input. True when no two nodes have the
  // same incoming or the same outgoing arcs.
  //
  // A pass leaves its classes with distinct signatures, and a class's arcs
  // on that side are its signature: after a forward pass no two nodes have
  // the same incoming arcs, after a backward pass no two have the same
  // outgoing ones, and a pass that merges nothing changes nothing. So the
  // rounds stop as soon as a backward pass merges nothing, or a forward
  // pass after the first round does: the passes a round more would run all
  // merge nothing.
  bool merge_equivalent_nodes(Graph& g) {
    constexpr int kMaxRounds = 64;
    for (int round = 0; round < kMaxRounds; ++round) {
      const bool forward = merge_forward(g);
      if (!forward && round > 0) return true;
      const bool backward = merge_backward(g);
      if (!backward) return true;
    }
    return false;
  }

  // The minimal deterministic automaton of the strings of `g`, as a graph;
  // false past `g.node_count` states or the subset budget.
  bool minimal_automaton(const Graph& g, Graph& out) {
    return determinise(g, g.node_count, kMaxSubsetMembers) && minimise(out);
  }
  bool minimal_automaton_unbounded(const Graph& g, Graph& out) {
    return determinise(g, std::numeric_limits<std::size_t>::max(), kMaxSubsetMembers) && minimise(out);
  }

  // reduce_reading_lattice: the merged lattice, or the merged minimal
  // automaton where that is smaller.
  Lattice reduce(Lattice lattice) {
    auto reduced = reduce(lattice.node_count(), lattice.start(), lattice.end(), lattice.arcs());
    if (!reduced) return lattice;
    return std::move(*reduced);
  }

  // The reduced lattice of the given one, or none when it stays as it is.
  std::optional<Lattice> reduce(std::uint64_t node_count, std::uint64_t start, std::uint64_t end,
                                std::span<const Arc> arcs) {
    Graph& best = best_;
    Graph& merged = other_;
    if (!trimmed_graph(node_count, start, end, arcs, best)) return std::nullopt;
    // A merged graph whose nodes have no two arcs of one symbol out is its
    // own subset automaton (one state per node), and as no two of its nodes
    // have the same outgoing arcs, minimising it merges nothing: the
    // automaton is the same graph renumbered, which merges no further and
    // is not smaller. Most readings of one text come out that way.
    if (!(merge_equivalent_nodes(best) && deterministic(best)) && minimal_automaton(best, merged)) {
      merge_equivalent_nodes(merged);
      if (smaller(merged, best) && merged.arcs.size() <= arcs.size()) std::swap(best, merged);
    }
    if (best.node_count == node_count && best.arcs.size() == arcs.size()) return std::nullopt;
    return to_lattice(best);
  }

 private:
  // No node has two outgoing arcs of one symbol (arcs sorted by source and
  // symbol).
  static bool deterministic(const Graph& g) {
    for (std::size_t k = 1; k < g.arcs.size(); ++k) {
      if (g.arcs[k].src == g.arcs[k - 1].src && g.arcs[k].symbol == g.arcs[k - 1].symbol) return false;
    }
    return true;
  }

  // Sorts by (source, symbol, destination) and drops repeats: a counting
  // sort by source, then each source's few arcs by insertion.
  void sort_unique(std::vector<SmallArc>& arcs, std::uint32_t node_count) {
    sort_offsets_.assign(node_count + 1, 0);
    for (const SmallArc& a : arcs) ++sort_offsets_[a.src + 1];
    for (std::uint32_t n = 0; n < node_count; ++n) sort_offsets_[n + 1] += sort_offsets_[n];
    sorted_.resize(arcs.size());
    for (const SmallArc& a : arcs) sorted_[sort_offsets_[a.src]++] = a;
    // sort_offsets_[n] is now the end of node n's arcs.
    // (symbol, destination) as one number.
    const auto key = [](const SmallArc& a) { return std::uint64_t{a.symbol} << 32 | a.dst; };
    const auto before = [&](const SmallArc& x, const SmallArc& y) { return key(x) < key(y); };
    std::size_t kept = 0;
    std::size_t from = 0;
    for (std::uint32_t n = 0; n < node_count; ++n) {
      const std::size_t to = sort_offsets_[n];
      if (to - from > 16) {
        std::sort(sorted_.begin() + from, sorted_.begin() + to, before);
      } else {
        for (std::size_t i = from + 1; i < to; ++i) {
          const SmallArc x = sorted_[i];
          std::size_t j = i;
          for (; j > from && before(x, sorted_[j - 1]); --j) sorted_[j] = sorted_[j - 1];
          sorted_[j] = x;
        }
      }
      for (std::size_t i = from; i < to; ++i) {
        if (i == from || !(sorted_[i] == sorted_[i - 1])) sorted_[kept++] = sorted_[i];
      }
      from = to;
    }
    sorted_.resize(kept);
    arcs.swap(sorted_);
  }

  // Offsets into the arc list by source (the arcs are sorted by source).
  void outgoing_offsets(const Graph& g) {
    offsets_.assign(g.node_count + 1, 0);
    for (const SmallArc& a : g.arcs) ++offsets_[a.src + 1];
    for (std::uint32_t n = 0; n < g.node_count; ++n) offsets_[n + 1] += offsets_[n];
  }

  // The class of the signature made of the sorted distinct pairs.
  std::uint32_t class_of_pairs() {
    if (pairs_.size() > 1) {
      std::sort(pairs_.begin(), pairs_.end());
      pairs_.erase(std::unique(pairs_.begin(), pairs_.end()), pairs_.end());
    }
    if (pairs_.size() == 1) return classes_.of_pair(pairs_[0].first, pairs_[0].second);
    signature_.clear();
    for (const auto& [a, b] : pairs_) {
      signature_.push_back(a);
      signature_.push_back(b);
    }
    return classes_.of(signature_);
  }

  // The graph of node classes in place; class ids must already be a
  // topological order with the start's class 0 and the end's class last.
  void quotient(Graph& g, std::uint32_t count) {
    for (SmallArc& a : g.arcs) a = SmallArc{cls_[a.src], cls_[a.dst], a.symbol};
    g.node_count = count;
    sort_unique(g.arcs, count);
  }

  // Merges nodes whose incoming arcs, as (source class, symbol), are the
  // same: they have the same strings from the start. Nodes are visited in
  // order, so sources are classed first and one pass merges all it can.
  // Classes are numbered by their first node, which keeps arcs ascending.
  bool merge_forward(Graph& g) {
    const std::uint32_t n = g.node_count;
    // The arcs by destination (a counting sort; a node's order is free, as
    // its pairs are sorted).
    offsets_.assign(n + 1, 0);
    for (const SmallArc& a : g.arcs) ++offsets_[a.dst + 1];
    for (std::uint32_t v = 0; v < n; ++v) offsets_[v + 1] += offsets_[v];
    next_.assign(offsets_.begin(), offsets_.end() - 1);
    incoming_.resize(g.arcs.size());
    for (std::uint32_t k = 0; k < g.arcs.size(); ++k) incoming_[next_[g.arcs[k].dst]++] = k;
    cls_.assign(n, 0);
    classes_.reset();
    for (std::uint32_t v = 0; v < n; ++v) {
      // Most nodes have one arc in: their signature is one pair.
      if (offsets_[v + 1] - offsets_[v] == 1) {
        const SmallArc& a = g.arcs[incoming_[offsets_[v]]];
        cls_[v] = classes_.of_pair(cls_[a.src], a.symbol);
        continue;
      }
      pairs_.clear();
      for (std::uint32_t k = offsets_[v]; k < offsets_[v + 1]; ++k) {
        const SmallArc& a = g.arcs[incoming_[k]];
        pairs_.emplace_back(cls_[a.src], a.symbol);
      }
      cls_[v] = class_of_pairs();
    }
    if (classes_.count() == n) return false;
    quotient(g, classes_.count());
    return true;
  }

  // The mirror image: nodes whose outgoing arcs, as (symbol, destination
  // class), are the same have the same strings to the end. Visited from the
  // end backwards; classes numbered from the last node down.
  bool merge_backward(Graph& g) {
    const std::uint32_t n = g.node_count;
    outgoing_offsets(g);
    cls_.assign(n, 0);
    classes_.reset();
    for (std::uint32_t v = n; v-- > 0;) {
      // Most nodes have one arc out: their signature is one pair.
      if (offsets_[v + 1] - offsets_[v] == 1) {
        const SmallArc& a = g.arcs[offsets_[v]];
        cls_[v] = classes_.of_pair(a.symbol, cls_[a.dst]);
        continue;
      }
      pairs_.clear();
      for (std::uint32_t k = offsets_[v]; k < offsets_[v + 1]; ++k) pairs_.emplace_back(g.arcs[k].symbol, cls_[g.arcs[k].dst]);
      cls_[v] = class_of_pairs();
    }
    const std::uint32_t count = classes_.count();
    if (count == n) return false;
    for (std::uint32_t& c : cls_) c = count - 1 - c;
    quotient(g, count);
    return true;
  }

  // Into dfa_; false past `max_states` states or `max_members` stored nodes
  // in all.
  bool determinise(const Graph& g, std::size_t max_states, std::size_t max_members) {
    outgoing_offsets(g);
    ids_.reset();
    const std::uint32_t start = 0;
    ids_.intern(std::span(&start, 1));
    dfa_.clear();
    for (std::uint32_t s = 0; s < ids_.size(); ++s) {
      // The state's nodes are read before anything is interned, which may
      // move them.
      const std::span<const std::uint32_t> set = ids_.words(s);
      dfa_.min_node.push_back(set.front());
      dfa_.accepting.push_back(set.back() == g.end());
      moves_.clear();
      for (const std::uint32_t node : set) {
        for (std::uint32_t k = offsets_[node]; k < offsets_[node + 1]; ++k) {
          moves_.emplace_back(g.arcs[k].symbol, g.arcs[k].dst);
        }
      }
      if (set.size() > 1) {
        std::sort(moves_.begin(), moves_.end());
        moves_.erase(std::unique(moves_.begin(), moves_.end()), moves_.end());
      }
      for (std::size_t k = 0; k < moves_.size();) {
        const std::uint32_t symbol = moves_[k].first;
        target_.clear();
        for (; k < moves_.size() && moves_[k].first == symbol; ++k) target_.push_back(moves_[k].second);
        const auto [id, inserted] = ids_.intern(target_);
        if (inserted && (ids_.size() > max_states || ids_.stored_words() > max_members)) return false;
        dfa_.transitions.emplace_back(symbol, id);
      }
      dfa_.offsets.push_back(static_cast<std::uint32_t>(dfa_.transitions.size()));
    }
    return true;
  }

  // Merges the states of dfa_ with the same (accepting, transitions by
  // class) and writes the result as a lattice: classes become nodes, and an
  // arc into an accepting state that goes on is copied to the one accepting
  // state without transitions, the lattice's end. False if the shape is not
  // the expected one, which a trimmed input never gives.
  bool minimise(Graph& g) {
    const Automaton& dfa = dfa_;
    const auto state_count = static_cast<std::uint32_t>(dfa.min_node.size());
    // Every transition raises the smallest node, so a descending order of it
    // (ties by state number) visits targets before their sources.
    order_.resize(state_count);
    for (std::uint32_t s = 0; s < state_count; ++s) order_[s] = s;
    std::sort(order_.begin(), order_.end(), [&](std::uint32_t a, std::uint32_t b) {
      return dfa.min_node[a] != dfa.min_node[b] ? dfa.min_node[a] > dfa.min_node[b] : a < b;
    });
    cls_.assign(state_count, 0);
    representative_.clear();
    classes_.reset();
    for (const std::uint32_t s : order_) {
      signature_.assign(1, static_cast<std::uint32_t>(dfa.accepting[s]));
      for (std::uint32_t k = dfa.offsets[s]; k < dfa.offsets[s + 1]; ++k) {
        signature_.push_back(dfa.transitions[k].first);
        signature_.push_back(cls_[dfa.transitions[k].second]);
      }
      cls_[s] = classes_.of(signature_);
      if (cls_[s] == representative_.size()) representative_.push_back(s);
    }

    // Classes were numbered targets first; reversed they ascend along arcs.
    const std::uint32_t count = classes_.count();
    const auto node_of = [&](std::uint32_t state) { return count - 1 - cls_[state]; };
    const std::uint32_t end = count - 1;
    if (node_of(0) != 0 || count < 2) return false;
    const auto is_end = [&](std::uint32_t state) {
      return dfa.accepting[state] && dfa.offsets[state] == dfa.offsets[state + 1];
    };
    g.node_count = count;
    g.arcs.clear();
    for (std::uint32_t c = 0; c < count; ++c) {
      const std::uint32_t s = representative_[c];
      if (is_end(s) != (node_of(s) == end)) return false;
      for (std::uint32_t k = dfa.offsets[s]; k < dfa.offsets[s + 1]; ++k) {
        const auto [symbol, t] = dfa.transitions[k];
        g.arcs.push_back(SmallArc{node_of(s), node_of(t), symbol});
        if (dfa.accepting[t] && !is_end(t)) g.arcs.push_back(SmallArc{node_of(s), end, symbol});
      }
    }
    sort_unique(g.arcs, count);
    return true;
  }

  SequenceTable ids_;
  SignatureClasses classes_;
  std::vector<std::uint32_t> sort_offsets_;
  std::vector<SmallArc> sorted_;
  Automaton dfa_;
  std::vector<char> marks_;
  std::vector<std::uint32_t> renumbered_;
  std::vector<std::uint32_t> offsets_;
  std::vector<std::uint32_t> next_;
  std::vector<std::uint32_t> incoming_;
  std::vector<std::uint32_t> cls_;
  std::vector<std::uint32_t> order_;
  std::vector<std::uint32_t> representative_;
  std::vector<std::uint32_t> signature_;
  std::vector<std::uint32_t> target_;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs_;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> moves_;
  Graph best_;
  Graph other_;
};

// This thread's reducer, emptied of what grew too large for keeping.
Reducer& reducer() {
  thread_local Reducer kept;
  if (kept.oversized()) kept = Reducer();
  return kept;
}


}  // namespace

namespace detail {

std::optional<Lattice> merged_lattice(const Lattice& lattice) {
  Reducer& r = reducer();
  Graph g;
  if (!r.trimmed_graph(lattice, g)) return std::nullopt;
  r.merge_equivalent_nodes(g);
  return to_lattice(g);
}

std::optional<Lattice> minimal_automaton_lattice(const Lattice& lattice) {
  Reducer& r = reducer();
  Graph g;
  if (!r.trimmed_graph(lattice, g)) return std::nullopt;
  // Unbounded by the merged size here; the subset budget still holds.
  Graph minimal;
  if (!r.minimal_automaton_unbounded(g, minimal)) return std::nullopt;
  return to_lattice(minimal);
}

}  // namespace detail

Lattice reduce_reading_lattice(Lattice lattice) { return reducer().reduce(std::move(lattice)); }

Lattice reduce_reading_arcs(std::uint64_t node_count, std::uint64_t start, std::uint64_t end, std::vector<Arc> arcs) {
  if (auto reduced = reducer().reduce(node_count, start, end, arcs)) return std::move(*reduced);
  return expect_valid(Lattice::from_edges(node_count, start, end, std::move(arcs)), "valid reading lattice arcs");
}

}  // namespace orvel::ja
