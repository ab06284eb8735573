// The batched gridding engine in four-lane vectors, built for AVX.
#include "simd/isa.h"

#if SIMD_X86
#include "fourier/gridding_engine.h"

namespace fourier {

void run_batch_avx(const Batch& b, int A, const double G[kTaps], const double* re, const double* im) {
  if (A == 1)
    run_batch_lanes<4, 1>(b, G, re, im);
  else
    run_batch_lanes<4, kTaps>(b, G, re, im);
}

// The power tables in plain doubles, but vectorised by the compiler for AVX.
void complete_avx(Batch& b, int A, const double* Gc) { complete_body(b, A, Gc); }

void shared_rows_avx(const double* re, const double* im, const int64_t taps[kTaps], const double w[kTaps],
                     int32_t n, double* out_re, double* out_im) {
  shared_rows_body<4>(re, im, taps, w, n, out_re, out_im);
}

}  // namespace fourier
#endif
