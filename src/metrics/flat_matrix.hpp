#pragma once
// A query-by-choice matrix in one buffer, row after row: cell (i, j) at
// i * cols + j. Filled without the interpreter lock and turned into one
// Python list per row afterwards. The cells start uninitialised: the
// builders write every one of them.
//
// A large matrix is placed on huge pages where the system offers them:
// touching a fresh buffer page by page costs one page fault per 4 KiB,
// which for a 1,000 x 1,000 matrix rivals the computation itself.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <span>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace orvel {

namespace detail {

// Matrices from this size on give converted rows back, a step at a time.
inline constexpr std::size_t kDiscardFrom = std::size_t{4} << 20;
inline constexpr std::size_t kDiscardStep = std::size_t{1} << 20;

struct FreeCells {
  void operator()(void* p) const { std::free(p); }
};

// Uninitialised storage for `bytes` bytes (> 0).
inline void* allocate_cells(std::size_t bytes) {
  constexpr std::size_t kHuge = std::size_t{2} << 20;
  void* p = nullptr;
  if (bytes >= 2 * kHuge) {
    p = std::aligned_alloc(kHuge, (bytes + kHuge - 1) / kHuge * kHuge);
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (p != nullptr) madvise(p, (bytes + kHuge - 1) / kHuge * kHuge, MADV_HUGEPAGE);
#endif
  } else {
    p = std::malloc(bytes);
  }
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

}  // namespace detail

template <class Cell>
class FlatMatrix {
 public:
  FlatMatrix() = default;
  FlatMatrix(std::size_t rows, std::size_t cols)
      : rows_(rows),
        cols_(cols),
        cells_(rows == 0 || cols == 0 ? nullptr : static_cast<Cell*>(detail::allocate_cells(bytes(rows, cols)))) {}

  std::size_t rows() const { return rows_; }
  std::size_t cols() const { return cols_; }
  Cell* row(std::size_t i) { return cells_.get() + i * cols_; }
  std::span<const Cell> row(std::size_t i) const { return {cells_.get() + i * cols_, cols_}; }
  Cell& at(std::size_t i, std::size_t j) { return cells_[i * cols_ + j]; }
  // Rows as spans, as a list of rows is read: m[i][j], m.size(), m[i].size().
  std::span<const Cell> operator[](std::size_t i) const { return row(i); }
  std::size_t size() const { return rows_; }
  // Gives the memory of the rows before `row` back to the system, in whole
  // pages of a large matrix (the cells read as zero afterwards): a matrix
  // being converted row by row keeps only what is still to come.
  void discard_rows_before(std::size_t row) {
#if defined(__linux__) && defined(MADV_DONTNEED)
    if (!cells_ || rows_ * cols_ * sizeof(Cell) < detail::kDiscardFrom) return;
    constexpr std::size_t kPage = 4096;
    const auto begin = reinterpret_cast<std::uintptr_t>(cells_.get());
    const std::uintptr_t first = (begin + discarded_ + kPage - 1) / kPage * kPage;
    const std::uintptr_t last = (begin + row * cols_ * sizeof(Cell)) / kPage * kPage;
    if (last < first + detail::kDiscardStep) return;
    madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
    discarded_ = last - begin;
#else
    (void)row;
#endif
  }
  // Every cell set to `value`.
  void fill(const Cell& value) {
    if (cells_) std::fill(cells_.get(), cells_.get() + rows_ * cols_, value);
  }

 private:
  static std::size_t bytes(std::size_t rows, std::size_t cols) {
    if (rows > std::size_t(-1) / sizeof(Cell) / cols) throw std::bad_alloc();
    return rows * cols * sizeof(Cell);
  }

  std::size_t rows_ = 0;
  std::size_t cols_ = 0;
  std::size_t discarded_ = 0;  // bytes from the start given back
  std::unique_ptr<Cell[], detail::FreeCells> cells_;
};

}  // namespace orvel
