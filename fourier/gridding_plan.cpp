/*
 * Decides how an evaluation visits the grid and how much scratch that needs, then carves the
 * caller's block into the pieces that order uses. Each plan_ function settles `automatic` and, for
 * a reordering, counts the bytes with a size helper. The matching run_ function must take the same
 * pieces, of the same sizes and in the same order, that the helper counted.
 */
#include "fourier/gridding_plan.h"

#include "fourier/knot_order.h"

namespace fourier {
namespace {

// Hands out consecutive pieces of the caller's scratch; doubles first, so
// every piece stays aligned for its type.
class Carver {
 public:
  explicit Carver(void* block) : next_(static_cast<char*>(block)) {}
  template <class T>
  T* take(std::size_t count) {
    T* p = reinterpret_cast<T*>(next_);
    next_ += count * sizeof(T);
    return p;
  }

 private:
  char* next_;
};

// Negative counts become 0, so a negative N sizes every piece at zero bytes.
std::size_t n_of(int32_t v) { return static_cast<std::size_t>(v > 0 ? v : 0); }

std::size_t tile_scratch(int32_t M0, int32_t M1, int32_t N) {
  const std::size_t n = n_of(N);
  // Four n-double pieces (knots twice, out_re, out_im), then tile_count + 1 counts and n order
  // entries as int32; for N = 5000 the doubles alone take 160000 bytes.
  return 4 * n * sizeof(double) + (n_of(tile_count(M0, M1, N)) + 1 + n) * sizeof(int32_t);
}

std::size_t transpose_scratch(const LinkedLayout& L) {
  const std::size_t grid = n_of(L.Md) * n_of(L.Ml);
  const std::size_t result = n_of(L.nK) * n_of(L.Ml);
  // Two grid planes (re, im), then knots, out_re and out_im at result size.
  return (2 * grid + 3 * result) * sizeof(double);
}

}  // namespace

Plan plan_2d(int32_t M0, int32_t M1, int32_t N, Order order) {
  if (order == Order::automatic) order = tile_order_pays(M0, M1, N) ? Order::tiles : Order::knots;
  // Any order other than tiles, `transposed` included, falls back to the plain order with no
  // scratch.
  if (order != Order::tiles) return Plan{Order::knots, 0};
  return Plan{Order::tiles, tile_scratch(M0, M1, N)};
}

void run_2d(const Plan& plan, const double* re, const double* im, int32_t M0, int32_t M1,
            const double* knots, int32_t N, double* out_re, double* out_im, void* scratch) {
  if (plan.order != Order::tiles) {
    gather_2d(re, im, M0, M1, knots, N, out_re, out_im);
    return;
  }
  const std::size_t n = n_of(N);
  Carver c(scratch);
  TileOrderScratch s{};
  // Carved in the order tile_scratch counted: all doubles first, then the int32 pieces.
  s.knots = c.take<double>(2 * n);
  s.out_re = c.take<double>(n);
  s.out_im = c.take<double>(n);
  s.counts = c.take<int32_t>(n_of(tile_count(M0, M1, N)) + 1);
  s.order = c.take<int32_t>(n);
  gather_2d_in_tile_order(re, im, M0, M1, knots, N, out_re, out_im, s);
}

Plan plan_lines(const LinkedLayout& layout, Order order) {
  if (order == Order::automatic) order = transpose_pays(layout) ? Order::transposed : Order::knots;
  if (order != Order::transposed) return Plan{Order::knots, 0};
  return Plan{Order::transposed, transpose_scratch(layout)};
}

void run_lines(const Plan& plan, const double* re, const double* im, const double* knots,
               const LinkedLayout& layout, double* out_re, double* out_im, void* scratch) {
  if (plan.order != Order::transposed) {
    gather_lines(re, im, knots, layout, out_re, out_im);
    return;
  }
  // Recomputes the sizes transpose_scratch counted, so both must stay in step.
  const std::size_t grid = n_of(layout.Md) * n_of(layout.Ml);
  const std::size_t result = n_of(layout.nK) * n_of(layout.Ml);
  Carver c(scratch);
  TransposeScratch s{};
  s.re = c.take<double>(grid);
  s.im = c.take<double>(grid);
  s.knots = c.take<double>(result);
  s.out_re = c.take<double>(result);
  s.out_im = c.take<double>(result);
  gather_lines_transposed(re, im, knots, layout, out_re, out_im, s);
}

}  // namespace fourier
