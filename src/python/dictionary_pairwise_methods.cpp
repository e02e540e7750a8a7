// The pairwise metric methods of the dictionary classes: distance,
// damerau_distance, combined_distance, within_distance,
// within_damerau_distance, normalized_similarity, normalized_distance and
// ratio.
#include <cstdint>
#include <optional>
#include <string>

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

// (left, right, *, the four options, score_cutoff)
constexpr std::size_t kFirstOption = 2;
constexpr std::size_t kPairCutoff = 6;
// (left, right, threshold, *, the four options)
constexpr std::size_t kThreshold = 2;
constexpr std::size_t kFirstWithinOption = 3;

// Receiver, binding and conversion, the measure (a cutoff, where a combined
// form's raw rule runs, or the threshold), the two copies; then, without the
// lock, method(call, left, right, measure) through the dictionary request
// that merges and checks the options.
template <class Lang, const Signature& S, class ReadMeasure, class Method>
PyObject* pair_call(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames,
                    std::size_t first_option, ReadMeasure read_measure, Method method) {
  const DictionaryContents<Lang>* contents = receiver_contents<Lang>(self, S.function_name);
  if (contents == nullptr) return nullptr;
  Arguments a;
  if (!a.parse(S, args, nargs, kwnames)) return nullptr;
  const auto measure = read_measure(a);
  if (!measure) return nullptr;
  std::string left, right;
  if (!a.copy_text(0, left) || !a.copy_text(1, right)) return nullptr;
  const DictionaryRequest<typename Lang::Front> request{contents->index, contents->options,
                                                        option_overrides(a, first_option)};
  return run_released([&] {
    return run_dictionary_request<typename Lang::PayloadError>(request, method, left, right, *measure);
  });
}

// The score_cutoff of the pair methods in its three forms, or none with the
// Python error set.
template <class Cutoff>
std::optional<typename Cutoff::type> read_pair_cutoff(const Arguments& a) {
  typename Cutoff::type cutoff;
  if (!Cutoff::read(a, kPairCutoff, cutoff)) return std::nullopt;
  return cutoff;
}

template <class Lang, const Signature& S, class Cutoff, class Method>
PyObject* pair_method(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames, Method method) {
  static_assert(S.params[kPairCutoff].kind == Cutoff::kind);
  return pair_call<Lang, S>(self, args, nargs, kwnames, kFirstOption, read_pair_cutoff<Cutoff>, method);
}

template <class Lang, const Signature& S, class Method>
PyObject* within_method(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames, Method method) {
  return pair_call<Lang, S>(
      self, args, nargs, kwnames, kFirstWithinOption,
      [](const Arguments& a) { return std::optional<std::uint64_t>(a.count(kThreshold)); }, method);
}

}  // namespace

template <class Lang>
PyObject* dictionary_distance(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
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
  return pair_method<Lang, method_signature::combined_distance<Lang>, RawCutoff>(
      self, args, nargs, kwnames, orvel::dictionary_combined_distance<typename Lang::Front>);
}

template <class Lang>
PyObject* dictionary_within_distance(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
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
  return pair_method<Lang, method_signature::ratio<Lang>, FloatCutoff>(
      self, args, nargs, kwnames, orvel::dictionary_normalized_similarity<typename Lang::Front>);
}

ORVEL_INSTANTIATE_DICTIONARY_METHOD(dictionary_distance);
ORVEL_INSTANTIATE_DICTIONARY_METHOD(dictionary_damerau_distance);
ORVEL_INSTANTIATE_DICTIONARY_METHOD(dictionary_combined_distance);
ORVEL_INSTANTIATE_DICTIONARY_METHOD(dictionary_within_distance);
ORVEL_INSTANTIATE_DICTIONARY_METHOD(dictionary_within_damerau_distance);
ORVEL_INSTANTIATE_DICTIONARY_METHOD(dictionary_normalized_similarity);
ORVEL_INSTANTIATE_DICTIONARY_METHOD(dictionary_normalized_distance);
ORVEL_INSTANTIATE_DICTIONARY_METHOD(dictionary_ratio);

}  // namespace orvel::py
