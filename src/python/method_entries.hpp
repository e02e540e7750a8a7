#pragma once
// The method table entries of the module's callables, made from their
// signatures (python/signatures.hpp): the name, the guarded fast-call
// function, and a doc string that holds only the text signature made from
// the parameter table,
//
//   distance($self, left, right, *, max_paths=None, score_cutoff=None)\n--\n\n
//
// (with $self for the methods of an instance; keyword-only parameters after
// the *; an optional parameter's default as its table gives it, else None).
// Python shows it as __text_signature__ and leaves __doc__ None.
#include <Python.h>

#include <array>
#include <cstddef>
#include <string_view>

#include "python/arguments.hpp"
#include "python/entry_guard.hpp"

namespace orvel::py {

// The callable's own name: function_name after its class, if any
// ("distance" of "JapaneseDictionary.distance").
constexpr const char* callable_name(const Signature& signature) {
  const char* name = signature.function_name;
  for (const char* p = name; *p != '\0'; ++p) {
    if (*p == '.') name = p + 1;
  }
  return name;
}

// Writes the doc string of `signature` to `out` (nothing when out is
// nullptr) and returns its length.
constexpr std::size_t write_signature_doc(const Signature& signature, bool with_self, char* out) {
  std::size_t size = 0;
  const auto put = [&](std::string_view text) {
    for (const char c : text) {
      if (out != nullptr) out[size] = c;
      ++size;
    }
  };
  bool first = true;
  const auto item = [&](std::string_view text) {
    if (!first) put(", ");
    first = false;
    put(text);
  };
  put(callable_name(signature));
  put("(");
  if (with_self) item("$self");
  bool keyword_only = false;
  for (const Param& p : signature.params) {
    if (p.form == Param::KeywordOnly && !keyword_only) {
      item("*");
      keyword_only = true;
    }
    item(p.name);
    if (p.form != Param::Required) {
      put("=");
      put(p.default_text != nullptr ? p.default_text : "None");
    }
  }
  put(")\n--\n\n");
  return size;
}

template <const Signature& S, bool WithSelf>
inline constexpr auto kSignatureDoc = [] {
  std::array<char, write_signature_doc(S, WithSelf, nullptr) + 1> doc{};
  write_signature_doc(S, WithSelf, doc.data());
  return doc;
}();

// A module function.
template <const Signature& S, FastCallEntry F>
PyMethodDef function_entry() {
  return {callable_name(S), ORVEL_GUARDED_FASTCALL(F), METH_FASTCALL | METH_KEYWORDS, kSignatureDoc<S, false>.data()};
}

// A method of an instance, or with METH_STATIC a static method.
template <const Signature& S, FastCallEntry F, int Flags = 0>
PyMethodDef method_entry() {
  return {callable_name(S), ORVEL_GUARDED_FASTCALL(F), METH_FASTCALL | METH_KEYWORDS | Flags,
          kSignatureDoc<S, (Flags & METH_STATIC) == 0>.data()};
}

}  // namespace orvel::py
