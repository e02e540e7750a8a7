// The lane walk for processors with AVX2: compiled with -mavx2
// (src/core/CMakeLists.txt) and entered only after a run-time check. Two
// 256-bit registers hold the 64 lanes.
#include <immintrin.h>

#include "core/lane_walk_kernel.hpp"

namespace orvel::lanewalk {

namespace {

struct Avx2 {
  // One all-ones or all-zero byte per lane, as the 256-bit compare gives, split into the same two
  // halves as the vector.
  struct Mask {
    __m256i lo, hi;
  };
  // lo holds lanes 0 to 31 and hi lanes 32 to 63, the first and second 32 bytes of a 64-byte row.
  __m256i lo, hi;

  // Aligned loads need 32-byte alignment for each half; 64-byte aligned rows give it to both p and
  // p + 32.
  static Avx2 load(const void* p) {
    const auto* q = static_cast<const __m256i*>(p);
    return {_mm256_load_si256(q), _mm256_load_si256(q + 1)};
  }
  static void store(void* p, Avx2 a) {
    auto* q = static_cast<__m256i*>(p);
    _mm256_store_si256(q, a.lo);
    _mm256_store_si256(q + 1, a.hi);
  }
  static Avx2 splat(unsigned char x) {
    const __m256i v = _mm256_set1_epi8(static_cast<char>(x));
    return {v, v};
  }
  static Avx2 add(Avx2 a, Avx2 b) { return {_mm256_add_epi8(a.lo, b.lo), _mm256_add_epi8(a.hi, b.hi)}; }
  // Unsigned minimum, so 255 ("no value yet") always loses to any real lane value.
  static Avx2 min(Avx2 a, Avx2 b) { return {_mm256_min_epu8(a.lo, b.lo), _mm256_min_epu8(a.hi, b.hi)}; }
  static Mask eq(Avx2 a, Avx2 b) { return {_mm256_cmpeq_epi8(a.lo, b.lo), _mm256_cmpeq_epi8(a.hi, b.hi)}; }
  static Mask any(Mask m, Mask n) { return {_mm256_or_si256(m.lo, n.lo), _mm256_or_si256(m.hi, n.hi)}; }
  static Mask both(Mask m, Mask n) { return {_mm256_and_si256(m.lo, n.lo), _mm256_and_si256(m.hi, n.hi)}; }
  // Blendv takes its second operand where a mask byte's top bit is set, so b and a are passed
  // swapped to yield a where m holds.
  static Avx2 select(Mask m, Avx2 a, Avx2 b) {
    return {_mm256_blendv_epi8(b.lo, a.lo, m.lo), _mm256_blendv_epi8(b.hi, a.hi, m.hi)};
  }
};

}  // namespace

// Resolving swaps here gives the kernel a compile-time kSwaps, so its transposition code is absent
// from the plain walk.
void walk_avx2(bool swaps, const Program& program, const Lanes& lanes, void* columns, void* base, unsigned char* out,
               unsigned first, unsigned last) {
  auto* c = static_cast<unsigned char*>(columns);
  auto* b = static_cast<unsigned char*>(base);
  if (swaps) {
    walk<Avx2, true>(program, lanes, c, b, out, first, last);
  } else {
    walk<Avx2, false>(program, lanes, c, b, out, first, last);
  }
}

}  // namespace orvel::lanewalk
