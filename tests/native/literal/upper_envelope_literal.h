// The upper envelope written as documented, as plainly as it can be: one
// comparison sort of all pixels, a region number per pixel and, per region,
// the list of its pixels; a merge moves the whole list and renumbers it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <type_traits>
#include <vector>

namespace literal {

// Pixels are visited from highest to lowest value, lower index first on ties, so the result does
// not depend on the sort. Each output may be null: out1 receives the region's peak, out2 marks
// pixels equal to it, and out3 receives labels from 1.
template <class T>
void upper_envelope(const T* in, const std::vector<int32_t>& sizes, int32_t connectivity,
                    double max_depth, int32_t max_size, T* out1, uint8_t* out2, uint32_t* out3) {
  const int32_t d = static_cast<int32_t>(sizes.size());
  // n is the product of sizes, so any zero size means no pixels and no output.
  int32_t n = 1;
  for (int32_t s : sizes) n *= s;

  std::vector<int32_t> order(static_cast<std::size_t>(n));
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
    if (in[a] != in[b]) return in[a] > in[b];
    return a < b;
  });

  // Every step in {-1, 0, 1}^d that moves in 1 to `connectivity` dimensions.
  std::vector<std::vector<int32_t>> steps;
  // There are 3^d candidate steps. Each code gives one step through its base-3 digits minus 1. For
  // d=2 this gives 4 steps with connectivity 1 and 8 with connectivity 2.
  int32_t all = 1;
  for (int32_t k = 0; k < d; ++k) all *= 3;
  for (int32_t code = 0; code < all; ++code) {
    std::vector<int32_t> step(static_cast<std::size_t>(d));
    int32_t moved = 0;
    for (int32_t k = 0, rest = code; k < d; ++k, rest /= 3) {
      step[static_cast<std::size_t>(k)] = rest % 3 - 1;
      if (rest % 3 != 1) ++moved;
    }
    if (moved >= 1 && moved <= connectivity) steps.push_back(step);
  }

  struct Region {
    T peak;
    std::vector<int32_t> pixels;
    bool alive;
  };
  std::vector<Region> regions;  // in the order they started
  std::vector<int32_t> region_of(static_cast<std::size_t>(n), -1);

  // Equal values are always shallow, even for a negative max_depth.
  auto shallow = [&](T peak, T v) {
    if (peak == v) return true;
    if constexpr (std::is_floating_point_v<T>)
      return static_cast<double>(peak) - static_cast<double>(v) <= max_depth;
    else  // a 64-bit mantissa holds every integer difference exactly
      return static_cast<long double>(peak) - static_cast<long double>(v) <=
             static_cast<long double>(max_depth);
  };

  for (int32_t p : order) {
    std::vector<int32_t> coordinate(static_cast<std::size_t>(d));
    // Linear index to coordinates, first dimension fastest, matching the strides built at the
    // neighbour step.
    for (int32_t k = 0, rest = p; k < d; ++k) {
      coordinate[static_cast<std::size_t>(k)] = rest % sizes[static_cast<std::size_t>(k)];
      rest /= sizes[static_cast<std::size_t>(k)];
    }
    std::vector<int32_t> touching;
    for (const std::vector<int32_t>& step : steps) {
      int32_t q = 0, stride = 1;
      bool inside = true;
      for (int32_t k = 0; k < d; ++k) {
        const int32_t c = coordinate[static_cast<std::size_t>(k)] + step[static_cast<std::size_t>(k)];
        if (c < 0 || c >= sizes[static_cast<std::size_t>(k)]) inside = false;
        q += c * stride;
        stride *= sizes[static_cast<std::size_t>(k)];
      }
      // Neighbours outside the grid or not yet visited (-1) are skipped. Every visited pixel is at
      // least as high as p.
      if (!inside || region_of[static_cast<std::size_t>(q)] < 0) continue;
      const int32_t r = region_of[static_cast<std::size_t>(q)];
      if (std::find(touching.begin(), touching.end(), r) == touching.end()) touching.push_back(r);
    }
    const T v = in[p];
    // A pixel with no labelled neighbour starts a region whose peak is its own value, since no
    // later pixel is higher.
    if (touching.empty()) {
      regions.push_back(Region{v, {p}, true});
      region_of[static_cast<std::size_t>(p)] = static_cast<int32_t>(regions.size()) - 1;
      continue;
    }
    // Highest peak; equal peaks: the region that started first.
    int32_t survivor = touching[0];
    for (int32_t r : touching) {
      const Region& a = regions[static_cast<std::size_t>(r)];
      const Region& b = regions[static_cast<std::size_t>(survivor)];
      if (a.peak > b.peak || (a.peak == b.peak && r < survivor)) survivor = r;
    }
    // Each other touching region is merged into the survivor if it is shallow below v or has at
    // most max_size pixels. Otherwise it stays alive and p does not join it. Example: peak 10,
    // v=7, max_depth 2 is not shallow.
    for (int32_t r : touching) {
      if (r == survivor) continue;
      Region& other = regions[static_cast<std::size_t>(r)];
      const int64_t size = static_cast<int64_t>(other.pixels.size());
      if (shallow(other.peak, v) || size <= max_size) {
        Region& keep = regions[static_cast<std::size_t>(survivor)];
        for (int32_t q : other.pixels) {
          region_of[static_cast<std::size_t>(q)] = survivor;
          keep.pixels.push_back(q);
        }
        other.pixels.clear();
        other.alive = false;
      }
    }
    // p always joins the survivor, even when some touching regions stayed separate.
    regions[static_cast<std::size_t>(survivor)].pixels.push_back(p);
    region_of[static_cast<std::size_t>(p)] = survivor;
  }

  // Only alive regions get labels, in the order they started, so labels run 1..count without gaps.
  // A merged region's pixels are listed under its survivor.
  uint32_t label = 0;
  for (const Region& r : regions) {
    if (!r.alive) continue;
    ++label;
    for (int32_t p : r.pixels) {
      if (out1 != nullptr) out1[p] = r.peak;
      if (out2 != nullptr) out2[p] = in[p] == r.peak ? 1 : 0;
      if (out3 != nullptr) out3[p] = label;
    }
  }
}

}  // namespace literal
