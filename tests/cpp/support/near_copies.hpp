#pragma once
// Test helpers for the cutoff forms: texts and near copies of them (a few
// substitutions, insertions and deletions), the plain two-row Levenshtein
// programme, and the float cutoffs at which a score's report changes.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "core/string_distance.hpp"
#include "text/utf8.hpp"

namespace orvel::test_support {

// A random text of n characters from `alphabet` (whole UTF-8 characters).
inline std::string text_of(std::mt19937& rng, std::size_t n, const std::vector<std::string>& alphabet) {
  std::string t;
  for (std::size_t k = 0; k < n; ++k) t += alphabet[rng() % alphabet.size()];
  return t;
}

// `text` after `edits` random substitutions, insertions and deletions with
// characters of `alphabet`.
inline std::string near_copy_of(std::mt19937& rng, const std::string& text, std::size_t edits,
                                const std::vector<std::string>& alphabet) {
  std::u32string s = text::decode_utf8(text);
  for (std::size_t e = 0; e < edits; ++e) {
    const char32_t fresh = text::decode_utf8(alphabet[rng() % alphabet.size()])[0];
    const std::size_t at = s.empty() ? 0 : rng() % s.size();
    switch (s.empty() ? 2 : rng() % 3) {
      case 0: s[at] = fresh; break;
      case 1: s.erase(at, 1); break;
      default: s.insert(s.begin() + static_cast<std::ptrdiff_t>(at), fresh); break;
    }
  }
  return text::encode_utf8(s);
}

inline std::uint64_t plain_levenshtein(const std::string& a_utf8, const std::string& b_utf8) {
  const std::u32string a = text::decode_utf8(a_utf8), b = text::decode_utf8(b_utf8);
  std::vector<std::uint64_t> previous(b.size() + 1), current(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) previous[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    current[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      current[j] = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + (a[i - 1] != b[j - 1])});
    }
    previous.swap(current);
  }
  return previous[b.size()];
}

inline double plain_similarity(const std::string& a, const std::string& b) {
  return normalized_similarity_from_distance(plain_levenshtein(a, b), text::count_scalars(a), text::count_scalars(b));
}

// Cutoffs at and one or two ulps around the similarity s and the
// normalized distance 1 - s, with 0.0 and 1.0.
inline std::vector<double> cutoffs_around(double s) {
  std::vector<double> out = {0.0, 1.0};
  for (const double x : {s, 1.0 - s}) {
    double up = x, down = x;
    out.push_back(x);
    for (int step = 0; step < 2; ++step) {
      up = std::nextafter(up, 2.0);
      down = std::nextafter(down, -1.0);
      if (up <= 1.0) out.push_back(up);
      if (down >= 0.0) out.push_back(down);
    }
  }
  return out;
}

}  // namespace orvel::test_support
