// Registers one benchmark per variant of a kernel's table, so that every
// variant is timed beside the dispatched kernel and the literal loop; a
// variant the processor cannot run reports that instead of a time.
#pragma once

#include <benchmark/benchmark.h>

#include <string>

#include "simd/isa.h"

namespace bench {

// run(state, fn) times one variant's function.
template <class Fn, class Run>
bool register_variants(const std::string& prefix, simd::Table<Fn> table, Run run) {
  for (const simd::Variant<Fn>& v : table) {
    benchmark::RegisterBenchmark((prefix + "/" + v.name).c_str(),
                                 [v, run](benchmark::State& state) {
                                   if (!simd::runs(v.isa)) {
                                     state.SkipWithError((std::string("needs ") + simd::isa_name(v.isa)).c_str());
                                     return;
                                   }
                                   run(state, v.fn);
                                 })
        ->Unit(benchmark::kMillisecond);
  }
  return true;
}

}  // namespace bench
