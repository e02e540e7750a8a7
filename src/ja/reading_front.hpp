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
#include <expected>
#include <string_view>

#include "core/dictionary_options.hpp"
#include "core/lattice.hpp"
#include "core/lattice_similarity.hpp"
#include "ja/ja_lattice_error.hpp"
#include "ja/unidic_artifact_payload_error.hpp"

namespace orvel::ja {

class UnidicReadingIndex;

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
};

}  // namespace orvel::ja
