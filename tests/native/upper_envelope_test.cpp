// The upper envelope: hand-made images with every number written out, the
// properties the operation promises on seeded random images, the optimised
// kernel against the literal one, and the checks of tov_UpperEnvelope.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "imagelib/tov.h"
#include "tests/native/library_fixtures.h"
#include "imagelib/tov/upper_envelope.h"
#include "tests/native/literal/upper_envelope_literal.h"

namespace {

// Serves both as a depth limit that lets every peak merge and as an infinite pixel value in the
// float tests.
const double kInf = std::numeric_limits<double>::infinity();

// The primary template has no definition, so only the ten element types specialised below can
// reach `envelope`. Each maps a C++ type to the data type code that `tov::upper_envelope` is told.
template <class T> constexpr int32_t type_code();
template <> constexpr int32_t type_code<uint8_t>() { return tov_DATATYPE_UINT8; }
template <> constexpr int32_t type_code<uint16_t>() { return tov_DATATYPE_UINT16; }
template <> constexpr int32_t type_code<uint32_t>() { return tov_DATATYPE_UINT32; }
template <> constexpr int32_t type_code<uint64_t>() { return tov_DATATYPE_UINT64; }
template <> constexpr int32_t type_code<int8_t>() { return tov_DATATYPE_SINT8; }
template <> constexpr int32_t type_code<int16_t>() { return tov_DATATYPE_SINT16; }
template <> constexpr int32_t type_code<int32_t>() { return tov_DATATYPE_SINT32; }
template <> constexpr int32_t type_code<int64_t>() { return tov_DATATYPE_SINT64; }
template <> constexpr int32_t type_code<float>() { return tov_DATATYPE_SFLOAT; }
template <> constexpr int32_t type_code<double>() { return tov_DATATYPE_DFLOAT; }

// The three per-pixel outputs of one run, each as long as the input: the envelope value, the 0/1
// flag for a pixel equal to its region's peak, and the region number.
template <class T>
struct Result {
  std::vector<T> top;        // out1
  std::vector<uint8_t> at;   // out2
  std::vector<uint32_t> id;  // out3
};

// An empty size list gives 1, so a 0-D image counts as one pixel. Callers keep the product small
// (`random_sizes` rejects anything over its cap).
int32_t pixel_count(const std::vector<int32_t>& sizes) {
  int32_t n = 1;
  for (int32_t s : sizes) n *= s;
  return n;
}

// Runs the optimised kernel on buffers sized from the input. `at` and `id` start at 7, which `at`
// never holds legitimately, so an unwritten `at` shows up. The dimensionality passed is
// `sizes.size()`. `type` can be overridden so that byte data can be described as BIN8.
template <class T>
Result<T> envelope(const std::vector<T>& in, const std::vector<int32_t>& sizes, int32_t connectivity,
                   double max_depth, int32_t max_size, int32_t type = type_code<T>()) {
  const size_t n = in.size();
  Result<T> r{std::vector<T>(n), std::vector<uint8_t>(n, 7), std::vector<uint32_t>(n, 7)};
  tov::upper_envelope(type, in.data(), static_cast<int32_t>(sizes.size()), sizes.data(), connectivity,
                      max_depth, max_size, r.top.data(), r.at.data(), r.id.data());
  return r;
}

// Same buffers and prefill as `envelope`, but calls the literal reference. That reference takes
// the element type from the template and the sizes as a vector, not a type code and a pointer.
template <class T>
Result<T> literal_envelope(const std::vector<T>& in, const std::vector<int32_t>& sizes,
                           int32_t connectivity, double max_depth, int32_t max_size) {
  const size_t n = in.size();
  Result<T> r{std::vector<T>(n), std::vector<uint8_t>(n, 7), std::vector<uint32_t>(n, 7)};
  literal::upper_envelope(in.data(), sizes, connectivity, max_depth, max_size, r.top.data(),
                          r.at.data(), r.id.data());
  return r;
}

// Rows as written on the page, in column-major order.
std::vector<double> by_rows(int32_t rows, int32_t columns, const std::vector<double>& written) {
  // Moves written row r, column c from r*columns+c to r+c*rows. Example: 2 rows, 3 columns,
  // written {a,b,c,d,e,f} become {a,d,b,e,c,f}. `written` must hold rows*columns values.
  std::vector<double> v(written.size());
  for (int32_t r = 0; r < rows; ++r)
    for (int32_t c = 0; c < columns; ++c)
      v[static_cast<size_t>(r + c * rows)] = written[static_cast<size_t>(r * columns + c)];
  return v;
}

// `by_rows` followed by a cast of each value to T, for hand-written tables of non-double images.
template <class T>
std::vector<T> by_rows_as(int32_t rows, int32_t columns, const std::vector<double>& written) {
  std::vector<T> v;
  for (double x : by_rows(rows, columns, written)) v.push_back(static_cast<T>(x));
  return v;
}

// One image worked by hand. Inputs and all three expected outputs are written as doubles and
// compared element by element against the typed outputs.
struct HandCase {
  const char* what;
  std::vector<int32_t> sizes;  // {} for 0-D, {n} for 1-D, {rows, columns} for 2-D
  std::vector<double> in;      // 2-D: rows as written
  int32_t connectivity;
  double max_depth;
  int32_t max_size;
  std::vector<double> top;
  std::vector<double> at;
  std::vector<double> id;
};

// In the first case, the peak 4 first meets the region of 5 at the pixel 2, so its depth is 4 − 2
// = 2. That fits a limit of 2 but not 1.5, which is why the second case keeps it as region 2.
TEST(UpperEnvelope, HandMadeImages) {
  const HandCase cases[] = {
      {"two peaks, valley 2 deep under the lower one: merged at depth 2",
       {5}, {1, 5, 2, 4, 1}, 1, 2, 0,
       {5, 5, 5, 5, 5}, {0, 1, 0, 0, 0}, {1, 1, 1, 1, 1}},
      {"the same valley is too deep for 1.5; the pixel at 2 joins the higher peak",
       {5}, {1, 5, 2, 4, 1}, 1, 1.5, 0,
       {5, 5, 5, 4, 4}, {0, 1, 0, 1, 0}, {1, 1, 1, 2, 2}},
      {"a spike of one pixel merged by size although 3 deep",
       {8}, {5, 6, 7, 6, 5, 1, 4, 1}, 1, 0, 1,
       {7, 7, 7, 7, 7, 7, 7, 7}, {0, 0, 1, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 1, 1, 1}},
      {"the same spike kept with size limit 0; the last pixel reaches only the spike",
       {8}, {5, 6, 7, 6, 5, 1, 4, 1}, 1, 0, 0,
       {7, 7, 7, 7, 7, 7, 4, 4}, {0, 0, 1, 0, 0, 0, 1, 0}, {1, 1, 1, 1, 1, 1, 2, 2}},
      {"equal peaks: the valley pixel goes to the region started first, not the larger",
       {5}, {3, 0, 3, 3, 3}, 1, 1, 0,
       {3, 3, 3, 3, 3}, {1, 0, 1, 1, 1}, {1, 1, 2, 2, 2}},
      {"equal peaks, shallow enough: one region numbered after the first",
       {5}, {3, 0, 3, 3, 3}, 1, 3, 0,
       {3, 3, 3, 3, 3}, {1, 0, 1, 1, 1}, {1, 1, 1, 1, 1}},
      {"ties in value are taken in index order: the left 2 starts the region",
       {4}, {2, 2, 1, 2}, 1, 0, 0,
       {2, 2, 2, 2}, {1, 1, 0, 1}, {1, 1, 1, 2}},
      {"Inf depth: everything meets the top",
       {6}, {4, 0, 9, 1, 8, 2}, 1, kInf, 0,
       {9, 9, 9, 9, 9, 9}, {0, 0, 1, 0, 0, 0}, {1, 1, 1, 1, 1, 1}},
      {"a single pixel", {}, {-3}, 1, 0, 0, {-3}, {1}, {1}},
      {"a U-shaped plateau starts as two regions and is joined at depth 0",
       {3, 3}, {5, 0, 5,
                5, 5, 5,
                0, 0, 0}, 1, 0, 0,
       {5, 5, 5,
        5, 5, 5,
        5, 5, 5}, {1, 0, 1,
                   1, 1, 1,
                   0, 0, 0}, {1, 1, 1,
                              1, 1, 1,
                              1, 1, 1}},
      {"diagonal ridge, 4-neighbours: three separate peaks",
       {3, 3}, {9, 0, 0,
                0, 8, 0,
                0, 0, 7}, 1, 0, 0,
       {9, 9, 9,
        9, 8, 9,
        9, 9, 7}, {1, 0, 0,
                   0, 1, 0,
                   0, 0, 1}, {1, 1, 1,
                              1, 2, 1,
                              1, 1, 3}},
      {"diagonal ridge, 8-neighbours: one ridge from the top",
       {3, 3}, {9, 0, 0,
                0, 8, 0,
                0, 0, 7}, 2, 0, 0,
       {9, 9, 9,
        9, 9, 9,
        9, 9, 9}, {1, 0, 0,
                   0, 0, 0,
                   0, 0, 0}, {1, 1, 1,
                              1, 1, 1,
                              1, 1, 1}},
      {"diagonal ridge, 4-neighbours, depth 8: 8 merges where it first meets the top, 7 at depth 7",
       {3, 3}, {9, 0, 0,
                0, 8, 0,
                0, 0, 7}, 1, 8, 0,
       {9, 9, 9,
        9, 9, 9,
        9, 9, 9}, {1, 0, 0,
                   0, 0, 0,
                   0, 0, 0}, {1, 1, 1,
                              1, 1, 1,
                              1, 1, 1}},
      {"one pixel meets three peaks: the 3 (2 deep) is merged, the 6 (5 deep) kept",
       {3, 3}, {0, 9, 0,
                6, 1, 3,
                0, 0, 0}, 1, 4, 0,
       {9, 9, 9,
        6, 9, 9,
        6, 9, 9}, {0, 1, 0,
                   1, 0, 0,
                   0, 0, 0}, {1, 1, 1,
                              2, 1, 1,
                              2, 1, 1}},
  };
  for (const HandCase& c : cases) {
    SCOPED_TRACE(c.what);
    // 2-D tables are typed row by row and must be reordered to the column-major layout the kernel
    // reads. 0-D and 1-D tables are used as written.
    const bool two_d = c.sizes.size() == 2;
    auto order = [&](const std::vector<double>& v) { return two_d ? by_rows(c.sizes[0], c.sizes[1], v) : v; };
    const Result<double> r = envelope(order(c.in), c.sizes, c.connectivity, c.max_depth, c.max_size);
    // The expected outputs go through the same reordering as the input, so index i names the same
    // pixel in every vector.
    const std::vector<double> top = order(c.top), at = order(c.at), id = order(c.id);
    for (size_t i = 0; i < c.in.size(); ++i) {
      EXPECT_EQ(r.top[i], top[i]) << "pixel " << i;
      EXPECT_EQ(r.at[i], at[i]) << "pixel " << i;
      EXPECT_EQ(r.id[i], id[i]) << "pixel " << i;
    }
    // The literal version must read the table the same way.
    const Result<double> l = literal_envelope(order(c.in), c.sizes, c.connectivity, c.max_depth, c.max_size);
    // Whole vectors are compared here, so the literal reference is held to the same hand-made
    // answers without a second per-pixel loop.
    EXPECT_EQ(l.top, r.top);
    EXPECT_EQ(l.at, r.at);
    EXPECT_EQ(l.id, r.id);
  }
}

// Depths of integer data are exact over the whole 64-bit range, where a
// difference in double precision would round.
TEST(UpperEnvelope, IntegerDepthsAreExact) {
  // The extremes of int64 make the true depth 1025 while the raw values are near ±2^63, where
  // doubles are spaced 1024 or 2048 apart.
  const int64_t top = std::numeric_limits<int64_t>::max();
  const int64_t low = std::numeric_limits<int64_t>::min();
  // The second peak meets the first at the very bottom, 1025 deep.
  const std::vector<int64_t> in = {top, low, low + 1025};
  // A limit of exactly 1025 merges, so a depth equal to the limit is allowed. A limit of 1024.9
  // keeps the second peak apart as region 2.
  EXPECT_EQ(envelope(in, {3}, 1, 1025, 0).id, (std::vector<uint32_t>{1, 1, 1}));
  EXPECT_EQ(envelope(in, {3}, 1, 1024.9, 0).id, (std::vector<uint32_t>{1, 1, 2}));
  // uint64: depth 2^64 - 1 is within 2^64 but not within 2^63.
  const std::vector<uint64_t> u = {std::numeric_limits<uint64_t>::max(), 0, std::numeric_limits<uint64_t>::max()};
  // The limits are written as doubles because 2^64 − 1 itself has no double form.
  // 18446744073709551616.0 is 2^64 and 9223372036854775808.0 is 2^63.
  EXPECT_EQ(envelope(u, {3}, 1, 18446744073709551616.0, 0).id, (std::vector<uint32_t>{1, 1, 1}));
  EXPECT_EQ(envelope(u, {3}, 1, 9223372036854775808.0, 0).id, (std::vector<uint32_t>{1, 1, 2}));
  // 2^53 + 2 meets at 1, 2^53 + 1 deep; in double precision that
  // difference rounds to 2^53 and would pass a limit of 2^53.
  const std::vector<int64_t> fine = {int64_t{1} << 60, 1, (int64_t{1} << 53) + 2};
  // With the limit at 2^53, the exact depth 2^53 + 1 is one too many, so there are two regions. A
  // limit of 2^53 + 2 merges them.
  EXPECT_EQ(envelope(fine, {3}, 1, 9007199254740992.0, 0).id, (std::vector<uint32_t>{1, 1, 2}));
  EXPECT_EQ(envelope(fine, {3}, 1, 9007199254740994.0, 0).id, (std::vector<uint32_t>{1, 1, 1}));
}

// Infinite values order like any other; equal infinities are 0 deep.
TEST(UpperEnvelope, InfinitiesAndSignedZeros) {
  // Regions at 1e308: the first Inf with the 0, the second Inf with the −Inf, and the 1 at pixel 4
  // alone. Pixel 4 meets the Inf only through −Inf, which is infinitely deep.
  const std::vector<double> in = {kInf, 0, kInf, -kInf, 1};
  // Two +Inf peaks meet at 0 infinitely deep: apart unless the limit is Inf.
  EXPECT_EQ(envelope(in, {5}, 1, 1e308, 0).id, (std::vector<uint32_t>{1, 1, 2, 2, 3}));
  EXPECT_EQ(envelope(in, {5}, 1, kInf, 0).id, (std::vector<uint32_t>{1, 1, 1, 1, 1}));
  // -0 and +0 are one value: a tie taken in index order, so one plateau.
  const std::vector<float> zeros = {-0.0f, 0.0f, -0.0f};
  // Depth 0 still joins the plateau because −0 compares equal to +0. For the same reason every
  // `at` flag is 1.
  const Result<float> z = envelope(zeros, {3}, 1, 0, 0);
  EXPECT_EQ(z.id, (std::vector<uint32_t>{1, 1, 1}));
  EXPECT_EQ(z.at, (std::vector<uint8_t>{1, 1, 1}));
  EXPECT_TRUE(std::signbit(z.top[1]));  // the peak's own value, from pixel 0
}

// ---------------------------------------------------------------- random

std::vector<int32_t> random_sizes(std::mt19937& rng, int32_t d, int32_t max_pixels) {
  // Each side is drawn from 1 to 13 and the whole draw is repeated until the pixel count fits, so
  // `max_pixels` must be at least 1. With d = 0 the empty list has count 1 and returns at once.
  std::vector<int32_t> sizes(static_cast<size_t>(d));
  for (;;) {
    for (int32_t& s : sizes) s = 1 + static_cast<int32_t>(rng() % 13);
    if (pixel_count(sizes) <= max_pixels) return sizes;
  }
}

// Values with many ties (a few levels), some spread and the type's ends.
template <class T>
std::vector<T> random_values(std::mt19937& rng, int32_t n, bool few_levels) {
  // `pick` is drawn even in few-level mode, where every value is 0 to 5 whatever T is. Float
  // images get about 3% ±Inf, 3% signed zeros, 34% small integers 0 to 7 and the rest spread over
  // [−100, 100). No NaN is ever produced, since the operation refuses it.
  std::vector<T> v(static_cast<size_t>(n));
  std::uniform_real_distribution<double> u(0, 1);
  for (T& x : v) {
    const double pick = u(rng);
    if (few_levels) {
      x = static_cast<T>(rng() % 6);
    } else if constexpr (std::is_floating_point_v<T>) {
      if (pick < 0.03) x = static_cast<T>(u(rng) < 0.5 ? kInf : -kInf);
      else if (pick < 0.06) x = static_cast<T>(u(rng) < 0.5 ? -0.0 : 0.0);
      else if (pick < 0.4) x = static_cast<T>(rng() % 8);
      else x = static_cast<T>(200 * u(rng) - 100);
    } else {
      // Integer images get about 3% of the type's own ends, 47% small integers and the rest a
      // 64-bit random pattern cast down to T.
      const T lo = std::numeric_limits<T>::min(), hi = std::numeric_limits<T>::max();
      if (pick < 0.03) x = u(rng) < 0.5 ? lo : hi;
      else if (pick < 0.5) x = static_cast<T>(rng() % 8);
      else x = static_cast<T>(static_cast<uint64_t>(rng()) << 32 | rng());
    }
  }
  return v;
}

// One of ten limits, from 0 through fractions, a value past the int64 range (1e19) and Inf.
double random_depth(std::mt19937& rng) {
  const double depths[] = {0, 0.5, 1, 2.5, 3, 7, 40, 1e6, 1e19, kInf};
  return depths[rng() % (sizeof depths / sizeof depths[0])];
}

template <class T>
void compare_with_literal(std::mt19937& rng, int32_t rounds, int32_t max_pixels) {
  for (int32_t round = 0; round < rounds; ++round) {
    // Dimensionality runs from 0 to the supported maximum inclusive. `max(1, d)` lets a 0-D image
    // take connectivity 1.
    const int32_t d = static_cast<int32_t>(rng() % (tov::kEnvelopeMaxDimensionality + 1));
    const std::vector<int32_t> sizes = random_sizes(rng, d, max_pixels);
    // About one round in three uses the few-level values, so ties and plateaus are common.
    const std::vector<T> in = random_values<T>(rng, pixel_count(sizes), rng() % 3 == 0);
    const int32_t connectivity = 1 + static_cast<int32_t>(rng() % static_cast<uint32_t>(std::max(1, d)));
    const double depth = random_depth(rng);
    // A size limit from 0 to 19 in about a quarter of the rounds, otherwise 0.
    const int32_t size = static_cast<int32_t>(rng() % 4 == 0 ? rng() % 20 : 0);
    SCOPED_TRACE(::testing::Message() << "type " << type_code<T>() << ", " << d << "-D, round " << round
                                      << ", connectivity " << connectivity << ", depth " << depth
                                      << ", size " << size);
    const Result<T> fast = envelope(in, sizes, connectivity, depth, size);
    const Result<T> slow = literal_envelope(in, sizes, connectivity, depth, size);
    // ASSERT returns from this helper at the first mismatch, so the trace above identifies the one
    // failing round.
    ASSERT_EQ(fast.id, slow.id);
    ASSERT_EQ(fast.at, slow.at);
    for (size_t i = 0; i < in.size(); ++i)  // bit for bit: -0 stays -0
      ASSERT_EQ(std::memcmp(&fast.top[i], &slow.top[i], sizeof(T)), 0) << "pixel " << i;
  }
}

TEST(UpperEnvelope, SameAsLiteralOnEveryTypeAndDimensionality) {
  // The fixed seed makes every run draw the same images. All ten types share one generator in this
  // order, so each type's images depend on the draws made before it.
  std::mt19937 rng(20261212);
  compare_with_literal<uint8_t>(rng, 150, 3000);
  compare_with_literal<uint16_t>(rng, 150, 3000);
  compare_with_literal<uint32_t>(rng, 150, 3000);
  compare_with_literal<uint64_t>(rng, 150, 3000);
  compare_with_literal<int8_t>(rng, 150, 3000);
  compare_with_literal<int16_t>(rng, 150, 3000);
  compare_with_literal<int32_t>(rng, 150, 3000);
  compare_with_literal<int64_t>(rng, 150, 3000);
  compare_with_literal<float>(rng, 150, 3000);
  compare_with_literal<double>(rng, 150, 3000);
}

// Larger images of smooth hills under noise, where regions grow large,
// merge in long chains and meet again: still the literal result.
TEST(UpperEnvelope, SameAsLiteralOnLargerHillyImages) {
  std::mt19937 rng(909);
  std::uniform_real_distribution<double> u(0, 1);
  for (const std::vector<int32_t>& sizes : {std::vector<int32_t>{300, 200}, std::vector<int32_t>{48, 40, 24}}) {
    const int32_t n = pixel_count(sizes);
    std::vector<double> hills(static_cast<size_t>(n));
    // Decodes pixel i into column-major coordinates and sums sin(0.07·(k+1)·coordinate) over the
    // axes, plus noise below 0.3. The values therefore lie in [−d, d + 0.3), which gives long
    // smooth ridges with many small noise peaks.
    for (int32_t i = 0; i < n; ++i) {
      double x = 0;
      for (int32_t k = 0, rest = i; k < static_cast<int32_t>(sizes.size()); ++k) {
        x += std::sin(0.07 * (k + 1) * (rest % sizes[static_cast<size_t>(k)]));
        rest /= sizes[static_cast<size_t>(k)];
      }
      hills[static_cast<size_t>(i)] = x + 0.3 * u(rng);
    }
    std::vector<float> f(hills.begin(), hills.end());
    std::vector<uint8_t> b;
    for (double x : hills) b.push_back(static_cast<uint8_t>(std::lround(40 * (x + 3))));
    const int32_t d = static_cast<int32_t>(sizes.size());
    // 1 takes only axis neighbours, and d takes every neighbour in the surrounding block.
    for (int32_t connectivity : {1, d}) {
      for (double depth : {0.0, 0.25, 2.0}) {
        SCOPED_TRACE(::testing::Message() << d << "-D, connectivity " << connectivity << ", depth " << depth);
        const Result<float> ff = envelope(f, sizes, connectivity, depth, 5);
        const Result<float> fl = literal_envelope(f, sizes, connectivity, depth, 5);
        ASSERT_EQ(ff.top, fl.top);
        ASSERT_EQ(ff.at, fl.at);
        ASSERT_EQ(ff.id, fl.id);
        const Result<uint8_t> bf = envelope(b, sizes, connectivity, 40 * depth, 5);
        const Result<uint8_t> bl = literal_envelope(b, sizes, connectivity, 40 * depth, 5);
        ASSERT_EQ(bf.top, bl.top);
        ASSERT_EQ(bf.at, bl.at);
        ASSERT_EQ(bf.id, bl.id);
      }
    }
  }
}

// BIN8 data of 0 and 1 must give exactly what the literal reference gives when the same bytes are
// read as uint8.
TEST(UpperEnvelope, Bin8IsReadAsBytes) {
  std::mt19937 rng(11);
  for (int32_t round = 0; round < 40; ++round) {
    const std::vector<int32_t> sizes = random_sizes(rng, 2, 400);
    std::vector<uint8_t> in(static_cast<size_t>(pixel_count(sizes)));
    for (uint8_t& b : in) b = static_cast<uint8_t>(rng() % 2);
    const Result<uint8_t> fast = envelope(in, sizes, 1, 0, 0, tov_DATATYPE_BIN8);
    const Result<uint8_t> slow = literal_envelope(in, sizes, 1, 0, 0);
    ASSERT_EQ(fast.top, slow.top);
    ASSERT_EQ(fast.at, slow.at);
    ASSERT_EQ(fast.id, slow.id);
  }
}

// Each left-out output is neither computed nor written, and the others do
// not change for its absence.
TEST(UpperEnvelope, LeftOutOutputs) {
  std::mt19937 rng(3);
  const std::vector<int32_t> sizes = {17, 9};
  const std::vector<float> in = random_values<float>(rng, 17 * 9, false);
  // Reference run with all three outputs, using the same arguments as the partial runs below: 2-D,
  // connectivity 2, depth 3, size 2.
  const Result<float> all = envelope(in, sizes, 2, 3, 2);
  // Bit 1 passes `top`, bit 2 passes `at`, bit 4 passes `id`. A null pointer leaves that output
  // out, and mask 0 passes none.
  for (int mask = 0; mask < 8; ++mask) {
    Result<float> r{std::vector<float>(in.size(), -1), std::vector<uint8_t>(in.size(), 7),
                    std::vector<uint32_t>(in.size(), 7)};
    tov::upper_envelope(tov_DATATYPE_SFLOAT, in.data(), 2, sizes.data(), 2, 3, 2,
                        mask & 1 ? r.top.data() : nullptr, mask & 2 ? r.at.data() : nullptr,
                        mask & 4 ? r.id.data() : nullptr);
    if (mask & 1) {
      EXPECT_EQ(r.top, all.top);
    }
    if (mask & 2) {
      EXPECT_EQ(r.at, all.at);
    }
    if (mask & 4) {
      EXPECT_EQ(r.id, all.id);
    }
  }
}

// Plateaus (connected sets of equal pixels) with no higher neighbour,
// found by a search of their own: the regional maxima.
template <class T>
std::vector<std::vector<int32_t>> regional_maxima(const std::vector<T>& in, const std::vector<int32_t>& sizes,
                                                  int32_t connectivity) {
  const int32_t n = static_cast<int32_t>(in.size());
  const int32_t d = static_cast<int32_t>(sizes.size());
  // Decodes p into column-major coordinates, then scans every pixel q. Q is a neighbour when no
  // coordinate differs by more than 1 and between 1 and `connectivity` coordinates differ. Example
  // in 2-D: connectivity 1 admits 4 neighbours, 2 admits 8.
  auto neighbours = [&](int32_t p) {
    std::vector<int32_t> out;
    std::vector<int32_t> c(static_cast<size_t>(d));
    for (int32_t k = 0, rest = p; k < d; ++k) {
      c[static_cast<size_t>(k)] = rest % sizes[static_cast<size_t>(k)];
      rest /= sizes[static_cast<size_t>(k)];
    }
    for (int32_t q = 0; q < n; ++q) {
      int32_t moved = 0;
      bool near = true;
      for (int32_t k = 0, rest = q; k < d; ++k) {
        const int32_t cq = rest % sizes[static_cast<size_t>(k)];
        rest /= sizes[static_cast<size_t>(k)];
        const int32_t step = cq - c[static_cast<size_t>(k)];
        if (step < -1 || step > 1) near = false;
        if (step != 0) ++moved;
      }
      if (near && moved >= 1 && moved <= connectivity) out.push_back(q);
    }
    return out;
  };
  std::vector<int32_t> seen(static_cast<size_t>(n), 0);
  std::vector<std::vector<int32_t>> maxima;
  // Each unseen pixel starts a flood over equal-valued neighbours. `seen` ensures every pixel
  // belongs to exactly one plateau, found from its lowest index. The plateau counts as a maximum
  // only if no neighbour of any of its pixels is higher.
  for (int32_t start = 0; start < n; ++start) {
    if (seen[static_cast<size_t>(start)]) continue;
    std::vector<int32_t> plateau = {start};
    seen[static_cast<size_t>(start)] = 1;
    bool highest = true;
    for (size_t i = 0; i < plateau.size(); ++i)
      for (int32_t q : neighbours(plateau[i])) {
        if (in[static_cast<size_t>(q)] > in[static_cast<size_t>(start)]) highest = false;
        if (in[static_cast<size_t>(q)] == in[static_cast<size_t>(start)] && !seen[static_cast<size_t>(q)]) {
          seen[static_cast<size_t>(q)] = 1;
          plateau.push_back(q);
        }
      }
    if (highest) maxima.push_back(plateau);
  }
  return maxima;
}

// The largest region number, which equals the region count only when numbers run 1..R without
// gaps. `expect_well_formed` checks that gap-free numbering. Images here always have at least one
// pixel.
uint32_t region_count(const std::vector<uint32_t>& id) { return *std::max_element(id.begin(), id.end()); }

// What every result shows: out1 >= in, one peak value per region, out2
// where a pixel equals it, regions numbered 1..R in flooding order of
// their peaks, each region holding at least one pixel at its peak.
template <class T>
void expect_well_formed(const std::vector<T>& in, const Result<T>& r) {
  // Sized regions + 1 so region numbers index directly, with slot 0 unused. A region's peak is
  // taken from its first pixel in index order, and every later pixel must agree.
  const uint32_t regions = region_count(r.id);
  std::vector<T> peak(regions + 1);
  std::vector<int32_t> first(regions + 1, -1);
  for (size_t i = 0; i < in.size(); ++i) {
    ASSERT_GE(r.top[i], in[i]);
    ASSERT_EQ(r.at[i], in[i] == r.top[i] ? 1 : 0);
    const uint32_t id = r.id[i];
    ASSERT_GE(id, 1u);
    if (first[id] < 0) {
      first[id] = static_cast<int32_t>(i);
      peak[id] = r.top[i];
    }
    ASSERT_EQ(r.top[i], peak[id]) << "region " << id << " has two peak values";
  }
  // An empty slot would mean a skipped number. Peaks must not rise with the region number.
  for (uint32_t id = 1; id <= regions; ++id) {
    ASSERT_GE(first[id], 0) << "region " << id << " is empty";
    if (id > 1) {
      ASSERT_GE(peak[id - 1], peak[id]) << "regions out of order";
    }
  }
}

TEST(UpperEnvelope, PropertiesOnRandomImages) {
  std::mt19937 rng(77);
  for (int32_t round = 0; round < 120; ++round) {
    // Starts at 1-D, since `regional_maxima` and the monotonicity checks need neighbours. The
    // pixel cap is lower for the 4-D case to keep the quadratic search short.
    const int32_t d = 1 + static_cast<int32_t>(rng() % tov::kEnvelopeMaxDimensionality);
    const std::vector<int32_t> sizes = random_sizes(rng, d, d == 4 ? 300 : 600);
    const std::vector<int16_t> in = random_values<int16_t>(rng, pixel_count(sizes), round % 2 == 0);
    const int32_t connectivity = 1 + static_cast<int32_t>(rng() % static_cast<uint32_t>(d));
    SCOPED_TRACE(::testing::Message() << d << "-D round " << round << " connectivity " << connectivity);

    // Inf depth: one region, the global maximum everywhere.
    const Result<int16_t> one = envelope(in, sizes, connectivity, kInf, 0);
    const int16_t highest = *std::max_element(in.begin(), in.end());
    ASSERT_EQ(region_count(one.id), 1u);
    ASSERT_TRUE(std::all_of(one.top.begin(), one.top.end(), [&](int16_t v) { return v == highest; }));

    // No merging: exactly one region per regional maximum, each plateau
    // whole in one region and marked as its peak.
    const Result<int16_t> all = envelope(in, sizes, connectivity, 0, 0);
    expect_well_formed(in, all);
    const auto maxima = regional_maxima(in, sizes, connectivity);
    ASSERT_EQ(region_count(all.id), maxima.size());
    // Indexed by region number. Each region may receive exactly one regional maximum, so the count
    // match above means a one-to-one pairing.
    std::vector<int> covered(maxima.size() + 1, 0);
    for (const auto& plateau : maxima) {
      const uint32_t id = all.id[static_cast<size_t>(plateau[0])];
      for (int32_t p : plateau) {
        ASSERT_EQ(all.id[static_cast<size_t>(p)], id);
        ASSERT_EQ(all.at[static_cast<size_t>(p)], 1);
      }
      ASSERT_EQ(covered[id]++, 0) << "two maxima in region " << id;
    }

    // Raising either limit never adds a region.
    uint32_t previous = region_count(all.id);
    for (double depth : {0.0, 1.0, 2.0, 5.0, 100.0, 40000.0}) {
      uint32_t previous_size = std::numeric_limits<uint32_t>::max();
      for (int32_t size : {0, 1, 2, 4, 16, 1000}) {
        const Result<int16_t> r = envelope(in, sizes, connectivity, depth, size);
        expect_well_formed(in, r);
        const uint32_t count = region_count(r.id);
        ASSERT_LE(count, previous_size) << "depth " << depth << " size " << size;
        if (size == 0) {
          ASSERT_LE(count, previous) << "depth " << depth;
          previous = count;
        }
        previous_size = count;
      }
    }
  }
}

// ---------------------------------------------------------------- operation

using fixtures::take_text;

// Adds image helpers to the started-library fixture. A failed creation is reported as a test
// failure, but the test carries on with whatever handle was set.
class Operation : public fixtures::StartedLibrary {
 protected:
  // Wraps a caller array as an image of the given type and sizes. `imaginary` is used only for
  // complex data.
  tov_Image view(int32_t type, std::vector<int32_t> sizes, const void* data, int32_t orientation = 0,
                 const void* imaginary = nullptr) {
    tov_Image im = nullptr;
    EXPECT_EQ(tov_ImageNewView(&im, type, static_cast<int32_t>(sizes.size()), sizes.data(), orientation,
                               data, imaginary, list),
              nullptr);
    return im;
  }
  // An image with no pixel data, the form every output must have before the operation fills it.
  tov_Image blank() {
    tov_Image im = nullptr;
    EXPECT_EQ(tov_ImageNew(&im, list), nullptr);
    return im;
  }
};

TEST_F(Operation, OutputsTakeTheirFormFromTheInput) {
  // With depth 1, the 4 meets the region of 5 at the 2, which is 2 deep, so it stays as region 2.
  // The 2 itself goes to region 1, and the last two pixels join region 2 with top 4.
  const int16_t values[6] = {1, 5, 2, 4, 1, 0};
  tov_Image in = view(tov_DATATYPE_SINT16, {6}, values, 1);
  tov_Image o1 = blank(), o2 = blank(), o3 = blank();
  ASSERT_EQ(tov_UpperEnvelope(in, o1, o2, o3, 1, 1, 0), nullptr);
  // `out1` keeps the input's type, `out2` is a binary image and `out3` holds region numbers as
  // uint32.
  const int32_t expected_types[3] = {tov_DATATYPE_SINT16, tov_DATATYPE_BIN8, tov_DATATYPE_UINT32};
  tov_Image outs[3] = {o1, o2, o3};
  for (int k = 0; k < 3; ++k) {
    int32_t type = 0, d = 0, orientation = 0, pixels = 0;
    EXPECT_EQ(tov_ImageGetDataType(outs[k], &type), nullptr);
    EXPECT_EQ(tov_ImageGetDimensionality(outs[k], &d), nullptr);
    EXPECT_EQ(tov_ImageGetOrientation(outs[k], &orientation), nullptr);
    EXPECT_EQ(tov_ImageGetSize(outs[k], &pixels), nullptr);
    EXPECT_EQ(type, expected_types[k]);
    EXPECT_EQ(d, 1);
    EXPECT_EQ(orientation, 1);  // a row stays a row
    EXPECT_EQ(pixels, 6);
  }
  void* data = nullptr;
  ASSERT_EQ(tov__ImageGetData(o1, &data), nullptr);
  const int16_t top[6] = {5, 5, 5, 4, 4, 4};
  EXPECT_EQ(std::memcmp(data, top, sizeof top), 0);
  ASSERT_EQ(tov__ImageGetData(o3, &data), nullptr);
  const uint32_t id[6] = {1, 1, 1, 2, 2, 2};
  EXPECT_EQ(std::memcmp(data, id, sizeof id), 0);
}

TEST_F(Operation, LeftOutOutputsStayWithoutData) {
  const double values[4] = {1, 2, 3, 4};
  tov_Image in = view(tov_DATATYPE_DFLOAT, {2, 2}, values);
  tov_Image o1 = blank(), o3 = blank();
  ASSERT_EQ(tov_UpperEnvelope(in, o1, nullptr, o3, 2, 0, 0), nullptr);
  // Only o1 is checked for having been given data. The omitted `out2` has no image at all.
  int32_t forged = 0;
  EXPECT_EQ(tov_ImageIsForged(o1, &forged), nullptr);
  EXPECT_EQ(forged, 1);
  // No output at all: checked, nothing to compute.
  EXPECT_EQ(tov_UpperEnvelope(in, nullptr, nullptr, nullptr, 2, 0, 0), nullptr);
  // Even with no outputs the arguments are still checked, so connectivity 3 on a 2-D image is
  // refused.
  EXPECT_EQ(take_text(tov_UpperEnvelope(in, nullptr, nullptr, nullptr, 3, 0, 0)),
            "tov_UpperEnvelope: the connectivity must be from 1 to 2 for a 2-D image, not 3");
}

TEST_F(Operation, Refusals) {
  // The NaN sits at index 3. `plain` reads only the first three values and `scalar` only the
  // first, while `with_nan` reads five and reaches the NaN. `zeros` is long enough for the 8-pixel
  // 5-D view and for the complex view's imaginary part at offset 4.
  const double values[32] = {1, 2, 3, std::nan(""), 5};
  const float fvalues[4] = {0, 1, std::nanf(""), 2};
  const double zeros[32] = {};
  const std::string op = "tov_UpperEnvelope: ";
  tov_Image plain = view(tov_DATATYPE_DFLOAT, {3}, values);
  tov_Image scalar = view(tov_DATATYPE_DFLOAT, {}, values);
  tov_Image four = view(tov_DATATYPE_DFLOAT, {2, 1, 2, 1}, zeros);
  tov_Image five = view(tov_DATATYPE_DFLOAT, {2, 1, 2, 1, 2}, zeros);
  tov_Image complex = view(tov_DATATYPE_DCOMPLEX, {2}, zeros, 0, zeros + 4);
  tov_Image with_nan = view(tov_DATATYPE_DFLOAT, {5}, values);
  tov_Image with_nanf = view(tov_DATATYPE_SFLOAT, {2, 2}, fvalues);
  tov_Image no_data = blank();
  struct Case {
    tov_Image in;
    int32_t connectivity;
    double depth;
    int32_t size;
    std::string text;
  };
  // Each case has a single fault, so its message names exactly that fault. INT32_MIN is spelled
  // −2147483647 − 1 because 2147483648 does not fit an int32 literal.
  const Case cases[] = {
      {nullptr, 1, 0, 0, "the input image is missing"},
      {no_data, 1, 0, 0, "the input image has no pixel data"},
      {complex, 1, 0, 0, "the input image is dcomplex; complex values have no order"},
      {five, 1, 0, 0, "the input image is 5-D; images of 0 to 4 dimensions are supported"},
      {plain, 0, 0, 0, "the connectivity must be from 1 to 1 for a 1-D image, not 0"},
      {plain, 2, 0, 0, "the connectivity must be from 1 to 1 for a 1-D image, not 2"},
      {scalar, 2, 0, 0, "the connectivity must be from 1 to 1 for a 0-D image, not 2"},
      {four, 5, 0, 0, "the connectivity must be from 1 to 4 for a 4-D image, not 5"},
      {plain, -2147483647 - 1, 0, 0, "the connectivity must be from 1 to 1 for a 1-D image, not -2147483648"},
      {plain, 1, -0.5, 0, "the depth limit must be at least 0 (Inf allowed), not -0.5"},
      {plain, 1, -kInf, 0, "the depth limit must be at least 0 (Inf allowed), not -inf"},
      {plain, 1, std::nan(""), 0, "the depth limit must be at least 0 (Inf allowed), not nan"},
      {plain, 1, 0, -1, "the size limit must be at least 0, not -1"},
      {with_nan, 1, 0, 0, "the input image holds NaN (pixel 3, counted from 0), which has no place in the order"},
      {with_nanf, 2, 0, 0, "the input image holds NaN (pixel 2, counted from 0), which has no place in the order"},
  };
  for (const Case& c : cases) {
    tov_Image out = blank();
    EXPECT_EQ(take_text(tov_UpperEnvelope(c.in, out, nullptr, nullptr, c.connectivity, c.depth, c.size)),
              op + c.text);
    // Starts at 1 so that the check only passes if the call really reports the output as unforged.
    int32_t forged = 1;
    EXPECT_EQ(tov_ImageIsForged(out, &forged), nullptr);
    EXPECT_EQ(forged, 0) << "an output was made before a refusal: " << c.text;
  }
  // Outputs: already forged (the input itself included), or one image twice.
  tov_Image a = blank(), b = blank();
  // The same image is given as outputs 1 and 3.
  EXPECT_EQ(take_text(tov_UpperEnvelope(plain, a, b, a, 1, 0, 0)), op + "outputs 1 and 3 are the same image");
  // The input is offered as output 2, and it already has data.
  EXPECT_EQ(take_text(tov_UpperEnvelope(plain, a, plain, nullptr, 1, 0, 0)),
            op + "the output 2 image already has pixel data");
  // This run forges `a`, so the identical call after it must be refused. The order of these two
  // calls matters.
  ASSERT_EQ(tov_UpperEnvelope(plain, a, nullptr, nullptr, 1, 0, 0), nullptr);
  EXPECT_EQ(take_text(tov_UpperEnvelope(plain, a, nullptr, nullptr, 1, 0, 0)),
            op + "the output 1 image already has pixel data");
  // A 0-D image takes connectivity 1; the 4-D one every connectivity to 4.
  EXPECT_EQ(tov_UpperEnvelope(scalar, blank(), nullptr, nullptr, 1, 0, 0), nullptr);
  EXPECT_EQ(tov_UpperEnvelope(four, blank(), nullptr, nullptr, 4, 0, 0), nullptr);
}

TEST(OperationOutsideStartStop, IsRefused) {
  // No started-library fixture here, so the library has not been started. The resources list is
  // made and freed to show that it can still be used.
  tov_Resources* list = nullptr;
  ASSERT_EQ(tov_ResourcesNew(&list, 0), nullptr);
  // All arguments are null, yet the message is about initialisation, so that check comes before
  // any argument check.
  EXPECT_EQ(take_text(tov_UpperEnvelope(nullptr, nullptr, nullptr, nullptr, 1, 0, 0)),
            "tov_UpperEnvelope: the image library is not initialised: call tov__startup(1) first");
  EXPECT_EQ(tov_ResourcesFree(&list), nullptr);
}

}  // namespace
