#pragma once
// From units to romaji steps: one step per unit (or per consonant letter with
// a following small ya, yu or yo), each a list of alternatives, with the
// small tsu doubling the next consonant and the long-vowel mark repeating the
// vowel before it.
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ja/ja_lattice_error.hpp"
#include "ja/romaji_segment.hpp"

namespace orvel::ja {

// The last vowel of a romaji string built so far; the order is the sort order.
enum class LastVowel : std::uint8_t { None = 0, A = 1, I = 2, U = 3, E = 4, O = 5 };

// The vowel that the lowercase ASCII letter `c` is; None for any other
// character (uppercase vowels, "n" and "-" included).
constexpr LastVowel vowel_of(char32_t c) {
  switch (c) {
    case U'a': return LastVowel::A;
    case U'i': return LastVowel::I;
    case U'u': return LastVowel::U;
    case U'e': return LastVowel::E;
    case U'o': return LastVowel::O;
    default: return LastVowel::None;
  }
}

// The last lowercase vowel of `romaji` scanning from its end; None if none.
LastVowel last_vowel(std::string_view romaji);
// `before` updated by every vowel of `romaji` in order.
LastVowel last_vowel_after(LastVowel before, std::string_view romaji);

// The alternatives of the long-vowel mark after a string ending in `vowel`:
// None "-"; A "a","-"; I "i","-"; U "u","-"; E "e","i","-"; O "o","u","-".
std::span<const std::string_view> long_vowel_alternatives(LastVowel vowel);

struct RomajiStep {
  enum class Kind : std::uint8_t {
    Variants,   // exactly one of `variants` is chosen
    LongVowel,  // the mark "ー": alternatives from the last vowel before it
  };
  Kind kind = Kind::Variants;
  // Non-empty and distinct for Variants; empty for LongVowel.
  std::vector<std::string> variants;

  friend bool operator==(const RomajiStep&, const RomajiStep&) = default;
};

// MissingRomajiVariant for the first kana unit, in order, without a row.
std::expected<void, JaLatticeError> validate_romaji_units(std::span<const Unit> units);

// The unit's character for an ASCII or punctuation unit; a copy of its row
// for a kana unit, or MissingRomajiVariant.
std::expected<std::vector<std::string>, JaLatticeError> variants_for_unit(const Unit& unit);

// Whether `unit` and `next` form one step: a consonant letter typed before a
// small ya, yu or yo.
bool combines_with_next(const Unit& unit, const Unit& next);

// The steps of the units. Errors: MissingRomajiVariant.
std::expected<std::vector<RomajiStep>, JaLatticeError> romaji_steps_from_units(std::span<const Unit> units);

// The steps of romaji_steps_from_units handed to `sink` one at a time
// without building them: sink.long_vowel() for the mark, and
// sink.variants(list) with the distinct variants of a Variants step in
// order (the views are valid during the call only). Stops at the same error.
// Costs O(units) and no allocation.
template <class Sink>
std::expected<void, JaLatticeError> for_each_romaji_step(std::span<const Unit> units, Sink&& sink);

namespace detail {

// The variants of one step while it is made: at most six (a small tsu's own
// three and three first letters of the unit after it), each a view of the
// table, of a unit's text or of the list's own storage.
class StepVariants {
 public:
  std::span<const std::string_view> list() const { return {items_.data(), size_}; }
  void push(std::string_view v) { items_[size_++] = v; }
  void push_distinct(std::string_view v) {
    for (std::size_t k = 0; k < size_; ++k) {
      if (items_[k] == v) return;
    }
    push(v);
  }
  // `a` then `b`, kept in the list's own storage (a letter and a small kana
  // romanisation: at most four bytes).
  std::string_view joined(std::string_view a, std::string_view b) {
    char* at = storage_[stored_++].data();
    std::copy(a.begin(), a.end(), at);
    std::copy(b.begin(), b.end(), at + a.size());
    return {at, a.size() + b.size()};
  }

 private:
  std::array<std::string_view, 8> items_;
  std::size_t size_ = 0;
  std::array<std::array<char, 8>, 4> storage_;
  std::size_t stored_ = 0;
};

// The variants of a unit as views (its row's, or its own text), or none for
// a kana without a row.
std::optional<std::span<const std::string_view>> unit_variant_views(const Unit& unit);
// The consonant step of an ASCII letter before a small ya, yu or yo.
void ascii_small_kana_variants(const Unit& letter, const Unit& small, StepVariants& out);
// The small tsu's step before units[i + 1] (if any); MissingRomajiVariant
// from that unit.
std::expected<void, JaLatticeError> sokuon_variants(std::span<const Unit> units, std::size_t i, StepVariants& out);

}  // namespace detail

template <class Sink>
std::expected<void, JaLatticeError> for_each_romaji_step(std::span<const Unit> units, Sink&& sink) {
  const std::size_t n = units.size();
  std::size_t i = 0;
  while (i < n) {
    const Unit& unit = units[i];
    if (unit.is_kana("ー")) {
      sink.long_vowel();
      i += 1;
      continue;
    }
    detail::StepVariants variants;
    if (i + 1 < n && combines_with_next(unit, units[i + 1])) {
      detail::ascii_small_kana_variants(unit, units[i + 1], variants);
      sink.variants(variants.list());
      i += 2;
      continue;
    }
    if (unit.is_kana("っ")) {
      if (auto ok = detail::sokuon_variants(units, i, variants); !ok) return ok;
      sink.variants(variants.list());
      i += 1;
      continue;
    }
    if (unit.kind != Unit::Kind::Kana) {
      variants.push(unit.text);
    } else {
      const auto row = detail::unit_variant_views(unit);
      if (!row) return std::unexpected(JaLatticeError::missing_romaji_variant(unit.text));
      for (const std::string_view v : *row) variants.push_distinct(v);
    }
    sink.variants(variants.list());
    i += 1;
  }
  return {};
}

}  // namespace orvel::ja
