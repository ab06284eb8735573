// The per-pixel look-up of an image stack: the kernel behind
// tov_ImageArrayLUT, over plain pointers and sizes so that tests and
// benchmarks can call it without images or resource lists.
#pragma once

#include <cstdint>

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

}  // namespace tov::lut
