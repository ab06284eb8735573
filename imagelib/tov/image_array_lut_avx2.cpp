// The image-array look-up four pixels at a time, built for AVX2, for tables
// of single or double images read at single or double positions.
//
// Each group of four pixels reads every table image once, contiguously, and
// keeps in each lane the samples its own interval needs (a compare and a
// blend per image), so no lane ever gathers and the memory is read the way
// a plain streaming loop reads it. Per lane the arithmetic is the plain
// code's, operation for operation, so the bits agree.
#include "imagelib/tov/image_array_lut.h"
#include "simd/isa.h"

#if SIMD_X86
#include <immintrin.h>

#include <cstring>
#include <limits>
#include <vector>

#include "imagelib/tov.h"
#include "simd/lanes.h"

namespace tov::lut {
namespace {

using namespace simd;
typedef float f32x4 __attribute__((vector_size(16)));

template <class T>
SIMD_INLINE f64x4 load_lanes(const T* p) {
  if constexpr (sizeof(T) == sizeof(float)) {
    // One widening load; the generic conversion splits it in halves.
    return (f64x4)_mm256_cvtps_pd(_mm_loadu_ps(reinterpret_cast<const float*>(p)));
  } else {
    f64x4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
  }
}

template <class T>
SIMD_INLINE void store_lanes(T* p, f64x4 v) {
  if constexpr (sizeof(T) == sizeof(float)) {
    const f32x4 f = __builtin_convertvector(v, f32x4);  // rounds as a cast does
    std::memcpy(p, &f, sizeof f);
  } else {
    std::memcpy(p, &v, sizeof v);
  }
}

SIMD_INLINE f64x4 select(i64x4 m, f64x4 a, f64x4 b) { return m ? a : b; }

SIMD_INLINE f64x4 magnitude(f64x4 v) {
  // Vector casts of equal size keep the bits.
  return (f64x4)((i64x4)v & i64x4{INT64_MAX, INT64_MAX, INT64_MAX, INT64_MAX});
}

SIMD_INLINE f64x4 cubic_convolution(f64x4 fm1, f64x4 f0, f64x4 f1, f64x4 f2, f64x4 t) {
  const f64x4 half = broadcast4(0.5), two = broadcast4(2.0), three = broadcast4(3.0);
  const f64x4 four = broadcast4(4.0), five = broadcast4(5.0);
  return f0 + half * t *
                  ((f1 - fm1) + t * ((two * fm1 - five * f0 + four * f1 - f2) + t * (three * (f0 - f1) + f2 - fm1)));
}

// Where a lane's value is `keep`, else +0 (all bits clear), as the plain
// code's 0.0.
SIMD_INLINE f64x4 keep_or_zero(i64x4 keep, f64x4 v) { return (f64x4)(keep & (i64x4)v); }

// The signs of a secant, compared once and shared by every slope that
// reads it.
struct Signs {
  i64x4 positive, negative;
  explicit Signs(f64x4 d) : positive(d > broadcast4(0.0)), negative(d < broadcast4(0.0)) {}
};

SIMD_INLINE i64x4 same_sign(const Signs& a, const Signs& b) {
  return (a.positive & b.positive) | (a.negative & b.negative);
}
SIMD_INLINE i64x4 opposite_sign(const Signs& a, const Signs& b) {
  return (a.positive & b.negative) | (a.negative & b.positive);
}

SIMD_INLINE f64x4 inner_slope(f64x4 a, f64x4 b, i64x4 same) {
  const f64x4 half = broadcast4(0.5);
  return keep_or_zero(same, a * (b / (half * a + half * b)));
}

// `turn` is whether near and far have opposite signs.
SIMD_INLINE f64x4 end_slope(f64x4 near, const Signs& near_signs, f64x4 far, i64x4 turn) {
  const f64x4 s = broadcast4(1.5) * near - broadcast4(0.5) * far;
  const f64x4 limit = broadcast4(3.0) * near;
  const i64x4 limited = turn & (magnitude(s) > magnitude(limit));
  return keep_or_zero(same_sign(Signs(s), near_signs), select(limited, limit, s));
}

SIMD_INLINE f64x4 hermite(f64x4 y0, f64x4 y1, f64x4 s0, f64x4 s1, f64x4 t) {
  const f64x4 secant = y1 - y0;
  const f64x4 e0 = s0 - secant;
  const f64x4 e1 = s1 - secant;
  const f64x4 c3 = e0 + e1;
  const f64x4 c2 = -c3 - e0;
  return ((c3 * t + c2) * t + s0) * t + y0;
}

// Table positions 0 ... K - 1, or up to this many uneven ones, are located
// in lanes; longer uneven tables are left to the plain code's search.
constexpr int32_t kLaneSearchLimit = 32;

template <class I, class T, int32_t Method>
int32_t run(const Request& q) {
  const int32_t K = q.count;
  const int32_t done = q.pixels & ~3;
  const I* in = static_cast<const I*>(q.in.data);
  const T* const* planes = reinterpret_cast<const T* const*>(q.planes);
  T* out = static_cast<T*>(q.out);
  const f64x4 zero = broadcast4(0.0), one = broadcast4(1.0), two = broadcast4(2.0);
  const f64x4 last = broadcast4(static_cast<double>(K - 1));
  const f64x4 nan = broadcast4(std::numeric_limits<double>::quiet_NaN());
  const double* v = q.positions;

  // The samples of the four pixels, one vector per image, read back per
  // lane by index; and the spline's second derivatives beside them.
  std::vector<double> F(4 * std::size_t(K)), M(Method == kBspline ? F.size() : 0);
  std::vector<double> w(std::size_t(K), 0.0);
  double pivot = 4.0;
  for (int32_t j = 2; j <= K - 3; ++j) {
    w[std::size_t(j)] = 1.0 / pivot;
    pivot = 4.0 - 1.0 / pivot;
  }
  auto Fj = [&](int32_t j) { return F.data() + 4 * std::ptrdiff_t(j); };
  auto Mj = [&](int32_t j) { return M.data() + 4 * std::ptrdiff_t(j); };

  for (int32_t p = 0; p < done; p += 4) {
    const f64x4 x = load_lanes(in + p);
    f64x4 k, t;
    if (v == nullptr) {
      f64x4 c = select(x > zero, x, zero);
      c = select(c < last, c, last);
      k = to_double(truncate(c));
      t = c - k;
    } else {
      const f64x4 first = broadcast4(v[0]), top = broadcast4(v[K - 1]);
      f64x4 c = select(x > first, x, first);
      c = select(c < top, c, top);
      // Positions increase, so the last one at or below c is the interval's.
      k = zero;
      f64x4 vk = first, gk = broadcast4(q.gaps[0]);
      for (int32_t j = 1; j < K; ++j) {
        const i64x4 m = c >= broadcast4(v[j]);
        k = select(m, k + one, k);
        vk = select(m, broadcast4(v[j]), vk);
        gk = select(m, broadcast4(q.gaps[j]), gk);
      }
      t = (c - vk) / gk;
    }
    const f64x4 k1 = select(k < last, k + one, last);
    // Element (j, lane) of F and M lies at 4 j + lane.
    const __m128i ki = (__m128i)truncate(k);
    const __m128i lanes = _mm_setr_epi32(0, 1, 2, 3);
    const __m128i top_index = _mm_set1_epi32(K - 1);
    auto at = [&](__m128i j) { return _mm_add_epi32(_mm_slli_epi32(j, 2), lanes); };
    const __m128i i0 = at(ki);
    const __m128i i1 = at(_mm_min_epi32(_mm_add_epi32(ki, _mm_set1_epi32(1)), top_index));
    // The masked form, all lanes on: the plain one trips a false
    // "uninitialised" warning in GCC's own header.
    auto gather = [](const double* base, __m128i index) {
      const __m256d all = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
      return (f64x4)_mm256_mask_i32gather_pd(_mm256_setzero_pd(), base, index, all, 8);
    };
    for (int32_t j = 0; j < K; ++j) store(Fj(j), load_lanes(planes[j] + p));
    f64x4 r;
    if constexpr (Method == kBspline) {
      auto Fl = [&](int32_t j) { return load<f64x4>(Fj(j)); };
      auto Ml = [&](int32_t j) { return load<f64x4>(Mj(j)); };
      auto D = [&](int32_t j) { return (Fl(j - 1) - two * Fl(j)) + Fl(j + 1); };
      if (K == 2) {
        store(Mj(0), zero);
        store(Mj(1), zero);
      } else if (K == 3) {
        const f64x4 d = D(1);
        store(Mj(0), d);
        store(Mj(1), d);
        store(Mj(2), d);
      } else {
        const int32_t top = K - 1;
        store(Mj(1), D(1));
        store(Mj(top - 1), D(top - 1));
        for (int32_t j = 2; j <= top - 2; ++j) {
          f64x4 e = broadcast4(6.0) * D(j);
          if (j == 2)
            e -= Ml(1);
          else
            e -= Ml(j - 1) * broadcast4(w[std::size_t(j - 1)]);
          if (j == top - 2) e -= Ml(top - 1);
          store(Mj(j), e);
        }
        for (int32_t j = top - 2; j >= 2; --j) {
          const f64x4 above = j == top - 2 ? zero : Ml(j + 1);
          store(Mj(j), (Ml(j) - above) * broadcast4(w[std::size_t(j)]));
        }
        store(Mj(0), two * Ml(1) - Ml(2));
        store(Mj(top), two * Ml(top - 1) - Ml(top - 2));
      }
      const f64x4 f0 = gather(F.data(), i0), f1 = gather(F.data(), i1);
      const f64x4 m0 = gather(M.data(), i0), m1 = gather(M.data(), i1);
      const f64x4 a = one - t;
      const f64x4 value = a * f0 + t * f1 - a * t * ((one + a) * m0 + (one + t) * m1) / broadcast4(6.0);
      r = select(t == zero, f0, value);
    } else {
      const f64x4 f0 = gather(F.data(), i0);
      f64x4 fm1 = zero, f1 = zero, f2 = zero;
      if constexpr (Method != kZoh) f1 = gather(F.data(), i1);
      if constexpr (Method == kCubic4 || Method == kCubic3) {
        fm1 = gather(F.data(), at(_mm_max_epi32(_mm_sub_epi32(ki, _mm_set1_epi32(1)), _mm_setzero_si128())));
        f2 = gather(F.data(), at(_mm_min_epi32(_mm_add_epi32(ki, _mm_set1_epi32(2)), top_index)));
      }
      f64x4 value;
      if constexpr (Method == kZoh) {
        value = f0;
      } else if constexpr (Method == kLinear) {
        value = (one - t) * f0 + t * f1;
      } else if constexpr (Method == kCubic4) {
        value = cubic_convolution(fm1, f0, f1, f2, t);
      } else {
        const f64x4 d = f1 - f0;
        f64x4 s0 = d, s1 = d;
        if (K > 2) {
          const f64x4 before = f0 - fm1, after = f2 - f1;
          const Signs sb(before), sd(d), sa(after);
          s0 = inner_slope(before, d, same_sign(sb, sd));
          s1 = inner_slope(d, after, same_sign(sd, sa));
          s0 = select(k == zero, end_slope(d, sd, after, opposite_sign(sd, sa)), s0);
          s1 = select(k1 == last, end_slope(d, sd, before, opposite_sign(sd, sb)), s1);
        }
        value = hermite(f0, f1, s0, s1, t);
      }
      r = select(t == zero, f0, value);
    }
    store_lanes(out + p, select(x == x, r, nan));
  }
  return done;
}

template <class I, class T>
int32_t run_method(const Request& q) {
  switch (q.method) {
    case kZoh: return run<I, T, kZoh>(q);
    case kLinear: return run<I, T, kLinear>(q);
    case kCubic4: return run<I, T, kCubic4>(q);
    case kCubic3: return run<I, T, kCubic3>(q);
    case kBspline: return run<I, T, kBspline>(q);
    default: return 0;
  }
}

template <class I>
int32_t run_table(const Request& q) {
  if (q.table_type == tov_DATATYPE_SFLOAT && q.out_type == tov_DATATYPE_SFLOAT) return run_method<I, float>(q);
  if (q.table_type == tov_DATATYPE_DFLOAT && q.out_type == tov_DATATYPE_DFLOAT) return run_method<I, double>(q);
  return 0;
}

}  // namespace

int32_t look_up_avx2(const Request& q) {
  if (q.positions != nullptr && q.count > kLaneSearchLimit) return 0;
  // One step beyond the table, symmetric and replicate both repeat the end.
  if (q.method == kCubic4 && q.boundary != tov_BOUNDARY_SYMMETRIC && q.boundary != tov_BOUNDARY_REPLICATE)
    return 0;
  if (q.in.type == tov_DATATYPE_SFLOAT) return run_table<float>(q);
  if (q.in.type == tov_DATATYPE_DFLOAT) return run_table<double>(q);
  return 0;
}

}  // namespace tov::lut
#endif
