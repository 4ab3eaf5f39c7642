/*
 * Finds, copies, maps and orients contours in a path stored as one packed block: a contour count
 * of 4 bytes, then the contours end to end. Each contour holds a point count, 4 bytes for every 32
 * points begun, and 8 bytes a point. Nothing in the block records where a contour starts, so the
 * code steps from one to the next by its computed size.
 */
#include "PathUtilities.h"

#include "PathGeometry.h"

#include <cstring>
#include <vector>

ZKT_BEGIN_NAMESPACE

namespace {

SInt32 PointCountAt(const unsigned char* contour) {
    SInt32 n;
    std::memcpy(&n, contour, 4);
    return n;
}

// With 3 points they start at byte 8 of the contour, with 33 at byte 12.
const unsigned char* PointsOf(const unsigned char* contour, SInt32 n) {
    return contour + 4 + 4 * ((n + 31) / 32);
}

} // namespace

const FixedContour* FindContour(const FixedPath* path, SInt32 i) {
    if (!path || i < 1 || i > path->contourCount)
        return nullptr;
    const auto* at = reinterpret_cast<const unsigned char*>(path) + 4;
    // Reaching contour i reads the counts of those before it, so work on a whole path is cheaper
    // when it steps along the block itself, as the loops below do.
    for (SInt32 k = 1; k < i; ++k)
        at += FixedContourSize(PointCountAt(at));
    return reinterpret_cast<const FixedContour*>(at);
}

FixedContour* FindContour(FixedPath* path, SInt32 i) {
    return const_cast<FixedContour*>(FindContour(static_cast<const FixedPath*>(path), i));
}

SInt32 CopyContour(const FixedPath* path, SInt32 i, FixedContour* out) {
    const FixedContour* contour = FindContour(path, i);
    if (!contour)
        return 0;
    const SInt32 size = FixedContourSize(contour->pointCount);
    if (out)
        std::memcpy(out, contour, size_t(size));
    return size;
}

void MapPathPoints(FixedPath* path, const MatrixRecord* matrix) {
    if (!path)
        return;
    auto* at = reinterpret_cast<unsigned char*>(path) + 4;
    for (SInt32 c = 0; c < path->contourCount; ++c) {
        const SInt32 n = PointCountAt(at);
        auto* points = const_cast<unsigned char*>(PointsOf(at, n));
        for (SInt32 k = 0; k < n; ++k) {
            SInt32 xy[2];
            std::memcpy(xy, points + 8 * k, 8);
            FixedPoint p{xy[0], xy[1]};
            // Only coordinates are rewritten; the counts stay, and with them the sizes used for
            // stepping.
            MatrixMapPoints(matrix, &p, 1);
            xy[0] = p.x;
            xy[1] = p.y;
            std::memcpy(points + 8 * k, xy, 8);
        }
        at += FixedContourSize(n);
    }
}

int PathWinding(const FixedPath* path) {
    int answer = 0;
    if (!path)
        return answer;
    // Wider than a coordinate, so that even a point at INT32_MAX passes the first test. It is kept
    // across contours: a later one can change the answer only through a strictly higher point.
    SInt64 minY = INT64_MAX;
    std::vector<FixedPoint> pts;
    const auto* at = reinterpret_cast<const unsigned char*>(path) + 4;
    // The step sits in the loop header so that continue takes it too.
    for (SInt32 c = 0; c < path->contourCount; at += FixedContourSize(PointCountAt(at)), ++c) {
        const SInt32 n = PointCountAt(at);
        if (n < 2)
            continue;
        pts.resize(size_t(n));
        const unsigned char* points = PointsOf(at, n);
        for (SInt32 k = 0; k < n; ++k) {
            SInt32 xy[2];
            std::memcpy(xy, points + 8 * k, 8);
            pts[size_t(k)] = FixedPoint{xy[0], xy[1]};
        }
        auto back = [n](SInt32 k) { return k == 0 ? n - 1 : k - 1; };
        auto ahead = [n](SInt32 k) { return k == n - 1 ? 0 : k + 1; };
        for (SInt32 i = 0; i < n; ++i) {
            const FixedPoint p = pts[size_t(i)];
            if (!(p.y < minY))
                continue;
            minY = p.y;
            SInt32 pi = back(i);
            // Points equal to p give no direction and are passed over. Once a differing point is
            // known to exist, the search ahead needs no stop of its own.
            while (pi != i && pts[size_t(pi)] == p)
                pi = back(pi);
            if (pi == i)
                break; // every point of the contour is p
            SInt32 ni = ahead(i);
            while (pts[size_t(ni)] == p)
                ni = ahead(ni);
            const FixedPoint prev = pts[size_t(pi)], next = pts[size_t(ni)];
            // A neighbour lies higher, so p is not the top; the loop still has that neighbour to
            // come.
            if (prev.y < p.y || next.y < p.y)
                continue;
            const int cross = CrossSign(prev, p, next);
            if ((prev.y == p.y && next.y == p.y) || cross == 0) {
                // Decided by x, stepping outwards past points level in x.
                while (pi != i && ni != i) {
                    const Fixed a = pts[size_t(pi)].x, b = pts[size_t(ni)].x;
                    if (a != b) {
                        // With prev (0, 0), p (1, 0) and next (2, 0), a = 0 is less than b = 2:
                        // the top edge runs rightwards, which is clockwise.
                        answer = a < b ? 1 : -1;
                        break;
                    }
                    pi = back(pi);
                    ni = ahead(ni);
                }
            } else {
                answer = cross > 0 ? 1 : -1;
            }
        }
    }
    return answer;
}

ZKT_END_NAMESPACE
