// The spline warp built for AVX-512: two pixels' splines along the columns,
// or eight pixels' along the rows, per eight-lane solve, and the constant
// divisions without a divide instruction.
#include "simd/isa.h"

#if SIMD_X86
// GCC 12 takes the deliberately undefined pass-through operand inside its
// own AVX-512 intrinsics for an uninitialised read.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include "resample/fieldwarp_spline_lanes.h"
#include "resample/spline_fused_division.h"

namespace resample {

void fieldwarp_spline_avx512(const double* in, const double* sv, int32_t M, int32_t N, double* out) {
  warp_columns<8, FusedDivision4, FusedDivision8>(in, sv, M, N, out);
}

void spline_divide_avx512(const double* x, std::size_t n, int divisor, double* q) {
  divide_all<8, FusedDivision8>(x, n, static_cast<spline::DivisorIndex>(divisor), q);
}

}  // namespace resample
#endif
