// The Japanese best-span searches through the whole UniDic against a plain
// search that reads every span alone (unidic_or_direct_romaji_lattice of its
// slice) and scores the spans one by one in span order: same best span, same
// score, same error. The texts are those of the whole-UniDic front recording
// (tests/data/fronts/ja-unidic.txt); the queries are slices of the text,
// kana words and typed romaji of a slice with one edit.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "../support/bundle_index.hpp"
#include "../support/front_recording.hpp"
#include "core/lattice_distance.hpp"
#include "core/lattice_similarity.hpp"
#include "ja/query.hpp"
#include "ja/reading_front.hpp"
#include "ja/unidic_reading_index.hpp"
#include "metrics/lattice_metrics.hpp"
#include "metrics/partial_dictionary.hpp"
#include "metrics/score_cutoff.hpp"
#include "reference/romaji_string_list.hpp"
#include "text/utf8.hpp"

namespace orvel {
namespace {

const ja::UnidicReadingIndex* whole_unidic() {
  static const std::optional<ja::UnidicReadingIndex> index = test_support::unidic_bundle_index("ja-unidic");
  return index ? &*index : nullptr;
}

// A search's outcome: the error's message, or the best span (none when no
// span scores).
template <class Alignment>
using Outcome = std::variant<std::string, std::optional<Alignment>>;

template <class Alignment>
std::string describe(const Outcome<Alignment>& outcome) {
  if (const auto* error = std::get_if<0>(&outcome)) return "error: " + *error;
  const auto& best = std::get<1>(outcome);
  if (!best) return "none";
  return "score " + std::to_string(best->score) + " span " + std::to_string(best->text_start) + ".." +
         std::to_string(best->text_end);
}

// The spans of the search in span order (start ascending, then end
// ascending); the one empty span for an empty query, text or width.
std::vector<std::pair<std::uint64_t, std::uint64_t>> spans_in_order(std::size_t chars, std::uint64_t width,
                                                                    bool query_empty) {
  if (query_empty || width == 0 || chars == 0) return {{0, 0}};
  std::vector<std::pair<std::uint64_t, std::uint64_t>> spans;
  for (std::uint64_t s = 0; s < chars; ++s) {
    for (std::uint64_t e = s + 1; e <= chars && e - s <= width; ++e) spans.emplace_back(s, e);
  }
  return spans;
}

template <class Score>
bool replaces(Score score, std::uint64_t start, std::uint64_t end, const SpanAlignment<Score>& best, bool higher) {
  if (score != best.score) return higher ? score > best.score : score < best.score;
  const std::uint64_t length = end - start;
  const std::uint64_t best_length = best.text_end - best.text_start;
  return length < best_length || (length == best_length && start < best.text_start);
}

// One query against one text with one set of options, both searches and
// their plain counterparts.
class Case {
 public:
  Case(const ja::UnidicReadingIndex& index, std::string query, std::string text, DictionaryOptions options,
       std::uint64_t max_span_chars = 0)
      : index_(index),
        query_(std::move(query)),
        text_(std::move(text)),
        options_(options),
        max_span_chars_(max_span_chars) {}

  // False when the query itself cannot be read (such a call fails before
  // any span is read).
  bool read_query() {
    auto readings = ja::unidic_or_direct_romaji_lattice(query_, index_, options_);
    if (!readings) return false;
    query_readings_.emplace(std::move(*readings));
    width_ = effective_partial_span_limit(query_, max_span_chars_, *query_readings_);
    return true;
  }

  Outcome<RatioAlignment> ratio(ScoreCutoff cutoff) const {
    auto found = front_partial_ratio_alignment<ja::ReadingFront>(query_, text_, width_, cutoff, index_, options_,
                                                                 *query_readings_);
    if (!found) return found.error().message();
    return *found;
  }

  Outcome<DistanceAlignment> distance(DistanceCutoff cutoff) const {
    auto found = front_partial_distance_alignment<ja::ReadingFront>(query_, text_, width_, cutoff, index_, options_,
                                                                    *query_readings_,
                                                                    reading_set_lattice(*query_readings_));
    if (!found) return found.error().message();
    return *found;
  }

  // Every span read alone and scored in span order. A cutoff out of range
  // fails the first span scored.
  Outcome<RatioAlignment> plain_ratio(ScoreCutoff cutoff) {
    std::optional<RatioAlignment> best;
    for (const auto& [start, end] : spans()) {
      const auto& readings = read_alone(start, end);
      if (!readings) {
        if (readings.error().kind == ja::JaLatticeError::Kind::UnsupportedCharacter) continue;
        return readings.error().message();
      }
      if (const auto checked = apply_similarity_cutoff(0.0, cutoff); !checked) return checked.error().message();
      double s = best_normalized_similarity(*query_readings_, *readings);
      if (cutoff && s < *cutoff) s = 0.0;
      if (s > 0.0 && (!best || replaces(s, start, end, *best, true))) {
        best = RatioAlignment{s, 0, query_chars(), start, end};
      }
    }
    return best;
  }

  Outcome<DistanceAlignment> plain_distance(DistanceCutoff cutoff) {
    const Lattice& query_lattice = reading_set_lattice(*query_readings_);
    DistanceWorkspace workspace;
    std::optional<DistanceAlignment> best;
    for (const auto& [start, end] : spans()) {
      const auto& readings = read_alone(start, end);
      if (!readings) {
        if (readings.error().kind == ja::JaLatticeError::Kind::UnsupportedCharacter) continue;
        return readings.error().message();
      }
      if (best_normalized_similarity(*query_readings_, *readings) == 0.0) continue;
      const auto d = distance_with_cutoff_workspace(workspace, query_lattice, reading_set_lattice(*readings), cutoff);
      if (!d) return d.error().message();
      if (cutoff && *d > *cutoff) continue;
      if (!best || replaces(*d, start, end, *best, false)) best = DistanceAlignment{*d, 0, query_chars(), start, end};
    }
    return best;
  }

  std::string label() const {
    std::string label = "query \"" + query_ + "\" in \"" + text_ + "\" (span " + std::to_string(width_) +
                        ", max_paths " + std::to_string(options_.max_paths);
    if (options_.max_readings_per_segment) label += ", max_readings " + std::to_string(*options_.max_readings_per_segment);
    if (options_.longest_only) label += ", longest only";
    return label + ")";
  }

 private:
  std::uint64_t query_chars() const { return text::count_scalars(query_); }

  std::vector<std::pair<std::uint64_t, std::uint64_t>> spans() const {
    return spans_in_order(text::count_scalars(text_), width_, query_.empty());
  }

  const std::expected<ReadingLattice, ja::JaLatticeError>& read_alone(std::uint64_t start, std::uint64_t end) {
    auto at = alone_.find({start, end});
    if (at == alone_.end()) {
      const std::vector<std::size_t> boundaries = text::char_boundaries(text_);
      const std::string slice = text_.substr(boundaries[start], boundaries[end] - boundaries[start]);
      at = alone_.emplace(std::pair(start, end), ja::unidic_or_direct_romaji_lattice(slice, index_, options_)).first;
    }
    return at->second;
  }

  const ja::UnidicReadingIndex& index_;
  std::string query_;
  std::string text_;
  DictionaryOptions options_;
  std::uint64_t max_span_chars_;
  std::optional<ReadingLattice> query_readings_;
  std::uint64_t width_ = 0;
  std::map<std::pair<std::uint64_t, std::uint64_t>, std::expected<ReadingLattice, ja::JaLatticeError>> alone_;
};

// Both searches, with and without cutoffs, against their plain counterparts.
void expect_plain_outcomes(Case& c) {
  const ScoreCutoff ratio_cutoffs[] = {std::nullopt, 0.5, 0.9, 1.5};
  for (const ScoreCutoff cutoff : ratio_cutoffs) {
    const auto found = c.ratio(cutoff);
    const auto plain = c.plain_ratio(cutoff);
    EXPECT_EQ(found, plain) << c.label() << " cutoff " << cutoff.value_or(-1) << ": " << describe(found)
                            << ", plainly " << describe(plain);
  }
  const DistanceCutoff distance_cutoffs[] = {std::nullopt, 2};
  for (const DistanceCutoff cutoff : distance_cutoffs) {
    const auto found = c.distance(cutoff);
    const auto plain = c.plain_distance(cutoff);
    EXPECT_EQ(found, plain) << c.label() << " cutoff " << (cutoff ? std::to_string(*cutoff) : "none") << ": "
                            << describe(found) << ", plainly " << describe(plain);
  }
}

std::string chars_of(const std::string& text, std::size_t start, std::size_t count) {
  const std::vector<std::size_t> b = text::char_boundaries(text);
  const std::size_t end = std::min(start + count, b.size() - 1);
  return text.substr(b[start], b[end] - b[start]);
}

TEST(JapaneseSpanSearch, SpelledOutCasesAgreeWithEverySpanReadAlone) {
  const ja::UnidicReadingIndex* index = whole_unidic();
  if (index == nullptr) GTEST_SKIP() << "bundles/ja-unidic is not in this checkout";
  DictionaryOptions few_paths;
  few_paths.max_paths = 3;
  const struct {
    std::string query;
    std::string text;
    DictionaryOptions options;
  } cases[] = {
      {"ほんや", "駅前の本屋で新しい料理の本を買いました。", {}},
      {"kouen", "週末は家族と一緒に近くの公園へ散歩に行きますが、雨の日は家で映画を見ます。", {}},
      {"kaigim", "来月の会議の資料を金曜日までに準備して、課長に送ってください。", {}},
      {"東京", "東京駅から新幹線で大阪へ向かう", {}},
      {"とうきょう", "東京駅から新幹線で大阪へ向かう", few_paths},
      {"konnichiha", "konnichiwa日日日日日日日日日日", {}},
      {"がっこう", "学校😀へ行っちゃった", {}},
      {"shinbun", "彼女は毎朝コーヒーを飲みながら新聞を読んでいます", few_paths},
      {"", "雨が降る", {}},
      {"あめ", "", {}},
  };
  for (const auto& spelled : cases) {
    Case c(*index, spelled.query, spelled.text, spelled.options);
    ASSERT_TRUE(c.read_query()) << c.label();
    expect_plain_outcomes(c);
  }
}

std::string repeated(const std::string& text, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += text;
  return out;
}

// Kana of two romanisations each: a span of seventeen of them or more passes
// the romaji limits of one path, and its reading fails.
const std::string kDoublyRead = "しじちぢつづふを";

// Texts whose exact match comes early, leaving the later spans unable to
// become the best: those that cannot fail need not be read, but a later
// span that fails still ends the search with its error. Also ties between
// equal matches, and queries whose readings are much longer or shorter than
// most spans'.
TEST(JapaneseSpanSearch, SpansLeftUnreadKeepTheBestAndTheErrors) {
  const ja::UnidicReadingIndex* index = whole_unidic();
  if (index == nullptr) GTEST_SKIP() << "bundles/ja-unidic is not in this checkout";
  DictionaryOptions few_paths;
  few_paths.max_paths = 3;
  const std::string sentence = "今日は東京で友達と映画を見に行きました。";
  const struct {
    std::string query;
    std::string text;
    DictionaryOptions options;
    std::uint64_t max_span_chars;
  } cases[] = {
      {"とうきょう", repeated(sentence, 6), {}, 0},
      {"とうきょう", repeated(sentence, 3), few_paths, 0},
      {"えいが", repeated(sentence, 4), {}, 12},
      {"し", "し東京で" + repeated(kDoublyRead, 3), {}, 30},
      {"し", "しあいうえお" + repeated(kDoublyRead, 3) + "東京", {}, 20},
      {"とうきょう", "東京で" + repeated(kDoublyRead, 3), {}, 24},
      {"とうきょう", "東京で" + repeated(kDoublyRead, 3), {}, 10},
      {"ふ", repeated("ふふ" + kDoublyRead, 2), {}, 18},
      {"とうきょう", "東京とトウキョウととうきょう", {}, 0},
      {"kyou", "今日も京都も今日", {}, 0},
      {"え", repeated(sentence, 2), {}, 0},
      {"きょうはとうきょうでともだちとえいがをみにいきました", repeated(sentence, 2), {}, 0},
      {"とうきょう", "東京abc東京", {}, 0},
      {"とうきょう", "トウキョウ" + repeated("ー", 20) + "っゃ", {}, 30},
  };
  for (const auto& spelled : cases) {
    Case c(*index, spelled.query, spelled.text, spelled.options, spelled.max_span_chars);
    ASSERT_TRUE(c.read_query()) << c.label();
    expect_plain_outcomes(c);
  }
}

// What reading_cannot_fail says of a span holds for that span read alone:
// its reading succeeds or meets an unsupported character; the lengths
// span_lengths gives hold the shortest and longest string read. Both are
// known for most spans (most readable spans) of ordinary sentences; the texts of doubly read kana have spans
// that fail on the limits, and lone small kana, long-vowel marks and
// fullwidth forms fail in other ways under some options.
TEST(JapaneseSpanSearch, SpansThatCannotFailDoNotFail) {
  const ja::UnidicReadingIndex* index = whole_unidic();
  if (index == nullptr) GTEST_SKIP() << "bundles/ja-unidic is not in this checkout";
  const struct {
    std::string text;
    bool some_fail;
    bool ordinary;
  } texts[] = {
      {"今日は東京で友達と映画を見に行きました。", false, true},
      {"週末は家族と一緒に近くの公園へ散歩に行きますが、雨の日は家で映画を見ます。", false, true},
      {repeated(kDoublyRead, 4), true, false},
      {"東京で" + repeated(kDoublyRead, 2) + "ふふふ", true, false},
      {"チョコレートーーーっっゃゅょ", false, false},
      {"学校😀へ行っちゃった　ＡＢＣ東京", false, false},
      {"konnichiwa日日日日", false, false},
  };
  const std::uint64_t width = 24;
  for (int set = -1; set < 4; ++set) {
    const DictionaryOptions options = set < 0 ? DictionaryOptions{} : test_support::option_set(set);
    for (const auto& [text, some_fail, ordinary] : texts) {
      ja::SpanRomajiReader reader(*index, text, options, width, ja::SpanLatticeForm::Built);
      const std::vector<std::size_t> b = text::char_boundaries(text);
      const std::size_t chars = b.size() - 1;
      std::size_t cannot_fail = 0;
      std::size_t with_lengths = 0;
      std::size_t readable = 0;
      std::size_t failed = 0;
      std::size_t spans = 0;
      for (std::size_t start = 0; start < chars; ++start) {
        for (std::size_t end = start + 1; end <= chars && end - start <= width; ++end) {
          ++spans;
          const auto alone = ja::unidic_or_direct_romaji_lattice(text.substr(b[start], b[end] - b[start]), *index, options);
          const bool fails = !alone && alone.error().kind != ja::JaLatticeError::Kind::UnsupportedCharacter;
          failed += fails ? 1 : 0;
          readable += alone ? 1 : 0;
          if (const std::optional<StringLengths> bounds = reader.span_lengths(start, end); bounds && alone) {
            ++with_lengths;
            const std::optional<StringLengths> lengths = string_lengths(alone->lattice);
            ASSERT_TRUE(lengths.has_value());
            EXPECT_TRUE(bounds->shortest <= lengths->shortest && lengths->longest <= bounds->longest &&
                        !alone->contains_empty())
                << "\"" << text << "\" chars " << start << ".." << end << " option set " << set << ": "
                << bounds->shortest << ".." << bounds->longest << " for " << lengths->shortest << ".."
                << lengths->longest;
          }
          if (!reader.reading_cannot_fail(start, end)) continue;
          ++cannot_fail;
          EXPECT_FALSE(fails) << "\"" << text << "\" chars " << start << ".." << end << " option set " << set << ": "
                              << alone.error().message();
        }
      }
      if (some_fail) {
        EXPECT_GT(failed, 0u) << text << " option set " << set;
      }
      if (ordinary) {
        EXPECT_GT(cannot_fail * 2, spans) << text << " option set " << set;
        EXPECT_GT(with_lengths * 2, readable) << text << " option set " << set;
      }
    }
  }
}

// The distance search leaves unread the spans whose length gap to the query
// keeps them from beating the best or the cutoff, when their lattices
// cannot fail the cell check: long texts with the query present (early,
// late, tied) or absent, distance cutoffs from exact to loose, and path
// limits that keep one path or many.
TEST(JapaneseSpanSearch, DistanceSpansLeftUnreadKeepTheBest) {
  const ja::UnidicReadingIndex* index = whole_unidic();
  if (index == nullptr) GTEST_SKIP() << "bundles/ja-unidic is not in this checkout";
  DictionaryOptions one_path;
  one_path.max_paths = 1;
  DictionaryOptions many_paths;
  many_paths.max_paths = 16384;
  many_paths.max_readings_per_segment = 256;
  const std::string sentence = "今日は東京で友達と映画を見に行きました。";
  const std::string late = repeated("友達と映画を見に行きました。", 4) + "東京";
  const struct {
    std::string query;
    std::string text;
  } texts[] = {
      {"とうきょう", repeated(sentence, 5)},
      {"とうきょう", late},
      {"さくらんぼ", repeated(sentence, 3)},
      {"ともだち", repeated(sentence, 3)},
      {"eiga", repeated(sentence, 3)},
      {"mini", repeated(sentence, 2)},
      {"きょうはとうきょうで", repeated(sentence, 2) + "今日は東京で"},
      {"とうきょう", "とうきょうトウキョウ東京" + repeated(kDoublyRead, 2) + "東京"},
  };
  const DictionaryOptions option_sets[] = {{}, one_path, many_paths};
  const DistanceCutoff cutoffs[] = {std::nullopt, 0, 1, 3};
  for (const auto& [query, text] : texts) {
    for (const DictionaryOptions& options : option_sets) {
      Case c(*index, query, text, options);
      ASSERT_TRUE(c.read_query()) << c.label();
      for (const DistanceCutoff cutoff : cutoffs) {
        const auto found = c.distance(cutoff);
        const auto plain = c.plain_distance(cutoff);
        EXPECT_EQ(found, plain) << c.label() << " cutoff " << (cutoff ? std::to_string(*cutoff) : "none") << ": "
                                << describe(found) << ", plainly " << describe(plain);
      }
    }
  }
}

// The distance bounds of the span reader hold for every span read alone:
// most_reading_nodes is at least the node count of the span's exact lattice
// and of the lattice the reader gives (with the spans of one end read
// together, as the search reads them), and least_distance at most the
// span's lattice distance to the query. On ordinary sentences most spans
// are bounded well enough to pass the cell check without being read.
TEST(JapaneseSpanSearch, DistanceBoundsHoldForEverySpan) {
  const ja::UnidicReadingIndex* index = whole_unidic();
  if (index == nullptr) GTEST_SKIP() << "bundles/ja-unidic is not in this checkout";
  const struct {
    std::string text;
    bool ordinary;
  } texts[] = {
      {"今日は東京で友達と映画を見に行きました。", true},
      {"週末は家族と一緒に近くの公園へ散歩に行きますが、雨の日は家で映画を見ます。", true},
      {"東京で" + kDoublyRead + "ふふふ", false},
      {"チョコレートーーーっっゃゅょ", false},
      {"学校😀へ行っちゃった　ＡＢＣ東京", false},
      {"konnichiwa日日日日", false},
      {"きっと、ずっとヴァイオリンを弾いていたっけ", false},
  };
  const std::string queries[] = {"とうきょう", "ka", "きょうはとうきょうでともだちとえいがを"};
  const std::uint64_t width = 12;
  const int option_sets[] = {-1, 1, 3, 4, 5, 7, 12};
  DistanceWorkspace workspace;
  for (const int set : option_sets) {
    const DictionaryOptions options = set < 0 ? DictionaryOptions{} : test_support::option_set(set);
    for (const std::string& query : queries) {
      const auto query_readings = ja::unidic_or_direct_romaji_lattice(query, *index, options);
      ASSERT_TRUE(query_readings.has_value()) << query;
      const Lattice& query_lattice = reading_set_lattice(*query_readings);
      for (const auto& [text, ordinary] : texts) {
        ja::ReadingFront::SpanReader reader(*index, text, options, width, *query_readings, false);
        const TextSpanIter spans = text_spans(text, width, false);
        const std::size_t chars = text::count_scalars(text);
        std::size_t bounded = 0;
        std::size_t readable = 0;
        for (std::size_t end = 1; end <= chars; ++end) {
          for (std::size_t start = end; start-- > 0 && end - start <= width;) {
            const TextSpan span = spans.span(start, end);
            const std::uint64_t most = reader.most_reading_nodes(start, end);
            const std::uint64_t least = reader.least_distance(start, end);
            const auto read = reader(span);
            const auto alone = ja::unidic_or_direct_romaji_lattice(span.slice, *index, options);
            const auto built = ja::unidic_or_direct_romaji_lattice(span.slice, *index, options,
                                                                   ja::SpanLatticeForm::Built);
            const std::string where = "\"" + text + "\" chars " + std::to_string(start) + ".." +
                                      std::to_string(end) + " option set " + std::to_string(set) + " query " +
                                      query;
            if (!alone) continue;
            ASSERT_TRUE(read && read->has_value()) << where;
            ++readable;
            if (check_distance_cells(query_lattice.node_count(), most)) ++bounded;
            EXPECT_GE(most, alone->lattice.node_count()) << where;
            EXPECT_GE(most, built->lattice.node_count()) << where;
            EXPECT_GE(most, (**read).lattice.node_count()) << where;
            const auto d = distance_with_cutoff_workspace(workspace, query_lattice, alone->lattice, std::nullopt);
            if (d) {
              EXPECT_LE(least, *d) << where;
            }
          }
        }
        if (ordinary && set != 7 && query.size() <= 15) {
          EXPECT_GT(bounded * 2, readable) << text << " option set " << set << " query " << query;
        }
      }
    }
  }
}

TEST(JapaneseSpanSearch, RecordedSentencesAgreeWithEverySpanReadAlone) {
  const ja::UnidicReadingIndex* index = whole_unidic();
  if (index == nullptr) GTEST_SKIP() << "bundles/ja-unidic is not in this checkout";
  // Sentences of 10 to 40 characters and shorter words and names.
  std::vector<std::string> sentences;
  std::vector<std::string> words;
  {
    std::set<std::string> seen;
    for (const auto& recorded : test_support::read_recording(test_support::recording_path("ja-unidic"))) {
      const std::size_t chars = text::count_scalars(recorded.text);
      if (chars == 0 || chars > 40 || !seen.insert(recorded.text).second) continue;
      (chars >= 10 ? sentences : words).push_back(recorded.text);
    }
  }
  ASSERT_GE(sentences.size(), 30u);
  ASSERT_GE(words.size(), 20u);
  const std::vector<std::string> kana = {"とうきょう", "ほんや", "かいぎ", "しんぶん", "えき", "がっこう", "あめ"};
  const std::string letters = "aeiouknstmhrgzdbpy";
  std::mt19937 rng(31);
  std::shuffle(sentences.begin(), sentences.end(), rng);
  std::shuffle(words.begin(), words.end(), rng);
  std::vector<std::string> texts(sentences.begin(), sentences.begin() + 30);
  texts.insert(texts.end(), words.begin(), words.begin() + 20);
  for (const std::string& text : texts) {
    const std::size_t chars = text::count_scalars(text);
    const std::string slice = chars_of(text, rng() % chars, 1 + rng() % 3);
    std::vector<std::string> queries = {slice, kana[rng() % kana.size()]};
    // Typed romaji of a slice, with one letter replaced, dropped or added.
    if (auto romaji = ja::unidic_or_direct_romaji_paths(slice, *index, {}); romaji && !romaji->front().empty()) {
      std::string typed = (*romaji)[rng() % romaji->size()];
      const std::size_t at = rng() % typed.size();
      const char letter = letters[rng() % letters.size()];
      switch (rng() % 3) {
        case 0: typed[at] = letter; break;
        case 1: typed.erase(at, 1); break;
        default: typed.insert(typed.begin() + static_cast<std::ptrdiff_t>(at), letter); break;
      }
      queries.push_back(typed);
    }
    DictionaryOptions options;
    if (rng() % 4 == 0) options = test_support::option_set(static_cast<int>(rng() % 4));
    for (const std::string& query : queries) {
      if (query.empty()) continue;
      Case c(*index, query, text, options);
      if (!c.read_query()) continue;
      expect_plain_outcomes(c);
    }
  }
}

}  // namespace
}  // namespace orvel
