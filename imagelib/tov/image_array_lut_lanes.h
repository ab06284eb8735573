// The image-array look-up on vector lanes, for tables of single or double
// images read at single or double positions; written over a lane type L
// that a variant's file supplies, and included only by such files, which
// are built for their instruction set. (AVX2 is the one built: eight
// AVX-512 lanes measured slower on the benchmark's Xeon, 2.6 against 2.0
// ms for zoh and 9.4 against 7.2 ms for bspline.)
//
// A group of L::kWidth pixels first reads every table image once,
// contiguously, into a small buffer; each lane then gathers the samples its
// own interval needs from it. Per lane the arithmetic is the plain code's,
// operation for operation, so the bits agree.
//
// L provides: kWidth; V (doubles) and M (the masks V's compares give);
// Index (32-bit lanes) with splat_index, lane_ids, add, sub, mul, min, max;
// splat(double); load(const T*) and store(T*, V) for float and double;
// gather(const double*, Index); truncate(V) to Index and to_double(Index).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "imagelib/tov.h"
#include "imagelib/tov/image_array_lut.h"
#include "simd/lanes.h"

namespace tov::lut {
namespace {

template <class L>
struct Lanes {
  using V = typename L::V;
  using M = typename L::M;
  using Index = typename L::Index;

  static SIMD_INLINE V select(M m, V a, V b) { return m ? a : b; }
  static SIMD_INLINE M select_mask(M m, M a, M b) { return (m & a) | (~m & b); }
  // Vector casts of equal size keep the bits.
  static SIMD_INLINE V magnitude(V v) { return (V)((M)v & L::splat_bits(INT64_MAX)); }
  // Where a lane's `keep` is set, v; else +0 (all bits clear), as the
  // plain code's 0.0.
  static SIMD_INLINE V keep_or_zero(M keep, V v) { return (V)(keep & (M)v); }

  static SIMD_INLINE V cubic_convolution(V fm1, V f0, V f1, V f2, V t) {
    const V half = L::splat(0.5), two = L::splat(2.0), three = L::splat(3.0);
    const V four = L::splat(4.0), five = L::splat(5.0);
    return f0 + half * t *
                    ((f1 - fm1) + t * ((two * fm1 - five * f0 + four * f1 - f2) + t * (three * (f0 - f1) + f2 - fm1)));
  }

  // The signs of a secant, compared once and shared by every slope that
  // reads it.
  struct Signs {
    M positive, negative;
    explicit Signs(V d) : positive(d > L::splat(0.0)), negative(d < L::splat(0.0)) {}
  };
  static SIMD_INLINE M same_sign(const Signs& a, const Signs& b) {
    return (a.positive & b.positive) | (a.negative & b.negative);
  }
  static SIMD_INLINE M opposite_sign(const Signs& a, const Signs& b) {
    return (a.positive & b.negative) | (a.negative & b.positive);
  }

  static SIMD_INLINE V inner_slope(V a, V b, M same) {
    const V half = L::splat(0.5);
    return keep_or_zero(same, a * (b / (half * a + half * b)));
  }

  // `turn` is whether near and far have opposite signs.
  static SIMD_INLINE V end_slope(V near, const Signs& near_signs, V far, M turn) {
    const V s = L::splat(1.5) * near - L::splat(0.5) * far;
    const V limit = L::splat(3.0) * near;
    const M limited = turn & (magnitude(s) > magnitude(limit));
    return keep_or_zero(same_sign(Signs(s), near_signs), select(limited, limit, s));
  }

  static SIMD_INLINE V hermite(V y0, V y1, V s0, V s1, V t) {
    const V secant = y1 - y0;
    const V e0 = s0 - secant;
    const V e1 = s1 - secant;
    const V c3 = e0 + e1;
    const V c2 = -c3 - e0;
    return ((c3 * t + c2) * t + s0) * t + y0;
  }
};

// Table positions 0 ... K - 1, or up to this many uneven ones, are located
// in lanes; longer uneven tables are left to the plain code's search.
constexpr int32_t kLaneSearchLimit = 32;

template <class L, class I, class T, int32_t Method>
int32_t run_lanes(const Request& q) {
  using V = typename L::V;
  using M = typename L::M;
  using Index = typename L::Index;
  using X = Lanes<L>;
  constexpr int32_t W = L::kWidth;
  const int32_t K = q.count;
  const int32_t done = q.pixels / W * W;
  const I* in = static_cast<const I*>(q.in.data);
  std::vector<const T*> planes(static_cast<std::size_t>(K));
  for (int32_t j = 0; j < K; ++j) planes[std::size_t(j)] = static_cast<const T*>(q.planes[j]);
  T* out = static_cast<T*>(q.out);
  const V zero = L::splat(0.0), one = L::splat(1.0), two = L::splat(2.0);
  const V last = L::splat(static_cast<double>(K - 1));
  const V nan = L::splat(std::numeric_limits<double>::quiet_NaN());
  const double* v = q.positions;

  // The samples of one group, one vector per image, and the spline's second
  // derivatives beside them; sample j of lane l sits at W j + l.
  std::vector<double> F(std::size_t(W) * std::size_t(K)), Mv(Method == kBspline ? F.size() : 0);
  std::vector<double> w(std::size_t(K), 0.0);
  double pivot = 4.0;
  for (int32_t j = 2; j <= K - 3; ++j) {
    w[std::size_t(j)] = 1.0 / pivot;
    pivot = 4.0 - 1.0 / pivot;
  }
  auto Fj = [&](int32_t j) { return F.data() + std::ptrdiff_t(W) * j; };
  auto Mj = [&](int32_t j) { return Mv.data() + std::ptrdiff_t(W) * j; };
  const Index lanes = L::lane_ids();
  const Index width = L::splat_index(W);
  const Index top_index = L::splat_index(K - 1);
  auto at = [&](Index j) { return L::add(L::mul(j, width), lanes); };

  for (int32_t p = 0; p < done; p += W) {
    const V x = L::load(in + p);
    V k, t;
    if (v == nullptr) {
      V c = X::select(x > zero, x, zero);
      c = X::select(c < last, c, last);
      k = L::to_double(L::truncate(c));
      t = c - k;
    } else {
      const V first = L::splat(v[0]), top = L::splat(v[K - 1]);
      V c = X::select(x > first, x, first);
      c = X::select(c < top, c, top);
      // Positions increase, so the last one at or below c is the interval's.
      k = zero;
      V vk = first, gk = L::splat(q.gaps[0]);
      for (int32_t j = 1; j < K; ++j) {
        const M m = c >= L::splat(v[j]);
        k = X::select(m, k + one, k);
        vk = X::select(m, L::splat(v[j]), vk);
        gk = X::select(m, L::splat(q.gaps[j]), gk);
      }
      t = (c - vk) / gk;
    }
    const V k1 = X::select(k < last, k + one, last);
    const Index ki = L::truncate(k);
    const Index i0 = at(ki);
    const Index i1 = at(L::min(L::add(ki, L::splat_index(1)), top_index));
    for (int32_t j = 0; j < K; ++j) simd::store(Fj(j), L::load(planes[std::size_t(j)] + p));
    V r;
    if constexpr (Method == kBspline) {
      auto Fl = [&](int32_t j) { return simd::load<V>(Fj(j)); };
      auto Ml = [&](int32_t j) { return simd::load<V>(Mj(j)); };
      auto D = [&](int32_t j) { return (Fl(j - 1) - two * Fl(j)) + Fl(j + 1); };
      if (K == 2) {
        simd::store(Mj(0), zero);
        simd::store(Mj(1), zero);
      } else if (K == 3) {
        const V d = D(1);
        simd::store(Mj(0), d);
        simd::store(Mj(1), d);
        simd::store(Mj(2), d);
      } else {
        const int32_t top = K - 1;
        simd::store(Mj(1), D(1));
        simd::store(Mj(top - 1), D(top - 1));
        for (int32_t j = 2; j <= top - 2; ++j) {
          V e = L::splat(6.0) * D(j);
          if (j == 2)
            e -= Ml(1);
          else
            e -= Ml(j - 1) * L::splat(w[std::size_t(j - 1)]);
          if (j == top - 2) e -= Ml(top - 1);
          simd::store(Mj(j), e);
        }
        for (int32_t j = top - 2; j >= 2; --j) {
          const V above = j == top - 2 ? zero : Ml(j + 1);
          simd::store(Mj(j), (Ml(j) - above) * L::splat(w[std::size_t(j)]));
        }
        simd::store(Mj(0), two * Ml(1) - Ml(2));
        simd::store(Mj(top), two * Ml(top - 1) - Ml(top - 2));
      }
      const V f0 = L::gather(F.data(), i0), f1 = L::gather(F.data(), i1);
      const V m0 = L::gather(Mv.data(), i0), m1 = L::gather(Mv.data(), i1);
      const V a = one - t;
      const V value = a * f0 + t * f1 - a * t * ((one + a) * m0 + (one + t) * m1) / L::splat(6.0);
      r = X::select(t == zero, f0, value);
    } else {
      const V f0 = L::gather(F.data(), i0);
      V fm1 = zero, f1 = zero, f2 = zero;
      if constexpr (Method != kZoh) f1 = L::gather(F.data(), i1);
      if constexpr (Method == kCubic4 || Method == kCubic3) {
        fm1 = L::gather(F.data(), at(L::max(L::sub(ki, L::splat_index(1)), L::splat_index(0))));
        f2 = L::gather(F.data(), at(L::min(L::add(ki, L::splat_index(2)), top_index)));
      }
      V value;
      if constexpr (Method == kZoh) {
        value = f0;
      } else if constexpr (Method == kLinear) {
        value = (one - t) * f0 + t * f1;
      } else if constexpr (Method == kCubic4) {
        value = X::cubic_convolution(fm1, f0, f1, f2, t);
      } else {
        const V d = f1 - f0;
        V s0 = d, s1 = d;
        if (K > 2) {
          const V before = f0 - fm1, after = f2 - f1;
          const typename X::Signs sb(before), sd(d), sa(after);
          s0 = X::inner_slope(before, d, X::same_sign(sb, sd));
          s1 = X::inner_slope(d, after, X::same_sign(sd, sa));
          // With three images or more no interval touches both ends, so
          // one end slope per lane serves: from the secant after the
          // first image, or before the last.
          const M at_start = k == zero;
          const V far = X::select(at_start, after, before);
          const M turn = X::select_mask(at_start, X::opposite_sign(sd, sa), X::opposite_sign(sd, sb));
          const V end = X::end_slope(d, sd, far, turn);
          s0 = X::select(at_start, end, s0);
          s1 = X::select(k1 == last, end, s1);
        }
        value = X::hermite(f0, f1, s0, s1, t);
      }
      r = X::select(t == zero, f0, value);
    }
    L::store(out + p, X::select(x == x, r, nan));
  }
  return done;
}

template <class L, class I, class T>
int32_t run_method(const Request& q) {
  switch (q.method) {
    case kZoh: return run_lanes<L, I, T, kZoh>(q);
    case kLinear: return run_lanes<L, I, T, kLinear>(q);
    case kCubic4: return run_lanes<L, I, T, kCubic4>(q);
    case kCubic3: return run_lanes<L, I, T, kCubic3>(q);
    case kBspline: return run_lanes<L, I, T, kBspline>(q);
    default: return 0;
  }
}

template <class L, class I>
int32_t run_table(const Request& q) {
  if (q.table_type == tov_DATATYPE_SFLOAT && q.out_type == tov_DATATYPE_SFLOAT) return run_method<L, I, float>(q);
  if (q.table_type == tov_DATATYPE_DFLOAT && q.out_type == tov_DATATYPE_DFLOAT) return run_method<L, I, double>(q);
  return 0;
}

// The part of a request the lanes take: pixels [0, done), or none.
template <class L>
int32_t look_up_lanes(const Request& q) {
  if (q.positions != nullptr && q.count > kLaneSearchLimit) return 0;
  // One step beyond the table, symmetric and replicate both repeat the end.
  if (q.method == kCubic4 && q.boundary != tov_BOUNDARY_SYMMETRIC && q.boundary != tov_BOUNDARY_REPLICATE)
    return 0;
  if (q.in.type == tov_DATATYPE_SFLOAT) return run_table<L, float>(q);
  if (q.in.type == tov_DATATYPE_DFLOAT) return run_table<L, double>(q);
  return 0;
}

}  // namespace
}  // namespace tov::lut
