// The image-array look-up written pixel by pixel as documented, for
// comparison with the library's kernel: read the position and all K samples
// of the pixel as doubles, find the interval by walking the positions, and
// evaluate the method on the samples in the documented order of operations.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "imagelib/tov.h"

namespace literal {

// Widens element i of a plane to double, by the element type the datatype code names. A 64-bit
// integer above 2^53 rounds to the nearest double, and a type code not listed reads as 0.0 instead
// of failing.
inline double read_sample(const void* data, int32_t type, int32_t i) {
  switch (type) {
    case tov_DATATYPE_UINT8:
    case tov_DATATYPE_BIN8: return static_cast<const uint8_t*>(data)[i];
    case tov_DATATYPE_UINT16: return static_cast<const uint16_t*>(data)[i];
    case tov_DATATYPE_UINT32: return static_cast<const uint32_t*>(data)[i];
    case tov_DATATYPE_UINT64: return static_cast<double>(static_cast<const uint64_t*>(data)[i]);
    case tov_DATATYPE_SINT8: return static_cast<const int8_t*>(data)[i];
    case tov_DATATYPE_SINT16: return static_cast<const int16_t*>(data)[i];
    case tov_DATATYPE_SINT32: return static_cast<const int32_t*>(data)[i];
    case tov_DATATYPE_SINT64: return static_cast<double>(static_cast<const int64_t*>(data)[i]);
    case tov_DATATYPE_SFLOAT: return static_cast<const float*>(data)[i];
    case tov_DATATYPE_DFLOAT: return static_cast<const double*>(data)[i];
    default: return 0.0;
  }
}

// True only when both values are strictly positive or both strictly negative, so a zero on either
// side gives false and the slope functions below return 0 at a flat step.
inline bool same_sign(double a, double b) { return (a > 0.0 && b > 0.0) || (a < 0.0 && b < 0.0); }

// Harmonic mean of the two neighbouring differences, in the order a*(b/mean); it is 0 when their
// signs differ or either is zero. Example: a=1, b=3 gives a mean of 2, then 3/2=1.5, and the slope
// is 1.5.
inline double pchip_inner_slope(double a, double b) {
  if (!same_sign(a, b)) return 0.0;
  return a * (b / (0.5 * a + 0.5 * b));
}

// Three-point end slope 1.5*near - 0.5*far. It becomes 0 if its sign differs from near, and is
// held to 3*near when near and far have opposite signs. Example: near=1, far=-4 gives s=3.5, and
// |3.5| > 3, so the result is 3.
inline double pchip_end_slope(double near, double far) {
  const double s = 1.5 * near - 0.5 * far;
  if (!same_sign(s, near)) return 0.0;
  if (same_sign(near, -far) && std::fabs(s) > std::fabs(3.0 * near)) return 3.0 * near;
  return s;
}

// f(-1) or f(K) for the 4-cubic method.
inline double outside_sample(const std::vector<double>& f, bool low, int32_t boundary) {
  // A zero boundary gives 0 and a circular one wraps to the opposite end; any other boundary code
  // repeats the nearest end sample.
  const int32_t K = static_cast<int32_t>(f.size());
  if (boundary == tov_BOUNDARY_ZERO) return 0.0;
  if (boundary == tov_BOUNDARY_CIRCULAR) return low ? f[static_cast<std::size_t>(K - 1)] : f[0];
  return low ? f[0] : f[static_cast<std::size_t>(K - 1)];
}

// Second derivatives of the not-a-knot spline through f on unit spacing,
// solved for M[2..K-3] by elimination of the [1 4 1] system that remains.
inline std::vector<double> spline_moments(const std::vector<double>& f) {
  const int32_t K = static_cast<int32_t>(f.size());
  std::vector<double> M(f.size(), 0.0);
  auto D = [&](int32_t j) { return (f[std::size_t(j - 1)] - 2.0 * f[std::size_t(j)]) + f[std::size_t(j + 1)]; };
  // With two samples every moment is zero, so the spline is the straight line. With three, all
  // moments equal D(1), so it is the single parabola through the three samples.
  if (K == 2) return M;
  if (K == 3) {
    M[0] = M[1] = M[2] = D(1);
    return M;
  }
  // The moments next to each end are the plain second differences there, and they enter the inner
  // system as known terms.
  M[1] = D(1);
  M[std::size_t(K - 2)] = D(K - 2);
  std::vector<double> w(f.size(), 0.0), r(f.size(), 0.0);
  // Pivots of forward elimination on the [1 4 1] rows: 4, then 4 - 1/4 = 3.75, and so on. Each
  // w[j] stores the reciprocal of the pivot used at row j.
  double pivot = 4.0;
  for (int32_t j = 2; j <= K - 3; ++j) {
    w[std::size_t(j)] = 1.0 / pivot;
    pivot = 4.0 - 1.0 / pivot;
  }
  // The forward sweep builds the eliminated right-hand sides. The known M[1] is taken out of the
  // first inner row and M[K-2] out of the last; the rows between subtract the previous row scaled
  // by its multiplier.
  for (int32_t j = 2; j <= K - 3; ++j) {
    double v = 6.0 * D(j);
    if (j == 2)
      v -= M[1];
    else
      v -= r[std::size_t(j - 1)] * w[std::size_t(j - 1)];
    if (j == K - 3) v -= M[std::size_t(K - 2)];
    r[std::size_t(j)] = v;
  }
  // Back substitution from the last inner row toward row 2. At the last row nothing lies to the
  // right, because M[K-2] was already moved into r.
  for (int32_t j = K - 3; j >= 2; --j) {
    const double next = j == K - 3 ? 0.0 : M[std::size_t(j + 1)];
    M[std::size_t(j)] = (r[std::size_t(j)] - next) * w[std::size_t(j)];
  }
  // The end moments are extrapolated linearly from the two nearest, so M[0] - 2M[1] + M[2] = 0.
  // The third derivative is then the same in the first two intervals, and likewise at the far end.
  M[0] = 2.0 * M[1] - M[2];
  M[std::size_t(K - 1)] = 2.0 * M[std::size_t(K - 2)] - M[std::size_t(K - 3)];
  return M;
}

inline double look_up_pixel(double x, const std::vector<double>& f, const double* positions, int32_t method,
                            int32_t boundary) {
  const int32_t K = static_cast<int32_t>(f.size());
  auto pos = [&](int32_t j) { return positions != nullptr ? positions[j] : static_cast<double>(j); };
  if (std::isnan(x)) return std::numeric_limits<double>::quiet_NaN();
  // NaN passes through, and positions at or beyond either end take the end sample unchanged.
  if (x <= pos(0)) return f[0];
  if (x >= pos(K - 1)) return f[std::size_t(K - 1)];
  // Linear walk to the k with pos(k) <= x < pos(k+1). It ends before K-1 only when positions rise,
  // given the clamps above. Example: positions {0,2,6} and x=3 give k=1 and t=0.25.
  int32_t k = 0;
  while (!(pos(k) <= x && x < pos(k + 1))) ++k;
  const double t = (x - pos(k)) / (pos(k + 1) - pos(k));
  auto F = [&](int32_t j) { return f[std::size_t(j)]; };
  // A position exactly on a knot returns its sample, so no method adds rounding there.
  if (t == 0.0) return F(k);
  switch (method) {
    case 5: return F(k);
    // Four-point cubic in Catmull-Rom form. Neighbours beyond either end come from outside_sample,
    // and equal samples c give back c.
    case 2: {
      const double fm1 = k == 0 ? outside_sample(f, true, boundary) : F(k - 1);
      const double f0 = F(k), f1 = F(k + 1);
      const double f2 = k + 2 == K ? outside_sample(f, false, boundary) : F(k + 2);
      return f0 + 0.5 * t *
                      ((f1 - fm1) +
                       t * ((2.0 * fm1 - 5.0 * f0 + 4.0 * f1 - f2) + t * (3.0 * (f0 - f1) + f2 - fm1)));
    }
    // Monotone piecewise cubic. The slopes from all K samples are recomputed for each pixel, on
    // unit sample spacing.
    case 3: {
      std::vector<double> d(std::size_t(K - 1)), s(f.size());
      for (int32_t j = 0; j + 1 < K; ++j) d[std::size_t(j)] = F(j + 1) - F(j);
      if (K == 2) {
        s[0] = s[1] = d[0];
      } else {
        s[0] = pchip_end_slope(d[0], d[1]);
        s[std::size_t(K - 1)] = pchip_end_slope(d[std::size_t(K - 2)], d[std::size_t(K - 3)]);
        for (int32_t j = 1; j + 1 < K; ++j) s[std::size_t(j)] = pchip_inner_slope(d[std::size_t(j - 1)], d[std::size_t(j)]);
      }
      const double s0 = s[std::size_t(k)], s1 = s[std::size_t(k + 1)], del = d[std::size_t(k)];
      // The excess of each end slope over the interval's difference gives the Hermite
      // coefficients: c3 = s0 + s1 - 2del and c2 = 3del - 2s0 - s1.
      const double e0 = s0 - del, e1 = s1 - del;
      const double c3 = e0 + e1, c2 = -c3 - e0;
      return ((c3 * t + c2) * t + s0) * t + F(k);
    }
    // Cubic spline on unit spacing from the moments, which are recomputed for each pixel. Example:
    // at t=0.5 the correction below the linear value is (M[k] + M[k+1]) / 16.
    case 1: {
      const std::vector<double> M = spline_moments(f);
      const double a = 1.0 - t;
      return a * F(k) + t * F(k + 1) - a * t * ((1.0 + a) * M[std::size_t(k)] + (1.0 + t) * M[std::size_t(k + 1)]) / 6.0;
    }
    // Any other method code gives linear interpolation.
    default: return (1.0 - t) * F(k) + t * F(k + 1);
  }
}

// An untyped sample pointer with its datatype code, always read through read_sample.
struct Plane {
  const void* data;
  int32_t type;
};

// out has `pixels` elements of out_type (sfloat or dfloat).
inline void look_up(Plane in, const std::vector<Plane>& table, const double* positions, int32_t method,
                    int32_t boundary, int32_t pixels, void* out, int32_t out_type) {
  // f is reused for every pixel. It holds sample p of each table plane, so table j is the sample
  // at position j, and the result is stored as float for sfloat and as double for any other code.
  std::vector<double> f(table.size());
  for (int32_t p = 0; p < pixels; ++p) {
    for (std::size_t j = 0; j < table.size(); ++j) f[j] = read_sample(table[j].data, table[j].type, p);
    const double r = look_up_pixel(read_sample(in.data, in.type, p), f, positions, method, boundary);
    if (out_type == tov_DATATYPE_SFLOAT)
      static_cast<float*>(out)[p] = static_cast<float>(r);
    else
      static_cast<double*>(out)[p] = r;
  }
}

}  // namespace literal
