#pragma once
// Builds one lattice whose start-to-end paths are exactly the romaji strings
// of one or more unit lists (whole readings of one text). After every step
// the partial strings that end in the same last vowel share one node, since
// the vowel is all that later steps can depend on; so at most six nodes stay
// open and the lattice grows with steps times alternatives, never with their
// product.
#include <array>
#include <cstdint>
#include <expected>
#include <span>
#include <string_view>
#include <vector>

#include "core/lattice.hpp"
#include "ja/ja_lattice_error.hpp"
#include "ja/pair_table.hpp"
#include "ja/romaji_segment.hpp"
#include "ja/romaji_steps.hpp"
#include "ja/sequence_table.hpp"

namespace orvel::ja {

// An open node while a unit list is being added.
struct FrontierState {
  std::uint64_t node = 0;
  LastVowel last_vowel = LastVowel::None;
};

class RomajiLatticeBuilder {
 public:
  RomajiLatticeBuilder() = default;
  // With `share_prefixes`, unit lists whose first steps are equal share the
  // nodes of those steps (the strings are the same; only the node numbering
  // differs from the plain builder). For lattices that are reduced anyway,
  // such as those of many dictionary paths of one text.
  explicit RomajiLatticeBuilder(bool share_prefixes) : share_prefixes_(share_prefixes) {}

  // Destination of arcs into the end node until the lattice is finished.
  static constexpr std::uint64_t kEndPlaceholder = UINT64_MAX;

  // Adds the romaji strings of one unit list. Errors: MissingRomajiVariant,
  // leaving the builder unchanged. O(units x alternatives), no allocation
  // once the buffers have grown.
  std::expected<void, JaLatticeError> add_units(std::span<const Unit> units);
  // The same for the steps of a unit list (romaji_steps_from_units).
  void add_steps(std::span<const RomajiStep> steps);
  // add_units for a unit list whose strings romaji_paths_from_units lists
  // within `max_paths` and `max_symbols` (romaji_expansion_fits); false,
  // with nothing added, for one that passes a limit.
  std::expected<bool, JaLatticeError> add_units_within(std::span<const Unit> units, std::uint64_t max_paths,
                                                       std::uint64_t max_symbols);

  // Prefix sharing only: the unit lists added share a trie of their steps,
  // whose nodes stand for step prefixes; kTrieRoot is the empty prefix.
  static constexpr std::uint32_t kTrieRoot = 0;
  // add_units for a unit list whose first steps were those of a list added
  // before, up to trie node `from`, given the units after them (`units`),
  // cut into pieces that end at `piece_ends` (ascending offsets into
  // `units`, the last one its size): the steps of each piece are those it
  // has within the whole list, so no unit before the end of a piece may
  // look at the unit after it (a small tsu, or an ASCII character). Sets
  // piece_nodes[k] to the trie node after the steps of pieces 0..k, or
  // kNoTrieNode where those are all of the list's steps. Adds exactly what
  // add_units of the whole list adds. False, with nothing added, when the
  // units give no step and `from` is not the root (the caller then adds the
  // whole list); MissingRomajiVariant as add_units.
  static constexpr std::uint32_t kNoTrieNode = UINT32_MAX;
  std::expected<bool, JaLatticeError> add_pieces_from(std::uint32_t from, std::span<const Unit> units,
                                                      std::span<const std::size_t> piece_ends,
                                                      std::vector<std::uint32_t>& piece_nodes);

  // Adds a lattice built elsewhere: its node 0 becomes the start, its last
  // node the end and every other node a new node. Every arc ascends, and the
  // graph spells at least one string, none of them empty.
  void add_graph(std::span<const Arc> arcs, std::uint64_t node_count);

  // NoReadings when nothing was added; the one-node lattice when only empty
  // unit lists were; InvalidLattice (MixedEmptyAndNonEmptyPaths) when empty
  // and non-empty ones met.
  std::expected<Lattice, JaLatticeError> into_lattice() &&;
  // into_lattice, then reduce_reading_lattice (ja/romaji_lattice_reduction.hpp),
  // without making the unreduced lattice where the reduction replaces it.
  std::expected<Lattice, JaLatticeError> into_reduced_lattice() &&;

  // Leaves the empty string out of the finished lattice (the caller keeps it
  // aside); for a builder that also has non-empty strings.
  void drop_empty_reading() { has_empty_reading_ = false; }

  const std::vector<Arc>& arcs() const { return arcs_; }
  std::uint64_t next_node() const { return next_node_; }
  bool has_empty_reading() const { return has_empty_reading_; }
  bool has_nonempty_reading() const { return has_nonempty_reading_; }
  bool empty() const { return !has_empty_reading_ && !has_nonempty_reading_; }

 private:
  // The steps of the unit list being added: each a range of variants (none
  // for the long-vowel mark), each variant a range of symbols with the last
  // lowercase vowel among them (None when it has none).
  struct Step {
    bool long_vowel = false;
    std::uint32_t first_variant = 0;
    std::uint32_t variant_count = 0;
  };
  struct Variant {
    std::uint32_t first_symbol = 0;
    std::uint32_t symbol_count = 0;
    LastVowel own_vowel = LastVowel::None;
  };
  struct StepSink;
  // The open nodes after a step: at most one per last vowel.
  struct Frontier {
    std::array<FrontierState, 6> states;
    std::size_t size = 0;
    std::span<const FrontierState> view() const { return {states.data(), size}; }
  };

  void clear_steps();
  // romaji_expansion_fits of steps_.
  bool steps_fit(std::uint64_t max_paths, std::uint64_t max_symbols) const;
  void push_variant(std::string_view text);
  // Adds the strings of steps_ (see add_steps).
  void add_collected_steps();
  // One step from `frontier`: its chains into new vowel nodes, whose states
  // are returned, or into the end for the last step.
  Frontier add_step(std::span<const FrontierState> frontier, const Step& step, bool last);
  void add_shared_steps() { add_shared_steps_from(kTrieRoot, {}, nullptr); }
  // The steps of steps_ from trie node `from`; marks[k] (ascending step
  // counts) gets the trie node after that many steps in nodes[k].
  void add_shared_steps_from(std::uint32_t from, std::span<const std::size_t> marks, std::uint32_t* nodes);
  std::uint32_t step_id(const Step& step);
  // Calls f(from_node, symbols, symbol_count, last_vowel_after) for each
  // alternative of `step` from each node of `frontier`, frontier-major and
  // alternative-minor.
  template <class F>
  void for_each_move(std::span<const FrontierState> frontier, const Step& step, F&& f) const;

  // Adds the arcs of one alternative's chain from `src` ending at `last_dst`.
  void add_chain(std::uint64_t src, const std::uint32_t* symbols, std::uint32_t count, std::uint64_t last_dst);
  // Whether a one-symbol arc between existing nodes is already there (and
  // notes it otherwise).
  bool seen_arc(const Arc& arc);

  std::vector<Arc> arcs_;
  std::uint64_t next_node_ = 1;
  // The one-symbol arcs between existing nodes of the current step, and the
  // symbols of arcs from the start to the end.
  std::vector<Arc> step_arcs_;
  std::vector<std::uint32_t> start_end_symbols_;
  bool has_empty_reading_ = false;
  bool has_nonempty_reading_ = false;
  std::vector<Step> steps_;
  std::vector<Variant> variants_;
  std::vector<std::uint32_t> symbols_;
  std::vector<std::size_t> piece_steps_;

  // Prefix sharing: the distinct steps seen, the trie of step sequences
  // (child of (node, step, last) -> node), each node's frontier (a range
  // of trie_states_), and the arcs into the end from any node (a shared
  // frontier node can reach the end through several last steps).
  bool share_prefixes_ = false;
  SequenceTable step_ids_;
  std::vector<std::uint32_t> step_key_;
  PairTable trie_children_;
  std::vector<std::uint32_t> trie_offsets_;
  std::vector<FrontierState> trie_states_;
  PairTable end_arcs_;
};

}  // namespace orvel::ja
