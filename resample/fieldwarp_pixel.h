// One output pixel of the linear warp, shared by the variant files of the
// kernel (internal linkage: each file keeps its own copy, built for its own
// instruction set).
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace resample {
namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// The documented sum of four products, in its order.
inline double blend(double s00, double s01, double s10, double s11, double fx, double fy) {
  return (s01 * fx) * (1.0 - fy) + (s00 * (1.0 - fx)) * (1.0 - fy) + (s10 * (1.0 - fx)) * fy +
         (s11 * fx) * fy;
}

// The base index and fractions of a sampling position.
struct Base {
  int32_t kx, ky;
  double fx, fy;
};

// False, with `value` set, when the position needs no samples: 0 outside the
// image, NaN for a NaN position (which passes the inside test).
inline bool locate(int32_t M, int32_t N, double x, double y, double& value, Base& b) {
  if (x < 0.0 || x > static_cast<double>(N) - 1.0 || y < 0.0 || y > static_cast<double>(M) - 1.0) {
    value = 0.0;
    return false;
  }
  if (std::isnan(x) || std::isnan(y)) {
    value = kNaN;
    return false;
  }
  // x, y >= 0 here, so truncating x + 0.5 is the floor and the nearest
  // integer with halves upward; nothing out of range is ever converted.
  b.kx = static_cast<int32_t>(x + 0.5);
  b.ky = static_cast<int32_t>(y + 0.5);
  if (b.kx == N - 1) b.kx = N - 2;
  if (b.ky == M - 1) b.ky = M - 2;
  b.fx = x - b.kx;
  b.fy = y - b.ky;
  return true;
}

// With at least two rows and two columns the four neighbours always exist.
inline double warp_pixel_2x2(const double* in, int32_t M, int32_t N, double x, double y) {
  double value;
  Base b;
  if (!locate(M, N, x, y, value, b)) return value;
  const double* p = in + b.ky + static_cast<std::ptrdiff_t>(b.kx) * M;
  return blend(p[0], p[M], p[1], p[M + 1], b.fx, b.fy);
}

// Rows r0 .. M-1 of column c one pixel at a time (the rows a vector
// variant leaves over); needs M >= 2 and N >= 2. svx, svy and o point at
// the column's displacements and output.
inline void warp_rest_of_column(const double* in, const double* svx, const double* svy, int32_t M, int32_t N,
                                int32_t c, int32_t r0, double* o) {
  for (int32_t r = r0; r < M; ++r) {
    const double x = static_cast<double>(c) - svx[r];
    const double y = static_cast<double>(r) - svy[r];
    o[r] = warp_pixel_2x2(in, M, N, x, y);
  }
}

// One output pixel, any image size: used for one-row and one-column images.
inline double warp_pixel(const double* in, int32_t M, int32_t N, double x, double y) {
  double value;
  Base b;
  if (!locate(M, N, x, y, value, b)) return value;
  // kx or ky is -1 only on a one-column or one-row image, where those
  // samples carry weight 1 - fx = 0 or 1 - fy = 0.
  const double* col0 = in + static_cast<std::ptrdiff_t>(b.kx) * M;
  const double* col1 = col0 + M;
  const bool has_col0 = b.kx >= 0;
  const bool has_row0 = b.ky >= 0;
  const double s00 = has_col0 && has_row0 ? col0[b.ky] : 0.0;
  const double s01 = has_row0 ? col1[b.ky] : 0.0;
  const double s10 = has_col0 ? col0[b.ky + 1] : 0.0;
  return blend(s00, s01, s10, col1[b.ky + 1], b.fx, b.fy);
}

// The whole warp one pixel at a time, any image size.
inline void warp_pixel_by_pixel(const double* in, const double* sv, int32_t M, int32_t N, double* out) {
  const std::ptrdiff_t plane = static_cast<std::ptrdiff_t>(M) * N;
  const bool full = M >= 2 && N >= 2;
  for (int32_t c = 0; c < N; ++c) {
    const std::ptrdiff_t col = static_cast<std::ptrdiff_t>(c) * M;
    const double* svx = sv + col;
    const double* svy = sv + plane + col;
    double* o = out + col;
    for (int32_t r = 0; r < M; ++r) {
      const double x = static_cast<double>(c) - svx[r];
      const double y = static_cast<double>(r) - svy[r];
      o[r] = full ? warp_pixel_2x2(in, M, N, x, y) : warp_pixel(in, M, N, x, y);
    }
  }
}

}  // namespace
}  // namespace resample
