/*
 * ReadingFront's three static readers forward to the query functions of ja/query.hpp, and only
 * pair_readings asks for the unreduced Built form. SpanReader wraps one SpanRomajiReader, also in
 * Built form, and turns its errors and bounds into what the best-span search takes. Span positions
 * arrive as uint64_t and are cast to size_t for the inner reader. exact_reading reads a span on
 * its own to get the reduced lattice.
 */
#include "ja/reading_front.hpp"

#include <utility>

#include "common/fatal_error.hpp"
#include "core/optional_reading.hpp"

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

// The similarity flag is ignored here. query_lengths_ stays empty when the query holds the empty
// string, and then least_distance can only give 0.
ReadingFront::SpanReader::SpanReader(const Index& index, std::string_view text, const DictionaryOptions& options,
                                     std::uint64_t span_limit, const ReadingLattice& query_readings,
                                     bool /*similarity*/)
    : index_(index),
      options_(options),
      reader_(index, text, options, span_limit, SpanLatticeForm::Built),
      query_lengths_(query_readings.contains_empty() ? std::nullopt : string_lengths(query_readings.lattice)) {}

std::expected<std::optional<ReadingLattice>, ReadingFront::ReadingError> ReadingFront::SpanReader::operator()(
    const TextSpan& span) {
  // An UnsupportedCharacter error becomes an empty optional so the span is skipped. Any other
  // error is returned as it is.
  return optional_reading_paths(reader_.read(span.start, span.end), [](const JaLatticeError& e) {
    return e.kind == JaLatticeError::Kind::UnsupportedCharacter;
  });
}

bool ReadingFront::SpanReader::reading_cannot_fail(std::uint64_t start, std::uint64_t end) {
  return reader_.reading_cannot_fail(static_cast<std::size_t>(start), static_cast<std::size_t>(end));
}

std::optional<StringLengths> ReadingFront::SpanReader::span_lengths(std::uint64_t start, std::uint64_t end) {
  return reader_.span_lengths(static_cast<std::size_t>(start), static_cast<std::size_t>(end));
}

std::uint64_t ReadingFront::SpanReader::least_distance(std::uint64_t start, std::uint64_t end) {
  // 0 is the only bound left when either side's string lengths are unknown.
  if (!query_lengths_) return 0;
  const std::optional<StringLengths> lengths = span_lengths(start, end);
  if (!lengths) return 0;
  return length_gap(*lengths, *query_lengths_);
}

std::uint64_t ReadingFront::SpanReader::most_reading_nodes(std::uint64_t start, std::uint64_t end) {
  return reader_.most_reading_nodes(static_cast<std::size_t>(start), static_cast<std::size_t>(end));
}

ReadingLattice ReadingFront::SpanReader::exact_reading(const TextSpan& span) const {
  auto alone = unidic_or_direct_romaji_lattice(span.slice, index_, options_);
  // Only spans the reader already read without error reach here, so a failure means the two
  // readings disagree. It is thrown rather than returned.
  if (!alone) throw FatalError("a span read alone fails where the span reader did not: " + alone.error().message());
  return std::move(*alone);
}

}  // namespace orvel::ja
