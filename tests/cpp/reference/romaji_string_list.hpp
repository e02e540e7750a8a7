#pragma once
// The romaji strings of a Japanese text listed one by one, for the tests and
// fuzz targets: the string list that the reading set of
// unidic_or_direct_romaji_lattice (ja/query.hpp) spells, written out from the
// typed text, its exact index readings and its dictionary paths.
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "core/dictionary_options.hpp"
#include "ja/ja_lattice_error.hpp"
#include "ja/unidic_reading_index.hpp"

namespace orvel::ja {

// The romaji strings of a text. Never empty: the one empty string for the
// empty text, otherwise non-empty strings only, so a chain lattice can be
// built from the list with Lattice::from_paths. The option limits are
// checked first.
//  - A text read as typed (at most 1,024 characters, 65,536 strings,
//    1,048,576 symbols) without ASCII letters or digits: its strings in
//    expansion order, duplicates included.
//  - Read as typed with ASCII letters or digits: the distinct strings of the
//    text as typed, of its exact index readings (the first
//    max_readings_per_segment) and, when should_try_hybrid_for_direct_ascii
//    holds, of its segmentations with direct stretches, in byte order.
//  - Not readable as typed: the distinct strings of the dictionary
//    segmentations (first without, then with direct stretches) in byte
//    order, or else the error of reading the text as typed.
// A reading or path with an unsupported character or a kana without a row is
// skipped; an ExpansionLimit of one path's strings is returned.
std::expected<std::vector<std::string>, JaLatticeError> unidic_or_direct_romaji_paths(
    std::string_view text, const UnidicReadingIndex& index, const DictionaryOptions& options);

}  // namespace orvel::ja
