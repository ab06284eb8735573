// How an evaluation visits the grid, and how much scratch that takes: the
// gridding decides from the sizes (plan_2d, plan_lines), the caller only
// provides the scratch, and tests and benchmarks can force either order.
//
//   Plan p = plan_2d(M0, M1, N);
//   run_2d(p, ..., scratch of p.scratch_bytes bytes);
//
// Every order gives the same bits as the plain evaluations (gridding.h);
// the choice changes only the speed. The scratch is any block of at least
// scratch_bytes bytes aligned for doubles (null when scratch_bytes is 0).
#pragma once

#include <cstddef>
#include <cstdint>

#include "fourier/gridding.h"

namespace fourier {

enum class Order {
  automatic,   // let the plan decide
  knots,       // the plain evaluation, in the caller's order
  tiles,       // full 2-D mode: knots sorted by the grid tile they fall in
  transposed,  // per-line knots along the rows, evaluated on a transposed copy
};

struct Plan {
  Order order;  // never automatic
  std::size_t scratch_bytes;
};

Plan plan_2d(int32_t M0, int32_t M1, int32_t N, Order order = Order::automatic);
void run_2d(const Plan& plan, const double* re, const double* im, int32_t M0, int32_t M1,
            const double* knots, int32_t N, double* out_re, double* out_im, void* scratch);

Plan plan_lines(const LinkedLayout& layout, Order order = Order::automatic);
void run_lines(const Plan& plan, const double* re, const double* im, const double* knots,
               const LinkedLayout& layout, double* out_re, double* out_im, void* scratch);

}  // namespace fourier
