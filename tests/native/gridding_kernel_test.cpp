/*
 * Checks the gridding gather kernels: gather_2d interpolates a complex grid, stored column-major
 * as separate real and imaginary planes, at interleaved 2-D knots, and gather_lines interpolates
 * each line along one axis at shared or per-line knots whose shape linked_layout turns into steps
 * and result sizes. The Grid, Result and wrapper helpers own the buffers, so each test hands over
 * vectors and reads plain results. The tests tie the factored weights to a closed form, then check
 * exact values on grid points, the knot period of one, non-finite knots, empty inputs and adding
 * into the result. Every processor variant, the tile and transposed orders and each order a plan
 * may pick must give the plain kernel's bits.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "fourier/gridding.h"
#include "fourier/gridding_plan.h"
#include "fourier/knot_order.h"
#include "tests/native/literal/gridding_literal.h"
#include "tests/native/fixtures.h"
#include "tests/native/variants.h"

namespace {

using namespace fixtures;

using fourier::LinkedLayout;

// Pi to double precision, used both in the closed-form weights and in the expected spreading
// parameter.
const double kPi = 3.141592653589793;
// An M0-row by M1-column complex grid, column-major: element (r, c) sits at r + c * M0 in both
// planes.
struct Grid {
  int32_t M0, M1;
  std::vector<double> re, im;
  // im takes its length from re, which works only because re is declared, and so built, before im;
  // every element starts at value_re + i value_im.
  Grid(int32_t m0, int32_t m1, double value_re = 0, double value_im = 0)
      : M0(m0), M1(m1), re(size_t(m0) * size_t(m1), value_re), im(re.size(), value_im) {}
  // Reaches the real plane only; tests that change imaginary parts write to im directly.
  double& at(int32_t r, int32_t c) { return re[size_t(r) + size_t(c) * size_t(M0)]; }
};

// The kernels add into their output, so start sets what is already there before a call.
struct Result {
  std::vector<double> re, im;
  explicit Result(size_t n, double start = 0) : re(n, start), im(n, start) {}
};

// Knots come in pairs, so N is half the vector length and an odd trailing value is ignored.
Result gather_2d(const Grid& g, const std::vector<double>& knots, double start = 0) {
  const int32_t N = int32_t(knots.size() / 2);
  Result out(size_t(N), start);
  fourier::gather_2d(g.re.data(), g.im.data(), g.M0, g.M1, knots.data(), N, out.re.data(),
                     out.im.data());
  return out;
}

// The layout is derived from the grid shape, the axis d and the kr x kc shape of the knot array,
// and the result is sized to out_rows x out_columns from it.
Result gather_lines(const Grid& g, const std::vector<double>& knots, int32_t d, int32_t kr,
                    int32_t kc, double start = 0) {
  const LinkedLayout L = fourier::linked_layout(g.M0, g.M1, d, kr, kc);
  Result out(size_t(L.out_rows) * size_t(L.out_columns), start);
  fourier::gather_lines(g.re.data(), g.im.data(), knots.data(), L, out.re.data(), out.im.data());
  return out;
}

// One column of M points interpolated at one shared knot.
double on_line(const std::vector<double>& line, double k) {
  // A 1-column grid along d = 0 with a 1 x 1 knot array, so the single knot is shared by the
  // single line; only the real part is returned.
  Grid g(int32_t(line.size()), 1);
  g.re = line;
  return gather_lines(g, {k}, 0, 1, 1).re[0];
}

// The closed-form weight of tap t for knot k on M points.
double closed_form_weight(double k, int32_t M, int t) {
  // m is the grid index at or below k * M and f = k * M - m lies in [0, 1); tap t stands l = t -
  // 11 from it, so the 24 taps cover offsets -11 to 12. Example: f = 0 gives weight 1 at t = 11
  // and exp(-pi / 16) = 0.8217... at t = 10 and 12.
  const double m = std::floor(k * M);
  const double f = k * M - m;
  const double l = t - 11;
  return std::exp(-kPi * (f - l) * (f - l) / 16);
}

// M = 46340 is the largest value whose square stays below 2^31 - 1; the tolerance is relative,
// four parts in 1e16 of tau.
TEST(Gridding, SpreadingParameterIsSixteenPiOverMSquared) {
  for (int32_t M : {1, 2, 16, 24, 512, 4096, 46340}) {
    const double tau = fourier::spreading_parameter(M);
    EXPECT_NEAR(tau, 16 * kPi / (double(M) * M), 4e-16 * tau) << M;
  }
}

// The kernel's weight for tap t is split into G[t], which depends only on M and tau, the shift
// powers P[t] of the knot's offset x, and one Gaussian factor B; each product must match the
// closed form within 1e-14, and the 24 weights must add to 4, the integral of exp(-pi u^2 / 16).
TEST(Gridding, FactoredWeightsMatchTheClosedFormAndAddUpToFour) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> u(0, 1);
  for (int32_t M : {1, 8, 16, 37, 512}) {
    const double tau = fourier::spreading_parameter(M);
    double G[24], P[24];
    fourier::fill_offset_weights(M, tau, G);
    for (int trial = 0; trial < 50; ++trial) {
      const double k = u(rng);
      const double m = std::floor(k * M);
      // x is the knot's offset above grid index m, in radians: it lies in [0, 2 pi / M).
      const double x = (k - m / M) * 2.0 * kPi;
      fourier::fill_shift_powers(x, M, tau, P);
      const double B = std::exp(-(x * x / (tau * 4.0)));
      double sum = 0;
      for (int t = 0; t < 24; ++t) {
        // The product is grouped as (P * B) * G; another grouping can differ in the last bits.
        const double w = (P[t] * B) * G[t];
        EXPECT_NEAR(w, closed_form_weight(k, M, t), 1e-14) << "M " << M << " k " << k << " t " << t;
        sum += w;
      }
      EXPECT_NEAR(sum, 4.0, 6e-13) << "M " << M << " k " << k;
    }
  }
}

// P must be a geometric sequence centred on P[11] = 1: upward each entry is the previous one times
// E, downward times the single reciprocal 1 / E, and EXPECT_EQ demands those exact products, not
// separately rounded powers.
TEST(Gridding, ShiftPowersAreBuiltFromOneExponential) {
  double P[24];
  const double tau = fourier::spreading_parameter(32);
  fourier::fill_shift_powers(0.1, 32, tau, P);
  const double E = std::exp((0.1 * kPi) / (32 * tau));
  EXPECT_EQ(P[11], 1.0);
  EXPECT_EQ(P[12], E);
  EXPECT_EQ(P[10], 1.0 / E);
  double up = 1, down = 1;
  for (int n = 12; n < 24; ++n) EXPECT_EQ(P[n], up *= E) << n;
  for (int n = 10; n >= 0; --n) EXPECT_EQ(P[n], down *= 1.0 / E) << n;
}

TEST(Gridding, KnotOnAGridPointWeighsItsNeighbours) {
  // On 16 points knot 0.25 has f = 0; tap 11 lies on index 12. Each row: the
  // grid index holding a unit impulse, and the weight it gets.
  struct Case {
    int index;
    double weight;
  } cases[] = {
      {12, 1.0}, {11, 0.8217249580338772}, {13, 0.8217249580338772},
      {10, 0.4559381277659962}, {14, 0.4559381277659962},
  };
  // Each case puts a unit impulse at one index, so the interpolated value is that index's weight
  // alone.
  for (const Case& c : cases) {
    std::vector<double> line(16, 0.0);
    line[size_t(c.index)] = 1;
    const double w = on_line(line, 0.25);
    // The centre tap has f - l = 0, so its weight is exp(0) and must be exactly 1; the others
    // match the closed form to one unit in the last place.
    if (c.index == 12)
      EXPECT_EQ(w, 1.0);
    else
      EXPECT_NEAR(w, c.weight, 2e-16) << c.index;
  }
}

// Knot 0 must land exactly on index M / 2, which for odd M rounds down (25 gives 12); in 2-D the
// two axis weights are both exactly 1, and the imaginary part stays exactly 0.
TEST(Gridding, UnitImpulseAtTheCentreGivesExactlyOneAtKnotZero) {
  for (int32_t M : {24, 25, 64, 101}) {
    std::vector<double> line(size_t(M), 0.0);
    line[size_t(M / 2)] = 1;
    EXPECT_EQ(on_line(line, 0.0), 1.0) << M;
  }
  for (auto [M0, M1] : {std::pair<int32_t, int32_t>{24, 24}, {30, 64}, {64, 25}}) {
    Grid g(M0, M1);
    g.at(M0 / 2, M1 / 2) = 1;
    const Result out = gather_2d(g, {0.0, 0.0});
    EXPECT_EQ(out.re[0], 1.0) << M0 << "x" << M1;
    EXPECT_EQ(out.im[0], 0.0);
  }
}

// On a grid of ones each result is the product of the two axis weight sums, 4 * 4 = 16 in 2-D, and
// a single sum of 4 along one axis.
TEST(Gridding, GridOfOnesGivesTheWeightSums) {
  std::mt19937 rng(9);
  std::uniform_real_distribution<double> u(0, 1);
  for (auto [M0, M1] : {std::pair<int32_t, int32_t>{8, 8}, {16, 16}, {8, 40}, {33, 16}, {64, 10}}) {
    const Grid g(M0, M1, 1.0, 0.0);
    std::vector<double> knots2(2 * 40);
    for (double& k : knots2) k = u(rng);
    const Result a = gather_2d(g, knots2);
    for (size_t j = 0; j < a.re.size(); ++j) EXPECT_NEAR(a.re[j], 16.0, 1e-11) << M0 << "x" << M1;
    for (int32_t d : {0, 1}) {
      // The first seven random values serve as one shared row of knots (kr = 1, kc = 7) for both
      // axes.
      const std::vector<double> knots(knots2.begin(), knots2.begin() + 7);
      const Result b = gather_lines(g, knots, d, 1, 7);
      for (size_t j = 0; j < b.re.size(); ++j) EXPECT_NEAR(b.re[j], 4.0, 1e-12) << M0 << "x" << M1;
    }
  }
}

// same_bits against 0.0 also fails on -0.0, so the imaginary parts must be +0 exactly, not merely
// zero; the three calls cover 2-D knots, per-line knots (5 x 30 for the 30 columns) and a shared
// 50 x 1 knot column along d = 1.
TEST(Gridding, RealGridGivesExactlyZeroImaginaryParts) {
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> u(-1, 1);
  Grid g(20, 30);
  for (double& v : g.re) v = u(rng);
  std::vector<double> knots(2 * 25);
  for (double& k : knots) k = u(rng);
  for (double v : gather_2d(g, knots).im) EXPECT_TRUE(same_bits(v, 0.0));
  std::vector<double> per_line(size_t(5) * 30);
  for (double& k : per_line) k = u(rng);
  for (double v : gather_lines(g, per_line, 0, 5, 30).im) EXPECT_TRUE(same_bits(v, 0.0));
  for (double v : gather_lines(g, knots, 1, 50, 1).im) EXPECT_TRUE(same_bits(v, 0.0));
}

// Adding a whole number moves the knot's fractional part by rounding (more for 1000 than for 1),
// so the results need only agree within 1e-11.
TEST(Gridding, KnotsRepeatWithPeriodOne) {
  std::mt19937 rng(17);
  std::uniform_real_distribution<double> u(-1, 1);
  Grid g(12, 40);
  for (size_t i = 0; i < g.re.size(); ++i) g.re[i] = u(rng), g.im[i] = u(rng);
  // Shifts by whole periods; the small grid axes reach sums far below 0.
  for (double shift : {1.0, -1.0, 3.0, -7.0, 1000.0}) {
    // Each shift gets fresh random knots, and moved holds the same knots plus the shift.
    std::vector<double> knots(2 * 30), moved(knots.size());
    for (size_t i = 0; i < knots.size(); ++i) knots[i] = u(rng), moved[i] = knots[i] + shift;
    const Result a = gather_2d(g, knots), b = gather_2d(g, moved);
    for (size_t j = 0; j < a.re.size(); ++j) {
      EXPECT_NEAR(a.re[j], b.re[j], 1e-11) << shift;
      EXPECT_NEAR(a.im[j], b.im[j], 1e-11) << shift;
    }
    for (int32_t d : {0, 1}) {
      // The first 60 knots serve as one shared 60 x 1 column, read along both axes.
      const Result c = gather_lines(g, knots, d, 60, 1), e = gather_lines(g, moved, d, 60, 1);
      for (size_t j = 0; j < c.re.size(); ++j) EXPECT_NEAR(c.re[j], e.re[j], 1e-11) << shift;
    }
  }
}

// Each case names a knot that must behave like a knot near zero; tol 0 cases must match bit for
// bit, which holds because their fractional part is exact in binary, while the case near 2^31
// loses low bits of k and needs 1e-5.
TEST(Gridding, KnotsOutsideTheDirectRangeStillWrap) {
  std::mt19937 rng(23);
  std::uniform_real_distribution<double> u(-1, 1);
  for (int32_t M : {1, 2, 3, 5, 11, 16, 1000}) {
    std::vector<double> line(static_cast<size_t>(M));
    for (double& v : line) v = u(rng);
    struct Case {
      double k, same_as;
      double tol;
      const char* why;
    } cases[] = {
        {-0.75, 0.25, 1e-12, "negative index sum on small axes"},
        {-40.5, 0.5, 1e-12, "far below zero"},
        {1e12 + 0.25, 0.25, 0.0, "floor(k*M) beyond 32 bits: the fractional part, exactly"},
        {-(1e12 + 0.75), 0.25, 0.0, "the same below zero"},
        {1e300, 0.0, 0.0, "k*M overflows; an integer knot sits on k = 0"},
        {std::floor(2147483000.0 / M) - 1 + 0.375, 0.375, 1e-5, "index sum past 2^31 - 1"},
    };
    for (const Case& c : cases) {
      const double got = on_line(line, c.k), want = on_line(line, c.same_as);
      // 1e300 is a whole number as a double, so its fractional part is 0 and it must read exactly
      // like knot 0.
      if (c.tol == 0)
        EXPECT_TRUE(same_bits(got, want)) << "M " << M << ": " << c.why;
      else
        EXPECT_NEAR(got, want, c.tol) << "M " << M << ": " << c.why;
    }
  }
}

// The grid is 1 + 2i everywhere, so untouched knots give 16 and 32i; a bad coordinate in knot 1
// must turn only that knot's result into NaN in both parts.
TEST(Gridding, NonFiniteKnotsGiveNaNOnlyWhereUsed) {
  Grid g(30, 26, 1.0, 2.0);
  for (double bad : {kNaN, kInf, -kInf}) {
    // The bad value in either coordinate of knot 1 of three.
    for (size_t slot : {size_t(2), size_t(3)}) {
      std::vector<double> knots = {0.1, 0.2, 0.3, 0.4, 0.5, 0.6};
      knots[slot] = bad;
      const Result a = gather_2d(g, knots);
      EXPECT_TRUE(std::isnan(a.re[1]) && std::isnan(a.im[1]));
      EXPECT_NEAR(a.re[0], 16.0, 1e-11);
      EXPECT_NEAR(a.im[2], 32.0, 2e-11);
    }
    // Shared: the whole knot row of the result; per line: that element only.
    const Result b = gather_lines(g, {0.1, bad, 0.3}, 0, 3, 1);
    for (int32_t l = 0; l < 26; ++l) {
      EXPECT_TRUE(std::isnan(b.re[size_t(1 + 3 * l)]));
      EXPECT_NEAR(b.im[size_t(2 + 3 * l)], 8.0, 2e-12);
    }
    // With a 3 x 26 per-line array, knot and result use the same index, so only element 7 may be
    // NaN.
    std::vector<double> per_line(size_t(3) * 26, 0.5);
    per_line[7] = bad;
    const Result c = gather_lines(g, per_line, 0, 3, 26);
    for (size_t i = 0; i < c.re.size(); ++i) EXPECT_EQ(std::isnan(c.re[i]), i == 7) << i;
  }
}

// On a one-point axis all 24 taps wrap onto the single value, so the result is that value times
// the weight sum for the knot's fractional part; in 2-D the two axis sums multiply.
TEST(Gridding, OnePointAxesScaleTheValueByTheWeightSum) {
  for (double k : {0.0, 0.3, -2.7}) {
    double sum = 0;
    for (int t = 0; t < 24; ++t) sum += closed_form_weight(k, 1, t);
    EXPECT_NEAR(on_line({2.5}, k), 2.5 * sum, 1e-13) << k;
    const Grid dot(1, 1, -3.0, 0.5);
    const Result a = gather_2d(dot, {k, 0.1});
    double sum_v = 0;
    for (int t = 0; t < 24; ++t) sum_v += closed_form_weight(0.1, 1, t);
    EXPECT_NEAR(a.re[0], -3.0 * sum * sum_v, 1e-12);
    EXPECT_NEAR(a.im[0], 0.5 * sum * sum_v, 1e-12);
  }
  // A one-row grid along d = 1 is a single line of the other axis.
  Grid row(1, 40);
  for (int32_t c = 0; c < 40; ++c) row.at(0, c) = c;
  std::vector<double> line(40);
  for (int32_t c = 0; c < 40; ++c) line[size_t(c)] = c;
  // The one-row grid read along d = 1 with one shared knot must give the bits of the same 40
  // values as a column.
  EXPECT_TRUE(same_bits(gather_lines(row, {0.3}, 1, 1, 1).re[0], on_line(line, 0.3)));
}

// With no knots the kernels must not touch the knot or result pointers, which are null here; kc =
// 0 gives a layout with nK = 0.
TEST(Gridding, NoKnotsAndEmptyAxesLeaveTheResultAlone) {
  const Grid g(16, 16, 1.0, 1.0);
  EXPECT_TRUE(gather_2d(g, {}).re.empty());
  fourier::gather_2d(g.re.data(), g.im.data(), 16, 16, nullptr, 0, nullptr, nullptr);
  const LinkedLayout L = fourier::linked_layout(16, 16, 0, 1, 0);
  EXPECT_EQ(L.nK, 0);
  fourier::gather_lines(g.re.data(), g.im.data(), nullptr, L, nullptr, nullptr);
  // Empty grid axes with knots: nothing to wrap onto, so nothing is added.
  for (auto [M0, M1] : {std::pair<int32_t, int32_t>{0, 5}, {5, 0}, {0, 0}}) {
    const Grid e(M0, M1);
    // Even a NaN knot must leave the -2 already in the result when an axis has no points.
    const Result a = gather_2d(e, {0.1, 0.2, kNaN, 0.4}, -2.0);
    for (double v : a.re) EXPECT_EQ(v, -2.0);
    for (int32_t d : {0, 1}) {
      const Result b = gather_lines(e, {0.1, 0.2, 0.3}, d, 1, 3, -2.0);
      for (double v : b.re) EXPECT_EQ(v, -2.0);
    }
  }
}

// The kernel adds: b minus its starting 100 must match a, and the imaginary part, fed only +0 by
// the grid, must stay exactly 100.
TEST(Gridding, AddsIntoTheResult) {
  const Grid g(16, 20, 1.0, 0.0);
  const Result a = gather_2d(g, {0.2, 0.7}, 0.0), b = gather_2d(g, {0.2, 0.7}, 100.0);
  EXPECT_NEAR(b.re[0] - 100.0, a.re[0], 1e-12);
  EXPECT_EQ(b.im[0], 100.0);
}

// Along d = 1 a shared 4 x 1 knot column gives result index r + 6 * j, row fastest; adding 10 to
// row 2 must change every result of row 2 and no other, and the imaginary plane is untouched.
TEST(Gridding, SharedKnotsAlongRowsUseOnlyTheirRow) {
  std::mt19937 rng(31);
  std::uniform_real_distribution<double> u(-1, 1);
  Grid g(6, 48);
  for (size_t i = 0; i < g.re.size(); ++i) g.re[i] = u(rng), g.im[i] = u(rng);
  const std::vector<double> knots = {0.1, -0.3, 0.45, 0.0};
  const Result a = gather_lines(g, knots, 1, 4, 1);
  Grid changed = g;
  for (int32_t c = 0; c < 48; ++c) changed.at(2, c) += 10;
  const Result b = gather_lines(changed, knots, 1, 4, 1);
  for (int32_t j = 0; j < 4; ++j)
    for (int32_t r = 0; r < 6; ++r) {
      const size_t i = size_t(r + 6 * j);
      EXPECT_EQ(same_bits(a.re[i], b.re[i]), r != 2) << r << "," << j;
      EXPECT_TRUE(same_bits(a.im[i], b.im[i]));
    }
  // And element (r, j) is row r alone interpolated at knot j.
  std::vector<double> row3(48);
  for (int32_t c = 0; c < 48; ++c) row3[size_t(c)] = g.at(3, c);
  // Element (3, 2) of the result is row 3 read as a single line at knot 0.45, bit for bit.
  EXPECT_TRUE(same_bits(a.re[size_t(3 + 6 * 2)], on_line(row3, 0.45)));
}

// For d = 0, Md = M0 is the interpolated axis and Ml = M1 counts lines; d = 1 swaps them. nK is kr
// or kc, whichever is not the line count; a knot array is per-line only when it is nK x Ml (d = 0)
// or Ml x nK (d = 1), so a 1 x 10 row on 10 lines still counts as shared. Example: 64 x 10, d = 0,
// 5 x 10 gives result steps 1 per knot and 5 per line, grid steps 1 along and 64 per line.
TEST(Gridding, LinkedLayoutTable) {
  struct Case {
    int32_t M0, M1, d, kr, kc;
    LinkedLayout want;
  } cases[] = {
      // Md Ml nK shared rows cols rk rl ga gl
      {64, 10, 0, 5, 10, {64, 10, 5, false, 5, 10, 1, 5, 1, 64}},
      {64, 10, 0, 5, 1, {64, 10, 5, true, 5, 10, 1, 5, 1, 64}},
      {64, 10, 0, 1, 5, {64, 10, 5, true, 5, 10, 1, 5, 1, 64}},
      {64, 10, 0, 1, 10, {64, 10, 10, true, 10, 10, 1, 10, 1, 64}},
      {10, 64, 1, 10, 5, {64, 10, 5, false, 10, 5, 10, 1, 10, 1}},
      {10, 64, 1, 1, 5, {64, 10, 5, true, 10, 5, 10, 1, 10, 1}},
      {10, 64, 1, 1, 1, {64, 10, 1, true, 10, 1, 10, 1, 10, 1}},
      {10, 64, 1, 1, 0, {64, 10, 0, true, 10, 0, 10, 1, 10, 1}},
  };
  for (const Case& c : cases) {
    const LinkedLayout L = fourier::linked_layout(c.M0, c.M1, c.d, c.kr, c.kc);
    const LinkedLayout& w = c.want;
    EXPECT_EQ(L.Md, w.Md);
    EXPECT_EQ(L.Ml, w.Ml);
    EXPECT_EQ(L.nK, w.nK);
    EXPECT_EQ(L.shared, w.shared);
    EXPECT_EQ(L.out_rows, w.out_rows);
    EXPECT_EQ(L.out_columns, w.out_columns);
    EXPECT_EQ(L.result_step_knot, w.result_step_knot);
    EXPECT_EQ(L.result_step_line, w.result_step_line);
    EXPECT_EQ(L.grid_step_along, w.grid_step_along);
    EXPECT_EQ(L.grid_step_line, w.grid_step_line);
  }
}

// Knots of every kind: inside the direct range, exactly on grid points, far
// outside, huge, and the occasional non-finite value.
double mixed_knot(std::mt19937& rng, int32_t M) {
  std::uniform_real_distribution<double> u(0, 1);
  const double pick = u(rng);
  if (pick < 0.6) return u(rng) - 0.5;
  if (pick < 0.7) return std::floor(u(rng) * M) / M;
  if (pick < 0.85) return 200 * u(rng) - 100;
  if (pick < 0.9) return (u(rng) < 0.5 ? -1 : 1) * std::ldexp(u(rng) + 1, 25 + int(40 * u(rng)));
  if (pick < 0.95) return u(rng) * 1e-300;
  const double bad[] = {kNaN, kInf, -kInf};
  return bad[int(3 * u(rng)) % 3];
}

// Every instruction-set variant the processor runs, against the literal
// version, on grids below and above 24 points per axis (batched and
// one-at-a-time paths), with knots of every kind.
class GriddingVariant : public ::testing::TestWithParam<simd::Variant<const fourier::Engine*>> {};

// Grids of 1 to 200 points per axis straddle the 24 taps, and the results start at 0.5 so that
// adding into them is compared too.
TEST_P(GriddingVariant, BitIdenticalToLiteralVersion) {
  const simd::Variant<const fourier::Engine*>& variant = GetParam();
  SKIP_UNLESS_RUNS(variant);
  std::mt19937 rng(2024);
  std::uniform_real_distribution<double> u(-1, 1);
  const std::pair<int32_t, int32_t> sizes[] = {{1, 1},   {1, 9},   {9, 1},   {2, 3},
                                               {7, 23},  {24, 24}, {25, 31}, {64, 10},
                                               {10, 64}, {96, 130}, {23, 200}, {200, 23}};
  for (auto [M0, M1] : sizes) {
    Grid g(M0, M1);
    for (size_t i = 0; i < g.re.size(); ++i) g.re[i] = u(rng), g.im[i] = u(rng);
    // 203 is odd, so whatever even batch width a variant uses, knots are left over.
    const int32_t N = 203;
    std::vector<double> knots(2 * size_t(N));
    for (int32_t j = 0; j < N; ++j) {
      // The first coordinate of each pair is drawn for the M1 axis and the second for M0, so the
      // on-grid knots land on grid points of the matching axis.
      knots[size_t(2 * j)] = mixed_knot(rng, M1);
      knots[size_t(2 * j + 1)] = mixed_knot(rng, M0);
    }
    Result got(size_t(N), 0.5), want(size_t(N), 0.5);
    fourier::gather_2d_with(variant.fn, g.re.data(), g.im.data(), M0, M1, knots.data(), N,
                            got.re.data(), got.im.data());
    literal::gather_2d(g.re.data(), g.im.data(), M0, M1, knots.data(), N, want.re.data(),
                       want.im.data());
    for (int32_t j = 0; j < N; ++j) {
      ASSERT_TRUE(same_bits(got.re[size_t(j)], want.re[size_t(j)]))
          << variant.name << " " << M0 << "x" << M1 << " knot " << j;
      ASSERT_TRUE(same_bits(got.im[size_t(j)], want.im[size_t(j)]))
          << variant.name << " " << M0 << "x" << M1 << " knot " << j;
    }

    for (int32_t d : {0, 1}) {
      // Md is the axis interpolated along and Ml the line count; the knots are drawn for Md.
      const int32_t Md = d == 0 ? M0 : M1, Ml = d == 0 ? M1 : M0;
      const int32_t nK = 13;
      // Shared as a column, shared as a row, and one line of knots per line.
      const std::pair<int32_t, int32_t> shapes[] = {
          {nK, 1}, {1, nK},
          d == 0 ? std::pair<int32_t, int32_t>{nK, Ml} : std::pair<int32_t, int32_t>{Ml, nK}};
      for (auto [kr, kc] : shapes) {
        std::vector<double> k(size_t(kr) * size_t(kc));
        for (double& v : k) v = mixed_knot(rng, Md);
        const LinkedLayout L = fourier::linked_layout(M0, M1, d, kr, kc);
        Result a(size_t(L.out_rows) * size_t(L.out_columns), -0.25), b(a.re.size(), -0.25);
        fourier::gather_lines_with(variant.fn, g.re.data(), g.im.data(), k.data(), L, a.re.data(),
                                   a.im.data());
        literal::gather_lines(g.re.data(), g.im.data(), k.data(), L, b.re.data(), b.im.data());
        for (size_t i = 0; i < a.re.size(); ++i) {
          ASSERT_TRUE(same_bits(a.re[i], b.re[i]))
              << variant.name << " " << M0 << "x" << M1 << " d " << d << " knots "
              << kr << "x" << kc << " element " << i;
          ASSERT_TRUE(same_bits(a.im[i], b.im[i]))
              << variant.name << " " << M0 << "x" << M1 << " d " << d << " knots "
              << kr << "x" << kc << " element " << i;
        }
      }
    }
  }
}

// One instance per variant that gridding_variants lists, named by VariantName.
INSTANTIATE_TEST_SUITE_P(Variants, GriddingVariant, ::testing::ValuesIn(fixtures::variants_of(fourier::gridding_variants())),
                         fixtures::VariantName());

// Visiting the knots in tile order changes nothing in any result.
TEST(Gridding, TileOrderGivesTheSameBitsAsKnotOrder) {
  std::mt19937 rng(77);
  std::uniform_real_distribution<double> u(-1, 1);
  for (auto [M0, M1] : {std::pair<int32_t, int32_t>{300, 200}, {40, 1000}, {1, 700}, {3000, 2}}) {
    Grid g(M0, M1);
    for (size_t i = 0; i < g.re.size(); ++i) g.re[i] = u(rng), g.im[i] = u(rng);
    const int32_t N = 5000;
    std::vector<double> knots(2 * size_t(N));
    for (int32_t j = 0; j < N; ++j) {
      knots[size_t(2 * j)] = mixed_knot(rng, M1);
      knots[size_t(2 * j + 1)] = mixed_knot(rng, M0);
    }
    const size_t n = static_cast<size_t>(N);
    Result want(n), got(n);
    for (size_t j = 0; j < want.re.size(); ++j) want.re[j] = got.re[j] = u(rng), want.im[j] = got.im[j] = u(rng);
    fourier::gather_2d(g.re.data(), g.im.data(), M0, M1, knots.data(), N, want.re.data(), want.im.data());
    // counts has one more entry than tile_count reports for these sizes and knot count; order gets
    // one slot per knot.
    std::vector<int32_t> counts(static_cast<size_t>(fourier::tile_count(M0, M1, N)) + 1), order(n);
    std::vector<double> sorted(2 * n), sre(n), sim(n);
    fourier::gather_2d_in_tile_order(g.re.data(), g.im.data(), M0, M1, knots.data(), N, got.re.data(),
                                     got.im.data(), {counts.data(), order.data(), sorted.data(), sre.data(), sim.data()});
    for (size_t j = 0; j < want.re.size(); ++j) {
      ASSERT_TRUE(same_bits(got.re[j], want.re[j])) << M0 << "x" << M1 << " knot " << j;
      ASSERT_TRUE(same_bits(got.im[j], want.im[j])) << M0 << "x" << M1 << " knot " << j;
    }
    // The order visits every knot once.
    std::vector<int> seen(n, 0);
    for (int32_t j : order) ++seen[size_t(j)];
    for (int v : seen) ASSERT_EQ(v, 1);
  }
}

// Per-line knots along the rows, through the transposed grid: the same bits.
TEST(Gridding, TransposedRowsGiveTheSameBits) {
  std::mt19937 rng(88);
  std::uniform_real_distribution<double> u(-1, 1);
  for (auto [M0, M1] : {std::pair<int32_t, int32_t>{256, 130}, {37, 1000}, {300, 7}}) {
    Grid g(M0, M1);
    for (size_t i = 0; i < g.re.size(); ++i) g.re[i] = u(rng), g.im[i] = u(rng);
    const int32_t nK = 21;
    std::vector<double> k(size_t(M0) * size_t(nK));
    for (double& v : k) v = mixed_knot(rng, M1);
    const LinkedLayout L = fourier::linked_layout(M0, M1, 1, M0, nK);
    const size_t n = k.size();
    Result want(n), got(n);
    for (size_t i = 0; i < n; ++i) want.re[i] = got.re[i] = u(rng), want.im[i] = got.im[i] = u(rng);
    fourier::gather_lines(g.re.data(), g.im.data(), k.data(), L, want.re.data(), want.im.data());
    std::vector<double> sre(g.re.size()), sim(g.re.size()), sk(n), so_re(n), so_im(n);
    fourier::gather_lines_transposed(g.re.data(), g.im.data(), k.data(), L, got.re.data(), got.im.data(),
                                     {sre.data(), sim.data(), sk.data(), so_re.data(), so_im.data()});
    for (size_t i = 0; i < n; ++i) {
      ASSERT_TRUE(same_bits(got.re[i], want.re[i])) << M0 << "x" << M1 << " element " << i;
      ASSERT_TRUE(same_bits(got.im[i], want.im[i])) << M0 << "x" << M1 << " element " << i;
    }
  }
}

// The plan picks the cache-friendly orders only where they pay, and any
// order it is forced to gives the plain evaluation's bits, in scratch of
// exactly the size it asked for.
TEST(GriddingPlan, EveryOrderGivesThePlainBits) {
  EXPECT_EQ(fourier::plan_2d(64, 64, 100).order, fourier::Order::knots);
  EXPECT_EQ(fourier::plan_2d(512, 512, 100000).order, fourier::Order::tiles);
  EXPECT_EQ(fourier::plan_lines(fourier::linked_layout(512, 512, 1, 512, 64)).order, fourier::Order::transposed);
  EXPECT_EQ(fourier::plan_lines(fourier::linked_layout(512, 512, 0, 64, 512)).order, fourier::Order::knots);
  EXPECT_EQ(fourier::plan_2d(64, 64, 100, fourier::Order::knots).scratch_bytes, 0u);

  std::mt19937 rng(99);
  std::uniform_real_distribution<double> u(-1, 1);
  const int32_t M0 = 70, M1 = 90, N = 3000;
  Grid g(M0, M1);
  for (size_t i = 0; i < g.re.size(); ++i) g.re[i] = u(rng), g.im[i] = u(rng);
  std::vector<double> knots(2 * size_t(N));
  for (double& k : knots) k = mixed_knot(rng, M0);
  Result want(static_cast<size_t>(N));
  fourier::gather_2d(g.re.data(), g.im.data(), M0, M1, knots.data(), N, want.re.data(), want.im.data());
  for (fourier::Order order : {fourier::Order::knots, fourier::Order::tiles, fourier::Order::automatic}) {
    const fourier::Plan plan = fourier::plan_2d(M0, M1, N, order);
    // scratch_bytes is divided down to whole doubles and one more is added, so the buffer covers
    // any remainder and is never empty.
    std::vector<double> scratch(plan.scratch_bytes / sizeof(double) + 1);
    Result got(static_cast<size_t>(N));
    fourier::run_2d(plan, g.re.data(), g.im.data(), M0, M1, knots.data(), N, got.re.data(), got.im.data(),
                    scratch.data());
    for (size_t j = 0; j < got.re.size(); ++j) {
      ASSERT_TRUE(same_bits(got.re[j], want.re[j])) << int(order) << " knot " << j;
      ASSERT_TRUE(same_bits(got.im[j], want.im[j])) << int(order) << " knot " << j;
    }
  }

  const int32_t nK = 17;
  std::vector<double> k(size_t(M0) * size_t(nK));
  for (double& v : k) v = mixed_knot(rng, M1);
  const LinkedLayout L = fourier::linked_layout(M0, M1, 1, M0, nK);
  Result plain(k.size());
  fourier::gather_lines(g.re.data(), g.im.data(), k.data(), L, plain.re.data(), plain.im.data());
  // For per-line knots along rows the plan may use the knot or the transposed order; both must
  // give the plain call's bits.
  for (fourier::Order order : {fourier::Order::knots, fourier::Order::transposed}) {
    const fourier::Plan plan = fourier::plan_lines(L, order);
    std::vector<double> scratch(plan.scratch_bytes / sizeof(double) + 1);
    Result got(k.size());
    fourier::run_lines(plan, g.re.data(), g.im.data(), k.data(), L, got.re.data(), got.im.data(), scratch.data());
    for (size_t i = 0; i < got.re.size(); ++i) {
      ASSERT_TRUE(same_bits(got.re[i], plain.re[i])) << int(order) << " element " << i;
      ASSERT_TRUE(same_bits(got.im[i], plain.im[i])) << int(order) << " element " << i;
    }
  }
}

}  // namespace
