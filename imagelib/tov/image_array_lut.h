// The per-pixel look-up of an image stack: the kernel behind
// tov_ImageArrayLUT, over plain pointers and sizes so that tests and
// benchmarks can call it without images or resource lists.
#pragma once

#include <cstdint>

#include "simd/isa.h"

namespace tov::lut {

// Method codes, as tov_ImageArrayLUT takes them.
enum : int32_t {
  kDefault = 0,  // linear
  kBspline = 1,  // not-a-knot cubic spline through all samples
  kCubic4 = 2,   // cubic convolution, parameter -0.5
  kCubic3 = 3,   // monotone piecewise-cubic Hermite
  kLinear = 4,
  kZoh = 5,
  kMethodCount = 6
};

// Pixel data of one image: `pixels` elements of a real data type code
// (bin8 read as its bytes), never written.
struct Plane {
  const void* data;
  int32_t type;
};

// Writes out[p], for every pixel p < pixels, the value at position in[p] of
// the table whose samples are table[0][p] ... table[count - 1][p], placed at
// positions[0..count-1] (strictly increasing and finite, with finite gaps),
// or at 0 ... count - 1 when positions is null. `out_type` is sfloat or
// dfloat; every value is computed in double and rounded once on the store.
// `boundary` (a tov_BOUNDARY_ code) gives the samples one step beyond either
// end that the 4-cubic method reads. Arguments are not checked: the caller
// gives count >= 1, a method code below kMethodCount and planes of `pixels`
// elements. Reads nothing outside the planes; may allocate scratch and then
// throws std::bad_alloc when it cannot.
void look_up(Plane in, const Plane* table, int32_t count, const double* positions, int32_t method,
             int32_t boundary, int32_t pixels, void* out, int32_t out_type);

// The vector variants, plainest first (simd/isa.h). A variant looks up
// pixels [0, done) of a call it supports, with the very arithmetic of the
// plain code, and returns done; the plain code does the remaining pixels,
// all of them when a variant returns 0. Each plane is already of the one
// type named (all table images share it).
struct Request {
  Plane in;
  const void* const* planes;
  int32_t table_type;
  int32_t count;
  const double* positions;  // null: 0 ... count - 1
  const double* gaps;       // positions[k + 1] - positions[k]; 1 for the last
  int32_t method;           // never kDefault; count 1 comes as kZoh
  int32_t boundary;
  int32_t pixels;
  void* out;
  int32_t out_type;
};
using VectorPart = int32_t (*)(const Request&);
simd::Table<VectorPart> variants();

// look_up with a chosen variant instead of the widest the processor runs.
void look_up_with(VectorPart part, Plane in, const Plane* table, int32_t count, const double* positions,
                  int32_t method, int32_t boundary, int32_t pixels, void* out, int32_t out_type);

}  // namespace tov::lut
