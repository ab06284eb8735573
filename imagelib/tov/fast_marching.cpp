// Fast marching: tov_FastMarching_PlaneWave and tov_FastMarching_SphericalWave.
//
// One march serves both waves. Pixels are accepted in order of time, and
// pixels of equal time in the order their times were set (seeds in index
// order), so that the result never depends on how a queue breaks ties.
// Working layout, chosen so that the hot loop reads as few arrays as
// possible:
//   out.time      the accepted time, +Inf until accepted; the plane-wave
//                 solver reads neighbours from it without looking at their
//                 state, since a pixel not accepted yet reads as +Inf;
//   cell          per pixel, the trial time and the seed it came from, 8
//                 bytes (below);
//   out.value     the seed values at the seeds; values and distances are
//                 filled in by a last pass over the pixels.
// A time is computed in double from the stored float times and rounded once
// to float; every later step reads the rounded value, so each returned time
// satisfies its update rule with the returned neighbour times.
#include "imagelib/tov/fast_marching.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <vector>

#include "imagelib/tov/internal.h"

namespace tov {
namespace {

// What the march keeps per pixel, in one record so that a visit to a pixel
// touches one cache line for it. trial: +Inf while not reached, the trial
// time once reached, the start time of a seed not yet accepted, NaN once
// accepted and for a pixel the front may never enter. source: the seed the
// trial time came from (a seed is its own source), -1 before.
struct Cell {
  float trial;
  int32_t source;
};

constexpr float kInf = std::numeric_limits<float>::infinity();

// The float's order as an unsigned key (no NaN, no -0 reaches here).
inline uint32_t order_key(float t) {
  uint32_t u;
  std::memcpy(&u, &t, sizeof u);
  return (u & 0x80000000u) != 0 ? ~u : (u | 0x80000000u);
}

struct Entry {
  uint32_t key;
  int32_t pixel;
};

// A binary heap of entries ordered by key, then by the order they came in,
// with stale entries left in place: a pixel whose time drops is pushed
// again, and the old entry is skipped when it comes out.
class BinaryHeapQueue {
 public:
  void push(uint32_t key, int32_t pixel) {
    heap_.push_back({key, pixel, count_++});
    std::push_heap(heap_.begin(), heap_.end(), after);
    peak_ = std::max(peak_, heap_.capacity());
  }
  template <class Current>
  bool pop(Entry& e, Current) {
    if (heap_.empty()) return false;
    std::pop_heap(heap_.begin(), heap_.end(), after);
    e = {heap_.back().key, heap_.back().pixel};
    heap_.pop_back();
    return true;
  }
  std::size_t peak_bytes() const { return peak_ * sizeof(Item); }

 private:
  struct Item {
    uint32_t key;
    int32_t pixel;
    uint64_t order;
  };
  static bool after(const Item& x, const Item& y) { return y.key < x.key || (y.key == x.key && y.order < x.order); }
  std::vector<Item> heap_;
  uint64_t count_ = 0;
  std::size_t peak_ = 0;
};

// A radix heap: keys only grow during a march (every new trial time is at
// least the time just accepted), so an entry can sit in the bucket named by
// the highest bit in which its key differs from the last key taken out, and
// only the lowest non-empty bucket is ever sorted out into lower ones.
// Entries with equal keys always share a bucket and keep the order in which
// they came. A lowest bucket of up to kSortLimit entries is sorted outright
// (stably, by key) into a run that is handed out in order; pushes that fall
// inside the run's keys meanwhile wait in a small heap beside it. Stale
// entries stay where they are until a sort drops them or they come out.
class RadixQueue {
 public:
  RadixQueue() { std::fill(std::begin(least_), std::end(least_), kNoKey); }
  void push(uint32_t key, int32_t pixel) {
    if (run_.empty() || key > run_.back().key) {
      place({key, pixel});
    } else if (key == run_.back().key) {
      run_.push_back({key, pixel});  // newer than every run entry of its key
    } else {
      late_.push_back({key, pixel, count_++});
      std::push_heap(late_.begin(), late_.end(), after);
    }
  }
  // `current(e)` says whether an entry is still its pixel's trial time;
  // entries sorted into a run are checked here, in a branch-free pass,
  // rather than one by one as they come out.
  template <class Current>
  bool pop(Entry& e, Current current) {
    while (next_ == run_.size() && late_.empty()) {
      run_.clear();
      next_ = 0;
      if (!refill(current)) return false;
    }
    // A run entry is older than a late one of the same key.
    if (late_.empty() || (next_ < run_.size() && run_[next_].key <= late_.front().key)) {
      e = run_[next_++];
    } else {
      std::pop_heap(late_.begin(), late_.end(), after);
      e = {late_.back().key, late_.back().pixel};
      late_.pop_back();
    }
    return true;
  }
  std::size_t peak_bytes() const {
    std::size_t bytes = (run_.capacity() + scratch_.capacity()) * sizeof(Entry) + late_.capacity() * sizeof(Late);
    for (const auto& b : buckets_) bytes += b.capacity() * sizeof(Entry);
    return bytes;
  }

 private:
  // Below this a bucket is cheaper to sort than to split further (chosen
  // with fast_marching_bench on varying speed, 1024 x 1024).
  static constexpr std::size_t kSortLimit = 32;
  static constexpr uint32_t kNoKey = 0xFFFFFFFFu;  // above the key of every finite time

  struct Late {
    uint32_t key;
    int32_t pixel;
    uint64_t order;
  };
  static bool after(const Late& x, const Late& y) { return y.key < x.key || (y.key == x.key && y.order < x.order); }

  void place(const Entry& e) {
    const int b = e.key == last_ ? 0 : 32 - __builtin_clz(e.key ^ last_);
    const uint64_t bit = uint64_t{1} << b;
    least_[b] = std::min(least_[b], e.key);
    buckets_[b].push_back(e);
    filled_ |= bit;
  }
  // Moves the smallest keys of the lowest non-empty bucket into the run
  // (which may come out empty when all it held was stale); false when
  // every bucket is empty.
  template <class Current>
  bool refill(Current current) {
    if (filled_ == 0) return false;
    const int b = __builtin_ctzll(filled_);
    std::vector<Entry>& from = buckets_[b];
    filled_ &= ~(uint64_t{1} << b);
    const uint32_t least = least_[b];
    least_[b] = kNoKey;
    if (b == 0 || from.size() <= kSortLimit) {
      // Keep the current entries, in order, without a branch per entry.
      run_.resize(from.size());
      std::size_t m = 0;
      for (const Entry& e : from) {
        run_[m] = e;
        m += current(e) ? 1 : 0;
      }
      run_.resize(m);
      if (b != 0 && m > 1) {
        // Equal keys in bucket 0; elsewhere a stable sort by rank: each
        // entry goes after every smaller key and every equal key before it.
        scratch_.assign(run_.begin(), run_.end());
        for (std::size_t i = 0; i < m; ++i) {
          const uint32_t k = scratch_[i].key;
          std::size_t rank = 0;
          for (std::size_t j = 0; j < m; ++j)
            rank += static_cast<std::size_t>(scratch_[j].key < k || (scratch_[j].key == k && j < i));
          run_[rank] = scratch_[i];
        }
      }
      if (m > 0) last_ = run_.front().key;
    } else {
      last_ = least;
      for (const Entry& e : from) {
        if (e.key == least)
          run_.push_back(e);
        else
          place(e);
      }
    }
    from.clear();
    return true;
  }
  std::vector<Entry> buckets_[33];
  uint32_t least_[33];  // the least key in each bucket, kNoKey in an empty one
  std::vector<Entry> run_;  // sorted by key, equal keys in order of arrival
  std::vector<Entry> scratch_;
  std::size_t next_ = 0;    // the next run entry to come out
  std::vector<Late> late_;  // pushes inside the run's keys, a heap
  uint64_t count_ = 0;
  uint64_t filled_ = 0;  // bit b: bucket b holds entries
  uint32_t last_ = 0;
};

// n / d for 0 <= n < 2^31 and 0 < d < 2^31, by a multiplication instead of
// an integer division. Exact: (n + 0.5) / d lies at least 0.5 / d from
// every integer, and the two roundings move it by less than 2^-20 / d.
struct Divider {
  double inverse = 1.0;
  explicit Divider(int32_t d = 1) : inverse(1.0 / static_cast<double>(d)) {}
  int32_t operator()(int32_t n) const { return static_cast<int32_t>((static_cast<double>(n) + 0.5) * inverse); }
};

struct Grid {
  int32_t d0, d1, d2;
  int32_t s1, s2;  // strides of dimensions 1 and 2
  Divider by_d0, by_d1;
};

template <int Dim>
inline void coordinates(const Grid& g, int32_t p, int64_t c[3]) {
  const int32_t r = g.by_d0(p);
  c[0] = p - r * g.d0;
  if (Dim == 2) {
    c[1] = r;
    c[2] = 0;
  } else {
    const int32_t z = g.by_d1(r);
    c[1] = r - z * g.d1;
    c[2] = z;
  }
}

// Exact in 64 bits: the squares of coordinate differences within a grid of
// fewer than 2^31 pixels sum to less than 2^62.
inline double euclidean(const int64_t p[3], const int64_t s[3]) {
  const int64_t dx = p[0] - s[0], dy = p[1] - s[1], dz = p[2] - s[2];
  return std::sqrt(static_cast<double>(dx * dx + dy * dy + dz * dz));
}

// The first-order upwind update from the smallest accepted neighbour time
// along each axis, a <= b (<= c in 3-D), unreached axes +Inf. The max()
// guards keep rounding from ever giving a time below a neighbour it used.
inline double plane_time(double a, double b, double h) {
  double t = a + h;
  if (t <= b) return t;
  const double d = a - b;
  t = (a + b + std::sqrt(2.0 * h * h - d * d)) / 2.0;
  return t < b ? b : t;
}

inline double plane_time(double a, double b, double c, double h) {
  double t = a + h;
  if (t <= b) return t;
  const double d = a - b;
  t = (a + b + std::sqrt(2.0 * h * h - d * d)) / 2.0;
  if (t < b) t = b;
  if (t <= c) return t;
  const double s = a + b + c;
  const double q = a * a + b * b + c * c - h * h;
  double disc = s * s - 3.0 * q;
  if (disc < 0.0) disc = 0.0;
  t = (s + std::sqrt(disc)) / 3.0;
  return t < c ? c : t;
}

template <int Dim, Wave W, class Queue>
class March {
 public:
  March(const Grid& g, const float* speed, Cell* cell, const uint8_t* target, const MarchOutput& out,
        Queue& queue)
      : g_(g), speed_(speed), cell_(cell), target_(target), time_(out.time), queue_(queue) {}

  // Accepts pixels until the queue runs dry or the last target is accepted.
  int64_t run(int64_t targets) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    int64_t accepted = 0;
    Entry e;
    const auto current = [this](const Entry& x) { return order_key(cell_[x.pixel].trial) == x.key; };
    while (queue_.pop(e, current)) {
      const int32_t p = e.pixel;
      Cell& c = cell_[p];
      if (order_key(c.trial) != e.key) continue;  // stale: accepted, or its time dropped since
      const float t = c.trial;
      time_[p] = t;
      c.trial = nan;
      ++accepted;
      if (target_ != nullptr && target_[p] != 0 && --targets == 0) break;
      const int32_t steps[6] = {-1, 1, -g_.s1, g_.s1, -g_.s2, g_.s2};
      if (W == Wave::plane) {
        for (int k = 0; k < 2 * Dim; ++k) {
          const int32_t n = p + steps[k];
          if (open(n)) update_plane(n);
        }
        continue;
      }
      const int32_t s = c.source;
      int64_t cp[3], cs[3];
      coordinates<Dim>(g_, p, cp);
      coordinates<Dim>(g_, s, cs);
      const double dp = euclidean(cp, cs);
      for (int k = 0; k < 2 * Dim; ++k) {
        const int32_t n = p + steps[k];
        if (open(n)) {
          int64_t cn[3] = {cp[0], cp[1], cp[2]};
          cn[k >> 1] += (k & 1) != 0 ? 1 : -1;
          const double dn = euclidean(cn, cs);
          const double gain = dn - dp > 0.0 ? dn - dp : 0.0;
          offer(n, static_cast<float>(static_cast<double>(t) + gain / static_cast<double>(speed_[n])), s);
        }
      }
    }
    return accepted;
  }

 private:
  // Not accepted, enterable, and not a seed (whose time is fixed).
  bool open(int32_t n) const { return !std::isnan(cell_[n].trial) && cell_[n].source != n; }

  void offer(int32_t n, float t, int32_t s) {
    Cell& c = cell_[n];
    if (!(t < c.trial)) return;  // also refuses a time that rounded to +Inf
    c.trial = t;
    c.source = s;
    queue_.push(order_key(t), n);
  }

  // Smallest time along one axis and its pixel, the lower neighbour on a tie.
  void axis(int32_t n, int32_t step, float& v, int32_t& at) const {
    const float lo = time_[n - step], hi = time_[n + step];
    const bool up = hi < lo;
    v = up ? hi : lo;
    at = n + (up ? step : -step);
  }

  void update_plane(int32_t n) {
    float a, b, c = kInf;
    int32_t ia, ib, ic = -1;
    axis(n, 1, a, ia);
    axis(n, g_.s1, b, ib);
    if (Dim == 3) axis(n, g_.s2, c, ic);
    // The smallest neighbour decides the source; an earlier axis wins a tie.
    // Arithmetic rather than branches: which neighbour wins is a coin toss.
    int32_t from = ia + (b < a ? 1 : 0) * (ib - ia);
    if (Dim == 3) from += (c < std::min(a, b) ? 1 : 0) * (ic - from);
    const double h = 1.0 / static_cast<double>(speed_[n]);
    double t;
    if (Dim == 2) {
      t = plane_time(std::min(a, b), std::max(a, b), h);
    } else {
      // Sorted by a network of minima and maxima, without branches.
      const float lo = std::min(a, b), hi = std::max(a, b);
      const float top = std::max(hi, c), mid = std::min(hi, c);
      t = plane_time(std::min(lo, mid), std::max(lo, mid), top, h);
    }
    offer(n, static_cast<float>(t), cell_[from].source);
  }

  Grid g_;
  const float* speed_;
  Cell* cell_;
  const uint8_t* target_;  // null, or 1 at the targets inside the mask
  float* time_;
  Queue& queue_;
};

// The first border pixel of the mask that is not zero, or -1.
int32_t border_fault(const Grid& g, int32_t dimensionality, const uint8_t* mask) {
  const int32_t d0 = g.d0, d1 = g.d1, d2 = g.d2;
  auto at = [&](int32_t x, int32_t y, int32_t z) { return x + y * g.s1 + z * g.s2; };
  if (dimensionality == 2) {
    for (int32_t y = 0; y < d1; ++y)
      for (int32_t x : {0, d0 - 1})
        if (mask[at(x, y, 0)] != 0) return at(x, y, 0);
    for (int32_t x = 0; x < d0; ++x)
      for (int32_t y : {0, d1 - 1})
        if (mask[at(x, y, 0)] != 0) return at(x, y, 0);
    return -1;
  }
  for (int32_t z = 0; z < d2; ++z)
    for (int32_t y = 0; y < d1; ++y)
      for (int32_t x : {0, d0 - 1})
        if (mask[at(x, y, z)] != 0) return at(x, y, z);
  for (int32_t z = 0; z < d2; ++z)
    for (int32_t x = 0; x < d0; ++x)
      for (int32_t y : {0, d1 - 1})
        if (mask[at(x, y, z)] != 0) return at(x, y, z);
  for (int32_t y = 0; y < d1; ++y)
    for (int32_t x = 0; x < d0; ++x)
      for (int32_t z : {0, d2 - 1})
        if (mask[at(x, y, z)] != 0) return at(x, y, z);
  return -1;
}

// Marks the targets inside the mask with 1 and counts them.
template <class T>
int64_t mark_targets(const T* target, const uint8_t* mask, int32_t n, uint8_t* marks) {
  int64_t count = 0;
  for (int32_t i = 0; i < n; ++i) {
    marks[i] = mask[i] == 1 && target[i] != T{0} ? 1 : 0;
    count += marks[i];
  }
  return count;
}

template <class Queue>
MarchReport march_with(Wave wave, const MarchInput& in, const MarchOutput& out) {
  MarchReport report;
  const bool three = in.dimensionality == 3;
  Grid g;
  g.d0 = in.sizes[0];
  g.d1 = in.sizes[1];
  g.d2 = three ? in.sizes[2] : 1;
  g.s1 = g.d0;
  g.s2 = g.d0 * g.d1;
  g.by_d0 = Divider(g.d0);
  g.by_d1 = Divider(g.d1);
  const int32_t n = g.s2 * g.d2;

  const int32_t fault = border_fault(g, in.dimensionality, in.mask);
  if (fault >= 0) {
    report.status = MarchStatus::mask_border;
    report.pixel = fault;
    return report;
  }

  // Not zeroed first: the loop below writes every cell.
  const std::unique_ptr<Cell[]> cells(new Cell[static_cast<std::size_t>(n)]);
  Cell* const cell = cells.get();
  Queue queue;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  int64_t seeds = 0;
  for (int32_t i = 0; i < n; ++i) {
    out.time[i] = kInf;
    out.value[i] = nan;
    Cell& c = cell[static_cast<std::size_t>(i)];
    c = {nan, -1};
    if (in.mask[i] != 1) continue;
    if (in.seed[i] != 0) {
      ++seeds;
      if (in.seed_value == nullptr && seeds > kMaxNumberedSeeds) {
        report.status = MarchStatus::too_many_seeds;
        report.seeds = seeds;
        return report;
      }
      float t0 = in.start_time != nullptr ? in.start_time[i] : 0.0f;
      if (!std::isfinite(t0)) {
        report.status = MarchStatus::start_time;
        report.pixel = i;
        return report;
      }
      if (t0 == 0.0f) t0 = 0.0f;  // -0 starts at 0 like +0
      out.value[i] = in.seed_value != nullptr ? in.seed_value[i] : static_cast<float>(seeds);
      c = {t0, i};
      queue.push(order_key(t0), i);
    } else {
      const float v = in.speed[i];
      if (v > 0.0f && v <= std::numeric_limits<float>::max()) c.trial = kInf;
    }
  }
  report.seeds = seeds;

  int64_t targets = 0;
  std::vector<uint8_t> marks;
  if (in.target != nullptr) {
    marks.resize(static_cast<std::size_t>(n));
    const bool known = visit_real_type(in.target_type, [&](auto zero) {
      using T = decltype(zero);
      targets = mark_targets(static_cast<const T*>(in.target), in.mask, n, marks.data());
    });
    if (!known) {
      report.status = MarchStatus::target_type;
      return report;
    }
  }
  const uint8_t* target = targets > 0 ? marks.data() : nullptr;

  auto go = [&](auto march) { report.accepted = march.run(targets); };
  if (wave == Wave::plane) {
    if (three)
      go(March<3, Wave::plane, Queue>(g, in.speed, cell, target, out, queue));
    else
      go(March<2, Wave::plane, Queue>(g, in.speed, cell, target, out, queue));
  } else {
    if (three)
      go(March<3, Wave::spherical, Queue>(g, in.speed, cell, target, out, queue));
    else
      go(March<2, Wave::spherical, Queue>(g, in.speed, cell, target, out, queue));
  }

  // Values and distances from each pixel's source, pixel by pixel; accepted
  // pixels are those with a finite time. A seed is its own source, so the
  // seed values read here are still those set above.
  int32_t i = 0;
  for (int32_t z = 0; z < g.d2; ++z)
    for (int32_t y = 0; y < g.d1; ++y)
      for (int32_t x = 0; x < g.d0; ++x, ++i) {
        if (!(out.time[i] < kInf)) {
          out.value[i] = nan;
          out.distance[i] = nan;
          continue;
        }
        const int32_t s = cell[static_cast<std::size_t>(i)].source;
        out.value[i] = out.value[s];
        int64_t cs[3];
        const int64_t cp[3] = {x, y, z};
        if (three)
          coordinates<3>(g, s, cs);
        else
          coordinates<2>(g, s, cs);
        out.distance[i] = static_cast<float>(euclidean(cp, cs));
      }
  report.working_bytes = static_cast<std::size_t>(n) * sizeof(Cell) + marks.size() + queue.peak_bytes();
  return report;
}

}  // namespace

MarchReport march(Wave wave, const MarchInput& in, const MarchOutput& out, MarchQueue queue) {
  if (queue == MarchQueue::binary_heap) return march_with<BinaryHeapQueue>(wave, in, out);
  return march_with<RadixQueue>(wave, in, out);
}

}  // namespace tov

// ---------------------------------------------------------------------------
// The library operations: checks of the nine images, then one march.

namespace {

const char* type_name(int32_t code) {
  const char* name = tov_DataTypeName(code);
  return name != nullptr ? name : "none";
}

tov_Error* require_type(const char* op, tov_Image image, const char* role, int32_t type) {
  if (image->type == type) return nullptr;
  return tov::fail(op, "the %s image is of type %s; it must be %s", role, type_name(image->type),
                   type_name(type));
}

tov_Error* require_shape(const char* op, tov_Image speed, tov_Image image, const char* role) {
  bool same = image->dimensionality == speed->dimensionality;
  for (int32_t k = 0; same && k < speed->dimensionality; ++k) same = image->sizes[k] == speed->sizes[k];
  if (same) return nullptr;
  char a[400], b[400];
  tov::format_sizes(*image, a, sizeof a);
  tov::format_sizes(*speed, b, sizeof b);
  return tov::fail(op, "the %s image is %s but the speed image is %s", role, a, b);
}

tov_Error* march_images(const char* op, tov::Wave wave, tov_Image in, tov_Image mask, tov_Image seed,
                        tov_Image opt, tov_Image seedprop, tov_Image timeprop, tov_Image out1,
                        tov_Image out2, tov_Image out3) {
  return tov::guard(op, [&]() -> tov_Error* {
    if (tov_Error* e = tov::require_forged(op, in, "speed")) return e;
    if (tov_Error* e = tov::require_forged(op, mask, "mask")) return e;
    if (tov_Error* e = tov::require_forged(op, seed, "seed")) return e;
    if (opt != nullptr)
      if (tov_Error* e = tov::require_forged(op, opt, "target")) return e;
    if (seedprop != nullptr)
      if (tov_Error* e = tov::require_forged(op, seedprop, "seed value")) return e;
    if (timeprop != nullptr)
      if (tov_Error* e = tov::require_forged(op, timeprop, "start time")) return e;
    const tov_Image outs[3] = {out1, out2, out3};
    const char* const out_roles[3] = {"output 1", "output 2", "output 3"};
    for (int k = 0; k < 3; ++k)
      if (tov_Error* e = tov::require_writable(op, outs[k], out_roles[k])) return e;

    if (in->dimensionality != 2 && in->dimensionality != 3)
      return tov::fail(op, "the front marches on 2-D and 3-D images, not on a %d-D speed image", in->dimensionality);
    struct Role {
      tov_Image image;
      const char* name;
      int32_t type;  // 0: any real type
    };
    const Role roles[] = {{in, "speed", tov_DATATYPE_SFLOAT},         {mask, "mask", tov_DATATYPE_BIN8},
                          {seed, "seed", tov_DATATYPE_BIN8},          {opt, "target", 0},
                          {seedprop, "seed value", tov_DATATYPE_SFLOAT}, {timeprop, "start time", tov_DATATYPE_SFLOAT},
                          {out1, "output 1", tov_DATATYPE_SFLOAT},    {out2, "output 2", tov_DATATYPE_SFLOAT},
                          {out3, "output 3", tov_DATATYPE_SFLOAT}};
    for (const Role& r : roles) {
      if (r.image == nullptr) continue;
      if (r.type != 0) {
        if (tov_Error* e = require_type(op, r.image, r.name, r.type)) return e;
      } else if (tov_DataTypeIsComplex(r.image->type) != 0) {
        return tov::fail(op, "the target image is of type %s; it must be real", type_name(r.image->type));
      }
      if (tov_Error* e = require_shape(op, in, r.image, r.name)) return e;
    }
    // The march writes the outputs while it reads everything else.
    for (int k = 0; k < 3; ++k)
      for (int r = 0; r < 9; ++r)
        if (r != 6 + k && roles[r].image != nullptr && roles[r].image->real == outs[k]->real)
          return tov::fail(op, "%s shares its pixels with the %s image", out_roles[k], roles[r].name);

    tov::MarchInput input;
    input.dimensionality = in->dimensionality;
    for (int32_t k = 0; k < in->dimensionality; ++k) input.sizes[k] = in->sizes[k];
    input.speed = static_cast<const float*>(in->real);
    input.mask = static_cast<const uint8_t*>(mask->real);
    input.seed = static_cast<const uint8_t*>(seed->real);
    input.seed_value = seedprop != nullptr ? static_cast<const float*>(seedprop->real) : nullptr;
    input.start_time = timeprop != nullptr ? static_cast<const float*>(timeprop->real) : nullptr;
    if (opt != nullptr) {
      input.target = opt->real;
      input.target_type = opt->type;
    }
    tov::MarchOutput output;
    output.time = static_cast<float*>(out1->real);
    output.value = static_cast<float*>(out2->real);
    output.distance = static_cast<float*>(out3->real);

    const tov::MarchReport r = tov::march(wave, input, output);
    switch (r.status) {
      case tov::MarchStatus::done:
        return nullptr;
      case tov::MarchStatus::mask_border:
        return tov::fail(op, "the mask must be zero on the border of the image; pixel %d (counted from 0) is not",
                         r.pixel);
      case tov::MarchStatus::start_time:
        return tov::fail(op, "the start time of the seed at pixel %d (counted from 0) is not finite", r.pixel);
      case tov::MarchStatus::too_many_seeds:
        return tov::fail(op,
                         "more than 2^24 seeds inside the mask, too many to number exactly in sfloat; "
                         "give each seed its value in seedprop");
      case tov::MarchStatus::target_type:
        return tov::fail(op, "the target image is of type %s; it must be real", type_name(opt->type));
    }
    return nullptr;
  });
}

}  // namespace

extern "C" {

tov_Error* tov_FastMarching_PlaneWave(tov_Image in, tov_Image mask, tov_Image seed, tov_Image opt,
                                      tov_Image seedprop, tov_Image timeprop, tov_Image out1, tov_Image out2,
                                      tov_Image out3) {
  return march_images("tov_FastMarching_PlaneWave", tov::Wave::plane, in, mask, seed, opt, seedprop, timeprop,
                      out1, out2, out3);
}

tov_Error* tov_FastMarching_SphericalWave(tov_Image in, tov_Image mask, tov_Image seed, tov_Image opt,
                                          tov_Image seedprop, tov_Image timeprop, tov_Image out1,
                                          tov_Image out2, tov_Image out3) {
  return march_images("tov_FastMarching_SphericalWave", tov::Wave::spherical, in, mask, seed, opt, seedprop,
                      timeprop, out1, out2, out3);
}

}  // extern "C"
