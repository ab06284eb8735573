// The spline warp built for AVX2 with FMA: the solve's constant divisions
// without a divide instruction.
#include "simd/isa.h"

#if SIMD_X86
#include "resample/fieldwarp_spline_lanes.h"
#include "resample/spline_fused_division.h"

namespace resample {

void fieldwarp_spline_avx2_fma(const double* in, const double* sv, int32_t M, int32_t N, double* out) {
  warp_columns<4, FusedDivision4>(in, sv, M, N, out);
}

void spline_divide_avx2_fma(const double* x, std::size_t n, int divisor, double* q) {
  divide_all<4, FusedDivision4>(x, n, static_cast<spline::DivisorIndex>(divisor), q);
}

}  // namespace resample
#endif
