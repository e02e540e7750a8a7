#pragma once
// The Japanese query front: how the dictionary classes and the matrices turn
// one Japanese text into a lattice or a reading set, through a UniDic
// reading index and the merged query options. A text may be typed kana or
// romaji, written with kanji, or a mix.
//
// Every operation first checks the option limits (max_span_chars <= 256,
// max_paths <= 16384, max_readings_per_segment <= 256) and reports a
// violation, like every payload or lookup error met on the way, as the
// Dictionary error carrying that error's message. The operations are pure:
// the index and options are only read, so any number of threads may call
// them at once.
//
// Costs, for a text of n characters under max_span_chars s, max_paths p and
// at most r readings used per looked-up span:
//  - the text as typed: one pass over its characters into units and romaji
//    steps, and a lattice of O(n x alternatives) nodes and arcs
//    (ja/romaji_lattice_builder.hpp). Its strings are listed only for the
//    error of a text that nothing reads, within the expansion limits
//    (ja/romaji_expansion.hpp).
//  - the exact readings and the hybrid check: one index lookup of the whole
//    text and at most one for each run of ASCII letters and digits in it.
//  - each dictionary search (without, then with direct stretches): at each of
//    the n positions up to s spans looked up (an indexed index walks its fst
//    once along them) and at most p paths kept, merged from the r readings of
//    each span and the paths kept after it; the paths share their tails
//    (ja/segmentation.hpp).
//  - reading the paths: through the segments they share
//    (ja/shared_path_lattice.hpp), in time and memory that follow the
//    distinct segments and their steps rather than the paths; where that
//    gives way (a path that may pass an expansion limit, or more links than
//    the grouping budget), one path at a time, each reading the units and
//    steps after where it leaves the path before it: at most
//    O(p x n x alternatives), with each distinct segment's units read once.
//    Whether a path passes the expansion limits is counted (strings and
//    symbols per last vowel, O(its steps x alternatives)); one that does is
//    expanded over its strings' lengths, up to the limits, for the error's
//    counts, but never into texts.
//  - a lattice that joins several unit lists is then reduced
//    (ja/romaji_lattice_reduction.hpp).
// Memory is that of the kept paths, the builder's lattice and the
// reduction; nothing outlives a call but the per-thread buffers of the
// shared reading. A SpanRomajiReader keeps, for each of its two searches,
// the suffix search of the text up to the current end (from span_limit
// characters before it, or from a wider span's start) and the grouping of the paths of the
// spans read through it: the spans that end at one place, read with their
// starts descending, cost one search and one grouping together.
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/dictionary_options.hpp"
#include "core/lattice.hpp"
#include "core/lattice_similarity.hpp"
#include "ja/ja_lattice_error.hpp"
#include "ja/segmentation.hpp"
#include "ja/shared_path_lattice.hpp"

namespace orvel::ja {

class UnidicReadingIndex;
class SharedSegmentReader;

// The pronunciation lattice of a text. Attempts, the first that yields a
// lattice or an error winning:
//  - no ASCII letter or digit in the text: the text as typed (a failure is
//    dropped), then the index's whole-text reading lattice
//    (UnidicReadingIndex::romaji_lattice, whose error is returned);
//  - with ASCII letters or digits and directly readable: one lattice of the
//    text as typed, its exact index readings (the first
//    max_readings_per_segment) and, when should_try_hybrid_for_direct_ascii
//    holds, every dictionary segmentation with direct stretches;
//  - the dictionary segmentations without direct stretches;
//  - those with direct stretches, and finally the text as typed, whose error
//    (usually UnsupportedCharacter for the first unreadable character) is
//    then the result.
// The empty text gives the one-node lattice. Lattices built from dictionary
// readings or from a typed text with ASCII letters or digits are reduced
// (reduce_reading_lattice); a typed text's own lattice is the builder's.
std::expected<Lattice, JaLatticeError> unidic_or_direct_lattice(std::string_view text,
                                                               const UnidicReadingIndex& index,
                                                               const DictionaryOptions& options);

// The reading set of a text (ReadingLattice): its distinct romaji strings.
//  - A text read as typed (at most 1,024 characters, 65,536 strings,
//    1,048,576 symbols) without ASCII letters or digits: its strings.
//  - Read as typed with ASCII letters or digits: the strings of the text as
//    typed, of its exact index readings (the first max_readings_per_segment)
//    and, when should_try_hybrid_for_direct_ascii holds, of its
//    segmentations with direct stretches.
//  - Not readable as typed: the strings of the dictionary segmentations
//    (first without, then with direct stretches), or else the error of
//    reading the text as typed.
// A reading or path with an unsupported character or a kana without a row is
// skipped; an ExpansionLimit of one path's strings is returned (each path
// whose strings pass the expansion limits is expanded as a list of them
// would be, so that the same error comes out). The strings are never listed:
// the lattice is built from the unit lists they are expanded from, and
// reduced when it joins several unit lists.
std::expected<ReadingLattice, JaLatticeError> unidic_or_direct_romaji_lattice(
    std::string_view text, const UnidicReadingIndex& index, const DictionaryOptions& options);

// How far a reading set is shrunk: Reduced as unidic_or_direct_romaji_lattice
// gives it (node counts, and the cell limit of a lattice distance, follow
// that form); Built spells the same strings on the nodes the builder made,
// not reduced at all, for a caller that reads the strings alone (a
// similarity of one pair, or a span search that merges what its spans share
// itself).
enum class SpanLatticeForm { Reduced, Built };

// unidic_or_direct_romaji_lattice in the given form: the same strings and
// the same error.
std::expected<ReadingLattice, JaLatticeError> unidic_or_direct_romaji_lattice(std::string_view text,
                                                                             const UnidicReadingIndex& index,
                                                                             const DictionaryOptions& options,
                                                                             SpanLatticeForm form);

// unidic_or_direct_romaji_lattice of the spans of one text, for a best-span
// search: read(start, end) spells the strings of that of the chars
// [start, end) of the text, with the same error, in the reader's form.
// Spans that end at one place share one segmentation search when they are
// read with their starts descending (spans of a width of at most
// `span_limit` chars); other orders are answered too, with a new search.
// The text must outlive the reader.
class SpanRomajiReader {
 public:
  SpanRomajiReader(const UnidicReadingIndex& index, std::string_view text, const DictionaryOptions& options,
                   std::uint64_t span_limit, SpanLatticeForm form = SpanLatticeForm::Reduced);
  ~SpanRomajiReader();
  SpanRomajiReader(const SpanRomajiReader&) = delete;
  SpanRomajiReader& operator=(const SpanRomajiReader&) = delete;

  std::expected<ReadingLattice, JaLatticeError> read(std::size_t start, std::size_t end);

  // Spans can be judged without being read, from their cuts: the ways of
  // cutting a span into indexed words (of at most max_span_chars chars,
  // with any reading) and characters read as typed (alone, or as a digraph
  // with the next). Every way the span is read (as typed, its dictionary
  // paths with or without stretches read as typed) is one of them, and
  // what a cut's pieces give bounds what that way gives. The pieces are
  // looked up once for the text; the spans of one end, of at most
  // `span_limit` chars, share one pass over their cuts, which goes as far
  // from the end as the starts asked for.

  // True when read(start, end) cannot fail but with UnsupportedCharacter:
  // the span holds no ASCII letter or digit (whose whole span is looked up
  // too) nor a kana without a row, and no cut can pass the romaji limits of
  // one path (1,024 reading characters, 65,536 strings, 1,048,576 symbols).
  // False where that cannot be shown, and for a span no cut covers. The
  // index's lookups do not fail once it is loaded, and the options were
  // checked when the query was read.
  bool reading_cannot_fail(std::size_t start, std::size_t end);

  // At most the length of the shortest and at least that of the longest
  // string of read(start, end), known without reading the span. None where
  // no cut covers the span, or where the shortest string may be empty.
  std::optional<StringLengths> span_lengths(std::size_t start, std::size_t end);

  // At least the node count of read(start, end), in either form, known
  // without reading the span; UINT64_MAX where that cannot be shown (no cut
  // covers the span, or a character no bound holds for, an ASCII letter or
  // digit among them). The builder reads each step of a unit list from its
  // open nodes, at most one per last vowel, and gives each a node per
  // symbol of each alternative (at least one), so that a list adds at most
  // the open nodes times the symbols of the alternatives of each step,
  // counted from six open nodes where a piece begins; lists that share
  // prefixes or segments, and the reduction, add no more. A span is read as
  // typed (one list) or as the paths of one dictionary search (at most
  // max_paths), each of them one of the cuts.
  std::uint64_t most_reading_nodes(std::size_t start, std::size_t end);

 private:
  // What a piece of a cut gives at most (at least, for `least`): symbols of
  // its shortest and longest string, log2 of its strings, reading bytes,
  // and the nodes its steps add to the lattice of one unit list.
  struct Piece {
    std::uint64_t chars = 1;
    std::uint64_t least = 0;
    std::uint64_t most = 0;
    double log2_strings = 0.0;
    std::uint64_t bytes = 0;
    std::uint64_t alternatives = 0;
  };
  // The pieces of the text: per character the piece read as typed (none
  // when it cannot be) and the words starting there (from first_word[i] to
  // first_word[i + 1]); `unbounded` counts the characters before each place
  // that no bound holds for.
  struct Pieces {
    std::vector<std::optional<Piece>> typed;
    std::vector<std::size_t> first_word;
    std::vector<Piece> words;
    std::vector<std::uint32_t> unbounded;
  };
  void find_pieces();
  // The bounds over the cuts of text[start..end), for every start of the
  // spans ending at `end` (see cuts_); false when no cut covers the span.
  bool cut_bounds(std::size_t start, std::size_t end);

  struct Search {
    SuffixSegmenter segmenter;
    // The grouping of the paths of the spans read through this search.
    std::unique_ptr<SharedSegmentReader> grouping;
    std::size_t end;
    std::size_t lowest;
    std::size_t start;  // the last start read
  };
  const UnidicReadingIndex& index_;
  std::string_view text_;
  DictionaryOptions options_;
  std::uint64_t span_limit_;
  SpanLatticeForm form_;
  std::vector<std::size_t> boundaries_;
  std::optional<Pieces> pieces_;
  // Over the cuts of text[p..cuts_end_) for each p from cuts_lowest_ on,
  // at cuts_[cuts_end_ - p]: the fewest and most symbols, the most strings,
  // bytes and lattice nodes (least kNoCut where no cut covers it).
  static constexpr std::uint64_t kNoCut = UINT64_MAX;
  std::size_t cuts_end_ = SIZE_MAX;
  std::size_t cuts_lowest_ = 0;
  std::vector<Piece> cuts_;
  // Without and with direct stretches.
  std::optional<Search> searches_[2];
};

// Whether the index has the exact text (after the width-normalised retry).
std::expected<bool, JaLatticeError> has_dictionary_reading(std::string_view text, const UnidicReadingIndex& index);

// Whether a directly readable text mixing ASCII letters or digits with other
// characters should also be read word by word: true when a run of ASCII
// letters and digits is an indexed word. Pure ASCII texts and texts without
// such a run give false; a single-character run that ends the text (ねこa)
// is not looked up.
std::expected<bool, JaLatticeError> should_try_hybrid_for_direct_ascii(std::string_view text,
                                                                      const UnidicReadingIndex& index);

// The lattice of dictionary paths, each read as its segments' readings (Direct
// mode for direct segments); none for no paths or when every path is skipped.
// Reduced (reduce_reading_lattice): it spells the builder's strings with
// nodes that grow with the text rather than with the number of paths. The
// paths are read from their shared segments (add_paths_by_shared_segments,
// within `grouping_budget`) or, where that gives way, one at a time.
std::expected<std::optional<Lattice>, JaLatticeError> lattice_from_dictionary_reading_paths(
    const KeptPaths& paths, std::uint64_t grouping_budget = kSharedGroupingBudget);

// True when the text holds a character 0-9, A-Z or a-z (fullwidth forms do not
// count).
bool has_ascii_alphanumeric(std::string_view text);

}  // namespace orvel::ja
