// The batched engine of the gridding evaluations, shared by the files that
// build it for different instruction sets: the batch of eight result
// elements, the engine record a variant table lists, and the lane bodies.
// The bodies have internal linkage, so each file keeps the copy built for
// its own instruction set (see simd/lanes.h).
#pragma once

#include <cstdint>
#include <cstring>

#include "fourier/gridding.h"
#include "simd/isa.h"
#include "simd/lanes.h"

namespace fourier {

// Result elements per batch: eight fill two four-lane or four two-lane
// groups; set with gridding_bench on the 2-core x86-64 (AVX-512) Xeon.
constexpr int kBatch = 8;

// Eight result elements at a time. Each lane keeps its own order of
// products and sums; the lanes only share the instructions. Lane i reads,
// for column tap a, the 24 grid values at rows[t][i] + cols[a][i], weights
// them by (P[t][i] * W[a][i]) * G[t] and adds them into *out_re[i],
// *out_im[i]. Where the rows are consecutive (start[i] + t) they are loaded
// straight from the grid; a lane whose taps wrap round the axis has them
// copied into a small local buffer first. Unused lanes have zero weights,
// read grid value 0 and write into `sink`.
struct Batch {
  alignas(64) double P[kTaps][kBatch];
  alignas(64) double W[kTaps][kBatch];
  // What P and W are made of (see complete()): the shift base E and its
  // reciprocal R along the rows, along the columns (2-D only), and the base
  // factor B.
  double E[kBatch], R[kBatch], Ec[kBatch], Rc[kBatch], B[kBatch];
  int64_t start[kBatch];
  int64_t cols[kTaps][kBatch];
  int64_t rows[kTaps][kBatch];
  bool wraps[kBatch];
  double* out_re[kBatch];
  double* out_im[kBatch];
  double sink[2 * kBatch];
  int n = 0;
};


using BatchRunner = void (*)(const Batch& b, int A, const double G[kTaps], const double* re, const double* im);
using Completer = void (*)(Batch& b, int A, const double* Gc);
// Lines 0 .. n-1 of a block of rows at one knot (shared knots along the rows).
using SharedRows = void (*)(const double* re, const double* im, const int64_t taps[kTaps],
                            const double w[kTaps], int32_t n, double* out_re, double* out_im);

// One instruction-set variant of the evaluations. Without a batch runner
// results are computed one at a time; without a row runner shared knots
// along the rows go line by line.
struct Engine {
  BatchRunner run;
  Completer complete;
  SharedRows rows;
};

#if SIMD_X86
void run_batch_avx(const Batch& b, int A, const double G[kTaps], const double* re, const double* im);
void complete_avx(Batch& b, int A, const double* Gc);
void shared_rows_avx(const double* re, const double* im, const int64_t taps[kTaps], const double w[kTaps],
                     int32_t n, double* out_re, double* out_im);
#endif

namespace {

template <int NL>
struct VecOf;
template <>
struct VecOf<2> {
  using type = simd::f64x2;
};
template <>
struct VecOf<4> {
  using type = simd::f64x4;
};
template <int NL>
using Vec = typename VecOf<NL>::type;

// The shift power tables of all lanes at once, each lane by the recurrence
// of fill_shift_powers, and the column factors W[a] = (Pc[a] * B) * Gc[a]
// (2-D) or W[0] = B (one line).
SIMD_INLINE void complete_body(Batch& b, int A, const double* Gc) {
  // The running powers stay in registers rather than going through the table.
  double up[kBatch], down[kBatch];
  for (int i = 0; i < kBatch; ++i) up[i] = down[i] = b.P[11][i] = 1.0;
  for (int n = 12; n < kTaps; ++n)
    for (int i = 0; i < kBatch; ++i) b.P[n][i] = up[i] = up[i] * b.E[i];
  for (int n = 10; n >= 0; --n)
    for (int i = 0; i < kBatch; ++i) b.P[n][i] = down[i] = down[i] * b.R[i];
  if (A == 1) {
    for (int i = 0; i < kBatch; ++i) b.W[0][i] = b.B[i];
    return;
  }
  double Pc[kTaps][kBatch];
  for (int i = 0; i < kBatch; ++i) up[i] = down[i] = Pc[11][i] = 1.0;
  for (int n = 12; n < kTaps; ++n)
    for (int i = 0; i < kBatch; ++i) Pc[n][i] = up[i] = up[i] * b.Ec[i];
  for (int n = 10; n >= 0; --n)
    for (int i = 0; i < kBatch; ++i) Pc[n][i] = down[i] = down[i] * b.Rc[i];
  for (int a = 0; a < kTaps; ++a)
    for (int i = 0; i < kBatch; ++i) b.W[a][i] = (Pc[a][i] * b.B[i]) * Gc[a];
}

template <int NL, int A>
SIMD_INLINE void run_batch_lanes(const Batch& b, const double G[kTaps], const double* re, const double* im) {
  using V = Vec<NL>;
  constexpr int K = kBatch / NL;
  double start_re[kBatch], start_im[kBatch];
  for (int i = 0; i < kBatch; ++i) start_re[i] = *b.out_re[i], start_im[i] = *b.out_im[i];
  double wrapped_re[kBatch][kTaps], wrapped_im[kBatch][kTaps];
  V acc_re[K], acc_im[K];
  for (int k = 0; k < K; ++k) {
    acc_re[k] = simd::load<V>(start_re + k * NL);
    acc_im[k] = simd::load<V>(start_im + k * NL);
  }
  // One group of NL lanes at a time keeps the pointers and vectors of the
  // group in registers; the groups' chains are independent.
  for (int a = 0; a < A; ++a) {
    for (int k = 0; k < K; ++k) {
      const double* src_re[NL];
      const double* src_im[NL];
      for (int n = 0; n < NL; ++n) {
        const int i = k * NL + n;
        if (b.wraps[i]) {
          const double* col_re = re + b.cols[a][i];
          const double* col_im = im + b.cols[a][i];
          for (int t = 0; t < kTaps; ++t) {
            wrapped_re[i][t] = col_re[b.rows[t][i]];
            wrapped_im[i][t] = col_im[b.rows[t][i]];
          }
          src_re[n] = wrapped_re[i];
          src_im[n] = wrapped_im[i];
        } else {
          src_re[n] = re + b.start[i] + b.cols[a][i];
          src_im[n] = im + b.start[i] + b.cols[a][i];
        }
      }
      const V W = simd::load<V>(&b.W[a][k * NL]);
      V ar = acc_re[k], ai = acc_im[k];
      for (int tb = 0; tb < kTaps; tb += NL) {
        V vr[NL], vi[NL];
        for (int n = 0; n < NL; ++n) {
          vr[n] = simd::load<V>(src_re[n] + tb);
          vi[n] = simd::load<V>(src_im[n] + tb);
        }
        simd::transpose(vr);
        simd::transpose(vi);
        for (int n = 0; n < NL; ++n) {
          const int t = tb + n;
          const V w = (simd::load<V>(&b.P[t][k * NL]) * W) * G[t];
          ar += w * vr[n];
          ai += w * vi[n];
        }
      }
      acc_re[k] = ar;
      acc_im[k] = ai;
    }
  }
  for (int k = 0; k < K; ++k) {
    simd::store(start_re + k * NL, acc_re[k]);
    simd::store(start_im + k * NL, acc_im[k]);
  }
  for (int i = 0; i < kBatch; ++i) *b.out_re[i] = start_re[i], *b.out_im[i] = start_im[i];
}

// Shared knots along the rows (d = 1): the lines are contiguous across the
// grid's rows, so a block of lines is weighted by the same kernel at once.
// Lines 0 .. n-1 at one knot, four taps at a time across the lines: each tap
// reads one contiguous stretch of the grid (four stretches keep clear of the
// cache's associativity even when the grid's columns are 4 KiB apart; set
// with gridding_bench gather_lines on the 2-core x86-64 Xeon), and each
// result collects its contributions in tap order.
constexpr int kTapGroup = 4;

template <int NL>
SIMD_INLINE void shared_rows_body(const double* re, const double* im, const int64_t taps[kTaps],
                                  const double w[kTaps], int32_t n, double* out_re, double* out_im) {
  using V = Vec<NL>;
  for (int t0 = 0; t0 < kTaps; t0 += kTapGroup) {
    const double* r[kTapGroup];
    const double* q[kTapGroup];
    for (int g = 0; g < kTapGroup; ++g) r[g] = re + taps[t0 + g], q[g] = im + taps[t0 + g];
    int32_t l = 0;
    for (; l + NL <= n; l += NL) {
      V ar = simd::load<V>(out_re + l), ai = simd::load<V>(out_im + l);
      for (int g = 0; g < kTapGroup; ++g) {
        ar += w[t0 + g] * simd::load<V>(r[g] + l);
        ai += w[t0 + g] * simd::load<V>(q[g] + l);
      }
      simd::store(out_re + l, ar);
      simd::store(out_im + l, ai);
    }
    for (; l < n; ++l)
      for (int g = 0; g < kTapGroup; ++g) {
        out_re[l] += w[t0 + g] * r[g][l];
        out_im[l] += w[t0 + g] * q[g][l];
      }
  }
}

}  // namespace
}  // namespace fourier
