// The Chinese reading fronts with the whole CC-CEDICT (bundles/zh-cedict-tone3):
// zh_or_direct_lattice and zh_or_direct_pinyin_lattice per text for phrases
// (2 to 6 characters of one dictionary word), two-phrase texts, the same
// phrases typed as pinyin, and sentences; and the span reader of the
// best-span search over every span of a sentence. Each iteration reads the
// next text of its list, so the time is the mean per text. Without the
// bundle the benchmarks are skipped.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "bundle_payloads.hpp"
#include "text/utf8.hpp"
#include "zh/cedict_reading_index.hpp"
#include "zh/indexed_zh_payload.hpp"
#include "zh/zh_query.hpp"

namespace orvel {
namespace {

const zh::CedictReadingIndex* whole_cedict() {
  static const std::optional<zh::CedictReadingIndex> index = []() -> std::optional<zh::CedictReadingIndex> {
    const auto path = bench::bundle_payload("zh-cedict-tone3");
    if (!std::filesystem::exists(path)) return std::nullopt;
    auto bytes = zh::read_payload_file_bounded(path);
    if (!bytes) return std::nullopt;
    auto loaded = zh::CedictReadingIndex::from_indexed_owned_bytes(std::move(*bytes));
    if (!loaded) return std::nullopt;
    return std::move(*loaded);
  }();
  return index ? &*index : nullptr;
}

bool is_hanzi(char32_t c) { return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF); }

struct Texts {
  std::vector<std::string> phrases, two_phrases, pinyin;
};

// 1,000 words of 2 to 6 characters drawn from the whole dictionary (seeded),
// the concatenations of neighbouring pairs of them, and their first readings
// typed with a space between syllables.
const Texts& texts() {
  static const Texts built = [] {
    Texts t;
    const zh::CedictReadingIndex* index = whole_cedict();
    if (index == nullptr) return t;
    std::vector<std::string> words;
    (void)index->indexed()->fst().for_each([&](std::string_view key, std::uint64_t) {
      const std::u32string chars = text::decode_utf8(key);
      if (chars.size() < 2 || chars.size() > 6) return;
      for (const char32_t c : chars) {
        if (!is_hanzi(c)) return;
      }
      words.emplace_back(key);
    });
    std::mt19937 rng(31);
    for (int k = 0; k < 1000; ++k) t.phrases.push_back(words[rng() % words.size()]);
    for (std::size_t k = 0; k + 1 < t.phrases.size(); k += 2) t.two_phrases.push_back(t.phrases[k] + t.phrases[k + 1]);
    for (const std::string& phrase : t.phrases) {
      auto readings = index->try_readings(phrase);
      std::string typed;
      for (const char c : (**readings)[0]) {
        typed += c;
        if (c >= '1' && c <= '5') typed += ' ';
      }
      t.pinyin.push_back(typed);
    }
    return t;
  }();
  return built;
}

const std::vector<std::string> kSentences = {
    "我明年去北京上大学",
    "春节是中国最重要的传统节日这个问题我们需要好好讨论一下",
    "人工智能的发展速度越来越快请把窗户关上外面太冷了",
    "2024年北京奥运会长长长长长长长长长长长长长长长长长长长长",
    "乐乐乐乐乐乐乐乐乐乐乐乐乐乐乐乐乐乐乐乐乐乐乐乐乐乐乐乐乐乐",
};

const DictionaryOptions kDefaults;

template <class Front>
void each_text(benchmark::State& state, const std::vector<std::string>& list, Front front) {
  const zh::CedictReadingIndex* index = whole_cedict();
  if (index == nullptr || list.empty()) {
    state.SkipWithError("bundles/zh-cedict-tone3 not found");
    return;
  }
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(front(list[i], *index));
    if (++i == list.size()) i = 0;
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

const std::vector<std::string>& list_of(const benchmark::State& state) {
  switch (state.range(0)) {
    case 0: return texts().phrases;
    case 1: return texts().two_phrases;
    default: return texts().pinyin;
  }
}

void TextKinds(benchmark::internal::Benchmark* b) {
  b->ArgNames({"phrases_twophrase_pinyin"})->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
}

void BM_ZhFrontLattice(benchmark::State& state) {
  each_text(state, list_of(state), [](const std::string& text, const zh::CedictReadingIndex& index) {
    return zh::zh_or_direct_lattice(text, index, kDefaults);
  });
}
BENCHMARK(BM_ZhFrontLattice)->Apply(TextKinds);

void BM_ZhFrontReadingSet(benchmark::State& state) {
  each_text(state, list_of(state), [](const std::string& text, const zh::CedictReadingIndex& index) {
    return zh::zh_or_direct_pinyin_lattice(text, index, kDefaults);
  });
}
BENCHMARK(BM_ZhFrontReadingSet)->Apply(TextKinds);

void SentenceArgs(benchmark::internal::Benchmark* b) {
  b->DenseRange(0, static_cast<std::int64_t>(kSentences.size()) - 1)->Unit(benchmark::kMicrosecond);
}

void BM_ZhFrontSentenceLattice(benchmark::State& state) {
  const std::vector<std::string> one{kSentences.at(static_cast<std::size_t>(state.range(0)))};
  each_text(state, one, [](const std::string& text, const zh::CedictReadingIndex& index) {
    return zh::zh_or_direct_lattice(text, index, kDefaults);
  });
}
BENCHMARK(BM_ZhFrontSentenceLattice)->Apply(SentenceArgs);

void BM_ZhFrontSentenceReadingSet(benchmark::State& state) {
  const std::vector<std::string> one{kSentences.at(static_cast<std::size_t>(state.range(0)))};
  each_text(state, one, [](const std::string& text, const zh::CedictReadingIndex& index) {
    return zh::zh_or_direct_pinyin_lattice(text, index, kDefaults);
  });
}
BENCHMARK(BM_ZhFrontSentenceReadingSet)->Apply(SentenceArgs);

// Every span of up to 8 characters of a sentence, in the order of the
// best-span search (ends ascending, starts descending).
void BM_ZhSpanReader(benchmark::State& state) {
  const zh::CedictReadingIndex* index = whole_cedict();
  if (index == nullptr) {
    state.SkipWithError("bundles/zh-cedict-tone3 not found");
    return;
  }
  const std::string& text = kSentences.at(static_cast<std::size_t>(state.range(0)));
  const std::size_t n = text::count_scalars(text);
  constexpr std::size_t kWidth = 8;
  std::int64_t spans = 0;
  for (auto _ : state) {
    zh::SpanPinyinReader reader(*index, text, kDefaults, kWidth);
    for (std::size_t end = 1; end <= n; ++end) {
      for (std::size_t start = end; start-- > 0 && end - start <= kWidth;) {
        benchmark::DoNotOptimize(reader.read(start, end));
        ++spans;
      }
    }
  }
  state.SetItemsProcessed(spans);
}
BENCHMARK(BM_ZhSpanReader)->Apply(SentenceArgs);

}  // namespace
}  // namespace orvel
