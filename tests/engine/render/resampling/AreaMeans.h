// Exact area averages of an image in double, for checking the resamplers'
// integer sums: every pixel weighted by the part of it a box covers, the
// colours weighted by alpha as well, pixels outside the image transparent.
#pragma once

#include "image/PixWorld.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>

namespace areatest {

using zkt::EnginePixel;
using zkt::PixWorld;

// How far the resamplers' integer sums may fall from the exact means: the
// exact inside averages work at 0x10000 per pixel, the edge accumulators at
// 256 per pixel (the 16-bit colour sums there keep eight bits), and the
// 16-bit resolve keeps multiples of 8.
constexpr double kInsideTolA = ZKT_IS_16BIT ? 40.0 : 1.0;
constexpr double kInsideTolC = ZKT_IS_16BIT ? 40.0 : 2.0;
constexpr double kEdgeTolA = ZKT_IS_16BIT ? 160.0 : 2.0;
constexpr double kEdgeTolC = ZKT_IS_16BIT ? 288.0 : 3.0;

struct Mean {
    double alpha = 0; // 0 .. full scale
    double red = 0, green = 0, blue = 0;
};

// The box [left, right) x [top, bottom) in pixels.
inline Mean AreaMean(const PixWorld& w, double left, double right, double top, double bottom) {
    double area = (right - left) * (bottom - top), a = 0, r = 0, g = 0, b = 0;
    const int x0 = int(std::floor(left)), x1 = int(std::ceil(right));
    const int y0 = int(std::floor(top)), y1 = int(std::ceil(bottom));
    for (int y = std::max(y0, 0); y < std::min(y1, int(w.Height())); ++y) {
        const double cy = std::min(bottom, y + 1.0) - std::max(top, double(y));
        for (int x = std::max(x0, 0); x < std::min(x1, int(w.Width())); ++x) {
            const double cx = std::min(right, x + 1.0) - std::max(left, double(x));
            const EnginePixel p = w.LineStart(y)[x];
            const double wa = cx * cy * p.alpha;
            a += wa;
            r += wa * p.red;
            g += wa * p.green;
            b += wa * p.blue;
        }
    }
    Mean m;
    if (area <= 0 || a <= 0)
        return m;
    m.alpha = a / area;
    m.red = r / a;
    m.green = g / a;
    m.blue = b / a;
    return m;
}

// Seeded colours and alphas over the whole range, some pixels transparent
// and some opaque.
inline void RandomImage(const PixWorld& w, unsigned seed) {
    std::mt19937 gen(seed);
    std::uniform_int_distribution<int> value(0, zkt::kEngineChannelMax);
    using Channel = decltype(EnginePixel::alpha);
    for (SInt32 y = 0; y < w.Height(); ++y)
        for (SInt32 x = 0; x < w.Width(); ++x) {
            int a = value(gen);
            if (a % 5 == 0)
                a = zkt::kEngineChannelMax;
            else if (a % 7 == 0)
                a = 0;
            w.LineStart(y)[x] = EnginePixel(Channel(a), Channel(value(gen)), Channel(value(gen)),
                                            Channel(value(gen)));
        }
}

// A resolved pixel against the exact mean: alpha within tolA, colours
// within tolC where the pixel has alpha.
inline bool Near(const EnginePixel& p, const Mean& m, double tolA, double tolC) {
    if (std::abs(p.alpha - m.alpha) > tolA)
        return false;
    if (m.alpha < 1.0)
        return true;
    return std::abs(p.red - m.red) <= tolC && std::abs(p.green - m.green) <= tolC &&
           std::abs(p.blue - m.blue) <= tolC;
}

inline bool Near(const EnginePixel& p, const EnginePixel& q, double tol) {
    return std::abs(p.alpha - q.alpha) <= tol && std::abs(p.red - q.red) <= tol &&
           std::abs(p.green - q.green) <= tol && std::abs(p.blue - q.blue) <= tol;
}

} // namespace areatest
