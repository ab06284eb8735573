// Megapixels per second of the spline warp on a 2048 x 2048 image with a
// smooth random field of a few pixels, beside the literal one-pixel,
// one-solve-at-a-time version compiled with the same flags, and each
// instruction-set variant of the kernel on its own.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "bench/resample_bench_data.h"
#include "bench/variants.h"
#include "resample/fieldwarp_spline_kernel.h"
#include "tests/native/literal/fieldwarp_spline_literal.h"

namespace {

void time_warp(benchmark::State& state, resample::SplineWarpKernel warp) {
  bench::ResampleData& d = bench::resample_data();
  for (auto _ : state) {
    warp(d.in.data(), d.smooth.data(), bench::kSide, bench::kSide, d.out.data());
    benchmark::DoNotOptimize(d.out.data());
    benchmark::ClobberMemory();
  }
  bench::count_megapixels(state);
}

void BM_spline_kernel(benchmark::State& s) { time_warp(s, resample::fieldwarp_spline); }
void BM_spline_literal(benchmark::State& s) { time_warp(s, literal::fieldwarp_spline); }

// The dispatched kernel and the literal loop side by side, then each variant.
BENCHMARK(BM_spline_kernel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_spline_literal)->Unit(benchmark::kMillisecond);
const bool registered = bench::register_variants("BM_spline", resample::fieldwarp_spline_variants(), time_warp);

}  // namespace

BENCHMARK_MAIN();
