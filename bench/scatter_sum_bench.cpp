// Megapixels per second of the translated accumulation on a 2048 x 2048
// image with a smooth random translation field of a few pixels, beside the
// literal loop compiled with the same flags, a streaming pass of the same
// bytes per pixel, and each instruction-set variant of the kernel on its
// own; then the fraction of the bandwidth limit the kernel reaches.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "bench/ratios.h"
#include "bench/resample_bench_data.h"
#include "bench/variants.h"
#include "resample/scatter_sum_kernel.h"
#include "tests/native/literal/scatter_sum_literal.h"

namespace {

void time_scatter(benchmark::State& state, resample::ScatterKernel scatter) {
  bench::ResampleData& d = bench::resample_data();
  const double* tx = d.smooth.data();
  const double* ty = tx + d.in.size();
  for (auto _ : state) {
    // The output starts zero-filled, as the host creates it; the fill is
    // the host's work and is not timed.
    state.PauseTiming();
    std::fill(d.out.begin(), d.out.end(), 0.0);
    state.ResumeTiming();
    scatter(d.in.data(), tx, ty, bench::kSide, bench::kSide, d.out.data());
    benchmark::DoNotOptimize(d.out.data());
    benchmark::ClobberMemory();
  }
  bench::count_megapixels(state);
}

void BM_scatter_kernel(benchmark::State& s) { time_scatter(s, resample::scatter_sum); }
void BM_scatter_literal(benchmark::State& s) { time_scatter(s, literal::scatter_sum); }

// The dispatched kernel and the literal loop side by side, then each variant.
BENCHMARK(BM_scatter_kernel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_scatter_literal)->Unit(benchmark::kMillisecond);
void BM_stream_40B(benchmark::State& s) { bench::time_stream(s, true); }
BENCHMARK(BM_stream_40B)->Unit(benchmark::kMillisecond);
const bool registered = bench::register_variants("BM_scatter", resample::scatter_sum_variants(), time_scatter);

}  // namespace

int main(int argc, char** argv) {
  return bench::run_with_ratios(
      argc, argv,
      {{"fraction of the bandwidth limit (stream / kernel)", "BM_stream_40B", "BM_scatter_kernel"}});
}
