/*
 * Tests the loading of the zh indexed payload. Payloads are built with zh_indexed_payload_bytes,
 * then written over at fixed header offsets or in their reading records, and
 * CedictReadingIndex::from_indexed_owned_bytes must either load them or refuse them with an exact
 * message. The header the tests touch is 40 bytes: version at 8, pinyin view at 12, entry count at
 * 16, FST length at 24 and a further u64 at 32. The readings section follows the FST. Randomized
 * tests compare the indexed load's verdict with the map form's, and compare the checksum-computing
 * load with the plain load.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>

#include "zh/cedict_reading_index.hpp"
#include "zh/cedict_yaml_records.hpp"
#include "zh/indexed_zh_payload.hpp"
#include "zh/pinyin.hpp"
#include "zh/zh_indexed_payload_writer.hpp"
#include "zh_test_support.hpp"

namespace orvel::zh {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Throws rather than returning an error, so that a test can build a payload in one expression. A
// view_word of 1 gives "tone3" and 0 gives "no-tone", as LoadsWithTheHeaderView checks.
Bytes write(std::vector<ZhReadingIndexPayloadEntry> entries, std::uint32_t view_word = 1) {
  auto bytes = zh_indexed_payload_bytes(std::move(entries), view_word);
  if (!bytes) throw std::runtime_error(bytes.error().message());
  return std::move(*bytes);
}

// Gives "loaded" on success and the loader's message otherwise, so each test compares one string
// for either outcome.
std::string load_error(Bytes bytes) {
  auto index = CedictReadingIndex::from_indexed_owned_bytes(std::move(bytes));
  return index ? "loaded" : index.error().message();
}

// Writes little-endian over existing bytes with no bounds check: offset plus 4 (or 8 for put_u64)
// must lie within bytes.
void put_u32(Bytes& bytes, std::size_t offset, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}
void put_u64(Bytes& bytes, std::size_t offset, std::uint64_t value) {
  for (int i = 0; i < 8; ++i) bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// "中" has two readings, so the order of a reading list is seen on load.
const std::vector<ZhReadingIndexPayloadEntry> kEntries = {
    {"中国", {"zhong1guo2"}}, {"中", {"zhong1", "zhong4"}}, {"国", {"guo2"}}};

TEST(CedictIndexed, LoadsWithTheHeaderView) {
  auto tone3 = CedictReadingIndex::from_indexed_owned_bytes(write(kEntries, 1));
  ASSERT_TRUE(tone3) << tone3.error().message();
  EXPECT_EQ(tone3->pinyin_view(), "tone3");
  EXPECT_EQ(tone3->entry_count(), 3u);
  EXPECT_EQ((*tone3->try_readings("中"))->list(), (std::vector<std::string>{"zhong1", "zhong4"}));
  // "中國" is not among the entries, so the lookup succeeds but holds no readings.
  EXPECT_FALSE(tone3->try_readings("中國")->has_value());

  auto no_tone = CedictReadingIndex::from_indexed_owned_bytes(write({{"中", {"zhong"}}}, 0));
  ASSERT_TRUE(no_tone) << no_tone.error().message();
  EXPECT_EQ(no_tone->pinyin_view(), "no-tone");

  // Bytes after the readings section are ignored.
  Bytes trailing = write(kEntries);
  trailing.push_back(0xFF);
  EXPECT_EQ(load_error(std::move(trailing)), "loaded");
}

TEST(CedictIndexed, HeaderErrors) {
  const Bytes good = write(kEntries);
  Bytes japanese = good;
  // The message gives the eight magic bytes that were read, as decimal numbers.
  std::memcpy(japanese.data(), "ORVELI01", 8);
  EXPECT_EQ(load_error(japanese), "invalid zh indexed artifact magic [79, 82, 86, 69, 76, 73, 48, 49]");

  Bytes version = good;
  put_u32(version, 8, 2);
  EXPECT_EQ(load_error(version), "unsupported zh indexed artifact version 2");

  Bytes view = good;
  put_u32(view, 12, 2);
  EXPECT_EQ(load_error(view), "unsupported zh indexed artifact pinyin view 2");

  Bytes count = good;
  // 2,000,001 is one past the limit and is refused by the limit check. 2,000,000 passes that check
  // and fails only against the FST's 3 entries.
  put_u64(count, 16, 2'000'001);
  EXPECT_EQ(load_error(count), "zh artifact entry_count length/count 2000001 exceeds limit 2000000");
  put_u64(count, 16, 2'000'000);
  EXPECT_EQ(load_error(count), "zh indexed artifact header entry count 2000000 does not match FST entry count 3");

  Bytes fst_len = good;
  // This length added to the 40-byte header wraps past 2^64 to 0; the load must still report
  // truncation of the FST section.
  put_u64(fst_len, 24, ~std::uint64_t{0} - 39);
  EXPECT_EQ(load_error(fst_len), "truncated zh indexed artifact while reading fst_section");

  // 39 bytes is one short of the header.
  EXPECT_EQ(load_error(Bytes(good.begin(), good.begin() + 39)), "truncated zh indexed artifact while reading header");
  // A whole header with the entry count, the FST length and the u64 at 32 all zero: nothing is
  // truncated, but the empty FST does not parse.
  Bytes empty_sections(good.begin(), good.begin() + 40);
  put_u64(empty_sections, 16, 0);
  put_u64(empty_sections, 24, 0);
  put_u64(empty_sections, 32, 0);
  EXPECT_EQ(load_error(empty_sections), "invalid zh indexed artifact FST: FST error");
}

// Every proper prefix, the empty one included, must be refused with the TruncatedIndexed kind and
// no other kind.
TEST(CedictIndexed, EveryTruncationIsRefused) {
  const Bytes good = write(kEntries);
  for (std::size_t len = 0; len < good.size(); ++len) {
    auto index = CedictReadingIndex::from_indexed_owned_bytes(Bytes(good.begin(), good.begin() + len));
    ASSERT_FALSE(index) << len;
    EXPECT_EQ(index.error().kind, ZhArtifactPayloadError::Kind::TruncatedIndexed) << len;
  }
}

TEST(CedictIndexed, EntryErrorsInBothViews) {
  struct Case {
    std::vector<ZhReadingIndexPayloadEntry> entries;
    std::uint32_t view;
    std::string message;
  };
  // View 1 expects a lowercased reading that keeps its tone digit; view 0 expects the digit
  // stripped, so "ni3" is non-normalized there.
  const std::vector<Case> cases = {
      {{{"你", {"Ni3"}}}, 1, "zh artifact payload surface \"你\" has non-normalized reading \"Ni3\"; expected \"ni3\""},
      {{{"你", {"ni3"}}}, 0, "zh artifact payload surface \"你\" has non-normalized reading \"ni3\"; expected \"ni\""},
      {{{"你", {"ni", ""}}}, 0, "zh artifact payload surface \"你\" has an empty reading at index 1"},
      {{{"你", {"ni3", "ni3"}}}, 1, "zh artifact payload surface \"你\" has duplicate reading \"ni3\""},
      // The normal-form test comes between the empty and the duplicate test.
      {{{"你", {"ni3", "Ni3", "ni3"}}}, 1,
       "zh artifact payload surface \"你\" has non-normalized reading \"Ni3\"; expected \"ni3\""},
      {{{"你", {}}}, 1, "zh artifact payload surface \"你\" has no readings"},
      {{{"", {"a"}}, {"你", {"ni3"}}}, 1, "zh artifact payload entry 0 has an empty surface"},
      {{{std::string(16385, 'a'), {"a"}}}, 1, "zh artifact surface_bytes length/count 16385 exceeds limit 16384"},
      {{{"\xff", {"a"}}}, 1, "invalid UTF-8 in zh indexed artifact surface: invalid utf-8 sequence of 1 bytes from index 0"},
      {{{"a", {"a\xe4\xb8"}}}, 1, "invalid UTF-8 in zh indexed artifact reading: incomplete utf-8 byte sequence from index 1"},
  };
  for (const Case& c : cases) EXPECT_EQ(load_error(write(c.entries, c.view)), c.message);
}

TEST(CedictIndexed, ReadingsRecordBounds) {
  Bytes bytes = write({{"a", {"a"}}});
  // Only the two low bytes of the FST length at offset 24 are read, so this assumes an FST shorter
  // than 65,536 bytes.
  const std::size_t fst_len = bytes[24] | (bytes[25] << 8);
  // The reading record starts right after the FST, with a u32 reading count at record and a u32
  // reading length at record + 4. A length of 2 for the one-byte reading "a" runs past the
  // payload's end.
  const std::size_t record = 40 + fst_len;
  // reading_count 257, then a reading length past the limit, then past the end.
  Bytes count = bytes;
  put_u32(count, record, 257);
  EXPECT_EQ(load_error(count), "zh artifact reading_count length/count 257 exceeds limit 256");
  Bytes length = bytes;
  put_u32(length, record + 4, 16385);
  EXPECT_EQ(load_error(length), "zh artifact reading_bytes length/count 16385 exceeds limit 16384");
  Bytes past_end = bytes;
  put_u32(past_end, record + 4, 2);
  EXPECT_EQ(load_error(past_end), "truncated zh indexed artifact while reading reading");
}

// The indexed load judges the normal form of a reading as the map form does
// (which builds the normal form of every reading), in both views, for
// readings mixing letters, tone digits, "u:", whitespace and non-ASCII.
TEST(CedictIndexed, NormalFormVerdictsMatchTheMapForm) {
  const std::string pieces[] = {"a", "n", "u", ":", "A", "U", "1", "3", "5", "6", "0", " ", "\t", "-", "v", "\xC3\xBC"};
  // One payload per view and reading length; the reading, its last bytes,
  // is written over for each case.
  std::map<std::pair<bool, std::size_t>, Bytes> templates;
  std::mt19937 rng(4102);
  for (int round = 0; round < 4000; ++round) {
    std::string reading;
    for (std::size_t i = 0, n = 1 + rng() % 6; i < n; ++i) reading += pieces[rng() % std::size(pieces)];
    for (const bool tone3 : {true, false}) {
      // Templates are keyed by view and reading byte length. The reading is the payload's last
      // bytes, so a new reading of the same length is copied over the placeholder 'a's without
      // writing the payload again.
      Bytes& bytes = templates[{tone3, reading.size()}];
      if (bytes.empty()) bytes = write({{"你", {std::string(reading.size(), 'a')}}}, tone3 ? 1 : 0);
      std::memcpy(bytes.data() + bytes.size() - reading.size(), reading.data(), reading.size());
      auto map = CedictReadingIndex::from_artifact_payload(
          testing::payload_of({{"你", {reading}}}, tone3 ? "tone3" : "no-tone"));
      // The map form's verdict, "loaded" or its message, is the expected result of the indexed
      // load.
      ASSERT_EQ(load_error(bytes), map ? "loaded" : map.error().message())
          << "reading \"" << reading << "\" tone3 " << tone3;
    }
  }
}

// The load that computes the checksum in its pass over the entries fails
// exactly where and as the plain load fails, and where it succeeds its
// checksum is the one a walk of the loaded index gives.
TEST(CedictIndexed, ChecksumAtLoadFailsAndSucceedsWithThePlainLoad) {
  std::vector<std::string> long_list;
  for (int i = 0; i < 6; ++i) long_list.push_back("chang" + std::to_string(i + 1) + std::string(60, 'g'));
  std::vector<ZhReadingIndexPayloadEntry> tone3_entries = kEntries;
  tone3_entries.push_back({"长", long_list});
  tone3_entries.push_back({"長", long_list});
  tone3_entries.push_back({"中國", {"zhong1guo2"}});
  for (const std::uint32_t view : {0u, 1u}) {
    std::vector<ZhReadingIndexPayloadEntry> entries = tone3_entries;
    if (view == 0) {
      // Without their digits, readings that differed only in tone are one.
      for (auto& entry : entries) {
        std::vector<std::string> kept;
        for (const auto& reading : entry.readings) {
          std::string plain = strip_no_tone_digits(reading);
          // First occurrences are kept in order, so a list like zhong1, zhong4 becomes the single
          // reading zhong.
          if (std::find(kept.begin(), kept.end(), plain) == kept.end()) kept.push_back(std::move(plain));
        }
        entry.readings = std::move(kept);
      }
    }
    const Bytes clean = write(entries, view);
    std::mt19937_64 rng(4105 + view);
    int loaded = 0;
    for (int round = 0; round < 1500; ++round) {
      Bytes bytes = clean;
      // From none to three bytes changed, or a length-like value written over four.
      for (std::size_t i = 0, n = round == 0 ? 0 : rng() % 4; i < n; ++i) {
        bytes[rng() % bytes.size()] ^= static_cast<std::uint8_t>(1u << (rng() % 8));
      }
      // rng() % (size - 3) keeps all four written bytes inside the payload. Values below 300 land
      // on both sides of the 256 reading-count limit.
      if (round % 5 == 4) put_u32(bytes, rng() % (bytes.size() - 3), static_cast<std::uint32_t>(rng() % 300));
      auto plain = CedictReadingIndex::from_indexed_owned_bytes(bytes);
      for (const char* algorithm : {"sha256-canonical-v1", "fnv1a64-canonical-v1"}) {
        auto with = CedictReadingIndex::from_indexed_owned_bytes_with_checksum(bytes, algorithm);
        // For both algorithms, success must match the plain load. A failure must have the same
        // debug form, and a success the checksum computed from the loaded index.
        ASSERT_EQ(with.has_value(), plain.has_value()) << "round " << round;
        if (!plain) {
          ASSERT_EQ(with.error().debug(), plain.error().debug()) << "round " << round;
          continue;
        }
        ASSERT_EQ(with->checksum, plain->artifact_payload_checksum_for_algorithm(algorithm))
            << "round " << round << " " << algorithm;
        ASSERT_EQ(with->index.pinyin_view(), plain->pinyin_view());
      }
      loaded += plain.has_value();
    }
    // More than one load must succeed, so the checksum comparisons are not made only on the
    // unchanged round 0.
    EXPECT_GT(loaded, 1) << "view " << view;
  }
}

TEST(CedictIndexed, PayloadFileRead) {
  // The process id in the folder name keeps test runs that happen at the same time apart.
  const auto dir = std::filesystem::temp_directory_path() / ("orvel_zh_indexed_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const Bytes bytes = write(kEntries);
  {
    std::ofstream out(dir / "p.bin", std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  auto read = read_payload_file_bounded(dir / "p.bin");
  ASSERT_TRUE(read) << read.error().message();
  EXPECT_EQ(*read, bytes);
  // A directory path is refused as not a regular file.
  auto directory = read_payload_file_bounded(dir);
  ASSERT_FALSE(directory);
  EXPECT_EQ(directory.error().message(), "failed to read zh artifact payload: artifact payload path is not a regular file");
  std::filesystem::remove_all(dir);

  // The u64 at offset 16 needs bytes up to 24, beyond the 20-byte span, so truncation is reported
  // under the given field name. Over the whole payload the same read gives the entry count 3.
  auto header = read_u64_le_bytes(std::span<const std::uint8_t>(bytes.data(), 20), 16, "entry_count");
  ASSERT_FALSE(header);
  EXPECT_EQ(header.error().message(), "truncated zh indexed artifact while reading entry_count");
  EXPECT_EQ(*read_u64_le_bytes(bytes, 16, "entry_count"), 3u);
}

}  // namespace
}  // namespace orvel::zh
