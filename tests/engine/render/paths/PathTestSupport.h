// Stored paths written from point lists, and independent measures of the
// shapes they bound: exact signed areas (shoelace with the quadratic
// correction) and the nonzero-filled area by sampling.
#pragma once

#include "render/paths/TPathBlock.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace pathtest {

using zkt::FixedPath;

struct PathPoint {
    double x, y; // pixels
    bool off = false;
};
using Contour = std::vector<PathPoint>;

inline int32_t ToFixed(double v) {
    return static_cast<int32_t>(std::lround(v * 65536.0));
}

// A stored path of the contours, points in pixels.
class StoredPath {
public:
    explicit StoredPath(const std::vector<Contour>& contours) {
        Put(int32_t(contours.size()));
        for (const Contour& c : contours) {
            const int32_t n = int32_t(c.size());
            Put(n);
            for (int32_t w = 0; w < (n + 31) / 32; ++w) {
                uint32_t bits = 0;
                for (int32_t i = w * 32; i < n && i < w * 32 + 32; ++i)
                    if (c[size_t(i)].off)
                        bits |= 1u << (31 - i % 32);
                Put(int32_t(bits));
            }
            for (const PathPoint& p : c) {
                Put(ToFixed(p.x));
                Put(ToFixed(p.y));
            }
        }
    }
    const FixedPath* Path() const { return reinterpret_cast<const FixedPath*>(fWords.data()); }

private:
    void Put(int32_t v) { fWords.push_back(v); }
    std::vector<int32_t> fWords;
};

// The contours of a stored path, points in 16.16 units.
struct RawPoint {
    int32_t x, y;
    bool off;
};
inline std::vector<std::vector<RawPoint>> ReadPath(const FixedPath* path) {
    std::vector<std::vector<RawPoint>> out;
    const auto* w = reinterpret_cast<const int32_t*>(path);
    const int32_t count = *w++;
    for (int32_t c = 0; c < count; ++c) {
        const int32_t n = *w++;
        const int32_t* bits = w;
        w += n > 0 ? (n + 31) / 32 : 0;
        std::vector<RawPoint> points;
        for (int32_t i = 0; i < n; ++i) {
            const bool off = (uint32_t(bits[i / 32]) >> (31 - i % 32)) & 1;
            points.push_back({w[0], w[1], off});
            w += 2;
        }
        out.push_back(points);
    }
    return out;
}

struct Seg {
    double x0, y0, cx, cy, x1, y1;
    bool quad;
};

// The closed segments of a contour by the reading convention: two
// off-curve points imply an on-curve point halfway between them.
inline std::vector<Seg> Segments(const std::vector<RawPoint>& c) {
    struct P {
        double x, y;
        bool off;
    };
    std::vector<Seg> segs;
    const size_t n = c.size();
    if (n < 2)
        return segs;
    auto at = [&](size_t i) { return P{c[i % n].x / 65536.0, c[i % n].y / 65536.0, c[i % n].off}; };
    size_t s = 0;
    while (s < n && c[s].off)
        ++s;
    P start;
    std::vector<P> seq;
    if (s == n) {
        start = {(at(n - 1).x + at(0).x) / 2, (at(n - 1).y + at(0).y) / 2, false};
        for (size_t i = 0; i < n; ++i)
            seq.push_back(at(i));
    } else {
        start = at(s);
        for (size_t i = s + 1; i <= s + n; ++i)
            seq.push_back(at(i));
    }
    seq.push_back(start);
    std::vector<P> full;
    P prev = start;
    for (const P& p : seq) {
        if (p.off && prev.off)
            full.push_back({(prev.x + p.x) / 2, (prev.y + p.y) / 2, false});
        full.push_back(p);
        prev = p;
    }
    P cur = start;
    for (size_t i = 0; i < full.size(); ++i) {
        const P& p = full[i];
        if (!p.off) {
            segs.push_back({cur.x, cur.y, 0, 0, p.x, p.y, false});
            cur = p;
        } else {
            const P& q = full[i + 1];
            segs.push_back({cur.x, cur.y, p.x, p.y, q.x, q.y, true});
            cur = q;
            ++i;
        }
    }
    return segs;
}

// Exact signed area of closed contours (positive clockwise on a raster
// whose y axis points down), each quadratic adding 2/3 of its control
// triangle.
inline double ExactSignedArea(const FixedPath* path) {
    double area = 0;
    for (const auto& c : ReadPath(path))
        for (const Seg& s : Segments(c)) {
            area += (s.x0 * s.y1 - s.x1 * s.y0) / 2;
            if (s.quad)
                area += ((s.cx - s.x0) * (s.y1 - s.y0) - (s.cy - s.y0) * (s.x1 - s.x0)) / 3;
        }
    return area;
}

// The area the nonzero rule fills, sampled on a grid of `perPixel` points
// per pixel side; quadratics are flattened into 64 lines.
inline double NonzeroArea(const FixedPath* path, int perPixel = 16) {
    struct Line {
        double x0, y0, x1, y1;
    };
    std::vector<Line> lines;
    double l = 1e300, t = 1e300, r = -1e300, b = -1e300;
    for (const auto& c : ReadPath(path))
        for (const Seg& s : Segments(c)) {
            const int steps = s.quad ? 64 : 1;
            double px = s.x0, py = s.y0;
            for (int k = 1; k <= steps; ++k) {
                const double u = double(k) / steps;
                double qx = s.x1, qy = s.y1;
                if (s.quad) {
                    qx = (1 - u) * (1 - u) * s.x0 + 2 * u * (1 - u) * s.cx + u * u * s.x1;
                    qy = (1 - u) * (1 - u) * s.y0 + 2 * u * (1 - u) * s.cy + u * u * s.y1;
                }
                lines.push_back({px, py, qx, qy});
                l = std::fmin(l, qx);
                r = std::fmax(r, qx);
                t = std::fmin(t, qy);
                b = std::fmax(b, qy);
                px = qx;
                py = qy;
            }
        }
    if (lines.empty())
        return 0;
    const double step = 1.0 / perPixel;
    long inside = 0;
    for (double y = std::floor(t) + step / 2; y < b; y += step)
        for (double x = std::floor(l) + step / 2; x < r; x += step) {
            int winding = 0;
            for (const Line& e : lines) {
                if ((e.y0 <= y) != (e.y1 <= y)) {
                    const double xc = e.x0 + (y - e.y0) * (e.x1 - e.x0) / (e.y1 - e.y0);
                    if (xc < x)
                        winding += e.y1 > e.y0 ? 1 : -1;
                }
            }
            if (winding != 0)
                ++inside;
        }
    return inside * step * step;
}

} // namespace pathtest
