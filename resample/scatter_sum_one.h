// One source pixel of the translated accumulation, shared by the variant
// files of the kernel (internal linkage: each keeps its own copy).
#pragma once

#include <cstddef>
#include <cstdint>

namespace resample {
namespace {

// The rounding adds or subtracts one half and truncates. The truncation of
// t lies in [0, n - 1] exactly when -1 < t < n, so one test on the doubles
// is the rounding's range test and the bounds test together, and is false
// for NaN; only values that pass are converted.
inline double half_away(double s) { return s >= 0.0 ? s + 0.5 : s - 0.5; }
inline bool lands(double t, double n) { return t > -1.0 && t < n; }

inline void scatter_one(double value, double xs, double ys, int32_t M, double columns, double rows,
                        double* out) {
  const double tcol = half_away(xs), trow = half_away(ys);
  if (lands(tcol, columns) && lands(trow, rows)) {
    double& target = out[static_cast<int32_t>(trow) + static_cast<std::ptrdiff_t>(static_cast<int32_t>(tcol)) * M];
    target = value + target;
  }
}

}  // namespace
}  // namespace resample
