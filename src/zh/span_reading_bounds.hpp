#pragma once
// Bounds on how alike a query sounds to the spans of a text that end at one
// place, found without reading the spans, for a best-span search that
// leaves unread the spans that cannot win.
//
// Every reading of a span [s, e) that zh_or_direct_pinyin_lattice gives
// spells a path from char boundary s to boundary e of one lattice of the
// whole text: from each char, every indexed surface of up to
// options.max_span_chars chars with each of its readings, and for a
// direct-pinyin char each form it may take in a typed-pinyin normal form
// (whitespace: nothing; A-Z: its lowercase; u and U: u or v, since "u:"
// becomes "v"; ':' itself or nothing; any other: itself). The reading
// options, the path limit and the hybrid and typed forms only choose among
// those paths.
//
// A Sellers programme (the query against a text whose start is free, from
// the widest span's start on) runs over that lattice once, from the text's
// start towards its end, and at boundary e it holds, over every pairing of
// a query reading with a path into e:
//   - the least edit distance for each length of the query reading, and
//   - the least of d * W - G * |path| (d the edit distance), for the one
//     score s asked, where G / W = 1 - s when s is such a ratio of small
//     numbers (as the scores of pairs are), else G / W is just above 1 - s.
// A normalized similarity 1 - d / max(|a|, |b|) is the larger of 1 - d / |a|
// and 1 - d / |b|: the first comes from the distances by length, and the
// second reaches s only when d * W - G * |b| is below 0 (or is 0, for an
// exact ratio). Each least value is kept with the latest boundary a path
// reaching it starts from: a span starting after that boundary stays above
// the least value, so narrower spans than those that tie are bounded apart.
//
// The programme runs as far as the ends asked for, in ascending order; a
// lower end, or another score, starts it anew from the widest span of that
// end. Work: the lattice's arcs times the query's nodes (split by their
// prefix lengths), memory a few columns. A text that is not UTF-8, a query
// holding the empty string or an index whose lookup fails give no bound
// (similarity_bound 1.0, least_distance 0, most_reading_nodes the largest
// count).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/dictionary_options.hpp"
#include "core/lattice_similarity.hpp"
#include "zh/cedict_reading_index.hpp"

namespace orvel::zh {

class SpanReadingBounds {
 public:
  // `similarity` asks for the similarity test (the second value above),
  // which costs a second programme. The text, index and query must outlive
  // the bounds.
  // Spans are at most `span_limit` chars wide.
  SpanReadingBounds(const CedictReadingIndex& index, std::string_view text, const DictionaryOptions& options,
                    std::uint64_t span_limit, const ReadingLattice& query, bool similarity);

  // At least the normalized similarity of every reading of the span [start,
  // end) of the text (chars, start < end) with a query reading, as
  // normalized_similarity_from_distance computes it, and below `score` (>
  // 0.0) only when every such similarity is. Only for a bounds object made
  // with `similarity`.
  double similarity_bound(std::size_t start, std::size_t end, double score);
  // At most the least lattice Levenshtein distance between a query reading
  // and a reading of the span [start, end).
  std::uint64_t least_distance(std::size_t start, std::size_t end);
  // At least the node count of the minimised lattice of the readings of the
  // span [start, end) (asked after an end at or beyond it): one more than
  // the path limit times the longest reading.
  std::uint64_t most_reading_nodes(std::size_t start, std::size_t end);

 private:
  struct Piece {
    std::uint32_t first;   // into symbols_
    std::uint32_t length;  // symbols
    std::uint32_t target;  // boundary it reaches
  };

  // Starts the programme anew at the widest span ending at `end`.
  void restart(std::size_t end);
  // The weights of the similarity test for a score.
  void weigh(double score);
  // Runs the programme until boundary `end` is final.
  void run_to(std::size_t end);
  void expand(std::size_t boundary);
  bool collect_pieces(std::size_t boundary);
  void add_piece(std::string_view reading, std::size_t target);
  void add_symbol_piece(char32_t symbol, std::size_t target);
  // Column of the programme after one more text symbol.
  void step(std::size_t from, std::size_t to, char32_t symbol);
  void relax_into(std::size_t depth, std::size_t boundary);
  // Cells hold a value and the latest start of a path reaching it, packed
  // so that the least cell has the least value and then the latest start.
  std::int64_t* dist(std::size_t slot) { return dist_.data() + slot * split_count_; }
  std::int64_t* gain(std::size_t slot) { return gain_.data() + slot * node_count_; }

  const CedictReadingIndex& index_;
  std::string_view text_;
  DictionaryOptions options_;
  bool usable_ = false;
  bool similarity_ = false;
  std::vector<std::size_t> bounds_;  // byte offset of each char, then the text's length
  std::vector<char32_t> chars_;

  // The query split by prefix length: split node k is (node, length);
  // arcs into split node k are in_[in_offsets_[k] .. in_offsets_[k + 1]),
  // as (source split node, symbol), sources before k.
  std::size_t split_count_ = 0;
  std::vector<std::uint32_t> in_offsets_;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> in_;
  std::size_t split_start_ = 0;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> split_ends_;  // (split node, length)
  std::vector<std::uint32_t> split_lengths_;                         // length of each split node
  // Whether split node k is node k (one prefix length each).
  bool fused_ = false;
  // The query unsplit, for the similarity test.
  std::size_t node_count_ = 0;
  std::vector<std::uint32_t> node_in_offsets_;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> node_in_;
  std::vector<std::uint32_t> node_shortest_;  // shortest prefix of each node
  std::size_t node_start_ = 0;
  std::size_t node_end_ = 0;

  // Columns: ring slots for the boundaries not expanded yet (`ring_`
  // slots), then one per depth of the readings being walked.
  std::size_t ring_ = 0;
  std::vector<std::int64_t> dist_;
  std::vector<std::int64_t> gain_;
  std::size_t expanded_ = 0;    // boundaries 0 .. expanded_ - 1 are expanded
  std::uint64_t span_limit_ = 0;
  // The similarity test: its score, W, G, and whether G / W is exact.
  double score_ = -1.0;
  std::int64_t weight_ = 1;
  std::int64_t gain_weight_ = 1;
  bool exact_ = false;
  // Packed costs of the similarity test's moves.
  std::int64_t insert_gain_ = 0;
  std::int64_t change_gain_ = 0;
  std::int64_t match_gain_ = 0;
  std::int64_t delete_gain_ = 0;
  // Longest symbols per char of a piece met: rho_symbols_ / rho_chars_.
  std::uint64_t rho_symbols_ = 1;
  std::uint64_t rho_chars_ = 1;

  std::vector<char32_t> symbols_;
  std::vector<Piece> pieces_;
  std::vector<std::size_t> order_;
  std::vector<std::string_view> views_;
};

}  // namespace orvel::zh
