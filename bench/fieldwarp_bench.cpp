// Megapixels per second of the linear warp on a 2048 x 2048 image, with a
// smooth random field of a few pixels and with a zero field, beside the
// literal one-pixel-at-a-time version, the peer library's linear remap and
// a streaming pass of the same bytes per pixel, and each variant of the
// kernel on its own; then the ratios of their CPU times.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "bench/ratios.h"
#include "bench/remap_peer.h"
#include "bench/resample_bench_data.h"
#include "bench/variants.h"
#include "resample/fieldwarp_kernel.h"
#include "tests/native/literal/fieldwarp_literal.h"

namespace {

using bench::time_warp;

void BM_kernel_smooth(benchmark::State& s) { time_warp(s, resample::fieldwarp_linear, true); }
void BM_kernel_zero(benchmark::State& s) { time_warp(s, resample::fieldwarp_linear, false); }
void BM_literal_smooth(benchmark::State& s) { time_warp(s, literal::fieldwarp_linear, true); }
void BM_literal_zero(benchmark::State& s) { time_warp(s, literal::fieldwarp_linear, false); }

void BM_stream_32B(benchmark::State& s) { bench::time_stream(s, false); }

BENCHMARK(BM_kernel_smooth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_literal_smooth)->Unit(benchmark::kMillisecond);
#if BENCH_WITH_OPENCV
void BM_remap_linear(benchmark::State& s) { bench::time_remap(s, cv::INTER_LINEAR); }
BENCHMARK(BM_remap_linear)->Unit(benchmark::kMillisecond);
#endif
BENCHMARK(BM_stream_32B)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_kernel_zero)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_literal_zero)->Unit(benchmark::kMillisecond);
const bool registered = bench::register_variants(
    "smooth", resample::fieldwarp_linear_variants(),
    [](benchmark::State& s, resample::WarpKernel fn) { time_warp(s, fn, true); });

}  // namespace

int main(int argc, char** argv) {
  return bench::run_with_ratios(argc, argv,
                                {{"remap linear time / kernel time", "BM_remap_linear", "BM_kernel_smooth"},
                                 {"fraction of the bandwidth limit (stream / kernel)", "BM_stream_32B",
                                  "BM_kernel_smooth"}});
}
