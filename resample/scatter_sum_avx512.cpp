// The translated accumulation with eight targets worked out at a time,
// built for AVX-512.
#include "simd/isa.h"

#if SIMD_X86
// GCC 12 takes the deliberately undefined pass-through operand inside its
// own AVX-512 conversion intrinsics for an uninitialised read.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>

#include "resample/scatter_sum_one.h"

namespace resample {

// The additions stay one at a time, in source order, wherever sources may
// share a target. Eight consecutive sources whose targets are eight
// consecutive rows of one column (what a smooth translation field gives
// almost everywhere), or any eight consecutive elements, have distinct
// targets, so their additions are one vector addition, each lane the same
// operation in the same operand order.
void scatter_sum_avx512(const double* in, const double* transx, const double* transy, int32_t M, int32_t N,
                        double* out) {
  const double columns = static_cast<double>(N);
  const double rows = static_cast<double>(M);
  const __m512d lane_index = _mm512_setr_pd(0.0, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0);
  const __m256i lane_i32 = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  const __m512d zero = _mm512_setzero_pd();
  const __m512d half = _mm512_set1_pd(0.5);
  const __m512d minus_one = _mm512_set1_pd(-1.0);
  const __m512d column_end = _mm512_set1_pd(columns);
  const __m512d row_end = _mm512_set1_pd(rows);
  const __m256i stride = _mm256_set1_epi32(M);
  alignas(32) int32_t target[8];
  for (int32_t c = 0; c < N; ++c) {
    const std::ptrdiff_t col = static_cast<std::ptrdiff_t>(c) * M;
    const double* src = in + col;
    const double* tx = transx + col;
    const double* ty = transy + col;
    const __m512d cx = _mm512_set1_pd(static_cast<double>(c));
    int32_t r = 0;
    for (; r + 8 <= M; r += 8) {
      const __m512d xs = _mm512_add_pd(_mm512_loadu_pd(tx + r), cx);
      const __m512d ys =
          _mm512_add_pd(_mm512_loadu_pd(ty + r), _mm512_add_pd(_mm512_set1_pd(static_cast<double>(r)), lane_index));
      // Halves away from zero: add or subtract one half, then truncate.
      const __m512d tcol = _mm512_mask_sub_pd(_mm512_add_pd(xs, half), _mm512_cmp_pd_mask(xs, zero, _CMP_LT_OQ), xs, half);
      const __m512d trow = _mm512_mask_sub_pd(_mm512_add_pd(ys, half), _mm512_cmp_pd_mask(ys, zero, _CMP_LT_OQ), ys, half);
      // One test on the doubles is the rounding's range test and the bounds
      // test together (scatter_sum_one.h); false for NaN.
      __mmask8 inside = _mm512_cmp_pd_mask(tcol, minus_one, _CMP_GT_OQ);
      inside = _mm512_mask_cmp_pd_mask(inside, tcol, column_end, _CMP_LT_OQ);
      inside = _mm512_mask_cmp_pd_mask(inside, trow, minus_one, _CMP_GT_OQ);
      inside = _mm512_mask_cmp_pd_mask(inside, trow, row_end, _CMP_LT_OQ);
      // Lanes that miss are converted as 0 and never used.
      const __m256i kc = _mm512_cvttpd_epi32(_mm512_maskz_mov_pd(inside, tcol));
      const __m256i kr = _mm512_cvttpd_epi32(_mm512_maskz_mov_pd(inside, trow));
      // kr + kc * M < M * N, which the host layer keeps below 2^31.
      const __m256i t = _mm256_add_epi32(kr, _mm256_mullo_epi32(kc, stride));
      const __m512d value = _mm512_loadu_pd(src + r);
      const int32_t first = _mm256_cvtsi256_si32(t);
      if (inside == 0xFF && _mm256_cmpneq_epi32_mask(_mm256_sub_epi32(t, lane_i32), _mm256_set1_epi32(first)) == 0) {
        double* p = out + first;
        _mm512_storeu_pd(p, _mm512_add_pd(value, _mm512_loadu_pd(p)));
        continue;
      }
      _mm256_store_si256(reinterpret_cast<__m256i*>(target), t);
      alignas(64) double v[8];
      _mm512_store_pd(v, value);
      for (int l = 0; l < 8; ++l) {
        if (inside & (1u << l)) {
          double& o = out[target[l]];
          o = v[l] + o;
        }
      }
    }
    for (; r < M; ++r)
      scatter_one(src[r], tx[r] + static_cast<double>(c), ty[r] + static_cast<double>(r), M, columns, rows, out);
  }
}

}  // namespace resample
#endif
