// Upper envelope: the image flooded from the top, regions kept in a
// union-find forest over the pixels.
#include "imagelib/tov/upper_envelope.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <type_traits>
#include <vector>

#include "imagelib/tov/internal.h"

namespace {

constexpr int32_t kMaxNeighbours = 80;  // 3^4 - 1
static_assert(tov::kEnvelopeMaxDimensionality == 4, "kMaxNeighbours is 3^4 - 1");

// Entry of a pixel in the forest: kUntaken until the flood reaches it, then
// the index of its parent, or -(region size) for the first pixel of a
// region (its root). Indices stay below 2^31 - 1, so kUntaken is free.
constexpr int32_t kUntaken = std::numeric_limits<int32_t>::max();

struct Neighbourhood {
  int32_t dimensionality = 0;
  int32_t sizes[tov::kEnvelopeMaxDimensionality] = {};
  int32_t count = 0;
  int32_t offset[kMaxNeighbours] = {};
  int8_t step[kMaxNeighbours][tov::kEnvelopeMaxDimensionality] = {};
  // The neighbours' lines along dimension 0 (offsets of their middle
  // pixels, the pixel's own line included): what to fetch ahead.
  int32_t line_count = 0;
  int32_t line[kMaxNeighbours / 2 + 1] = {};
};

// Every step of -1, 0 or 1 per dimension that moves in at least one and at
// most `connectivity` dimensions. Steps along a dimension of size 1 never
// land inside and are left out.
Neighbourhood make_neighbourhood(int32_t dimensionality, const int32_t* sizes, int32_t connectivity) {
  Neighbourhood nb;
  nb.dimensionality = dimensionality;
  int32_t stride[tov::kEnvelopeMaxDimensionality] = {};
  int32_t total = 1;
  for (int32_t k = 0; k < dimensionality; ++k) {
    nb.sizes[k] = sizes[k];
    stride[k] = k == 0 ? 1 : stride[k - 1] * sizes[k - 1];
    total *= 3;
  }
  for (int32_t code = 0; code < total; ++code) {
    int8_t step[tov::kEnvelopeMaxDimensionality] = {};
    int32_t moved = 0, offset = 0;
    bool inside_possible = true;
    for (int32_t k = 0, rest = code; k < dimensionality; ++k, rest /= 3) {
      step[k] = static_cast<int8_t>(rest % 3 - 1);
      if (step[k] != 0) {
        ++moved;
        if (sizes[k] == 1) inside_possible = false;
      }
      offset += step[k] * stride[k];
    }
    if (moved == 0 || moved > connectivity || !inside_possible) continue;
    for (int32_t k = 0; k < dimensionality; ++k) nb.step[nb.count][k] = step[k];
    nb.offset[nb.count++] = offset;
    const int32_t middle = offset - step[0];
    if (std::find(nb.line, nb.line + nb.line_count, middle) == nb.line + nb.line_count)
      nb.line[nb.line_count++] = middle;
  }
  if (std::find(nb.line, nb.line + nb.line_count, 0) == nb.line + nb.line_count) nb.line[nb.line_count++] = 0;
  return nb;
}

// Entries of the flooding order: the pixel index, and this bit for a pixel
// on the border of the image, whose neighbours need a bounds check.
constexpr uint32_t kBorder = 0x80000000u;
constexpr uint32_t kPixel = 0x7fffffffu;

// Calls f(pixel, flag) for every pixel in index order, flag kBorder for
// pixels that have a neighbour step leading outside the image (a first or
// last coordinate along a dimension longer than 1), else 0.
template <class F>
void scan_pixels(const Neighbourhood& nb, F&& f) {
  const int32_t d = nb.dimensionality;
  if (d == 0) {
    f(0, 0u);
    return;
  }
  const int32_t length = nb.sizes[0];
  int32_t lines = 1;
  for (int32_t k = 1; k < d; ++k) lines *= nb.sizes[k];
  int32_t c[tov::kEnvelopeMaxDimensionality] = {};
  int32_t p = 0;
  for (int32_t l = 0; l < lines; ++l) {
    bool edge = false;
    for (int32_t k = 1; k < d; ++k) edge = edge || (nb.sizes[k] > 1 && (c[k] == 0 || c[k] == nb.sizes[k] - 1));
    if (edge || length <= 2) {
      for (int32_t i = 0; i < length; ++i) f(p++, length > 1 || edge ? kBorder : 0u);
    } else {
      f(p++, kBorder);
      for (int32_t i = 1; i < length - 1; ++i) f(p++, 0u);
      f(p++, kBorder);
    }
    for (int32_t k = 1; k < d; ++k) {
      if (++c[k] < nb.sizes[k]) break;
      c[k] = 0;
    }
  }
}

// Whether a region whose peak is `peak` is shallow enough to merge where
// it meets another at `v` (peak >= v). Integer depths are exact; floating
// point depths are the difference in double precision, and equal values
// (infinities included) are 0 deep.
struct DepthLimit {
  double max_depth;
  bool unbounded_integer;  // max_depth reaches past every 64-bit difference
  uint64_t integer_limit;  // floor(max_depth) otherwise

  explicit DepthLimit(double limit)
      : max_depth(limit),
        unbounded_integer(limit >= 18446744073709551616.0),
        integer_limit(limit >= 18446744073709551616.0 ? 0 : static_cast<uint64_t>(limit)) {}

  template <class T>
  bool shallow(T peak, T v) const {
    if constexpr (std::is_floating_point_v<T>) {
      return peak == v || static_cast<double>(peak) - static_cast<double>(v) <= max_depth;
    } else {
      // peak >= v, so the modular difference is the true one.
      const uint64_t depth = static_cast<uint64_t>(peak) - static_cast<uint64_t>(v);
      return unbounded_integer || depth <= integer_limit;
    }
  }
};

// Flooding order: higher values first, ties by lower index.
template <class T>
bool comes_first(const T* in, int32_t a, int32_t b) {
  return in[a] > in[b] || (in[a] == in[b] && a < b);
}

int32_t find_root(int32_t* parent, int32_t x) {
  for (;;) {
    const int32_t up = parent[x];
    if (up < 0) return x;
    const int32_t upper = parent[up];
    if (upper < 0) return up;
    parent[x] = upper;  // path halving
    x = upper;
  }
}

template <class T>
class Flood {
 public:
  Flood(const T* in, const Neighbourhood& nb, const DepthLimit& depth, int32_t max_size,
        int32_t* parent, std::vector<int32_t>& starts)
      : in_(in), nb_(nb), depth_(depth), max_size_(max_size), parent_(parent), starts_(starts) {}

  void run(const uint32_t* order, int32_t n) {
    // The order jumps about the image: fetch the neighbourhood of a pixel
    // some steps ahead (interior pixels only, whose lines all lie inside).
    constexpr int32_t kAhead = 12;
    for (int32_t j = 0; j < n; ++j) {
      if (j + kAhead < n && (order[j + kAhead] & kBorder) == 0) {
        const int32_t ahead = static_cast<int32_t>(order[j + kAhead]);
        for (int32_t i = 0; i < nb_.line_count; ++i) __builtin_prefetch(parent_ + ahead + nb_.line[i], 1);
      }
      const uint32_t entry = order[j];
      if ((entry & kBorder) == 0)
        take_inside(static_cast<int32_t>(entry));
      else
        take_border(static_cast<int32_t>(entry & kPixel));
    }
  }

 private:
  void take_inside(int32_t p) {
    // All entries first, without a branch, so that their loads overlap;
    // whether a neighbour is taken is close to a coin toss.
    int32_t up[kMaxNeighbours], taken[kMaxNeighbours];
    const int32_t count = nb_.count;
    for (int32_t i = 0; i < count; ++i) up[i] = parent_[p + nb_.offset[i]];
    int32_t t = 0;
    for (int32_t i = 0; i < count; ++i) {
      taken[t] = i;
      t += up[i] != kUntaken ? 1 : 0;
    }
    int32_t roots[kMaxNeighbours];
    int32_t m = 0;
    // Neighbours mostly hang straight off one root: the parent seen just
    // before leads to the same root, no need to climb again.
    int32_t seen = kUntaken;
    for (int32_t j = 0; j < t; ++j) {
      const int32_t i = taken[j];
      if (up[i] == seen && up[i] >= 0) continue;
      seen = up[i];
      const int32_t q = p + nb_.offset[i];
      add(roots, m, up[i] < 0 ? q : find_root(parent_, q));
    }
    join(p, roots, m);
  }

  void take_border(int32_t p) {
    int32_t roots[kMaxNeighbours];
    int32_t m = 0;
    int32_t coordinate[tov::kEnvelopeMaxDimensionality] = {};
    for (int32_t k = 0, rest = p; k < nb_.dimensionality; ++k) {
      coordinate[k] = rest % nb_.sizes[k];
      rest /= nb_.sizes[k];
    }
    for (int32_t i = 0; i < nb_.count; ++i) {
      bool inside = true;
      for (int32_t k = 0; k < nb_.dimensionality; ++k) {
        const int32_t c = coordinate[k] + nb_.step[i][k];
        inside = inside && c >= 0 && c < nb_.sizes[k];
      }
      if (!inside) continue;
      const int32_t q = p + nb_.offset[i];
      if (parent_[q] == kUntaken) continue;
      add(roots, m, find_root(parent_, q));
    }
    join(p, roots, m);
  }

  static void add(int32_t* roots, int32_t& m, int32_t r) {
    for (int32_t i = 0; i < m; ++i)
      if (roots[i] == r) return;
    roots[m++] = r;
  }

  // The oldest region survives: it has the highest peak, or started first
  // among equal peaks, and it keeps its root.
  void join(int32_t p, const int32_t* roots, int32_t m) {
    if (m == 0) {
      parent_[p] = -1;
      starts_.push_back(p);
      return;
    }
    int32_t survivor = roots[0];
    if (m > 1) {
      for (int32_t i = 1; i < m; ++i)
        if (comes_first(in_, roots[i], survivor)) survivor = roots[i];
      const T v = in_[p];
      for (int32_t i = 0; i < m; ++i) {
        const int32_t r = roots[i];
        if (r == survivor) continue;
        if (depth_.shallow(in_[r], v) || -parent_[r] <= max_size_) {
          parent_[survivor] += parent_[r];
          parent_[r] = survivor;
        }
      }
    }
    parent_[p] = survivor;
    parent_[survivor] -= 1;
  }

  const T* in_;
  const Neighbourhood& nb_;
  const DepthLimit& depth_;
  int32_t max_size_;
  int32_t* parent_;
  std::vector<int32_t>& starts_;
};

// ---------------------------------------------------------------- order
//
// The flooding order comes from a sort by keys, stable over pixels listed
// in index order, so that equal values keep increasing indices: a counting
// sort for 8- and 16-bit data, a least-significant-digit radix sort of
// 11-bit digits for 32- and 64-bit data. Keys grow as values fall.

// Unsigned key that orders like the value (for floating point: -0 as +0,
// so that the two zeros tie, as they compare equal).
template <class T>
auto rising_key(T v) {
  if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>) {
    using U = std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>;
    constexpr U sign = U{1} << (8 * sizeof(T) - 1);
    U bits;
    const T w = v == 0 ? T(0) : v;
    std::memcpy(&bits, &w, sizeof bits);
    return static_cast<U>((bits & sign) != 0 ? ~bits : bits | sign);
  } else if constexpr (std::is_signed_v<T>) {
    using U = std::make_unsigned_t<T>;
    constexpr U sign = static_cast<U>(U{1} << (8 * sizeof(T) - 1));
    return static_cast<U>(static_cast<U>(v) ^ sign);
  } else {
    return v;
  }
}

template <class T>
auto falling_key(T v) {
  using U = decltype(rising_key(v));
  return static_cast<U>(~rising_key(v));
}

template <class T>
void counting_order(const T* in, int32_t n, const Neighbourhood& nb, uint32_t* order) {
  constexpr std::size_t kBuckets = std::size_t{1} << (8 * sizeof(T));
  std::vector<int32_t> start(kBuckets + 1, 0);
  for (int32_t i = 0; i < n; ++i) ++start[std::size_t{falling_key(in[i])} + 1];
  for (std::size_t b = 1; b <= kBuckets; ++b) start[b] += start[b - 1];
  scan_pixels(nb, [&](int32_t i, uint32_t flag) {
    order[start[falling_key(in[i])]++] = static_cast<uint32_t>(i) | flag;
  });
}

// Items carry the key and the pixel: for 32-bit keys packed in one word
// (key high, pixel low), for 64-bit keys side by side.
struct WideItem {
  uint64_t key;
  uint32_t entry;
};
inline uint64_t key_of(uint64_t item) { return item >> 32; }
inline uint64_t key_of(const WideItem& item) { return item.key; }

template <class T>
void radix_order(const T* in, int32_t n, const Neighbourhood& nb, uint32_t* order) {
  using Key = decltype(falling_key(T{}));
  using Item = std::conditional_t<sizeof(Key) == 4, uint64_t, WideItem>;
  constexpr int kDigit = 11;
  constexpr int kPasses = (8 * static_cast<int>(sizeof(Key)) + kDigit - 1) / kDigit;
  constexpr std::size_t kBuckets = std::size_t{1} << kDigit;
  const std::size_t count = static_cast<std::size_t>(n);
  std::vector<Item> items(count), spare(count);
  std::vector<uint32_t> histogram(kPasses * kBuckets, 0);
  scan_pixels(nb, [&](int32_t i, uint32_t flag) {
    const Key key = falling_key(in[i]);
    const uint32_t entry = static_cast<uint32_t>(i) | flag;
    if constexpr (sizeof(Key) == 4)
      items[static_cast<std::size_t>(i)] = uint64_t{key} << 32 | entry;
    else
      items[static_cast<std::size_t>(i)] = WideItem{key, entry};
    for (int pass = 0; pass < kPasses; ++pass)
      ++histogram[static_cast<std::size_t>(pass) * kBuckets + ((uint64_t{key} >> (pass * kDigit)) & (kBuckets - 1))];
  });
  for (int pass = 0; pass < kPasses; ++pass) {
    uint32_t* h = &histogram[static_cast<std::size_t>(pass) * kBuckets];
    const int shift = pass * kDigit;
    // A digit that every key shares moves nothing.
    if (h[(key_of(items[0]) >> shift) & (kBuckets - 1)] == static_cast<uint32_t>(n)) continue;
    uint32_t sum = 0;
    for (std::size_t b = 0; b < kBuckets; ++b) {
      const uint32_t c = h[b];
      h[b] = sum;
      sum += c;
    }
    for (const Item& item : items) spare[h[(key_of(item) >> shift) & (kBuckets - 1)]++] = item;
    items.swap(spare);
  }
  for (std::size_t i = 0; i < count; ++i) {
    if constexpr (sizeof(Key) == 4)
      order[i] = static_cast<uint32_t>(items[i]);
    else
      order[i] = items[i].entry;
  }
}

template <class T>
void flooding_order(const T* in, int32_t n, const Neighbourhood& nb, uint32_t* order) {
  if constexpr (sizeof(T) <= 2)
    counting_order(in, n, nb, order);
  else
    radix_order(in, n, nb, order);
}

template <class T>
void envelope(const T* in, int32_t dimensionality, const int32_t* sizes, int32_t connectivity,
              double max_depth, int32_t max_size, T* out1, uint8_t* out2, uint32_t* out3) {
  int32_t n = 1;
  for (int32_t k = 0; k < dimensionality; ++k) n *= sizes[k];
  const Neighbourhood nb = make_neighbourhood(dimensionality, sizes, connectivity);
  std::vector<int32_t> parent(static_cast<std::size_t>(n), kUntaken);
  std::vector<int32_t> starts;
  {
    std::vector<uint32_t> order(static_cast<std::size_t>(n));
    flooding_order(in, n, nb, order.data());
    const DepthLimit depth(max_depth);
    Flood<T> flood(in, nb, depth, max_size, parent.data(), starts);
    flood.run(order.data(), n);
  }

  // Final regions are numbered in the order they started; each pixel then
  // copies from its root, in index order.
  if (out3 != nullptr) {
    uint32_t label = 0;
    for (const int32_t r : starts)
      if (parent[static_cast<std::size_t>(r)] < 0) out3[r] = ++label;
  }
  int32_t* const forest = parent.data();
  for (int32_t p = 0; p < n; ++p) {
    const int32_t root = find_root(forest, p);
    if (out1 != nullptr) out1[p] = in[root];
    if (out2 != nullptr) out2[p] = in[p] == in[root] ? 1 : 0;
    if (out3 != nullptr && root != p) out3[p] = out3[root];
  }
}

template <class T>
bool first_nan(const T* in, int32_t n, int32_t* where) {
  if constexpr (std::is_floating_point_v<T>) {
    for (int32_t i = 0; i < n; ++i)
      if (std::isnan(in[i])) {
        *where = i;
        return true;
      }
  }
  (void)in, (void)n, (void)where;
  return false;
}

}  // namespace

namespace tov {

void upper_envelope(int32_t type, const void* in, int32_t dimensionality, const int32_t* sizes,
                    int32_t connectivity, double max_depth, int32_t max_size, void* out1,
                    uint8_t* out2, uint32_t* out3) {
  if (out1 == nullptr && out2 == nullptr && out3 == nullptr) return;
  visit_real_type(type, [&](auto tag) {
    using T = decltype(tag);
    envelope(static_cast<const T*>(in), dimensionality, sizes, connectivity, max_depth, max_size,
             static_cast<T*>(out1), out2, out3);
  });
}

}  // namespace tov

extern "C" tov_Error* tov_UpperEnvelope(tov_Image in, tov_Image out1, tov_Image out2, tov_Image out3,
                                        int32_t connectivity, double max_depth, int32_t max_size) {
  const char* op = "tov_UpperEnvelope";
  return tov::guard(op, [&]() -> tov_Error* {
    if (tov_Error* e = tov::require_forged(op, in, "input")) return e;
    if (tov_DataTypeIsComplex(in->type))
      return tov::fail(op, "the input image is %s; complex values have no order", tov_DataTypeName(in->type));
    if (!tov::visit_real_type(in->type, [](auto) {}))
      return tov::fail(op, "the input image has no real data type (code %d)", in->type);
    if (in->dimensionality > tov::kEnvelopeMaxDimensionality)
      return tov::fail(op, "the input image is %d-D; images of 0 to %d dimensions are supported",
                       in->dimensionality, tov::kEnvelopeMaxDimensionality);
    const tov_Image outs[3] = {out1, out2, out3};
    for (int32_t i = 0; i < 3; ++i) {
      if (outs[i] == nullptr) continue;
      if (outs[i]->forged()) return tov::fail(op, "the output %d image already has pixel data", i + 1);
      for (int32_t j = 0; j < i; ++j)
        if (outs[j] == outs[i]) return tov::fail(op, "outputs %d and %d are the same image", j + 1, i + 1);
    }
    const int32_t widest = std::max(1, in->dimensionality);
    if (connectivity < 1 || connectivity > widest)
      return tov::fail(op, "the connectivity must be from 1 to %d for a %d-D image, not %d", widest,
                       in->dimensionality, connectivity);
    if (!(max_depth >= 0))
      return tov::fail(op, "the depth limit must be at least 0 (Inf allowed), not %g", max_depth);
    if (max_size < 0) return tov::fail(op, "the size limit must be at least 0, not %d", max_size);
    int32_t nan_at = -1;
    tov::visit_real_type(in->type, [&](auto tag) {
      first_nan(static_cast<const decltype(tag)*>(in->real), in->pixels, &nan_at);
    });
    if (nan_at >= 0)
      return tov::fail(op, "the input image holds NaN (pixel %d, counted from 0), which has no place in the order",
                       nan_at);

    if (out1 != nullptr)
      if (tov_Error* e = tov::forge_like(op, in, out1, in->type, "output 1")) return e;
    if (out2 != nullptr)
      if (tov_Error* e = tov::forge_like(op, in, out2, tov_DATATYPE_BIN8, "output 2")) return e;
    if (out3 != nullptr)
      if (tov_Error* e = tov::forge_like(op, in, out3, tov_DATATYPE_UINT32, "output 3")) return e;
    tov::upper_envelope(in->type, in->real, in->dimensionality, in->sizes, connectivity, max_depth,
                        max_size, out1 != nullptr ? out1->real : nullptr,
                        out2 != nullptr ? static_cast<uint8_t*>(out2->real) : nullptr,
                        out3 != nullptr ? static_cast<uint32_t*>(out3->real) : nullptr);
    return nullptr;
  });
}
