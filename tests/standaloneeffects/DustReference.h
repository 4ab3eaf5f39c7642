// Dust and Scratches worked out pixel by pixel: each window gathered
// directly, its median luma class counted from scratch and the replaced
// colour averaged anew. Pixel is any type with alpha, red, green and blue
// on the 8-bit scale.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <vector>

namespace dustreference {

inline int Bin(int r, int g, int b) {
    const int luma = (77 * r + 150 * g + 29 * b) / 256;
    // 33 classes: 7 or 8 luma levels each, 248..255 the last.
    return luma * 8481 / 65536;
}

template <class Pixel>
Pixel Filtered(const std::function<Pixel(int x, int y)>& at, int width, int height, int x, int y,
               int rx, int ry, int threshold) {
    const Pixel centre = at(x, y);
    if (centre.alpha == 0)
        return centre;
    std::vector<Pixel> counted;
    for (int j = std::max(0, y - ry); j <= std::min(height - 1, y + ry); ++j)
        for (int i = std::max(0, x - rx); i <= std::min(width - 1, x + rx); ++i)
            if (at(i, j).alpha != 0)
                counted.push_back(at(i, j));
    if (counted.size() < 4)
        return centre;
    int counts[33] = {};
    for (const Pixel& p : counted)
        ++counts[Bin(p.red, p.green, p.blue)];
    int median = 0, running = 0;
    while (median < 32 && (running += counts[median]) < int(counted.size() / 2))
        ++median;
    if (std::abs(median - Bin(centre.red, centre.green, centre.blue)) < threshold)
        return centre;
    long r = 0, g = 0, b = 0, n = 0;
    for (const Pixel& p : counted)
        if (Bin(p.red, p.green, p.blue) == median) {
            r += p.red;
            g += p.green;
            b += p.blue;
            ++n;
        }
    Pixel out = centre;
    out.red = decltype(out.red)(r / n);
    out.green = decltype(out.green)(g / n);
    out.blue = decltype(out.blue)(b / n);
    return out;
}

} // namespace dustreference
