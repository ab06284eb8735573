// Fast marching in the library beside the literal version (an indexed
// binary heap) on the same scenes: 1024 x 1024 and 128 x 128 x 128, open
// inside a zero border, one seed in the middle or 100 seeds at random,
// constant speed or a speed that varies smoothly between 0.5 and 2 with
// pixel noise. Reported: Mpix/s and the working storage in bytes per
// pixel beyond the images. The library's march is run with its own queue
// and, as "binary_heap", with the plain heap it can be forced to use.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <random>
#include <tuple>
#include <vector>

#include "imagelib/tov/fast_marching.h"
#include "tests/native/literal/fast_marching_literal.h"

namespace {

struct Scene {
  int dims;
  int32_t d[3];
  int32_t n;
  std::vector<float> speed, time, value, distance;
  std::vector<uint8_t> mask, seed;
};

// Scenes are built once each and shared by every benchmark that uses them.
Scene& scene(int dims, int seeds, bool varying) {
  static std::map<std::tuple<int, int, bool>, Scene> made;
  auto key = std::make_tuple(dims, seeds, varying);
  auto it = made.find(key);
  if (it != made.end()) return it->second;
  Scene& s = made[key];
  s.dims = dims;
  const int32_t side = dims == 2 ? 1024 : 128;
  s.d[0] = s.d[1] = side;
  s.d[2] = dims == 2 ? 1 : side;
  s.n = s.d[0] * s.d[1] * s.d[2];
  const size_t n = static_cast<size_t>(s.n);
  s.speed.assign(n, 1.0f);
  s.mask.assign(n, 0);
  s.seed.assign(n, 0);
  s.time.assign(n, 0.0f);
  s.value.assign(n, 0.0f);
  s.distance.assign(n, 0.0f);
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> noise(-0.1f, 0.1f);
  for (int32_t z = 0; z < s.d[2]; ++z)
    for (int32_t y = 0; y < side; ++y)
      for (int32_t x = 0; x < side; ++x) {
        const size_t i = static_cast<size_t>(x + side * (y + side * z));
        const bool inside = x > 0 && y > 0 && x < side - 1 && y < side - 1 && (dims == 2 || (z > 0 && z < side - 1));
        s.mask[i] = inside ? 1 : 0;
        if (varying) {
          const double smooth = 1.25 + 0.65 * std::sin(x / 37.0) * std::cos(y / 53.0 + z / 29.0);
          s.speed[i] = static_cast<float>(smooth) + noise(rng);
        }
      }
  if (seeds == 1) {
    const int32_t c = side / 2;
    s.seed[static_cast<size_t>(c + side * (c + side * (dims == 2 ? 0 : c)))] = 1;
  } else {
    std::uniform_int_distribution<int32_t> at(1, side - 2);
    for (int k = 0; k < seeds; ++k) {
      const int32_t x = at(rng), y = at(rng), z = dims == 2 ? 0 : at(rng);
      s.seed[static_cast<size_t>(x + side * (y + side * z))] = 1;
    }
  }
  return s;
}

void report(benchmark::State& state, const Scene& s, double working_bytes) {
  state.counters["Mpix/s"] = benchmark::Counter(double(s.n) * 1e-6 * double(state.iterations()),
                                                benchmark::Counter::kIsRate);
  if (working_bytes > 0) state.counters["B/pix"] = working_bytes / s.n;
}

// Arguments: dimensionality, seeds, varying speed (0 or 1).
template <tov::Wave W, tov::MarchQueue Q>
void BM_library(benchmark::State& state) {
  Scene& s = scene(int(state.range(0)), int(state.range(1)), state.range(2) != 0);
  tov::MarchInput in;
  in.dimensionality = s.dims;
  for (int k = 0; k < 3; ++k) in.sizes[k] = s.d[k];
  in.speed = s.speed.data();
  in.mask = s.mask.data();
  in.seed = s.seed.data();
  tov::MarchOutput out{s.time.data(), s.value.data(), s.distance.data()};
  size_t bytes = 0;
  for (auto _ : state) {
    const tov::MarchReport r = tov::march(W, in, out, Q);
    bytes = r.working_bytes;
    benchmark::DoNotOptimize(s.time.data());
    benchmark::ClobberMemory();
  }
  report(state, s, double(bytes));
}

template <bool Spherical>
void BM_literal(benchmark::State& state) {
  Scene& s = scene(int(state.range(0)), int(state.range(1)), state.range(2) != 0);
  literal::MarchArgs a;
  a.spherical = Spherical;
  a.dimensionality = s.dims;
  for (int k = 0; k < 3; ++k) a.sizes[k] = s.d[k];
  a.speed = s.speed.data();
  a.mask = s.mask.data();
  a.seed = s.seed.data();
  for (auto _ : state) {
    literal::march(a, s.time.data(), s.value.data(), s.distance.data());
    benchmark::DoNotOptimize(s.time.data());
    benchmark::ClobberMemory();
  }
  report(state, s, 0);
}

void scenes(benchmark::internal::Benchmark* b) {
  b->ArgNames({"dims", "seeds", "varying"});
  for (int dims : {2, 3})
    for (int seeds : {1, 100})
      for (int varying : {0, 1}) b->Args({dims, seeds, varying});
  b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_library<tov::Wave::plane, tov::MarchQueue::automatic>)->Name("plane")->Apply(scenes);
BENCHMARK(BM_library<tov::Wave::spherical, tov::MarchQueue::automatic>)->Name("spherical")->Apply(scenes);
BENCHMARK(BM_library<tov::Wave::plane, tov::MarchQueue::binary_heap>)->Name("plane_binary_heap")->Apply(scenes);
BENCHMARK(BM_literal<false>)->Name("literal_plane")->Apply(scenes);
BENCHMARK(BM_literal<true>)->Name("literal_spherical")->Apply(scenes);

}  // namespace

BENCHMARK_MAIN();
