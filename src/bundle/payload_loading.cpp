/*
 * Turns a payload format name and path into a loaded Japanese or Chinese reading index, and wraps
 * every error into one PayloadLoadError. Each load first checks the request: the name maps to a
 * PayloadFormat for the language, then a path with a NUL is refused. It then dispatches to the
 * index's YAML, binary or indexed loader. Only the indexed branch reads the file into owned bytes,
 * and it can compute a checksum during that load; the YAML and binary results carry nullopt. The
 * plain loaders call the checksum variants with an empty algorithm name and keep only the index.
 */
#include "bundle/payload_loading.hpp"

#include <fmt/format.h>

#include "io/bounded_read.hpp"
#include "text/quoted.hpp"

namespace orvel::bundle {
namespace {

// The operating system would read such a path only up to the NUL, which
// names another file.
bool holds_nul(const std::filesystem::path& path) { return path.native().find('\0') != std::string::npos; }

// Passes a loaded index through unchanged, but turns the loader's own error into a
// PayloadLoadError through the from overload that matches its type.
template <class Index, class Error>
std::expected<Index, PayloadLoadError> as_load_error(std::expected<Index, Error> loaded) {
  if (!loaded) return std::unexpected(PayloadLoadError::from(std::move(loaded).error()));
  return std::move(*loaded);
}

// An index of a form whose checksum is computed by walking it.
std::expected<ja::ChecksummedUnidicIndex, PayloadLoadError> without_checksum(
    std::expected<ja::UnidicReadingIndex, PayloadLoadError> loaded) {
  // The YAML and binary loaders give no checksum, so nullopt tells the caller to walk the index
  // for one.
  if (!loaded) return std::unexpected(std::move(loaded).error());
  return ja::ChecksummedUnidicIndex{std::move(*loaded), std::nullopt};
}

std::expected<zh::ChecksummedZhIndex, PayloadLoadError> without_checksum(
    std::expected<zh::CedictReadingIndex, PayloadLoadError> loaded) {
  if (!loaded) return std::unexpected(std::move(loaded).error());
  return zh::ChecksummedZhIndex{std::move(*loaded), std::nullopt};
}

// The format, then the path.
std::expected<PayloadFormat, PayloadLoadError> checked_request(BundleLanguage language,
                                                               const std::filesystem::path& path,
                                                               std::string_view format_name) {
  // The name is checked before the path, so a bad name wins. For example, name "xml" with a NUL in
  // the path gives UnsupportedFormat, not PathWithNul.
  auto format = payload_format(language, format_name);
  if (format && holds_nul(path)) return std::unexpected(PayloadLoadError::path_with_nul(language));
  return format;
}

// Sets only kind and language; the other fields stay default-constructed until the factory fills
// the one its kind uses.
PayloadLoadError make(PayloadLoadError::Kind kind, BundleLanguage language) {
  PayloadLoadError e;
  e.kind = kind;
  e.language = language;
  return e;
}

}  // namespace

PayloadLoadError PayloadLoadError::unsupported_format(BundleLanguage language, std::string_view name) {
  PayloadLoadError e = make(Kind::UnsupportedFormat, language);
  e.text = name;
  return e;
}

PayloadLoadError PayloadLoadError::path_with_nul(BundleLanguage language) {
  return make(Kind::PathWithNul, language);
}

PayloadLoadError PayloadLoadError::from(ja::UnidicArtifactPayloadError error) {
  // The error's type decides the language, so Unidic errors are always Japanese and Zh errors
  // always Chinese.
  PayloadLoadError e = make(Kind::Unidic, BundleLanguage::Japanese);
  e.unidic = std::move(error);
  return e;
}

PayloadLoadError PayloadLoadError::from(zh::ZhArtifactPayloadError error) {
  PayloadLoadError e = make(Kind::Zh, BundleLanguage::Chinese);
  e.zh = std::move(error);
  return e;
}

std::string PayloadLoadError::message() const {
  switch (kind) {
    case Kind::UnsupportedFormat:
      // Only the Japanese text lists 'binary', because payload_format accepts binary names only
      // for Japanese.
      return language == BundleLanguage::Japanese
                 ? fmt::format("unsupported payload_format {}; expected 'yaml', 'binary', or 'indexed'",
                               text::quoted_text(text))
                 : fmt::format("unsupported payload_format {}; expected 'yaml' or 'indexed'", text::quoted_text(text));
    case Kind::PathWithNul: return io::kEmbeddedNulText;
    case Kind::Unidic: return unidic.message();
    case Kind::Zh: return zh.message();
  }
  // Reached only when kind holds a value outside the listed enumerators.
  return "payload load error";
}

std::string PayloadLoadError::debug() const {
  switch (kind) {
    case Kind::UnsupportedFormat:
      return fmt::format("UnsupportedFormat {{ language: {}, name: {} }}",
                         language == BundleLanguage::Japanese ? "Japanese" : "Chinese", text::quoted_text(text));
    case Kind::PathWithNul: return "PathWithNul";
    case Kind::Unidic: return fmt::format("Unidic({})", unidic.debug());
    case Kind::Zh: return fmt::format("Zh({})", zh.debug());
  }
  return "PayloadLoadError";
}

std::expected<PayloadFormat, PayloadLoadError> payload_format(BundleLanguage language, std::string_view name) {
  if (name == "yaml" || name == "yaml.surface-readings.v1") return PayloadFormat::Yaml;
  // For Chinese, "binary" skips this test and matches no later one, so it becomes
  // UnsupportedFormat with text "binary".
  if (language == BundleLanguage::Japanese && (name == "binary" || name == "binary.surface-readings.v1")) {
    return PayloadFormat::Binary;
  }
  // "fst" is an alias for the indexed format in both languages.
  if (name == "indexed" || name == "fst" || name == "indexed-fst.surface-readings.v1") return PayloadFormat::Indexed;
  return std::unexpected(PayloadLoadError::unsupported_format(language, name));
}

std::expected<ja::ChecksummedUnidicIndex, PayloadLoadError> load_unidic_payload_with_checksum(
    const std::filesystem::path& path, std::string_view format_name, std::string_view checksum_algorithm) {
  using ja::UnidicReadingIndex;
  auto format = checked_request(BundleLanguage::Japanese, path, format_name);
  if (!format) return std::unexpected(std::move(format).error());
  switch (*format) {
    case PayloadFormat::Yaml:
      return without_checksum(as_load_error(UnidicReadingIndex::from_artifact_payload_path(path)));
    case PayloadFormat::Binary:
      return without_checksum(as_load_error(UnidicReadingIndex::from_binary_artifact_payload_path(path)));
    // Indexed leaves the switch and goes on to the bounded read below; the other two cases return
    // from inside it.
    case PayloadFormat::Indexed: break;
  }
  auto bytes = ja::unidic::read_payload_file_bounded(path);
  // A failed bounded read is wrapped as a Unidic-kind error, the same kind as a failed parse.
  if (!bytes) return std::unexpected(PayloadLoadError::from(std::move(bytes).error()));
  // The bytes move into the index, which computes the checksum that checksum_algorithm names in
  // its own pass over the entries.
  return as_load_error(
      UnidicReadingIndex::from_indexed_owned_bytes_with_checksum(std::move(*bytes), checksum_algorithm));
}

std::expected<zh::ChecksummedZhIndex, PayloadLoadError> load_zh_payload_with_checksum(
    const std::filesystem::path& path, std::string_view format_name, std::string_view checksum_algorithm) {
  using zh::CedictReadingIndex;
  auto format = checked_request(BundleLanguage::Chinese, path, format_name);
  if (!format) return std::unexpected(std::move(format).error());
  // A Chinese format is only Yaml or Indexed, so anything that is not Yaml falls through to the
  // indexed read.
  if (*format == PayloadFormat::Yaml) {
    return without_checksum(as_load_error(CedictReadingIndex::from_artifact_payload_path(path)));
  }
  // payload_format gives no binary form for Chinese.
  auto bytes = zh::read_payload_file_bounded(path);
  if (!bytes) return std::unexpected(PayloadLoadError::from(std::move(bytes).error()));
  return as_load_error(
      CedictReadingIndex::from_indexed_owned_bytes_with_checksum(std::move(*bytes), checksum_algorithm));
}

std::expected<ja::UnidicReadingIndex, PayloadLoadError> load_unidic_payload(const std::filesystem::path& path,
                                                                            std::string_view format_name) {
  // No name: no checksum is computed.
  auto loaded = load_unidic_payload_with_checksum(path, format_name, {});
  if (!loaded) return std::unexpected(std::move(loaded).error());
  // Only the index is moved out. Any checksum the load produced is dropped, though with an empty
  // algorithm name none is expected.
  return std::move(loaded->index);
}

std::expected<zh::CedictReadingIndex, PayloadLoadError> load_zh_payload(const std::filesystem::path& path,
                                                                        std::string_view format_name) {
  // Same as the UniDic load: an empty algorithm name, and only the index is kept.
  auto loaded = load_zh_payload_with_checksum(path, format_name, {});
  if (!loaded) return std::unexpected(std::move(loaded).error());
  return std::move(loaded->index);
}

}  // namespace orvel::bundle
