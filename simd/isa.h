// Which instruction sets this processor runs, asked once, and the variant
// tables through which every kernel with vector code is dispatched, tested
// and benchmarked alike.
//
// A kernel lists its variants from the plainest to the widest; the
// dispatcher takes the widest the processor runs. Every variant gives the
// same bits, so the choice changes only the speed. Instruction sets beyond
// the baseline exist only on x86-64 (SIMD_X86); elsewhere the table holds
// the portable variants alone.
#pragma once

#include <cstddef>

#if defined(__x86_64__) || defined(_M_X64)
#define SIMD_X86 1
#else
#define SIMD_X86 0
#endif

namespace simd {

enum class Isa {
  baseline,  // what every build runs: SSE2 on x86-64, NEON on 64-bit ARM
  avx,
  avx2,
  avx512,  // AVX-512 F, DQ and VL, with fused multiply-add
};

// Whether the processor (and the operating system) runs code built for `isa`.
bool runs(Isa isa);
const char* isa_name(Isa isa);

template <class Fn>
struct Variant {
  const char* name;
  Isa isa;
  Fn fn;
};

// A kernel's variants, plainest first.
template <class Fn>
struct Table {
  const Variant<Fn>* first;
  std::size_t count;
  const Variant<Fn>* begin() const { return first; }
  const Variant<Fn>* end() const { return first + count; }
  // The widest variant the processor runs; the first is always runnable.
  const Variant<Fn>& best() const {
    const Variant<Fn>* pick = first;
    for (const Variant<Fn>* v = begin(); v != end(); ++v)
      if (runs(v->isa)) pick = v;
    return *pick;
  }
};

template <class Fn, std::size_t N>
constexpr Table<Fn> table(const Variant<Fn> (&variants)[N]) {
  return Table<Fn>{variants, N};
}

}  // namespace simd
