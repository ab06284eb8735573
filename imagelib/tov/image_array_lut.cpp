// Image-array look-up: every pixel reads its own position in a stack of
// images taken at known positions, interpolated along the stack.
#include "imagelib/tov/image_array_lut.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "imagelib/tov/internal.h"

namespace tov::lut {

#if SIMD_X86
int32_t look_up_avx2(const Request& request);  // image_array_lut_avx2.cpp
#endif

namespace {

// Pixels handled together: their positions, intervals and results sit in
// arrays of this length, and the scratch rows of a table in K of them.
constexpr int32_t kBlock = 256;

bool same_sign(double a, double b) { return (a > 0.0 && b > 0.0) || (a < 0.0 && b < 0.0); }

// Catmull-Rom form of cubic convolution with parameter -0.5.
inline double cubic_convolution(double fm1, double f0, double f1, double f2, double t) {
  return f0 + 0.5 * t *
                  ((f1 - fm1) +
                   t * ((2.0 * fm1 - 5.0 * f0 + 4.0 * f1 - f2) + t * (3.0 * (f0 - f1) + f2 - fm1)));
}

// Slope at an inner sample from the secants a and b on either side: their
// harmonic mean 2ab / (a + b) when they share a sign, else 0. Written as
// a * (b / mean): b / mean lies in (0, 2), so nothing overflows unless the
// slope itself does.
inline double inner_slope(double a, double b) {
  if (!same_sign(a, b)) return 0.0;
  return a * (b / (0.5 * a + 0.5 * b));
}

// Slope at an end sample from the secant next to it (near) and the one after
// (far): the three-point formula, 0 where it turns against the near secant,
// and at most three times that secant where the data turn.
inline double end_slope(double near, double far) {
  const double s = 1.5 * near - 0.5 * far;
  if (!same_sign(s, near)) return 0.0;
  if (same_sign(near, -far) && std::fabs(s) > std::fabs(3.0 * near)) return 3.0 * near;
  return s;
}

// The cubic Hermite piece on [0, 1] through y0 and y1 with end slopes s0, s1,
// in the power form of the usual piecewise-polynomial evaluation.
inline double hermite(double y0, double y1, double s0, double s1, double t) {
  const double secant = y1 - y0;
  const double e0 = s0 - secant;
  const double e1 = s1 - secant;
  const double c3 = e0 + e1;
  const double c2 = -c3 - e0;
  return ((c3 * t + c2) * t + s0) * t + y0;
}

// What a call needs besides the pixels: the table's positions and, per
// interval k, the planes the methods read around it. Sample indices beyond
// the table are clamped (for k = K - 1, where t is always 0, they only have
// to be valid); cubic convolution's f(-1) and f(K) follow the boundary
// condition instead, 0 where `*_zero` says so.
struct Plan {
  int32_t K;
  const double* positions;  // null: 0 ... K - 1
  std::vector<double> gaps;  // positions[k + 1] - positions[k]; 1 for the last
  std::vector<int32_t> before, next, after;  // k - 1, k + 1, k + 2
  bool before_zero = false, after_zero = false;  // f(-1) at k = 0, f(K) at k = K - 2
  std::vector<double> inverse_pivots;  // of the spline's [1 4 1] system

  Plan(int32_t count, const double* table_positions, int32_t boundary)
      : K(count), positions(table_positions), gaps(std::size_t(count), 1.0), before(std::size_t(count)),
        next(std::size_t(count)), after(std::size_t(count)), inverse_pivots(std::size_t(count), 0.0) {
    for (int32_t k = 0; k < K; ++k) {
      if (positions != nullptr && k + 1 < K) gaps[std::size_t(k)] = positions[k + 1] - positions[k];
      before[std::size_t(k)] = k >= 1 ? k - 1 : 0;
      next[std::size_t(k)] = k + 1 < K ? k + 1 : K - 1;
      after[std::size_t(k)] = k + 2 < K ? k + 2 : K - 1;
    }
    if (boundary == tov_BOUNDARY_CIRCULAR && K >= 2) {
      before[0] = K - 1;
      after[std::size_t(K - 2)] = 0;
    }
    before_zero = after_zero = boundary == tov_BOUNDARY_ZERO;
    double pivot = 4.0;
    for (int32_t j = 2; j <= K - 3; ++j) {
      inverse_pivots[std::size_t(j)] = 1.0 / pivot;
      pivot = 4.0 - 1.0 / pivot;
    }
  }
};

// The interval k and fraction t of each position x of a block. Positions at
// or below the first table position (NaN included; its result is replaced
// later) give k = 0, t = 0; at or above the last, k = K - 1, t = 0. Clamping
// first keeps every conversion to an integer defined.
void locate(const Plan& plan, const double* x, int32_t n, int32_t* k, double* t) {
  const int32_t K = plan.K;
  if (plan.positions == nullptr) {
    const double last = static_cast<double>(K - 1);
    for (int32_t i = 0; i < n; ++i) {
      double c = x[i] > 0.0 ? x[i] : 0.0;
      c = c < last ? c : last;
      k[i] = static_cast<int32_t>(c);
      t[i] = c - static_cast<double>(k[i]);
    }
    return;
  }
  const double* v = plan.positions;
  const double first = v[0], last = v[K - 1];
  double c[kBlock];
  for (int32_t i = 0; i < n; ++i) {
    const double lower = x[i] > first ? x[i] : first;
    c[i] = lower < last ? lower : last;
  }
  if (K <= 32) {
    // The number of later positions at or below c is k; counting them all
    // costs less than a search for a table this short.
    for (int32_t i = 0; i < n; ++i) k[i] = 0;
    for (int32_t j = 1; j < K; ++j) {
      const double vj = v[j];
      for (int32_t i = 0; i < n; ++i) k[i] += c[i] >= vj ? 1 : 0;
    }
  } else {
    for (int32_t i = 0; i < n; ++i) {
      int32_t lo = 0, hi = K;  // v[lo] <= c[i] < v[hi], v[K] taken as +inf
      while (hi - lo > 1) {
        const int32_t mid = lo + (hi - lo) / 2;
        if (v[mid] <= c[i])
          lo = mid;
        else
          hi = mid;
      }
      k[i] = lo;
    }
  }
  for (int32_t i = 0; i < n; ++i) {
    const int32_t ki = k[i];
    t[i] = (c[i] - v[ki]) / plan.gaps[std::size_t(ki)];
  }
}

// The methods over one block: P[j][i] is sample j of pixel i of the block.
// Each returns f(k) exactly where t = 0; the other branch is computed from
// valid samples and discarded there.
template <class T>
void zoh(const T* const* P, int32_t n, const int32_t* k, double* r) {
  for (int32_t i = 0; i < n; ++i) r[i] = static_cast<double>(P[k[i]][i]);
}

template <class T>
void linear(const Plan& plan, const T* const* P, int32_t n, const int32_t* k, const double* t, double* r) {
  const int32_t* next = plan.next.data();
  for (int32_t i = 0; i < n; ++i) {
    const double f0 = static_cast<double>(P[k[i]][i]);
    const double f1 = static_cast<double>(P[next[k[i]]][i]);
    const double v = (1.0 - t[i]) * f0 + t[i] * f1;
    r[i] = t[i] == 0.0 ? f0 : v;
  }
}

template <class T>
void cubic4(const Plan& plan, const T* const* P, int32_t n, const int32_t* k, const double* t, double* r) {
  const int32_t K = plan.K;
  for (int32_t i = 0; i < n; ++i) {
    const std::size_t ki = std::size_t(k[i]);
    const double f0 = static_cast<double>(P[ki][i]);
    double fm1 = static_cast<double>(P[plan.before[ki]][i]);
    const double f1 = static_cast<double>(P[plan.next[ki]][i]);
    double f2 = static_cast<double>(P[plan.after[ki]][i]);
    if (plan.before_zero && ki == 0) fm1 = 0.0;
    if (plan.after_zero && k[i] == K - 2) f2 = 0.0;
    const double v = cubic_convolution(fm1, f0, f1, f2, t[i]);
    r[i] = t[i] == 0.0 ? f0 : v;
  }
}

template <class T>
void cubic3(const Plan& plan, const T* const* P, int32_t n, const int32_t* k, const double* t, double* r) {
  const int32_t K = plan.K;
  for (int32_t i = 0; i < n; ++i) {
    const int32_t ki = k[i];
    const std::size_t u = std::size_t(ki);
    const double fm1 = static_cast<double>(P[plan.before[u]][i]);
    const double f0 = static_cast<double>(P[u][i]);
    const double f1 = static_cast<double>(P[plan.next[u]][i]);
    const double f2 = static_cast<double>(P[plan.after[u]][i]);
    const double d = f1 - f0;
    double s0, s1;
    if (K == 2) {
      s0 = s1 = d;
    } else {
      s0 = ki == 0 ? end_slope(d, f2 - f1) : inner_slope(f0 - fm1, d);
      s1 = ki + 1 == K - 1 ? end_slope(d, f0 - fm1) : inner_slope(d, f2 - f1);
    }
    const double v = hermite(f0, f1, s0, s1, t[i]);
    r[i] = t[i] == 0.0 ? f0 : v;
  }
}

// The not-a-knot spline: F holds the block's samples as doubles, K rows of
// `stride`; M receives the second derivatives at the samples, row by row,
// each step across the whole block. With unit spacing the not-a-knot rows
// fix M[1] and M[K-2] as plain second differences, leaving a [1 4 1] system
// for M[2..K-3], eliminated forward and substituted back.
void spline_moments(const Plan& plan, const double* F, int32_t stride, int32_t n, double* M) {
  const int32_t K = plan.K;
  auto row = [&](const double* base, int32_t j) { return base + std::ptrdiff_t(j) * stride; };
  auto mrow = [&](int32_t j) { return M + std::ptrdiff_t(j) * stride; };
  if (K == 2) {
    for (int32_t i = 0; i < n; ++i) mrow(0)[i] = mrow(1)[i] = 0.0;
    return;
  }
  auto second_difference = [&](int32_t j, double* out) {
    const double *a = row(F, j - 1), *b = row(F, j), *c = row(F, j + 1);
    for (int32_t i = 0; i < n; ++i) out[i] = (a[i] - 2.0 * b[i]) + c[i];
  };
  if (K == 3) {
    second_difference(1, mrow(1));
    for (int32_t i = 0; i < n; ++i) mrow(0)[i] = mrow(2)[i] = mrow(1)[i];
    return;
  }
  const int32_t last = K - 1;
  second_difference(1, mrow(1));
  second_difference(last - 1, mrow(last - 1));
  const double* w = plan.inverse_pivots.data();
  for (int32_t j = 2; j <= last - 2; ++j) {
    const double *a = row(F, j - 1), *b = row(F, j), *c = row(F, j + 1);
    const double* prior = mrow(j - 1);
    const double* end = mrow(last - 1);
    double* m = mrow(j);
    const double wp = w[j - 1];
    for (int32_t i = 0; i < n; ++i) {
      double v = 6.0 * ((a[i] - 2.0 * b[i]) + c[i]);
      if (j == 2)
        v -= prior[i];
      else
        v -= prior[i] * wp;
      if (j == last - 2) v -= end[i];
      m[i] = v;
    }
  }
  for (int32_t j = last - 2; j >= 2; --j) {
    double* m = mrow(j);
    const double* above = mrow(j + 1);
    const double wj = w[j];
    for (int32_t i = 0; i < n; ++i) m[i] = (m[i] - (j == last - 2 ? 0.0 : above[i])) * wj;
  }
  const double *m1 = mrow(1), *m2 = mrow(2), *ml1 = mrow(last - 1), *ml2 = mrow(last - 2);
  double *m0 = mrow(0), *ml = mrow(last);
  for (int32_t i = 0; i < n; ++i) {
    m0[i] = 2.0 * m1[i] - m2[i];
    ml[i] = 2.0 * ml1[i] - ml2[i];
  }
}

void bspline(const Plan& plan, const double* F, double* M, int32_t stride, int32_t n, const int32_t* k,
             const double* t, double* r) {
  spline_moments(plan, F, stride, n, M);
  for (int32_t i = 0; i < n; ++i) {
    const std::ptrdiff_t k0 = std::ptrdiff_t(k[i]) * stride + i;
    const std::ptrdiff_t k1 = std::ptrdiff_t(plan.next[std::size_t(k[i])]) * stride + i;
    const double ti = t[i], a = 1.0 - ti;
    const double v = a * F[k0] + ti * F[k1] - a * ti * ((1.0 + a) * M[k0] + (1.0 + ti) * M[k1]) / 6.0;
    r[i] = ti == 0.0 ? F[k0] : v;
  }
}

template <class T>
void to_double(const T* in, int32_t n, double* out) {
  for (int32_t i = 0; i < n; ++i) out[i] = static_cast<double>(in[i]);
}

// The whole look-up for tables whose planes are all of element type T
// (double for mixed tables, whose blocks are converted first).
template <class T>
void run(const Plan& plan, Plane in, const Plane* table, bool convert, int32_t method, int32_t pixels,
         void* out, int32_t out_type) {
  const int32_t K = plan.K;
  const int32_t block = std::max<int32_t>(8, std::min<int32_t>(kBlock, 32768 / std::max<int32_t>(K, 1)));
  const bool rows = convert || method == kBspline;
  std::vector<double> F(rows ? std::size_t(K) * std::size_t(block) : 0);
  std::vector<double> M(method == kBspline ? F.size() : 0);
  std::vector<const T*> P(static_cast<std::size_t>(K));
  std::vector<const double*> Pd(static_cast<std::size_t>(K));
  double x[kBlock], t[kBlock], r[kBlock];
  int32_t k[kBlock];

  for (int32_t p0 = 0; p0 < pixels; p0 += block) {
    const int32_t n = std::min(block, pixels - p0);
    visit_real_type(in.type, [&](auto zero) {
      using I = decltype(zero);
      to_double(static_cast<const I*>(in.data) + p0, n, x);
    });
    locate(plan, x, n, k, t);
    if (rows) {
      for (int32_t j = 0; j < K; ++j) {
        double* row = F.data() + std::ptrdiff_t(j) * block;
        visit_real_type(table[j].type, [&](auto zero) {
          using S = decltype(zero);
          to_double(static_cast<const S*>(table[j].data) + p0, n, row);
        });
        Pd[std::size_t(j)] = row;
      }
    }
    if (!convert)
      for (int32_t j = 0; j < K; ++j) P[std::size_t(j)] = static_cast<const T*>(table[j].data) + p0;
    if (method == kBspline) {
      bspline(plan, F.data(), M.data(), block, n, k, t, r);
    } else if (convert) {
      switch (method) {
        case kZoh: zoh(Pd.data(), n, k, r); break;
        case kCubic4: cubic4(plan, Pd.data(), n, k, t, r); break;
        case kCubic3: cubic3(plan, Pd.data(), n, k, t, r); break;
        default: linear(plan, Pd.data(), n, k, t, r); break;
      }
    } else {
      switch (method) {
        case kZoh: zoh(P.data(), n, k, r); break;
        case kCubic4: cubic4(plan, P.data(), n, k, t, r); break;
        case kCubic3: cubic3(plan, P.data(), n, k, t, r); break;
        default: linear(plan, P.data(), n, k, t, r); break;
      }
    }
    const double nan = std::numeric_limits<double>::quiet_NaN();
    if (out_type == tov_DATATYPE_SFLOAT) {
      float* o = static_cast<float*>(out) + p0;
      for (int32_t i = 0; i < n; ++i) o[i] = static_cast<float>(std::isnan(x[i]) ? nan : r[i]);
    } else {
      double* o = static_cast<double*>(out) + p0;
      for (int32_t i = 0; i < n; ++i) o[i] = std::isnan(x[i]) ? nan : r[i];
    }
  }
}

int32_t plain_only(const Request&) { return 0; }

const simd::Variant<VectorPart> kVariants[] = {
    {"baseline", simd::Isa::baseline, plain_only},
#if SIMD_X86
    {"avx2", simd::Isa::avx2, look_up_avx2},
#endif
};

Plane shifted(Plane plane, int32_t pixels) {
  const auto* bytes = static_cast<const unsigned char*>(plane.data);
  return {bytes + std::ptrdiff_t(pixels) * tov_DataTypeSize(plane.type), plane.type};
}

}  // namespace

simd::Table<VectorPart> variants() { return simd::table(kVariants); }

void look_up_with(VectorPart part, Plane in, const Plane* table, int32_t count, const double* positions,
                  int32_t method, int32_t boundary, int32_t pixels, void* out, int32_t out_type) {
  if (method == kDefault) method = kLinear;
  // One image is its own value everywhere, whatever the method.
  if (count == 1) method = kZoh;
  const Plan plan(count, positions, boundary);
  bool uniform = true;
  for (int32_t j = 1; j < count; ++j) uniform = uniform && table[j].type == table[0].type;
  int32_t done = 0;
  if (uniform) {
    std::vector<const void*> planes(static_cast<std::size_t>(count));
    for (int32_t j = 0; j < count; ++j) planes[std::size_t(j)] = table[j].data;
    const Request request{in,       planes.data(), table[0].type, count, positions, plan.gaps.data(),
                          method,   boundary,      pixels,        out,   out_type};
    done = part(request);
  }
  if (done == pixels) return;
  std::vector<Plane> rest(static_cast<std::size_t>(count));
  for (int32_t j = 0; j < count; ++j) rest[std::size_t(j)] = shifted(table[j], done);
  void* rest_out = static_cast<unsigned char*>(out) + std::ptrdiff_t(done) * tov_DataTypeSize(out_type);
  if (uniform) {
    visit_real_type(table[0].type, [&](auto zero) {
      run<decltype(zero)>(plan, shifted(in, done), rest.data(), false, method, pixels - done, rest_out, out_type);
    });
  } else {
    run<double>(plan, shifted(in, done), rest.data(), true, method, pixels - done, rest_out, out_type);
  }
}

void look_up(Plane in, const Plane* table, int32_t count, const double* positions, int32_t method,
             int32_t boundary, int32_t pixels, void* out, int32_t out_type) {
  static const VectorPart widest = variants().best().fn;
  look_up_with(widest, in, table, count, positions, method, boundary, pixels, out, out_type);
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
