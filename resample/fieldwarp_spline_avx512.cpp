// The spline warp built for AVX-512: two pixels' splines along the columns,
// or eight pixels' along the rows, per eight-lane solve, and the constant
// divisions without a divide instruction.
#include "simd/isa.h"

#if SIMD_X86
// GCC 12 takes the deliberately undefined pass-through operand inside its
// own AVX-512 intrinsics for an uninitialised read.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include "resample/fieldwarp_spline_lanes.h"
#include "resample/spline_fused_division.h"

namespace resample {

namespace {

// Eight consecutive rows r ... r + 7 of one output column after the pass
// along the columns: row result t of pixel l in lane l of across[t].
struct Coherent {
  int32_t r;
  f64x8 across[4];
  f64x8 fy;
};

// Eight consecutive rows r ... r + 7 of output column c whose positions all
// lie inside, share one base column and have consecutive base rows, away
// from the borders: what a smooth field gives almost everywhere. Then the
// eight pixels' 4 x 4 neighbourhoods are sixteen plain eight-lane loads
// (neighbourhood row t, column s: lane l holds pixel l's sample), and both
// passes run with one pixel per lane, with nothing to clamp, sort or
// transpose. This solves along the columns; false, with nothing done, for
// any other group.
SIMD_INLINE bool solve_coherent_across(const double* in, const double* svx, const double* svy, int32_t M, int32_t N,
                                       int32_t c, int32_t r, Coherent& g) {
  const __m512d zero = _mm512_setzero_pd();
  const __m512d lane = _mm512_setr_pd(0.0, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0);
  const __m512d x = _mm512_sub_pd(_mm512_set1_pd(static_cast<double>(c)), _mm512_loadu_pd(svx + r));
  const __m512d y =
      _mm512_sub_pd(_mm512_add_pd(_mm512_set1_pd(static_cast<double>(r)), lane), _mm512_loadu_pd(svy + r));
  // Ordered compares are false for NaN, so a NaN position is not inside.
  __mmask8 inside = _mm512_cmp_pd_mask(x, zero, _CMP_GE_OQ);
  inside = _mm512_mask_cmp_pd_mask(inside, x, _mm512_set1_pd(static_cast<double>(N) - 1.0), _CMP_LE_OQ);
  inside = _mm512_mask_cmp_pd_mask(inside, y, zero, _CMP_GE_OQ);
  inside = _mm512_mask_cmp_pd_mask(inside, y, _mm512_set1_pd(static_cast<double>(M) - 1.0), _CMP_LE_OQ);
  if (inside != 0xFF) return false;
  // x, y >= 0: truncating x + 0.5 is the floor, halves upward.
  const __m512d half = _mm512_set1_pd(0.5);
  const __m256i one = _mm256_set1_epi32(1);
  __m256i kx = _mm512_cvttpd_epi32(_mm512_add_pd(x, half));
  __m256i ky = _mm512_cvttpd_epi32(_mm512_add_pd(y, half));
  kx = _mm256_mask_sub_epi32(kx, _mm256_cmpeq_epi32_mask(kx, _mm256_set1_epi32(N - 1)), kx, one);
  ky = _mm256_mask_sub_epi32(ky, _mm256_cmpeq_epi32_mask(ky, _mm256_set1_epi32(M - 1)), ky, one);
  const int32_t kx0 = _mm256_cvtsi256_si32(kx);
  const int32_t ky0 = _mm256_cvtsi256_si32(ky);
  const __m256i row_base = _mm256_sub_epi32(ky, _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
  if ((_mm256_cmpneq_epi32_mask(kx, _mm256_set1_epi32(kx0)) |
       _mm256_cmpneq_epi32_mask(row_base, _mm256_set1_epi32(ky0))) != 0)
    return false;
  // The neighbourhoods span columns kx0 - 1 ... kx0 + 2 and rows
  // ky0 - 1 ... ky0 + 9.
  if (kx0 < 1 || kx0 > N - 3 || ky0 < 1 || ky0 > M - 10) return false;

  const f64x8 fx = reinterpret_cast<f64x8>(_mm512_sub_pd(x, _mm512_cvtepi32_pd(kx)));
  g.r = r;
  g.fy = reinterpret_cast<f64x8>(_mm512_sub_pd(y, _mm512_cvtepi32_pd(ky)));
  const double* base = in + (static_cast<std::ptrdiff_t>(kx0 - 1) * M + (ky0 - 1));
  f64x8 v[4][4];
  for (int t = 0; t < 4; ++t)
    for (int s = 0; s < 4; ++s) v[t][s] = load<f64x8>(base + t + static_cast<std::ptrdiff_t>(s) * M);
  const Weights<f64x8> wx = weights(fx);
  const Weights<f64x8> across_weights[4] = {wx, wx, wx, wx};
  solve_spline4<FusedDivision8>(v, across_weights, g.across);
  return true;
}

// The pass along the rows for K coherent groups side by side, and their
// output.
template <int K>
SIMD_INLINE void solve_coherent_down(const Coherent* const (&g)[K], double* o) {
  f64x8 rows[K][4];
  Weights<f64x8> w[K];
  for (int k = 0; k < K; ++k) {
    for (int t = 0; t < 4; ++t) rows[k][t] = g[k]->across[t];
    w[k] = weights(g[k]->fy);
  }
  f64x8 value[K];
  solve_spline4<FusedDivision8>(rows, w, value);
  for (int k = 0; k < K; ++k) store(o + g[k]->r, value[k]);
}

}  // namespace

void fieldwarp_spline_avx512(const double* in, const double* sv, int32_t M, int32_t N, double* out) {
  const std::ptrdiff_t plane = static_cast<std::ptrdiff_t>(M) * N;
  for (int32_t c = 0; c < N; ++c) {
    const std::ptrdiff_t col = static_cast<std::ptrdiff_t>(c) * M;
    double* o = out + col;
    // Coherent groups finish in pairs; rows from `pending` on that no
    // coherent group holds go to the general code.
    Coherent groups[2];
    int waiting = 0;
    int32_t pending = 0;
    for (int32_t r = 0; r + 8 <= M; r += 8) {
      if (!solve_coherent_across(in, sv + col, sv + plane + col, M, N, c, r, groups[waiting])) continue;
      if (pending < r) warp_rows<8, FusedDivision4, FusedDivision8>(in, sv, M, N, c, pending, r, out);
      pending = r + 8;
      if (++waiting == 2) {
        const Coherent* const pair[2] = {&groups[0], &groups[1]};
        solve_coherent_down<2>(pair, o);
        waiting = 0;
      }
    }
    if (waiting == 1) {
      const Coherent* const single[1] = {&groups[0]};
      solve_coherent_down<1>(single, o);
    }
    if (pending < M) warp_rows<8, FusedDivision4, FusedDivision8>(in, sv, M, N, c, pending, M, out);
  }
}

void spline_divide_avx512(const double* x, std::size_t n, int divisor, double* q) {
  divide_all<8, FusedDivision8>(x, n, static_cast<spline::DivisorIndex>(divisor), q);
}

}  // namespace resample
#endif
