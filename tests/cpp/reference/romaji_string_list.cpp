/*
 * Collects the romaji strings of a Japanese text in a sorted set and returns them in byte order. A
 * text that reads as typed romaji and has no ASCII letters or digits returns its typed strings
 * unchanged. A typed-romaji text that has them also adds the exact dictionary readings of the
 * whole text and, when should_try_hybrid_for_direct_ascii agrees, every segmentation with direct
 * stretches. Any other text tries segmentations without direct stretches, then with them.
 */
#include "reference/romaji_string_list.hpp"

#include <algorithm>
#include <set>
#include <span>
#include <utility>

#include "ja/query.hpp"
#include "ja/romaji_expansion.hpp"
#include "ja/romaji_lattice_fronts.hpp"
#include "ja/segmentation.hpp"

namespace orvel::ja {

namespace {

// These two kinds make one path unreadable as romaji without failing the whole search. add_path
// drops such a path, and every other error is passed on.
bool is_skippable(const JaLatticeError& error) {
  return error.kind == JaLatticeError::Kind::UnsupportedCharacter ||
         error.kind == JaLatticeError::Kind::MissingRomajiVariant;
}

// Adds the strings of one path (romaji_paths_from_segmented_readings of that
// path alone); a skippable error adds nothing.
std::expected<void, JaLatticeError> add_path(std::set<std::string>& strings, const DictionaryReadingPath& path) {
  auto more = romaji_paths_from_segmented_readings(std::span(&path, 1));
  if (!more) {
    if (is_skippable(more.error())) return {};
    return std::unexpected(std::move(more.error()));
  }
  for (std::string& s : *more) strings.insert(std::move(s));
  return {};
}

// Adds the strings of every segmentation of the text, in order.
std::expected<void, JaLatticeError> add_segmentations(std::set<std::string>& strings, std::string_view text,
                                                      const UnidicReadingIndex& index,
                                                      const DictionaryOptions& options, bool include_direct) {
  // include_direct is passed on to kept_reading_paths. Only the message of its error is kept,
  // wrapped as a Dictionary error.
  auto paths = kept_reading_paths(index, text, options, include_direct);
  if (!paths) return std::unexpected(JaLatticeError::dictionary(paths.error().message()));
  for (std::size_t i = 0; i < paths->size(); ++i) {
    if (auto ok = add_path(strings, paths->path(i)); !ok) return ok;
  }
  return {};
}

std::vector<std::string> in_byte_order(const std::set<std::string>& strings) {
  return {strings.begin(), strings.end()};
}

}  // namespace

std::expected<std::vector<std::string>, JaLatticeError> unidic_or_direct_romaji_paths(
    std::string_view text, const UnidicReadingIndex& index, const DictionaryOptions& options) {
  if (auto ok = validate_dictionary_options(options); !ok) return std::unexpected(std::move(ok.error()));

  auto typed = romaji_paths_with_limits(text, kQueryRomajiLimits);
  if (typed && !has_ascii_alphanumeric(text)) return std::move(*typed);

  std::set<std::string> strings;
  if (typed) {
    strings.insert(typed->begin(), typed->end());
    auto found = index.try_readings(text);
    if (!found) return std::unexpected(JaLatticeError::dictionary(found.error().message()));
    if (*found) {
      const UnidicReadings& readings = **found;
      // When max_readings_per_segment is set, only that many readings are used. Each one becomes a
      // single-segment path that covers the whole text.
      std::size_t used = readings.size();
      if (options.max_readings_per_segment) {
        used = static_cast<std::size_t>(std::min<std::uint64_t>(used, *options.max_readings_per_segment));
      }
      for (std::size_t r = 0; r < used; ++r) {
        const DictionaryReadingPath exact({DictionaryReadingSegment{std::string(text), readings[r], false}});
        if (auto ok = add_path(strings, exact); !ok) return std::unexpected(std::move(ok.error()));
      }
    }
    auto hybrid = should_try_hybrid_for_direct_ascii(text, index);
    if (!hybrid) return std::unexpected(std::move(hybrid.error()));
    if (*hybrid) {
      if (auto ok = add_segmentations(strings, text, index, options, true); !ok) {
        return std::unexpected(std::move(ok.error()));
      }
    }
    return in_byte_order(strings);
  }
  // The first pass that yields any string wins. The pass with direct stretches runs only when the
  // dictionary-only pass yields nothing.
  for (const bool include_direct : {false, true}) {
    strings.clear();
    if (auto ok = add_segmentations(strings, text, index, options, include_direct); !ok) {
      return std::unexpected(std::move(ok.error()));
    }
    if (!strings.empty()) return in_byte_order(strings);
  }
  // Reached only when typed romaji failed and neither pass gave a string, so the typed-romaji
  // error is what the caller gets.
  return typed;
}

}  // namespace orvel::ja
