// The best-span methods of the dictionary classes: the stretch of `text`
// whose readings best match the readings of `query`.
//
// Two widths meet here: the positional max_span_chars bounds the spans of
// `text` (0 = automatic, no upper limit), while reading_max_span_chars is the
// reading option max_span_chars, limit-checked like every option.
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

#include "metrics/dictionary_methods.hpp"
#include "python/cutoff_arguments.hpp"
#include "python/dictionary_call.hpp"
#include "python/dictionary_language.hpp"
#include "python/dictionary_methods.hpp"
#include "python/signatures.hpp"

namespace orvel::py {

namespace {

// The copies of query and text, and the span width max_span_chars.
std::optional<std::tuple<std::string, std::string, std::uint64_t>> span_search(const Arguments& a) {
  std::optional<std::tuple<std::string, std::string, std::uint64_t>> inputs(std::in_place);
  if (!a.copy_text(0, std::get<0>(*inputs)) || !a.copy_text(1, std::get<1>(*inputs))) return std::nullopt;
  std::get<2>(*inputs) = a.count(2);
  return inputs;
}

template <class Lang, const Signature& S, class Cutoff, class Search>
PyObject* partial_method(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames, Search search) {
  return dictionary_call<Lang, S>(self, args, nargs, kwnames, read_cutoff<S, Cutoff>, span_search, search);
}

}  // namespace

template <class Lang>
PyObject* dictionary_partial_ratio_alignment(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                                             PyObject* kwnames) {
  return partial_method<Lang, method_signature::partial_ratio_alignment<Lang>, FloatCutoff>(
      self, args, nargs, kwnames, orvel::dictionary_partial_ratio<typename Lang::Front>);
}

template <class Lang>
PyObject* dictionary_partial_distance_alignment(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                                                PyObject* kwnames) {
  return partial_method<Lang, method_signature::partial_distance_alignment<Lang>, CountCutoff>(
      self, args, nargs, kwnames, orvel::dictionary_partial_distance<typename Lang::Front>);
}

ORVEL_INSTANTIATE_DICTIONARY_METHOD(dictionary_partial_ratio_alignment);
ORVEL_INSTANTIATE_DICTIONARY_METHOD(dictionary_partial_distance_alignment);

}  // namespace orvel::py
