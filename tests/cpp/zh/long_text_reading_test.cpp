// The lattice and the reading set of long texts against the plain way of
// making them: every path of the full search spelt out, and the lot
// minimised. Long texts are read by a search that keeps only a window of
// its paths and spells the common head of the readings once; the outcomes
// must be the same lattices, arc for arc, and the same errors.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "../support/bundle_index.hpp"
#include "text/utf8.hpp"
#include "core/compact_lattice.hpp"
#include "zh/pinyin.hpp"
#include "zh/pinyin_reading_paths.hpp"
#include "zh/indexed_zh_payload.hpp"
#include "zh/zh_query.hpp"
#include "zh_test_support.hpp"

namespace orvel::zh {
namespace {

// --- The plain fronts ---------------------------------------------------

std::optional<Lattice> plain_lattice_of(const PinyinPathSearch& search) {
  if (search.empty()) return std::nullopt;
  std::vector<SymbolPath> paths;
  for (std::size_t k = 0; k < search.size(); ++k) paths.push_back(search.symbols(k));
  return Lattice::from_symbol_paths_compact(paths);
}

ReadingLattice plain_reading_set_of(const PinyinPathSearch& search) {
  CompactPathBuilder builder;
  bool any_empty = false;
  bool any_symbols = false;
  for (std::size_t k = 0; k < search.size(); ++k) {
    const SymbolPath symbols = search.symbols(k);
    if (symbols.empty()) {
      any_empty = true;
      continue;
    }
    any_symbols = true;
    builder.insert(symbols);
  }
  if (!any_symbols) return ReadingLattice{*Lattice::from_edges(1, 0, 0, {}), false};
  return ReadingLattice{std::move(builder).into_lattice(), any_empty};
}

// zh_or_direct_lattice (readings false) or zh_or_direct_pinyin_lattice
// (readings true) through the full search.
std::expected<ReadingLattice, CnLatticeError> plain_front(std::string_view text, const CedictReadingIndex& index,
                                                          const DictionaryOptions& options, bool readings) {
  if (auto valid = validate_pinyin_options(options); !valid) return std::unexpected(valid.error());
  if (can_build_direct_pinyin_input(text)) {
    return ReadingLattice{Lattice::from_paths(normalize_direct_pinyin_input(text)), false};
  }
  for (const bool hybrid : {false, true}) {
    auto search = PinyinPathSearch::run(index, text, options, hybrid);
    if (!search) return std::unexpected(CnLatticeError::dictionary(search.error()));
    if (search->empty()) continue;
    if (readings) return plain_reading_set_of(*search);
    return ReadingLattice{*plain_lattice_of(*search), false};
  }
  return std::unexpected(CnLatticeError::unsupported_direct_pinyin(std::string(text)));
}

std::string outcome(const std::expected<ReadingLattice, CnLatticeError>& read) {
  if (!read) return "error: " + read.error().message();
  const Lattice& l = read->lattice;
  std::string out = "nodes " + std::to_string(l.node_count()) + " start " + std::to_string(l.start()) + " end " +
                    std::to_string(l.end()) + (read->also_empty ? " also empty" : "") + " arcs";
  for (const Arc& a : l.arcs()) {
    out += " " + std::to_string(a.src) + ">" + std::to_string(a.dst) + ":" + std::to_string(a.symbol);
  }
  return out;
}

void expect_plain_outcomes(const CedictReadingIndex& index, const std::string& text, const DictionaryOptions& o) {
  auto lattice = zh_or_direct_lattice(text, index, o);
  const std::expected<ReadingLattice, CnLatticeError> as_set =
      lattice ? std::expected<ReadingLattice, CnLatticeError>(ReadingLattice{std::move(*lattice), false})
              : std::unexpected(lattice.error());
  EXPECT_EQ(outcome(as_set), outcome(plain_front(text, index, o, false)))
      << "lattice of [" << text << "], max_paths " << o.max_paths;
  EXPECT_EQ(outcome(zh_or_direct_pinyin_lattice(text, index, o)), outcome(plain_front(text, index, o, true)))
      << "reading set of [" << text << "], max_paths " << o.max_paths;
}

// --- Texts ----------------------------------------------------------------

const std::vector<std::string> kSentences = {
    "我每天早上都坐地铁去公司上班。", "周末我们一家人去公园散步，天气很好。", "春节是中国最重要的传统节日",
    "人工智能的发展速度越来越快", "银行长长长行行", "请把窗户关上外面太冷了", "我明年去北京上大学"};
const std::vector<std::string> kInserts = {"ni3 hao3", "Bei Jing", "lu:4", "  ", "，", "。", "😀", "ma", "长", "行"};

// Sentences one after another up to `length` characters, with typed pinyin,
// punctuation, spaces, characters of no reading and characters of several
// readings put in between now and then.
std::string long_text(std::mt19937& rng, std::size_t length, bool inserts) {
  std::string text;
  std::size_t chars = 0;
  while (chars < length) {
    const std::string& s = kSentences[rng() % kSentences.size()];
    text += s;
    chars += text::count_scalars(s);
    if (inserts && rng() % 3 == 0) {
      const std::string& extra = kInserts[rng() % kInserts.size()];
      text += extra;
      chars += text::count_scalars(extra);
    }
  }
  return text;
}

// Phrases of the index itself (2 to 4 hanzi) one after another up to
// `length` characters, with now and then a phrase's first reading typed as
// someone might: syllables apart or not, tone digits dropped, a letter
// changed.
std::string phrase_text(std::mt19937& rng, const CedictReadingIndex& index, const std::vector<std::string>& phrases,
                        std::size_t length) {
  std::string text;
  std::size_t chars = 0;
  while (chars < length) {
    const std::string& phrase = phrases[rng() % phrases.size()];
    std::string piece = phrase;
    if (rng() % 8 == 0) {
      auto found = index.try_readings(phrase);
      piece.clear();
      if (found && *found) {
        const bool spaced = rng() % 2 == 0, digits = rng() % 2 == 0;
        for (const char c : (**found)[0]) {
          if (c >= '1' && c <= '5') {
            if (digits) piece += c;
            if (spaced) piece += ' ';
          } else {
            piece += c;
          }
        }
        if (!piece.empty() && rng() % 3 == 0) piece[rng() % piece.size()] = "aeiouxz"[rng() % 7];
      }
    }
    text += piece;
    chars += text::count_scalars(piece);
  }
  return text;
}

std::vector<std::string> hanzi_phrases(const CedictReadingIndex& index) {
  std::vector<std::string> phrases;
  const auto visited = index.indexed()->fst().for_each([&](std::string_view key, std::uint64_t) {
    const std::u32string chars = text::decode_utf8(key);
    if (chars.size() < 2 || chars.size() > 4) return;
    for (const char32_t c : chars) {
      if (c < 0x4E00 || c > 0x9FFF) return;
    }
    phrases.emplace_back(key);
  });
  EXPECT_TRUE(visited.has_value());
  return phrases;
}

std::vector<DictionaryOptions> option_cases() {
  std::vector<DictionaryOptions> out(7);
  out[1].max_paths = 4;
  out[2].max_paths = 64;
  out[2].longest_only = true;
  out[3].max_readings_per_segment = 1;
  out[4].max_span_chars = 2;
  out[4].max_paths = 16;
  out[5].max_paths = 1;
  out[6].max_paths = 200;
  out[6].max_readings_per_segment = 2;
  return out;
}

void compare_long_texts(const CedictReadingIndex& index, std::uint32_t seed) {
  std::mt19937 rng(seed);
  const std::vector<DictionaryOptions> options = option_cases();
  for (int round = 0; round < 40; ++round) {
    // The largest texts under the default options only now and then: the
    // plain front spells a thousand paths of them.
    const std::size_t lengths[] = {20, 60, 150, 400, 900};
    const DictionaryOptions& o = options[rng() % options.size()];
    std::size_t length = lengths[rng() % 5];
    if (o.max_paths > 64 && length > 150 && round % 4 != 0) length = 150;
    std::string text = long_text(rng, length, round % 2 == 0);
    // A character of several readings before a long stretch of one reading:
    // the first position is the only one with a choice.
    if (round % 7 == 3) text = "长" + text;
    expect_plain_outcomes(index, text, o);
  }
  const std::vector<std::string> phrases = hanzi_phrases(index);
  ASSERT_FALSE(phrases.empty());
  for (int round = 0; round < 30; ++round) {
    const DictionaryOptions& o = options[rng() % options.size()];
    const std::size_t length = o.max_paths > 64 ? 40 + rng() % 80 : 40 + rng() % 600;
    expect_plain_outcomes(index, phrase_text(rng, index, phrases, length), o);
  }
}

TEST(LongTextReading, WholeCedictTone3) {
  const auto index = test_support::zh_bundle_index("zh-cedict-tone3");
  ASSERT_TRUE(index.has_value());
  compare_long_texts(*index, 331);
}

TEST(LongTextReading, WholeCedictNoTone) {
  const auto index = test_support::zh_bundle_index("zh-cedict-no-tone");
  ASSERT_TRUE(index.has_value());
  compare_long_texts(*index, 332);
}

// Texts shaped to take the search's less common turns, on a small index:
// a choice at the very start of a long text of one reading (the readings of
// the start then go through positions the search has let go), choices at
// both ends, typed pinyin inside the text, at its end or reading as
// nothing ("u:" after a letter and ":" lead a reading with a colon), and a
// whole text of one reading.
TEST(LongTextReading, ShapedTexts) {
  const CedictReadingIndex index =
      *CedictReadingIndex::from_artifact_payload_path(testing::data_path("cedict/small-tone3.yaml"));
  std::string beijing;
  for (int k = 0; k < 80; ++k) beijing += "北京";
  const std::vector<std::string> texts = {
      "长" + beijing,
      "长" + beijing + "长",
      beijing + "长行长行",
      "长行" + beijing + " ",
      beijing + "bei jing",
      beijing + "   ",
      "   " + beijing,
      beijing + "  " + beijing,
      beijing + "ni3 hao3" + beijing,
      beijing + "nu:3" + beijing + "lu:4",
      beijing,
      "长长长长长长长长长长长长长" + beijing + "长长长长长长长长长长长长长",
      beijing + "。" + beijing,
      beijing + "😀",
  };
  for (const std::string& text : texts) {
    for (const DictionaryOptions& o : option_cases()) expect_plain_outcomes(index, text, o);
    expect_plain_outcomes(testing::indexed_copy(index), text, DictionaryOptions{});
  }
}

}  // namespace
}  // namespace orvel::zh
