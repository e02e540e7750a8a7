// The Japanese reading fronts with the whole UniDic (bundles/ja-unidic):
// unidic_or_direct_lattice and unidic_or_direct_romaji_lattice (reduced, and
// as built for the similarity of one pair) per text for
// names (2 to 6 kanji of one dictionary word), two-word names, the same
// words typed as kana and as romaji, and sentences; and the span reader of
// the best-span search over every span of a sentence. Each iteration reads
// the next text of its list, so the time is the mean per text. Without the
// bundle the benchmarks are skipped.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "bundle_payloads.hpp"
#include "ja/query.hpp"
#include "ja/romaji_expansion.hpp"
#include "ja/romaji_segment.hpp"
#include "ja/unidic_indexed_payload.hpp"
#include "ja/unidic_reading_index.hpp"
#include "text/utf8.hpp"

namespace orvel {
namespace {

const ja::UnidicReadingIndex* whole_unidic() {
  static const std::optional<ja::UnidicReadingIndex> index = []() -> std::optional<ja::UnidicReadingIndex> {
    const auto path = bench::bundle_payload("ja-unidic");
    if (!std::filesystem::exists(path)) return std::nullopt;
    auto bytes = ja::unidic::read_payload_file_bounded(path);
    if (!bytes) return std::nullopt;
    auto loaded = ja::UnidicReadingIndex::from_indexed_owned_bytes(std::move(*bytes));
    if (!loaded) return std::nullopt;
    return std::move(*loaded);
  }();
  return index ? &*index : nullptr;
}

bool is_kanji(char32_t c) { return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) || c == U'々'; }

std::string hiragana(std::string_view katakana) {
  std::string out;
  for (std::size_t pos = 0; pos < katakana.size();) text::append_utf8(out, ja::fold_katakana(text::next_scalar(katakana, pos)));
  return out;
}

struct Texts {
  std::vector<std::string> names, two_word_names, kana, romaji;
};

// 1,000 words of 2 to 6 kanji drawn from the whole dictionary (seeded), the
// concatenations of neighbouring pairs of them, their first readings in
// hiragana and the first romaji string of those.
const Texts& texts() {
  static const Texts built = [] {
    Texts t;
    const ja::UnidicReadingIndex* index = whole_unidic();
    if (index == nullptr) return t;
    std::vector<std::string> words;
    (void)index->indexed()->container().fst().for_each([&](std::string_view key, std::uint64_t) {
      const std::u32string chars = text::decode_utf8(key);
      if (chars.size() < 2 || chars.size() > 6) return;
      for (const char32_t c : chars) {
        if (!is_kanji(c)) return;
      }
      words.emplace_back(key);
    });
    std::mt19937 rng(31);
    for (int k = 0; k < 1000; ++k) t.names.push_back(words[rng() % words.size()]);
    for (std::size_t k = 0; k + 1 < t.names.size(); k += 2) t.two_word_names.push_back(t.names[k] + t.names[k + 1]);
    for (const std::string& name : t.names) {
      auto readings = index->try_readings(name);
      const std::string kana = hiragana((**readings)[0]);
      t.kana.push_back(kana);
      auto romaji = ja::romaji_paths_with_limits(kana, ja::kQueryRomajiLimits);
      if (romaji) t.romaji.push_back(romaji->front());
    }
    return t;
  }();
  return built;
}

// Sentences of 5 to 30 characters, and one of 53.
const std::vector<std::string> kSentences = {
    "一二三四五",
    "私は東京に行きたい",
    "明日は雨が降るでしょう",
    "東京駅から新幹線で大阪へ向かう",
    "はより実用的なプログラミング言語の開発を開始し",
    "彼女は毎朝コーヒーを飲みながら新聞を読んでいます",
    "日本の首都である東京には多くの人が住んでおり、毎日たくさんの電車が走っています。週末には観光客も訪れます。",
};

const DictionaryOptions kDefaults;

template <class Front>
void each_text(benchmark::State& state, const std::vector<std::string>& list, Front front) {
  const ja::UnidicReadingIndex* index = whole_unidic();
  if (index == nullptr || list.empty()) {
    state.SkipWithError("bundles/ja-unidic not found");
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
    case 0: return texts().names;
    case 1: return texts().two_word_names;
    case 2: return texts().kana;
    default: return texts().romaji;
  }
}

void TextKinds(benchmark::internal::Benchmark* b) {
  b->ArgNames({"names_twoword_kana_romaji"})->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);
}

void BM_JaFrontLattice(benchmark::State& state) {
  each_text(state, list_of(state), [](const std::string& text, const ja::UnidicReadingIndex& index) {
    return ja::unidic_or_direct_lattice(text, index, kDefaults);
  });
}
BENCHMARK(BM_JaFrontLattice)->Apply(TextKinds);

void BM_JaFrontReadingSet(benchmark::State& state) {
  each_text(state, list_of(state), [](const std::string& text, const ja::UnidicReadingIndex& index) {
    return ja::unidic_or_direct_romaji_lattice(text, index, kDefaults);
  });
}
BENCHMARK(BM_JaFrontReadingSet)->Apply(TextKinds);

// The reading set as the similarity of one pair reads it: the same strings
// on the nodes they were built on, not reduced.
void BM_JaFrontBuiltReadingSet(benchmark::State& state) {
  each_text(state, list_of(state), [](const std::string& text, const ja::UnidicReadingIndex& index) {
    return ja::unidic_or_direct_romaji_lattice(text, index, kDefaults, ja::SpanLatticeForm::Built);
  });
}
BENCHMARK(BM_JaFrontBuiltReadingSet)->Apply(TextKinds);

void SentenceArgs(benchmark::internal::Benchmark* b) {
  b->DenseRange(0, static_cast<std::int64_t>(kSentences.size()) - 1)->Unit(benchmark::kMicrosecond);
}

void BM_JaFrontSentenceLattice(benchmark::State& state) {
  const std::vector<std::string> one{kSentences.at(static_cast<std::size_t>(state.range(0)))};
  each_text(state, one, [](const std::string& text, const ja::UnidicReadingIndex& index) {
    return ja::unidic_or_direct_lattice(text, index, kDefaults);
  });
}
BENCHMARK(BM_JaFrontSentenceLattice)->Apply(SentenceArgs);

void BM_JaFrontSentenceReadingSet(benchmark::State& state) {
  const std::vector<std::string> one{kSentences.at(static_cast<std::size_t>(state.range(0)))};
  each_text(state, one, [](const std::string& text, const ja::UnidicReadingIndex& index) {
    return ja::unidic_or_direct_romaji_lattice(text, index, kDefaults);
  });
}
BENCHMARK(BM_JaFrontSentenceReadingSet)->Apply(SentenceArgs);

// Every span of up to 8 characters of a sentence, in the order of the
// best-span search (ends ascending, starts descending), as that search reads
// them (the form as built); range(1) 1 reads them reduced instead.
void BM_JaSpanReader(benchmark::State& state) {
  const ja::UnidicReadingIndex* index = whole_unidic();
  if (index == nullptr) {
    state.SkipWithError("bundles/ja-unidic not found");
    return;
  }
  const std::string& text = kSentences.at(static_cast<std::size_t>(state.range(0)));
  const auto form = state.range(1) != 0 ? ja::SpanLatticeForm::Reduced : ja::SpanLatticeForm::Built;
  const std::size_t n = text::count_scalars(text);
  constexpr std::size_t kWidth = 8;
  std::int64_t spans = 0;
  for (auto _ : state) {
    ja::SpanRomajiReader reader(*index, text, kDefaults, kWidth, form);
    for (std::size_t end = 1; end <= n; ++end) {
      for (std::size_t start = end; start-- > 0 && end - start <= kWidth;) {
        benchmark::DoNotOptimize(reader.read(start, end));
        ++spans;
      }
    }
  }
  state.SetItemsProcessed(spans);
}
BENCHMARK(BM_JaSpanReader)
    ->ArgsProduct({benchmark::CreateDenseRange(0, static_cast<std::int64_t>(kSentences.size()) - 1, 1), {0, 1}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orvel
