// Small pieces the kernel tests share: special values, bit-for-bit
// comparison, and column-major test images.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <utility>
#include <vector>

namespace fixtures {

inline const double kInf = std::numeric_limits<double>::infinity();
inline const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Equal bits, with any two NaNs counted as equal.
inline bool same_bits(double a, double b) {
  if (std::isnan(a) && std::isnan(b)) return true;
  return std::memcmp(&a, &b, sizeof a) == 0;
}

struct Image {
  int32_t M, N;
  std::vector<double> v;
  double at(int32_t r, int32_t c) const { return v[static_cast<size_t>(r + c * M)]; }
};

// An M x N image whose value at (r, c) is f(r, c).
template <class F>
Image make_image(int32_t M, int32_t N, F f) {
  Image im{M, N, std::vector<double>(static_cast<size_t>(M) * static_cast<size_t>(N))};
  for (int32_t c = 0; c < N; ++c)
    for (int32_t r = 0; r < M; ++r) im.v[static_cast<size_t>(r + c * M)] = f(r, c);
  return im;
}

// A displacement field with the same column and row displacement at every pixel.
inline std::vector<double> uniform_field(int32_t M, int32_t N, double along_columns,
                                         double along_rows) {
  const size_t plane = static_cast<size_t>(M) * static_cast<size_t>(N);
  std::vector<double> sv(2 * plane, along_columns);
  for (size_t i = plane; i < 2 * plane; ++i) sv[i] = along_rows;
  return sv;
}

// Fields that reach every branch: smooth sub-pixel motion, exact halves and
// integers, borders, far outside, and the occasional non-finite value.
inline std::vector<double> mixed_field(int32_t M, int32_t N, std::mt19937& rng) {
  std::uniform_real_distribution<double> u(0, 1);
  std::vector<double> sv = uniform_field(M, N, 0, 0);
  for (size_t i = 0; i < sv.size(); ++i) {
    const double pick = u(rng);
    const double span = i < sv.size() / 2 ? N : M;
    if (pick < 0.5) sv[i] = 6 * u(rng) - 3;
    else if (pick < 0.7) sv[i] = std::floor(8 * u(rng) - 4) + 0.5;
    else if (pick < 0.8) sv[i] = std::floor(8 * u(rng) - 4);
    else if (pick < 0.9) sv[i] = (2 * u(rng) - 1) * 2 * span;
    else if (pick < 0.93) sv[i] = kNaN;
    else if (pick < 0.96) sv[i] = u(rng) < 0.5 ? kInf : -kInf;
    else sv[i] = 1e-12 * (2 * u(rng) - 1);
  }
  return sv;
}

// A smooth field of a few pixels, as real warps have, so that runs of
// consecutive rows share their base column and step through consecutive base
// rows; with `outliers`, now and then a pixel of the mixed kind breaks a run.
inline std::vector<double> smooth_field(int32_t M, int32_t N, std::mt19937& rng, bool outliers) {
  std::uniform_real_distribution<double> u(0, 1);
  const double a = u(rng), b = u(rng), phase = 6 * u(rng), amplitude = 3 * u(rng);
  std::vector<double> sv = uniform_field(M, N, 0, 0);
  const size_t plane = sv.size() / 2;
  for (int32_t c = 0; c < N; ++c)
    for (int32_t r = 0; r < M; ++r) {
      const size_t i = static_cast<size_t>(r) + static_cast<size_t>(c) * static_cast<size_t>(M);
      sv[i] = amplitude * std::sin(0.05 * (a * r + b * c) + phase) + 0.3;
      sv[i + plane] = amplitude * std::cos(0.04 * (b * r - a * c) + phase) - 0.2;
    }
  if (outliers) {
    const std::vector<double> mixed = mixed_field(M, N, rng);
    for (size_t i = 0; i < sv.size(); ++i)
      if (u(rng) < 0.01) sv[i] = mixed[i];
  }
  return sv;
}

// Runs a warp kernel and its literal version on seeded random images of
// every size in `sizes`, 20 trials each with mixed and smooth fields, and requires the
// same bits (NaNs counted equal). With `special_pixels`, every fifth trial
// also puts an infinity or a NaN into the image.
template <class Warp, class Literal>
void expect_same_warp(const char* name, Warp warp, Literal literal,
                      const std::vector<std::pair<int32_t, int32_t>>& sizes, bool special_pixels) {
  std::mt19937 rng(2024);
  std::uniform_real_distribution<double> u(-1000, 1000);
  for (auto [M, N] : sizes) {
    for (int trial = 0; trial < 20; ++trial) {
      Image in = make_image(M, N, [&](int32_t, int32_t) { return u(rng); });
      if (special_pixels && trial % 5 == 4) in.v[rng() % in.v.size()] = trial % 2 ? kInf : kNaN;
      // Mixed fields mostly; every fourth trial smooth, every other of
      // those with outliers.
      const std::vector<double> sv =
          trial % 4 == 3 ? smooth_field(M, N, rng, trial % 8 == 7) : mixed_field(M, N, rng);
      std::vector<double> expected(in.v.size());
      literal(in.v.data(), sv.data(), M, N, expected.data());
      std::vector<double> got(in.v.size(), -7.0);
      warp(in.v.data(), sv.data(), M, N, got.data());
      for (size_t i = 0; i < expected.size(); ++i)
        ASSERT_TRUE(same_bits(got[i], expected[i]))
            << name << " " << M << "x" << N << " trial " << trial << " element " << i << ": " << got[i]
            << " vs " << expected[i];
    }
  }
}

}  // namespace fixtures
