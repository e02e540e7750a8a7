#include "zh/zh_query.hpp"

#include "common/fatal_error.hpp"
#include "common/interrupt.hpp"
#include "core/compact_lattice.hpp"
#include "core/string_distance.hpp"
#include "text/utf8.hpp"
#include "zh/pinyin.hpp"
#include "zh/pinyin_reading_paths.hpp"

namespace orvel::zh {

namespace {

// The compact lattice of the head followed by each tail of a search for its
// readings (PinyinPathSearch::run_for_readings), for a search with paths
// and none of these strings empty. When no tail is empty either, the
// compact lattice of head + L (L the tails) is the chain of the head into
// that of L: the nodes of the chain have longer strings than any of L's
// and stay apart, they are the highest and come first, and L's nodes keep
// their order after them. So it is built from the tails alone.
Lattice compact_readings(const PinyinPathSearch& search) {
  const std::span<const std::uint32_t> head = search.head();
  bool any_empty = false;
  for (std::size_t k = 0; k < search.size(); ++k) any_empty = any_empty || search.tail(k).empty();
  CompactPathBuilder builder;
  if (any_empty) {
    SymbolPath joined;
    for (std::size_t k = 0; k < search.size(); ++k) {
      poll_interrupt();
      joined.assign(head.begin(), head.end());
      joined.insert(joined.end(), search.tail(k).begin(), search.tail(k).end());
      builder.insert(joined);
    }
    return std::move(builder).into_lattice();
  }
  for (std::size_t k = 0; k < search.size(); ++k) builder.insert(search.tail(k));
  Lattice rest = std::move(builder).into_lattice();
  if (head.empty()) return rest;
  const std::uint64_t h = head.size();
  std::vector<Arc> arcs;
  arcs.reserve(h + rest.arcs().size());
  for (std::uint64_t k = 0; k < h; ++k) arcs.push_back(Arc{k, k + 1, head[k]});
  for (const Arc& arc : rest.arcs()) arcs.push_back(Arc{arc.src + h, arc.dst + h, arc.symbol});
  return expect_valid(Lattice::from_edges(rest.node_count() + h, 0, rest.end() + h, std::move(arcs)),
                      "valid compact path lattice");
}

// The compact lattice of a search's paths (run_for_readings), or none when
// there are none: as Lattice::from_symbol_paths_compact of their symbol
// paths.
std::optional<Lattice> lattice_of(const PinyinPathSearch& search) {
  if (search.empty()) return std::nullopt;
  if (search.head().empty()) {
    bool any_empty = false;
    for (std::size_t k = 0; k < search.size(); ++k) any_empty = any_empty || search.tail(k).empty();
    if (any_empty) {
      // A path without symbols: the checks of the path constructor decide.
      std::vector<SymbolPath> paths;
      for (std::size_t k = 0; k < search.size(); ++k) paths.emplace_back(search.tail(k).begin(), search.tail(k).end());
      return Lattice::from_symbol_paths_compact(paths);
    }
  }
  return compact_readings(search);
}

// The reading set of a search's paths (run_for_readings), as
// reading_lattice_from_paths of their readings; for a search with paths.
ReadingLattice reading_set_of(const PinyinPathSearch& search) {
  if (!search.head().empty()) return ReadingLattice{compact_readings(search), false};
  CompactPathBuilder builder;
  bool any_empty = false;
  bool any_symbols = false;
  for (std::size_t k = 0; k < search.size(); ++k) {
    if (search.tail(k).empty()) {
      any_empty = true;
      continue;
    }
    any_symbols = true;
    builder.insert(search.tail(k));
  }
  if (!any_symbols) return ReadingLattice{expect_valid(Lattice::from_edges(1, 0, 0, {}), "valid empty reading lattice"), false};
  return ReadingLattice{std::move(builder).into_lattice(), any_empty};
}

std::expected<std::optional<Lattice>, CnLatticeError> search_lattice(const CedictReadingIndex& index,
                                                                     std::string_view text,
                                                                     const DictionaryOptions& options, bool hybrid) {
  auto search = PinyinPathSearch::run_for_readings(index, text, options, hybrid);
  if (!search) return std::unexpected(CnLatticeError::dictionary(search.error()));
  return lattice_of(*search);
}

// The reading set of one typed-pinyin form, as reading_lattice_from_paths of
// the one string: the compact lattice of one path is its chain (and the
// empty string's the one-node lattice).
ReadingLattice typed_reading_set(std::string_view normal) { return ReadingLattice{Lattice::from_paths(normal), false}; }

// The reading search of a segmentation as a reading set: none when it finds
// no path.
std::expected<std::optional<ReadingLattice>, CnLatticeError> search_reading_set(const CedictReadingIndex& index,
                                                                               std::string_view text,
                                                                               const DictionaryOptions& options,
                                                                               bool hybrid) {
  auto search = PinyinPathSearch::run_for_readings(index, text, options, hybrid);
  if (!search) return std::unexpected(CnLatticeError::dictionary(search.error()));
  if (search->empty()) return std::optional<ReadingLattice>();
  return reading_set_of(*search);
}

// The ladder of every reading of a text, in the form the callables make:
// the option limits; typed pinyin, read by typed(its normal form) without
// any search; the dictionary segmentation, search(false); the hybrid one,
// search(true) (each none when it finds no path, and its error ends the
// ladder); else UnsupportedDirectPinyin naming the text.
template <class Typed, class Search>
auto read_by_ladder(std::string_view text, const DictionaryOptions& options, Typed&& typed, Search&& search)
    -> std::expected<std::invoke_result_t<Typed&, std::string>, CnLatticeError> {
  if (auto valid = validate_pinyin_options(options); !valid) return std::unexpected(std::move(valid.error()));
  if (can_build_direct_pinyin_input(text)) return typed(normalize_direct_pinyin_input(text));
  for (const bool hybrid : {false, true}) {
    auto found = search(hybrid);
    if (!found) return std::unexpected(std::move(found.error()));
    if (*found) return std::move(**found);
  }
  return std::unexpected(CnLatticeError::unsupported_direct_pinyin(std::string(text)));
}

}  // namespace

std::expected<DictionaryOptions, CnLatticeError> validate_pinyin_options(const DictionaryOptions& options) {
  if (auto limits = check_dictionary_option_limits(options); !limits) {
    return std::unexpected(CnLatticeError::dictionary(ZhArtifactPayloadError::from_option_limit(limits.error())));
  }
  return options;
}

std::expected<Lattice, CnLatticeError> zh_or_direct_lattice(std::string_view text, const CedictReadingIndex& index,
                                                            const DictionaryOptions& options) {
  return read_by_ladder(
      text, options, [](const std::string& normal) { return Lattice::from_paths(normal); },
      [&](bool hybrid) { return search_lattice(index, text, options, hybrid); });
}

std::expected<ReadingLattice, CnLatticeError> zh_or_direct_pinyin_lattice(std::string_view text,
                                                                         const CedictReadingIndex& index,
                                                                         const DictionaryOptions& options) {
  return read_by_ladder(text, options, typed_reading_set,
                        [&](bool hybrid) { return search_reading_set(index, text, options, hybrid); });
}

namespace {

// The least reach of a span search, in chars: wider than the usual span
// limits, which so keep one search for every span of an end.
constexpr std::uint64_t kSpanSearchReach = 64;

}  // namespace

SpanPinyinReader::SpanPinyinReader(const CedictReadingIndex& index, std::string_view text,
                                   const DictionaryOptions& options, std::uint64_t span_limit)
    : index_(index), text_(text), options_(options), span_limit_(span_limit), boundaries_(text::char_boundaries(text)) {}

std::expected<ReadingLattice, CnLatticeError> SpanPinyinReader::read(std::size_t start, std::size_t end) {
  const std::string_view span = text_.substr(boundaries_[start], boundaries_[end] - boundaries_[start]);
  return read_by_ladder(
      span, options_, typed_reading_set,
      [&](bool hybrid) -> std::expected<std::optional<ReadingLattice>, CnLatticeError> {
        std::optional<Search>& search = searches_[hybrid ? 1 : 0];
        // One search serves the spans of one end while their starts descend.
        if (!search || search->end != end || start > search->start || start < search->lowest) {
          // The first search of an end reaches back twice as far as its
          // span, or kSpanSearchReach chars, whichever is further; one that
          // falls short gives way to one as far as the span limit. So spans
          // of unlimited width whose wider spans are left unread cost no
          // search of the whole text before them.
          const bool fell_short = search && search->end == end && start < search->lowest;
          const std::uint64_t width = end - start;
          const std::uint64_t reach =
              fell_short ? span_limit_ : std::min(span_limit_, std::max(2 * width, kSpanSearchReach));
          const std::size_t widest = reach >= end ? 0 : static_cast<std::size_t>(end - reach);
          const std::size_t lowest = std::min(widest, start);
          const std::string_view searched =
              text_.substr(boundaries_[lowest], boundaries_[end] - boundaries_[lowest]);
          search.emplace(Search{PinyinSuffixSearch(index_, searched, options_, hybrid), end, lowest, start});
        }
        search->start = start;
        auto readings = search->search.readings_from(start - search->lowest);
        if (!readings) return std::unexpected(CnLatticeError::dictionary(std::move(readings.error())));
        return std::move(*readings);
      });
}

}  // namespace orvel::zh
