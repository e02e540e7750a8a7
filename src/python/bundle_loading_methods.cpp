// load_bundle(metadata_path, bundle_dir=None): a dictionary object over a
// verified artifact bundle, with the bundle's query defaults and names. The
// whole load, file reads and digest included, runs with the interpreter lock
// held.
#include <filesystem>
#include <optional>
#include <string>
#include <type_traits>

#include "bundle/bundle_loader.hpp"
#include "python/arguments.hpp"
#include "python/dictionary_language.hpp"
#include "python/dictionary_methods.hpp"
#include "python/dictionary_paths.hpp"
#include "python/errors.hpp"
#include "python/signatures.hpp"

namespace orvel::py {

namespace {

// Picks the loader by language at compile time and repacks its result into the contents a
// dictionary object holds; a loader failure comes back as the same BundleError, moved into the
// unexpected value.
template <class Lang>
auto load_bundle_contents(const std::filesystem::path& metadata_path,
                          const std::optional<std::filesystem::path>& bundle_dir)
    -> std::expected<DictionaryContents<Lang>, bundle::BundleError> {
  if constexpr (std::is_same_v<Lang, JapaneseLanguage>) {
    auto loaded = bundle::load_unidic_bundle(metadata_path, bundle_dir);
    if (!loaded) return std::unexpected(std::move(loaded).error());
    // The Japanese bundle's reading_field fills third_name, in the field order of
    // DictionaryContents: options, index, artifact name, source name, third name.
    return DictionaryContents<Lang>{loaded->options, std::move(loaded->index), std::move(loaded->artifact_name),
                                    std::move(loaded->source_name), std::move(loaded->reading_field)};
  } else {
    auto loaded = bundle::load_zh_bundle(metadata_path, bundle_dir);
    if (!loaded) return std::unexpected(std::move(loaded).error());
    // The Chinese bundle's pinyin_view fills the same third_name slot.
    return DictionaryContents<Lang>{loaded->options, std::move(loaded->index), std::move(loaded->artifact_name),
                                    std::move(loaded->source_name), std::move(loaded->pinyin_view)};
  }
}

}  // namespace

template <class Lang>
PyObject* dictionary_load_bundle(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  Arguments a;
  if (!a.parse(method_signature::load_bundle<Lang>, args, nargs, kwnames)) return nullptr;
  std::string metadata_path;
  if (!a.copy_text(0, metadata_path)) return nullptr;
  std::optional<std::filesystem::path> bundle_dir;
  // A bundle_dir left out or given as None stays nullopt, so the loader gets no directory at all.
  if (a.given(1)) {
    std::string dir;
    if (!a.copy_text(1, dir)) return nullptr;
    bundle_dir = std::filesystem::path(dir);
  }
  // Both paths are checked for NUL bytes before the load runs; a failing check returns at once,
  // before any file is opened.
  if (!path_without_nul(metadata_path) || (bundle_dir && !path_without_nul(bundle_dir->native()))) return nullptr;
  auto contents = load_bundle_contents<Lang>(std::filesystem::path(metadata_path), bundle_dir);
  // The bundle error goes through describe to raise_error, which leaves the Python exception set
  // for the nullptr return.
  if (!contents) {
    raise_error(describe(contents.error()));
    return nullptr;
  }
  // new_dictionary takes the contents; if it fails, it sets the error and releases them, so
  // nothing leaks on either path.
  return new_dictionary<Lang>(std::move(*contents));
}

ORVEL_INSTANTIATE_DICTIONARY_METHOD(dictionary_load_bundle);

}  // namespace orvel::py
