#pragma once
// Test helper: the reading index of a bundle of the repository
// (bundles/<name>), loaded as the bundle loader loads it. Tests that need a
// whole dictionary skip or fail when its bundle is absent; a bundle that is
// there but does not load is a test failure, with the loader's message.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "bundle/bundle_loader.hpp"
#include "bundle/payload_loading.hpp"
#include "ja/unidic_reading_index.hpp"
#include "zh/cedict_reading_index.hpp"

namespace orvel::test_support {

// The bundle's folder, or none when it has no metadata.yaml.
inline std::optional<std::filesystem::path> bundle_dir(std::string_view name) {
  const auto dir = std::filesystem::path(ORVEL_TEST_DATA_DIR) / ".." / ".." / "bundles" / std::string(name);
  if (!std::filesystem::exists(dir / "metadata.yaml")) return std::nullopt;
  return dir;
}

// prepare(metadata path) then load(payload path, payload format) of the
// bundle; none when it is absent or either step fails.
template <class Index, class Prepare, class Load>
std::optional<Index> bundle_index(std::string_view name, Prepare&& prepare, Load&& load) {
  const auto dir = bundle_dir(name);
  if (!dir) return std::nullopt;
  auto prepared = prepare(*dir / "metadata.yaml");
  if (!prepared) {
    ADD_FAILURE() << prepared.error().message();
    return std::nullopt;
  }
  auto index = load(prepared->payload_path, prepared->metadata.payload.format);
  if (!index) {
    ADD_FAILURE() << index.error().message();
    return std::nullopt;
  }
  return std::move(*index);
}

inline std::optional<ja::UnidicReadingIndex> unidic_bundle_index(std::string_view name) {
  return bundle_index<ja::UnidicReadingIndex>(
      name, [](const std::filesystem::path& metadata) { return bundle::prepare_unidic_bundle(metadata, std::nullopt); },
      [](const std::filesystem::path& payload, std::string_view format) {
        return bundle::load_unidic_payload(payload, format);
      });
}

inline std::optional<zh::CedictReadingIndex> zh_bundle_index(std::string_view name) {
  return bundle_index<zh::CedictReadingIndex>(
      name, [](const std::filesystem::path& metadata) { return bundle::prepare_zh_bundle(metadata, std::nullopt); },
      [](const std::filesystem::path& payload, std::string_view format) {
        return bundle::load_zh_payload(payload, format);
      });
}

}  // namespace orvel::test_support
