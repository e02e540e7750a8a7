// The lane walk built for every x86-64 processor (SSE2, no flags).
#include "core/lane_walk_kernel.hpp"

namespace orvel::lanewalk {

void walk_portable(bool swaps, const Program& program, const Lanes& lanes, void* columns, void* base, unsigned char* out) {
  if (swaps) {
    walk<true>(program, lanes, static_cast<V*>(columns), static_cast<V*>(base), out);
  } else {
    walk<false>(program, lanes, static_cast<V*>(columns), static_cast<V*>(base), out);
  }
}

}  // namespace orvel::lanewalk
