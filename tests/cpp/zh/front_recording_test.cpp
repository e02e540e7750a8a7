// The Chinese reading fronts against recordings of their exact outcomes
// (tests/data/fronts/zh-*.txt): the lattice, the reading set, the pinyin
// strings and the span reader over every span, for texts drawn from the
// whole CC-CEDICT in both views (bundles/zh-cedict-tone3 and
// bundles/zh-cedict-no-tone) and from a small index. The recordings hold the
// outcomes the fronts must keep; the DISABLED_Write test remakes them (run
// with --gtest_also_run_disabled_tests --gtest_filter='*Write*') and must
// only be run when an outcome is meant to change.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "../support/bundle_index.hpp"
#include "../support/front_recording.hpp"
#include "reference/pinyin_string_list.hpp"
#include "text/utf8.hpp"
#include "zh/cedict_reading_index.hpp"
#include "zh/indexed_zh_payload.hpp"
#include "zh/zh_query.hpp"
#include "zh_test_support.hpp"

namespace orvel::zh {
namespace {

using test_support::Digest;
using test_support::RecordedCase;
using test_support::option_set;

// The four front names, in the order of the digest columns that digests_of fills, passed to
// expect_recording with each case.
const std::vector<std::string> kFronts = {"lattice", "reading set", "pinyin strings", "spans"};

// Every span of at most `width` characters in search order (ends ascending,
// starts descending), then a few spans in a shuffled order, some wider.
void span_sweep(Digest& digest, const CedictReadingIndex& index, const std::string& text,
                const DictionaryOptions& options, std::uint64_t width) {
  // Span positions are counted in the units count_scalars returns, and the reader gets the same
  // width as the sweep.
  const std::size_t n = text::count_scalars(text);
  SpanPinyinReader reader(index, text, options, width);
  for (std::size_t end = 1; end <= n; ++end) {
    // The post-decrement test lets the unsigned start reach 0 without wrapping. For n 3 and width
    // 2 the order is (0,1), (1,2), (0,2), (2,3), (1,3), and (0,3) is cut off because it is 3 wide.
    for (std::size_t start = end; start-- > 0 && end - start <= width;) {
      // The bounds go into the digest ahead of each outcome, so the digest depends on which span
      // gave which outcome and not only on the sequence of outcomes.
      digest.u64(start);
      digest.u64(end);
      digest.outcome([&] { return reader.read(start, end); });
    }
  }
  // The seed comes only from the text length and the width, so rewriting a recording draws the
  // same spans again; n 10 with width 8 gives seed 1318.
  std::mt19937 rng(static_cast<std::uint32_t>(n * 131 + width));
  // At most six draws, and draws where both ends are equal are skipped, so fewer spans may be
  // read. These spans are not limited to the width. An empty text reads none.
  for (int k = 0; k < 6 && n > 0; ++k) {
    const std::size_t a = rng() % (n + 1), b = rng() % (n + 1);
    if (a == b) continue;
    const std::size_t start = std::min(a, b), end = std::max(a, b);
    digest.u64(start);
    digest.u64(end);
    digest.outcome([&] { return reader.read(start, end); });
  }
}

// The digests of a case, where `recorded` says which fronts it has ("-" for
// none): the span reader only where the case has a width.
std::vector<std::string> digests_of(const CedictReadingIndex& index, const RecordedCase& c,
                                    const std::vector<std::string>& recorded) {
  const DictionaryOptions o = option_set(c.option_set);
  // write passes an empty list, so every front is computed. check passes the stored digests, so a
  // front recorded as "-" is skipped and stays "-".
  const auto wanted = [&](std::size_t k) { return k >= recorded.size() || recorded[k] != "-"; };
  // Each slot starts as "-", so a skipped front, or the span front of a case with width 0, matches
  // a recorded "-".
  std::vector<std::string> out(kFronts.size(), "-");
  if (wanted(0)) {
    Digest d;
    d.outcome([&] { return zh_or_direct_lattice(c.text, index, o); });
    out[0] = d.hex();
  }
  if (wanted(1)) {
    Digest d;
    d.outcome([&] { return zh_or_direct_pinyin_lattice(c.text, index, o); });
    out[1] = d.hex();
  }
  if (wanted(2)) {
    Digest d;
    d.outcome([&] { return zh_or_direct_pinyin_paths(c.text, index, o); });
    out[2] = d.hex();
  }
  // A width of 0 means no span sweep. dictionary_cases gives width 0 to invalid UTF-8 texts, to
  // texts over 40 characters and to every case with a nonzero option set.
  if (c.width > 0 && wanted(3)) {
    Digest d;
    span_sweep(d, index, c.text, o, c.width);
    out[3] = d.hex();
  }
  return out;
}

// --- Texts ---------------------------------------------------------------

std::string pick(std::mt19937& rng, const std::vector<std::string>& pool) { return pool[rng() % pool.size()]; }

// Tests for the CJK Unified Ideographs block and its Extension A block.
bool is_hanzi(char32_t c) { return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF); }

// Both pools are filled from one walk over the index keys, and a key can land in both.
struct Pools {
  std::vector<std::string> hanzi_words;  // 2 to 6 characters
  std::vector<std::string> short_words;  // 1 to 4 characters of any kind
};

Pools pools_of(const CedictReadingIndex& index) {
  Pools pools;
  // The short-word test comes before the length filter, so one-character keys of any kind reach
  // short_words only.
  const auto visited = index.indexed()->fst().for_each([&](std::string_view key, std::uint64_t) {
    const std::u32string chars = text::decode_utf8(key);
    if (chars.size() <= 4) pools.short_words.emplace_back(key);
    // Returning from the lambda skips only this key and moves on to the next one.
    if (chars.size() < 2 || chars.size() > 6) return;
    for (const char32_t c : chars) {
      if (!is_hanzi(c)) return;
    }
    pools.hanzi_words.emplace_back(key);
  });
  // EXPECT rather than ASSERT, so the cases are still built from whatever pools the walk filled.
  EXPECT_TRUE(visited.has_value());
  return pools;
}

std::string first_reading(const CedictReadingIndex& index, const std::string& word) {
  auto found = index.try_readings(word);
  // Both the outer lookup result and its inner value must be present; otherwise the result is "",
  // and typed("") is also "", so empty texts can enter the cases.
  if (!found || !*found) return "";
  return (**found)[0];
}

// A stored reading as someone might type it: syllables apart or not, some
// capitals, tone digits dropped, "v" as "u:", and an edit or two.
std::string typed(std::mt19937& rng, const std::string& reading) {
  std::string out;
  // Syllables are spaced half the time, and tone digits are kept two times in three.
  const bool spaced = rng() % 2 == 0, digits = rng() % 3 != 0;
  for (const char c : reading) {
    // A tone digit ends a syllable, so the space goes after it. "ni3hao3" spaced with digits
    // dropped becomes "ni hao " with a trailing space.
    if (c >= '1' && c <= '5') {
      if (digits) out += c;
      if (spaced) out += ' ';
    } else if (c == 'v' && rng() % 2 == 0) {
      out += "u:";
    } else {
      // About one lowercase letter in eight is made a capital.
      out += rng() % 8 == 0 && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
  }
  // One reading in three gets one byte replaced by an edit. The empty edit deletes the byte, and
  // the others insert punctuation, spaces or a letter.
  if (rng() % 3 == 0 && !out.empty()) {
    const std::size_t at = rng() % out.size();
    const std::string edits[] = {"", "a", "'", "-", "，", "  ", "x"};
    out.replace(at, 1, edits[rng() % 7]);
  }
  return out;
}

// Besides plain sentences, some have long runs of one repeated character, which give the fronts
// long stretches of the same choice.
const std::vector<std::string> kSentences = {
    "我明年去北京上大学",
    "春节是中国最重要的传统节日这个问题我们需要好好讨论一下",
    "人工智能的发展速度越来越快请把窗户关上外面太冷了",
    "2024年北京奥运会长长长长长长长长长长长长长长长长长长长长",
    "乐乐乐乐乐乐乐乐乐乐乐乐乐乐乐乐乐乐乐乐乐乐乐乐乐乐乐乐乐乐",
    "行行行行行行行行行行行行行行行行行行行行长长长长长长长长长长长长长长长长长长长长",
    "中国人民银行在北京和上海的大学里听音乐长城重庆你好我们的朋友都很高兴见到你",
};

// The fixed texts cover empty and whitespace input, typed pinyin with and without tones, mixed
// hanzi and Latin, other scripts, full-width forms, an emoji and invalid byte sequences.
std::vector<std::string> fixed_texts() {
  std::vector<std::string> texts = kSentences;
  for (const char* s : {"", " ", "  ", "\t", "Ni3Hao3", "ni3 hao3", "lu:4", "nu:", "u:", ":", "·", "。", "北京", "北京ma",
                        "ma北京", "北 京", "北京，上海。", "2024年", "AA制", "T恤", "卡拉OK", "北京😀", "の", "é", "한국",
                        "北\xff京", "\xe4\xb8", "\x80", "北京\xe3", "𠀋", "ｎｉ３", "ＡＢＣ"}) {
    texts.emplace_back(s);
  }
  // "北" followed by 300 letters in the repeating pattern a, n, n, which makes one long typed run
  // after a single hanzi. At 301 characters it gets no span width.
  std::string run = "北";
  for (int i = 0; i < 300; ++i) run += i % 3 == 0 ? "a" : "n";
  texts.push_back(run);
  return texts;
}

// Every count below is multiplied by scale, and the tone3 recording uses 2.0. The seed makes the
// cases reproducible when the recording is rewritten.
std::vector<RecordedCase> dictionary_cases(const CedictReadingIndex& index, double scale, std::uint32_t seed) {
  const Pools pools = pools_of(index);
  std::mt19937 rng(seed);
  std::vector<std::string> texts = fixed_texts();
  // Truncates toward zero, so with scale 1.0 count(400) is 400.
  const auto count = [&](int n) { return static_cast<int>(n * scale); };
  std::vector<std::string> phrases;
  // The phrases are kept apart, so that later texts draw their typed readings and their bases from
  // the same words.
  for (int k = 0; k < count(400); ++k) phrases.push_back(pick(rng, pools.hanzi_words));
  texts.insert(texts.end(), phrases.begin(), phrases.end());
  for (int k = 0; k < count(200); ++k) texts.push_back(pick(rng, pools.hanzi_words) + pick(rng, pools.hanzi_words));
  const std::vector<std::string> particles = {"的", "了", "是", "在", "和", "，", "。", "我", "你", "不"};
  for (int k = 0; k < count(80); ++k) {
    // Aims for 5 to 30 characters. The loop stops only once the target is reached, so a sentence
    // may overshoot it.
    const std::size_t target = 5 + rng() % 26;
    std::string sentence;
    while (text::count_scalars(sentence) < target) {
      sentence += pick(rng, rng() % 3 == 0 ? pools.hanzi_words : pools.short_words);
      if (rng() % 2 == 0) sentence += pick(rng, particles);
    }
    texts.push_back(sentence);
  }
  for (int k = 0; k < count(150); ++k) texts.push_back(typed(rng, first_reading(index, pick(rng, phrases))));
  for (int k = 0; k < count(100); ++k) {
    const std::string word = pick(rng, phrases);
    // The pinyin belongs to an independently drawn phrase, not to word.
    const std::string pinyin = typed(rng, first_reading(index, pick(rng, phrases)));
    switch (rng() % 4) {
      case 0: texts.push_back(word + pinyin); break;
      case 1: texts.push_back(pinyin + word); break;
      case 2: texts.push_back(word + pinyin + word); break;
      default: texts.push_back(word + " " + pick(rng, phrases));
    }
  }
  const std::vector<std::string> odd = {"😀", "한", "é", "の", "\u0301", "\x01", "\uFFFD", "Ω", "𠀋", "\xff", "\x80"};
  for (int k = 0; k < count(60); ++k) {
    std::string base = pick(rng, phrases);
    const std::vector<std::size_t> b = text::char_boundaries(base);
    // The insertion point is one of base's character boundaries, so the odd piece never splits one
    // of base's own characters.
    base.insert(b[rng() % b.size()], pick(rng, odd));
    texts.push_back(base);
  }

  std::vector<RecordedCase> cases;
  for (const std::string& t : texts) {
    const bool utf8_text = text::validate_utf8(t).has_value();
    const std::size_t n = text::count_scalars(t);
    // Width 0 for invalid UTF-8 or texts over 40 characters; otherwise 3 one time in three, else
    // 8.
    const std::uint64_t width = !utf8_text || n > 40 ? 0 : (rng() % 3 == 0 ? 3 : 8);
    // Each text yields two cases: option set 0 with a span width, and a random nonzero set with no
    // width.
    cases.push_back(RecordedCase{t, 0, width, {}});
    // The largest path cap only on short texts: on sentences it reads
    // thousands of paths.
    int set = 1 + static_cast<int>(rng() % (test_support::kOptionSets - 1));
    if (set == 7 && n > 12) set = 1;
    cases.push_back(RecordedCase{t, set, 0, {}});
  }
  return cases;
}

// A static local, loaded once and shared by both small-index uses; the loaded result is
// dereferenced without a check.
const CedictReadingIndex& small_index() {
  static const CedictReadingIndex index =
      *CedictReadingIndex::from_artifact_payload_path(testing::data_path("cedict/small-tone3.yaml"));
  return index;
}

std::vector<RecordedCase> small_cases() {
  const std::vector<std::string> pieces = {"北京", "北", "京", "重", "庆", "长", "城", "银", "行", "大", "学",
                                           "中", "国", "好", "你", "乐", "音", "猫", "bei", "3", "jing",
                                           "nu", ":", "u:", "lu:4", " ", "  ", "·", "。", "-", "の", "Q"};
  // A fixed seed, so rewriting zh-small regenerates the same cases.
  std::mt19937 rng(2025);
  std::vector<RecordedCase> cases;
  for (int k = 0; k < 1500; ++k) {
    // Every tenth case may take up to 24 pieces, and the others up to 8.
    const int max_pieces = k % 10 == 0 ? 24 : 8;
    std::string t;
    for (int p = 1 + static_cast<int>(rng() % max_pieces); p > 0; --p) t += pieces[rng() % pieces.size()];
    // Every third case uses option set 0, and the others any set, 0 included.
    const int set = k % 3 == 0 ? 0 : static_cast<int>(rng() % test_support::kOptionSets);
    // Widths 1 and 100 exercise a reader narrower than any word and one wider than most texts.
    const std::uint64_t widths[] = {1, 2, 3, 8, 100};
    cases.push_back(RecordedCase{t, set, widths[rng() % 5], {}});
  }
  return cases;
}

// --- Recordings -------------------------------------------------------------

const char* const kHeader =
    "# Exact outcomes of the Chinese reading fronts, as digests: text, option set, span width, then\n"
    "# lattice, reading set, pinyin strings, spans. Written by\n"
    "# tests/cpp/zh/front_recording_test.cpp (DISABLED_Write).\n";

// Computes every front for each case, with the span front only where the case has a width, then
// writes the file with the header.
void write(const std::string& name, const CedictReadingIndex& index, std::vector<RecordedCase> cases) {
  for (RecordedCase& c : cases) c.digests = digests_of(index, c, {});
  test_support::write_recording(test_support::recording_path(name), kHeader, cases);
}

// The texts, option sets and widths come from the recording itself, so changes to the case
// generators have no effect here until the recordings are rewritten.
void check(const std::string& name, const CedictReadingIndex& index) {
  const auto cases = test_support::read_recording(test_support::recording_path(name));
  test_support::expect_recording(cases, kFronts, [&](const RecordedCase& c) { return digests_of(index, c, c.digests); });
}

TEST(ZhFrontRecording, WholeCedictTone3) {
  const auto index = test_support::zh_bundle_index("zh-cedict-tone3");
  ASSERT_TRUE(index.has_value());
  check("zh-cedict-tone3", *index);
}

TEST(ZhFrontRecording, WholeCedictNoTone) {
  const auto index = test_support::zh_bundle_index("zh-cedict-no-tone");
  ASSERT_TRUE(index.has_value());
  check("zh-cedict-no-tone", *index);
}

// The map form and its indexed copy give the same outcomes.
TEST(ZhFrontRecording, SmallIndexBothForms) {
  check("zh-small", small_index());
  // The indexed copy must match the very recording the map form matched.
  check("zh-small", testing::indexed_copy(small_index()));
}

TEST(ZhFrontRecording, DISABLED_Write) {
  const auto tone3 = test_support::zh_bundle_index("zh-cedict-tone3");
  const auto no_tone = test_support::zh_bundle_index("zh-cedict-no-tone");
  ASSERT_TRUE(tone3.has_value() && no_tone.has_value());
  // The seeds and scales fix which texts are recorded; changing them changes every case once
  // DISABLED_Write is rerun.
  write("zh-cedict-tone3", *tone3, dictionary_cases(*tone3, 2.0, 41));
  write("zh-cedict-no-tone", *no_tone, dictionary_cases(*no_tone, 1.0, 42));
  write("zh-small", small_index(), small_cases());
}

}  // namespace
}  // namespace orvel::zh
