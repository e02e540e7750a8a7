#pragma once
// The Chinese reading front of the dictionary methods: the one place where a
// Chinese text becomes what the scoring reads (metrics/dictionary_methods is
// written once over a front; the binding instantiates the ChineseDictionary
// class over this one). The reading ladder (typed pinyin, dictionary
// segmentation, hybrid segmentation) is that of zh/zh_query.hpp, written
// once there.
//
// Cost: time and memory in proportion to the text's length times the
// segments and paths kept per position (max_span_chars, max_paths,
// max_readings_per_segment; zh/pinyin_reading_paths.hpp). Pure: the index
// and options are only read, so any number of threads may read at once.
#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>

#include "core/dictionary_options.hpp"
#include "core/lattice.hpp"
#include "core/lattice_similarity.hpp"
#include "text/text_span.hpp"
#include "zh/cn_lattice_error.hpp"
#include "zh/span_reading_bounds.hpp"
#include "zh/zh_artifact_payload_error.hpp"
#include "zh/zh_query.hpp"

namespace orvel::zh {

struct ReadingFront {
  using Index = CedictReadingIndex;
  using ReadingError = CnLatticeError;
  // The error that reports a violated option limit before anything is read.
  using PayloadError = ZhArtifactPayloadError;

  // The minimised pronunciation lattice: the lattice distances and the
  // lattice matrices.
  static std::expected<Lattice, ReadingError> lattice(std::string_view text, const Index& index,
                                                      const DictionaryOptions& options);
  // The reading set: the similarities, their matrices and the query of a
  // best-span search.
  static std::expected<ReadingLattice, ReadingError> readings(std::string_view text, const Index& index,
                                                              const DictionaryOptions& options);

  // The spans of one text for a best-span search (metrics/partial_dictionary):
  // each span's readings() as a reading set, or none for a span that cannot
  // be read (UnsupportedDirectPinyin). Spans of one end share one path search
  // of each kind, and are read onto lattices of the sets their paths form;
  // a text that is not UTF-8 has its spans read alone. Once a span has been
  // read without error (which shows the options valid, and so every reading
  // free of error), the spans of an end are bounded by SpanReadingBounds
  // without reading them. `similarity` asks for the bounds of the ratio
  // search. The index, text, options and query must outlive the reader.
  class SpanReader {
   public:
    SpanReader(const Index& index, std::string_view text, const DictionaryOptions& options, std::uint64_t span_limit,
               const ReadingLattice& query_readings, bool similarity);

    std::expected<std::optional<ReadingLattice>, ReadingError> operator()(const TextSpan& span);

    double similarity_bound(std::uint64_t start, std::uint64_t end, double score);
    std::uint64_t least_distance(std::uint64_t start, std::uint64_t end);
    std::uint64_t most_reading_nodes(std::uint64_t start, std::uint64_t end);

    // A span's reading fails only on the options, alike for every span: the
    // index's lookups do not fail once it is loaded.
    static bool reading_fails_alike() { return true; }

    // Read alone, a span gives the minimised form of what the reader gave.
    ReadingLattice exact_reading(const TextSpan& span) const;

   private:
    const Index& index_;
    const DictionaryOptions& options_;
    std::optional<SpanPinyinReader> reader_;
    SpanReadingBounds bounds_;
    bool read_without_error_ = false;
  };
};

}  // namespace orvel::zh
