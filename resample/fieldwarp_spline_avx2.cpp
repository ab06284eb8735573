// The spline warp built for AVX2.
#include "simd/isa.h"

#if SIMD_X86
#include "resample/fieldwarp_spline_lanes.h"

namespace resample {

void fieldwarp_spline_avx2(const double* in, const double* sv, int32_t M, int32_t N, double* out) {
  warp_columns<4, PlainDivision>(in, sv, M, N, out);
}

}  // namespace resample
#endif
