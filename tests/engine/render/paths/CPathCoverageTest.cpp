// Coverage sources: each pixel's coverage is the exact area of its cell
// inside the shape (areas clipped independently here), runs come clipped
// and per field, and the combiner subtracts or intersects two sources.
#include "render/paths/Blitters.h"
#include "render/paths/CCoverageCombiner.h"
#include "render/paths/CPathCoverage.h"

#include "PathTestSupport.h"
#include "ScanTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <memory>
#include <utility>
#include <vector>

using namespace zkt;
using namespace pathtest;

namespace {

using Polygon = std::vector<PathPoint>;
using Raster = std::map<std::pair<int, int>, SInt32>; // (y, x) -> coverage

struct Clip {
    SInt16 top, left, bottom, right;
};
constexpr Clip kWide{-20, -20, 40, 40};

// Drains a source; every span must be ordered, non-empty and of non-zero
// coverage, and no pixel may come twice.
Raster Drain(CCoverageSource& source, const Clip& clip, ERenderField field = kRenderAllLines) {
    source.Begin(clip.top, clip.left, clip.bottom, clip.right, field);
    Raster r;
    TCoverageSpan span;
    std::pair<int, int> last{INT32_MIN, INT32_MIN};
    for (SInt32 n; (n = source.NextSpan(span)) > 0;) {
        EXPECT_GT(span.coverage, 0);
        EXPECT_LE(span.coverage, 0x10000);
        EXPECT_GE(span.x, clip.left);
        EXPECT_LE(span.x + n, clip.right);
        EXPECT_GE(span.y, clip.top);
        EXPECT_LT(span.y, clip.bottom);
        EXPECT_LT(last, std::make_pair(span.y, span.x)) << "spans out of order";
        for (SInt32 i = 0; i < n; ++i)
            EXPECT_TRUE(r.emplace(std::make_pair(span.y, span.x + i), span.coverage).second);
        last = {span.y, span.x + n - 1};
    }
    EXPECT_EQ(0, source.NextSpan(span)) << "an ended source stays ended";
    return r;
}

Raster Cover(const std::vector<Polygon>& contours, EPathFillType type, const Clip& clip = kWide,
             ERenderField field = kRenderAllLines) {
    const StoredPath path(contours);
    const CDisplayList list(path.Path(), nullptr, type);
    CPathCoverage coverage(&list, type);
    return Drain(coverage, clip, field);
}

SInt32 At(const Raster& r, int x, int y) {
    const auto it = r.find({y, x});
    return it == r.end() ? 0 : it->second;
}

// Sutherland-Hodgman: poly clipped by the convex, clockwise polygon clip.
Polygon ClipConvex(const Polygon& poly, const Polygon& clip) {
    Polygon out = poly;
    for (size_t e = 0; e < clip.size() && !out.empty(); ++e) {
        const PathPoint a = clip[e], b = clip[(e + 1) % clip.size()];
        // Inside is to the right of a -> b on a y-down raster (clockwise).
        auto side = [&](const PathPoint& p) {
            return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        };
        Polygon in = out;
        out.clear();
        for (size_t i = 0; i < in.size(); ++i) {
            const PathPoint p = in[i], q = in[(i + 1) % in.size()];
            const double sp = side(p), sq = side(q);
            if (sp >= 0)
                out.push_back(p);
            if ((sp >= 0) != (sq >= 0)) {
                const double t = sp / (sp - sq);
                out.push_back({p.x + t * (q.x - p.x), p.y + t * (q.y - p.y)});
            }
        }
    }
    return out;
}

double Cell(const Polygon& p, int x, int y) {
    return p.size() < 3 ? 0 : std::fabs(CellArea(p, x, y));
}

// Compares every pixel of the clip with the expected area (pixels).
template <class Expected, class Tolerance>
void ExpectAreas(const Raster& r, const Clip& clip, const Tolerance& tolerance,
                 const Expected& expected) {
    for (int y = clip.top; y < clip.bottom; ++y)
        for (int x = clip.left; x < clip.right; ++x) {
            const double want = expected(x, y);
            const double got = At(r, x, y) / 65536.0;
            if (std::fabs(want - got) > tolerance(x, y))
                ADD_FAILURE() << "pixel (" << x << ", " << y << "): " << got << " want " << want;
        }
}

template <class Expected>
void ExpectAreas(const Raster& r, const Clip& clip, double tolerance, const Expected& expected) {
    ExpectAreas(
        r, clip, [tolerance](int, int) { return tolerance; }, expected);
}

// The pixels where an edge of a crosses an edge of b.
std::set<std::pair<int, int>> CrossingPixels(const Polygon& a, const Polygon& b) {
    std::set<std::pair<int, int>> out;
    for (size_t i = 0; i < a.size(); ++i)
        for (size_t j = 0; j < b.size(); ++j) {
            const PathPoint p = a[i], p2 = a[(i + 1) % a.size()];
            const PathPoint q = b[j], q2 = b[(j + 1) % b.size()];
            const double rx = p2.x - p.x, ry = p2.y - p.y, sx = q2.x - q.x, sy = q2.y - q.y;
            const double den = rx * sy - ry * sx;
            if (den == 0)
                continue;
            const double t = ((q.x - p.x) * sy - (q.y - p.y) * sx) / den;
            const double u = ((q.x - p.x) * ry - (q.y - p.y) * rx) / den;
            if (t >= 0 && t <= 1 && u >= 0 && u <= 1)
                out.insert({int(std::floor(p.x + t * rx)), int(std::floor(p.y + t * ry))});
        }
    return out;
}

struct PolygonCase {
    const char* name;
    Polygon points;
    Clip clip;
};

const PolygonCase kSimple[] = {
    {"integer rectangle", {{2, 3}, {7, 3}, {7, 6}, {2, 6}}, kWide},
    {"half-pixel band", {{4, 1}, {4.5, 1}, {4.5, 5}, {4, 5}}, kWide},
    {"triangle", {{0.3, 0.7}, {9.6, 2.2}, {4.1, 8.9}}, kWide},
    {"counter-clockwise triangle", {{0.3, 0.7}, {4.1, 8.9}, {9.6, 2.2}}, kWide},
    {"concave arrow", {{1.2, 1.1}, {8.7, 0.6}, {8.3, 8.4}, {4.5, 3.5}, {1.1, 8.2}}, kWide},
    {"thin sliver", {{0.1, 0.1}, {9.9, 0.3}, {0.1, 0.5}}, kWide},
    {"inside one pixel", {{3.2, 3.1}, {3.9, 3.4}, {3.3, 3.8}}, kWide},
    {"steep and shallow", {{0.2, 0.1}, {0.9, 9.7}, {9.8, 9.9}, {9.6, 9.3}}, kWide},
    {"clipped on all sides",
     {{-5.5, -4.25}, {12.75, -3.5}, {11.5, 13.2}, {-4.7, 12.1}},
     Clip{0, 0, 8, 8}},
    {"clip in the middle of a triangle", {{0.3, 0.7}, {9.6, 2.2}, {4.1, 8.9}}, Clip{2, 3, 5, 6}},
    // Vertices at the host's point range's ends, far outside the frame.
    {"vertices at the point range's edges",
     {{-32768, -32768}, {32767.99, -32768}, {32767.99, 32767.99}, {0, 0.5}},
     Clip{0, 0, 8, 8}},
};

TEST(CPathCoverage, PixelsCoverTheirExactArea) {
    for (const PolygonCase& c : kSimple)
        for (EPathFillType type : {kPathFillWinding, kPathFillEvenOdd}) {
            SCOPED_TRACE(c.name);
            const Raster r = Cover({c.points}, type, c.clip);
            ExpectAreas(r, c.clip, 2.0 / 1024, [&](int x, int y) { return Cell(c.points, x, y); });
        }
}

TEST(CPathCoverage, WholeAndHalfPixelsExactly) {
    const Raster rect = Cover({{{2, 3}, {7, 3}, {7, 6}, {2, 6}}}, kPathFillWinding);
    EXPECT_EQ(15u, rect.size());
    for (const auto& [at, coverage] : rect)
        EXPECT_EQ(0x10000, coverage) << at.second << ", " << at.first;
    const Raster band = Cover({{{4, 1}, {4.5, 1}, {4.5, 5}, {4, 5}}}, kPathFillWinding);
    EXPECT_EQ(4u, band.size());
    for (int y = 1; y < 5; ++y)
        EXPECT_EQ(0x8000, At(band, 4, y));
}

// Two convex contours crossing each other: nonzero fills their union,
// even-odd leaves their overlap open.
TEST(CPathCoverage, CrossingContoursByRule) {
    const Polygon a = {{1.3, 2}, {8.4, 1}, {9.1, 7}, {2.2, 9}};
    const Polygon b = {{4.6, 0}, {10.7, 5}, {5.3, 10}, {-0.6, 5}};
    const Polygon both = ClipConvex(a, b);
    for (EPathFillType type : {kPathFillWinding, kPathFillEvenOdd}) {
        SCOPED_TRACE(int(type));
        const Raster r = Cover({a, b}, type);
        // Where edges cross inside a pixel its area is summed over eight
        // slices, each ordering the edges by their x at one end: an edge
        // moving nearly a pixel a slice is placed to within a triangle
        // of the slice.
        const auto crossing = CrossingPixels(a, b);
        auto tolerance = [&](int x, int y) {
            return crossing.count({x, y}) ? 3.0 / 64 : 2.0 / 1024;
        };
        ExpectAreas(r, kWide, tolerance, [&](int x, int y) {
            const double i = Cell(both, x, y);
            return Cell(a, x, y) + Cell(b, x, y) - (type == kPathFillEvenOdd ? 2 * i : i);
        });
    }
}

// The same square inside a square, both clockwise.
TEST(CPathCoverage, EvenOddLeavesAHoleNonzeroFillsIt) {
    const std::vector<Polygon> nested = {{{1, 1}, {9, 1}, {9, 9}, {1, 9}},
                                         {{3.5, 3.5}, {6.5, 3.5}, {6.5, 6.5}, {3.5, 6.5}}};
    const Raster nonzero = Cover(nested, kPathFillWinding);
    const Raster evenOdd = Cover(nested, kPathFillEvenOdd);
    EXPECT_EQ(64u, nonzero.size());
    EXPECT_EQ(0x10000, At(nonzero, 5, 5));
    EXPECT_EQ(0, At(evenOdd, 5, 5));
    EXPECT_EQ(0x8000, At(evenOdd, 3, 5));
    EXPECT_EQ(0xC000, At(evenOdd, 3, 3)); // a quarter of the corner pixel is the hole
    EXPECT_EQ(0x10000, At(evenOdd, 2, 2));
}

TEST(CPathCoverage, FieldsDrawTheirOwnLines) {
    const Polygon tri = {{0.3, 0.7}, {9.6, 2.2}, {4.1, 8.9}};
    const Raster all = Cover({tri}, kPathFillWinding);
    for (ERenderField field : {kRenderEvenLines, kRenderOddLines}) {
        const Raster r = Cover({tri}, kPathFillWinding, kWide, field);
        const int parity = field == kRenderEvenLines ? 0 : 1;
        size_t expected = 0;
        for (const auto& [at, coverage] : all)
            if ((at.first & 1) == parity) {
                ++expected;
                EXPECT_EQ(coverage, At(r, at.second, at.first));
            }
        EXPECT_EQ(expected, r.size());
    }
    // A clip of one even line has nothing for the odd field; a clip of
    // odd lines gives the even field nothing either.
    EXPECT_TRUE(Cover({tri}, kPathFillWinding, Clip{4, 0, 5, 10}, kRenderOddLines).empty());
    EXPECT_FALSE(Cover({tri}, kPathFillWinding, Clip{4, 0, 5, 10}, kRenderEvenLines).empty());
    EXPECT_TRUE(Cover({tri}, kPathFillWinding, Clip{3, 0, 4, 10}, kRenderEvenLines).empty());
}

TEST(CPathCoverage, EmptyClipsAndPathsDrawNothing) {
    const Polygon tri = {{0.3, 0.7}, {9.6, 2.2}, {4.1, 8.9}};
    EXPECT_TRUE(Cover({tri}, kPathFillWinding, Clip{5, 5, 5, 10}).empty());
    EXPECT_TRUE(Cover({tri}, kPathFillWinding, Clip{5, 5, 10, 4}).empty());
    EXPECT_TRUE(Cover({tri}, kPathFillWinding, Clip{20, 20, 30, 30}).empty());
    EXPECT_TRUE(Cover({}, kPathFillWinding).empty());
    // Between two triangles far apart the source jumps over empty lines.
    const Raster apart =
        Cover({{{0, 0}, {2, 0}, {0, 2}}, {{0, 30}, {2, 30}, {0, 32}}}, kPathFillWinding, kWide);
    EXPECT_EQ(0x8000, At(apart, 1, 0));
    EXPECT_EQ(0x8000, At(apart, 1, 30));
}

// Open frames without a pen are drawn as aliased outlines: every column an
// edge touches, whole.
TEST(CPathCoverage, AliasedOutline) {
    const Raster r = Cover({{{1.5, 1.5}, {1.5, 4.5}}}, kPathFrameOpen);
    EXPECT_EQ((Raster{{{1, 1}, 0x10000}, {{2, 1}, 0x10000}, {{3, 1}, 0x10000}, {{4, 1}, 0x10000}}),
              r);
    const Raster diagonal = Cover({{{0.5, 0.5}, {3.5, 3.5}}}, kPathFrameOpen);
    for (int y = 0; y < 4; ++y)
        EXPECT_EQ(0x10000, At(diagonal, y, y));
}

// Stroke A: a band 2..8; fill B: the square 4..10.
struct CombinerFixture {
    StoredPath strokePath{{{{2, 2}, {8, 2}, {8, 3}, {2, 3}}}};
    StoredPath fillPath{{{{4, 0}, {6.5, 0}, {6.5, 10}, {4, 10}}}};
    CDisplayList strokeList{strokePath.Path(), nullptr, kPathFillWinding};
    CDisplayList fillList{fillPath.Path(), nullptr, kPathFillWinding};

    Raster Run(bool subtract) {
        CCoverageCombiner c(new CPathCoverage(&strokeList, kPathFillWinding),
                            new CPathCoverage(&fillList, kPathFillWinding), subtract);
        return Drain(c, kWide);
    }
};

TEST(CCoverageCombiner, SubtractKeepsTheStrokeOutsideTheFill) {
    CombinerFixture f;
    const Raster r = f.Run(true);
    EXPECT_EQ((Raster{{{2, 2}, 0x10000}, {{2, 3}, 0x10000}, {{2, 6}, 0x8000}, {{2, 7}, 0x10000}}),
              r);
}

TEST(CCoverageCombiner, IntersectKeepsTheirOverlap) {
    CombinerFixture f;
    const Raster r = f.Run(false);
    EXPECT_EQ((Raster{{{2, 4}, 0x10000}, {{2, 5}, 0x10000}, {{2, 6}, 0x8000}}), r);
}

// Edges rounding over: a stroke with nothing of the fill inside it is kept
// whole, and a fill starting before the stroke is cut to it.
TEST(CCoverageCombiner, StrokeAloneOrFillFirst) {
    const StoredPath stroke({{{2, 2}, {8, 2}, {8, 3}, {2, 3}}});
    const StoredPath fill({{{0, 2}, {3, 2}, {3, 3}, {0, 3}}});
    const CDisplayList a(stroke.Path(), nullptr, kPathFillWinding);
    const CDisplayList b(fill.Path(), nullptr, kPathFillWinding);
    const CDisplayList none(nullptr, nullptr, kPathFillWinding);
    CCoverageCombiner alone(new CPathCoverage(&a, kPathFillWinding),
                            new CPathCoverage(&none, kPathFillWinding), true);
    EXPECT_EQ(6u, Drain(alone, kWide).size());
    CCoverageCombiner cut(new CPathCoverage(&a, kPathFillWinding),
                          new CPathCoverage(&b, kPathFillWinding), true);
    const Raster r = Drain(cut, kWide);
    EXPECT_EQ(5u, r.size());
    EXPECT_EQ(0, At(r, 2, 2));
    EXPECT_EQ(0x10000, At(r, 3, 2));
}

// BlitMask stores the coverage as 32-bit values at the device's own
// origin and leaves the rest alone, also bottom-up.
TEST(BlitMask, WritesCoverageAndNothingElse) {
    const Polygon tri = {{10.3, 20.7}, {19.6, 22.2}, {14.1, 28.9}};
    const Clip clip{20, 10, 30, 20};
    const Raster expected = Cover({tri}, kPathFillWinding, clip);
    for (bool bottomUp : {false, true}) {
        SCOPED_TRACE(bottomUp);
        constexpr int kWidth = 12, kHeight = 10; // rows 2 wider than the device
        std::vector<SInt32> cells(size_t(kWidth * kHeight), -7);
        BlitDevice device;
        device.top = clip.top;
        device.left = clip.left;
        device.bottom = clip.bottom;
        device.right = clip.right;
        device.rowBytes = (bottomUp ? -1 : 1) * kWidth * 4;
        device.address = cells.data() + (bottomUp ? (kHeight - 1) * kWidth : 0);
        const StoredPath path({tri});
        const CDisplayList list(path.Path(), nullptr, kPathFillWinding);
        CPathCoverage coverage(&list, kPathFillWinding);
        BlitMask(&coverage, device, kRenderAllLines);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const int row = bottomUp ? kHeight - 1 - y : y;
                const SInt32 cell = cells[size_t(row * kWidth + x)];
                const auto it = expected.find({clip.top + y, clip.left + x});
                EXPECT_EQ(it == expected.end() ? -7 : it->second, cell) << x << ", " << y;
            }
    }
}

} // namespace
