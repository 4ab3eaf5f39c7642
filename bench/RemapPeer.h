// OpenCV's remap as the peer of a distortion: the same source positions as
// fixed-point maps, over a random image of the build's depth.
#pragma once

#include "PeerBeside.h"
#include "foundation/PixTypes.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

namespace peerbench {

// Ours beside remap on the same thread count.
template <class Ours>
void BesideRemap(benchmark::State& state, int cpus, const cv::Mat& mapX, const cv::Mat& mapY,
                 int interpolation, Ours&& ours) {
    constexpr int kPixelType = ZKT_IS_16BIT ? CV_16UC4 : CV_8UC4;
    cv::Mat xy, fractions;
    cv::convertMaps(mapX, mapY, xy, fractions, CV_16SC2);
    cv::Mat peerSrc(mapX.rows, mapX.cols, kPixelType), peerDst(mapX.rows, mapX.cols, kPixelType);
    cv::randu(peerSrc, 0, zkt::kEngineChannelMax);
    cv::setNumThreads(cpus);
    Beside(state, ours,
           [&] { cv::remap(peerSrc, peerDst, xy, fractions, interpolation, cv::BORDER_CONSTANT); });
}

} // namespace peerbench
