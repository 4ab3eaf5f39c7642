// The open peer of the light maps: a radial zoom blur of the luma with
// OpenCV, the frame warped to polar about the light, a decaying running sum
// outward along each ray, and the inverse warp.
#pragma once

#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>

namespace peerbench {

inline void ZoomBlur(const cv::Mat& luma, cv::Mat& out, cv::Point2f centre) {
    const double radius = std::hypot(double(luma.cols), double(luma.rows));
    cv::Mat polar;
    cv::warpPolar(luma, polar, luma.size(), centre, radius,
                  cv::INTER_LINEAR | cv::WARP_POLAR_LINEAR);
    cv::Mat sum;
    polar.convertTo(sum, CV_32F);
    for (int y = 0; y < sum.rows; ++y) {
        float* row = sum.ptr<float>(y);
        for (int x = 1; x < sum.cols; ++x)
            row[x] = 0.7f * row[x - 1] + 0.3f * row[x];
    }
    cv::warpPolar(sum, out, luma.size(), centre, radius,
                  cv::INTER_LINEAR | cv::WARP_POLAR_LINEAR | cv::WARP_INVERSE_MAP);
}

} // namespace peerbench
#endif
