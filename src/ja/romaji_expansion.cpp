/*
 * Expands a reading's romaji steps into every string they allow, or checks whether that expansion
 * would stay within a limit on the number of strings and on their total characters. expand_steps
 * walks the steps in order and builds one list of partial strings per step. It is instantiated
 * with texts for romaji_paths_from_units and without them for check_romaji_expansion, so both
 * report the same limit errors. romaji_expansion_fits reaches a verdict without listing strings:
 * it keeps only per-last-vowel counts and character sums, because a long-vowel step reads nothing
 * of a path but its last vowel.
 */
#include "ja/romaji_expansion.hpp"

#include <algorithm>
#include <array>
#include <limits>

#include "ja/romaji_steps.hpp"
#include "ja/romaji_table.hpp"
#include "text/unicode.hpp"
#include "text/utf8.hpp"

namespace orvel::ja {

namespace {

// Result of any overflowing sum or product; clamping instead of wrapping keeps an oversized count
// from looking small to the limit checks.
constexpr std::uint64_t kSaturated = std::numeric_limits<std::uint64_t>::max();

// Example: saturating_add(kSaturated - 1, 5) gives kSaturated rather than wrapping round to 3.
std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) { return b > kSaturated - a ? kSaturated : a + b; }

// A partial string of the expansion; only its length and last vowel when
// the texts are not wanted (the limits never read the text).
template <bool kTexts>
struct Partial {
  std::string text;
  // Counted in Unicode scalars, not bytes, so the character limits count characters.
  std::uint64_t chars = 0;
  LastVowel vowel = LastVowel::None;  // last_vowel(text), kept up to date
};
template <>
struct Partial<false> {
  std::uint64_t chars = 0;
  LastVowel vowel = LastVowel::None;
};

// Builds one stage's list while counting its characters against the limit.
template <bool kTexts>
class Stage {
 public:
  // `reserve` only pre-sizes the list; the limit check in append does not depend on it.
  Stage(std::uint64_t max_symbols, std::size_t reserve) : max_symbols_(max_symbols) { list_.reserve(reserve); }

  // Appends path + alternative, whose last vowel is `own` (None when it has
  // none); the path's own text is taken over when this is its last
  // alternative, so single-variant steps do not copy it.
  std::expected<void, JaLatticeError> append(Partial<kTexts>& path, std::string_view alternative,
                                             std::uint64_t alternative_chars, LastVowel own, bool last_use) {
    // total_ is the characters of every string listed in this stage so far, so the check fails as
    // soon as the running sum passes the limit. Example: three paths of 4 characters, each
    // extended by a 2-character alternative, add 6 each; with max_symbols 15 the third append
    // fails at 18.
    total_ = saturating_add(total_, saturating_add(path.chars, alternative_chars));
    if (total_ > max_symbols_) {
      return std::unexpected(
          JaLatticeError::expansion_limit(ExpansionLimitKind::ExpandedSymbols, total_, max_symbols_));
    }
    Partial<kTexts> next;
    // Needs no saturation: this sum is one term of total_, which has just passed the limit.
    next.chars = path.chars + alternative_chars;
    // An alternative without a vowel keeps the path's last vowel.
    next.vowel = own != LastVowel::None ? own : path.vowel;
    if constexpr (kTexts) {
      // Copying for every alternative but the last, and moving only for the last, leaves the
      // source path intact until its final use.
      next.text = last_use ? std::move(path.text) : path.text;
      next.text += alternative;
    }
    list_.push_back(std::move(next));
    return {};
  }
  std::size_t size() const { return list_.size(); }
  std::vector<Partial<kTexts>> take() { return std::move(list_); }

 private:
  std::uint64_t max_symbols_;
  std::uint64_t total_ = 0;
  std::vector<Partial<kTexts>> list_;
};

// Every choice of one alternative per step, as romaji_paths_from_units
// lists them, with the same errors.
template <bool kTexts>
std::expected<std::vector<Partial<kTexts>>, JaLatticeError> expand_steps(std::span<const RomajiStep> steps,
                                                                         std::uint64_t max_paths,
                                                                         std::uint64_t max_symbols) {
  std::vector<Partial<kTexts>> paths(1);
  for (const RomajiStep& step : steps) {
    if (step.kind == RomajiStep::Kind::Variants) {
      const std::uint64_t p = paths.size();
      const std::uint64_t m = step.variants.size();
      // The stage size is known before any string is built, so an oversized step fails before
      // copying text; a step with no variants gives product 0 and an empty list.
      const std::uint64_t product = m != 0 && p > kSaturated / m ? kSaturated : p * m;
      if (product > max_paths) {
        return std::unexpected(JaLatticeError::expansion_limit(ExpansionLimitKind::ExpandedPaths, product, max_paths));
      }
      std::vector<std::uint64_t> variant_chars;
      std::vector<LastVowel> variant_vowels;
      variant_chars.reserve(step.variants.size());
      variant_vowels.reserve(step.variants.size());
      // Length and vowel are worked out once per variant rather than once per path.
      for (const std::string& v : step.variants) {
        variant_chars.push_back(text::count_scalars(v));
        variant_vowels.push_back(last_vowel(v));
      }
      // The reservation is capped at 65536 entries, so a large but allowed product does not
      // reserve all of its memory up front.
      Stage<kTexts> stage(max_symbols, static_cast<std::size_t>(std::min<std::uint64_t>(product, 1u << 16)));
      for (Partial<kTexts>& path : paths) {
        for (std::size_t k = 0; k < step.variants.size(); ++k) {
          const bool last_use = k + 1 == step.variants.size();
          if (auto ok = stage.append(path, step.variants[k], variant_chars[k], variant_vowels[k], last_use); !ok) {
            return std::unexpected(std::move(ok.error()));
          }
        }
      }
      paths = stage.take();
    } else {
      // A long-vowel step has as many alternatives as each path's vowel allows, so its size is not
      // known ahead and is checked during the loop.
      Stage<kTexts> stage(max_symbols, paths.size());
      for (Partial<kTexts>& path : paths) {
        const auto alternatives = long_vowel_alternatives(path.vowel);
        for (std::size_t k = 0; k < alternatives.size(); ++k) {
          // Checked before each append, so the step fails exactly when it would hold max_paths + 1
          // strings, and that count is reported.
          if (stage.size() >= max_paths) {
            return std::unexpected(JaLatticeError::expansion_limit(ExpansionLimitKind::ExpandedPaths,
                                                                   saturating_add(stage.size(), 1), max_paths));
          }
          const bool last_use = k + 1 == alternatives.size();
          // Each long-vowel alternative counts as one character, and its own last vowel (or None,
          // keeping the path's) comes from last_vowel.
          if (auto ok = stage.append(path, alternatives[k], 1, last_vowel(alternatives[k]), last_use); !ok) {
            return std::unexpected(std::move(ok.error()));
          }
        }
      }
      paths = stage.take();
    }
  }
  return paths;
}

}  // namespace

// Errors from building the steps are returned before any expansion; the strings come out in the
// order expand_steps lists them, moved out of each Partial.
std::expected<std::vector<std::string>, JaLatticeError> romaji_paths_from_units(std::span<const Unit> units,
                                                                                std::uint64_t max_paths,
                                                                                std::uint64_t max_symbols) {
  auto steps = romaji_steps_from_units(units);
  if (!steps) return std::unexpected(std::move(steps.error()));
  auto paths = expand_steps<true>(*steps, max_paths, max_symbols);
  if (!paths) return std::unexpected(std::move(paths.error()));
  std::vector<std::string> result;
  result.reserve(paths->size());
  for (Partial<true>& path : *paths) result.push_back(std::move(path.text));
  return result;
}

std::expected<void, JaLatticeError> check_romaji_expansion(std::span<const RomajiStep> steps, std::uint64_t max_paths,
                                                           std::uint64_t max_symbols) {
  auto paths = expand_steps<false>(steps, max_paths, max_symbols);
  if (!paths) return std::unexpected(std::move(paths.error()));
  return {};
}

bool romaji_expansion_fits(std::span<const RomajiStep> steps, std::uint64_t max_paths, std::uint64_t max_symbols) {
  // Per last vowel: how many partial strings end in it and their characters
  // in all. Once a count passes its limit the answer is known, so nothing
  // below can overflow (counts stay <= max_paths, characters <= max_symbols
  // before each step).
  constexpr std::size_t kVowels = 6;
  std::array<std::uint64_t, kVowels> count{};
  std::array<std::uint64_t, kVowels> chars{};
  // The expansion starts from the single empty string, which has no last vowel and no characters.
  count[static_cast<std::size_t>(LastVowel::None)] = 1;
  // Per variant of the step at hand: its characters and its own last vowel
  // (None when it has none, leaving the one before it).
  std::vector<std::pair<std::uint64_t, LastVowel>> variant_shape;
  for (const RomajiStep& step : steps) {
    std::array<std::uint64_t, kVowels> next_count{};
    std::array<std::uint64_t, kVowels> next_chars{};
    std::uint64_t paths = 0;
    std::uint64_t symbols = 0;
    // Extends every string ending in `from` by one alternative. c is their characters afterwards:
    // for example, 2 strings with 6 characters in all and a 2-character alternative give 6 + 2*2 =
    // 10. They move to the alternative's own vowel bucket or stay in `from`'s. max(…, 1) avoids
    // dividing by zero for an empty alternative.
    auto add = [&](std::size_t from, LastVowel own, std::uint64_t alternative_chars) {
      const auto to = own != LastVowel::None ? static_cast<std::size_t>(own) : from;
      const std::uint64_t c = saturating_add(chars[from], count[from] > kSaturated / std::max<std::uint64_t>(alternative_chars, 1)
                                                              ? kSaturated
                                                              : count[from] * alternative_chars);
      next_count[to] = saturating_add(next_count[to], count[from]);
      next_chars[to] = saturating_add(next_chars[to], c);
      paths = saturating_add(paths, count[from]);
      symbols = saturating_add(symbols, c);
    };
    if (step.kind == RomajiStep::Kind::Variants) {
      std::uint64_t total = 0;
      for (const std::uint64_t c : count) total = saturating_add(total, c);
      const std::uint64_t m = step.variants.size();
      // As in expand_steps, the new count is the old total times the variant count whatever the
      // vowels, so it is checked before the step.
      const std::uint64_t product = m != 0 && total > kSaturated / m ? kSaturated : total * m;
      if (product > max_paths) return false;
      variant_shape.clear();
      for (const std::string& v : step.variants) variant_shape.emplace_back(text::count_scalars(v), last_vowel(v));
      for (std::size_t v = 0; v < kVowels; ++v) {
        if (count[v] == 0) continue;
        for (const auto& [length, own] : variant_shape) add(v, own, length);
      }
    } else {
      for (std::size_t v = 0; v < kVowels; ++v) {
        if (count[v] == 0) continue;
        for (std::string_view alternative : long_vowel_alternatives(static_cast<LastVowel>(v))) {
          add(v, last_vowel(alternative), 1);
        }
      }
      // Long-vowel alternatives vary by vowel, so the count is known only after summing; this
      // matches expand_steps failing once its list passes max_paths.
      if (paths > max_paths) return false;
    }
    // symbols is the characters of the whole next list, the same sum Stage accumulates, so both
    // approaches fail at the same step.
    if (symbols > max_symbols) return false;
    count = next_count;
    chars = next_chars;
  }
  return true;
}

std::expected<std::vector<std::string>, JaLatticeError> romaji_paths_with_limits(std::string_view text,
                                                                                 const RomajiExpansionLimits& limits) {
  // Input length is checked in scalars before segmenting, so an oversized text is never segmented.
  const std::uint64_t chars = text::count_scalars(text);
  if (chars > limits.max_input_chars) {
    return std::unexpected(
        JaLatticeError::expansion_limit(ExpansionLimitKind::InputCharacters, chars, limits.max_input_chars));
  }
  auto units = segment(text, RomajiSegmentMode::Direct);
  if (!units) return std::unexpected(std::move(units.error()));
  return romaji_paths_from_units(*units, limits.max_paths, limits.max_symbols);
}

bool can_build_direct_romaji_path(std::string_view text) {
  auto units = segment(text, RomajiSegmentMode::Direct);
  // True only when segmentation succeeds and validate_romaji_units accepts every unit; the error
  // itself is dropped.
  return units && validate_romaji_units(*units).has_value();
}

bool is_directly_readable_char(char32_t c) {
  // ASCII, white space and direct punctuation are readable without a table lookup.
  if (c < 0x80 || text::is_white_space(c) || is_direct_punctuation(c)) return true;
  // Katakana is folded first, so a character is readable when its folded form is a kana unit
  // character with a row in RomajiVariantTable, looked up by its UTF-8 text.
  const char32_t folded = fold_katakana(c);
  if (!is_kana_unit_char(folded)) return false;
  std::string kana;
  text::append_utf8(kana, folded);
  return RomajiVariantTable::has_row(kana);
}

}  // namespace orvel::ja
