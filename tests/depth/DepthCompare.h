// Comparing a frame of the 8-bit build with the same frame of the 16-bit one.
#pragma once

#include "DepthDraw.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace depthtest {

// Channels as 8-bit amounts of colour: alpha, and the colours weighted by
// it, since a colour under a small alpha holds few of the 8-bit steps.
inline std::array<double, 4> Amounts(const std::array<int, 4>& p) {
    const double a = p[0] / 32768.0;
    return {255 * a, 255 * a * p[1] / 32768.0, 255 * a * p[2] / 32768.0, 255 * a * p[3] / 32768.0};
}

// The largest difference of any channel amount; changed counts the pixels
// of the 8-bit frame unlike its first.
inline double WorstDifference(const Pixels& p8, const Pixels& p16, int& changed) {
    double worst = 0;
    for (size_t i = 0; i < p8.size(); ++i) {
        changed += p8[i] != p8[0];
        const auto a8 = Amounts(p8[i]), a16 = Amounts(p16[i]);
        for (int c = 0; c < 4; ++c)
            worst = std::max(worst, std::fabs(a8[c] - a16[c]));
    }
    return worst;
}

} // namespace depthtest
