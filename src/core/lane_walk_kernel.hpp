#pragma once
// The walk of core/lane_walk.hpp over raw arrays. Included only by the
// lane_walk_<isa>.cpp files, each compiled for its own instruction set:
// everything here has internal linkage and no standard header is included,
// so no code made for one instruction set can stand in for another's.
//
// A lane's value never exceeds 250 (kMaxWalkLength), so adding one never
// wraps a byte; 255 stands for "no value yet" and is only ever a minimum's
// other operand.

namespace orvel::lanewalk {

// A WalkGraph as plain arrays.
struct Program {
  unsigned states;
  const unsigned* pred_offsets;  // states + 1
  const unsigned* pred_state;    // per arc group
  const unsigned* code_offsets;  // arc groups + 1
  const unsigned char* codes;
  const unsigned* slot;  // per state
  const unsigned* end_states;
  unsigned end_count;
};

// A StringPack as plain arrays: (rows + 1) rows of 64 codes, 64-byte aligned.
struct Lanes {
  const unsigned char* chars;
  const unsigned char* lengths;
  unsigned rows;
};

// The helpers below pass 64-byte vectors by value; they have internal
// linkage, so the calling convention that the warning is about never
// crosses a translation unit.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace {

typedef unsigned char V __attribute__((vector_size(64)));
typedef signed char Mask __attribute__((vector_size(64)));

inline V splat(unsigned char x) { return V{} + x; }
inline V vmin(V a, V b) { return a < b ? a : b; }
// All ones in the lanes whose code is one of codes[0..n).
inline V any_of(V chars, const unsigned char* codes, unsigned n) {
  V m = (V)(chars == splat(codes[0]));
  for (unsigned k = 1; k < n; ++k) m |= (V)(chars == splat(codes[k]));
  return m;
}

// The column of a state whose G arc groups each carry one symbol: the step
// from every group's column and its vertical part in one pass, in registers.
template <unsigned G>
inline void single_symbol_groups(const V* const* preds, const unsigned char* codes, const V* chars, unsigned rows,
                                 V* c) {
  const V one = splat(1);
  V prev[G];
  V code[G];
  V x = preds[0][0];
  for (unsigned k = 0; k < G; ++k) {
    prev[k] = preds[k][0];
    code[k] = splat(codes[k]);
    x = vmin(x, prev[k]);
  }
  x += one;
  c[0] = x;
  for (unsigned r = 1; r <= rows; ++r) {
    const V here = chars[r];
    V best = x + one;
    for (unsigned k = 0; k < G; ++k) {
      const V cur = preds[k][r];
      // Diagonal: free where the lane's symbol is the arc's.
      const V diagonal = here == code[k] ? prev[k] : prev[k] + one;
      best = vmin(best, vmin(diagonal, cur + one));
      prev[k] = cur;
    }
    x = best;
    c[r] = x;
  }
}

// columns: slots x (rows + 1) vectors; base: rows + 1 vectors; out:
// end_count x 64 bytes.
template <bool kSwaps>
void walk(const Program& g, const Lanes& lanes, V* columns, V* base, unsigned char* out) {
  const unsigned rows = lanes.rows;
  const unsigned w = rows + 1;
  const V* chars = reinterpret_cast<const V*>(lanes.chars);
  const V one = splat(1);
  const V none = splat(255);
  auto column = [&](unsigned state) { return columns + static_cast<unsigned long>(g.slot[state]) * w; };

  // The start: the empty path against every prefix.
  {
    V* c = column(0);
    for (unsigned r = 0; r <= rows; ++r) c[r] = splat(static_cast<unsigned char>(r));
  }
  for (unsigned s = 1; s < g.states; ++s) {
    V* const c = column(s);
    const unsigned first = g.pred_offsets[s];
    const unsigned last = g.pred_offsets[s + 1];
    if (!kSwaps && last - first <= 4 && g.code_offsets[last] - g.code_offsets[first] == last - first) {
      const V* preds[4];
      for (unsigned k = first; k < last; ++k) preds[k - first] = column(g.pred_state[k]);
      const unsigned char* codes = g.codes + g.code_offsets[first];
      switch (last - first) {
        case 1:
          single_symbol_groups<1>(preds, codes, chars, rows, c);
          break;
        case 2:
          single_symbol_groups<2>(preds, codes, chars, rows, c);
          break;
        case 3:
          single_symbol_groups<3>(preds, codes, chars, rows, c);
          break;
        default:
          single_symbol_groups<4>(preds, codes, chars, rows, c);
          break;
      }
      continue;
    }
    for (unsigned r = 0; r <= rows; ++r) base[r] = none;
    for (unsigned k = first; k < last; ++k) {
      const V* p = column(g.pred_state[k]);
      const unsigned char* codes = g.codes + g.code_offsets[k];
      const unsigned n = g.code_offsets[k + 1] - g.code_offsets[k];
      V prev = p[0] + one;
      base[0] = vmin(base[0], prev);
      for (unsigned r = 1; r <= rows; ++r) {
        const V cur = p[r] + one;
        base[r] = vmin(base[r], vmin(prev + any_of(chars[r], codes, n), cur));
        prev = cur;
      }
      if constexpr (kSwaps) {
        // Two arcs of the lattice (g -> p, then p -> s) against two symbols
        // of the lane's string in the other order.
        const unsigned pred = g.pred_state[k];
        for (unsigned k2 = g.pred_offsets[pred]; k2 < g.pred_offsets[pred + 1]; ++k2) {
          const V* gp = column(g.pred_state[k2]);
          const unsigned char* codes2 = g.codes + g.code_offsets[k2];
          const unsigned n2 = g.code_offsets[k2 + 1] - g.code_offsets[k2];
          for (unsigned r = 2; r <= rows; ++r) {
            const V swapped = any_of(chars[r - 1], codes, n) & any_of(chars[r], codes2, n2);
            base[r] = vmin(base[r], (gp[r - 2] + one) | ~swapped);
          }
        }
      }
    }
    V x = base[0];
    c[0] = x;
    for (unsigned r = 1; r <= rows; ++r) {
      x = vmin(base[r], x + one);
      c[r] = x;
    }
  }
  for (unsigned e = 0; e < g.end_count; ++e) {
    const unsigned char* c = reinterpret_cast<const unsigned char*>(column(g.end_states[e]));
    unsigned char* o = out + e * 64u;
    for (unsigned l = 0; l < 64; ++l) o[l] = c[static_cast<unsigned long>(lanes.lengths[l]) * 64u + l];
  }
}

}  // namespace

}  // namespace orvel::lanewalk
