// The linear warp four rows of one column at a time, built for AVX2.
#include "simd/isa.h"

#if SIMD_X86
#include "resample/fieldwarp_pixel.h"
#include "simd/lanes.h"

namespace resample {

using namespace simd;

// Lanes that are outside or NaN are steered to sample (0, 0) so that every
// load stays inside `in`, and get their 0 or NaN in the final blend. The
// arithmetic per lane is the scalar one, operation for operation, so the
// bits agree.
void fieldwarp_linear_avx2(const double* in, const double* sv, int32_t M, int32_t N, double* out) {
  if (M < 2 || N < 2) {
    warp_pixel_by_pixel(in, sv, M, N, out);
    return;
  }
  const std::ptrdiff_t plane = static_cast<std::ptrdiff_t>(M) * N;
  const f64x4 zero = broadcast4(0.0);
  const f64x4 nan = broadcast4(kNaN);
  const double last_x = static_cast<double>(N) - 1.0;
  const double last_y = static_cast<double>(M) - 1.0;
  const i32x4 max_kx = {N - 2, N - 2, N - 2, N - 2};
  const i32x4 max_ky = {M - 2, M - 2, M - 2, M - 2};
  const f64x4 lane = {0.0, 1.0, 2.0, 3.0};
  const int32_t vector_rows = M & ~3;

  for (int32_t c = 0; c < N; ++c) {
    const std::ptrdiff_t col = static_cast<std::ptrdiff_t>(c) * M;
    const double* svx = sv + col;
    const double* svy = sv + plane + col;
    double* o = out + col;
    const f64x4 cx = broadcast4(static_cast<double>(c));
    int32_t r = 0;
    for (; r < vector_rows; r += 4) {
      const f64x4 x = cx - load<f64x4>(svx + r);
      const f64x4 y = (broadcast4(static_cast<double>(r)) + lane) - load<f64x4>(svy + r);
      // Ordered compares are false for NaN, as the scalar tests are.
      const i64x4 outside = (x < 0.0) | (x > last_x) | (y < 0.0) | (y > last_y);
      const i64x4 is_nan = (x != x) | (y != y);
      const i64x4 skip = outside | is_nan;
      const f64x4 xs = skip ? zero : x;
      const f64x4 ys = skip ? zero : y;

      const i32x4 kx0 = truncate(xs + 0.5);
      const i32x4 ky0 = truncate(ys + 0.5);
      const i32x4 kx = kx0 > max_kx ? max_kx : kx0;
      const i32x4 ky = ky0 > max_ky ? max_ky : ky0;
      const f64x4 fx = xs - to_double(kx);
      const f64x4 fy = ys - to_double(ky);
      // ky + kx*M < M*N, which the host layer keeps below 2^31. Rows ky and
      // ky + 1 are adjacent, so each pixel needs two 16-byte loads, which
      // four shuffles turn into the four sample vectors.
      const i32x4 idx = ky + kx * M;
      const double* p0 = in + idx[0];
      const double* p1 = in + idx[1];
      const double* p2 = in + idx[2];
      const double* p3 = in + idx[3];
      const f64x4 a02 = join(load<f64x2>(p0), load<f64x2>(p2));
      const f64x4 a13 = join(load<f64x2>(p1), load<f64x2>(p3));
      const f64x4 b02 = join(load<f64x2>(p0 + M), load<f64x2>(p2 + M));
      const f64x4 b13 = join(load<f64x2>(p1 + M), load<f64x2>(p3 + M));
      const f64x4 s00 = __builtin_shufflevector(a02, a13, 0, 4, 2, 6);
      const f64x4 s10 = __builtin_shufflevector(a02, a13, 1, 5, 3, 7);
      const f64x4 s01 = __builtin_shufflevector(b02, b13, 0, 4, 2, 6);
      const f64x4 s11 = __builtin_shufflevector(b02, b13, 1, 5, 3, 7);

      const f64x4 gx = 1.0 - fx;
      const f64x4 gy = 1.0 - fy;
      f64x4 v = (s01 * fx) * gy;
      v = v + (s00 * gx) * gy;
      v = v + (s10 * gx) * fy;
      v = v + (s11 * fx) * fy;
      v = outside ? zero : v;
      v = (is_nan & ~outside) ? nan : v;
      store(o + r, v);
    }
    warp_rest_of_column(in, svx, svy, M, N, c, r, o);
  }
}

}  // namespace resample
#endif
