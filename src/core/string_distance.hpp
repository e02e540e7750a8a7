#pragma once
// Edit distances between character sequences (Unicode scalar values compared
// by value: no normalisation, no case folding; lengths count scalar values).
//
// Levenshtein: insert, delete, substitute at cost 1. The common prefix and
// suffix are trimmed first.
// Restricted Damerau (optimal string alignment): Levenshtein plus the swap
// of two adjacent characters at cost 1, with no edit inside a swapped pair.
// Its common prefix and suffix are trimmed as well, which leaves the
// distance unchanged: in an optimal alignment of cA and cB the two leading
// c can always be matched to each other (a swap of them swaps two equal
// characters; a deleted c whose partner aligns further on can take that
// partner's place at no higher cost), and the reversed texts have the same
// distance.
// Cutoff forms answer the exact distance when it is <= the cutoff and
// nothing otherwise; a length difference above the cutoff answers at once.
// Cutoffs of up to 3 on patterns over 64 characters enumerate the edit
// sequences after the common affixes (core/few_edits.hpp); the text forms
// do the same on the bytes of two long ASCII texts, without decoding them.
// Cutoffs up to 31 on patterns of characters below U+0100 slide a band of
// 2k + 1 rows in one word (O(n)).
//
// Both run bit-parallel (Myers' algorithm in Hyyro's formulation, and
// Hyyro's extension for adjacent swaps): the shorter side is the pattern,
// one bit per character, so a pair costs O(ceil(m / 64) x n) word steps
// for lengths m <= n.
//
// The cutoff forms of patterns longer than one word compute only the words
// that meet Ukkonen's band: a path of cost <= k through row i and column j
// has |j - i| + |(n - j) - (m - i)| <= k, so about k + 1 rows a column
// (O((k / 64 + 2) x n) word steps), and they stop within 64 columns of the
// first column whose band cells all exceed k. Words above the band are
// frozen (the row above the first computed word is taken to grow by one per
// column) and words below it start as if each row were one more than the
// row above; both give values of real alignments, never smaller than the
// distance, so cells on a path of cost <= k keep their exact values. A
// cutoff k is reached through narrower bands first (from 64 on, each one
// about a quarter wider than the rate at which the previous one saw the
// distance grow would need, at least twice as wide), so a distance d far
// below k costs the band of d. A cutoff of 64 or more is first held
// against the characters the two texts do not share (character_bag_bound),
// which settles unrelated texts in one pass.
//
// The exact forms of patterns of 16 words or more try the same growing
// bands up to an eighth of the pattern's words before the whole table:
// close texts cost about their length times their distance / 64, others at
// most about a quarter more than the table.
#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "core/distance_error.hpp"
#include "core/pattern_masks.hpp"

namespace orvel {

// Scratch rows owned by the caller and lent to one operation at a time. Each
// operation overwrites what it uses and keeps the capacity, so a loop over
// many pairs allocates nothing once the rows have grown to the longest side.
class StringDistanceWorkspace {
 public:
  StringDistanceWorkspace() = default;

  std::uint64_t levenshtein(std::u32string_view a, std::u32string_view b);
  std::optional<std::uint64_t> levenshtein_with_cutoff(std::u32string_view a, std::u32string_view b,
                                                       std::uint64_t cutoff);
  std::uint64_t damerau_levenshtein(std::u32string_view a, std::u32string_view b);
  std::optional<std::uint64_t> damerau_levenshtein_with_cutoff(std::u32string_view a, std::u32string_view b,
                                                               std::uint64_t cutoff);

  // Matrix rows: prepare() builds the masks of one pattern, and the
  // prepared forms then compare that same pattern with many texts, without
  // trimming, with the results of the forms above.
  void prepare(std::u32string_view pattern);
  std::uint64_t prepared_levenshtein(std::u32string_view pattern, std::u32string_view text);
  std::optional<std::uint64_t> prepared_levenshtein_with_cutoff(std::u32string_view pattern,
                                                                std::u32string_view text, std::uint64_t cutoff);
  std::uint64_t prepared_damerau_levenshtein(std::u32string_view pattern, std::u32string_view text);
  std::optional<std::uint64_t> prepared_damerau_levenshtein_with_cutoff(std::u32string_view pattern,
                                                                        std::u32string_view text,
                                                                        std::uint64_t cutoff);

 private:
  // Bit-parallel kernels over the pattern whose masks are in masks_ (one
  // bit per pattern character, 64 to a word) and a non-empty text scanned
  // character by character.
  std::uint64_t levenshtein_bits(std::u32string_view pattern, std::u32string_view text);
  std::uint64_t osa_bits(std::u32string_view pattern, std::u32string_view text);
  // The exact distance of a pattern whose masks are built: growing bands
  // while they stay narrow, then the full kernel.
  template <bool kSwaps>
  std::uint64_t exact_bits(std::u32string_view pattern, std::u32string_view text);
  // Banded multi-word kernels: the exact distance when it is <= cutoff,
  // nothing otherwise. Need a length gap <= cutoff.
  // Sets *given_up_at to the column at which the band was found to exceed
  // the cutoff (the text's length when it ran to the end).
  template <bool kSwaps>
  std::optional<std::uint64_t> banded_distance(std::u32string_view pattern, std::u32string_view text,
                                               std::uint64_t cutoff, std::size_t* given_up_at = nullptr);
  // Bands of doubling width from kFirstProbe (Ukkonen's doubling), each
  // exact when the distance lies within it, then the band of the cutoff
  // itself; with widest_probe below the cutoff, no value once the probes up
  // to it have failed.
  static constexpr std::uint64_t kFirstProbe = 64;
  template <bool kSwaps>
  std::optional<std::uint64_t> growing_band(std::u32string_view pattern, std::u32string_view text,
                                            std::uint64_t cutoff,
                                            std::uint64_t widest_probe = ~std::uint64_t{0});

  PatternMasks masks_;
  // Per pattern word: vertical +1 and -1 deltas of the current column, and
  // the diagonal-zero bits of the previous one (Damerau).
  std::vector<std::uint64_t> vp_;
  std::vector<std::uint64_t> vn_;
  std::vector<std::uint64_t> d0_;
  // Banded kernels: per pattern word, the value of its last row.
  std::vector<std::uint64_t> scores_;
};

// The four text forms: UTF-8 texts decoded to scalar values, on a fresh
// workspace. The Damerau forms share the lattice distances' result type but
// have no size limit and never fail. Texts of up to 64 characters each are
// decoded onto the stack and compared with stack tables, without any heap
// allocation.
std::uint64_t levenshtein_str(std::string_view a, std::string_view b);
std::optional<std::uint64_t> levenshtein_str_with_cutoff(std::string_view a, std::string_view b,
                                                         std::uint64_t cutoff);
std::expected<std::uint64_t, DistanceError> try_damerau_levenshtein_str(std::string_view a, std::string_view b);
std::expected<std::optional<std::uint64_t>, DistanceError> try_damerau_levenshtein_str_with_cutoff(
    std::string_view a, std::string_view b, std::uint64_t cutoff);

// The Levenshtein distance of two UTF-8 texts with their lengths in
// characters (what a normalized similarity needs), as levenshtein_str.
struct TextDistance {
  std::uint64_t distance;
  std::uint64_t left_length;
  std::uint64_t right_length;
};
TextDistance levenshtein_str_counted(std::string_view a, std::string_view b);

// The middles of a and b once their longest common prefix, and then the
// longest common suffix of what follows it, are removed.
std::pair<std::u32string_view, std::u32string_view> trim_common_affixes(std::u32string_view a,
                                                                        std::u32string_view b);

// max(|A - B|, |B - A|) over the multisets of the characters of a and b: a
// lower bound on the Levenshtein and the restricted Damerau distance (an
// edit changes each side of the difference by at most one, a swap neither).
// O(n) for characters below U+0100, O(n log n) for the others.
std::uint64_t character_bag_bound(std::u32string_view a, std::u32string_view b);

// 1 - distance / max(left_len, right_len), clamped to 0..1; 1.0 when both
// lengths are 0. Callers pass the untrimmed lengths.
double normalized_similarity_from_distance(std::uint64_t distance, std::uint64_t left_len,
                                           std::uint64_t right_len);

// The largest distance worth computing under a float cutoff c (0.0 <= c <=
// 1.0): the largest d for which normalized_similarity_from_distance(d,
// left_len, right_len) is >= c (similarity_at_least) or 1.0 minus it is
// <= c (normalized_distance_at_most). No value when every distance
// qualifies (c = 0.0, c = 1.0 respectively, or both lengths 0). The
// similarity is computed exactly as above and only falls as d grows, so a
// binary search over 0..max(left_len, right_len) on that same expression
// finds the bound that floating-point rounding gives, not the one the
// fractions would.
std::optional<std::uint64_t> largest_distance_with_similarity_at_least(double c, std::uint64_t left_len,
                                                                       std::uint64_t right_len);
std::optional<std::uint64_t> largest_distance_with_normalized_distance_at_most(double c, std::uint64_t left_len,
                                                                               std::uint64_t right_len);
// The same for any test keep(similarity) that holds for 1.0 and, once true
// for a similarity, for every higher one.
template <class Keep>
std::optional<std::uint64_t> largest_distance_kept(Keep keep, std::uint64_t left_len, std::uint64_t right_len) {
  const std::uint64_t longest = left_len > right_len ? left_len : right_len;
  const auto kept = [&](std::uint64_t d) { return keep(normalized_similarity_from_distance(d, left_len, right_len)); };
  // Every distance from `longest` on gives 0.0.
  if (kept(longest)) return std::nullopt;
  std::uint64_t good = 0, bad = longest;
  while (bad - good > 1) {
    const std::uint64_t mid = good + (bad - good) / 2;
    (kept(mid) ? good : bad) = mid;
  }
  return good;
}

}  // namespace orvel
