// The dictionary bundles in bundles/. Each loads and verifies through the
// bundle loader; its metadata records the entry count and canonical checksum
// of the dictionary data it was made from, so a payload that verifies holds
// exactly that data; and its payload file is the writer's output for the
// loaded index, byte for byte, so the bundle tool run again on the same data
// makes the same file.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "bundle/bundle_loader.hpp"
#include "ja/unidic_payload_writer.hpp"
#include "zh/cedict_reading_index.hpp"
#include "zh/zh_indexed_payload_writer.hpp"

namespace orvel::bundle {
namespace {

namespace fs = std::filesystem;

const fs::path kBundles = ORVEL_BUNDLES_DIR;

std::vector<std::uint8_t> payload_bytes(const fs::path& bundle) {
  auto bytes = ja::unidic::read_payload_file_bounded(bundle / "payload" / "readings.idx");
  EXPECT_TRUE(bytes) << bytes.error().message();
  return bytes ? *bytes : std::vector<std::uint8_t>{};
}

struct Shipped {
  const char* directory;
  std::uint64_t entries;
  const char* checksum;  // sha256-canonical-v1 of the source data
  const char* pinyin_view;  // Chinese only
};

TEST(ShippedBundles, JapaneseBundlesHoldTheirDataAndRewriteToTheSameBytes) {
  const Shipped bundles[] = {
      {"ja-unidic", 663'935, "d96c3a296cf522afad7f94ffa4a4e25d38a2bb19b15f9226716ead7b60fb12ee", nullptr},
      {"ja-unidic-sample", 40'000, "867c39b0a0a090751f077c37b60d17698a88e84066042754f3dddaeed3e82f07", nullptr},
  };
  for (const Shipped& shipped : bundles) {
    SCOPED_TRACE(shipped.directory);
    auto loaded = load_unidic_bundle(kBundles / shipped.directory, std::nullopt);
    ASSERT_TRUE(loaded) << loaded.error().message();
    EXPECT_EQ(loaded->artifact_name, shipped.directory);
    EXPECT_EQ(loaded->source_name, "UniDic");
    EXPECT_TRUE(loaded->index.is_indexed());
    EXPECT_EQ(loaded->index.entry_count(), shipped.entries);
    EXPECT_EQ(loaded->index.artifact_payload_checksum_for_algorithm("sha256-canonical-v1"), shipped.checksum);
    EXPECT_TRUE(ja::unidic_indexed_payload_bytes(loaded->index) == payload_bytes(kBundles / shipped.directory));
  }
}

TEST(ShippedBundles, ChineseBundlesHoldTheirDataAndRewriteToTheSameBytes) {
  const Shipped bundles[] = {
      {"zh-cedict-tone3", 198'075, "88ff1b834a9172261f4317b6fb92ce74056f5e4e359cd7682970eb21082bacfa", "tone3"},
      {"zh-cedict-no-tone", 198'075, "248de2d3929696a95ecf732babb0d6ea6ece6a649fa0cca72fb91c63b27ffde8", "no-tone"},
  };
  for (const Shipped& shipped : bundles) {
    SCOPED_TRACE(shipped.directory);
    auto loaded = load_zh_bundle(kBundles / shipped.directory / "metadata.yaml", std::nullopt);
    ASSERT_TRUE(loaded) << loaded.error().message();
    EXPECT_EQ(loaded->artifact_name, shipped.directory);
    EXPECT_EQ(loaded->source_name, "CC-CEDICT");
    EXPECT_EQ(loaded->pinyin_view, shipped.pinyin_view);
    EXPECT_EQ(loaded->index.pinyin_view(), shipped.pinyin_view);
    EXPECT_EQ(loaded->index.entry_count(), shipped.entries);
    EXPECT_EQ(loaded->index.artifact_payload_checksum_for_algorithm("sha256-canonical-v1"), shipped.checksum);
    EXPECT_TRUE(zh::zh_indexed_payload_bytes(loaded->index) == payload_bytes(kBundles / shipped.directory));
  }
}

}  // namespace
}  // namespace orvel::bundle
