// The image-array look-up on 1024 x 1024 pixels with a table of 8 single
// images and a single position image, every method, with the table at the
// positions 0 ... 7 and at uneven ones; beside a plain streaming loop that
// reads every input once and writes the output once (the memory floor the
// look-up is measured against) and the literal per-pixel loop.
// Positions are random over the table and a little beyond its ends.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "imagelib/tov.h"
#include "imagelib/tov/image_array_lut.h"
#include "tests/native/literal/image_array_lut_literal.h"

namespace {

constexpr int32_t kSide = 1024;
constexpr int32_t kPixels = kSide * kSide;
// With eight table images and no positions passed, the table sits at 0 ... 7, so inputs drawn from
// [-0.25, 7.25) run a quarter step past each end.
constexpr int32_t kImages = 8;

// Holds the positions for the even table (in), those for the uneven table (uneven_in), the eight
// sample images and one output that every benchmark overwrites.
struct Data {
  std::vector<float> in, out;
  std::vector<std::vector<float>> table;
  std::vector<float> uneven_in;
  // Table positions for the uneven runs, from -1 to 9 with uneven gaps; uneven_in spans [-1.25,
  // 9.25), again a quarter beyond each end.
  std::vector<double> uneven = {-1.0, 0.5, 0.75, 2.0, 3.5, 3.75, 6.0, 9.0};
  Data() : in(kPixels), out(kPixels), table(kImages, std::vector<float>(kPixels)), uneven_in(kPixels) {
    // One generator with a fixed seed fills in, then uneven_in, then the table, so every run sees
    // the same values; changing that order changes the data.
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> position(-0.25f, 7.25f), sample(0.0f, 1000.0f);
    std::uniform_real_distribution<float> uneven_position(-1.25f, 9.25f);
    for (float& x : in) x = position(rng);
    for (float& x : uneven_in) x = uneven_position(rng);
    for (auto& image : table)
      for (float& v : image) v = sample(rng);
  }
};

// Built on the first call, which each benchmark makes before its timed loop, and shared by all of
// them afterwards.
Data& data() {
  static Data d;
  return d;
}

// Rate counter: pixels times iterations over elapsed time, e.g. 1,048,576 pixels at 2 ms per
// iteration gives about 524 Mpix/s.
void count_pixels(benchmark::State& state) {
  state.counters["Mpix/s"] =
      benchmark::Counter(double(kPixels) * 1e-6 * double(state.iterations()), benchmark::Counter::kIsRate);
}

// out = in + the sum of the table: every input read once, the output
// written once, nothing else.
void BM_streaming(benchmark::State& state) {
  Data& d = data();
  // Raw pointers to the table images, taken once, so the inner loop indexes plain arrays.
  const float* t[kImages];
  for (int32_t j = 0; j < kImages; ++j) t[j] = d.table[std::size_t(j)].data();
  for (auto _ : state) {
    // Per pixel: nine float reads (the input and eight table values) and one write, 40 bytes in
    // all.
    for (int32_t p = 0; p < kPixels; ++p) {
      float s = d.in[std::size_t(p)];
      for (int32_t j = 0; j < kImages; ++j) s += t[j][p];
      d.out[std::size_t(p)] = s;
    }
    benchmark::DoNotOptimize(d.out.data());
    benchmark::ClobberMemory();
  }
  count_pixels(state);
}

// Both plane lists point at the same images. The library takes a pointer and a count, the literal
// loop a vector. A null positions pointer selects the table at 0 ... 7; uneven runs pair uneven_in
// with d.uneven. The lists are built before the loop, so only the look-up itself is timed.
void BM_look_up(benchmark::State& state, int32_t method, bool uneven, bool literal_loop) {
  Data& d = data();
  std::vector<tov::lut::Plane> planes;
  std::vector<literal::Plane> literal_planes;
  for (const auto& image : d.table) {
    planes.push_back({image.data(), tov_DATATYPE_SFLOAT});
    literal_planes.push_back({image.data(), tov_DATATYPE_SFLOAT});
  }
  const float* in = uneven ? d.uneven_in.data() : d.in.data();
  const double* positions = uneven ? d.uneven.data() : nullptr;
  for (auto _ : state) {
    if (literal_loop)
      literal::look_up({in, tov_DATATYPE_SFLOAT}, literal_planes, positions, method, tov_BOUNDARY_SYMMETRIC,
                       kPixels, d.out.data(), tov_DATATYPE_SFLOAT);
    else
      tov::lut::look_up({in, tov_DATATYPE_SFLOAT}, planes.data(), kImages, positions, method,
                        tov_BOUNDARY_SYMMETRIC, kPixels, d.out.data(), tov_DATATYPE_SFLOAT);
    benchmark::DoNotOptimize(d.out.data());
    benchmark::ClobberMemory();
  }
  count_pixels(state);
}

// Each variant of the kernel on its own, positions 0 ... 7.
void BM_variant(benchmark::State& state, tov::lut::VectorPart part, int32_t method) {
  Data& d = data();
  std::vector<tov::lut::Plane> planes;
  for (const auto& image : d.table) planes.push_back({image.data(), tov_DATATYPE_SFLOAT});
  for (auto _ : state) {
    tov::lut::look_up_with(part, {d.in.data(), tov_DATATYPE_SFLOAT}, planes.data(), kImages, nullptr, method,
                           tov_BOUNDARY_SYMMETRIC, kPixels, d.out.data(), tov_DATATYPE_SFLOAT);
    benchmark::DoNotOptimize(d.out.data());
    benchmark::ClobberMemory();
  }
  count_pixels(state);
}

// Registration runs during static initialisation. Variants this processor cannot run are left out,
// not registered to fail. Each remaining variant gets all five methods, named
// BM_variant/<variant>/<method>.
const bool variants_registered = [] {
  const struct {
    const char* name;
    int32_t code;
  } methods[] = {{"zoh", tov::lut::kZoh},       {"linear", tov::lut::kLinear}, {"cubic4", tov::lut::kCubic4},
                 {"cubic3", tov::lut::kCubic3}, {"bspline", tov::lut::kBspline}};
  for (const auto& v : tov::lut::variants()) {
    if (!simd::runs(v.isa)) continue;
    for (const auto& m : methods)
      benchmark::RegisterBenchmark((std::string("BM_variant/") + v.name + "/" + m.name).c_str(), BM_variant, v.fn,
                                   m.code)
          ->Unit(benchmark::kMillisecond);
  }
  return true;
}();

BENCHMARK(BM_streaming)->Unit(benchmark::kMillisecond);
// Captured arguments: method, uneven table, literal loop. The literal loop is timed only for
// linear and bspline on the even table.
BENCHMARK_CAPTURE(BM_look_up, zoh, tov::lut::kZoh, false, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_look_up, linear, tov::lut::kLinear, false, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_look_up, cubic4, tov::lut::kCubic4, false, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_look_up, cubic3, tov::lut::kCubic3, false, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_look_up, bspline, tov::lut::kBspline, false, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_look_up, zoh_uneven, tov::lut::kZoh, true, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_look_up, linear_uneven, tov::lut::kLinear, true, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_look_up, cubic4_uneven, tov::lut::kCubic4, true, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_look_up, cubic3_uneven, tov::lut::kCubic3, true, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_look_up, bspline_uneven, tov::lut::kBspline, true, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_look_up, literal_linear, tov::lut::kLinear, false, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_look_up, literal_bspline, tov::lut::kBspline, false, true)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
