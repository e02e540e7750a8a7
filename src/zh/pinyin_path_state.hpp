#pragma once
// The state of a pinyin reading-path search (zh/pinyin_reading_paths.hpp),
// shared by the files that run the search (pinyin_reading_paths.cpp), read
// reading sets from its paths (pinyin_path_sets.cpp) and answer for every
// suffix (pinyin_suffix_search.cpp); private to them.
//
// Paths are nodes of 32 bytes that share their tails, at most max_paths of
// them per text position. In the search for every path a node is freed once
// no kept path reaches it; in the search for the readings alone by position
// (see Forward). The other buffers grow linearly with the text: its
// characters and their byte offsets, one list per position, the typed-pinyin
// forms of its runs.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/fatal_error.hpp"
#include "core/dictionary_options.hpp"
#include "core/lattice_similarity.hpp"
#include "io/fst_map.hpp"
#include "text/utf8.hpp"
#include "zh/pinyin_reading_paths.hpp"
#include "zh/typed_pinyin_suffixes.hpp"
#include "zh/zh_artifact_payload_error.hpp"

namespace orvel::zh {

namespace pinyin_nodes {

using NodeId = std::uint32_t;
// The empty path: the end of the text.
constexpr NodeId kEnd = static_cast<NodeId>(-1);

// One segment of a path plus the path it continues with. The node's joined
// reading is its own reading followed by its tail's joined reading. Kept to
// 32 bytes: a long text at the largest path cap holds millions of them.
struct Node {
  const char* text = nullptr;  // the node's own reading, after a ":" when colon_lead
  std::uint32_t text_len = 0;
  std::uint32_t position = 0;  // the segment covers characters [position, end)
  std::uint32_t end = 0;
  NodeId tail = kEnd;
  std::uint32_t refs = 0;
  std::uint16_t rank = 0;  // index in its position's list (max_paths <= 16384)
  bool ranked : 1 = false;  // rank is final
  bool direct : 1 = false;
  bool colon_lead : 1 = false;

  std::string_view reading() const { return {text, text_len}; }
};
static_assert(sizeof(Node) <= 32);

inline std::size_t piece_length(const Node& n) { return n.text_len + (n.colon_lead ? 1 : 0); }

// The node's own reading, ":" first when colon_lead, as scalar values.
inline void append_piece_symbols(const Node& n, std::vector<std::uint32_t>& out) {
  if (n.colon_lead) out.push_back(':');
  const std::string_view reading = n.reading();
  for (std::size_t pos = 0; pos < reading.size();) {
    out.push_back(static_cast<std::uint32_t>(text::next_scalar(reading, pos)));
  }
}

// The node's own reading from byte `offset` on.
inline std::string_view piece_from(const Node& n, std::size_t offset) {
  if (!n.colon_lead) return n.reading().substr(offset);
  if (offset == 0) return ":";
  return n.reading().substr(offset - 1);
}

}  // namespace pinyin_nodes

struct PinyinPathSearch::State {
  using NodeId = pinyin_nodes::NodeId;
  using Node = pinyin_nodes::Node;
  static constexpr NodeId kEnd = pinyin_nodes::kEnd;

  std::string text;
  std::vector<std::size_t> bounds;  // byte offset of every character, then the length
  std::vector<Node> nodes;
  std::vector<NodeId> free_slots;
  // Reading lists decoded from an indexed payload, and typed-pinyin forms:
  // the nodes' readings point into them.
  std::deque<std::vector<std::string>> decoded;
  std::deque<TypedPinyinSuffixes> typed;
  std::vector<NodeId> result;

  NodeId make(const Node& node) {
    NodeId id;
    if (!free_slots.empty()) {
      id = free_slots.back();
      free_slots.pop_back();
      nodes[id] = node;
    } else {
      if (nodes.size() >= kEnd) fail_fatal("pinyin path search node count", std::to_string(nodes.size()));
      id = static_cast<NodeId>(nodes.size());
      nodes.push_back(node);
    }
    if (compact) return id;  // refs holds the tail's rank
    nodes[id].refs = 1;
    if (node.tail != kEnd) ++nodes[node.tail].refs;
    return id;
  }

  void release(NodeId id) {
    if (compact) {
      // Only a path just made and dropped is released: nothing holds it.
      nodes[id] = Node{};
      free_slots.push_back(id);
      return;
    }
    // Iterative, so that a long chain is freed without deep recursion.
    while (id != kEnd) {
      Node& node = nodes[id];
      if (--node.refs != 0) return;
      const NodeId next = node.tail;
      node = Node{};
      free_slots.push_back(id);
      id = next;
    }
  }

  void release_list(std::vector<NodeId>& list) {
    for (const NodeId id : list) release(id);
    list.clear();
    list.shrink_to_fit();
  }

  // Byte order of the joined readings of two paths.
  int compare(NodeId a, NodeId b) {
    if (compact) return compare_by_rank(a, b);
    std::size_t offset_a = 0;
    std::size_t offset_b = 0;
    for (;;) {
      if (offset_a == 0 && offset_b == 0) {
        if (a == b) return 0;
        // Two finished lists of one position are already in reading order.
        if (a != kEnd && b != kEnd && nodes[a].ranked && nodes[b].ranked &&
            nodes[a].position == nodes[b].position) {
          return nodes[a].rank < nodes[b].rank ? -1 : 1;
        }
      }
      if (a != kEnd && offset_a == piece_length(nodes[a])) {
        a = nodes[a].tail;
        offset_a = 0;
        continue;
      }
      if (b != kEnd && offset_b == piece_length(nodes[b])) {
        b = nodes[b].tail;
        offset_b = 0;
        continue;
      }
      if (a == kEnd || b == kEnd) return a == kEnd ? (b == kEnd ? 0 : -1) : 1;
      const std::string_view pa = piece_from(nodes[a], offset_a);
      const std::string_view pb = piece_from(nodes[b], offset_b);
      const std::size_t common = std::min(pa.size(), pb.size());
      if (const int c = std::memcmp(pa.data(), pb.data(), common); c != 0) return c < 0 ? -1 : 1;
      offset_a += common;
      offset_b += common;
    }
  }

  template <class Visit>
  void walk(std::size_t k, Visit&& visit) const {
    if (compact) fail_fatal("pinyin path search", "a path walked in a search for its readings alone");
    for (NodeId id = result[k]; id != kEnd; id = nodes[id].tail) visit(nodes[id]);
  }

  // The search for the set of readings alone (run_for_readings). A position
  // is forward when its paths are one piece followed by each path of one
  // later position, in the same order: path k of the position is the piece
  // followed by path k of the later one. Far from the end of a long text
  // nearly every position is forward (its first run takes every path of a
  // full position, and fills it), so the readings of the text are the
  // pieces along the forward positions from the start followed by the
  // readings of the first position that is not forward. A node names its
  // tail by position (end) and rank (refs), and the nodes of a forward
  // position are not made when its first run fills it, and freed once the
  // search has passed it otherwise: walks go through such positions by
  // their pieces and ranks, so memory stays with the window of the search
  // and the positions that are not forward, not with the length of the
  // text, and a full forward position costs no more than its lookups.
  struct Forward {
    const char* text = nullptr;
    std::uint32_t text_len = 0;
    std::uint32_t to = 0;  // 0: not forward (a forward position leads to a later one)
    bool colon_lead = false;
  };
  bool compact = false;
  std::vector<Forward> forward;
  std::vector<std::uint8_t> freed;    // forward positions without nodes
  std::vector<std::uint32_t> counts;  // the number of paths at each position
  // What run_for_readings gives: the pieces along the forward positions
  // from the start, as symbols, and the readings of the paths of the first
  // position that is not forward.
  std::vector<std::uint32_t> head;
  std::vector<std::uint32_t> tail_symbols;
  std::vector<std::size_t> tail_offsets;
  std::size_t path_count = 0;

  std::size_t paths_at(std::size_t position) const { return compact ? counts[position] : lists[position].size(); }
  // The tail of a new path that goes on with path `rank` of `position`.
  NodeId tail_at(std::size_t position, std::size_t rank) const { return compact ? kEnd : lists[position][rank]; }

  // Path `rank` of a done position as its first node: the node itself, or
  // the piece of a forward position without nodes.
  Node first_node(std::size_t position, std::size_t rank) const {
    if (freed[position] == 0) return nodes[lists[position][rank]];
    const Forward& f = forward[position];
    Node node;
    node.text = f.text;
    node.text_len = f.text_len;
    node.colon_lead = f.colon_lead;
    node.position = static_cast<std::uint32_t>(position);
    node.end = f.to;
    node.refs = static_cast<std::uint32_t>(rank);
    node.rank = static_cast<std::uint16_t>(rank);
    node.ranked = true;
    return node;
  }
  // The node after `node` on its path, or false at the end of the text.
  bool next_node(Node& node) const {
    if (node.end == chars.size()) return false;
    node = first_node(node.end, node.refs);
    return true;
  }
  // compare() where nodes name their tails by position and rank.
  int compare_by_rank(NodeId a_id, NodeId b_id) const {
    Node a = nodes[a_id];
    Node b = nodes[b_id];
    bool a_done = false;
    bool b_done = false;
    std::size_t offset_a = 0;
    std::size_t offset_b = 0;
    for (;;) {
      if (offset_a == 0 && offset_b == 0 && !a_done && !b_done && a.ranked && b.ranked && a.position == b.position) {
        return a.rank == b.rank ? 0 : (a.rank < b.rank ? -1 : 1);
      }
      if (!a_done && offset_a == piece_length(a)) {
        a_done = !next_node(a);
        offset_a = 0;
        continue;
      }
      if (!b_done && offset_b == piece_length(b)) {
        b_done = !next_node(b);
        offset_b = 0;
        continue;
      }
      if (a_done || b_done) return a_done ? (b_done ? 0 : -1) : 1;
      const std::string_view pa = piece_from(a, offset_a);
      const std::string_view pb = piece_from(b, offset_b);
      const std::size_t common = std::min(pa.size(), pb.size());
      if (const int c = std::memcmp(pa.data(), pb.data(), common); c != 0) return c < 0 ? -1 : 1;
      offset_a += common;
      offset_b += common;
    }
  }
  std::optional<Forward> filling_run(std::size_t i);
  void pass_list(std::size_t position);
  void append_forward_piece(std::size_t position, std::vector<std::uint32_t>& out) const;
  void collect_readings();

  // The steps of run(), below.
  // A surface found from the position being computed: its end and its
  // readings, a range of reading_views (views of the index, of its payload
  // or of `decoded`).
  struct Candidate {
    std::size_t end;
    std::size_t first_reading;
    std::size_t reading_count;
  };
  std::vector<std::string_view> reading_views;
  std::optional<io::FstMap::Cursor> root;
  std::size_t walk_candidates(std::size_t i, std::size_t last, std::vector<Candidate>& candidates);
  class PositionPaths;
  struct TypedRun {
    const TypedPinyinSuffixes* forms = nullptr;
    std::size_t start = 0;
  };

  // The search, from the end of the text towards its start: lists[i] holds
  // the paths from character i to the end once position i is done.
  const CedictReadingIndex* index = nullptr;
  DictionaryOptions options;
  bool hybrid = false;
  std::u32string chars;
  std::vector<std::size_t> run_end;
  std::size_t span = 0;
  std::vector<std::vector<NodeId>> lists;
  std::vector<Candidate> candidates;
  TypedRun run;
  std::size_t deferred = static_cast<std::size_t>(-1);
  std::size_t next = 0;  // positions next and after are done
  std::size_t empty_positions = 0;  // the positions without paths just done

  // Sets up the search of `text` (options within their limits); false when
  // no path can be found at all, so that nothing is to be done.
  bool begin(const CedictReadingIndex& index, std::string_view text, const DictionaryOptions& options, bool hybrid);
  // Computes position next - 1.
  std::expected<void, ZhArtifactPayloadError> step();
  // The joined readings of the paths `roots`, as a lattice along the nodes
  // they share, beside the empty reading when one of them has it.
  ReadingLattice reading_set(const std::vector<NodeId>& roots);
  // The same from the sets the paths form (PathSets below); none once the
  // sets have looked at more path nodes than `budget` over all calls.
  std::optional<ReadingLattice> grouped_reading_set(const std::vector<NodeId>& roots, std::uint64_t budget);
  class PathSets;
  std::unique_ptr<PathSets> path_sets;

  // Defined where PathSets is complete.
  State();
  ~State();
  // reading_set's buffers: the slot of each reached node (none elsewhere),
  // the nodes reached, their pieces and the order they are numbered in.
  std::vector<std::uint32_t> slot_of;
  std::vector<NodeId> reached;
  std::vector<std::uint32_t> piece_offsets;
  std::vector<std::uint32_t> piece_symbols;
  std::vector<std::uint32_t> order;

  std::u32string split_characters();
  std::expected<void, ZhArtifactPayloadError> find_candidates(const CedictReadingIndex& index, std::size_t i,
                                                              std::size_t last, bool longest_only,
                                                              std::vector<Candidate>& candidates);
  void add_dictionary_paths(PositionPaths& paths, std::size_t i, const std::vector<Candidate>& candidates,
                            std::optional<std::uint64_t> max_readings_per_segment);
  void add_typed_paths(PositionPaths& paths, TypedRun& run, const std::u32string& chars, std::size_t i,
                       std::size_t run_end);
  const TypedPinyinSuffixes::Form& typed_form(TypedRun& run, const std::u32string& chars, std::size_t i,
                                              std::size_t run_end);
  void release_passed_lists(std::vector<std::vector<NodeId>>& lists, std::size_t passed, std::size_t next_run_end,
                            std::size_t& deferred);
};

}  // namespace orvel::zh
