#include "metrics/path_metrics.hpp"

#include <algorithm>

#include "common/interrupt.hpp"
#include "core/lattice_distance.hpp"
#include "metrics/lattice_metrics.hpp"
#include "text/utf8.hpp"

namespace orvel {

std::expected<void, MetricError> validate_paths(std::span<const std::string> paths, std::string_view name) {
  if (paths.empty()) return std::unexpected(MetricError::empty_path_list(name));
  const bool any_empty = std::ranges::any_of(paths, [](const std::string& p) { return p.empty(); });
  const bool any_non_empty = std::ranges::any_of(paths, [](const std::string& p) { return !p.empty(); });
  if (any_empty && any_non_empty) return std::unexpected(MetricError::mixed_path_list(name));
  return {};
}

std::expected<Lattice, MetricError> lattice_from_paths(PathList paths, std::string_view name) {
  if (auto valid = validate_paths(paths, name); !valid) return std::unexpected(valid.error());
  // Several empty paths all spell the empty reading: one node serves them.
  if (paths.front().empty()) return Lattice::from_paths(std::string_view());
  return Lattice::from_paths(paths);
}

namespace {

// The best similarity over the pairs whose similarity passes keep(s) (a
// test that holds for 1.0 and stays true above any similarity it accepts),
// 0.0 when none does: the plain loop's best when keep accepts it. A pair
// matters only when it can beat the best so far, so each pair is compared
// with the bounded distance under the largest distance that still could:
// the length gap alone rules many pairs out, and a close pair of long
// paths costs its band instead of the whole table. The best does not
// depend on the order of the pairs, so pairs of a path over 64 characters
// come after the others, most promising first by a bound on their
// similarity (from the length gap and the characters the two do not
// share), and a strong pair found early spares the weaker ones.
template <class Keep>
double best_kept_similarity(std::span<const std::u32string> left, std::span<const std::u32string> right,
                            StringDistanceWorkspace& workspace, Keep keep) {
  double best = 0.0;
  struct LongPair {
    double bound;
    std::uint64_t least_distance;
    std::size_t a, b;
  };
  std::vector<LongPair> long_pairs;
  // Beyond this many pairs the order stays as given, so that the list of
  // pairs never outgrows the paths themselves by much.
  constexpr std::size_t kMaxReorderedPairs = std::size_t{1} << 16;
  const bool reorder = left.size() <= kMaxReorderedPairs / std::max<std::size_t>(right.size(), 1);
  // Scores the pair if it can still beat the best; true once the best is 1.0.
  const auto score = [&](const std::u32string& a, const std::u32string& b, std::uint64_t least_distance) {
    poll_interrupt();
    const auto wanted = [&](double s) { return s > best && keep(s); };
    if (!wanted(normalized_similarity_from_distance(least_distance, a.size(), b.size()))) return false;
    double s;
    const std::optional<std::uint64_t> largest =
        std::max(a.size(), b.size()) <= 64 ? std::nullopt : largest_distance_kept(wanted, a.size(), b.size());
    if (largest) {
      const std::optional<std::uint64_t> d = workspace.levenshtein_with_cutoff(a, b, *largest);
      if (!d) return false;
      s = normalized_similarity_from_distance(*d, a.size(), b.size());
    } else {
      s = normalized_similarity_from_distance(workspace.levenshtein(a, b), a.size(), b.size());
      if (!wanted(s)) return false;
    }
    best = s;
    return best == 1.0;
  };
  for (std::size_t i = 0; i < left.size(); ++i) {
    for (std::size_t j = 0; j < right.size(); ++j) {
      const std::u32string& a = left[i];
      const std::u32string& b = right[j];
      const std::uint64_t gap = a.size() > b.size() ? a.size() - b.size() : b.size() - a.size();
      if (std::max(a.size(), b.size()) <= 64) {
        if (score(a, b, gap)) return best;
        continue;
      }
      const std::uint64_t least = std::max(gap, character_bag_bound(a, b));
      if (!reorder) {
        if (score(a, b, least)) return best;
        continue;
      }
      long_pairs.push_back({normalized_similarity_from_distance(least, a.size(), b.size()), least, i, j});
    }
  }
  std::stable_sort(long_pairs.begin(), long_pairs.end(),
                   [](const LongPair& x, const LongPair& y) { return x.bound > y.bound; });
  for (const LongPair& p : long_pairs) {
    const std::u32string& a = left[p.a];
    const std::u32string& b = right[p.b];
    // The pairs left are no more promising: none can beat the best.
    if (!(p.bound > best && keep(p.bound))) break;
    if (score(a, b, p.least_distance)) return best;
  }
  return best;
}

std::vector<std::u32string> decode_all(std::span<const std::string> texts) {
  std::vector<std::u32string> out;
  out.reserve(texts.size());
  for (const std::string& t : texts) out.push_back(text::decode_utf8(t));
  return out;
}

}  // namespace

double max_normalized_similarity(std::span<const std::u32string> left, std::span<const std::u32string> right,
                                 StringDistanceWorkspace& workspace) {
  return best_kept_similarity(left, right, workspace, [](double) { return true; });
}

double max_normalized_similarity(std::span<const std::string> left, std::span<const std::string> right) {
  const std::vector<std::u32string> a = decode_all(left);
  const std::vector<std::u32string> b = decode_all(right);
  StringDistanceWorkspace workspace;
  return max_normalized_similarity(a, b, workspace);
}

namespace {

struct LatticePair {
  Lattice left;
  Lattice right;
};

std::expected<void, MetricError> validate_both(std::span<const std::string> left, std::span<const std::string> right) {
  if (auto v = validate_paths(left, kLeftPaths); !v) return v;
  return validate_paths(right, kRightPaths);
}

// The best similarity of two valid lists as far as keep() needs it (see
// best_kept_similarity).
template <class Keep>
double kept_similarity(std::span<const std::string> left, std::span<const std::string> right, Keep keep) {
  const std::vector<std::u32string> a = decode_all(left);
  const std::vector<std::u32string> b = decode_all(right);
  StringDistanceWorkspace workspace;
  return best_kept_similarity(a, b, workspace, keep);
}

std::uint64_t path_lattice_nodes(std::span<const std::string> paths);

// Left first: an invalid left list is reported whatever the right one
// holds. The lattice kernels refuse a pair over the cell limit before
// anything else; the node counts are known from the lists, so such a pair
// is refused here with the same figures before either lattice is built.
std::expected<LatticePair, MetricError> path_lattices(PathList left, PathList right) {
  if (auto v = validate_both(left, right); !v) return std::unexpected(v.error());
  if (auto ok = check_distance_cells(path_lattice_nodes(left), path_lattice_nodes(right)); !ok) {
    return std::unexpected(MetricError::from(ok.error()));
  }
  auto l = lattice_from_paths(std::move(left), kLeftPaths);
  if (!l) return std::unexpected(l.error());
  auto r = lattice_from_paths(std::move(right), kRightPaths);
  if (!r) return std::unexpected(r.error());
  return LatticePair{std::move(*l), std::move(*r)};
}

// Nodes of the lattice lattice_from_paths builds for a valid list: one
// chain per path between a shared start and end node, or the one node of
// the empty paths.
std::uint64_t path_lattice_nodes(std::span<const std::string> paths) {
  if (paths.front().empty()) return 1;
  std::uint64_t characters = 0;
  for (const std::string& p : paths) characters += text::count_scalars(p);
  return characters - paths.size() + 2;
}

// The readings of a path list's lattice are its paths, so the lattice
// distance is the least string distance over pairs of paths: the threshold
// test asks the bounded string forms pair by pair, after the same checks,
// in the same order, as the lattice kernel (lists, then the cell limit).
template <bool kSwaps>
std::expected<bool, MetricError> within_paths(PathList left, PathList right, std::uint64_t threshold) {
  if (auto v = validate_paths(left, kLeftPaths); !v) return std::unexpected(v.error());
  if (auto v = validate_paths(right, kRightPaths); !v) return std::unexpected(v.error());
  if (auto ok = check_distance_cells(path_lattice_nodes(left), path_lattice_nodes(right)); !ok) {
    return std::unexpected(MetricError::from(ok.error()));
  }
  std::vector<std::u32string> rights;
  rights.reserve(right.size());
  for (const std::string& b : right) rights.push_back(text::decode_utf8(b));
  StringDistanceWorkspace workspace;
  for (const std::string& text : left) {
    const std::u32string a = text::decode_utf8(text);
    for (const std::u32string& b : rights) {
      poll_interrupt();
      const auto d = kSwaps ? workspace.damerau_levenshtein_with_cutoff(a, b, threshold)
                            : workspace.levenshtein_with_cutoff(a, b, threshold);
      if (d) return true;
    }
  }
  return false;
}

}  // namespace

std::expected<std::uint64_t, MetricError> distance_paths(PathList left, PathList right, DistanceCutoff cutoff) {
  auto pair = path_lattices(std::move(left), std::move(right));
  if (!pair) return std::unexpected(pair.error());
  return distance_with_cutoff(pair->left, pair->right, cutoff);
}

std::expected<std::uint64_t, MetricError> damerau_distance_paths(PathList left, PathList right,
                                                                 DistanceCutoff cutoff) {
  auto pair = path_lattices(std::move(left), std::move(right));
  if (!pair) return std::unexpected(pair.error());
  return damerau_distance_with_cutoff(pair->left, pair->right, cutoff);
}

std::expected<double, MetricError> normalized_similarity_paths(std::span<const std::string> left,
                                                               std::span<const std::string> right,
                                                               ScoreCutoff cutoff) {
  if (auto v = validate_both(left, right); !v) return std::unexpected(v.error());
  if (!cutoff) return max_normalized_similarity(left, right);
  // The value cannot fail once the lists are valid: refusing the cutoff now
  // answers what checking it after the value would.
  if (!valid_score_cutoff(*cutoff)) return std::unexpected(MetricError::score_cutoff_range());
  const double c = *cutoff;
  // A best below c is reported as 0.0, so only pairs of at least c matter.
  return apply_similarity_cutoff(kept_similarity(left, right, [c](double s) { return s >= c; }), cutoff);
}

std::expected<double, MetricError> normalized_distance_paths(std::span<const std::string> left,
                                                             std::span<const std::string> right,
                                                             ScoreCutoff cutoff) {
  if (auto v = validate_both(left, right); !v) return std::unexpected(v.error());
  if (!cutoff) return 1.0 - max_normalized_similarity(left, right);
  if (!valid_score_cutoff(*cutoff)) return std::unexpected(MetricError::score_cutoff_range());
  const double c = *cutoff;
  return apply_normalized_distance_cutoff(1.0 - kept_similarity(left, right, [c](double s) { return 1.0 - s <= c; }),
                                          cutoff);
}

std::expected<bool, MetricError> within_distance_paths(PathList left, PathList right, std::uint64_t threshold) {
  return within_paths<false>(std::move(left), std::move(right), threshold);
}

std::expected<bool, MetricError> within_damerau_distance_paths(PathList left, PathList right,
                                                               std::uint64_t threshold) {
  return within_paths<true>(std::move(left), std::move(right), threshold);
}

}  // namespace orvel
