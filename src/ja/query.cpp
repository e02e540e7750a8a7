#include "ja/query.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "common/interrupt.hpp"

#include "common/fatal_error.hpp"
#include "core/string_distance.hpp"
#include "ja/romaji_expansion.hpp"
#include "ja/romaji_lattice_fronts.hpp"
#include "ja/romaji_lattice_reduction.hpp"
#include "ja/romaji_steps.hpp"
#include "ja/romaji_table.hpp"
#include "ja/shared_path_lattice.hpp"
#include "ja/unidic_reading_index.hpp"
#include "text/utf8.hpp"

namespace orvel::ja {

namespace {

bool is_ascii_alphanumeric(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool is_skippable(const JaLatticeError& error) {
  return error.kind == JaLatticeError::Kind::UnsupportedCharacter ||
         error.kind == JaLatticeError::Kind::MissingRomajiVariant;
}

JaLatticeError dictionary_error(const UnidicArtifactPayloadError& error) {
  return JaLatticeError::dictionary(error.message());
}

// The readings of a lookup that are used: the first max_readings_per_segment.
std::size_t used_readings(const UnidicReadings& readings, const DictionaryOptions& options) {
  std::size_t used = readings.size();
  if (options.max_readings_per_segment) {
    used = static_cast<std::size_t>(std::min<std::uint64_t>(used, *options.max_readings_per_segment));
  }
  return used;
}

// The romaji strings of a unit list depend on its units alone, and many
// dictionary paths of one text (東京 as one word or as 東 and 京) spell the
// same units: a list seen before adds nothing and fails nothing new.
class SeenUnitLists {
 public:
  // False when the same units were offered before.
  bool first_time(std::span<const Unit> units) {
    key_.clear();
    for (const Unit& unit : units) {
      key_ += static_cast<char>('0' + static_cast<int>(unit.kind));
      key_ += unit.text;
      key_ += '\0';
    }
    return seen_.insert(key_).second;
  }

 private:
  std::unordered_set<std::string> seen_;
  std::string key_;
};

// Adds the paths of one search to a builder one at a time, as add_path of
// SegmentedLattice adds each: its segments' units (a segment with an
// unsupported character skipping the path), then their steps (a kana without
// a row skipping it) into the builder's trie of step prefixes. A path that
// begins with the segments of the last path added (the same segments, as
// paths of one search share them) reaches the trie node after their steps
// without reading them again: the walk goes on from the last boundary
// between those segments that no step crosses or looks across, so the units
// and steps read for each path are about those after where it leaves the
// path before it. Adding a unit list that was added before adds nothing,
// so no list is kept to tell repeats apart.
class PathByPath {
 public:
  explicit PathByPath(RomajiLatticeBuilder& builder) : builder_(builder) {}

  // Adds the paths in their order.
  std::expected<void, JaLatticeError> add_all(const KeptPaths& paths) {
    plan(paths);
    bool last_added = false;
    for (std::size_t i = 0; i < paths.size(); ++i) {
      poll_interrupt();
      std::expected<Added, JaLatticeError> added = Added::NoStep;
      // Where the path before was the last one added, the walk goes on from
      // the boundary planned, if the trie node there is known.
      const std::size_t from = plans_[i].from;
      if (i > 0 && last_added && plans_[i].link && from < nodes_.size() &&
          (from == 0 || nodes_[from] != RomajiLatticeBuilder::kNoTrieNode)) {
        added = add_from(from, plans_[i].link);
        if (added && *added == Added::NoStep) added = add_from(0, first_segment(paths.head(i)));
      } else {
        added = add(paths.head(i));
      }
      if (!added) return std::unexpected(std::move(added.error()));
      last_added = *added == Added::Added;
    }
    return {};
  }

 private:
  // The units of one segment, read once.
  struct SegmentUnits {
    bool supported = false;
    std::uint32_t first = 0;
    std::uint32_t count = 0;
  };

  static detail::DictionaryPathLink first_segment(detail::DictionaryPathLink link) {
    while (link && link.segment() == nullptr) link = link.next();
    return link;
  }
  static detail::DictionaryPathLink next_segment(detail::DictionaryPathLink link) {
    return first_segment(link.next());
  }

  const SegmentUnits& units_of(const DictionaryReadingSegment* segment) {
    auto [at, inserted] = segment_units_.try_emplace(segment);
    if (inserted) {
      const std::size_t before = unit_pool_.size();
      const auto mode = segment->direct ? RomajiSegmentMode::Direct : RomajiSegmentMode::Reading;
      if (auto ok = append_segments(segment->reading, mode, unit_pool_); ok) {
        at->second = SegmentUnits{true, static_cast<std::uint32_t>(before),
                                  static_cast<std::uint32_t>(unit_pool_.size() - before)};
      } else {
        unsupported_.emplace(segment, std::move(ok.error()));
      }
    }
    return at->second;
  }

  enum class Added { Added, Skipped, NoStep };

  // Where path i leaves the path before it: the last boundary before its
  // last segment, among those the two share, that no step crosses or looks
  // across, and its link there (none where the path has no segment).
  struct Plan {
    std::size_t from = 0;
    detail::DictionaryPathLink link;
  };

  // The plans of all paths, found by walking every path a segment at a
  // time together: paths of one search mostly stand at the same places at
  // once, whose links lie side by side in one block, rather than each path
  // walked on its own through a block per segment.
  void plan(const KeptPaths& paths) {
    const std::size_t m = paths.size();
    plans_.assign(m, Plan{});
    at_.resize(m);
    looks_ahead_.assign(m, false);
    active_.clear();
    for (std::size_t i = 0; i < m; ++i) at_[i] = first_segment(paths.head(i));
    // Pair i (with path i - 1) walks while their segments agree.
    for (std::size_t i = 1; i < m; ++i) active_.push_back(static_cast<std::uint32_t>(i));
    const DictionaryReadingSegment* cached = nullptr;
    SegmentUnits cached_units;
    const auto read = [&](const DictionaryReadingSegment* segment) -> const SegmentUnits& {
      if (segment != cached) {
        cached = segment;
        cached_units = units_of(segment);
      }
      return cached_units;
    };
    for (std::size_t depth = 0; !active_.empty(); ++depth) {
      poll_interrupt();
      std::size_t kept = 0;
      for (const std::uint32_t i : active_) {
        const detail::DictionaryPathLink mine = at_[i];
        const detail::DictionaryPathLink theirs = at_[i - 1];
        if (!mine) continue;
        if (!looks_ahead_[i]) plans_[i] = Plan{depth, mine};
        if (!theirs || theirs.segment() != mine.segment()) continue;
        const SegmentUnits& units = read(mine.segment());
        if (!units.supported) continue;
        if (units.count > 0) looks_ahead_[i] = looks_ahead(unit_pool_[units.first + units.count - 1]);
        active_[kept++] = i;
      }
      active_.resize(kept);
      // Every path of a pair still walking, and the path after the last
      // one, steps on; the others are left where they stand.
      for (std::size_t k = 0; k < active_.size(); ++k) {
        const std::uint32_t i = active_[k];
        if (k == 0 || active_[k - 1] != i - 1) at_[i - 1] = next_segment(at_[i - 1]);
        at_[i] = next_segment(at_[i]);
      }
    }
  }

  // Adds the path from where it leaves the last path added, found by
  // walking it along that path's segments.
  std::expected<Added, JaLatticeError> add(detail::DictionaryPathLink head) {
    links_.clear();
    detail::DictionaryPathLink mine = first_segment(head);
    while (mine && links_.size() < last_segments_.size() && mine.segment() == last_segments_[links_.size()]) {
      links_.push_back(mine);
      mine = next_segment(mine);
    }
    const std::size_t shared = links_.size();
    // At least one segment is read again (so that the last step is taken
    // as the last), from a boundary whose trie node is known.
    std::size_t from = !mine && shared > 0 ? shared - 1 : shared;
    while (from > 0 && nodes_[from] == RomajiLatticeBuilder::kNoTrieNode) --from;
    auto added = add_from(from, from < shared ? links_[from] : mine);
    if (added && *added == Added::NoStep) added = add_from(0, first_segment(head));
    return added;
  }

  // Adds the path whose segments from index `from` on start at `link`,
  // going on from the trie node the last path added reached before that
  // segment. NoStep, with nothing added, when those segments give no step
  // and `from` is not 0.
  std::expected<Added, JaLatticeError> add_from(std::size_t from, detail::DictionaryPathLink link) {
    units_.clear();
    boundaries_.clear();
    segments_.clear();
    for (; link; link = next_segment(link)) {
      const DictionaryReadingSegment* segment = link.segment();
      segments_.push_back(segment);
      const SegmentUnits& read = units_of(segment);
      if (!read.supported) {
        const JaLatticeError& error = unsupported_.at(segment);
        if (error.kind == JaLatticeError::Kind::UnsupportedCharacter) return Added::Skipped;
        return std::unexpected(error);
      }
      units_.insert(units_.end(), unit_pool_.begin() + read.first, unit_pool_.begin() + read.first + read.count);
      // A boundary that no step crosses or looks across ends a piece (the
      // one at `from` is such a boundary).
      const bool clean = units_.empty() || !looks_ahead(units_.back());
      boundaries_.push_back(clean ? units_.size() : kNotClean);
    }
    const std::size_t segments = from + boundaries_.size();
    piece_ends_.clear();
    for (std::size_t k = 0; k + 1 < boundaries_.size(); ++k) {
      if (boundaries_[k] != kNotClean) piece_ends_.push_back(boundaries_[k]);
    }
    piece_ends_.push_back(units_.size());
    const std::uint32_t start = from == 0 ? RomajiLatticeBuilder::kTrieRoot : nodes_[from];
    auto added = builder_.add_pieces_from(start, units_, piece_ends_, piece_nodes_);
    if (!added) {
      if (added.error().kind == JaLatticeError::Kind::MissingRomajiVariant) return Added::Skipped;
      return std::unexpected(std::move(added.error()));
    }
    if (!*added) return Added::NoStep;
    // The trie node before each segment of this path: those up to `from`
    // are the last path's, whose segments this one shares.
    nodes_.resize(segments + 1);
    std::size_t piece = 0;
    for (std::size_t k = 0; k + 1 < boundaries_.size(); ++k) {
      nodes_[from + k + 1] = boundaries_[k] != kNotClean ? piece_nodes_[piece++] : RomajiLatticeBuilder::kNoTrieNode;
    }
    nodes_[segments] = RomajiLatticeBuilder::kNoTrieNode;
    nodes_[0] = RomajiLatticeBuilder::kTrieRoot;
    last_segments_.resize(from);
    last_segments_.insert(last_segments_.end(), segments_.begin(), segments_.end());
    return Added::Added;
  }

  static bool looks_ahead(const Unit& last) { return last.is_kana("っ") || last.kind == Unit::Kind::Ascii; }

  static constexpr std::size_t kNotClean = SIZE_MAX;

  RomajiLatticeBuilder& builder_;
  std::unordered_map<const DictionaryReadingSegment*, SegmentUnits> segment_units_;
  std::unordered_map<const DictionaryReadingSegment*, JaLatticeError> unsupported_;
  std::vector<Unit> unit_pool_;
  // The segments of the last path added, and the trie node before each
  // of them
  // (kNoTrieNode where a step crosses or looks across the boundary).
  std::vector<const DictionaryReadingSegment*> last_segments_;
  std::vector<std::uint32_t> nodes_{RomajiLatticeBuilder::kTrieRoot};
  std::vector<const DictionaryReadingSegment*> segments_;
  std::vector<detail::DictionaryPathLink> links_;
  std::vector<Unit> units_;
  std::vector<std::size_t> boundaries_;
  std::vector<std::size_t> piece_ends_;
  std::vector<std::uint32_t> piece_nodes_;
  std::vector<Plan> plans_;
  std::vector<detail::DictionaryPathLink> at_;
  std::vector<bool> looks_ahead_;
  std::vector<std::uint32_t> active_;
};

// Builds one lattice from segmented inputs added one by one, so that the
// inputs of many dictionary paths never exist all at once.
class SegmentedLattice {
 public:
  std::expected<void, JaLatticeError> add_stretch(std::string_view text, RomajiSegmentMode mode) {
    stretches_.assign(1, RomajiSegmentInput{text, mode});
    return add();
  }

  std::expected<void, JaLatticeError> add_path(const DictionaryReadingPath& path) {
    stretches_.clear();
    path.for_each_segment([&](const DictionaryReadingSegment& segment) {
      stretches_.push_back(
          RomajiSegmentInput{segment.reading, segment.direct ? RomajiSegmentMode::Direct : RomajiSegmentMode::Reading});
    });
    return add();
  }

  // The paths of one search, from their shared segments where that reads
  // them as add_path would.
  std::expected<void, JaLatticeError> add_paths(const KeptPaths& paths, SharedSegmentReader* = nullptr,
                                               std::uint64_t grouping_budget = kSharedGroupingBudget) {
    if (paths.size() > 1 && add_paths_by_shared_segments(builder_, paths, SharedPathReading{}, grouping_budget)) {
      return {};
    }
    PathByPath one_by_one(builder_);
    return one_by_one.add_all(paths);
  }

  bool empty() const { return builder_.empty(); }
  void restart() { *this = SegmentedLattice(); }

  std::expected<std::optional<Lattice>, JaLatticeError> finish() && {
    if (builder_.empty()) return std::optional<Lattice>();
    // The builder gives every path its own nodes; the reduced lattice spells
    // the same strings with nodes that grow with the text, not the paths.
    auto lattice = std::move(builder_).into_reduced_lattice();
    if (!lattice) return std::unexpected(std::move(lattice.error()));
    return std::optional<Lattice>(std::move(*lattice));
  }

 private:
  // As add_segmented_input: the units of all stretches, a stretch with an
  // unsupported character or a kana without a row skipping the input.
  std::expected<void, JaLatticeError> add() {
    units_.clear();
    for (const RomajiSegmentInput& stretch : stretches_) {
      if (auto ok = append_segments(stretch.text, stretch.mode, units_); !ok) {
        if (ok.error().kind == JaLatticeError::Kind::UnsupportedCharacter) return {};
        return std::unexpected(std::move(ok.error()));
      }
    }
    if (!seen_.first_time(units_)) return {};
    if (auto ok = builder_.add_units(units_); !ok) {
      if (ok.error().kind == JaLatticeError::Kind::MissingRomajiVariant) return {};
      return std::unexpected(std::move(ok.error()));
    }
    return {};
  }

  RomajiLatticeBuilder builder_{true};
  std::vector<Unit> units_;
  std::vector<RomajiSegmentInput> stretches_;
  SeenUnitLists seen_;
};

std::expected<KeptPaths, JaLatticeError> dictionary_paths(const UnidicReadingIndex& index, std::string_view text,
                                                          const DictionaryOptions& options, bool include_direct) {
  auto paths = kept_reading_paths(index, text, options, include_direct);
  if (!paths) return std::unexpected(dictionary_error(paths.error()));
  return std::move(*paths);
}


// How the reading set's paths are grouped: each within its limits.
constexpr SharedPathReading kQueryGrouping{.query_limits = true};

// The shared_of hook of a text read on its own: its paths are grouped alone.
constexpr auto no_shared_grouping = [](bool) -> SharedSegmentReader* { return nullptr; };

// The reading set of a text's romaji strings, fed with the unit lists those
// strings are expanded from.
class RomajiSetLattice {
 public:
  explicit RomajiSetLattice(SpanLatticeForm form = SpanLatticeForm::Reduced) : form_(form) {}

  // One dictionary path, read as romaji_paths_from_segmented_readings reads
  // it alone: a path with an unsupported character or a kana without a row is
  // skipped; an input or expansion limit is that function's own error.
  std::expected<void, JaLatticeError> add_path(const DictionaryReadingPath& path) {
    units_.clear();
    if (auto ok = append_path_units(path, units_); !ok) return skip_or_fail(std::move(ok.error()));
    if (!seen_.first_time(units_)) return {};
    auto added = builder_.add_units_within(units_, kQueryRomajiLimits.max_paths, kQueryRomajiLimits.max_symbols);
    if (!added) return skip_or_fail(std::move(added.error()));
    if (!*added) {
      // Over a limit: the expansion itself tells which, with its counts
      // (as romaji_paths_from_segmented_readings of this path would).
      auto steps = romaji_steps_from_units(units_);
      if (!steps) return skip_or_fail(std::move(steps.error()));
      auto checked = check_romaji_expansion(*steps, kQueryRomajiLimits.max_paths, kQueryRomajiLimits.max_symbols);
      if (!checked) return skip_or_fail(std::move(checked.error()));
      throw FatalError("romaji expansion count disagrees with the expansion");
    }
    ++lists_;
    return {};
  }

  // The typed text as romaji_paths_with_limits reads it, added when that
  // lists its strings; false when it would fail.
  bool add_typed(std::string_view text) {
    if (text::count_scalars(text) > kQueryRomajiLimits.max_input_chars) return false;
    units_.clear();
    if (!append_segments(text, RomajiSegmentMode::Direct, units_)) return false;
    auto added = builder_.add_units_within(units_, kQueryRomajiLimits.max_paths, kQueryRomajiLimits.max_symbols);
    if (!added || !*added) return false;
    ++lists_;
    return true;
  }

  // The paths of one search, from their shared segments where that reads
  // them as add_path would (no path near a limit); the result is reduced.
  // `shared` keeps the grouping of the paths of earlier texts found by the
  // same search.
  std::expected<void, JaLatticeError> add_paths(const KeptPaths& paths, SharedSegmentReader* shared = nullptr) {
    if (paths.size() > 1) {
      const auto added = shared != nullptr ? shared->add_paths(builder_, paths)
                                           : add_paths_by_shared_segments(builder_, paths, kQueryGrouping);
      if (added) {
        if (*added) lists_ += 2;
        return {};
      }
    }
    for (std::size_t i = 0; i < paths.size(); ++i) {
      if (auto ok = add_path(paths.path(i)); !ok) return ok;
    }
    return {};
  }

  bool empty() const { return builder_.empty(); }
  void restart() { *this = RomajiSetLattice(form_); }

  // For a builder with at least one unit list.
  ReadingLattice finish() && {
    const bool also_empty = builder_.has_empty_reading() && builder_.has_nonempty_reading();
    if (also_empty) builder_.drop_empty_reading();
    const bool reduced = lists_ > 1 && form_ != SpanLatticeForm::Built;
    auto lattice = reduced ? std::move(builder_).into_reduced_lattice() : std::move(builder_).into_lattice();
    if (!lattice) throw FatalError("valid romaji set lattice: " + lattice.error().message());
    return ReadingLattice{std::move(*lattice), also_empty};
  }

 private:
  static std::expected<void, JaLatticeError> skip_or_fail(JaLatticeError error) {
    if (is_skippable(error)) return {};
    return std::unexpected(std::move(error));
  }

  RomajiLatticeBuilder builder_{true};
  std::vector<Unit> units_;
  SeenUnitLists seen_;
  std::size_t lists_ = 0;
  SpanLatticeForm form_;
};

// The order in which the romaji strings of a text are gathered, for
// direct_ascii_lattice and the reading set alike. With the typed text readable (its
// strings already in `sink`) and holding ASCII letters or digits: its exact
// readings (the first max_readings_per_segment) and, for a hybrid text, its
// dictionary paths with direct stretches. Not readable as typed: the
// dictionary paths without, then with, direct stretches, each into an
// emptied sink (restart), until one holds strings. False when nothing was
// gathered (the typed text's own error is then the answer).
// The dictionary paths come from paths_of(include_direct), the search of
// dictionary_paths for the text, and are grouped through
// shared_of(include_direct) when that is not null.
template <class Sink, class PathsOf, class SharedOf>
std::expected<bool, JaLatticeError> gather_romaji(std::string_view text, const UnidicReadingIndex& index,
                                                  const DictionaryOptions& options, bool typed_readable, Sink& sink,
                                                  PathsOf&& paths_of, SharedOf&& shared_of) {
  if (typed_readable) {
    if (!has_ascii_alphanumeric(text)) return true;
    auto found = index.try_readings(text);
    if (!found) return std::unexpected(dictionary_error(found.error()));
    if (*found) {
      const UnidicReadings& readings = **found;
      const std::size_t used = used_readings(readings, options);
      for (std::size_t r = 0; r < used; ++r) {
        const DictionaryReadingPath exact({DictionaryReadingSegment{std::string(text), readings[r], false}});
        if (auto ok = sink.add_path(exact); !ok) return std::unexpected(std::move(ok.error()));
      }
    }
    auto hybrid = should_try_hybrid_for_direct_ascii(text, index);
    if (!hybrid) return std::unexpected(std::move(hybrid.error()));
    if (*hybrid) {
      auto paths = paths_of(true);
      if (!paths) return std::unexpected(std::move(paths.error()));
      if (auto ok = sink.add_paths(*paths, shared_of(true)); !ok) return std::unexpected(std::move(ok.error()));
    }
    return true;
  }
  for (const bool include_direct : {false, true}) {
    auto paths = paths_of(include_direct);
    if (!paths) return std::unexpected(std::move(paths.error()));
    sink.restart();
    if (auto ok = sink.add_paths(*paths, shared_of(include_direct)); !ok) {
      return std::unexpected(std::move(ok.error()));
    }
    if (!sink.empty()) return true;
  }
  return false;
}

template <class Sink>
std::expected<bool, JaLatticeError> gather_romaji(std::string_view text, const UnidicReadingIndex& index,
                                                  const DictionaryOptions& options, bool typed_readable, Sink& sink) {
  return gather_romaji(
      text, index, options, typed_readable, sink,
      [&](bool include_direct) { return dictionary_paths(index, text, options, include_direct); },
      no_shared_grouping);
}

// The lattice of a directly readable text holding ASCII letters or digits:
// the text as typed, its exact readings and, for a hybrid text, its
// segmentations with direct stretches.
std::expected<std::optional<Lattice>, JaLatticeError> direct_ascii_lattice(std::string_view text,
                                                                          const UnidicReadingIndex& index,
                                                                          const DictionaryOptions& options) {
  SegmentedLattice lattice;
  if (auto ok = lattice.add_stretch(text, RomajiSegmentMode::Direct); !ok) return std::unexpected(ok.error());
  // An exact reading added as a one-segment path is that reading's stretch.
  if (auto ok = gather_romaji(text, index, options, true, lattice); !ok) return std::unexpected(std::move(ok.error()));
  return std::move(lattice).finish();
}

}  // namespace

bool has_ascii_alphanumeric(std::string_view text) { return std::any_of(text.begin(), text.end(), is_ascii_alphanumeric); }

std::expected<bool, JaLatticeError> has_dictionary_reading(std::string_view text, const UnidicReadingIndex& index) {
  auto found = index.try_readings(text);
  if (!found) return std::unexpected(dictionary_error(found.error()));
  return found->has_value();
}

std::expected<bool, JaLatticeError> should_try_hybrid_for_direct_ascii(std::string_view text,
                                                                      const UnidicReadingIndex& index) {
  if (!has_ascii_alphanumeric(text) || text::is_ascii(text)) return false;
  // ASCII bytes never occur inside a multi-byte character, so runs can be
  // found on the bytes.
  std::size_t i = 0;
  while (i < text.size()) {
    if (!is_ascii_alphanumeric(text[i])) {
      ++i;
      continue;
    }
    const std::size_t start = i;
    while (i < text.size() && is_ascii_alphanumeric(text[i])) ++i;
    const bool single_at_end = i == text.size() && i - start == 1 && start > 0;
    if (single_at_end) continue;
    auto found = has_dictionary_reading(text.substr(start, i - start), index);
    if (!found) return std::unexpected(std::move(found.error()));
    if (*found) return true;
  }
  return false;
}

std::expected<std::optional<Lattice>, JaLatticeError> lattice_from_dictionary_reading_paths(
    const KeptPaths& paths, std::uint64_t grouping_budget) {
  if (paths.empty()) return std::optional<Lattice>();
  SegmentedLattice lattice;
  if (auto ok = lattice.add_paths(paths, nullptr, grouping_budget); !ok) return std::unexpected(ok.error());
  return std::move(lattice).finish();
}

std::expected<Lattice, JaLatticeError> unidic_or_direct_lattice(std::string_view text,
                                                               const UnidicReadingIndex& index,
                                                               const DictionaryOptions& options) {
  if (auto ok = validate_dictionary_options(options); !ok) return std::unexpected(std::move(ok.error()));

  if (!has_ascii_alphanumeric(text)) {
    if (auto direct = RomajiVariantTable::build_lattice(text)) return std::move(*direct);
    auto from_index = index.romaji_lattice(text, options);
    if (!from_index) return std::unexpected(std::move(from_index.error()));
    if (*from_index) return std::move(**from_index);
  } else if (can_build_direct_romaji_path(text)) {
    auto lattice = direct_ascii_lattice(text, index, options);
    if (!lattice) return std::unexpected(std::move(lattice.error()));
    if (*lattice) return std::move(**lattice);
  }

  auto words = dictionary_paths(index, text, options, false);
  if (!words) return std::unexpected(std::move(words.error()));
  if (!words->empty()) {
    auto lattice = lattice_from_dictionary_reading_paths(*words);
    if (!lattice) return std::unexpected(std::move(lattice.error()));
    if (*lattice) return std::move(**lattice);
  }

  auto hybrid = dictionary_paths(index, text, options, true);
  if (!hybrid) return std::unexpected(std::move(hybrid.error()));
  if (!hybrid->empty()) {
    auto lattice = lattice_from_dictionary_reading_paths(*hybrid);
    if (!lattice) return std::unexpected(std::move(lattice.error()));
    if (*lattice) return std::move(**lattice);
  }
  return RomajiVariantTable::build_lattice(text);
}

template <class PathsOf, class SharedOf>
std::expected<ReadingLattice, JaLatticeError> romaji_set_lattice(std::string_view text,
                                                                 const UnidicReadingIndex& index,
                                                                 const DictionaryOptions& options,
                                                                 SpanLatticeForm form, PathsOf&& paths_of,
                                                                 SharedOf&& shared_of) {
  if (auto ok = validate_dictionary_options(options); !ok) return std::unexpected(std::move(ok.error()));

  RomajiSetLattice lattice(form);
  const bool typed_readable = lattice.add_typed(text);
  auto gathered = gather_romaji(text, index, options, typed_readable, lattice, paths_of, shared_of);
  if (!gathered) return std::unexpected(std::move(gathered.error()));
  if (*gathered) return std::move(lattice).finish();
  auto failed = romaji_paths_with_limits(text, kQueryRomajiLimits);
  if (!failed) return std::unexpected(std::move(failed.error()));
  throw FatalError("typed romaji expansion count disagrees with the expansion");
}

std::expected<ReadingLattice, JaLatticeError> unidic_or_direct_romaji_lattice(
    std::string_view text, const UnidicReadingIndex& index, const DictionaryOptions& options) {
  return unidic_or_direct_romaji_lattice(text, index, options, SpanLatticeForm::Reduced);
}

std::expected<ReadingLattice, JaLatticeError> unidic_or_direct_romaji_lattice(std::string_view text,
                                                                             const UnidicReadingIndex& index,
                                                                             const DictionaryOptions& options,
                                                                             SpanLatticeForm form) {
  return romaji_set_lattice(
      text, index, options, form,
      [&](bool include_direct) { return dictionary_paths(index, text, options, include_direct); },
      no_shared_grouping);
}

SpanRomajiReader::SpanRomajiReader(const UnidicReadingIndex& index, std::string_view text,
                                   const DictionaryOptions& options, std::uint64_t span_limit, SpanLatticeForm form)
    : index_(index),
      text_(text),
      options_(options),
      span_limit_(span_limit),
      form_(form),
      boundaries_(char_boundaries(text)) {}

SpanRomajiReader::~SpanRomajiReader() = default;

std::expected<ReadingLattice, JaLatticeError> SpanRomajiReader::read(std::size_t start, std::size_t end) {
  const std::string_view span = text_.substr(boundaries_[start], boundaries_[end] - boundaries_[start]);
  return romaji_set_lattice(
      span, index_, options_, form_,
      [&](bool include_direct) -> std::expected<KeptPaths, JaLatticeError> {
        std::optional<Search>& search = searches_[include_direct ? 1 : 0];
        // One search serves the spans of one end while their starts descend.
        if (!search || search->end != end || start > search->start || start < search->lowest) {
          const std::size_t widest = span_limit_ >= end ? 0 : static_cast<std::size_t>(end - span_limit_);
          const std::size_t lowest = std::min(widest, start);
          search.emplace(Search{SuffixSegmenter(index_, text_, boundaries_, end, lowest, options_, include_direct),
                                std::make_unique<SharedSegmentReader>(kQueryGrouping), end, lowest, start});
        }
        search->start = start;
        auto paths = search->segmenter.kept_from(start);
        if (!paths) return std::unexpected(dictionary_error(paths.error()));
        return std::move(*paths);
      },
      // paths_of has just made the search of the same kind.
      [&](bool include_direct) { return searches_[include_direct ? 1 : 0]->grouping.get(); });
}

}  // namespace orvel::ja
