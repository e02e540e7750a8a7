/*
 * Lists a Chinese text's reading paths or pinyin strings from PinyinPathSearch.
 * pinyin_reading_paths copies every path of one search in the order the search gives them.
 * zh_or_direct_pinyin_paths prefers the typed-pinyin normal form, then the dictionary-only search,
 * then the hybrid search, and stops at the first of these that yields readings.
 */
#include "reference/pinyin_string_list.hpp"

#include <utility>

#include "zh/pinyin.hpp"
#include "zh/zh_query.hpp"

namespace orvel::zh {

std::expected<std::vector<PinyinReadingPath>, ZhArtifactPayloadError> pinyin_reading_paths(
    const CedictReadingIndex& index, std::string_view text, const DictionaryOptions& options, bool hybrid) {
  auto search = PinyinPathSearch::run(index, text, options, hybrid);
  if (!search) return std::unexpected(std::move(search.error()));
  std::vector<PinyinReadingPath> paths;
  paths.reserve(search->size());
  for (std::size_t k = 0; k < search->size(); ++k) paths.push_back(search->path(k));
  return paths;
}

std::expected<std::vector<std::string>, CnLatticeError> zh_or_direct_pinyin_paths(std::string_view text,
                                                                                  const CedictReadingIndex& index,
                                                                                  const DictionaryOptions& options) {
  if (auto valid = validate_pinyin_options(options); !valid) return std::unexpected(std::move(valid.error()));
  if (can_build_direct_pinyin_input(text)) return std::vector<std::string>{normalize_direct_pinyin_input(text)};
  // The dictionary-only search runs first, and the hybrid search is tried only when it finds no
  // path. A search error from either pass ends the call at once as a Dictionary error.
  for (const bool hybrid : {false, true}) {
    auto search = PinyinPathSearch::run(index, text, options, hybrid);
    if (!search) return std::unexpected(CnLatticeError::dictionary(search.error()));
    if (search->empty()) continue;
    std::vector<std::string> readings;
    readings.reserve(search->size());
    for (std::size_t k = 0; k < search->size(); ++k) readings.push_back(search->reading(k));
    return readings;
  }
  return std::unexpected(CnLatticeError::unsupported_direct_pinyin(std::string(text)));
}

}  // namespace orvel::zh
