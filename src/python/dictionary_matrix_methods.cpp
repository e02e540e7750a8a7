// The matrix methods of the dictionary classes: every query against every
// choice, each text read once through the object's index (queries first).
#include <span>
#include <string>
#include <vector>

#include "metrics/dictionary_methods.hpp"
#include "metrics/dictionary_request.hpp"
#include "python/cutoff_arguments.hpp"
#include "python/dictionary_call_options.hpp"
#include "python/dictionary_language.hpp"
#include "python/dictionary_methods.hpp"
#include "python/gil.hpp"
#include "python/signatures.hpp"

namespace orvel::py {

namespace {

// (queries, choices, *, the four options, score_cutoff)
constexpr std::size_t kFirstOption = 2;
constexpr std::size_t kCutoff = 6;

// Receiver, binding and conversion (the lists are owned copies once
// converted), the cutoff (the combined form's raw rule); then, without the
// lock, method(call, queries, choices, cutoff) through the dictionary
// request that merges and checks the options.
template <class Lang, const Signature& S, class Cutoff, class Method>
PyObject* matrix_method(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames, Method method) {
  static_assert(S.params[kCutoff].kind == Cutoff::kind);
  const DictionaryContents<Lang>* contents = receiver_contents<Lang>(self, S.function_name);
  if (contents == nullptr) return nullptr;
  Arguments a;
  if (!a.parse(S, args, nargs, kwnames)) return nullptr;
  typename Cutoff::type cutoff;
  if (!Cutoff::read(a, kCutoff, cutoff)) return nullptr;
  const std::vector<std::string> queries = a.take_texts(0);
  const std::vector<std::string> choices = a.take_texts(1);
  const DictionaryRequest<typename Lang::Front> request{contents->index, contents->options,
                                                        option_overrides(a, kFirstOption)};
  return run_released([&] {
    return run_dictionary_request<typename Lang::PayloadError>(request, method, std::span<const std::string>(queries),
                                                               std::span<const std::string>(choices), cutoff);
  });
}

}  // namespace

template <class Lang>
PyObject* dictionary_cdist_distance(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  return matrix_method<Lang, method_signature::cdist_distance<Lang>, CountCutoff>(self, args, nargs, kwnames,
                                                             orvel::dictionary_cdist_distance<typename Lang::Front>);
}

template <class Lang>
PyObject* dictionary_cdist_damerau_distance(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                                            PyObject* kwnames) {
  return matrix_method<Lang, method_signature::cdist_damerau_distance<Lang>, CountCutoff>(
      self, args, nargs, kwnames, orvel::dictionary_cdist_damerau_distance<typename Lang::Front>);
}

template <class Lang>
PyObject* dictionary_cdist_combined_distance(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                                             PyObject* kwnames) {
  return matrix_method<Lang, method_signature::cdist_combined_distance<Lang>, RawCutoff>(
      self, args, nargs, kwnames, orvel::dictionary_cdist_combined_distance<typename Lang::Front>);
}

template <class Lang>
PyObject* dictionary_cdist_normalized_similarity(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                                                 PyObject* kwnames) {
  return matrix_method<Lang, method_signature::cdist_normalized_similarity<Lang>, FloatCutoff>(
      self, args, nargs, kwnames, orvel::dictionary_cdist_normalized_similarity<typename Lang::Front>);
}

template <class Lang>
PyObject* dictionary_cdist_normalized_distance(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                                               PyObject* kwnames) {
  return matrix_method<Lang, method_signature::cdist_normalized_distance<Lang>, FloatCutoff>(
      self, args, nargs, kwnames, orvel::dictionary_cdist_normalized_distance<typename Lang::Front>);
}

ORVEL_INSTANTIATE_DICTIONARY_METHOD(dictionary_cdist_distance);
ORVEL_INSTANTIATE_DICTIONARY_METHOD(dictionary_cdist_damerau_distance);
ORVEL_INSTANTIATE_DICTIONARY_METHOD(dictionary_cdist_combined_distance);
ORVEL_INSTANTIATE_DICTIONARY_METHOD(dictionary_cdist_normalized_similarity);
ORVEL_INSTANTIATE_DICTIONARY_METHOD(dictionary_cdist_normalized_distance);

}  // namespace orvel::py
