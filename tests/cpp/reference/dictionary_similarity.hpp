#pragma once
// The similarity of two texts through a dictionary front, for the tests and
// fuzz targets: the option limits are checked, the reading sets of both texts
// are read (unidic_or_direct_romaji_lattice, zh_or_direct_pinyin_lattice) and
// scored by best_normalized_similarity (core/lattice_similarity.hpp).
#include <expected>
#include <string_view>

#include "core/dictionary_options.hpp"
#include "ja/ja_lattice_error.hpp"
#include "ja/unidic_reading_index.hpp"
#include "zh/cedict_reading_index.hpp"
#include "zh/cn_lattice_error.hpp"

namespace orvel::ja {

// The best normalized Levenshtein similarity between any romaji string of
// `left` and any of `right` (left read first; its error wins), in 0.0..1.0;
// stops at the first 1.0.
std::expected<double, JaLatticeError> normalized_similarity_with_unidic_index(std::string_view left,
                                                                              std::string_view right,
                                                                              const UnidicReadingIndex& index,
                                                                              const DictionaryOptions& options);

}  // namespace orvel::ja

namespace orvel::zh {

// The best normalized Levenshtein similarity over all pairs of pinyin
// strings of the two texts (left strings outer, right inner), 0.0 to 1.0;
// stops at the first pair that scores 1.0. The left text is read first, so
// its error wins when both fail.
std::expected<double, CnLatticeError> normalized_similarity_with_zh_index(std::string_view left,
                                                                         std::string_view right,
                                                                         const CedictReadingIndex& index,
                                                                         const DictionaryOptions& options);

}  // namespace orvel::zh
