// The pinyin reading-path search (zh/pinyin_reading_paths.hpp): the step
// that computes the paths of one position from the dictionary surfaces and
// the typed-pinyin stretch that start there, run from the end of the text to
// its start, and the search's two results, every path or the readings alone
// as a head and tails.
//
// Costs, for a text of n characters, s = max_span_chars (or n if smaller),
// P = max_paths and R = max_readings_per_segment (when absent, every stored
// reading of a surface, at most 256):
//   - Lookups. At each position, the surfaces of up to s characters that
//     start there and end where some path goes on: through the fst of an
//     indexed index, one transition per byte of the s characters; in a map
//     index, one hash lookup per surface, O(s^2) characters. Readings are
//     views into the index; only a lookup that the fst walk cannot make
//     decodes a copy, kept for the search's life.
//   - Paths. At each position, up to s*R + 1 runs (a surface reading, or the
//     typed-pinyin stretch, followed by the paths of the position after it;
//     with longest_only one surface) are merged into a list of at most P, and
//     no run is made once the list is full: O(P) path comparisons per run,
//     O(s*R*P) per position, O(n*s*R*P) in all. A comparison reads the two
//     joined readings up to their first difference, or until both stand at
//     the start of paths of one finished position, whose ranks decide. The
//     search stops early once s positions in a row have no path and no
//     typed-pinyin run reaches past them.
//   - Memory of run(). At most P path nodes of 32 bytes per position, so
//     O(n*P) when every position keeps paths that earlier ones continue
//     with; a position's list is dropped once no position still to be
//     computed can reach it, and its nodes with it unless a kept path goes on
//     with them. Besides, O(n) for the characters, their byte offsets, one
//     list per position and the typed-pinyin forms of the text's runs (each
//     run normalised once).
//   - Memory of run_for_readings(). The nodes of the positions within s of
//     the one computed and of the positions that are not forward (see
//     State::Forward), the O(n) buffers above and a record per position; the
//     readings it gives are the head, at most the text's reading, and up to
//     P tails.
//   - The readings of run_for_readings, and reading(k), symbols(k) and
//     path(k), cost time linear in the readings they give.
#include "zh/pinyin_reading_paths.hpp"

#include <algorithm>
#include <optional>
#include <span>

#include "common/fatal_error.hpp"
#include "common/interrupt.hpp"
#include "text/utf8.hpp"
#include "zh/cedict_reading_index.hpp"
#include "zh/indexed_zh_payload.hpp"
#include "zh/pinyin.hpp"
#include "zh/pinyin_path_state.hpp"
#include "zh/typed_pinyin_suffixes.hpp"

namespace orvel::zh {

namespace {

using pinyin_nodes::kEnd;
using pinyin_nodes::Node;
using pinyin_nodes::NodeId;

// No list position.
constexpr std::size_t kNoList = static_cast<std::size_t>(-1);

Node segment(std::string_view reading, std::size_t position, std::size_t end, NodeId tail) {
  Node node;
  node.text = reading.data();
  node.text_len = static_cast<std::uint32_t>(reading.size());
  node.position = static_cast<std::uint32_t>(position);
  node.end = static_cast<std::uint32_t>(end);
  node.tail = tail;
  return node;
}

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
// readings of the paths of the position they lead to into tail_symbols; for
// a search for its readings alone (compact).
void PinyinPathSearch::State::collect_readings() {
  head.clear();
  tail_symbols.clear();
  tail_offsets.assign(1, 0);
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

}  // namespace orvel::zh
