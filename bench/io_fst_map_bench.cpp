// fst map reader on a map of 1,000,000 keys shaped like dictionary surfaces
// (UTF-8 words, values increasing offsets): lookup and visit cost per key,
// and open (which must not depend on the map's size).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "io/fst_map.hpp"
#include "io/fst_map_builder.hpp"

namespace {

using Entries = std::vector<std::pair<std::string, std::uint64_t>>;

// Built once on first call and shared by every benchmark below; 1,100,000 random words are drawn,
// then sorted and deduplicated so the keys are strictly increasing, as the builder needs, and the
// result is cut to at most 1,000,000 keys.
const Entries& entries() {
  static const Entries e = [] {
    // A fixed seed, so every run draws the same words and offsets.
    std::mt19937_64 rng(20261210);
    // Syllables in Latin letters and in kana (3-byte UTF-8), 2-6 per word.
    const std::vector<std::string> syllables = {
        "ka", "ki", "ku", "ke", "ko", "sa", "shi", "su", "ta", "chi", "tsu", "na", "ni", "ha", "ma", "ya", "ra",
        "wa", "n",  "ga", "\xe3\x81\x8b", "\xe3\x81\x8d", "\xe3\x81\x8f", "\xe3\x81\x95", "\xe3\x81\x97",
        "\xe3\x81\x9f", "\xe3\x81\xaa", "\xe3\x81\xaf", "\xe3\x81\xbe", "\xe3\x82\x84", "\xe3\x82\x89",
        "\xe3\x82\x8f", "\xe3\x82\x93", "\xe6\x97\xa5", "\xe6\x9c\xac", "\xe8\xaa\x9e"};
    std::vector<std::string> words;
    words.reserve(1100000);
    while (words.size() < 1100000) {
      std::string w;
      // rng() % 5 gives 0 to 4, so each word has 2 to 6 syllables.
      const int n = 2 + static_cast<int>(rng() % 5);
      for (int i = 0; i < n; ++i) w += syllables[rng() % syllables.size()];
      words.push_back(std::move(w));
    }
    std::sort(words.begin(), words.end());
    // std::unique only drops adjacent repeats, which is why the sort must come first.
    words.erase(std::unique(words.begin(), words.end()), words.end());
    // resize only shrinks here: if fewer than 1,000,000 distinct words remain, all of them are
    // kept.
    words.resize(std::min<std::size_t>(words.size(), 1000000));
    Entries out;
    out.reserve(words.size());
    std::uint64_t offset = 0;
    for (auto& w : words) {
      out.emplace_back(std::move(w), offset);
      // Each value is 8 to 47 above the previous one (8 + 0..39), e.g. 0, 23, 31, ..., so values
      // rise with the keys like payload offsets.
      offset += 8 + rng() % 40;
    }
    return out;
  }();
  return e;
}

// The map of entries in strictly increasing key order.
std::vector<std::uint8_t> build_map(const Entries& entries) {
  orvel::io::FstMapBuilder builder;
  for (const auto& [key, value] : entries) {
    // insert fails on a key not above the previous one, which sorted unique keys never give.
    if (!builder.insert(key, value)) throw std::logic_error("benchmark keys out of order");
  }
  return builder.finish();
}

const std::vector<std::uint8_t>& map_bytes() {
  // Built once in static storage and shared by map() and the size counter of BM_FstBuild.
  static const std::vector<std::uint8_t> bytes = build_map(entries());
  return bytes;
}

const orvel::io::FstMap& map() {
  // value() throws on a failed open, so a bad map stops the run instead of being timed.
  static const orvel::io::FstMap m = orvel::io::FstMap::open(map_bytes()).value();
  return m;
}

void BM_FstBuild(benchmark::State& state) {
  const Entries& e = entries();
  for (auto _ : state) benchmark::DoNotOptimize(build_map(e));
  // Items are keys inserted, so the rate reads as keys built per second.
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(e.size()));
  state.counters["map_bytes"] = static_cast<double>(map_bytes().size());
}
BENCHMARK(BM_FstBuild)->Unit(benchmark::kMillisecond);

void BM_FstOpen(benchmark::State& state) {
  const auto& bytes = map_bytes();
  for (auto _ : state) {
    // Each iteration opens the same bytes with an empty owner; only the open itself is timed.
    auto m = orvel::io::FstMap::open(std::shared_ptr<const void>(), bytes);
    benchmark::DoNotOptimize(m);
  }
}
BENCHMARK(BM_FstOpen);

void BM_FstLookupHit(benchmark::State& state) {
  const Entries& e = entries();
  std::vector<std::size_t> order(e.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  // A fixed-seed shuffle, so successive lookups do not follow the keys' sorted order.
  std::shuffle(order.begin(), order.end(), std::mt19937_64(7));
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(map().get(e[order[i]].first));
    // Wraps to the first key after the last, so any iteration count stays in range.
    if (++i == order.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FstLookupHit);

void BM_FstLookupMiss(benchmark::State& state) {
  const Entries& e = entries();
  std::mt19937_64 rng(11);
  std::vector<std::string> probes;
  // No syllable contains z or q, so every probe misses, yet it shares a whole real key as prefix
  // before failing.
  for (int i = 0; i < 100000; ++i) probes.push_back(e[rng() % e.size()].first + "zq");
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(map().get(probes[i]));
    if (++i == probes.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FstLookupMiss);

void BM_FstVisit(benchmark::State& state) {
  for (auto _ : state) {
    std::uint64_t sum = 0;
    // Summing key lengths and values gives the callback work that DoNotOptimize keeps.
    auto ok = map().for_each([&](std::string_view key, std::uint64_t value) { sum += key.size() + value; });
    benchmark::DoNotOptimize(ok);
    benchmark::DoNotOptimize(sum);
  }
  // key_count() keys per pass, so the rate is keys visited per second.
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(map().key_count()));
}
BENCHMARK(BM_FstVisit)->Unit(benchmark::kMillisecond);

}  // namespace
