// Fast marching written the plain way: every array indexed by pixel, an
// indexed binary heap with decrease-key ordered by time and, among equal
// times, by when each time was set; neighbours looked up by coordinates,
// each time recomputed from the accepted neighbours it is offered by. No
// tricks: it is what the library's march must agree with bit for bit.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace literal {

// Per-pixel inputs for march. Each pointer addresses d0*d1*d2 entries with axis 0 varying fastest.
// Only pixels whose mask is exactly 1 take part, and sizes[2] is read only when dimensionality is
// 3.
struct MarchArgs {
  bool spherical = false;
  int dimensionality = 2;
  int32_t sizes[3] = {1, 1, 1};
  const float* speed = nullptr;
  const uint8_t* mask = nullptr;
  const uint8_t* seed = nullptr;
  const float* seed_value = nullptr;  // optional
  const float* start_time = nullptr;  // optional
  const uint8_t* target = nullptr;    // optional, non-zero: target
};

// A min-heap of pixel indices ordered by reading the caller's key and set_at vectors through
// references, so the caller must change a key before telling the heap. Among equal keys the
// smaller set_at comes first; march takes set_at from a rising clock, so equal times leave in the
// order they were set.
class IndexedHeap {
 public:
  IndexedHeap(const std::vector<float>& key, const std::vector<uint64_t>& set_at, int32_t n)
      : key_(key), set_at_(set_at), pos_(static_cast<size_t>(n), -1) {}
  bool empty() const { return heap_.empty(); }
  // pos_ holds each pixel's heap slot, or -1 when the pixel is not in the heap.
  bool contains(int32_t p) const { return pos_[static_cast<size_t>(p)] >= 0; }
  void insert(int32_t p) {
    heap_.push_back(p);
    pos_[static_cast<size_t>(p)] = static_cast<int32_t>(heap_.size()) - 1;
    up(heap_.size() - 1);
  }
  // Only sifts upward, which is enough because march only ever lowers a key before calling this.
  void decreased(int32_t p) { up(static_cast<size_t>(pos_[static_cast<size_t>(p)])); }
  int32_t pop() {
    const int32_t top = heap_[0];
    place(0, heap_.back());
    heap_.pop_back();
    pos_[static_cast<size_t>(top)] = -1;
    if (!heap_.empty()) down(0);
    return top;
  }

 private:
  bool less(int32_t a, int32_t b) const {
    const float ka = key_[static_cast<size_t>(a)], kb = key_[static_cast<size_t>(b)];
    return ka < kb || (ka == kb && set_at_[static_cast<size_t>(a)] < set_at_[static_cast<size_t>(b)]);
  }
  void place(size_t i, int32_t p) {
    heap_[i] = p;
    pos_[static_cast<size_t>(p)] = static_cast<int32_t>(i);
  }
  void up(size_t i) {
    while (i > 0) {
      const size_t parent = (i - 1) / 2;
      if (!less(heap_[i], heap_[parent])) break;
      const int32_t p = heap_[i];
      place(i, heap_[parent]);
      place(parent, p);
      i = parent;
    }
  }
  void down(size_t i) {
    for (;;) {
      size_t best = i;
      const size_t l = 2 * i + 1, r = 2 * i + 2;
      if (l < heap_.size() && less(heap_[l], heap_[best])) best = l;
      if (r < heap_.size() && less(heap_[r], heap_[best])) best = r;
      if (best == i) break;
      const int32_t p = heap_[i];
      place(i, heap_[best]);
      place(best, p);
      i = best;
    }
  }
  const std::vector<float>& key_;
  const std::vector<uint64_t>& set_at_;
  std::vector<int32_t> heap_;
  std::vector<int32_t> pos_;
};

// The upwind solution for the axis minima a <= b <= c (+Inf where an axis
// has no accepted neighbour), raised to the largest time it used.
inline double plane_solution(double a, double b, double c, double h) {
  // When b lags a by at least h, only the a axis is used. For example a=0, b=2, h=1 gives 1.
  if (a + h <= b) return a + h;
  // This line is reached only when b-a < h, so the square root's argument is positive. With a=b=0
  // and h=1, t = sqrt(2)/2 ≈ 0.707.
  double t = (a + b + std::sqrt(2.0 * h * h - (a - b) * (a - b))) / 2.0;
  t = std::max(t, b);
  // An infinite c always returns here, so 2-D grids and one- or two-axis cases never use the
  // three-axis formula.
  if (t <= c) return t;
  const double s = a + b + c;
  // The discriminant is clamped at zero so that rounding cannot make the square root NaN.
  const double disc = std::max(0.0, s * s - 3.0 * (a * a + b * b + c * c - h * h));
  return std::max((s + std::sqrt(disc)) / 3.0, c);
}

// Writes time, value and distance at every pixel.
inline void march(const MarchArgs& m, float* time, float* value, float* distance) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const int dims = m.dimensionality;
  const int32_t d0 = m.sizes[0], d1 = m.sizes[1], d2 = dims == 3 ? m.sizes[2] : 1;
  const int32_t n = d0 * d1 * d2;
  // In 2-D, p is below d0*d1, so axis 2 gives 0 and euclid can always sum all three axes.
  auto coord = [&](int32_t p, int k) -> int32_t {
    if (k == 0) return p % d0;
    if (k == 1) return (p / d0) % d1;
    return p / (d0 * d1);
  };
  auto stride = [&](int k) -> int32_t { return k == 0 ? 1 : k == 1 ? d0 : d0 * d1; };
  auto euclid = [&](int32_t p, int32_t q) {
    int64_t sum = 0;
    for (int k = 0; k < 3; ++k) {
      const int64_t d = int64_t{coord(p, k)} - coord(q, k);
      sum += d * d;
    }
    return std::sqrt(static_cast<double>(sum));
  };

  std::vector<float> trial(static_cast<size_t>(n), inf);
  std::vector<uint64_t> set_at(static_cast<size_t>(n), 0);  // when trial[p] was last set
  uint64_t clock = 0;
  std::vector<int32_t> src(static_cast<size_t>(n), -1);
  std::vector<float> seed_val(static_cast<size_t>(n), nan);
  std::vector<char> accepted(static_cast<size_t>(n), 0), is_seed(static_cast<size_t>(n), 0),
      enterable(static_cast<size_t>(n), 0);
  IndexedHeap heap(trial, set_at, n);
  int64_t targets = 0, seeds = 0;
  for (int32_t p = 0; p < n; ++p) {
    const size_t i = static_cast<size_t>(p);
    if (m.mask[p] != 1) continue;
    if (m.target != nullptr && m.target[p] != 0) ++targets;
    if (m.seed[p] != 0) {
      ++seeds;
      is_seed[i] = 1;
      // Without seed_value, seeds are numbered 1, 2, 3… in scan order.
      seed_val[i] = m.seed_value != nullptr ? m.seed_value[p] : static_cast<float>(seeds);
      const float t0 = m.start_time != nullptr ? m.start_time[p] : 0.0f;
      // Turns -0.0 into +0.0, since -0.0 compares equal to 0.0.
      trial[i] = t0 == 0.0f ? 0.0f : t0;
      set_at[i] = clock++;
      src[i] = p;
      heap.insert(p);
    } else {
      // Seeds are never enterable, so they enter the heap only here with their start time.
      enterable[i] = m.speed[p] > 0.0f && std::isfinite(m.speed[p]);
    }
  }

  while (!heap.empty()) {
    const int32_t p = heap.pop();
    const size_t i = static_cast<size_t>(p);
    accepted[i] = 1;
    // time is filled at acceptance, and neighbour updates read it as accepted times.
    time[p] = trial[i];
    // The march stops once the last masked target is accepted, leaving pixels still in the heap
    // unaccepted. If no target was counted, the count passes zero going down and never triggers.
    if (m.target != nullptr && m.target[p] != 0 && --targets == 0) break;
    for (int k = 0; k < dims; ++k) {
      for (int side = -1; side <= 1; side += 2) {
        const int32_t q = p + side * stride(k);
        const size_t j = static_cast<size_t>(q);
        if (!enterable[j] || accepted[j]) continue;
        double cand;
        int32_t from;
        if (m.spherical) {
          const int32_t s = src[i];
          // Adds the extra straight-line distance from q's source beyond p's, clamped at zero, at
          // q's speed. p at 2 and q at 3 from s with speed 0.5 adds 2.
          cand = static_cast<double>(time[p]) + std::max(0.0, euclid(q, s) - euclid(p, s)) / static_cast<double>(m.speed[q]);
          from = s;
        } else {
          double axis_min[3] = {inf, inf, inf};
          // p is accepted and is a neighbour of q, so best is always found. Because the comparison
          // is strict, the first neighbour in scan order wins among equal times.
          int32_t best = -1;
          double best_t = inf;
          for (int a = 0; a < dims; ++a) {
            for (int sa = -1; sa <= 1; sa += 2) {
              const int32_t r = q + sa * stride(a);
              if (!accepted[static_cast<size_t>(r)]) continue;
              axis_min[a] = std::min(axis_min[a], static_cast<double>(time[r]));
              if (time[r] < best_t) {
                best_t = time[r];
                best = r;
              }
            }
          }
          std::sort(axis_min, axis_min + 3);
          cand = plane_solution(axis_min[0], axis_min[1], axis_min[2], 1.0 / static_cast<double>(m.speed[q]));
          from = src[static_cast<size_t>(best)];
        }
        // The comparison uses the float-rounded time, so a candidate equal to the stored time does
        // not renew set_at or src.
        const float t = static_cast<float>(cand);
        if (t < trial[j]) {
          trial[j] = t;
          set_at[j] = clock++;
          src[j] = from;
          if (heap.contains(q))
            heap.decreased(q);
          else
            heap.insert(q);
        }
      }
    }
  }

  for (int32_t p = 0; p < n; ++p) {
    const size_t i = static_cast<size_t>(p);
    if (accepted[i]) {
      // src of an accepted pixel always names a seed, so value copies that seed's value and
      // distance is in grid steps to it.
      value[p] = seed_val[static_cast<size_t>(src[i])];
      distance[p] = static_cast<float>(euclid(p, src[i]));
    } else {
      // Pixels left unaccepted get an infinite time and NaN for value and distance.
      time[p] = inf;
      value[p] = nan;
      distance[p] = nan;
    }
  }
}

}  // namespace literal
