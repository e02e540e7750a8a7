#include "ja/segmentation.hpp"

#include <algorithm>
#include <limits>
#include <set>

#include "common/interrupt.hpp"
#include "ja/romaji_expansion.hpp"
#include "ja/unidic_indexed_payload.hpp"
#include "ja/unidic_reading_index.hpp"
#include "text/utf8.hpp"

namespace orvel::ja {

using detail::DictionaryPathLink;

namespace detail {

DictionaryPathBlock::~DictionaryPathBlock() {
  std::vector<std::shared_ptr<const DictionaryPathBlock>> pending = std::move(tails);
  while (!pending.empty()) {
    std::shared_ptr<const DictionaryPathBlock> block = std::move(pending.back());
    pending.pop_back();
    // As its last owner, take its tails before it goes, so that releasing
    // it releases nothing further.
    if (block.use_count() == 1) {
      for (auto& tail : block->tails) pending.push_back(std::move(tail));
      block->tails.clear();
    }
  }
}

std::uint32_t DictionaryPathLink::chars() const {
  std::uint64_t chars = 0;
  for (DictionaryPathLink link = *this; link; link = link.next()) {
    if (const DictionaryReadingSegment* segment = link.segment()) chars += text::count_scalars(segment->reading);
    if (chars >= std::numeric_limits<std::uint32_t>::max()) return std::numeric_limits<std::uint32_t>::max();
  }
  return static_cast<std::uint32_t>(chars);
}

std::uint32_t DictionaryPathBlock::most_chars(std::uint32_t first, std::uint32_t count) const {
  std::uint32_t most = 0;
  std::size_t r = static_cast<std::size_t>(&run_of(first) - runs.data());
  for (; r < runs.size() && runs[r].first_rank < first + count; ++r) most = std::max(most, runs[r].most_chars);
  return most;
}

namespace {

// a + b, saturating at the largest 32-bit count.
std::uint32_t add_chars(std::uint64_t a, std::uint64_t b) {
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(a + b, std::numeric_limits<std::uint32_t>::max()));
}

// The most reading characters of a run of `count` links: its segment before
// links `first_tail`.. of `tails`.
std::uint32_t run_most_chars(const DictionaryReadingSegment* segment, const DictionaryPathBlock* tails,
                             std::uint32_t first_tail, std::uint32_t count) {
  const std::uint64_t own = segment != nullptr ? text::count_scalars(segment->reading) : 0;
  return add_chars(own, tails != nullptr ? tails->most_chars(first_tail, count) : 0);
}

}  // namespace

bool DictionaryPathLink::chars_exceed(std::uint64_t limit) const {
  if (block_->run_of(rank_).most_chars <= limit) return false;
  std::uint64_t chars = 0;
  for (DictionaryPathLink link = *this; link; link = link.next()) {
    if (const DictionaryReadingSegment* segment = link.segment()) chars += text::count_scalars(segment->reading);
    if (chars > limit) return true;
  }
  return false;
}

}  // namespace detail

namespace {

std::string_view node_reading(const DictionaryPathLink& link) {
  const DictionaryReadingSegment* segment = link.segment();
  return segment ? std::string_view(segment->reading) : std::string_view();
}

// Byte order of head + reading(tail) against the same for another key, walking
// the two segment chains side by side. Where both sides reach the start of
// paths kept at one position, their ranks there decide without reading on.
int compare_keys(std::string_view a_head, DictionaryPathLink a, std::string_view b_head, DictionaryPathLink b) {
  for (;;) {
    if (a_head.empty() && b_head.empty()) {
      if (a == b) return 0;
      if (a.position() == b.position()) return a.rank() < b.rank() ? -1 : 1;
    }
    if (a_head.empty()) {
      DictionaryPathLink a_next = a.next();
      if (!a_next) {
        // a has ended: equal only when b ends too.
        for (DictionaryPathLink b_next = b.next(); b_head.empty() && b_next; b_next = b.next()) {
          b_head = node_reading(b);
          b = b_next;
        }
        return b_head.empty() ? 0 : -1;
      }
      a_head = node_reading(a);
      a = a_next;
      continue;
    }
    if (b_head.empty()) {
      DictionaryPathLink b_next = b.next();
      if (!b_next) return 1;
      b_head = node_reading(b);
      b = b_next;
      continue;
    }
    const std::size_t m = std::min(a_head.size(), b_head.size());
    const int c = a_head.substr(0, m).compare(b_head.substr(0, m));
    if (c != 0) return c < 0 ? -1 : 1;
    a_head.remove_prefix(m);
    b_head.remove_prefix(m);
  }
}

// A reading about to be inserted: a first segment's reading before a kept path.
struct Probe {
  std::string_view head;
  DictionaryPathLink tail;
};

int compare(const Probe& a, const Probe& b) { return compare_keys(a.head, a.tail, b.head, b.tail); }

using detail::DictionaryPathBlock;
using Entry = std::shared_ptr<const DictionaryPathBlock>;

// Paths being collected for one position: a first segment (an index in the
// position's block) before `count` consecutive paths kept at a later one.
struct Pending {
  const DictionaryReadingSegment* segment;
  std::uint32_t segment_index;
  const DictionaryPathBlock* tail_block;
  std::uint32_t tail_index;
  std::uint32_t count = 1;

  Probe probe() const { return {segment->reading, DictionaryPathLink(tail_block, tail_index)}; }
  Probe last_probe() const { return {segment->reading, DictionaryPathLink(tail_block, tail_index + count - 1)}; }
};

bool less(const Pending& a, const Probe& b) { return compare(a.probe(), b) < 0; }

// The readings kept at one position while they are being inserted, in byte
// order. They come a run at a time: one first segment before each path kept
// at a later position, in the byte order of those, so the keys of a run
// ascend and usually all come after the keys kept so far (one comparison).
// Such runs are kept whole; a run that falls among the keys kept so far is
// merged in key by key, each found by galloping on from the place of the
// one before.
class EntryBuilder {
 public:
  explicit EntryBuilder(std::uint64_t max_paths) : max_paths_(max_paths) {}

  // A new position, with room for `segments` first segments.
  void start(std::size_t position, std::size_t segments) {
    block_ = std::make_shared<DictionaryPathBlock>();
    block_->position = position;
    block_->segments.reserve(segments);
    kept_.clear();
    kept_count_ = 0;
    whole_runs_ = false;
  }

  bool full() const { return kept_count_ >= max_paths_; }

  // A first segment of this position's paths.
  struct Segment {
    const DictionaryReadingSegment* segment;
    std::uint32_t index;
  };

  Segment add_segment(std::string surface, std::string reading, bool direct) {
    block_->segments.push_back(DictionaryReadingSegment{std::move(surface), std::move(reading), direct});
    return {&block_->segments.back(), static_cast<std::uint32_t>(block_->segments.size() - 1)};
  }

  // Inserts segment + each path kept in `tails`, in their order, until
  // full; a key whose reading is kept already is passed over.
  void insert_run(const Segment& segment, const Entry& tails) {
    const std::size_t count = tails->size;
    if (count == 0 || full()) return;
    const auto key = [&](std::size_t k) {
      return Pending{segment.segment, segment.index, tails.get(), static_cast<std::uint32_t>(k)};
    };
    const std::size_t room = static_cast<std::size_t>(max_paths_ - kept_count_);
    if (kept_.empty() || compare(key(0).probe(), kept_.back().last_probe()) > 0) {
      const std::size_t take = std::min(count, room);
      Pending run = key(0);
      run.count = static_cast<std::uint32_t>(take);
      kept_.push_back(run);
      kept_count_ += take;
      whole_runs_ = whole_runs_ || take > 1;
      keep_tails(tails);
      return;
    }
    one_key_each();
    // The place of each new key among those kept before this run; the keys
    // of a run are distinct and ascend, so their places do too.
    additions_.clear();
    std::size_t place = 0;
    for (std::size_t k = 0; k < count && additions_.size() < room; ++k) {
      const Probe probe = key(k).probe();
      place = lower_bound_from(place, probe);
      if (place < kept_.size() && compare(probe, kept_[place].probe()) == 0) continue;
      additions_.emplace_back(place, k);
    }
    if (additions_.empty()) return;
    keep_tails(tails);
    std::size_t read = kept_.size();
    kept_.resize(kept_.size() + additions_.size());
    kept_count_ = kept_.size();
    std::size_t write = kept_.size();
    for (std::size_t a = additions_.size(); a-- > 0;) {
      const auto [at, k] = additions_[a];
      while (read > at) kept_[--write] = kept_[--read];
      kept_[--write] = key(k);
    }
  }

  // The block of the kept paths, those that go on one another's run
  // (the same segment before consecutive paths of one block) as one run.
  Entry finish() {
    std::uint32_t rank = 0;
    for (const Pending& p : kept_) {
      const detail::DictionaryPathRun* last = block_->runs.empty() ? nullptr : &block_->runs.back();
      const bool goes_on = last != nullptr && last->segment == p.segment_index && last->tails == p.tail_block &&
                           last->first_tail_rank + (rank - last->first_rank) == p.tail_index;
      const std::uint32_t most = detail::run_most_chars(p.segment, p.tail_block, p.tail_index, p.count);
      if (goes_on) {
        block_->runs.back().most_chars = std::max(block_->runs.back().most_chars, most);
      } else {
        block_->runs.push_back(detail::DictionaryPathRun{rank, p.segment_index, p.tail_block, p.tail_index, most});
      }
      rank += p.count;
    }
    block_->size = rank;
    block_->runs.shrink_to_fit();
    block_->segments.shrink_to_fit();
    return std::move(block_);
  }

 private:
  // The first kept key at or after `from` that is not less than `probe`
  // (every key before `from` is less).
  std::size_t lower_bound_from(std::size_t from, const Probe& probe) const {
    std::size_t lo = from;
    std::size_t hi = kept_.size();
    for (std::size_t step = 1;; step *= 2) {
      const std::size_t at = lo + step - 1;
      if (at >= kept_.size()) break;
      if (!less(kept_[at], probe)) {
        hi = at;
        break;
      }
      lo = at + 1;
    }
    while (lo < hi) {
      const std::size_t mid = lo + (hi - lo) / 2;
      if (less(kept_[mid], probe)) {
        lo = mid + 1;
      } else {
        hi = mid;
      }
    }
    return lo;
  }

  // Each kept run as its keys, one entry each, for a merge.
  void one_key_each() {
    if (!whole_runs_) return;
    whole_.swap(kept_);
    kept_.clear();
    for (const Pending& run : whole_) {
      for (std::uint32_t k = 0; k < run.count; ++k) {
        Pending key = run;
        key.tail_index = run.tail_index + k;
        key.count = 1;
        kept_.push_back(key);
      }
    }
    whole_runs_ = false;
  }

  void keep_tails(const Entry& tails) {
    if (std::find(block_->tails.begin(), block_->tails.end(), tails) == block_->tails.end()) {
      block_->tails.push_back(tails);
    }
  }

  std::uint64_t max_paths_;
  std::shared_ptr<DictionaryPathBlock> block_;
  // The keys kept, in byte order: runs kept whole, or one key each once
  // a run was merged in (whole_runs_ false).
  std::vector<Pending> kept_;
  std::size_t kept_count_ = 0;
  bool whole_runs_ = false;
  std::vector<Pending> whole_;
  std::vector<std::pair<std::size_t, std::size_t>> additions_;
};

bool empty(const Entry& entry) { return !entry || entry->size == 0; }

// A span found in the index: its end and its readings (a range of the
// search's reading views).
struct Candidate {
  std::size_t end;
  std::size_t first_reading;
  std::size_t reading_count;
};

// The ASCII character a width-folded character becomes (normalize_ascii_width),
// or -1 for any other character; `c` is one character of valid UTF-8.
int width_folded(std::string_view c) {
  if (c.size() != 3) return -1;
  const auto b0 = static_cast<unsigned char>(c[0]);
  const auto b1 = static_cast<unsigned char>(c[1]);
  const auto b2 = static_cast<unsigned char>(c[2]);
  if (b0 == 0xE3 && b1 == 0x80 && b2 == 0x80) return ' ';
  if (b0 == 0xEF && b1 == 0xBC && b2 >= 0x81 && b2 <= 0xBF) return b2 - 0x60;
  if (b0 == 0xEF && b1 == 0xBD && b2 >= 0x80 && b2 <= 0x9E) return b2 - 0x20;
  return -1;
}

}  // namespace

// The backward search over text[0..end): position v keeps the paths of
// text[v..end) alone, so one search serves every start.
class SuffixSegmenter::Search {
 public:
  Search(const UnidicReadingIndex& index, std::string_view text, std::span<const std::size_t> boundaries,
         std::size_t end, std::size_t lowest, const DictionaryOptions& options, bool include_direct)
      : index_(index), text_(text), b_(boundaries), n_(end), lowest_(lowest), options_(options),
        include_direct_(include_direct), max_span_(options.max_span_chars), entries_(end - lowest + 1),
        run_end_(include_direct ? end - lowest + 1 : 0, end), v_(end) {
    auto end_of_text = std::make_shared<DictionaryPathBlock>();
    end_of_text->position = end;
    end_of_text->size = 1;
    end_of_text->runs.push_back(detail::DictionaryPathRun{});
    entry(end) = std::move(end_of_text);
    if (include_direct_ && end > lowest) set_run_end(end - 1);
    // Spans of valid UTF-8 are looked up in an indexed index by walking its
    // fst along the text (see walk_candidates).
    if (const IndexedUnidicPayload* indexed = index.indexed();
        indexed != nullptr && text::validate_utf8(text.substr(b_[lowest], b_[end] - b_[lowest]))) {
      payload_ = &indexed->container();
    }
  }

  std::expected<Entry, UnidicArtifactPayloadError> kept_from(std::size_t from) {
    while (!error_ && v_ > from) {
      poll_interrupt();
      step(v_ - 1);
    }
    if (error_) return std::unexpected(*error_);
    return entry(from);
  }

 private:
  Entry& entry(std::size_t position) { return entries_[position - lowest_]; }
  std::size_t run_end(std::size_t position) const { return run_end_[position - lowest_]; }
  // The end of the directly readable run from `position` (the position
  // itself when its character cannot be read as typed).
  void set_run_end(std::size_t position) {
    std::size_t pos = b_[position];
    const bool readable = is_directly_readable_char(text::next_scalar(text_, pos));
    run_end_[position - lowest_] = readable ? (position + 1 == n_ ? n_ : run_end(position + 1)) : position;
  }

  void step(std::size_t v) {
    // run_end of v is known; that of v - 1 is read below.
    if (include_direct_ && v > lowest_) set_run_end(v - 1);
    candidates_.clear();
    views_.clear();
    looked_up_.clear();
    const std::size_t last_end = static_cast<std::size_t>(std::min<std::uint64_t>(v + max_span_, n_));
    // The spans from v that end where paths go on, each looked up with the
    // width-normalised retry (try_readings), in ascending order.
    std::size_t e = payload_ != nullptr ? walk_candidates(v, last_end) : v + 1;
    for (; e <= last_end; ++e) {
      if (empty(entry(e))) continue;
      auto found = index_.try_readings(text_.substr(b_[v], b_[e] - b_[v]));
      if (!found) {
        error_ = std::move(found.error());
        return;
      }
      if (!*found) continue;
      // An indexed index's readings were decoded for this call: they are
      // kept while their views are read.
      looked_up_.push_back(std::move(**found));
      const std::size_t first = views_.size();
      for (const std::string& reading : looked_up_.back()) views_.emplace_back(reading);
      candidates_.push_back(Candidate{e, first, views_.size() - first});
    }
    if (options_.longest_only && !include_direct_ && candidates_.size() > 1) {
      candidates_.erase(candidates_.begin(), candidates_.end() - 1);
    }

    // Each reading used makes one segment, and the direct stretch one more.
    std::size_t segments = include_direct_ ? 1 : 0;
    for (const Candidate& candidate : candidates_) {
      std::size_t used = candidate.reading_count;
      if (options_.max_readings_per_segment) {
        used = static_cast<std::size_t>(std::min<std::uint64_t>(used, *options_.max_readings_per_segment));
      }
      segments += used;
    }
    EntryBuilder& builder = builder_;
    builder.start(v, segments);
    for (const Candidate& candidate : candidates_) {
      if (builder.full()) break;
      const std::string_view surface = text_.substr(b_[v], b_[candidate.end] - b_[v]);
      std::size_t used = candidate.reading_count;
      if (options_.max_readings_per_segment) {
        used = static_cast<std::size_t>(std::min<std::uint64_t>(used, *options_.max_readings_per_segment));
      }
      const Entry& tails = entry(candidate.end);
      for (std::size_t r = 0; r < used && !builder.full(); ++r) {
        builder.insert_run(
            builder.add_segment(std::string(surface), std::string(views_[candidate.first_reading + r]), false), tails);
      }
    }
    if (include_direct_ && !builder.full() && run_end(v) > v && !empty(entry(run_end(v)))) {
      const std::size_t d = run_end(v);
      const std::string surface(text_.substr(b_[v], b_[d] - b_[v]));
      builder.insert_run(builder.add_segment(surface, surface, true), entry(d));
    }
    entry(v) = builder.finish();
    v_ = v;

    // Drop what no earlier position can reach any more: spans from v' < v
    // end before v + max_span, and a direct stretch from v' < v ends where
    // the run through v - 1 ends.
    const bool has_earlier = v > lowest_;
    const auto needed_by_direct = [&](std::size_t e) { return include_direct_ && has_earlier && run_end(v - 1) == e; };
    if (v + max_span_ <= n_ && !needed_by_direct(v + max_span_)) entry(v + max_span_) = Entry{};
    if (include_direct_ && has_earlier && run_end(v) > v && run_end(v) >= v + max_span_ &&
        !needed_by_direct(run_end(v))) {
      entry(run_end(v)) = Entry{};
    }
  }

  // The lookups of step() by walking the fst from position v: one cursor
  // along the text as it is and one along its width-normalised form, so
  // that each span costs the transitions of its last character. Gives the
  // same candidates as the lookups, for the spans up to the returned end;
  // from there (a damaged map, or a record that does not decode) the spans
  // are looked up one by one, which gives the exact error.
  std::size_t walk_candidates(std::size_t v, std::size_t last_end) {
    if (!root_) {
      auto root = payload_->fst().cursor();
      if (!root) return v + 1;
      root_ = *root;
    }
    const auto walk = [](io::FstMap::Cursor& cursor, std::string_view bytes) {
      for (const char byte : bytes) {
        auto stepped = cursor.step(static_cast<std::uint8_t>(byte));
        if (!stepped) return false;
        if (!*stepped) break;
      }
      return true;
    };
    io::FstMap::Cursor exact = *root_;
    // The normalised form is the text itself up to the first character that
    // folds: its cursor starts there as a copy of the exact one.
    std::optional<io::FstMap::Cursor> normalised;
    for (std::size_t e = v + 1; e <= last_end; ++e) {
      const std::string_view c = text_.substr(b_[e - 1], b_[e] - b_[e - 1]);
      const int fold = width_folded(c);
      if (fold >= 0 && !normalised) normalised = exact;
      if (!walk(exact, c)) return e;
      if (normalised) {
        const char ascii = static_cast<char>(fold);
        if (!walk(*normalised, fold >= 0 ? std::string_view(&ascii, 1) : c)) return e;
      }
      if (!exact.alive() && !(normalised && normalised->alive())) return last_end + 1;
      if (empty(entry(e))) continue;
      std::optional<std::uint64_t> value;
      if (exact.alive()) {
        auto found = exact.value();
        if (!found) return e;
        value = *found;
      }
      if (!value && normalised && normalised->alive()) {
        auto found = normalised->value();
        if (!found) return e;
        value = *found;
      }
      if (!value) continue;
      const std::size_t first = views_.size();
      if (!payload_->reading_views_at(*value, views_)) return e;
      candidates_.push_back(Candidate{e, first, views_.size() - first});
    }
    return last_end + 1;
  }

  const UnidicReadingIndex& index_;
  const io::IndexedPayload* payload_ = nullptr;
  std::optional<io::FstMap::Cursor> root_;
  std::string_view text_;
  std::span<const std::size_t> b_;
  std::size_t n_;
  std::size_t lowest_;
  DictionaryOptions options_;
  bool include_direct_;
  std::uint64_t max_span_;
  std::vector<Entry> entries_;
  std::vector<std::size_t> run_end_;
  std::size_t v_;  // entries are made down to here
  std::optional<UnidicArtifactPayloadError> error_;
  std::vector<Candidate> candidates_;
  // The readings of the candidates: views of the index, of its payload or
  // of the readings looked up the plain way in an indexed index.
  std::vector<std::string_view> views_;
  // (Moving one keeps its strings where they are.)
  std::vector<UnidicReadings> looked_up_;
  EntryBuilder builder_{options_.max_paths};
};

SuffixSegmenter::SuffixSegmenter(const UnidicReadingIndex& index, std::string_view text,
                                 std::span<const std::size_t> boundaries, std::size_t end, std::size_t lowest,
                                 const DictionaryOptions& options, bool include_direct) {
  if (auto ok = check_dictionary_option_limits(options); !ok) {
    error_ = UnidicArtifactPayloadError::from_option_limit(ok.error());
  } else if (options.max_span_chars != 0 && options.max_paths != 0 && end > lowest) {
    search_ = std::make_unique<Search>(index, text, boundaries, end, lowest, options, include_direct);
  }
}

SuffixSegmenter::SuffixSegmenter(SuffixSegmenter&&) noexcept = default;
SuffixSegmenter& SuffixSegmenter::operator=(SuffixSegmenter&&) noexcept = default;
SuffixSegmenter::~SuffixSegmenter() = default;

std::expected<KeptPaths, UnidicArtifactPayloadError> SuffixSegmenter::kept_from(std::size_t from) {
  if (error_) return std::unexpected(*error_);
  if (!search_) return KeptPaths();
  auto kept = search_->kept_from(from);
  if (!kept) return std::unexpected(std::move(kept.error()));
  return KeptPaths(std::move(*kept));
}

std::expected<KeptPaths, UnidicArtifactPayloadError> kept_reading_paths(const UnidicReadingIndex& index,
                                                                        std::string_view text,
                                                                        const DictionaryOptions& options,
                                                                        bool include_direct) {
  const std::vector<std::size_t> b = char_boundaries(text);
  SuffixSegmenter search(index, text, b, b.size() - 1, 0, options, include_direct);
  return search.kept_from(0);
}

namespace {

std::string reading_of(DictionaryPathLink link) {
  std::string reading;
  for (; link; link = link.next()) reading += node_reading(link);
  return reading;
}

}  // namespace

DictionaryReadingPath::DictionaryReadingPath(std::vector<DictionaryReadingSegment> segments) {
  std::shared_ptr<const detail::DictionaryPathBlock> tail;
  for (auto it = segments.rbegin(); it != segments.rend(); ++it) {
    auto block = std::make_shared<detail::DictionaryPathBlock>();
    block->segments.push_back(std::move(*it));
    block->size = 1;
    block->runs.push_back(
        detail::DictionaryPathRun{0, 0, tail.get(), 0, detail::run_most_chars(&block->segments.front(), tail.get(), 0, 1)});
    if (tail) block->tails.push_back(std::move(tail));
    tail = std::move(block);
  }
  block_ = std::move(tail);
}

std::string DictionaryReadingPath::reading() const { return reading_of(head()); }

std::vector<DictionaryReadingSegment> DictionaryReadingPath::segments() const {
  std::vector<DictionaryReadingSegment> out;
  for_each_segment([&](const DictionaryReadingSegment& s) { out.push_back(s); });
  return out;
}

std::size_t DictionaryReadingPath::segment_count() const {
  std::size_t count = 0;
  for_each_segment([&](const DictionaryReadingSegment&) { ++count; });
  return count;
}

std::expected<DictionaryOptions, JaLatticeError> validate_dictionary_options(const DictionaryOptions& options) {
  if (auto ok = check_dictionary_option_limits(options); !ok) {
    return std::unexpected(JaLatticeError::dictionary(UnidicArtifactPayloadError::from_option_limit(ok.error()).message()));
  }
  return options;
}

std::optional<std::size_t> direct_fallback_end(std::string_view text, std::span<const std::size_t> boundaries,
                                               std::size_t start, std::size_t end) {
  std::size_t i = start;
  while (i < end) {
    std::size_t pos = boundaries[i];
    if (!is_directly_readable_char(text::next_scalar(text, pos))) break;
    ++i;
  }
  if (i > start) return i;
  return std::nullopt;
}

}  // namespace orvel::ja
