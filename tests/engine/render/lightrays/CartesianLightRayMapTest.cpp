/*
 * Checks how CartesianLightRayMap turns settings into stored constants, builds a source map, and
 * carries light from point to point away from a centre. The early tests read or set the map's
 * members directly and call single steps, comparing them with the same integer arithmetic written
 * out by hand. The later ones run ComputeMap on whole frames and compare its paths: one processor
 * against four, and steps made ahead against the line-by-line test path. Settings are read when a
 * map is made, so a test sets its options first and calls Make afterwards. gLensFlareTestParms is
 * shared by all tests, and each one that changes an entry puts it back to 0.
 */
#include "render/lightrays/CartesianLightRayMap.h"

#include "ScopedProcessorCount.h"
#include "LightFrames.h"
#include "ThrowingHost.h"
#include "foundation/LException.h"
#include "image/ChannelProcessMap.h"
#include "image/PixWorld.h"
#include "image/ProcessMap.h"
#include "jobs/LensFlareTestParms.h"
#include "render/lightrays/CarriedColors.h"
#include "render/noise/NoiseProcessMap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

using namespace zkt;
using namespace zkt::lightrays;
using lightframes::Rgb;

namespace {

// Pixels number 8 x 6, but light lives on the lattice of pixel corners, 9 x 7 points. Loops over
// light therefore run to kW and kH inclusive, and loops over pixels stop one short.
constexpr SInt32 kW = 8, kH = 6;

// These tests read the light and the colour plane directly.
using Map = CartesianLightRayMap;

// A white, opaque frame with the lower influence limit taken out, so that a test sees just the
// settings it changes itself.
struct Scene : lightframes::LightFrame {
    Scene() : LightFrame(kW, kH) {
        src.Fill(Rgb(255, 255, 255, 255));
        colors.Fill(Rgb(255, 255, 255, 255));
        Set(kSecondMinInfluence, 1000); // the dictionary's default: no lower limit
    }
    // Makes a new map from the settings as they stand now. Changing a setting later does not alter
    // a map already made, which is why tests call this again after each group of changes.
    std::unique_ptr<Map> Make(bool withColors = false, const ShortRect* area = nullptr,
                              const LongPoint* offset = nullptr) {
        return MakeMap<Map>(withColors, area, offset);
    }
};

// The 16.16 persistence step of a persistence.
long Step(double a) {
    // Persistence 0 gives 65536, a full step to the source; 0.5 gives 32768; 1 gives 0, which
    // keeps the carried light. The 0.5 inside the truncation rounds to nearest for the range 0 to
    // 1.
    return long(std::trunc((1.0 - a) * 65536.0 + 0.5));
}

// Moves the carried light toward the source sample by step k. For prev 0, s 0x4000 and k 0x8000
// the result is 0x2000. Halving k first keeps the product at or below 2^30 for values up to
// 0x8000, so it fits a 32-bit long, at the price of k's lowest bit.
long NewLight(long prev, long s, long k) {
    return prev + (((s - prev) * (k >> 1)) >> 15);
}

TEST(LightRayMap, ConstructorConversions) {
    Scene s;
    auto m = s.Make();
    // Radial matte off: no windows.
    EXPECT_EQ(m->mOutsideBlend, 1.0e20f);
    // The windows compare squared distances. A limit of 1e20 outside and 0 inside means that no
    // point of a frame falls in either window.
    EXPECT_EQ(m->mOutsideRadius, 1.0e20f);
    EXPECT_EQ(m->mInsideRadius, 0.0f);
    EXPECT_EQ(m->mInsideBlend, 0.0f);
    EXPECT_EQ(m->mPersistencePower, 1u);
    EXPECT_FLOAT_EQ(m->mCenterX, 4.0f);
    // The centre is also kept in fixed point with 8 fraction bits: 4 becomes 1024.
    EXPECT_EQ(m->mCenterXFixed, 4 * 256);
    EXPECT_FLOAT_EQ(m->mDistNorm, 64.0f);

    // S = 8 / 100 = 0.08 pixel per percent.
    s.Option(kRadialMatteOn, 1);
    s.Set(kOutsideRadius, 50);  // 4
    s.Set(kOutsideBlend, 25);   // 2 beyond
    s.Set(kOffsetRadius, 10);   // 0.8 on both radii
    s.Set(kInsideRadius, 10);   // 0.8 + 0.8
    s.Set(kInsideBlend, 40);    // 1.6 - 3.2 < 0
    s.Set(kHoldoutRadius, -25); // -2
    s.Set(kLightThreshold, 10);
    s.Set(kSourceThreshold, 1);
    s.Set(kIntensity, 150);
    s.Set(kMinimumInfluence, 100);
    s.Set(kSecondMinInfluence, 500);
    s.Set(kDirectionalTuning, 50);
    s.Set(kDirectionalLimit, 150);
    s.Set(kRayLength, 30);
    s.Set(kAspect, 5);
    s.Set(kNoiseStrength, 50);
    s.Option(kSignedNoise, 1);
    s.host.fFieldRendering = true;
    // The area is 16 wide and 12 high, so it replaces the frame's width of 8 and a percent is now
    // worth 0.16 pixel. The centre is the middle of the area plus the offset: (8 + 1, 6 + 2) = (9,
    // 8).
    const ShortRect area(0, 0, 12, 16); // top, left, bottom, right
    const LongPoint offset{1, 2};
    m = s.Make(false, &area, &offset);
    const float S = 16 / 100.0f;
    EXPECT_FLOAT_EQ(m->mCenterX, 16 * 0.5f + 1);
    EXPECT_FLOAT_EQ(m->mCenterY, 12 * 0.5f + 2);
    // Radii are added up in percent before they are squared. Outside, 50 + 10 = 60 percent is 9.6
    // pixels, stored as 92.16 where the fade starts, and 85 percent is 13.6 pixels, stored as
    // 184.96 where it ends.
    EXPECT_NEAR(m->mOutsideBlend, std::pow(S * 60, 2), 1e-4);
    EXPECT_NEAR(m->mOutsideRadius, std::pow(S * 85, 2), 1e-3);
    EXPECT_NEAR(m->mInsideRadius, std::pow(S * 20, 2), 1e-4);
    // The inside blend reaches past the centre: 3.2 - 6.4 = -3.2 pixels. Squaring would lose the
    // sign, so it is put back and -10.24 is stored.
    EXPECT_NEAR(m->mInsideBlend, -std::pow(S * 20 - S * 40, 2), 1e-4);
    // The holdout radius keeps its sign here and has its square beside it, because the sign later
    // decides whether the square is subtracted or added.
    EXPECT_NEAR(m->mHoldoutRadius, -S * 25, 1e-5);
    EXPECT_NEAR(m->mHoldoutRadius2, std::pow(S * 25, 2), 1e-4);
    // 10 percent of 2048 is 204.8, rounded to 205; 1 percent of 32768 is 327.68, rounded to 328;
    // 150 percent of 256 is 384.
    EXPECT_EQ(m->mOutputThreshold, 205);
    EXPECT_EQ(m->mSourceThreshold, 328);
    EXPECT_EQ(m->mOutputGain, 384);
    EXPECT_FLOAT_EQ(m->mInfluenceMax, 0.9f);
    // Both influence settings count in thousandths. 100 leaves a maximum of 0.9, and 500 takes
    // half of that away again, so the minimum is 0.45. With 1000, the value Scene sets, the
    // minimum comes out as 0.
    EXPECT_FLOAT_EQ(m->mInfluenceMin, 1.0f - (0.1f + 0.9f * 0.5f));
    EXPECT_EQ(m->mDirectionalTuning, 128);
    // 150 percent of 65536. This limit lies outside 0 to 100 percent and turns the clamp on, as
    // -10 does further down, while 50 leaves it off.
    EXPECT_EQ(m->mDirectionalLimit, 98304);
    EXPECT_TRUE(m->mDirectionalClamp);
    // The curve scale is the square of the ray length, 30 * 30, to match distances that are
    // squared too.
    EXPECT_FLOAT_EQ(m->mCurveScale, 900.0f);
    EXPECT_FLOAT_EQ(m->mStretchX, 1.5f);
    EXPECT_FLOAT_EQ(m->mStretchY, 0.5f); // halved for fields
    EXPECT_FLOAT_EQ(m->mNoiseScale, 0.5f / 2048);
    EXPECT_FLOAT_EQ(m->mDistNorm, 256.0f);
    // Fields: row distances doubled, over a stretch halved.
    EXPECT_FLOAT_EQ(m->mRowDist[0], 2 * 8.0f);
    // The centre is 8 rows from row 0; doubled for fields that is 16, and 256 / 0.5^2 gives 1024.
    // Column 0 is 9 away and its stretch is 1.5, so 81 / 2.25 = 36.
    EXPECT_FLOAT_EQ(m->mRowDist2[0], 16.0f * 16.0f / 0.25f);
    EXPECT_FLOAT_EQ(m->mColumnDist2[0], 81.0f / 2.25f);

    s.Set(kDirectionalLimit, 50);
    EXPECT_FALSE(s.Make()->mDirectionalClamp);
    s.Set(kDirectionalLimit, -10);
    m = s.Make();
    EXPECT_EQ(m->mDirectionalLimit, -6553); // truncated toward zero
    EXPECT_TRUE(m->mDirectionalClamp);
}

TEST(LightRayMap, CurveTypesAndTableModulation) {
    struct Case {
        int attenuation, modulation, curve, mode;
        float gain;
    };
    // Curves 0 to 6 pass through unchanged and may be modulated by a table: odd modulations from 3
    // on give mode 1, even ones mode 2, and each pair doubles the gain, so that 50 percent becomes
    // 2, 4 or 8. The table curves 13 and 14 ignore the modulation and stay at mode 0.
    const Case cases[] = {{0, 3, 0, 1, 2},      {6, 4, 6, 2, 2},     {2, 5, 2, 1, 4},
                          {1, 6, 1, 2, 4},      {3, 7, 3, 1, 8},     {4, 8, 4, 2, 8},
                          {5, 2, 5, 0, 0.5f},   {7, 3, 13, 0, 0.5f}, {9, 8, 13, 0, 0.5f},
                          {10, 5, 14, 0, 0.5f}, {12, 3, 14, 0, 0.5f}};
    for (const Case& c : cases) {
        Scene s;
        s.Option(kAttenuation, c.attenuation);
        s.Option(kTableModulation, c.modulation);
        s.Set(kTableGain, 50);
        auto m = s.Make();
        EXPECT_EQ(m->mCurveType, c.curve) << c.attenuation;
        EXPECT_EQ(m->mTableMode, c.mode) << c.attenuation;
        // With mode 0 the gain takes no part in the curve checks here, so its stored value is left
        // untested.
        if (c.mode != 0) {
            EXPECT_EQ(m->mTableGain, c.gain) << c.attenuation;
        }
    }
}

TEST(LightRayMap, Switches) {
    struct Case {
        int target;
        bool output, source, persistence, inverted;
    };
    // Targets 3 and 4 both put the chooser on the persistence, 4 with its effect inverted. Targets
    // 1 and 5 leave all four switches off although a chooser is present.
    const Case targets[] = {{0, true, false, false, false}, {1, false, false, false, false},
                            {2, false, true, false, false}, {3, false, false, true, false},
                            {4, false, false, true, true},  {5, false, false, false, false}};
    for (const Case& c : targets) {
        Scene s;
        s.chooser = std::make_unique<ChannelProcessMap>(kH, kW, false, true);
        s.Option(kPixelChooserTarget, c.target);
        auto m = s.Make();
        EXPECT_EQ(m->mOutputMask != nullptr, c.output) << c.target;
        EXPECT_EQ(m->mLightSourceMask != nullptr, c.source) << c.target;
        EXPECT_EQ(m->mMaskPersistence, c.persistence) << c.target;
        EXPECT_EQ(m->mMaskInverted, c.inverted) << c.target;
    }
    for (int affects = 0; affects <= 4; ++affects) {
        Scene s;
        s.Option(kNoiseTarget, affects);
        // Each noise switch needs both the target and a noise map. Making the map before s.Noise
        // shows that target 1 alone does not turn it on.
        EXPECT_FALSE(s.Make()->mNoiseOnSource); // no noise map, no noise
        s.Noise(0);
        auto m = s.Make();
        EXPECT_EQ(m->mNoiseOnSource, affects == 1);
        EXPECT_EQ(m->mNoiseOnPersistence, affects == 2);
        EXPECT_EQ(m->mNoiseOnOutput, affects == 3);
    }
    Scene s;
    auto m = s.Make();
    // The modes pair up: 1 and 3 show the persistence, 2 and 4 the final persistence, and 0, 5 and
    // 6 show neither.
    for (int mode = 0; mode <= 6; ++mode) {
        m->SetViewMode(UInt8(mode));
        EXPECT_EQ(m->mShowPersistence, mode == 1 || mode == 3) << mode;
        EXPECT_EQ(m->mShowFinalPersistence, mode == 2 || mode == 4) << mode;
    }
}

TEST(LightRayMap, SourceMapPerLightFrom) {
    Scene s;
    s.src.Fill(Rgb(255, 200, 100, 50));
    // The weights add up to 256, so the shift by 8 brings the sum back to 8 bits: (15400 + 15000 +
    // 1450) >> 8 = 124.
    const int luma = (77 * 200 + 150 * 100 + 29 * 50) >> 8;
    struct Case {
        int from;
        long value8;
    };
    // An 8-bit level is worth 256 in the source map. The last case is the inverted luma, (255 -
    // 124) * 256 = 33536. The comparison allows a difference of 256, one such level.
    const Case cases[] = {{0, luma * 256}, {1, luma * 256}, {2, 255 * 256},          {7, 200 * 256},
                          {8, 100 * 256},  {9, 50 * 256},   {10, (255 - luma) * 256}};
    for (const Case& c : cases) {
        s.Option(kLightFrom, c.from);
        auto m = s.Make();
        m->MakeSourceMap();
        ASSERT_NE(m->mSourceMap, nullptr);
        EXPECT_EQ(m->mSourceMap, m->mChannelMap);
#if !ZKT_IS_16BIT
        EXPECT_NEAR(m->mSourceMap->MapValue(2, 3), c.value8, 256) << c.from;
#else
        EXPECT_GT(m->mSourceMap->MapValue(2, 3), 0) << c.from;
#endif
    }
    // The chooser map shifted by 6 and clipped; without one, no light.
    s.Option(kLightFrom, 11);
    auto m = s.Make();
    m->MakeSourceMap();
    // Choosing the chooser as light with none present must give a black map and not a missing one.
    EXPECT_EQ(m->mSourceMap->MapValue(1, 1), 0);
    s.chooser = std::make_unique<ChannelProcessMap>(kH, kW, false, true);
    s.chooser->Set(512);
    m = s.Make();
    m->MakeSourceMap();
    EXPECT_EQ(m->mSourceMap->MapValue(1, 1), 512 << 6);
    // 1024 << 6 is 65536, one more than the map holds, so it is clipped to 65535. The source
    // threshold comes off after the clip, which leaves 65207.
    s.chooser->Set(1024);
    s.Set(kSourceThreshold, 1); // 328 off
    m = s.Make();
    m->MakeSourceMap();
    EXPECT_EQ(m->mSourceMap->MapValue(1, 1), 0xFFFF - 328);
}

TEST(LightRayMap, EdgeSourcesLightTheEdges) {
    for (int from : {3, 4, 5, 6, 15}) {
        Scene s;
        s.src = PixWorld(24, 24);
        s.dst = PixWorld(24, 24);
        s.src.Fill(Rgb(0, 0, 0, 0));
        // A white square on transparent black has its left edge at x = 6. Columns 4 to 7 searched
        // below straddle that edge, and rows 8 to 16 keep away from the square's corners. The
        // frame's own corner is flat, so it must stay dark.
        s.src.Fill(ShortRect(6, 6, 18, 18), Rgb(255, 255, 255, 255));
        s.Option(kLightFrom, from);
        s.Set(kThicknessIntensity, 50);
        s.Set(kCartoonThreshold, 50);
        s.Set(kEdgeStrokeLevel, 100);
        auto m = s.Make();
        m->MakeSourceMap();
        const ProcessMap* map = m->mSourceMap;
        ASSERT_NE(map, nullptr) << from;
        SInt32 edge = 0;
        for (SInt32 y = 0; y < map->Height(); ++y)
            for (SInt32 x = 0; x < map->Width(); ++x) {
                EXPECT_GE(map->MapValue(y, x), 0) << from;
                EXPECT_LE(map->MapValue(y, x), 0xFFFF) << from;
                if (x >= 4 && x <= 7 && y >= 8 && y <= 16)
                    edge = std::max(edge, map->MapValue(y, x));
            }
        EXPECT_GT(edge, 0) << from;
        EXPECT_EQ(map->MapValue(0, 0), 0) << from;
        // The step timers change nothing.
        s.Set(kEdgeBloom, 10);
        m = s.Make();
        m->MakeSourceMap();
        for (SInt32 timing : {0, 3, 4}) {
            gLensFlareTestParms[1] = timing;
            auto timed = s.Make();
            timed->MakeSourceMap();
            // Put back before the comparison starts, since a failing ASSERT leaves the test at
            // once and would otherwise let the timing setting leak into later tests.
            gLensFlareTestParms[1] = 0;
            // Taken from the current m; the earlier pointer came from the map that was replaced
            // after the bloom was set.
            const ProcessMap* plain = m->mSourceMap;
            for (SInt32 y = 0; y < plain->Height(); ++y)
                for (SInt32 x = 0; x < plain->Width(); ++x)
                    ASSERT_EQ(timed->mSourceMap->MapValue(y, x), m->mSourceMap->MapValue(y, x))
                        << from << " " << timing;
        }
    }
}

// A source map written by hand, borrowed by the map.
struct HandSource {
    // Sized in pixels and not in lattice points, because SourceIntensity samples the four pixels
    // around a point.
    ProcessMap map{kH, kW, false, true, kProcessMapLevels};
    explicit HandSource(SInt32 v) { map.Set(v); }
};

TEST(LightRayMap, SourceIntensityBordersAndNoise) {
    Scene s;
    s.Set(kNoiseStrength, 100); // scale 1 / 4096
    s.Option(kNoiseTarget, 1);
    s.Noise(0);
    auto m = s.Make();
    HandSource h(0);
    for (SInt32 y = 0; y < kH; ++y)
        for (SInt32 x = 0; x < kW; ++x)
            h.map.SetMapValue(y, x, 100 * y + x);
    m->mSourceMap = &h.map;
    // Point (2, 3) touches rows 1 and 2 and columns 2 and 3: 610 >> 3 = 76. Dividing the sum of
    // four by 8 and not by 4 maps full white to about 0x8000, the top of the light scale.
    EXPECT_EQ(m->SourceIntensity(2, 3), (102 + 103 + 202 + 203) >> 3);
    EXPECT_EQ(m->SourceIntensity(0, 0), 0u);
    // Pixels beyond the frame are replaced by the nearest one inside. At the last lattice point
    // all four samples fall on pixel (5, 7), value 507, so the result is 2028 >> 3 = 253.
    EXPECT_EQ(m->SourceIntensity(kH, kW), (4u * (100 * (kH - 1) + kW - 1)) >> 3);

    h.map.Set(0xFFFF);
    const long sum = 4 * 0xFFFF;
    // Noise scales the sum by 1 - f, where f is the noise value times 1 / 4096. Positive noise
    // therefore darkens and negative noise brightens.
    s.noise->Set(2048); // f = 0.5: half the light
    EXPECT_EQ(m->SourceIntensity(1, 1), (unsigned long)(long(0.5 * sum) >> 3));
    s.noise->Set(-4096); // f = -1: doubled, past the cap
    EXPECT_EQ(m->SourceIntensity(1, 1), 0x8000u);
    h.map.Set(0x8000);
    // f = -0.25 brightens by a quarter and stays under the cap, so the exact value 0x5000 comes
    // through.
    s.noise->Set(-1024); // 1.25 * 4 * 0x8000 = 0x28000 < 0x40008
    EXPECT_EQ(m->SourceIntensity(1, 1), 0x28000u >> 3);
}

TEST(LightRayMap, WindowsAndBias) {
    Scene s;
    auto m = s.Make();
    // All four limits are squared distances. Light is whole from 9 to 16, fades out from 16 to 36,
    // and fades in from 1 to 9.
    m->mOutsideBlend = 16;
    m->mOutsideRadius = 36;
    m->mInsideRadius = 9;
    m->mInsideBlend = 1;
    struct Case {
        float d2;
        long in, out;
    };
    // The fades are linear in the squared distance. At 26, half way from 16 to 36, 0x8000 drops to
    // 0x4000; at 5, half way from 1 to 9, it does the same. Both ends are covered: 36 and 1
    // already give 0, and 9 still passes everything. Step serves here just to round the remaining
    // fraction to 16.16.
    const Case cases[] = {{12, 0x8000, 0x8000},
                          {20, 0x8000, (0x8000L * Step(1.0 - 16.0 / 20)) >> 16},
                          {26, 0x8000, (0x8000L * Step(1.0 - 10.0 / 20)) >> 16},
                          {36, 0x8000, 0},
                          {37, 0x8000, 0},
                          {5, 0x8000, (0x8000L * Step(1.0 - 4.0 / 8)) >> 16},
                          {1, 0x8000, 0},
                          {0.5f, 0x8000, 0},
                          {9, 0x6000, 0x6000}};
    for (const Case& c : cases) {
        EXPECT_EQ(m->StoreWindowed(1, 1, c.d2, c.in), c.out) << c.d2;
        // StoreWindowed must both return the windowed value and write it to the light map.
        EXPECT_EQ(m->mLightMap->MapValue(1, 1), c.out) << c.d2;
    }
    m->mInsideBlend = m->mInsideRadius; // "Inside Blend" 0: a hard cut
    EXPECT_EQ(m->StoreWindowed(1, 1, 8.9f, 0x8000), 0);
    EXPECT_EQ(m->StoreWindowed(1, 1, 9, 0x8000), 0x8000);

    struct BiasCase {
        int mode;
        long prev, source;
        float amount, expected;
    };
    // d = (source - prev) / 32768.
    const BiasCase bias[] = {
        {1, 0, 0x4000, 0.5f, 0.5f * 0.75f},  {1, 0x4000, 0, 0.5f, 0.5f},
        {1, 0x4000, 0, -0.5f, 0.5f * 0.75f}, {2, 0x4000, 0, 0.5f, 0.5f * 1.25f},
        {2, 0, 0x8000, 2.0f, 0.0f},          {3, 0x4000, 0, 0.5f, 0.5f * 0.75f},
        {0, 0, 0x8000, 1.0f, 0.5f},          {7, 0, 0x8000, 1.0f, 0.5f}};
    for (const BiasCase& c : bias) {
        m->mBiasOn = UInt8(c.mode);
        float a = 0.5f;
        m->ApplyBias(c.prev, c.source, a, c.amount);
        EXPECT_FLOAT_EQ(a, c.expected) << c.mode;
    }
}

TEST(LightRayMap, PersistenceCurves) {
    Scene s;
    s.Set(kRayLength, 10);
    auto m = s.Make();                // distance norm 64, curve scale 100
    const double r = 16.0 * 100 / 64; // at d2 = 16
    struct Case {
        int curve;
        double a;
    };
    // With r = 25, curve 0 gives 1 - exp(-0.2), about 0.181, and curves 3 and 4 both give 0.75.
    // Curve 6 ignores the distance and returns the ray length as a fraction, 10 percent being 0.1;
    // Lattice relies on this for its constant 0.5. Curves without a formula, 9 and 15, return 0.
    const Case cases[] = {{0, 1 - std::exp(-r * 0.008)},
                          {1, 1 - std::exp(std::sqrt(r) * -0.2)},
                          {2, 1 - std::exp(std::sqrt(std::sqrt(r)) * -0.05 * 14.0)},
                          {3, double(0.03f) * r > 1 ? 1 : double(0.03f) * r},
                          {4, std::min(1.0, double(0.15f) * std::sqrt(r))},
                          {5, double(0.3f) * std::sqrt(std::sqrt(r))},
                          {6, 0.1},
                          {9, 0},
                          {15, 0}};
    for (const Case& c : cases) {
        m->mCurveType = UInt8(c.curve);
        EXPECT_NEAR(m->PersistenceCurve(16), c.a, 1e-6) << c.curve;
    }
    // Holdouts, on curve 4 (sqrt of the distance).
    m->mCurveType = 4;
    auto curve4 = [](double x) { return double(0.15f) * std::sqrt(x * 100 / 64); };
    m->mHoldoutRadius = 2;
    m->mHoldoutRadius2 = 4;
    // A positive holdout takes its square off the squared distance: 16 - 4 = 12. Inside the
    // radius, where 3 - 4 would be negative, the result is 0 and no root of a negative number is
    // taken.
    EXPECT_NEAR(m->PersistenceCurve(16), curve4(12), 1e-6);
    EXPECT_NEAR(m->PersistenceCurve(3), 0, 1e-6);
    m->mHoldoutByDistance = true;
    // By distance, the radius comes off before squaring: (4 - 2)^2 = 4, not 12.
    EXPECT_NEAR(m->PersistenceCurve(16), curve4(4), 1e-6);
    m->mHoldoutByDistance = false;
    m->mHoldoutRadius = -2;
    EXPECT_NEAR(m->PersistenceCurve(2), curve4(2), 1e-6); // 2.0 or less unchanged
    // A negative holdout adds its square instead: 3 + 4 = 7.
    EXPECT_NEAR(m->PersistenceCurve(3), curve4(7), 1e-6);
    m->mHoldoutRadius = 0;

    // Table curves: u = n sqrt(x / norm) * percent / 10, and n x scale / 1000 / norm.
    float table[] = {0.0f, 0.5f, 0.75f, 1.0f};
    m->SetAttenuationTable(table, 4);
    // The count is kept squared because the table index is a root: n * sqrt(x) can be taken as
    // sqrt(n^2 * x).
    EXPECT_EQ(m->mTableCount2, 16);
    EXPECT_EQ(m->mTableLast, 3);
    m->mCurveType = 13;
    // u = 4 * sqrt(16 / 64) * 10 / 10 = 2, exactly on the entry 0.75.
    EXPECT_NEAR(m->PersistenceCurve(16), 0.75, 1e-6); // u = 2
    EXPECT_NEAR(m->PersistenceCurve(4), 0.5, 1e-6);   // u = 1
    m->mCurveType = 14;
    // u = 0.4 lies between entries 0 and 1, so the value is interpolated: 0.4 of the way from 0 to
    // 0.5 is 0.2. The second check gives u = 40, far beyond the last index 3.
    EXPECT_NEAR(m->PersistenceCurve(64), 0.0 + 0.5 * 0.4, 1e-6); // u = 4 * 64 * 100 / 1000 / 64
    EXPECT_NEAR(m->PersistenceCurve(6400), 1.0, 1e-6);           // past the end: the last value
    // Modulation by distance: the curve times the table value times the gain.
    m->mCurveType = 6;
    m->mTableMode = 1;
    m->mTableScale1 = 1;
    m->mTableGain = 2;
    // Mode 1 indexes by distance: u = 2, so 0.1 * 0.75 * 2 = 0.15. Mode 2 below indexes by squared
    // distance: u = 1, so 0.1 * 0.5 * 2 = 0.1.
    EXPECT_NEAR(m->PersistenceCurve(16), 0.1 * 0.75 * 2, 1e-6); // u = 4 * 0.5
    m->mTableMode = 2;
    m->mTableScale2 = 1;
    EXPECT_NEAR(m->PersistenceCurve(16), 0.1 * 0.5 * 2, 1e-6); // u = 4 * 16 / 64

    struct Limit {
        bool remap, scale;
        float a, expected;
    };
    m->mInfluenceMax = 0.8f;
    m->mInfluenceMin = 0.2f;
    // Remapping first limits the persistence to 1, then spreads 0 to 1 over 0.2 to 0.8. Scaling
    // multiplies by 0.8 and then applies the lower limit: 0.1 becomes 0.08 and is raised to 0.2.
    // With neither, the maximum of 0.8 is not used, so 0.9 passes and just 0.2 and 1 bind.
    const Limit limits[] = {{true, false, 0.5f, 0.2f + 0.5f * 0.6f},
                            {true, false, 2, 0.8f},
                            {false, true, 0.5f, 0.4f},
                            {false, true, 0.1f, 0.2f},
                            {false, false, 0.1f, 0.2f},
                            {false, false, 0.9f, 0.9f},
                            {false, false, 3, 1}};
    for (const Limit& c : limits) {
        m->mInfluenceRemap = c.remap;
        m->mInfluenceScale = c.scale;
        EXPECT_FLOAT_EQ(m->LimitPersistence(c.a), c.expected) << c.a;
    }
}

// A map with a hand-made lattice: centre (4.5, 3.25), constant persistence
// 0.5, a uniform source of 0x4000 per lattice point.
struct Lattice {
    Scene s;
    // Four pixels of 0x8000 add up to 0x20000, and the shift by 3 makes that 0x4000 at each
    // lattice point.
    HandSource h{0x8000};
    // Declared after the scene and the hand-made source, so it is destroyed before them; it works
    // with pointers into both.
    std::unique_ptr<Map> m;
    explicit Lattice(bool withColors = false, float cx = 4.5f, float cy = 3.25f) {
        s.Center(cx, cy);
        s.Option(kAttenuation, 6);
        s.Set(kRayLength, 50);
        s.Set(kDirectionalTuning, 50);
        m = s.Make(withColors);
        // Takes the place of MakeSourceMap, so the steps can be called without building a source
        // map from pixels. The light map is cleared as well, so a neighbour the test does not set
        // counts as dark.
        m->mSourceMap = &h.map;
        m->mLightMap->Set(0);
    }
    void Light(long r, long c, SInt32 v) { m->mLightMap->SetMapValue(SInt32(r), SInt32(c), v); }
    long At(long r, long c) const { return m->mLightMap->MapValue(SInt32(r), SInt32(c)); }
};

TEST(LightRayStep, SinglePredecessorSteps) {
    Lattice t;
    // Along a centre row: (3, 2) from column 3, rows 3 and 4.
    t.Light(3, 3, 8000);
    t.Light(4, 3, 16000);
    // The point is 2.5 columns from the centre and 0.25 rows above it. One column nearer, the ray
    // has moved 0.25 / 2.5 = 0.1 row toward row 4, so the carried light is 8000 + 0.1 * 8000 =
    // 8800. Half a step toward 0x4000 gives 12592.
    t.m->PropagateFromColumn(3, 4, 2, 3);
    const long w = long(std::trunc(double(0.25f / 2.5f) * 65536 + 0.5));
    long prev = 8000 + ((8000 * w) >> 16);
    EXPECT_EQ(t.At(3, 2), NewLight(prev, 0x4000, Step(0.5)));

    // Down a centre column: (1, 4) from row 2, columns 4 and 5.
    t.Light(2, 4, 4000);
    t.Light(2, 5, 12000);
    // The same with rows and columns exchanged: 0.5 / 2.25 of the way from column 4 to column 5
    // gives 5777 of carried light.
    t.m->PropagateFromRow(1, 2, 4, 5);
    const long w2 = long(std::trunc(double(0.5f / 2.25f) * 65536 + 0.5));
    prev = 4000 + ((8000 * w2) >> 16);
    EXPECT_EQ(t.At(1, 4), NewLight(prev, 0x4000, Step(0.5)));

    // No horizontal distance: the predecessor is the diagonal point.
    Lattice u(false, 4.0f, 3.5f);
    u.Light(1, 4, 3000);
    u.Light(1, 5, 9000);
    // Point and centre share column 4, so the slope would divide by 0. The step takes (1, 5)
    // whole, 9000, without blending it with 3000.
    u.m->PropagateFromColumn(0, 1, 4, 5);
    EXPECT_EQ(u.At(0, 4), NewLight(9000, 0x4000, Step(0.5)));
}

TEST(LightRayStep, PersistenceModifiers) {
    Lattice t;
    t.s.chooser = std::make_unique<ChannelProcessMap>(kH, kW, false, true);
    t.m->mPixelChooserMap = t.s.chooser.get();
    t.m->mMaskPersistence = true;
    struct Case {
        SInt32 mask;
        bool inverted;
        double a;
    };
    // The mask counts 1024 as 1 and multiplies the persistence: 256 gives 0.5 * 0.25 = 0.125.
    // Inverting turns the product round, not the mask, so 256 gives 0.875 and mask 0 gives full
    // persistence.
    const Case cases[] = {{1024, false, 0.5},
                          {0, false, 0},
                          {0, true, 1},
                          {256, false, 0.125},
                          {256, true, 1 - 0.125}};
    for (const Case& c : cases) {
        t.s.chooser->Set(c.mask);
        t.m->mMaskInverted = c.inverted;
        EXPECT_EQ(t.m->PersistenceStep(0, 0x4000, 4, 1, 1), (unsigned long)Step(c.a)) << c.mask;
    }
    t.m->mMaskPersistence = false;
    // The mask is off by now, so the power acts on the plain 0.5: squared it is 0.25, to the fifth
    // 0.03125.
    t.m->mPersistencePower = 2;
    EXPECT_EQ(t.m->PersistenceStep(0, 0x4000, 4, 1, 1), (unsigned long)Step(0.25));
    t.m->mPersistencePower = 5;
    EXPECT_EQ(t.m->PersistenceStep(0, 0x4000, 4, 1, 1), (unsigned long)Step(std::pow(0.5, 5)));
    t.m->mPersistencePower = 1;
    // The diagnostic views paint the persistence and keep the carried light.
    t.m->SetViewMode(1);
    // A step of 0 makes the new light equal to the carried light. The persistence goes to the
    // destination pixel instead, as an opaque grey: 0.5 of 255 is 127.
    EXPECT_EQ(t.m->PersistenceStep(0, 0x4000, 4, 1, 1), 0u);
    const EnginePixel p = t.s.dst.LineStart(1)[1];
    EXPECT_EQ(p.red, Rgb(255, 127, 127, 127).red);
    EXPECT_EQ(p.alpha, Rgb(255, 0, 0, 0).alpha);
    t.m->SetViewMode(2);
    EXPECT_EQ(t.m->PersistenceStep(0, 0x4000, 4, 2, 2), 0u);
    EXPECT_EQ(t.s.dst.LineStart(2)[2].red, Rgb(255, 31, 31, 31).red); // 255 / 8
}

TEST(ThreePointStep, InterpolationWeights) {
    // 45 degrees with tuning 128: D half, M and N a quarter each.
    Lattice t(false, 4.0f, 3.0f);
    t.Light(1, 3, 4000);  // H, the main neighbour at 45 degrees
    t.Light(2, 2, 8000);  // V
    t.Light(2, 3, 12000); // D
    // The point is two columns and two rows from the centre, so the ray runs straight through D.
    // Tuning 128 of 256 takes half of D's weight and shares it between H and V, which gives 9000.
    EXPECT_EQ(t.m->InterpolatePrevious(1, 2, 2, 3), (4000 + 8000 + 2 * 12000) / 4);
    t.m->mHVBias = -1;
    // The unbiased 9000 and the three neighbours count a quarter each, 8250.
    EXPECT_EQ(t.m->InterpolatePrevious(1, 2, 2, 3), (9000 + 12000 + 8000 + 4000) / 4);
    t.m->mHVBias = 1; // halfway toward M
    EXPECT_EQ(t.m->InterpolatePrevious(1, 2, 2, 3), (4000 + 9000) / 2);

    // A flat ray off the diagonal, centre (4.5, 3.25), point (1, 1).
    Lattice u;
    const long M = 4000, N = 8000, D = 12000;
    u.Light(1, 2, SInt32(M));
    u.Light(2, 1, SInt32(N));
    u.Light(2, 2, SInt32(D));
    const float dx = 3.5f, dy = 2.25f;
    // The share of D in the plain interpolation between M and D. At column 2 the ray stands 2.5 *
    // 2.25 / 3.5 = 1.607 rows from the centre, 0.643 rows nearer than point (1, 1), so t16 is
    // 42130.
    const int64_t t16 = std::min<int64_t>(
        int64_t(std::trunc(double(std::fabs(2.5f * dy / dx - dy)) * 65536 + 0.5)), 0x10000);
    // The tuning takes half of D's share (a) and half of M's (b), and hands the sum out again in
    // halves to M and N.
    const int64_t g = t16 >> 1, a = (g * t16) >> 16, b = (g * (0x10000 - t16)) >> 16;
    // The weights are 26415 for M, 28589 for D and 10532 for N. N gets whatever is left of
    // 0x10000, so rounding cannot make the sum drift and equal neighbours give back their own
    // value. Here the result is 8132.
    const int64_t wD = t16 - a, wM = (0x10000 - t16) - b + ((a + b) >> 1), wN = 0x10000 - wM - wD;
    EXPECT_EQ(u.m->InterpolatePrevious(1, 1, 2, 2), (wM * M + wN * N + wD * D) >> 16);

    // Directional: the brighter pulls harder; mid-level distance in mode 2.
    u.m->mDirectionalMode = 1;
    u.m->mDirectionalLimit = 0x10000;
    int64_t eM = ((0x10000 - t16) * M) >> 15, eD = (t16 * D) >> 15;
    // Each linear weight is multiplied by the light of its own point, so the result is 10750 where
    // linear interpolation gives 9142. N has no part in the directional modes.
    EXPECT_EQ(u.m->InterpolatePrevious(1, 1, 2, 2), (eD * D + eM * M) / (eD + eM));
    u.m->mDirectionalMode = 2;
    // The weight now grows with the distance from 0x4000. M at 4000 is further from it than D at
    // 12000, so M pulls harder and the result falls to 7113, below the linear 9142.
    eM = (std::llabs(M - 0x4000) * (0x10000 - t16)) >> 14;
    eD = (std::llabs(D - 0x4000) * t16) >> 14;
    const int64_t mode2 = (eD * D + eM * M) / (eD + eM);
    EXPECT_EQ(u.m->InterpolatePrevious(1, 1, 2, 2), mode2);
    // The limit blends from linear to directional. 0x8000 goes half way from 9142 to 7113; the
    // shift rounds the negative half down, to 8127.
    u.m->mDirectionalLimit = 0x8000; // halfway back to linear
    const int64_t base = (((D - M) * t16) >> 16) + M;
    EXPECT_EQ(u.m->InterpolatePrevious(1, 1, 2, 2), (((mode2 - base) * 0x8000) >> 16) + base);
    u.Light(2, 2, SInt32(M)); // D equals M
    EXPECT_EQ(u.m->InterpolatePrevious(1, 1, 2, 2), M);
}

TEST(ThreePointStep, CornerPointAndColourCarry) {
    Lattice t(true, 4.0f, 3.0f);
    const UInt32 full = kCarriedFull;
    t.Light(1, 3, 4000);
    t.Light(2, 2, 8000);
    t.Light(2, 3, 12000);
    // Transparent neighbours, an opaque white source: the point takes the
    // source colour with the step's coverage.
    for (auto [r, c] : {std::pair{1, 3}, {2, 2}, {2, 3}})
        t.m->mColorMap.Pixel(r, c) = Pix64(0, 0, 0, 0);
    // Writes point (1, 2) and leaves its neighbours alone, so the light set above serves the later
    // calls too; just the neighbours' colours are set again.
    t.m->PropagateFromCorner(1, 2, 2, 3);
    EXPECT_EQ(t.At(1, 2), NewLight(9000, 0x4000, Step(0.5)));
    Pix64 p = t.m->mColorMap.Pixel(1, 2);
    EXPECT_EQ(p.alpha, (full * UInt32(Step(0.5))) >> 16);
    // Colour is stored undiluted by alpha. The neighbours have no coverage and add nothing, so red
    // is the full source red although alpha is about half.
    EXPECT_EQ(p.red, full);

    // Opaque black neighbours stay opaque and move halfway-by-coverage.
    for (auto [r, c] : {std::pair{1, 3}, {2, 2}, {2, 3}})
        t.m->mColorMap.Pixel(r, c) = Pix64(UInt16(full), 0, 0, 0);
    t.m->PropagateFromCorner(1, 2, 2, 3);
    p = t.m->mColorMap.Pixel(1, 2);
    const UInt32 sa = (full * UInt32(Step(0.5))) >> 16;
    EXPECT_EQ(p.alpha, full);
    // The black neighbours bring no red, so red is the source's coverage alone, while alpha cannot
    // rise above full.
    EXPECT_EQ(p.red, (full * sa) >> 15);

    // Partial neighbours: the mixed alpha plus the coverage.
    for (auto [r, c] : {std::pair{1, 3}, {2, 2}, {2, 3}})
        t.m->mColorMap.Pixel(r, c) = Pix64(UInt16(full / 4), 0, 0, 0);
    t.m->PropagateFromCorner(1, 2, 2, 3);
    p = t.m->mColorMap.Pixel(1, 2);
    // wM = wN = 0x4000, wD = 0x8000: shares a quarter, a quarter and a half of the alpha... of 2x.
    const UInt32 mixedAlpha = ((full / 4) * 0x4000 >> 15) * 2 + (full / 4);
    // The neighbours keep the part the source's coverage leaves free, full - sa.
    const UInt32 rest = ((full - sa) * mixedAlpha) >> 15;
    EXPECT_EQ(p.alpha, rest + sa);
    // Dividing by the total alpha takes the coverage out of the colour again.
    EXPECT_EQ(p.red, (uint64_t(full) * sa) / (rest + sa));

    // Transparent neighbours and a transparent source: transparent black.
    t.s.colors.Fill(Rgb(0, 0, 0, 0));
    for (auto [r, c] : {std::pair{1, 3}, {2, 2}, {2, 3}})
        t.m->mColorMap.Pixel(r, c) = Pix64(0, 0, 0, 0);
    t.m->PropagateFromCorner(1, 2, 2, 3);
    p = t.m->mColorMap.Pixel(1, 2);
    // The total alpha is 0, so there is nothing to divide by; the colour must come out as 0 too.
    EXPECT_EQ(p.alpha, 0);
    EXPECT_EQ(p.red, 0);

    // Beyond the outside radius without colours: 0 whatever the source.
    Lattice u(false, 4.0f, 3.0f);
    // Point (0, 0) is 4 columns and 3 rows from the centre. Its squared distance of 25 is beyond
    // 4, so the window overrides both source and carried light.
    u.m->mOutsideRadius = 4;
    u.m->mOutsideBlend = 4;
    u.Light(1, 3, 20000);
    u.m->PropagateFromCorner(0, 1, 0, 1);
    EXPECT_EQ(u.At(0, 0), 0);
}

struct Maps {
    std::vector<SInt32> light;
    std::vector<UInt16> colors;
};

// Runs the whole computation and returns the lattice row by row, (kH + 1) * (kW + 1) light values
// and, with colours, four numbers per point in the order alpha, red, green, blue.
Maps Compute(Scene& s, bool withColors) {
    auto m = s.Make(withColors);
    // Light is not negative, so a point the computation leaves out shows up as -1 in the result.
    m->mLightMap->Set(-1);
    // False means the computation ran to its end; true is the answer when the host asks to stop.
    EXPECT_FALSE(m->ComputeMap());
    Maps r;
    for (SInt32 y = 0; y <= kH; ++y)
        for (SInt32 x = 0; x <= kW; ++x) {
            r.light.push_back(m->mLightMap->MapValue(y, x));
            if (withColors) {
                const Pix64 p = m->mColorMap.Pixel(y, x);
                r.colors.insert(r.colors.end(), {p.alpha, p.red, p.green, p.blue});
            }
        }
    return r;
}

// A textured source and a centre off the lattice.
void Textured(Scene& s, float cx, float cy) {
    for (SInt32 y = 0; y < kH; ++y)
        for (SInt32 x = 0; x < kW; ++x)
            s.src.Fill(ShortRect(SInt16(y), SInt16(x), SInt16(y + 1), SInt16(x + 1)),
                       Rgb(255, (x * 37 + y * 91) % 256, (x * 13) % 256, 200));
    s.colors.Fill(Rgb(200, 10, 120, 250));
    // The H/V bias and the attenuation bias below make steps depend on more than the position.
    // Tests of the steps made ahead must set both back to 0 after calling this.
    s.Center(cx, cy);
    s.Set(kRayLength, 40);
    s.Set(kDirectionalTuning, 30);
    s.Set(kHVBias, -20);
    s.Option(kAttenuationBias, 2);
    s.Set(kExtendRays, 40);
    s.Set(kMinimumInfluence, 100);
}

TEST(CartesianLightRayMap, EveryPointIsComputedForEveryCentre) {
    // Without persistence every point is its own source sample.
    const float centres[][2] = {{4, 3}, {4.5f, 3.25f}, {2, 1.5f}, {0, 3},   {-3, 3},
                                {8, 3}, {11, 2},       {4, 0},    {4, -2},  {4, 6},
                                {4, 9}, {-1, -1},      {9, 7},    {3.3f, 6}};
    for (const auto& c : centres) {
        Scene s;
        s.Option(kAttenuation, 9); // a table curve with no table: persistence 0
        s.Center(c[0], c[1]);
        const Maps r = Compute(s, false);
        for (SInt32 v : r.light)
            ASSERT_EQ(v, ZKT_IS_16BIT ? 0x8000 : 0x7F80) << c[0] << "," << c[1];
    }
}

TEST(CartesianLightRayMap, SymmetricSceneGivesASymmetricMap) {
    Scene s;
    for (SInt32 y = 0; y < kH; ++y)
        for (SInt32 x = 0; x < kW; ++x) {
            // Pixel x and pixel 7 - x get the same grey, as do y and 5 - y; the corner pixel is
            // 480 % 256 = 224. The lattice has one more point each way, so below its mirror
            // partners are x and kW - x, y and kH - y.
            const int v = 40 * (std::abs(2 * x - 7) + std::abs(2 * y - 5)) % 256;
            s.src.Fill(ShortRect(SInt16(y), SInt16(x), SInt16(y + 1), SInt16(x + 1)),
                       Rgb(255, v, v, v));
        }
    s.Center(4, 3);
    s.Set(kRayLength, 40);
    const Maps r = Compute(s, false);
    for (SInt32 y = 0; y <= kH; ++y)
        for (SInt32 x = 0; x <= kW; ++x) {
            EXPECT_EQ(r.light[y * (kW + 1) + x], r.light[y * (kW + 1) + (kW - x)]) << y << x;
            EXPECT_EQ(r.light[y * (kW + 1) + x], r.light[(kH - y) * (kW + 1) + x]) << y << x;
        }
}

TEST(CartesianLightRayMap, QuadrantJobsSerialAndTestPathAgree) {
    // The centres cover the inside, the left border, the bottom right corner and a lattice point,
    // so the quadrants differ in size and some are empty.
    for (const auto& c : {std::pair{4.3f, 2.6f}, {0.0f, 2.0f}, {8.0f, 6.0f}, {5.0f, 3.0f}}) {
        Maps serial, jobs, line;
        {
            ScopedProcessorCount count(1);
            Scene s;
            Textured(s, c.first, c.second);
            serial = Compute(s, true);
        }
        {
            ScopedProcessorCount count(4);
            Scene s;
            Textured(s, c.first, c.second);
            jobs = Compute(s, true);
            gLensFlareTestParms[1] = 2; // timing changes nothing
            EXPECT_EQ(Compute(s, true).light, jobs.light);
            gLensFlareTestParms[1] = 0;
            gLensFlareTestParms[0] = 1;
            line = Compute(s, true);
            gLensFlareTestParms[0] = 0;
        }
        EXPECT_EQ(serial.light, jobs.light);
        EXPECT_EQ(serial.colors, jobs.colors);
        // The test path differs only in the colours' coverage.
        EXPECT_EQ(serial.light, line.light);
    }
}

TEST(CartesianLightRayMap, PositionStepsEqualThePointByPointPath) {
    // Steps that depend on the position alone are made ahead, in bands;
    // the test path takes every step point by point.
    struct Case {
        float cx, cy, tuning;
        UInt8 curve;
        bool radial, noise;
    } cases[] = {{4.3f, 2.6f, 30, 0, false, false},  {0.0f, 2.0f, 50, 4, true, false},
                 {8.0f, 6.0f, 0, 6, false, true},    {5.0f, 3.0f, 80, 1, true, true},
                 {-3.0f, 1.5f, 30, 3, false, false}, {2.5f, 9.0f, 50, 0, true, false}};
    for (const Case& c : cases) {
        // The biases are cleared after Textured has set them; in the other order the steps would
        // not be plain.
        auto setUp = [&](Scene& s) {
            Textured(s, c.cx, c.cy);
            s.Set(kHVBias, 0);
            s.Option(kAttenuationBias, 0);
            s.Set(kDirectionalTuning, c.tuning);
            s.Option(kAttenuation, c.curve);
            if (c.radial) {
                s.Option(kRadialMatteOn, 1);
                s.Set(kInsideRadius, 20);
                s.Set(kInsideBlend, 10);
                s.Set(kOutsideRadius, 50);
                s.Set(kOutsideBlend, 20);
            }
            if (c.noise) {
                s.Noise(700);
                s.Option(kNoiseTarget, 1); // on the source
                s.Set(kNoiseStrength, 60);
            }
        };
        Maps line;
        {
            Scene s;
            setUp(s);
            // Without this check the test could pass by comparing the point-by-point path with
            // itself.
            ASSERT_TRUE(s.Make()->PlainSteps());
            gLensFlareTestParms[0] = 1;
            line = Compute(s, false);
            gLensFlareTestParms[0] = 0;
        }
        // The expected map is the same for both counts, so this compares the steps made ahead with
        // the test path and the split into jobs with a single thread.
        for (int cpus : {1, 4}) {
            ScopedProcessorCount count(cpus);
            Scene s;
            setUp(s);
            EXPECT_EQ(Compute(s, false).light, line.light) << c.cx << "," << c.cy << " " << cpus;
        }
    }
}

// The light map of a w x h textured frame lit from (cx, cy) of the frame on
// cpus processors, through the line-by-line test path or the jobs, with an
// H/V bias (0: none, the steps then packed ahead).
std::vector<SInt32> TexturedLight(SInt32 w, SInt32 h, float cx, float cy, int cpus, bool testPath,
                                  float bias) {
    ScopedProcessorCount count(cpus);
    lightframes::LightFrame f(w, h, cx, cy);
    for (SInt32 y = 0; y < h; ++y)
        for (SInt32 x = 0; x < w; ++x)
            *f.src.PixelPtr(y, x) = Rgb(255, (x * 37 + y * 91) % 256, (x * y * 13) % 256, 90);
    f.Set(kSecondMinInfluence, 1000);
    f.Set(kRayLength, 25);
    f.Set(kDirectionalTuning, 40);
    if (bias != 0)
        f.Set(kHVBias, bias);
    auto m = f.MakeMap<Map>();
    gLensFlareTestParms[0] = testPath ? 1 : 0;
    EXPECT_FALSE(m->ComputeMap());
    gLensFlareTestParms[0] = 0;
    std::vector<SInt32> v;
    for (SInt32 y = 0; y <= h; ++y)
        for (SInt32 x = 0; x <= w; ++x)
            v.push_back(m->mLightMap->MapValue(y, x));
    return v;
}

TEST(CartesianLightRayMap, PositionStepsOfWideRowsEqualThePointByPointPath) {
    // Rows long enough for the four-point groups on both sides, with tails.
    auto light = [](float cx, float cy, int cpus, bool testPath) {
        return TexturedLight(61, 23, cx, cy, cpus, testPath, 0);
    };
    // Of 61 columns, 0.07 puts the centre at 4.27, with just columns 0 to 4 on its left. The last
    // pair lies beyond the right border and above the top, so all points are on one side of it.
    for (const auto& c : {std::pair{0.43f, 0.37f}, {0.07f, 0.9f}, {0.5f, 0.5f}, {1.2f, -0.3f}}) {
        const std::vector<SInt32> expected = light(c.first, c.second, 1, true);
        EXPECT_EQ(light(c.first, c.second, 1, false), expected) << c.first << "," << c.second;
        EXPECT_EQ(light(c.first, c.second, 4, false), expected) << c.first << "," << c.second;
    }
}

TEST(CartesianLightRayMap, TilesOfALargeFrameEqualOneThread) {
    // Quadrants of several strips and row blocks, computed a wavefront of
    // tiles at a time on four workers, from packed positions and point by
    // point (an H/V bias).
    auto light = [](float cx, float cy, int cpus, bool plain) {
        return TexturedLight(331, 97, cx, cy, cpus, false, plain ? 0 : -20);
    };
    // Plain selects positions packed ahead, and the bias of -20 selects point-by-point steps. The
    // centre at (0.97, 0.05) gives very uneven quadrants.
    for (bool plain : {true, false})
        for (const auto& c : {std::pair{0.31f, 0.62f}, {0.5f, 0.5f}, {0.97f, 0.05f}})
            EXPECT_EQ(light(c.first, c.second, 4, plain), light(c.first, c.second, 1, plain))
                << c.first << "," << c.second << (plain ? " plain" : " biased");
}

TEST(CartesianLightRayMap, OpaqueColourSourceIsCarriedOpaque) {
    Scene s;
    s.Center(3.3f, 2.7f);
    s.Set(kRayLength, 40);
    const Maps r = Compute(s, true);
    for (size_t i = 0; i < r.colors.size(); i += 4) {
        // Full alpha and full red must survive exactly at each point. A rounding loss in one step
        // would be handed on to the points after it.
        ASSERT_EQ(r.colors[i], kCarriedFull) << i / 4;
        ASSERT_EQ(r.colors[i + 1], kCarriedFull) << i / 4;
    }
}

TEST(CartesianLightRayMap, StopsAndViewSource) {
    {
        Scene s;
        // This colour mode stops once the source map is made: the light keeps its -1 while the
        // source is lit.
        s.Option(kColor, 5);
        auto m = s.Make();
        m->mLightMap->Set(-1);
        EXPECT_FALSE(m->ComputeMap());
        EXPECT_EQ(m->mLightMap->MapValue(2, 2), -1);
        EXPECT_NE(m->mSourceMap->MapValue(2, 2), 0);
    }
    {
        Scene s;
        s.host.fProgressAnswers = {true};
        EXPECT_TRUE(s.Make()->ComputeMap());
    }
    {
        ScopedProcessorCount count(1);
        Scene s;
        // The first question lets the computation start and the second stops it. One processor
        // keeps the order of the questions fixed.
        s.host.fProgressAnswers = {false, true}; // in the first quadrant
        EXPECT_TRUE(s.Make()->ComputeMap());
    }
}

TEST(CartesianLightRayMap, AnExceptionInAQuadrantReachesTheCaller) {
    ScopedProcessorCount count(4);
    ThrowingHost host;
    host.fAspectX = kW;
    host.fAspectY = kW * 0.75f;
    StoredKeyFrame keys;
    // A centre in the middle of the frame gives all four quadrants points to work on.
    keys.fValues[kLightSourceX] = ParameterValue(0.5f);
    keys.fValues[kLightSourceY] = ParameterValue(0.5f);
    PixWorld src(kW, kH), dst(kW, kH);
    Map m(&host, &keys, src, dst, nullptr, nullptr, nullptr, nullptr, nullptr);
    // Without a queue there are no worker threads for an exception to cross.
    if (host.GetBankQueue() == nullptr)
        GTEST_SKIP() << "no job queue on this machine";
    // An exception does not pass between threads by itself, so it has to be caught in the job and
    // thrown again in the thread that called ComputeMap.
    EXPECT_THROW(m.ComputeMap(), LException);
}

} // namespace

namespace {

TEST(CartesianLightRayMap, AnEmptyFrameLightsNothing) {
    Scene s;
    s.src = PixWorld(0, 0);
    s.dst = PixWorld(0, 0);
    s.colors = PixWorld(0, 0);
    // Without pixels the lattice still has its one point (0, 0), but there is no nearest pixel to
    // sample. The run must end normally and leave that point dark, with colours switched on as
    // well.
    auto m = s.Make(true);
    EXPECT_FALSE(m->ComputeMap());
    EXPECT_EQ(m->mLightMap->MapValue(0, 0), 0);
}

} // namespace
