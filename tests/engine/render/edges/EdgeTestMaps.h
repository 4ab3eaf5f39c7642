// Direct 3 x 3 sums over map grids, for the edge and stroke tests.
#pragma once

#include "MapGrids.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace edgetest {

using maptest::MapGrid;
using Kernel = std::array<SInt32, 9>;

// Written out from the definition: the nearest edge value stands in for a
// neighbour outside the map.
inline MapGrid Direct(const MapGrid& s, const Kernel& k, bool clip = false, SInt32 ceiling = 0) {
    const int rows = int(s.size()), cols = int(s[0].size());
    MapGrid d(rows, std::vector<SInt32>(cols));
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x) {
            int64_t sum = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    sum += int64_t(k[(dy + 1) * 3 + dx + 1]) *
                           s[std::clamp(y + dy, 0, rows - 1)][std::clamp(x + dx, 0, cols - 1)];
            d[y][x] = SInt32(clip ? std::min<int64_t>(sum, ceiling) : sum);
        }
    return d;
}

inline MapGrid Pattern(int rows, int cols, UInt32 seed) {
    MapGrid g(rows, std::vector<SInt32>(cols));
    for (auto& row : g)
        for (SInt32& v : row) {
            seed = seed * 1664525u + 1013904223u;
            v = SInt32((seed >> 8) % 2049) - 1024;
        }
    return g;
}

} // namespace edgetest
