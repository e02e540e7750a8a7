#pragma once
// What the Japanese and Chinese dictionary classes share, and the little in
// which they differ: the class name and the reading front (ja::ReadingFront,
// zh::ReadingFront), which brings the index, the reading error and the
// payload error that carries the option limits. Every method of the classes
// is written once over a DictionaryClass and instantiated for both.
#include <Python.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/dictionary_options.hpp"
#include "core/lattice.hpp"
#include "ja/reading_front.hpp"
#include "ja/unidic_reading_index.hpp"
#include "metrics/dictionary_methods.hpp"
#include "zh/cedict_reading_index.hpp"
#include "zh/reading_front.hpp"

namespace orvel::py {

// A string literal usable as a template argument (for the qualified method
// names of binding-layer messages).
template <std::size_t N>
struct Literal {
  char text[N];
  constexpr Literal(const char (&s)[N]) { std::copy_n(s, N, text); }
};

// A class of the module: its name, and the reading front whose index,
// errors and readings it holds and calls.
template <Literal Name, class ReadingFront>
struct DictionaryClass {
  static constexpr Literal kClassName = Name;
  using Front = ReadingFront;
  using Index = typename Front::Index;
  using ReadingError = typename Front::ReadingError;
  using PayloadError = typename Front::PayloadError;
};

using JapaneseLanguage = DictionaryClass<"JapaneseDictionary", ja::ReadingFront>;
using ChineseLanguage = DictionaryClass<"ChineseDictionary", zh::ReadingFront>;

// "JapaneseDictionary.distance", as binding-layer messages name a method.
template <Literal Class, Literal Method>
struct QualifiedName {
  static constexpr auto value = [] {
    constexpr std::size_t class_chars = sizeof(Class.text) - 1;
    std::array<char, sizeof(Class.text) + sizeof(Method.text)> out{};
    std::copy_n(Class.text, class_chars, out.begin());
    out[class_chars] = '.';
    std::copy_n(Method.text, sizeof(Method.text), out.begin() + class_chars + 1);
    return out;
  }();
};

template <class Lang, Literal Method>
constexpr const char* qualified_name() {
  return QualifiedName<Lang::kClassName, Method>::value.data();
}

// Everything a dictionary object holds. Written once, at construction, and
// only read afterwards, also by computations running without the lock.
template <class Lang>
struct DictionaryContents {
  DictionaryOptions options;
  typename Lang::Index index;
  std::optional<std::string> artifact_name;
  std::optional<std::string> source_name;
  // reading_field (Japanese) or pinyin_view (Chinese).
  std::optional<std::string> third_name;
};

// The Python object: a header and the contents, owned.
template <class Lang>
struct DictionaryObject {
  PyObject_HEAD
  DictionaryContents<Lang>* contents;
};

using PyJapaneseDictionary = DictionaryObject<JapaneseLanguage>;
using PyChineseDictionary = DictionaryObject<ChineseLanguage>;

// The class of each language (dictionary_types.cpp).
template <class Lang>
PyTypeObject* dictionary_type();

// A new object of the language's class owning `contents`, or nullptr with
// the Python error set (the contents are then released).
template <class Lang>
PyObject* new_dictionary(DictionaryContents<Lang> contents);

// The object's contents when `self` is an instance of the class, else
// nullptr with the binding layer's TypeError set.
template <class Lang>
const DictionaryContents<Lang>* receiver_contents(PyObject* self, const char* qualified_method);

}  // namespace orvel::py
