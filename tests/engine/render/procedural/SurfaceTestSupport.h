// Reading a bump surface's tables back: cell normals and colours from the
// summed-area tables, and the height field recovered from the normals.
#pragma once

#include "render/procedural/BumpMap.h"

#include <cmath>
#include <vector>

namespace surfacetest {

struct CellNormal {
    double x, y, z;
};

inline zkt::NormalSum At(const zkt::BumpMap& m, int r, int c) {
    if (r < 0 || c < 0)
        return {};
    return m.NormRow(r)[c];
}

inline CellNormal Cell(const zkt::BumpMap& m, int r, int c) {
    const auto a = At(m, r, c), b = At(m, r - 1, c), d = At(m, r, c - 1), e = At(m, r - 1, c - 1);
    return {a.x - b.x - d.x + e.x, a.y - b.y - d.y + e.y, a.z - b.z - d.z + e.z};
}

inline long long Colour(const zkt::BumpMap& m, int ch, int r, int c) {
    auto at = [&](int rr, int cc) -> long long {
        return rr < 0 || cc < 0 ? 0 : m.ColorRow(ch, rr)[cc];
    };
    return at(r, c) - at(r - 1, c) - at(r, c - 1) + at(r - 1, c - 1);
}

// Heights of rows 0..H (columns 0..W; row H only to W - 1) from the
// normals, given the height at (0, 0): a cell's normal is along
// (-dRow, -dCol, 1) of its height differences.
inline std::vector<std::vector<double>> Heights(const zkt::BumpMap& m, double origin) {
    const int w = m.Width(), h = m.Height();
    std::vector<std::vector<double>> v(size_t(h) + 1, std::vector<double>(size_t(w) + 1, 0.0));
    v[0][0] = origin;
    for (int r = 0; r < h; ++r) {
        for (int c = 0; c < w; ++c) {
            const CellNormal n = Cell(m, r, c);
            v[size_t(r)][size_t(c) + 1] = v[size_t(r)][size_t(c)] - n.x / n.z;
            v[size_t(r) + 1][size_t(c)] = v[size_t(r)][size_t(c)] - n.y / n.z;
        }
    }
    return v;
}

// Every cell written: a normal that points up and is finite.
inline bool AllCellsSet(const zkt::BumpMap& m) {
    for (int r = 0; r < m.Height(); ++r)
        for (int c = 0; c < m.Width(); ++c) {
            const CellNormal n = Cell(m, r, c);
            if (!(n.z > 0 && n.z <= 1.000001 && std::isfinite(n.x) && std::isfinite(n.y)))
                return false;
        }
    return true;
}

} // namespace surfacetest
