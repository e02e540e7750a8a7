#include "core/lane_walk.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "reference.hpp"

namespace orvel {
namespace {

using reference::Seq;

std::vector<WalkIsa> isas() {
  std::vector<WalkIsa> out;
  for (WalkIsa isa : {WalkIsa::Portable, WalkIsa::Avx2, WalkIsa::Avx512}) {
    if (walk_isa_available(isa)) out.push_back(isa);
  }
  return out;
}

std::u32string as_text(const Seq& s) { return std::u32string(s.begin(), s.end()); }

// The pack of `strings` (non-empty), their codes from `codes`.
StringPack pack_of(const std::vector<Seq>& strings, SymbolCodes& codes) {
  StringPack pack;
  for (const Seq& s : strings) {
    std::vector<std::uint8_t> c;
    EXPECT_TRUE(codes.intern_all(as_text(s), c));
    EXPECT_TRUE(pack.add(c));
  }
  return pack;
}

// What a walk must give, from every pair of strings: per lane and per
// string length of the lattice (ByLength), or per lane over every string
// (Whole), the least distance.
struct Expected {
  std::map<std::uint64_t, std::vector<std::uint64_t>> by_length;  // length -> per lane
  std::vector<std::uint64_t> whole;
};

Expected brute_force(const std::vector<Seq>& lanes, const std::set<Seq>& strings, bool damerau) {
  Expected e;
  e.whole.assign(lanes.size(), ~std::uint64_t{0});
  for (const Seq& b : strings) {
    auto& row = e.by_length.try_emplace(b.size(), lanes.size(), ~std::uint64_t{0}).first->second;
    for (std::size_t l = 0; l < lanes.size(); ++l) {
      const std::uint64_t d = damerau ? reference::osa(lanes[l], b) : reference::levenshtein(lanes[l], b);
      row[l] = std::min(row[l], d);
      e.whole[l] = std::min(e.whole[l], d);
    }
  }
  return e;
}

void expect_walks_agree(const Lattice& lattice, const std::vector<Seq>& lanes, const std::string& label) {
  const std::set<Seq> strings = reference::readings(lattice);
  if (strings.empty() || strings.count(Seq{}) == strings.size()) return;
  for (const WalkIsa isa : isas()) {
    SymbolCodes codes;
    const StringPack pack = pack_of(lanes, codes);
    LaneWalker walker(isa);
    for (const bool damerau : {false, true}) {
      const Expected expected = brute_force(lanes, strings, damerau);
      const auto whole = WalkGraph::build(lattice, WalkGraph::Form::Whole, codes);
      ASSERT_TRUE(whole.has_value());
      const auto got = walker.walk(pack, *whole, damerau);
      for (std::size_t l = 0; l < lanes.size(); ++l) {
        ASSERT_EQ(got[l], expected.whole[l]) << label << " whole, lane " << l << " damerau " << damerau << " isa "
                                             << static_cast<int>(isa);
      }
      // Lengths matter to the similarities, which take no swaps.
      if (damerau) continue;
      const auto split = WalkGraph::build(lattice, WalkGraph::Form::ByLength, codes);
      ASSERT_TRUE(split.has_value());
      const auto by_length = walker.walk(pack, *split);
      std::map<std::uint64_t, std::vector<std::uint64_t>> seen;
      for (std::size_t e = 0; e < split->ends().size(); ++e) {
        auto& row = seen[split->ends()[e].second];
        for (std::size_t l = 0; l < lanes.size(); ++l) row.push_back(by_length[e * kWalkLanes + l]);
      }
      // Lengths of the lattice's paths that spell nothing new (the empty
      // string never is one: no lattice state ends at length 0 but the start).
      auto wanted = expected.by_length;
      wanted.erase(0);
      ASSERT_EQ(seen, wanted) << label << " by length, isa " << static_cast<int>(isa);
    }
  }
}

std::vector<Seq> random_lanes(std::mt19937_64& rng, std::size_t count, std::size_t max_len, std::uint32_t alphabet) {
  std::vector<Seq> out;
  for (const auto& p : reference::random_paths(rng, count, max_len, alphabet)) out.push_back(p);
  out.resize(std::min(out.size(), kWalkLanes));
  return out;
}

TEST(LaneWalkTest, KnownDistances) {
  // ka|ga then ta|da: four strings of two symbols each.
  const Lattice lattice = Lattice::from_symbol_paths_compact({{'k', 'a', 't', 'a'}, {'g', 'a', 'd', 'a'},
                                                              {'k', 'a', 'd', 'a'}, {'g', 'a', 't', 'a'}});
  SymbolCodes codes;
  const std::vector<Seq> lanes = {{'k', 'a', 't', 'a'}, {'a', 'k', 't', 'a'}, {'x'}, {'g', 'a', 'd', 'a', 'a'}};
  const StringPack pack = pack_of(lanes, codes);
  const auto graph = WalkGraph::build(lattice, WalkGraph::Form::Whole, codes);
  ASSERT_TRUE(graph);
  LaneWalker walker;
  const auto lev = walker.walk(pack, *graph, false);
  EXPECT_EQ((std::vector<int>{lev[0], lev[1], lev[2], lev[3]}), (std::vector<int>{0, 2, 4, 1}));
  const auto osa = walker.walk(pack, *graph, true);
  EXPECT_EQ((std::vector<int>{osa[0], osa[1], osa[2], osa[3]}), (std::vector<int>{0, 1, 4, 1}));
}

TEST(LaneWalkTest, CompactLatticesAgreeWithEveryPair) {
  std::mt19937_64 rng(20261213);
  for (int round = 0; round < 300; ++round) {
    const auto paths = reference::random_paths(rng, round % 5 == 0 ? 1 : 12, round % 3 == 0 ? 4 : 9, 3);
    const Lattice lattice = Lattice::from_symbol_paths_compact(paths);
    const auto lanes = random_lanes(rng, round % 7 == 0 ? 64 : 20, round % 4 == 0 ? 3 : 11, 4);
    expect_walks_agree(lattice, lanes, "compact round " + std::to_string(round));
  }
}

// Parallel arcs, dead ends, repeated paths and useless nodes, as the
// reduced reading lattices and hand-made ones have.
TEST(LaneWalkTest, ArbitraryLatticesAgreeWithEveryPair) {
  std::mt19937_64 rng(7);
  for (int round = 0; round < 400; ++round) {
    const Lattice lattice = reference::random_lattice(rng, round % 4 == 0 ? 4 : 9, round % 5 == 0 ? 1 : 3);
    const auto lanes = random_lanes(rng, round % 6 == 0 ? 64 : 10, 7, 3);
    expect_walks_agree(lattice, lanes, "random round " + std::to_string(round));
  }
}

// Strings of the longest length a walk takes, on both sides.
TEST(LaneWalkTest, LongestStrings) {
  std::mt19937_64 rng(11);
  SymbolCodes codes;
  Seq a(kMaxWalkLength), b(kMaxWalkLength);
  for (auto& s : a) s = 'a' + rng() % 3;
  for (auto& s : b) s = 'a' + rng() % 3;
  const Lattice lattice = Lattice::from_symbol_paths_compact({b, Seq(b.begin(), b.end() - 7)});
  expect_walks_agree(lattice, {a, Seq(a.begin(), a.begin() + 1), b}, "longest");
  Seq too_long(kMaxWalkLength + 1, 'a');
  EXPECT_FALSE(WalkGraph::build(Lattice::from_symbol_paths_compact({too_long}), WalkGraph::Form::Whole, codes));
  EXPECT_FALSE(lattice_codes(Lattice::from_symbol_paths_compact({too_long}), codes, 10, kMaxWalkLength));
}

// A walk of a graph keeps the columns of the states whose successors are
// still to come: a graph that needs too many at once is refused.
TEST(LaneWalkTest, GraphsNeedingTooManyColumnsAreRefused) {
  const auto fan = [](std::uint64_t width) {
    std::vector<Arc> arcs;
    for (std::uint64_t k = 1; k <= width; ++k) {
      arcs.push_back(Arc{0, k, 'a'});
      arcs.push_back(Arc{k, width + 1, 'b'});
    }
    return *Lattice::from_edges(width + 2, 0, width + 1, std::move(arcs));
  };
  SymbolCodes codes;
  EXPECT_TRUE(WalkGraph::build(fan(WalkGraph::kMaxSlots - 2), WalkGraph::Form::Whole, codes));
  EXPECT_FALSE(WalkGraph::build(fan(WalkGraph::kMaxSlots + 1), WalkGraph::Form::Whole, codes));
  EXPECT_FALSE(WalkGraph::build(fan(WalkGraph::kMaxSlots + 1), WalkGraph::Form::ByLength, codes));
}

TEST(LaneWalkTest, GraphsWithoutNonEmptyStrings) {
  SymbolCodes codes;
  const auto empty = WalkGraph::build(*Lattice::from_edges(1, 0, 0, {}), WalkGraph::Form::ByLength, codes);
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->spells_strings());
  EXPECT_TRUE(empty->only_empty());
  const auto none = WalkGraph::build(*Lattice::from_edges(2, 0, 1, {}), WalkGraph::Form::Whole, codes);
  ASSERT_TRUE(none);
  EXPECT_FALSE(none->spells_strings());
}

TEST(LaneWalkTest, SymbolCodesRunOutAfter255) {
  SymbolCodes codes;
  for (std::uint32_t s = 0; s < 255; ++s) ASSERT_EQ(codes.intern(s * 1000), static_cast<std::uint8_t>(s));
  EXPECT_EQ(codes.intern(0), 0);
  EXPECT_EQ(codes.intern(254000), 254);
  EXPECT_FALSE(codes.intern(1));
  std::vector<std::uint8_t> out = {9};
  EXPECT_FALSE(codes.intern_all(std::u32string_view(U"\u0000\u0001", 2), out));
  EXPECT_EQ(out, std::vector<std::uint8_t>{9});
  // A lattice with a symbol beyond the codes gets no graph.
  EXPECT_FALSE(WalkGraph::build(Lattice::from_symbol_paths_compact({{1}}), WalkGraph::Form::Whole, codes));
}

// The strings as text again, sorted, for comparing.
std::vector<std::u32string> decoded(const CodedStrings& coded, const std::vector<std::uint32_t>& symbols) {
  std::vector<std::u32string> out;
  for (std::size_t k = 0; k < coded.size(); ++k) {
    std::u32string s;
    for (const std::uint8_t c : coded[k]) s.push_back(symbols[c]);
    out.push_back(s);
  }
  std::sort(out.begin(), out.end());
  return out;
}

TEST(LaneWalkTest, LatticeCodes) {
  SymbolCodes codes;
  std::vector<std::uint32_t> symbols;
  for (const char32_t c : U"abcxyz") {
    if (c != 0) symbols.push_back(c), codes.intern(c);
  }
  const Lattice lattice = Lattice::from_symbol_paths_compact({{'b', 'a'}, {'a'}, {'a', 'b', 'c'}, {'a'}});
  const auto all = lattice_codes(lattice, codes, 3, 3);
  ASSERT_TRUE(all);
  EXPECT_EQ(decoded(*all, symbols), (std::vector<std::u32string>{U"a", U"abc", U"ba"}));
  EXPECT_FALSE(lattice_codes(lattice, codes, 2, 3));
  EXPECT_FALSE(lattice_codes(lattice, codes, 3, 2));
  // Repeated paths of a hand-made lattice give one string; so do two paths
  // through different nodes spelling one string.
  const Lattice twice = *Lattice::from_edges(3, 0, 2, {{0, 1, 'x'}, {0, 1, 'x'}, {1, 2, 'y'}});
  EXPECT_EQ(decoded(*lattice_codes(twice, codes, 2, 2), symbols), std::vector<std::u32string>{U"xy"});
  const Lattice split = *Lattice::from_edges(4, 0, 3, {{0, 1, 'x'}, {0, 2, 'x'}, {1, 3, 'y'}, {2, 3, 'y'}, {0, 3, 'z'}});
  EXPECT_EQ(decoded(*lattice_codes(split, codes, 3, 2), symbols), (std::vector<std::u32string>{U"xy", U"z"}));
  // Only the empty string; no string at all.
  const auto empty = lattice_codes(*Lattice::from_edges(1, 0, 0, {}), codes, 1, 0);
  ASSERT_TRUE(empty);
  EXPECT_EQ(decoded(*empty, symbols), std::vector<std::u32string>{U""});
  EXPECT_EQ(lattice_codes(*Lattice::from_edges(2, 0, 1, {}), codes, 1, 0)->size(), 0u);
  // A symbol without a code left.
  SymbolCodes full;
  for (std::uint32_t s = 0; s < 255; ++s) full.intern(1000 + s);
  EXPECT_FALSE(lattice_codes(lattice, full, 3, 3));
}

}  // namespace
}  // namespace orvel
