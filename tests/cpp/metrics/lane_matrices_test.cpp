#include "metrics/lane_matrices.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "../core/reference.hpp"
#include "../support/lattice_strings.hpp"
#include "core/lane_walk.hpp"
#include "core/lattice_distance.hpp"
#include "core/lattice_similarity.hpp"
#include "ja/unidic_reading_index.hpp"
#include "ja/reading_front.hpp"
#include "metrics/dictionary_methods.hpp"
#include "zh/reading_front.hpp"
#include "metrics/lattice_metrics.hpp"
#include "zh/cedict_reading_index.hpp"

namespace orvel {
namespace {

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

// Every cell against the pairwise lattice kernels, for each cutoff.
void expect_cells_match_kernels(const std::vector<ReadingLattice>& queries, const std::vector<ReadingLattice>& choices,
                                const std::string& label) {
  FlatMatrix<double> sim;
  best_similarity_cells(queries, choices, sim, {});
  LatticeSimilarityWorkspace similarity;
  for (std::size_t i = 0; i < queries.size(); ++i) {
    for (std::size_t j = 0; j < choices.size(); ++j) {
      ASSERT_EQ(sim[i][j], similarity.best_normalized_similarity(queries[i], choices[j]))
          << label << " similarity " << i << "," << j;
      // The pairwise form takes its own way through the walks.
      if ((i + j) % 3 == 0) {
        ASSERT_EQ(best_similarity(queries[i], choices[j]), sim[i][j]) << label << " pair";
      }
    }
  }
  // Under a cutoff the walks may leave out pairs whose lengths keep them
  // below it: the values at or above the cutoff are still exact.
  for (const double c : {0.3, 0.6, 0.85}) {
    FlatMatrix<double> cut;
    best_similarity_cells(queries, choices, cut, [c](double bound) { return bound < c; });
    for (std::size_t i = 0; i < queries.size(); ++i) {
      for (std::size_t j = 0; j < choices.size(); ++j) {
        const double exact = sim[i][j];
        ASSERT_EQ(cut[i][j] >= c ? cut[i][j] : 0.0, exact >= c ? exact : 0.0)
            << label << " similarity cutoff " << c << " " << i << "," << j;
      }
    }
  }
  std::vector<Lattice> q, c;
  for (const auto& s : queries) q.push_back(s.lattice);
  for (const auto& s : choices) c.push_back(s.lattice);
  DistanceWorkspace workspace;
  for (const bool damerau : {false, true}) {
    for (const std::optional<std::uint64_t> cutoff : {std::optional<std::uint64_t>{}, std::optional<std::uint64_t>{0},
                                                      std::optional<std::uint64_t>{2}, std::optional<std::uint64_t>{kMax}}) {
      FlatMatrix<std::uint64_t> cells;
      lattice_distance_cells(q, c, damerau, cutoff, cells);
      for (std::size_t i = 0; i < q.size(); ++i) {
        for (std::size_t j = 0; j < c.size(); ++j) {
          const auto expected = damerau ? damerau_distance_with_cutoff_workspace(workspace, q[i], c[j], cutoff)
                                        : distance_with_cutoff_workspace(workspace, q[i], c[j], cutoff);
          ASSERT_EQ(cells[i][j], *expected) << label << " damerau " << damerau << " cutoff "
                                            << (cutoff ? std::to_string(*cutoff) : "none") << " " << i << "," << j;
        }
      }
    }
  }
}

ReadingLattice set_of(std::vector<SymbolPath> paths, bool also_empty = false) {
  return ReadingLattice{Lattice::from_symbol_paths_compact(paths), also_empty};
}

// Sets of every shape the walks treat apart: small and large sets on either
// side (so that each side is packed in turn, and a set too large to pack is
// walked against packs of the other side), strings longer than a walk takes
// (the kernels' pairs), the empty string alone or beside others, no string
// at all, lattices with dead ends and parallel arcs.
std::vector<ReadingLattice> random_sets(std::mt19937_64& rng, std::size_t count, int round) {
  std::vector<ReadingLattice> out;
  for (std::size_t k = 0; k < count; ++k) {
    const int kind = static_cast<int>(rng() % 12);
    if (kind == 0) {
      out.push_back(ReadingLattice{*Lattice::from_edges(1, 0, 0, {}), false});
    } else if (kind == 1) {
      out.push_back(ReadingLattice{*Lattice::from_edges(2, 0, 1, {}), false});
    } else if (kind == 2) {
      out.push_back(ReadingLattice{reference::random_lattice(rng, 8, 3), false});
    } else if (kind == 3 && round % 3 == 0) {
      // 2^12 strings: more than a pack takes.
      SymbolPath a, b;
      std::vector<SymbolPath> paths{{}};
      for (int bit = 0; bit < 12; ++bit) {
        std::vector<SymbolPath> next;
        for (const auto& p : paths) {
          for (const std::uint32_t s : {'a' + static_cast<std::uint32_t>(rng() % 3), std::uint32_t{'z'}}) {
            next.push_back(p);
            next.back().push_back(s);
          }
        }
        paths = std::move(next);
      }
      out.push_back(set_of(paths));
    } else if (kind == 4 && round % 4 == 0) {
      SymbolPath longest(kMaxWalkLength + 3, 'a');
      longest[5] = 'b';
      out.push_back(set_of({longest, {'a', 'b'}}));
    } else {
      out.push_back(set_of(reference::random_paths(rng, kind == 5 ? 1 : 9, kind == 6 ? 14 : 6, 4), kind == 7));
    }
  }
  return out;
}

TEST(LaneMatrices, RandomSetsAgreeWithTheLatticeKernels) {
  std::mt19937_64 rng(31);
  for (int round = 0; round < 40; ++round) {
    const auto queries = random_sets(rng, 1 + rng() % 12, round);
    const auto choices = random_sets(rng, 1 + rng() % (round % 2 ? 3 : 40), round);
    expect_cells_match_kernels(queries, choices, "round " + std::to_string(round));
    expect_cells_match_kernels(choices, queries, "swapped round " + std::to_string(round));
  }
}

TEST(LaneMatrices, MoreSymbolsThanCodes) {
  // 300 distinct symbols in one call: the texts past the 255th code go to the
  // lattice kernels, and still score as they do there.
  std::vector<ReadingLattice> queries, choices;
  for (std::uint32_t k = 0; k < 150; ++k) {
    queries.push_back(set_of({{0x4e00 + k, 'a'}, {'a'}}));
    choices.push_back(set_of({{0x5e00 + k, 'a', 0x4e00 + k}}));
  }
  expect_cells_match_kernels(queries, choices, "symbols");
}

TEST(LaneMatrices, GraphsTooWideToWalk) {
  // A lattice whose walk would hold more columns at once than a walk takes:
  // its pairs go to the lattice kernels.
  std::vector<Arc> arcs;
  const std::uint64_t width = WalkGraph::kMaxSlots + 5;
  for (std::uint64_t k = 1; k <= width; ++k) {
    arcs.push_back(Arc{0, k, 'a' + static_cast<std::uint32_t>(k % 3)});
    arcs.push_back(Arc{k, width + 1, 'b'});
  }
  const std::vector<ReadingLattice> wide = {ReadingLattice{*Lattice::from_edges(width + 2, 0, width + 1, arcs), false}};
  const std::vector<ReadingLattice> small = {set_of({{'a', 'b'}, {'c'}}), set_of({{'x', 'y', 'z'}})};
  expect_cells_match_kernels(small, wide, "wide");
  expect_cells_match_kernels(wide, small, "wide swapped");
}

// Real readings: names, words and sentences read through the dictionaries,
// and typed forms of their readings with edits.
const std::vector<std::string> kJapanese = {
    "東京", "京都", "大阪", "日本", "山田", "田中", "佐藤", "鈴木", "高橋", "渡辺", "太郎", "花子", "東京都",
    "新幹線", "郵便局", "図書館", "今日は良い天気です", "私は学生です", "とうきょう", "きょうと", "にっぽん",
    "ニホン", "toukyou", "tokyo", "kyouto", "yamada", "tanaka", "東京タワー", "日本語", "こんにちは"};
const std::vector<std::string> kChinese = {"北京", "上海", "中国", "你好", "银行", "长城", "重庆", "音乐",
                                           "大学", "学生", "beijing", "bei3jing1", "zhong1guo2", "ni3hao3",
                                           "yin2hang2", "chang2cheng2", "我们是学生", "中国银行"};

template <class Front>
void expect_real_texts_agree(const typename Front::Index& index, const std::vector<std::string>& words,
                             std::uint64_t seed) {
  std::mt19937_64 rng(seed);
  const DictionaryOptions options;
  const DictionaryCall<Front> call{index, options};
  // Texts of one to three words, and typed strings of their readings with up
  // to two random edits.
  std::vector<std::string> texts;
  for (int k = 0; k < 60; ++k) {
    std::string t;
    for (int w = static_cast<int>(rng() % 3); w >= 0; --w) t += words[rng() % words.size()];
    if (Front::readings(t, index, options)) texts.push_back(t);
  }
  for (std::size_t k = 0; k < 20; ++k) {
    const auto readings = Front::readings(texts[k], index, options);
    const auto strings = test_support::spelt_strings<std::set<std::u32string>>(readings->lattice);
    if (strings.empty()) continue;
    std::u32string typed = *std::next(strings.begin(), static_cast<std::ptrdiff_t>(rng() % strings.size()));
    for (int e = static_cast<int>(rng() % 3); e > 0 && !typed.empty(); --e) {
      typed[rng() % typed.size()] = U"aeiouknst"[rng() % 9];
    }
    std::string utf8;
    for (const char32_t c : typed) text::append_utf8(utf8, c);
    if (Front::readings(utf8, index, options)) texts.push_back(utf8);
  }
  const std::vector<std::string> queries(texts.begin(), texts.begin() + static_cast<std::ptrdiff_t>(texts.size() / 3));
  const std::vector<std::string> choices(texts.begin() + static_cast<std::ptrdiff_t>(texts.size() / 3), texts.end());
  const auto query_sets = *dictionary_reading_sets(call, queries);
  const auto choice_sets = *dictionary_reading_sets(call, choices);
  expect_cells_match_kernels(query_sets, choice_sets, "readings");
  // The lattices of the distance methods differ from the reading sets.
  const auto query_lattices = *dictionary_lattices(call, queries);
  const auto choice_lattices = *dictionary_lattices(call, choices);
  DistanceWorkspace workspace;
  FlatMatrix<std::uint64_t> cells;
  for (const bool damerau : {false, true}) {
    lattice_distance_cells(query_lattices, choice_lattices, damerau, std::nullopt, cells);
    for (std::size_t i = 0; i < queries.size(); ++i) {
      for (std::size_t j = 0; j < choices.size(); ++j) {
        const auto expected =
            damerau ? damerau_distance_with_cutoff_workspace(workspace, query_lattices[i], choice_lattices[j], {})
                    : distance_with_cutoff_workspace(workspace, query_lattices[i], choice_lattices[j], {});
        ASSERT_EQ(cells[i][j], *expected) << queries[i] << " / " << choices[j] << " damerau " << damerau;
      }
    }
  }
}

TEST(LaneMatrices, JapaneseReadingsAgreeWithTheLatticeKernels) {
  const auto index = ja::UnidicReadingIndex::from_artifact_payload_path(ORVEL_TEST_DATA_DIR "/unidic/small.yaml");
  ASSERT_TRUE(index);
  expect_real_texts_agree<ja::ReadingFront>(*index, kJapanese, 1);
}

TEST(LaneMatrices, ChineseReadingsAgreeWithTheLatticeKernels) {
  const auto index = zh::CedictReadingIndex::from_artifact_payload_path(ORVEL_TEST_DATA_DIR "/cedict/small-tone3.yaml");
  ASSERT_TRUE(index);
  expect_real_texts_agree<zh::ReadingFront>(*index, kChinese, 2);
}

}  // namespace
}  // namespace orvel
