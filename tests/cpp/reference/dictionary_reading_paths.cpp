/*
 * Copies the segmentations held in a KeptPaths block out into plain vectors, either as whole paths
 * or as their readings. Each entry point runs the search, passes its error on unchanged, and
 * otherwise copies paths 0 to size() - 1 in index order, so the output keeps the block's order.
 */
#include "reference/dictionary_reading_paths.hpp"

#include <utility>

namespace orvel::ja {

std::vector<DictionaryReadingPath> all_paths(const KeptPaths& kept) {
  std::vector<DictionaryReadingPath> out;
  // One output entry per kept path, so reserving size() up front avoids regrowth.
  out.reserve(kept.size());
  for (std::size_t i = 0; i < kept.size(); ++i) out.push_back(kept.path(i));
  return out;
}

std::expected<std::vector<DictionaryReadingPath>, UnidicArtifactPayloadError> dictionary_reading_paths(
    const UnidicReadingIndex& index, std::string_view text, const DictionaryOptions& options, bool include_direct) {
  auto kept = kept_reading_paths(index, text, options, include_direct);
  // The search's error is moved out rather than copied.
  if (!kept) return std::unexpected(std::move(kept.error()));
  return all_paths(*kept);
}

std::expected<std::vector<std::string>, UnidicArtifactPayloadError> dictionary_readings(
    const UnidicReadingIndex& index, std::string_view text, const DictionaryOptions& options, bool include_direct) {
  auto kept = kept_reading_paths(index, text, options, include_direct);
  if (!kept) return std::unexpected(std::move(kept.error()));
  std::vector<std::string> readings;
  readings.reserve(kept->size());
  // Only each path's reading() string is kept.
  for (std::size_t i = 0; i < kept->size(); ++i) readings.push_back(kept->path(i).reading());
  return readings;
}

std::expected<std::vector<DictionaryReadingPath>, UnidicArtifactPayloadError> suffix_paths(SuffixSegmenter& search,
                                                                                          std::size_t from) {
  // The search object carries state across calls, so the `from` values must follow the order
  // kept_from expects.
  auto kept = search.kept_from(from);
  if (!kept) return std::unexpected(std::move(kept.error()));
  return all_paths(*kept);
}

}  // namespace orvel::ja
