#pragma once
// The reading paths and pinyin strings of a Chinese text listed one by one,
// for the tests, fuzz targets and benchmarks: the paths of the path search
// with their segments, and the string list that the reading set of
// zh_or_direct_pinyin_lattice (zh/zh_query.hpp) spells, written out from the
// typed-pinyin normal form and the search's readings.
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "core/dictionary_options.hpp"
#include "zh/cedict_reading_index.hpp"
#include "zh/cn_lattice_error.hpp"
#include "zh/pinyin_reading_paths.hpp"
#include "zh/zh_artifact_payload_error.hpp"

namespace orvel::zh {

// Every distinct way to read the whole text by dictionary segments (and,
// when `hybrid`, typed-pinyin stretches), ascending by joined reading, at
// most options.max_paths of them; empty when nothing covers the text. The
// errors of PinyinPathSearch::run.
std::expected<std::vector<PinyinReadingPath>, ZhArtifactPayloadError> pinyin_reading_paths(
    const CedictReadingIndex& index, std::string_view text, const DictionaryOptions& options, bool hybrid);

// The pinyin strings of a text, never empty: the typed-pinyin normal form
// alone, else the readings of the dictionary paths, else of the hybrid
// paths, each list in ascending byte order without repeats. The option
// limits are checked first; a search error is Dictionary, and a text that
// no way reads is UnsupportedDirectPinyin.
std::expected<std::vector<std::string>, CnLatticeError> zh_or_direct_pinyin_paths(std::string_view text,
                                                                                  const CedictReadingIndex& index,
                                                                                  const DictionaryOptions& options);

}  // namespace orvel::zh
