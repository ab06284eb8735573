// The image-array look-up: hand-computed stacks for every method, the end,
// NaN and sample rules, non-uniform positions, tables of one and two images,
// straight lines, the monotone method on a step, every error, and the
// kernel against the literal per-pixel version on seeded random stacks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "imagelib/tov.h"
#include "tests/native/library_fixtures.h"
#include "imagelib/tov/image_array_lut.h"
#include "tests/native/literal/image_array_lut_literal.h"
#include "tests/native/variants.h"

namespace {

using Column = std::vector<double>;
// Quiet NaN and infinity for samples, positions and expected values.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The method codes the look-up takes, in the order its error message lists them.
enum { kDefault = 0, kBspline = 1, kCubic4 = 2, kCubic3 = 3, kLinear = 4, kZoh = 5 };
const int32_t kMethods[] = {kDefault, kBspline, kCubic4, kCubic3, kLinear, kZoh};

using fixtures::take_text;

// Each helper reports a library error as a test failure and still returns its handle, so one bad
// call does not stop the test.
class Lut : public fixtures::StartedLibrary {
 protected:
  // Makes an image of the given type and sizes on top of data, with orientation 0; a complex type
  // also takes the imaginary plane.
  tov_Image view(int32_t type, std::vector<int32_t> sizes, const void* data, const void* imaginary = nullptr) {
    tov_Image im = nullptr;
    EXPECT_EQ(tov_ImageNewView(&im, type, static_cast<int32_t>(sizes.size()), sizes.data(), 0, data,
                               imaginary, list),
              nullptr);
    return im;
  }
  // Array slots are filled in order from 0, though the look-up's messages number images from 1.
  tov_ImageArray array(const std::vector<tov_Image>& images) {
    tov_ImageArray a = nullptr;
    EXPECT_EQ(tov_ImageArrayNew(&a, static_cast<int32_t>(images.size()), list), nullptr);
    for (std::size_t j = 0; j < images.size(); ++j)
      EXPECT_EQ(tov_ImageArraySet(a, static_cast<int32_t>(j), images[j]), nullptr);
    return a;
  }
  // Copies v into a new float array for the positions argument.
  tov_FloatArray* floats(const std::vector<double>& v) {
    tov_FloatArray* a = nullptr;
    EXPECT_EQ(tov_FloatArrayNew(&a, static_cast<int32_t>(v.size()), 0.0, list), nullptr);
    for (std::size_t i = 0; i < v.size(); ++i) a->values[i] = v[i];
    return a;
  }

  // The look-up through the library's entry point on one-pixel-per-row
  // double images: x holds one position per pixel, f one sample per image
  // shared by every pixel.
  Column run(const Column& x, const Column& f, int32_t method, const Column* positions = nullptr) {
    const int32_t n = static_cast<int32_t>(x.size());
    // A new stack per call keeps earlier views valid: growing the outer vector moves the inner
    // vectors, and a moved vector keeps its buffer.
    stacks.emplace_back();
    std::vector<Column>& stack = stacks.back();
    std::vector<tov_Image> images;
    for (double v : f) stack.emplace_back(x.size(), v);
    for (const Column& c : stack) images.push_back(view(tov_DATATYPE_DFLOAT, {n}, c.data()));
    tov_Image out = nullptr;
    EXPECT_EQ(tov_ImageNew(&out, list), nullptr);
    tov_Error* e = tov_ImageArrayLUT(view(tov_DATATYPE_DFLOAT, {n}, x.data()), out,
                                     positions != nullptr ? floats(*positions) : nullptr, array(images), method);
    EXPECT_EQ(e, nullptr) << take_text(e);
    void* data = nullptr;
    EXPECT_EQ(tov__ImageGetData(out, &data), nullptr);
    const double* d = static_cast<const double*>(data);
    return Column(d, d + n);
  }
  // One pixel at position x.
  double at(double x, const Column& f, int32_t method, const Column* positions = nullptr) {
    return run({x}, f, method, positions)[0];
  }

  std::vector<std::vector<Column>> stacks;  // keeps viewed data alive
};

// One value per line; `tol` 0 means the number is exact in binary.
struct Case {
  int32_t method;
  Column f;
  double x;
  double expected;
  double tol;
  const char* why;
};

// Without positions the images sit at 0, 1, ..., K - 1, so x is the index into the table plus a
// fraction t.
TEST_F(Lut, HandComputedStacks) {
  const Column f4 = {1, 2, 4, 8};  // secants 1, 2, 4
  // 4-cubic reads samples k - 1 to k + 2 and repeats the end sample where that window leaves the
  // table.
  const Case cases[] = {
      {kLinear, {2, 6, 4}, 0.25, 3.0, 0, "0.75 * 2 + 0.25 * 6"},
      {kLinear, {2, 6, 4}, 1.5, 5.0, 0, ""},
      {kDefault, {2, 6, 4}, 1.75, 4.5, 0, "default is linear"},
      {kZoh, {2, 6, 4}, 0.999, 2.0, 0, "the sample at or below"},
      {kZoh, {2, 6, 4}, 1.0, 6.0, 0, ""},
      {kZoh, {2, 6, 4}, 1.5, 6.0, 0, ""},
      // Cubic convolution weights at t = 1/2: -1/16, 9/16, 9/16, -1/16;
      // at t = 1/4: -0.0703125, 0.8671875, 0.2265625, -0.0234375.
      {kCubic4, f4, 1.5, 45.0 / 16, 0, "(-1 + 18 + 36 - 8) / 16"},
      {kCubic4, f4, 0.5, 22.0 / 16, 0, "f(-1) = f(0): (-1 + 9 + 18 - 4) / 16"},
      {kCubic4, f4, 2.25, 4.953125, 0, "f(4) = f(3): -0.140625 + 3.46875 + 1.8125 - 0.1875"},
      {kCubic4, {0, 0, 1, 0, 0}, 1.5, 0.5625, 0, "9/16 of the peak"},
      {kCubic4, {0, 0, 1, 0, 0}, 0.5, -0.0625, 0, "the negative lobe"},
      // Monotone cubic on 1 2 4 8: inner slopes 4/3 and 8/3 (harmonic means),
      // end slopes 1.5 - 1 = 0.5 and 6 - 1 = 5. At t = 1/2 the Hermite value
      // is (y0 + y1) / 2 + (s0 - s1) / 8.
      {kCubic3, f4, 1.5, 3.0 + (4.0 / 3 - 8.0 / 3) / 8, 1e-15, "2.8333..."},
      {kCubic3, f4, 0.5, 1.5 + (0.5 - 4.0 / 3) / 8, 1e-15, "67/48"},
      {kCubic3, f4, 2.5, 6.0 + (8.0 / 3 - 5.0) / 8, 1e-15, ""},
      {kCubic3, {0, 1, 5}, 0.5, 0.5 - 1.6 / 8, 1e-15,
       "end slope 1.5 - 2 turns against the secant: 0; inner 2*1*4/5 = 1.6"},
      {kCubic3, {0, 3, -10}, 0.5, 1.5 + 9.0 / 8, 0,
       "end slope 4.5 + 6.5 = 11 limited to 3 * 3 = 9 where the data turn; inner 0"},
      {kCubic3, {0, 3, -10}, 1.5, -0.875, 0,
       "inner slope 0; end slope -19.5 - 1.5 = -21 is within 3 * 13: -3.5 + 21 / 8"},
      // Not-a-knot splines: K = 3 the parabola, K = 4 and 5 reproduce a cubic.
      {kBspline, {0, 1, 4}, 0.5, 0.25, 1e-15, "u^2"},
      {kBspline, {0, 1, 4}, 1.5, 2.25, 1e-15, ""},
      {kBspline, {0, 1, 8, 27}, 0.5, 0.125, 1e-14, "u^3"},
      {kBspline, {0, 1, 8, 27}, 2.5, 15.625, 1e-14, ""},
      {kBspline, {0, 1, 8, 27, 64}, 3.5, 42.875, 1e-13, ""},
      // 0 0 1 0 0: M1 = M3 = 1, M2 = (6 * -2 - 2) / 4 = -3.5, M0 = M4 = 5.5.
      {kBspline, {0, 0, 1, 0, 0}, 1.5, 0.65625, 1e-15, "0.5 - 0.25 * 1.5 * (1 - 3.5) / 6"},
      {kBspline, {0, 0, 1, 0, 0}, 0.5, -0.40625, 1e-15, "-0.25 * 1.5 * (5.5 + 1) / 6"},
  };
  // Exact cases compare with EXPECT_EQ, the rest within their tolerance.
  for (const Case& c : cases) {
    const double got = at(c.x, c.f, c.method);
    if (c.tol == 0)
      EXPECT_EQ(got, c.expected) << "method " << c.method << " x " << c.x << ": " << c.why;
    else
      EXPECT_NEAR(got, c.expected, c.tol) << "method " << c.method << " x " << c.x << ": " << c.why;
  }
}

// Every method must clamp: anything at or below the first position, -inf included, gives the first
// sample; anything at or beyond the last, 1e300 and +inf included, gives the last; NaN gives NaN.
// This holds for unit spacing and for the uneven positions -3 to 10.
TEST_F(Lut, EndsAndNaN) {
  const Column f = {5, -1, 7, 2};
  const Column uneven = {-3, 0.5, 2, 10};
  for (int32_t method : kMethods) {
    for (const Column* positions : {static_cast<const Column*>(nullptr), &uneven}) {
      const double first = positions != nullptr ? (*positions)[0] : 0.0;
      const double last = positions != nullptr ? (*positions)[3] : 3.0;
      const Column x = {-kInf, first - 1, first, last, last + 0.25, 1e300, kInf, kNaN};
      const Column got = run(x, f, method, positions);
      const Column expected = {5, 5, 5, 2, 2, 2, 2, kNaN};
      for (std::size_t i = 0; i + 1 < x.size(); ++i)
        EXPECT_EQ(got[i], expected[i]) << "method " << method << " x " << x[i];
      EXPECT_TRUE(std::isnan(got.back())) << "method " << method;
    }
  }
}

// Exact equality means the value at a sample is that sample itself, not a weighted sum that only
// rounds back to it.
TEST_F(Lut, SamplesComeBackExactly) {
  // At u = k every method returns f(k) itself, also next to samples that
  // would spoil any sum they entered (bspline reads them all, so it is left
  // out of the non-finite row).
  const Column f = {0.1, -3.7, 1e-3, 2.2, 9.9, -0.3};
  const Column spoilt = {0.1, kInf, 1e-3, kNaN, 9.9, -0.3};
  const Column uneven = {-1, 0.3, 0.7, 4, 4.5, 9};
  for (int32_t method : kMethods) {
    for (int32_t k = 0; k < 6; ++k) {
      EXPECT_EQ(at(k, f, method), f[std::size_t(k)]) << method << " " << k;
      EXPECT_EQ(at(uneven[std::size_t(k)], f, method, &uneven), f[std::size_t(k)]) << method << " " << k;
      // At k = 2 and 4 a neighbour is infinite or NaN, and any zero weight on it would make a NaN,
      // so the method must return the sample without a sum.
      if (method != kBspline && (k == 2 || k == 4)) {
        EXPECT_EQ(at(k, spoilt, method), spoilt[std::size_t(k)]) << method << " " << k;
      }
    }
  }
}

TEST_F(Lut, UnevenPositionsStretchEachInterval) {
  const Column positions = {-1, 0.5, 4};
  EXPECT_EQ(at(-0.25, {10, 20, 0}, kLinear, &positions), 15.0);  // t = 0.75 / 1.5
  EXPECT_EQ(at(2.25, {10, 20, 0}, kLinear, &positions), 10.0);    // t = 1.75 / 3.5
  EXPECT_EQ(at(0.4999, {10, 20, 0}, kZoh, &positions), 10.0);
  // Every method reads the stack at u = k + t on unit spacing.
  const Column f = {3, -1, 4, 1, 5, 9, 2};
  const Column uneven = {-2, -1.5, 0, 0.125, 3, 7, 7.5};
  for (int32_t method : kMethods) {
    for (double x : {-1.75, -0.3, 0.0625, 1.0, 2.9, 6.0, 7.25}) {
      // The loop finds k with uneven[k] <= x < uneven[k + 1]; 7.25 lies in the last interval [7,
      // 7.5), so k never passes 5.
      int32_t k = 0;
      while (uneven[std::size_t(k + 1)] <= x) ++k;
      const double t = (x - uneven[std::size_t(k)]) / (uneven[std::size_t(k + 1)] - uneven[std::size_t(k)]);
      // Looking up at x with positions must match looking up at k + t on unit spacing within
      // 1e-12, the two fractions being computed differently.
      EXPECT_NEAR(at(x, f, method, &uneven), at(k + t, f, method), 1e-12) << method << " " << x;
    }
  }
}

// A one-image table gives its sample for every finite position, inside or outside, and NaN for
// NaN, with or without a position.
TEST_F(Lut, OneAndTwoImages) {
  for (int32_t method : kMethods) {
    const Column got = run({-1, 0, 0.5, 3, kNaN}, {4.5}, method);
    EXPECT_EQ(got[0], 4.5);
    EXPECT_EQ(got[1], 4.5);
    EXPECT_EQ(got[2], 4.5);
    EXPECT_EQ(got[3], 4.5);
    EXPECT_TRUE(std::isnan(got[4]));
    const Column one = {7};
    EXPECT_EQ(at(100, {4.5}, method, &one), 4.5);
  }
  // Two images: bspline and 3-cubic are the straight line; 4-cubic repeats
  // the end samples beyond the table, so it bends.
  for (double x : {0.125, 0.25, 0.5, 0.9}) {
    const double line = (1 - x) * 1.0 + x * 5.0;
    EXPECT_EQ(at(x, {1, 5}, kLinear), line);
    EXPECT_NEAR(at(x, {1, 5}, kBspline), line, 1e-15);
    EXPECT_NEAR(at(x, {1, 5}, kCubic3), line, 1e-15);
  }
  // 4-cubic reads the window 0, 0, 1, 1 (both ends repeated), so 0.5 gives -0 + 0 + 9/16 - 1/16.
  EXPECT_EQ(at(0.5, {0, 1}, kCubic4), 0.5);       // (9 - 1) / 16
  EXPECT_EQ(at(0.25, {0, 1}, kCubic4), 0.203125);  // 0.2265625 - 0.0234375
}

TEST_F(Lut, StraightLinesStayStraight) {
  Column f;
  for (int32_t j = 0; j < 9; ++j) f.push_back(3.0 - 2.5 * j);
  std::mt19937 rng(13);
  std::uniform_real_distribution<double> u(0.0, 8.0);
  Column x(400);
  for (double& v : x) v = u(rng);
  for (int32_t method : {kLinear, kCubic3, kBspline, kCubic4}) {
    const Column got = run(x, f, method);
    for (std::size_t i = 0; i < x.size(); ++i) {
      // 4-cubic only where its four samples lie in the table.
      if (method == kCubic4 && (x[i] < 1.0 || x[i] >= 7.0)) continue;
      EXPECT_NEAR(got[i], 3.0 - 2.5 * x[i], 1e-13) << method << " " << x[i];
    }
  }
  // Beyond that, the repeated end sample bends 4-cubic away from the line.
  EXPECT_GT(std::fabs(at(0.5, f, kCubic4) - (3.0 - 1.25)), 0.01);
}

// On the step 0 0 0 1 1 1 the monotone cubic must stay in [0, 1] and never decrease; at 2.5 both
// inner slopes are 0, because one of each pair of secants is 0, so the Hermite value is exactly (0
// + 1) / 2.
TEST_F(Lut, MonotoneCubicNeverOvershootsAStep) {
  const Column step = {0, 0, 0, 1, 1, 1};
  Column x;
  for (int32_t i = 0; i <= 500; ++i) x.push_back(i / 100.0);
  const Column got = run(x, step, kCubic3);
  for (std::size_t i = 0; i < x.size(); ++i) {
    EXPECT_GE(got[i], 0.0) << x[i];
    EXPECT_LE(got[i], 1.0) << x[i];
    if (i > 0) {
      EXPECT_GE(got[i], got[i - 1]) << x[i];
    }
  }
  EXPECT_EQ(at(2.5, step, kCubic3), 0.5);
  // The spline through the same step does overshoot, which is why the
  // monotone method exists.
  const Column spline = run(x, step, kBspline);
  double lowest = 0, highest = 1;
  for (double v : spline) lowest = std::min(lowest, v), highest = std::max(highest, v);
  EXPECT_LT(lowest, -0.01);
  EXPECT_GT(highest, 1.01);
}

// Calls the kernel directly on four one-pixel planes, with unit spacing and 4-cubic, to see which
// sample each boundary puts outside the table: at 0.5 the window is f(-1), 1, 2, 4 and at 2.5 it
// is 2, 4, 8, f(4).
TEST(LutKernel, CubicConvolutionFollowsTheBoundaryCondition) {
  // f(-1) at x = 0.5 and f(4) at x = 2.5 over 1 2 4 8, weights -1 9 9 -1 / 16.
  const double f[4][1] = {{1}, {2}, {4}, {8}};
  const tov::lut::Plane table[4] = {{f[0], tov_DATATYPE_DFLOAT}, {f[1], tov_DATATYPE_DFLOAT},
                                    {f[2], tov_DATATYPE_DFLOAT}, {f[3], tov_DATATYPE_DFLOAT}};
  struct Row {
    int32_t boundary;
    double low, high;
  };
  // Symmetric and replicate take f(-1) = f(0) = 1 and f(4) = f(3) = 8; circular takes f(-1) = f(3)
  // = 8, giving (-8 + 9 + 18 - 4) / 16 = 15/16, and f(4) = f(0) = 1; zero takes 0 for both.
  const Row rows[] = {
      {tov_BOUNDARY_SYMMETRIC, 22.0 / 16, (-2 + 36 + 72 - 8) / 16.0},
      {tov_BOUNDARY_REPLICATE, 22.0 / 16, (-2 + 36 + 72 - 8) / 16.0},
      {tov_BOUNDARY_CIRCULAR, 15.0 / 16, (-2 + 36 + 72 - 1) / 16.0},
      {tov_BOUNDARY_ZERO, 23.0 / 16, (-2 + 36 + 72) / 16.0},
  };
  for (const Row& r : rows) {
    for (double x : {0.5, 2.5}) {
      double out = 0;
      tov::lut::look_up({&x, tov_DATATYPE_DFLOAT}, table, 4, nullptr, kCubic4, r.boundary, 1, &out,
                        tov_DATATYPE_DFLOAT);
      EXPECT_EQ(out, x == 0.5 ? r.low : r.high) << r.boundary << " " << x;
    }
  }
}

// The output type is double when any table image is double and single otherwise, integer and
// binary tables included; the output takes the shape of the position image.
TEST_F(Lut, OutputTypeAndShape) {
  const float s[6] = {1, 2, 3, 4, 5, 6};
  const double d[6] = {1, 2, 3, 4, 5, 6};
  const uint8_t b[6] = {0, 1, 1, 0, 1, 0};
  const int16_t i16[6] = {-5, 5, 0, 7, 8, 9};
  // Every pixel sits at 0.5, halfway between the first two images.
  const double pos[6] = {0.5, 0.5, 0.5, 0.5, 0.5, 0.5};
  struct Row {
    std::vector<int32_t> types;
    int32_t expected;
  };
  auto data = [&](int32_t type) -> const void* {
    switch (type) {
      case tov_DATATYPE_SFLOAT: return s;
      case tov_DATATYPE_DFLOAT: return d;
      case tov_DATATYPE_SINT16: return i16;
      default: return b;
    }
  };
  const Row rows[] = {
      {{tov_DATATYPE_SFLOAT, tov_DATATYPE_SFLOAT}, tov_DATATYPE_SFLOAT},
      {{tov_DATATYPE_SFLOAT, tov_DATATYPE_DFLOAT, tov_DATATYPE_SFLOAT}, tov_DATATYPE_DFLOAT},
      {{tov_DATATYPE_BIN8, tov_DATATYPE_UINT8}, tov_DATATYPE_SFLOAT},
      {{tov_DATATYPE_SINT16, tov_DATATYPE_BIN8, tov_DATATYPE_DFLOAT}, tov_DATATYPE_DFLOAT},
      {{tov_DATATYPE_SINT16}, tov_DATATYPE_SFLOAT},
  };
  for (const Row& r : rows) {
    std::vector<tov_Image> images;
    for (int32_t type : r.types) images.push_back(view(type, {3, 2}, data(type)));
    tov_Image out = nullptr;
    ASSERT_EQ(tov_ImageNew(&out, list), nullptr);
    ASSERT_EQ(tov_ImageArrayLUT(view(tov_DATATYPE_DFLOAT, {3, 2}, pos), out, nullptr, array(images), kLinear),
              nullptr);
    int32_t type = 0, dims = 0;
    EXPECT_EQ(tov_ImageGetDataType(out, &type), nullptr);
    EXPECT_EQ(type, r.expected);
    EXPECT_EQ(tov_ImagesCompareTwo(out, images[0], 39, 0), nullptr);
    EXPECT_EQ(tov_ImageGetDimensionality(out, &dims), nullptr);
    EXPECT_EQ(dims, 2);
  }
  // A position image of another class, and a row orientation, carry over.
  const int32_t sizes[1] = {6};
  const int8_t ipos[6] = {-1, 0, 1, 2, 1, 0};
  tov_Image row = nullptr, out = nullptr;
  ASSERT_EQ(tov_ImageNewView(&row, tov_DATATYPE_SINT8, 1, sizes, 1, ipos, nullptr, list), nullptr);
  ASSERT_EQ(tov_ImageNew(&out, list), nullptr);
  const double f0[6] = {1, 1, 1, 1, 1, 1}, f1[6] = {2, 2, 2, 2, 2, 2};
  ASSERT_EQ(tov_ImageArrayLUT(row, out, nullptr,
                              array({view(tov_DATATYPE_DFLOAT, {6}, f0), view(tov_DATATYPE_DFLOAT, {6}, f1)}),
                              kZoh),
            nullptr);
  int32_t orientation = 0;
  EXPECT_EQ(tov_ImageGetOrientation(out, &orientation), nullptr);
  EXPECT_EQ(orientation, 1);
  void* p = nullptr;
  ASSERT_EQ(tov__ImageGetData(out, &p), nullptr);
  const Column expected = {1, 1, 2, 2, 2, 1};
  EXPECT_EQ(Column(static_cast<double*>(p), static_cast<double*>(p) + 6), expected);
}

// Each row breaks one argument and expects the look-up's name followed by its message; images and
// positions are numbered from 1 in these messages, and a shape is printed as its sizes joined by
// x.
TEST_F(Lut, Errors) {
  const double x3[3] = {0, 1, 2}, x4[4] = {0, 1, 2, 3}, im[3] = {0, 0, 0};
  const float xs[3] = {0, 1, 2}, ims[3] = {0, 0, 0};
  tov_Image in = view(tov_DATATYPE_DFLOAT, {3}, x3);
  auto table = [&](int32_t k) {
    std::vector<tov_Image> v;
    for (int32_t j = 0; j < k; ++j) v.push_back(view(tov_DATATYPE_DFLOAT, {3}, x3));
    return array(v);
  };
  auto fresh = [&] {
    tov_Image out = nullptr;
    EXPECT_EQ(tov_ImageNew(&out, list), nullptr);
    return out;
  };
  // unforged has sizes but no pixel data; forged copies the input's properties and then gets data;
  // unset is a two-slot array with only slot 0 filled.
  tov_Image unforged = fresh();
  EXPECT_EQ(tov_ImageSetSizes(unforged, 1, std::vector<int32_t>{3}.data()), nullptr);
  tov_Image forged = fresh();
  EXPECT_EQ(tov_ImageCopyProperties(in, forged), nullptr);
  EXPECT_EQ(tov_ImageForge(forged), nullptr);
  tov_ImageArray unset = nullptr;
  EXPECT_EQ(tov_ImageArrayNew(&unset, 2, list), nullptr);
  EXPECT_EQ(tov_ImageArraySet(unset, 0, in), nullptr);

  struct Row {
    std::function<tov_Error*()> call;
    const char* expected;
  };
  const std::string op = "tov_ImageArrayLUT: ";
  const Row rows[] = {
      {[&] { return tov_ImageArrayLUT(nullptr, fresh(), nullptr, table(2), 0); }, "the input image is missing"},
      {[&] { return tov_ImageArrayLUT(unforged, fresh(), nullptr, table(2), 0); },
       "the input image has no pixel data"},
      {[&] { return tov_ImageArrayLUT(view(tov_DATATYPE_DCOMPLEX, {3}, x3, im), fresh(), nullptr, table(2), 0); },
       "the input image is dcomplex; positions must be real"},
      {[&] { return tov_ImageArrayLUT(in, nullptr, nullptr, table(2), 0); }, "the output image is missing"},
      {[&] { return tov_ImageArrayLUT(in, forged, nullptr, table(2), 0); },
       "the output image already has pixel data"},
      {[&] { return tov_ImageArrayLUT(in, fresh(), nullptr, table(2), 6); },
       "unknown method code 6 (0 default, 1 bspline, 2 4-cubic, 3 3-cubic, 4 linear, 5 zoh)"},
      {[&] { return tov_ImageArrayLUT(in, fresh(), nullptr, table(2), -1); },
       "unknown method code -1 (0 default, 1 bspline, 2 4-cubic, 3 3-cubic, 4 linear, 5 zoh)"},
      {[&] { return tov_ImageArrayLUT(in, fresh(), nullptr, nullptr, 0); }, "the table (image array) is missing"},
      {[&] { return tov_ImageArrayLUT(in, fresh(), nullptr, table(0), 0); },
       "the table is empty; it needs at least one image"},
      {[&] { return tov_ImageArrayLUT(in, fresh(), nullptr, array({in, unforged}), 0); },
       "table image 2 has no pixel data"},
      {[&] { return tov_ImageArrayLUT(in, fresh(), nullptr, array({in, view(tov_DATATYPE_SCOMPLEX, {3}, xs, ims)}), 0); },
       "table image 2 is scomplex; the table must be real"},
      {[&] { return tov_ImageArrayLUT(in, fresh(), nullptr, array({in, in, view(tov_DATATYPE_DFLOAT, {4}, x4)}), 0); },
       "table image 3 is 4; the input image is 3"},
      {[&] { return tov_ImageArrayLUT(in, fresh(), nullptr, array({view(tov_DATATYPE_DFLOAT, {1, 3}, x3)}), 0); },
       "table image 1 is 1x3; the input image is 3"},
      {[&] { return tov_ImageArrayLUT(in, fresh(), floats({0, 1}), table(3), 0); },
       "2 positions given for a table of 3 images"},
      {[&] { return tov_ImageArrayLUT(in, fresh(), floats({}), table(1), 0); },
       "0 positions given for a table of 1 images"},
      {[&] { return tov_ImageArrayLUT(in, fresh(), floats({0, kNaN, 2}), table(3), 0); },
       "position 2 is nan; positions must be finite"},
      {[&] { return tov_ImageArrayLUT(in, fresh(), floats({-kInf, 1}), table(2), 0); },
       "position 1 is -inf; positions must be finite"},
      {[&] { return tov_ImageArrayLUT(in, fresh(), floats({0, 1, 1}), table(3), 0); },
       "positions must be strictly increasing: position 3 (1) does not exceed position 2 (1)"},
      {[&] { return tov_ImageArrayLUT(in, fresh(), floats({0, -0.5}), table(2), 0); },
       "positions must be strictly increasing: position 2 (-0.5) does not exceed position 1 (0)"},
      {[&] { return tov_ImageArrayLUT(in, fresh(), floats({-1e308, 1e308}), table(2), 0); },
       "positions 1 and 2 are too far apart: their difference overflows"},
  };
  for (const Row& r : rows) EXPECT_EQ(take_text(r.call()), op + r.expected);
  // The unset slot is reported by the array accessor, whose name replaces the look-up's in the
  // message.
  EXPECT_EQ(take_text(tov_ImageArrayLUT(in, fresh(), nullptr, unset, 0)),
            "tov_ImageArrayGet: image 1 of the array was never set");
  tov_Image spare = fresh();
  // After the library is shut down the call must report that first, even though the table argument
  // is null; initialising again restores the state the fixture expects.
  EXPECT_EQ(tov_Exit(), nullptr);
  EXPECT_EQ(take_text(tov_ImageArrayLUT(in, spare, nullptr, nullptr, 0)),
            "tov_ImageArrayLUT: the image library is not initialised: call tov__startup(1) first");
  EXPECT_EQ(tov_Initialise(), nullptr);
}

// Pixel data of any real type made from doubles (converted as a cast does).
struct TypedPlane {
  int32_t type;
  std::vector<unsigned char> bytes;
  TypedPlane(int32_t t, const Column& v) : type(t), bytes(v.size() * std::size_t(tov_DataTypeSize(t))) {
    for (std::size_t i = 0; i < v.size(); ++i) {
      auto put = [&](auto value) { std::memcpy(&bytes[i * sizeof value], &value, sizeof value); };
      switch (t) {
        case tov_DATATYPE_UINT8: put(static_cast<uint8_t>(v[i])); break;
        // Binary pixels store 1 for any nonzero value and 0 otherwise.
        case tov_DATATYPE_BIN8: put(static_cast<uint8_t>(v[i] != 0)); break;
        case tov_DATATYPE_UINT16: put(static_cast<uint16_t>(v[i])); break;
        case tov_DATATYPE_UINT32: put(static_cast<uint32_t>(v[i])); break;
        case tov_DATATYPE_UINT64: put(static_cast<uint64_t>(v[i])); break;
        case tov_DATATYPE_SINT8: put(static_cast<int8_t>(v[i])); break;
        case tov_DATATYPE_SINT16: put(static_cast<int16_t>(v[i])); break;
        case tov_DATATYPE_SINT32: put(static_cast<int32_t>(v[i])); break;
        case tov_DATATYPE_SINT64: put(static_cast<int64_t>(v[i])); break;
        case tov_DATATYPE_SFLOAT: put(static_cast<float>(v[i])); break;
        default: put(v[i]); break;
      }
    }
  }
};

// Everything but the two float types counts as integer here, binary included.
bool integer_type(int32_t t) { return t != tov_DATATYPE_SFLOAT && t != tov_DATATYPE_DFLOAT; }

// Random samples that the type can hold: integers within its range, floats
// of mixed size with, when `spoil`, a few NaN and infinite ones.
Column samples(std::mt19937_64& rng, int32_t type, std::size_t n, bool spoil) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::normal_distribution<double> normal(0.0, 1.0);
  Column v(n);
  for (double& x : v) {
    switch (type) {
      case tov_DATATYPE_BIN8: x = unit(rng) < 0.5 ? 0 : 1; break;
      case tov_DATATYPE_UINT8: x = std::floor(256 * unit(rng)); break;
      case tov_DATATYPE_SINT8: x = std::floor(256 * unit(rng)) - 128; break;
      case tov_DATATYPE_UINT16: x = std::floor(65536 * unit(rng)); break;
      case tov_DATATYPE_SINT16: x = std::floor(65536 * unit(rng)) - 32768; break;
      case tov_DATATYPE_UINT32: x = std::floor(4294967296.0 * unit(rng)); break;
      case tov_DATATYPE_SINT32: x = std::floor(4294967296.0 * unit(rng)) - 2147483648.0; break;
      case tov_DATATYPE_UINT64: x = std::ldexp(std::floor(unit(rng) * 1e6), 40); break;
      case tov_DATATYPE_SINT64: x = std::ldexp(std::floor(unit(rng) * 1e6) - 5e5, 40) + 1; break;
      default: {
        x = normal(rng) * std::pow(10.0, std::floor(6 * unit(rng)) - 3);
        const double r = unit(rng);
        if (spoil && r < 0.004) x = kNaN;
        else if (spoil && r < 0.008) x = r < 0.006 ? kInf : -kInf;
      }
    }
  }
  return v;
}

// Positions for pixels: mostly inside the table, some exactly on a table
// position or its ends, some outside, some NaN or infinite where the type
// holds them; integer types get whole positions around the table.
Column pixel_positions(std::mt19937_64& rng, int32_t type, std::size_t n, const Column& table_positions) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const double first = table_positions.front(), last = table_positions.back();
  Column x(n);
  for (double& v : x) {
    const double r = unit(rng);
    if (integer_type(type)) {
      v = std::floor(first - 1 + (last - first + 3) * unit(rng));
      if (type == tov_DATATYPE_BIN8) v = v != 0;
      continue;
    }
    if (r < 0.1)
      v = table_positions[std::size_t(unit(rng) * double(table_positions.size()))];
    else if (r < 0.12)
      v = kNaN;
    else if (r < 0.14)
      v = r < 0.13 ? kInf : -kInf;
    else
      v = first - 0.5 + (last - first + 1) * unit(rng);
    // Rounding to float here makes the position used equal the one the single-precision image
    // stores.
    if (type == tov_DATATYPE_SFLOAT) v = static_cast<float>(v);
  }
  return x;
}

// Element i of an output of either type kept in a vector of doubles.
double element(const Column& out, std::size_t i, int32_t type) {
  if (type == tov_DATATYPE_DFLOAT) return out[i];
  float f;
  std::memcpy(&f, reinterpret_cast<const unsigned char*>(out.data()) + i * sizeof f, sizeof f);
  return f;
}

// Any two NaNs count as equal whatever their payload; all else must match bit for bit, so -0 and
// +0 differ.
bool same_bits_or_both_nan(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// Every variant of the kernel against the literal loop; the tests above go
// through the library's entry point and so the widest variant.
class LutVariant : public ::testing::TestWithParam<simd::Variant<tov::lut::VectorPart>> {};

// Every table-type mix, table size, even or uneven spacing, position type, method and boundary,
// over 777 pixels, must give the literal loop's bits.
TEST_P(LutVariant, MatchesTheLiteralLoopOnRandomStacks) {
  if (!simd::runs(GetParam().isa)) GTEST_SKIP() << "the processor does not run " << GetParam().name;
  std::mt19937_64 rng(20261212);
  const std::vector<std::vector<int32_t>> table_types = {
      {tov_DATATYPE_DFLOAT},
      {tov_DATATYPE_SFLOAT},
      {tov_DATATYPE_UINT8},
      {tov_DATATYPE_SINT16},
      {tov_DATATYPE_UINT16, tov_DATATYPE_BIN8, tov_DATATYPE_SFLOAT},
      {tov_DATATYPE_SFLOAT, tov_DATATYPE_DFLOAT, tov_DATATYPE_SINT32},
      {tov_DATATYPE_UINT32, tov_DATATYPE_SINT8, tov_DATATYPE_UINT64, tov_DATATYPE_SINT64},
  };
  const int32_t in_types[] = {tov_DATATYPE_DFLOAT, tov_DATATYPE_SFLOAT, tov_DATATYPE_SINT16, tov_DATATYPE_BIN8};
  const int32_t counts[] = {1, 2, 3, 4, 5, 6, 8, 13, 40};
  const std::size_t n = 777;  // blocks of any size end partway
  for (const auto& types : table_types) {
    for (int32_t K : counts) {
      for (bool uneven : {false, true}) {
        // Even tables sit at 0, 1, ..., K - 1; uneven ones start below zero and step by gaps of
        // 0.01 to 3.
        Column positions(std::size_t(K), 0.0);
        for (int32_t j = 0; j < K; ++j) positions[std::size_t(j)] = j;
        if (uneven) {
          std::uniform_real_distribution<double> gap(0.01, 3.0);
          positions[0] = -2.5 * gap(rng);
          for (int32_t j = 1; j < K; ++j) positions[std::size_t(j)] = positions[std::size_t(j - 1)] + gap(rng);
        }
        std::vector<TypedPlane> stack;
        bool any_double = false;
        for (int32_t j = 0; j < K; ++j) {
          // Image j takes type j modulo the list length, so mixed lists cycle through their types.
          const int32_t type = types[std::size_t(j) % types.size()];
          any_double = any_double || type == tov_DATATYPE_DFLOAT;
          // Odd K spoils the float samples with NaN and infinities; even K keeps them finite.
          stack.emplace_back(type, samples(rng, type, n, K % 2 == 1));
        }
        // The same rule the library's entry point applies in OutputTypeAndShape.
        const int32_t out_type = any_double ? tov_DATATYPE_DFLOAT : tov_DATATYPE_SFLOAT;
        std::vector<tov::lut::Plane> planes;
        std::vector<literal::Plane> literal_planes;
        for (const TypedPlane& t : stack) {
          planes.push_back({t.bytes.data(), t.type});
          literal_planes.push_back({t.bytes.data(), t.type});
        }
        for (int32_t in_type : in_types) {
          const TypedPlane x(in_type, pixel_positions(rng, in_type, n, positions));
          for (int32_t method : kMethods) {
            for (int32_t boundary : {tov_BOUNDARY_SYMMETRIC, tov_BOUNDARY_CIRCULAR, tov_BOUNDARY_ZERO}) {
              // Only 4-cubic reads outside the table, so the other boundaries are tried with it
              // alone.
              if (boundary != tov_BOUNDARY_SYMMETRIC && method != kCubic4) continue;
              // A null position array takes the unit-spacing path.
              const double* pos = uneven ? positions.data() : nullptr;
              // Both outputs start at -7 so an unwritten pixel cannot pass as a match.
              Column fast(n, -7.0), slow(n, -7.0);  // room for either output type
              tov::lut::look_up_with(GetParam().fn, {x.bytes.data(), x.type}, planes.data(), K, pos, method,
                                     boundary, int32_t(n), fast.data(), out_type);
              literal::look_up({x.bytes.data(), x.type}, literal_planes, pos, method, boundary, int32_t(n),
                               slow.data(), out_type);
              for (std::size_t i = 0; i < n; ++i) {
                const double a = element(fast, i, out_type), b = element(slow, i, out_type);
                ASSERT_TRUE(same_bits_or_both_nan(a, b))
                    << "K " << K << " uneven " << uneven << " method " << method << " boundary " << boundary
                    << " in type " << in_type << " table type " << types[0] << " pixel " << i << ": " << a
                    << " vs " << b;
              }
            }
          }
        }
      }
    }
  }
}

// One instance per variant that tov::lut::variants lists, named by VariantName.
INSTANTIATE_TEST_SUITE_P(Variants, LutVariant, ::testing::ValuesIn(fixtures::variants_of(tov::lut::variants())),
                         fixtures::VariantName());

}  // namespace
