// Upper envelope, Mpix/s, beside the literal version: 1024 x 1024 and
// 256 x 256 x 64 images of float, uint8 and uint16 data, smooth blobs under
// noise (many small bumps that the limits merge, a few large regions that
// stay), at the lowest and the highest connectivity. All three outputs are
// written.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <random>
#include <vector>

#include "imagelib/tov.h"
#include "imagelib/tov/upper_envelope.h"
#include "tests/native/literal/upper_envelope_literal.h"

namespace {

struct Shape {
  std::vector<int32_t> sizes;
  // Multiplies all sizes: 1024 x 1024 gives 1048576 and 256 x 256 x 64 gives 4194304, both well
  // inside int32.
  int32_t pixels() const {
    int32_t n = 1;
    for (int32_t s : sizes) n *= s;
    return n;
  }
};

// Index 0 is the 2-D shape and index 1 the 3-D one; benchmark argument range(0) picks between
// them.
const Shape kShapes[2] = {{{1024, 1024}}, {{256, 256, 64}}};

// Blobs in [0, 1] with noise, one field per shape, shared by every type.
const std::vector<double>& field(int shape) {
  // Each field is built once per shape and then reused; references into a std::map stay valid when
  // later shapes are inserted.
  static std::map<int, std::vector<double>> fields;
  auto it = fields.find(shape);
  if (it != fields.end()) return it->second;
  const Shape& s = kShapes[shape];
  const int32_t d = static_cast<int32_t>(s.sizes.size());
  // The fixed seed gives every run and every element type the same blobs and noise.
  std::mt19937 rng(1212);
  std::uniform_real_distribution<double> u(0, 1);
  struct Blob {
    double centre[3], radius, height;
  };
  std::vector<Blob> blobs(40);
  for (Blob& b : blobs) {
    for (int32_t k = 0; k < d; ++k) b.centre[k] = u(rng) * s.sizes[static_cast<size_t>(k)];
    b.radius = 4 + 20 * u(rng);
    b.height = 0.3 + 0.6 * u(rng);
  }
  std::vector<double> v(static_cast<size_t>(s.pixels()));
  for (size_t i = 0; i < v.size(); ++i) {
    double c[3] = {};
    // Splits the linear index with the first axis fastest: in 1024 x 1024, i = 1025 gives c = (1,
    // 1).
    size_t rest = i;
    for (int32_t k = 0; k < d; ++k) {
      c[k] = double(rest % static_cast<size_t>(s.sizes[static_cast<size_t>(k)]));
      rest /= static_cast<size_t>(s.sizes[static_cast<size_t>(k)]);
    }
    double x = 0.05 * u(rng);
    for (const Blob& b : blobs) {
      double r2 = 0;
      for (int32_t k = 0; k < d; ++k) r2 += (c[k] - b.centre[k]) * (c[k] - b.centre[k]);
      // Blobs farther than four radii are skipped, where their term would be below exp(-8) of
      // their height.
      if (r2 < 16 * b.radius * b.radius) x += b.height * std::exp(-r2 / (2 * b.radius * b.radius));
    }
    // Every term is non-negative, so clamping at 1 keeps the value in [0, 1] for the integer
    // conversions.
    v[i] = std::min(x, 1.0);
  }
  return fields.emplace(shape, std::move(v)).first->second;
}

template <class T> struct Traits;
template <> struct Traits<float> {
  // Each depth is about the same fraction of the type's range: 0.04 of [0, 1], 10 of 255 and 2600
  // of 65535 are all near 0.04.
  static constexpr int32_t code = tov_DATATYPE_SFLOAT;
  static float from(double x) { return static_cast<float>(x); }
  static constexpr double depth = 0.04;
};
template <> struct Traits<uint8_t> {
  static constexpr int32_t code = tov_DATATYPE_UINT8;
  // x in [0, 1] rounds to 0 .. 255, so the cast cannot wrap.
  static uint8_t from(double x) { return static_cast<uint8_t>(std::lround(255 * x)); }
  static constexpr double depth = 10;
};
template <> struct Traits<uint16_t> {
  static constexpr int32_t code = tov_DATATYPE_UINT16;
  static uint16_t from(double x) { return static_cast<uint16_t>(std::lround(65535 * x)); }
  static constexpr double depth = 2600;
};

constexpr int32_t kMaxSize = 16;

template <class T>
const std::vector<T>& image(int shape) {
  // Converted images are cached per shape and per type, sharing the double field underneath.
  static std::map<int, std::vector<T>> images;
  auto it = images.find(shape);
  if (it != images.end()) return it->second;
  std::vector<T> v;
  for (double x : field(shape)) v.push_back(Traits<T>::from(x));
  return images.emplace(shape, std::move(v)).first->second;
}

// range(0): shape; range(1): 1 for the lowest connectivity, 0 for the highest.
template <class T, bool Literal>
void run(benchmark::State& state) {
  const int shape = static_cast<int>(state.range(0));
  const Shape& s = kShapes[shape];
  const int32_t d = static_cast<int32_t>(s.sizes.size());
  // Argument 1 gives connectivity 1; argument 0 gives d, which is 2 or 3.
  const int32_t connectivity = state.range(1) == 1 ? 1 : d;
  const std::vector<T>& in = image<T>(shape);
  // The output buffers are allocated once, so allocation stays out of the timed loop.
  std::vector<T> top(in.size());
  std::vector<uint8_t> at(in.size());
  std::vector<uint32_t> id(in.size());
  for (auto _ : state) {
    if (Literal)
      literal::upper_envelope(in.data(), s.sizes, connectivity, Traits<T>::depth, kMaxSize, top.data(),
                              at.data(), id.data());
    else
      tov::upper_envelope(Traits<T>::code, in.data(), d, s.sizes.data(), connectivity, Traits<T>::depth,
                          kMaxSize, top.data(), at.data(), id.data());
    // These calls stop the compiler from dropping the work as unused.
    benchmark::DoNotOptimize(top.data());
    benchmark::ClobberMemory();
  }
  // The region count is the largest id left by the last iteration.
  uint32_t regions = 0;
  for (uint32_t x : id) regions = std::max(regions, x);
  state.counters["regions"] = regions;
  // kIsRate divides by elapsed time: 1048576 pixels over 100 iterations in one second reads about
  // 104.9.
  state.counters["Mpix/s"] = benchmark::Counter(double(s.pixels()) * 1e-6 * double(state.iterations()),
                                                benchmark::Counter::kIsRate);
}

void cases(benchmark::internal::Benchmark* b) {
  b->ArgNames({"3d", "conn1"});
  // There are four cases: each shape at the lowest and the highest connectivity.
  for (int shape : {0, 1})
    for (int low : {1, 0}) b->Args({shape, low});
  b->Unit(benchmark::kMillisecond);
}

// Each type is registered as an envelope and literal pair, so the two appear side by side.
BENCHMARK(run<float, false>)->Name("envelope/float")->Apply(cases);
BENCHMARK(run<float, true>)->Name("literal/float")->Apply(cases);
BENCHMARK(run<uint8_t, false>)->Name("envelope/uint8")->Apply(cases);
BENCHMARK(run<uint8_t, true>)->Name("literal/uint8")->Apply(cases);
BENCHMARK(run<uint16_t, false>)->Name("envelope/uint16")->Apply(cases);
BENCHMARK(run<uint16_t, true>)->Name("literal/uint16")->Apply(cases);

}  // namespace

BENCHMARK_MAIN();
