/*
 * Loading of an indexed UniDic artifact from owned bytes is checked here: a 40-byte header, then
 * an FST section mapping surfaces to offsets, then a readings section of records. Each record is a
 * u32 reading count followed, per reading, by a u32 length and the text bytes. IndexedFile
 * serializes editable header fields, keys and readings, so most cases change one field of a valid
 * file and compare the exact error message. Further tests cover lookups, keys sharing one record,
 * raw offset decoding, the payload and file size limits, a round trip through the writer, and
 * copies sharing one buffer.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "ja/unidic_indexed_payload.hpp"
#include "ja/unidic_payload_writer.hpp"
#include "ja/unidic_reading_index.hpp"
#include "unidic_test_support.hpp"

namespace orvel::ja {
namespace {

using unidic_test::Bytes;
using unidic_test::Entries;
using unidic_test::IndexedFile;
using unidic_test::readings_record;
using unidic_test::TempDir;

// kU64Max is used to push lengths and offsets past the point where adding them to a position wraps
// around.
constexpr std::uint64_t kU64Max = std::numeric_limits<std::uint64_t>::max();

// Success maps to "loaded", so a single string comparison covers both outcomes.
std::string load_error(const Bytes& bytes) {
  auto index = UnidicReadingIndex::from_indexed_owned_bytes(bytes);
  if (index) return "loaded";
  return index.error().message();
}

// This is a valid file with two entries, one of them with two readings; the failure cases start
// from it.
IndexedFile two_entries() { return IndexedFile::of({{"日本", {"ニホン", "ニッポン"}}, {"猫", {"ネコ"}}}); }

TEST(UnidicIndexedPayload, LoadsAndLooksUp) {
  IndexedFile file = two_entries();
  // Three bytes after the sections do not stop loading: trailing data is accepted.
  file.trailing = {1, 2, 3};
  auto index = UnidicReadingIndex::from_indexed_owned_bytes(file.bytes());
  ASSERT_TRUE(index) << index.error().message();
  EXPECT_TRUE(index->is_indexed());
  EXPECT_EQ(index->entry_count(), 2u);
  auto found = index->try_readings("日本");
  ASSERT_TRUE(found && *found);
  EXPECT_EQ((*found)->list(), (std::vector<std::string>{"ニホン", "ニッポン"}));
}

TEST(UnidicIndexedPayload, HeaderFailures) {
  // The lambda starts from the valid two-entry file, applies one change and serializes it, so each
  // case differs from a loadable file in one field only.
  auto with = [](auto change) {
    IndexedFile file = two_entries();
    change(file);
    return file.bytes();
  };
  Bytes header_only = with([](IndexedFile& f) {
    f.keys.clear();
    f.readings.clear();
    f.fst_len = 0;
  });
  // Keys, readings and fst_len are cleared, and the bytes are cut to their first 40, which leaves
  // just the header. Dropping one more byte gives the 39-byte case.
  header_only.resize(40);
  Bytes short_header = header_only;
  short_header.pop_back();
  struct Case {
    const char* name;
    Bytes bytes;
    std::string message;
  };
  // At entry count 3,000,000 the limit passes, so the header count is then compared with the FST's
  // count of 2. fst_len 2^64-40 plus the 40-byte header wraps to 0, and it is reported as a
  // truncation. A readings_len of one byte more than the records hold runs the sections one byte
  // past the buffer.
  const std::vector<Case> cases = {
      {"39 bytes", short_header, "truncated UniDic indexed artifact while reading header"},
      {"empty", {}, "truncated UniDic indexed artifact while reading header"},
      {"binary magic", with([](IndexedFile& f) { f.magic = {'O', 'R', 'V', 'E', 'L', 'U', '0', '1'}; }),
       "invalid UniDic indexed artifact magic [79, 82, 86, 69, 76, 85, 48, 49]"},
      {"Chinese magic", with([](IndexedFile& f) { f.magic = {'O', 'R', 'V', 'E', 'L', 'Z', '0', '1'}; }),
       "invalid UniDic indexed artifact magic [79, 82, 86, 69, 76, 90, 48, 49]"},
      {"version", with([](IndexedFile& f) { f.version = 0; }), "unsupported UniDic indexed artifact version 0"},
      {"reserved", with([](IndexedFile& f) { f.reserved = 1; }),
       "UniDic indexed artifact reserved header field is 1"},
      {"entry count", with([](IndexedFile& f) { f.entry_count = 3'000'001; }),
       "UniDic artifact entry_count length/count 3000001 exceeds limit 3000000"},
      {"entry count at limit", with([](IndexedFile& f) { f.entry_count = 3'000'000; }),
       "UniDic indexed artifact header entry count 3000000 does not match FST entry count 2"},
      {"fst_len 2^64-40", with([](IndexedFile& f) { f.fst_len = kU64Max - 39; }),
       "truncated UniDic indexed artifact while reading fst_section"},
      {"readings end overflows", with([](IndexedFile& f) { f.readings_len = kU64Max - 40; }),
       "truncated UniDic indexed artifact while reading readings_section"},
      {"sections past the buffer", with([](IndexedFile& f) { f.readings_len = f.readings.size() + 1; }),
       "truncated UniDic indexed artifact while reading indexed_payload"},
      {"40-byte header, empty sections", header_only, "invalid UniDic indexed artifact FST: FST error"},
      {"fst garbage", with([](IndexedFile& f) {
         // With the keys cleared and fst_len set to the readings size, the record bytes sit where
         // the FST is expected and are rejected as an FST.
         f.keys.clear();
         f.fst_len = f.readings.size();
         f.readings_len = 0;
       }),
       "invalid UniDic indexed artifact FST: FST error"},
      {"count one less", with([](IndexedFile& f) { f.entry_count = 1; }),
       "UniDic indexed artifact header entry count 1 does not match FST entry count 2"},
      {"count one more", with([](IndexedFile& f) { f.entry_count = 3; }),
       "UniDic indexed artifact header entry count 3 does not match FST entry count 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(load_error(c.bytes), c.message);
  }
}

TEST(UnidicIndexedPayload, EntryAndRecordFailures) {
  struct Case {
    const char* name;
    IndexedFile file;
    std::string message;
  };
  // The helper makes a file whose single key k points at a chosen offset in chosen record bytes,
  // so decoding can be aimed at any position.
  auto record_at = [](std::uint64_t value, Bytes readings) {
    IndexedFile f;
    f.keys = {{"k", value}};
    f.readings = std::move(readings);
    return f;
  };
  // At offset 11 no byte is left. At offset 8 only 3 of the 4 bytes of reading_count remain.
  const Bytes one = readings_record({"ア"});  // 4 + 4 + 3 = 11 bytes
  Bytes cut_len = readings_record({"ア", "イ"});
  // Two readings of three bytes each make 4 + 7 + 7 = 18 bytes. Cutting 5 leaves 13: the count,
  // the first reading, and 2 of the 4 bytes of the second length.
  cut_len.resize(cut_len.size() - 5);
  Bytes cut_text = readings_record({"ア"});
  cut_text.pop_back();
  Bytes too_many;
  // A count of 257 is one over the limit of 256, and a length of 16385 is one over 16384. Each
  // fails before any text is read.
  unidic_test::put_u32(too_many, 257);
  Bytes too_long;
  unidic_test::put_u32(too_long, 1);
  unidic_test::put_u32(too_long, 16385);
  // Surfaces are checked for UTF-8, for being empty and for length. Each record is checked for
  // having readings, for non-empty readings and for duplicates. The duplicate case puts a valid
  // entry first, so a later entry is still checked.
  const std::vector<Case> cases = {
      {"key not UTF-8", IndexedFile::of({{"\xe6\x97", {"x"}}}),
       "invalid UTF-8 in UniDic indexed artifact surface: incomplete utf-8 byte sequence from index 0"},
      {"key with a bad byte", IndexedFile::of({{"a\xc0\xafz", {"x"}}}),
       "invalid UTF-8 in UniDic indexed artifact surface: invalid utf-8 sequence of 1 bytes from index 1"},
      {"empty key", IndexedFile::of({{"", {"x"}}, {"a", {"x"}}}), "UniDic artifact payload entry 0 has an empty surface"},
      {"key too long", IndexedFile::of({{std::string(16385, 'k'), {"x"}}}),
       "UniDic artifact surface_bytes length/count 16385 exceeds limit 16384"},
      {"offset at the end", record_at(one.size(), one), "invalid UniDic indexed artifact readings offset 11"},
      {"offset overflows", record_at(kU64Max, one),
       "invalid UniDic indexed artifact readings offset 18446744073709551615"},
      {"3 bytes before the end", record_at(one.size() - 3, one),
       "truncated UniDic indexed artifact while reading reading_count"},
      {"count limit", record_at(0, too_many), "UniDic artifact reading_count length/count 257 exceeds limit 256"},
      {"length cut", record_at(0, cut_len), "truncated UniDic indexed artifact while reading reading_len"},
      {"length limit", record_at(0, too_long), "UniDic artifact reading_bytes length/count 16385 exceeds limit 16384"},
      {"text cut", record_at(0, cut_text), "truncated UniDic indexed artifact while reading reading"},
      {"reading not UTF-8", IndexedFile::of({{"k", {"ok", "\xed\xa0\x80"}}}),
       "invalid UTF-8 in UniDic indexed artifact reading: invalid utf-8 sequence of 1 bytes from index 0"},
      {"no readings", IndexedFile::of({{"猫", {}}}), "UniDic artifact payload surface \"猫\" has no readings"},
      {"empty reading", IndexedFile::of({{"猫", {"ネコ", "", "ネコ"}}}),
       "UniDic artifact payload surface \"猫\" has an empty reading at index 1"},
      {"duplicate reading", IndexedFile::of({{"a", {"x"}}, {"猫", {"ネコ", "ビョウ", "ネコ"}}}),
       "UniDic artifact payload surface \"猫\" has duplicate reading \"ネコ\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(load_error(c.file.bytes()), c.message);
  }
}

TEST(UnidicIndexedPayload, RecordBoundsAreThoseOfThePayload) {
  // The readings section claims 4 bytes; the record's texts lie beyond it.
  IndexedFile file = IndexedFile::of({{"猫", {"ネコ"}}});
  // The record here is 4 + 4 + 6 = 14 bytes, yet the section claims only 4. Loading and lookup
  // still read the whole record, because the bounds checked are those of the payload.
  file.readings_len = 4;
  auto index = UnidicReadingIndex::from_indexed_owned_bytes(file.bytes());
  ASSERT_TRUE(index) << index.error().message();
  auto found = index->try_readings("猫");
  ASSERT_TRUE(found && *found);
  EXPECT_EQ((*found)->list(), std::vector<std::string>{"ネコ"});
}

TEST(UnidicIndexedPayload, KeysMayShareARecord) {
  IndexedFile file;
  // Keys a and b both point at offset 0, and each resolves to the full list of that one record.
  file.keys = {{"a", 0}, {"b", 0}};
  file.readings = readings_record({"x", "y"});
  auto index = UnidicReadingIndex::from_indexed_owned_bytes(file.bytes());
  ASSERT_TRUE(index) << index.error().message();
  EXPECT_EQ((*index->try_readings("b"))->list(), (std::vector<std::string>{"x", "y"}));

  // Several keys on one large record, and one key on a bad record after
  // them. (What the keys repeat stays within the canonical-text bound: a
  // thousand keys on this record would not.)
  std::vector<std::string> readings;
  // There are 256 readings, the count limit, of 103 to 105 bytes each, and forty keys point at
  // this record.
  for (int i = 0; i < 256; ++i) readings.push_back(std::string(100, 'a') + std::to_string(i));
  IndexedFile shared;
  shared.readings = readings_record(readings);
  for (int i = 0; i < 40; ++i) shared.keys.emplace_back("k" + std::to_string(1000 + i), 0);
  auto loaded = UnidicReadingIndex::from_indexed_owned_bytes(shared.bytes());
  ASSERT_TRUE(loaded) << loaded.error().message();
  // artifact_payload gives each key its own entry. The last entry therefore carries the whole
  // shared list.
  EXPECT_EQ(loaded->artifact_payload().entries.back().readings, readings);
  // Key z points at the old end of the section, where the appended record repeats x. That one bad
  // record fails the whole load, even though every other key is valid.
  shared.keys.emplace_back("z", shared.readings.size());
  Bytes bad = readings_record({"x", "x"});
  shared.readings.insert(shared.readings.end(), bad.begin(), bad.end());
  EXPECT_EQ(load_error(shared.bytes()), "UniDic artifact payload surface \"z\" has duplicate reading \"x\"");
}

TEST(UnidicIndexedPayload, ReadingsAtDecodesAnyOffsetSafely) {
  auto index = UnidicReadingIndex::from_indexed_owned_bytes(two_entries().bytes());
  ASSERT_TRUE(index);
  const IndexedUnidicPayload& payload = *index->indexed();
  auto first = payload.readings_at(0);
  ASSERT_TRUE(first);
  EXPECT_FALSE(first->empty());
  // Offsets that no key holds: the decoder still checks every bound.
  auto past = payload.readings_at(1'000'000);
  // An offset of 1,000,000 lies past the readings section and is refused with the offset named in
  // the message.
  ASSERT_FALSE(past);
  EXPECT_EQ(past.error().message(), "invalid UniDic indexed artifact readings offset 1000000");
  // Offsets 0 to 63 include positions inside records as well as past them. The results are
  // ignored; each call only has to return.
  for (std::uint64_t value = 0; value < 64; ++value) (void)payload.readings_at(value);
}

TEST(UnidicIndexedPayload, PayloadSizeLimit) {
  // 536,870,913 bytes is one over the limit of 536,870,912. The size error comes back rather than
  // a header error, even though the bytes are all zero.
  auto index = UnidicReadingIndex::from_indexed_owned_bytes(Bytes(536'870'913, 0));
  ASSERT_FALSE(index);
  EXPECT_EQ(index.error().message(), "UniDic artifact payload_bytes length/count 536870913 exceeds limit 536870912");
}

TEST(UnidicIndexedPayload, BoundedReadOfTheFile) {
  TempDir dir;
  auto not_regular = unidic::read_payload_file_bounded(dir.path());
  ASSERT_FALSE(not_regular);
  EXPECT_EQ(not_regular.error().message(),
            "failed to read UniDic artifact payload: artifact payload path is not a regular file");
  auto missing = unidic::read_payload_file_bounded(dir.path() / "missing");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message(),
            "failed to read UniDic artifact payload: No such file or directory (os error 2)");
  auto over = dir.path() / "over.idx";
  // resize_file extends the empty file to one byte over the limit, so the size limit is met
  // without writing any content.
  std::filesystem::resize_file(dir.write("over.idx", Bytes{}), 536'870'913);
  auto too_big = unidic::read_payload_file_bounded(over);
  ASSERT_FALSE(too_big);
  EXPECT_EQ(too_big.error().message(),
            "UniDic artifact payload_bytes length/count 536870913 exceeds limit 536870912");

  const Bytes bytes = two_entries().bytes();
  auto read = unidic::read_payload_file_bounded(dir.write("ok.idx", bytes));
  ASSERT_TRUE(read);
  // A file within the limit is read back byte for byte.
  EXPECT_EQ(*read, bytes);
}

TEST(UnidicIndexedPayload, WriterOutputLoadsWithTheSameContent) {
  // The entries are not in key order, and b and c have identical readings. The writer's bytes must
  // reload to the same artifact payload as the map index they came from.
  const Entries entries = {{"b", {"y", "x"}}, {"a", {"z"}}, {"c", {"y", "x"}}, {"日本", {"ニホン"}}};
  auto map = UnidicReadingIndex::from_artifact_payload(unidic_test::payload_of(entries));
  ASSERT_TRUE(map);
  auto indexed = UnidicReadingIndex::from_indexed_owned_bytes(unidic_indexed_payload_bytes(*map));
  ASSERT_TRUE(indexed) << indexed.error().message();
  EXPECT_EQ(indexed->artifact_payload(), map->artifact_payload());

  // A surface given twice makes the writer fail rather than produce bytes.
  auto repeated = unidic_indexed_payload_bytes(unidic_test::payload_of({{"a", {"x"}}, {"a", {"y"}}}));
  EXPECT_FALSE(repeated);
}

TEST(UnidicIndexedPayload, IndexSharesItsPayloadBuffer) {
  auto index = UnidicReadingIndex::from_indexed_owned_bytes(two_entries().bytes());
  ASSERT_TRUE(index);
  UnidicReadingIndex copy = *index;  // copies share the immutable payload
  // The copy shares both the indexed payload object and the data pointer of its buffer. The
  // buffer's size is that of the whole file, not of one section.
  const auto buffer = index->indexed()->container().payload();
  EXPECT_EQ(copy.indexed(), index->indexed());
  EXPECT_EQ(buffer.data(), copy.indexed()->container().payload().data());
  EXPECT_EQ(buffer.size(), two_entries().bytes().size());
}

}  // namespace
}  // namespace orvel::ja
