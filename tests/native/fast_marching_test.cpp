// Fast marching: hand-computed and property cases of both waves in 2-D and
// 3-D, agreement bit for bit with the literal version on seeded random
// inputs, and the checks of the library operations.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "imagelib/tov.h"
#include "tests/native/library_fixtures.h"
#include "imagelib/tov/fast_marching.h"
#include "tests/native/literal/fast_marching_literal.h"

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

// A grid with an open interior (mask 1 inside a zero border), unit speed,
// no seeds; tests change what they need.
struct Scene {
  // 2 or 3, chosen by whether the constructor's third size is zero.
  int dims;
  // Sizes along x, y and z. A 2-D scene stores 1 as its third size, so at(), the loops and the
  // index arithmetic work unchanged.
  int32_t d[3];
  // Pixel count: the product of the three sizes.
  int32_t n;
  // An empty seed_value or start_time is passed to both marches as null, so a test leaves them
  // empty to run without them.
  std::vector<float> speed, seed_value, start_time;
  std::vector<uint8_t> mask, seed, target;
  // Outputs of the last run(), which refills them with -1 first, so a pixel the kernel never wrote
  // still shows -1.
  std::vector<float> time, value, distance;

  // Mask 1 goes to every pixel off the x and y borders, and in 3-D also off the first and last z
  // planes. For example, Scene(4, 4) gets mask 1 only at (1,1), (2,1), (1,2) and (2,2).
  Scene(int32_t d0, int32_t d1, int32_t d2 = 0)
      : dims(d2 == 0 ? 2 : 3), d{d0, d1, d2 == 0 ? 1 : d2}, n(d0 * d1 * (d2 == 0 ? 1 : d2)) {
    const size_t count = static_cast<size_t>(n);
    speed.assign(count, 1.0f);
    mask.assign(count, 0);
    seed.assign(count, 0);
    for (int32_t z = 0; z < d[2]; ++z)
      for (int32_t y = 1; y + 1 < d1; ++y)
        for (int32_t x = 1; x + 1 < d0; ++x)
          if (dims == 2 || (z > 0 && z + 1 < d[2])) mask[static_cast<size_t>(at(x, y, z))] = 1;
  }
  // Column-major with x fastest: (x, y, z) goes to x + d0*(y + d1*z). In a 33 x 29 grid, (12, 15)
  // is 12 + 33*15 = 507.
  int32_t at(int32_t x, int32_t y, int32_t z = 0) const { return x + d[0] * (y + d[1] * z); }

  // Points the kernel's input at the scene's vectors. A target is passed, typed bin8, only when
  // the target vector is non-empty. The three outputs are reset before the call, and the march's
  // report is returned.
  tov::MarchReport run(tov::Wave wave, tov::MarchQueue queue = tov::MarchQueue::automatic) {
    tov::MarchInput in;
    in.dimensionality = dims;
    for (int k = 0; k < 3; ++k) in.sizes[k] = d[k];
    in.speed = speed.data();
    in.mask = mask.data();
    in.seed = seed.data();
    in.seed_value = seed_value.empty() ? nullptr : seed_value.data();
    in.start_time = start_time.empty() ? nullptr : start_time.data();
    if (!target.empty()) {
      in.target = target.data();
      in.target_type = tov_DATATYPE_BIN8;
    }
    time.assign(static_cast<size_t>(n), -1.0f);
    value.assign(static_cast<size_t>(n), -1.0f);
    distance.assign(static_cast<size_t>(n), -1.0f);
    tov::MarchOutput out{time.data(), value.data(), distance.data()};
    return tov::march(wave, in, out, queue);
  }

  // The literal version's time, value and distance, one after the other.
  std::vector<float> literal(bool spherical) const {
    literal::MarchArgs a;
    a.spherical = spherical;
    a.dimensionality = dims;
    for (int k = 0; k < 3; ++k) a.sizes[k] = d[k];
    a.speed = speed.data();
    a.mask = mask.data();
    a.seed = seed.data();
    a.seed_value = seed_value.empty() ? nullptr : seed_value.data();
    a.start_time = start_time.empty() ? nullptr : start_time.data();
    a.target = target.empty() ? nullptr : target.data();
    std::vector<float> r(3 * static_cast<size_t>(n));
    // The three outputs are consecutive n-long blocks of r, in the same order joined() builds, so
    // one byte comparison checks all three.
    literal::march(a, r.data(), r.data() + n, r.data() + 2 * n);
    return r;
  }
  // time, then value, then distance: the layout literal() returns.
  std::vector<float> joined() const {
    std::vector<float> r(time);
    r.insert(r.end(), value.begin(), value.end());
    r.insert(r.end(), distance.begin(), distance.end());
    return r;
  }

  float t(int32_t x, int32_t y, int32_t z = 0) const { return time[static_cast<size_t>(at(x, y, z))]; }
  float v(int32_t x, int32_t y, int32_t z = 0) const { return value[static_cast<size_t>(at(x, y, z))]; }
  float dist(int32_t x, int32_t y, int32_t z = 0) const { return distance[static_cast<size_t>(at(x, y, z))]; }
  void set_seed(int32_t x, int32_t y, int32_t z = 0) { seed[static_cast<size_t>(at(x, y, z))] = 1; }
};

// Pixel data of a forged library image.
template <class T>
T* pixels(tov_Image image) {
  // The library call returns null on success, and any other result is recorded as a test failure;
  // p stays null if nothing was written.
  void* p = nullptr;
  EXPECT_EQ(tov__ImageGetData(image, &p), nullptr);
  return static_cast<T*>(p);
}

// Compares raw bytes rather than values, so NaN matches NaN and -0 differs from +0. Unequal sizes
// fail before memcmp runs.
bool same_bits(const std::vector<float>& a, const std::vector<float>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

const tov::Wave kWaves[] = {tov::Wave::plane, tov::Wave::spherical};

TEST(FastMarching, OneSeedAlongTheAxesIsWholeStepsOverTheSpeed) {
  // Speeds that are powers of two keep every step exact.
  for (tov::Wave wave : kWaves) {
    for (float speed : {1.0f, 2.0f, 0.25f}) {
      Scene s(33, 29);
      std::fill(s.speed.begin(), s.speed.end(), speed);
      s.set_seed(12, 15);
      ASSERT_EQ(s.run(wave).status, tov::MarchStatus::done);
      for (int32_t k = -11; k <= 19; ++k) {
        // k runs from -11 to 19, so x covers 1 to 31, the whole interior of the 33-wide grid.
        // Distance ignores speed; time is k steps of 1/speed.
        EXPECT_EQ(s.t(12 + k, 15), float(std::abs(k)) / speed) << k;
        EXPECT_EQ(s.dist(12 + k, 15), float(std::abs(k)));
      }
      // In y, k from -14 to 12 covers rows 1 to 27, the interior of the 29-high grid.
      for (int32_t k = -14; k <= 12; ++k) EXPECT_EQ(s.t(12, 15 + k), float(std::abs(k)) / speed) << k;
    }
  }
}

TEST(FastMarching, PlaneWaveFirstDiagonalStepsAreTheTextbookValues) {
  Scene s2(9, 9);
  s2.set_seed(4, 4);
  s2.run(tov::Wave::plane);
  // Both axis neighbours of (5,5) are at 1, and (a + b + sqrt(2 - (a-b)^2)) / 2 with a = b = 1
  // gives (2 + sqrt 2) / 2 = 1 + 1/sqrt(2).
  EXPECT_EQ(s2.t(5, 5), float(1.0 + 1.0 / std::sqrt(2.0)));
  EXPECT_EQ(s2.t(3, 5), s2.t(5, 5));
  // (2, 1) from a = 1 + 1/sqrt(2) and b = 2: (a + b + sqrt(2 - (a - b)^2)) / 2.
  const double a = float(1.0 + 1.0 / std::sqrt(2.0)), b = 2.0;
  // (6,5) takes a from (5,5) and b = 2 from (6,4).
  EXPECT_EQ(s2.t(6, 5), float((a + b + std::sqrt(2.0 - (a - b) * (a - b))) / 2.0));

  Scene s3(7, 7, 7);
  s3.set_seed(3, 3, 3);
  s3.run(tov::Wave::plane);
  const double face = float(1.0 + 1.0 / std::sqrt(2.0));
  EXPECT_EQ(s3.t(4, 4, 3), float(face));
  // Three equal axis minima: T = a + h / sqrt(3), here 1 + 1/sqrt(2) + 1/sqrt(3).
  EXPECT_NEAR(s3.t(4, 4, 4), 1.0 + 1.0 / std::sqrt(2.0) + 1.0 / std::sqrt(3.0), 1e-6);
  // (2,4,2) and (4,4,4) are both corner diagonals of the seed, so symmetry makes them equal.
  EXPECT_EQ(s3.t(2, 4, 2), s3.t(4, 4, 4));
}

TEST(FastMarching, OneSeedPropertiesIn2DAnd3D) {
  // Spherical: the Euclidean distance to float rounding; plane: between the
  // Euclidean and the city-block distance; both symmetric about the seed;
  // distance always the straight line to the seed; value the seed's number.
  Scene grids[] = {Scene(41, 41), Scene(21, 21, 21)};
  for (Scene& s : grids) {
    // The seed sits at the centre: 41/2 = 20 in 2-D and 21/2 = 10 in 3-D, so the mirror images
    // below stay inside the grid.
    const int32_t c = s.d[0] / 2;
    const int32_t cz = s.dims == 3 ? c : 0;
    s.set_seed(c, c, cz);
    for (tov::Wave wave : kWaves) {
      ASSERT_EQ(s.run(wave).status, tov::MarchStatus::done);
      // In 2-D the z loop runs once, at z = 0; in 3-D it skips the masked first and last planes.
      for (int32_t z = s.dims == 3 ? 1 : 0; z < (s.dims == 3 ? s.d[2] - 1 : 1); ++z)
        for (int32_t y = 1; y + 1 < s.d[1]; ++y)
          for (int32_t x = 1; x + 1 < s.d[0]; ++x) {
            const int32_t dx = x - c, dy = y - c, dz = z - cz;
            const double e = std::sqrt(double(dx * dx + dy * dy + dz * dz));
            const float t = s.t(x, y, z);
            EXPECT_EQ(s.dist(x, y, z), float(e));
            EXPECT_EQ(s.v(x, y, z), 1.0f);
            if (wave == tov::Wave::spherical) {
              EXPECT_NEAR(t, e, 1e-5 * e) << x << " " << y << " " << z;
            } else {
              // The lower bound has a relative slack of 1e-6 for float rounding of the time.
              EXPECT_GE(t, e * (1 - 1e-6));
              EXPECT_LE(t, std::abs(dx) + std::abs(dy) + std::abs(dz));
            }
            EXPECT_EQ(t, s.t(2 * c - x, y, z));
            EXPECT_EQ(t, s.t(x, 2 * c - y, z));
            if (s.dims == 3) {
              EXPECT_EQ(t, s.t(x, y, 2 * cz - z));
              // Because c equals cz in 3-D, this cyclically permutes the coordinates (x, y, z) to
              // (y, z, x) about the seed.
              EXPECT_EQ(t, s.t(y, z - cz + c, x - c + cz));
            } else {
              // In 2-D, swapping x and y mirrors the grid about its diagonal through the seed.
              EXPECT_EQ(t, s.t(y, x));
            }
          }
    }
  }
}

TEST(FastMarching, TwoSeedsSplitTheGridAlongTheirBisector) {
  for (tov::Wave wave : kWaves) {
    Scene s(33, 33);
    s.set_seed(16, 10);  // numbered 1: first in column-major order
    s.set_seed(9, 22);   // numbered 2
    ASSERT_EQ(s.run(wave).status, tov::MarchStatus::done);
    for (int32_t y = 1; y < 32; ++y)
      for (int32_t x = 1; x < 32; ++x) {
        const double e1 = std::hypot(x - 16, y - 10), e2 = std::hypot(x - 9, y - 22);
        const float v = s.v(x, y);
        // The distance is measured to whichever seed the value says the pixel came from, even near
        // the bisector where the two seeds may swap.
        const double e = v == 1.0f ? e1 : e2;
        EXPECT_EQ(s.dist(x, y), float(e));
        // Clear of the bisector each pixel belongs to its nearer seed; the
        // plane wave's first-order times run up to 8% long on diagonals.
        const double margin = wave == tov::Wave::plane ? 1.0 + 0.1 * std::min(e1, e2) : 2.0;
        if (std::abs(e1 - e2) > margin) {
          EXPECT_EQ(v, e1 < e2 ? 1.0f : 2.0f) << x << " " << y;
        }
        if (wave == tov::Wave::spherical && std::abs(e1 - e2) > margin) {
          // The tolerance is relative to the distance to the seed that owns the pixel.
          EXPECT_NEAR(s.t(x, y), std::min(e1, e2), 1e-5 * e);
        }
      }
  }
}

TEST(FastMarching, TheFrontGoesAroundAnObstacle) {
  // A wall across column 16 from row 1 to row 25 leaves a gap at rows 26-31.
  for (tov::Wave wave : kWaves) {
    Scene s(33, 33);
    for (int32_t x = 1; x <= 25; ++x) s.mask[static_cast<size_t>(s.at(x, 16))] = 0;
    s.set_seed(5, 14);
    ASSERT_EQ(s.run(wave).status, tov::MarchStatus::done);
    // (5,16) is in the wall: mask 0 gives infinite time and NaN value and distance.
    EXPECT_EQ(s.t(5, 16), kInf);
    EXPECT_TRUE(std::isnan(s.v(5, 16)) && std::isnan(s.dist(5, 16)));
    // Just behind the wall: 4 pixels in a straight line, but the way round
    // the wall's end is at least 2 * hypot(21, 2) long. The spherical wave
    // charges only for moving away from its source, so it pays for the way
    // to the wall's end and not for the way back.
    EXPECT_EQ(s.dist(5, 18), 4.0f);
    if (wave == tov::Wave::plane) {
      EXPECT_GT(s.t(5, 18), 2 * std::hypot(21.0, 2.0));
      // The upper bound is looser than the city-block way round the wall's end: 21 + 4 + 21 = 46.
      EXPECT_LT(s.t(5, 18), 2 * (21 + 4) + 2);
    } else {
      EXPECT_GT(s.t(5, 18), std::hypot(21.0, 2.0));
      EXPECT_LT(s.t(5, 18), 21 + 4);
    }
    EXPECT_EQ(s.v(5, 18), 1.0f);
  }
}

TEST(FastMarching, ASpeedStepChangesTheStepBeyondIt) {
  // Columns 1-15 at speed 1, 16-31 at speed 4: along the seed's row each
  // step costs 1 / the speed of the pixel stepped into.
  for (tov::Wave wave : kWaves) {
    Scene s(33, 33);
    for (int32_t y = 16; y < 33; ++y)
      for (int32_t x = 0; x < 33; ++x) s.speed[static_cast<size_t>(s.at(x, y))] = 4.0f;
    s.set_seed(16, 5);
    ASSERT_EQ(s.run(wave).status, tov::MarchStatus::done);
    // Rows 5 to 15 all run at speed 1, so each step adds 1 and (16,15) is at 10.
    for (int32_t y = 5; y <= 15; ++y) EXPECT_EQ(s.t(16, y), float(y - 5));
    // (16,16) costs 10 + 0.25 = 10.25, because the pixel stepped into runs at 4. (16,31) gives 10
    // + 16*0.25 = 14.
    for (int32_t y = 16; y <= 31; ++y) EXPECT_EQ(s.t(16, y), 10.0f + 0.25f * float(y - 15)) << y;
  }
}

TEST(FastMarching, UnreachablePixelsAreInfAndNaN) {
  for (tov::Wave wave : kWaves) {
    Scene s(20, 20);
    // An enclosed box (rows and columns 10-14 inside a ring of mask 0), a
    // pixel of each unusable speed, a mask byte of 2, and a seed outside
    // the mask, which is ignored.
    for (int32_t k = 9; k <= 15; ++k)
      for (int32_t j : {9, 15}) {
        s.mask[static_cast<size_t>(s.at(k, j))] = 0;
        s.mask[static_cast<size_t>(s.at(j, k))] = 0;
      }
    const float bad[] = {0.0f, -1.0f, kInf, std::numeric_limits<float>::quiet_NaN()};
    // Pixels (2,4) to (5,4) get speeds 0, -1, +inf and NaN, none of which lets the front enter.
    for (int32_t k = 0; k < 4; ++k) s.speed[static_cast<size_t>(s.at(2 + k, 4))] = bad[k];
    s.mask[static_cast<size_t>(s.at(7, 4))] = 2;
    // (0,0) is a border pixel outside the mask, so only the seed at (3,2) counts.
    s.set_seed(0, 0);
    s.set_seed(3, 2);
    const tov::MarchReport r = s.run(wave);
    EXPECT_EQ(r.seeds, 1);
    // (12,12) and (10,14) lie inside the closed box, (9,9) is a corner of its ring, and (7,4)
    // carries the mask byte 2.
    const int32_t unreached[][2] = {{12, 12}, {10, 14}, {2, 4}, {3, 4}, {4, 4}, {5, 4}, {7, 4}, {0, 0}, {9, 9}};
    for (const auto& p : unreached) {
      EXPECT_EQ(s.t(p[0], p[1]), kInf) << p[0] << " " << p[1];
      EXPECT_TRUE(std::isnan(s.v(p[0], p[1])) && std::isnan(s.dist(p[0], p[1])));
    }
    EXPECT_EQ(s.t(3, 2), 0.0f);
    // (6,4) lies next to the unusable pixels but is still reached around them.
    EXPECT_LT(s.t(6, 4), kInf);
  }
}

TEST(FastMarching, NoSeedInsideTheMaskReachesNothing) {
  Scene s(10, 10);
  // Every output must be infinite time and NaN value, for both waves.
  s.set_seed(0, 5);  // on the border: outside the mask
  for (tov::Wave wave : kWaves) {
    s.run(wave);
    for (int32_t i = 0; i < s.n; ++i) {
      EXPECT_EQ(s.time[static_cast<size_t>(i)], kInf);
      EXPECT_TRUE(std::isnan(s.value[static_cast<size_t>(i)]));
    }
  }
}

TEST(FastMarching, ASeedStartsWhateverItsSpeed) {
  Scene s(10, 10);
  s.set_seed(5, 5);
  s.speed[static_cast<size_t>(s.at(5, 5))] = 0.0f;
  s.run(tov::Wave::plane);
  EXPECT_EQ(s.t(5, 5), 0.0f);
  // The seed's own speed of 0 does not stop it; (5,7) is two steps of speed 1 away.
  EXPECT_EQ(s.t(5, 7), 2.0f);
}

TEST(FastMarching, SeedValuesAndStartTimes) {
  // Seed A at column 10 starts at 0 and carries 7.5; seed B at column 13
  // starts at 5 and carries -3. B keeps its own time although A's front
  // would be there at 3; the front from A goes round B, so the pixel past B
  // takes A's earlier time rather than 5 + 1.
  for (tov::Wave wave : kWaves) {
    Scene s(33, 33);
    s.seed_value.assign(static_cast<size_t>(s.n), 100.0f);  // only seeds are read
    s.start_time.assign(static_cast<size_t>(s.n), kInf);
    for (auto [y, val, t0] : {std::tuple{10, 7.5f, 0.0f}, std::tuple{13, -3.0f, 5.0f}}) {
      s.set_seed(16, y);
      s.seed_value[static_cast<size_t>(s.at(16, y))] = val;
      s.start_time[static_cast<size_t>(s.at(16, y))] = t0;
    }
    ASSERT_EQ(s.run(wave).status, tov::MarchStatus::done);
    // (16,12) is two unit steps from A, which starts at 0.
    EXPECT_EQ(s.t(16, 12), 2.0f);
    EXPECT_EQ(s.v(16, 12), 7.5f);
    // B keeps its own start time of 5 even though A's front would arrive at 3, and B's distance to
    // itself is 0.
    EXPECT_EQ(s.t(16, 13), 5.0f);
    EXPECT_EQ(s.v(16, 13), -3.0f);
    EXPECT_EQ(s.dist(16, 13), 0.0f);
    EXPECT_LT(s.t(16, 14), 6.0f);
    EXPECT_EQ(s.v(16, 14), 7.5f);
    EXPECT_GT(s.t(16, 14), 4.0f);
    // Far on B's side at a late start: everything there came from A.
    EXPECT_EQ(s.v(16, 30), 7.5f);
  }
}

TEST(FastMarching, NegativeStartTimesAndMinusZero) {
  Scene s(12, 12);
  s.start_time.assign(static_cast<size_t>(s.n), 0.0f);
  s.set_seed(3, 3);
  // A start time of -0 must come out as +0 time.
  s.start_time[static_cast<size_t>(s.at(3, 3))] = -0.0f;
  s.set_seed(8, 8);
  s.start_time[static_cast<size_t>(s.at(8, 8))] = -2.5f;
  s.run(tov::Wave::plane);
  EXPECT_FALSE(std::signbit(s.t(3, 3)));
  EXPECT_EQ(s.t(8, 8), -2.5f);
  // Two unit steps from a start of -2.5 give -0.5, so negative times propagate.
  EXPECT_EQ(s.t(8, 10), -0.5f);
}

TEST(FastMarching, TargetsStopTheMarchOnceAllAreAccepted) {
  for (tov::Wave wave : kWaves) {
    Scene full(30, 30);
    full.set_seed(5, 5);
    full.run(wave);
    // A copy keeps the grid and seed of the full run and adds the targets. Any nonzero target
    // byte, such as 3, marks a target.
    Scene s = full;
    s.target.assign(static_cast<size_t>(s.n), 0);
    s.target[static_cast<size_t>(s.at(9, 5))] = 1;
    s.target[static_cast<size_t>(s.at(5, 12))] = 3;
    s.target[static_cast<size_t>(s.at(0, 20))] = 1;  // outside the mask: not a target
    s.run(wave);
    // (5,12) is 7 steps from the seed and (9,5) only 4, so the march may stop once (5,12) is
    // accepted.
    const float last = full.t(5, 12);
    EXPECT_EQ(s.t(5, 12), last);
    int32_t reached = 0;
    for (size_t i = 0; i < static_cast<size_t>(s.n); ++i) {
      if (s.time[i] < kInf) {
        ++reached;
        EXPECT_EQ(s.time[i], full.time[i]);
        EXPECT_EQ(s.value[i], full.value[i]);
        // Nothing accepted after the last target, and every accepted pixel carries the full run's
        // exact time and value.
        EXPECT_LE(s.time[i], last);
      } else {
        EXPECT_TRUE(std::isnan(s.value[i]) && std::isnan(s.distance[i]));
        if (full.time[i] < kInf) {
          // A pixel the cut march left unreached was no earlier than the last target in the full
          // run.
          EXPECT_GE(full.time[i], last);
        }
      }
    }
    // The interior holds 28 * 28 = 784 pixels, so reached must lie between 50 and 392.
    EXPECT_GT(reached, 50);
    EXPECT_LT(reached, 28 * 28 / 2);

    // A target the front can never reach lets it run to the end.
    Scene never = full;
    never.target.assign(static_cast<size_t>(s.n), 0);
    never.target[static_cast<size_t>(never.at(9, 5))] = 1;
    never.target[static_cast<size_t>(never.at(20, 20))] = 1;
    never.speed[static_cast<size_t>(never.at(20, 20))] = 0.0f;
    never.run(wave);
    full.speed = never.speed;
    full.run(wave);
    EXPECT_TRUE(same_bits(never.joined(), full.joined()));
  }
}

// Random scenes: masks with holes and some 2s, speeds over three decades
// with some unusable, about one seed in 60, optional seed values, start
// times and targets.
Scene random_scene(std::mt19937& rng, int dims, int32_t largest) {
  // Each size is drawn uniformly from 4 to largest; a 2-D scene draws only two.
  std::uniform_int_distribution<int32_t> size(4, largest);
  Scene s(size(rng), size(rng), dims == 3 ? size(rng) : 0);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  // About 30% of scenes keep unit speed everywhere.
  const bool constant = unit(rng) < 0.3f;
  for (size_t i = 0; i < static_cast<size_t>(s.n); ++i) {
    const float u = unit(rng);
    // About 14% of interior pixels become 0 and 1% become 2. Border pixels stay 0, so random seeds
    // there are ignored.
    if (s.mask[i] == 1 && u < 0.15f) s.mask[i] = u < 0.01f ? 2 : 0;
    // Speeds range from 10^-1.5 ≈ 0.032 to 10^1.5 ≈ 31.6.
    s.speed[i] = constant ? 1.0f : std::pow(10.0f, 3.0f * unit(rng) - 1.5f);
    // About 2% of pixels get an unusable speed, half 0 and half -1.
    if (unit(rng) < 0.02f) s.speed[i] = unit(rng) < 0.5f ? 0.0f : -1.0f;
    s.seed[i] = unit(rng) < 1.0f / 60 ? 1 : 0;
  }
  if (unit(rng) < 0.5f) {
    s.seed_value.resize(static_cast<size_t>(s.n));
    s.start_time.resize(static_cast<size_t>(s.n));
    for (size_t i = 0; i < static_cast<size_t>(s.n); ++i) {
      s.seed_value[i] = unit(rng);
      // Half the start times are 0, and the rest are uniform in [-2, 8).
      s.start_time[i] = unit(rng) < 0.5f ? 0.0f : 10.0f * unit(rng) - 2.0f;
    }
  }
  if (unit(rng) < 0.3f) {
    s.target.resize(static_cast<size_t>(s.n));
    // About 0.2% of pixels become targets, in about 30% of the scenes.
    for (uint8_t& t : s.target) t = unit(rng) < 0.002f ? 1 : 0;
  }
  return s;
}

TEST(FastMarching, SameBitsAsTheLiteralVersionOnRandomScenes) {
  // A fixed seed makes every failing trial reproducible by its number.
  std::mt19937 rng(11);
  for (int dims : {2, 3}) {
    for (int trial = 0; trial < 160; ++trial) {
      // A few large scenes give the queue deep buckets and long ties.
      const int32_t largest = trial < 150 ? (dims == 2 ? 48 : 16) : (dims == 2 ? 320 : 48);
      Scene s = random_scene(rng, dims, largest);
      for (tov::Wave wave : kWaves) {
        // One reference result serves both queue kinds, so each queue must match the literal march
        // and therefore each other.
        const std::vector<float> expected = s.literal(wave == tov::Wave::spherical);
        for (tov::MarchQueue queue : {tov::MarchQueue::automatic, tov::MarchQueue::binary_heap}) {
          ASSERT_EQ(s.run(wave, queue).status, tov::MarchStatus::done);
          ASSERT_TRUE(same_bits(s.joined(), expected))
              << dims << "-D trial " << trial << " wave " << int(wave) << " queue " << int(queue);
        }
      }
    }
  }
}

TEST(FastMarching, RefusalsOfTheKernel) {
  Scene s(8, 9);
  // x = 7 is the last column of the 8-wide grid, so mask 2 there violates the zero-border rule.
  s.mask[static_cast<size_t>(s.at(7, 3))] = 2;
  EXPECT_EQ(s.run(tov::Wave::plane).status, tov::MarchStatus::mask_border);
  EXPECT_EQ(s.time[0], -1.0f);  // nothing written
  s.mask[static_cast<size_t>(s.at(7, 3))] = 0;
  s.set_seed(4, 4);
  s.start_time.assign(static_cast<size_t>(s.n), 0.0f);
  // The refusal reports the seed's pixel, 4 + 8*4 = 36.
  s.start_time[static_cast<size_t>(s.at(4, 4))] = std::numeric_limits<float>::quiet_NaN();
  s.start_time[static_cast<size_t>(s.at(0, 4))] = kInf;  // outside the mask: ignored
  const tov::MarchReport r = s.run(tov::Wave::spherical);
  EXPECT_EQ(r.status, tov::MarchStatus::start_time);
  EXPECT_EQ(r.pixel, s.at(4, 4));
}

// --- The library operations --------------------------------------------

using fixtures::take_text;

// Slots: 0 speed, 1 mask, 2 seed, 3 target, 4 seed value, 5 start time, 6 to 8 outputs 1 to 3,
// going by the refusal messages below.
class Operations : public fixtures::StartedLibrary {
 protected:
  void SetUp() override {
    StartedLibrary::SetUp();
    // Every slot is first forged as a 6 x 7 sfloat image. The mask and seed are then replaced by
    // bin8 images, and the optional target, seed value and start time are cleared to null.
    for (tov_Image& im : images) im = forged(tov_DATATYPE_SFLOAT, {6, 7});
    images[1] = forged(tov_DATATYPE_BIN8, {6, 7});
    images[2] = forged(tov_DATATYPE_BIN8, {6, 7});
    images[3] = images[4] = images[5] = nullptr;
    auto* mask = pixels<uint8_t>(images[1]);
    // Mask 1 for x 1 to 4 and y 1 to 5: the interior of the 6 x 7 image.
    for (int32_t y = 1; y < 6; ++y)
      for (int32_t x = 1; x < 5; ++x) mask[x + 6 * y] = 1;
    // One seed at (2,3), pixel 20.
    pixels<uint8_t>(images[2])[2 + 6 * 3] = 1;
    auto* speed = pixels<float>(images[0]);
    for (int32_t i = 0; i < 42; ++i) speed[i] = 1.0f;
  }
  // The order is new, sizes, data type, then forge, which allocates the pixel data.
  tov_Image forged(int32_t type, std::vector<int32_t> sizes) {
    tov_Image im = nullptr;
    EXPECT_EQ(tov_ImageNew(&im, list), nullptr);
    EXPECT_EQ(tov_ImageSetSizes(im, static_cast<int32_t>(sizes.size()), sizes.data()), nullptr);
    EXPECT_EQ(tov_ImageSetDataType(im, type), nullptr);
    EXPECT_EQ(tov_ImageForge(im), nullptr);
    return im;
  }
  // Both operations take the nine slots in the same order. An empty string means success.
  std::string call(bool plane = true) {
    tov_Image* i = images;
    return take_text(plane ? tov_FastMarching_PlaneWave(i[0], i[1], i[2], i[3], i[4], i[5], i[6], i[7], i[8])
                           : tov_FastMarching_SphericalWave(i[0], i[1], i[2], i[3], i[4], i[5], i[6], i[7],
                                                            i[8]));
  }
  // Output k sits in slot 6 + k, with row length 6.
  float out(int k, int32_t x, int32_t y) { return pixels<float>(images[6 + k])[x + 6 * y]; }
  tov_Image images[9] = {};
};

TEST_F(Operations, MarchesAndWritesTheThreeOutputs) {
  EXPECT_EQ(call(), "");
  EXPECT_EQ(out(0, 2, 3), 0.0f);
  // (2,5) is two steps below the seed; the border pixel (0,0) stays infinite.
  EXPECT_EQ(out(0, 2, 5), 2.0f);
  EXPECT_EQ(out(0, 0, 0), kInf);
  EXPECT_EQ(out(1, 4, 5), 1.0f);
  // The only seed is numbered 1, and (4,5) lies sqrt(2^2 + 2^2) = sqrt(8) from (2,3).
  EXPECT_EQ(out(2, 4, 5), float(std::sqrt(8.0)));
  EXPECT_EQ(call(false), "");
  EXPECT_NEAR(out(0, 4, 5), std::sqrt(8.0), 1e-6);
}

TEST_F(Operations, SeedValuesWithoutStartTimesAndAnyRealTarget) {
  images[4] = forged(tov_DATATYPE_SFLOAT, {6, 7});
  pixels<float>(images[4])[2 + 6 * 3] = 42.0f;
  images[3] = forged(tov_DATATYPE_SINT16, {6, 7});
  // An int16 target of -7 is accepted: any nonzero value of a real type counts.
  pixels<int16_t>(images[3])[2 + 6 * 4] = -7;
  EXPECT_EQ(call(), "");
  EXPECT_EQ(out(1, 2, 4), 42.0f);
  // The target (2,4) is one step from the seed, so (2,5), two steps away, is never accepted.
  EXPECT_EQ(out(0, 2, 5), kInf);  // stopped once the target was accepted
}

TEST_F(Operations, RefusedImages) {
  const std::string op = "tov_FastMarching_PlaneWave: ";
  struct Case {
    int slot;
    int32_t type;
    std::vector<int32_t> sizes;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {0, tov_DATATYPE_DFLOAT, {6, 7}, "the speed image is of type dfloat; it must be sfloat"},
      {1, tov_DATATYPE_UINT8, {6, 7}, "the mask image is of type uint8; it must be bin8"},
      {2, tov_DATATYPE_SFLOAT, {6, 7}, "the seed image is of type sfloat; it must be bin8"},
      {4, tov_DATATYPE_DFLOAT, {6, 7}, "the seed value image is of type dfloat; it must be sfloat"},
      {5, tov_DATATYPE_SFLOAT, {7, 6}, "the start time image is 7x6 but the speed image is 6x7"},
      {8, tov_DATATYPE_BIN8, {6, 7}, "the output 3 image is of type bin8; it must be sfloat"},
      {1, tov_DATATYPE_BIN8, {6, 7, 1}, "the mask image is 6x7x1 but the speed image is 6x7"},
      {3, tov_DATATYPE_SCOMPLEX, {6, 7}, "the target image is of type scomplex; it must be real"},
      {3, tov_DATATYPE_UINT8, {6, 8}, "the target image is 6x8 but the speed image is 6x7"},
      {0, tov_DATATYPE_SFLOAT, {42}, "the front marches on 2-D and 3-D images, not on a 1-D speed image"},
      {0, tov_DATATYPE_SFLOAT, {6, 7, 1, 1}, "the front marches on 2-D and 3-D images, not on a 4-D speed image"},
  };
  // Each case swaps one slot, checks the message, and restores the slot, so the cases do not
  // affect one another.
  for (const Case& c : cases) {
    tov_Image saved = images[c.slot];
    images[c.slot] = forged(c.type, c.sizes);
    EXPECT_EQ(call(), op + c.reason);
    images[c.slot] = saved;
  }
  // An image with no forged pixel data in the output 2 slot.
  tov_Image unforged = nullptr;
  ASSERT_EQ(tov_ImageNew(&unforged, list), nullptr);
  std::swap(images[7], unforged);
  EXPECT_EQ(call(), op + "the output 2 image has no pixel data");
  std::swap(images[7], unforged);
  images[1] = nullptr;
  // The message names whichever operation was called.
  EXPECT_EQ(call(false), "tov_FastMarching_SphericalWave: the mask image is missing");
}

TEST_F(Operations, OutputsMustBeWritableAndApart) {
  const std::string op = "tov_FastMarching_PlaneWave: ";
  float speed[42] = {};
  const int32_t sizes[2] = {6, 7};
  tov_Image view = nullptr;
  // A view over the host's speed array, placed in the output 1 slot.
  ASSERT_EQ(tov_ImageNewView(&view, tov_DATATYPE_SFLOAT, 2, sizes, 0, speed, nullptr, list), nullptr);
  std::swap(images[6], view);
  EXPECT_EQ(call(), op + "the output 1 image is a read-only view of host data");
  std::swap(images[6], view);
  // Outputs may share pixels neither with each other nor with an input.
  images[8] = images[7];
  EXPECT_EQ(call(), op + "output 2 shares its pixels with the output 3 image");
  images[8] = images[0];
  EXPECT_EQ(call(), op + "output 3 shares its pixels with the speed image");
}

TEST_F(Operations, MaskBorderStartTimesAndSeedCount) {
  const std::string op = "tov_FastMarching_PlaneWave: ";
  pixels<uint8_t>(images[1])[5 + 6 * 2] = 1;
  // Pixel 17 is 5 + 6*2, in the right border column.
  EXPECT_EQ(call(), op + "the mask must be zero on the border of the image; pixel 17 (counted from 0) is not");
  pixels<uint8_t>(images[1])[5 + 6 * 2] = 0;
  images[5] = forged(tov_DATATYPE_SFLOAT, {6, 7});
  pixels<float>(images[5])[2 + 6 * 3] = -kInf;
  // Pixel 20 is the seed at (2,3); -inf counts as not finite.
  EXPECT_EQ(call(), op + "the start time of the seed at pixel 20 (counted from 0) is not finite");
}

// 4097^2 = 16,785,409 interior seeds exceed 2^24 = 16,777,216, the largest count whose numbers are
// all exact in sfloat.
TEST_F(Operations, MoreSeedsThanSfloatNumbersNeedSeedValues) {
  // 4099 x 4099 with every interior pixel a seed: 4097^2 > 2^24.
  const int32_t d = 4099;
  images[0] = forged(tov_DATATYPE_SFLOAT, {d, d});
  images[1] = forged(tov_DATATYPE_BIN8, {d, d});
  images[2] = forged(tov_DATATYPE_BIN8, {d, d});
  for (int k = 6; k < 9; ++k) images[k] = forged(tov_DATATYPE_SFLOAT, {d, d});
  auto* mask = pixels<uint8_t>(images[1]);
  // Row y starts at y*d; its interior is the d - 2 bytes after the first one.
  for (int32_t y = 1; y < d - 1; ++y) std::memset(mask + int64_t{y} * d + 1, 1, d - 2);
  std::memcpy(pixels<uint8_t>(images[2]), mask, size_t{d} * d);
  EXPECT_EQ(call(false),
            "tov_FastMarching_SphericalWave: more than 2^24 seeds inside the mask, too many to number exactly in "
            "sfloat; give each seed its value in seedprop");
}

// A plain TEST without the StartedLibrary fixture: the call must report that the library is not
// initialised, even with every argument null.
TEST(OperationsOutsideStartAndStop, AreRefused) {
  EXPECT_EQ(take_text(tov_FastMarching_PlaneWave(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                 nullptr, nullptr)),
            "tov_FastMarching_PlaneWave: the image library is not initialised: call tov__startup(1) first");
}

}  // namespace
