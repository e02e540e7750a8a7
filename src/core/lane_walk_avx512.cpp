// The lane walk for processors with AVX-512 F and BW: compiled with
// -mavx512f -mavx512bw (src/core/CMakeLists.txt) and entered only after a
// run-time check.
#include "core/lane_walk_kernel.hpp"

namespace orvel::lanewalk {

void walk_avx512(bool swaps, const Program& program, const Lanes& lanes, void* columns, void* base, unsigned char* out) {
  if (swaps) {
    walk<true>(program, lanes, static_cast<V*>(columns), static_cast<V*>(base), out);
  } else {
    walk<false>(program, lanes, static_cast<V*>(columns), static_cast<V*>(base), out);
  }
}

}  // namespace orvel::lanewalk
