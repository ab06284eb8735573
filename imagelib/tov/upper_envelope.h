// The upper-envelope kernel behind tov_UpperEnvelope, over plain pointers
// and sizes, so that tests and benchmarks can call it without images.
#pragma once

#include <cstdint>

namespace tov {

// Images of 0 to 4 dimensions: a 4-D pixel has 80 neighbours at full
// connectivity, and the neighbour table grows as 3^d beyond that.
constexpr int32_t kEnvelopeMaxDimensionality = 4;

// Floods `in` (pixel type `type`, a real tov_DATATYPE_ code, bin8 read as
// bytes) from the top and writes, for every pixel, the peak of its final
// region into out1 (same type as in), 1 where the pixel equals that peak
// into out2, and the region's number (1, 2, ... in the order the regions
// started) into out3. Any output may be null and is then neither computed
// nor written; no output may overlap `in`.
//
// The caller has checked what tov_UpperEnvelope checks: a dimensionality
// from 0 to kEnvelopeMaxDimensionality, positive sizes whose product fits
// 31 bits, connectivity from 1 to max(1, dimensionality), max_depth >= 0
// (Inf allowed, no NaN), max_size >= 0 and no NaN in floating-point data.
// Scratch memory (about 8 bytes per pixel, twice that for 32- and 64-bit
// data while sorting) comes from the heap; std::bad_alloc leaves the
// kernel when it cannot be had, before any output is written.
void upper_envelope(int32_t type, const void* in, int32_t dimensionality, const int32_t* sizes,
                    int32_t connectivity, double max_depth, int32_t max_size, void* out1,
                    uint8_t* out2, uint32_t* out3);

}  // namespace tov
