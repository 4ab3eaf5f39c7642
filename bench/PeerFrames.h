// Four-channel OpenCV frames of the build's depth filled with noise, the
// peers' counterpart of a patterned frame.
#pragma once

#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
#include "image/PixWorld.h"

#include <opencv2/core.hpp>

namespace peerbench {

constexpr int kEnginePixelType = ZKT_IS_16BIT ? CV_16UC4 : CV_8UC4;

inline cv::Mat NoiseFrame(int width, int height) {
    cv::Mat m(height, width, kEnginePixelType);
    cv::randu(m, 0, zkt::kEngineChannelMax);
    return m;
}

} // namespace peerbench
#endif
