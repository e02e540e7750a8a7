// The matrix methods of the dictionary classes: every query against every
// choice, each text read once through the object's index (queries first).
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "metrics/dictionary_methods.hpp"
#include "python/cutoff_arguments.hpp"
#include "python/dictionary_call.hpp"
#include "python/dictionary_language.hpp"
#include "python/dictionary_methods.hpp"
#include "python/signatures.hpp"

namespace orvel::py {

namespace {

// The converted lists (owned copies) of queries and choices.
std::optional<std::tuple<std::vector<std::string>, std::vector<std::string>>> text_lists(Arguments& a) {
  // take_texts moves each list out of its slot, so it can be taken only once per call; the lists
  // were already copied during conversion, so nothing can fail here and the optional is always
  // engaged.
  return std::tuple(a.take_texts(0), a.take_texts(1));
}

// Fixes the shared call pattern for the matrix methods: the measure is score_cutoff read in the
// form Cutoff, and the inputs are the queries list at parameter 0 and the choices list at
// parameter 1, read only after the measure succeeded.
template <class Lang, const Signature& S, class Cutoff, class Method>
PyObject* matrix_method(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames, Method method) {
  return dictionary_call<Lang, S>(self, args, nargs, kwnames, read_cutoff<S, Cutoff>, text_lists, method);
}

}  // namespace

template <class Lang>
PyObject* dictionary_cdist_distance(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  // The form given here must match the kind the signature gives score_cutoff, or the static_assert
  // in read_cutoff stops the build.
  return matrix_method<Lang, method_signature::cdist_distance<Lang>, CountCutoff>(
      self, args, nargs, kwnames, orvel::dictionary_cdist_distance<typename Lang::Front>);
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
  // RawCutoff is the combined form, whose raw score_cutoff rule runs in dictionary_call with the
  // lock held, before the lists are taken.
  return matrix_method<Lang, method_signature::cdist_combined_distance<Lang>, RawCutoff>(
      self, args, nargs, kwnames, orvel::dictionary_cdist_combined_distance<typename Lang::Front>);
}

template <class Lang>
PyObject* dictionary_cdist_normalized_similarity(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                                                 PyObject* kwnames) {
  // Both normalized methods share FloatCutoff; only the signature and the library function differ.
  return matrix_method<Lang, method_signature::cdist_normalized_similarity<Lang>, FloatCutoff>(
      self, args, nargs, kwnames, orvel::dictionary_cdist_normalized_similarity<typename Lang::Front>);
}

template <class Lang>
PyObject* dictionary_cdist_normalized_distance(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                                               PyObject* kwnames) {
  return matrix_method<Lang, method_signature::cdist_normalized_distance<Lang>, FloatCutoff>(
      self, args, nargs, kwnames, orvel::dictionary_cdist_normalized_distance<typename Lang::Front>);
}

// Each line emits the Japanese and Chinese instantiation of one method, the only definitions other
// files can link against.
ORVEL_INSTANTIATE_DICTIONARY_METHOD(dictionary_cdist_distance);
ORVEL_INSTANTIATE_DICTIONARY_METHOD(dictionary_cdist_damerau_distance);
ORVEL_INSTANTIATE_DICTIONARY_METHOD(dictionary_cdist_combined_distance);
ORVEL_INSTANTIATE_DICTIONARY_METHOD(dictionary_cdist_normalized_similarity);
ORVEL_INSTANTIATE_DICTIONARY_METHOD(dictionary_cdist_normalized_distance);

}  // namespace orvel::py
