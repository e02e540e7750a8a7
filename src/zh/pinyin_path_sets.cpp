// The reading sets of a search's paths: the joined readings of the paths kept
// at one position as a ReadingLattice, read from the sets the paths form
// (PathSets, grouped_reading_set) or from their path nodes (reading_set).
// The suffix search reads each span this way.
//
// Costs, for the at most P = max_paths paths of one position, s =
// max_span_chars and R = max_readings_per_segment as in the search:
//   - grouped_reading_set. A set is keyed by its paths' position and ranks
//     (as runs of consecutive ranks): O(m) for m paths in rank order, a sort
//     first otherwise; a set met again costs only its key. A new set is
//     expanded once: its paths are grouped by their first piece, O(m*g)
//     piece comparisons for g groups (at most s*R + 1, the first pieces that
//     start at one position), and each group's tails make a set in turn. The
//     sets, their groups and the groups' pieces are kept for the search's
//     life; the paths keyed over all calls are bounded by the budget
//     (kPinyinPathSetBudget, 2^22, by default), past which it gives none. Its
//     lattice has a node per set reached and per symbol of a group's piece
//     but the first (twice when the group's tail set both goes on and ends),
//     built in time linear in its arcs after a sort of the sets reached.
//   - reading_set. A lattice node per symbol of every path node reached from
//     the roots, each node once however many paths share it: O(N log N + Y)
//     time and O(N + Y) memory for N nodes reached and Y symbols of their
//     pieces, N at most P per position after the roots' own; a buffer of a
//     slot per node of the search is kept between calls.
#include "zh/pinyin_path_state.hpp"

#include <algorithm>
#include <span>

#include "common/fatal_error.hpp"
#include "core/lattice.hpp"
#include "core/sequence_ids.hpp"

namespace orvel::zh {

// The kept paths of a search grouped into sets: a set is some of the paths
// kept at one position, and its paths, grouped by their first piece and the
// position after it, continue into the sets of their tails. The paths of a
// position are the first max_paths met, so a group's tails are all of the
// next position's paths or the first of them, and the sets stay few while
// the paths are many (a run of characters with two readings each keeps 1,024
// paths per position over a handful of sets). A set's strings are its
// groups' pieces followed by their tail sets' strings, so a lattice node per
// set spells the paths' readings with nodes that grow with the sets, not
// with the paths. What a set holds depends only on its paths, so the sets
// are kept for every span read from the search.
class PinyinPathSearch::State::PathSets {
 public:
  // `budget`: the path nodes the sets may look at over all calls.
  PathSets(const State& s, std::uint64_t budget) : s_(s), budget_(budget) {}

  std::optional<ReadingLattice> lattice_of(const std::vector<NodeId>& roots) {
    const std::optional<std::uint32_t> root = discover(roots);
    if (!root) return std::nullopt;
    return emit(*root);
  }

 private:
  struct Group {
    std::uint32_t first_symbol = 0;
    std::uint32_t symbol_count = 0;
    std::uint32_t to = 0;
  };
  // A set's groups are a range of groups_, written when the set is folded.
  struct Set {
    std::uint32_t position = 0;
    bool accepts_empty = false;
    std::uint32_t first_group = 0;
    std::uint32_t group_count = 0;  // pieces with characters; empty ones are folded in
  };
  // A set made but not expanded yet: its members, a range of queued_members_.
  struct Queued {
    std::uint32_t id = 0;
    std::size_t first_member = 0;
    std::size_t member_count = 0;
  };
  static constexpr std::uint32_t kNoSet = static_cast<std::uint32_t>(-1);

  std::span<const Group> groups(const Set& set) const {
    return {groups_.data() + set.first_group, set.group_count};
  }

  // The set of `members` (path nodes at one position, or kEnd alone), made
  // and queued for expansion the first time.
  std::optional<std::uint32_t> set_for(std::span<NodeId> members) {
    key_.clear();
    if (members.front() == kEnd) {
      key_.push_back(static_cast<std::uint32_t>(s_.chars.size()));
      key_.push_back(kNoSet);
    } else {
      // Members come in rank order (a set's paths are, and so are the tails
      // of those that share a first piece), so the sort is mostly a check.
      const auto by_rank = [&](NodeId a, NodeId b) { return s_.nodes[a].rank < s_.nodes[b].rank; };
      if (!std::is_sorted(members.begin(), members.end(), by_rank)) std::sort(members.begin(), members.end(), by_rank);
      key_.push_back(s_.nodes[members.front()].position);
      // The ranks, ascending, as runs of consecutive values.
      std::uint32_t run_start = s_.nodes[members.front()].rank;
      std::uint32_t run_length = 0;
      for (const NodeId m : members) {
        if (!s_.nodes[m].ranked) return std::nullopt;
        if (s_.nodes[m].rank != run_start + run_length) {
          key_.push_back(run_start);
          key_.push_back(run_length);
          run_start = s_.nodes[m].rank;
          run_length = 0;
        }
        ++run_length;
      }
      key_.push_back(run_start);
      key_.push_back(run_length);
    }
    looked_ += members.size();
    if (looked_ > budget_) return std::nullopt;
    const auto [id, inserted] = ids_.intern(key_);
    if (inserted) {
      Set set;
      set.position = key_.front();
      sets_.push_back(set);
      final_.push_back(0);
      queue_.push_back(Queued{id, queued_members_.size(), members.size()});
      queued_members_.insert(queued_members_.end(), members.begin(), members.end());
    }
    return id;
  }

  // Makes the set of the roots and every set after it not known yet: each
  // queued set's paths are grouped by piece and by the position after it,
  // and each group's tails become a set. Then, by descending position (a
  // set's tails lie after it), the new sets fold in the groups of the sets
  // that their empty pieces lead to.
  std::optional<std::uint32_t> discover(const std::vector<NodeId>& roots) {
    queued_members_.clear();
    queue_.clear();
    members_.assign(roots.begin(), roots.end());
    const std::optional<std::uint32_t> root = set_for(members_);
    if (!root) return std::nullopt;
    made_.clear();
    raw_groups_.clear();
    raw_offsets_.assign(1, 0);
    while (!queue_.empty()) {
      const Queued queued = queue_.back();
      queue_.pop_back();
      made_.push_back(queued.id);
      const auto member = [&](std::size_t i) { return queued_members_[queued.first_member + i]; };
      if (member(0) == kEnd) {
        sets_[queued.id].accepts_empty = true;
        raw_offsets_.push_back(static_cast<std::uint32_t>(raw_groups_.size()));
        continue;
      }
      // Groups in the order of their first path; their tails in rank order.
      pending_.clear();
      path_groups_.clear();
      for (std::size_t i = 0; i < queued.member_count; ++i) {
        const Node& node = s_.nodes[member(i)];
        const auto same = [&](const Node* first) {
          return first->end == node.end && first->colon_lead == node.colon_lead && first->reading() == node.reading();
        };
        const auto at = std::find_if(pending_.begin(), pending_.end(), same);
        path_groups_.push_back(static_cast<std::uint32_t>(at - pending_.begin()));
        if (at == pending_.end()) pending_.push_back(&node);
      }
      tail_offsets_.assign(pending_.size() + 1, 0);
      for (const std::uint32_t g : path_groups_) ++tail_offsets_[g + 1];
      for (std::size_t g = 0; g < pending_.size(); ++g) tail_offsets_[g + 1] += tail_offsets_[g];
      tail_next_.assign(tail_offsets_.begin(), tail_offsets_.end() - 1);
      tails_.resize(queued.member_count);
      for (std::size_t i = 0; i < queued.member_count; ++i) tails_[tail_next_[path_groups_[i]]++] = s_.nodes[member(i)].tail;
      for (std::size_t g = 0; g < pending_.size(); ++g) {
        Group group;
        group.first_symbol = static_cast<std::uint32_t>(symbols_.size());
        append_piece_symbols(*pending_[g], symbols_);
        group.symbol_count = static_cast<std::uint32_t>(symbols_.size()) - group.first_symbol;
        const std::optional<std::uint32_t> to =
            set_for(std::span<NodeId>(tails_.data() + tail_offsets_[g], tail_offsets_[g + 1] - tail_offsets_[g]));
        if (!to) return std::nullopt;
        group.to = *to;
        raw_groups_.push_back(group);
      }
      raw_offsets_.push_back(static_cast<std::uint32_t>(raw_groups_.size()));
    }
    order_.resize(made_.size());
    for (std::size_t k = 0; k < order_.size(); ++k) order_[k] = k;
    std::sort(order_.begin(), order_.end(),
              [&](std::size_t a, std::size_t b) { return sets_[made_[a]].position > sets_[made_[b]].position; });
    for (const std::size_t k : order_) {
      Set& set = sets_[made_[k]];
      set.first_group = static_cast<std::uint32_t>(groups_.size());
      for (std::uint32_t r = raw_offsets_[k]; r < raw_offsets_[k + 1]; ++r) {
        const Group group = raw_groups_[r];
        if (group.symbol_count > 0) {
          groups_.push_back(group);
          continue;
        }
        const Set& after = sets_[group.to];
        if (!final_[group.to]) fail_fatal("pinyin path sets", "an empty piece leads to a set not folded yet");
        set.accepts_empty = set.accepts_empty || after.accepts_empty;
        for (std::uint32_t g = after.first_group; g < after.first_group + after.group_count; ++g) {
          const Group copied = groups_[g];
          groups_.push_back(copied);
        }
      }
      set.group_count = static_cast<std::uint32_t>(groups_.size()) - set.first_group;
      final_[made_[k]] = 1;
    }
    return root;
  }

  // The lattice of the set `root`: its node first, the end last.
  ReadingLattice emit(std::uint32_t root) {
    // The sets reached, by descending position.
    reached_.assign(1, root);
    if (stamp_.size() < sets_.size()) stamp_.resize(sets_.size(), 0);
    ++round_;
    stamp_[root] = round_;
    for (std::size_t i = 0; i < reached_.size(); ++i) {
      for (const Group& group : groups(sets_[reached_[i]])) {
        if (stamp_[group.to] == round_) continue;
        stamp_[group.to] = round_;
        reached_.push_back(group.to);
      }
    }
    const Set& top = sets_[root];
    if (top.group_count == 0) {
      return ReadingLattice{expect_valid(Lattice::from_edges(1, 0, 0, {}), "valid empty reading lattice"), false};
    }
    std::sort(reached_.begin(), reached_.end(), [&](std::uint32_t a, std::uint32_t b) {
      return sets_[a].position != sets_[b].position ? sets_[a].position > sets_[b].position : a > b;
    });
    // Numbered downwards from the end, each set after the chains leaving it,
    // so that every arc ascends; the root comes last.
    constexpr std::uint64_t kTop = std::uint64_t{1} << 62;
    std::uint64_t free_id = kTop;
    if (node_of_.size() < sets_.size()) node_of_.resize(sets_.size(), 0);
    std::vector<Arc> arcs;
    for (const std::uint32_t id : reached_) {
      const Set& set = sets_[id];
      if (set.group_count == 0) {
        node_of_[id] = kTop;  // the end
        continue;
      }
      const std::size_t first_arc = arcs.size();
      const auto chain = [&](const Group& group, std::uint64_t into) {
        std::uint64_t dst = into;
        for (std::uint32_t k = group.symbol_count; k-- > 1;) {
          const std::uint64_t src = --free_id;
          arcs.push_back(Arc{src, dst, symbols_[group.first_symbol + k]});
          dst = src;
        }
        arcs.push_back(Arc{kTop + 1, dst, symbols_[group.first_symbol]});  // from the set's node, set below
      };
      for (const Group& group : groups(set)) {
        const Set& after = sets_[group.to];
        if (after.group_count != 0) chain(group, node_of_[group.to]);
        if (after.accepts_empty) chain(group, kTop);
      }
      node_of_[id] = --free_id;
      for (std::size_t a = first_arc; a < arcs.size(); ++a) {
        if (arcs[a].src == kTop + 1) arcs[a].src = node_of_[id];
      }
    }
    const std::uint64_t base = node_of_[root];
    for (Arc& arc : arcs) {
      arc.src -= base;
      arc.dst -= base;
    }
    const std::uint64_t end = kTop - base;
    return ReadingLattice{expect_valid(Lattice::from_edges(end + 1, 0, end, std::move(arcs)), "valid pinyin reading set"),
                          top.accepts_empty};
  }

  const State& s_;
  std::uint64_t budget_;
  detail::SequenceIds ids_;
  std::vector<Set> sets_;
  std::vector<std::uint8_t> final_;
  std::vector<std::uint32_t> symbols_;
  std::vector<Group> groups_;
  // discover's buffers: the sets queued and their members, the sets made,
  // their groups before folding, and the grouping of one set's paths.
  std::vector<Queued> queue_;
  std::vector<NodeId> queued_members_;
  std::vector<NodeId> members_;
  std::vector<std::uint32_t> made_;
  std::vector<Group> raw_groups_;
  std::vector<std::uint32_t> raw_offsets_;
  std::vector<std::size_t> order_;
  std::vector<const Node*> pending_;
  std::vector<std::uint32_t> path_groups_;
  std::vector<std::uint32_t> tail_offsets_;
  std::vector<std::uint32_t> tail_next_;
  std::vector<NodeId> tails_;
  std::vector<std::uint32_t> key_;
  std::uint64_t looked_ = 0;
  std::vector<std::uint32_t> reached_;
  std::vector<std::uint32_t> stamp_;
  std::uint32_t round_ = 0;
  std::vector<std::uint64_t> node_of_;
};

PinyinPathSearch::State::State() = default;
PinyinPathSearch::State::~State() = default;

std::optional<ReadingLattice> PinyinPathSearch::State::grouped_reading_set(const std::vector<NodeId>& roots,
                                                                           std::uint64_t budget) {
  if (!path_sets) path_sets = std::make_unique<PathSets>(*this, budget);
  return path_sets->lattice_of(roots);
}

ReadingLattice PinyinPathSearch::State::reading_set(const std::vector<NodeId>& roots) {
  // Every node spells one string, its piece then its tail's, so a lattice
  // node per path node reached (the end for kEnd) with its piece as a chain
  // of arcs into its tail's node spells the roots' readings, each root's
  // first piece with characters leaving the start. A node with an empty
  // piece is its tail's node. Nodes are numbered down from the end by
  // descending position, so that every arc ascends.
  constexpr std::uint32_t kNoSlot = static_cast<std::uint32_t>(-1);
  if (slot_of.size() < nodes.size()) slot_of.resize(nodes.size(), kNoSlot);
  reached.clear();
  for (const NodeId root : roots) {
    if (root == kEnd) continue;
    for (NodeId id = nodes[root].tail; id != kEnd && slot_of[id] == kNoSlot; id = nodes[id].tail) {
      slot_of[id] = static_cast<std::uint32_t>(reached.size());
      reached.push_back(id);
    }
  }
  // The pieces of the reached nodes, as symbols.
  piece_offsets.assign(1, 0);
  piece_symbols.clear();
  const auto append_piece = [&](NodeId id) { append_piece_symbols(nodes[id], piece_symbols); };
  for (const NodeId id : reached) {
    append_piece(id);
    piece_offsets.push_back(static_cast<std::uint32_t>(piece_symbols.size()));
  }
  const auto piece_of = [&](std::uint32_t slot) {
    return std::span<const std::uint32_t>(piece_symbols.data() + piece_offsets[slot],
                                          piece_offsets[slot + 1] - piece_offsets[slot]);
  };
  // A root's own piece goes after the reached ones; one with an empty piece
  // starts with the first piece with characters along its chain, if any.
  struct RootStart {
    std::vector<std::uint32_t> symbols;
    NodeId tail = kEnd;
  };
  std::vector<RootStart> starts;
  bool also_empty = false;
  for (const NodeId root : roots) {
    NodeId id = root;
    RootStart start;
    while (id != kEnd) {
      if (slot_of[id] != kNoSlot) {
        const auto piece = piece_of(slot_of[id]);
        start.symbols.assign(piece.begin(), piece.end());
      } else {
        const std::size_t before = piece_symbols.size();
        append_piece(id);
        start.symbols.assign(piece_symbols.begin() + static_cast<std::ptrdiff_t>(before), piece_symbols.end());
        piece_symbols.resize(before);
      }
      if (!start.symbols.empty()) break;
      id = nodes[id].tail;
    }
    if (id == kEnd) {
      also_empty = true;
      continue;
    }
    start.tail = nodes[id].tail;
    starts.push_back(std::move(start));
  }
  const auto reset = [&]() {
    for (const NodeId id : reached) slot_of[id] = kNoSlot;
  };
  if (starts.empty()) {
    reset();
    return ReadingLattice{expect_valid(Lattice::from_edges(1, 0, 0, {}), "valid empty reading lattice"), false};
  }

  // The start, the end, every symbol of a reached piece but for those of
  // empty pieces, and every symbol of a root's start but its first.
  std::uint64_t count = 2 + piece_symbols.size();
  for (const RootStart& start : starts) count += start.symbols.size() - 1;
  const std::uint64_t end = count - 1;
  std::uint64_t free_id = end;
  std::vector<std::uint64_t> node_of(reached.size(), 0);
  const auto target = [&](NodeId tail) { return tail == kEnd ? end : node_of[slot_of[tail]]; };
  std::vector<Arc> arcs;
  arcs.reserve(count);
  // The chain of `piece` into `into`, from `from` or from a new node.
  const auto chain = [&](std::span<const std::uint32_t> piece, std::uint64_t into, bool from_start) {
    std::uint64_t dst = into;
    for (std::size_t k = piece.size(); k-- > 0;) {
      const std::uint64_t src = k == 0 && from_start ? 0 : --free_id;
      arcs.push_back(Arc{src, dst, piece[k]});
      dst = src;
    }
    return dst;
  };
  order.resize(reached.size());
  for (std::uint32_t k = 0; k < order.size(); ++k) order[k] = k;
  std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    return nodes[reached[a]].position > nodes[reached[b]].position;
  });
  for (const std::uint32_t slot : order) {
    const NodeId id = reached[slot];
    const auto piece = piece_of(slot);
    node_of[slot] = piece.empty() ? target(nodes[id].tail) : chain(piece, target(nodes[id].tail), false);
  }
  for (const RootStart& start : starts) chain(start.symbols, target(start.tail), true);
  reset();
  if (free_id != 1) fail_fatal("pinyin reading set node count", std::to_string(free_id));
  return ReadingLattice{expect_valid(Lattice::from_edges(count, 0, end, std::move(arcs)), "valid pinyin reading set"),
                        also_empty};
}

}  // namespace orvel::zh
