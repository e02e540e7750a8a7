#include "python/results.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <span>
#include <utility>

#include "python/py_ref.hpp"

namespace orvel::py {

PyObject* to_python(std::uint64_t count) { return PyLong_FromUnsignedLongLong(count); }
PyObject* to_python(double value) { return PyFloat_FromDouble(value); }
PyObject* to_python(bool value) { return PyBool_FromLong(value ? 1 : 0); }

namespace {

template <class Score>
PyObject* alignment_to_python(const std::optional<SpanAlignment<Score>>& alignment) {
  if (!alignment) Py_RETURN_NONE;
  return Py_BuildValue("(NKKKK)", to_python(alignment->score),
                       static_cast<unsigned long long>(alignment->query_start),
                       static_cast<unsigned long long>(alignment->query_end),
                       static_cast<unsigned long long>(alignment->text_start),
                       static_cast<unsigned long long>(alignment->text_end));
}

}  // namespace

PyObject* to_python(const std::optional<DistanceAlignment>& alignment) { return alignment_to_python(alignment); }
PyObject* to_python(const std::optional<RatioAlignment>& alignment) { return alignment_to_python(alignment); }

namespace {

// Each row list is created at its final size and filled in place; `cell`
// returns a new reference or nullptr with an exception set.
template <class Cell, class MakeCell>
PyObject* flat_matrix_to_python(FlatMatrix<Cell>& matrix, MakeCell cell) {
  PyRef rows(PyList_New(static_cast<Py_ssize_t>(matrix.rows())));
  if (!rows) return nullptr;
  for (std::size_t i = 0; i < matrix.rows(); ++i) {
    PyRef row(PyList_New(static_cast<Py_ssize_t>(matrix.cols())));
    if (!row) return nullptr;
    const std::span<const Cell> cells = std::as_const(matrix).row(i);
    PyObject** items = reinterpret_cast<PyListObject*>(row.get())->ob_item;
    for (std::size_t j = 0; j < cells.size(); ++j) {
      PyObject* value = cell(cells[j]);
      if (value == nullptr) return nullptr;
      items[j] = value;
    }
    PyList_SET_ITEM(rows.get(), static_cast<Py_ssize_t>(i), row.release());
    matrix.discard_rows_before(i + 1);
  }
  return rows.release();
}

// Distances are mostly small: when every cell is below kSmall, one int
// object per value serves all the cells that hold it.
class SmallCounts {
 public:
  static constexpr std::uint64_t kSmall = 4096;

  SmallCounts() = default;
  SmallCounts(const SmallCounts&) = delete;
  SmallCounts& operator=(const SmallCounts&) = delete;
  ~SmallCounts() {
    for (std::size_t v = 0; v < count_; ++v) Py_XDECREF(objects_[v]);
  }

  // Objects for 0..largest; false with an exception set.
  bool make(std::uint64_t largest) {
    for (count_ = 0; count_ <= largest; ++count_) {
      objects_[count_] = PyLong_FromUnsignedLongLong(count_);
      if (objects_[count_] == nullptr) return false;
    }
    return true;
  }
  PyObject* get(std::uint64_t value) const {
    Py_INCREF(objects_[value]);
    return objects_[value];
  }

 private:
  std::size_t count_ = 0;
  PyObject* objects_[kSmall] = {};
};

// Similarities and normalized distances take few distinct values (ratios of
// small distances and lengths): equal cells share one float object, looked
// up by the value's bits in a small direct-mapped table. A value whose slot
// holds another keeps a float of its own.
class SharedFloats {
 public:
  SharedFloats() = default;
  SharedFloats(const SharedFloats&) = delete;
  SharedFloats& operator=(const SharedFloats&) = delete;
  ~SharedFloats() {
    for (const Slot& slot : slots_) Py_XDECREF(slot.object);
  }

  // A new reference, or nullptr with an exception set.
  PyObject* get(double value) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    Slot& slot = slots_[(bits * 0x9E3779B97F4A7C15ULL) >> (64 - kSlotBits)];
    if (slot.object != nullptr && slot.bits == bits) {
      Py_INCREF(slot.object);
      return slot.object;
    }
    PyObject* object = PyFloat_FromDouble(value);
    if (object != nullptr && slot.object == nullptr) {
      Py_INCREF(object);
      slot = Slot{bits, object};
    }
    return object;
  }

 private:
  static constexpr unsigned kSlotBits = 12;
  struct Slot {
    std::uint64_t bits = 0;
    PyObject* object = nullptr;
  };
  std::array<Slot, std::size_t{1} << kSlotBits> slots_{};
};

}  // namespace

PyObject* to_python(FlatMatrix<std::uint64_t>&& matrix) {
  std::uint64_t largest = 0;
  for (std::size_t i = 0; i < matrix.rows(); ++i) {
    for (const std::uint64_t v : std::as_const(matrix).row(i)) largest = std::max(largest, v);
  }
  if (largest >= SmallCounts::kSmall) return flat_matrix_to_python(matrix, [](std::uint64_t v) { return to_python(v); });
  SmallCounts small;
  if (!small.make(largest)) return nullptr;
  return flat_matrix_to_python(matrix, [&small](std::uint64_t v) { return small.get(v); });
}

PyObject* to_python(FlatMatrix<double>&& matrix) {
  SharedFloats floats;
  return flat_matrix_to_python(matrix, [&floats](double v) { return floats.get(v); });
}

}  // namespace orvel::py
