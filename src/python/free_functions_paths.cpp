// The path-list functions: (left_paths, right_paths, *, score_cutoff=None)
// and the two threshold tests (left_paths, right_paths, threshold).
#include "metrics/path_metrics.hpp"
#include "python/cutoff_arguments.hpp"
#include "python/free_functions.hpp"
#include "python/gil.hpp"
#include "python/signatures.hpp"

namespace orvel::py {

namespace {

// Reads the cutoff at index 2 before taking either path list, so an invalid cutoff fails before
// any copying.
template <const Signature& S, class Cutoff, class Work>
PyObject* path_pair_call(PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames, Work work) {
  static_assert(S.params[2].kind == Cutoff::kind);
  Arguments a;
  if (!a.parse(S, args, nargs, kwnames)) return nullptr;
  typename Cutoff::type cutoff;
  if (!Cutoff::read(a, 2, cutoff)) return nullptr;
  PathList left = a.take_texts(0);
  PathList right = a.take_texts(1);
  // The lists are moved into work because nothing here uses them afterwards, and work runs only
  // once.
  return run_released([&] { return work(std::move(left), std::move(right), cutoff); });
}

// The threshold tests take no cutoff. The third argument is read as a count after both lists are
// copied.
template <const Signature& S, class Work>
PyObject* within_call(PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames, Work work) {
  Arguments a;
  if (!a.parse(S, args, nargs, kwnames)) return nullptr;
  PathList left = a.take_texts(0);
  PathList right = a.take_texts(1);
  const std::uint64_t threshold = a.count(2);
  return run_released([&] { return work(std::move(left), std::move(right), threshold); });
}

// A single named function with the (left, right, cutoff) shape, so it can be passed as Work.
std::expected<double, MetricError> similarity(const PathList& left, const PathList& right, ScoreCutoff cutoff) {
  return normalized_similarity_paths(left, right, cutoff);
}

// Same wrapping as similarity, around the normalized path distance.
std::expected<double, MetricError> normalized_distance(const PathList& left, const PathList& right,
                                                       ScoreCutoff cutoff) {
  return normalized_distance_paths(left, right, cutoff);
}

}  // namespace

// distance_paths already has the needed shape and is passed directly.
PyObject* py_distance_paths(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  return path_pair_call<function_signature::distance_paths, CountCutoff>(args, nargs, kwnames, distance_paths);
}

PyObject* py_damerau_distance_paths(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  return path_pair_call<function_signature::damerau_distance_paths, CountCutoff>(
      args, nargs, kwnames, damerau_distance_paths);
}

PyObject* py_normalized_distance_paths(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  return path_pair_call<function_signature::normalized_distance_paths, FloatCutoff>(
      args, nargs, kwnames, normalized_distance);
}

PyObject* py_normalized_similarity_paths(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  return path_pair_call<function_signature::normalized_similarity_paths, FloatCutoff>(args, nargs, kwnames, similarity);
}

// This uses the same similarity wrapper as normalized_similarity_paths, so both Python functions
// return the same value for the same arguments.
PyObject* py_ratio_paths(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  return path_pair_call<function_signature::ratio_paths, FloatCutoff>(args, nargs, kwnames, similarity);
}

PyObject* py_within_distance_paths(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  // Both threshold functions pass their metric directly, with the threshold read by count.
  return within_call<function_signature::within_distance_paths>(args, nargs, kwnames, within_distance_paths);
}

PyObject* py_within_damerau_distance_paths(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  return within_call<function_signature::within_damerau_distance_paths>(
      args, nargs, kwnames, within_damerau_distance_paths);
}

}  // namespace orvel::py
