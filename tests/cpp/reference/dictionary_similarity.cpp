/*
 * Scores two texts by building a set of readings for each from a dictionary index and taking
 * best_normalized_similarity of the two sets. There is one entry point for the Japanese UniDic
 * index and one for the Chinese CEDICT index, and both follow the same three steps. The options
 * are checked first, then the left text is built, then the right. As a result, an options error is
 * reported before any lookup error, and a left-side error before a right-side one.
 */
#include "reference/dictionary_similarity.hpp"

#include <utility>

#include "core/lattice_similarity.hpp"
#include "ja/query.hpp"
#include "ja/segmentation.hpp"
#include "zh/zh_query.hpp"

namespace orvel::ja {

std::expected<double, JaLatticeError> normalized_similarity_with_unidic_index(std::string_view left,
                                                                              std::string_view right,
                                                                              const UnidicReadingIndex& index,
                                                                              const DictionaryOptions& options) {
  // Options are validated before any lookup, so invalid options never reach the index.
  if (auto ok = validate_dictionary_options(options); !ok) return std::unexpected(std::move(ok.error()));
  auto left_set = unidic_or_direct_romaji_lattice(left, index, options);
  if (!left_set) return std::unexpected(std::move(left_set.error()));
  // The right set is built only after the left succeeded, so a failing left text hides any problem
  // in the right.
  auto right_set = unidic_or_direct_romaji_lattice(right, index, options);
  if (!right_set) return std::unexpected(std::move(right_set.error()));
  // The similarity itself cannot fail here; the double is wrapped into the expected as a success
  // value.
  return best_normalized_similarity(*left_set, *right_set);
}

}  // namespace orvel::ja

namespace orvel::zh {

std::expected<double, CnLatticeError> normalized_similarity_with_zh_index(std::string_view left,
                                                                         std::string_view right,
                                                                         const CedictReadingIndex& index,
                                                                         const DictionaryOptions& options) {
  // This uses the pinyin option check rather than the Japanese one; its error is returned before
  // either text is looked up.
  if (auto valid = validate_pinyin_options(options); !valid) return std::unexpected(std::move(valid.error()));
  auto left_set = zh_or_direct_pinyin_lattice(left, index, options);
  if (!left_set) return std::unexpected(std::move(left_set.error()));
  auto right_set = zh_or_direct_pinyin_lattice(right, index, options);
  if (!right_set) return std::unexpected(std::move(right_set.error()));
  // This is the same pairwise best score as the Japanese path, computed over the two pinyin sets.
  return best_normalized_similarity(*left_set, *right_set);
}

}  // namespace orvel::zh
