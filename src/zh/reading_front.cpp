/*
 * Turns a Chinese text into what the scoring reads, by passing the whole text to
 * zh_or_direct_lattice or zh_or_direct_pinyin_lattice. SpanReader reads many spans of one text.
 * For valid UTF-8 it uses a shared SpanPinyinReader over span offsets; otherwise it reads each
 * span's slice alone. A span that cannot be read as direct pinyin yields no reading rather than an
 * error. The SpanReadingBounds estimates are used only after some span has read cleanly.
 */
#include "zh/reading_front.hpp"

#include <limits>
#include <utility>

#include "common/fatal_error.hpp"
#include "core/optional_reading.hpp"
#include "text/utf8.hpp"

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

namespace {

// Only UnsupportedDirectPinyin becomes an empty optional; every other error stays an error.
std::expected<std::optional<ReadingLattice>, CnLatticeError> unless_unreadable(
    std::expected<ReadingLattice, CnLatticeError> outcome) {
  return optional_reading_paths(std::move(outcome), [](const CnLatticeError& e) {
    return e.kind == CnLatticeError::Kind::UnsupportedDirectPinyin;
  });
}

}  // namespace

ReadingFront::SpanReader::SpanReader(const Index& index, std::string_view text, const DictionaryOptions& options,
                                     std::uint64_t span_limit, const ReadingLattice& query_readings,
                                     bool similarity)
    : index_(index), options_(options), bounds_(index, text, options, span_limit, query_readings, similarity) {
  // Without reader_, operator() reads each span's slice alone, because a shared reader needs valid
  // UTF-8.
  if (text::validate_utf8(text)) reader_.emplace(index, text, options, span_limit);
}

std::expected<std::optional<ReadingLattice>, ReadingFront::ReadingError> ReadingFront::SpanReader::operator()(
    const TextSpan& span) {
  auto outcome = reader_ ? unless_unreadable(reader_->read(span.start, span.end))
                         : unless_unreadable(zh_or_direct_pinyin_lattice(span.slice, index_, options_));
  // One clean read shows the options are valid, which unlocks the bounds below.
  if (outcome) read_without_error_ = true;
  return outcome;
}

double ReadingFront::SpanReader::similarity_bound(std::uint64_t start, std::uint64_t end, double score) {
  // Until a read succeeds, each bound gives its loosest value (1.0 here, 0 and the maximum below),
  // so no span is pruned.
  return read_without_error_ ? bounds_.similarity_bound(start, end, score) : 1.0;
}

std::uint64_t ReadingFront::SpanReader::least_distance(std::uint64_t start, std::uint64_t end) {
  return read_without_error_ ? bounds_.least_distance(start, end) : 0;
}

std::uint64_t ReadingFront::SpanReader::most_reading_nodes(std::uint64_t start, std::uint64_t end) {
  return read_without_error_ ? bounds_.most_reading_nodes(start, end) : std::numeric_limits<std::uint64_t>::max();
}

ReadingLattice ReadingFront::SpanReader::exact_reading(const TextSpan& span) const {
  auto alone = zh_or_direct_pinyin_lattice(span.slice, index_, options_);
  // The span reader already read this span without error, so a failure alone is treated as fatal.
  if (!alone) throw FatalError("a span read alone fails where the span reader did not: " + alone.error().message());
  return std::move(*alone);
}

}  // namespace orvel::zh
