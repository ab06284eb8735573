#include "resample/fieldwarp_spline_kernel.h"

#include "resample/fieldwarp_spline_lanes.h"

namespace resample {

#if SIMD_X86
void fieldwarp_spline_avx2(const double* in, const double* sv, int32_t M, int32_t N, double* out);
#endif

namespace {

void fieldwarp_spline_baseline(const double* in, const double* sv, int32_t M, int32_t N, double* out) {
  warp_columns(in, sv, M, N, out);
}

const simd::Variant<SplineWarpKernel> kVariants[] = {
    {"baseline", simd::Isa::baseline, fieldwarp_spline_baseline},
#if SIMD_X86
    {"avx2", simd::Isa::avx2, fieldwarp_spline_avx2},
#endif
};

}  // namespace

simd::Table<SplineWarpKernel> fieldwarp_spline_variants() { return simd::table(kVariants); }

void fieldwarp_spline(const double* in, const double* sv, int32_t M, int32_t N, double* out) {
  static const SplineWarpKernel best = fieldwarp_spline_variants().best().fn;
  best(in, sv, M, N, out);
}

}  // namespace resample
