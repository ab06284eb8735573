// The translated accumulation with four targets worked out at a time,
// built for AVX2.
#include "simd/isa.h"

#if SIMD_X86
#include "resample/scatter_sum_one.h"
#include "simd/lanes.h"

namespace resample {

using namespace simd;

// The additions stay one at a time, in source order, because sources may
// share a target.
void scatter_sum_avx2(const double* in, const double* transx, const double* transy, int32_t M, int32_t N,
                      double* out) {
  const double columns = static_cast<double>(N);
  const double rows = static_cast<double>(M);
  const f64x4 lane_index = {0.0, 1.0, 2.0, 3.0};
  const f64x4 zero = broadcast4(0.0);
  for (int32_t c = 0; c < N; ++c) {
    const std::ptrdiff_t col = static_cast<std::ptrdiff_t>(c) * M;
    const double* src = in + col;
    const double* tx = transx + col;
    const double* ty = transy + col;
    const f64x4 cx = broadcast4(static_cast<double>(c));
    int32_t r = 0;
    for (; r + 4 <= M; r += 4) {
      const f64x4 xs = load<f64x4>(tx + r) + cx;
      const f64x4 ys = load<f64x4>(ty + r) + (broadcast4(static_cast<double>(r)) + lane_index);
      const f64x4 tcol = xs >= zero ? xs + 0.5 : xs - 0.5;
      const f64x4 trow = ys >= zero ? ys + 0.5 : ys - 0.5;
      const i64x4 inside = (tcol > -1.0) & (tcol < columns) & (trow > -1.0) & (trow < rows);
      // Lanes that miss are converted as 0 and never used.
      const i32x4 kc = truncate(inside ? tcol : zero);
      const i32x4 kr = truncate(inside ? trow : zero);
      // kr + kc * M < M * N, which the host layer keeps below 2^31.
      const i32x4 target = kr + kc * M;
      const f64x4 value = load<f64x4>(src + r);
      for (int l = 0; l < 4; ++l) {
        if (inside[l]) {
          double& t = out[target[l]];
          t = value[l] + t;
        }
      }
    }
    for (; r < M; ++r)
      scatter_one(src[r], tx[r] + static_cast<double>(c), ty[r] + static_cast<double>(r), M, columns, rows, out);
  }
}

}  // namespace resample
#endif
