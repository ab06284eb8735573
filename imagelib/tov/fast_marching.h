// Fast marching of a front through a mask on a 2-D or 3-D pixel grid: the
// kernel behind tov_FastMarching_PlaneWave and tov_FastMarching_SphericalWave,
// over plain pointers and sizes, so that tests and benchmarks can call it
// without images.
//
// Contract. Every array has sizes[0] * sizes[1] * sizes[2] elements in
// column-major order (sizes[2] is 1 in 2-D). The mask must be zero on the
// whole outer border of the grid; march() checks that first and writes
// nothing when it is not, and relies on it afterwards: a pixel the front may
// enter always has all its neighbours inside the arrays. The outputs are
// written at every pixel and must not overlap the inputs or each other. The
// working storage is 8 bytes per pixel (9 with a target), plus the queue of
// trial pixels; march() throws std::bad_alloc when it cannot have them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tov {

enum class Wave { plane, spherical };

// Which priority queue orders the trial pixels. Both accept pixels in the
// same order (by time, equal times in the order they were set) and so give
// identical results; `automatic` is the fast one, the plain binary heap is
// kept for tests and benchmarks.
enum class MarchQueue { automatic, binary_heap };

struct MarchInput {
  int32_t dimensionality = 2;  // 2 or 3
  int32_t sizes[3] = {1, 1, 1};
  const float* speed = nullptr;     // pixels per unit of time
  const uint8_t* mask = nullptr;    // the front enters only where this is 1
  const uint8_t* seed = nullptr;    // non-zero: the front starts here
  const float* seed_value = nullptr;  // optional: carried from each seed
  const float* start_time = nullptr;  // optional: each seed's start time
  // Optional: march only until every non-zero pixel inside the mask is
  // accepted. Any real element type, given by its library type code.
  const void* target = nullptr;
  int32_t target_type = 0;
};

struct MarchOutput {
  float* time = nullptr;      // arrival time; +Inf where never reached
  float* value = nullptr;     // the carried seed value; NaN where never reached
  float* distance = nullptr;  // straight line to the seed reached from; NaN where never reached
};

enum class MarchStatus {
  done,
  mask_border,          // `pixel`: a border pixel of the mask that is not zero
  start_time,           // `pixel`: a seed whose start time is not finite
  too_many_seeds,       // more seeds than sfloat numbers them exactly, no seed values
  target_type,          // the target's type code is not a real type
};

struct MarchReport {
  MarchStatus status = MarchStatus::done;
  int32_t pixel = -1;
  int64_t seeds = 0;            // seeds inside the mask
  int64_t accepted = 0;         // pixels whose time became final
  std::size_t working_bytes = 0;  // the most working storage held at once
};

// Seeds are numbered from 1 in column-major order when no seed values are
// given; numbers above this are not exact in sfloat.
constexpr int64_t kMaxNumberedSeeds = int64_t{1} << 24;

MarchReport march(Wave wave, const MarchInput& in, const MarchOutput& out,
                  MarchQueue queue = MarchQueue::automatic);

}  // namespace tov
