// Cubic-spline pull-warp of a 2-D image along a per-pixel displacement field.
//
// in   M x N doubles, column-major: element (r, c) at r + c*M.
// sv   M x N x 2 doubles: plane 0 is the displacement along columns, plane 1
//      along rows, in pixels. Output pixel (r, c) samples `in` at
//      x = c - sv(r, c, 0), y = r - sv(r, c, 1).
// out  M x N doubles, every element written once, in column-major order.
//
// A position outside [0, N-1] x [0, M-1] (bounds inclusive, on the unrounded
// position) gives 0; a NaN position that is not outside gives NaN. The base
// index is the nearest integer with halves upward, stepped back by one at the
// last index so that the fraction runs to 1. The 4 x 4 neighbourhood starts
// one before the base index on each axis; indices past an edge repeat the
// edge sample. Four local splines along the columns (one per neighbourhood
// row), evaluated at the column fraction, feed one spline along the rows,
// evaluated at the row fraction.
//
// Never reads outside `in` or `sv`, allocates nothing, calls no host. Every
// variant gives the same bits; the widest one the processor runs is used.
#pragma once

#include <cstddef>
#include <cstdint>

#include "simd/isa.h"

namespace resample {

using SplineWarpKernel = void (*)(const double* in, const double* sv, int32_t M, int32_t N, double* out);

void fieldwarp_spline(const double* in, const double* sv, int32_t M, int32_t N, double* out);

// Every variant behind fieldwarp_spline: the same four-lane code built for
// the baseline instruction set and for AVX2, and with AVX-512 eight pixels
// per step, dividing by the solve's constant divisors with fused
// multiply-add (resample/spline_constants.h). The fused division on four
// lanes measured slower than the divide instruction (fieldwarp_spline_bench
// on x86-64 with AVX-512), so the four-lane variants keep dividing.
simd::Table<SplineWarpKernel> fieldwarp_spline_variants();

// The division by constant divisor `divisor` (spline::DivisorIndex) of each
// variant, over n numerators: the piece of the solve that differs between
// variants, for the tests to compare with real division.
using SplineDivision = void (*)(const double* x, std::size_t n, int divisor, double* q);
simd::Table<SplineDivision> spline_division_variants();

}  // namespace resample
