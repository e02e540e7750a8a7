#include "metrics/partial_ja_zh.hpp"

#include "common/fatal_error.hpp"
#include "ja/query.hpp"
#include "text/utf8.hpp"

namespace orvel {

namespace {

// Spans that end at one place are read with one segmentation search, into
// lattices as built (the similarity programme of a group of spans merges
// their nodes with the same continuations itself): the ratio search reads
// only their strings, and the distance search asks for a span's reduced
// lattice (exact_reading) only where the cell limit or the distance
// programme needs it.
class JaSpanReader {
 public:
  JaSpanReader(const ja::UnidicReadingIndex& index, std::string_view text, const DictionaryOptions& options,
               std::uint64_t span_limit)
      : index_(index), options_(options), reader_(index, text, options, span_limit, ja::SpanLatticeForm::Built) {}

  auto operator()(const TextSpan& span) { return optional_ja_paths(reader_.read(span.start, span.end)); }

  // Whether the span's reading can only succeed or be skipped.
  bool reading_cannot_fail(std::uint64_t start, std::uint64_t end) {
    return reader_.reading_cannot_fail(static_cast<std::size_t>(start), static_cast<std::size_t>(end));
  }

  // Bounds of the lengths of the span's strings, found without reading it.
  std::optional<StringLengths> span_lengths(std::uint64_t start, std::uint64_t end) {
    return reader_.span_lengths(static_cast<std::size_t>(start), static_cast<std::size_t>(end));
  }

  // Read alone, a span gives the reduced form of what the reader gave.
  ReadingLattice exact_reading(const TextSpan& span) const {
    auto alone = ja::unidic_or_direct_romaji_lattice(span.slice, index_, options_);
    if (!alone) throw FatalError("a span read alone fails where the span reader did not: " + alone.error().message());
    return std::move(*alone);
  }

 private:
  const ja::UnidicReadingIndex& index_;
  const DictionaryOptions& options_;
  ja::SpanRomajiReader reader_;
};

}  // namespace

std::expected<std::optional<RatioAlignment>, JaAlignmentError> partial_ratio_alignment(
    std::string_view query, std::string_view text, std::uint64_t span_limit, ScoreCutoff cutoff,
    const ja::UnidicReadingIndex& index, const DictionaryOptions& options, const ReadingLattice& query_readings) {
  JaSpanReader reader(index, text, options, span_limit);
  return dictionary_partial_ratio_alignment(query, text, span_limit, cutoff, query_readings, reader);
}

std::expected<std::optional<DistanceAlignment>, JaAlignmentError> partial_distance_alignment(
    std::string_view query, std::string_view text, std::uint64_t span_limit, DistanceCutoff cutoff,
    const ja::UnidicReadingIndex& index, const DictionaryOptions& options, const ReadingLattice& query_readings,
    const Lattice& query_lattice) {
  JaSpanReader reader(index, text, options, span_limit);
  return dictionary_partial_distance_alignment(query, text, span_limit, cutoff, query_readings, query_lattice, reader);
}

}  // namespace orvel
