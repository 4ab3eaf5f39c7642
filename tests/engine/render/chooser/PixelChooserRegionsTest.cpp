#include "image/PixWorld.h"
#include "render/chooser/PixelChooser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace zkt;

namespace {

using Blends = std::vector<std::vector<SInt32>>;

Blends Wipe(SInt32 width, SInt32 height, float centerV, float centerH, float start, float end,
            float softness, bool invert = false) {
    PcParms p;
    p.mode = 14;
    p.center.y = centerV;
    p.center.x = centerH;
    p.low = start;
    p.high = end;
    p.softness = softness;
    p.invert = invert;
    PixWorld source(width, height);
    PixelChooser chooser(0, p, source, nullptr, 100.0f, nullptr);
    EXPECT_TRUE(chooser.IsValid());
    EXPECT_EQ(14, chooser.GetMode());
    Blends out;
    for (SInt32 y = 0; y < height; ++y) {
        std::vector<SInt32> line(static_cast<size_t>(width));
        chooser.MakeLineBlends(y, line.data(), false);
        out.push_back(line);
    }
    return out;
}

// The direction of a pixel's centre from the wipe's centre, degrees.
double Degrees(SInt32 y, SInt32 x, double cv, double ch) {
    return std::atan2(y + 0.5 - cv, x + 0.5 - ch) * 180 / 3.14159265358979323846;
}

// The wedge from 0 to 90 degrees around a pixel corner is the lower-right
// quadrant; inverted, the other three.
TEST(PixelChooserRegions, QuarterWedges) {
    const Blends quarter = Wipe(20, 16, 8, 10, 0, 90, 0);
    const Blends others = Wipe(20, 16, 8, 10, 0, 90, 0, true);
    for (SInt32 y = 0; y < 16; ++y)
        for (SInt32 x = 0; x < 20; ++x) {
            const bool in = y >= 8 && x >= 10;
            EXPECT_EQ(in ? 1024 : 0, quarter[size_t(y)][size_t(x)]) << y << "," << x;
            EXPECT_EQ(in ? 0 : 1024, others[size_t(y)][size_t(x)]) << y << "," << x;
        }
    // Wedges that start or end on the ray at 180 degrees.
    const Blends upperLeft = Wipe(20, 16, 8, 10, -180, -90, 0);
    const Blends lowerLeft = Wipe(20, 16, 8, 10, 90, 180, 0);
    for (SInt32 y = 0; y < 16; ++y)
        for (SInt32 x = 0; x < 20; ++x) {
            EXPECT_EQ(y < 8 && x < 10 ? 1024 : 0, upperLeft[size_t(y)][size_t(x)]) << y << "," << x;
            EXPECT_EQ(y >= 8 && x < 10 ? 1024 : 0, lowerLeft[size_t(y)][size_t(x)])
                << y << "," << x;
        }
}

// With a softness under 45 degrees the diagonal stays fully chosen; the
// ramps lie inside the wedge, s24 = softness * 256 + 1 wide.
TEST(PixelChooserRegions, SoftEdgesRampInsideTheWedge) {
    const Blends b = Wipe(40, 40, 20, 20, 0, 90, 20);
    const double s24 = 20 * 256 + 1;
    for (SInt32 y = 20; y < 40; ++y)
        for (SInt32 x = 20; x < 40; ++x) {
            const double theta = Degrees(y, x, 20, 20) * 256;
            const double a = std::min(theta, 90 * 256 - theta);
            const double expect = a >= s24 ? 1024 : a * 1024 / s24;
            EXPECT_NEAR(expect, b[size_t(y)][size_t(x)], 3) << y << "," << x;
        }
    for (SInt32 i = 20; i < 40; ++i)
        EXPECT_EQ(1024, b[size_t(i)][size_t(i)]);
    for (SInt32 y = 0; y < 20; ++y)
        for (SInt32 x = 0; x < 40; ++x)
            EXPECT_EQ(0, b[size_t(y)][size_t(x)]) << y << "," << x;
}

// A sweep of a whole turn or more has no hard edges.
TEST(PixelChooserRegions, FullTurnsChooseEverything) {
    for (const Blends& b :
         {Wipe(17, 13, 6.3f, 8.8f, 0, 360, 30), Wipe(17, 13, 2, 15, -45, 400, 80)})
        for (const auto& line : b)
            for (SInt32 v : line)
                EXPECT_EQ(1024, v);
}

// A hard edge along a row through the middle of that row covers half of
// each of its pixels on the wedge side.
TEST(PixelChooserRegions, HorizontalHardEdgesCoverHalfARow) {
    // From 90 to 180 degrees: the lower-left quadrant, the centre line in row 5.
    const Blends lowerLeft = Wipe(12, 10, 5.5f, 6, 90, 180, 0);
    // From -90 to 0: the upper-right quadrant.
    const Blends upperRight = Wipe(12, 10, 5.5f, 6, -90, 0, 0);
    for (SInt32 y = 0; y < 10; ++y)
        for (SInt32 x = 0; x < 12; ++x) {
            const SInt32 left = y < 5 ? 0 : y == 5 ? 512 : 1024;
            EXPECT_EQ(x < 6 ? left : 0, lowerLeft[size_t(y)][size_t(x)]) << y << "," << x;
            const SInt32 right = y > 5 ? 0 : y == 5 ? 512 : 1024;
            EXPECT_EQ(x >= 6 ? right : 0, upperRight[size_t(y)][size_t(x)]) << y << "," << x;
        }
}

struct WedgeCase {
    float start, end, softness;
};

// Away from the centre and the hard edges every pixel (every step-th of
// each axis) follows the soft ramps of the wedge, whatever runs its line
// was cut into.
void ExpectWedgeRamps(SInt32 width, SInt32 height, double cv, double ch, const WedgeCase& c,
                      SInt32 step) {
    const Blends b = Wipe(width, height, float(cv), float(ch), c.start, c.end, c.softness);
    const double s = c.softness + 1.0 / 256, sweep = c.end - c.start;
    for (SInt32 y = 0; y < height; y += step)
        for (SInt32 x = 0; x < width; x += step) {
            const double dy = y + 0.5 - cv, dx = x + 0.5 - ch;
            if (dx * dx + dy * dy < 9)
                continue;
            double a = std::fmod(Degrees(y, x, cv, ch) - c.start, 360.0);
            if (a < 0)
                a += 360;
            // Pixels the hard edges pass near are anti-aliased.
            const double r = std::sqrt(dx * dx + dy * dy);
            const double nearEdge = std::asin(std::min(1.0, 1.0 / r)) * 180 / 3.14159265;
            if (std::fabs(a) < nearEdge || std::fabs(a - sweep) < nearEdge ||
                std::fabs(a - 360) < nearEdge)
                continue;
            double expect;
            if (a > sweep)
                expect = 0;
            else
                expect = std::min(1.0, std::min(a, sweep - a) / s) * 1024;
            ASSERT_NEAR(expect, b[size_t(y)][size_t(x)], 4) << y << "," << x;
        }
}

TEST(PixelChooserRegions, AnyWedgeFollowsItsRamps) {
    const WedgeCase cases[] = {{30, 200, 15}, {-150, -30, 20}, {100, 300, 40}, {-170, 170, 10},
                               {10, 60, 30},  {90, 180, 5},    {-180, -90, 5}, {0, 180, 10},
                               {-90, 90, 3},  {170, 190, 5},   {-20, 250, 60}};
    const double centres[2][2] = {{14.3, 17.6}, {15, 20}};
    for (const auto& centre : centres)
        for (const WedgeCase& c : cases) {
            SCOPED_TRACE(c.start);
            SCOPED_TRACE(centre[0]);
            ExpectWedgeRamps(40, 30, centre[0], centre[1], c, 1);
        }
}

// The same on whole frames of 3840 x 2160 and beyond, the centre inside
// and off the frame.
TEST(PixelChooserRegions, WedgesOnLargeFrames) {
    const struct {
        SInt32 width, height;
        double cv, ch;
        WedgeCase wedge;
    } cases[] = {{3840, 2160, 1080.3, 1919.6, {30, 200, 15}},
                 {3840, 2160, -400.5, 4500.25, {100, 160, 2}},
                 {4096, 2304, 3000, -1000, {-60, 40, 3}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ch);
        ExpectWedgeRamps(c.width, c.height, c.cv, c.ch, c.wedge, 37);
    }
}

} // namespace
