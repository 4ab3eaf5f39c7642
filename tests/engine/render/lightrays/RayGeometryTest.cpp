// The ray helpers: 16.16 point arithmetic, fractional polygons (their
// points and their filled areas), the weighted light centre, the
// obscuration sample, the power guard and the bitmap texture's matrix.
#include "render/lightrays/RayGeometry.h"

#include "../paths/PathTestSupport.h"
#include "PixelGrids.h"
#include "image/PixWorld.h"
#include "render/paths/LPath.h"
#include "render/paths/TextureUtilities.h"
#include "render/paths/UBlit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace zkt;
using pixtest::kFull;

namespace {

constexpr double kPi = 3.14159265358979323846;
// The path library's angle unit: pi is 205888.
constexpr double kAngleUnit = kPi / 205888.0;

FixedPoint Px(double x, double y) {
    return {Fixed(std::lround(x * 65536)), Fixed(std::lround(y * 65536))};
}

// The area the path covers when filled white over black, in pixels.
double FilledArea(const LPath& path, int width, int height) {
    PixWorld w(width, height);
    w.Fill(EnginePixel::Black);
    LPath drawn(path);
    drawn.SetSolidColor(kWhiteColor);
    BlitDevice device;
    w.GetBlitDevice(&device);
    drawn.Draw(device, kRenderAllLines);
    double sum = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            sum += double(w.Pixel(y, x).red) / kFull;
    return sum;
}

std::vector<pathtest::RawPoint> OnlyContour(const LPath& path) {
    const auto contours = pathtest::ReadPath(path.GetPathData());
    EXPECT_EQ(1u, contours.size());
    return contours.empty() ? std::vector<pathtest::RawPoint>() : contours[0];
}

} // namespace

TEST(RayGeometry, MidPointShiftsArithmetically) {
    struct Case {
        FixedPoint a, b, want;
    } cases[] = {
        {{1, 1}, {2, 2}, {1, 1}},
        {{-1, -1}, {0, 0}, {-1, -1}},
        {{-3, 5}, {0, 0}, {-2, 2}},
        {{0x7FFFFFFF, -0x7FFFFFFF - 1},
         {0x7FFFFFFF, -0x7FFFFFFF - 1},
         {0x7FFFFFFF, -0x7FFFFFFF - 1}},
    };
    for (const Case& c : cases) {
        FixedPoint out;
        MidPoint(c.a, c.b, out);
        EXPECT_EQ(c.want.x, out.x);
        EXPECT_EQ(c.want.y, out.y);
    }
}

TEST(RayGeometry, DisplacePolarAddsRoundedOffsets) {
    const FixedPoint from = {0x30000, -0x18000};
    FixedPoint to;
    DisplacePolar(from, 10, 0, to);
    EXPECT_EQ(from.x + 0xA0000, to.x);
    EXPECT_EQ(from.y, to.y);
    // The single-precision cosine of pi/2 is a hair below 0: rounded away.
    DisplacePolar(from, 10, float(kPi / 2), to);
    EXPECT_EQ(from.x, to.x);
    EXPECT_EQ(from.y + 0xA0000, to.y);
    // Negative offsets: plus a half, truncated toward zero.
    DisplacePolar(from, 2.5f, 2.0f, to);
    EXPECT_NEAR(from.x + std::trunc(2.5 * std::cos(2.0) * 65536 + 0.5), to.x, 1);
    EXPECT_NEAR(from.y + std::trunc(2.5 * std::sin(2.0) * 65536 + 0.5), to.y, 1);
}

TEST(RayGeometry, RotatePointTurnsClockwiseOnScreenAndTruncates) {
    FixedPoint p = {0x10000, 0};
    RotatePoint({0, 0}, p, 90);
    EXPECT_EQ(0, p.x);
    EXPECT_EQ(0x10000, p.y);
    p = {0x20000, 0};
    RotatePoint({0x10000, 0}, p, 90);
    EXPECT_EQ(0xFFFF, p.x);
    EXPECT_EQ(0x10000, p.y);
    p = {0x10000, 0};
    RotatePoint({0, 0}, p, 45);
    EXPECT_EQ(46340, p.x); // 65536 cos 45 = 46340.95
    EXPECT_EQ(46340, p.y);
}

// Corners on the circle through the first vertex at whole steps of
// 2 pi / e (e the effective count), and the partial side's corner.
TEST(RayGeometry, FractionalPolygonCorners) {
    struct Case {
        double sides;
        std::vector<double> steps; // corner angles in steps of 2 pi / e
        double effective;
    } cases[] = {
        {5.0, {0, 1, 2, 3, 4}, 5.0},          // the fill closes the fifth side
        {5.3, {0, 1, 2, 3, 4, 5}, 5.0},       // a fraction below one half is dropped
        {5.75, {0, 1, 2, 3, 4, 5, 5.5}, 5.5}, // 2f - 1 of a side
        {3.5, {0, 1, 2, 3}, 3.0},             // exactly one half is dropped too
    };
    const FixedPoint center = Px(16, 16), vertex = Px(24, 16);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sides);
        const Fixed sides = Fixed(std::lround(c.sides * 65536));
        std::unique_ptr<LPath> path(MakeFractionalPolygon(sides, 0, &center, &vertex, 0));
        const auto points = OnlyContour(*path);
        ASSERT_EQ(c.steps.size(), points.size());
        const double step = std::round(411776.0 * 65536 / (c.effective * 65536));
        for (size_t i = 0; i < points.size(); ++i) {
            const double whole = std::floor(c.steps[i]);
            const double part = c.steps[i] - whole;
            const double angle = (whole * step + std::floor(step * part + 0.5)) * kAngleUnit;
            EXPECT_FALSE(points[i].off);
            EXPECT_NEAR(center.x + 8 * 65536 * std::cos(angle), points[i].x, 3) << i;
            EXPECT_NEAR(center.y + 8 * 65536 * std::sin(angle), points[i].y, 3) << i;
        }
    }
}

// A bulge of 1.0 puts each control point where the corners' tangents meet:
// for a square on the circle of radius 8, at radius 8 sqrt 2 between them.
TEST(RayGeometry, FullBulgeControlPointsMeetTheTangents) {
    const FixedPoint center = Px(16, 16), vertex = Px(24, 16);
    std::unique_ptr<LPath> path(MakeFractionalPolygon(4 << 16, 0x10000, &center, &vertex, 0));
    const auto points = OnlyContour(*path);
    ASSERT_EQ(9u, points.size()); // the closing side is drawn too
    const double corners[][2] = {{24, 16}, {16, 24}, {8, 16}, {16, 8}, {24, 16}};
    const double controls[][2] = {{24, 24}, {8, 24}, {8, 8}, {24, 8}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(points[size_t(2 * i)].off);
        EXPECT_NEAR(corners[i][0] * 65536, points[size_t(2 * i)].x, 3) << i;
        EXPECT_NEAR(corners[i][1] * 65536, points[size_t(2 * i)].y, 3) << i;
    }
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(points[size_t(2 * i + 1)].off);
        EXPECT_NEAR(controls[i][0] * 65536, points[size_t(2 * i + 1)].x, 3) << i;
        EXPECT_NEAR(controls[i][1] * 65536, points[size_t(2 * i + 1)].y, 3) << i;
    }
}

TEST(RayGeometry, FilledPolygonsCoverTheirArea) {
    const FixedPoint center = Px(16, 16), vertex = Px(24, 16);
    const double r = 8;
    struct Case {
        double sides;
        Fixed bulge;
        float aspect;
        double area;
    } cases[] = {
        {4.0, 0, 0, 2 * r * r},           {4.0, 0, 0.5f, 1.5 * 2 * r * r},
        {4.0, 0, -0.5f, 1.5 * 2 * r * r}, {5.0, 0, 0, 2.5 * r * r * std::sin(2 * kPi / 5)},
        {2.0, 0, 0.5f, kPi * r * r}, // a circle: the aspect is not used
        {401.0, 0, 0, kPi * r * r},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sides << " " << c.aspect);
        std::unique_ptr<LPath> path(MakeFractionalPolygon(Fixed(std::lround(c.sides * 65536)),
                                                          c.bulge, &center, &vertex, c.aspect));
        // The path library's quadratic arcs run a little outside a circle.
        EXPECT_NEAR(c.area, FilledArea(*path, 32, 32),
                    c.sides == 4.0 || c.sides == 5.0 ? 0.5 : 1.0);
    }
}

TEST(RayGeometry, AspectStretchesOneAxis) {
    const FixedPoint center = Px(16, 16), vertex = Px(24, 16);
    for (float aspect : {0.5f, -0.5f}) {
        std::unique_ptr<LPath> path(MakeFractionalPolygon(4 << 16, 0, &center, &vertex, aspect));
        FixedRect b;
        path->GetBounds(&b);
        const double wide = aspect > 0 ? 12 : 8, tall = aspect > 0 ? 8 : 12;
        EXPECT_NEAR((16 - wide) * 65536, b.left, 0x100) << aspect;
        EXPECT_NEAR((16 + wide) * 65536, b.right, 0x100) << aspect;
        EXPECT_NEAR((16 - tall) * 65536, b.top, 0x100) << aspect;
        EXPECT_NEAR((16 + tall) * 65536, b.bottom, 0x100) << aspect;
    }
}

TEST(RayGeometry, LightCenterWeighsPixelCentres) {
    // The only opaque pixel at column 10, row 20.
    PixWorld alpha(40, 30);
    alpha.Fill(EnginePixel::Transparent);
    pixtest::Put(alpha, 20, 10, EnginePixel::Black);
    Vector2 out;
    ComputeLightCenter(alpha, eLightCenterAlpha, out);
    EXPECT_FLOAT_EQ(10.5f, out.x);
    EXPECT_FLOAT_EQ(20.5f, out.y);

    // Luma 1 (white) at (2, 3) and 150/256 (green) at (7, 1).
    PixWorld luma(10, 6);
    luma.Fill(EnginePixel::Black);
    pixtest::Put(luma, 3, 2, pixtest::Pixel({kFull, kFull, kFull, kFull}));
    pixtest::Put(luma, 1, 7, pixtest::Pixel({kFull, 0, kFull, 0}));
    ComputeLightCenter(luma, eLightCenterLuma, out);
    const double wa = kFull, wb = (150 * kFull) >> 8;
    EXPECT_NEAR((wa * 2.5 + wb * 7.5) / (wa + wb), out.x, 1e-4);
    EXPECT_NEAR((wa * 3.5 + wb * 1.5) / (wa + wb), out.y, 1e-4);

    // Nothing weighs, or no weight asked for: the image centre.
    PixWorld clear(100, 50);
    clear.Fill(EnginePixel::Transparent);
    PixWorld empty;
    struct Case {
        const PixWorld* image;
        UInt8 type;
        float x, y;
    } centres[] = {
        {&alpha, eLightCenterOff, 20, 15},
        {&luma, 3, 5, 3},
        {&clear, eLightCenterAlpha, 50, 25},
        {&empty, eLightCenterAlpha, 0, 0},
    };
    for (const Case& c : centres) {
        ComputeLightCenter(*c.image, LightCenterType(c.type), out);
        EXPECT_FLOAT_EQ(c.x, out.x) << c.x;
        EXPECT_FLOAT_EQ(c.y, out.y) << c.x;
    }
}

TEST(RayGeometry, ObscurationAveragesTheRectangle) {
    PixWorld w(12, 8);
    w.Fill(EnginePixel::Black);
    const int half = kFull / 2;
    pixtest::Put(w, 3, 5, pixtest::Pixel({kFull, kFull, 0, half}));
    pixtest::Put(w, 3, 6, pixtest::Pixel({kFull, 0, kFull, half}));
    // A zero size samples half a pixel: inside pixel (5, 3) only.
    const pixtest::Argb one = pixtest::Channels(ComputeObscurationPixel(w, 0, 0, Px(5.5, 3.5)));
    EXPECT_EQ((pixtest::Argb{kFull, kFull, 0, half}), one);
    // Two pixels wide, one tall, centred on their shared edge.
    const pixtest::Argb two = pixtest::Channels(ComputeObscurationPixel(w, 2, 1, Px(6, 3.5)));
    EXPECT_EQ(kFull, two[0]);
    EXPECT_NEAR(half, two[1], 1);
    EXPECT_NEAR(half, two[2], 1);
    EXPECT_NEAR(half, two[3], 1);
}

TEST(RayGeometry, ScaleCycleScaleGuardsAZeroExponent) {
    EXPECT_EQ(1.0f, ScaleCycleScale(2, 0));
    EXPECT_EQ(1.0f, ScaleCycleScale(0, 0));
    EXPECT_EQ(8.0f, ScaleCycleScale(2, 3));
    EXPECT_FLOAT_EQ(2.0f, ScaleCycleScale(4, 0.5f));
}

TEST(RayGeometry, BitmapTextureFitsTheImageToThePathBounds) {
    // A 40 x 20 rectangle at (5, 6) and an image of 10 x 20 pixels.
    const pathtest::StoredPath stored({{{5, 6}, {45, 6}, {45, 26}, {5, 26}}});
    LPath path(stored.Path());
    PixWorld image(10, 20);
    struct Disposer {
        void operator()(TFixedTexture* t) const { DisposeTexture(t); }
    };
    std::unique_ptr<TFixedTexture, Disposer> t(
        CreateBitmapTexture(image, &path, 7.0f, 9.0f, 0.5f, Vector2(1.5f, -2.0f)));
    ASSERT_TRUE(t);
    EXPECT_EQ(kBitmapTexture, t->kind);
    EXPECT_EQ(1, t->bitmap.flags);
    EXPECT_EQ(kFract1, t->bitmap.opacity);
    const MatrixRecord m = t->bitmap.matrix;
    EXPECT_EQ(0x20000, m.matrix[0][0]); // 40 / 10 x 0.5
    EXPECT_EQ(0x8000, m.matrix[1][1]);  // 20 / 20 x 0.5
    EXPECT_EQ(0, m.matrix[0][1]);
    EXPECT_EQ(0, m.matrix[1][0]);
    EXPECT_EQ(Fixed(6.5 * 65536), m.matrix[2][0]);
    // The offset plus a half, truncated toward zero: -2 is -131071.
    EXPECT_EQ(Fixed(6 * 65536) + Fixed(std::trunc(-2.0 * 65536 + 0.5)), m.matrix[2][1]);
    EXPECT_EQ(kFract1, m.matrix[2][2]);
}
