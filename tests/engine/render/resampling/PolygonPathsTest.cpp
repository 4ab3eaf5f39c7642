// The polygon resampler's three roads at image level: rectangles, one
// perspective polygon and motion-blurred snapshots, serial and banded.
#include "render/layers3d/MultiPlaneLayer.h"
#include "render/resampling/PolygonBlur.h"
#include "render/resampling/ResampleProcess.h"

#include "PixelGrids.h"
#include "ScopedProcessorCount.h"
#include "TestHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

// GCC takes rows of small test images for zero-sized regions once it
// inlines the row arithmetic.
#pragma GCC diagnostic ignored "-Wstringop-overflow"

using namespace zkt;

namespace {

using pixtest::Argb;
using pixtest::Channels;
using pixtest::kFull;

// Written over the destinations before drawing, so a pixel that still equals it was never touched.
// Its alpha is 1 rather than 0, which keeps an untouched pixel distinct from one drawn as fully
// transparent.
const EnginePixel kMarker(1, 2, 3, 4);

// Compares all channels, so a drawn pixel counts as untouched only if it happens to equal the
// marker exactly.
bool IsMarker(const EnginePixel& p) {
    return Channels(p) == Channels(kMarker);
}

// The projective map of the unit square onto a quadrilateral (x column,
// y line), inverted in double precision: destination point to source point.
struct Homography {
    double m[3][3];   // (u, v, 1) -> (x w, y w, w)
    double inv[3][3]; // its inverse
    double originX, originY, extentX, extentY;

    // Takes the corners clockwise from the top left: q[0] is the image of (0, 0), q[1] of (1, 0),
    // q[2] of (1, 1) and q[3] of (0, 1). Only source[0] and source[2] are read, so the source has
    // to be an axis-aligned rectangle.
    Homography(const Vector2* q, const Vector2* source) {
        const double x0 = q[0].x, x1 = q[1].x, x2 = q[2].x, x3 = q[3].x;
        const double y0 = q[0].y, y1 = q[1].y, y2 = q[2].y, y3 = q[3].y;
        // Both sums are zero exactly for a parallelogram; g and h then vanish and the map is
        // affine. For kTrapezoid they are 12 and 2, which gives g about -0.022 and h about -0.349,
        // a real perspective.
        const double sx = x0 - x1 + x2 - x3, sy = y0 - y1 + y2 - y3;
        const double dx1 = x1 - x2, dx2 = x3 - x2, dy1 = y1 - y2, dy2 = y3 - y2;
        // Zero when the two edges meeting at corner 2 lie on one line; the quadrilateral must not
        // be degenerate there, as g and h divide by it.
        const double den = dx1 * dy2 - dx2 * dy1;
        const double g = (sx * dy2 - dx2 * sy) / den, h = (dx1 * sy - sx * dy1) / den;
        const double a[3][3] = {{x1 - x0 + g * x1, x3 - x0 + h * x3, x0},
                                {y1 - y0 + g * y1, y3 - y0 + h * y3, y0},
                                {g, h, 1}};
        std::memcpy(m, a, sizeof(m));
        const double det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
                           a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                           a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) {
                // The adjugate: rows are picked from c and columns from r, which does the
                // transposing, and stepping the indices cyclically gives each cofactor its sign
                // without a separate alternating factor.
                const int r1 = (c + 1) % 3, r2 = (c + 2) % 3, c1 = (r + 1) % 3, c2 = (r + 2) % 3;
                inv[r][c] = (a[r1][c1] * a[r2][c2] - a[r1][c2] * a[r2][c1]) / det;
            }
        originX = source[0].x;
        originY = source[0].y;
        extentX = source[2].x - source[0].x;
        extentY = source[2].y - source[0].y;
    }
    // Maps a destination point back through the inverse. The division by w undoes the perspective
    // and also cancels any common scale of the matrix; w is zero on the horizon line, so callers
    // must stay off it.
    void Source(double x, double y, double& sx, double& sy) const {
        const double u = inv[0][0] * x + inv[0][1] * y + inv[0][2];
        const double v = inv[1][0] * x + inv[1][1] * y + inv[1][2];
        const double w = inv[2][0] * x + inv[2][1] * y + inv[2][2];
        // u and v run from 0 to 1 across the quadrilateral and are stretched to source pixels
        // here; points outside the polygon give coordinates outside the source rectangle, which
        // the tests use to tell inside from outside.
        sx = originX + u / w * extentX;
        sy = originY + v / w * extentY;
    }
};

// A ramp of red along the columns and green down the lines, opaque: kStep
// per pixel, up to 32 pixels.
constexpr int kStep = ZKT_IS_16BIT ? 1024 : 8;

// Pixel x holds kStep * x, and with 8 bits the last of 32 columns reaches 31 * 8 = 248, so the
// ramp never wraps. Blue stays constant.
void FillRamp(const PixWorld& src) {
    for (SInt32 y = 0; y < src.Height(); ++y)
        for (SInt32 x = 0; x < src.Width(); ++x)
            *src.PixelPtr(y, x) = EnginePixel(kFull, kStep * x, kStep * y, 100);
}

// A linear congruential generator whose unsigned product wraps by definition, so a seed gives the
// same picture on every run and a failing comparison can be repeated.
void FillRandom(const PixWorld& src, UInt32 seed) {
    for (SInt32 y = 0; y < src.Height(); ++y)
        for (SInt32 x = 0; x < src.Width(); ++x) {
            seed = seed * 1103515245u + 12345u;
            // About a third of the pixels are forced opaque and the others take any alpha from 0
            // to kFull, so full, partial and empty coverage meet as neighbours.
            const int a = (seed >> 9) % 3 == 0 ? kFull : int((seed >> 11) % (kFull + 1));
            *src.PixelPtr(y, x) =
                EnginePixel(a, (seed >> 13) % 256, (seed >> 17) % (kFull + 1), (seed >> 21) % 256);
        }
}

// Gathers the lines without gaps between them, so that two pictures of equal size can be compared
// with one memcmp whatever the line stride of the worlds.
std::vector<EnginePixel> Pixels(const PixWorld& w) {
    std::vector<EnginePixel> out;
    for (SInt32 y = 0; y < w.Height(); ++y)
        out.insert(out.end(), w.LineStart(y), w.LineStart(y) + w.Width());
    return out;
}

// Corners (column, line), clockwise from the top left.
struct Quad {
    Vector2 p[4];
    Quad(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3)
        : p{Vector2(x0, y0), Vector2(x1, y1), Vector2(x2, y2), Vector2(x3, y3)} {}
    static Quad Rect(float left, float top, float right, float bottom) {
        return Quad(left, top, right, top, right, bottom, left, bottom);
    }
    // Works on a copy and leaves the original in place, so one quad can serve as the base for a
    // whole row of snapshots.
    Quad Shifted(float dx, float dy) const {
        Quad q = *this;
        for (Vector2& v : q.p)
            v = Vector2(v.x + dx, v.y + dy);
        return q;
    }
};

// A render of src into dst: one polygon, or snapshots with motion blur.
struct Draw {
    Vector2 from[4];
    std::vector<QuadriLateral> snapshots;
    Quad shape;
    DistortionData data;

    Draw(const PixWorld& src, const Quad& q)
        : from{Vector2(0, 0), Vector2(float(src.Width()), 0),
               Vector2(float(src.Width()), float(src.Height())), Vector2(0, float(src.Height()))},
          shape(q) {
        // data is handed the addresses of this object's own arrays, so a Draw must stay where it
        // was built, and alive, until the render that reads data is done.
        data.shutterOpenPoly = shape.p;
        data.sourceRect = from;
    }
    // Call before rendering. The vector is resized first and its address taken afterwards, since a
    // later resize could move the corners away from under data.snapshotPolygons.
    void Blur(const std::vector<Quad>& quads, SInt32 split, MotionBlurResampleType type) {
        snapshots.resize(quads.size());
        for (size_t i = 0; i < quads.size(); ++i)
            snapshots[i].SetCornersFromPoly(quads[i].p);
        data.snapshotPolygons = snapshots.data();
        data.numSnapShots = SInt32(quads.size());
        data.binarySplit = split;
        data.motionBlurResampleType = type;
        // This only requests blur: with split 0 and type 0 or 4 the render still ends up
        // unblurred, as MotionBlurSettingsOfTheRender checks.
        data.motionBlur = true;
    }
    // Builds a fresh PolygonBlur for each call, so nothing carries over between renders. The tests
    // expect false from a render that ran to its end.
    bool Render(Host* host, const PixWorld& src, const PixWorld& dst) {
        PolygonBlur blur(host, dst, nullptr, data, true, false);
        return blur.Render(src);
    }
};

// Its opposite edges are not parallel, so it cannot be drawn by an affine map, and it lies wholly
// inside the 40 by 40 destinations.
const Quad kTrapezoid(8, 4, 30, 6, 36, 34, 2, 30);

TEST(PolygonPaths, OnePolygonSamplesThroughTheProjectiveMapping) {
    // No camera: the layer is drawn flat, wherever its corners lie.
    PixWorld src(32, 32), dst(40, 40);
    FillRamp(src);
    for (UInt8 kind : {kLayerWithAlpha, kLayerOpaque, kLayerGuessTransparent}) {
        SCOPED_TRACE(int(kind));
        TestHost host;
        pixtest::FillWorld(dst, kMarker);
        Draw draw(src, kTrapezoid);
        draw.data.layerTransparency = kind;
        PolygonBlur blur(&host, dst, nullptr, draw.data, true, false);
        // Guards the premise: were this polygon treated as 2D, the comparison below would exercise
        // the rectangle road instead.
        ASSERT_FALSE(blur.Is2D());
        EXPECT_FALSE(blur.Render(src));
        const Homography hg(kTrapezoid.p, draw.from);
        int inside = 0;
        for (SInt32 y = 0; y < 40; ++y)
            for (SInt32 x = 0; x < 40; ++x) {
                // The source box of the pixel's four corners.
                double lo[2] = {1e9, 1e9}, hi[2] = {-1e9, -1e9};
                for (int c = 0; c < 4; ++c) {
                    double s[2];
                    // The bits of c choose the corner: 0 to 3 give (x, y), (x + 1, y), (x, y + 1)
                    // and (x + 1, y + 1). A projective map keeps straight edges straight, so these
                    // four bound the whole pixel's source area.
                    hg.Source(x + (c & 1), y + (c >> 1), s[0], s[1]);
                    for (int k = 0; k < 2; ++k) {
                        lo[k] = std::min(lo[k], s[k]);
                        hi[k] = std::max(hi[k], s[k]);
                    }
                }
                const EnginePixel& p = dst.Pixel(y, x);
                // Boxes at least one source pixel away from the border must be opaque under all
                // three transparency kinds, because the source is. Pixels nearer the border mix
                // with the outside and are left unchecked.
                if (lo[0] > 1 && lo[1] > 1 && hi[0] < 31 && hi[1] < 31) {
                    ++inside;
                    ASSERT_EQ(kFull, p.alpha) << y << " " << x;
                    // The ramp's mean over the box: its value at the centre.
                    EXPECT_NEAR(kStep * ((lo[0] + hi[0]) / 2 - 0.5), p.red, kStep / 2)
                        << y << " " << x;
                    // Column or line n has its centre at n + 0.5, hence the 0.5 taken off. A box
                    // from 10 to 12 has its centre at 11 and expects 10.5 steps, the mean of
                    // pixels 10 and 11; with a step of 8 that is 84, give or take 4.
                    EXPECT_NEAR(kStep * ((lo[1] + hi[1]) / 2 - 0.5), p.green, kStep / 2)
                        << y << " " << x;
                } else if (hi[0] < -1 || hi[1] < -1 || lo[0] > 33 || lo[1] > 33) {
                    // Clearly outside the source, the render may either skip the pixel or write it
                    // fully transparent; both are accepted.
                    EXPECT_TRUE(IsMarker(p) || p.alpha == 0) << y << " " << x;
                }
            }
        // The trapezoid covers 756 square pixels, so this fails if the box test lets too few
        // pixels through for the checks above to mean anything.
        EXPECT_GT(inside, 300);
    }
}

TEST(PolygonPaths, AFlatLayerDrawsItsPolygonThroughItsCamera) {
    PixWorld src(32, 32), dst(40, 40), flat(40, 40);
    FillRandom(src, 3);
    TestHost host;
    const Quad other(3, 2, 37, 9, 33, 38, 6, 31);
    MultiPlaneLayerData layer;
    layer.shutterOpenPoly.SetCornersFromPoly(kTrapezoid.p);
    Draw draw(src, kTrapezoid);
    std::copy(draw.from, draw.from + 4, layer.sourceRect);
    // Facing the layer: every corner in front, no horizon.
    layer.camera = Matrix4(nullptr, 0, 0, 0, ShortRect(0, 0, 40, 40), 20, 20, 0, false);
    // One PolygonBlur serves both polygons, so the second turn also tests that a reused object
    // takes on new corners.
    PolygonBlur blur(&host, dst, nullptr, &layer, true);
    for (const Quad* q : {&kTrapezoid, &other}) {
        pixtest::FillWorld(dst, kMarker);
        pixtest::FillWorld(flat, kMarker);
        if (q == &other) {
            layer.shutterOpenPoly.SetCornersFromPoly(other.p);
            // Changing the layer is followed by a reset from it before the next Render, so that
            // the matrix belongs to the new polygon.
            blur.ResetSnapShot(layer);
        }
        // Asserted rather than expected, because the next line dereferences the pointer.
        ASSERT_NE(blur.GetShutterOpenPolyMatrix(), nullptr);
        EXPECT_FALSE(blur.GetShutterOpenPolyMatrix()->AnyCornerBehind());
        EXPECT_FALSE(blur.Render(src));
        Draw plain(src, *q);
        EXPECT_FALSE(plain.Render(&host, src, flat));
        const std::vector<EnginePixel> a = Pixels(flat), b = Pixels(dst);
        // Both worlds started from the same marker, so equality covers the pixels left untouched
        // as well as those drawn.
        EXPECT_EQ(0, std::memcmp(a.data(), b.data(), a.size() * sizeof(EnginePixel)));
        EXPECT_GT(
            std::count_if(b.begin(), b.end(), [](const EnginePixel& p) { return !IsMarker(p); }),
            400);
    }
}

TEST(PolygonPaths, LinesOutsideTheBoundsAndTransparency3DrawNothing) {
    PixWorld src(32, 32), dst(40, 40);
    FillRamp(src);
    TestHost host;
    // Filled once for all the draws below; the loop at the end therefore checks them together, and
    // a stray pixel from any of them fails it.
    pixtest::FillWorld(dst, kMarker);
    {
        Draw draw(src, kTrapezoid);
        draw.data.layerTransparency = 3;
        EXPECT_FALSE(draw.Render(&host, src, dst));
        // Spans columns 0.5 to 40.5 over the full height, so a rectangle drawn by mistake would
        // show almost everywhere.
        const Quad wide = Quad::Rect(0, 0, 40, 40).Shifted(0.5f, 0);
        Draw rect(src, wide);
        rect.data.layerTransparency = 3;
        EXPECT_FALSE(rect.Render(&host, src, dst));
    }
    {
        Draw draw(src, kTrapezoid);
        PolygonBlur blur(&host, dst, nullptr, draw.data, true, false);
        ResampleProcess process(blur, src, nullptr);
        // Drives the process directly, with bounds and matrix set before Process. The bounds end
        // at -5, so no line or column of the destination falls in them, and having nothing to do
        // must not be reported as a cancel.
        process.SetBounds(ShortRect(-30, -30, -5, -5));
        process.SetLineMatrix(blur.GetShutterOpenPolyMatrix());
        process.Process();
        EXPECT_FALSE(process.Canceled());
    }
    for (SInt32 y = 0; y < 40; ++y)
        for (SInt32 x = 0; x < 40; ++x)
            ASSERT_TRUE(IsMarker(dst.Pixel(y, x))) << y << " " << x;
}

// Opaque white drawn by two snapshots 16 columns apart, by the weighted
// snapshots (trapezoids) and by the rectangle road (scaled rectangles).
TEST(PolygonPaths, PixelsHalfTheSnapshotsCoverGetHalfAlpha) {
    PixWorld src(16, 16), dst(64, 40);
    src.Fill(EnginePixel(kFull, kFull, kFull, kFull));
    const Quad trapezoid(4, 4, 28, 6, 30, 34, 2, 30);
    const Quad rectangle = Quad::Rect(4, 4, 28, 34);
    for (const bool rectangular : {false, true}) {
        const Quad& q = rectangular ? rectangle : trapezoid;
        TestHost host;
        pixtest::FillWorld(dst, kMarker);
        Draw draw(src, q);
        // The rectangle covers columns 4 to 28 and its shifted copy 20 to 44. Column 10 thus lies
        // in the first only, 22 in both, 38 in the second only and 60 in neither; the trapezoids
        // agree at these columns on both sampled lines.
        draw.Blur({q, q.Shifted(16, 0)}, 1, 0);
        PolygonBlur blur(&host, dst, nullptr, draw.data, true, false);
        EXPECT_EQ(rectangular, blur.Is2D());
        EXPECT_FALSE(blur.Render(src));
        EXPECT_TRUE(blur.GetDoMotionBlur());
        const int half = kFull / 2;
        for (SInt32 y : {12, 20}) {
            // Only the first snapshot, both, only the second.
            EXPECT_NEAR(half, dst.Pixel(y, 10).alpha, 2) << y;
            EXPECT_EQ(kFull, dst.Pixel(y, 22).alpha) << y;
            EXPECT_NEAR(half, dst.Pixel(y, 38).alpha, 2) << y;
            // Averaging two full snapshots must not lose colour or alpha to rounding, so this
            // overlap is compared exactly.
            EXPECT_EQ(kFull, dst.Pixel(y, 22).red) << y;
            EXPECT_TRUE(IsMarker(dst.Pixel(y, 60)) || dst.Pixel(y, 60).alpha == 0) << y;
        }
    }
}

// Type 1 with binary split 2 takes five snapshot positions: the translated
// road sums all five, the per-pixel road the first four only.
TEST(PolygonPaths, BothShutterEndsCountOnlyOnTheTranslatedRoad) {
    PixWorld dst(60, 8);
    struct Case {
        SInt32 sourceWidth; // 10: whole-pixel shifts; 5: scaled by 2
        int firstOnly, fifthOnly;
    };
    for (const Case c : {Case{10, kFull / 5, kFull / 5}, Case{5, kFull / 4, 0}}) {
        SCOPED_TRACE(c.sourceWidth);
        PixWorld src(c.sourceWidth, c.sourceWidth == 10 ? 8 : 4);
        src.Fill(EnginePixel(kFull, kFull, kFull, kFull));
        TestHost host;
        pixtest::FillWorld(dst, kMarker);
        const Quad q = Quad::Rect(0, 0, 10, 8);
        Draw draw(src, q);
        // Each snapshot is 10 wide and moves by 10, so the five lie side by side without overlap
        // and a column shows the weight of a single snapshot: column 5 that of the first, column
        // 45 that of the fifth.
        draw.Blur({q, q.Shifted(10, 0), q.Shifted(20, 0), q.Shifted(30, 0), q.Shifted(40, 0)}, 2,
                  1);
        PolygonBlur blur(&host, dst, nullptr, draw.data, true, false);
        ASSERT_TRUE(blur.Is2D());
        EXPECT_FALSE(blur.Render(src));
        EXPECT_NEAR(c.firstOnly, dst.Pixel(4, 5).alpha, 2);
        // With kFull at 255 the translated road expects 51 at both ends, the per-pixel road 63 and
        // 0. The tolerance of 2 also admits the marker's alpha of 1, so the fifth place may be
        // left untouched.
        EXPECT_NEAR(c.fifthOnly, dst.Pixel(4, 45).alpha, 2);
    }
}

TEST(PolygonPaths, MotionBlurSettingsOfTheRender) {
    struct Case {
        MotionBlurResampleType type;
        SInt32 split;
        bool blur;
        MotionBlurResampleType drawnAs;
    };
    PixWorld src(16, 16), dst(32, 32);
    src.Fill(EnginePixel(kFull, kFull, 0, 0));
    // With split 0, types 0 and 4 do not blur while type 3 still does. Type 4 is reported as 0
    // here even when blur stays on; types 3 and 1 keep their number.
    for (const Case c : {Case{0, 0, false, 0}, Case{4, 0, false, 0}, Case{4, 1, true, 0},
                         Case{3, 0, true, 3}, Case{1, 1, true, 1}}) {
        SCOPED_TRACE(testing::Message() << int(c.type) << " " << c.split);
        TestHost host;
        const Quad q = Quad::Rect(2, 2, 18, 18);
        Draw draw(src, q);
        draw.Blur({q, q.Shifted(3, 0), q.Shifted(6, 0)}, c.split, c.type);
        PolygonBlur blur(&host, dst, nullptr, draw.data, true, false);
        EXPECT_FALSE(blur.Render(src));
        // The getters are read after Render, so they show the settings the draw ended with rather
        // than those requested.
        EXPECT_EQ(c.blur, blur.GetDoMotionBlur());
        EXPECT_EQ(c.drawnAs, blur.GetMotionBlurResampleType());
        EXPECT_EQ(c.blur ? c.split : 0, blur.GetBinarySplit());
    }
}

// The deciding pair in these cases is the two edges that follow the shortest one. Running on in
// the same direction and turning straight back both count as parallel.
TEST(PolygonPaths, EdgeViewsHaveTwoConsecutiveEdgesParallel) {
    struct Case {
        Quad q;
        bool edgeView;
    };
    TestHost host;
    PixWorld dst(32, 32);
    for (const Case& c : {
             Case{Quad::Rect(0, 0, 10, 20), false},
             Case{kTrapezoid, false},
             // Shortest edge 0 -> 1; edges 1 -> 2 and 2 -> 3 about 0.3 degree apart.
             Case{Quad(0, 0, 1, 0, 1, 10, 1.05f, 20), true},
             // Shortest edge 2 -> 3; edges 3 -> 0 and 0 -> 1 about 153 degrees apart.
             Case{Quad(0, 0, 20, 0.2f, 20, 10, 19, 10), false},
             // Shortest edge 2 -> 3; edges 3 -> 0 and 0 -> 1 turn back within a degree.
             Case{Quad(0, 10.05f, 20, 10.1f, 10.5f, 10.5f, 10, 10), true},
         }) {
        // dst stands in as the source only for its size; nothing is rendered, as the matrix is
        // already there after construction.
        Draw draw(dst, c.q);
        PolygonBlur blur(&host, dst, nullptr, draw.data, true, false);
        EXPECT_EQ(c.edgeView, blur.IsEdgeView(blur.GetMatrix()))
            << c.q.p[0].x << " " << c.q.p[1].x << " " << c.q.p[2].x << " " << c.q.p[3].x;
    }
}

// Draws src onto a 67-wide destination of the given height on one processor
// and on four: more than 1/part of it is drawn and both agree byte for byte.
void ExpectOneAndFourProcessorsAgree(const PixWorld& src, const Quad& q,
                                     const std::vector<Quad>& snapshots, SInt32 split,
                                     MotionBlurResampleType type, UInt8 kind, RenderQuality quality,
                                     SInt32 height, size_t part) {
    std::vector<std::vector<EnginePixel>> results;
    for (int cpus : {1, 4}) {
        // Set before the render and kept for one turn of the loop, so each picture is drawn
        // entirely under its own processor count.
        ScopedProcessorCount pin(cpus);
        TestHost host;
        host.fQuality = quality;
        PixWorld dst(67, height);
        pixtest::FillWorld(dst, kMarker);
        Draw draw(src, q);
        draw.data.layerTransparency = kind;
        // An empty list means a single unblurred polygon; split and type are then ignored.
        if (!snapshots.empty())
            draw.Blur(snapshots, split, type);
        EXPECT_FALSE(draw.Render(&host, src, dst));
        results.push_back(Pixels(dst));
    }
    const size_t drawn = size_t(std::count_if(results[0].begin(), results[0].end(),
                                              [](const EnginePixel& p) { return !IsMarker(p); }));
    // Two renders that both drew nothing would agree as well, so a minimum of changed pixels is
    // required first. At 67 by 131 with part 4 that is more than 2194 pixels.
    EXPECT_GT(drawn, results[0].size() / part);
    EXPECT_EQ(0, std::memcmp(results[0].data(), results[1].data(),
                             results[0].size() * sizeof(EnginePixel)));
}

TEST(PolygonPaths, EveryRoadDrawsInBandsAsOnOneProcessor) {
    PixWorld src(53, 41);
    FillRandom(src, 7);
    const Quad rect = Quad::Rect(3.5f, 2.25f, 61.75f, 127.5f);
    // Both diagonals have their midpoint at (32, 65), so this is a parallelogram: slanted, but
    // without perspective, unlike the trapezoid below.
    const Quad turned(30, 2, 64, 60, 34, 128, 0, 70);
    const Quad trapezoid(6, 3, 60, 10, 66, 125, 1, 118);
    struct Case {
        const char* name;
        Quad q;
        std::vector<Quad> snapshots;
        SInt32 split;
        MotionBlurResampleType type;
        UInt8 kind;
        RenderQuality quality;
    };
    const std::vector<Case> cases = {
        {"rectangle", rect, {}, 0, 0, kLayerWithAlpha, 2},
        {"turned rectangle", turned, {}, 0, 0, kLayerOpaque, 2},
        {"rectangles blurred", rect, {rect, rect.Shifted(2.5f, 1.5f)}, 1, 0, kLayerWithAlpha, 2},
        {"rectangles translated",
         Quad::Rect(0, 0, 53, 41),
         {Quad::Rect(0, 0, 53, 41), Quad::Rect(0, 0, 53, 41).Shifted(3, 2),
          Quad::Rect(0, 0, 53, 41).Shifted(6.5f, 4)},
         1,
         2,
         kLayerWithAlpha,
         2},
        {"rectangles bilinear", rect, {rect, rect.Shifted(4, 0)}, 1, 4, kLayerWithAlpha, 2},
        {"rectangles low quality", rect, {rect, rect.Shifted(4, 0)}, 1, 0, kLayerWithAlpha, 1},
        {"polygon", trapezoid, {}, 0, 0, kLayerWithAlpha, 2},
        {"polygon opaque", trapezoid, {}, 0, 0, kLayerOpaque, 2},
        {"polygon guessing", trapezoid, {}, 0, 0, kLayerGuessTransparent, 2},
        {"polygon low quality", trapezoid, {}, 0, 0, kLayerWithAlpha, 1},
        {"snapshots",
         trapezoid,
         {trapezoid, trapezoid.Shifted(1.5f, 2), trapezoid.Shifted(3, 4), trapezoid.Shifted(4, 7)},
         2,
         0,
         kLayerWithAlpha,
         2},
        {"snapshots counted",
         trapezoid,
         {trapezoid, trapezoid.Shifted(2, 1), trapezoid.Shifted(5, 3)},
         0,
         3,
         kLayerOpaque,
         2},
        {"snapshots low quality",
         trapezoid,
         {trapezoid, trapezoid.Shifted(3, 5)},
         1,
         0,
         kLayerWithAlpha,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A quarter suits the smallest case: a single 53 by 41 rectangle has 2173 pixels, just
        // short of the 2194 to be exceeded, and its shifted snapshots carry it over.
        ExpectOneAndFourProcessorsAgree(src, c.q, c.snapshots, c.split, c.type, c.kind, c.quality,
                                        131, 4);
    }
}

// Tall destinations go in finer bands on a queue; their seams, and a
// perspective band's first line that restarts the carried points, draw as
// on one processor.
TEST(PolygonPaths, TallDestinationsDrawInFineBandsAsOnOneProcessor) {
    PixWorld src(53, 41);
    FillRandom(src, 11);
    const Quad rect = Quad::Rect(1.5f, 2.25f, 60.75f, 397.5f);
    const Quad trapezoid(6, 3, 60, 20, 66, 395, 1, 380);
    struct Case {
        const char* name;
        Quad q;
        std::vector<Quad> snapshots;
        UInt8 kind;
    };
    const std::vector<Case> cases = {
        {"rectangle", rect, {}, kLayerWithAlpha},
        {"rectangles blurred", rect, {rect, rect.Shifted(2.5f, 1.5f)}, kLayerWithAlpha},
        {"polygon", trapezoid, {}, kLayerOpaque},
        {"snapshots", trapezoid, {trapezoid, trapezoid.Shifted(1.5f, 3)}, kLayerWithAlpha},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share split 1 and type 0, which matter only to those with snapshots. Half of
        // 67 by 401 is 13433 pixels; the trapezoid alone covers about 22364.
        ExpectOneAndFourProcessorsAgree(src, c.q, c.snapshots, 1, 0, c.kind, 2, 401, 2);
    }
}

} // namespace
