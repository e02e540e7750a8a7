#include "core/lane_walk.hpp"

#include <algorithm>
#include <limits>

#include "common/fatal_error.hpp"
#include "common/interrupt.hpp"
#include "core/lane_walk_kernel.hpp"

namespace orvel {

namespace lanewalk {
// lane_walk_<isa>.cpp; the two wider ones only after a run-time check.
// Each walks the states [first, last).
void walk_portable(bool swaps, const Program& program, const Lanes& lanes, void* columns, void* base,
                   unsigned char* out, unsigned first, unsigned last);
void walk_avx2(bool swaps, const Program& program, const Lanes& lanes, void* columns, void* base, unsigned char* out,
               unsigned first, unsigned last);
void walk_avx512(bool swaps, const Program& program, const Lanes& lanes, void* columns, void* base,
                 unsigned char* out, unsigned first, unsigned last);
}  // namespace lanewalk

namespace {

constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

}  // namespace

std::optional<std::uint8_t> SymbolCodes::intern(std::uint32_t symbol) {
  if (symbol < ascii_.size() && ascii_[symbol] != kPad) return ascii_[symbol];
  if (symbol >= ascii_.size()) {
    const auto at = std::lower_bound(others_.begin(), others_.end(), std::pair<std::uint32_t, std::uint8_t>(symbol, 0));
    if (at != others_.end() && at->first == symbol) return at->second;
    if (count_ == kMaxCodes) return std::nullopt;
    const auto code = static_cast<std::uint8_t>(count_++);
    others_.insert(at, {symbol, code});
    return code;
  }
  if (count_ == kMaxCodes) return std::nullopt;
  ascii_[symbol] = static_cast<std::uint8_t>(count_++);
  return ascii_[symbol];
}

bool SymbolCodes::intern_all(std::u32string_view text, std::vector<std::uint8_t>& out) {
  const std::size_t size = out.size();
  for (const char32_t c : text) {
    const std::optional<std::uint8_t> code = intern(static_cast<std::uint32_t>(c));
    if (!code) {
      out.resize(size);
      return false;
    }
    out.push_back(*code);
  }
  return true;
}

StringPack::StringPack() { clear(); }

void StringPack::clear() {
  size_ = 0;
  rows_ = 0;
  lengths_.fill(0);
  chars_.assign(1, padding());
}

StringPack::Row StringPack::padding() {
  Row pad;
  std::fill(std::begin(pad.bytes), std::end(pad.bytes), SymbolCodes::kPad);
  return pad;
}

bool StringPack::add(std::span<const std::uint8_t> codes) {
  if (size_ == kWalkLanes) return false;
  if (codes.empty() || codes.size() > kMaxWalkLength) throw FatalError("pack string length out of range");
  const auto length = static_cast<std::uint32_t>(codes.size());
  if (length > rows_) {
    chars_.resize(length + 1, padding());
    rows_ = length;
  }
  for (std::uint32_t r = 0; r < length; ++r) chars_[r + 1].bytes[size_] = codes[r];
  lengths_[size_] = static_cast<std::uint8_t>(length);
  ++size_;
  return true;
}

namespace {

struct InArc {
  std::uint32_t source;  // dense
  std::uint8_t code;
  friend bool operator<(const InArc& a, const InArc& b) {
    return a.source != b.source ? a.source < b.source : a.code < b.code;
  }
  friend bool operator==(const InArc&, const InArc&) = default;
};

// The working buffers of WalkGraph::build, kept per thread so that building
// the graphs of many small lattices allocates only their results.
struct BuildScratch {
  std::vector<std::uint8_t> marks;
  std::vector<std::uint32_t> dense;
  std::vector<std::uint64_t> nodes;
  std::vector<std::uint32_t> in_offsets;
  std::vector<InArc> in_arcs;
  std::vector<std::uint32_t> longest;
  std::vector<std::uint32_t> shortest;
  // ByLength: per node, a table over its prefix lengths shortest..longest of
  // the state of each length (kNone where no prefix has it).
  std::vector<std::uint32_t> table_offsets;
  std::vector<std::uint32_t> state_of_length;
  std::vector<std::uint32_t> last_use;
  std::vector<std::uint32_t> release_offsets;
  std::vector<std::uint32_t> released;
  std::vector<std::uint32_t> free_slots;
};

thread_local BuildScratch build_scratch;

// Length tables beyond this many entries are not made (they would cost far
// more than the states they hold).
constexpr std::size_t kMaxLengthTable = std::size_t{1} << 22;

}  // namespace

std::optional<WalkGraph> WalkGraph::build(const Lattice& lattice, Form form, SymbolCodes& codes) {
  WalkGraph g;
  g.form_ = form;
  BuildScratch& b = build_scratch;
  if (!mark_useful_nodes(lattice, b.marks)) return g;
  g.spells_strings_ = true;
  if (lattice.start() == lattice.end()) {
    g.only_empty_ = true;
    return g;
  }
  const std::uint64_t start = lattice.start();
  const std::uint64_t end = lattice.end();

  // Useful nodes, densely numbered in ascending order, their arcs from
  // useful nodes (sorted by source, then code, without repeats) and the
  // shortest and longest path reaching each.
  b.dense.assign(end - start + 1, kNone);
  b.nodes.clear();
  for (std::uint64_t u = start; u <= end; ++u) {
    if (b.marks[u] == 3) {
      if (b.nodes.size() >= kMaxStates) return std::nullopt;
      b.dense[u - start] = static_cast<std::uint32_t>(b.nodes.size());
      b.nodes.push_back(u);
    }
  }
  const auto node_count = static_cast<std::uint32_t>(b.nodes.size());
  b.in_offsets.assign(node_count + 1, 0);
  b.in_arcs.clear();
  b.longest.assign(node_count, 0);
  b.shortest.assign(node_count, 0);
  for (std::uint32_t v = 1; v < node_count; ++v) {
    const std::size_t begin = b.in_arcs.size();
    for (const ArcEnd& prev : lattice.incoming_ends(b.nodes[v])) {
      if (prev.node < start || b.dense[prev.node - start] == kNone) continue;
      const std::optional<std::uint8_t> code = codes.intern(prev.symbol);
      if (!code) return std::nullopt;
      const std::uint32_t source = b.dense[prev.node - start];
      b.shortest[v] =
          b.in_arcs.size() == begin ? b.shortest[source] + 1 : std::min(b.shortest[v], b.shortest[source] + 1);
      b.longest[v] = std::max(b.longest[v], b.longest[source] + 1);
      b.in_arcs.push_back(InArc{source, *code});
    }
    if (b.longest[v] > kMaxWalkLength) return std::nullopt;
    const auto first = b.in_arcs.begin() + static_cast<std::ptrdiff_t>(begin);
    std::sort(first, b.in_arcs.end());
    b.in_arcs.erase(std::unique(first, b.in_arcs.end()), b.in_arcs.end());
    b.in_offsets[v + 1] = static_cast<std::uint32_t>(b.in_arcs.size());
  }
  g.shortest_ = b.shortest[node_count - 1];
  g.longest_ = b.longest[node_count - 1];

  // States: one per node (Whole) or per (node, prefix length) (ByLength), in
  // ascending node order, then ascending length; state 0 is the start.
  std::uint32_t states = node_count;
  if (form == Form::ByLength) {
    b.table_offsets.assign(node_count + 1, 0);
    for (std::uint32_t v = 0; v < node_count; ++v) {
      b.table_offsets[v + 1] = b.table_offsets[v] + (b.longest[v] - b.shortest[v] + 1);
      if (b.table_offsets[v + 1] > kMaxLengthTable) return std::nullopt;
    }
    b.state_of_length.assign(b.table_offsets[node_count], kNone);
    b.state_of_length[0] = 0;
    states = 1;
    for (std::uint32_t v = 1; v < node_count; ++v) {
      std::uint32_t* table = b.state_of_length.data() + b.table_offsets[v];
      for (std::uint32_t a = b.in_offsets[v]; a < b.in_offsets[v + 1]; ++a) {
        const std::uint32_t u = b.in_arcs[a].source;
        const std::uint32_t* from = b.state_of_length.data() + b.table_offsets[u];
        const std::uint32_t shift = b.shortest[u] + 1 - b.shortest[v];
        for (std::uint32_t k = 0; k <= b.longest[u] - b.shortest[u]; ++k) {
          if (from[k] != kNone) table[k + shift] = 0;  // a length to number
        }
      }
      for (std::uint32_t k = 0; k <= b.longest[v] - b.shortest[v]; ++k) {
        if (table[k] != kNone) table[k] = states++;
      }
      if (states > kMaxStates) return std::nullopt;
    }
  }
  g.pred_offsets_.assign(1, 0);
  g.pred_offsets_.reserve(states + 1);
  g.pred_offsets_.push_back(0);  // the start has no arcs
  auto add_arc = [&](std::uint32_t pred, std::uint8_t code) {
    // Arcs come sorted by source, so a group's arcs are adjacent.
    if (g.pred_state_.size() == g.pred_offsets_.back() || g.pred_state_.back() != pred) {
      g.pred_state_.push_back(pred);
      g.code_offsets_.push_back(g.code_offsets_.back());
    }
    g.codes_.push_back(code);
    ++g.code_offsets_.back();
  };
  if (form == Form::Whole) {
    for (std::uint32_t v = 1; v < node_count; ++v) {
      for (std::uint32_t a = b.in_offsets[v]; a < b.in_offsets[v + 1]; ++a) {
        add_arc(b.in_arcs[a].source, b.in_arcs[a].code);
      }
      g.pred_offsets_.push_back(static_cast<std::uint32_t>(g.pred_state_.size()));
    }
    g.ends_.emplace_back(node_count - 1, 0);
  } else {
    for (std::uint32_t v = 1; v < node_count; ++v) {
      const std::uint32_t* table = b.state_of_length.data() + b.table_offsets[v];
      for (std::uint32_t length = b.shortest[v]; length <= b.longest[v]; ++length) {
        if (table[length - b.shortest[v]] == kNone) continue;
        for (std::uint32_t a = b.in_offsets[v]; a < b.in_offsets[v + 1]; ++a) {
          const std::uint32_t u = b.in_arcs[a].source;
          if (length - 1 < b.shortest[u] || length - 1 > b.longest[u]) continue;
          const std::uint32_t pred = b.state_of_length[b.table_offsets[u] + (length - 1 - b.shortest[u])];
          if (pred != kNone) add_arc(pred, b.in_arcs[a].code);
        }
        g.pred_offsets_.push_back(static_cast<std::uint32_t>(g.pred_state_.size()));
      }
    }
    const std::uint32_t last = node_count - 1;
    for (std::uint32_t length = b.shortest[last]; length <= b.longest[last]; ++length) {
      const std::uint32_t state = b.state_of_length[b.table_offsets[last] + (length - b.shortest[last])];
      if (state != kNone) g.ends_.emplace_back(state, length);
    }
  }

  // Column slots: a state's column is needed until its successors (and, in
  // the Whole form, whose walks may take swaps reading two arcs back, their
  // successors) have been made; end columns until the walk is over.
  b.last_use.resize(states);
  for (std::uint32_t s = 0; s < states; ++s) b.last_use[s] = s;
  for (std::uint32_t s = 1; s < states; ++s) {
    for (std::uint32_t k = g.pred_offsets_[s]; k < g.pred_offsets_[s + 1]; ++k) {
      const std::uint32_t p = g.pred_state_[k];
      b.last_use[p] = std::max(b.last_use[p], s);
      if (form == Form::ByLength) continue;
      for (std::uint32_t k2 = g.pred_offsets_[p]; k2 < g.pred_offsets_[p + 1]; ++k2) {
        b.last_use[g.pred_state_[k2]] = std::max(b.last_use[g.pred_state_[k2]], s);
      }
    }
  }
  for (const auto& [state, length] : g.ends_) {
    b.last_use[state] = states;
    g.end_states_.push_back(state);
  }
  // The states released after each state, by a counting sort on last use.
  b.release_offsets.assign(states + 2, 0);
  for (std::uint32_t s = 0; s < states; ++s) ++b.release_offsets[b.last_use[s] + 1];
  for (std::uint32_t s = 0; s <= states; ++s) b.release_offsets[s + 1] += b.release_offsets[s];
  b.released.resize(states);
  for (std::uint32_t s = 0; s < states; ++s) b.released[b.release_offsets[b.last_use[s]]++] = s;
  // release_offsets[s] now ends the states released at s.
  g.slot_.assign(states, kNone);
  b.free_slots.clear();
  std::uint32_t from = 0;
  for (std::uint32_t s = 0; s < states; ++s) {
    if (b.free_slots.empty()) {
      g.slot_[s] = g.slots_++;
    } else {
      g.slot_[s] = b.free_slots.back();
      b.free_slots.pop_back();
    }
    for (; from < b.release_offsets[s]; ++from) b.free_slots.push_back(g.slot_[b.released[from]]);
  }
  if (g.slots_ > kMaxSlots) return std::nullopt;
  return g;
}

void WalkGraph::most_code_bins(CodeBins& most) const {
  // Per state and bin, the most codes of the bin on a path reaching it (at
  // most the longest path, 250): bins are counted apart, so the maximum is
  // taken bin by bin over the incoming arcs.
  thread_local std::vector<CodeBins> best;
  best.assign(states(), CodeBins{});
  for (std::uint32_t s = 1; s < states(); ++s) {
    CodeBins& b = best[s];
    for (std::uint32_t k = pred_offsets_[s]; k < pred_offsets_[s + 1]; ++k) {
      const CodeBins& from = best[pred_state_[k]];
      for (std::uint32_t x = code_offsets_[k]; x < code_offsets_[k + 1]; ++x) {
        CodeBins step = from;
        ++step[code_bin(codes_[x])];
        for (std::size_t i = 0; i < kCodeBins; ++i) b[i] = std::max(b[i], step[i]);
      }
    }
  }
  most.fill(0);
  for (const std::uint32_t e : end_states_) {
    for (std::size_t i = 0; i < kCodeBins; ++i) most[i] = std::max(most[i], best[e][i]);
  }
}

WalkIsa fastest_walk_isa() {
  static const WalkIsa isa = [] {
    if (walk_isa_available(WalkIsa::Avx512)) return WalkIsa::Avx512;
    if (walk_isa_available(WalkIsa::Avx2)) return WalkIsa::Avx2;
    return WalkIsa::Portable;
  }();
  return isa;
}

bool walk_isa_available(WalkIsa isa) {
  switch (isa) {
    case WalkIsa::Portable:
      return true;
    case WalkIsa::Avx2:
      return __builtin_cpu_supports("avx2");
    case WalkIsa::Avx512:
      return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
  }
  return false;
}

std::span<const std::uint8_t> LaneWalker::walk(const StringPack& pack, const WalkGraph& graph, bool swaps) {
  if (!graph.spells_strings() || graph.only_empty()) throw FatalError("lane walk over a graph without strings");
  if (swaps && graph.form() != WalkGraph::Form::Whole) throw FatalError("lane walk with swaps over a split graph");
  const std::uint32_t rows = pack.rows();
  const std::size_t width = static_cast<std::size_t>(rows) + 1;
  if (columns_.size() < graph.slots() * width) columns_.resize(graph.slots() * width);
  if (base_.size() < width) base_.resize(width);
  out_.resize(graph.ends().size() * kWalkLanes);
  static_assert(sizeof(unsigned) == sizeof(std::uint32_t));
  const lanewalk::Program program{
      graph.states(),
      graph.pred_offsets_.data(),
      graph.pred_state_.data(),
      graph.code_offsets_.data(),
      graph.codes_.data(),
      graph.slot_.data(),
      graph.end_states_.data(),
      static_cast<unsigned>(graph.end_states_.size()),
  };
  const lanewalk::Lanes lanes{pack.chars(), pack.lengths(), rows};
  // Large graphs go in chunks of states, with a poll for interruption
  // between them.
  constexpr unsigned kChunk = 4096;
  for (unsigned first = 0; first < program.states; first += kChunk) {
    const unsigned last = program.states - first > kChunk ? first + kChunk : program.states;
    if (first > 0) poll_interrupt();
    switch (isa_) {
      case WalkIsa::Avx512:
        lanewalk::walk_avx512(swaps, program, lanes, columns_.data(), base_.data(), out_.data(), first, last);
        break;
      case WalkIsa::Avx2:
        lanewalk::walk_avx2(swaps, program, lanes, columns_.data(), base_.data(), out_.data(), first, last);
        break;
      case WalkIsa::Portable:
        lanewalk::walk_portable(swaps, program, lanes, columns_.data(), base_.data(), out_.data(), first, last);
        break;
    }
  }
  return out_;
}

namespace {

// The working buffers of lattice_codes, kept per thread.
struct ListScratch {
  std::vector<std::uint8_t> marks;
  std::vector<std::uint32_t> dense;
  std::vector<std::uint64_t> paths;
  std::vector<std::uint32_t> longest;
  std::vector<std::uint32_t> out_offsets;  // per dense node, into the arcs
  std::vector<std::uint32_t> out_targets;  // dense
  std::vector<std::uint8_t> out_codes;
  std::vector<std::uint32_t> node_at;  // the path's node at each depth
  std::vector<std::uint32_t> next_at;  // the next arc to take there
};

thread_local ListScratch list_scratch;

}  // namespace

std::optional<CodedStrings> lattice_codes(const Lattice& lattice, SymbolCodes& codes, std::uint64_t max_paths,
                                          std::size_t max_length) {
  ListScratch& b = list_scratch;
  CodedStrings out;
  if (!mark_useful_nodes(lattice, b.marks)) return out;
  const std::uint64_t start = lattice.start();
  const std::uint64_t end = lattice.end();
  if (start == end) {
    out.offsets.push_back(0);
    return out;
  }
  // The useful nodes densely numbered, their useful arcs with their codes,
  // the paths (saturating above max_paths) and the longest path to each, and
  // whether two useful arcs of a node share a symbol (then paths may repeat
  // a string).
  b.dense.assign(end - start + 1, kNone);
  std::uint32_t nodes = 0;
  for (std::uint64_t u = start; u <= end; ++u) {
    if (b.marks[u] == 3) b.dense[u - start] = nodes++;
  }
  b.paths.assign(nodes, 0);
  b.longest.assign(nodes, 0);
  b.paths[0] = 1;
  b.out_offsets.assign(1, 0);
  b.out_targets.clear();
  b.out_codes.clear();
  bool repeats = false;
  for (std::uint64_t u = start; u <= end; ++u) {
    const std::uint32_t from = b.dense[u - start];
    if (from == kNone) continue;
    const std::size_t first = b.out_codes.size();
    for (const ArcEnd& next : lattice.outgoing_ends(u)) {
      if (next.node > end || b.dense[next.node - start] == kNone) continue;
      const std::uint32_t to = b.dense[next.node - start];
      const std::optional<std::uint8_t> code = codes.intern(next.symbol);
      if (!code) return std::nullopt;
      for (std::size_t k = first; k < b.out_codes.size() && !repeats; ++k) repeats = b.out_codes[k] == *code;
      b.out_targets.push_back(to);
      b.out_codes.push_back(*code);
      b.paths[to] = std::min(b.paths[to] + b.paths[from], max_paths + 1);
      b.longest[to] = std::max(b.longest[to], b.longest[from] + 1);
    }
    b.out_offsets.push_back(static_cast<std::uint32_t>(b.out_codes.size()));
  }
  const std::uint32_t last = nodes - 1;
  if (b.paths[last] > max_paths || b.longest[last] > max_length) return std::nullopt;
  out.codes.reserve(b.paths[last] * b.longest[last]);
  out.offsets.reserve(b.paths[last] + 1);
  // Depth first: at each depth, the path's node and its next arc; the codes
  // of the arcs taken so far are the string's prefix.
  std::vector<std::uint8_t> prefix(b.longest[last]);
  b.node_at.assign(b.longest[last] + 1, 0);
  b.next_at.assign(b.longest[last] + 1, 0);
  std::size_t depth = 0;
  b.next_at[0] = b.out_offsets[0];
  for (;;) {
    const std::uint32_t node = b.node_at[depth];
    if (node == last) {
      out.codes.insert(out.codes.end(), prefix.begin(), prefix.begin() + static_cast<std::ptrdiff_t>(depth));
      out.offsets.push_back(static_cast<std::uint32_t>(out.codes.size()));
      if (depth-- == 0) break;
      continue;
    }
    const std::uint32_t arc = b.next_at[depth];
    if (arc == b.out_offsets[node + 1]) {
      if (depth-- == 0) break;
      continue;
    }
    b.next_at[depth] = arc + 1;
    prefix[depth] = b.out_codes[arc];
    ++depth;
    b.node_at[depth] = b.out_targets[arc];
    b.next_at[depth] = b.out_offsets[b.out_targets[arc]];
  }
  if (repeats) {
    // Equal strings from different paths: keep one of each.
    std::vector<std::uint32_t> order(out.size());
    for (std::uint32_t k = 0; k < order.size(); ++k) order[k] = k;
    std::sort(order.begin(), order.end(), [&](std::uint32_t x, std::uint32_t y) {
      return std::ranges::lexicographical_compare(out[x], out[y]);
    });
    CodedStrings unique;
    for (std::size_t k = 0; k < order.size(); ++k) {
      if (k > 0 && std::ranges::equal(out[order[k]], out[order[k - 1]])) continue;
      const auto str = out[order[k]];
      unique.codes.insert(unique.codes.end(), str.begin(), str.end());
      unique.offsets.push_back(static_cast<std::uint32_t>(unique.codes.size()));
    }
    return unique;
  }
  return out;
}

}  // namespace orvel
