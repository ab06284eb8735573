// Vector lanes for kernel code that is built once per instruction set.
//
// Include only from a kernel's variant source files, inside an anonymous
// namespace of theirs or through inline functions that never leave the
// file: the build compiles each variant file for its own instruction set
// (see simd_variant_sources in CMake), and nothing taking or returning a
// vector crosses from one such file to another. Lane arithmetic is IEEE
// double, one rounding per operator, the same on every instruction set;
// the types and operations below compile with GCC and clang alike.
#pragma once

#include <cstdint>
#include <cstring>

#define SIMD_INLINE inline __attribute__((always_inline))

namespace simd {

typedef double f64x2 __attribute__((vector_size(16)));
typedef double f64x4 __attribute__((vector_size(32)));
typedef double f64x8 __attribute__((vector_size(64)));
typedef int64_t i64x2 __attribute__((vector_size(16)));
typedef int64_t i64x4 __attribute__((vector_size(32)));  // masks of four-lane compares
typedef int32_t i32x4 __attribute__((vector_size(16)));

template <class V>
SIMD_INLINE V load(const double* p) {
  V v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

template <class V>
SIMD_INLINE void store(double* p, V v) {
  std::memcpy(p, &v, sizeof v);
}

SIMD_INLINE f64x2 broadcast2(double a) { return f64x2{a, a}; }
SIMD_INLINE f64x4 broadcast4(double a) { return f64x4{a, a, a, a}; }

// Two 16-byte halves into one four-lane vector: lo in lanes 0, 1.
SIMD_INLINE f64x4 join(f64x2 lo, f64x2 hi) { return __builtin_shufflevector(lo, hi, 0, 1, 2, 3); }
SIMD_INLINE f64x8 join(f64x4 lo, f64x4 hi) { return __builtin_shufflevector(lo, hi, 0, 1, 2, 3, 4, 5, 6, 7); }
SIMD_INLINE f64x4 low_half(f64x8 v) { return __builtin_shufflevector(v, v, 0, 1, 2, 3); }
SIMD_INLINE f64x4 high_half(f64x8 v) { return __builtin_shufflevector(v, v, 4, 5, 6, 7); }

// r[i] holds consecutive values of lane i; afterwards r[t] holds value t of
// every lane.
SIMD_INLINE void transpose(f64x2 r[2]) {
  const f64x2 a = __builtin_shufflevector(r[0], r[1], 0, 2);
  const f64x2 b = __builtin_shufflevector(r[0], r[1], 1, 3);
  r[0] = a;
  r[1] = b;
}

SIMD_INLINE void transpose(f64x4 r[4]) {
  const f64x4 t0 = __builtin_shufflevector(r[0], r[1], 0, 4, 2, 6);
  const f64x4 t1 = __builtin_shufflevector(r[0], r[1], 1, 5, 3, 7);
  const f64x4 t2 = __builtin_shufflevector(r[2], r[3], 0, 4, 2, 6);
  const f64x4 t3 = __builtin_shufflevector(r[2], r[3], 1, 5, 3, 7);
  r[0] = __builtin_shufflevector(t0, t2, 0, 1, 4, 5);
  r[1] = __builtin_shufflevector(t1, t3, 0, 1, 4, 5);
  r[2] = __builtin_shufflevector(t0, t2, 2, 3, 6, 7);
  r[3] = __builtin_shufflevector(t1, t3, 2, 3, 6, 7);
}

// Truncation toward zero of four doubles that fit 32 bits, and back.
SIMD_INLINE i32x4 truncate(f64x4 v) { return __builtin_convertvector(v, i32x4); }
SIMD_INLINE f64x4 to_double(i32x4 v) { return __builtin_convertvector(v, f64x4); }

}  // namespace simd
