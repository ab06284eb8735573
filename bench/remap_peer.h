// The general-purpose peer the warps are measured against: the image
// library's remap on a 64-bit float image with a prebuilt two-channel float
// map, one thread, constant border 0, on the same image and field as the
// kernel. Its images are row-major, so our column-major M x N image is its
// N x M image: our column c is its row c, and the field becomes its map
// (x = r - sv(r, c, 1), y = c - sv(r, c, 0)) at its pixel (c, r).
// Compiled only when the build found the library (BENCH_WITH_OPENCV).
#pragma once

#if BENCH_WITH_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "bench/resample_bench_data.h"

namespace bench {

struct RemapData {
  cv::Mat src, map, dst;
  RemapData() {
    ResampleData& d = resample_data();
    src = cv::Mat(kSide, kSide, CV_64F, d.in.data());
    map = cv::Mat(kSide, kSide, CV_32FC2);
    const size_t plane = d.in.size();
    for (int32_t c = 0; c < kSide; ++c)
      for (int32_t r = 0; r < kSide; ++r) {
        const size_t i = size_t(r) + size_t(c) * kSide;
        map.at<cv::Vec2f>(c, r) = cv::Vec2f(static_cast<float>(r - d.smooth[i + plane]),
                                            static_cast<float>(c - d.smooth[i]));
      }
    dst = cv::Mat(kSide, kSide, CV_64F);
    cv::setNumThreads(0);
  }
};

inline void time_remap(benchmark::State& state, int interpolation) {
  static RemapData r;
  for (auto _ : state) {
    cv::remap(r.src, r.dst, r.map, cv::noArray(), interpolation, cv::BORDER_CONSTANT, cv::Scalar(0));
    benchmark::DoNotOptimize(r.dst.data);
    benchmark::ClobberMemory();
  }
  count_megapixels(state);
}

}  // namespace bench
#endif
