// Megapixels per second of the linear warp on a 2048 x 2048 image, with a
// smooth random field of a few pixels and with a zero field, beside the
// literal one-pixel-at-a-time version, and each variant of the kernel on its own.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "bench/resample_bench_data.h"
#include "bench/variants.h"
#include "resample/fieldwarp_kernel.h"
#include "tests/native/literal/fieldwarp_literal.h"

namespace {

void time_warp(benchmark::State& state, resample::WarpKernel warp, bool smooth) {
  bench::ResampleData& d = bench::resample_data();
  const std::vector<double>& sv = smooth ? d.smooth : d.zero;
  for (auto _ : state) {
    warp(d.in.data(), sv.data(), bench::kSide, bench::kSide, d.out.data());
    benchmark::DoNotOptimize(d.out.data());
    benchmark::ClobberMemory();
  }
  bench::count_megapixels(state);
}

void BM_kernel_smooth(benchmark::State& s) { time_warp(s, resample::fieldwarp_linear, true); }
void BM_kernel_zero(benchmark::State& s) { time_warp(s, resample::fieldwarp_linear, false); }
void BM_literal_smooth(benchmark::State& s) { time_warp(s, literal::fieldwarp_linear, true); }
void BM_literal_zero(benchmark::State& s) { time_warp(s, literal::fieldwarp_linear, false); }

BENCHMARK(BM_kernel_smooth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_literal_smooth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_kernel_zero)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_literal_zero)->Unit(benchmark::kMillisecond);
const bool registered = bench::register_variants(
    "smooth", resample::fieldwarp_linear_variants(),
    [](benchmark::State& s, resample::WarpKernel fn) { time_warp(s, fn, true); });

}  // namespace

BENCHMARK_MAIN();
