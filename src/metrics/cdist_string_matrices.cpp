#include "metrics/cdist_string_matrices.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "common/interrupt.hpp"
#include "core/string_batch.hpp"
#include "core/string_distance.hpp"
#include "text/utf8.hpp"

namespace orvel {

namespace {

// Texts decoded once into one buffer of scalar values.
class DecodedTexts {
 public:
  explicit DecodedTexts(std::span<const std::string> texts) {
    std::size_t bytes = 0;
    for (const std::string& t : texts) bytes += t.size();
    chars_.reserve(bytes);
    std::vector<std::size_t> starts;
    starts.reserve(texts.size() + 1);
    for (const std::string& t : texts) {
      starts.push_back(chars_.size());
      text::append_decoded_utf8(t, chars_);
    }
    starts.push_back(chars_.size());
    views_.reserve(texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) views_.push_back({chars_.data() + starts[i], starts[i + 1] - starts[i]});
  }
  std::size_t size() const { return views_.size(); }
  std::u32string_view operator[](std::size_t i) const { return {views_[i].data, views_[i].size}; }
  std::span<const BatchText> all() const { return views_; }

 private:
  std::u32string chars_;
  std::vector<BatchText> views_;
};

enum class Model : bool { Levenshtein, Damerau };

// Writes the distance of every query to every choice into row(i)[j],
// capped at `cap` for queries of up to 64 characters (a distance above it
// is reported as cap), and under bound(i, j) for longer ones (a distance
// above the bound is reported as the bound + 1; no bound gives the exact
// distance). The integer cutoff rule is cap = k + 1 with the bound k.
// Queries of 1 to 64 characters are packed by lane width (in order of
// length, so each pack holds queries of one width) and run against all
// choices on all lanes at once; empty queries are the choice length; longer
// queries keep the multi-word kernel with their masks built once per row
// (and its bounded form under a bound).
template <class Row, class Bound>
void fill_distances(const DecodedTexts& queries, const DecodedTexts& choices, Model model, std::uint64_t cap,
                    Bound bound, BatchKernel kernel, Row row_of) {
  const std::size_t rows = queries.size(), cols = choices.size();
  if (rows == 0 || cols == 0) return;
  const bool swaps = model == Model::Damerau;
  StringDistanceWorkspace ws;

  std::vector<std::size_t> short_rows;
  for (std::size_t i = 0; i < rows; ++i) {
    const std::u32string_view q = queries[i];
    std::uint64_t* const row = row_of(i);
    if (q.empty()) {
      for (std::size_t j = 0; j < cols; ++j) row[j] = std::min<std::uint64_t>(choices[j].size(), cap);
    } else if (q.size() <= QueryBatch::kMaxPatternLength) {
      short_rows.push_back(i);
    } else {
      ws.prepare(q);
      for (std::size_t j = 0; j < cols; ++j) {
        poll_interrupt();
        const std::u32string_view c = choices[j];
        const std::optional<std::uint64_t> k = bound(i, j);
        if (!k) {
          row[j] = swaps ? ws.prepared_damerau_levenshtein(q, c) : ws.prepared_levenshtein(q, c);
        } else {
          row[j] = bounded_or_successor(swaps ? ws.prepared_damerau_levenshtein_with_cutoff(q, c, *k)
                                              : ws.prepared_levenshtein_with_cutoff(q, c, *k),
                                        *k);
        }
      }
    }
  }
  std::stable_sort(short_rows.begin(), short_rows.end(),
                   [&](std::size_t a, std::size_t b) { return queries[a].size() < queries[b].size(); });

  QueryBatch batch;
  std::array<std::u32string_view, QueryBatch::kVectorBytes> pack;
  std::array<std::uint64_t*, QueryBatch::kVectorBytes> pack_rows;
  for (std::size_t next = 0; next < short_rows.size();) {
    const unsigned lane_bytes = QueryBatch::lane_bytes_for(queries[short_rows[next]].size());
    const std::size_t lanes = QueryBatch::lanes(lane_bytes);
    std::size_t count = 0;
    while (count < lanes && next + count < short_rows.size() &&
           QueryBatch::lane_bytes_for(queries[short_rows[next + count]].size()) == lane_bytes) {
      pack[count] = queries[short_rows[next + count]];
      pack_rows[count] = row_of(short_rows[next + count]);
      ++count;
    }
    next += count;
    poll_interrupt();  // a pack against every choice
    batch.build(lane_bytes, std::span(pack.data(), count));
    const std::span<std::uint64_t* const> out(pack_rows.data(), count);
    if (swaps) {
      batch.damerau_levenshtein(choices.all(), cap, out, kernel);
    } else {
      batch.levenshtein(choices.all(), cap, out, kernel);
    }
    // Choices too long for the lane counters: one query at a time.
    for (std::size_t j = 0; j < cols; ++j) {
      const std::u32string_view c = choices[j];
      if (c.size() <= QueryBatch::max_text_length(lane_bytes)) continue;
      poll_interrupt();
      for (std::size_t l = 0; l < count; ++l) {
        ws.prepare(pack[l]);
        const std::uint64_t d = swaps ? ws.prepared_damerau_levenshtein(pack[l], c) : ws.prepared_levenshtein(pack[l], c);
        pack_rows[l][j] = std::min(d, cap);
      }
    }
  }
}

StringDistanceMatrix distance_matrix(std::span<const std::string> queries, std::span<const std::string> choices,
                                     DistanceCutoff cutoff, Model model, BatchKernel kernel) {
  const DecodedTexts q(queries), c(choices);
  StringDistanceMatrix m(q.size(), c.size());
  const std::uint64_t cap = cutoff ? saturating_successor(*cutoff) : std::numeric_limits<std::uint64_t>::max();
  fill_distances(
      q, c, model, cap, [cutoff](std::size_t, std::size_t) { return cutoff; }, kernel,
      [&m](std::size_t i) { return m.row(i); });
  return m;
}

bool has_cells(std::span<const std::string> queries, std::span<const std::string> choices) {
  return !queries.empty() && !choices.empty();
}

// The cutoff is checked where the first value would be produced; no other
// error can come first, so one check before the cells decides it.
std::expected<void, MetricError> check_cutoff_at_first_cell(std::span<const std::string> queries,
                                                            std::span<const std::string> choices,
                                                            ScoreCutoff cutoff) {
  if (cutoff && !valid_score_cutoff(*cutoff) && has_cells(queries, choices)) {
    return std::unexpected(MetricError::score_cutoff_range());
  }
  return {};
}

// Similarity cells, handed to finish(similarity) for the float rule. With
// a cutoff, bound(query length, choice length) is the largest distance
// still worth knowing (no value: all are): the long queries' cells are
// computed with the bounded kernel under it, a distance above it reported
// as the bound + 1, whose similarity fails the cutoff as the true one
// does. The distances are written into the cells of the result and turned
// into scores in place, so the matrix is held once.
template <class Bound, class Finish>
std::expected<StringScoreMatrix, MetricError> score_matrix(std::span<const std::string> queries,
                                                           std::span<const std::string> choices, ScoreCutoff cutoff,
                                                           BatchKernel kernel, Bound bound, Finish finish) {
  if (auto ok = check_cutoff_at_first_cell(queries, choices, cutoff); !ok) return std::unexpected(ok.error());
  const DecodedTexts q(queries), c(choices);
  StringScoreMatrix m(q.size(), c.size());
  const auto cell_bound = [&](std::size_t i, std::size_t j) -> std::optional<std::uint64_t> {
    if (!cutoff) return std::nullopt;
    return bound(q[i].size(), c[j].size());
  };
  static_assert(sizeof(double) == sizeof(std::uint64_t));
  fill_distances(q, c, Model::Levenshtein, std::numeric_limits<std::uint64_t>::max(), cell_bound, kernel,
                 [&m](std::size_t i) { return reinterpret_cast<std::uint64_t*>(m.row(i)); });
  for (std::size_t i = 0; i < q.size(); ++i) {
    poll_interrupt();
    double* const cells = m.row(i);
    for (std::size_t j = 0; j < c.size(); ++j) {
      std::uint64_t d;
      std::memcpy(&d, &cells[j], sizeof d);
      const double score = finish(normalized_similarity_from_distance(d, q[i].size(), c[j].size()));
      std::memcpy(&cells[j], &score, sizeof score);
    }
  }
  return m;
}

}  // namespace

StringDistanceMatrix cdist_string_distance_matrix(std::span<const std::string> queries,
                                            std::span<const std::string> choices, DistanceCutoff cutoff,
                                            BatchKernel kernel) {
  return distance_matrix(queries, choices, cutoff, Model::Levenshtein, kernel);
}

StringDistanceMatrix cdist_string_damerau_distance_matrix(std::span<const std::string> queries,
                                                    std::span<const std::string> choices, DistanceCutoff cutoff,
                                                    BatchKernel kernel) {
  return distance_matrix(queries, choices, cutoff, Model::Damerau, kernel);
}

StringDistanceMatrix cdist_string_combined_distance_matrix(std::span<const std::string> queries,
                                                     std::span<const std::string> choices, DistanceCutoff cutoff,
                                                     BatchKernel kernel) {
  return cdist_string_damerau_distance_matrix(queries, choices, cutoff, kernel);
}

std::expected<StringScoreMatrix, MetricError> cdist_string_similarity_matrix(std::span<const std::string> queries,
                                                                             std::span<const std::string> choices,
                                                                             ScoreCutoff cutoff, BatchKernel kernel) {
  const double c = cutoff.value_or(0.0);
  return score_matrix(
      queries, choices, cutoff, kernel,
      [c](std::uint64_t l, std::uint64_t r) { return largest_distance_with_similarity_at_least(c, l, r); },
      [cutoff](double s) { return cutoff && s < *cutoff ? 0.0 : s; });
}

std::expected<StringScoreMatrix, MetricError> cdist_string_normalized_distance_matrix(
    std::span<const std::string> queries, std::span<const std::string> choices, ScoreCutoff cutoff,
    BatchKernel kernel) {
  const double c = cutoff.value_or(1.0);
  return score_matrix(
      queries, choices, cutoff, kernel,
      [c](std::uint64_t l, std::uint64_t r) { return largest_distance_with_normalized_distance_at_most(c, l, r); },
      [cutoff](double s) {
        const double v = 1.0 - s;
        return cutoff && v > *cutoff ? 1.0 : v;
      });
}

}  // namespace orvel
