#include "fourier/gridding.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>

#include "fourier/gridding_engine.h"

namespace fourier {
namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTwelvePi = 37.69911184307752;

// A knot placed on one axis: its phase x in [0, 2*pi/M) and the grid index
// of its first tap.
struct Placement {
  double x;
  int64_t tap0;
};

// False for a NaN or infinite coordinate. The documented index sum
// floor(M/2) + m + M - 11 is formed in 64 bits and reduced into 0 .. M-1, so
// negative sums keep wrapping periodically instead of indexing below the
// grid. M must be positive.
bool place(double k, int32_t M, Placement* p) {
  if (!std::isfinite(k)) return false;
  const double Md = static_cast<double>(M);
  double fm = std::floor(k * Md);
  if (!(fm >= -2147483648.0 && fm < 2147483648.0)) {
    // m would not fit 32 bits. k - floor(k) is exact and names the same
    // position on the periodic grid, and puts m in 0 .. M.
    k = k - std::floor(k);
    fm = std::floor(k * Md);
  }
  const int32_t m = static_cast<int32_t>(fm);
  p->x = (k - static_cast<double>(m) / Md) * 2.0 * kPi;
  int64_t s = static_cast<int64_t>(M / 2) + m + M - 11;
  // Knots within about a period of 0 give sums in [0, 3M): subtracting is
  // cheaper than the division, which is kept for the rest.
  if (s >= M) s -= M;
  if (s >= M) s -= M;
  if (s < 0 || s >= M) {
    s %= M;
    if (s < 0) s += M;
  }
  p->tap0 = s;
  return true;
}

// Whether the 24 taps from tap0 lie on consecutive grid points.
bool contiguous(const Placement& p, int32_t M) { return p.tap0 + (kTaps - 1) < M; }

// Grid indices of the 24 taps, times `step`. tap0 < M, so one conditional
// subtraction wraps every tap once the axis has at least 24 points.
void fill_tap_offsets(int64_t tap0, int32_t M, int64_t step, int64_t offsets[kTaps]) {
  if (M >= kTaps) {
    for (int t = 0; t < kTaps; ++t) {
      int64_t i = tap0 + t;
      i -= i >= M ? M : 0;
      offsets[t] = i * step;
    }
  } else {
    for (int t = 0; t < kTaps; ++t) offsets[t] = ((tap0 + t) % M) * step;
  }
}

double base_factor(double x, double tau) { return std::exp(-(x * x / (tau * 4.0))); }

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// ---------------------------------------------------------------------------
// One result element at a time.

// Adds sum over column taps a, row taps t of
// ((P[t] * W[a]) * G[t]) * grid[rows[t] + cols[a]], in that order.
void accumulate(const double* re, const double* im, const double P[kTaps], const double* W,
                const double G[kTaps], const int64_t rows[kTaps], const int64_t* cols, int A,
                double* out_re, double* out_im) {
  double acc_re = *out_re, acc_im = *out_im;
  for (int a = 0; a < A; ++a) {
    const double* col_re = re + cols[a];
    const double* col_im = im + cols[a];
    for (int t = 0; t < kTaps; ++t) {
      const double w = (P[t] * W[a]) * G[t];
      acc_re += w * col_re[rows[t]];
      acc_im += w * col_im[rows[t]];
    }
  }
  *out_re = acc_re;
  *out_im = acc_im;
}

// E = exp((x*pi)/(M*tau)) and R = 1/E, the two numbers fill_shift_powers
// builds its table from.
void shift_base(double x, int32_t M, double tau, double* E, double* R) {
  *E = std::exp((x * kPi) / (static_cast<double>(M) * tau));
  *R = 1.0 / *E;
}

// Takes the next lane for a knot placed at `p` on M points whose grid
// offsets are `step` apart.
int add_lane(Batch& b, const Placement& p, int32_t M, int64_t step, double E, double R,
             double* out_re, double* out_im) {
  const int i = b.n++;
  b.E[i] = E;
  b.R[i] = R;
  b.start[i] = p.tap0;
  b.wraps[i] = step != 1 || !contiguous(p, M);
  if (b.wraps[i]) {
    int64_t rows[kTaps];
    fill_tap_offsets(p.tap0, M, step, rows);
    for (int t = 0; t < kTaps; ++t) b.rows[t][i] = rows[t];
  }
  b.out_re[i] = out_re;
  b.out_im[i] = out_im;
  return i;
}

// Idle lanes: weight 0, reading grid value 0, writing into the sink.
void pad(Batch& b, int A) {
  for (int i = b.n; i < kBatch; ++i) {
    b.E[i] = b.R[i] = b.Ec[i] = b.Rc[i] = 1.0;
    b.B[i] = 0.0;
    for (int t = 0; t < kTaps; ++t) b.rows[t][i] = 0;
    for (int a = 0; a < A; ++a) b.cols[a][i] = 0;
    b.start[i] = 0;
    b.wraps[i] = true;
    b.sink[2 * i] = b.sink[2 * i + 1] = 0.0;
    b.out_re[i] = &b.sink[2 * i];
    b.out_im[i] = &b.sink[2 * i + 1];
  }
}

void complete(Batch& b, int A, const double* Gc) { complete_body(b, A, Gc); }

// Two lanes at a time, built for the baseline: SSE2 on x86-64, NEON on ARM.
void run_batch_lanes2(const Batch& b, int A, const double G[kTaps], const double* re, const double* im) {
  if (A == 1)
    run_batch_lanes<2, 1>(b, G, re, im);
  else
    run_batch_lanes<2, kTaps>(b, G, re, im);
}

void shared_rows_lanes2(const double* re, const double* im, const int64_t taps[kTaps], const double w[kTaps],
                        int32_t n, double* out_re, double* out_im) {
  shared_rows_body<2>(re, im, taps, w, n, out_re, out_im);
}

// Runs a full batch, or a partial one padded with idle lanes.
void flush(Batch& b, int A, const double* Gc, const Engine& e, const double G[kTaps], const double* re,
           const double* im) {
  if (b.n == 0) return;
  pad(b, A);
  e.complete(b, A, Gc);
  e.run(b, A, G, re, im);
  b.n = 0;
}


// One line at one knot, the order of the line loop being free.
void one_line(const double* re, const double* im, const int64_t taps[kTaps], const double w[kTaps],
              double* out_re, double* out_im) {
  double acc_re = *out_re, acc_im = *out_im;
  for (int t = 0; t < kTaps; ++t) {
    acc_re += w[t] * re[taps[t]];
    acc_im += w[t] * im[taps[t]];
  }
  *out_re = acc_re;
  *out_im = acc_im;
}

// The knot's 24 weights (P[t] * B) * G[t] and grid offsets along its line.
void line_kernel(const Placement& p, int32_t Md, double tau, const double G[kTaps], int64_t step,
                 double w[kTaps], int64_t taps[kTaps]) {
  const double B = base_factor(p.x, tau);
  double P[kTaps];
  fill_shift_powers(p.x, Md, tau, P);
  for (int t = 0; t < kTaps; ++t) w[t] = (P[t] * B) * G[t];
  fill_tap_offsets(p.tap0, Md, step, taps);
}

}  // namespace

double spreading_parameter(int32_t M) {
  const double M2 = static_cast<double>(M) * static_cast<double>(M);
  return kTwelvePi / (M2 * 1.5 * 0.5);
}

void fill_offset_weights(int32_t M, double tau, double G[kTaps]) {
  for (int t = 0; t < kTaps; ++t) {
    const double s = static_cast<double>(t - 11) * kPi / static_cast<double>(M);
    G[t] = std::exp(-(std::pow(s, 2.0) / tau));
  }
}

void fill_shift_powers(double x, int32_t M, double tau, double P[kTaps]) {
  const double E = std::exp((x * kPi) / (static_cast<double>(M) * tau));
  // Negative powers multiply by the reciprocal rather than divide by E.
  const double R = 1.0 / E;
  P[11] = 1.0;
  for (int n = 12; n < kTaps; ++n) P[n] = P[n - 1] * E;
  for (int n = 10; n >= 0; --n) P[n] = P[n + 1] * R;
}

namespace {

// The variants, plainest first. Two lanes is the baseline's vector width
// (SSE2 on x86-64, NEON on ARM); four lanes need AVX.
const Engine kOneAtATime{nullptr, nullptr, nullptr};
const Engine kLanes2{run_batch_lanes2, complete, shared_rows_lanes2};
#if SIMD_X86
const Engine kLanes4Avx{run_batch_avx, complete_avx, shared_rows_avx};
#endif

const simd::Variant<const Engine*> kVariants[] = {
    {"scalar", simd::Isa::baseline, &kOneAtATime},
    {"lanes2", simd::Isa::baseline, &kLanes2},
#if SIMD_X86
    {"avx", simd::Isa::avx, &kLanes4Avx},
#endif
};

}  // namespace

simd::Table<const Engine*> gridding_variants() { return simd::table(kVariants); }

namespace {

const Engine* engine_for_2d() {
  // Two-lane batches measured slower than one knot at a time in the full
  // 2-D mode (gridding_bench, gather_2d/scalar against gather_2d/lanes2 on
  // the 2-core x86-64 Xeon: the transposes cost as much as they save), so
  // without AVX the 2-D mode stays one knot at a time.
  static const Engine* const best = [] {
    const Engine* widest = gridding_variants().best().fn;
    return widest == &kLanes2 ? &kOneAtATime : widest;
  }();
  return best;
}

const Engine* engine_for_lines() {
  static const Engine* const best = gridding_variants().best().fn;
  return best;
}

}  // namespace

void gather_2d_with(const Engine* engine, const double* re, const double* im, int32_t M0, int32_t M1,
                    const double* knots, int32_t N, double* out_re, double* out_im) {
  if (M0 <= 0 || M1 <= 0) return;
  const double tau_r = spreading_parameter(M0);
  const double tau_c = spreading_parameter(M1);
  double Gr[kTaps], Gc[kTaps];
  fill_offset_weights(M0, tau_r, Gr);
  fill_offset_weights(M1, tau_c, Gc);
  if (N <= 0) return;

  const Engine& e = *engine;
  Batch b;
  for (int64_t j = 0; j < N; ++j) {
    Placement pr, pc;
    const bool row_ok = place(knots[2 * j + 1], M0, &pr);
    const bool col_ok = place(knots[2 * j], M1, &pc);
    if (!row_ok || !col_ok) {
      out_re[j] += kNaN;
      out_im[j] += kNaN;
      continue;
    }
    const double B = std::exp(-(pr.x * pr.x / (tau_r * 4.0)) - pc.x * pc.x / (tau_c * 4.0));
    int64_t cols[kTaps];
    fill_tap_offsets(pc.tap0, M1, M0, cols);
    if (e.run == nullptr) {
      double Pr[kTaps], Pc[kTaps], W[kTaps];
      fill_shift_powers(pr.x, M0, tau_r, Pr);
      fill_shift_powers(pc.x, M1, tau_c, Pc);
      for (int a = 0; a < kTaps; ++a) W[a] = (Pc[a] * B) * Gc[a];
      int64_t rows[kTaps];
      fill_tap_offsets(pr.tap0, M0, 1, rows);
      accumulate(re, im, Pr, W, Gr, rows, cols, kTaps, out_re + j, out_im + j);
      continue;
    }
    double E, R;
    shift_base(pr.x, M0, tau_r, &E, &R);
    const int i = add_lane(b, pr, M0, 1, E, R, out_re + j, out_im + j);
    shift_base(pc.x, M1, tau_c, &b.Ec[i], &b.Rc[i]);
    b.B[i] = B;
    for (int a = 0; a < kTaps; ++a) b.cols[a][i] = cols[a];
    if (b.n == kBatch) flush(b, kTaps, Gc, e, Gr, re, im);
  }
  flush(b, kTaps, Gc, e, Gr, re, im);
}

void gather_2d(const double* re, const double* im, int32_t M0, int32_t M1, const double* knots,
               int32_t N, double* out_re, double* out_im) {
  gather_2d_with(engine_for_2d(), re, im, M0, M1, knots, N, out_re, out_im);
}

LinkedLayout linked_layout(int32_t M0, int32_t M1, int32_t d, int32_t knot_rows,
                           int32_t knot_columns) {
  LinkedLayout L{};
  L.Md = d == 0 ? M0 : M1;
  L.Ml = d == 0 ? M1 : M0;
  L.shared = knot_rows == 1 || knot_columns == 1;
  // With shared knots the element count is at most one 32-bit length, since
  // one of the two factors is 1.
  L.nK = L.shared ? knot_rows * knot_columns : (d == 0 ? knot_rows : knot_columns);
  if (d == 0) {
    L.out_rows = L.nK;
    L.out_columns = L.Ml;
    L.result_step_knot = 1;
    L.result_step_line = L.nK;
    L.grid_step_along = 1;
    L.grid_step_line = L.Md;
  } else {
    L.out_rows = L.Ml;
    L.out_columns = L.nK;
    L.result_step_knot = L.Ml;
    L.result_step_line = 1;
    L.grid_step_along = L.Ml;
    L.grid_step_line = 1;
  }
  return L;
}

namespace {

// One evaluation of the linked-dimension mode: the grid, the knots, the
// results and the tables every knot shares.
struct LineJob {
  const double* re;
  const double* im;
  const double* knots;
  const LinkedLayout& L;
  double* out_re;
  double* out_im;
  double tau;
  const double* G;
  int64_t rk, rl, ga, gl;  // the layout's steps, widened

  double* result_re(int64_t j, int64_t l) const { return out_re + j * rk + l * rl; }
  double* result_im(int64_t j, int64_t l) const { return out_im + j * rk + l * rl; }
  // A knot that cannot be placed adds NaN to every line it serves.
  void poison(int64_t j, int64_t l0, int64_t l1) const {
    for (int64_t l = l0; l < l1; ++l) *result_re(j, l) += kNaN, *result_im(j, l) += kNaN;
  }
};

// Lines taken together while every shared knot is evaluated on them: the
// block's grid data, about 512 KiB, stays in the second-level cache
// (gridding_bench gather_lines on the 2-core x86-64 Xeon); the knot's kernel
// is worked out again for each block.
constexpr int kLineBlock = 16;
int64_t line_block(int32_t Md) {
  return std::max<int64_t>(kLineBlock, (int64_t{1} << 19) / (16 * static_cast<int64_t>(Md)) / kLineBlock * kLineBlock);
}

// Shared knots, lines along the rows (d = 1): the rows of a block lie side
// by side in memory, so one knot's kernel weights a whole block at once.
void shared_knots_along_rows(const Engine& e, const LineJob& job) {
  const LinkedLayout& L = job.L;
  const int64_t block = line_block(L.Md);
  for (int64_t l0 = 0; l0 < L.Ml; l0 += block) {
    const int64_t l1 = std::min<int64_t>(L.Ml, l0 + block);
    for (int64_t j = 0; j < L.nK; ++j) {
      Placement p;
      if (!place(job.knots[j], L.Md, &p)) {
        job.poison(j, l0, l1);
        continue;
      }
      double w[kTaps];
      int64_t taps[kTaps];
      line_kernel(p, L.Md, job.tau, job.G, job.ga, w, taps);
      if (e.rows == nullptr) {
        for (int64_t l = l0; l < l1; ++l)
          one_line(job.re + l * job.gl, job.im + l * job.gl, taps, w, job.result_re(j, l), job.result_im(j, l));
      } else {
        e.rows(job.re + l0, job.im + l0, taps, w, static_cast<int32_t>(l1 - l0), job.result_re(j, l0),
               job.result_im(j, l0));
      }
    }
  }
}

// Shared knots, lines down the columns (d = 0): eight knots at a time, then
// every line of the block through them.
void shared_knots_along_columns(const Engine& e, const LineJob& job) {
  const LinkedLayout& L = job.L;
  const int64_t block = line_block(L.Md);
  Batch b;
  int64_t knot_of[kBatch];
  int64_t l0 = 0, l1 = 0;
  auto every_line = [&]() {
    const int used = b.n;
    pad(b, 1);
    e.complete(b, 1, nullptr);
    for (int64_t l = l0; l < l1; ++l) {
      for (int k = 0; k < used; ++k) {
        b.cols[0][k] = l * job.gl;
        b.out_re[k] = job.result_re(knot_of[k], l);
        b.out_im[k] = job.result_im(knot_of[k], l);
      }
      e.run(b, 1, job.G, job.re, job.im);
    }
    b.n = 0;
  };
  for (; l0 < L.Ml; l0 += block) {
    l1 = std::min<int64_t>(L.Ml, l0 + block);
    for (int64_t j = 0; j < L.nK; ++j) {
      Placement p;
      if (!place(job.knots[j], L.Md, &p)) {
        job.poison(j, l0, l1);
        continue;
      }
      if (e.run == nullptr) {
        double w[kTaps];
        int64_t taps[kTaps];
        line_kernel(p, L.Md, job.tau, job.G, job.ga, w, taps);
        for (int64_t l = l0; l < l1; ++l)
          one_line(job.re + l * job.gl, job.im + l * job.gl, taps, w, job.result_re(j, l), job.result_im(j, l));
        continue;
      }
      double E, R;
      shift_base(p.x, L.Md, job.tau, &E, &R);
      const int i = add_lane(b, p, L.Md, 1, E, R, nullptr, nullptr);
      b.B[i] = base_factor(p.x, job.tau);
      knot_of[i] = j;
      if (b.n == kBatch) every_line();
    }
    if (b.n > 0) every_line();
  }
}

// A knot of its own for every result element. Line by line, so that the
// line being read stays in the cache while all its knots are evaluated.
void own_knots_per_line(const Engine& e, const LineJob& job) {
  const LinkedLayout& L = job.L;
  Batch b;
  for (int64_t l = 0; l < L.Ml; ++l) {
    for (int64_t j = 0; j < L.nK; ++j) {
      const int64_t o = j * job.rk + l * job.rl;
      Placement p;
      if (!place(job.knots[o], L.Md, &p)) {
        job.poison(j, l, l + 1);
        continue;
      }
      if (e.run == nullptr) {
        double w[kTaps];
        int64_t taps[kTaps];
        line_kernel(p, L.Md, job.tau, job.G, job.ga, w, taps);
        one_line(job.re + l * job.gl, job.im + l * job.gl, taps, w, job.out_re + o, job.out_im + o);
        continue;
      }
      double E, R;
      shift_base(p.x, L.Md, job.tau, &E, &R);
      const int i = add_lane(b, p, L.Md, job.ga, E, R, job.out_re + o, job.out_im + o);
      b.B[i] = base_factor(p.x, job.tau);
      b.cols[0][i] = l * job.gl;
      if (b.n == kBatch) flush(b, 1, nullptr, e, job.G, job.re, job.im);
    }
  }
  flush(b, 1, nullptr, e, job.G, job.re, job.im);
}

}  // namespace

void gather_lines_with(const Engine* engine, const double* re, const double* im, const double* knots,
                       const LinkedLayout& L, double* out_re, double* out_im) {
  if (L.Md <= 0) return;
  const double tau = spreading_parameter(L.Md);
  double G[kTaps];
  fill_offset_weights(L.Md, tau, G);
  if (L.nK <= 0 || L.Ml <= 0) return;
  const LineJob job{re,  im, knots, L, out_re, out_im, tau, G, L.result_step_knot, L.result_step_line,
                    L.grid_step_along, L.grid_step_line};
  if (L.shared && L.grid_step_along != 1)
    shared_knots_along_rows(*engine, job);
  else if (L.shared)
    shared_knots_along_columns(*engine, job);
  else
    own_knots_per_line(*engine, job);
}

void gather_lines(const double* re, const double* im, const double* knots, const LinkedLayout& layout,
                  double* out_re, double* out_im) {
  gather_lines_with(engine_for_lines(), re, im, knots, layout, out_re, out_im);
}

}  // namespace fourier
