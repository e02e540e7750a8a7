// distance, damerau_distance, combined_distance, normalized_distance,
// normalized_similarity and ratio: (left, right, *, score_cutoff=None).
#include "metrics/text_metrics.hpp"
#include "python/cutoff_arguments.hpp"
#include "python/free_functions.hpp"
#include "python/gil.hpp"
#include "python/signatures.hpp"

namespace orvel::py {

namespace {

// Binds, reads the cutoff (the raw rule runs before any text is copied),
// copies both texts and runs work(left, right, cutoff) without the lock.
template <const Signature& S, class Cutoff, class Work>
PyObject* text_pair_call(PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames, Work work) {
  static_assert(S.params[2].kind == Cutoff::kind);
  BasicArguments<S.params.size()> a;
  if (!a.parse(S, args, nargs, kwnames)) return nullptr;
  typename Cutoff::type cutoff;
  if (!Cutoff::read(a, 2, cutoff)) return nullptr;
  // Short texts stay inside these objects: the common call allocates nothing.
  OwnedText left, right;
  if (!a.copy_text(0, left) || !a.copy_text(1, right)) return nullptr;
  return run_released([&] { return work(left.view(), right.view(), cutoff); });
}

}  // namespace

PyObject* py_distance(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  return text_pair_call<function_signature::distance, CountCutoff>(args, nargs, kwnames, text_distance);
}

PyObject* py_damerau_distance(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  return text_pair_call<function_signature::damerau_distance, CountCutoff>(args, nargs, kwnames,
                                     raw_damerau_distance_pair_with_cutoff);
}

// A free call has no readings to combine: the surface Damerau distance.
PyObject* py_combined_distance(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  return text_pair_call<function_signature::combined_distance, RawCutoff>(args, nargs, kwnames,
                                   raw_damerau_distance_pair_with_cutoff);
}

PyObject* py_normalized_distance(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  return text_pair_call<function_signature::normalized_distance, FloatCutoff>(
      args, nargs, kwnames, text_normalized_distance);
}

PyObject* py_normalized_similarity(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  return text_pair_call<function_signature::normalized_similarity, FloatCutoff>(
      args, nargs, kwnames, text_normalized_similarity);
}

PyObject* py_ratio(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  return text_pair_call<function_signature::ratio, FloatCutoff>(args, nargs, kwnames, text_normalized_similarity);
}

}  // namespace orvel::py
