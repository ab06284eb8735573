// Division of the spline solve by its constant divisors with fused
// multiply-add instead of a divide instruction (why the quotient is the
// correctly rounded one: resample/spline_constants.h). Included only by the
// AVX-512 variant file, on x86-64.
#pragma once

#include <immintrin.h>

#include "resample/spline_constants.h"
#include "simd/lanes.h"

namespace resample {
namespace {

// One policy object serves one set of spline solves: it keeps the smallest
// nonzero numerator magnitude it has seen, and exact() says whether every
// quotient it gave can be trusted; if not, the solves are repeated with
// real divisions.
#ifdef __AVX512F__
struct FusedDivision8 {
  // Fix-up table: one response per input class (QNaN, SNaN, zero, +1, -inf,
  // +inf, negative, positive), 1 = the input itself, 5 = +infinity.
  static constexpr long long kZeroToInfinity = 0x11111511;
  // Range selector: the smaller magnitude, with the sign bit cleared.
  static constexpr int kSmallerMagnitude = 0x0A;

  __m512d smallest = _mm512_set1_pd(1.0);

  SIMD_INLINE simd::f64x8 operator()(simd::f64x8 v, spline::DivisorIndex k) {
    const __m512d x = reinterpret_cast<__m512d>(v);
    const __m512d y = _mm512_set1_pd(spline::kDivisors[k].y);
    const __m512d r = _mm512_set1_pd(spline::kDivisors[k].r);
    const __m512d q = _mm512_mul_pd(x, r);
    // q - (q*y - x)*r: the same exact value as q + (x - q*y)*r, and for
    // x = +-0 it keeps the zero's sign.
    const __m512d quotient = _mm512_fnmadd_pd(_mm512_fmsub_pd(q, y, x), r, q);
    // Zeros become +infinity and every other value passes; the running
    // minimum keeps the smaller magnitude. A NaN numerator may make it NaN,
    // but it also makes the result NaN, which exact() rejects.
    const __m512d nonzero = _mm512_fixupimm_pd(x, x, _mm512_set1_epi64(kZeroToInfinity), 0);
    smallest = _mm512_range_pd(smallest, nonzero, kSmallerMagnitude);
    return reinterpret_cast<simd::f64x8>(quotient);
  }

  SIMD_INLINE bool exact(simd::f64x8 value) const {
    const __m512d v = reinterpret_cast<__m512d>(value);
    // v - v is NaN exactly where v is infinite or NaN.
    const __mmask8 bad = static_cast<__mmask8>(
        _mm512_cmp_pd_mask(smallest, _mm512_set1_pd(spline::kSmallestFusedNumerator), _CMP_LT_OQ) |
        _mm512_cmp_pd_mask(_mm512_sub_pd(v, v), _mm512_setzero_pd(), _CMP_UNORD_Q));
    return bad == 0;
  }
};
#endif

}  // namespace
}  // namespace resample
