// The image-array look-up four pixels at a time, built for AVX2.
#include "imagelib/tov/image_array_lut.h"
#include "simd/isa.h"

#if SIMD_X86
#include <immintrin.h>

#include <cstring>

#include "imagelib/tov/image_array_lut_lanes.h"

namespace tov::lut {
namespace {

struct Avx2 {
  static constexpr int32_t kWidth = 4;
  using V = simd::f64x4;
  using M = simd::i64x4;
  using Index = __m128i;
  typedef float f32x4 __attribute__((vector_size(16)));

  static SIMD_INLINE V splat(double a) { return simd::broadcast4(a); }
  static SIMD_INLINE M splat_bits(int64_t a) { return M{a, a, a, a}; }
  template <class T>
  static SIMD_INLINE V load(const T* p) {
    if constexpr (sizeof(T) == sizeof(float)) {
      // One widening load; the generic conversion splits it in halves.
      return (V)_mm256_cvtps_pd(_mm_loadu_ps(reinterpret_cast<const float*>(p)));
    } else {
      return simd::load<V>(reinterpret_cast<const double*>(p));
    }
  }
  template <class T>
  static SIMD_INLINE void store(T* p, V v) {
    if constexpr (sizeof(T) == sizeof(float)) {
      const f32x4 f = __builtin_convertvector(v, f32x4);  // rounds as a cast does
      std::memcpy(p, &f, sizeof f);
    } else {
      std::memcpy(p, &v, sizeof v);
    }
  }
  // The masked form, all lanes on: the plain one trips a false
  // "uninitialised" warning in GCC's own header.
  static SIMD_INLINE V gather(const double* base, Index i) {
    const __m256d all = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
    return (V)_mm256_mask_i32gather_pd(_mm256_setzero_pd(), base, i, all, 8);
  }
  static SIMD_INLINE Index truncate(V v) { return (Index)simd::truncate(v); }
  static SIMD_INLINE V to_double(Index i) { return simd::to_double((simd::i32x4)i); }
  static SIMD_INLINE Index splat_index(int32_t a) { return _mm_set1_epi32(a); }
  static SIMD_INLINE Index lane_ids() { return _mm_setr_epi32(0, 1, 2, 3); }
  static SIMD_INLINE Index add(Index a, Index b) { return _mm_add_epi32(a, b); }
  static SIMD_INLINE Index sub(Index a, Index b) { return _mm_sub_epi32(a, b); }
  static SIMD_INLINE Index mul(Index a, Index b) { return _mm_mullo_epi32(a, b); }
  static SIMD_INLINE Index min(Index a, Index b) { return _mm_min_epi32(a, b); }
  static SIMD_INLINE Index max(Index a, Index b) { return _mm_max_epi32(a, b); }
};

}  // namespace

int32_t look_up_avx2(const Request& q) { return look_up_lanes<Avx2>(q); }

}  // namespace tov::lut
#endif
