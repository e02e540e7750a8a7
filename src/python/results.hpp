#pragma once
// Python values of computation results; each returns a new reference, or
// nullptr with an exception set.
#include <Python.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "metrics/flat_matrix.hpp"
#include "metrics/partial_alignment.hpp"

namespace orvel::py {

PyObject* to_python(std::uint64_t count);
PyObject* to_python(double value);
PyObject* to_python(bool value);
// A matrix: one inner list per query. The rows' memory is given back to the
// system as they are converted, so that a large matrix and its Python lists
// hardly exist in full at once.
PyObject* to_python(FlatMatrix<std::uint64_t>&& matrix);
PyObject* to_python(FlatMatrix<double>&& matrix);
// A best span: None, or (score, query start, query end, text start, text
// end).
PyObject* to_python(const std::optional<DistanceAlignment>& alignment);
PyObject* to_python(const std::optional<RatioAlignment>& alignment);

}  // namespace orvel::py
