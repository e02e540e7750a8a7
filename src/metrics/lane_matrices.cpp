#include "metrics/lane_matrices.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <numeric>
#include <optional>

#include "common/fatal_error.hpp"
#include "common/interrupt.hpp"
#include "core/lane_walk.hpp"
#include "core/lattice_distance.hpp"
#include "core/string_distance.hpp"
#include "metrics/lattice_metrics.hpp"
#include "metrics/score_cutoff.hpp"

namespace orvel {

namespace {

// What the walks need to know of one text, cheaply: whether its lattice
// spells non-empty strings, how many paths it has (up to the packing limit
// plus one), how long they are, and how many states a walk graph of it
// would about have (nodes, or nodes split by the range of prefix lengths
// reaching them).
struct TextShape {
  bool has_strings = false;  // some non-empty string
  std::uint64_t paths = 0;
  std::uint64_t longest = 0;
  std::uint64_t nodes = 0;
  std::uint64_t split_states = 0;
};

TextShape shape_of(const Lattice& lattice) {
  TextShape shape;
  const std::uint64_t start = lattice.start();
  const std::uint64_t end = lattice.end();
  if (start == end) return shape;
  constexpr std::uint64_t kUnreached = std::numeric_limits<std::uint64_t>::max();
  thread_local std::vector<std::uint64_t> paths, longest, shortest;
  paths.assign(end - start + 1, 0);
  longest.assign(end - start + 1, 0);
  shortest.assign(end - start + 1, kUnreached);
  paths[0] = 1;
  shortest[0] = 0;
  for (std::uint64_t u = start; u <= end; ++u) {
    if (paths[u - start] == 0) continue;
    ++shape.nodes;
    shape.split_states += longest[u - start] - shortest[u - start] + 1;
    if (u == end) break;
    for (const ArcEnd& next : lattice.outgoing_ends(u)) {
      if (next.node > end) continue;
      const std::uint64_t v = next.node - start;
      paths[v] = std::min(paths[v] + paths[u - start], kMaxPackedStrings + 1);
      longest[v] = std::max(longest[v], longest[u - start] + 1);
      shortest[v] = std::min(shortest[v], shortest[u - start] + 1);
    }
  }
  shape.has_strings = paths[end - start] > 0;
  shape.paths = paths[end - start];
  shape.longest = longest[end - start];
  return shape;
}

bool fits_pack(const TextShape& shape) {
  return shape.has_strings && shape.paths <= kMaxPackedStrings && shape.longest <= kMaxWalkLength;
}

// One side of a matrix: its lattices, their shapes, and what has been made
// of them for the walks (strings as codes, walk graphs), made when first
// needed.
class Side {
 public:
  Side(std::vector<const Lattice*> lattices, WalkGraph::Form form) : lattices_(std::move(lattices)), form_(form) {
    shapes_.reserve(lattices_.size());
    for (const Lattice* lattice : lattices_) shapes_.push_back(shape_of(*lattice));
    strings_.resize(lattices_.size());
    graphs_.resize(lattices_.size());
  }

  std::size_t size() const { return lattices_.size(); }
  const Lattice& lattice(std::size_t t) const { return *lattices_[t]; }
  const TextShape& shape(std::size_t t) const { return shapes_[t]; }

  // The text's strings as codes, or none when it cannot be packed.
  const std::optional<CodedStrings>& strings(std::size_t t, SymbolCodes& codes) {
    Slot<CodedStrings>& slot = strings_[t];
    if (!slot.made) {
      slot.made = true;
      if (fits_pack(shapes_[t])) slot.value = lattice_codes(*lattices_[t], codes, kMaxPackedStrings, kMaxWalkLength);
    }
    return slot.value;
  }

  // The text's walk graph, or none when it cannot be walked.
  const std::optional<WalkGraph>& graph(std::size_t t, SymbolCodes& codes) {
    Slot<WalkGraph>& slot = graphs_[t];
    if (!slot.made) {
      slot.made = true;
      if (shapes_[t].has_strings && shapes_[t].longest <= kMaxWalkLength) {
        slot.value = WalkGraph::build(*lattices_[t], form_, codes);
        if (slot.value && (!slot.value->spells_strings() || slot.value->only_empty())) slot.value.reset();
      }
    }
    return slot.value;
  }

  // Estimated work of packing this side against walking `other`, in
  // vector steps: listing this side's strings, building the other side's
  // graphs, and the walks (every pack through every graph, a step per
  // state and string position).
  double packing_work(const Side& other) const {
    double strings = 0, chars = 0;
    for (const TextShape& s : shapes_) {
      if (!fits_pack(s)) continue;
      strings += static_cast<double>(s.paths);
      chars += static_cast<double>(s.paths * s.longest);
    }
    if (strings == 0) return 0;
    double states = 0;
    for (const TextShape& s : other.shapes_) {
      states += static_cast<double>(form_ == WalkGraph::Form::ByLength ? s.split_states : s.nodes);
    }
    const double packs = std::ceil(strings / kWalkLanes);
    const double rows = chars / strings;
    return chars + 8 * states + packs * rows * states;
  }

 private:
  template <class T>
  struct Slot {
    bool made = false;
    std::optional<T> value;
  };
  std::vector<const Lattice*> lattices_;
  WalkGraph::Form form_;
  std::vector<TextShape> shapes_;
  std::vector<Slot<CodedStrings>> strings_;
  std::vector<Slot<WalkGraph>> graphs_;
};

// A pack and the text of each of its lanes; its lanes hold strings of
// `shortest` to `longest` symbols.
struct LanePack {
  StringPack pack;
  std::vector<std::uint32_t> text_of_lane;
  std::uint32_t shortest = 0;
  std::uint32_t longest = 0;

  void add(std::uint32_t text, std::span<const std::uint8_t> codes) {
    if (pack.size() == 0) shortest = static_cast<std::uint32_t>(codes.size());
    pack.add(codes);
    text_of_lane.push_back(text);
    longest = static_cast<std::uint32_t>(codes.size());
  }
};

// One string to pack: its text and codes.
struct Lane {
  std::uint32_t text;
  std::span<const std::uint8_t> codes;
};

// The strings of `texts` (those of `side` that can be packed), shortest
// first, so that packs of consecutive lanes have rows close to their lanes'
// lengths; with `bins`, how many codes of each bin each lane holds go there
// (WalkGraph::code_bin).
std::vector<Lane> lanes_of(Side& side, std::span<const std::uint32_t> texts, SymbolCodes& codes,
                           std::vector<WalkGraph::CodeBins>* bins) {
  std::vector<Lane> lanes;
  for (const std::uint32_t t : texts) {
    const auto& strings = side.strings(t, codes);
    if (!strings) continue;
    for (std::size_t k = 0; k < strings->size(); ++k) lanes.push_back(Lane{t, (*strings)[k]});
  }
  std::stable_sort(lanes.begin(), lanes.end(),
                   [](const Lane& a, const Lane& b) { return a.codes.size() < b.codes.size(); });
  if (bins != nullptr) {
    bins->assign(lanes.size(), WalkGraph::CodeBins{});
    for (std::size_t l = 0; l < lanes.size(); ++l) {
      for (const std::uint8_t c : lanes[l].codes) ++(*bins)[l][WalkGraph::code_bin(c)];
    }
  }
  return lanes;
}

// What bounds the values of a walked graph's strings: their lengths, and
// how often each code can occur in one of them.
struct GraphProfile {
  std::uint32_t shortest = 0;
  std::uint32_t longest = 0;
  WalkGraph::CodeBins most{};
};

// Runs every lane of `packed_texts` (texts of `packed`), in packs of 64,
// through the graph of every text of `walked_texts`; fold(pack, walked
// text, graph, walk result) sees every walk. Pairs whose walked text has no
// graph are left to the caller. A filter leaves out lanes whose values the
// lengths or codes alone show to be worthless: keep.length(la, profile)
// false for lanes of la symbols, keep.lane(lane, its code counts, profile)
// false for one lane. Where walks cost more than looking at each lane
// (Keep::kByLane), each graph gets packs of the lanes it keeps; otherwise
// the packs stay, and a pack none of whose lengths is kept is left out.
// keep.lane sees the lane's code bins (how many codes of each bin it holds).
template <class Keep, class Fold>
void walk_all(Side& packed, std::span<const std::uint32_t> packed_texts, Side& walked,
              std::span<const std::uint32_t> walked_texts, SymbolCodes& codes, bool swaps, LaneWalker& walker,
              const Keep* keep, Fold fold) {
  if (packed_texts.empty() || walked_texts.empty()) return;
  std::vector<WalkGraph::CodeBins> bins;
  const std::vector<Lane> lanes = lanes_of(packed, packed_texts, codes, keep != nullptr ? &bins : nullptr);
  if (lanes.empty()) return;
  std::vector<const WalkGraph*> graphs;
  graphs.reserve(walked_texts.size());
  for (const std::uint32_t w : walked_texts) {
    const auto& graph = walked.graph(w, codes);
    graphs.push_back(graph ? &*graph : nullptr);
  }
  if (keep == nullptr || !Keep::kByLane) {
    std::vector<LanePack> packs;
    for (const Lane& lane : lanes) {
      if (packs.empty() || packs.back().pack.full()) packs.emplace_back();
      packs.back().add(lane.text, lane.codes);
    }
    GraphProfile profile;
    for (const LanePack& lp : packs) {
      for (std::size_t k = 0; k < walked_texts.size(); ++k) {
        if (graphs[k] == nullptr) continue;
        if (keep != nullptr) {
          profile.shortest = graphs[k]->shortest();
          profile.longest = graphs[k]->longest();
          bool any = false;
          for (std::uint32_t la = lp.shortest; la <= lp.longest && !any; ++la) any = keep->length(la, profile);
          if (!any) continue;
        }
        poll_interrupt();
        fold(lp, walked_texts[k], *graphs[k], walker.walk(lp.pack, *graphs[k], swaps));
      }
    }
    return;
  }
  // The lanes of each length: lanes are sorted by length.
  std::array<std::uint32_t, kMaxWalkLength + 2> length_begin{};
  for (const Lane& lane : lanes) ++length_begin[lane.codes.size() + 1];
  for (std::size_t l = 0; l <= kMaxWalkLength; ++l) length_begin[l + 1] += length_begin[l];
  LanePack lp;
  GraphProfile profile;
  for (std::size_t k = 0; k < walked_texts.size(); ++k) {
    if (graphs[k] == nullptr) continue;
    profile.shortest = graphs[k]->shortest();
    profile.longest = graphs[k]->longest();
    bool profiled = false;
    const auto walk = [&] {
      poll_interrupt();
      fold(lp, walked_texts[k], *graphs[k], walker.walk(lp.pack, *graphs[k], swaps));
      lp.pack.clear();
      lp.text_of_lane.clear();
    };
    for (std::uint32_t la = 1; la <= kMaxWalkLength; ++la) {
      if (length_begin[la] == length_begin[la + 1] || !keep->length(la, profile)) continue;
      if (!profiled) {
        graphs[k]->most_code_bins(profile.most);
        profiled = true;
      }
      for (std::uint32_t at = length_begin[la]; at < length_begin[la + 1]; ++at) {
        const Lane& lane = lanes[at];
        if constexpr (Keep::kByLane) {
          if (!keep->lane(lane, bins[at], profile)) continue;
        }
        lp.add(lane.text, lane.codes);
        if (lp.pack.full()) walk();
      }
    }
    if (lp.pack.size() > 0) walk();
  }
}

// The texts of a side that can be packed, and those that cannot.
void split_packable(Side& side, SymbolCodes& codes, std::vector<std::uint32_t>& packable,
                    std::vector<std::uint32_t>& rest) {
  for (std::uint32_t t = 0; t < side.size(); ++t) {
    (side.strings(t, codes) ? packable : rest).push_back(t);
  }
}

// The similarity filter of walk_all: a lane of la symbols against a string
// of lb scores 1 - d / M, with M = max(la, lb) and d >= |la - lb|, and
// d >= M - m where m counts the symbols the two have in common, at most
// those of the lane with each bin of symbols counted as often as the
// graph's strings can have it. A bound 1 - (M - x) / M is worth something from
// x = needed[M] on.
struct SimilarityFilter {
  static constexpr bool kByLane = true;
  const std::array<std::uint32_t, kMaxWalkLength + 1>& needed;
  bool length(std::uint32_t la, const GraphProfile& graph) const {
    const std::uint32_t lb = std::clamp(la, graph.shortest, graph.longest);
    return std::min(la, lb) >= needed[std::max(la, lb)];
  }
  bool lane(const Lane& lane, const WalkGraph::CodeBins& bins, const GraphProfile& graph) const {
    std::uint32_t common = 0;
    for (std::size_t b = 0; b < WalkGraph::kCodeBins; ++b) common += std::min(bins[b], graph.most[b]);
    return common >= needed[std::max(static_cast<std::uint32_t>(lane.codes.size()), graph.shortest)];
  }
};

// The distance filter of walk_all: a lane of la symbols and a string of lb
// are at least |la - lb| apart. Distance walks are cheap: packs are left out
// by their lengths alone.
struct DistanceFilter {
  static constexpr bool kByLane = false;
  std::uint64_t cutoff;
  bool length(std::uint32_t la, const GraphProfile& graph) const {
    const std::uint32_t lb = std::clamp(la, graph.shortest, graph.longest);
    return (la > lb ? la - lb : lb - la) <= cutoff;
  }
};

// Which cells of a matrix the walks covered; the rest go to the lattice
// kernels. A pair is walked in the primary packing when its packed-side text
// could be packed and its other text walked, and in the second one when the
// packed-side text could not be packed but walked, and the other text packed.
struct Coverage {
  bool operator()(std::size_t i, std::size_t j) const {
    const std::size_t p = pack_queries_ ? i : j;
    const std::size_t w = pack_queries_ ? j : i;
    return (packed_[p] && walked_[w]) || (walked_again_[p] && packed_again_[w]);
  }

  bool pack_queries_ = true;
  // Per text of the packed side: packed; walked in the second packing.
  std::vector<std::uint8_t> packed_, walked_again_;
  // Per text of the walked side: walked; packed in the second packing.
  std::vector<std::uint8_t> walked_, packed_again_;
};

// The walks of a matrix over two sides: the primary packing (the cheaper
// side packed), then the texts of the packed side that could not be packed,
// walked against packs of the other side. values(lane pack, graph, result)
// gives the values of one walk's lanes (indexed by lane), and visit(i, j,
// value, down_columns) folds that of one lane into cell (i, j),
// down_columns telling that the visits go down a column of the matrix
// rather than along its rows; a filter (see walk_all) may leave out lanes
// whose values are worthless.
template <class Keep, class Values, class Visit>
Coverage walk_matrix(Side& queries, Side& choices, bool swaps, const Keep* keep, Values values, Visit visit) {
  SymbolCodes codes;
  LaneWalker walker;
  Coverage coverage;
  coverage.pack_queries_ = queries.packing_work(choices) <= choices.packing_work(queries);
  Side& packed = coverage.pack_queries_ ? queries : choices;
  Side& walked = coverage.pack_queries_ ? choices : queries;
  coverage.packed_.assign(packed.size(), 0);
  coverage.walked_again_.assign(packed.size(), 0);
  coverage.walked_.assign(walked.size(), 0);
  coverage.packed_again_.assign(walked.size(), 0);
  auto cell = [&](std::uint32_t p, std::uint32_t w, bool primary) {
    const bool p_is_query = primary == coverage.pack_queries_;
    return std::pair<std::size_t, std::size_t>(p_is_query ? p : w, p_is_query ? w : p);
  };
  std::vector<std::uint32_t> packable, rest;
  split_packable(packed, codes, packable, rest);
  std::vector<std::uint32_t> all_walked(walked.size());
  std::iota(all_walked.begin(), all_walked.end(), 0u);
  for (const bool primary : {true, false}) {
    Side& p_side = primary ? packed : walked;
    Side& w_side = primary ? walked : packed;
    std::vector<std::uint32_t> p_texts, w_texts;
    if (primary) {
      p_texts = packable;
      w_texts = all_walked;
    } else {
      // The packed side's texts that could not be packed are walked against
      // packs of every text of the other side that can be.
      if (rest.empty()) break;
      std::vector<std::uint32_t> unused;
      split_packable(walked, codes, p_texts, unused);
      w_texts = rest;
    }
    std::vector<std::uint8_t>& p_flags = primary ? coverage.packed_ : coverage.packed_again_;
    std::vector<std::uint8_t>& w_flags = primary ? coverage.walked_ : coverage.walked_again_;
    for (const std::uint32_t p : p_texts) p_flags[p] = 1;
    for (const std::uint32_t w : w_texts) w_flags[w] = w_side.graph(w, codes) ? 1 : 0;
    // A filter that packs lanes per walked graph visits the cells of one
    // walked text in turn: down a column when that text is a choice.
    const bool down_columns = keep != nullptr && Keep::kByLane && primary == coverage.pack_queries_;
    walk_all(p_side, p_texts, w_side, w_texts, codes, swaps, walker, keep,
             [&](const LanePack& lp, std::uint32_t w, const WalkGraph& graph, std::span<const std::uint8_t> result) {
               const auto lane_values = values(lp.pack, graph, result);
               for (std::size_t lane = 0; lane < lp.pack.size(); ++lane) {
                 const auto [i, j] = cell(lp.text_of_lane[lane], w, primary);
                 visit(i, j, lane_values[lane], down_columns);
               }
             });
  }
  return coverage;
}

// Per lane of a walk on a ByLength graph, the best of 1 - d / max(la, lb)
// over the lengths lb of the graph's strings, as
// normalized_similarity_from_distance gives it. The best is found as a
// fraction (max - d) / max (numerator and denominator below 256, so their
// cross products fit 16 bits), in loops over all lanes at once that the
// compiler turns into vector code; lanes past the pack's size come out as
// nothing useful.
void pack_similarities(const StringPack& pack, const WalkGraph& graph, std::span<const std::uint8_t> result,
                       std::array<double, kWalkLanes>& out) {
  alignas(64) std::uint16_t la[kWalkLanes];
  alignas(64) std::uint16_t num[kWalkLanes];
  alignas(64) std::uint16_t den[kWalkLanes];
  for (std::size_t lane = 0; lane < kWalkLanes; ++lane) {
    la[lane] = static_cast<std::uint16_t>(lane < pack.size() ? pack.length(lane) : 1);
    num[lane] = 0;
    den[lane] = 1;
  }
  const auto ends = graph.ends();
  for (std::size_t e = 0; e < ends.size(); ++e) {
    const std::uint16_t lb = static_cast<std::uint16_t>(ends[e].second);
    const std::uint8_t* d = result.data() + e * kWalkLanes;
    for (std::size_t lane = 0; lane < kWalkLanes; ++lane) {
      const std::uint16_t longer = std::max(la[lane], lb);
      const std::uint16_t n = static_cast<std::uint16_t>(longer - d[lane]);
      const std::uint16_t left = static_cast<std::uint16_t>(n * den[lane]);
      const std::uint16_t right = static_cast<std::uint16_t>(num[lane] * longer);
      const bool better = left > right;
      num[lane] = better ? n : num[lane];
      den[lane] = better ? longer : den[lane];
    }
  }
  for (std::size_t lane = 0; lane < kWalkLanes; ++lane) {
    const double x = 1.0 - static_cast<double>(den[lane] - num[lane]) / static_cast<double>(den[lane]);
    out[lane] = std::min(std::max(x, 0.0), 1.0);
  }
}

std::vector<const Lattice*> lattices_of(std::span<const ReadingLattice> sets) {
  std::vector<const Lattice*> out;
  out.reserve(sets.size());
  for (const ReadingLattice& s : sets) out.push_back(&s.lattice);
  return out;
}

std::vector<const Lattice*> lattices_of(std::span<const Lattice> lattices) {
  std::vector<const Lattice*> out;
  out.reserve(lattices.size());
  for (const Lattice& l : lattices) out.push_back(&l);
  return out;
}

}  // namespace

void best_similarity_cells(std::span<const ReadingLattice> queries, std::span<const ReadingLattice> choices,
                           FlatMatrix<double>& cells, const std::function<bool(double)>& worthless) {
  cells = FlatMatrix<double>(queries.size(), choices.size());
  cells.fill(0.0);
  if (queries.empty() || choices.empty()) return;
  Side q(lattices_of(queries), WalkGraph::Form::ByLength);
  Side c(lattices_of(choices), WalkGraph::Form::ByLength);
  // Under a cutoff, lanes whose bounds the caller calls worthless are left
  // out (SimilarityFilter).
  std::array<std::uint32_t, kMaxWalkLength + 1> needed{};
  if (worthless) {
    for (std::uint32_t m = 1; m <= kMaxWalkLength; ++m) {
      std::uint32_t x = 0;
      while (x <= m && worthless(normalized_similarity_from_distance(m - x, m, m))) ++x;
      needed[m] = x;
    }
  }
  const SimilarityFilter keep{needed};
  // Visits down the columns (those of the choices, in order) go to a
  // transposed block of kBlock columns, folded into the matrix as the
  // visits leave it, so that they move along memory too.
  constexpr std::size_t kBlock = 64;
  FlatMatrix<double> block;
  std::size_t block_start = 0;
  const auto fold_block = [&] {
    const std::size_t end = std::min(block_start + kBlock, choices.size());
    for (std::size_t i = 0; i < queries.size(); ++i) {
      double* row = cells.row(i);
      for (std::size_t j = block_start; j < end; ++j) row[j] = std::max(row[j], block.at(j - block_start, i));
    }
  };
  std::array<double, kWalkLanes> lane_values;
  const auto values = [&](const StringPack& pack, const WalkGraph& graph, std::span<const std::uint8_t> result) {
    pack_similarities(pack, graph, result, lane_values);
    return std::span<const double>(lane_values);
  };
  const Coverage covered = walk_matrix(q, c, false, worthless ? &keep : nullptr, values,
              [&](std::size_t i, std::size_t j, double value, bool down_columns) {
                if (!down_columns) {
                  double& cell = cells.at(i, j);
                  cell = std::max(cell, value);
                  return;
                }
                if (block.rows() == 0 || j < block_start || j >= block_start + kBlock) {
                  if (block.rows() == 0) {
                    block = FlatMatrix<double>(kBlock, queries.size());
                  } else {
                    fold_block();
                  }
                  block.fill(0.0);
                  block_start = j / kBlock * kBlock;
                }
                double& cell = block.at(j - block_start, i);
                cell = std::max(cell, value);
              });
  if (block.rows() > 0) fold_block();
  LatticeSimilarityWorkspace workspace;
  const double floor = worthless ? least_kept_similarity(worthless) : 0.0;
  for (std::size_t i = 0; i < queries.size(); ++i) {
    for (std::size_t j = 0; j < choices.size(); ++j) {
      if (queries[i].contains_empty() && choices[j].contains_empty()) {
        cells.at(i, j) = 1.0;
      } else if (!covered(i, j) && q.shape(i).has_strings && c.shape(j).has_strings) {
        poll_interrupt();
        // Walks cover every pair of texts with non-empty strings that fit
        // them; the rest (and none otherwise: a side without non-empty
        // strings scores 0.0) by the lattice kernel.
        cells.at(i, j) = workspace.best_normalized_similarity(queries[i], choices[j], floor);
      }
    }
  }
}

double least_kept_similarity(const std::function<bool(double)>& worthless) {
  // Non-negative doubles are ordered as their bits.
  if (worthless(1.0)) return 1.0;
  if (!worthless(0.0)) return 0.0;
  std::uint64_t low = 0, high = std::bit_cast<std::uint64_t>(1.0);  // worthless, kept
  while (high - low > 1) {
    const std::uint64_t mid = low + (high - low) / 2;
    (worthless(std::bit_cast<double>(mid)) ? low : high) = mid;
  }
  return std::bit_cast<double>(high);
}

double best_similarity(const ReadingLattice& left, const ReadingLattice& right, double floor) {
  if (left.contains_empty() && right.contains_empty()) return 1.0;
  const TextShape shapes[2] = {shape_of(left.lattice), shape_of(right.lattice)};
  if (!shapes[0].has_strings || !shapes[1].has_strings) return 0.0;
  const Lattice* lattices[2] = {&left.lattice, &right.lattice};
  // The side that costs less to pack is packed, as in a matrix; the other
  // way round when that fails, the lattice kernel when neither fits.
  const auto work = [&](int p) {
    const TextShape& packed = shapes[p];
    const TextShape& walked = shapes[1 - p];
    if (!fits_pack(packed) || walked.longest > kMaxWalkLength) return std::numeric_limits<double>::infinity();
    const double strings = static_cast<double>(packed.paths);
    const double chars = strings * static_cast<double>(packed.longest);
    const double states = static_cast<double>(walked.split_states);
    return chars + 8 * states + std::ceil(strings / kWalkLanes) * static_cast<double>(packed.longest) * states;
  };
  const int first = work(0) <= work(1) ? 0 : 1;
  thread_local LaneWalker walker;
  for (const int p : {first, 1 - first}) {
    if (std::isinf(work(p))) continue;
    SymbolCodes codes;
    const std::optional<CodedStrings> strings = lattice_codes(*lattices[p], codes, kMaxPackedStrings, kMaxWalkLength);
    if (!strings || strings->size() == 0) continue;
    const std::optional<WalkGraph> graph = WalkGraph::build(*lattices[1 - p], WalkGraph::Form::ByLength, codes);
    if (!graph || !graph->spells_strings() || graph->only_empty()) continue;
    double best = 0.0;
    StringPack pack;
    std::array<double, kWalkLanes> lane_values;
    const auto walk = [&] {
      pack_similarities(pack, *graph, walker.walk(pack, *graph), lane_values);
      for (std::size_t lane = 0; lane < pack.size(); ++lane) best = std::max(best, lane_values[lane]);
      pack.clear();
    };
    for (std::size_t k = 0; k < strings->size(); ++k) {
      pack.add((*strings)[k]);
      if (pack.full()) walk();
    }
    if (pack.size() > 0) walk();
    return best;
  }
  LatticeSimilarityWorkspace workspace;
  return workspace.best_normalized_similarity(left, right, floor);
}

void lattice_distance_cells(std::span<const Lattice> queries, std::span<const Lattice> choices, bool damerau,
                            std::optional<std::uint64_t> cutoff, FlatMatrix<std::uint64_t>& cells) {
  cells = FlatMatrix<std::uint64_t>(queries.size(), choices.size());
  cells.fill(std::numeric_limits<std::uint64_t>::max());
  if (queries.empty() || choices.empty()) return;
  Side q(lattices_of(queries), WalkGraph::Form::Whole);
  Side c(lattices_of(choices), WalkGraph::Form::Whole);
  // Under a cutoff, packs whose lengths put them beyond it are left out.
  const DistanceFilter keep{cutoff.value_or(0)};
  // A Whole graph's one end holds each lane's distance.
  const auto values = [](const StringPack&, const WalkGraph&, std::span<const std::uint8_t> result) { return result; };
  const Coverage covered = walk_matrix(q, c, damerau, cutoff ? &keep : nullptr, values,
              [&](std::size_t i, std::size_t j, std::uint8_t value, bool) {
                std::uint64_t& cell = cells.at(i, j);
                cell = std::min<std::uint64_t>(cell, value);
              });
  DistanceWorkspace workspace;
  for (std::size_t i = 0; i < queries.size(); ++i) {
    for (std::size_t j = 0; j < choices.size(); ++j) {
      if (covered(i, j)) {
        cells.at(i, j) = apply_distance_cutoff(cells.at(i, j), cutoff);
        continue;
      }
      // Pairs with the empty string alone on a side, without strings, or
      // beyond the walks.
      poll_interrupt();
      const auto d = damerau ? damerau_distance_with_cutoff_workspace(workspace, queries[i], choices[j], cutoff)
                             : distance_with_cutoff_workspace(workspace, queries[i], choices[j], cutoff);
      if (!d) throw FatalError("lattice pair checked before its distance: " + d.error().debug());
      cells.at(i, j) = *d;
    }
  }
}

}  // namespace orvel
