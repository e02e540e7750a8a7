#pragma once
// The walk of core/lane_walk.hpp over raw arrays, as a template over the
// 64-lane byte vector of one instruction set. Included only by the
// lane_walk_<isa>.cpp files, each compiled for its own instruction set,
// which define the vector type in an unnamed namespace: every instance has
// internal linkage, and no standard header is included, so no code made for
// one instruction set can stand in for another's.
//
// A vector type V offers, lane-wise on unsigned bytes:
//   V::load(p), V::store(p, v)  (64-byte aligned), V::splat(byte),
//   V::add(a, b) (wrapping), V::min(a, b),
//   V::eq(a, b) -> V::Mask, V::any(m, n), V::both(m, n) (or, and of masks),
//   V::select(m, a, b) (a where m holds, b elsewhere).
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

namespace {

// All of a group's symbols against the lanes' symbols.
template <class V>
inline typename V::Mask any_of(V chars, const unsigned char* codes, unsigned n) {
  typename V::Mask m = V::eq(chars, V::splat(codes[0]));
  for (unsigned k = 1; k < n; ++k) m = V::any(m, V::eq(chars, V::splat(codes[k])));
  return m;
}

// The column of a state whose G arc groups each carry one symbol: the step
// from every group's column and its vertical part in one pass.
template <class V, unsigned G>
inline void single_symbol_groups(const unsigned char* const* preds, const unsigned char* codes,
                                 const unsigned char* chars, unsigned rows, unsigned char* c) {
  const V one = V::splat(1);
  V prev[G];
  V code[G];
  V x = V::load(preds[0]);
  for (unsigned k = 0; k < G; ++k) {
    prev[k] = V::load(preds[k]);
    code[k] = V::splat(codes[k]);
    x = V::min(x, prev[k]);
  }
  x = V::add(x, one);
  V::store(c, x);
  for (unsigned r = 1; r <= rows; ++r) {
    const V here = V::load(chars + 64ul * r);
    V best = V::add(x, one);
    for (unsigned k = 0; k < G; ++k) {
      const V cur = V::load(preds[k] + 64ul * r);
      // Diagonal: free where the lane's symbol is the arc's.
      const V diagonal = V::select(V::eq(here, code[k]), prev[k], V::add(prev[k], one));
      best = V::min(best, V::min(diagonal, V::add(cur, one)));
      prev[k] = cur;
    }
    x = best;
    V::store(c + 64ul * r, x);
  }
}

// The states [first, last) of a walk (the start's column made when first is
// 0, the ends' values read out when last is the state count). columns:
// slots x (rows + 1) rows of 64 bytes; base: rows + 1 rows; out: end_count x
// 64 bytes.
template <class V, bool kSwaps>
void walk(const Program& g, const Lanes& lanes, unsigned char* columns, unsigned char* base, unsigned char* out,
          unsigned first, unsigned last) {
  const unsigned rows = lanes.rows;
  const unsigned long width = 64ul * (rows + 1);
  const unsigned char* chars = lanes.chars;
  const V one = V::splat(1);
  const V none = V::splat(255);
  auto column = [&](unsigned state) { return columns + g.slot[state] * width; };

  // The start: the empty path against every prefix.
  if (first == 0) {
    unsigned char* c = column(0);
    for (unsigned r = 0; r <= rows; ++r) V::store(c + 64ul * r, V::splat(static_cast<unsigned char>(r)));
    first = 1;
  }
  for (unsigned s = first; s < last; ++s) {
    unsigned char* const c = column(s);
    const unsigned first = g.pred_offsets[s];
    const unsigned last = g.pred_offsets[s + 1];
    if (!kSwaps && last - first <= 4 && g.code_offsets[last] - g.code_offsets[first] == last - first) {
      const unsigned char* preds[4];
      for (unsigned k = first; k < last; ++k) preds[k - first] = column(g.pred_state[k]);
      const unsigned char* codes = g.codes + g.code_offsets[first];
      switch (last - first) {
        case 1:
          single_symbol_groups<V, 1>(preds, codes, chars, rows, c);
          break;
        case 2:
          single_symbol_groups<V, 2>(preds, codes, chars, rows, c);
          break;
        case 3:
          single_symbol_groups<V, 3>(preds, codes, chars, rows, c);
          break;
        default:
          single_symbol_groups<V, 4>(preds, codes, chars, rows, c);
          break;
      }
      continue;
    }
    for (unsigned r = 0; r <= rows; ++r) V::store(base + 64ul * r, none);
    for (unsigned k = first; k < last; ++k) {
      const unsigned char* p = column(g.pred_state[k]);
      const unsigned char* codes = g.codes + g.code_offsets[k];
      const unsigned n = g.code_offsets[k + 1] - g.code_offsets[k];
      V prev = V::add(V::load(p), one);
      V::store(base, V::min(V::load(base), prev));
      for (unsigned r = 1; r <= rows; ++r) {
        const V cur = V::add(V::load(p + 64ul * r), one);
        const V diagonal = V::select(any_of(V::load(chars + 64ul * r), codes, n), V::add(prev, V::splat(255)), prev);
        V::store(base + 64ul * r, V::min(V::load(base + 64ul * r), V::min(diagonal, cur)));
        prev = cur;
      }
      if constexpr (kSwaps) {
        // Two arcs of the lattice (g -> p, then p -> s) against two symbols
        // of the lane's string in the other order.
        const unsigned pred = g.pred_state[k];
        for (unsigned k2 = g.pred_offsets[pred]; k2 < g.pred_offsets[pred + 1]; ++k2) {
          const unsigned char* gp = column(g.pred_state[k2]);
          const unsigned char* codes2 = g.codes + g.code_offsets[k2];
          const unsigned n2 = g.code_offsets[k2 + 1] - g.code_offsets[k2];
          for (unsigned r = 2; r <= rows; ++r) {
            const typename V::Mask swapped = V::both(any_of(V::load(chars + 64ul * (r - 1)), codes, n),
                                                     any_of(V::load(chars + 64ul * r), codes2, n2));
            const V via = V::select(swapped, V::add(V::load(gp + 64ul * (r - 2)), one), none);
            V::store(base + 64ul * r, V::min(V::load(base + 64ul * r), via));
          }
        }
      }
    }
    V x = V::load(base);
    V::store(c, x);
    for (unsigned r = 1; r <= rows; ++r) {
      x = V::min(V::load(base + 64ul * r), V::add(x, one));
      V::store(c + 64ul * r, x);
    }
  }
  if (last < g.states) return;
  for (unsigned e = 0; e < g.end_count; ++e) {
    const unsigned char* c = column(g.end_states[e]);
    unsigned char* o = out + e * 64u;
    for (unsigned l = 0; l < 64; ++l) o[l] = c[lanes.lengths[l] * 64ul + l];
  }
}

}  // namespace

}  // namespace orvel::lanewalk
