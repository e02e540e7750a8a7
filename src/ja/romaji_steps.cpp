/*
 * Turns a span of units into romaji steps for for_each_romaji_step, whose sink receives each step
 * as views. Kana take their alternatives from the romaji variant table, and other units stand for
 * their own text. An ASCII consonant letter before a small ya, yu or yo forms one step, and a
 * small tsu also offers the first character of each variant of the unit after it.
 * romaji_steps_from_units copies the streamed steps into owned RomajiStep values.
 */
#include "ja/romaji_steps.hpp"

#include <algorithm>
#include <array>

#include "common/fatal_error.hpp"
#include "ja/romaji_table.hpp"
#include "text/utf8.hpp"

namespace orvel::ja {

namespace {

constexpr std::string_view kSmallTsu = "っ";

// Each list ends in "-", so the mark can always stay as typed; kAfterNone is the only choice when
// no vowel came before.
constexpr std::string_view kAfterNone[] = {"-"};
constexpr std::string_view kAfterA[] = {"a", "-"};
constexpr std::string_view kAfterI[] = {"i", "-"};
constexpr std::string_view kAfterU[] = {"u", "-"};
constexpr std::string_view kAfterE[] = {"e", "i", "-"};
constexpr std::string_view kAfterO[] = {"o", "u", "-"};

bool is_ascii_consonant_letter(const Unit& unit) {
  if (unit.kind != Unit::Kind::Ascii) return false;
  const char c = unit.text[0];
  const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  if (!letter) return false;
  // Lowercasing first keeps uppercase vowels out too; "y" and "n" count as consonants here.
  const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  return lower != 'a' && lower != 'e' && lower != 'i' && lower != 'o' && lower != 'u';
}

// The "ya", "yu" or "yo" that a small ya, yu or yo unit spells after a
// consonant letter, or empty for any other unit.
std::string_view small_y_kana_tail(const Unit& unit) {
  if (unit.kind != Unit::Kind::Kana) return {};
  if (unit.text == "ゃ") return "ya";
  if (unit.text == "ゅ") return "yu";
  if (unit.text == "ょ") return "yo";
  return {};
}

}  // namespace

namespace detail {

std::optional<std::span<const std::string_view>> unit_variant_views(const Unit& unit) {
  // A non-kana unit gives an empty span, not none, so callers must supply its text themselves, as
  // sokuon_variants does.
  if (unit.kind != Unit::Kind::Kana) return std::span<const std::string_view>();
  const RomajiRow* row = RomajiVariantTable::find(unit.text);
  if (row == nullptr) return std::nullopt;
  return row->variants;
}

// A consonant letter typed before a small ya, yu or yo: the letter with "ya"
// first, then the letter with each romanisation of the small kana.
void ascii_small_kana_variants(const Unit& letter, const Unit& small, StepVariants& out) {
  const RomajiRow* row = RomajiVariantTable::find(small.text);
  // combines_with_next checks only the kana's text, so each of the three small kana must have a
  // table row.
  if (row == nullptr) {
    fail_fatal("can_combine_ascii_small_kana requires a supported small kana", small.text);
  }
  // The list is empty here, so plain push suffices; for "k" before "ゃ" it starts with "kya", and
  // joined row variants equal to it are skipped.
  out.push(out.joined(letter.text, small_y_kana_tail(small)));
  for (std::string_view variant : row->variants) out.push_distinct(out.joined(letter.text, variant));
}

// The small tsu: its own romanisations, then the first character of each
// variant of the next unit, unless that is a vowel, "n" or "-".
std::expected<void, JaLatticeError> sokuon_variants(std::span<const Unit> units, std::size_t i, StepVariants& out) {
  const RomajiRow* row = RomajiVariantTable::find(kSmallTsu);
  if (row == nullptr) fail_fatal("small tsu must have explicit variants", kSmallTsu);
  // Pushed without a duplicate check, since the list starts empty.
  for (std::string_view variant : row->variants) out.push(variant);
  // A small tsu at the end of the units keeps only its own romanisations.
  if (i + 1 < units.size()) {
    const Unit& next = units[i + 1];
    const auto next_row = unit_variant_views(next);
    if (!next_row) return std::unexpected(JaLatticeError::missing_romaji_variant(next.text));
    const std::string_view own = next.text;
    const std::span<const std::string_view> next_variants =
        next.kind == Unit::Kind::Kana ? *next_row : std::span<const std::string_view>(&own, 1);
    for (const std::string_view variant : next_variants) {
      if (variant.empty()) continue;
      // The first UTF-8 character, not the first byte, so a multibyte variant contributes its
      // whole character.
      const std::string_view first =
          variant.substr(0, text::utf8_sequence_length(static_cast<unsigned char>(variant[0])));
      // For "ka" this keeps "k"; a leading vowel, "n" or "-" adds nothing.
      if (first.size() == 1 && std::string_view("aeinou-").find(first[0]) != std::string_view::npos) continue;
      out.push_distinct(first);
    }
  }
  return {};
}

}  // namespace detail

bool combines_with_next(const Unit& unit, const Unit& next) {
  return is_ascii_consonant_letter(unit) && !small_y_kana_tail(next).empty();
}

LastVowel last_vowel(std::string_view romaji) {
  // Scans backwards so the first vowel found is the last one; for "kyou" that is U.
  for (std::size_t k = romaji.size(); k-- > 0;) {
    // The unsigned cast keeps bytes of multibyte characters at 0x80 and above, so they never match
    // a vowel.
    const LastVowel v = vowel_of(static_cast<unsigned char>(romaji[k]));
    if (v != LastVowel::None) return v;
  }
  return LastVowel::None;
}

LastVowel last_vowel_after(LastVowel before, std::string_view romaji) {
  const LastVowel v = last_vowel(romaji);
  // A string without a vowel keeps the earlier one: A before "n" stays A.
  return v == LastVowel::None ? before : v;
}

std::span<const std::string_view> long_vowel_alternatives(LastVowel vowel) {
  switch (vowel) {
    case LastVowel::None: return kAfterNone;
    case LastVowel::A: return kAfterA;
    case LastVowel::I: return kAfterI;
    case LastVowel::U: return kAfterU;
    case LastVowel::E: return kAfterE;
    case LastVowel::O: return kAfterO;
  }
  // Reached only for a value outside the enumerators.
  return kAfterNone;
}

std::expected<void, JaLatticeError> validate_romaji_units(std::span<const Unit> units) {
  for (const Unit& unit : units) {
    if (unit.kind == Unit::Kind::Kana && !RomajiVariantTable::has_row(unit.text)) {
      return std::unexpected(JaLatticeError::missing_romaji_variant(unit.text));
    }
  }
  return {};
}

std::expected<std::vector<std::string>, JaLatticeError> variants_for_unit(const Unit& unit) {
  // Only kana units are looked up; any other unit is a one-element list of its text.
  if (unit.kind != Unit::Kind::Kana) return std::vector<std::string>{unit.text};
  const RomajiRow* row = RomajiVariantTable::find(unit.text);
  if (row == nullptr) return std::unexpected(JaLatticeError::missing_romaji_variant(unit.text));
  // The row is copied as it is, with no duplicate removal, unlike the steps built by
  // for_each_romaji_step.
  return std::vector<std::string>(row->variants.begin(), row->variants.end());
}

std::expected<std::vector<RomajiStep>, JaLatticeError> romaji_steps_from_units(std::span<const Unit> units) {
  // Copies each step's views into owned strings during the call, since the views are valid only
  // then.
  struct Collect {
    std::vector<RomajiStep>& steps;
    void long_vowel() { steps.push_back(RomajiStep{RomajiStep::Kind::LongVowel, {}}); }
    void variants(std::span<const std::string_view> list) {
      RomajiStep step;
      step.variants.assign(list.begin(), list.end());
      steps.push_back(std::move(step));
    }
  };
  std::vector<RomajiStep> steps;
  // A step consumes at least one unit, so there are never more steps than units.
  steps.reserve(units.size());
  if (auto ok = for_each_romaji_step(units, Collect{steps}); !ok) return std::unexpected(std::move(ok.error()));
  return steps;
}

}  // namespace orvel::ja
