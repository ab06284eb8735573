/*
 * Chooses and runs the cubic-spline warp: a baseline built here from the shared four-lane code
 * with real division, and on x86 AVX2 and AVX-512 builds defined elsewhere. A second table holds
 * the division step of each variant on its own, so the tests can compare it with real division.
 * fieldwarp_spline looks up the best warp entry on its first call and calls that entry every time
 * after.
 */
#include "resample/fieldwarp_spline_kernel.h"

#include "resample/fieldwarp_spline_lanes.h"

namespace resample {

#if SIMD_X86
void fieldwarp_spline_avx2(const double* in, const double* sv, int32_t M, int32_t N, double* out);
void fieldwarp_spline_avx512(const double* in, const double* sv, int32_t M, int32_t N, double* out);
void spline_divide_avx512(const double* x, std::size_t n, int divisor, double* q);
#endif

namespace {

void fieldwarp_spline_baseline(const double* in, const double* sv, int32_t M, int32_t N, double* out) {
  warp_columns<4, PlainDivision>(in, sv, M, N, out);
}

void spline_divide_baseline(const double* x, std::size_t n, int divisor, double* q) {
  // The int divisor becomes a spline::DivisorIndex. PlainDivision's exact() always returns true,
  // so divide_all never falls back to a second division here.
  divide_all<4, PlainDivision>(x, n, static_cast<spline::DivisorIndex>(divisor), q);
}

const simd::Variant<SplineWarpKernel> kVariants[] = {
    {"baseline", simd::Isa::baseline, fieldwarp_spline_baseline},
#if SIMD_X86
    {"avx2", simd::Isa::avx2, fieldwarp_spline_avx2},
    {"avx512", simd::Isa::avx512, fieldwarp_spline_avx512},
#endif
};

const simd::Variant<SplineDivision> kDivisionVariants[] = {
    {"baseline", simd::Isa::baseline, spline_divide_baseline},
#if SIMD_X86
    {"avx512", simd::Isa::avx512, spline_divide_avx512},
#endif
};

}  // namespace

simd::Table<SplineWarpKernel> fieldwarp_spline_variants() { return simd::table(kVariants); }
simd::Table<SplineDivision> spline_division_variants() { return simd::table(kDivisionVariants); }

void fieldwarp_spline(const double* in, const double* sv, int32_t M, int32_t N, double* out) {
  // The local static is set on the first call only, so the table is searched once and later calls
  // go straight to the chosen function.
  static const SplineWarpKernel best = fieldwarp_spline_variants().best().fn;
  best(in, sv, M, N, out);
}

}  // namespace resample
