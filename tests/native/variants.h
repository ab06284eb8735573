// Kernel variants as parameters of GoogleTest tests: each variant of a
// kernel's table, and the dispatched entry point beside them, is a test of
// its own, and a variant the processor cannot run shows as skipped.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "simd/isa.h"

namespace fixtures {

// The kernel's table with the dispatched function in front.
template <class Fn>
std::vector<simd::Variant<Fn>> variants_of(simd::Table<Fn> table, Fn dispatched) {
  std::vector<simd::Variant<Fn>> all{{"dispatched", simd::Isa::baseline, dispatched}};
  for (const simd::Variant<Fn>& v : table) all.push_back(v);
  return all;
}

template <class Fn>
std::vector<simd::Variant<Fn>> variants_of(simd::Table<Fn> table) {
  return std::vector<simd::Variant<Fn>>(table.begin(), table.end());
}

struct VariantName {
  template <class Fn>
  std::string operator()(const ::testing::TestParamInfo<simd::Variant<Fn>>& info) const {
    return info.param.name;
  }
};

}  // namespace fixtures

namespace simd {
// Lets GoogleTest print a variant in its messages.
template <class Fn>
void PrintTo(const Variant<Fn>& v, std::ostream* os) {
  *os << v.name;
}
}  // namespace simd

#define SKIP_UNLESS_RUNS(variant)                                                  \
  if (!simd::runs((variant).isa))                                                  \
  GTEST_SKIP() << (variant).name << " needs " << simd::isa_name((variant).isa)     \
               << ", which this processor does not run"
