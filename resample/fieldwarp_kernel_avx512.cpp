// The linear warp eight rows of one column at a time, built for AVX-512.
#include "simd/isa.h"

#if SIMD_X86
// GCC 12 takes the deliberately undefined pass-through operand inside its
// own AVX-512 conversion intrinsics for an uninitialised read.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>

#include "resample/fieldwarp_pixel.h"

namespace resample {

// The same steps as the AVX2 variant, on eight lanes, with the lane tests
// in mask registers and the four samples fetched by four gathers: with
// eight lanes a gather costs fewer instructions than sixteen 16-byte loads
// and the shuffles that would sort them (fieldwarp_bench, smooth/avx512).
// Lanes that are outside or NaN are steered to sample (0, 0) so that every
// load stays inside `in`. The arithmetic per lane is the scalar one,
// operation for operation, with nothing fused, so the bits agree.
void fieldwarp_linear_avx512(const double* in, const double* sv, int32_t M, int32_t N, double* out) {
  if (M < 2 || N < 2) {
    warp_pixel_by_pixel(in, sv, M, N, out);
    return;
  }
  const std::ptrdiff_t plane = static_cast<std::ptrdiff_t>(M) * N;
  const __m512d zero = _mm512_setzero_pd();
  const __m512d nan = _mm512_set1_pd(kNaN);
  const __m512d half = _mm512_set1_pd(0.5);
  const __m512d one = _mm512_set1_pd(1.0);
  const __m512d last_x = _mm512_set1_pd(static_cast<double>(N) - 1.0);
  const __m512d last_y = _mm512_set1_pd(static_cast<double>(M) - 1.0);
  const __m256i max_kx = _mm256_set1_epi32(N - 2);
  const __m256i max_ky = _mm256_set1_epi32(M - 2);
  const __m256i rows = _mm256_set1_epi32(M);
  const __m512d lane = _mm512_setr_pd(0.0, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0);
  // The gathers read from these bases: rows ky and ky + 1 of columns kx
  // and kx + 1.
  const double* in10 = in + 1;
  const double* in01 = in + M;
  const double* in11 = in + M + 1;
  const int32_t vector_rows = M & ~7;

  for (int32_t c = 0; c < N; ++c) {
    const std::ptrdiff_t col = static_cast<std::ptrdiff_t>(c) * M;
    const double* svx = sv + col;
    const double* svy = sv + plane + col;
    double* o = out + col;
    const __m512d cx = _mm512_set1_pd(static_cast<double>(c));
    int32_t r = 0;
    for (; r < vector_rows; r += 8) {
      const __m512d x = _mm512_sub_pd(cx, _mm512_loadu_pd(svx + r));
      const __m512d y =
          _mm512_sub_pd(_mm512_add_pd(_mm512_set1_pd(static_cast<double>(r)), lane), _mm512_loadu_pd(svy + r));
      // Ordered compares are false for NaN, as the scalar tests are.
      const __mmask8 outside = static_cast<__mmask8>(
          _mm512_cmp_pd_mask(x, zero, _CMP_LT_OQ) | _mm512_cmp_pd_mask(x, last_x, _CMP_GT_OQ) |
          _mm512_cmp_pd_mask(y, zero, _CMP_LT_OQ) | _mm512_cmp_pd_mask(y, last_y, _CMP_GT_OQ));
      const __mmask8 is_nan = _mm512_cmp_pd_mask(x, y, _CMP_UNORD_Q);
      const __mmask8 used = static_cast<__mmask8>(~(outside | is_nan));
      const __m512d xs = _mm512_maskz_mov_pd(used, x);
      const __m512d ys = _mm512_maskz_mov_pd(used, y);

      const __m256i kx = _mm256_min_epi32(_mm512_cvttpd_epi32(_mm512_add_pd(xs, half)), max_kx);
      const __m256i ky = _mm256_min_epi32(_mm512_cvttpd_epi32(_mm512_add_pd(ys, half)), max_ky);
      const __m512d fx = _mm512_sub_pd(xs, _mm512_cvtepi32_pd(kx));
      const __m512d fy = _mm512_sub_pd(ys, _mm512_cvtepi32_pd(ky));
      // ky + kx*M < M*N, which the host layer keeps below 2^31.
      const __m256i idx = _mm256_add_epi32(ky, _mm256_mullo_epi32(kx, rows));
      const __m512d s00 = _mm512_i32gather_pd(idx, in, 8);
      const __m512d s10 = _mm512_i32gather_pd(idx, in10, 8);
      const __m512d s01 = _mm512_i32gather_pd(idx, in01, 8);
      const __m512d s11 = _mm512_i32gather_pd(idx, in11, 8);

      const __m512d gx = _mm512_sub_pd(one, fx);
      const __m512d gy = _mm512_sub_pd(one, fy);
      __m512d v = _mm512_mul_pd(_mm512_mul_pd(s01, fx), gy);
      v = _mm512_add_pd(v, _mm512_mul_pd(_mm512_mul_pd(s00, gx), gy));
      v = _mm512_add_pd(v, _mm512_mul_pd(_mm512_mul_pd(s10, gx), fy));
      v = _mm512_add_pd(v, _mm512_mul_pd(_mm512_mul_pd(s11, fx), fy));
      v = _mm512_mask_mov_pd(v, is_nan, nan);
      v = _mm512_mask_mov_pd(v, outside, zero);
      _mm512_storeu_pd(o + r, v);
    }
    warp_rest_of_column(in, svx, svy, M, N, c, r, o);
  }
}

}  // namespace resample
#endif
