// The constants of the four-sample clamped spline solve, and the divisors
// the solve and the evaluation divide by.
//
// For four samples the elimination's pivots and multipliers do not depend on
// the samples, so they are formed once, by the same operations in the same
// order as the general solver: identical bits.
#pragma once

namespace resample {
namespace spline {

constexpr double kAlpha0 = -0.5;
constexpr double kP1 = 0.5 * kAlpha0 + 2.0;
constexpr double kAlpha1 = -0.5 / kP1;
constexpr double kP2 = 0.5 * kAlpha1 + 2.0;
constexpr double kAlpha2 = -0.5 / kP2;
constexpr double kLast = 0.5 * kAlpha2 + 1.0;

// A divisor y and its correctly rounded reciprocal r (the compilers fold
// 1.0 / y exactly as the run-time division would).
struct Divisor {
  double y, r;
};

enum DivisorIndex { kByP1, kByP2, kByLast, kBySix, kDivisorCount };

constexpr Divisor kDivisors[kDivisorCount] = {
    {kP1, 1.0 / kP1}, {kP2, 1.0 / kP2}, {kLast, 1.0 / kLast}, {6.0, 1.0 / 6.0}};

// Division by a divisor above without a divide instruction, where fused
// multiply-add is available: with q = x*r rounded, the remainder
// e = x - q*y is exact, and q + e*r rounded once is the correctly rounded
// x / y. Why, for these four divisors:
//
// Let v = x / y lie in the binade [2^(c+52), 2^(c+53)) of spacing 2^c, and
// write y = Y * 2^b with Y odd. v is never a rounding midpoint (a midpoint
// times y has an odd part of more than 53 bits, x has not), and x - y*m is
// a nonzero multiple of 2^(b+c-1) for every midpoint m, so v stays at least
// 2^(c-1) / Y from every midpoint. The corrected value q + e*r differs from
// v by exactly (v - q) * (y*r - 1); with d = |1 - y*r| (exactly
// representable, fma(y, r, -1)) and |v - q| <= 2^(c+53) d + 2^c, it lands on
// the same side of every midpoint, and so rounds to the same double, when
//     (2^53 d + 1) * d * Y < 1/2.
// The divisors give (d in units of 2^-53):
//     kP1   = 7/4            Y = 7                  d = 0.5     bound 6e-16
//     kP2   = 0x1.db6db6db6db6ep+0  Y = 4181913939701175  d = 0.1209  bound 0.063
//     kLast = 0x1.bb13b13b13b14p-1  Y = 1948672915689157  d = 0.4906  bound 0.158
//     6                      Y = 3                  d = 0.5     bound 2.5e-16
// and the native tests recompute each bound from the constants.
//
// The argument needs x, q and the quotient in the normal range and the
// remainder representable: that holds for 2^-959 <= |x| as long as nothing
// overflows. Zero is exact by the order of the operations (the sign of a
// zero quotient follows x). Smaller nonzero numerators are sent to a real
// division; an overflow or a non-finite operand leaves a non-finite value
// that reaches the spline's result, which is then computed again with real
// divisions.
constexpr double kSmallestFusedNumerator = 0x1p-959;

}  // namespace spline
}  // namespace resample
