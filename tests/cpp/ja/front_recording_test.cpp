// The Japanese reading fronts against recordings of their exact outcomes
// (tests/data/fronts/ja-*.txt): the lattice, the reading set, the romaji
// strings and the span readers of both forms over every span, for texts
// drawn from the whole UniDic (bundles/ja-unidic), the sample bundle and a
// small index with ASCII words. The recordings hold the outcomes the fronts
// must keep; the DISABLED_Write test remakes them (run with
// --gtest_also_run_disabled_tests --gtest_filter='*Write*') and must only be
// run when an outcome is meant to change.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "../support/bundle_index.hpp"
#include "../support/front_recording.hpp"
#include "../support/lattice_strings.hpp"
#include "ja/query.hpp"
#include "ja/romaji_lattice_builder.hpp"
#include "ja/romaji_expansion.hpp"
#include "ja/romaji_segment.hpp"
#include "ja/unidic_indexed_payload.hpp"
#include "ja/unidic_payload_writer.hpp"
#include "ja/unidic_reading_index.hpp"
#include "reference/romaji_string_list.hpp"
#include "segmentation_test_support.hpp"
#include "text/utf8.hpp"

namespace orvel::ja {
namespace {

using test_support::Digest;
using test_support::RecordedCase;
using test_support::option_set;

// The five front names in the column order of every recorded line; digests_of fills columns 0 to 4
// in this order and fronts_to_record marks them by the same positions.
const std::vector<std::string> kFronts = {"lattice", "reading set", "romaji strings", "spans reduced", "spans built"};

// Every span of at most `width` characters in search order (ends ascending,
// starts descending), then a few spans in a shuffled order, some wider.
void span_sweep(Digest& digest, const UnidicReadingIndex& index, const std::string& text,
                const DictionaryOptions& options, std::uint64_t width, SpanLatticeForm form) {
  // Spans are measured in Unicode scalars, not bytes, so `n` and every start and end below are
  // character positions.
  const std::size_t n = text::count_scalars(text);
  // One reader serves every read of this text, so any state it keeps between reads is exercised
  // first in the fixed order and then in the shuffled one.
  SpanRomajiReader reader(index, text, options, width, form);
  for (std::size_t end = 1; end <= n; ++end) {
    // The post-decrement makes the first start end - 1 and walks down to 0, stopping once the span
    // grows past `width`; with end 3 and width 2 it reads 2..3 and 1..3, then stops at 0..3.
    for (std::size_t start = end; start-- > 0 && end - start <= width;) {
      // Start and end go into the digest before the outcome, so a change in which spans get read
      // shows up even when every outcome stays the same.
      digest.u64(start);
      digest.u64(end);
      digest.outcome([&] { return reader.read(start, end); });
    }
  }
  // The seed depends only on the text length and width, so a rerun reads the same shuffled spans
  // the recording saw; for example, 5 characters at width 3 seed 658.
  std::mt19937 rng(static_cast<std::uint32_t>(n * 131 + width));
  // Up to six draws; an equal pair is dropped, not redrawn, so fewer than six spans may be read.
  // An empty text is skipped, since every pair would be 0 and 0.
  for (int k = 0; k < 6 && n > 0; ++k) {
    // Both ends are drawn from the n + 1 character boundaries, 0 through n.
    const std::size_t a = rng() % (n + 1), b = rng() % (n + 1);
    if (a == b) continue;
    const std::size_t start = std::min(a, b), end = std::max(a, b);
    digest.u64(start);
    digest.u64(end);
    digest.outcome([&] { return reader.read(start, end); });
  }
}

// The digests of a case, where `recorded` says which fronts it has ("-" for
// none); the writer decides: the romaji strings only for short texts, whose
// lists stay small, and the span readers where the case has a width.
std::vector<std::string> digests_of(const UnidicReadingIndex& index, const RecordedCase& c,
                                    const std::vector<std::string>& recorded) {
  const DictionaryOptions o = option_set(c.option_set);
  // A position past the end of `recorded` counts as wanted, and "-" means not recorded. When
  // checking, `recorded` is the line read from the file, so a front recorded as "-" is never
  // computed.
  const auto wanted = [&](std::size_t k) { return k >= recorded.size() || recorded[k] != "-"; };
  // Unwanted fronts stay "-" so they compare equal to the "-" on a recorded line.
  std::vector<std::string> out(kFronts.size(), "-");
  if (wanted(0)) {
    Digest d;
    // The digest takes whatever the call returns, so a change in an error counts as a change in
    // outcome just as a changed lattice does.
    d.outcome([&] { return unidic_or_direct_lattice(c.text, index, o); });
    out[0] = d.hex();
  }
  if (wanted(1)) {
    Digest d;
    d.outcome([&] { return unidic_or_direct_romaji_lattice(c.text, index, o); });
    out[1] = d.hex();
  }
  if (wanted(2)) {
    Digest d;
    d.outcome([&] { return unidic_or_direct_romaji_paths(c.text, index, o); });
    out[2] = d.hex();
  }
  const SpanLatticeForm forms[] = {SpanLatticeForm::Reduced, SpanLatticeForm::Built};
  // Column 3 holds the Reduced span form and column 4 the Built one; a width of 0 means the case
  // has no span sweep and both columns stay "-".
  for (std::size_t k = 0; k < 2; ++k) {
    if (c.width == 0 || !wanted(3 + k)) continue;
    Digest d;
    span_sweep(d, index, c.text, o, c.width, forms[k]);
    out[3 + k] = d.hex();
  }
  return out;
}

// What the writer records of a case.
std::vector<std::string> fronts_to_record(const RecordedCase& c) {
  // An empty entry means the front is recorded; only column 2 is ever switched off.
  std::vector<std::string> recorded(kFronts.size(), "");
  // A text of 11 characters, or any text under option set 7, gets no romaji strings digest.
  if (text::count_scalars(c.text) > 10 || c.option_set == 7) recorded[2] = "-";
  return recorded;
}

// --- Texts ---------------------------------------------------------------

std::string pick(std::mt19937& rng, const std::vector<std::string>& pool) { return pool[rng() % pool.size()]; }

std::u32string chars_of(std::string_view s) { return text::decode_utf8(s); }
std::string utf8(const std::u32string& s) { return text::encode_utf8(s); }

// True for the main CJK Unified Ideographs block, Extension A and the iteration mark; ideographs
// in other blocks, such as those in the supplementary planes, do not count.
bool is_kanji(char32_t c) { return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) || c == U'々'; }

std::string hiragana(std::string_view kana) {
  std::u32string chars = chars_of(kana);
  // Each character goes through fold_katakana; the result is used wherever a dictionary reading is
  // fed on as hiragana text.
  for (char32_t& c : chars) c = fold_katakana(c);
  return utf8(chars);
}

std::string katakana(std::string_view kana) {
  std::u32string chars = chars_of(kana);
  for (char32_t& c : chars) {
    // Only the hiragana range moves, by 0x60 into katakana: あ U+3042 becomes ア U+30A2. Long marks,
    // kanji and ASCII are left as they are.
    if (c >= 0x3041 && c <= 0x3096) c += 0x60;
  }
  return utf8(chars);
}

const std::u32string kKanaPool = U"かしつーっゃゅょんあいうえおきちにはふまやらわがじずぱぴ";
const std::u32string kLetterPool = U"abcdefghijklmnopqrstuvwxyzKSTN";

std::string edit_chars(std::mt19937& rng, std::string_view text, const std::u32string& pool) {
  std::u32string chars = chars_of(text);
  // One or two edits per call. The position may equal the length, where only an insertion has any
  // effect.
  for (int edits = 1 + static_cast<int>(rng() % 2); edits > 0; --edits) {
    // On an empty text the position is 0, so only case 1 can change it.
    const std::size_t at = chars.empty() ? 0 : rng() % (chars.size() + 1);
    const char32_t c = pool[rng() % pool.size()];
    switch (rng() % 4) {
      case 0:
        if (at < chars.size()) chars.erase(at, 1);
        break;
      case 1: chars.insert(at, 1, c); break;
      case 2:
        if (at < chars.size()) chars[at] = c;
        break;
      default:
        // A swap needs a following character, so at the last position it does nothing.
        if (at + 1 < chars.size()) std::swap(chars[at], chars[at + 1]);
    }
  }
  return utf8(chars);
}

std::string fullwidth(std::string_view ascii) {
  std::u32string out;
  for (const char c : ascii) {
    if (c == ' ') {
      // A space becomes the ideographic space U+3000.
      out += U'\u3000';
    } else if (c > 0x20 && c < 0x7F) {
      // Printable ASCII 0x21 to 0x7E moves to the fullwidth block: 'a' 0x61 becomes U+FF41 and '!'
      // becomes U+FF01.
      out += static_cast<char32_t>(c - 0x20 + 0xFF00);
    } else {
      // Other bytes pass through as code points; the cast through unsigned char keeps a byte such
      // as 0xE3 at U+00E3 rather than a negative value.
      out += static_cast<char32_t>(static_cast<unsigned char>(c));
    }
  }
  return utf8(out);
}

// Words drawn from the index keys to build random texts; a key of two to four kanji lands in both
// lists.
struct Pools {
  std::vector<std::string> kanji_words;  // 2 to 6 kanji
  std::vector<std::string> short_words;  // 1 to 4 characters of any kind
};

Pools pools_of(const UnidicReadingIndex& index) {
  Pools pools;
  // Walks every key of the index's FST; the callback returns early to skip a key, not to stop the
  // walk.
  const auto visited = index.indexed()->container().fst().for_each([&](std::string_view key, std::uint64_t) {
    const std::u32string chars = chars_of(key);
    if (chars.size() <= 4) pools.short_words.emplace_back(key);
    if (chars.size() < 2 || chars.size() > 6) return;
    for (const char32_t c : chars) {
      if (!is_kanji(c)) return;
    }
    pools.kanji_words.emplace_back(key);
  });
  // EXPECT rather than ASSERT, so a failed walk is reported while the pools gathered so far are
  // still returned.
  EXPECT_TRUE(visited.has_value());
  return pools;
}

std::string first_reading(const UnidicReadingIndex& index, const std::string& word) {
  auto found = index.try_readings(word);
  // A failed lookup, or one that finds no readings, gives the empty string, which then flows on as
  // an empty kana text.
  if (!found || !*found) return "";
  return (**found)[0];
}

std::string some_romaji(std::mt19937& rng, std::string_view kana) {
  // The romaji strings are produced under kQueryRomajiLimits. The pick is among at most the first
  // four of them: with 10 strings, one of indices 0 to 3.
  auto strings = romaji_paths_with_limits(kana, kQueryRomajiLimits);
  // With no strings at all, the fixed word "romaji" stands in, so the text pool never gets an
  // empty entry from here.
  if (!strings || strings->empty()) return "romaji";
  return (*strings)[rng() % std::min<std::size_t>(strings->size(), 4)];
}

// The last sentence is also repeated into a long text by the paths-one-at-a-time test.
const std::vector<std::string> kSentences = {
    "一二三四五",
    "私は東京に行きたい",
    "明日は雨が降るでしょう",
    "あしたはあめがふるでしょう",
    "東京駅から新幹線で大阪へ向かう",
    "はより実用的なプログラミング言語の開発を開始し",
    "彼女は毎朝コーヒーを飲みながら新聞を読んでいます",
    "週末には観光客も訪れますが、平日は静かな町です。駅前の商店街",
    "konnichiwa日日日日日日日日日日日日日日日日日日日日",
    "日日日日日日日日日日日日日日日日日日日日",
    "すもももももももものうち東京特許許可局長今日急遽休暇許可拒否",
    "昨日の夜、友達と一緒に映画を見に行った私の名前は田中です",
    "日本の首都である東京には多くの人が住んでおり、毎日たくさんの電車が走っています。",
};

// Texts at the expansion and path limits, and other fixed cases.
std::vector<std::string> fixed_texts() {
  std::vector<std::string> texts = kSentences;
  const auto repeat = [](std::string_view s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
  };
  // Runs of し from 8 to 11 characters, with the other repeats below, sit on either side of fixed
  // length limits.
  for (const int n : {8, 9, 10, 11}) texts.push_back(repeat("し", n));
  texts.push_back(repeat("しゅ", 7));
  texts.push_back(repeat("ちゃ", 10) + "a");
  texts.push_back(repeat("し", 10) + "東京");
  texts.push_back(repeat("あ", 1024));
  texts.push_back(repeat("a", 1025));
  texts.push_back(repeat("あ", 1000) + "abc");
  texts.push_back(repeat("ん", 12));
  texts.push_back(repeat("ー", 3));
  // The fixed cases end with whitespace, stray small kana and sokuon, fullwidth and mixed scripts,
  // and byte strings that are not valid UTF-8.
  for (const char* s : {"", " ", "　", "っ", "ー", "ゃ", "kゃ", "Kょう", "っt", "ゐ", "ヵ", "東京ゐ", "a", "ab", "tokyo",
                        "東京tokyo", "ＴＯＫＹＯ", "Ｔシャツ", "ｃｄ", "2024年", "東京、大阪。", "「東京」", "・", "東\t京",
                        "😀", "東😀京", "é", "한국", "\x01", "東\xff京", "\xe3\x81", "\x80", "東京\xe3"}) {
    texts.emplace_back(s);
  }
  return texts;
}

// `scale` 1 gives about 1,300 texts; each gets the default options and one
// more option set, and the span readers where it has at most 40 characters.
std::vector<RecordedCase> dictionary_cases(const UnidicReadingIndex& index, double scale, std::uint32_t seed) {
  // The pools and `rng` are the only inputs besides `seed`, so the same index and seed always give
  // the same cases.
  const Pools pools = pools_of(index);
  std::mt19937 rng(seed);
  std::vector<std::string> texts = fixed_texts();
  // Counts truncate toward zero: at scale 0.25, count(150) is 37.
  const auto count = [&](int n) { return static_cast<int>(n * scale); };
  std::vector<std::string> names;
  // The picked names are kept, so the kana and romaji groups below take their readings from the
  // same words.
  for (int k = 0; k < count(400); ++k) names.push_back(pick(rng, pools.kanji_words));
  texts.insert(texts.end(), names.begin(), names.end());
  for (int k = 0; k < count(200); ++k) texts.push_back(pick(rng, pools.kanji_words) + pick(rng, pools.kanji_words));
  const std::vector<std::string> particles = {"は", "が", "を", "に", "で", "と", "も", "の", "へ", "から", "まで", "、", "。"};
  for (int k = 0; k < count(150); ++k) {
    // The target is 5 to 30 characters. Words are appended whole, so a sentence may overshoot it.
    const std::size_t target = 5 + rng() % 26;
    std::string sentence;
    while (text::count_scalars(sentence) < target) {
      sentence += pick(rng, rng() % 3 == 0 ? pools.kanji_words : pools.short_words);
      if (rng() % 2 == 0) sentence += pick(rng, particles);
    }
    texts.push_back(sentence);
  }
  for (int k = 0; k < count(150); ++k) {
    const std::string reading = first_reading(index, pick(rng, names));
    const std::string kana = rng() % 3 == 0 ? katakana(reading) : hiragana(reading);
    // One time in three the text is katakana. One time in four it is left unedited, otherwise it
    // gets one or two kana edits.
    texts.push_back(rng() % 4 == 0 ? kana : edit_chars(rng, kana, kKanaPool));
  }
  for (int k = 0; k < count(150); ++k) {
    std::string romaji = some_romaji(rng, hiragana(first_reading(index, pick(rng, names))));
    // Two romaji texts in three get letter edits, and one in four gets a space at a random byte
    // offset, 0 through the length.
    if (rng() % 3 != 0) romaji = edit_chars(rng, romaji, kLetterPool);
    if (rng() % 4 == 0) romaji.insert(rng() % (romaji.size() + 1), " ");
    texts.push_back(romaji);
  }
  const std::vector<std::string> ascii_bits = {"abc", "tokyo", "k", "2024", "ab", "x", "NHK", " ", "-"};
  for (int k = 0; k < count(100); ++k) {
    const std::string word = pick(rng, names);
    const std::string kana = hiragana(first_reading(index, pick(rng, names)));
    // Five shapes mix kanji, kana and ASCII; the last puts a stray k before a small ya and a
    // sokuon before ASCII.
    switch (rng() % 5) {
      case 0: texts.push_back(word + pick(rng, ascii_bits) + kana); break;
      case 1: texts.push_back(pick(rng, ascii_bits) + word); break;
      case 2: texts.push_back(kana + pick(rng, ascii_bits)); break;
      case 3: texts.push_back(word + kana + word); break;
      default: texts.push_back(kana + "k" + "ゃ" + word + "っ" + pick(rng, ascii_bits));
    }
  }
  for (int k = 0; k < count(50); ++k) {
    const std::string romaji = some_romaji(rng, hiragana(first_reading(index, pick(rng, names))));
    // The text is either the whole romaji in fullwidth, or a name followed by a fullwidth space
    // and the first three bytes of the romaji.
    texts.push_back(rng() % 2 == 0 ? fullwidth(romaji) : pick(rng, names) + fullwidth(" " + romaji.substr(0, 3)));
  }
  const std::vector<std::string> odd = {"😀", "한", "é", "ゐ", "ヵ", "\u0301", "\x01", "\uFFFD", "Ω", "𠀋", "\xff", "\x80"};
  for (int k = 0; k < count(60); ++k) {
    std::string base = rng() % 2 == 0 ? pick(rng, names) : hiragana(first_reading(index, pick(rng, names)));
    const std::vector<std::size_t> b = text::char_boundaries(base);
    // The piece goes in only at a boundary given by char_boundaries, so no multi-byte character of
    // the base is split. Only the lone-byte pieces make the text invalid.
    base.insert(b[rng() % b.size()], pick(rng, odd));
    texts.push_back(base);
  }

  std::vector<RecordedCase> cases;
  for (const std::string& t : texts) {
    const bool utf8_text = text::validate_utf8(t).has_value();
    const std::size_t n = text::count_scalars(t);
    // No span sweep for invalid UTF-8 or texts over 40 characters. Otherwise the width is 3 one
    // time in three, else 8.
    const std::uint64_t width = !utf8_text || n > 40 ? 0 : (rng() % 3 == 0 ? 3 : 8);
    // Each text gives two cases: option set 0 with the span width, then one other option set with
    // width 0. The span readers therefore only ever run under the default options.
    cases.push_back(RecordedCase{t, 0, width, {}});
    // The largest path cap only on short texts: on sentences it reads
    // thousands of paths.
    int set = 1 + static_cast<int>(rng() % (test_support::kOptionSets - 1));
    if (set == 7 && n > 12) set = 1;
    cases.push_back(RecordedCase{t, set, 0, {}});
  }
  return cases;
}

// The small index of the span tests, with ASCII words (which the hybrid
// reading of typed text looks up), a reading that starts with a small ya
// and one that ends in a small tsu.
UnidicReadingIndex small_index() {
  // Readings are katakana; "k" reads as itself as well as ケー, so typed ASCII can match a
  // dictionary word.
  return testing::make_index({{"東", {"トウ", "ヒガシ"}},
                              {"京", {"キョウ", "ケイ"}},
                              {"東京", {"トウキョウ", "トーキョー"}},
                              {"京都", {"キョウト"}},
                              {"行", {"イッ", "ギョウ", "コウ"}},
                              {"茶", {"チャ", "サ"}},
                              {"小", {"ャ", "ショウ"}},
                              {"k", {"k", "ケー"}},
                              {"ab", {"エービー"}},
                              {"tokyo", {"トウキョウ"}},
                              {"大阪", {"オオサカ"}},
                              {"大", {"ダイ", "オオ"}},
                              {"都", {"ト", "ツ", "ミヤコ"}},
                              {"ＣＤ", {"シーディー"}},
                              {"日", {"ニチ", "ヒ", "ジツ", "カ", "ニッ"}},
                              {"日日", {"ヒビ", "ニチニチ"}}});
}

std::vector<RecordedCase> small_cases() {
  const std::vector<std::string> pieces = {"東", "京", "都", "行", "茶", "小", "k", "a", "b", "大", "阪", "日", "CD", "ｃｄ",
                                           "tokyo", "っ", "ゃ", "か", "ー", " ", "、", "ア", "?", "ゐ", "😀"};
  // A fixed seed, separate from the dictionary cases, keeps these texts identical between writing
  // and checking.
  std::mt19937 rng(2024);
  std::vector<RecordedCase> cases;
  for (int k = 0; k < 1500; ++k) {
    // Every tenth text has up to 30 pieces, the rest up to 9.
    const int max_pieces = k % 10 == 0 ? 30 : 9;
    std::string t;
    for (int p = 1 + static_cast<int>(rng() % max_pieces); p > 0; --p) t += pieces[rng() % pieces.size()];
    // Every third case uses option set 0; the others may draw any set, 0 included.
    const int set = k % 3 == 0 ? 0 : static_cast<int>(rng() % test_support::kOptionSets);
    // Width 100 covers every span of a text of nine pieces or fewer, which is at most 45
    // characters since the longest piece has five.
    const std::uint64_t widths[] = {1, 2, 3, 8, 100};
    cases.push_back(RecordedCase{t, set, widths[rng() % 5], {}});
  }
  return cases;
}

// --- Recordings -------------------------------------------------------------

const char* const kHeader =
    "# Exact outcomes of the Japanese reading fronts, as digests: text, option set, span width, then\n"
    "# lattice, reading set, romaji strings, spans reduced, spans built. Written by\n"
    "# tests/cpp/ja/front_recording_test.cpp (DISABLED_Write).\n";

void write(const std::string& name, const UnidicReadingIndex& index, std::vector<RecordedCase> cases) {
  // The cases are taken by value, so the digests fill a local copy that is then written out.
  for (RecordedCase& c : cases) c.digests = digests_of(index, c, fronts_to_record(c));
  test_support::write_recording(test_support::recording_path(name), kHeader, cases);
}

void check(const std::string& name, const UnidicReadingIndex& index) {
  const auto cases = test_support::read_recording(test_support::recording_path(name));
  // Each line is recomputed with its own recorded columns as the wanted list, so fronts skipped
  // when writing stay skipped when checking.
  test_support::expect_recording(cases, kFronts, [&](const RecordedCase& c) { return digests_of(index, c, c.digests); });
}

TEST(JaFrontRecording, WholeUnidic) {
  const auto index = test_support::unidic_bundle_index("ja-unidic");
  ASSERT_TRUE(index.has_value());
  check("ja-unidic", *index);
}

TEST(JaFrontRecording, SampleBundle) {
  const auto index = test_support::unidic_bundle_index("ja-unidic-sample");
  ASSERT_TRUE(index.has_value());
  check("ja-unidic-sample", *index);
}

// The map form and its indexed copy give the same outcomes.
TEST(JaFrontRecording, SmallIndexBothForms) {
  const UnidicReadingIndex map = small_index();
  // The map index and its indexed copy, rebuilt from payload bytes, must both match the one
  // recording.
  check("ja-small", map);
  auto indexed = UnidicReadingIndex::from_indexed_owned_bytes(unidic_indexed_payload_bytes(map));
  ASSERT_TRUE(indexed.has_value());
  check("ja-small", *indexed);
}

// The number of start-to-end strings of a lattice, up to `cap` (cap + 1 for
// more).
std::uint64_t string_count(const Lattice& lattice, std::uint64_t cap) {
  // Counts paths by adding each node's count to its successors in node order. This holds only if
  // every arc leads to a higher-numbered node, otherwise counts added to an already passed node
  // are lost.
  std::vector<std::uint64_t> count(lattice.node_count(), 0);
  count[lattice.start()] = 1;
  for (std::uint64_t node = 0; node < lattice.node_count(); ++node) {
    for (const ArcEnd& next : lattice.outgoing_ends(node)) {
      // Saturating at cap + 1 keeps counts bounded: with cap 20000, 15000 + 10000 gives 20001.
      // Neither addend exceeds cap + 1, so the sum cannot overflow.
      count[next.node] = std::min(cap + 1, count[next.node] + count[node]);
    }
  }
  return count[lattice.end()];
}

// The reading set on the builder's nodes (for the similarity of one pair)
// spells the strings of the reduced one, with the same error.
TEST(JaFrontRecording, BuiltReadingSetsSpellTheReducedOnes) {
  const auto index = test_support::unidic_bundle_index("ja-unidic");
  ASSERT_TRUE(index.has_value());
  const auto cases = test_support::read_recording(test_support::recording_path("ja-unidic"));
  int compared = 0;
  for (const RecordedCase& c : cases) {
    const DictionaryOptions o = option_set(c.option_set);
    // Both forms run on every recorded case of the whole dictionary and must agree on success, and
    // on the error when they fail.
    auto reduced = unidic_or_direct_romaji_lattice(c.text, *index, o);
    auto built = unidic_or_direct_romaji_lattice(c.text, *index, o, SpanLatticeForm::Built);
    ASSERT_EQ(reduced.has_value(), built.has_value()) << c.text;
    if (!reduced) {
      EXPECT_EQ(reduced.error(), built.error()) << c.text;
      continue;
    }
    EXPECT_EQ(reduced->also_empty, built->also_empty) << c.text;
    // Lattices with more than 20000 strings are left out, as spelling them all into sets would be
    // too costly.
    if (string_count(reduced->lattice, 20000) > 20000) continue;
    ++compared;
    EXPECT_EQ(test_support::spelt_strings<std::set<std::string>>(reduced->lattice),
              test_support::spelt_strings<std::set<std::string>>(built->lattice))
        << c.text << " option set " << c.option_set;
  }
  // More than half the cases must reach the string comparison, so the check cannot pass by
  // skipping most of them.
  EXPECT_GT(compared, static_cast<int>(cases.size()) / 2);
}

// The lattice of dictionary paths as SegmentedLattice reads them one at a
// time: each path's units, a path with an unsupported character or a kana
// without a row skipped, a unit list seen before passed over.
std::expected<std::optional<Lattice>, JaLatticeError> paths_one_at_a_time(const KeptPaths& paths) {
  RomajiLatticeBuilder builder(true);
  // The set orders unit lists lexicographically by each unit's kind and text, so two paths that
  // spell the same units are built only once.
  std::set<std::vector<Unit>, bool (*)(const std::vector<Unit>&, const std::vector<Unit>&)> seen(
      [](const std::vector<Unit>& a, const std::vector<Unit>& b) {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](const Unit& x, const Unit& y) {
          return std::tie(x.kind, x.text) < std::tie(y.kind, y.text);
        });
      });
  for (std::size_t i = 0; i < paths.size(); ++i) {
    std::vector<Unit> units;
    std::optional<JaLatticeError> failed;
    paths.path(i).for_each_segment([&](const DictionaryReadingSegment& segment) {
      // for_each_segment cannot be stopped, so after the first error the remaining segments of the
      // path are ignored.
      if (failed) return;
      auto ok = append_segments(segment.reading, segment.direct ? RomajiSegmentMode::Direct : RomajiSegmentMode::Reading,
                                units);
      if (!ok) failed = ok.error();
    });
    if (failed) {
      // An unsupported character drops only this path; any other error ends the whole build with
      // that error.
      if (failed->kind == JaLatticeError::Kind::UnsupportedCharacter) continue;
      return std::unexpected(*failed);
    }
    if (!seen.insert(units).second) continue;
    if (auto ok = builder.add_units(units); !ok) {
      // A missing romaji variant likewise drops just this path.
      if (ok.error().kind == JaLatticeError::Kind::MissingRomajiVariant) continue;
      return std::unexpected(ok.error());
    }
  }
  // When no path survives, the result is an empty optional, not an error.
  if (builder.empty()) return std::optional<Lattice>();
  auto lattice = std::move(builder).into_reduced_lattice();
  if (!lattice) return std::unexpected(lattice.error());
  return std::optional<Lattice>(std::move(*lattice));
}

// Reading the paths one at a time from where each leaves the one before
// gives the lattice of reading each path whole, node for node.
void expect_paths_one_at_a_time(const UnidicReadingIndex& index, const std::vector<RecordedCase>& cases,
                                int& compared) {
  for (const RecordedCase& c : cases) {
    const DictionaryOptions o = option_set(c.option_set);
    for (const bool include_direct : {false, true}) {
      // Paths are gathered both without and with direct segments. Fewer than two paths gives
      // nothing to read one after another, so that case is not compared.
      auto paths = kept_reading_paths(index, c.text, o, include_direct);
      if (!paths || paths->size() < 2) continue;
      ++compared;
      auto expected = paths_one_at_a_time(*paths);
      auto read = lattice_from_dictionary_reading_paths(*paths, 0);
      ASSERT_EQ(expected.has_value(), read.has_value()) << c.text;
      if (!expected) {
        EXPECT_EQ(expected.error(), read.error()) << c.text;
        continue;
      }
      // Both sides must agree on whether any lattice results, and then on node count and the exact
      // arc list.
      ASSERT_EQ(expected->has_value(), read->has_value()) << c.text;
      if (!*expected) continue;
      EXPECT_EQ((*expected)->node_count(), (*read)->node_count()) << c.text << " direct " << include_direct;
      EXPECT_EQ((*expected)->arcs(), (*read)->arcs()) << c.text << " direct " << include_direct;
    }
  }
}

TEST(JaFrontRecording, PathsOneAtATimeFromWhereTheyLeaveTheLastOne) {
  const auto index = test_support::unidic_bundle_index("ja-unidic");
  ASSERT_TRUE(index.has_value());
  std::vector<RecordedCase> cases = test_support::read_recording(test_support::recording_path("ja-unidic"));
  // Long texts, whose paths share all but their last segments.
  for (const std::string& sentence : {std::string("今日は東京で友達と映画を見に行きました。"), kSentences.back()}) {
    std::string text;
    while (text::count_scalars(text) < 1200) text += sentence;
    cases.push_back(RecordedCase{text, 0, 0, {}});
  }
  int compared = 0;
  expect_paths_one_at_a_time(*index, cases, compared);
  const UnidicReadingIndex small = small_index();
  expect_paths_one_at_a_time(small, small_cases(), compared);
  // `compared` counts each case and direct setting with at least two paths, over both indexes.
  EXPECT_GT(compared, 3000);
}

TEST(JaFrontRecording, DISABLED_Write) {
  const auto index = test_support::unidic_bundle_index("ja-unidic");
  const auto sample = test_support::unidic_bundle_index("ja-unidic-sample");
  ASSERT_TRUE(index.has_value() && sample.has_value());
  // The seeds and scales are fixed, so rewriting with unchanged fronts reproduces the same texts;
  // the whole dictionary gets about twice the base count, the sample a quarter.
  write("ja-unidic", *index, dictionary_cases(*index, 2.0, 31));
  write("ja-unidic-sample", *sample, dictionary_cases(*sample, 0.25, 32));
  write("ja-small", small_index(), small_cases());
}

}  // namespace
}  // namespace orvel::ja
