// Scan conversion read back for tests: every scan line of a display list,
// each pixel's coverage taken as the sum over the active walkers of their
// direction times the area left of them (the winding-weighted area of the
// cell).
#pragma once

#include "render/paths/CDisplayList.h"
#include "render/paths/CEdgeScanner.h"

#include <climits>
#include <cmath>
#include <vector>

namespace pathtest {

struct SignedRaster {
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<double> area; // pixels, row by row

    double At(int x, int y) const {
        if (x < left || y < top || x >= left + width || y >= top + height)
            return 0;
        return area[size_t(y - top) * size_t(width) + size_t(x - left)];
    }
    double Total() const {
        double sum = 0;
        for (double a : area)
            sum += a;
        return sum;
    }
};

inline SignedRaster ScanSigned(const zkt::CDisplayList& list) {
    SignedRaster r;
    if (list.EdgeCount() == 0)
        return r;
    r.left = (list.Left() >> 16) - 1;
    r.top = list.Top() >> 16;
    r.width = (list.Right() >> 16) + 2 - r.left;
    r.height = (list.Bottom() >> 16) + 1 - r.top;
    r.area.assign(size_t(r.width) * size_t(r.height), 0.0);
    zkt::CEdgeScanner scanner(&list);
    int next = INT_MIN;
    for (int line = r.top; line < r.top + r.height; ++line) {
        if (line < next)
            scanner.AdvanceAll(line);
        else
            next = scanner.StepTo(line);
        for (int x = r.left; x < r.left + r.width; ++x) {
            long sum = 0;
            for (zkt::CEdgeWalker* w : scanner.Active())
                sum += long(w->Direction()) * w->Coverage(0x10000, x);
            r.area[size_t(line - r.top) * size_t(r.width) + size_t(x - r.left)] = sum / 65536.0;
        }
    }
    return r;
}

// Exact area of a polygon (pixels) inside the cell [x, x+1) x [y, y+1), by
// clipping it to the cell; signed like ExactSignedArea.
inline double CellArea(const std::vector<PathPoint>& poly, double x0, double y0) {
    std::vector<std::pair<double, double>> pts;
    for (const PathPoint& p : poly)
        pts.push_back({p.x, p.y});
    auto clip = [&](auto inside, auto cross) {
        std::vector<std::pair<double, double>> out;
        for (size_t i = 0; i < pts.size(); ++i) {
            const auto& a = pts[i];
            const auto& b = pts[(i + 1) % pts.size()];
            const bool ia = inside(a), ib = inside(b);
            if (ia)
                out.push_back(a);
            if (ia != ib)
                out.push_back(cross(a, b));
        }
        pts = out;
    };
    using Pt = std::pair<double, double>;
    auto atX = [](const Pt& a, const Pt& b, double x) {
        return Pt{x, a.second + (x - a.first) * (b.second - a.second) / (b.first - a.first)};
    };
    auto atY = [](const Pt& a, const Pt& b, double y) {
        return Pt{a.first + (y - a.second) * (b.first - a.first) / (b.second - a.second), y};
    };
    const double x1 = x0 + 1, y1 = y0 + 1;
    clip([&](const Pt& p) { return p.first >= x0; },
         [&](const Pt& a, const Pt& b) { return atX(a, b, x0); });
    clip([&](const Pt& p) { return p.first <= x1; },
         [&](const Pt& a, const Pt& b) { return atX(a, b, x1); });
    clip([&](const Pt& p) { return p.second >= y0; },
         [&](const Pt& a, const Pt& b) { return atY(a, b, y0); });
    clip([&](const Pt& p) { return p.second <= y1; },
         [&](const Pt& a, const Pt& b) { return atY(a, b, y1); });
    double area = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        const auto& a = pts[i];
        const auto& b = pts[(i + 1) % pts.size()];
        area += (a.first * b.second - b.first * a.second) / 2;
    }
    return area;
}

} // namespace pathtest
