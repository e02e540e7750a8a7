/*
 * Builds a lattice whose start-to-end paths spell the romaji strings of unit lists. Each list's
 * steps are first collected into flat buffers (steps_, variants_, symbols_), either through
 * StepSink from for_each_romaji_step or from RomajiStep values; add_collected_steps then turns
 * them into arcs. It uses either a plain frontier walk or, with prefix sharing, a trie of step
 * sequences that reuses the frontiers of steps already added. add_step writes each alternative as
 * a chain of one-symbol arcs, and seen_arc drops one-symbol arcs that would repeat earlier ones.
 * Step nodes are numbered in creation order so their arcs ascend, and arcs into the end use a
 * placeholder that is replaced when the lattice is finished.
 */
#include "ja/romaji_lattice_builder.hpp"

#include <algorithm>
#include <array>
#include <limits>

#include "common/fatal_error.hpp"
#include "ja/romaji_lattice_reduction.hpp"
#include "text/utf8.hpp"

namespace orvel::ja {

namespace {

// The alternatives of the long-vowel mark after each last vowel
// (long_vowel_alternatives): one ASCII symbol each, with the vowel after it.
struct LongVowelTable {
  // Indexed by last vowel and then alternative; 3 is the room per vowel, and count says how many
  // are used.
  std::array<std::array<std::uint32_t, 3>, 6> symbols{};
  std::array<std::array<LastVowel, 3>, 6> vowels{};
  std::array<std::uint32_t, 6> count{};
};

// Built once, on first use, from long_vowel_alternatives. Each alternative's first byte is its
// only symbol, and its vowel afterwards comes from last_vowel_after, so the walk never handles
// strings for the mark.
const LongVowelTable& long_vowel_table() {
  static const LongVowelTable table = [] {
    LongVowelTable t;
    for (std::size_t v = 0; v < 6; ++v) {
      const auto list = long_vowel_alternatives(static_cast<LastVowel>(v));
      t.count[v] = static_cast<std::uint32_t>(list.size());
      for (std::size_t k = 0; k < list.size(); ++k) {
        t.symbols[v][k] = static_cast<unsigned char>(list[k][0]);
        t.vowels[v][k] = last_vowel_after(static_cast<LastVowel>(v), list[k]);
      }
    }
    return t;
  }();
  return table;
}

}  // namespace

// The steps of for_each_romaji_step into the builder's step buffers.
struct RomajiLatticeBuilder::StepSink {
  RomajiLatticeBuilder& builder;
  // A long-vowel step carries no variants; its alternatives come from the table, per frontier
  // state.
  void long_vowel() { builder.steps_.push_back(Step{true, 0, 0}); }
  void variants(std::span<const std::string_view> list) {
    // The index is taken before pushing, so the step names exactly the range appended below.
    const auto first = static_cast<std::uint32_t>(builder.variants_.size());
    for (const std::string_view text : list) builder.push_variant(text);
    builder.steps_.push_back(Step{false, first, static_cast<std::uint32_t>(list.size())});
  }
};

void RomajiLatticeBuilder::clear_steps() {
  // The buffers keep their capacity, so later unit lists reuse it instead of allocating.
  steps_.clear();
  variants_.clear();
  symbols_.clear();
}

void RomajiLatticeBuilder::push_variant(std::string_view text) {
  Variant variant;
  // Symbols are the variant's Unicode scalars; the last scalar that has a vowel sets own_vowel.
  variant.first_symbol = static_cast<std::uint32_t>(symbols_.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const char32_t c = text::next_scalar(text, pos);
    symbols_.push_back(static_cast<std::uint32_t>(c));
    if (const LastVowel v = vowel_of(c); v != LastVowel::None) variant.own_vowel = v;
  }
  variant.symbol_count = static_cast<std::uint32_t>(symbols_.size()) - variant.first_symbol;
  variants_.push_back(variant);
}

template <class F>
void RomajiLatticeBuilder::for_each_move(std::span<const FrontierState> frontier, const Step& step, F&& f) const {
  const LongVowelTable& marks = long_vowel_table();
  for (const FrontierState& state : frontier) {
    // The mark's alternatives and the vowels after them depend only on this state's last vowel.
    if (step.long_vowel) {
      const auto v = static_cast<std::size_t>(state.last_vowel);
      for (std::uint32_t k = 0; k < marks.count[v]; ++k) f(state.node, &marks.symbols[v][k], 1, marks.vowels[v][k]);
      continue;
    }
    for (std::uint32_t k = step.first_variant; k < step.first_variant + step.variant_count; ++k) {
      const Variant& variant = variants_[k];
      // A variant with no vowel of its own leaves the state's last vowel in place.
      f(state.node, symbols_.data() + variant.first_symbol, variant.symbol_count,
        variant.own_vowel != LastVowel::None ? variant.own_vowel : state.last_vowel);
    }
  }
}

bool RomajiLatticeBuilder::seen_arc(const Arc& arc) {
  // Only an arc between two nodes that existed before it can repeat one:
  // a one-symbol transition from a frontier node to a step's vowel node or
  // to the end. Vowel nodes and the frontier nodes of a unit list are new
  // with their step, so such repeats come from the same step's transitions,
  // except arcs from the start to the end, which every unit list can add.
  // With shared prefixes any frontier node may be shared, so every arc into
  // the end is checked against all earlier ones.
  if (share_prefixes_ && arc.dst == kEndPlaceholder) return !end_arcs_.find_or_insert(arc.src, arc.symbol, 0).second;
  // step_arcs_ is cleared at each step, but start-to-end arcs can repeat across unit lists, so
  // their symbols are kept in a list of their own that is never cleared.
  if (arc.src == 0 && arc.dst == kEndPlaceholder) {
    if (std::find(start_end_symbols_.begin(), start_end_symbols_.end(), arc.symbol) != start_end_symbols_.end()) {
      return true;
    }
    start_end_symbols_.push_back(arc.symbol);
    return false;
  }
  // Searched linearly among the current step's one-symbol arcs.
  if (std::find(step_arcs_.begin(), step_arcs_.end(), arc) != step_arcs_.end()) return true;
  step_arcs_.push_back(arc);
  return false;
}

void RomajiLatticeBuilder::add_chain(std::uint64_t src, const std::uint32_t* symbols, std::uint32_t count,
                                     std::uint64_t last_dst) {
  for (std::uint32_t k = 0; k < count; ++k) {
    const bool last = k + 1 == count;
    // Inner nodes take fresh numbers above every existing node, so the chain ascends; add_step
    // reserves their range before the vowel nodes.
    const std::uint64_t dst = last ? last_dst : next_node_++;
    const Arc arc{src, dst, symbols[k]};
    // An arc into a new node cannot repeat one.
    if (k != 0 || !last || !seen_arc(arc)) arcs_.push_back(arc);
    src = dst;
  }
}

std::expected<void, JaLatticeError> RomajiLatticeBuilder::add_units(std::span<const Unit> units) {
  // Steps are collected before any arc is added, so an error from for_each_romaji_step leaves arcs
  // and reading flags as they were.
  clear_steps();
  if (auto ok = for_each_romaji_step(units, StepSink{*this}); !ok) return ok;
  add_collected_steps();
  return {};
}

std::expected<bool, JaLatticeError> RomajiLatticeBuilder::add_units_within(std::span<const Unit> units,
                                                                          std::uint64_t max_paths,
                                                                          std::uint64_t max_symbols) {
  clear_steps();
  if (auto ok = for_each_romaji_step(units, StepSink{*this}); !ok) return std::unexpected(std::move(ok.error()));
  // The limits are checked on the collected steps, and nothing is added when they fail.
  if (!steps_fit(max_paths, max_symbols)) return false;
  add_collected_steps();
  return true;
}

// romaji_expansion_fits over the steps' symbol ranges: per last vowel, the
// partial strings ending in it and their characters, each alternative
// leading to its own last vowel or keeping the one before it.
bool RomajiLatticeBuilder::steps_fit(std::uint64_t max_paths, std::uint64_t max_symbols) const {
  constexpr std::uint64_t kSaturated = std::numeric_limits<std::uint64_t>::max();
  const auto saturating_add = [](std::uint64_t a, std::uint64_t b) { return b > kSaturated - a ? kSaturated : a + b; };
  constexpr std::size_t kVowels = 6;
  std::array<std::uint64_t, kVowels> count{};
  std::array<std::uint64_t, kVowels> chars{};
  count[static_cast<std::size_t>(LastVowel::None)] = 1;
  const LongVowelTable& marks = long_vowel_table();
  for (const Step& step : steps_) {
    std::array<std::uint64_t, kVowels> next_count{};
    std::array<std::uint64_t, kVowels> next_chars{};
    std::uint64_t paths = 0;
    std::uint64_t symbols = 0;
    const auto add = [&](std::size_t from, LastVowel after, std::uint64_t alternative_chars) {
      // Unlike romaji_expansion_fits, the caller passes the vowel already resolved, so `after` is
      // always the destination bucket.
      const auto to = static_cast<std::size_t>(after);
      const std::uint64_t c = saturating_add(chars[from], count[from] > kSaturated / std::max<std::uint64_t>(alternative_chars, 1)
                                                              ? kSaturated
                                                              : count[from] * alternative_chars);
      next_count[to] = saturating_add(next_count[to], count[from]);
      next_chars[to] = saturating_add(next_chars[to], c);
      paths = saturating_add(paths, count[from]);
      symbols = saturating_add(symbols, c);
    };
    if (!step.long_vowel) {
      std::uint64_t total = 0;
      for (const std::uint64_t c : count) total = saturating_add(total, c);
      const std::uint64_t m = step.variant_count;
      const std::uint64_t product = m != 0 && total > kSaturated / m ? kSaturated : total * m;
      // The same test as in romaji_expansion_fits: the count after a variant step is the total
      // times the variant count.
      if (product > max_paths) return false;
      for (std::size_t v = 0; v < kVowels; ++v) {
        if (count[v] == 0) continue;
        for (std::uint32_t k = step.first_variant; k < step.first_variant + step.variant_count; ++k) {
          const Variant& variant = variants_[k];
          add(v, variant.own_vowel != LastVowel::None ? variant.own_vowel : static_cast<LastVowel>(v),
              variant.symbol_count);
        }
      }
    } else {
      for (std::size_t v = 0; v < kVowels; ++v) {
        if (count[v] == 0) continue;
        // The table's vowels give where each mark alternative leads.
        for (std::uint32_t k = 0; k < marks.count[v]; ++k) add(v, marks.vowels[v][k], 1);
      }
      if (paths > max_paths) return false;
    }
    if (symbols > max_symbols) return false;
    count = next_count;
    chars = next_chars;
  }
  return true;
}

void RomajiLatticeBuilder::add_steps(std::span<const RomajiStep> steps) {
  // Fills the same buffers as StepSink, but from steps that already exist, so there is no error to
  // return.
  clear_steps();
  for (const RomajiStep& step : steps) {
    if (step.kind == RomajiStep::Kind::LongVowel) {
      steps_.push_back(Step{true, 0, 0});
      continue;
    }
    const auto first = static_cast<std::uint32_t>(variants_.size());
    for (const std::string& variant : step.variants) push_variant(variant);
    steps_.push_back(Step{false, first, static_cast<std::uint32_t>(step.variants.size())});
  }
  add_collected_steps();
}

RomajiLatticeBuilder::Frontier RomajiLatticeBuilder::add_step(std::span<const FrontierState> frontier,
                                                             const Step& step, bool last) {
  // Duplicate arcs are only sought within one step, since each step's arcs leave nodes made by the
  // step before.
  step_arcs_.clear();
  Frontier next;
  // The last step needs no vowel nodes: every chain ends at the end placeholder, and the returned
  // frontier is empty.
  if (last) {
    for_each_move(frontier, step, [&](std::uint64_t from, const std::uint32_t* symbols, std::uint32_t count, LastVowel) {
      add_chain(from, symbols, count, kEndPlaceholder);
    });
    return next;
  }
  // The new nodes of the step: the chains' inner nodes first, then one node
  // per last vowel reached.
  std::uint64_t interior = 0;
  std::array<bool, 6> present{};
  // This first pass only counts: each chain has one inner node fewer than its symbols, and it
  // records which vowels are reached.
  for_each_move(frontier, step, [&](std::uint64_t, const std::uint32_t*, std::uint32_t count, LastVowel after) {
    if (count != 0) interior += count - 1;
    present[static_cast<std::size_t>(after)] = true;
  });
  // Inner nodes take step_start onward and vowel nodes follow them, so all arcs ascend. Example:
  // from start node 0 with step_start 5, two 2-symbol variants ending in the same vowel give inner
  // nodes 5 and 6 and vowel node 7, with arcs 0→5→7 and 0→6→7.
  const std::uint64_t step_start = next_node_;
  std::array<std::uint64_t, 6> vowel_node{};
  std::uint64_t distinct = 0;
  for (std::size_t v = 0; v < present.size(); ++v) {
    if (present[v]) vowel_node[v] = step_start + interior + distinct++;
  }
  for_each_move(frontier, step, [&](std::uint64_t from, const std::uint32_t* symbols, std::uint32_t count, LastVowel after) {
    add_chain(from, symbols, count, vowel_node[static_cast<std::size_t>(after)]);
  });
  // Set explicitly to skip past the vowel nodes, which add_chain never allocates.
  next_node_ = step_start + interior + distinct;
  for (std::size_t v = 0; v < present.size(); ++v) {
    // States come out in vowel order, at most one per vowel.
    if (present[v]) next.states[next.size++] = FrontierState{vowel_node[v], static_cast<LastVowel>(v)};
  }
  return next;
}

void RomajiLatticeBuilder::add_collected_steps() {
  // A unit list with no steps spells only the empty string and adds no arcs.
  if (steps_.empty()) {
    has_empty_reading_ = true;
    return;
  }
  has_nonempty_reading_ = true;
  if (share_prefixes_) {
    add_shared_steps();
    return;
  }
  Frontier frontier;
  // Every list starts from node 0 with no last vowel.
  frontier.states[frontier.size++] = FrontierState{0, LastVowel::None};
  for (std::size_t s = 0; s < steps_.size(); ++s) frontier = add_step(frontier.view(), steps_[s], s + 1 == steps_.size());
}

void RomajiLatticeBuilder::add_graph(std::span<const Arc> arcs, std::uint64_t node_count) {
  has_nonempty_reading_ = true;
  // Node k between the start and the end becomes next_node_ - 1 + k.
  const std::uint64_t end = node_count - 1;
  // Example: node_count 4 and next_node_ 10 map node 1 to 10, node 2 to 11 and node 3 to the end
  // placeholder, leaving next_node_ at 12.
  const std::uint64_t base = next_node_ - 1;
  const auto place = [&](std::uint64_t node) {
    if (node == 0) return std::uint64_t{0};
    if (node == end) return kEndPlaceholder;
    return base + node;
  };
  arcs_.reserve(arcs_.size() + arcs.size());
  for (const Arc& arc : arcs) arcs_.push_back(Arc{place(arc.src), place(arc.dst), arc.symbol});
  next_node_ += node_count - 2;
}

// Steps are told apart by their kind and their variants' symbols.
std::uint32_t RomajiLatticeBuilder::step_id(const Step& step) {
  // Each variant is prefixed by its length so variant boundaries stay apart: {"ab"} gives [0, 2,
  // a, b], {"a", "b"} gives [0, 1, a, 1, b], and a long-vowel step gives [1].
  step_key_.assign(1, step.long_vowel ? 1u : 0u);
  for (std::uint32_t k = step.first_variant; k < step.first_variant + step.variant_count; ++k) {
    const Variant& variant = variants_[k];
    step_key_.push_back(variant.symbol_count);
    step_key_.insert(step_key_.end(), symbols_.begin() + variant.first_symbol,
                     symbols_.begin() + variant.first_symbol + variant.symbol_count);
  }
  // Equal keys intern to the same id, so equal steps in different lists lead to the same trie
  // child.
  return step_ids_.intern(step_key_).first;
}

std::expected<bool, JaLatticeError> RomajiLatticeBuilder::add_pieces_from(std::uint32_t from,
                                                                         std::span<const Unit> units,
                                                                         std::span<const std::size_t> piece_ends,
                                                                         std::vector<std::uint32_t>& piece_nodes) {
  clear_steps();
  piece_steps_.clear();
  std::size_t begin = 0;
  for (const std::size_t end : piece_ends) {
    if (auto ok = for_each_romaji_step(units.subspan(begin, end - begin), StepSink{*this}); !ok) {
      return std::unexpected(std::move(ok.error()));
    }
    // piece_steps_[k] is the step count after pieces 0..k, so it is ascending.
    piece_steps_.push_back(steps_.size());
    begin = end;
  }
  // Returned before any arc or flag changes, so the caller can add the whole list instead.
  if (steps_.empty() && from != kTrieRoot) return false;
  piece_nodes.assign(piece_steps_.size(), kNoTrieNode);
  if (steps_.empty()) {
    has_empty_reading_ = true;
    return true;
  }
  has_nonempty_reading_ = true;
  // A piece whose steps end the list has no node after them.
  std::size_t marked = piece_steps_.size();
  while (marked > 0 && piece_steps_[marked - 1] == steps_.size()) --marked;
  // Only the leading counts below the step total are passed. Example: 5 steps with piece_steps_
  // [2, 5, 5] pass [2], so piece_nodes[0] gets the node after two steps and the other two stay
  // kNoTrieNode.
  add_shared_steps_from(from, std::span(piece_steps_.data(), marked), piece_nodes.data());
  return true;
}

void RomajiLatticeBuilder::add_shared_steps_from(std::uint32_t from, std::span<const std::size_t> marks,
                                                 std::uint32_t* nodes) {
  if (trie_offsets_.empty()) {
    // The root trie node's frontier is the start node with no vowel; trie_offsets_ holds one entry
    // more than there are trie nodes.
    trie_offsets_.assign({0, 1});
    trie_states_.assign(1, FrontierState{0, LastVowel::None});
  }
  std::uint32_t at = from;
  std::size_t mark = 0;
  // Before step s, every mark equal to s records the trie node reached so far; several marks can
  // be equal when pieces add no step.
  for (std::size_t s = 0; s < steps_.size(); ++s) {
    while (mark < marks.size() && marks[mark] == s) nodes[mark++] = at;
    const bool last = s + 1 == steps_.size();
    const std::uint32_t id = step_id(steps_[s]);
    // Trie nodes and distinct steps stay far below 2^31: each needs at least
    // one step of some unit list in memory.
    if (at >= (1u << 31) || id >= (1u << 31)) throw FatalError("romaji lattice builder: too many steps");
    // `at` takes bits 33 to 63, the step id bits 1 to 31 and `last` bit 0; the 2^31 bounds keep
    // the three fields from overlapping.
    const std::uint64_t key = (static_cast<std::uint64_t>(at) << 33) | (static_cast<std::uint64_t>(id) << 1) |
                              (last ? 1u : 0u);
    // `child` refers to the value stored in the table, which is 0 for a new key until it is set
    // below.
    const auto [child, inserted] = trie_children_.find_or_insert(key, 0, 0);
    if (!inserted) {
      // A last step already taken from here adds nothing new.
      if (last) return;
      // An existing child reuses that trie node's stored frontier, and its arcs are already in
      // place.
      at = child;
      continue;
    }
    // Copied: the trie's states grow below.
    Frontier frontier;
    // Trie node `at` owns trie_states_ from trie_offsets_[at] up to trie_offsets_[at + 1].
    for (std::uint32_t k = trie_offsets_[at]; k < trie_offsets_[at + 1]; ++k) {
      frontier.states[frontier.size++] = trie_states_[k];
    }
    const Frontier next = add_step(frontier.view(), steps_[s], last);
    // A last step makes no trie node; its key stays recorded, so a repeat of it returns early
    // above.
    if (last) return;
    // No insertion came between: the reference still names the child.
    child = static_cast<std::uint32_t>(trie_offsets_.size() - 1);
    // The new trie node's frontier is appended, and one more offset closes its range.
    at = child;
    trie_states_.insert(trie_states_.end(), next.states.begin(), next.states.begin() + next.size);
    trie_offsets_.push_back(static_cast<std::uint32_t>(trie_states_.size()));
  }
}

std::expected<Lattice, JaLatticeError> RomajiLatticeBuilder::into_reduced_lattice() && {
  // Builders with the empty reading, or with no non-empty one, go through into_lattice for its
  // lattice or error.
  if (!has_nonempty_reading_ || has_empty_reading_) return std::move(*this).into_lattice();
  // next_node_ is the first unused number, one above every node, so the end takes it.
  const std::uint64_t end = next_node_;
  // The arcs that Lattice::from_edges accepts; any other fails there.
  const bool valid = std::all_of(arcs_.begin(), arcs_.end(), [&](const Arc& arc) {
    const std::uint64_t dst = arc.dst == kEndPlaceholder ? end : arc.dst;
    return arc.src < dst && dst <= end;
  });
  // Invalid arcs are left to Lattice::from_edges, so the error it reports is the one returned.
  if (!valid) {
    auto lattice = std::move(*this).into_lattice();
    if (!lattice) return lattice;
    return reduce_reading_lattice(std::move(*lattice));
  }
  for (Arc& arc : arcs_) {
    if (arc.dst == kEndPlaceholder) arc.dst = end;
  }
  // The node count is end + 1, with start 0; the arcs are moved out, consuming the builder.
  return reduce_reading_arcs(end + 1, 0, end, std::move(arcs_));
}

std::expected<Lattice, JaLatticeError> RomajiLatticeBuilder::into_lattice() && {
  if (!has_empty_reading_ && !has_nonempty_reading_) return std::unexpected(JaLatticeError::no_readings());
  if (!has_nonempty_reading_) {
    // One node that is both start and end, with no arcs, spells only the empty string.
    auto lattice = Lattice::from_edges(1, 0, 0, {});
    if (!lattice) return std::unexpected(JaLatticeError::invalid_lattice(lattice.error()));
    return std::move(*lattice);
  }
  if (has_empty_reading_) {
    return std::unexpected(JaLatticeError::invalid_lattice(LatticeError::mixed_empty_and_non_empty_paths()));
  }
  // As in into_reduced_lattice, the end is numbered above every node, and the placeholders are
  // replaced by it.
  const std::uint64_t end = next_node_;
  for (Arc& arc : arcs_) {
    if (arc.dst == kEndPlaceholder) arc.dst = end;
  }
  auto lattice = Lattice::from_edges(end + 1, 0, end, std::move(arcs_));
  if (!lattice) return std::unexpected(JaLatticeError::invalid_lattice(lattice.error()));
  return std::move(*lattice);
}

}  // namespace orvel::ja
