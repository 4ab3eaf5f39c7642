/*
 * Checks a sweep light's geometry, falloff tables, light levels and rendered pixels against
 * hand-worked values on a 40 x 30 frame. Apart from the gel mode lookup, each test takes a Frame
 * for the bitmaps and host, edits a Band of settings, and has Make turn the two into a SweepProbe.
 * Settings have to be edited before Make, since the tests read the light's derived fields straight
 * after construction. From there a test reads those fields, runs one row through Levels, or calls
 * Render and compares dst with src. Expected levels are fractions of kLevel, so the same cases
 * serve both channel depths.
 */
#include "render/lighting/SweepLight.h"

#include "PixelGrids.h"
#include "RealChoosers.h"
#include "TestHost.h"
#include "image/PixWorld.h"
#include "render/chooser/PixelChooser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace zkt;

namespace {

#if ZKT_IS_16BIT
constexpr UInt32 kLevel = 0x8000; // full light
#else
// Both values of kLevel divide by 4, so the quarter steps expected below are exact: 192, 128 and
// 64 here.
constexpr UInt32 kLevel = 256;
#endif
using CV = EngineChannel;

// The using declarations make inherited members public, so a test can read the fixed-point fields
// directly. Names ending in 248 hold pixels times 256.
class SweepProbe : public SweepLight {
public:
    using SweepLight::fCore;
    using SweepLight::fCore248;
    using SweepLight::fFadeCount;
    using SweepLight::fFadeRadius;
    using SweepLight::fFalloffTable;
    using SweepLight::fHasFade;
    using SweepLight::fZone248;
    using SweepLight::SweepLight;
};

constexpr SInt32 kW = 40, kH = 30;

// Defaults shared by the tests: a band centred on row 15, column 20, whose core is 8 x 0.5 = 4 px,
// leaving a 4 px falloff zone. A falloff distance of 100 means no fade behind the centre, so a
// test that wants one must lower it.
struct Band {
    LightSweepDataBlock sweep;
    LightApplyDataBlock apply;
    FilterQuality gelQuality = kFilterQualityNearest;
    std::vector<PixelChooser*> choosers;
    bool fields = false;
    Band() {
        sweep.centerRow = 15;
        sweep.centerCol = 20;
        sweep.halfWidth = 8;
        sweep.centerFraction = 0.5f;
        sweep.shape = 0.25f; // straight ramp
        sweep.falloffDistance = 100;
        apply.lightIntensity = 256;
        apply.ambient = 100;
        apply.applyMix = 256;
        apply.color = EnginePixel::White;
    }
};

// Owns the bitmaps and the host that a light is built on. Tests declare it before the light, so
// the light is destroyed first.
struct Frame {
    PixWorld src{kW, kH}, dst{kW, kH}, gel{8, 8};
    TestHost host;
    Frame() {
        // Red follows the column and green the row, so a pixel copied from the wrong place shows
        // up. The largest values are 3 x 39 = 117 and 5 x 29 = 145, which fit 8 bits and stay
        // clear of white.
        for (SInt32 y = 0; y < kH; ++y)
            for (SInt32 x = 0; x < kW; ++x)
                src.Line(y)[x] = EnginePixel(CV(kEngineChannelMax), CV(3 * x), CV(5 * y), CV(40));
        gel.Fill(EnginePixel::White);
    }
    // The caller owns the result and wraps it in a unique_ptr. An empty chooser list is passed as
    // a null pointer with a count of 0, because data() of an empty vector may or may not be null.
    // The const_cast only drops the constness that comes from taking the Band by const reference.
    SweepProbe* Make(const Band& b) {
        return new SweepProbe(&host, src, dst, b.fields, b.sweep, b.apply, gel, b.gelQuality,
                              b.choosers.empty() ? nullptr
                                                 : const_cast<PixelChooser**>(b.choosers.data()),
                              long(b.choosers.size()), nullptr);
    }
};

// Returns one row of light levels. The buffer starts as 0xDEAD, which is above full light in both
// builds, so a pixel that MakeLightValues never wrote can't pass for a real level.
std::vector<UInt32> Levels(SweepProbe& light, SInt32 line) {
    std::vector<UInt32> v(kW, 0xDEAD);
    light.MakeLightValues(line, v.data(), nullptr);
    return v;
}

TEST(SweepLight, CoreKeepsAFalloffZoneOfTwoPixels) {
    const struct {
        // The core is half width times fraction, held to at most half width - 2 and at least 0.
        // Thus 10 x 0.9 = 9 is cut to 8, 1.5 - 2 is raised to 0, and 20 x 0.5 = 10 stays because
        // it is under 18.
        float halfWidth, fraction, core;
    } cases[] = {{10, 0.9f, 8}, {1.5f, 0.5f, 0}, {20, 0.5f, 10}, {8, 1.0f, 6}};
    for (const auto& c : cases) {
        Frame f;
        Band b;
        b.sweep.halfWidth = c.halfWidth;
        b.sweep.centerFraction = c.fraction;
        std::unique_ptr<SweepProbe> light(f.Make(b));
        EXPECT_FLOAT_EQ(c.core, light->fCore) << c.halfWidth << " " << c.fraction;
        EXPECT_EQ(SInt32(c.core * 256), light->fCore248);
        EXPECT_EQ(SInt32(c.halfWidth * 256) - SInt32(c.core * 256), light->fZone248);
    }
}

// Recomputes each row's lit span in double precision and compares it with LineLit, LineLeft and
// LineRight. The band is widened by one pixel on both sides, so half width 3 at direction 0 lights
// rows 11 to 19.
TEST(SweepLight, LitSpansFollowTheBand) {
    struct Case {
        float direction, halfWidth;
        bool fields;
        RenderQuality quality;
    } cases[] = {{0, 3, false, 2},  {0, 3, false, 1},   {0, 3, true, 2},  {90, 3, false, 2},
                 {45, 2, false, 2}, {-30, 5, false, 1}, {0, 0, false, 2}, {120, 0, false, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.direction);
        SCOPED_TRACE(c.quality);
        SCOPED_TRACE(c.fields);
        Frame f;
        f.host.fQuality = c.quality;
        f.host.fFieldRendering = c.fields;
        Band b;
        b.sweep.direction = c.direction;
        b.sweep.halfWidth = c.halfWidth;
        b.fields = c.fields;
        std::unique_ptr<SweepProbe> light(f.Make(b));
        // At quality 1 the centre moves half a pixel up and left: row 15 becomes 14.5, and half
        // width 3 then lights rows 11 to 18.
        const double shift = c.quality == 2 ? 0 : 0.5;
        const double cr = (c.fields ? 30.0 : 15.0) - shift, cc = 20.0 - shift;
        // The light keeps its sine and cosine as floats.
        const float a = c.direction * float(3.14159265358979323846 / 180);
        const double s = std::sin(a), co = std::cos(a);
        const int step = c.fields ? 2 : 1;
        for (SInt32 line = 0; line < kH; ++line) {
            const double y = line * step;
            bool lit = false;
            // An unlit line reports -1 for both ends. A zero half width keeps these values on
            // every line, as the extra pixel of reach is not applied to it.
            SInt32 left = -1, right = -1;
            // A band parallel to the rows lights a line over its full width or not at all. It
            // needs its own branch because the other one divides by the sine.
            if (c.halfWidth > 0 && std::fabs(s) <= 0.0001) {
                lit = std::fabs(y - cr) <= c.halfWidth + 1;
                if (lit)
                    left = 0, right = kW;
            } else if (c.halfWidth > 0) {
                const double xc = (y - cr) * co / s + cc;
                const double reach = (c.halfWidth + 1) / std::fabs(s);
                const SInt32 l = SInt32(std::max(xc - reach, 0.0));
                const SInt32 r = SInt32(std::min(xc + reach, double(kW)));
                // Each end is clamped on one side only, so a span wholly outside the frame still
                // shows as l >= kW or r < 0. Truncation goes toward zero, so a right end of -0.5
                // becomes 0 and counts as lit.
                lit = l < kW && r >= 0;
                if (lit)
                    left = l, right = r;
            }
            ASSERT_EQ(lit, light->LineLit(line)) << line;
            EXPECT_EQ(left, light->LineLeft(line)) << line;
            EXPECT_EQ(right, light->LineRight(line)) << line;
        }
    }
}

TEST(SweepLight, LevelsAcrossAVerticalBand) {
    // Direction 90: a band around column 20, core 4 px, zone 4 px, a straight
    // ramp: the level falls by a quarter per pixel of the zone.
    Frame f;
    Band b;
    b.sweep.direction = 90;
    std::unique_ptr<SweepProbe> light(f.Make(b));
    // The span is 20 - 9 to 20 + 9, the half width of 8 plus one pixel. The right end is
    // exclusive: column 28 is written as 0, column 29 keeps its filler.
    EXPECT_EQ(11, light->LineLeft(3));
    EXPECT_EQ(29, light->LineRight(3));
    const std::vector<UInt32> v = Levels(*light, 3);
    const struct {
        SInt32 x;
        UInt32 level;
    } want[] = {{20, kLevel},     {16, kLevel},     {24, kLevel}, {25, kLevel * 3 / 4},
                {26, kLevel / 2}, {27, kLevel / 4}, {28, 0},      {13, kLevel / 4},
                {12, 0}};
    for (const auto& w : want)
        EXPECT_EQ(w.level, v[size_t(w.x)]) << w.x;
    EXPECT_EQ(0xDEADu, v[10]) << "left of the span untouched";
    EXPECT_EQ(0xDEADu, v[29]);
}

TEST(SweepLight, ShapedFalloffCurves) {
    Frame f;
    const struct {
        float shape, at;
        SInt32 want;
    } cases[] = {
        {0.25f, 0.5f, 32768},                   // straight ramp
        {0.25f, 1.0f, 65536},  {1.0f, 0.5f, 8}, // 0.5^13 x 65536 + 0.5
        {0.0f, 0.5f, 35981},                    // the spline through the standard knot 140/255
        {0.125f, 0.5f, 34374},                  // half spline, half ramp
        {0.0f, 0.0f, 0},
    };
    for (const auto& c : cases) {
        Band b;
        b.sweep.shape = c.shape;
        std::unique_ptr<SweepProbe> light(f.Make(b));
        EXPECT_EQ(c.want, light->LightSweepFalloff(c.at)) << c.shape << " " << c.at;
        // The table has 1024 steps over 0 to 1, so 0.5 is entry 512. Entry 1025 repeats entry
        // 1024, so interpolating from the last step towards its neighbour stays at the end value.
        EXPECT_EQ(c.want, light->fFalloffTable[SInt32(c.at * 1024)]);
        EXPECT_EQ(light->fFalloffTable[1024], light->fFalloffTable[1025]);
    }
    Band b;
    std::unique_ptr<SweepProbe> light(f.Make(b));
    // The spline doesn't depend on the shape setting: this band asks for the straight ramp and
    // still gets the knot value.
    EXPECT_EQ(35981, light->SplineFalloff(0.5f));
}

// Half width 40 gives a 20 px core that covers all 30 rows, so any drop in level comes from the
// fade alone. With a 288/256 px fade, column 19 is one pixel behind the centre and keeps 32/288 of
// full light: 28 of 256, or 3640 of 0x8000.
TEST(SweepLight, FadeBehindTheCentrePoint) {
    // Direction 0: a horizontal band over the whole frame; behind the
    // centre point is to its left.
    struct Case {
        float distance, centerCol;
        bool fade;
        SInt32 radius;
        long count;
        UInt32 at19, at18;
    } cases[] = {
        // One pixel: column 19 sits on the fade's end.
        {0, 20, true, 256, 3, 0, 0},
        // B = 1 + 40/640 x 2 = 1.125: a fade of 288/256 px.
        {1, 20, true, 288, 3, ZKT_IS_16BIT ? 3640u : 28u, 0},
        {100, 20, false, 0, 0, kLevel, kLevel},
        // The whole frame in front of the centre point.
        {0, -5, false, 256, 0, kLevel, kLevel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        Frame f;
        Band b;
        b.sweep.direction = 0;
        b.sweep.halfWidth = 40;
        b.sweep.centerCol = c.centerCol;
        b.sweep.falloffDistance = c.distance;
        std::unique_ptr<SweepProbe> light(f.Make(b));
        EXPECT_EQ(c.fade, light->fHasFade);
        // Radius and count describe the fade, so they are compared only in rows that have one.
        if (c.fade) {
            EXPECT_EQ(c.radius, light->fFadeRadius);
            EXPECT_EQ(c.count, light->fFadeCount);
        }
        const std::vector<UInt32> v = Levels(*light, 15);
        EXPECT_EQ(kLevel, v[20]);
        EXPECT_EQ(kLevel, v[39]);
        EXPECT_EQ(c.at19, v[19]);
        EXPECT_EQ(c.at18, v[18]);
        EXPECT_EQ(c.fade ? 0u : kLevel, v[0]);
    }
}

// A centre point far to the right puts the whole frame behind it: the
// distance from the frame's corners saturates instead of wrapping round to
// "in front".
TEST(SweepLight, FadeWithTheCentreFarAway) {
    Frame f;
    Band b;
    b.sweep.direction = 0;
    b.sweep.halfWidth = 40;
    // In 1/256 px this is 2.56e11, far beyond 32 bits. The fade must come out exactly as for a
    // centre inside the frame: radius 288, count 3.
    b.sweep.centerCol = 1.0e9f;
    b.sweep.falloffDistance = 1;
    std::unique_ptr<SweepProbe> light(f.Make(b));
    EXPECT_TRUE(light->fHasFade);
    EXPECT_EQ(288, light->fFadeRadius);
    EXPECT_EQ(3, light->fFadeCount);
}

TEST(SweepLight, LumaGelShapesTheCrossSection) {
    // A uniform half-grey gel halves the light everywhere on the band.
    Frame f;
    const CV half = CV(ZKT_IS_16BIT ? 0x4000 : 128);
    f.gel.Fill(EnginePixel(CV(kEngineChannelMax), half, half, half));
    Band b;
    b.sweep.direction = 90;
    b.apply.gelMode = kLightGelLumaGel;
    std::unique_ptr<SweepProbe> light(f.Make(b));
    const std::vector<UInt32> v = Levels(*light, 3);
    EXPECT_EQ(kLevel / 2, v[20]);
    // Column 26 is halfway down the ramp, so the gel's half multiplies another half and leaves a
    // quarter.
    EXPECT_EQ(kLevel / 4, v[26]);
    EXPECT_EQ(0u, v[28]);
}

TEST(SweepLight, LumaGelFadeFollowsTheCurveNotTheTable) {
    // Half a pixel behind the centre, a 288/256 px fade of the 13th power:
    // the table interpolates halfway between its first two entries, the
    // curve itself is almost dark there.
    for (LightGelMode mode : {kLightGelNone, kLightGelLumaGel}) {
        Frame f;
        Band b;
        b.sweep.direction = 0;
        b.sweep.halfWidth = 40;
        b.sweep.centerCol = 20.5f;
        b.sweep.falloffDistance = 1;
        b.sweep.shape = 1;
        b.apply.gelMode = mode;
        std::unique_ptr<SweepProbe> light(f.Make(b));
        // Column 20 is 128/256 px behind the centre, which leaves 160/288 = 0.556 of the fade. To
        // the 13th power that is about 0.0005, under the 1% limit, while the table path gives
        // about half.
        const UInt32 level = Levels(*light, 15)[20];
        if (mode == kLightGelNone)
            EXPECT_NEAR(double(kLevel) / 2, level, kLevel / 100.0);
        else
            EXPECT_LT(level, kLevel / 100);
    }
}

TEST(SweepLight, PixelChoosersScaleTheLevels) {
    Frame f;
    constexpr SInt32 last = 10;
    PixelChooser region(0, choosertest::FirstColumns(last, kH), f.src, nullptr, 100.0f, nullptr);
    Band b;
    b.sweep.direction = 0;
    b.sweep.halfWidth = 40;
    b.choosers = {&region};
    std::unique_ptr<SweepProbe> light(f.Make(b));
    const std::vector<UInt32> v = Levels(*light, 15);
    // Columns outside the region must be written as 0 rather than left at the filler, because they
    // still lie in the band's span.
    for (SInt32 x = 0; x < kW; ++x)
        EXPECT_EQ(x < last ? kLevel : 0u, v[size_t(x)]) << x;
}

TEST(SweepLight, RendersTheBandAndLeavesTheRestAsTheSource) {
    Frame f;
    Band b;
    b.sweep.direction = 0;
    b.sweep.halfWidth = 4;
    // The core is cut to 4 - 2 = 2 px, so row 17 is the last fully lit one. Row 25 is 10 px from
    // the centre, well outside the band.
    b.sweep.centerFraction = 1;
    std::unique_ptr<SweepProbe> light(f.Make(b));
    EXPECT_FALSE(light->Render());
    const pixtest::Argb white = pixtest::Channels(EnginePixel::White);
    for (SInt32 x = 0; x < kW; x += 7) {
        EXPECT_EQ(white, pixtest::At(f.dst, 15, x)) << x; // core
        EXPECT_EQ(white, pixtest::At(f.dst, 17, x)) << x; // core is 2 px
        EXPECT_EQ(pixtest::At(f.src, 25, x), pixtest::At(f.dst, 25, x)) << x;
        EXPECT_EQ(pixtest::At(f.src, 0, x), pixtest::At(f.dst, 0, x)) << x;
    }
}

TEST(SweepLight, ZeroHalfWidthLightsNothingAndAbortStops) {
    {
        Frame f;
        Band b;
        b.sweep.halfWidth = 0;
        std::unique_ptr<SweepProbe> light(f.Make(b));
        EXPECT_FALSE(light->Render());
        for (SInt32 y = 0; y < kH; y += 5)
            EXPECT_EQ(pixtest::At(f.src, y, 3), pixtest::At(f.dst, y, 3)) << y;
    }
    {
        Frame f;
        // The host answers the first progress call with true, which asks for a stop. Render must
        // then return true and leave even the centre row of dst as it was.
        f.host.fProgressAnswers = {true};
        const pixtest::Argb before = pixtest::At(f.dst, 15, 5);
        Band b;
        std::unique_ptr<SweepProbe> light(f.Make(b));
        EXPECT_TRUE(light->Render());
        EXPECT_EQ(before, pixtest::At(f.dst, 15, 5));
    }
}

TEST(SweepLight, GelModeChoice) {
    // Choice 7 lies past the listed ones and must map to the same mode as 3.
    const struct {
        int choice;
        LightGelMode mode;
    } cases[] = {{0, kLightGelNone},
                 {1, kLightGelGel},
                 {2, kLightGelMatte},
                 {3, kLightGelLumaMatte},
                 {7, kLightGelLumaMatte}};
    for (const auto& c : cases)
        EXPECT_EQ(c.mode, ConvertSweepLightGelMode(c.choice)) << c.choice;
}

} // namespace
