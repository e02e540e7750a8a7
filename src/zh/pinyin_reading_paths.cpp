#include "zh/pinyin_reading_paths.hpp"

#include <algorithm>
#include <cstring>
#include <optional>
#include <span>

#include "common/fatal_error.hpp"
#include "common/interrupt.hpp"
#include "core/sequence_ids.hpp"
#include "text/utf8.hpp"
#include "zh/cedict_reading_index.hpp"
#include "zh/indexed_zh_payload.hpp"
#include "zh/pinyin.hpp"
#include "zh/typed_pinyin_suffixes.hpp"

namespace orvel::zh {

namespace {

using NodeId = std::uint32_t;
// The empty path: the end of the text.
constexpr NodeId kEnd = static_cast<NodeId>(-1);
// No list position.
constexpr std::size_t kNoList = static_cast<std::size_t>(-1);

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

Node segment(std::string_view reading, std::size_t position, std::size_t end, NodeId tail) {
  Node node;
  node.text = reading.data();
  node.text_len = static_cast<std::uint32_t>(reading.size());
  node.position = static_cast<std::uint32_t>(position);
  node.end = static_cast<std::uint32_t>(end);
  node.tail = tail;
  return node;
}

std::size_t piece_length(const Node& n) { return n.text_len + (n.colon_lead ? 1 : 0); }

// The node's own reading, ":" first when colon_lead, as scalar values.
void append_piece_symbols(const Node& n, std::vector<std::uint32_t>& out) {
  if (n.colon_lead) out.push_back(':');
  const std::string_view reading = n.reading();
  for (std::size_t pos = 0; pos < reading.size();) {
    out.push_back(static_cast<std::uint32_t>(text::next_scalar(reading, pos)));
  }
}

// The node's own reading from byte `offset` on.
std::string_view piece_from(const Node& n, std::size_t offset) {
  if (!n.colon_lead) return n.reading().substr(offset);
  if (offset == 0) return ":";
  return n.reading().substr(offset - 1);
}

}  // namespace

struct PinyinPathSearch::State {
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

  State() = default;
  ~State();  // where PathSets is complete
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

namespace {

// run_end[i]: the end of the typed-pinyin run from character i (i itself
// when character i cannot be typed pinyin), for i from 0 to n.
std::vector<std::size_t> typed_run_ends(const std::u32string& chars) {
  const std::size_t n = chars.size();
  std::vector<std::size_t> run_end(n + 1, n);
  for (std::size_t i = n; i-- > 0;) run_end[i] = is_direct_pinyin_char(chars[i]) ? run_end[i + 1] : i;
  return run_end;
}

}  // namespace

// The paths from one position to the end of the text, in byte order of their
// joined readings; of paths with the same reading the first one stays. Full
// once it holds max_paths paths.
class PinyinPathSearch::State::PositionPaths {
 public:
  PositionPaths(State& s, std::size_t max_paths) : s_(s), max_paths_(max_paths) {}

  bool full() const { return paths_.size() >= max_paths_; }

  // Adds the paths make(0), make(1), ... make(count - 1), whose readings
  // ascend (one segment reading before each of a sorted list of tails), in
  // that order until full: they are merged into the sorted paths kept so
  // far, and of two paths with the same reading the one kept first stays.
  template <class Make>
  void add_run(std::size_t count, Make&& make) {
    if (full() || count == 0) return;
    const std::size_t room = max_paths_ - paths_.size();
    merged_.clear();
    std::size_t kept = 0;
    std::size_t added = 0;
    for (std::size_t k = 0; k < count && added < room; ++k) {
      const NodeId id = s_.make(make(k));
      int order = 1;
      while (kept < paths_.size()) {
        order = s_.compare(paths_[kept], id);
        if (order >= 0) break;
        merged_.push_back(paths_[kept++]);
      }
      if (kept < paths_.size() && order == 0) {
        s_.release(id);  // the first path with this reading stays
        continue;
      }
      merged_.push_back(id);
      ++added;
    }
    merged_.insert(merged_.end(), paths_.begin() + static_cast<std::ptrdiff_t>(kept), paths_.end());
    paths_.swap(merged_);
    if (added > 0) {
      // The first run that adds anything adds all its paths: it comes into
      // an empty list, and its readings differ.
      if (runs_adding_++ == 0 && added == count) {
        first_run_ = make(0);
        count_of_first_ = count;
      }
    }
  }

  // The piece of every path when the paths are that piece followed by each
  // path of one later position (one run added all of them, and no other run
  // added any).
  std::optional<Node> forward_piece() const {
    if (runs_adding_ != 1 || !first_run_ || paths_.size() != count_of_first_) return std::nullopt;
    return first_run_;
  }

  // The paths in order, each ranked by its place.
  std::vector<NodeId> ranked() {
    std::uint16_t rank = 0;
    for (const NodeId id : paths_) {
      s_.nodes[id].rank = rank++;
      s_.nodes[id].ranked = true;
    }
    return std::move(paths_);
  }

 private:
  State& s_;
  std::vector<NodeId> paths_;  // in reading order
  std::vector<NodeId> merged_;
  std::size_t max_paths_;
  std::size_t runs_adding_ = 0;
  std::optional<Node> first_run_;
  std::size_t count_of_first_ = 0;
};

// Fills bounds and returns the characters of the text.
std::u32string PinyinPathSearch::State::split_characters() {
  const std::string_view t(text);
  std::u32string chars;
  chars.reserve(t.size());
  bounds.reserve(t.size() + 1);
  for (std::size_t pos = 0; pos < t.size();) {
    bounds.push_back(pos);
    chars.push_back(text::next_scalar(t, pos));
  }
  bounds.push_back(t.size());
  return chars;
}

// The dictionary readings of the segments from character i to ends up to
// last, skipping ends from which no path goes on; with longest_only only the
// longest segment.
std::expected<void, ZhArtifactPayloadError> PinyinPathSearch::State::find_candidates(
    const CedictReadingIndex& index, std::size_t i, std::size_t last, bool longest_only,
    std::vector<Candidate>& candidates) {
  const std::string_view t(text);
  candidates.clear();
  reading_views.clear();
  std::size_t j = index.indexed() != nullptr ? walk_candidates(i, last, candidates) : i + 1;
  for (; j <= last; ++j) {
    if (paths_at(j) == 0) continue;
    auto found = index.try_readings(t.substr(bounds[i], bounds[j] - bounds[i]));
    if (!found) return std::unexpected(std::move(found.error()));
    if (!*found) continue;
    const std::vector<std::string>* readings = &(*found)->list();
    if (!(*found)->is_view()) {
      decoded.push_back(std::move(**found).take());
      readings = &decoded.back();
    }
    const std::size_t first = reading_views.size();
    for (const std::string& reading : *readings) reading_views.emplace_back(reading);
    candidates.push_back({j, first, reading_views.size() - first});
  }
  if (longest_only && candidates.size() > 1) candidates.erase(candidates.begin(), candidates.end() - 1);
  return {};
}

// The lookups of find_candidates in an indexed index by walking its fst
// along the text from character i: each surface costs the transitions of
// its last character, and its readings are views of the payload, whose
// records the load checked. Gives the same candidates as the lookups, for
// the ends up to the returned one; from there (a damaged map or record) the
// surfaces are looked up one by one, which gives the exact error.
std::size_t PinyinPathSearch::State::walk_candidates(std::size_t i, std::size_t last,
                                                     std::vector<Candidate>& candidates) {
  const io::IndexedPayload& payload = index->indexed()->container();
  if (!root) {
    auto cursor = payload.fst().cursor();
    if (!cursor) return i + 1;
    root = *cursor;
  }
  io::FstMap::Cursor cursor = *root;
  const std::string_view t(text);
  for (std::size_t j = i + 1; j <= last; ++j) {
    for (std::size_t at = bounds[j - 1]; at < bounds[j]; ++at) {
      auto stepped = cursor.step(static_cast<std::uint8_t>(t[at]));
      if (!stepped) return j;
      if (!*stepped) return last + 1;
    }
    if (paths_at(j) == 0) continue;
    auto value = cursor.value();
    if (!value) return j;
    if (!*value) continue;
    const std::size_t first = reading_views.size();
    if (!payload.reading_views_at(**value, reading_views)) return j;
    candidates.push_back({j, first, reading_views.size() - first});
  }
  return last + 1;
}

// Each candidate reading (up to max_readings_per_segment per segment)
// followed by each path from its segment's end.
void PinyinPathSearch::State::add_dictionary_paths(PositionPaths& paths, std::size_t i,
                                                   const std::vector<Candidate>& candidates,
                                                   std::optional<std::uint64_t> max_readings_per_segment) {
  for (const Candidate& c : candidates) {
    std::size_t k = c.reading_count;
    if (max_readings_per_segment) k = std::min<std::uint64_t>(k, *max_readings_per_segment);
    for (std::size_t r = 0; r < k && !paths.full(); ++r) {
      const std::string_view reading = reading_views[c.first_reading + r];
      paths.add_run(paths_at(c.end), [&](std::size_t ti) {
        Node node = segment(reading, i, c.end, tail_at(c.end, ti));
        node.refs = static_cast<std::uint32_t>(ti);
        return node;
      });
    }
    if (paths.full()) break;
  }
}

// The typed pinyin from character i to the end of its run, as one direct
// segment, followed by each path from the run's end.
void PinyinPathSearch::State::add_typed_paths(PositionPaths& paths, TypedRun& run, const std::u32string& chars,
                                              std::size_t i, std::size_t run_end) {
  const TypedPinyinSuffixes::Form& form = typed_form(run, chars, i, run_end);
  paths.add_run(paths_at(run_end), [&](std::size_t ti) {
    Node node = segment(form.rest, i, run_end, tail_at(run_end, ti));
    node.refs = static_cast<std::uint32_t>(ti);
    node.direct = true;
    node.colon_lead = form.colon_lead;
    return node;
  });
}

const TypedPinyinSuffixes::Form& PinyinPathSearch::State::typed_form(TypedRun& run, const std::u32string& chars,
                                                                    std::size_t i, std::size_t run_end) {
  if (run.forms == nullptr || i < run.start || i >= run_end || run.forms->size() != run_end - run.start) {
    std::size_t start = i;
    while (start > 0 && is_direct_pinyin_char(chars[start - 1])) --start;
    run.start = start;
    run.forms = &typed.emplace_back(std::string_view(text).substr(bounds[start], bounds[run_end] - bounds[start]));
  }
  return run.forms->form(i - run.start);
}

// In a search for the readings alone: the first run of position i, when it
// takes every path of a full position and so fills position i alone.
std::optional<PinyinPathSearch::State::Forward> PinyinPathSearch::State::filling_run(std::size_t i) {
  for (const Candidate& c : candidates) {
    std::size_t k = c.reading_count;
    if (options.max_readings_per_segment) k = std::min<std::uint64_t>(k, *options.max_readings_per_segment);
    if (k == 0) continue;
    if (paths_at(c.end) < options.max_paths) return std::nullopt;
    const std::string_view reading = reading_views[c.first_reading];
    return Forward{reading.data(), static_cast<std::uint32_t>(reading.size()), static_cast<std::uint32_t>(c.end),
                   false};
  }
  if (!hybrid || run_end[i] <= i || paths_at(run_end[i]) < options.max_paths) return std::nullopt;
  const TypedPinyinSuffixes::Form& form = typed_form(run, chars, i, run_end[i]);
  return Forward{form.rest.data(), static_cast<std::uint32_t>(form.rest.size()),
                 static_cast<std::uint32_t>(run_end[i]), form.colon_lead};
}

PinyinPathSearch::PinyinPathSearch(std::unique_ptr<State> state) : state_(std::move(state)) {}
PinyinPathSearch::PinyinPathSearch(PinyinPathSearch&&) noexcept = default;
PinyinPathSearch& PinyinPathSearch::operator=(PinyinPathSearch&&) noexcept = default;
PinyinPathSearch::~PinyinPathSearch() = default;

std::size_t PinyinPathSearch::size() const { return state_->path_count; }

std::string PinyinPathSearch::reading(std::size_t k) const {
  std::string out;
  state_->walk(k, [&](const Node& n) {
    if (n.colon_lead) out.push_back(':');
    out.append(n.reading());
  });
  return out;
}

SymbolPath PinyinPathSearch::symbols(std::size_t k) const {
  SymbolPath out;
  symbols(k, out);
  return out;
}

void PinyinPathSearch::symbols(std::size_t k, SymbolPath& out) const {
  out.clear();
  state_->walk(k, [&](const Node& n) { append_piece_symbols(n, out); });
}

PinyinReadingPath PinyinPathSearch::path(std::size_t k) const {
  PinyinReadingPath path;
  state_->walk(k, [&](const Node& n) {
    PinyinReadingSegment segment;
    const std::size_t begin = state_->bounds[n.position];
    segment.surface = state_->text.substr(begin, state_->bounds[n.end] - begin);
    if (n.colon_lead) segment.reading.push_back(':');
    segment.reading.append(n.reading());
    segment.direct = n.direct;
    path.reading += segment.reading;
    path.segments.push_back(std::move(segment));
  });
  return path;
}

// Releases the lists that no earlier position can reach any more, once the
// search has moved on to the position before i: the list at `passed` (i plus
// the dictionary span) unless it is the end of the typed-pinyin run that the
// next position belongs to (next_run_end); such a list is deferred until the
// run ends elsewhere (run ends only move down). Positions beyond the text
// are ignored.
void PinyinPathSearch::State::release_passed_lists(std::vector<std::vector<NodeId>>& lists, std::size_t passed,
                                                   std::size_t next_run_end, std::size_t& deferred) {
  if (deferred != kNoList && deferred != next_run_end) {
    pass_list(deferred);
    deferred = kNoList;
  }
  if (passed < lists.size()) {
    if (passed == next_run_end) {
      deferred = passed;
    } else {
      pass_list(passed);
    }
  }
}

// A list no position still to be computed continues with: released, or in
// a search for the readings alone freed when the position is forward and
// kept otherwise.
void PinyinPathSearch::State::pass_list(std::size_t position) {
  if (!compact) {
    release_list(lists[position]);
    return;
  }
  if (forward[position].to == 0) return;
  // make() writes every field of a slot it reuses.
  free_slots.insert(free_slots.end(), lists[position].begin(), lists[position].end());
  lists[position].clear();
  lists[position].shrink_to_fit();
  freed[position] = 1;
}

void PinyinPathSearch::State::append_forward_piece(std::size_t position, std::vector<std::uint32_t>& out) const {
  Node piece;
  piece.text = forward[position].text;
  piece.text_len = forward[position].text_len;
  piece.colon_lead = forward[position].colon_lead;
  append_piece_symbols(piece, out);
}

// The pieces along the forward positions from the start into head, and the
// readings of the paths of the position they lead to into tail_symbols.
void PinyinPathSearch::State::collect_readings() {
  head.clear();
  tail_symbols.clear();
  tail_offsets.assign(1, 0);
  if (!compact) {
    for (const NodeId root : result) {
      poll_interrupt();
      for (NodeId id = root; id != kEnd; id = nodes[id].tail) append_piece_symbols(nodes[id], tail_symbols);
      tail_offsets.push_back(tail_symbols.size());
    }
    return;
  }
  std::size_t q = 0;
  for (; forward[q].to != 0; q = forward[q].to) append_forward_piece(q, head);
  if (q == chars.size()) {
    tail_offsets.push_back(0);  // the empty path
    return;
  }
  const std::vector<NodeId>& from = q == 0 ? result : lists[q];
  for (const NodeId root : from) {
    poll_interrupt();
    Node node = nodes[root];
    do {
      append_piece_symbols(node, tail_symbols);
    } while (next_node(node));
    tail_offsets.push_back(tail_symbols.size());
  }
}

bool PinyinPathSearch::State::begin(const CedictReadingIndex& index_to_read, std::string_view text_to_read,
                                    const DictionaryOptions& search_options, bool search_hybrid) {
  text = std::string(text_to_read);
  // Text that is not UTF-8 has no characters to read: no path.
  if (search_options.max_span_chars == 0 || text.empty() || search_options.max_paths == 0 ||
      !text::validate_utf8(text)) {
    return false;
  }
  // Node fields hold positions and lengths in 32 bits.
  if (text.size() >= kEnd) fail_fatal("text too long for the pinyin path search", std::to_string(text.size()));
  index = &index_to_read;
  options = search_options;
  hybrid = search_hybrid;
  chars = split_characters();
  const std::size_t n = chars.size();
  if (hybrid) run_end = typed_run_ends(chars);
  span = static_cast<std::size_t>(options.max_span_chars);
  lists.assign(n + 1, {});
  lists[n].push_back(kEnd);
  next = n;
  if (compact) {
    forward.assign(n + 1, Forward{});
    freed.assign(n + 1, 0);
    counts.assign(n + 1, 0);
    counts[n] = 1;
  }
  return true;
}

std::expected<void, ZhArtifactPayloadError> PinyinPathSearch::State::step() {
  const std::size_t n = chars.size();
  const std::size_t i = next - 1;
  if (auto found = find_candidates(*index, i, std::min(i + span, n), options.longest_only, candidates);
      !found) {
    return std::unexpected(std::move(found.error()));
  }
  poll_interrupt();
  if (compact) {
    if (const std::optional<Forward> fills = filling_run(i)) {
      forward[i] = *fills;
      freed[i] = 1;
      counts[i] = static_cast<std::uint32_t>(options.max_paths);
      if (i > 0) release_passed_lists(lists, i + span, hybrid ? run_end[i - 1] : kNoList, deferred);
      next = i;
      empty_positions = 0;
      return {};
    }
  }
  PositionPaths paths(*this, static_cast<std::size_t>(options.max_paths));
  add_dictionary_paths(paths, i, candidates, options.max_readings_per_segment);
  if (hybrid && !paths.full() && run_end[i] > i && paths_at(run_end[i]) > 0) {
    add_typed_paths(paths, run, chars, i, run_end[i]);
  }
  if (compact) {
    if (const std::optional<Node> piece = paths.forward_piece()) {
      forward[i] = Forward{piece->text, piece->text_len, piece->end, piece->colon_lead};
    }
  }
  lists[i] = paths.ranked();
  if (compact) counts[i] = static_cast<std::uint32_t>(lists[i].size());
  if (i > 0) release_passed_lists(lists, i + span, hybrid ? run_end[i - 1] : kNoList, deferred);
  next = i;
  // A dictionary segment from an earlier position ends within the next
  // `span` positions, and a typed-pinyin one either before i or where the
  // run through i ends: once the next `span` positions have no paths and
  // that run ends among them, no earlier position has any, and nothing
  // more is looked up.
  empty_positions = paths_at(i) == 0 ? empty_positions + 1 : 0;
  if (empty_positions >= span && (!hybrid || run_end[i] < i + span)) next = 0;
  return {};
}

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

std::expected<PinyinPathSearch, ZhArtifactPayloadError> PinyinPathSearch::run(const CedictReadingIndex& index,
                                                                             std::string_view text,
                                                                             const DictionaryOptions& options,
                                                                             bool hybrid) {
  if (auto limits = check_dictionary_option_limits(options); !limits) {
    return std::unexpected(ZhArtifactPayloadError::from_option_limit(limits.error()));
  }
  auto owned = std::make_unique<State>();
  State& s = *owned;
  if (!s.begin(index, text, options, hybrid)) return PinyinPathSearch(std::move(owned));
  while (s.next > 0) {
    if (auto ok = s.step(); !ok) return std::unexpected(std::move(ok.error()));
  }
  s.result = std::move(s.lists[0]);
  s.path_count = s.result.size();
  return PinyinPathSearch(std::move(owned));
}

std::expected<PinyinPathSearch, ZhArtifactPayloadError> PinyinPathSearch::run_for_readings(
    const CedictReadingIndex& index, std::string_view text, const DictionaryOptions& options, bool hybrid) {
  if (auto limits = check_dictionary_option_limits(options); !limits) {
    return std::unexpected(ZhArtifactPayloadError::from_option_limit(limits.error()));
  }
  auto owned = std::make_unique<State>();
  State& s = *owned;
  s.compact = true;
  if (!s.begin(index, text, options, hybrid)) return PinyinPathSearch(std::move(owned));
  while (s.next > 0) {
    if (auto ok = s.step(); !ok) return std::unexpected(std::move(ok.error()));
  }
  s.result = std::move(s.lists[0]);
  s.path_count = s.counts[0];
  s.collect_readings();
  return PinyinPathSearch(std::move(owned));
}

std::span<const std::uint32_t> PinyinPathSearch::head() const { return state_->head; }

std::span<const std::uint32_t> PinyinPathSearch::tail(std::size_t k) const {
  const State& s = *state_;
  return {s.tail_symbols.data() + s.tail_offsets[k], s.tail_offsets[k + 1] - s.tail_offsets[k]};
}

PinyinSuffixSearch::PinyinSuffixSearch(const CedictReadingIndex& index, std::string_view text,
                                       const DictionaryOptions& options, bool hybrid, std::uint64_t set_budget)
    : state_(std::make_unique<PinyinPathSearch::State>()), set_budget_(set_budget) {
  if (auto limits = check_dictionary_option_limits(options); !limits) {
    error_ = ZhArtifactPayloadError::from_option_limit(limits.error());
    return;
  }
  searchable_ = state_->begin(index, text, options, hybrid);
}
PinyinSuffixSearch::PinyinSuffixSearch(PinyinSuffixSearch&&) noexcept = default;
PinyinSuffixSearch& PinyinSuffixSearch::operator=(PinyinSuffixSearch&&) noexcept = default;
PinyinSuffixSearch::~PinyinSuffixSearch() = default;

std::expected<std::optional<ReadingLattice>, ZhArtifactPayloadError> PinyinSuffixSearch::readings_from(
    std::size_t from) {
  while (!error_ && searchable_ && state_->next > from) {
    if (auto ok = state_->step(); !ok) error_ = std::move(ok.error());
  }
  if (error_) return std::unexpected(*error_);
  if (!searchable_ || state_->lists[from].empty()) return std::optional<ReadingLattice>();
  if (!spent_) {
    if (auto grouped = state_->grouped_reading_set(state_->lists[from], set_budget_)) return grouped;
    // Past the sets' budget: each span from its path nodes from now on.
    spent_ = true;
  }
  return std::optional<ReadingLattice>(state_->reading_set(state_->lists[from]));
}

std::expected<std::vector<PinyinReadingPath>, ZhArtifactPayloadError> CedictReadingIndex::reading_paths_with_stats_inner(
    std::string_view text, const DictionaryOptions& options, bool hybrid) const {
  auto search = PinyinPathSearch::run(*this, text, options, hybrid);
  if (!search) return std::unexpected(std::move(search.error()));
  std::vector<PinyinReadingPath> paths;
  paths.reserve(search->size());
  for (std::size_t k = 0; k < search->size(); ++k) paths.push_back(search->path(k));
  return paths;
}

}  // namespace orvel::zh
