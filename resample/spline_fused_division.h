// Division of the spline solve by its constant divisors with fused
// multiply-add instead of a divide instruction (why the quotient is the
// correctly rounded one: resample/spline_constants.h). Included only by the
// AVX-512 variant file, on x86-64.
#pragma once

#include <immintrin.h>

#include <cstdint>

#include "resample/spline_constants.h"
#include "simd/lanes.h"

namespace resample {
namespace {

// One policy object serves one set of spline solves: it keeps the smallest
// nonzero numerator magnitude it has seen, and exact() says whether every
// quotient it gave can be trusted; if not, the solves are repeated with
// real divisions.
//
// The magnitude test works on the bits: |x| as an integer, minus one, read
// back as a double, is just below |x| for nonzero x and a NaN for zero,
// which the minimum skips (it returns its second operand when one is NaN).
#ifdef __AVX512F__
struct FusedDivision8 {
  __m512d smallest = _mm512_set1_pd(1.0);

  SIMD_INLINE simd::f64x8 operator()(simd::f64x8 v, spline::DivisorIndex k) {
    const __m512d x = reinterpret_cast<__m512d>(v);
    const __m512d y = _mm512_set1_pd(spline::kDivisors[k].y);
    const __m512d r = _mm512_set1_pd(spline::kDivisors[k].r);
    const __m512d q = _mm512_mul_pd(x, r);
    const __m512d quotient = _mm512_fnmadd_pd(_mm512_fmsub_pd(q, y, x), r, q);
    const __m512i magnitude = _mm512_and_si512(_mm512_castpd_si512(x), _mm512_set1_epi64(INT64_MAX));
    smallest = _mm512_min_pd(_mm512_castsi512_pd(_mm512_sub_epi64(magnitude, _mm512_set1_epi64(1))), smallest);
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
