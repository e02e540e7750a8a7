#pragma once
// The dictionary segmentations of a Japanese text listed one by one, for the
// tests and benchmarks: the paths that kept_reading_paths and
// SuffixSegmenter (ja/segmentation.hpp) hold, copied out as paths or as
// their joined readings.
#include <cstddef>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "core/dictionary_options.hpp"
#include "ja/segmentation.hpp"
#include "ja/unidic_artifact_payload_error.hpp"

namespace orvel::ja {

// Paths 0 to size() - 1 of the block, in byte order of their reading.
std::vector<DictionaryReadingPath> all_paths(const KeptPaths& kept);

// Every segmentation of the text, in byte order of the reading; with
// `include_direct`, stretches that can be read as typed become direct
// segments (not limited by max_span_chars). Empty when the text is empty,
// max_span_chars or max_paths is 0, or nothing covers the text. The errors
// of kept_reading_paths: an option limit, or a lookup error of an indexed
// index.
std::expected<std::vector<DictionaryReadingPath>, UnidicArtifactPayloadError> dictionary_reading_paths(
    const UnidicReadingIndex& index, std::string_view text, const DictionaryOptions& options, bool include_direct);

// The joined readings of the same paths, in the same order.
std::expected<std::vector<std::string>, UnidicArtifactPayloadError> dictionary_readings(
    const UnidicReadingIndex& index, std::string_view text, const DictionaryOptions& options, bool include_direct);

// The segmentations of text[from..end) that `search` keeps, as
// dictionary_reading_paths gives them for that text; the calls' `from`
// descend as SuffixSegmenter::kept_from asks.
std::expected<std::vector<DictionaryReadingPath>, UnidicArtifactPayloadError> suffix_paths(SuffixSegmenter& search,
                                                                                          std::size_t from);

}  // namespace orvel::ja
