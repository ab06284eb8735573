/*
 * Sends the scatter-sum to the widest variant the processor runs: a scalar baseline here, and on
 * x86 AVX2 and AVX-512 builds defined elsewhere. The baseline walks the sources in column-major
 * order and hands each one to scatter_one with its translated position, so sources that land on
 * the same target are added in source order. The AVX2 build and the leftover rows of the AVX-512
 * build also go through scatter_one.
 */
#include "resample/scatter_sum_kernel.h"

#include "resample/scatter_sum_one.h"

namespace resample {

#if SIMD_X86
void scatter_sum_avx2(const double* in, const double* transx, const double* transy, int32_t M, int32_t N,
                      double* out);
void scatter_sum_avx512(const double* in, const double* transx, const double* transy, int32_t M, int32_t N,
                        double* out);
#endif

namespace {

// One source at a time: without AVX2 the four-lane code measured slower
// than this (scatter_sum_bench, x86-64).
void scatter_sum_baseline(const double* in, const double* transx, const double* transy, int32_t M, int32_t N,
                          double* out) {
  const double columns = static_cast<double>(N);
  const double rows = static_cast<double>(M);
  for (int32_t c = 0; c < N; ++c) {
    const std::ptrdiff_t col = static_cast<std::ptrdiff_t>(c) * M;
    // The position is the source's own column and row plus its translation. For example, source (r
    // = 2, c = 3) with transx 1.4 and transy -0.6 goes to scatter_one at x = 4.4, y = 1.4.
    for (int32_t r = 0; r < M; ++r)
      scatter_one(in[col + r], transx[col + r] + static_cast<double>(c), transy[col + r] + static_cast<double>(r),
                  M, columns, rows, out);
  }
}

const simd::Variant<ScatterKernel> kVariants[] = {
    {"baseline", simd::Isa::baseline, scatter_sum_baseline},
#if SIMD_X86
    {"avx2", simd::Isa::avx2, scatter_sum_avx2},
    {"avx512", simd::Isa::avx512, scatter_sum_avx512},
#endif
};

}  // namespace

simd::Table<ScatterKernel> scatter_sum_variants() { return simd::table(kVariants); }

void scatter_sum(const double* in, const double* transx, const double* transy, int32_t M, int32_t N,
                 double* out) {
  // The local static is set on the first call only, so later calls skip the table lookup.
  static const ScatterKernel best = scatter_sum_variants().best().fn;
  best(in, transx, transy, M, N, out);
}

}  // namespace resample
