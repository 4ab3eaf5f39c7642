// The spline shape of the pixel chooser: placement of the key frame's path
// and the per-line blend values, checked against pixel areas of the placed
// polygon clipped to each cell.
#include "image/PixWorld.h"
#include "render/chooser/AESplineRenderer.h"
#include "render/chooser/PcParms.h"
#include "render/chooser/PixelChooser.h"
#include "render/paths/CFixedPathBuilder.h"
#include "render/paths/LPath.h"

#include "../paths/PathTestSupport.h"
#include "StoredKeyFrame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

using namespace zkt;
using namespace pathtest;

namespace {

// Points are in pixels of the frame, with y growing downwards, so the cell of pixel (x, y) runs
// from (x, y) to (x + 1, y + 1).
struct P {
    double x, y;
};
using Poly = std::vector<P>;

// Each polygon becomes a contour of its own in one path. The points are listed once, without
// repeating the first at the end.
std::unique_ptr<LPath> MakePath(const std::vector<Poly>& contours) {
    std::vector<Contour> c;
    for (const Poly& poly : contours) {
        Contour k;
        for (const P& p : poly)
            k.push_back({p.x, p.y});
        c.push_back(k);
    }
    const StoredPath stored(c);
    return std::make_unique<LPath>(stored.Path());
}

// The corners run in one fixed order, so two of these rectangles in one path turn the same way.
// The test of nested contours depends on that.
Poly Rect(double l, double t, double r, double b) {
    return {{l, t}, {r, t}, {r, b}, {l, b}};
}

// Area of the polygon inside the cell [x, x+1] x [y, y+1] (convex clip of a
// simple polygon by the cell's four half-planes, then the shoelace).
double CellArea(const Poly& poly, int x, int y) {
    Poly cur = poly;
    // One pass cuts the polygon by one half-plane: it walks the edges, the last point joining the
    // first, keeps start points that lie inside and adds a point where an edge changes sides. The
    // result replaces cur, so the four calls below build on each other. Once nothing is left the
    // loop has no turns, the polygon stays empty and the area is 0.
    auto clip = [&](auto inside, auto cross) {
        Poly out;
        for (size_t i = 0; i < cur.size(); ++i) {
            const P a = cur[i], b = cur[(i + 1) % cur.size()];
            const bool ia = inside(a), ib = inside(b);
            if (ia)
                out.push_back(a);
            if (ia != ib)
                out.push_back(cross(a, b));
        }
        cur = out;
    };
    // The division is sound because a crossing is computed just for edges whose ends lie on
    // different sides of the line x = v, so b.x and a.x differ. The same holds for y in atY.
    auto atX = [](double v) {
        return [v](P a, P b) { return P{v, a.y + (b.y - a.y) * (v - a.x) / (b.x - a.x)}; };
    };
    auto atY = [](double v) {
        return [v](P a, P b) { return P{a.x + (b.x - a.x) * (v - a.y) / (b.y - a.y), v}; };
    };
    // For the rectangle 2.5, 1 .. 6, 3 and cell (2, 1) the x cuts leave 2.5 to 3 and the y cuts 1
    // to 2, an area of 0.5 or 512 on the scale of 1024.
    clip([&](P p) { return p.x >= x; }, atX(x));
    clip([&](P p) { return p.x <= x + 1; }, atX(x + 1));
    clip([&](P p) { return p.y >= y; }, atY(y));
    clip([&](P p) { return p.y <= y + 1; }, atY(y + 1));
    // The sum comes out negative for one direction of travel and positive for the other. The
    // absolute value below makes the contour's direction irrelevant.
    double a = 0;
    for (size_t i = 0; i < cur.size(); ++i) {
        const P p = cur[i], q = cur[(i + 1) % cur.size()];
        a += p.x * q.y - q.x * p.y;
    }
    return std::fabs(a) / 2;
}

// Offsets are fractions of the frame's width and height, not pixels. The defaults leave a shape
// where it is, which is why tests pass an empty initialiser for an unmoved path.
struct Placement {
    float offsetX = 0, offsetY = 0, scale = 1, degrees = 0;
};

// The key carries the same numbers that Place uses, so the renderer and the expected polygon start
// from one description of the placement.
StoredKeyFrame KeyOf(const Placement& p) {
    StoredKeyFrame k;
    k.SetParam(AESplineRenderer::kOffsetXID, p.offsetX);
    k.SetParam(AESplineRenderer::kOffsetYID, p.offsetY);
    k.SetParam(AESplineRenderer::kScaleID, p.scale);
    k.SetParam(AESplineRenderer::kRotationID, p.degrees);
    return k;
}

// Where the placement takes a convex polygon's points: about the centre of
// its bounds, x stretched by the aspect, turned (counter-clockwise on the
// screen for a positive angle), unstretched, scaled, then moved.
Poly Place(const Poly& poly, const Placement& p, double width, double height, double aspect) {
    // The bounds start inside out, so the first point sets all four sides.
    double l = 1e9, t = 1e9, r = -1e9, b = -1e9;
    for (const P& q : poly) {
        l = std::min(l, q.x), r = std::max(r, q.x);
        t = std::min(t, q.y), b = std::max(b, q.y);
    }
    const double cx = (l + r) / 2, cy = (t + b) / 2;
    const double a = p.degrees * M_PI / 180, c = std::cos(a), s = std::sin(a);
    Poly out;
    for (const P& q : poly) {
        // The stretch comes before the turn and is undone after it, so the turn happens in square
        // units. With aspect 2 and 90 degrees, corner (10, 10) of a square centred on (15, 15) has
        // dx = -10 and dy = -5, which gives rx = -2.5 and ry = 10, and so lands on (12.5, 25).
        const double dx = (q.x - cx) * aspect, dy = q.y - cy;
        const double rx = (c * dx + s * dy) / aspect, ry = -s * dx + c * dy;
        // The offset is added after scaling, so the scale does not enlarge it: 0.5 on a frame 20
        // wide moves the shape 10 pixels at any scale.
        out.push_back(
            {cx + p.scale * rx + p.offsetX * width, cy + p.scale * ry + p.offsetY * height});
    }
    return out;
}

std::vector<long> Line(AESplineRenderer& r, long line, long width, bool invert = false) {
    PcParms parms;
    parms.invert = invert;
    // The values start at -1, which is off the 0 to 1024 scale, so a pixel the renderer leaves
    // unwritten fails the comparisons.
    std::vector<long> v(size_t(width), -1);
    r.RenderLine(line, width, v.data(), parms);
    return v;
}

// Every pixel of the frame against the expected polygon's cell areas.
void ExpectCoverage(AESplineRenderer& r, const Poly& expected, int width, int height) {
    for (int y = 0; y < height; ++y) {
        const std::vector<long> v = Line(r, y, width);
        for (int x = 0; x < width; ++x)
            ASSERT_NEAR(v[size_t(x)], CellArea(expected, x, y) * 1024, 2) << x << "," << y;
    }
}

TEST(AESplineRenderer, UnmovedPathKeepsItsPointsAndTakesTheEvenOddRule) {
    auto path = MakePath({Rect(2.5, 1, 6, 3)});
    ASSERT_EQ(path->GetFillType(), kPathFillWinding);
    // The points must be read before the renderer is built, because its constructor works on the
    // path it is given and changes it in place.
    const auto before = ReadPath(path->GetPathData());
    StoredKeyFrame key = KeyOf({});
    AESplineRenderer r(key, path.get(), 10, 4, 1.0f);
    const auto after = ReadPath(path->GetPathData());
    ASSERT_EQ(before.size(), after.size());
    // The comparison is exact: a placement that moves nothing may not introduce even a rounding
    // step.
    for (size_t i = 0; i < before[0].size(); ++i) {
        EXPECT_EQ(before[0][i].x, after[0][i].x);
        EXPECT_EQ(before[0][i].y, after[0][i].y);
    }
    EXPECT_EQ(path->GetFillType(), kPathFillEvenOdd);
}

TEST(AESplineRenderer, LinesHoldCoverageOnTheChoosersScaleAndInvertSwapsThem) {
    // Left edge at 2.5: pixel 2 half inside; pixels 3 to 5 inside.
    auto path = MakePath({Rect(2.5, 1, 6, 3)});
    StoredKeyFrame key = KeyOf({});
    AESplineRenderer r(key, path.get(), 8, 4, 1.0f);
    const std::vector<long> inside{0, 0, 512, 1024, 1024, 1024, 0, 0};
    EXPECT_EQ(Line(r, 1, 8), inside);
    EXPECT_EQ(Line(r, 2, 8), inside);
    std::vector<long> inverted;
    for (long v : inside)
        inverted.push_back(1024 - v);
    EXPECT_EQ(Line(r, 1, 8, true), inverted);
    EXPECT_EQ(Line(r, 0, 8), std::vector<long>(8, 0));
    EXPECT_EQ(Line(r, 3, 8, true), std::vector<long>(8, 1024));
    // Lines the device cannot address are outside the shape.
    EXPECT_EQ(Line(r, 40000, 8), std::vector<long>(8, 0));
}

// Points in the inner rectangle are enclosed twice, an even count, so pixels 2 to 4 drop out under
// the even-odd rule that the renderer sets on the path.
TEST(AESplineRenderer, NestedContoursLeaveAHole) {
    // Both contours turn the same way: a winding fill would cover the hole.
    auto path = MakePath({Rect(0, 0, 8, 3), Rect(2, 0, 5, 3)});
    StoredKeyFrame key = KeyOf({});
    AESplineRenderer r(key, path.get(), 8, 3, 1.0f);
    EXPECT_EQ(Line(r, 1, 8), (std::vector<long>{1024, 1024, 0, 0, 0, 1024, 1024, 1024}));
}

TEST(AESplineRenderer, PlacementsMatchTheExpectedPolygon) {
    // The cases try an offset, a scale and a turn separately, then combined with fractional
    // corners and a negative angle. In the second, the square 6, 3 .. 10, 7 doubles about (8, 5)
    // to 4, 1 .. 12, 9.
    struct Case {
        const char* what;
        Poly shape;
        Placement place;
        int width, height;
        float aspect;
    } cases[] = {
        {"half the frame right and down", Rect(1, 2, 5, 4), {0.5f, 0.5f, 1, 0}, 20, 10, 1.0f},
        {"scaled about the centre", Rect(6, 3, 10, 7), {0, 0, 2.0f, 0}, 20, 12, 1.0f},
        {"turned on wide pixels", Rect(10, 10, 20, 20), {0, 0, 1, 90}, 30, 30, 2.0f},
        {"turned, scaled and moved",
         Rect(6.3, 3.6, 14.3, 11.6),
         {0.1f, -0.05f, 1.25f, 30},
         40,
         30,
         1.0f},
        {"triangle turned backwards on narrow pixels",
         {{4, 3}, {15, 6}, {7, 14}},
         {0.05f, 0.1f, 0.8f, -47.5f},
         24,
         24,
         0.9f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh path is needed for each case, since the renderer leaves the previous one placed.
        auto path = MakePath({c.shape});
        StoredKeyFrame key = KeyOf(c.place);
        AESplineRenderer r(key, path.get(), c.width, c.height, c.aspect);
        // The expected polygon is placed from the original shape, not from the altered path. A
        // failed assertion leaves just the helper, so the remaining cases still run.
        ExpectCoverage(r, Place(c.shape, c.place, c.width, c.height, c.aspect), c.width, c.height);
    }
}

// The placed path's bounds are compared with plain numbers, independently of Place. On pixels
// twice as wide as tall the square measures 20 by 10 units; turned it is 10 by 20, which is 5
// columns by 20 lines about (15, 15).
TEST(AESplineRenderer, WidePixelsTurnATenPixelSquareIntoFiveByTwenty) {
    auto path = MakePath({Rect(10, 10, 20, 20)});
    StoredKeyFrame key = KeyOf({0, 0, 1, 90});
    AESplineRenderer r(key, path.get(), 30, 30, 2.0f);
    FixedRect b;
    path->GetBounds(&b);
    EXPECT_NEAR(b.left / 65536.0, 12.5, 1e-3);
    EXPECT_NEAR(b.right / 65536.0, 17.5, 1e-3);
    EXPECT_NEAR(b.top / 65536.0, 5, 1e-3);
    EXPECT_NEAR(b.bottom / 65536.0, 25, 1e-3);
}

// A null path is valid input, even with an offset in the key. Nothing is covered, so the inverted
// line is fully chosen.
TEST(AESplineRenderer, NoPathGivesAnEmptyShape) {
    StoredKeyFrame key = KeyOf({0.5f, 0, 1, 0});
    AESplineRenderer r(key, nullptr, 4, 4, 1.0f);
    EXPECT_EQ(Line(r, 1, 4), std::vector<long>(4, 0));
    EXPECT_EQ(Line(r, 1, 4, true), std::vector<long>(4, 1024));
}

// A mask as the path control reads it from the host: its 16.16 vertices,
// each with its incoming and outgoing tangent point, joined by cubics.
struct MaskVertex {
    // Tangent points are absolute positions, not distances from the vertex: they go to the curve
    // as control points unchanged.
    SInt32 x, y, inX, inY, outX, outY;
};

std::unique_ptr<LPath> MaskPath(const std::vector<MaskVertex>& vertices, bool open) {
    CFixedPathBuilder builder;
    for (size_t i = 0; i < vertices.size(); ++i) {
        const MaskVertex& v = vertices[i];
        if (i == 0) {
            builder.MoveTo(v.x, v.y, false);
        } else {
            const MaskVertex& p = vertices[i - 1];
            // A segment leaves by the previous vertex's outgoing point and arrives by this one's
            // incoming point. The first incoming and the last outgoing point are therefore unused,
            // and no curve is added from the last vertex back to the first.
            builder.GetCurrentContour()->Curve3To(p.outX, p.outY, v.inX, v.inY, v.x, v.y);
        }
    }
    // The built path passes to the caller, which frees it through the unique_ptr.
    std::unique_ptr<LPath> path(builder.GetLPath());
    if (open)
        path->SetFillType(kPathFrameOpen);
    return path;
}

// Vertices and tangents anywhere a host can put them, the ends of the 16.16
// range included (the control saturates a host's far coordinates at
// +-2147483520): every mask strokes, fills and places without overflow, and
// each pixel's value lies on the chooser's scale.
TEST(AESplineRenderer, MasksAtTheEndsOfTheRangeStayOnTheScale) {
    // This is 2^31 - 128, the largest 32-bit float value below 2^31.
    const SInt32 far = 2147483520;
    // Differences between these values can exceed 32 bits, as between the first and the last.
    // Small ones are mixed in so that curves also cross the frame: 0x170000 is 23 pixels, in the
    // last column of 24.
    const SInt32 ends[] = {INT32_MIN, -far,       -0x40000000, -0x10000, 0,
                           0x170000,  0x40000000, far,         INT32_MAX};
    std::vector<std::vector<MaskVertex>> masks = {
        // As a host hands them over at +-32767 pixels.
        {{0, 0, far, far, -far, -far}, {0, 0, -far, -far, far, far}, {0, 0, 0, 0, 0, 0}},
        {{-far, -far, far, far, -far, far},
         {far, far, -far, -far, far, -far},
         {-far, far, -far, far, -far, far}},
        {{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, INT32_MIN, INT32_MAX},
         {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MIN}},
    };
    // A fixed seed gives the same masks on each run, so the mask number in a failure message
    // identifies the input. The unsigned product wraps by definition, and the index uses the upper
    // bits because the low bits of such a generator repeat quickly.
    uint32_t seed = 12345;
    auto pick = [&] {
        seed = seed * 1103515245u + 12345u;
        return ends[(seed >> 16) % (sizeof ends / sizeof ends[0])];
    };
    for (int m = 0; m < 150; ++m) {
        // Masks have 2 to 4 vertices. The braces below evaluate their calls from left to right,
        // which keeps the sequence of picks fixed.
        std::vector<MaskVertex> mask(size_t(2 + m % 3));
        for (MaskVertex& v : mask)
            v = {pick(), pick(), pick(), pick(), pick(), pick()};
        masks.push_back(mask);
    }
    const Placement placements[] = {{}, {0.25f, -0.5f, 3.0f, 30.0f}};
    for (size_t m = 0; m < masks.size(); ++m)
        for (bool open : {true, false})
            for (const Placement& place : placements) {
                SCOPED_TRACE(::testing::Message() << "mask " << m << (open ? " open" : " closed"));
                auto path = MaskPath(masks[m], open);
                StoredKeyFrame key = KeyOf(place);
                AESplineRenderer r(key, path.get(), 24, 18, 1.0f);
                // The first, a middle and the last of the 18 lines are sampled. Just the range is
                // checked, as there is no reference polygon for these curves; a pixel left at -1
                // fails too.
                for (long line : {0L, 9L, 17L}) {
                    for (long v : Line(r, line, 24)) {
                        ASSERT_GE(v, 0);
                        ASSERT_LE(v, PixelChooser::kFullyChosen);
                    }
                }
            }
}

// The chooser's spline mode: every line of its blends against the placed
// polygon's cell areas, as the chooser numbers its lines.
struct SplineCase {
    const char* what;
    bool invert, fields;
};

TEST(PixelChooserSpline, LineBlendsAreTheShapesCoverage) {
    const Poly triangle{{4, 3}, {21, 9}, {7, 27}};
    const Placement place{0.05f, -0.04f, 0.9f, 20};
    const int width = 26, frameHeight = 30;
    const SplineCase cases[] = {
        {"frames", false, false},
        {"frames, inverted", true, false},
        {"fields: every other line of the frame", false, true},
        {"fields, inverted", true, true},
    };
    // The placement uses the frame's height for fields as well, because the offset is a fraction
    // of it: -0.04 of 30 lines is -1.2, while a field's 15 lines would give -0.6.
    const Poly expected = Place(triangle, place, width, frameHeight, 1.0f);
    for (const SplineCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto path = MakePath({triangle});
        StoredKeyFrame key = KeyOf(place);
        // The renderer works on the frame; a field's chooser has half its lines.
        AESplineRenderer renderer(key, path.get(), width, frameHeight, 1.0f);
        const int lines = c.fields ? frameHeight / 2 : frameHeight;
        PixWorld source(width, lines);
        PcParms parms;
        parms.mode = 1; // the renderer decides the mode
        parms.invert = c.invert;
        PixelChooser chooser(c.fields ? 1 : 0, parms, source, nullptr, 100.0f, &renderer);
        ASSERT_TRUE(chooser.IsValid());
        EXPECT_EQ(PcParms::kSpline, chooser.GetMode());
        EXPECT_TRUE(chooser.GetChoosebyLoc());
        EXPECT_FALSE(chooser.GetChooseAll());
        for (int y = 0; y < lines; ++y) {
            // The buffer has one entry more than the line has pixels, because the chooser also
            // writes a copy of the last blend behind it, as checked after the loop.
            std::vector<SInt32> blends(size_t(width) + 1, -1);
            chooser.MakeLineBlends(y, blends.data(), true);
            // The blends are made twice, into this buffer and into the chooser's own line, which
            // is read back after ComputeLineBlends. Both must agree exactly, while the comparison
            // with the area allows 2 steps of 1024.
            chooser.ComputeLineBlends(y);
            const SInt32* held = chooser.GetLineBlends();
            const int frameLine = c.fields ? 2 * y : y;
            for (int x = 0; x < width; ++x) {
                const double area = CellArea(expected, x, frameLine) * 1024;
                ASSERT_NEAR(blends[size_t(x)], c.invert ? 1024 - area : area, 2) << x << "," << y;
                ASSERT_EQ(blends[size_t(x)], held[x]) << x << "," << y;
            }
            ASSERT_EQ(blends[size_t(width) - 1], blends[size_t(width)]);
        }
    }
}

TEST(PixelChooserSpline, MixKeepsTheSourceOutsideTheShape) {
    // Pixels 2 to 5 of lines 1 and 2 inside; pixel 1 a quarter inside.
    auto path = MakePath({Rect(1.75, 1, 6, 3)});
    StoredKeyFrame key = KeyOf({});
    AESplineRenderer renderer(key, path.get(), 8, 4, 1.0f);
    PixWorld source(8, 4), effect(8, 4);
    constexpr long F = kEngineChannelMax;
    // Source and effect differ in all four channels, so a wrong weight shows in each of them.
    const EnginePixel s(EngineChannel(F), EngineChannel(0), EngineChannel(F / 2), EngineChannel(F));
    const EnginePixel e(EngineChannel(F / 3), EngineChannel(F), EngineChannel(0),
                        EngineChannel(F / 5));
    for (SInt32 y = 0; y < 4; ++y)
        for (SInt32 x = 0; x < 8; ++x) {
            source.LineStart(y)[x] = s;
            effect.LineStart(y)[x] = e;
        }
    PixelChooser chooser(0, PcParms(), source, nullptr, 100.0f, &renderer);
    // The mix is written into the effect image, so the expected values below come from the
    // constants s and e, not from the images.
    chooser.MixPixMaps(source, effect);
    // Weight 0 gives a and 1024 gives b exactly. The shift rounds a negative difference downwards:
    // from 255 to 85 at weight 256 it yields -43, not -42, so the result is 212.
    auto mix = [](long a, long b, long w) { return a + (((b - a) * w) >> 10); };
    for (SInt32 y = 0; y < 4; ++y)
        for (SInt32 x = 0; x < 8; ++x) {
            // The edge at 1.75 leaves a quarter of pixel 1 inside, which is exactly 256 of 1024,
            // so the mixed channels can be compared for equality.
            const long w = (y == 0 || y == 3 || x == 0 || x >= 6) ? 0 : x == 1 ? 256 : 1024;
            const EnginePixel& got = effect.LineStart(y)[x];
            EXPECT_EQ(mix(s.alpha, e.alpha, w), got.alpha) << x << "," << y;
            EXPECT_EQ(mix(s.red, e.red, w), got.red) << x << "," << y;
            EXPECT_EQ(mix(s.green, e.green, w), got.green) << x << "," << y;
            EXPECT_EQ(mix(s.blue, e.blue, w), got.blue) << x << "," << y;
        }
}

} // namespace
