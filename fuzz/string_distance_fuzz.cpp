// The bit-parallel string distances against the plain recurrences: the
// exact Levenshtein and restricted Damerau distances, both argument orders,
// every cutoff around the distance, the UTF-8 text forms, and the largest
// distances that float cutoffs around the pair's similarity leave.
//
// Input: a mode byte (alphabet, see fuzz::Alphabet; bits 6 and 7 both set
// stretch both sequences, each repeated to at least 1,000 symbols, so that
// the exact forms try their growing bands: such inputs take some 50 ms
// against a few for the others, the plain recurrences being quadratic),
// then the two sequences split at the first 0xFF byte, one symbol per byte.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "core/string_distance.hpp"
#include "fuzz_support.hpp"

namespace {

using orvel::fuzz::plain_levenshtein;
using orvel::fuzz::plain_osa;

std::optional<std::uint64_t> within(std::uint64_t d, std::uint64_t k) {
  return d <= k ? std::optional<std::uint64_t>(d) : std::nullopt;
}

// Every cutoff from 0 to past the larger distance while that stays short
// (and the texts too); otherwise the ones at which an answer can change (0,
// the length gap, the distances and their neighbours) and a spread in
// between. The top values check that no bound overflows.
std::vector<std::uint64_t> cutoffs(std::uint64_t lev, std::uint64_t osa, std::uint64_t gap, bool long_texts) {
  std::vector<std::uint64_t> out;
  const std::uint64_t top = std::max(lev, osa) + 1;
  if (top <= 96 && !long_texts) {
    for (std::uint64_t k = 0; k <= top; ++k) out.push_back(k);
  } else {
    for (const std::uint64_t d : {lev, osa, gap}) {
      for (std::uint64_t k = d > 2 ? d - 2 : 0; k <= d + 2; ++k) out.push_back(k);
    }
    for (std::uint64_t k = 0; k < top; k += top / 16 + 1) out.push_back(k);
  }
  out.push_back(std::numeric_limits<std::uint64_t>::max() - 1);
  out.push_back(std::numeric_limits<std::uint64_t>::max());
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  orvel::fuzz::Bytes in(data, size);
  const std::uint8_t mode = in.byte();
  const auto alphabet = orvel::fuzz::Alphabet::from_byte(mode);
  std::u32string a, b;
  for (const char c : in.until(0xFF)) a.push_back(alphabet.symbol(static_cast<std::uint8_t>(c)));
  for (const char c : in.rest()) b.push_back(alphabet.symbol(static_cast<std::uint8_t>(c)));
  const bool stretched = (mode & 0xC0u) == 0xC0u;
  if (stretched) {
    for (std::u32string* s : {&a, &b}) {
      if (s->empty()) continue;
      const std::u32string seed = *s;
      while (s->size() < 1000) *s += seed;
    }
  }

  // One workspace for every run: nothing an earlier pair left may matter.
  static orvel::StringDistanceWorkspace ws;
  const std::uint64_t lev = plain_levenshtein(a, b);
  const std::uint64_t osa = plain_osa(a, b);
  ORVEL_FUZZ_CHECK(ws.levenshtein(a, b) == lev);
  ORVEL_FUZZ_CHECK(ws.levenshtein(b, a) == lev);
  ORVEL_FUZZ_CHECK(ws.damerau_levenshtein(a, b) == osa);
  ORVEL_FUZZ_CHECK(ws.damerau_levenshtein(b, a) == osa);

  const std::uint64_t gap = a.size() > b.size() ? a.size() - b.size() : b.size() - a.size();
  for (const std::uint64_t k : cutoffs(lev, osa, gap, stretched)) {
    ORVEL_FUZZ_CHECK(ws.levenshtein_with_cutoff(a, b, k) == within(lev, k));
    ORVEL_FUZZ_CHECK(ws.levenshtein_with_cutoff(b, a, k) == within(lev, k));
    ORVEL_FUZZ_CHECK(ws.damerau_levenshtein_with_cutoff(a, b, k) == within(osa, k));
    ORVEL_FUZZ_CHECK(ws.damerau_levenshtein_with_cutoff(b, a, k) == within(osa, k));
  }

  // The middles left by trimming keep the Levenshtein distance.
  const auto [ma, mb] = orvel::trim_common_affixes(a, b);
  ORVEL_FUZZ_CHECK(ma.size() <= a.size() && mb.size() <= b.size());
  ORVEL_FUZZ_CHECK(a.size() - ma.size() == b.size() - mb.size());
  ORVEL_FUZZ_CHECK(plain_levenshtein(ma, mb) == lev);

  // The text forms decode UTF-8 to the same scalars.
  const std::string ta = orvel::fuzz::utf8(a);
  const std::string tb = orvel::fuzz::utf8(b);
  ORVEL_FUZZ_CHECK(orvel::levenshtein_str(ta, tb) == lev);
  const auto damerau = orvel::try_damerau_levenshtein_str(ta, tb);
  ORVEL_FUZZ_CHECK(damerau && *damerau == osa);
  for (const std::uint64_t k : {std::uint64_t{0}, lev > 0 ? lev - 1 : 0, lev, osa}) {
    ORVEL_FUZZ_CHECK(orvel::levenshtein_str_with_cutoff(ta, tb, k) == within(lev, k));
    const auto cut = orvel::try_damerau_levenshtein_str_with_cutoff(ta, tb, k);
    ORVEL_FUZZ_CHECK(cut && *cut == within(osa, k));
  }

  const double similarity = orvel::normalized_similarity_from_distance(lev, a.size(), b.size());
  ORVEL_FUZZ_CHECK(similarity >= 0.0 && similarity <= 1.0);

  // Float cutoffs on and beside the similarity and the normalized
  // distance: the largest distance each leaves is the last one whose value
  // passes, and the bounded form under it keeps exactly the passing
  // distances.
  const auto similarity_of = [&](std::uint64_t d) {
    return orvel::normalized_similarity_from_distance(d, a.size(), b.size());
  };
  std::vector<double> floats = {0.0, 1.0};
  for (double x : {similarity, 1.0 - similarity}) {
    floats.push_back(x);
    floats.push_back(std::nextafter(x, 2.0));
    floats.push_back(std::nextafter(x, -1.0));
  }
  for (const double c : floats) {
    if (!(c >= 0.0 && c <= 1.0)) continue;
    const auto check = [&](std::optional<std::uint64_t> largest, auto passes) {
      if (!largest) {
        ORVEL_FUZZ_CHECK(passes(std::max(a.size(), b.size())));
        return;
      }
      ORVEL_FUZZ_CHECK(passes(*largest) && !passes(*largest + 1));
      ORVEL_FUZZ_CHECK(passes(lev) == (lev <= *largest));
      ORVEL_FUZZ_CHECK(ws.levenshtein_with_cutoff(a, b, *largest) == within(lev, *largest));
    };
    check(orvel::largest_distance_with_similarity_at_least(c, a.size(), b.size()),
          [&](std::uint64_t d) { return similarity_of(d) >= c; });
    check(orvel::largest_distance_with_normalized_distance_at_most(c, a.size(), b.size()),
          [&](std::uint64_t d) { return 1.0 - similarity_of(d) <= c; });
  }
  return 0;
}
