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
#include <expected>
#include <string_view>

#include "core/dictionary_options.hpp"
#include "core/lattice.hpp"
#include "core/lattice_similarity.hpp"
#include "zh/cn_lattice_error.hpp"
#include "zh/zh_artifact_payload_error.hpp"

namespace orvel::zh {

class CedictReadingIndex;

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
};

}  // namespace orvel::zh
