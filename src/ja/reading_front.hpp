#pragma once
// The Japanese reading front of the dictionary methods: the one place where
// a Japanese text becomes what the scoring reads (metrics/dictionary_methods
// is written once over a front; the binding instantiates the
// JapaneseDictionary class over this one). The reading ladder behind every
// form (typed kana or romaji, dictionary segmentations, hybrid ones) is that
// of ja/query.hpp, written once there.
//
// Cost: a text of n chars is segmented in O(n * max_span_chars) index
// lookups; its readings cost time and memory in proportion to the lattice
// built, bounded by max_paths per position (ja/query.hpp). Pure: the index
// and options are only read, so any number of threads may read at once.
#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>

#include "core/dictionary_options.hpp"
#include "core/lattice.hpp"
#include "core/lattice_similarity.hpp"
#include "ja/ja_lattice_error.hpp"
#include "ja/query.hpp"
#include "ja/unidic_artifact_payload_error.hpp"
#include "text/text_span.hpp"

namespace orvel::ja {

struct ReadingFront {
  using Index = UnidicReadingIndex;
  using ReadingError = JaLatticeError;
  // The error that reports a violated option limit before anything is read.
  using PayloadError = UnidicArtifactPayloadError;

  // The reduced pronunciation lattice: the lattice distances and the lattice
  // matrices.
  static std::expected<Lattice, ReadingError> lattice(std::string_view text, const Index& index,
                                                      const DictionaryOptions& options);
  // The reduced reading set: the similarity matrices and the query of a
  // best-span search.
  static std::expected<ReadingLattice, ReadingError> readings(std::string_view text, const Index& index,
                                                              const DictionaryOptions& options);
  // The same strings on the nodes they were built on (not reduced), with the
  // same error: the similarity of one pair, whose value depends on the
  // strings alone.
  static std::expected<ReadingLattice, ReadingError> pair_readings(std::string_view text, const Index& index,
                                                                   const DictionaryOptions& options);

  // The spans of one text for a best-span search (metrics/partial_dictionary):
  // each span's readings() strings as a reading set, or none for a span that
  // cannot be read (UnsupportedCharacter). Spans that end at one place are
  // read with one segmentation search, into lattices as built (the
  // similarity programme of a group of spans merges their nodes with the
  // same continuations itself): the ratio search reads only their strings,
  // and the distance search asks for a span's reduced lattice
  // (exact_reading) only where the cell limit or the distance programme
  // needs it. The query readings and `similarity` are those of the search
  // (the distance bound reads the lengths of the query's strings). The
  // index, text and options must outlive the reader.
  class SpanReader {
   public:
    SpanReader(const Index& index, std::string_view text, const DictionaryOptions& options, std::uint64_t span_limit,
               const ReadingLattice& query_readings, bool similarity);

    std::expected<std::optional<ReadingLattice>, ReadingError> operator()(const TextSpan& span);

    // Whether the span's reading can only succeed or be skipped.
    bool reading_cannot_fail(std::uint64_t start, std::uint64_t end);

    // Bounds of the lengths of the span's strings, found without reading it.
    std::optional<StringLengths> span_lengths(std::uint64_t start, std::uint64_t end);

    // At most the span's lattice distance to the query: a distance between
    // strings is at least their length difference (0 where the lengths of
    // the span or of the query are not bounded).
    std::uint64_t least_distance(std::uint64_t start, std::uint64_t end);

    // At least the node count of the span's lattice, exact or as read
    // (SpanRomajiReader::most_reading_nodes).
    std::uint64_t most_reading_nodes(std::uint64_t start, std::uint64_t end);

    // Read alone, a span gives the reduced form of what the reader gave.
    ReadingLattice exact_reading(const TextSpan& span) const;

   private:
    const Index& index_;
    const DictionaryOptions& options_;
    SpanRomajiReader reader_;
    // The lengths of the query's strings; none when it holds the empty one.
    std::optional<StringLengths> query_lengths_;
  };
};

}  // namespace orvel::ja
