// Megapixels per second of the spline warp on a 2048 x 2048 image with a
// smooth random field of a few pixels, beside the literal one-pixel,
// one-solve-at-a-time version compiled with the same flags, the peer
// library's cubic remap and a streaming pass of the same bytes per pixel,
// and each instruction-set variant of the kernel on its own; then the ratios
// of their CPU times.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "bench/ratios.h"
#include "bench/remap_peer.h"
#include "bench/resample_bench_data.h"
#include "bench/variants.h"
#include "resample/fieldwarp_spline_kernel.h"
#include "tests/native/literal/fieldwarp_spline_literal.h"

namespace {

using bench::time_warp;

void time_smooth(benchmark::State& state, resample::SplineWarpKernel warp) { time_warp(state, warp, true); }

void BM_spline_kernel(benchmark::State& s) { time_smooth(s, resample::fieldwarp_spline); }
void BM_spline_kernel_zero(benchmark::State& s) { time_warp(s, resample::fieldwarp_spline, false); }
void BM_spline_literal(benchmark::State& s) { time_smooth(s, literal::fieldwarp_spline); }

// The dispatched kernel and the literal loop side by side, then each variant.
BENCHMARK(BM_spline_kernel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_spline_literal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_spline_kernel_zero)->Unit(benchmark::kMillisecond);
#if BENCH_WITH_OPENCV
void BM_remap_cubic(benchmark::State& s) { bench::time_remap(s, cv::INTER_CUBIC); }
BENCHMARK(BM_remap_cubic)->Unit(benchmark::kMillisecond);
#endif
void BM_stream_32B(benchmark::State& s) { bench::time_stream(s, false); }
BENCHMARK(BM_stream_32B)->Unit(benchmark::kMillisecond);
const bool registered = bench::register_variants("BM_spline", resample::fieldwarp_spline_variants(), time_smooth);

}  // namespace

int main(int argc, char** argv) {
  return bench::run_with_ratios(argc, argv,
                                {{"remap cubic time / kernel time", "BM_remap_cubic", "BM_spline_kernel"},
                                 {"fraction of the bandwidth limit (stream / kernel)", "BM_stream_32B",
                                  "BM_spline_kernel"}});
}
