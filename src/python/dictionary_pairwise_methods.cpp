// The pairwise metric methods of the dictionary classes: distance,
// damerau_distance, combined_distance, within_distance,
// within_damerau_distance, normalized_similarity, normalized_distance and
// ratio.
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

// The copies of left and right.
std::optional<std::tuple<std::string, std::string>> text_pair(const Arguments& a) {
  // Both strings start engaged and empty, so copy_text can write straight into the tuple's
  // elements.
  std::optional<std::tuple<std::string, std::string>> texts(std::in_place);
  // left is copied before right, and a failed copy skips the rest; the nullopt tells
  // dictionary_call that the UTF-8 encoding error is already set.
  if (!a.copy_text(0, std::get<0>(*texts)) || !a.copy_text(1, std::get<1>(*texts))) return std::nullopt;
  return texts;
}

// Pairwise methods scored against a score_cutoff: the measure is read in the form Cutoff, whose
// kind must agree with the signature's score_cutoff (a static_assert in read_cutoff checks this),
// and the inputs are the two texts.
template <class Lang, const Signature& S, class Cutoff, class Method>
PyObject* pair_method(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames, Method method) {
  return dictionary_call<Lang, S>(self, args, nargs, kwnames, read_cutoff<S, Cutoff>, text_pair, method);
}

// The within methods take a threshold instead of a cutoff; read_threshold hands back the converted
// Count slot as an engaged optional, so only binding and text copying can fail here.
template <class Lang, const Signature& S, class Method>
PyObject* within_method(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames, Method method) {
  return dictionary_call<Lang, S>(self, args, nargs, kwnames, read_threshold<S>, text_pair, method);
}

}  // namespace

template <class Lang>
PyObject* dictionary_distance(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  // distance and damerau_distance share CountCutoff and differ only in signature and library
  // function.
  return pair_method<Lang, method_signature::distance<Lang>, CountCutoff>(
      self, args, nargs, kwnames, orvel::dictionary_distance<typename Lang::Front>);
}

template <class Lang>
PyObject* dictionary_damerau_distance(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  return pair_method<Lang, method_signature::damerau_distance<Lang>, CountCutoff>(
      self, args, nargs, kwnames, orvel::dictionary_damerau_distance<typename Lang::Front>);
}

template <class Lang>
PyObject* dictionary_combined_distance(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                                       PyObject* kwnames) {
  // The raw rule of RawCutoff runs in dictionary_call with the lock held, so a refused cutoff
  // raises before either text is copied.
  return pair_method<Lang, method_signature::combined_distance<Lang>, RawCutoff>(
      self, args, nargs, kwnames, orvel::dictionary_combined_distance<typename Lang::Front>);
}

template <class Lang>
PyObject* dictionary_within_distance(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  // The threshold reaches the library function as its final argument, after the two texts, in the
  // place where the other methods pass their cutoff.
  return within_method<Lang, method_signature::within_distance<Lang>>(
      self, args, nargs, kwnames, orvel::dictionary_within_distance<typename Lang::Front>);
}

template <class Lang>
PyObject* dictionary_within_damerau_distance(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                                             PyObject* kwnames) {
  return within_method<Lang, method_signature::within_damerau_distance<Lang>>(
      self, args, nargs, kwnames, orvel::dictionary_within_damerau_distance<typename Lang::Front>);
}

template <class Lang>
PyObject* dictionary_normalized_similarity(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                                           PyObject* kwnames) {
  // The normalized pair reads a FloatCutoff, the same form ratio uses below.
  return pair_method<Lang, method_signature::normalized_similarity<Lang>, FloatCutoff>(
      self, args, nargs, kwnames, orvel::dictionary_normalized_similarity<typename Lang::Front>);
}

template <class Lang>
PyObject* dictionary_normalized_distance(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                                         PyObject* kwnames) {
  return pair_method<Lang, method_signature::normalized_distance<Lang>, FloatCutoff>(
      self, args, nargs, kwnames, orvel::dictionary_normalized_distance<typename Lang::Front>);
}

// Exactly normalized_similarity; only the name in binding messages differs.
template <class Lang>
PyObject* dictionary_ratio(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  // The ratio signature still decides which parameters are accepted, so it must keep the names
  // that param_index looks up, score_cutoff and max_readings_per_segment, or the consteval lookup
  // fails the build.
  return pair_method<Lang, method_signature::ratio<Lang>, FloatCutoff>(
      self, args, nargs, kwnames, orvel::dictionary_normalized_similarity<typename Lang::Front>);
}

// Instantiates each method for both languages; a method left out here has no definition visible to
// the files that register it.
ORVEL_INSTANTIATE_DICTIONARY_METHOD(dictionary_distance);
ORVEL_INSTANTIATE_DICTIONARY_METHOD(dictionary_damerau_distance);
ORVEL_INSTANTIATE_DICTIONARY_METHOD(dictionary_combined_distance);
ORVEL_INSTANTIATE_DICTIONARY_METHOD(dictionary_within_distance);
ORVEL_INSTANTIATE_DICTIONARY_METHOD(dictionary_within_damerau_distance);
ORVEL_INSTANTIATE_DICTIONARY_METHOD(dictionary_normalized_similarity);
ORVEL_INSTANTIATE_DICTIONARY_METHOD(dictionary_normalized_distance);
ORVEL_INSTANTIATE_DICTIONARY_METHOD(dictionary_ratio);

}  // namespace orvel::py
