#include "PathGeometry.h"

#include <cmath>

ZKT_BEGIN_NAMESPACE

int CrossSign(const FixedPoint& prev, const FixedPoint& p, const FixedPoint& next) {
    // Differences reach 33 bits, their products 66.
    const __int128 c = __int128(SInt64(p.x) - prev.x) * (SInt64(next.y) - p.y) -
                       __int128(SInt64(p.y) - prev.y) * (SInt64(next.x) - p.x);
    return c > 0 ? 1 : c < 0 ? -1 : 0;
}

SInt32 SegmentClosestPoint(const PathSegment& line, const FixedPoint* p, FixedPoint* offset) {
    const FixedPoint& a = line.start;
    const FixedPoint& b = line.control;
    const double dx = (double(b.x) - a.x) * invFixed1, dy = (double(b.y) - a.y) * invFixed1;
    const double ex = (double(p->x) - a.x) * invFixed1, ey = (double(p->y) - a.y) * invFixed1;
    const double dot = ex * dx + ey * dy;
    const double length2 = dx * dx + dy * dy;
    double u = 0;
    if (dot <= 0)
        u = 0;
    else if (dot >= length2)
        u = 1;
    else
        u = dot / length2;
    const double nx = a.x * invFixed1 + u * dx, ny = a.y * invFixed1 + u * dy;
    if (offset)
        *offset =
            FixedPoint{DoubleToFixed(nx - p->x * invFixed1), DoubleToFixed(ny - p->y * invFixed1)};
    return DoubleToFract(u);
}

ZKT_END_NAMESPACE
