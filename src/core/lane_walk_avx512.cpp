// The lane walk for processors with AVX-512 F and BW: compiled with
// -mavx512f -mavx512bw (src/core/CMakeLists.txt) and entered only after a
// run-time check. One 512-bit register holds the 64 lanes.
#include <immintrin.h>

#include "core/lane_walk_kernel.hpp"

namespace orvel::lanewalk {

namespace {

struct Avx512 {
  using Mask = __mmask64;
  __m512i v;

  static Avx512 load(const void* p) { return {_mm512_load_si512(p)}; }
  static void store(void* p, Avx512 a) { _mm512_store_si512(p, a.v); }
  static Avx512 splat(unsigned char x) { return {_mm512_set1_epi8(static_cast<char>(x))}; }
  static Avx512 add(Avx512 a, Avx512 b) { return {_mm512_add_epi8(a.v, b.v)}; }
  static Avx512 min(Avx512 a, Avx512 b) { return {_mm512_min_epu8(a.v, b.v)}; }
  static Mask eq(Avx512 a, Avx512 b) { return _mm512_cmpeq_epi8_mask(a.v, b.v); }
  static Mask any(Mask m, Mask n) { return m | n; }
  static Mask both(Mask m, Mask n) { return m & n; }
  static Avx512 select(Mask m, Avx512 a, Avx512 b) { return {_mm512_mask_blend_epi8(m, b.v, a.v)}; }
};

}  // namespace

void walk_avx512(bool swaps, const Program& program, const Lanes& lanes, void* columns, void* base, unsigned char* out,
                 unsigned first, unsigned last) {
  auto* c = static_cast<unsigned char*>(columns);
  auto* b = static_cast<unsigned char*>(base);
  if (swaps) {
    walk<Avx512, true>(program, lanes, c, b, out, first, last);
  } else {
    walk<Avx512, false>(program, lanes, c, b, out, first, last);
  }
}

}  // namespace orvel::lanewalk
