// Ray outlines: their corner points per shape, contour handling, the
// degenerate cases and the areas the path rasteriser fills.
#include "render/lightrays/RayShaper.h"

#include "../paths/PathTestSupport.h"
#include "image/PixWorld.h"
#include "render/paths/CFixedPathBuilder.h"
#include "render/paths/LPath.h"
#include "render/paths/UBlit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace zkt;

namespace {

constexpr double kPi = 3.14159265358979323846;

struct P {
    double x, y; // pixels
};

FixedPoint Px(double x, double y) {
    return {Fixed(std::lround(x * 65536)), Fixed(std::lround(y * 65536))};
}

std::vector<FixedPoint> Points(const CFixedPathBuilder& b) {
    std::vector<FixedPoint> out(size_t(b.GetPointCount()));
    if (!out.empty())
        b.GetPoints(1, SInt32(out.size()), out.data());
    return out;
}

void ExpectPoints(const std::vector<P>& want, const CFixedPathBuilder& b) {
    const auto got = Points(b);
    ASSERT_EQ(want.size(), got.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(want[i].x * 65536, got[i].x, 2) << i;
        EXPECT_NEAR(want[i].y * 65536, got[i].y, 2) << i;
    }
}

CFixedPathBuilder Ray(RayShapeType type, FixedPoint centre, float angle, float thickness,
                      float length, float pinch, float overlap) {
    RayShaper shaper;
    shaper.SetShapeType(type);
    CFixedPathBuilder b;
    shaper.AddRay(b, centre, angle, thickness, length, pinch, overlap, false);
    return b;
}

double FilledArea(const CFixedPathBuilder& b, int width, int height) {
    std::unique_ptr<LPath> path(b.GetLPath());
    path->SetSolidColor(kWhiteColor);
    PixWorld w(width, height);
    w.Fill(EnginePixel::Black);
    BlitDevice device;
    w.GetBlitDevice(&device);
    path->Draw(device, kRenderAllLines);
    double sum = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            sum += double(w.Pixel(y, x).red) / kEngineChannelMax;
    return sum;
}

} // namespace

TEST(RayShaper, StoresShapeAndWidth) {
    RayShaper a;
    a.SetShapeType(eRayWedge);
    a.SetDestWidth(640);
    RayShaper b;
    b = a;
    EXPECT_EQ(eRayWedge, b.GetRayShapeType());
    EXPECT_FALSE(b.IsFill());
    b.SetShapeType(eRayFill);
    EXPECT_TRUE(b.IsFill());
    b.SetShapeType(RayShapeType(8));
    EXPECT_FALSE(b.IsFill());
}

// From (20, 20) along +x, 10 long, width 4 (thickness 0.4), no overlap.
TEST(RayShaper, CornersOfEachShape) {
    const double a = 0.4 / 0.5 / 2; // pinched taper's half-angle at pinch 0.5
    const double d = 10 * 0.5;
    struct Case {
        RayShapeType type;
        std::vector<P> points;
    } cases[] = {
        {eRayTaper, {{20, 18}, {30, 20}, {20, 22}}},
        {eRayPinchedTaper,
         {{20, 20},
          {20 + d * std::cos(a), 20 - d * std::sin(a)},
          {30, 20},
          {20 + d * std::cos(a), 20 + d * std::sin(a)}}},
        {eRayBidirectionalTaper, {{20, 18}, {30, 20}, {20, 22}, {10, 20}}},
        {eRayLine, {{20, 18}, {30, 18}, {30, 22}, {20, 22}}},
        {eRayCrossedLine, {{20, 18}, {30, 18}, {20, 22}, {30, 22}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.type));
        const CFixedPathBuilder b = Ray(c.type, Px(20, 20), 0, 0.4f, 10, 0.5f, 0);
        EXPECT_EQ(1, b.GetContourCount());
        ExpectPoints(c.points, b);
    }
}

TEST(RayShaper, DirectionTurnsTheOutline) {
    // Straight down (y grows downward): the base runs across x.
    const CFixedPathBuilder b = Ray(eRayTaper, Px(20, 20), float(kPi / 2), 0.4f, 10, 0, 0);
    ExpectPoints({{22, 20}, {20, 30}, {18, 20}}, b);
}

TEST(RayShaper, OverlapStartsBehindTheCentre) {
    // Reach 150: 50 behind the centre, 100 beyond it.
    ExpectPoints({{150, 185}, {300, 200}, {150, 215}},
                 Ray(eRayTaper, Px(200, 200), 0, 0.3f, 100, 0, 0.5f));
    // The diamond ignores the overlap: both tips length away.
    ExpectPoints({{200, 185}, {300, 200}, {200, 215}, {100, 200}},
                 Ray(eRayBidirectionalTaper, Px(200, 200), 0, 0.3f, 100, 0, 0.5f));
}

TEST(RayShaper, PinchIsHeldToOneHundredth) {
    const auto at = [](float pinch) {
        return Points(Ray(eRayPinchedTaper, Px(20, 20), 0, 0.01f, 10, pinch, 0));
    };
    const auto floor = at(0.01f);
    for (float pinch : {0.001f, -1.0f, std::nanf("")}) {
        const auto got = at(pinch);
        ASSERT_EQ(floor.size(), got.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(floor[i].x, got[i].x) << pinch;
            EXPECT_EQ(floor[i].y, got[i].y) << pinch;
        }
    }
    // Pinch 1: the side points lie as far from the base as the tip.
    const auto one = at(1.0f);
    ASSERT_EQ(4u, one.size());
    for (size_t i : {1u, 3u})
        EXPECT_NEAR(10 * 65536, std::hypot(one[i].x - one[0].x, one[i].y - one[0].y), 2);
}

TEST(RayShaper, ContinueContourOnlyForTapers) {
    for (RayShapeType type :
         {eRayTaper, eRayBidirectionalTaper, eRayPinchedTaper, eRayLine, eRayWedge}) {
        SCOPED_TRACE(int(type));
        RayShaper shaper;
        shaper.SetShapeType(type);
        CFixedPathBuilder b;
        b.MoveTo(0, 0, false);
        shaper.AddRay(b, Px(20, 20), 0, 0.4f, 10, 0.5f, 0, true);
        const bool continues = type == eRayTaper || type == eRayBidirectionalTaper;
        EXPECT_EQ(continues ? 1 : 2, b.GetContourCount());
    }
}

TEST(RayShaper, FillAndLargerValuesAddNothing) {
    for (int type : {7, 8, 255}) {
        const CFixedPathBuilder b = Ray(RayShapeType(type), Px(20, 20), 0, 0.4f, 10, 0.5f, 0);
        EXPECT_EQ(0, b.GetContourCount()) << type;
        EXPECT_EQ(0, b.GetPointCount()) << type;
    }
}

TEST(RayShaper, DegenerateSizes) {
    // No thickness: the side points sit on the axis.
    ExpectPoints({{20, 20}, {30, 20}, {20, 20}}, Ray(eRayTaper, Px(20, 20), 0, 0, 10, 0, 0));
    // No length: the tip is the base point, and so is every side point (the
    // width is a share of the length), which leaves a single point.
    ExpectPoints({{20, 20}}, Ray(eRayTaper, Px(20, 20), 0, 0.4f, 0, 0, 0));
    // A rounded line at least as wide as its reach is a plain rectangle.
    ExpectPoints({{20, 14}, {30, 14}, {30, 26}, {20, 26}},
                 Ray(eRayRoundedLine, Px(20, 20), 0, 1.2f, 10, 0, 0));
}

// Filled by the path rasteriser: the areas of triangle, diamond,
// rectangle, capsule, bow tie and sector.
TEST(RayShaper, OutlinesFillTheirAreas) {
    const double h = 3, R = 16; // half width, reach
    struct Case {
        RayShapeType type;
        float thickness;
        double area;
    } cases[] = {
        {eRayTaper, 0.375f, h * R},
        {eRayBidirectionalTaper, 0.375f, 2 * h * R},
        {eRayLine, 0.375f, 2 * h * R},
        {eRayRoundedLine, 0.375f, (R - 2 * h) * 2 * h + kPi * h * h},
        {eRayCrossedLine, 0.375f, h * R}, // two triangles of base R meeting in the middle
        {eRayWedge, 0.5f, 0.5 * 0.5 * R * R},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.type));
        const CFixedPathBuilder b = Ray(c.type, Px(20.25, 20.5), 0.3f, c.thickness, R, 0, 0);
        EXPECT_NEAR(c.area, FilledArea(b, 48, 48), 0.6);
    }
}
