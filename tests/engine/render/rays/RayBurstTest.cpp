// The ray burst: what it reads from the keyframe, the layout of its rays
// and splits as the focus map records them, the order of its variance
// draws, and what it draws.
#include "render/rays/RayBurst.h"

#include "RaysKeys.h"
#include "TestHost.h"
#include "foundation/LException.h"
#include "image/PixWorld.h"
#include "render/rays/RayBurstRenderer.h"
#include "render/rays/RaysParams.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>

using namespace zkt;
using namespace zkt::rays;

namespace {

constexpr double kPi = 3.14159265358979323846;

// The harness behind each test: keys are set first, Make or Matte builds a renderer from them,
// Render draws into destination, and Fixed, Alpha and Drawn read the result. The renderer is given
// the host, the keys and both worlds, so it is declared last and is therefore destroyed before
// them.
struct Burst {
    TestHost host;
    RaysKeys keys;
    PixWorld source, destination;
    std::unique_ptr<RayBurstRenderer> renderer;

    // The odd default size gives a true middle pixel: 101 / 2 = 50.5, inside pixel (50, 50), which
    // the pixel tests measure from.
    explicit Burst(SInt32 width = 101, SInt32 height = 101)
        : source(width, height), destination(width, height) {
        source.Fill(EnginePixel::Black);
        destination.Fill(EnginePixel::Transparent);
    }
    // Each call replaces the renderer. Change keys before calling, and call again after a change;
    // do not use a reference from an earlier call once a new one is made.
    RayBurst& Make() {
        renderer = std::make_unique<RayBurstRenderer>(&host, &keys, source, destination);
        return *renderer->GetBurst(0);
    }
    // Matte only, every ray drawn as its focus bump.
    RayBurst& Matte() {
        // Both options are needed, because matte-only has no effect while the focus matte is off.
        keys.Option(kFocusMatteOnID, 1);
        keys.Option(kRenderMatteOnlyID, 1);
        return Make();
    }
    // The position is a quarter-degree entry, so 90 degrees is 360, and a value of 0x10000 stands
    // for 1.0.
    SInt32 Fixed(long position) const {
        return renderer->GetBurst(0)->GetRayFocusMap().FixedValue(position);
    }
    int Alpha(SInt32 x, SInt32 y) const { return destination.Line(y)[x].alpha; }
    // Tests colour as well as alpha, so a pixel that gained colour but no alpha still counts as
    // drawn.
    bool Drawn(SInt32 x, SInt32 y) const {
        const EnginePixel p = destination.Line(y)[x];
        return p.alpha != 0 || p.red != 0 || p.green != 0 || p.blue != 0;
    }
};

std::array<int, 4> Channels(const EnginePixel& p) {
    return {p.alpha, p.red, p.green, p.blue};
}

// The quarter-degree entry of an angle in degrees.
long Position(double degrees) {
    // Adding 360 before fmod keeps angles down to -360 from giving a negative entry: -45 becomes
    // 315 and then entry 1260.
    return std::lround(std::fmod(degrees + 360.0, 360.0) * 4);
}

} // namespace

TEST(RayBurst, CountRoundsHalfAwayAndHoldsItsRange) {
    // The .5 cases separate this rounding from round-half-to-even, which would give 4 for 4.5 and
    // 2 for 2.5. Negative counts stop at 0 and huge ones at 4000.
    const struct {
        float count, want;
    } cases[] = {{4.5f, 5}, {4.4f, 4}, {2.5f, 3}, {0, 0}, {-3, 0}, {1.0e9f, 4000}};
    for (const auto& c : cases) {
        Burst b;
        b.keys.Set(kCountID, c.count);
        EXPECT_EQ(c.want, b.Make().GetCount()) << c.count;
    }
}

TEST(RayBurst, SwitchesDependOnEachOther) {
    {
        Burst b;
        b.keys.Option(kSplitGradientID, 3);
        b.keys.Set(kSplitsID, 5);
        // Splits and gradient are both set, yet with the switch off they read as 0 and eSplitLoop.
        // The values of off are checked before the next Make replaces the renderer.
        const RayBurst& off = b.Make();
        EXPECT_EQ(0, off.GetSplits());
        EXPECT_EQ(eSplitLoop, off.GetSplitGradient());
        b.keys.Option(kRaySplitsOnID, 1);
        const RayBurst& on = b.Make();
        EXPECT_EQ(5, on.GetSplits());
        EXPECT_EQ(eSplitLoopBFOpaque, on.GetSplitGradient());
    }
    {
        Burst b;
        b.keys.Option(kRenderMatteOnlyID, 1);
        EXPECT_FALSE(b.Make().GetRenderMatteOnly());
        b.keys.Option(kFocusMatteOnID, 1);
        EXPECT_TRUE(b.Make().GetRenderMatteOnly());
        EXPECT_TRUE(b.renderer->GetRenderMatteOnly());
    }
    // Glow needs its switch, a non-zero intensity and a non-zero radius, and gives way to
    // matte-only. The focus matte is on in every row so that the last one really takes effect; the
    // first row shows that the focus matte alone leaves the glow on.
    const struct {
        const char* what;
        UInt32 id;
        float value;
        bool glow;
    } glow[] = {{"on", kGlowIntensityID, 100, true},
                {"intensity 0", kGlowIntensityID, 0, false},
                {"radius 0", kGlowRadiusID, 0, false},
                {"matte only", kRenderMatteOnlyID, 1, false}};
    for (const auto& c : glow) {
        Burst b;
        b.keys.Option(kGlowOnID, 1);
        b.keys.Option(kFocusMatteOnID, 1);
        // Matte-only is an option, so it is stored with Option, while intensity and radius are
        // stored as floats with Set.
        if (c.id == kRenderMatteOnlyID)
            b.keys.Option(c.id, 1);
        else
            b.keys.Set(c.id, c.value);
        EXPECT_EQ(c.glow, b.Make().GetGlowOn()) << c.what;
    }
    Burst fill;
    fill.keys.Option(kShapeID, 7);
    EXPECT_TRUE(fill.Make().GetSinglePath());
    // The temporary Burst lives to the end of the full expression, so the reference from Make is
    // still valid when GetSinglePath is called.
    EXPECT_FALSE(Burst().Make().GetSinglePath());
}

TEST(RayBurst, UnitsAndColours) {
    Burst b(720, 10);
    // A ray length of 1 pixel: "Length" 1 / 7.2 at 720 pixels.
    b.keys.Set(kLengthID, float(1.0 / 7.2));
    b.keys.Set(kThicknessID, 100);
    b.keys.Option(kScaleToRayLengthID, 1);
    const Pix32 inside(255, 10, 200, 30);
    b.keys.fValues[kInsideColorID] = ParameterValue(inside);
    const RayBurst& r = b.Make();
    EXPECT_NEAR(1.0, r.GetLength(), 1e-5);
    // 100 percent thickness scaled to the ray length: 720 x 0.11 = 79.2, and 79.2 / 1.1 = 72
    // pixels.
    EXPECT_NEAR(720 * 0.11 / 1.1, r.GetThickness(), 1e-3); // 72
    EXPECT_NEAR(kPi / 2, r.GetRotation(), 1e-6);
    EXPECT_NEAR(2 * kPi, r.GetAngularWidth(), 1e-5);
#if ZKT_IS_16BIT
    // Full alpha is written as 0x8000 because the shift formula would give 255 x 257 >> 1 =
    // 0x7FFF. The other channels follow the formula, for example 200 to 25700.
    const EnginePixel want(0x8000, (10 * 257) >> 1, (200 * 257) >> 1, (30 * 257) >> 1);
#else
    const EnginePixel want(255, 10, 200, 30);
#endif
    EXPECT_EQ(Channels(want), Channels(r.GetGlowInsideColor()));

    // The inside colour is still 10, 200, 30, so getting 170, 0, 0 here shows that the glow has
    // stopped following the rays.
    b.keys.Option(kUseRayColorsForGlowID, 0);
    const RayBurst& own = b.Make();
    EXPECT_EQ(Channels(EnginePixel(Pix32(255, 170, 0, 0))), Channels(own.GetGlowInsideColor()));
    EXPECT_EQ(Channels(EnginePixel(Pix32(255, 85, 0, 85))), Channels(own.GetGlowOutsideColor()));
}

TEST(RayBurst, FourRaysSpreadEvenlyOrBunched) {
    // 360 degrees about rotation 90: offsets -135, -45, 45, 135.
    const struct {
        float bunching;
        double angles[4];
        double empty;
    } cases[] = {{0, {-45, 45, 135, 225}, 90},
                 // a |a| / W: -50.625, -5.625, 5.625, 50.625 about 90.
                 {100, {39.375, 84.375, 95.625, 140.625}, 45}};
    for (const auto& c : cases) {
        Burst b;
        b.keys.Set(kCountID, 4);
        b.keys.Set(kBunchingID, c.bunching);
        b.Matte().Render(b.destination, 1.0f, 0);
        for (double a : c.angles) {
            // A bump on a whole entry peaks at 1; on a half entry both
            // neighbours are equal.
            const long p = long(std::floor(std::fmod(a + 360.0, 360.0) * 4));
            // 39.375 degrees is entry 157.5, so the peak falls between entries 157 and 158, which
            // must be nearly equal. 45 degrees is entry 180 exactly and must reach 1.
            const bool half = std::fmod(a * 4, 1.0) != 0;
            if (half)
                EXPECT_NEAR(b.Fixed(p), b.Fixed(p + 1), 2) << a;
            else
                EXPECT_NEAR(0x10000, b.Fixed(p), 16) << a;
            EXPECT_GT(b.Fixed(p), 0x9000) << a;
        }
        // 90 degrees lies midway between two even rays. In the bunched case 45 degrees is only
        // 5.625 degrees from the ray at 39.375, so the bump must end within 22.5 entries.
        EXPECT_EQ(0, b.Fixed(Position(c.empty))) << c.bunching;
    }
}

TEST(RayBurst, MatteOnlyIsWhiteScaledByTheFocusMap) {
    Burst b;
    b.keys.Set(kCountID, 4);
    b.keys.Option(kShapeID, 2); // bidirectional: still one bump a ray
    b.keys.Set(kRotationID, 45);
    b.keys.Set(kAngularWidthID, 90); // rays at 11.25, 33.75, 56.25, 78.75
    b.Matte().Render(b.destination, 1.0f, 0);
    // A two-way ray would also mark the opposite direction; entries 765 and 945 must stay empty.
    EXPECT_EQ(0, b.Fixed(Position(11.25 + 180)));
    EXPECT_EQ(0, b.Fixed(Position(56.25 + 180)));
    // 33.75 degrees below the right-hand axis, 30 pixels out.
    const double a = 33.75 * kPi / 180;
    // This gives pixel (75, 67). Rows grow downwards, so a positive sine lies below the centre.
    const SInt32 x = SInt32(std::lround(50 + 30 * std::cos(a)));
    const SInt32 y = SInt32(std::lround(50 + 30 * std::sin(a)));
    EXPECT_GT(b.Alpha(x, y), kEngineChannelMax / 2);
    const EnginePixel p = b.destination.Line(y)[x];
    // Red and blue stay at full white where the map is below its peak; only alpha carries the
    // falloff.
    EXPECT_EQ(kEngineChannelMax, p.red);
    EXPECT_EQ(kEngineChannelMax, p.blue);
    EXPECT_EQ(0, b.Alpha(50, 80)); // straight below, 90 degrees
    EXPECT_EQ(0, b.Alpha(20, 50)); // straight left
    EXPECT_FALSE(b.renderer->GetBurst(0)->GetGlowOn());
}

namespace {

// One ray at 90 degrees with angular splits 1.5, fade time 0.2 and a
// constant split sequence of 0.5, so that both splits lie 100 entries on.
Burst& SplitScene(Burst& b, UInt32 narrowing) {
    // A single ray has no offset from the rotation, so it sits at 90 degrees, entry 360.
    b.keys.Set(kCountID, 1);
    b.keys.Option(kAngularSplitsOnID, 1);
    b.keys.Set(kAngularSplitsID, 1.5f);
    b.keys.Set(kSplitFadeTimeID, 20);
    b.keys.Option(kSplitVarianceTypeID, 2);
    b.keys.Set(kSplitVarianceSeedID, 50);
    // offset 5 x 0.5 x width = 100 quarter degrees.
    b.keys.Set(kAngularSplitWidthID, float(100 * 100 * 2 * kPi / 1440 / 2.5));
    // 0 is High, 1 is Low and 2 leaves the copies at full width.
    b.keys.Option(kSplitNarrowsRaysID, narrowing);
    b.Matte().Render(b.destination, 1.0f, 0);
    return b;
}

} // namespace

TEST(RayBurst, AngularSplitsFadeInAndShareTheIntensity) {
    Burst off;
    SplitScene(off, 2);
    // The ray: 0.75 + 0.25 cos(0.15); splits 1.5 / 7 and 0.5 / 7; then
    // normalised to 0.9753, 0.2096 and 0.0699.
    const double ray = 0.75 + 0.25 * std::cos(0.15), s1 = 1.5 / 7, s2 = 0.5 / 7;
    // Dividing by the root of the summed squares makes the squares of the ray and both splits add
    // up to 1; here the root is about 1.0225.
    const double norm = std::sqrt(ray * ray + s1 * s1 + s2 * s2);
    EXPECT_NEAR(0.9753, ray / norm, 1e-4);
    EXPECT_NEAR(ray / norm * 65536, off.Fixed(360), 8);
    // Both splits land on entry 360 + 100 and their bumps add up: 0.2096 + 0.0699 is about 0.2794
    // of 65536.
    EXPECT_NEAR((s1 + s2) / norm * 65536, off.Fixed(460), 8);
    EXPECT_EQ(0, off.Fixed(410));

    // High narrows each copy by its intensity, Low by its root.
    Burst high, low;
    SplitScene(high, 0);
    SplitScene(low, 1);
    // Narrowing leaves the peak alone and shows only beside it, so entry 461 is what tells the
    // modes apart. Intensities here are below 1, where the root is larger (0.21 against 0.46), so
    // Low narrows less than High.
    EXPECT_NEAR(off.Fixed(460), high.Fixed(460), 8);
    EXPECT_LT(high.Fixed(461), off.Fixed(461) / 4);
    EXPECT_LT(high.Fixed(461), low.Fixed(461));
    EXPECT_LT(low.Fixed(461), off.Fixed(461));
}

// Draws are counted indirectly: after rendering, the slot's next value must equal that of a fresh
// sequence skipped by the expected number. With 3 rays that is 9, 6 or 3 draws; one draw more or
// less puts the two out of step.
TEST(RayBurst, VariancesAdvanceInTheirOrder) {
    // Colors HLS draws three times a laid-out ray, Focus twice an added ray.
    const struct {
        UInt32 destination;
        bool matte;
        int draws;
    } cases[] = {{kVaryColorsHLS, false, 9},
                 {kVaryFocus, false, 6},
                 {kVaryFocus, true, 6},
                 {kVaryLength, false, 3},
                 {kVaryOff, false, 0}};
    for (const auto& c : cases) {
        Burst b;
        b.keys.Set(kCountID, 3);
        b.keys.Option(kVarianceOnID, 1);
        b.keys.Option(kVarianceDestinationID, c.destination);
        b.keys.Set(kVarianceAmountID, 10);
        if (c.matte)
            b.Matte();
        else
            b.Make();
        b.renderer->GetBurst(0)->Render(b.destination, 1.0f, 0);
        Variance drawn = b.renderer->GetVariance(0, 0);
        Variance want;
        // These start values must match the slot's own setup, or the sequences would differ
        // whatever the count.
        want.Initialize(0, 50, 60, 0);
        want.Skip(c.draws);
        EXPECT_EQ(want.Next(false), drawn.Next(false)) << c.destination << " " << c.matte;
    }
}

TEST(RayBurst, VarianceSlotsAreSetUpOnlyWhenOn) {
    const struct {
        UInt32 on;
        float amount;
        bool active;
    } cases[] = {{1, 25, true}, {0, 25, false}, {1, 0, false}};
    for (const auto& c : cases) {
        Burst b;
        b.keys.Option(kVarianceOnID + kSubIndexStep, c.on);
        b.keys.Set(0x5D4024, c.amount);
        b.Make();
        const RayVariance& v = b.renderer->GetVariance(1, 1);
        EXPECT_EQ(c.active, v.IsOn()) << c.on << " " << c.amount;
        // An active slot holds the percentage as a fraction, 25 as 0.25; a slot that is switched
        // off holds 0 even when the key says 25.
        EXPECT_FLOAT_EQ(c.active ? c.amount / 100 : 0, v.fAmount);
        // The enabled flag is set in all three cases, so it does not tell whether the slot is
        // active; IsOn does.
        EXPECT_EQ(1, v.fEnabled[0]);
        EXPECT_FALSE(b.renderer->GetVariance(0, 0).IsOn());
    }
}

TEST(RayBurst, FillShapeDrawsOneDisc) {
    Burst b;
    b.keys.Option(kShapeID, 7);
    b.Make().Render(b.destination, 1.0f, 0);
    // Radius 18 x 1.01 x 1.02 = 18.5 pixels about (50.5, 50.5).
    EXPECT_TRUE(b.Drawn(50, 50));
    // 10 pixels below the centre is inside the radius of 18.5; row 75, about 25 below, is outside.
    EXPECT_TRUE(b.Drawn(50, 60));
    EXPECT_FALSE(b.Drawn(50, 75));
    EXPECT_FALSE(b.Drawn(0, 0));
}

TEST(RayBurst, CountZeroStillDrawsTheGlow) {
    for (const bool glow : {true, false}) {
        Burst b;
        b.keys.Set(kCountID, 0);
        b.keys.Option(kGlowOnID, glow ? 1 : 0);
        // False means that the user did not abort, not that nothing was drawn.
        EXPECT_FALSE(b.Make().Render(b.destination, 1.0f, 0));
        EXPECT_EQ(glow, b.Drawn(50, 50));
        EXPECT_EQ(glow, b.Drawn(50, 58));
        EXPECT_FALSE(b.Drawn(0, 0));
        // Progress is reported once even without rays, with or without the glow.
        EXPECT_EQ(1u, b.host.fProgressCalls.size());
    }
}

TEST(RayBurst, RaysAreDrawnAlongTheirAngles) {
    Burst b;
    b.keys.Set(kCountID, 4);
    b.keys.Set(kRotationID, 0); // 0 is right of the centre; rays at 45, 135, 225, 315
    b.keys.Set(kLengthID, 40);
    b.Make().Render(b.destination, 1.0f, 0);
    // 20 pixels out along a diagonal, about half of a ray 40 percent of 101 pixels long. The
    // points truncate to (64, 64) and (35, 64).
    const double d = 20 / std::sqrt(2.0);
    EXPECT_TRUE(b.Drawn(SInt32(50 + d), SInt32(50 + d)));
    EXPECT_TRUE(b.Drawn(SInt32(50 - d), SInt32(50 + d)));
    // Straight right and straight down fall midway between two rays.
    EXPECT_FALSE(b.Drawn(80, 50));
    EXPECT_FALSE(b.Drawn(50, 80));
}

TEST(RayBurst, UserAbortIsReported) {
    Burst b;
    // The host answers the first progress call with true, which Render must pass back.
    b.host.fProgressAnswers = {true};
    EXPECT_TRUE(b.Make().Render(b.destination, 1.0f, 0));
}
