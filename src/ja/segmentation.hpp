#pragma once
// Dictionary segmentation of a Japanese text: every way to cut the text into
// indexed words (and, optionally, stretches read as typed), with the words'
// readings combined into readings of the whole text.
//
// The search runs from the end of the text to its start. Position v keeps at
// most `max_paths` distinct readings of text[v..n], each inserted in a fixed
// order (candidate spans by ascending end, readings in stored order, suffix
// paths in byte order of their reading) where the first insertion of a
// reading wins. Paths share their tails: a path is its first segment plus a
// reference to the path it continues. The paths kept at a position are held
// as runs, a first segment before consecutive paths kept at one later
// position, so that a long text, whose positions mostly keep one run each,
// takes memory that grows with its length, not with paths times length.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/dictionary_options.hpp"
#include "ja/ja_lattice_error.hpp"
#include "ja/unidic_artifact_payload_error.hpp"
#include "text/utf8.hpp"

namespace orvel::ja {

class UnidicReadingIndex;

struct DictionaryReadingSegment {
  // The stretch of the input covered, exactly as typed.
  std::string surface;
  // A reading of the surface from the index; the surface itself when direct.
  std::string reading;
  // A stretch read as typed rather than a dictionary word.
  bool direct = false;

  friend bool operator==(const DictionaryReadingSegment&, const DictionaryReadingSegment&) = default;
};

namespace detail {
struct DictionaryPathBlock;

// One link of a shared segment chain: path `rank` of those kept at one text
// position, whose block holds them. A link is a handle, compared by value;
// the default one (false) stands for no link.
class DictionaryPathLink {
 public:
  DictionaryPathLink() = default;
  DictionaryPathLink(const DictionaryPathBlock* block, std::uint32_t rank) : block_(block), rank_(rank) {}

  explicit operator bool() const { return block_ != nullptr; }
  // Null at the end of the text.
  const DictionaryReadingSegment* segment() const;
  // The link of the path this one continues; none at the end of the text.
  DictionaryPathLink next() const;
  // The character position where the segment starts.
  std::uint64_t position() const;
  // The order of the path's reading among those kept at `position`.
  std::uint32_t rank() const { return rank_; }
  // Reading characters from this link to the end of its chain (saturating),
  // counted along it.
  std::uint32_t chars() const;
  // Whether those characters are more than `limit`, counting no further
  // than needed.
  bool chars_exceed(std::uint64_t limit) const;

  friend bool operator==(const DictionaryPathLink&, const DictionaryPathLink&) = default;

 private:
  const DictionaryPathBlock* block_ = nullptr;
  std::uint32_t rank_ = 0;
};

// Links kept at one position that follow one another in rank: one first
// segment before paths of one later block, at consecutive ranks there. A
// long text keeps one run per position, however many paths.
struct DictionaryPathRun {
  static constexpr std::uint32_t kNoSegment = 0xFFFFFFFFu;
  std::uint32_t first_rank = 0;        // rank of its first link here
  std::uint32_t segment = kNoSegment;  // index in the block's segments; none at the end of the text
  const DictionaryPathBlock* tails = nullptr;  // owned by this block; null at the end of the text
  std::uint32_t first_tail_rank = 0;
  // At least the reading characters of each of its links to the end of the
  // text (saturating), so that most limit checks need not walk the chains.
  std::uint32_t most_chars = 0;
};

// The links kept at one position, in byte order of their reading, as runs,
// with their first segments. A block owns the blocks its runs continue
// into, so a chain keeps exactly the blocks it passes through.
struct DictionaryPathBlock {
  DictionaryPathBlock() = default;
  DictionaryPathBlock(const DictionaryPathBlock&) = delete;
  DictionaryPathBlock& operator=(const DictionaryPathBlock&) = delete;
  // Releases the chain of owned blocks one at a time: a text of many
  // thousands of positions would otherwise release it recursively.
  ~DictionaryPathBlock();

  // The run holding link `rank`.
  const DictionaryPathRun& run_of(std::uint32_t rank) const;
  // At least the reading characters of each of the `count` links from
  // `first` (the most_chars of the runs holding them).
  std::uint32_t most_chars(std::uint32_t first, std::uint32_t count) const;

  std::uint64_t position = 0;
  std::uint32_t size = 0;  // links
  std::vector<DictionaryReadingSegment> segments;
  std::vector<DictionaryPathRun> runs;  // by first_rank
  // The blocks the runs continue into, each once. Mutable only for the
  // destructor, which takes them from a block it is the last owner of.
  mutable std::vector<std::shared_ptr<const DictionaryPathBlock>> tails;
};

inline const DictionaryPathRun& DictionaryPathBlock::run_of(std::uint32_t rank) const {
  if (runs.size() == 1) return runs.front();
  std::size_t lo = 0;
  std::size_t hi = runs.size();
  while (hi - lo > 1) {
    const std::size_t mid = lo + (hi - lo) / 2;
    if (runs[mid].first_rank <= rank) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  return runs[lo];
}

inline const DictionaryReadingSegment* DictionaryPathLink::segment() const {
  const DictionaryPathRun& run = block_->run_of(rank_);
  return run.segment == DictionaryPathRun::kNoSegment ? nullptr : &block_->segments[run.segment];
}

inline DictionaryPathLink DictionaryPathLink::next() const {
  const DictionaryPathRun& run = block_->run_of(rank_);
  if (run.tails == nullptr) return {};
  return {run.tails, run.first_tail_rank + (rank_ - run.first_rank)};
}

inline std::uint64_t DictionaryPathLink::position() const { return block_->position; }
}  // namespace detail

// One segmentation of a whole text: its segments in text order and the
// concatenation of their readings.
class DictionaryReadingPath {
 public:
  DictionaryReadingPath() = default;
  explicit DictionaryReadingPath(std::vector<DictionaryReadingSegment> segments);
  DictionaryReadingPath(std::shared_ptr<const detail::DictionaryPathBlock> block, std::uint32_t rank)
      : block_(std::move(block)), rank_(rank) {}

  // The concatenation of the segments' readings, made on each call.
  std::string reading() const;
  // The first link of the segment chain (shared with other paths of the same
  // search); null for a path without segments.
  detail::DictionaryPathLink head() const { return block_ ? detail::DictionaryPathLink(block_.get(), rank_) : detail::DictionaryPathLink(); }
  std::vector<DictionaryReadingSegment> segments() const;
  std::size_t segment_count() const;

  // Calls f(const DictionaryReadingSegment&) for each segment in order.
  template <class F>
  void for_each_segment(F&& f) const {
    for (detail::DictionaryPathLink link = head(); link; link = link.next()) {
      if (const DictionaryReadingSegment* segment = link.segment()) f(*segment);
    }
  }

  friend bool operator==(const DictionaryReadingPath& a, const DictionaryReadingPath& b) {
    return a.segments() == b.segments();
  }

 private:
  std::shared_ptr<const detail::DictionaryPathBlock> block_;
  std::uint32_t rank_ = 0;
};

// The paths a search keeps at one position, as the block holding them: path
// i is the chain from the block's link i, the paths in byte order of their
// reading. Handing on the block rather than a path each saves a reference
// count per path.
class KeptPaths {
 public:
  KeptPaths() = default;
  explicit KeptPaths(std::shared_ptr<const detail::DictionaryPathBlock> block) : block_(std::move(block)) {}

  std::size_t size() const { return block_ ? block_->size : 0; }
  bool empty() const { return size() == 0; }
  detail::DictionaryPathLink head(std::size_t i) const {
    return detail::DictionaryPathLink(block_.get(), static_cast<std::uint32_t>(i));
  }
  DictionaryReadingPath path(std::size_t i) const {
    return DictionaryReadingPath(block_, static_cast<std::uint32_t>(i));
  }

 private:
  std::shared_ptr<const detail::DictionaryPathBlock> block_;
};

// The option limits (max_span_chars 256, max_paths 16384, then
// max_readings_per_segment 256 when given) as a query error: a copy of the
// options, or Dictionary carrying the ArtifactLimitExceeded message.
std::expected<DictionaryOptions, JaLatticeError> validate_dictionary_options(const DictionaryOptions& options);

// Every segmentation of the text, as the block that holds them, in byte
// order of the reading; with `include_direct`, stretches that can be read
// as typed become direct segments (not limited by max_span_chars). Empty
// when the text is empty, max_span_chars or max_paths is 0, or nothing
// covers the text. Errors: an option limit, or a lookup error of an indexed
// index.
std::expected<KeptPaths, UnidicArtifactPayloadError> kept_reading_paths(const UnidicReadingIndex& index,
                                                                        std::string_view text,
                                                                        const DictionaryOptions& options,
                                                                        bool include_direct);

// The search of kept_reading_paths over text[0..end), kept so
// that it answers for every suffix: the segmentations of text[from..end)
// for each `from` asked for, in descending order (the search runs from the
// end towards the start, and what it keeps at a position depends only on
// the text after it). Spans of one text that end at one place are read this
// way with one search. `boundaries` are those of the whole text
// (char_boundaries), `lowest` the smallest `from` that will be asked for.
// An error (an option limit, or a lookup error at some position) is the
// answer for every `from` at or before the position where it came up, as
// it would be for the text from there.
class SuffixSegmenter {
 public:
  SuffixSegmenter(const UnidicReadingIndex& index, std::string_view text, std::span<const std::size_t> boundaries,
                  std::size_t end, std::size_t lowest, const DictionaryOptions& options, bool include_direct);
  SuffixSegmenter(SuffixSegmenter&&) noexcept;
  SuffixSegmenter& operator=(SuffixSegmenter&&) noexcept;
  ~SuffixSegmenter();

  // The segmentations of text[from..end), as kept_reading_paths gives them
  // for that text; lowest <= from <= end, descending over calls.
  std::expected<KeptPaths, UnidicArtifactPayloadError> kept_from(std::size_t from);

 private:
  class Search;
  std::unique_ptr<Search> search_;
  std::optional<UnidicArtifactPayloadError> error_;
};

// The end of the longest stretch text[b[start]..b[i]], start < i <= end,
// that can be read as typed, or nullopt when not even one character can.
// `boundaries` holds the byte offset of every character followed by the
// text's byte length.
std::optional<std::size_t> direct_fallback_end(std::string_view text, std::span<const std::size_t> boundaries,
                                               std::size_t start, std::size_t end);

// Byte offsets of every character of valid UTF-8, then its byte length.
using text::char_boundaries;

}  // namespace orvel::ja
