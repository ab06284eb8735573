// The spline warp in four-lane vectors, shared by the variant files of the
// kernel: each includes it and builds it for its own instruction set, with
// internal linkage, so no copy built for a wider set is ever called from
// another variant.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

#include "simd/lanes.h"

namespace resample {
namespace {

using namespace simd;

// The four-sample solve does not depend on the samples for p and alpha, so
// they are formed once, by the same operations in the same order as the
// general solver: identical bits. The divisions by them stay divisions.
constexpr double kAlpha0 = -0.5;
constexpr double kP1 = 0.5 * kAlpha0 + 2.0;
constexpr double kAlpha1 = -0.5 / kP1;
constexpr double kP2 = 0.5 * kAlpha1 + 2.0;
constexpr double kAlpha2 = -0.5 / kP2;
constexpr double kLast = 0.5 * kAlpha2 + 1.0;

SIMD_INLINE int32_t clamp_index(int32_t k, int32_t last) { return k < 0 ? 0 : (k > last ? last : k); }

// Cubic weights of the evaluation at fraction f: (f^3 - f) and
// ((1-f)^3 - (1-f)), with the powers formed as the literal formula does.
struct Weights {
  f64x4 f, g, wf, wg;
};

SIMD_INLINE Weights weights(f64x4 f) {
  const f64x4 g = 1.0 - f;
  return Weights{f, g, (f * f) * f - f, (g * g) * g - g};
}

// Four independent four-sample splines, one per lane, sample s of each in
// vs: solved and evaluated between samples 1 and 2. m(0) is not needed by
// the evaluation and no other value depends on it.
SIMD_INLINE f64x4 spline4(f64x4 v0, f64x4 v1, f64x4 v2, f64x4 v3, const Weights& w) {
  const f64x4 b0 = 3.0 * (v1 - v0);
  const f64x4 b1 = (3.0 * (v2 - 2.0 * v1) + 3.0 * v0 - 0.5 * b0) / kP1;
  const f64x4 b2 = (3.0 * (v3 - 2.0 * v2) + 3.0 * v1 - 0.5 * b1) / kP2;
  const f64x4 m3 = (3.0 * (v2 - v3) - 0.5 * b2) / kLast;
  const f64x4 m2 = m3 * kAlpha2 + b2;
  const f64x4 m1 = m2 * kAlpha1 + b1;
  return (w.wf * m2 + w.wg * m1) / 6.0 + (v1 * w.g + v2 * w.f);
}

// Output pixels are handled in batches of consecutive rows of one column, in
// three passes: locate every pixel, solve along columns for every pixel, then
// along rows four pixels at a time. Each pass has independent iterations, so
// the long chains of dependent divisions of different pixels overlap.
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
  const Weights w = weights(xs - __builtin_convertvector(kx, f64x4));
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

// The four splines along the columns through pixel p's neighbourhood, one
// neighbourhood row per lane: they share the pixel's column fraction.
SIMD_INLINE void solve_across(const double* in, int32_t M, int32_t N, Batch& b, int p) {
  f64x4 v[4];
  for (int s = 0; s < 4; ++s) {
    const double* col = in + static_cast<std::ptrdiff_t>(clamp_index(b.kx[p] - 1 + s, N - 1)) * M;
    v[s] = column_samples(col, b.ky[p], M);
  }
  const Weights w{broadcast4(b.f[p]), broadcast4(b.g[p]), broadcast4(b.wf[p]), broadcast4(b.wg[p])};
  b.across[p] = spline4(v[0], v[1], v[2], v[3], w);
}

// The spline along the rows for the four pixels of group q, one per lane.
SIMD_INLINE f64x4 solve_down(const Batch& b, int q) {
  // Transposed, so that vector t holds row result t of the four pixels.
  f64x4 r[4] = {b.across[4 * q], b.across[4 * q + 1], b.across[4 * q + 2], b.across[4 * q + 3]};
  transpose(r);
  const f64x4 value = spline4(r[0], r[1], r[2], r[3], weights(b.fy[q]));
  const f64x4 nan = broadcast4(std::numeric_limits<double>::quiet_NaN());
  return b.outside[q] ? broadcast4(0.0) : (b.is_nan[q] ? nan : value);
}

SIMD_INLINE void warp_columns(const double* in, const double* sv, int32_t M, int32_t N, double* out) {
  const std::ptrdiff_t plane = static_cast<std::ptrdiff_t>(M) * N;
  const f64x4 lane_index = {0.0, 1.0, 2.0, 3.0};
  Batch b;
  for (int32_t c = 0; c < N; ++c) {
    const std::ptrdiff_t col = static_cast<std::ptrdiff_t>(c) * M;
    const double* svx = sv + col;
    const double* svy = sv + plane + col;
    double* o = out + col;
    const f64x4 cx = broadcast4(static_cast<double>(c));
    for (int32_t r = 0; r < M; r += kBatch) {
      const int32_t count = M - r < kBatch ? M - r : kBatch;
      const int groups = (count + 3) / 4;
      for (int q = 0; q < groups; ++q) {
        const int32_t r0 = r + 4 * q;
        f64x4 x, y;
        if (r0 + 4 <= M) {
          x = cx - load<f64x4>(svx + r0);
          y = (broadcast4(static_cast<double>(r0)) + lane_index) - load<f64x4>(svy + r0);
        } else {
          // Past the last row: outside lanes, never stored.
          x = broadcast4(-1.0);
          y = broadcast4(-1.0);
          for (int32_t l = 0; r0 + l < M; ++l) {
            x[l] = static_cast<double>(c) - svx[r0 + l];
            y[l] = static_cast<double>(r0 + l) - svy[r0 + l];
          }
        }
        locate(M, N, x, y, b, q);
      }
      for (int p = 0; p < 4 * groups; ++p) solve_across(in, M, N, b, p);
      for (int q = 0; q < groups; ++q) {
        const f64x4 value = solve_down(b, q);
        const int32_t r0 = r + 4 * q;
        if (r0 + 4 <= M) {
          store(o + r0, value);
        } else {
          for (int32_t l = 0; r0 + l < M; ++l) o[r0 + l] = value[l];
        }
      }
    }
  }
}

}  // namespace
}  // namespace resample
