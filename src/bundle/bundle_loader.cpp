/*
 * Loads a Japanese or Chinese dictionary bundle described by a metadata file. prepare_bundle reads
 * and decodes metadata.yaml, checks its schema version and artifact type, resolves the license
 * references and the payload path against the bundle root, and checks an optional file digest of
 * the payload. The load functions then run in a fixed order: prepare, load the payload while
 * computing its checksum, verify the checksum and entry count (and pinyin view for Chinese), and
 * turn the query defaults into checked DictionaryOptions. Family specializations give each
 * metadata type its language, artifact type and decoder, so one template serves both languages.
 */
#include "bundle/bundle_loader.hpp"

#include <system_error>

#include "bundle/bundle_path.hpp"
#include "bundle/file_digest.hpp"
#include "bundle/payload_loading.hpp"

namespace orvel::bundle {
namespace {

// Declared only: the two specializations below are the only metadata types prepare_bundle accepts,
// and any other fails to compile.
template <class Metadata>
struct Family;

template <>
struct Family<UnidicArtifactMetadata> {
  static constexpr BundleLanguage language = BundleLanguage::Japanese;
  static constexpr std::string_view artifact_type = kUnidicArtifactType;
  static auto decode(std::string_view text) { return decode_unidic_artifact_metadata(text); }
};

template <>
struct Family<ZhArtifactMetadata> {
  static constexpr BundleLanguage language = BundleLanguage::Chinese;
  static constexpr std::string_view artifact_type = kZhArtifactType;
  static auto decode(std::string_view text) { return decode_zh_artifact_metadata(text); }
};

// metadata.yaml, read whole. It is refused when it is neither a regular file
// nor a directory (a FIFO would block the read, a device never end it) and
// when it is larger than any metadata needs to be.
std::expected<std::string, BundleError> read_metadata_file(BundleLanguage lang, const std::filesystem::path& path) {
  auto file = io::open_for_reading(path);
  if (!file) return std::unexpected(BundleError::metadata_io(lang, std::move(file).error()));
  // A FileKind::Other path is refused before any byte is read, so the read below never starts on
  // such a file.
  if (file->kind == io::FileKind::Other) {
    return std::unexpected(BundleError::metadata_io(lang, io::IoError::own(kMetadataNotRegularFileText)));
  }
  // A directory is let through: reading it fails with the system's error.
  auto text = io::read_to_end_text(file->handle, kMaxMetadataBytes, 8192);
  if (text) return std::move(*text);
  const io::BoundedReadError& failure = text.error();
  // An Io failure keeps the system's error; every other failure kind is reported as the metadata
  // size limit, with the length the read reached.
  if (failure.kind == io::BoundedReadError::Kind::Io) return std::unexpected(BundleError::metadata_io(lang, failure.io));
  return std::unexpected(BundleError::artifact_limit_exceeded(lang, "metadata_bytes", failure.len, kMaxMetadataBytes));
}

// The error_code overload returns false instead of throwing: a path that cannot be examined is
// taken as a file path, and opening it then reports the error.
bool is_directory_following_links(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::is_directory(path, ec);
}

// A path that cannot be examined counts as not a regular file, which the caller reports as a
// missing license reference.
bool is_regular_file_following_links(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

template <class Metadata>
std::expected<PreparedBundle<Metadata>, BundleError> prepare_bundle(
    const std::filesystem::path& metadata_path, const std::optional<std::filesystem::path>& bundle_dir) {
  using F = Family<Metadata>;
  constexpr BundleLanguage lang = F::language;

  // A directory such as "bundle" becomes "bundle/metadata.yaml"; any other path is read as the
  // metadata file itself.
  const std::filesystem::path metadata_file =
      is_directory_following_links(metadata_path) ? metadata_path / "metadata.yaml" : metadata_path;
  auto bytes = read_metadata_file(lang, metadata_file);
  if (!bytes) return std::unexpected(std::move(bytes).error());
  // UTF-8 is checked before decoding, so invalid bytes give a metadata_utf8 error rather than a
  // YAML one.
  if (auto utf8 = text::validate_utf8(*bytes); !utf8) {
    return std::unexpected(BundleError::metadata_utf8(lang, utf8.error()));
  }
  auto decoded = F::decode(*bytes);
  if (!decoded) return std::unexpected(BundleError::metadata_yaml(lang, std::move(decoded).error()));
  Metadata& metadata = *decoded;

  // The schema version is checked before the artifact type; only the first mismatch is reported.
  if (metadata.schema_version != kMetadataSchemaVersion) {
    return std::unexpected(BundleError::unsupported_schema_version(lang, metadata.schema_version));
  }
  if (metadata.artifact_type != F::artifact_type) {
    return std::unexpected(BundleError::unsupported_artifact_type(lang, metadata.artifact_type));
  }

  // parent_path() of a bare file name is empty: the current directory.
  const std::filesystem::path root = bundle_dir ? *bundle_dir : metadata_file.parent_path();

  // Every license reference must resolve under the root and name a regular file; the first that
  // fails stops the preparation.
  for (const auto& reference : metadata.license.references) {
    auto resolved = resolve_bundle_path(root, reference.path, lang);
    if (!resolved) return std::unexpected(std::move(resolved).error());
    if (!is_regular_file_following_links(*resolved)) {
      return std::unexpected(BundleError::missing_license_reference(lang, reference.label, resolved->native()));
    }
  }

  // The payload path is resolved here but not checked to exist; without a digest, a missing
  // payload only fails when it is loaded.
  auto payload_path = resolve_bundle_path(root, metadata.payload.path, lang);
  if (!payload_path) return std::unexpected(std::move(payload_path).error());

  const auto& algorithm = metadata.payload.file_digest_algorithm;
  const auto& digest = metadata.payload.file_digest;
  // The two digest fields come together or not at all: an algorithm without a digest, or a digest
  // without an algorithm, is refused.
  if (algorithm.has_value() != digest.has_value()) {
    return std::unexpected(BundleError::digest_fields_incomplete(lang));
  }
  if (algorithm) {
    if (*algorithm != kFileDigestAlgorithm) {
      return std::unexpected(BundleError::unsupported_digest_algorithm(lang, *algorithm));
    }
    // The digest is computed over the payload file before any load, so a digest mismatch is
    // reported ahead of every payload error.
    auto computed = artifact_file_digest_path(*payload_path);
    if (!computed) return std::unexpected(BundleError::digest_io(lang, std::move(computed).error()));
    if (*computed != *digest) return std::unexpected(BundleError::digest_mismatch(lang, *digest, *computed));
  }
  return PreparedBundle<Metadata>{std::move(metadata), std::move(*payload_path)};
}

template <class Index>
std::expected<void, BundleError> verify_checksum(BundleLanguage lang, const Index& index,
                                                 const std::string& algorithm, const std::string& expected,
                                                 const std::optional<std::string>& checksum_at_load) {
  // A checksum computed during the load is compared as it is; otherwise the index computes one,
  // and nothing back means the algorithm is not supported.
  const std::optional<std::string> computed =
      checksum_at_load ? checksum_at_load : index.artifact_payload_checksum_for_algorithm(algorithm);
  if (!computed) return std::unexpected(BundleError::unsupported_checksum_algorithm(lang, algorithm));
  if (*computed != expected) return std::unexpected(BundleError::checksum_mismatch(lang, expected, *computed));
  return {};
}

template <class QueryDefaults>
std::expected<DictionaryOptions, BundleError> options_from(BundleLanguage lang, const QueryDefaults& defaults) {
  // Only these four fields come from the defaults (longest_match_only becomes longest_only); every
  // other field keeps its DictionaryOptions default.
  DictionaryOptions options;
  options.max_readings_per_segment = defaults.max_readings_per_segment;
  options.max_span_chars = defaults.max_span_chars;
  options.max_paths = defaults.max_paths;
  options.longest_only = defaults.longest_match_only;
  auto checked = check_dictionary_option_limits(options);
  if (!checked) {
    const OptionLimitExceeded& e = checked.error();
    return std::unexpected(BundleError::artifact_limit_exceeded(lang, std::string(e.field), e.len, e.max));
  }
  // The options as they passed the limit check; an exceeded limit was turned into an
  // artifact_limit_exceeded error above, naming the field.
  return checked->get();
}

}  // namespace

std::expected<PreparedBundle<UnidicArtifactMetadata>, BundleError> prepare_unidic_bundle(
    const std::filesystem::path& metadata_path, const std::optional<std::filesystem::path>& bundle_dir) {
  return prepare_bundle<UnidicArtifactMetadata>(metadata_path, bundle_dir);
}

std::expected<PreparedBundle<ZhArtifactMetadata>, BundleError> prepare_zh_bundle(
    const std::filesystem::path& metadata_path, const std::optional<std::filesystem::path>& bundle_dir) {
  return prepare_bundle<ZhArtifactMetadata>(metadata_path, bundle_dir);
}

std::expected<void, BundleError> verify_metadata_payload(const UnidicArtifactMetadata& metadata,
                                                         const ja::UnidicReadingIndex& index,
                                                         const std::optional<std::string>& checksum_at_load) {
  constexpr auto lang = BundleLanguage::Japanese;
  // The Japanese check compares the checksum before the entry count, while the Chinese one
  // compares the counts first, so a payload wrong in both reports a different error first in each
  // language.
  if (auto checksum = verify_checksum(lang, index, metadata.payload.checksum_algorithm, metadata.payload.checksum,
                                      checksum_at_load);
      !checksum) {
    return checksum;
  }
  // The entry count recorded at build time must equal the loaded index's count.
  if (metadata.build.entries != index.entry_count()) {
    return std::unexpected(BundleError::entry_count_mismatch(lang, metadata.build.entries, index.entry_count()));
  }
  return {};
}

std::expected<void, BundleError> verify_zh_metadata_payload(const ZhArtifactMetadata& metadata,
                                                            const zh::CedictReadingIndex& index,
                                                            const std::optional<std::string>& checksum_at_load) {
  constexpr auto lang = BundleLanguage::Chinese;
  // Entry count, then pinyin view, then checksum: the first mismatch is the one returned.
  if (metadata.build.entries != index.entry_count()) {
    return std::unexpected(BundleError::entry_count_mismatch(lang, metadata.build.entries, index.entry_count()));
  }
  // The pinyin view recorded at build time must match the one stored in the payload's header.
  if (metadata.build.pinyin_view != index.pinyin_view()) {
    return std::unexpected(
        BundleError::pinyin_view_mismatch(lang, metadata.build.pinyin_view, std::string(index.pinyin_view())));
  }
  return verify_checksum(lang, index, metadata.payload.checksum_algorithm, metadata.payload.checksum,
                         checksum_at_load);
}

std::expected<DictionaryOptions, BundleError> unidic_bundle_options(const UnidicArtifactMetadata& metadata) {
  return options_from(BundleLanguage::Japanese, metadata.query_defaults);
}

std::expected<DictionaryOptions, BundleError> zh_bundle_options(const ZhArtifactMetadata& metadata) {
  return options_from(BundleLanguage::Chinese, metadata.query_defaults);
}

std::expected<UnidicBundle, BundleError> load_unidic_bundle(const std::filesystem::path& metadata_path,
                                                            const std::optional<std::filesystem::path>& bundle_dir) {
  constexpr auto lang = BundleLanguage::Japanese;
  // Preparation runs first, so metadata, license and digest errors come before any attempt to load
  // the payload.
  auto prepared = prepare_unidic_bundle(metadata_path, bundle_dir);
  if (!prepared) return std::unexpected(std::move(prepared).error());
  const UnidicArtifactMetadata& metadata = prepared->metadata;
  // The checksum the verification compares is computed by the load's own
  // pass over the entries: a payload that fails to load is reported as
  // before, and one that loads is then checked in the same order.
  auto loaded = load_unidic_payload_with_checksum(prepared->payload_path, metadata.payload.format,
                                                  metadata.payload.checksum_algorithm);
  // A load failure is wrapped as a payload error for the Japanese language.
  if (!loaded) return std::unexpected(BundleError::payload(lang, std::move(loaded).error()));
  if (auto verified = verify_metadata_payload(metadata, loaded->index, loaded->checksum); !verified) {
    return std::unexpected(std::move(verified).error());
  }
  auto options = unidic_bundle_options(metadata);
  if (!options) return std::unexpected(std::move(options).error());
  // The index is moved into the bundle along with the checked options and the metadata's artifact
  // name, source name and reading field.
  return UnidicBundle{std::move(loaded->index), *options, metadata.artifact_name, metadata.source.name,
                      metadata.build.reading_field};
}

std::expected<ZhBundle, BundleError> load_zh_bundle(const std::filesystem::path& metadata_path,
                                                    const std::optional<std::filesystem::path>& bundle_dir) {
  constexpr auto lang = BundleLanguage::Chinese;
  // Same order as the Japanese load: preparation errors come before payload errors.
  auto prepared = prepare_zh_bundle(metadata_path, bundle_dir);
  if (!prepared) return std::unexpected(std::move(prepared).error());
  const ZhArtifactMetadata& metadata = prepared->metadata;
  // As for Japanese, the load computes the checksum.
  auto loaded = load_zh_payload_with_checksum(prepared->payload_path, metadata.payload.format,
                                              metadata.payload.checksum_algorithm);
  if (!loaded) return std::unexpected(BundleError::payload(lang, std::move(loaded).error()));
  if (auto verified = verify_zh_metadata_payload(metadata, loaded->index, loaded->checksum); !verified) {
    return std::unexpected(std::move(verified).error());
  }
  auto options = zh_bundle_options(metadata);
  if (!options) return std::unexpected(std::move(options).error());
  // The Chinese bundle keeps the pinyin view from the metadata, which verification has already
  // matched against the index.
  return ZhBundle{std::move(loaded->index), *options, metadata.artifact_name, metadata.source.name,
                  metadata.build.pinyin_view};
}

}  // namespace orvel::bundle
