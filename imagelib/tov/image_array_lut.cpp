// Image-array look-up: every pixel reads its own position in a stack of
// images taken at known positions, interpolated along the stack.
#include "imagelib/tov/image_array_lut.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "imagelib/tov/internal.h"

namespace tov::lut {
namespace {

double read(Plane plane, int32_t i) {
  double v = 0.0;
  visit_real_type(plane.type, [&](auto zero) {
    using T = decltype(zero);
    v = static_cast<double>(static_cast<const T*>(plane.data)[i]);
  });
  return v;
}

bool same_sign(double a, double b) { return (a > 0.0 && b > 0.0) || (a < 0.0 && b < 0.0); }

// Catmull-Rom form of cubic convolution with parameter -0.5.
double cubic_convolution(double fm1, double f0, double f1, double f2, double t) {
  return f0 + 0.5 * t *
                  ((f1 - fm1) +
                   t * ((2.0 * fm1 - 5.0 * f0 + 4.0 * f1 - f2) + t * (3.0 * (f0 - f1) + f2 - fm1)));
}

// Slope at an inner sample from the secants a and b on either side: their
// harmonic mean when they share a sign, else 0. Written as lo / ((1 + lo/hi)
// / 2) so that it cannot overflow where 2ab/(a + b) would.
double inner_slope(double a, double b) {
  if (!same_sign(a, b)) return 0.0;
  const bool a_smaller = std::fabs(a) < std::fabs(b);
  const double lo = a_smaller ? a : b;
  const double hi = a_smaller ? b : a;
  return lo / ((1.0 + lo / hi) * 0.5);
}

// Slope at an end sample from the secant next to it (near) and the one after
// (far): the three-point formula, 0 where it turns against the near secant,
// and at most three times that secant where the data turn.
double end_slope(double near, double far) {
  const double s = 1.5 * near - 0.5 * far;
  if (!same_sign(s, near)) return 0.0;
  if (same_sign(near, -far) && std::fabs(s) > std::fabs(3.0 * near)) return 3.0 * near;
  return s;
}

// The cubic Hermite piece on [0, 1] through y0 and y1 with end slopes s0, s1,
// in the power form of the usual piecewise-polynomial evaluation.
double hermite(double y0, double y1, double s0, double s1, double t) {
  const double secant = y1 - y0;
  const double e0 = s0 - secant;
  const double e1 = s1 - secant;
  const double c3 = e0 + e1;
  const double c2 = -c3 - e0;
  return ((c3 * t + c2) * t + s0) * t + y0;
}

// Sample j of f[0..K-1] for j = -1 or j = K, by the boundary condition.
double beyond(const double* f, int32_t K, int32_t j, int32_t boundary) {
  const bool low = j < 0;
  switch (boundary) {
    case tov_BOUNDARY_CIRCULAR: return low ? f[K - 1] : f[0];
    case tov_BOUNDARY_ZERO: return 0.0;
    default: return low ? f[0] : f[K - 1];  // symmetric and replicate agree one step out
  }
}

// Second derivatives at the samples of the not-a-knot spline through
// f[0..K-1] on unit spacing, K >= 2. With unit spacing the not-a-knot rows
// fix M[1] and M[K-2] as plain second differences, leaving a [1 4 1] system
// for M[2..K-3]; `inverse_pivots[j]` is 1 / pivot j of its elimination.
void spline_moments(const double* f, int32_t K, const double* inverse_pivots, double* M) {
  if (K == 2) {
    M[0] = M[1] = 0.0;
    return;
  }
  if (K == 3) {  // a parabola
    M[0] = M[1] = M[2] = (f[0] - 2.0 * f[1]) + f[2];
    return;
  }
  const int32_t last = K - 1;
  M[1] = (f[0] - 2.0 * f[1]) + f[2];
  M[last - 1] = (f[last - 2] - 2.0 * f[last - 1]) + f[last];
  // Forward elimination into M[2..K-3], then back substitution.
  for (int32_t j = 2; j <= last - 2; ++j) {
    double r = 6.0 * ((f[j - 1] - 2.0 * f[j]) + f[j + 1]);
    r -= j == 2 ? M[1] : M[j - 1] * inverse_pivots[j - 1];
    if (j == last - 2) r -= M[last - 1];
    M[j] = r;
  }
  for (int32_t j = last - 2; j >= 2; --j) {
    const double above = j == last - 2 ? 0.0 : M[j + 1];
    M[j] = (M[j] - above) * inverse_pivots[j];
  }
  M[0] = 2.0 * M[1] - M[2];
  M[last] = 2.0 * M[last - 1] - M[last - 2];
}

}  // namespace

void look_up(Plane in, const Plane* table, int32_t count, const double* positions, int32_t method,
             int32_t boundary, int32_t pixels, void* out, int32_t out_type) {
  const int32_t K = count;
  std::vector<double> f(static_cast<std::size_t>(K));
  std::vector<double> M(static_cast<std::size_t>(K));
  std::vector<double> inverse_pivots(static_cast<std::size_t>(K), 0.0);
  double pivot = 4.0;
  for (int32_t j = 2; j <= K - 3; ++j) {
    inverse_pivots[static_cast<std::size_t>(j)] = 1.0 / pivot;
    pivot = 4.0 - 1.0 / pivot;
  }
  const double first = positions != nullptr ? positions[0] : 0.0;
  const double last = positions != nullptr ? positions[K - 1] : static_cast<double>(K - 1);

  for (int32_t p = 0; p < pixels; ++p) {
    const double x = read(in, p);
    for (int32_t j = 0; j < K; ++j) f[static_cast<std::size_t>(j)] = read(table[j], p);
    double r;
    if (std::isnan(x)) {
      r = std::numeric_limits<double>::quiet_NaN();
    } else if (x <= first) {
      r = f[0];
    } else if (x >= last) {
      r = f[static_cast<std::size_t>(K - 1)];
    } else {
      int32_t k;
      double t;
      if (positions == nullptr) {
        k = static_cast<int32_t>(x);  // 0 < x < K - 1
        t = x - k;
      } else {
        k = 0;
        while (positions[k + 1] <= x) ++k;
        t = (x - positions[k]) / (positions[k + 1] - positions[k]);
      }
      const double* s = f.data();
      if (t == 0.0) {
        r = s[k];
      } else {
        switch (method) {
          case kZoh: r = s[k]; break;
          case kCubic4: {
            const double fm1 = k >= 1 ? s[k - 1] : beyond(s, K, -1, boundary);
            const double f2 = k + 2 <= K - 1 ? s[k + 2] : beyond(s, K, K, boundary);
            r = cubic_convolution(fm1, s[k], s[k + 1], f2, t);
            break;
          }
          case kCubic3: {
            const double d = s[k + 1] - s[k];
            double s0, s1;
            if (K == 2) {
              s0 = s1 = d;
            } else {
              s0 = k == 0 ? end_slope(d, s[2] - s[1]) : inner_slope(s[k] - s[k - 1], d);
              s1 = k + 1 == K - 1 ? end_slope(d, s[k] - s[k - 1]) : inner_slope(d, s[k + 2] - s[k + 1]);
            }
            r = hermite(s[k], s[k + 1], s0, s1, t);
            break;
          }
          case kBspline: {
            spline_moments(s, K, inverse_pivots.data(), M.data());
            const double a = 1.0 - t;
            r = a * s[k] + t * s[k + 1] - a * t * ((1.0 + a) * M[k] + (1.0 + t) * M[k + 1]) / 6.0;
            break;
          }
          default: r = (1.0 - t) * s[k] + t * s[k + 1]; break;
        }
      }
    }
    if (out_type == tov_DATATYPE_SFLOAT)
      static_cast<float*>(out)[p] = static_cast<float>(r);
    else
      static_cast<double*>(out)[p] = r;
  }
}

}  // namespace tov::lut

extern "C" tov_Error* tov_ImageArrayLUT(tov_Image in, tov_Image out, tov_FloatArray* values,
                                        tov_ImageArray images, int32_t method) {
  const char* op = "tov_ImageArrayLUT";
  return tov::guard(op, [&]() -> tov_Error* {
    if (tov_Error* e = tov::require_forged(op, in, "input")) return e;
    if (tov_DataTypeIsComplex(in->type))
      return tov::fail(op, "the input image is %s; positions must be real", tov_DataTypeName(in->type));
    if (!tov::visit_real_type(in->type, [](auto) {}))
      return tov::fail(op, "the input image has no real data type");
    if (tov_Error* e = tov::require_image(op, out, "output")) return e;
    if (out->forged()) return tov::fail(op, "the output image already has pixel data");
    if (method < 0 || method >= tov::lut::kMethodCount)
      return tov::fail(op,
                       "unknown method code %d (0 default, 1 bspline, 2 4-cubic, 3 3-cubic, 4 linear, 5 zoh)",
                       method);
    if (images == nullptr) return tov::fail(op, "the table (image array) is missing");
    int32_t count = 0;
    if (tov_Error* e = tov_ImageArrayGetCount(images, &count)) return e;
    if (count == 0) return tov::fail(op, "the table is empty; it needs at least one image");

    std::vector<tov::lut::Plane> planes(static_cast<std::size_t>(count));
    bool any_double = false;
    char in_sizes[400], sizes[400];
    tov::format_sizes(*in, in_sizes, sizeof in_sizes);
    for (int32_t j = 0; j < count; ++j) {
      tov_Image image = nullptr;
      if (tov_Error* e = tov_ImageArrayGet(images, j, &image)) return e;
      if (!image->forged()) return tov::fail(op, "table image %d has no pixel data", j + 1);
      if (tov_DataTypeIsComplex(image->type))
        return tov::fail(op, "table image %d is %s; the table must be real", j + 1,
                         tov_DataTypeName(image->type));
      if (!tov::visit_real_type(image->type, [](auto) {}))
        return tov::fail(op, "table image %d has no real data type", j + 1);
      bool same = image->dimensionality == in->dimensionality;
      for (int32_t d = 0; same && d < in->dimensionality; ++d) same = image->sizes[d] == in->sizes[d];
      if (!same) {
        tov::format_sizes(*image, sizes, sizeof sizes);
        return tov::fail(op, "table image %d is %s; the input image is %s", j + 1, sizes, in_sizes);
      }
      any_double = any_double || image->type == tov_DATATYPE_DFLOAT;
      planes[static_cast<std::size_t>(j)] = {image->real, image->type};
    }

    const double* positions = nullptr;
    if (values != nullptr) {
      if (values->count != count)
        return tov::fail(op, "%d positions given for a table of %d images", values->count, count);
      positions = values->values;
      for (int32_t j = 0; j < count; ++j) {
        if (!std::isfinite(positions[j]))
          return tov::fail(op, "position %d is %g; positions must be finite", j + 1, positions[j]);
        if (j > 0 && !(positions[j] > positions[j - 1]))
          return tov::fail(op,
                           "positions must be strictly increasing: position %d (%.15g) does not exceed "
                           "position %d (%.15g)",
                           j + 1, positions[j], j, positions[j - 1]);
        if (j > 0 && !std::isfinite(positions[j] - positions[j - 1]))
          return tov::fail(op, "positions %d and %d are too far apart: their difference overflows", j,
                           j + 1);
      }
    }

    const int32_t type = any_double ? tov_DATATYPE_DFLOAT : tov_DATATYPE_SFLOAT;
    if (tov_Error* e = tov::forge_like(op, in, out, type, "output")) return e;
    tov::lut::look_up({in->real, in->type}, planes.data(), count, positions, method,
                      tov::global_boundary(), in->pixels, out->real, type);
    return nullptr;
  });
}
