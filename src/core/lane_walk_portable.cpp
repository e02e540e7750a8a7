// The lane walk for every x86-64 processor: SSE2, which x86-64 always has,
// four 128-bit registers to the 64 lanes (compiled without extra flags).
#include <emmintrin.h>

#include "core/lane_walk_kernel.hpp"

namespace orvel::lanewalk {

namespace {

struct Sse2 {
  // Four 128-bit masks, one per 16 lanes, each byte all-ones or all-zero as the SSE2 compare
  // gives.
  struct Mask {
    __m128i m[4];
  };
  // v[i] holds lanes 16i to 16i + 15, the i-th 16 bytes of a 64-byte row.
  __m128i v[4];

  // Builds a vector from f applied to each quarter index 0 to 3; every operation below goes
  // through it or spells the four quarters out.
  template <class F>
  static Sse2 each(F f) {
    return {{f(0), f(1), f(2), f(3)}};
  }
  // Aligned 16-byte loads; rows aligned to 64 bytes keep every quarter aligned.
  static Sse2 load(const void* p) {
    const auto* q = static_cast<const __m128i*>(p);
    return each([&](int i) { return _mm_load_si128(q + i); });
  }
  static void store(void* p, Sse2 a) {
    auto* q = static_cast<__m128i*>(p);
    for (int i = 0; i < 4; ++i) _mm_store_si128(q + i, a.v[i]);
  }
  static Sse2 splat(unsigned char x) {
    const __m128i v = _mm_set1_epi8(static_cast<char>(x));
    return {{v, v, v, v}};
  }
  static Sse2 add(Sse2 a, Sse2 b) {
    return each([&](int i) { return _mm_add_epi8(a.v[i], b.v[i]); });
  }
  static Sse2 min(Sse2 a, Sse2 b) {
    // Unsigned minimum, so the 255 padding value loses to every real distance.
    return each([&](int i) { return _mm_min_epu8(a.v[i], b.v[i]); });
  }
  static Mask eq(Sse2 a, Sse2 b) {
    return {{_mm_cmpeq_epi8(a.v[0], b.v[0]), _mm_cmpeq_epi8(a.v[1], b.v[1]), _mm_cmpeq_epi8(a.v[2], b.v[2]),
             _mm_cmpeq_epi8(a.v[3], b.v[3])}};
  }
  static Mask any(Mask m, Mask n) {
    return {{_mm_or_si128(m.m[0], n.m[0]), _mm_or_si128(m.m[1], n.m[1]), _mm_or_si128(m.m[2], n.m[2]),
             _mm_or_si128(m.m[3], n.m[3])}};
  }
  static Mask both(Mask m, Mask n) {
    return {{_mm_and_si128(m.m[0], n.m[0]), _mm_and_si128(m.m[1], n.m[1]), _mm_and_si128(m.m[2], n.m[2]),
             _mm_and_si128(m.m[3], n.m[3])}};
  }
  // SSE2 has no byte blend, so a is kept where the mask is all-ones and b where it is zero; with a
  // mask byte 0xFF, a = 3 and b = 7, (0xFF & 3) | (~0xFF & 7) gives 3.
  static Sse2 select(Mask m, Sse2 a, Sse2 b) {
    return each([&](int i) { return _mm_or_si128(_mm_and_si128(m.m[i], a.v[i]), _mm_andnot_si128(m.m[i], b.v[i])); });
  }
};

}  // namespace

// swaps picks one of two kernel instances, so the Damerau steps cost nothing in the plain
// Levenshtein walk.
void walk_portable(bool swaps, const Program& program, const Lanes& lanes, void* columns, void* base, unsigned char* out,
                   unsigned first, unsigned last) {
  auto* c = static_cast<unsigned char*>(columns);
  auto* b = static_cast<unsigned char*>(base);
  if (swaps) {
    walk<Sse2, true>(program, lanes, c, b, out, first, last);
  } else {
    walk<Sse2, false>(program, lanes, c, b, out, first, last);
  }
}

}  // namespace orvel::lanewalk
