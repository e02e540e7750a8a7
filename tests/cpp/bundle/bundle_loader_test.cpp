/*
 * Tests the Japanese and Chinese bundle loaders end to end. Each test builds a temporary bundle
 * directory through the Bundle helper, holding a YAML payload, two licence files and a
 * metadata.yaml made from dotted fields. It then edits fields or payload bytes, loads the bundle,
 * and compares either the loaded values or the exact error text. Failure tables run both languages
 * over the same edits, and a case with two faults shows which check the loader runs first. The
 * indexed-payload test also compares the one-call load with stepwise_error, which runs prepare,
 * payload load, verification and option building one after another; a last test covers the chunked
 * file digest.
 */
#include "bundle/bundle_loader.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>

#include "bundle/file_digest.hpp"
#include "bundle/payload_loading.hpp"
#include "io/sha256.hpp"
#include "ja/unidic_payload_writer.hpp"
#include "zh/zh_indexed_payload_writer.hpp"

namespace orvel::bundle {
namespace {

namespace fs = std::filesystem;

// Two-entry Japanese payload. Its canonical checksum is computed at setup, not written here, so
// editing this text needs no metadata change, but build.entries "2" must still equal its entry
// count.
const std::string kJaPayload =
    "schema_version: 1\n"
    "payload_type: orvel.unidic.reading-index.surface-readings\n"
    "entries:\n"
    "  - surface: 東京\n"
    "    readings: [とうきょう]\n"
    "  - surface: 京都\n"
    "    readings: [きょうと]\n";

const std::string kZhPayload =
    "schema_version: 1\n"
    "payload_type: orvel.zh.reading-index.surface-readings\n"
    "pinyin_view: no-tone\n"
    "entries:\n"
    "  - surface: 中国\n"
    "    readings: [zhongguo]\n"
    "  - surface: 北京\n"
    "    readings: [beijing]\n"
    "  - surface: 中\n"
    "    readings: [zhong]\n";

// Reads the whole file as raw bytes through the stream buffer; the stream's state is not checked,
// so a missing file yields whatever the stream gives.
std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_file(const fs::path& p, std::string_view bytes) {
  // Creating the parents lets callers write payload/ and licenses/ files into a fresh root. The
  // temporary ofstream is closed at the end of the statement, so a read straight after sees the
  // bytes.
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

// A bundle directory with its payload, licences and a metadata.yaml made
// from `fields` (dotted keys; a value of "<absent>" drops the key).
class Bundle {
 public:
  explicit Bundle(bool chinese) : chinese_(chinese) {
    // The process id together with a per-process counter gives each Bundle its own root, both
    // within one test binary and across binaries sharing TempDir.
    static int counter = 0;
    root_ = fs::path(::testing::TempDir()) / ("orvel_bundle_" + std::to_string(::getpid()) + "_" +
                                               std::to_string(counter++));
    // Clears any leftover tree of the same name, so files from an earlier run cannot change what
    // this bundle loads.
    fs::remove_all(root_);
    write_file(root_ / "payload/readings.yaml", chinese ? kZhPayload : kJaPayload);
    write_file(root_ / "licenses/data-license.txt", "data licence\n");
    write_file(root_ / "licenses/notice.txt", "notice\n");
    // The checksum comes from loading the payload just written, so the default metadata always
    // matches it. The dereferences rely on the constant payloads loading.
    const std::string checksum = chinese ? *load_zh_payload(root_ / "payload/readings.yaml", "yaml")
                                               ->artifact_payload_checksum_for_algorithm("sha256-canonical-v1")
                                         : *load_unidic_payload(root_ / "payload/readings.yaml", "yaml")
                                               ->artifact_payload_checksum_for_algorithm("sha256-canonical-v1");
    // Values are written verbatim into YAML, so "[{...}]" is parsed as a flow sequence and "~" or
    // "null" as a YAML null. The notice reference's leading "./" is accepted, since the default
    // bundle loads.
    fields_ = {
        {"schema_version", "1"},
        {"artifact_type", chinese ? "orvel.zh.reading-index" : "orvel.unidic.reading-index"},
        {"artifact_name", chinese ? "zh-sample" : "ja-sample"},
        {"generator", "test"},
        {"payload.path", "payload/readings.yaml"},
        {"payload.format", "yaml"},
        {"payload.file_digest_algorithm", "sha256-file-v1"},
        {"payload.file_digest", io::to_lower_hex(io::sha256(read_file(root_ / "payload/readings.yaml")))},
        {"payload.checksum_algorithm", "sha256-canonical-v1"},
        {"payload.checksum", checksum},
        {"source.name", chinese ? "CEDICT" : "UniDic"},
        {"source.version", "1"},
        {chinese ? "source.cedict" : "source.lex_csv", "x"},
        {chinese ? "build.pinyin_view" : "build.reading_field", chinese ? "no-tone" : "kana"},
        {"build.entries", chinese ? "3" : "2"},
        {"query_defaults.max_span_chars", "6"},
        {"query_defaults.max_paths", "100"},
        {"query_defaults.longest_match_only", "true"},
        {"query_defaults.max_readings_per_segment", "3"},
        {"license.selected_license", "test"},
        {"license.references", "[{label: data, path: licenses/data-license.txt}, {label: notice, path: ./licenses/notice.txt}]"},
    };
    // Only the Japanese metadata carries these two build flags.
    if (!chinese) {
      fields_["build.exclude_ascii_surfaces"] = "true";
      fields_["build.exclude_symbol_pos"] = "true";
    }
  }
  // Removes the whole tree, so every test leaves nothing in TempDir.
  ~Bundle() { fs::remove_all(root_); }

  // set overwrites a field. drop removes the key from metadata.yaml altogether, which differs from
  // setting "~" or "null", because those write the key with a null value.
  void set(const std::string& key, const std::string& value) { fields_[key] = value; }
  void drop(const std::string& key) { fields_.erase(key); }
  const fs::path& root() const { return root_; }

  // Writes metadata.yaml (into `dir`, the bundle root by default).
  fs::path write_metadata(const fs::path& dir = {}) const {
    // std::map keeps keys sorted, so the output is deterministic: all top-level keys come first,
    // then each section in alphabetical order.
    std::map<std::string, std::map<std::string, std::string>> sections;
    std::string text;
    for (const auto& [key, value] : fields_) {
      // Only the first dot splits a key, so "a.b.c" would become key "b.c" under section "a";
      // every field here has at most one dot.
      const auto dot = key.find('.');
      if (dot == std::string::npos) text += key + ": " + value + "\n";
      else sections[key.substr(0, dot)][key.substr(dot + 1)] = value;
    }
    for (const auto& [section, entries] : sections) {
      text += section + ":\n";
      for (const auto& [key, value] : entries) text += "  " + key + ": " + value + "\n";
    }
    // An explicit dir places the metadata away from the bundle files, as in
    // BundleDirReplacesTheMetadataParent.
    const fs::path file = (dir.empty() ? root_ : dir) / "metadata.yaml";
    write_file(file, text);
    return file;
  }

  // Rewrites metadata.yaml from the current fields before every load, so it reflects each set and
  // drop made since the last call. Success comes back as "<loaded>", so tables can expect success
  // as a string.
  std::string error(const std::optional<fs::path>& bundle_dir = std::nullopt) const {
    const fs::path file = write_metadata();
    if (chinese_) {
      auto r = load_zh_bundle(file, bundle_dir);
      return r ? "<loaded>" : r.error().message();
    }
    auto r = load_unidic_bundle(file, bundle_dir);
    return r ? "<loaded>" : r.error().message();
  }

 private:
  bool chinese_;
  fs::path root_;
  std::map<std::string, std::string> fields_;
};

// Both the root directory and the metadata file path are accepted. DictionaryOptions{3, 6, 100,
// true} matches, in order, max_readings_per_segment, max_span_chars, max_paths and
// longest_match_only from query_defaults.
TEST(BundleLoader, LoadsFromDirectoryFileAndBareFileName) {
  Bundle b(false);
  const fs::path file = b.write_metadata();
  for (const fs::path& given : {b.root(), file}) {
    auto r = load_unidic_bundle(given, std::nullopt);
    ASSERT_TRUE(r) << given << ": " << r.error().message();
    EXPECT_EQ(r->artifact_name, "ja-sample");
    EXPECT_EQ(r->source_name, "UniDic");
    EXPECT_EQ(r->reading_field, "kana");
    EXPECT_EQ(r->options, (DictionaryOptions{3, 6, 100, true}));
    EXPECT_EQ(r->index.entry_count(), 2u);
  }
  // A bare file name resolves against the current directory.
  const fs::path cwd = fs::current_path();
  // The working directory is process-wide. It is restored before the assertion, so a failure
  // cannot leave later tests inside a root that the destructor deletes.
  fs::current_path(b.root());
  auto bare = load_unidic_bundle("metadata.yaml", std::nullopt);
  fs::current_path(cwd);
  ASSERT_TRUE(bare) << bare.error().message();
}

TEST(BundleLoader, ChineseBundleCarriesItsViewAndOptions) {
  Bundle b(true);
  // With this key dropped, the first option becomes std::nullopt, so max_readings_per_segment is
  // optional; the false longest_match_only also carries through.
  b.drop("query_defaults.max_readings_per_segment");
  b.set("query_defaults.longest_match_only", "false");
  auto r = load_zh_bundle(b.write_metadata(), std::nullopt);
  ASSERT_TRUE(r) << r.error().message();
  EXPECT_EQ(r->pinyin_view, "no-tone");
  EXPECT_EQ(r->source_name, "CEDICT");
  EXPECT_EQ(r->options, (DictionaryOptions{std::nullopt, 6, 100, false}));
}

TEST(BundleLoader, BundleDirReplacesTheMetadataParent) {
  Bundle b(false);
  const fs::path elsewhere = b.root() / "elsewhere";
  fs::create_directories(elsewhere);
  // Relative paths resolve against the metadata file's parent, which is elsewhere/ and holds
  // neither payload nor licences. Passing the root as bundle_dir makes them resolve again.
  const fs::path file = b.write_metadata(elsewhere);
  EXPECT_FALSE(load_unidic_bundle(file, std::nullopt));  // licences are not under elsewhere/
  auto r = load_unidic_bundle(file, b.root());
  ASSERT_TRUE(r) << r.error().message();
}

TEST(BundleLoader, MetadataFileErrors) {
  Bundle b(false);
  auto missing = load_unidic_bundle(b.root() / "nope.yaml", std::nullopt);
  ASSERT_FALSE(missing);
  // Operating-system failures surface as the error text followed by "(os error N)".
  EXPECT_EQ(missing.error().message(), "No such file or directory (os error 2)");
  write_file(b.root() / "bad.yaml", "schema_version: 1\nname: \xff\n");
  auto bad = load_unidic_bundle(b.root() / "bad.yaml", std::nullopt);
  ASSERT_FALSE(bad);
  // "schema_version: 1\n" is 18 bytes and "name: " adds 6, so the 0xff byte sits at index 24.
  EXPECT_EQ(bad.error().message(), "invalid utf-8 sequence of 1 bytes from index 24");
  write_file(b.root() / "seq.yaml", "- 1\n");
  auto seq = load_zh_bundle(b.root() / "seq.yaml", std::nullopt);
  ASSERT_FALSE(seq);
  // A top-level YAML sequence cannot fill the Chinese metadata struct, and the message names that
  // struct.
  EXPECT_EQ(seq.error().message(), "invalid type: sequence, expected struct ZhArtifactMetadata");
}

// One metadata edit set and the expected message for each language. "<loaded>" means the load
// succeeds, an "<absent>" value drops the key, and "<root>" and "<checksum>" are filled in per
// bundle.
struct FailureCase {
  std::string name;
  std::vector<std::pair<std::string, std::string>> set;
  std::string ja;
  std::string zh;
};

TEST(BundleLoader, FailuresInLoadOrder) {
  // Rows with two faults fix the check order. Schema version 2 is reported before the bad type,
  // and a licence that is a directory is reported before the payload path "/etc/passwd". The
  // languages differ on one row: for checksum 00 with 9 entries, Japanese reports the checksum and
  // Chinese the entry count. The limits row reports max_span_chars before
  // max_readings_per_segment, and exactly 256, 16384 and 0 still load.
  const FailureCase cases[] = {
      {"schema before type", {{"schema_version", "2"}, {"artifact_type", "x"}},
       "unsupported Japanese metadata schema version 2", "unsupported zh metadata schema version 2"},
      {"type quoted", {{"artifact_type", "'orvel.zh.reading-index\"'"}},
       R"(unsupported Japanese artifact type "orvel.zh.reading-index\"")",
       R"(unsupported zh artifact type "orvel.zh.reading-index\"")"},
      {"licence escapes", {{"license.references", "[{label: l, path: ../x}]"}},
       R"(bundle path "../x" must be relative and stay inside the bundle)",
       R"(bundle path "../x" must be relative and stay inside the bundle)"},
      {"licence is a directory, before a bad payload path",
       {{"license.references", "[{label: notice, path: licenses}]"}, {"payload.path", "/etc/passwd"}},
       "missing license reference notice at <root>/licenses", "missing license reference notice at <root>/licenses"},
      {"payload escapes", {{"payload.path", "payload\\readings.yaml"}},
       R"(bundle path "payload\\readings.yaml" must be relative and stay inside the bundle)",
       R"(bundle path "payload\\readings.yaml" must be relative and stay inside the bundle)"},
      {"digest alone", {{"payload.file_digest_algorithm", "~"}},
       "payload file digest algorithm and digest must be provided together",
       "zh payload file digest algorithm and digest must be provided together"},
      {"algorithm alone", {{"payload.file_digest", "null"}},
       "payload file digest algorithm and digest must be provided together",
       "zh payload file digest algorithm and digest must be provided together"},
      {"algorithm in capitals", {{"payload.file_digest_algorithm", "SHA256-FILE-V1"}},
       R"(unsupported payload file digest algorithm "SHA256-FILE-V1")",
       R"(unsupported zh payload file digest algorithm "SHA256-FILE-V1")"},
      {"digest of a directory", {{"payload.path", "payload"}}, "Is a directory (os error 21)",
       "Is a directory (os error 21)"},
      {"no digest: the loader reports the missing payload",
       {{"payload.file_digest_algorithm", "<absent>"}, {"payload.file_digest", "<absent>"}, {"payload.path", "gone.yaml"}},
       "failed to read UniDic artifact payload: No such file or directory (os error 2)",
       "failed to read zh artifact payload: No such file or directory (os error 2)"},
      {"format names are case-sensitive", {{"payload.format", "YAML"}},
       R"(unsupported payload_format "YAML"; expected 'yaml', 'binary', or 'indexed')",
       R"(unsupported payload_format "YAML"; expected 'yaml' or 'indexed')"},
      {"unknown checksum algorithm", {{"payload.checksum_algorithm", "md5"}}, R"(unsupported checksum algorithm "md5")",
       R"(unsupported checksum algorithm "md5")"},
      {"checksum against entries", {{"payload.checksum", "00"}, {"build.entries", "9"}},
       "payload checksum mismatch: metadata has 00, recomputed <checksum>",
       "entry count mismatch: metadata has 9, payload has 3"},
      {"checksum before limits", {{"payload.checksum", "00"}, {"query_defaults.max_paths", "20000"}},
       "payload checksum mismatch: metadata has 00, recomputed <checksum>",
       "payload checksum mismatch: metadata has 00, recomputed <checksum>"},
      {"max_paths limit", {{"query_defaults.max_paths", "20000"}},
       "UniDic artifact max_paths length/count 20000 exceeds limit 16384",
       "zh artifact max_paths length/count 20000 exceeds limit 16384"},
      {"limits in order", {{"query_defaults.max_readings_per_segment", "257"}, {"query_defaults.max_span_chars", "257"}},
       "UniDic artifact max_span_chars length/count 257 exceeds limit 256",
       "zh artifact max_span_chars length/count 257 exceeds limit 256"},
      {"segment limit", {{"query_defaults.max_readings_per_segment", "257"}},
       "UniDic artifact max_readings_per_segment length/count 257 exceeds limit 256",
       "zh artifact max_readings_per_segment length/count 257 exceeds limit 256"},
      {"limits inclusive",
       {{"query_defaults.max_span_chars", "256"}, {"query_defaults.max_paths", "16384"},
        {"query_defaults.max_readings_per_segment", "0"}},
       "<loaded>", "<loaded>"},
      {"empty licence list", {{"license.references", ""}}, "<loaded>", "<loaded>"},
  };
  for (bool chinese : {false, true}) {
    for (const auto& c : cases) {
      // A fresh Bundle per case keeps the edits of one case from reaching the next.
      Bundle b(chinese);
      for (const auto& [key, value] : c.set) {
        if (value == "<absent>") b.drop(key);
        else b.set(key, value);
      }
      std::string expected = chinese ? c.zh : c.ja;
      // 6 is the length of "<root>"; native() gives the root path as the platform spells it in
      // messages.
      if (auto at = expected.find("<root>"); at != std::string::npos) expected.replace(at, 6, b.root().native());
      if (auto at = expected.find("<checksum>"); at != std::string::npos) {
        auto index_checksum = chinese ? load_zh_payload(b.root() / "payload/readings.yaml", "yaml")
                                            ->artifact_payload_checksum_for_algorithm("sha256-canonical-v1")
                                      : load_unidic_payload(b.root() / "payload/readings.yaml", "yaml")
                                            ->artifact_payload_checksum_for_algorithm("sha256-canonical-v1");
        // 10 is the length of "<checksum>". The recomputed value is that of the unedited YAML
        // payload, which none of these cases touches.
        expected.replace(at, 10, *index_checksum);
      }
      EXPECT_EQ(b.error(), expected) << (chinese ? "zh: " : "ja: ") << c.name;
    }
  }
}

// A bundle's indexed payload, written from its YAML payload, with `tamper`
// applied to the bytes; the metadata names it with its file digest.
void use_indexed_payload(Bundle& b, bool chinese, const std::function<void(std::string&)>& tamper = {}) {
  const fs::path yaml = b.root() / "payload/readings.yaml";
  // The indexed bytes are the writer's output for the loaded YAML index, so they hold the same
  // entries and the same canonical checksum as the YAML.
  const std::vector<std::uint8_t> written =
      chinese ? zh::zh_indexed_payload_bytes(*load_zh_payload(yaml, "yaml"))
              : ja::unidic_indexed_payload_bytes(*load_unidic_payload(yaml, "yaml"));
  std::string bytes(written.begin(), written.end());
  // Tampering happens before the file is written and before its digest is taken, so the file
  // digest still matches and the damage can only be found by the payload load.
  if (tamper) tamper(bytes);
  write_file(b.root() / "payload/readings.idx", bytes);
  b.set("payload.path", "payload/readings.idx");
  b.set("payload.format", "indexed");
  b.set("payload.file_digest", io::to_lower_hex(io::sha256(bytes)));
}

// What the whole load reported when its parts ran one after the other and
// the checksum came from a walk of the loaded index.
std::string stepwise_error(const fs::path& metadata, bool chinese) {
  // A generic lambda lets both languages' function sets, which have different types, share one
  // sequence. Each step returns its error text as soon as it fails, which gives the first failure
  // of a load run in parts.
  auto run = [&](auto prepare, auto load, auto verify, auto options, BundleLanguage lang) -> std::string {
    auto prepared = prepare(metadata, std::nullopt);
    if (!prepared) return prepared.error().message();
    auto index = load(prepared->payload_path, prepared->metadata.payload.format);
    // Payload load errors are wrapped by BundleError::payload, so their text carries the same
    // language prefix as in the one-call load.
    if (!index) return BundleError::payload(lang, index.error()).message();
    if (auto verified = verify(prepared->metadata, *index, std::nullopt); !verified) {
      return verified.error().message();
    }
    auto made = options(prepared->metadata);
    return made ? "<loaded>" : made.error().message();
  };
  if (chinese) {
    return run(prepare_zh_bundle, load_zh_payload, verify_zh_metadata_payload, zh_bundle_options,
               BundleLanguage::Chinese);
  }
  return run(prepare_unidic_bundle, load_unidic_payload, verify_metadata_payload, unidic_bundle_options,
             BundleLanguage::Japanese);
}

// With an indexed payload the checksum comes from the payload load's own
// pass over the entries. The failures, their messages and their order are
// those of the stepwise load: a payload that fails to load reports that,
// whatever the checksum, and the metadata checks keep their order.
TEST(BundleLoader, IndexedPayloadFailuresKeepTheirOrder) {
  // The last entry in byte order, damaged after the writer made the file.
  auto damage_last_entry = [](bool chinese) {
    // For Chinese, 'B' capitalises the first reading found, giving the non-normalised "Beijing".
    // For Japanese, 0xff overwrites the first byte of the three-byte UTF-8 character と, so the
    // reading is invalid from index 0.
    return [chinese](std::string& bytes) {
      const std::string reading = chinese ? "beijing" : "とうきょう";
      bytes[bytes.find(reading)] = chinese ? 'B' : '\xff';
    };
  };
  // These rows show that Chinese checks the pinyin view and entry count before the checksum while
  // Japanese checks the checksum first. The FNV-1a row shows Japanese accepts fnv1a64-canonical-v1
  // and Chinese refuses it. The damaged rows show a payload that fails to load is reported even
  // when the checksum is also wrong.
  const FailureCase cases[] = {
      {"loads", {}, "<loaded>", "<loaded>"},
      {"checksum", {{"payload.checksum", "00"}},
       "payload checksum mismatch: metadata has 00, recomputed <checksum>",
       "payload checksum mismatch: metadata has 00, recomputed <checksum>"},
      {"checksum against entries", {{"payload.checksum", "00"}, {"build.entries", "9"}},
       "payload checksum mismatch: metadata has 00, recomputed <checksum>",
       "entry count mismatch: metadata has 9, payload has 3"},
      {"view before checksum", {{"payload.checksum", "00"}, {"build.pinyin_view", "tone3"}},
       "payload checksum mismatch: metadata has 00, recomputed <checksum>",
       "pinyin view mismatch: metadata has tone3, payload has no-tone"},
      {"checksum before limits", {{"payload.checksum", "00"}, {"query_defaults.max_paths", "20000"}},
       "payload checksum mismatch: metadata has 00, recomputed <checksum>",
       "payload checksum mismatch: metadata has 00, recomputed <checksum>"},
      {"unknown checksum algorithm", {{"payload.checksum_algorithm", "Sha256-canonical-v1"}},
       R"(unsupported checksum algorithm "Sha256-canonical-v1")",
       R"(unsupported checksum algorithm "Sha256-canonical-v1")"},
      {"FNV-1a", {{"payload.checksum_algorithm", "fnv1a64-canonical-v1"}, {"payload.checksum", "00"}},
       "payload checksum mismatch: metadata has 00, recomputed <checksum>",
       R"(unsupported checksum algorithm "fnv1a64-canonical-v1")"},
      {"damaged last entry and checksum", {{"<damage>", ""}, {"payload.checksum", "00"}},
       "invalid UTF-8 in UniDic indexed artifact reading: invalid utf-8 sequence of 1 bytes from index 0",
       R"(zh artifact payload surface "北京" has non-normalized reading "Beijing"; expected "beijing")"},
      {"damaged last entry", {{"<damage>", ""}},
       "invalid UTF-8 in UniDic indexed artifact reading: invalid utf-8 sequence of 1 bytes from index 0",
       R"(zh artifact payload surface "北京" has non-normalized reading "Beijing"; expected "beijing")"},
  };
  for (bool chinese : {false, true}) {
    for (const auto& c : cases) {
      Bundle b(chinese);
      bool damaged = false;
      // Tracks the named algorithm, so "<checksum>" is recomputed with it; the Japanese FNV-1a row
      // expects an FNV-1a value, not SHA-256.
      std::string algorithm = "sha256-canonical-v1";
      for (const auto& [key, value] : c.set) {
        if (key == "<damage>") {
          damaged = true;
          continue;
        }
        b.set(key, value);
        if (key == "payload.checksum_algorithm") algorithm = value;
      }
      if (damaged) {
        use_indexed_payload(b, chinese, damage_last_entry(chinese));
      } else {
        use_indexed_payload(b, chinese);
      }
      std::string expected = chinese ? c.zh : c.ja;
      if (auto at = expected.find("<checksum>"); at != std::string::npos) {
        const fs::path yaml = b.root() / "payload/readings.yaml";
        auto walked = chinese ? load_zh_payload(yaml, "yaml")->artifact_payload_checksum_for_algorithm(algorithm)
                              : load_unidic_payload(yaml, "yaml")->artifact_payload_checksum_for_algorithm(algorithm);
        expected.replace(at, 10, *walked);
      }
      const std::string got = b.error();
      EXPECT_EQ(got, expected) << (chinese ? "zh: " : "ja: ") << c.name;
      // The one-call load must report exactly what the stepwise run reports, for success and for
      // every failure.
      EXPECT_EQ(got, stepwise_error(b.write_metadata(), chinese)) << (chinese ? "zh: " : "ja: ") << c.name;
    }
  }
}

TEST(BundleLoader, DigestComparesExactText) {
  Bundle b(false);
  const std::string digest = io::to_lower_hex(io::sha256(read_file(b.root() / "payload/readings.yaml")));
  std::string upper = digest;
  // Upper-casing the lower-case hex digest keeps its value but changes its text. The mismatch
  // shows that digests are compared as exact strings, with the recomputed side lower-case.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  b.set("payload.file_digest", upper);
  EXPECT_EQ(b.error(), "payload file digest mismatch: metadata has " + upper + ", recomputed " + digest);
}

TEST(BundleLoader, DamagedPayloadsAreRefused) {
  // Edited after the metadata was written: the digest catches it.
  for (bool chinese : {false, true}) {
    Bundle b(chinese);
    const fs::path payload = b.root() / "payload/readings.yaml";
    const std::string original = read_file(payload);
    // Cutting the last 10 bytes leaves the metadata digest stale, so the digest check fails first.
    // Only the message prefix is checked, because the recomputed digest depends on the cut.
    write_file(payload, original.substr(0, original.size() - 10));
    EXPECT_EQ(b.error().find("payload file digest mismatch: metadata has "), 0u) << b.error();
    // Without a digest, a content change is caught by the canonical checksum.
    b.drop("payload.file_digest_algorithm");
    b.drop("payload.file_digest");
    std::string edited = original;
    // 7 is the byte length of "beijing", and 12 that of きょうと (four kana of 3 UTF-8 bytes each).
    // The edit keeps the YAML valid, so only the canonical checksum detects the changed reading.
    edited.replace(edited.find(chinese ? "beijing" : "きょうと"), chinese ? 7 : 12, chinese ? "peking" : "みやこ");
    write_file(payload, edited);
    EXPECT_EQ(b.error().find("payload checksum mismatch: metadata has "), 0u) << b.error();
    // Swapped for the other language's payload: the loader refuses it.
    write_file(payload, chinese ? kJaPayload : kZhPayload);
    EXPECT_EQ(b.error(), chinese ? "invalid zh artifact payload YAML: missing field `pinyin_view`"
                                 : "unsupported UniDic artifact payload type \"orvel.zh.reading-index.surface-readings\"");
  }
}

TEST(BundleLoader, PinyinViewMustMatchTheIndex) {
  Bundle b(true);
  b.set("build.pinyin_view", "normal");
  EXPECT_EQ(b.error(), "pinyin view mismatch: metadata has normal, payload has no-tone");
}

TEST(FileDigest, ChunkedDigestMatchesOneShot) {
  const fs::path file = fs::path(::testing::TempDir()) / ("orvel_digest_" + std::to_string(::getpid()));
  std::mt19937_64 rng(7);
  // A fixed seed makes the random bytes the same on every run. The sizes 0, 65,536 and 2 × 65,536
  // + 17 cover an empty file, a length of exactly 65,536 and a length that is not a multiple of
  // it.
  std::string bytes(65'536 * 2 + 17, '\0');
  for (char& c : bytes) c = static_cast<char>(rng());
  for (std::size_t size : {std::size_t{0}, std::size_t{65'536}, bytes.size()}) {
    write_file(file, std::string_view(bytes).substr(0, size));
    auto digest = artifact_file_digest_path(file);
    ASSERT_TRUE(digest);
    EXPECT_EQ(*digest, io::to_lower_hex(io::sha256(std::string_view(bytes).substr(0, size)))) << size;
  }
  fs::remove(file);
  // Once the file is removed, the digest reports the operating-system error rather than a digest
  // of nothing.
  EXPECT_EQ(artifact_file_digest_path(file).error().message(), "No such file or directory (os error 2)");
  // A device would be read without end (or, for /dev/null, give the digest
  // of nothing): what is not a regular file has no digest.
  for (const char* device : {"/dev/null", "/dev/zero"}) {
    EXPECT_EQ(artifact_file_digest_path(device).error().message(), "artifact payload path is not a regular file");
  }
}

}  // namespace
}  // namespace orvel::bundle
