// The text matrices: (queries, choices, *, score_cutoff=None).
#include "metrics/cdist_string_matrices.hpp"
#include "python/cutoff_arguments.hpp"
#include "python/free_functions.hpp"
#include "python/gil.hpp"
#include "python/signatures.hpp"

namespace orvel::py {

namespace {

// `build` is called with (queries, choices, cutoff); the builders' kernel
// parameter keeps its default.
template <const Signature& S, class Cutoff, class Build>
PyObject* matrix_call(PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames, Build build) {
  // Checked at compile time: parameter 2 of the signature must be of the kind this Cutoff class
  // reads, so a mismatched pairing does not build.
  static_assert(S.params[2].kind == Cutoff::kind);
  Arguments a;
  if (!a.parse(S, args, nargs, kwnames)) return nullptr;
  typename Cutoff::type cutoff;
  // The cutoff is validated before the lists are copied, so a bad cutoff fails without copying any
  // text.
  if (!Cutoff::read(a, 2, cutoff)) return nullptr;
  // Both lists are copied into owned vectors while the lock is held. The lambda below captures
  // them by reference, and they outlive run_released.
  const std::vector<std::string> queries = a.take_texts(0);
  const std::vector<std::string> choices = a.take_texts(1);
  return run_released([&] { return build(queries, choices, cutoff); });
}

}  // namespace

// The lambda defers the call to its body, so overload resolution and default arguments apply
// there; a bare function name could not carry them. Count cutoffs go with the plain distances,
// RawCutoff with the combined one, and FloatCutoff with the normalized pair.
PyObject* py_cdist_distance(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  return matrix_call<function_signature::cdist_distance, CountCutoff>(
      args, nargs, kwnames, [](auto&... a) { return cdist_string_distance_matrix(a...); });
}

PyObject* py_cdist_damerau_distance(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  return matrix_call<function_signature::cdist_damerau_distance, CountCutoff>(
      args, nargs, kwnames, [](auto&... a) { return cdist_string_damerau_distance_matrix(a...); });
}

PyObject* py_cdist_combined_distance(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  return matrix_call<function_signature::cdist_combined_distance, RawCutoff>(
      args, nargs, kwnames, [](auto&... a) { return cdist_string_combined_distance_matrix(a...); });
}

PyObject* py_cdist_normalized_distance(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  return matrix_call<function_signature::cdist_normalized_distance, FloatCutoff>(
      args, nargs, kwnames, [](auto&... a) { return cdist_string_normalized_distance_matrix(a...); });
}

PyObject* py_cdist_normalized_similarity(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  return matrix_call<function_signature::cdist_normalized_similarity, FloatCutoff>(
      args, nargs, kwnames, [](auto&... a) { return cdist_string_similarity_matrix(a...); });
}

}  // namespace orvel::py
