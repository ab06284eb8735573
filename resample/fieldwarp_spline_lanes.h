// The spline warp in vectors, shared by the variant files of the kernel:
// each includes it and builds it for its own instruction set, with internal
// linkage, so no copy built for a wider set is ever called from another
// variant. The vector type V holds four lanes (one pixel's four
// neighbourhood rows, or four pixels) or eight (two pixels, or eight), and
// the division policy says how the solve divides by its constant divisors.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

#include "resample/spline_constants.h"
#include "simd/lanes.h"

namespace resample {
namespace {

using namespace simd;
using spline::kDivisors;

// Real divisions, the literal operation.
struct PlainDivision {
  template <class V>
  SIMD_INLINE V operator()(V x, spline::DivisorIndex k) {
    return x / kDivisors[k].y;
  }
  template <class V>
  SIMD_INLINE bool exact(V) const {
    return true;
  }
};

template <int W>
struct VectorOf;
template <>
struct VectorOf<4> {
  using type = f64x4;
};
template <>
struct VectorOf<8> {
  using type = f64x8;
};

SIMD_INLINE int32_t clamp_index(int32_t k, int32_t last) { return k < 0 ? 0 : (k > last ? last : k); }

// Cubic weights of the evaluation at fraction f: (f^3 - f) and
// ((1-f)^3 - (1-f)), with the powers formed as the literal formula does.
template <class V>
struct Weights {
  V f, g, wf, wg;
};

template <class V>
SIMD_INLINE Weights<V> weights(V f) {
  const V g = 1.0 - f;
  return Weights<V>{f, g, (f * f) * f - f, (g * g) * g - g};
}

// Independent four-sample splines, one per lane, sample s of each in
// v[.][s]: solved and evaluated between samples 1 and 2. m(0) is not needed
// by the evaluation and no other value depends on it. K independent sets of
// them go step by step side by side, so that their long dependency chains
// overlap in the processor.
template <int K, class V, class Div>
SIMD_INLINE void solve_side_by_side(const V (&v)[K][4], V (&m1)[K], V (&m2)[K], Div& div) {
  using namespace spline;
  V b1[K], b2[K], m3[K];
  for (int k = 0; k < K; ++k)
    b1[k] = div(3.0 * (v[k][2] - 2.0 * v[k][1]) + 3.0 * v[k][0] - 0.5 * (3.0 * (v[k][1] - v[k][0])), kByP1);
  for (int k = 0; k < K; ++k) b2[k] = div(3.0 * (v[k][3] - 2.0 * v[k][2]) + 3.0 * v[k][1] - 0.5 * b1[k], kByP2);
  for (int k = 0; k < K; ++k) m3[k] = div(3.0 * (v[k][2] - v[k][3]) - 0.5 * b2[k], kByLast);
  for (int k = 0; k < K; ++k) {
    m2[k] = m3[k] * kAlpha2 + b2[k];
    m1[k] = m2[k] * kAlpha1 + b1[k];
  }
}

// The evaluation between samples 1 and 2 from the samples and second
// derivatives there.
template <class V, class Div>
SIMD_INLINE V evaluate(V v1, V v2, V m1, V m2, const Weights<V>& w, Div& div) {
  return div(w.wf * m2 + w.wg * m1, spline::kBySix) + (v1 * w.g + v2 * w.f);
}

template <int K, class V, class Div>
SIMD_INLINE void spline4_side_by_side(const V (&v)[K][4], const Weights<V> (&w)[K], V (&value)[K], Div& div) {
  V m1[K], m2[K];
  solve_side_by_side(v, m1, m2, div);
  for (int k = 0; k < K; ++k) value[k] = evaluate(v[k][1], v[k][2], m1[k], m2[k], w[k], div);
}

// The splines with the division policy Div, and again with real divisions
// where Div cannot vouch for every quotient.
template <class Div, int K, class V>
SIMD_INLINE void solve_spline4(const V (&v)[K][4], const Weights<V> (&w)[K], V (&value)[K]) {
  Div div;
  spline4_side_by_side(v, w, value, div);
  bool exact = true;
  for (int k = 0; k < K; ++k) exact = div.exact(value[k]) && exact;
  if (exact) return;
  PlainDivision plain;
  spline4_side_by_side(v, w, value, plain);
}

// Output pixels are handled in batches of consecutive rows of one column, in
// three passes: locate every pixel, solve along columns for every pixel, then
// along rows. Each pass has independent iterations, so the long dependency
// chains of different pixels overlap.
constexpr int kBatch = 16;
constexpr int kGroups = kBatch / 4;

struct Batch {
  i64x4 outside[kGroups], is_nan[kGroups];
  f64x4 fy[kGroups];
  int32_t kx[kBatch], ky[kBatch];
  double f[kBatch], g[kBatch], wf[kBatch], wg[kBatch];  // column weights, per pixel
  f64x4 across[kBatch];  // row results of pixel p, neighbourhood row t in lane t
};

// Base indices, fractions and weights of the four pixels of group q, at
// positions (x, y).
SIMD_INLINE void locate(int32_t M, int32_t N, f64x4 x, f64x4 y, Batch& b, int q) {
  const f64x4 zero = broadcast4(0.0);
  const i64x4 outside = (x < zero) | (x > static_cast<double>(N) - 1.0) | (y < zero) |
                         (y > static_cast<double>(M) - 1.0);
  // Ordered compares are false for NaN, so NaN lanes are not outside.
  const i64x4 is_nan = (x != x) | (y != y);
  const i64x4 skip = outside | is_nan;
  // Skipped lanes sample position (0, 0) so that nothing out of range is
  // ever converted or read; their result is replaced at the end.
  const f64x4 xs = skip ? zero : x;
  const f64x4 ys = skip ? zero : y;
  // xs, ys >= 0: truncating xs + 0.5 is the floor, halves upward.
  const i32x4 kx0 = __builtin_convertvector(xs + 0.5, i32x4);
  const i32x4 ky0 = __builtin_convertvector(ys + 0.5, i32x4);
  const i32x4 kx = kx0 == N - 1 ? kx0 - 1 : kx0;
  const i32x4 ky = ky0 == M - 1 ? ky0 - 1 : ky0;
  const Weights<f64x4> w = weights(xs - __builtin_convertvector(kx, f64x4));
  b.outside[q] = outside;
  b.is_nan[q] = is_nan;
  b.fy[q] = ys - __builtin_convertvector(ky, f64x4);
  std::memcpy(b.kx + 4 * q, &kx, sizeof kx);
  std::memcpy(b.ky + 4 * q, &ky, sizeof ky);
  store(b.f + 4 * q, w.f);
  store(b.g + 4 * q, w.g);
  store(b.wf + 4 * q, w.wf);
  store(b.wg + 4 * q, w.wg);
}

// The four samples of one neighbourhood column, rows ky - 1 ... ky + 2
// clamped into the image.
SIMD_INLINE f64x4 column_samples(const double* col, int32_t ky, int32_t M) {
  if (ky >= 1 && ky + 2 <= M - 1) return load<f64x4>(col + (ky - 1));
  return f64x4{col[clamp_index(ky - 1, M - 1)], col[clamp_index(ky, M - 1)], col[clamp_index(ky + 1, M - 1)],
               col[clamp_index(ky + 2, M - 1)]};
}

SIMD_INLINE f64x4 neighbourhood_column(const double* in, int32_t M, int32_t N, const Batch& b, int p, int s) {
  const double* col = in + static_cast<std::ptrdiff_t>(clamp_index(b.kx[p] - 1 + s, N - 1)) * M;
  return column_samples(col, b.ky[p], M);
}

// Pixel p's 4 x 4 neighbourhood, column s in v[s]. Away from the borders,
// where nothing is clamped, it is four loads from one base.
SIMD_INLINE void neighbourhood(const double* in, int32_t M, int32_t N, const Batch& b, int p, f64x4 v[4]) {
  const int32_t kx = b.kx[p], ky = b.ky[p];
  if (kx >= 1 && kx <= N - 3 && ky >= 1 && ky <= M - 3) {
    const double* base = in + (static_cast<std::ptrdiff_t>(kx - 1) * M + (ky - 1));
    for (int s = 0; s < 4; ++s) v[s] = load<f64x4>(base + static_cast<std::ptrdiff_t>(s) * M);
  } else {
    for (int s = 0; s < 4; ++s) v[s] = neighbourhood_column(in, M, N, b, p, s);
  }
}

// The four splines along the columns through the neighbourhoods of pixels
// p ... p + 3, one neighbourhood row per lane: each pixel's share its
// column fraction.
template <class Div>
SIMD_INLINE void solve_across(const double* in, int32_t M, int32_t N, Batch& b, int p) {
  f64x4 v[4][4];
  Weights<f64x4> w[4];
  for (int k = 0; k < 4; ++k) {
    neighbourhood(in, M, N, b, p + k, v[k]);
    w[k] = Weights<f64x4>{broadcast4(b.f[p + k]), broadcast4(b.g[p + k]), broadcast4(b.wf[p + k]),
                          broadcast4(b.wg[p + k])};
  }
  f64x4 value[4];
  solve_spline4<Div>(v, w, value);
  for (int k = 0; k < 4; ++k) b.across[p + k] = value[k];
}

// The same in eight lanes, pixels p + 2k and p + 2k + 1 in the halves of
// vector k.
template <class Div>
SIMD_INLINE void solve_across_pairs(const double* in, int32_t M, int32_t N, Batch& b, int p) {
  f64x8 v[2][4];
  Weights<f64x8> w[2];
  for (int k = 0; k < 2; ++k) {
    const int p0 = p + 2 * k;
    f64x4 lo[4], hi[4];
    neighbourhood(in, M, N, b, p0, lo);
    neighbourhood(in, M, N, b, p0 + 1, hi);
    for (int s = 0; s < 4; ++s) v[k][s] = join(lo[s], hi[s]);
    auto pair = [&](const double* a) { return join(broadcast4(a[p0]), broadcast4(a[p0 + 1])); };
    w[k] = Weights<f64x8>{pair(b.f), pair(b.g), pair(b.wf), pair(b.wg)};
  }
  f64x8 value[2];
  solve_spline4<Div>(v, w, value);
  for (int k = 0; k < 2; ++k) {
    b.across[p + 2 * k] = low_half(value[k]);
    b.across[p + 2 * k + 1] = high_half(value[k]);
  }
}

SIMD_INLINE f64x4 finish(const Batch& b, int q, f64x4 value) {
  const f64x4 nan = broadcast4(std::numeric_limits<double>::quiet_NaN());
  return b.outside[q] ? broadcast4(0.0) : (b.is_nan[q] ? nan : value);
}

// The row results of the four pixels of group q, transposed so that vector
// t holds row result t of the four pixels.
SIMD_INLINE void rows_of(const Batch& b, int q, f64x4 (&r)[4]) {
  for (int t = 0; t < 4; ++t) r[t] = b.across[4 * q + t];
  transpose(r);
}

// The splines along the rows for the K groups from q on, one pixel per lane.
template <int K, class Div>
SIMD_INLINE void solve_down(const Batch& b, int q, f64x4 (&value)[K]) {
  f64x4 r[K][4];
  Weights<f64x4> w[K];
  for (int k = 0; k < K; ++k) {
    rows_of(b, q + k, r[k]);
    w[k] = weights(b.fy[q + k]);
  }
  solve_spline4<Div>(r, w, value);
  for (int k = 0; k < K; ++k) value[k] = finish(b, q + k, value[k]);
}

// The same in eight lanes: groups q + 2k and q + 2k + 1 in vector k.
template <int K, class Div>
SIMD_INLINE void solve_down_pairs(const Batch& b, int q, f64x4 (&value)[2 * K]) {
  f64x8 r[K][4];
  Weights<f64x8> w[K];
  for (int k = 0; k < K; ++k) {
    f64x4 lo[4], hi[4];
    rows_of(b, q + 2 * k, lo);
    rows_of(b, q + 2 * k + 1, hi);
    for (int t = 0; t < 4; ++t) r[k][t] = join(lo[t], hi[t]);
    w[k] = weights(join(b.fy[q + 2 * k], b.fy[q + 2 * k + 1]));
  }
  f64x8 v[K];
  solve_spline4<Div>(r, w, v);
  for (int k = 0; k < K; ++k) {
    value[2 * k] = finish(b, q + 2 * k, low_half(v[k]));
    value[2 * k + 1] = finish(b, q + 2 * k + 1, high_half(v[k]));
  }
}

SIMD_INLINE void store_group(double* o, int32_t r0, int32_t end, f64x4 value) {
  if (r0 + 4 <= end) {
    store(o + r0, value);
  } else {
    for (int32_t l = 0; r0 + l < end; ++l) o[r0 + l] = value[l];
  }
}

// Rows [begin, end) of output column c with W lanes (4 or 8), dividing in
// four lanes by policy Div4 and in eight by Div8.
template <int W, class Div4, class Div8 = Div4>
SIMD_INLINE void warp_rows(const double* in, const double* sv, int32_t M, int32_t N, int32_t c, int32_t begin,
                           int32_t end, double* out) {
  const std::ptrdiff_t col = static_cast<std::ptrdiff_t>(c) * M;
  const double* svx = sv + col;
  const double* svy = sv + static_cast<std::ptrdiff_t>(M) * N + col;
  double* o = out + col;
  const f64x4 lane_index = {0.0, 1.0, 2.0, 3.0};
  const f64x4 cx = broadcast4(static_cast<double>(c));
  Batch b;
  for (int32_t r = begin; r < end; r += kBatch) {
    const int32_t count = end - r < kBatch ? end - r : kBatch;
    const int groups = (count + 3) / 4;
    for (int q = 0; q < groups; ++q) {
      const int32_t r0 = r + 4 * q;
      f64x4 x, y;
      if (r0 + 4 <= end) {
        x = cx - load<f64x4>(svx + r0);
        y = (broadcast4(static_cast<double>(r0)) + lane_index) - load<f64x4>(svy + r0);
      } else {
        // Past the last row: outside lanes, never stored.
        x = broadcast4(-1.0);
        y = broadcast4(-1.0);
        for (int32_t l = 0; r0 + l < end; ++l) {
          x[l] = static_cast<double>(c) - svx[r0 + l];
          y[l] = static_cast<double>(r0 + l) - svy[r0 + l];
        }
      }
      locate(M, N, x, y, b, q);
    }
    // Pixels come in multiples of four (a group), the batch in four groups.
    if constexpr (W == 8) {
      for (int p = 0; p < 4 * groups; p += 4) solve_across_pairs<Div8>(in, M, N, b, p);
      if (groups == kGroups) {
        f64x4 value[kGroups];
        solve_down_pairs<kGroups / 2, Div8>(b, 0, value);
        for (int q = 0; q < kGroups; ++q) store_group(o, r + 4 * q, end, value[q]);
        continue;
      }
    } else {
      for (int p = 0; p < 4 * groups; p += 4) solve_across<Div4>(in, M, N, b, p);
      if (groups == kGroups) {
        f64x4 value[kGroups];
        solve_down<kGroups, Div4>(b, 0, value);
        for (int q = 0; q < kGroups; ++q) store_group(o, r + 4 * q, end, value[q]);
        continue;
      }
    }
    for (int q = 0; q < groups; ++q) {
      f64x4 value[1];
      solve_down<1, Div4>(b, q, value);
      store_group(o, r + 4 * q, end, value[0]);
    }
  }
}

// The whole warp, column by column.
template <int W, class Div4, class Div8 = Div4>
SIMD_INLINE void warp_columns(const double* in, const double* sv, int32_t M, int32_t N, double* out) {
  for (int32_t c = 0; c < N; ++c) warp_rows<W, Div4, Div8>(in, sv, M, N, c, 0, M, out);
}

// Divides x[0 .. n-1] by divisor k as the spline solve does, W lanes at a
// time, falling back to real divisions where policy Div cannot vouch for a
// quotient: what the native tests compare with real division.
template <int W, class Div>
SIMD_INLINE void divide_all(const double* x, std::size_t n, spline::DivisorIndex k, double* q) {
  using V = typename VectorOf<W>::type;
  for (std::size_t i = 0; i < n; i += W) {
    const std::size_t count = n - i < W ? n - i : W;
    double lanes[W] = {};
    std::memcpy(lanes, x + i, count * sizeof(double));
    const V v = load<V>(lanes);
    Div div;
    V quotient = div(v, k);
    if (!div.exact(quotient)) {
      PlainDivision plain;
      quotient = plain(v, k);
    }
    store(lanes, quotient);
    std::memcpy(q + i, lanes, count * sizeof(double));
  }
}

}  // namespace
}  // namespace resample
