/*
 * Answers whether the processor runs each instruction set. The first call to runs() queries the
 * compiler's CPU detection and caches the flags in a function-local static. Builds other than
 * x86-64 leave every flag false, so only the baseline runs there.
 */
#include "simd/isa.h"

namespace simd {
namespace {

struct Support {
  bool avx = false, avx2 = false, avx512 = false;
};

Support ask() {
  Support s;
#if SIMD_X86
  // The compiler's run-time query also checks that the operating system
  // saves the wide registers.
  __builtin_cpu_init();
  s.avx = __builtin_cpu_supports("avx");
  s.avx2 = __builtin_cpu_supports("avx2");
  // AVX-512 counts only when AVX2, fused multiply-add and the F, DQ and VL extensions are all
  // present, matching the set that Isa::avx512 promises.
  s.avx512 = s.avx2 && __builtin_cpu_supports("fma") && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
             __builtin_cpu_supports("avx512vl");
#endif
  return s;
}

}  // namespace

bool runs(Isa isa) {
  static const Support support = ask();
  switch (isa) {
    case Isa::baseline: return true;
    case Isa::avx: return support.avx;
    case Isa::avx2: return support.avx2;
    case Isa::avx512: return support.avx512;
  }
  return false;
}

const char* isa_name(Isa isa) {
  switch (isa) {
    case Isa::baseline: return "baseline";
    case Isa::avx: return "avx";
    case Isa::avx2: return "avx2";
    case Isa::avx512: return "avx512";
  }
  return "unknown";
}

}  // namespace simd
