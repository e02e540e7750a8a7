// Best-span alignment: (query, text, max_span_chars, *, score_cutoff=None),
// returning None or (score, query start, query end, text start, text end).
#include <string>

#include "metrics/partial_alignment.hpp"
#include "python/cutoff_arguments.hpp"
#include "python/free_functions.hpp"
#include "python/gil.hpp"
#include "python/signatures.hpp"

namespace orvel::py {

namespace {

template <const Signature& S, class Cutoff, class Align>
PyObject* alignment_call(PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames, Align align) {
  // The cutoff sits at index 3 because index 2 is the positional span limit.
  static_assert(S.params[3].kind == Cutoff::kind);
  Arguments a;
  if (!a.parse(S, args, nargs, kwnames)) return nullptr;
  typename Cutoff::type cutoff;
  if (!Cutoff::read(a, 3, cutoff)) return nullptr;
  std::string query, text;
  // Both texts become std::string copies under the lock, since the alignment runs unlocked and
  // must touch no Python object.
  if (!a.copy_text(0, query) || !a.copy_text(1, text)) return nullptr;
  const std::uint64_t span_limit = a.count(2);
  return run_released([&] { return align(query, text, span_limit, cutoff); });
}

}  // namespace

// The distance alignment takes a count cutoff and the ratio alignment a float one. Both pass the
// metric function directly as Align.
PyObject* py_partial_distance_alignment(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  return alignment_call<function_signature::partial_distance_alignment, CountCutoff>(
      args, nargs, kwnames, partial_distance_alignment);
}

PyObject* py_partial_ratio_alignment(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  return alignment_call<function_signature::partial_ratio_alignment, FloatCutoff>(
      args, nargs, kwnames, partial_ratio_alignment);
}

}  // namespace orvel::py
