#include "simd/isa.h"

namespace simd {
namespace {

struct Support {
  bool avx = false, avx2 = false;
};

Support ask() {
  Support s;
#if SIMD_X86
  // The compiler's run-time query also checks that the operating system
  // saves the wide registers.
  __builtin_cpu_init();
  s.avx = __builtin_cpu_supports("avx");
  s.avx2 = __builtin_cpu_supports("avx2");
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
  }
  return false;
}

const char* isa_name(Isa isa) {
  switch (isa) {
    case Isa::baseline: return "baseline";
    case Isa::avx: return "avx";
    case Isa::avx2: return "avx2";
  }
  return "unknown";
}

}  // namespace simd
