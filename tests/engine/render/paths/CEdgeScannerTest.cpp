// Scan conversion: the areas the walkers report add up, pixel by pixel, to
// the exact area of the shape inside each cell.
#include "PathTestSupport.h"
#include "ScanTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zkt;
using namespace pathtest;

namespace {

// Shoelace area of a polygon, positive clockwise on a y-down raster.
double Shoelace(const std::vector<PathPoint>& poly) {
    double a = 0;
    for (size_t i = 0; i < poly.size(); ++i) {
        const PathPoint& p = poly[i];
        const PathPoint& q = poly[(i + 1) % poly.size()];
        a += (p.x * q.y - q.x * p.y) / 2;
    }
    return a;
}

struct PolygonCase {
    const char* name;
    std::vector<PathPoint> points;
    bool simple; // no self-crossing: each cell's area can be clipped exactly
};

const PolygonCase kPolygons[] = {
    {"pixel-aligned rectangle", {{1, 1}, {5, 1}, {5, 4}, {1, 4}}, true},
    {"horizontal edges inside scan lines",
     {{0.25, 0.25}, {3.75, 0.25}, {3.75, 1.25}, {0.25, 1.25}},
     true},
    {"same, run the other way", {{0.25, 0.25}, {0.25, 1.25}, {3.75, 1.25}, {3.75, 0.25}}, true},
    {"triangle", {{0.5, 0.3}, {7.2, 2.9}, {2.1, 6.6}}, true},
    {"diamond with corners inside lines", {{4, 0.5}, {7.5, 4}, {4, 7.5}, {0.5, 4}}, true},
    {"concave arrow", {{1, 1}, {8, 1}, {8, 8}, {4.5, 4.5}, {1, 8}}, true},
    {"thin sliver", {{0.1, 0.1}, {9.9, 0.3}, {0.1, 0.5}}, true},
    {"staircase of fractional steps",
     {{0.5, 0.5}, {3.5, 0.5}, {3.5, 1.75}, {6.25, 1.75}, {6.25, 4.5}, {0.5, 4.5}},
     true},
    {"negative coordinates", {{-3.3, -2.2}, {2.7, -1.9}, {0.4, 3.1}}, true},
    {"edges on column boundaries", {{2, 0.5}, {4, 0.5}, {4, 2.5}, {2, 2.5}}, true},
    {"steep and shallow edges", {{0.2, 0.1}, {0.9, 9.7}, {9.8, 9.9}, {9.6, 9.3}}, true},
    {"pentagram (centre wound twice)",
     {{5, 0.5}, {7.9, 9.4}, {0.3, 3.9}, {9.7, 3.9}, {2.1, 9.4}},
     false},
};

TEST(CEdgeScanner, PolygonCoverageMatchesClippedAreas) {
    for (const PolygonCase& c : kPolygons) {
        SCOPED_TRACE(c.name);
        const StoredPath path({c.points});
        const CDisplayList list(path.Path(), nullptr, kPathFillWinding);
        const SignedRaster r = ScanSigned(list);
        EXPECT_NEAR(Shoelace(c.points), r.Total(), 1e-3);
        if (!c.simple)
            continue;
        double worst = 0;
        for (int y = r.top - 1; y <= r.top + r.height; ++y)
            for (int x = r.left - 1; x <= r.left + r.width; ++x)
                worst = std::fmax(worst, std::fabs(r.At(x, y) - CellArea(c.points, x, y)));
        EXPECT_LT(worst, 8 / 65536.0);
    }
}

TEST(CEdgeScanner, OffsetMovesTheCoverage) {
    const std::vector<PathPoint> poly = {{0.5, 0.3}, {7.2, 2.9}, {2.1, 6.6}};
    const StoredPath path({poly});
    CDisplayList list(path.Path(), nullptr, kPathFillWinding);
    list.Offset(0x28000, -0x14000); // (2.5, -1.25)
    std::vector<PathPoint> moved;
    for (const PathPoint& p : poly)
        moved.push_back({p.x + 2.5, p.y - 1.25});
    const SignedRaster r = ScanSigned(list);
    for (int y = r.top; y < r.top + r.height; ++y)
        for (int x = r.left; x < r.left + r.width; ++x)
            EXPECT_NEAR(CellArea(moved, x, y), r.At(x, y), 8 / 65536.0) << x << "," << y;
}

// A circle of eight quadratic arcs: on-curve points every 45 degrees, the
// control points between them at r / cos(22.5 degrees); or the control
// points alone, whose implied midpoints lie on the circle.
std::vector<PathPoint> Circle(double cx, double cy, double r, bool controlsOnly) {
    std::vector<PathPoint> pts;
    const double pi = std::acos(-1.0), k = r / std::cos(pi / 8);
    for (int i = 0; i < 8; ++i) {
        const double a = i * pi / 4;
        if (!controlsOnly)
            pts.push_back({cx + r * std::cos(a), cy + r * std::sin(a), false});
        pts.push_back({cx + k * std::cos(a + pi / 8), cy + k * std::sin(a + pi / 8), true});
    }
    return pts;
}

struct CurveCase {
    const char* name;
    std::vector<PathPoint> points;
    // Inside a pixel an arc's mean x comes from Simpson's rule over its
    // ends and middle: exact for straight pieces, short for tight curves.
    double tolerance;
};

TEST(CEdgeScanner, CurvedShapesCoverTheirExactArea) {
    const CurveCase cases[] = {
        {"circle r 6", Circle(8, 8, 6, false), 0.015},
        {"circle r 6.3 off the grid", Circle(7.4, 8.6, 6.3, false), 0.015},
        {"circle of control points only", Circle(20.5, 20.25, 15, true), 0.01},
        {"small circle r 0.8", Circle(2.3, 2.6, 0.8, false), 0.02},
        {"large circle r 200", Circle(300, 300, 200, false), 0.01},
        // A closed quadratic with x and y extrema: three monotonic arcs.
        {"lens of one curve", {{1, 1}, {12, -4, true}, {9, 9}}, 0.01},
        {"lens of two curves", {{0.5, 5}, {5, -4, true}, {9.5, 5}, {5, 14, true}}, 0.03},
    };
    for (const CurveCase& c : cases) {
        SCOPED_TRACE(c.name);
        const StoredPath path({c.points});
        const CDisplayList list(path.Path(), nullptr, kPathFillWinding);
        const SignedRaster r = ScanSigned(list);
        EXPECT_NEAR(ExactSignedArea(path.Path()), r.Total(), c.tolerance);
        for (double a : r.area) {
            EXPECT_GE(a, 0);
            EXPECT_LE(a, 1);
        }
    }
    // Against the circle itself: 45-degree arcs run between r and
    // r (cos 22.5 + 1 / cos 22.5) / 2 from the centre.
    const double pi = std::acos(-1.0), c8 = std::cos(pi / 8), out = (c8 + 1 / c8) / 2;
    const StoredPath circle({Circle(8, 8, 6, false)});
    const CDisplayList list(circle.Path(), nullptr, kPathFillWinding);
    const double area = ScanSigned(list).Total();
    EXPECT_GT(area, pi * 36);
    EXPECT_LT(area, pi * 36 * out * out);
}

TEST(CEdgeScanner, InteriorPixelsAreFullyCovered) {
    const StoredPath path({Circle(10, 10, 8, false)});
    const CDisplayList list(path.Path(), nullptr, kPathFillWinding);
    const SignedRaster r = ScanSigned(list);
    for (int y = 6; y < 14; ++y)
        for (int x = 6; x < 14; ++x)
            EXPECT_EQ(1.0, r.At(x, y)) << x << "," << y;
    EXPECT_EQ(0.0, r.At(0, 0));
    EXPECT_EQ(0.0, r.At(19, 19));
}

TEST(CEdgeScanner, EventLinesSkipQuietLines) {
    // A rectangle from y 2.5 to 40: nothing starts or ends between lines 3
    // and 39, so the scanner names line 40 as the next event.
    const StoredPath path({{{1, 2.5}, {3, 2.5}, {3, 40}, {1, 40}}});
    const CDisplayList list(path.Path(), nullptr, kPathFillWinding);
    CEdgeScanner scanner(&list);
    EXPECT_EQ(40, scanner.StepTo(2));
    EXPECT_EQ(2u, scanner.Active().size());
    scanner.AdvanceAll(20);
    for (CEdgeWalker* w : scanner.Active())
        EXPECT_EQ(20 << 16, w->CurrentY());
    EXPECT_EQ(0x7FFFFFFF >> 16, scanner.StepTo(40));
    EXPECT_TRUE(scanner.Active().empty());
}

} // namespace
