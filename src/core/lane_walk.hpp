#pragma once
// Edit distances between up to 64 short strings at once and every string a
// lattice spells, without listing the lattice's strings.
//
// The strings (a StringPack) take one byte lane each of a 64-byte vector, one
// vector per string position; the lattice (a WalkGraph) is walked once, in
// topological order, and each of its states holds one column of the ordinary
// edit-distance table per lane: the distance between every prefix of the
// lane's string and the best path prefix reaching that state. A state's
// column is the lane-wise minimum over its incoming arcs of the usual
// column step; the step's vertical part (a deletion after another edit)
// distributes over that minimum, so it runs once per state, after the
// arcs' minimum has been taken. The lanes run side by side in SIMD
// registers (AVX-512, AVX2 or plain SSE2, chosen at run time).
//
// A WalkGraph comes in two forms:
//   Whole: one state per lattice node; a walk gives, per lane, the least
//     distance between the lane's string and any string of the lattice
//     (the lattice edit distance between the string's chain and the
//     lattice, in either edit model).
//   ByLength: one state per (node, length of a path prefix reaching it); a
//     walk gives, per lane and per length of the lattice's strings, the
//     least distance to a lattice string of that length (what a normalized
//     similarity needs, since it divides by the longer length).
//
// Cost of a walk: sum over states of (incoming arc groups + 1) x (longest
// lane string + 1) vector steps; the restricted Damerau model adds, per arc
// group, one step per arc group of its source. Memory: one column per state
// alive at once (a state's column is freed after its last successor, or the
// last successor of those in the Damerau model, has been made).
//
// Symbols are compared through one-byte codes (SymbolCodes) shared by the
// packs and graphs of one computation, so at most 255 distinct symbols take
// part; lane strings and lattice paths are at most kMaxWalkLength symbols
// long, which keeps every table value below 256.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "core/lattice.hpp"

namespace orvel {

inline constexpr std::size_t kWalkLanes = 64;
inline constexpr std::uint32_t kMaxWalkLength = 250;

// Dense one-byte codes for the symbols of one computation, in order of first
// use. Code 255 is never given: it pads the lanes of a pack.
class SymbolCodes {
 public:
  static constexpr std::uint8_t kPad = 255;
  static constexpr std::size_t kMaxCodes = 255;

  // The code of `symbol`, numbering it when it is new; none when 255 other
  // symbols have codes already.
  std::optional<std::uint8_t> intern(std::uint32_t symbol);
  // The codes of a string's symbols, appended to `out`; false (and `out`
  // as it was) when one of them has no code left.
  bool intern_all(std::u32string_view text, std::vector<std::uint8_t>& out);

 private:
  std::array<std::uint8_t, 128> ascii_ = filled();
  std::vector<std::pair<std::uint32_t, std::uint8_t>> others_;  // sorted by symbol
  std::size_t count_ = 0;

  static constexpr std::array<std::uint8_t, 128> filled() {
    std::array<std::uint8_t, 128> a{};
    for (auto& c : a) c = kPad;
    return a;
  }
};

// Up to kWalkLanes non-empty strings of at most kMaxWalkLength symbols, as
// codes: row r (1-based) holds symbol r of every lane, kPad past a lane's end.
class StringPack {
 public:
  StringPack();
  void clear();
  // Adds a string; false when the pack is full (the string is not added).
  // The string must be non-empty and at most kMaxWalkLength codes long.
  bool add(std::span<const std::uint8_t> codes);

  std::size_t size() const { return size_; }
  bool full() const { return size_ == kWalkLanes; }
  std::uint32_t rows() const { return rows_; }
  std::uint32_t length(std::size_t lane) const { return lengths_[lane]; }
  const std::uint8_t* chars() const { return chars_.data()->bytes; }
  const std::uint8_t* lengths() const { return lengths_.data(); }

 private:
  struct alignas(64) Row {
    std::uint8_t bytes[kWalkLanes];
  };
  static Row padding();
  std::vector<Row> chars_;  // rows_ + 1 rows; row 0 unused
  std::array<std::uint8_t, kWalkLanes> lengths_{};
  std::size_t size_ = 0;
  std::uint32_t rows_ = 0;
};

// A lattice prepared for walks (see above). Built once per lattice and walked
// with any number of packs whose codes come from the same SymbolCodes.
class WalkGraph {
 public:
  enum class Form { Whole, ByLength };

  // None when a useful path is longer than kMaxWalkLength, a symbol gets no
  // code, the ByLength form would need more than kMaxStates states, or a
  // walk more than kMaxSlots columns at once (a column of the longest
  // strings takes 16 KB, so walks stay within 256 MB). Nodes that lie on no
  // start-to-end path are left out.
  static constexpr std::size_t kMaxStates = std::size_t{1} << 20;
  static constexpr std::size_t kMaxSlots = std::size_t{1} << 14;
  static std::optional<WalkGraph> build(const Lattice& lattice, Form form, SymbolCodes& codes);

  // Whether the lattice spells a string at all (its end can be reached),
  // and whether it spells only the empty string (its start is its end).
  Form form() const { return form_; }
  bool spells_strings() const { return spells_strings_; }
  bool only_empty() const { return only_empty_; }

  std::uint32_t states() const { return static_cast<std::uint32_t>(pred_offsets_.size()) - 1; }
  std::uint32_t slots() const { return slots_; }
  // The states that end at the lattice's end, with the length of their
  // strings (ByLength; 0 in the Whole form, whose one end state stands for
  // every length).
  std::span<const std::pair<std::uint32_t, std::uint32_t>> ends() const { return ends_; }
  // The lengths of the shortest and the longest string the graph spells.
  std::uint32_t shortest() const { return shortest_; }
  std::uint32_t longest() const { return longest_; }
  // Codes fall into kCodeBins bins (code c into min(c, kCodeBins - 1)):
  // most[b] is the most codes of bin b that one string of the graph holds.
  // Work: one vector step per arc.
  static constexpr std::size_t kCodeBins = 32;
  using CodeBins = std::array<std::uint8_t, kCodeBins>;
  static std::size_t code_bin(std::uint8_t code) { return code < kCodeBins ? code : kCodeBins - 1; }
  void most_code_bins(CodeBins& most) const;

 private:
  friend class LaneWalker;

  Form form_ = Form::Whole;
  bool spells_strings_ = false;
  bool only_empty_ = false;
  std::uint32_t shortest_ = 0;
  std::uint32_t longest_ = 0;
  std::vector<std::uint32_t> pred_offsets_{0};  // per state, into the arc groups; state 0 is the start
  std::vector<std::uint32_t> pred_state_;       // per arc group: its source state
  std::vector<std::uint32_t> code_offsets_{0};  // per arc group, into codes_
  std::vector<std::uint8_t> codes_;             // the symbols of a group's arcs
  std::vector<std::uint32_t> slot_;             // per state: its column's slot
  std::uint32_t slots_ = 0;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> ends_;
  std::vector<std::uint32_t> end_states_;
};

// The instruction sets a walk can run on; the fastest the processor has is
// the default.
enum class WalkIsa : std::uint8_t { Portable, Avx2, Avx512 };
WalkIsa fastest_walk_isa();
bool walk_isa_available(WalkIsa isa);

// Walks packs through graphs; holds the columns, reused across walks. Not
// for two threads at once.
class LaneWalker {
 public:
  LaneWalker() : LaneWalker(fastest_walk_isa()) {}
  // Runs on `isa`, which must be available (for tests of each build).
  explicit LaneWalker(WalkIsa isa) : isa_(isa) {}

  // Per end state of `graph` (in ends() order), per lane, the least
  // Levenshtein (or, with `swaps`, restricted Damerau: Whole graphs only)
  // distance between
  // the lane's string and the graph's strings that end there:
  // result[e * kWalkLanes + lane]. Lanes past pack.size() hold nothing
  // useful. The graph must spell strings and not only the empty one.
  std::span<const std::uint8_t> walk(const StringPack& pack, const WalkGraph& graph, bool swaps = false);

 private:
  struct alignas(64) Row {
    std::uint8_t bytes[kWalkLanes];
  };
  std::vector<Row> columns_;
  std::vector<Row> base_;
  std::vector<std::uint8_t> out_;
  WalkIsa isa_;
};

// The distinct strings a lattice spells, as codes: string k is
// codes[offsets[k] .. offsets[k + 1]), in no particular order.
struct CodedStrings {
  std::vector<std::uint8_t> codes;
  std::vector<std::uint32_t> offsets{0};
  std::size_t size() const { return offsets.size() - 1; }
  std::span<const std::uint8_t> operator[](std::size_t k) const {
    return {codes.data() + offsets[k], codes.data() + offsets[k + 1]};
  }
};

// The strings of `lattice` when it has at most `max_paths` start-to-end
// paths, none longer than `max_length`, and every symbol on them has a code;
// none otherwise. A lattice whose end cannot be reached spells no string.
// Work: the total length of the paths (and a sort of the strings when two
// arcs from one node carry one symbol, so that paths may repeat a string).
std::optional<CodedStrings> lattice_codes(const Lattice& lattice, SymbolCodes& codes, std::uint64_t max_paths,
                                          std::size_t max_length);

}  // namespace orvel
