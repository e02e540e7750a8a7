/*
 * Computes lower bounds on edit distance and similarity between a query reading lattice and every
 * reading of text spans ending at one boundary, without building the spans' lattices. The
 * constructor splits the text into chars, splits each query node by the prefix lengths that reach
 * it, and stores incoming-arc tables for both the split and unsplit query. Public queries call
 * run_to, which expands each boundary in order: collect_pieces gathers dictionary and typed-pinyin
 * readings, step advances the columns one symbol at a time, and relax_into merges the last column
 * into the ring slot of the reading's target boundary. dist_, gain_, expanded_ and the piece
 * buffers are shared state, so ends must be asked in ascending order; a lower end or a new score
 * triggers restart.
 */
#include "zh/span_reading_bounds.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/interrupt.hpp"
#include "core/string_distance.hpp"
#include "io/fst_map.hpp"
#include "io/indexed_payload.hpp"
#include "text/utf8.hpp"
#include "zh/indexed_zh_payload.hpp"
#include "zh/pinyin.hpp"

namespace orvel::zh {

namespace {

// Used as W when the score is no exact small ratio, giving a resolution of 2^-16.
constexpr std::int64_t kScale = std::int64_t{1} << 16;
// A cell packs a value v and the latest start t of a path reaching it as
// v * kUnit + (kUnit - 1 - t): packed cells order as (v, later start).
constexpr std::int64_t kUnit = std::int64_t{1} << 32;
constexpr std::int64_t kFar = std::int64_t{1} << 30;
// Its low 32 bits are zero, so it orders after every real cell of smaller value and acts as
// unreached.
constexpr std::int64_t kFarCell = kFar * kUnit;
// A query split into more nodes than this gives no bound (and keeps every
// value within +-kFar): the programme would cost more than reading the
// spans.
constexpr std::size_t kMostSplitNodes = std::size_t{1} << 12;
// An arithmetic shift floors, so negative gains decode correctly: a value of -1 from start 5 packs
// to -kUnit + (kUnit - 6) = -6, and -6 >> 32 is -1.
std::int64_t value_of(std::int64_t cell) { return cell >> 32; }
std::size_t start_of(std::int64_t cell) { return static_cast<std::size_t>(kUnit - 1 - (cell & (kUnit - 1))); }
// A cell with value 0 and path start `boundary`.
std::int64_t start_cell(std::size_t boundary) { return kUnit - 1 - static_cast<std::int64_t>(boundary); }
// The widest surface the reading front looks up (its option limit).
constexpr std::uint64_t kWidestSurface = 256;

}  // namespace

SpanReadingBounds::SpanReadingBounds(const CedictReadingIndex& index, std::string_view text,
                                     const DictionaryOptions& options, std::uint64_t span_limit,
                                     const ReadingLattice& query, bool similarity)
    : index_(index), text_(text), options_(options), similarity_(similarity), span_limit_(span_limit) {
  // An early return leaves usable_ false, so every query gives its no-bound answer.
  if (!text::validate_utf8(text) || query.contains_empty()) return;
  for (std::size_t pos = 0; pos < text.size();) {
    bounds_.push_back(pos);
    chars_.push_back(text::next_scalar(text, pos));
  }
  bounds_.push_back(text.size());

  const Lattice& lattice = query.lattice;
  node_count_ = static_cast<std::size_t>(lattice.node_count());
  node_start_ = static_cast<std::size_t>(lattice.start());
  node_end_ = static_cast<std::size_t>(lattice.end());
  // Prefix lengths reaching each node; nodes are numbered topologically.
  std::vector<std::vector<std::uint32_t>> lengths(node_count_);
  // Only the start node gets length 0; nodes the start cannot reach keep no lengths and so no
  // split nodes.
  lengths[node_start_].push_back(0);
  // Prefix sums give split node (v, l) the index first_split[v] plus the rank of l. For example,
  // if node 0 has lengths {0} and node 1 has {1, 2}, the array is [0, 1, 3].
  std::vector<std::uint32_t> first_split(node_count_ + 1, 0);
  for (std::size_t v = 0; v < node_count_; ++v) {
    std::vector<std::uint32_t>& own = lengths[v];
    // Topological order means every push into v happens before v is read. Several in-arcs can push
    // the same length, hence the unique.
    std::sort(own.begin(), own.end());
    own.erase(std::unique(own.begin(), own.end()), own.end());
    first_split[v + 1] = first_split[v] + static_cast<std::uint32_t>(own.size());
    // Stops before the tables grow, leaving the bounds unusable.
    if (first_split[v + 1] > kMostSplitNodes) return;
    for (const ArcEnd& out : lattice.outgoing_ends(v)) {
      for (const std::uint32_t l : own) lengths[out.node].push_back(l + 1);
    }
  }
  split_count_ = first_split[node_count_];
  for (std::size_t v = 0; v < node_count_; ++v) {
    split_lengths_.insert(split_lengths_.end(), lengths[v].begin(), lengths[v].end());
    node_shortest_.push_back(lengths[v].empty() ? 0 : lengths[v].front());
  }
  // Each node reached by one prefix length: the split query is the query.
  fused_ = split_count_ == node_count_;
  // Valid only for lengths present at v, which every caller checks first.
  const auto split_of = [&](std::size_t v, std::uint32_t l) {
    const auto at = std::lower_bound(lengths[v].begin(), lengths[v].end(), l);
    return first_split[v] + static_cast<std::uint32_t>(at - lengths[v].begin());
  };
  in_offsets_.push_back(0);
  node_in_offsets_.push_back(0);
  for (std::size_t v = 0; v < node_count_; ++v) {
    for (const std::uint32_t l : lengths[v]) {
      // Length 0 exists only at the start node and has no incoming arcs. An arc is kept only where
      // its source is reached by exactly l - 1.
      if (l > 0) {
        for (const ArcEnd& in : lattice.incoming_ends(v)) {
          const auto& from = lengths[in.node];
          if (std::binary_search(from.begin(), from.end(), l - 1)) {
            in_.emplace_back(split_of(static_cast<std::size_t>(in.node), l - 1), in.symbol);
          }
        }
      }
      in_offsets_.push_back(static_cast<std::uint32_t>(in_.size()));
    }
    // The similarity programme ignores lengths, so it keeps every arc unsplit.
    for (const ArcEnd& in : lattice.incoming_ends(v)) node_in_.emplace_back(static_cast<std::uint32_t>(in.node), in.symbol);
    node_in_offsets_.push_back(static_cast<std::uint32_t>(node_in_.size()));
  }
  split_start_ = split_of(node_start_, 0);
  for (const std::uint32_t l : lengths[node_end_]) split_ends_.emplace_back(split_of(node_end_, l), l);
  // The end node is unreachable from the start, so no query reading exists.
  if (split_ends_.empty()) return;

  // The ring covers every boundary a reading from the current one can reach, up to the widest
  // surface. Slots ring_ and above serve as per-depth scratch columns.
  ring_ = static_cast<std::size_t>(std::min(options.max_span_chars, kWidestSurface)) + 2;
  usable_ = true;
  weigh(1.0);
  restart(0);
}

void SpanReadingBounds::restart(std::size_t end) {
  // The programme begins at the widest span's start. For example, span_limit 4 and end 10 begin at
  // boundary 6, so paths from earlier boundaries are never seen.
  const std::size_t from = end > span_limit_ ? end - static_cast<std::size_t>(span_limit_) : 0;
  expanded_ = from;
  dist_.assign(ring_ * split_count_, kFarCell);
  gain_.assign(similarity_ ? ring_ * node_count_ : 0, kFarCell);
}

void SpanReadingBounds::weigh(double score) {
  score_ = score;
  exact_ = false;
  // The score of a pair at distance d over a length l is 1 - d / l: for l
  // up to kExactLengths, the ratio is found exactly (two ratios of such
  // lengths lie further apart than any rounding).
  constexpr std::int64_t kExactLengths = 4096;
  // The loop finds the least l where round((1 - score) * l) reproduces score exactly. Score 0.75
  // first matches at l = 4 with d = 1, giving W = 4 and G = 1.
  const double gap = 1.0 - score;
  for (std::int64_t l = 1; l <= kExactLengths && !exact_; ++l) {
    const double d = std::round(gap * static_cast<double>(l));
    if (d < 0.0 || d > static_cast<double>(l)) continue;
    if (normalized_similarity_from_distance(static_cast<std::uint64_t>(d), static_cast<std::uint64_t>(l),
                                            static_cast<std::uint64_t>(l)) == score) {
      weight_ = l;
      gain_weight_ = static_cast<std::int64_t>(d);
      exact_ = true;
    }
  }
  if (!exact_) {
    // Else a ratio just above 1 - score: a pair passing the test scores at
    // least score - 2^-16, and one failing it below score.
    weight_ = kScale;
    // The +1 keeps G / W strictly above 1 - score after the ceiling.
    gain_weight_ = static_cast<std::int64_t>(std::ceil(gap * static_cast<double>(kScale))) + 1;
  }
  // A consumed text symbol raises d * W by W and |path| by one, costing W - G. A match costs only
  // -G, and deleting a query symbol costs W without lengthening the path. Multiplying by kUnit
  // leaves the start bits untouched.
  insert_gain_ = (weight_ - gain_weight_) * kUnit;
  change_gain_ = (weight_ - gain_weight_) * kUnit;
  match_gain_ = -gain_weight_ * kUnit;
  delete_gain_ = weight_ * kUnit;
}

double SpanReadingBounds::similarity_bound(std::size_t start, std::size_t end, double score) {
  if (!usable_ || !similarity_ || start >= end || end > chars_.size() || !(score > 0.0) || score > 1.0) return 1.0;
  // Gains depend on the weights and columns only move forward, so a new score or an earlier end
  // starts over.
  if (score != score_) {
    weigh(score);
    restart(end);
  } else if (end < expanded_) {
    restart(end);
  }
  run_to(end);
  if (!usable_) return 1.0;
  const std::int64_t test = gain(end % ring_)[node_end_];
  // A negative least means some path into end may reach score on the |b| side, so nothing can be
  // bounded.
  if (value_of(test) < 0 || (value_of(test) == 0 && !exact_)) return 1.0;
  // 1 - d / |b| is below score, or (a least test of 0) at most score for
  // the spans that start early enough to reach it.
  double bound = value_of(test) == 0 && start <= start_of(test) ? score : std::nextafter(score, 0.0);
  const std::int64_t* d = dist(end % ring_);
  for (const auto& [k, l] : split_ends_) {
    // A span starting after the least cell's latest start is strictly above that value, so the
    // integer least grows by one; it is clamped at zero.
    const std::int64_t least = std::max<std::int64_t>(value_of(d[k]) + (start <= start_of(d[k]) ? 0 : 1), 0);
    bound = std::max(bound, normalized_similarity_from_distance(static_cast<std::uint64_t>(least), l, l));
  }
  return bound;
}

std::uint64_t SpanReadingBounds::least_distance(std::size_t start, std::size_t end) {
  if (!usable_ || start >= end || end > chars_.size()) return 0;
  if (end < expanded_) restart(end);
  run_to(end);
  if (!usable_) return 0;
  const std::int64_t* d = dist(end % ring_);
  // split_ends_ is non-empty whenever usable_ is set, so kFar is always replaced.
  std::int64_t least = kFar;
  for (const auto& [k, l] : split_ends_) {
    least = std::min(least, value_of(d[k]) + (start <= start_of(d[k]) ? 0 : 1));
  }
  return static_cast<std::uint64_t>(std::max<std::int64_t>(least, 0));
}

std::uint64_t SpanReadingBounds::most_reading_nodes(std::size_t start, std::size_t end) {
  constexpr std::uint64_t kMost = std::numeric_limits<std::uint64_t>::max();
  if (!usable_ || end > chars_.size() || start > end) return kMost;
  // This query never restarts; it uses the densest piece met so far, and rho only grows.
  if (expanded_ < end) {
    run_to(end);
    if (!usable_) return kMost;
  }
  // Each piece spells at most rho symbols per char it covers.
  const std::uint64_t width = end - start;
  std::uint64_t spelled = 0;
  // The longest reading is width * rho_symbols_ / rho_chars_. With rho 6/2 and a width of 4, that
  // is 24 / 2 + 1 = 13 symbols.
  if (__builtin_mul_overflow(width, rho_symbols_, &spelled)) return kMost;
  const std::uint64_t longest = spelled / rho_chars_ + 1;
  std::uint64_t nodes = 0;
  // Refusing kMost keeps the +1 below from overflowing.
  if (__builtin_mul_overflow(longest, std::max<std::uint64_t>(options_.max_paths, 1), &nodes) || nodes == kMost) {
    return kMost;
  }
  return nodes + 1;
}

void SpanReadingBounds::run_to(std::size_t end) {
  // Columns stay closed under deletions: each step closes the column it
  // makes, and a least of closed columns is closed.
  while (usable_ && expanded_ < end) {
    expand(expanded_);
    ++expanded_;
  }
}

void SpanReadingBounds::expand(std::size_t boundary) {
  poll_interrupt();
  // The text's end boundary has no char, so no reading starts there.
  if (boundary >= chars_.size()) return;
  if (!collect_pieces(boundary)) {
    usable_ = false;
    return;
  }
  std::size_t deepest = 0;
  for (const Piece& piece : pieces_) deepest = std::max<std::size_t>(deepest, piece.length);
  // Depth columns sit at ring_ + depth, so room is needed for the deepest reading plus its final
  // column.
  if (dist_.size() < (ring_ + deepest + 1) * split_count_) dist_.resize((ring_ + deepest + 1) * split_count_);
  if (similarity_ && gain_.size() < (ring_ + deepest + 1) * node_count_) {
    gain_.resize((ring_ + deepest + 1) * node_count_);
  }
  // Depth 0: the paths into the boundary, and those that start there
  // (deleting query symbols only). The spans ending at the boundary do not
  // see the latter: no span is empty.
  const std::size_t slot = boundary % ring_;
  const std::int64_t here = start_cell(boundary);
  {
    const std::int64_t* into = dist(slot);
    std::int64_t* d = dist(ring_);
    for (std::size_t k = 0; k < split_count_; ++k) {
      // Each split node's best is either a path arriving here or a fresh path starting here that
      // deletes its l query symbols.
      d[k] = std::min(into[k], std::int64_t{split_lengths_[k]} * kUnit + here);
    }
  }
  if (similarity_) {
    const std::int64_t* into = gain(slot);
    std::int64_t* g = gain(ring_);
    for (std::size_t v = 0; v < node_count_; ++v) {
      g[v] = std::min(into[v], std::int64_t{node_shortest_[v]} * delete_gain_ + here);
    }
  }
  order_.resize(pieces_.size());
  for (std::size_t i = 0; i < order_.size(); ++i) order_[i] = i;
  const auto symbols_of = [&](std::size_t i) {
    return std::u32string_view(symbols_.data() + pieces_[i].first, pieces_[i].length);
  };
  // Lexicographic order lets each reading reuse the columns left by the previous one up to their
  // common prefix.
  std::sort(order_.begin(), order_.end(), [&](std::size_t a, std::size_t b) { return symbols_of(a) < symbols_of(b); });
  // Readings in ascending order share the columns of their common prefix.
  std::u32string_view previous;
  for (const std::size_t i : order_) {
    const std::u32string_view reading = symbols_of(i);
    std::size_t common = 0;
    while (common < previous.size() && common < reading.size() && previous[common] == reading[common]) ++common;
    for (std::size_t depth = common; depth < reading.size(); ++depth) {
      step(ring_ + depth, ring_ + depth + 1, reading[depth]);
    }
    // An empty piece merges depth 0 directly, so whitespace and a dropped ':' carry paths across
    // the char unchanged.
    relax_into(reading.size(), pieces_[i].target);
    previous = reading;
  }
  // The slot serves the boundary ring_ further on.
  std::fill_n(dist(slot), split_count_, kFarCell);
  if (similarity_) std::fill_n(gain(slot), node_count_, kFarCell);
}

bool SpanReadingBounds::collect_pieces(std::size_t boundary) {
  pieces_.clear();
  symbols_.clear();
  const std::size_t n = chars_.size();
  const std::size_t last =
      std::min<std::size_t>(n, boundary + static_cast<std::size_t>(std::min(options_.max_span_chars, kWidestSurface)));
  if (const IndexedZhPayload* indexed = index_.indexed()) {
    const io::IndexedPayload& payload = indexed->container();
    auto root = payload.fst().cursor();
    if (!root) return false;
    io::FstMap::Cursor cursor = *root;
    for (std::size_t j = boundary + 1; j <= last; ++j) {
      bool walked = true;
      // The FST cursor extends one char at a time. A false step means no key continues, so longer
      // surfaces are skipped.
      for (std::size_t at = bounds_[j - 1]; at < bounds_[j] && walked; ++at) {
        auto stepped = cursor.step(static_cast<std::uint8_t>(text_[at]));
        if (!stepped) return false;
        walked = *stepped;
      }
      if (!walked) break;
      auto value = cursor.value();
      if (!value) return false;
      // The prefix is walkable but is not itself a key.
      if (!*value) continue;
      views_.clear();
      if (!payload.reading_views_at(**value, views_)) return false;
      for (const std::string_view reading : views_) add_piece(reading, j);
    }
  } else {
    for (std::size_t j = boundary + 1; j <= last; ++j) {
      // Without the indexed payload, each candidate surface is looked up whole.
      auto found = index_.try_readings(text_.substr(bounds_[boundary], bounds_[j] - bounds_[boundary]));
      if (!found) return false;
      if (!*found) continue;
      for (const std::string& reading : (*found)->list()) add_piece(reading, j);
    }
  }
  // The forms a typed-pinyin char may take in a normal form.
  const char32_t c = chars_[boundary];
  if (is_direct_pinyin_char(c)) {
    if (is_pinyin_whitespace(c)) {
      pieces_.push_back(Piece{static_cast<std::uint32_t>(symbols_.size()), 0,
                              static_cast<std::uint32_t>(boundary + 1)});
    } else {
      // Only ASCII A-Z is lowered.
      const char32_t lowered = c >= U'A' && c <= U'Z' ? c - U'A' + U'a' : c;
      add_symbol_piece(lowered, boundary + 1);
      if (lowered == U'u') add_symbol_piece(U'v', boundary + 1);
      // ':' gives both itself, added above, and an empty piece.
      if (lowered == U':') {
        pieces_.push_back(Piece{static_cast<std::uint32_t>(symbols_.size()), 0,
                                static_cast<std::uint32_t>(boundary + 1)});
      }
    }
  }
  for (const Piece& piece : pieces_) {
    const std::uint64_t chars = piece.target - boundary;
    // Cross-multiplication compares densities without division. A 6-symbol piece over 2 chars
    // beats 1/1 because 6 * 1 > 1 * 2.
    if (std::uint64_t{piece.length} * rho_chars_ > rho_symbols_ * chars) {
      rho_symbols_ = piece.length;
      rho_chars_ = chars;
    }
  }
  return true;
}

void SpanReadingBounds::add_piece(std::string_view reading, std::size_t target) {
  const std::uint32_t first = static_cast<std::uint32_t>(symbols_.size());
  for (std::size_t pos = 0; pos < reading.size();) symbols_.push_back(text::next_scalar(reading, pos));
  pieces_.push_back(Piece{first, static_cast<std::uint32_t>(symbols_.size() - first), static_cast<std::uint32_t>(target)});
}

void SpanReadingBounds::add_symbol_piece(char32_t symbol, std::size_t target) {
  pieces_.push_back(Piece{static_cast<std::uint32_t>(symbols_.size()), 1, static_cast<std::uint32_t>(target)});
  symbols_.push_back(symbol);
}

void SpanReadingBounds::step(std::size_t from, std::size_t to, char32_t symbol) {
  const std::int64_t* u = dist(from);
  std::int64_t* v = dist(to);
  // When fused, split node k is node k, so one loop fills both columns with the same arc table.
  if (similarity_ && fused_) {
    // Both programmes over the same arcs at once.
    const std::int64_t* ug = gain(from);
    std::int64_t* vg = gain(to);
    for (std::size_t k = 0; k < split_count_; ++k) {
      // The text symbol is inserted while the query stays.
      std::int64_t best = u[k] + kUnit;
      std::int64_t best_gain = ug[k] + insert_gain_;
      for (std::uint32_t a = in_offsets_[k]; a < in_offsets_[k + 1]; ++a) {
        const auto [i, s] = in_[a];
        const bool differ = s != symbol;
        // Diagonal: a match is free, and a change costs one.
        best = std::min(best, u[i] + (differ ? kUnit : 0));
        // A query symbol is deleted within the new column. v[i] is already final because sources
        // precede k.
        best = std::min(best, v[i] + kUnit);
        best_gain = std::min(best_gain, ug[i] + (differ ? change_gain_ : match_gain_));
        best_gain = std::min(best_gain, vg[i] + delete_gain_);
      }
      v[k] = best;
      vg[k] = best_gain;
    }
    return;
  }
  for (std::size_t k = 0; k < split_count_; ++k) {
    std::int64_t best = u[k] + kUnit;
    for (std::uint32_t a = in_offsets_[k]; a < in_offsets_[k + 1]; ++a) {
      const auto [i, s] = in_[a];
      best = std::min(best, u[i] + (s != symbol ? kUnit : 0));
      best = std::min(best, v[i] + kUnit);
    }
    v[k] = best;
  }
  if (!similarity_) return;
  const std::int64_t* ug = gain(from);
  std::int64_t* vg = gain(to);
  for (std::size_t k = 0; k < node_count_; ++k) {
    std::int64_t best = ug[k] + insert_gain_;
    for (std::uint32_t a = node_in_offsets_[k]; a < node_in_offsets_[k + 1]; ++a) {
      const auto [i, s] = node_in_[a];
      best = std::min(best, ug[i] + (s != symbol ? change_gain_ : match_gain_));
      best = std::min(best, vg[i] + delete_gain_);
    }
    vg[k] = best;
  }
}

void SpanReadingBounds::relax_into(std::size_t depth, std::size_t boundary) {
  const std::size_t slot = boundary % ring_;
  {
    const std::int64_t* from = dist(ring_ + depth);
    std::int64_t* to = dist(slot);
    // An element-wise minimum of packed cells keeps the least value and, on a tie, the latest
    // start.
    for (std::size_t k = 0; k < split_count_; ++k) to[k] = std::min(to[k], from[k]);
  }
  if (!similarity_) return;
  const std::int64_t* from = gain(ring_ + depth);
  std::int64_t* to = gain(slot);
  for (std::size_t k = 0; k < node_count_; ++k) to[k] = std::min(to[k], from[k]);
}

}  // namespace orvel::zh
