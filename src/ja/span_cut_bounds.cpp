// The bounds of SpanRomajiReader on the spans of its text, found without
// reading them: whether a span's reading can fail (reading_cannot_fail), its
// shortest and longest romaji strings (span_lengths) and at most how many
// nodes its lattice has (most_reading_nodes).
//
// Each is taken over the cuts of the span into pieces: indexed words of at
// most max_span_chars chars with any of their readings, and characters read
// as typed; every reading the front can give spells one of those cuts. The
// pieces starting at each char are found once per text (find_pieces: one
// index search per char, O(n * max_span_chars) lookups, memory O(n) plus
// the pieces); the spans of one end are bounded by one backward pass over
// the cuts from that end as far as the lowest start asked for, O(width x
// pieces per char) time and O(width) memory.
#include <algorithm>
#include <array>

#include "common/interrupt.hpp"
#include "ja/query.hpp"
#include "ja/romaji_expansion.hpp"
#include "ja/romaji_lattice_fronts.hpp"
#include "ja/romaji_steps.hpp"
#include "ja/romaji_table.hpp"
#include "ja/unidic_reading_index.hpp"
#include "text/utf8.hpp"

namespace orvel::ja {

namespace {

// At most how many variants a step led by `unit` has, how many bytes its
// longest variant has, and at least how many symbols the unit adds to a
// string; none for a kana without a row. A step holds at most eight
// variants (detail::StepVariants): the small tsu's own and the first
// characters of the unit after it, or an ASCII consonant letter joined with
// a small ya, yu or yo (at most eight bytes each; the small kana then adds
// nothing of its own); the long-vowel mark has at most three one-letter
// alternatives.
//
// Also what the step adds to a lattice (romaji_lattice_builder.hpp): each
// open node before it, one per last vowel, gets a node per symbol of each
// alternative (at least one), at most `symbols` in all; after it, the open
// nodes are one per last vowel of an alternative (`vowels`) and, when an
// alternative has no vowel (`keeps`), those before it. A step that may look
// at the unit after it, or whose alternatives follow the vowel before it
// (`any`), is counted from six open nodes and leaves six: a lattice made
// from shared segments reads it from the open nodes of the segment after.
struct StepBound {
  std::uint64_t variants = 1;
  std::uint64_t bytes = 0;
  std::uint64_t least = 0;
  std::uint64_t symbols = 0;
  std::uint64_t vowels = 0;
  bool keeps = false;
  bool any = true;
};

// At most one open node per last vowel.
constexpr std::uint64_t kOpenNodes = 6;

std::optional<StepBound> step_bound(const Unit& unit) {
  const auto capped = [](std::uint64_t variants, std::uint64_t bytes, std::uint64_t least) {
    return StepBound{variants, bytes, least, variants * std::max<std::uint64_t>(bytes, 1), 0, false, true};
  };
  if (unit.is_kana("ー")) return capped(3, 1, 1);
  if (unit.kind == Unit::Kind::Ascii) {
    const char c = unit.text[0];
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return capped(8, 8, 1);
    return capped(1, 1, 1);
  }
  if (unit.kind == Unit::Kind::Punctuation) return capped(1, unit.text.size(), 1);
  const auto row = detail::unit_variant_views(unit);
  if (!row) return std::nullopt;
  StepBound bound{row->size(), 0, UINT64_MAX, 0, 0, false, unit.kind != Unit::Kind::Kana};
  std::array<bool, 6> seen{};
  for (const std::string_view v : *row) {
    const std::uint64_t scalars = text::count_scalars(v);
    bound.bytes = std::max<std::uint64_t>(bound.bytes, v.size());
    bound.least = std::min<std::uint64_t>(bound.least, scalars);
    bound.symbols += std::max<std::uint64_t>(scalars, 1);
    const LastVowel vowel = last_vowel(v);
    if (vowel == LastVowel::None) {
      bound.keeps = true;
    } else {
      seen[static_cast<std::size_t>(vowel)] = true;
    }
  }
  bound.vowels = static_cast<std::uint64_t>(std::count(seen.begin(), seen.end(), true));
  if (bound.any) bound.symbols = bound.variants * std::max<std::uint64_t>(bound.bytes, 1);
  if (row->empty()) bound.least = 0;
  if (unit.is_kana("っ")) bound = capped(8, std::max<std::uint64_t>(bound.bytes, 4), std::min<std::uint64_t>(bound.least, 1));
  if (unit.is_kana("ゃ") || unit.is_kana("ゅ") || unit.is_kana("ょ")) bound.least = 0;
  return bound;
}

}  // namespace

void SpanRomajiReader::find_pieces() {
  const std::size_t n = boundaries_.size() - 1;
  Pieces& f = pieces_.emplace();
  f.typed.assign(n, std::nullopt);
  f.first_word.assign(n + 1, 0);
  f.unbounded.assign(n + 1, 0);
  std::vector<Unit> units;
  for (std::size_t a = 0; a < n; ++a) {
    poll_interrupt();
    const std::string_view rest = text_.substr(boundaries_[a]);
    const std::string_view one = rest.substr(0, boundaries_[a + 1] - boundaries_[a]);
    // A span with an ASCII letter or digit also looks its whole self up.
    bool unbounded = one.size() == 1 && has_ascii_alphanumeric(one);
    // Widens `piece` by the units of one way of reading it; a text with an
    // unsupported character is not read at all.
    const auto take = [&](std::span<const Unit> read, Piece& piece) {
      Piece way;
      // A piece may follow any open nodes.
      std::uint64_t open = kOpenNodes;
      for (const Unit& unit : read) {
        const std::optional<StepBound> bound = step_bound(unit);
        if (!bound) {
          unbounded = true;
          return;
        }
        way.log2_strings += std::log2(static_cast<double>(bound->variants));
        way.most += bound->bytes;
        way.least += bound->least;
        if (bound->any) {
          way.alternatives += kOpenNodes * bound->symbols;
          open = kOpenNodes;
        } else {
          way.alternatives += open * bound->symbols;
          open = std::min(kOpenNodes, bound->vowels + (bound->keeps ? open : 0));
        }
      }
      piece.least = std::min(piece.least, way.least);
      piece.most = std::max(piece.most, way.most);
      piece.log2_strings = std::max(piece.log2_strings, way.log2_strings);
      piece.alternatives = std::max(piece.alternatives, way.alternatives);
    };
    // As typed, the unit starting here: this character or a digraph (whose
    // second character, a small ya, yu or yo, adds at least nothing).
    units.clear();
    if (append_segments(one, RomajiSegmentMode::Direct, units)) {
      Piece typed{1, kNoCut, 0, 0.0, one.size(), 0};
      take(units, typed);
      if (a + 1 < n) {
        units.clear();
        const std::string_view two = rest.substr(0, boundaries_[a + 2] - boundaries_[a]);
        if (append_segments(two, RomajiSegmentMode::Direct, units) && units.size() == 1) take(units, typed);
      }
      if (typed.least != kNoCut) f.typed[a] = typed;
    }
    // The indexed words starting here, with every reading.
    const std::size_t longest = static_cast<std::size_t>(std::min<std::uint64_t>(options_.max_span_chars, n - a));
    for (std::size_t length = 1; length <= longest && !unbounded; ++length) {
      auto found = index_.try_readings(rest.substr(0, boundaries_[a + length] - boundaries_[a]));
      if (!found) {
        unbounded = true;
        break;
      }
      if (!*found) continue;
      Piece word{length, kNoCut, 0, 0.0, 0, 0};
      for (const std::string& reading : **found) {
        units.clear();
        if (!append_segments(reading, RomajiSegmentMode::Reading, units)) continue;
        word.bytes = std::max<std::uint64_t>(word.bytes, reading.size());
        take(units, word);
      }
      if (word.least != kNoCut) f.words.push_back(word);
    }
    f.first_word[a + 1] = f.words.size();
    f.unbounded[a + 1] = f.unbounded[a] + (unbounded ? 1 : 0);
  }
}

bool SpanRomajiReader::cut_bounds(std::size_t start, std::size_t end) {
  if (!pieces_) find_pieces();
  const Pieces& f = *pieces_;
  if (cuts_end_ != end) {
    cuts_.assign(1, Piece{0, 0, 0, 0.0, 0, 0});  // the one cut of nothing
    cuts_end_ = end;
    cuts_lowest_ = end;
  }
  // Backwards from the end, as far as asked: each place's cuts are a piece
  // from it and a cut of what follows the piece.
  while (cuts_lowest_ > start) {
    const std::size_t a = --cuts_lowest_;
    Piece here{0, kNoCut, 0, 0.0, 0, 0};
    const auto join = [&](const Piece& piece) {
      if (a + piece.chars > end) return;
      const Piece& after = cuts_[end - a - piece.chars];
      if (after.least == kNoCut) return;
      here.least = std::min(here.least, piece.least + after.least);
      here.most = std::max(here.most, piece.most + after.most);
      here.log2_strings = std::max(here.log2_strings, piece.log2_strings + after.log2_strings);
      here.bytes = std::max(here.bytes, piece.bytes + after.bytes);
      here.alternatives = std::max(here.alternatives, piece.alternatives + after.alternatives);
    };
    if (f.typed[a]) join(*f.typed[a]);
    for (std::size_t k = f.first_word[a]; k < f.first_word[a + 1]; ++k) join(f.words[k]);
    cuts_.push_back(here);
  }
  return cuts_[end - start].least != kNoCut;
}

std::optional<StringLengths> SpanRomajiReader::span_lengths(std::size_t start, std::size_t end) {
  if (!cut_bounds(start, end)) return std::nullopt;
  const Piece& cuts = cuts_[end - start];
  if (cuts.least == 0) return std::nullopt;
  return StringLengths{cuts.least, cuts.most};
}

std::uint64_t SpanRomajiReader::most_reading_nodes(std::size_t start, std::size_t end) {
  if (!cut_bounds(start, end) || pieces_->unbounded[end] != pieces_->unbounded[start]) return UINT64_MAX;
  // The start and the end besides.
  const std::uint64_t lists = std::max<std::uint64_t>(1, options_.max_paths);
  const std::uint64_t per_list = cuts_[end - start].alternatives;
  if (per_list != 0 && lists > (UINT64_MAX - 2) / per_list) return UINT64_MAX;
  return 2 + lists * per_list;
}

bool SpanRomajiReader::reading_cannot_fail(std::size_t start, std::size_t end) {
  if (!cut_bounds(start, end)) return false;
  if (pieces_->unbounded[end] != pieces_->unbounded[start]) return false;
  const Piece& cuts = cuts_[end - start];
  // The sums of logarithms are rounded: a margin keeps the test on the safe side.
  constexpr double kMargin = 1e-6;
  const double symbols = static_cast<double>(std::max<std::uint64_t>(1, cuts.most));
  return cuts.bytes <= kQueryRomajiLimits.max_input_chars &&
         cuts.log2_strings + kMargin <= std::log2(static_cast<double>(kQueryRomajiLimits.max_paths)) &&
         cuts.log2_strings + std::log2(symbols) + kMargin <=
             std::log2(static_cast<double>(kQueryRomajiLimits.max_symbols));
}

}  // namespace orvel::ja
