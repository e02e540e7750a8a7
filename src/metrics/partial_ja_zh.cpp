#include "metrics/partial_ja_zh.hpp"

#include <limits>

#include "common/fatal_error.hpp"
#include "ja/query.hpp"
#include "text/utf8.hpp"
#include "zh/span_reading_bounds.hpp"
#include "zh/zh_query.hpp"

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

// The same for Chinese: spans of one end share one path search of each
// kind, and are read onto lattices of the sets their paths form. A text
// that is not UTF-8 has its spans read alone. The spans of an end are
// bounded by zh::SpanReadingBounds once a span has been read without error
// (which shows the options valid, and so every reading free of error).
class ZhSpanReader {
 public:
  ZhSpanReader(const zh::CedictReadingIndex& index, std::string_view text, const DictionaryOptions& options,
               std::uint64_t span_limit, const ReadingLattice& query_readings, bool similarity)
      : index_(index), options_(options), bounds_(index, text, options, span_limit, query_readings, similarity) {
    if (text::validate_utf8(text)) reader_.emplace(index, text, options, span_limit);
  }

  auto operator()(const TextSpan& span) {
    auto outcome = reader_ ? optional_zh_paths(reader_->read(span.start, span.end))
                           : optional_zh_paths(zh::zh_or_direct_pinyin_lattice(span.slice, index_, options_));
    if (outcome) read_without_error_ = true;
    return outcome;
  }

  double similarity_bound(std::uint64_t start, std::uint64_t end, double score) {
    return read_without_error_ ? bounds_.similarity_bound(start, end, score) : 1.0;
  }
  std::uint64_t least_distance(std::uint64_t start, std::uint64_t end) {
    return read_without_error_ ? bounds_.least_distance(start, end) : 0;
  }
  std::uint64_t most_reading_nodes(std::uint64_t start, std::uint64_t end) {
    return read_without_error_ ? bounds_.most_reading_nodes(start, end) : std::numeric_limits<std::uint64_t>::max();
  }

  // A span's reading fails only on the options, alike for every span: the
  // index's lookups do not fail once it is loaded.
  static bool reading_fails_alike() { return true; }

  // Read alone, a span gives the minimised form of what the reader gave.
  ReadingLattice exact_reading(const TextSpan& span) const {
    auto alone = zh::zh_or_direct_pinyin_lattice(span.slice, index_, options_);
    if (!alone) throw FatalError("a span read alone fails where the span reader did not: " + alone.error().message());
    return std::move(*alone);
  }

 private:
  const zh::CedictReadingIndex& index_;
  const DictionaryOptions& options_;
  std::optional<zh::SpanPinyinReader> reader_;
  zh::SpanReadingBounds bounds_;
  bool read_without_error_ = false;
};

}  // namespace

std::expected<std::optional<RatioAlignment>, JaAlignmentError> partial_ratio_alignment(
    std::string_view query, std::string_view text, std::uint64_t span_limit, ScoreCutoff cutoff,
    const ja::UnidicReadingIndex& index, const DictionaryOptions& options, const ReadingLattice& query_readings) {
  JaSpanReader reader(index, text, options, span_limit);
  return dictionary_partial_ratio_alignment(query, text, span_limit, cutoff, query_readings, reader);
}

std::expected<std::optional<RatioAlignment>, ZhAlignmentError> partial_ratio_alignment(
    std::string_view query, std::string_view text, std::uint64_t span_limit, ScoreCutoff cutoff,
    const zh::CedictReadingIndex& index, const DictionaryOptions& options, const ReadingLattice& query_readings) {
  ZhSpanReader reader(index, text, options, span_limit, query_readings, true);
  return dictionary_partial_ratio_alignment(query, text, span_limit, cutoff, query_readings, reader);
}

std::expected<std::optional<DistanceAlignment>, JaAlignmentError> partial_distance_alignment(
    std::string_view query, std::string_view text, std::uint64_t span_limit, DistanceCutoff cutoff,
    const ja::UnidicReadingIndex& index, const DictionaryOptions& options, const ReadingLattice& query_readings,
    const Lattice& query_lattice) {
  JaSpanReader reader(index, text, options, span_limit);
  return dictionary_partial_distance_alignment(query, text, span_limit, cutoff, query_readings, query_lattice, reader);
}

std::expected<std::optional<DistanceAlignment>, ZhAlignmentError> partial_distance_alignment(
    std::string_view query, std::string_view text, std::uint64_t span_limit, DistanceCutoff cutoff,
    const zh::CedictReadingIndex& index, const DictionaryOptions& options, const ReadingLattice& query_readings,
    const Lattice& query_lattice) {
  ZhSpanReader reader(index, text, options, span_limit, query_readings, false);
  return dictionary_partial_distance_alignment(query, text, span_limit, cutoff, query_readings, query_lattice, reader);
}

}  // namespace orvel
