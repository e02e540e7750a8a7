#include "zh/reading_front.hpp"

#include "zh/zh_query.hpp"

namespace orvel::zh {

std::expected<Lattice, ReadingFront::ReadingError> ReadingFront::lattice(std::string_view text, const Index& index,
                                                                         const DictionaryOptions& options) {
  return zh_or_direct_lattice(text, index, options);
}

std::expected<ReadingLattice, ReadingFront::ReadingError> ReadingFront::readings(std::string_view text,
                                                                                 const Index& index,
                                                                                 const DictionaryOptions& options) {
  return zh_or_direct_pinyin_lattice(text, index, options);
}

}  // namespace orvel::zh
