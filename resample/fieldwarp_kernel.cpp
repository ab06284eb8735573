/*
 * Chooses how the linear field warp runs. A table lists the pixel-by-pixel variant and, on x86
 * builds, the AVX2 and AVX-512 variants, and fieldwarp_linear calls whichever entry the table
 * ranks best.
 */
#include "resample/fieldwarp_kernel.h"

#include "resample/fieldwarp_pixel.h"

namespace resample {

#if SIMD_X86
void fieldwarp_linear_avx2(const double* in, const double* sv, int32_t M, int32_t N, double* out);
void fieldwarp_linear_avx512(const double* in, const double* sv, int32_t M, int32_t N, double* out);
#endif

namespace {

const simd::Variant<WarpKernel> kVariants[] = {
    {"scalar", simd::Isa::baseline, warp_pixel_by_pixel},
#if SIMD_X86
    {"avx2", simd::Isa::avx2, fieldwarp_linear_avx2},
    {"avx512", simd::Isa::avx512, fieldwarp_linear_avx512},
#endif
};

}  // namespace

simd::Table<WarpKernel> fieldwarp_linear_variants() { return simd::table(kVariants); }

void fieldwarp_linear(const double* in, const double* sv, int32_t M, int32_t N, double* out) {
  // The choice is made once, on the first call, as a function-local static, and later calls reuse
  // it.
  static const WarpKernel best = fieldwarp_linear_variants().best().fn;
  best(in, sv, M, N, out);
}

}  // namespace resample
