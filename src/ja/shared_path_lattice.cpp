#include "ja/shared_path_lattice.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "common/interrupt.hpp"
#include "ja/romaji_expansion.hpp"
#include "ja/romaji_steps.hpp"
#include "ja/romaji_table.hpp"
#include "ja/sequence_table.hpp"
#include "text/utf8.hpp"

namespace orvel::ja {

namespace {

using detail::DictionaryPathLink;

constexpr std::size_t kVowels = 6;
constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();
// Counts are kept below this; a count that reaches it passes every limit.
constexpr std::uint64_t kCap = std::uint64_t{1} << 62;

std::uint64_t capped_add(std::uint64_t a, std::uint64_t b) { return std::min(a + b, kCap); }
// The product of two 64-bit counts fits in 128 bits: it is formed whole,
// then capped (no division).
__extension__ typedef unsigned __int128 u128;
std::uint64_t capped_mul(std::uint64_t a, std::uint64_t b) {
  const u128 product = static_cast<u128>(a) * b;
  return product > kCap ? kCap : static_cast<std::uint64_t>(product);
}

using VowelCounts = std::array<std::uint64_t, kVowels>;

// How a set's segments begin: as read, without their first unit (a step
// before took it), or with a kana carried over from the segment before
// (whole readings join it and their first unit into one digraph).
struct SetContext {
  bool consumed = false;
  std::string carry;
  // The set a segment that was all carried over leads from: the two sets
  // then share their entry nodes, so no other set may lead here.
  std::uint32_t only_after = kNone;
};

// A set of links starting at one character position, in one context. Its
// links and its edges are ranges of the lattice's pools (a set's edges are
// all made by its own expansion, one after another).
struct LinkSet {
  std::uint32_t first_link = 0;
  std::uint32_t link_count = 0;  // by rank
  std::uint64_t position = 0;
  SetContext context;
  bool is_end = false;
  std::uint32_t first_edge = 0;
  std::uint32_t edge_count = 0;
  // Over the readable paths from here, for each last vowel before the set:
  // the most strings one path can add, and the most symbols.
  VowelCounts max_strings{};
  VowelCounts max_symbols{};
  bool live = false;
  // Its expansion failed: no path through it can be read this way.
  bool failed = false;
};

using Entry = std::array<std::uint32_t, kVowels>;

// One romaji step of a segment: the long-vowel mark, or a range of
// variants.
struct Step {
  bool long_vowel = false;
  std::uint32_t first_variant = 0;
  std::uint32_t variant_count = 0;
};

// One variant of a step: its symbols (a range of the symbol pool) and the
// last lowercase vowel among them (None when it has none, so that the last
// vowel after it is the one before it).
struct Variant {
  std::uint32_t first_symbol = 0;
  std::uint32_t symbol_count = 0;
  LastVowel own_vowel = LastVowel::None;
};

// One segment read from a set into the set of its tails: a range of steps.
struct SegmentEdge {
  std::uint32_t to = 0;
  std::uint32_t first_step = 0;
  std::uint32_t step_count = 0;
};

// The alternatives of the long-vowel mark after each last vowel
// (long_vowel_alternatives), as symbols with the vowel they leave.
struct LongVowelAlternatives {
  std::array<std::array<std::uint32_t, 3>, kVowels> symbols{};
  std::array<std::array<LastVowel, 3>, kVowels> vowels{};
  std::array<std::uint32_t, kVowels> count{};
};

const LongVowelAlternatives& long_vowel_table() {
  static const LongVowelAlternatives table = [] {
    LongVowelAlternatives t;
    for (std::size_t v = 0; v < kVowels; ++v) {
      const auto list = long_vowel_alternatives(static_cast<LastVowel>(v));
      t.count[v] = static_cast<std::uint32_t>(list.size());
      for (std::size_t k = 0; k < list.size(); ++k) {
        // Every alternative is one ASCII character.
        t.symbols[v][k] = static_cast<unsigned char>(list[k][0]);
        t.vowels[v][k] = last_vowel_after(static_cast<LastVowel>(v), list[k]);
      }
    }
    return t;
  }();
  return table;
}

// The open nodes of an edge being emitted: at most one per last vowel.
struct Frontier {
  std::array<FrontierState, kVowels> states;
  std::size_t size = 0;
  void push(FrontierState state) { states[size++] = state; }
  std::span<const FrontierState> view() const { return std::span(states.data(), size); }
};

// The units of one segment's reading: a range of the unit pool.
struct SegmentUnits {
  const DictionaryReadingSegment* segment = nullptr;
  bool readable = false;
  std::uint32_t first_unit = 0;
  std::uint32_t unit_count = 0;
};

class SharedPathLattice {
 public:
  SharedPathLattice(SharedPathReading how, std::uint64_t budget) : how_(how), budget_(budget) {}

  // Forgets everything, keeping the buffers, for a new grouping.
  void reset(SharedPathReading how, std::uint64_t budget) {
    how_ = how;
    budget_ = budget;
    grouped_links_ = 0;
    spent_ = false;
    last_position_.reset();
    sets_.clear();
    edges_.clear();
    steps_.clear();
    variants_.clear();
    symbols_.clear();
    link_pool_.clear();
    set_ids_.reset();
    unit_slots_.clear();
    segment_units_.clear();
    unit_pool_.clear();
    stamp_.clear();
    round_ = 0;
  }

  // Whether the buffers grew past what is worth keeping for the next text.
  bool oversized() const {
    constexpr std::size_t kKeep = std::size_t{1} << 16;
    return link_pool_.capacity() > kKeep || sets_.capacity() > kKeep || edges_.capacity() > kKeep ||
           symbols_.capacity() > kKeep || unit_pool_.capacity() > kKeep || arcs_.capacity() > kKeep ||
           set_ids_.stored_words() > kKeep;
  }

  enum class Outcome { Root, Fails, Spent };
  struct Added {
    Outcome outcome = Outcome::Fails;
    std::uint32_t root = 0;
  };

  // Groups the paths (all of one search) under the set of their first links
  // and reads every set after it that is not known yet. Fails where the
  // shared reading cannot stand for the paths (see
  // add_paths_by_shared_segments); Spent when the grouping budget of this
  // lattice ran out (it then answers nothing more; for a lattice of one
  // call, that is a failure too). Sets made by earlier calls are reused:
  // what a set holds depends only on its links and context, so the outcome
  // for the paths is that of a lattice made for them alone.
  Added add_root(std::span<const DictionaryPathLink> heads) {
    if (spent_) return {Outcome::Spent};
    std::uint64_t first_position = 0;
    if (how_.query_limits && !heads.empty() && heads.front()) {
      // Positions only grow along a path, from the first link's to the end's.
      first_position = heads.front().position();
      std::uint64_t last_position = first_position;
      for (DictionaryPathLink node = heads.front(); node; node = node.next()) {
        if (node.position() < first_position) return {Outcome::Fails};
        last_position = node.position();
      }
      // Paths of one search all end at the end of its text.
      if (!last_position_) last_position_ = last_position;
      if (*last_position_ != last_position) return {Outcome::Spent};
    }
    for (DictionaryPathLink head : heads) {
      if (!head) return {Outcome::Fails};
      if (how_.query_limits) {
        if (head.position() != first_position) return {Outcome::Fails};
        if (head.chars_exceed(kQueryRomajiLimits.max_input_chars)) return {Outcome::Fails};
      }
    }
    const std::size_t known = sets_.size();
    const auto root = set_for(heads, SetContext{});
    if (spent_) return {Outcome::Spent};
    if (!root) return {Outcome::Fails};
    for (std::size_t next = known; next < sets_.size(); ++next) {
      poll_interrupt();
      if (!expand(static_cast<std::uint32_t>(next))) sets_[next].failed = true;
      if (spent_) return {Outcome::Spent};
    }
    bound_new_sets(known);

    // What reading these paths alone would have grouped: every set reached
    // from the root. Each was expanded once, here or for earlier paths, and
    // all of them together stayed within the budget, so these alone would
    // have too.
    reach(*root);
    for (const std::uint32_t id : reached_) {
      if (sets_[id].failed) return {Outcome::Fails};
    }
    const LinkSet& top = sets_[*root];
    if (how_.query_limits && top.live) {
      const auto none = static_cast<std::size_t>(LastVowel::None);
      if (top.max_strings[none] > kQueryRomajiLimits.max_paths ||
          top.max_symbols[none] > kQueryRomajiLimits.max_symbols) {
        return {Outcome::Fails};
      }
    }
    return {Outcome::Root, *root};
  }

  bool any_string(std::uint32_t root) const { return sets_[root].live; }

  // The lattice of the readable paths of `root` (the last set add_root gave)
  // into `builder`.
  void emit(std::uint32_t root, RomajiLatticeBuilder& builder) {
    node_count_ = 2;  // the start, and the end until the renumbering
    arcs_.clear();
    // The sets reached, by ascending position: every set after the sets
    // leading to it.
    std::sort(reached_.begin(), reached_.end(), [&](std::uint32_t a, std::uint32_t b) {
      return sets_[a].position != sets_[b].position ? sets_[a].position < sets_[b].position : a < b;
    });
    if (entries_.size() < sets_.size()) entries_.resize(sets_.size());
    Entry none;
    none.fill(kNone);
    for (const std::uint32_t s : reached_) entries_[s] = none;
    entries_[root][static_cast<std::size_t>(LastVowel::None)] = kStart;
    for (const std::uint32_t s : reached_) {
      const LinkSet& set = sets_[s];
      if (set.is_end || !set.live) continue;
      Frontier entry;
      for (std::size_t v = 0; v < kVowels; ++v) {
        if (entries_[s][v] != kNone) entry.push(FrontierState{entries_[s][v], static_cast<LastVowel>(v)});
      }
      if (entry.size == 0) continue;
      for (std::uint32_t e = set.first_edge; e < set.first_edge + set.edge_count; ++e) {
        const SegmentEdge& edge = edges_[e];
        if (!sets_[edge.to].live) continue;
        if (edge.step_count == 0) {
          // The segment was all carried over into its tails.
          entries_[edge.to] = entries_[s];
          continue;
        }
        Frontier frontier = entry;
        for (std::uint32_t k = 0; k < edge.step_count; ++k) {
          frontier = add_step(frontier, steps_[edge.first_step + k], k + 1 == edge.step_count ? edge.to : kNone);
        }
      }
    }
    renumber_into(builder);
  }

 private:
  static constexpr std::uint32_t kStart = 0;
  static constexpr std::uint32_t kEnd = 1;

  // The units of a segment's reading, read once per segment (an open
  // addressing table by the segment's address).
  const SegmentUnits& units_of(const DictionaryReadingSegment* segment) {
    if ((segment_units_.size() + 1) * 2 > unit_slots_.size()) {
      const std::size_t capacity = std::max<std::size_t>(32, unit_slots_.size() * 2);
      unit_slots_.assign(capacity, UnitSlot{});
      for (std::uint32_t k = 0; k < segment_units_.size(); ++k) place_unit_slot(segment_units_[k].segment, k);
    }
    const std::size_t mask = unit_slots_.size() - 1;
    for (std::size_t at = slot_hash(segment) & mask;; at = (at + 1) & mask) {
      UnitSlot& slot = unit_slots_[at];
      if (slot.segment == segment) return segment_units_[slot.index];
      if (slot.segment != nullptr) continue;
      const RomajiSegmentMode mode =
          segment->direct && !how_.whole_readings ? RomajiSegmentMode::Direct : RomajiSegmentMode::Reading;
      SegmentUnits read;
      read.segment = segment;
      read.first_unit = static_cast<std::uint32_t>(unit_pool_.size());
      read.readable = append_segments(segment->reading, mode, unit_pool_).has_value();
      read.unit_count = static_cast<std::uint32_t>(unit_pool_.size()) - read.first_unit;
      slot = UnitSlot{segment, static_cast<std::uint32_t>(segment_units_.size())};
      segment_units_.push_back(read);
      return segment_units_.back();
    }
  }

  static std::size_t slot_hash(const DictionaryReadingSegment* segment) {
    const auto bits = reinterpret_cast<std::uintptr_t>(segment);
    return static_cast<std::size_t>((bits >> 3) * 0x9E37'79B9'7F4A'7C15ull >> 32);
  }
  void place_unit_slot(const DictionaryReadingSegment* segment, std::uint32_t index) {
    const std::size_t mask = unit_slots_.size() - 1;
    std::size_t at = slot_hash(segment) & mask;
    while (unit_slots_[at].segment != nullptr) at = (at + 1) & mask;
    unit_slots_[at] = UnitSlot{segment, index};
  }

  // The set of `links` (all at one position, in rank order), made once.
  std::optional<std::uint32_t> set_for(std::span<const DictionaryPathLink> links, const SetContext& context) {
    key_.clear();
    const std::uint64_t position = links.front().position();
    key_.push_back(static_cast<std::uint32_t>(position));
    key_.push_back(static_cast<std::uint32_t>(position >> 32));
    key_.push_back(context.consumed ? 1 : 0);
    key_.push_back(context.only_after);
    key_.push_back(static_cast<std::uint32_t>(context.carry.size()));
    for (const char c : context.carry) key_.push_back(static_cast<unsigned char>(c));
    // Links of one search are told apart by their rank at their position;
    // the ranks, ascending, are keyed as runs of consecutive values (a
    // text's first links are all the ranks kept at a place, hundreds long).
    std::uint32_t run_start = links.front().rank();
    std::uint32_t run_length = 0;
    for (std::size_t i = 0; i < links.size(); ++i) {
      if (links[i].position() != position || (i > 0 && links[i].rank() <= links[i - 1].rank())) return std::nullopt;
      if (links[i].rank() != run_start + run_length) {
        key_.push_back(run_start);
        key_.push_back(run_length);
        run_start = links[i].rank();
        run_length = 0;
      }
      ++run_length;
    }
    key_.push_back(run_start);
    key_.push_back(run_length);
    grouped_links_ += links.size();
    if (grouped_links_ > budget_) {
      spent_ = true;
      return std::nullopt;
    }
    const auto [id, inserted] = set_ids_.intern(key_);
    if (inserted) {
      LinkSet set;
      set.position = position;
      set.context = context;
      set.is_end = links.size() == 1 && links.front().segment() == nullptr;
      set.first_link = static_cast<std::uint32_t>(link_pool_.size());
      set.link_count = static_cast<std::uint32_t>(links.size());
      link_pool_.insert(link_pool_.end(), links.begin(), links.end());
      sets_.push_back(std::move(set));
    }
    return id;
  }

  bool expand(std::uint32_t id) {
    if (sets_[id].is_end) return true;
    sets_[id].first_edge = static_cast<std::uint32_t>(edges_.size());
    const bool expanded = expand_links(id);
    sets_[id].edge_count = static_cast<std::uint32_t>(edges_.size()) - sets_[id].first_edge;
    return expanded;
  }

  bool expand_links(std::uint32_t id) {
    // Group the links by segment, segments in the order of their first link,
    // each group's tails in link order.
    group_segments_.clear();
    link_groups_.clear();
    const std::uint32_t first = sets_[id].first_link;
    const std::uint32_t count = sets_[id].link_count;
    for (std::uint32_t k = first; k < first + count; ++k) {
      DictionaryPathLink link = link_pool_[k];
      if (link.segment() == nullptr || !link.next()) return false;
      const auto at = std::find(group_segments_.begin(), group_segments_.end(), link.segment());
      link_groups_.push_back(static_cast<std::uint32_t>(at - group_segments_.begin()));
      if (at == group_segments_.end()) group_segments_.push_back(link.segment());
    }
    group_offsets_.assign(group_segments_.size() + 1, 0);
    for (const std::uint32_t g : link_groups_) ++group_offsets_[g + 1];
    for (std::size_t g = 0; g < group_segments_.size(); ++g) group_offsets_[g + 1] += group_offsets_[g];
    group_next_.assign(group_offsets_.begin(), group_offsets_.end() - 1);
    group_tails_.resize(count);
    for (std::uint32_t k = 0; k < count; ++k) {
      group_tails_[group_next_[link_groups_[k]]++] = link_pool_[first + k].next();
    }
    const SetContext context = sets_[id].context;
    for (std::size_t g = 0; g < group_segments_.size(); ++g) {
      const std::span<const DictionaryPathLink> tails(group_tails_.data() + group_offsets_[g],
                                                            group_offsets_[g + 1] - group_offsets_[g]);
      if (!read_segment(id, *group_segments_[g], context, tails)) return false;
    }
    return true;
  }

  bool read_segment(std::uint32_t from, const DictionaryReadingSegment& segment, const SetContext& context,
                    std::span<const DictionaryPathLink> group) {
    const SegmentUnits read = units_of(&segment);
    if (!read.readable) return true;  // its paths are skipped
    const std::size_t skip = context.consumed ? 1 : 0;
    if (read.unit_count <= skip) return false;
    own_.assign(unit_pool_.begin() + read.first_unit + skip, unit_pool_.begin() + read.first_unit + read.unit_count);
    if (!context.carry.empty()) own_.front() = Unit::kana(context.carry + own_.front().text);
    tails_.assign(group.begin(), group.end());
    if (how_.whole_readings) {
      // Tails whose whole readings join the last kana into a digraph begin
      // with it; the segment ends before it.
      joined_.clear();
      std::erase_if(tails_, [&](DictionaryPathLink tail) {
        if (!joins(own_.back(), tail)) return false;
        joined_.push_back(tail);
        return true;
      });
      if (!joined_.empty()) {
        const std::span<const Unit> before(own_.data(), own_.size() - 1);
        if (!before.empty() && looks_ahead(before.back())) return false;
        if (validate_romaji_units(before)) {
          if (!add_edge(from, before, kNone, joined_, own_.back().text)) return false;
        }
      }
      if (tails_.empty()) return true;
    }
    const std::span<const Unit> own = own_;
    if (!validate_romaji_units(own)) return true;  // its paths are skipped
    if (!looks_ahead(own.back())) return add_edge(from, own, kNone, tails_);

    // Split the tails by their first unit (a unit of the pool, or kNone for
    // the end of the text).
    firsts_.clear();
    split_of_.clear();
    for (DictionaryPathLink tail : tails_) {
      std::uint32_t first = kNone;
      if (tail.segment() != nullptr) {
        const SegmentUnits next = units_of(tail.segment());
        if (!next.readable) {
          split_of_.push_back(kNone);
          continue;
        }
        if (next.unit_count == 0) return false;
        first = next.first_unit;
      }
      const auto at = std::find_if(firsts_.begin(), firsts_.end(), [&](std::uint32_t f) {
        return f == first || (f != kNone && first != kNone && unit_pool_[f] == unit_pool_[first]);
      });
      split_of_.push_back(static_cast<std::uint32_t>(at - firsts_.begin()));
      if (at == firsts_.end()) firsts_.push_back(first);
    }
    for (std::uint32_t k = 0; k < firsts_.size(); ++k) {
      split_tails_.clear();
      for (std::size_t t = 0; t < tails_.size(); ++t) {
        if (split_of_[t] == k) split_tails_.push_back(tails_[t]);
      }
      if (!add_edge(from, own, firsts_[k], split_tails_)) return false;
    }
    return true;
  }

  // The steps of `own` followed by `next` (a unit of the pool: the first
  // unit of every tail, or kNone), and the edge into the set of the tails.
  bool add_edge(std::uint32_t from, std::span<const Unit> own, std::uint32_t next,
                std::span<const DictionaryPathLink> tails, const std::string& carry = {}) {
    if (tails.empty()) return true;
    const bool combined = next != kNone && combines_with_next(own.back(), unit_pool_[next]);
    const bool sokuon = next != kNone && own.back().is_kana("っ");
    // The units read: `own`, and `next` where a step of `own` takes it in.
    std::span<const Unit> window = own;
    if (combined || sokuon) {
      window_.assign(own.begin(), own.end());
      window_.push_back(unit_pool_[next]);
      window = window_;
    }
    const auto first_step = static_cast<std::uint32_t>(steps_.size());
    const std::size_t variants_before = variants_.size();
    const std::size_t symbols_before = symbols_.size();
    const auto drop_steps = [&] {
      steps_.resize(first_step);
      variants_.resize(variants_before);
      symbols_.resize(symbols_before);
    };
    // Only `next` can fail here; its own paths are then skipped.
    if (!for_each_romaji_step(window, StepSink{*this})) {
      drop_steps();
      return true;
    }
    if (sokuon) steps_.pop_back();
    SetContext context;
    context.consumed = combined;
    context.carry = carry;
    context.only_after = own.empty() ? from : kNone;
    const auto to = set_for(tails, context);
    if (!to) {
      drop_steps();
      return false;
    }
    edges_.push_back(SegmentEdge{*to, first_step, static_cast<std::uint32_t>(steps_.size()) - first_step});
    return true;
  }

  // Stores the steps of a unit list into the step, variant and symbol pools.
  struct StepSink {
    SharedPathLattice& lattice;
    void long_vowel() { lattice.steps_.push_back(Step{true, 0, 0}); }
    void variants(std::span<const std::string_view> list) {
      Step step;
      step.first_variant = static_cast<std::uint32_t>(lattice.variants_.size());
      step.variant_count = static_cast<std::uint32_t>(list.size());
      for (const std::string_view text : list) {
        Variant variant;
        variant.first_symbol = static_cast<std::uint32_t>(lattice.symbols_.size());
        for (std::size_t pos = 0; pos < text.size();) {
          const char32_t c = text::next_scalar(text, pos);
          lattice.symbols_.push_back(static_cast<std::uint32_t>(c));
          if (const LastVowel v = vowel_of(c); v != LastVowel::None) variant.own_vowel = v;
        }
        variant.symbol_count = static_cast<std::uint32_t>(lattice.symbols_.size()) - variant.first_symbol;
        lattice.variants_.push_back(variant);
      }
      lattice.steps_.push_back(step);
    }
  };

  // Whether the step of `last` depends on the unit after it.
  static bool looks_ahead(const Unit& last) { return last.is_kana("っ") || last.kind == Unit::Kind::Ascii; }

  // Whether a whole reading joins the kana `last` that ends a segment and
  // the small ya, yu or yo that begins the tail into one digraph.
  static bool joins(const Unit& last, DictionaryPathLink tail) {
    if (last.kind != Unit::Kind::Kana || text::count_scalars(last.text) != 1) return false;
    if (tail.segment() == nullptr || tail.segment()->reading.empty()) return false;
    std::size_t pos = 0;
    const char32_t c = fold_katakana(text::next_scalar(tail.segment()->reading, pos));
    if (c != U'ゃ' && c != U'ゅ' && c != U'ょ') return false;
    std::string pair = last.text;
    text::append_utf8(pair, c);
    return RomajiVariantTable::has_row(pair);
  }

  // Counts of one more step in front of a tail, for every last vowel before it.
  void step_back(const Step& step, VowelCounts& strings, VowelCounts& symbols) const {
    VowelCounts before_strings{};
    VowelCounts before_symbols{};
    const LongVowelAlternatives& marks = long_vowel_table();
    for (std::size_t v = 0; v < kVowels; ++v) {
      const auto add = [&](LastVowel after, std::uint64_t length) {
        const auto to = static_cast<std::size_t>(after);
        before_strings[v] = capped_add(before_strings[v], strings[to]);
        before_symbols[v] = capped_add(before_symbols[v], capped_add(capped_mul(length, strings[to]), symbols[to]));
      };
      if (!step.long_vowel) {
        for (std::uint32_t k = step.first_variant; k < step.first_variant + step.variant_count; ++k) {
          const Variant& variant = variants_[k];
          add(variant.own_vowel != LastVowel::None ? variant.own_vowel : static_cast<LastVowel>(v),
              variant.symbol_count);
        }
      } else {
        for (std::uint32_t k = 0; k < marks.count[v]; ++k) add(marks.vowels[v][k], 1);
      }
    }
    strings = before_strings;
    symbols = before_symbols;
  }

  // Bounds the sets made since `known`: whether a readable path leaves each
  // and, under the query limits, over those paths the most strings and
  // symbols one path can add. A set's tails lie at
  // later positions, so by descending position they come first.
  void bound_new_sets(std::size_t known) {
    order_.clear();
    for (std::size_t s = known; s < sets_.size(); ++s) order_.push_back(static_cast<std::uint32_t>(s));
    std::sort(order_.begin(), order_.end(), [&](std::uint32_t a, std::uint32_t b) {
      return sets_[a].position != sets_[b].position ? sets_[a].position > sets_[b].position : a < b;
    });
    for (const std::uint32_t s : order_) {
      LinkSet& set = sets_[s];
      if (set.is_end) {
        set.live = true;
        set.max_strings.fill(1);
        set.max_symbols.fill(0);
        continue;
      }
      for (std::uint32_t e = set.first_edge; e < set.first_edge + set.edge_count; ++e) {
        const SegmentEdge& edge = edges_[e];
        const LinkSet& tail = sets_[edge.to];
        if (!tail.live) continue;
        set.live = true;
        // The counts serve only the limits of the query lists.
        if (!how_.query_limits) continue;
        VowelCounts strings = tail.max_strings;
        VowelCounts symbols = tail.max_symbols;
        for (std::uint32_t k = edge.step_count; k-- > 0;) step_back(steps_[edge.first_step + k], strings, symbols);
        for (std::size_t v = 0; v < kVowels; ++v) {
          set.max_strings[v] = std::max(set.max_strings[v], strings[v]);
          set.max_symbols[v] = std::max(set.max_symbols[v], symbols[v]);
        }
      }
    }
  }

  // The sets reached from `root` along any edge, into reached_.
  void reach(std::uint32_t root) {
    reached_.clear();
    if (stamp_.size() < sets_.size()) stamp_.resize(sets_.size(), 0);
    if (++round_ == 0) {
      std::fill(stamp_.begin(), stamp_.end(), 0);
      round_ = 1;
    }
    stamp_[root] = round_;
    reached_.push_back(root);
    for (std::size_t i = 0; i < reached_.size(); ++i) {
      const LinkSet& set = sets_[reached_[i]];
      for (std::uint32_t e = set.first_edge; e < set.first_edge + set.edge_count; ++e) {
        const std::uint32_t to = edges_[e].to;
        if (stamp_[to] == round_) continue;
        stamp_[to] = round_;
        reached_.push_back(to);
      }
    }
  }

  // One step from `frontier`: into new nodes, one per last vowel, or into
  // the entry nodes of set `into` (the end for the end set). The
  // alternatives come in the order RomajiLatticeBuilder::transitions gives
  // them.
  Frontier add_step(const Frontier& frontier, const Step& step, std::uint32_t into) {
    std::array<std::uint32_t, kVowels> fresh;
    fresh.fill(kNone);
    const auto target = [&](LastVowel vowel) -> std::uint32_t {
      const auto v = static_cast<std::size_t>(vowel);
      if (into == kNone) {
        if (fresh[v] == kNone) fresh[v] = new_node();
        return fresh[v];
      }
      if (sets_[into].is_end) return kEnd;
      Entry& entry = entries_[into];
      if (entry[v] == kNone) entry[v] = new_node();
      return entry[v];
    };
    const auto chain = [&](std::uint32_t src, const std::uint32_t* symbols, std::uint32_t count, LastVowel after) {
      if (count == 0) return;
      const std::uint32_t last = target(after);
      for (std::uint32_t c = 0; c < count; ++c) {
        const std::uint32_t dst = c + 1 == count ? last : new_node();
        arcs_.push_back(Arc{src, dst, symbols[c]});
        src = dst;
      }
    };
    const LongVowelAlternatives& marks = long_vowel_table();
    for (const FrontierState& state : frontier.view()) {
      const auto src = static_cast<std::uint32_t>(state.node);
      if (step.long_vowel) {
        const auto v = static_cast<std::size_t>(state.last_vowel);
        for (std::uint32_t k = 0; k < marks.count[v]; ++k) chain(src, &marks.symbols[v][k], 1, marks.vowels[v][k]);
        continue;
      }
      for (std::uint32_t k = step.first_variant; k < step.first_variant + step.variant_count; ++k) {
        const Variant& variant = variants_[k];
        chain(src, symbols_.data() + variant.first_symbol, variant.symbol_count,
              variant.own_vowel != LastVowel::None ? variant.own_vowel : state.last_vowel);
      }
    }
    Frontier next;
    for (std::size_t v = 0; v < kVowels; ++v) {
      if (fresh[v] != kNone) next.push(FrontierState{fresh[v], static_cast<LastVowel>(v)});
    }
    return next;
  }

  std::uint32_t new_node() { return node_count_++; }

  // Numbers the nodes so that every arc ascends, the start first and the end
  // last, and hands the graph to the builder.
  void renumber_into(RomajiLatticeBuilder& builder) {
    // Arcs in (source, destination, symbol) order without repeats: a
    // counting sort by source, then each source's few arcs sorted.
    std::vector<std::uint32_t>& first_out = first_out_;
    first_out.assign(node_count_ + 1, 0);
    for (const Arc& arc : arcs_) ++first_out[arc.src + 1];
    for (std::size_t n = 0; n < node_count_; ++n) first_out[n + 1] += first_out[n];
    sorted_arcs_.resize(arcs_.size());
    next_slot_.assign(first_out.begin(), first_out.end() - 1);
    for (const Arc& arc : arcs_) sorted_arcs_[next_slot_[arc.src]++] = arc;
    arcs_.clear();
    for (std::size_t n = 0; n < node_count_; ++n) {
      const auto from = sorted_arcs_.begin() + first_out[n];
      const auto to = sorted_arcs_.begin() + first_out[n + 1];
      std::sort(from, to, [](const Arc& a, const Arc& b) { return std::tie(a.dst, a.symbol) < std::tie(b.dst, b.symbol); });
      first_out[n] = static_cast<std::uint32_t>(arcs_.size());
      for (auto arc = from; arc != to; ++arc) {
        if (arc == from || *arc != *(arc - 1)) arcs_.push_back(*arc);
      }
    }
    first_out[node_count_] = static_cast<std::uint32_t>(arcs_.size());
    std::vector<std::uint32_t>& indegree = indegree_;
    indegree.assign(node_count_, 0);
    for (const Arc& arc : arcs_) ++indegree[arc.dst];
    // Every node lies on a path from the start to the end, so the end is
    // the last node without unplaced predecessors.
    std::vector<std::uint64_t>& place = place_;
    place.assign(node_count_, 0);
    std::vector<std::uint32_t>& ready = ready_;
    ready.assign(1, kStart);
    std::uint64_t placed = 0;
    for (std::size_t i = 0; i < ready.size(); ++i) {
      const std::uint32_t node = ready[i];
      place[node] = placed++;
      for (std::uint32_t a = first_out[node]; a < first_out[node + 1]; ++a) {
        if (--indegree[arcs_[a].dst] == 0) ready.push_back(static_cast<std::uint32_t>(arcs_[a].dst));
      }
    }
    for (Arc& arc : arcs_) {
      arc.src = place[arc.src];
      arc.dst = place[arc.dst];
    }
    builder.add_graph(arcs_, placed);
  }

  struct UnitSlot {
    const DictionaryReadingSegment* segment = nullptr;
    std::uint32_t index = 0;
  };

  SharedPathReading how_;
  std::vector<LinkSet> sets_;
  std::vector<SegmentEdge> edges_;
  std::vector<Step> steps_;
  std::vector<Variant> variants_;
  std::vector<std::uint32_t> symbols_;
  std::vector<DictionaryPathLink> link_pool_;
  SequenceTable set_ids_;
  // The units of each segment read so far.
  std::vector<UnitSlot> unit_slots_;
  std::vector<SegmentUnits> segment_units_;
  std::vector<Unit> unit_pool_;
  std::vector<std::uint32_t> key_;
  // expand's grouping of a set's links by segment, and read_segment's
  // buffers.
  std::vector<const DictionaryReadingSegment*> group_segments_;
  std::vector<std::uint32_t> link_groups_;
  std::vector<std::uint32_t> group_offsets_;
  std::vector<std::uint32_t> group_next_;
  std::vector<DictionaryPathLink> group_tails_;
  std::vector<DictionaryPathLink> tails_;
  std::vector<DictionaryPathLink> joined_;
  std::vector<DictionaryPathLink> split_tails_;
  std::vector<std::uint32_t> firsts_;
  std::vector<std::uint32_t> split_of_;
  std::vector<Unit> own_;
  std::vector<Unit> window_;
  std::vector<std::uint32_t> order_;
  // Links handed to set_for over all calls; past the budget the lattice is
  // spent.
  std::uint64_t budget_;
  std::uint64_t grouped_links_ = 0;
  bool spent_ = false;
  std::optional<std::uint64_t> last_position_;
  // The sets the last add_root reached, and the marks of that walk.
  std::vector<std::uint32_t> reached_;
  std::vector<std::uint32_t> stamp_;
  std::uint32_t round_ = 0;
  // emit's entry nodes per set and last vowel.
  std::vector<Entry> entries_;
  std::vector<Arc> arcs_;
  std::uint32_t node_count_ = 0;
  // renumber_into's buffers.
  std::vector<Arc> sorted_arcs_;
  std::vector<std::uint32_t> first_out_;
  std::vector<std::uint32_t> next_slot_;
  std::vector<std::uint32_t> indegree_;
  std::vector<std::uint64_t> place_;
  std::vector<std::uint32_t> ready_;
};

// The paths' strings into `builder` through `lattice`, or none.
std::optional<bool> add_through(SharedPathLattice& lattice, RomajiLatticeBuilder& builder,
                                std::span<const DictionaryPathLink> heads, bool& spent) {
  const SharedPathLattice::Added added = lattice.add_root(heads);
  spent = added.outcome == SharedPathLattice::Outcome::Spent;
  if (added.outcome != SharedPathLattice::Outcome::Root) return std::nullopt;
  if (!lattice.any_string(added.root)) return false;
  lattice.emit(added.root, builder);
  return true;
}

// The paths of one text grouped on their own, through this thread's
// lattice, whose buffers are kept from one text to the next unless they grew
// too large: those are released as soon as the text is read.
std::optional<bool> add_heads_by_shared_segments(RomajiLatticeBuilder& builder,
                                                 std::span<const DictionaryPathLink> heads,
                                                 SharedPathReading how, std::uint64_t budget) {
  if (heads.empty()) return false;
  thread_local SharedPathLattice kept(how, budget);
  // (An interrupted grouping leaves them as they grew.)
  if (kept.oversized()) kept = SharedPathLattice(how, budget);
  kept.reset(how, budget);
  bool spent = false;
  const std::optional<bool> added = add_through(kept, builder, heads, spent);
  if (kept.oversized()) kept = SharedPathLattice(how, budget);
  return added;
}

std::vector<DictionaryPathLink> heads_of(const KeptPaths& kept) {
  std::vector<DictionaryPathLink> heads(kept.size());
  for (std::size_t i = 0; i < heads.size(); ++i) heads[i] = kept.head(i);
  return heads;
}

}  // namespace

std::optional<bool> add_paths_by_shared_segments(RomajiLatticeBuilder& builder,
                                                 std::span<const DictionaryReadingPath> paths, SharedPathReading how,
                                                 std::uint64_t budget) {
  std::vector<DictionaryPathLink> heads(paths.size());
  for (std::size_t i = 0; i < heads.size(); ++i) heads[i] = paths[i].head();
  return add_heads_by_shared_segments(builder, heads, how, budget);
}

std::optional<bool> add_paths_by_shared_segments(RomajiLatticeBuilder& builder, const KeptPaths& paths,
                                                 SharedPathReading how, std::uint64_t budget) {
  return add_heads_by_shared_segments(builder, heads_of(paths), how, budget);
}

struct SharedSegmentReader::Kept {
  Kept(SharedPathReading how, std::uint64_t budget) : lattice(how, budget) {}
  SharedPathLattice lattice;
  // The paths whose links the lattice points into.
  std::vector<KeptPaths> paths;
};

SharedSegmentReader::SharedSegmentReader(SharedPathReading how, std::uint64_t budget)
    : how_(how), budget_(budget), kept_(std::make_unique<Kept>(how, budget)) {}
SharedSegmentReader::~SharedSegmentReader() = default;

std::optional<bool> SharedSegmentReader::add_paths(RomajiLatticeBuilder& builder, const KeptPaths& paths) {
  if (paths.empty()) return false;
  heads_.resize(paths.size());
  for (std::size_t i = 0; i < heads_.size(); ++i) heads_[i] = paths.head(i);
  const std::span<const DictionaryPathLink> heads = heads_;
  if (kept_) {
    kept_->paths.push_back(paths);
    bool spent = false;
    const std::optional<bool> added = add_through(kept_->lattice, builder, heads, spent);
    if (!spent) return added;
    // Past the budget of all calls together: each call on its own from now.
    kept_.reset();
  }
  return add_heads_by_shared_segments(builder, heads, how_, budget_);
}

}  // namespace orvel::ja
