/*
 * Turns Japanese text or its dictionary readings into romaji lattices, or into expanded romaji
 * strings. Readings are split into units and fed to a RomajiLatticeBuilder; the built lattice is
 * then shrunk by the reading-lattice reduction. Dictionary paths can instead be expanded into
 * whole strings, checked against the query romaji limits as they accumulate.
 * UnidicReadingIndex::romaji_lattice tries the shared-segment builder first and falls back to one
 * whole reading per path. An empty result comes back as an empty optional, not as an error.
 */
#include "ja/romaji_lattice_fronts.hpp"

#include <limits>

#include "ja/romaji_expansion.hpp"
#include "ja/romaji_lattice_reduction.hpp"
#include "ja/romaji_table.hpp"
#include "ja/shared_path_lattice.hpp"
#include "ja/unidic_reading_index.hpp"
#include "text/utf8.hpp"

namespace orvel::ja {

namespace {

// These two kinds only drop the one reading that raised them; any other error aborts the whole
// build.
bool is_skippable_reading_error(const JaLatticeError& error) {
  return error.kind == JaLatticeError::Kind::UnsupportedCharacter ||
         error.kind == JaLatticeError::Kind::MissingRomajiVariant;
}

std::expected<std::optional<Lattice>, JaLatticeError> finish(RomajiLatticeBuilder builder) {
  // A builder that received no units yields no lattice rather than an error.
  if (builder.empty()) return std::optional<Lattice>();
  auto lattice = std::move(builder).into_lattice();
  if (!lattice) return std::unexpected(std::move(lattice.error()));
  return std::optional<Lattice>(std::move(*lattice));
}

}  // namespace

std::expected<Lattice, JaLatticeError> RomajiVariantTable::build_lattice(std::string_view text) {
  auto units = segment(text, RomajiSegmentMode::Direct);
  if (!units) return std::unexpected(std::move(units.error()));
  RomajiLatticeBuilder builder;
  if (auto ok = builder.add_units(*units); !ok) return std::unexpected(std::move(ok.error()));
  return std::move(builder).into_lattice();
}

std::expected<std::optional<Lattice>, JaLatticeError> romaji_lattice_from_supported_readings(
    std::span<const std::string> readings) {
  // Reduced by its callers: readings share their first steps.
  RomajiLatticeBuilder builder(true);
  // One buffer is reused across readings; clearing it each time keeps units of a failed reading
  // out of the next one.
  std::vector<Unit> units;
  for (const std::string& reading : readings) {
    units.clear();
    auto ok = append_segments(reading, RomajiSegmentMode::Reading, units);
    if (ok) ok = builder.add_units(units);
    if (!ok && !is_skippable_reading_error(ok.error())) return std::unexpected(std::move(ok.error()));
  }
  return finish(std::move(builder));
}

std::expected<void, JaLatticeError> append_path_units(const DictionaryReadingPath& path, std::vector<Unit>& units) {
  constexpr std::uint64_t kMaxInputChars = kQueryRomajiLimits.max_input_chars;
  std::uint64_t chars = 0;
  std::expected<void, JaLatticeError> status;
  path.for_each_segment([&](const DictionaryReadingSegment& segment) {
    // After the first error, the remaining segments are skipped, so the first error is the one
    // returned.
    if (!status) return;
    // The count runs over the whole path, so the limit applies to the path's total input and not
    // to each segment.
    chars += text::count_scalars(segment.reading);
    if (chars > kMaxInputChars) {
      status = std::unexpected(
          JaLatticeError::expansion_limit(ExpansionLimitKind::InputCharacters, chars, kMaxInputChars));
      return;
    }
    status = append_segments(segment.reading, segment.direct ? RomajiSegmentMode::Direct : RomajiSegmentMode::Reading,
                             units);
  });
  return status;
}

std::expected<std::vector<std::string>, JaLatticeError> romaji_paths_from_segmented_readings(
    std::span<const DictionaryReadingPath> paths) {
  constexpr std::uint64_t kMaxPaths = kQueryRomajiLimits.max_paths;
  constexpr std::uint64_t kMaxSymbols = kQueryRomajiLimits.max_symbols;
  constexpr std::uint64_t kSaturated = std::numeric_limits<std::uint64_t>::max();

  std::vector<std::string> result;
  std::uint64_t result_symbols = 0;
  std::vector<Unit> units;
  for (const DictionaryReadingPath& path : paths) {
    units.clear();
    if (auto ok = append_path_units(path, units); !ok) return std::unexpected(std::move(ok.error()));
    auto strings = romaji_paths_from_units(units, kMaxPaths, kMaxSymbols);
    if (!strings) return std::unexpected(std::move(strings.error()));

    // Limits are checked on running totals, with this path's strings included, before anything is
    // appended; on failure no partial result is returned.
    const std::uint64_t count = result.size() + strings->size();
    if (count > kMaxPaths) {
      return std::unexpected(JaLatticeError::expansion_limit(ExpansionLimitKind::ExpandedPaths, count, kMaxPaths));
    }
    std::uint64_t symbols = result_symbols;
    for (const std::string& s : *strings) {
      const std::uint64_t c = text::count_scalars(s);
      // Saturating add: if the symbol total is already close to the uint64 maximum, it sticks at
      // that maximum instead of wrapping. Any such total also exceeds kMaxSymbols and is reported
      // as such.
      symbols = c > kSaturated - symbols ? kSaturated : symbols + c;
    }
    if (symbols > kMaxSymbols) {
      return std::unexpected(JaLatticeError::expansion_limit(ExpansionLimitKind::ExpandedSymbols, symbols, kMaxSymbols));
    }
    result_symbols = symbols;
    for (std::string& s : *strings) result.push_back(std::move(s));
  }
  // Reached when there are no paths, or when every path expanded to no strings.
  if (result.empty()) return std::unexpected(JaLatticeError::no_readings());
  return result;
}

std::expected<std::optional<Lattice>, JaLatticeError> UnidicReadingIndex::romaji_lattice(
    std::string_view text, const DictionaryOptions& options) const {
  if (auto ok = validate_dictionary_options(options); !ok) return std::unexpected(std::move(ok.error()));
  auto paths = kept_reading_paths(*this, text, options, false);
  // Only the dictionary error's message is carried into the lattice error.
  if (!paths) return std::unexpected(JaLatticeError::dictionary(paths.error().message()));
  if (paths->empty()) return std::optional<Lattice>();
  // Whole readings share most of their strings; the builder gives each its
  // own nodes, so the lattice is reduced before any distance sees it.
  RomajiLatticeBuilder shared(true);
  // When shared-segment building succeeds, its reduced lattice is final and the whole-reading
  // fallback below is skipped.
  if (const auto added = add_paths_by_shared_segments(shared, *paths, SharedPathReading{.whole_readings = true})) {
    if (shared.empty()) return std::optional<Lattice>();
    auto lattice = std::move(shared).into_reduced_lattice();
    if (!lattice) return std::unexpected(std::move(lattice.error()));
    return std::optional<Lattice>(std::move(*lattice));
  }
  // The paths' readings are the distinct readings of the text.
  std::vector<std::string> readings;
  readings.reserve(paths->size());
  // Each path's full reading becomes one input for the fallback builder.
  for (std::size_t i = 0; i < paths->size(); ++i) readings.push_back(paths->path(i).reading());
  auto lattice = romaji_lattice_from_supported_readings(readings);
  // Reduction applies only when a lattice was built; errors and empty results pass through
  // unchanged.
  if (lattice && *lattice) **lattice = reduce_reading_lattice(std::move(**lattice));
  return lattice;
}

}  // namespace orvel::ja
