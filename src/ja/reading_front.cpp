#include "ja/reading_front.hpp"

#include "ja/query.hpp"

namespace orvel::ja {

std::expected<Lattice, ReadingFront::ReadingError> ReadingFront::lattice(std::string_view text, const Index& index,
                                                                         const DictionaryOptions& options) {
  return unidic_or_direct_lattice(text, index, options);
}

std::expected<ReadingLattice, ReadingFront::ReadingError> ReadingFront::readings(std::string_view text,
                                                                                 const Index& index,
                                                                                 const DictionaryOptions& options) {
  return unidic_or_direct_romaji_lattice(text, index, options);
}

std::expected<ReadingLattice, ReadingFront::ReadingError> ReadingFront::pair_readings(
    std::string_view text, const Index& index, const DictionaryOptions& options) {
  return unidic_or_direct_romaji_lattice(text, index, options, SpanLatticeForm::Built);
}

}  // namespace orvel::ja
