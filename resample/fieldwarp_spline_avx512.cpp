// The spline warp built for AVX-512: eight output rows of a column per
// step, one pixel per lane, and the constant divisions without a divide
// instruction. The last rows of a column that fill no group of eight take
// the general batch code in eight lanes.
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

// The splines along the columns of a group whose eight pixels share their
// base column and have consecutive base rows. Pixel l's neighbourhood row t
// is image row ky0 - 1 + t + l, so the eight pixels need the splines of
// only eleven rows, and the solve does not depend on the fraction: rows
// ky0 - 1 + l (t = 0) and ky0 + 2 + l (t = 3) are solved, and the second
// derivatives of the rows in between are taken from their lanes. Each row's
// spline is solved by the same operations as the literal solve of that row,
// so the bits are those of solving it afresh.
template <class Div>
SIMD_INLINE void across_coherent(const f64x8 (&v)[4][4], const Weights<f64x8>& wx, f64x8 (&across)[4], Div& div) {
  const f64x8 ends[2][4] = {{v[0][0], v[0][1], v[0][2], v[0][3]}, {v[3][0], v[3][1], v[3][2], v[3][3]}};
  f64x8 m1[2], m2[2];
  solve_side_by_side(ends, m1, m2, div);
  // Lanes 0-7 pick from the t = 0 rows, 8-15 from the t = 3 rows (row
  // ky0 + 2 + j in lane j).
  const __m512i row1 = _mm512_setr_epi64(1, 2, 3, 4, 5, 6, 7, 13);
  const __m512i row2 = _mm512_setr_epi64(2, 3, 4, 5, 6, 7, 13, 14);
  auto pick = [](f64x8 a, __m512i index, f64x8 b) {
    return reinterpret_cast<f64x8>(
        _mm512_permutex2var_pd(reinterpret_cast<__m512d>(a), index, reinterpret_cast<__m512d>(b)));
  };
  const f64x8 m1s[4] = {m1[0], pick(m1[0], row1, m1[1]), pick(m1[0], row2, m1[1]), m1[1]};
  const f64x8 m2s[4] = {m2[0], pick(m2[0], row1, m2[1]), pick(m2[0], row2, m2[1]), m2[1]};
  for (int t = 0; t < 4; ++t) across[t] = evaluate(v[t][1], v[t][2], m1s[t], m2s[t], wx, div);
}

// Eight consecutive rows r ... r + 7 of one output column after the pass
// along the columns: row result t of pixel l in lane l of across[t].
struct Group {
  int32_t r;
  f64x8 across[4];
  f64x8 fy;
  __mmask8 outside, is_nan;
};

// The pass along the columns for eight consecutive rows r ... r + 7 of
// output column c, one pixel per lane. Lanes that are outside or NaN
// sample position (0, 0), so that nothing out of range is converted or
// read, and get their 0 or NaN at the end.
//
// Mostly (a smooth field, away from the borders) the eight positions share
// their base column and have consecutive base rows: then the eight 4 x 4
// neighbourhoods are sixteen plain eight-lane loads (neighbourhood row t,
// column s: lane l holds pixel l's sample), and across_coherent shares the
// solves. Any other group gathers its samples, indices clamped into the
// image, and solves every row.
SIMD_INLINE void solve_group_across(const double* in, const double* svx, const double* svy, int32_t M, int32_t N,
                                    int32_t c, int32_t r, Group& g) {
  const __m512d zero = _mm512_setzero_pd();
  const __m512d lane = _mm512_setr_pd(0.0, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0);
  const __m512d x = _mm512_sub_pd(_mm512_set1_pd(static_cast<double>(c)), _mm512_loadu_pd(svx + r));
  const __m512d y =
      _mm512_sub_pd(_mm512_add_pd(_mm512_set1_pd(static_cast<double>(r)), lane), _mm512_loadu_pd(svy + r));
  // Ordered compares are false for NaN, so NaN lanes are not outside.
  const __mmask8 outside = static_cast<__mmask8>(
      _mm512_cmp_pd_mask(x, zero, _CMP_LT_OQ) |
      _mm512_cmp_pd_mask(x, _mm512_set1_pd(static_cast<double>(N) - 1.0), _CMP_GT_OQ) |
      _mm512_cmp_pd_mask(y, zero, _CMP_LT_OQ) |
      _mm512_cmp_pd_mask(y, _mm512_set1_pd(static_cast<double>(M) - 1.0), _CMP_GT_OQ));
  const __mmask8 is_nan = _mm512_cmp_pd_mask(x, y, _CMP_UNORD_Q);
  const __mmask8 used = static_cast<__mmask8>(~(outside | is_nan));
  const __m512d xs = _mm512_maskz_mov_pd(used, x);
  const __m512d ys = _mm512_maskz_mov_pd(used, y);
  // xs, ys >= 0: truncating xs + 0.5 is the floor, halves upward.
  const __m512d half = _mm512_set1_pd(0.5);
  const __m256i one = _mm256_set1_epi32(1);
  __m256i kx = _mm512_cvttpd_epi32(_mm512_add_pd(xs, half));
  __m256i ky = _mm512_cvttpd_epi32(_mm512_add_pd(ys, half));
  kx = _mm256_mask_sub_epi32(kx, _mm256_cmpeq_epi32_mask(kx, _mm256_set1_epi32(N - 1)), kx, one);
  ky = _mm256_mask_sub_epi32(ky, _mm256_cmpeq_epi32_mask(ky, _mm256_set1_epi32(M - 1)), ky, one);
  const f64x8 fx = reinterpret_cast<f64x8>(_mm512_sub_pd(xs, _mm512_cvtepi32_pd(kx)));
  g.r = r;
  g.fy = reinterpret_cast<f64x8>(_mm512_sub_pd(ys, _mm512_cvtepi32_pd(ky)));
  g.outside = outside;
  g.is_nan = is_nan;
  const Weights<f64x8> wx = weights(fx);

  const int32_t kx0 = _mm256_cvtsi256_si32(kx);
  const int32_t ky0 = _mm256_cvtsi256_si32(ky);
  const __m256i row_base = _mm256_sub_epi32(ky, _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
  const bool same_base = (_mm256_cmpneq_epi32_mask(kx, _mm256_set1_epi32(kx0)) |
                          _mm256_cmpneq_epi32_mask(row_base, _mm256_set1_epi32(ky0))) == 0;
  // The neighbourhoods then span columns kx0 - 1 ... kx0 + 2 and rows
  // ky0 - 1 ... ky0 + 9.
  if (used == 0xFF && same_base && kx0 >= 1 && kx0 <= N - 3 && ky0 >= 1 && ky0 <= M - 10) {
    const double* base = in + (static_cast<std::ptrdiff_t>(kx0 - 1) * M + (ky0 - 1));
    f64x8 v[4][4];
    for (int t = 0; t < 4; ++t)
      for (int s = 0; s < 4; ++s) v[t][s] = load<f64x8>(base + t + static_cast<std::ptrdiff_t>(s) * M);
    FusedDivision8 fused;
    across_coherent(v, wx, g.across, fused);
    bool exact = true;
    for (int t = 0; t < 4; ++t) exact = fused.exact(g.across[t]) && exact;
    if (exact) return;
    PlainDivision plain;
    across_coherent(v, wx, g.across, plain);
    return;
  }

  // Clamped indices; (N - 1) * M + M - 1 < M * N, which the host layer
  // keeps below 2^31.
  const __m256i zero_i = _mm256_setzero_si256();
  __m256i rows[4], columns[4];
  for (int k = 0; k < 4; ++k) {
    rows[k] = _mm256_min_epi32(_mm256_max_epi32(_mm256_add_epi32(ky, _mm256_set1_epi32(k - 1)), zero_i),
                               _mm256_set1_epi32(M - 1));
    columns[k] = _mm256_mullo_epi32(
        _mm256_min_epi32(_mm256_max_epi32(_mm256_add_epi32(kx, _mm256_set1_epi32(k - 1)), zero_i),
                         _mm256_set1_epi32(N - 1)),
        _mm256_set1_epi32(M));
  }
  f64x8 v[4][4];
  for (int t = 0; t < 4; ++t)
    for (int s = 0; s < 4; ++s)
      v[t][s] = reinterpret_cast<f64x8>(_mm512_i32gather_pd(_mm256_add_epi32(rows[t], columns[s]), in, 8));
  const Weights<f64x8> w[4] = {wx, wx, wx, wx};
  solve_spline4<FusedDivision8>(v, w, g.across);
}

// The pass along the rows for K groups side by side, and their output.
template <int K>
SIMD_INLINE void solve_group_down(const Group (&g)[2], double* o) {
  f64x8 rows[K][4];
  Weights<f64x8> w[K];
  for (int k = 0; k < K; ++k) {
    for (int t = 0; t < 4; ++t) rows[k][t] = g[k].across[t];
    w[k] = weights(g[k].fy);
  }
  f64x8 value[K];
  solve_spline4<FusedDivision8>(rows, w, value);
  for (int k = 0; k < K; ++k) {
    __m512d v = reinterpret_cast<__m512d>(value[k]);
    v = _mm512_mask_mov_pd(v, g[k].is_nan, _mm512_set1_pd(std::numeric_limits<double>::quiet_NaN()));
    v = _mm512_mask_mov_pd(v, g[k].outside, _mm512_setzero_pd());
    _mm512_storeu_pd(o + g[k].r, v);
  }
}

}  // namespace

void fieldwarp_spline_avx512(const double* in, const double* sv, int32_t M, int32_t N, double* out) {
  const std::ptrdiff_t plane = static_cast<std::ptrdiff_t>(M) * N;
  for (int32_t c = 0; c < N; ++c) {
    const std::ptrdiff_t col = static_cast<std::ptrdiff_t>(c) * M;
    double* o = out + col;
    // Groups of eight rows finish the pass along the rows in pairs; the
    // last rows of a column that fill no group take the general code.
    Group groups[2];
    int waiting = 0;
    int32_t r = 0;
    for (; r + 8 <= M; r += 8) {
      solve_group_across(in, sv + col, sv + plane + col, M, N, c, r, groups[waiting]);
      if (++waiting == 2) {
        solve_group_down<2>(groups, o);
        waiting = 0;
      }
    }
    if (waiting == 1) solve_group_down<1>(groups, o);
    if (r < M) warp_rows<8, PlainDivision, FusedDivision8>(in, sv, M, N, c, r, M, out);
  }
}

void spline_divide_avx512(const double* x, std::size_t n, int divisor, double* q) {
  divide_all<8, FusedDivision8>(x, n, static_cast<spline::DivisorIndex>(divisor), q);
}

}  // namespace resample
#endif
