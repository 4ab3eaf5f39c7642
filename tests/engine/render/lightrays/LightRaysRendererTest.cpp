/*
 * Builds renderers from small in-memory frames and checks two things: which maps, blocks and
 * switches the constructor derives from the keyframe, and what pixels Render leaves in the
 * destination. A test sets its options on a Scene first and then calls Make, because the getters
 * are read straight after construction and show the settings as they stood then. Scene owns the
 * host, keys and images that the renderer works on, so it has to outlive the renderer. LitScene
 * adds a bright square on black, an optional gradient and a helper that returns the finished
 * pixels row by row. Expected pixels come from arithmetic repeated in the test, from a second map
 * with the same settings, or from comparing two outputs.
 */
#include "render/lightrays/LightRaysRenderer.h"

#include "LightFrames.h"
#include "foundation/LException.h"
#include "image/ChannelProcessMap.h"
#include "image/Float32Map.h"
#include "image/PixWorld.h"
#include "image/ProcessMap.h"
#include "render/lightrays/CartesianLightRayMap.h"
#include "render/lightrays/ParametricGradient.h"
#include "render/lightrays/PolarLightRayMap.h"
#include "render/noise/AngularVarianceMap.h"
#include "render/noise/NoiseProcessMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

using namespace zkt;
using namespace zkt::lightrays;
using lightframes::C8;
using lightframes::Rgb;

namespace {

constexpr double kPi = 3.14159265358979323846;

// The source is orange, the colour layer green and the destination nearly black, so a result pixel
// tells which image it came from. The opacities and the apply mix are percentages; 100 becomes a
// level of 1.0 in the mix block.
struct Scene : lightframes::LightFrame {
    // The frame on which the light source's fractional position is measured, in the order top,
    // left, bottom, right. It starts as the whole image; a test that changes it or the origin must
    // do so before Make.
    ShortRect area;
    LongPoint origin{0, 0};
    Scene(SInt32 w = 24, SInt32 h = 16) : LightFrame(w, h), area(0, 0, SInt16(h), SInt16(w)) {
        host.SetDestination(dst);
        src.Fill(Rgb(255, 200, 100, 50));
        dst.Fill(Rgb(255, 1, 2, 3));
        colors.Fill(Rgb(255, 0, 255, 0));
        Set(kSecondMinInfluence, 1000);
        Set(kApplyMix, 100);
        Set(kLightOpacity, 100);
        Set(kSourceOpacity, 100);
    }
    // The maps keep pointers into this scene, such as the one to the colour layer, so a renderer
    // must not be used after its Scene is gone.
    std::unique_ptr<LightRaysRenderer> Make(float* table = nullptr, unsigned long count = 0) {
        return std::make_unique<LightRaysRenderer>(&host, &keys, src, dst, nullptr, &colors, area,
                                                   origin, table, count);
    }
};

} // namespace

TEST(LightRaysRenderer, MapChoice) {
    struct {
        int polarResolution, color;
        bool viewVariance, polar;
    } cases[] = {
        {0, kColorize, false, false}, // "Fat" rays: scan lines
        {1, kColorize, false, true},
        {3, kColorImage, false, true},
        {1, kLightMatte, false, true},
        {1, kColorAlpha, false, true},
        {1, kColorViewSource, false, false}, // the source map is a scan-line map's
        {1, 6, false, false},
        {1, 7, false, false},
        {1, 8, false, true},
        {1, 9, false, true},
        {1, kColorize, true, false}, // the variance is viewed over scan lines
    };
    // A polar map needs a polar resolution other than 0, no variance view and an output that does
    // not depend on scan lines. Outputs 6 and 7 fall back to scan lines even at resolution 1,
    // while 8 and 9 stay polar.
    for (const auto& c : cases) {
        Scene s;
        s.Option(kPolarResolution, c.polarResolution);
        s.Option(kColor, c.color);
        s.Option(kViewVariance, c.viewVariance);
        auto r = s.Make();
        EXPECT_EQ(r->GetPolarMap() != nullptr, c.polar) << c.polarResolution << " " << c.color;
        EXPECT_EQ(r->GetCartesianMap() != nullptr, !c.polar);
        // The two map classes are siblings, so the conditional operator has no common type until
        // both pointers are cast to the base class.
        EXPECT_EQ(r->GetRayMap(), c.polar ? static_cast<LightRayMap*>(r->GetPolarMap())
                                          : static_cast<LightRayMap*>(r->GetCartesianMap()));
        // Only the Image output carries the colour layer.
        EXPECT_EQ(r->GetRayMap()->mColorSource, c.color == kColorImage ? &s.colors : nullptr);
        // Views 6..9 are the map's view modes 1..4.
        const int view = c.color >= 6 ? c.color - 5 : 0;
        // The odd views show the persistence and the even ones the final persistence: output 8 is
        // view 3, so the first flag is set and the second is not. Outputs below 6 give view 0 and
        // leave both flags off.
        EXPECT_EQ(r->GetRayMap()->mShowPersistence, view == 1 || view == 3) << c.color;
        EXPECT_EQ(r->GetRayMap()->mShowFinalPersistence, view == 2 || view == 4) << c.color;
    }
}

TEST(LightRaysRenderer, MixBlockAndLightCentre) {
    struct {
        int applyMode;
        bool overEdges;
        UInt8 composite;
        int mode;
    } cases[] = {
        {0, false, kLightCompositeNone, 0},     {1, false, kLightCompositeFixed, 0},
        {1, true, kLightCompositeApplyMode, 0}, {2, true, kLightCompositeApplyMode, 0},
        {0, true, kLightCompositeNone, 0},      {5, false, kLightCompositeApplyMode, 2},
        {5, true, kLightCompositeApplyMode, 2}, {24, false, kLightCompositeApplyMode, 29},
    };
    // Apply mode 0 composites as None and mode 1 as Fixed, with the others going through the apply
    // mode. Light over edges moves mode 1 to the apply mode too, since the light then has
    // something to lie on, but leaves mode 0 alone. The pixel modes follow no fixed offset: 5
    // becomes 2 and 24 becomes 29.
    for (const auto& c : cases) {
        Scene s;
        s.Option(kApplyMode, c.applyMode);
        s.Option(kLightOverEdges, c.overEdges);
        s.Option(kOpaqueLight, 1);
        s.Set(kApplyMix, 50);
        // Above 100 on purpose: the level must arrive as 1.5 and not be held at 1.
        s.Set(kLightOpacity, 150);
        s.Set(kSourceOpacity, 25);
        auto r = s.Make();
        const LightMixDataBlock& m = r->GetMixBlock();
        EXPECT_EQ(m.compositeMode, c.composite) << c.applyMode << " " << c.overEdges;
        EXPECT_EQ(int(m.applyMode), c.mode) << c.applyMode << " " << c.overEdges;
        EXPECT_TRUE(m.flag);
        EXPECT_FLOAT_EQ(m.levels[0], 0.5f);
        EXPECT_FLOAT_EQ(m.levels[1], 1.5f);
        EXPECT_FLOAT_EQ(m.levels[2], 0.25f);
    }
    // The centre in working-image pixels: fractions of the frame plus the
    // frame's offset.
    Scene s(40, 30);
    // Smaller than the 40 x 30 image, so a centre measured on the image instead of the area would
    // miss the expected values.
    s.area = ShortRect(0, 0, 20, 32); // top, left, bottom, right
    s.origin = LongPoint{5, -2};
    s.Set(kLightSourceX, 0.25f);
    s.Set(kLightSourceY, 0.75f);
    auto r = s.Make();
    EXPECT_FLOAT_EQ(r->GetLightCenter().x, 32 * 0.25f + 5);
    EXPECT_FLOAT_EQ(r->GetLightCenter().y, 20 * 0.75f - 2);
}

TEST(LightRaysRenderer, NoiseSwitchAndBlock) {
    struct {
        int target;
        float strength, density;
        int color;
        bool map;
        int targetAfter;
    } cases[] = {
        {kNoiseOnLight, 60, 40, kColorize, true, kNoiseOnLight},
        {kNoiseOnLight, 0, 40, kColorize, false, kNoiseOff}, // no strength: off
        {kNoiseView, 0, 40, kColorize, true, kNoiseView},    // the view stays
        {kNoiseOnSource, 60, 0, kColorize, false, kNoiseOnSource},
        {kNoiseOnSource, 60, 40, kColorViewSource, false, kNoiseOnSource},
        {kNoiseOff, 60, 40, kColorize, false, kNoiseOff},
    };
    // A map is built when the target is on, the density is above 0, the output is not the source
    // view, and there is strength or the noise itself is viewed. No strength also resets the
    // target to off, whereas no density or the source view drops the map and keeps the target.
    for (const auto& c : cases) {
        Scene s;
        s.Option(kNoiseTarget, c.target);
        s.Set(kNoiseStrength, c.strength);
        s.Set(kNoiseContraction, c.density);
        s.Option(kColor, c.color);
        auto r = s.Make();
        EXPECT_EQ(r->GetNoiseMap() != nullptr, c.map) << c.target << " " << c.strength;
        EXPECT_EQ(r->GetNoiseTarget(), c.targetAfter);
        // Holds for the cases without noise as well: both pointers are then null.
        EXPECT_EQ(r->GetRayMap()->mNoiseMap, r->GetNoiseMap());
    }

    Scene s(50, 10);
    s.host.fAspectY = 50 * 1.5f; // pixels twice as wide as high
    s.Option(kNoiseTarget, kNoiseOnAttenuation);
    s.Set(kNoiseStrength, 60);
    s.Set(kNoiseContraction, 40);
    s.Set(kNoiseSize, 3);
    s.Option(kNoiseKind, 5);
    s.Option(kSignedNoise, 1);
    s.Set(kNoisePhase, 2.5f);
    s.Set(kNoiseVariationSeed, 7.5f);
    s.Set(kNoiseVariation, 12.25f);
    auto r = s.Make();
    ASSERT_NE(r->GetNoiseMap(), nullptr);
    const NoiseProcessMapDataBlock& b = r->GetNoiseMap()->Settings();
    // The width gives 50 / 100 = 0.5, doubled to 1 for the pixel shape set above; size 3 times 1
    // over 5 is 0.6.
    EXPECT_FLOAT_EQ(b.blurAmount, 3 * (50 / 100.0f * 2.0f) / 5.0f);
    EXPECT_EQ(b.blurType, 5);
    EXPECT_TRUE(b.signedValues);
    EXPECT_EQ(b.seed, 3u); // halves away from zero
    EXPECT_EQ(b.variationSeed, 8u);
    EXPECT_FLOAT_EQ(b.variation, 12.25f);
    EXPECT_FLOAT_EQ(b.density, 0.4f);
    // The phase reaches the block twice: rounded to 3 as the seed and unrounded here as 2.5.
    EXPECT_FLOAT_EQ(b.timeSeed, 2.5f);
    EXPECT_TRUE(b.interpolateSeeds);
    EXPECT_FALSE(b.invert);
    // Sized over the destination.
    EXPECT_EQ(r->GetNoiseMap()->Height(), 11);
    // One row and one column more than the 10 x 50 pixels, because the values sit on pixel
    // corners.
    EXPECT_EQ(r->GetNoiseMap()->Width(), 51);
}

TEST(LightRaysRenderer, VarianceSwitch) {
    struct {
        int mode;
        float amount;
        bool view;
        int color;
        bool on;
    } cases[] = {
        {3, 10, false, kColorize, true},         {0, 10, false, kColorize, false},
        {3, 0, false, kColorize, false},         {0, 0, true, kColorize, true},
        {3, 10, false, kColorViewSource, false}, {0, 0, true, kColorViewSource, false},
    };
    // Variance is on when the switch and the amount are both set, or when the variance is viewed,
    // which works even at amount 0. The source view overrides both.
    for (const auto& c : cases) {
        Scene s;
        s.Option(kVarianceSwitch, c.mode);
        s.Set(kVarianceAmount, c.amount);
        s.Option(kViewVariance, c.view);
        s.Option(kColor, c.color);
        auto r = s.Make();
        EXPECT_EQ(r->GetVarianceOn(), c.on) << c.mode << " " << c.amount << " " << c.view;
        EXPECT_EQ(r->GetVarianceMap() != nullptr, c.on);
        // The table is the form a polar map uses; scan lines take their variance from the map, so
        // the two are not built together.
        EXPECT_EQ(r->GetVarianceTable(), nullptr);
    }
}

TEST(LightRaysRenderer, VarianceBlock) {
    struct {
        int kind, type;
        bool irregular;
    } kinds[] = {{0, 0, false}, {1, 0, true},  {2, 1, false},
                 {3, 2, false}, {4, 3, false}, {9, 8, false}};
    // Kinds 0 and 1 share type 0 and differ in the irregular flag; from kind 2 on the type is the
    // kind less one, so 9 gives 8.
    for (const auto& k : kinds) {
        Scene s;
        s.Option(kVarianceSwitch, 1);
        s.Option(kVarianceKind, k.kind);
        s.Set(kVarianceAmount, 30);
        s.Set(kVarianceDetail, 250);
        s.Set(kVarianceSeed, 42);
        s.Set(kVariancePhase, -7.5f);
        s.Set(kVarianceStartAngle, 45);
        // A negative half tells the roundings apart: away from zero gives -3, while truncating or
        // rounding half up would give -2.
        s.Set(kVarianceInteger, -2.5f);
        auto r = s.Make();
        const AngularVarianceDataBlock& b = r->GetVarianceBlock();
        EXPECT_EQ(int(b.type), k.type) << k.kind;
        EXPECT_EQ(b.irregular, k.irregular) << k.kind;
        EXPECT_FLOAT_EQ(b.frequency, 2.5f);
        EXPECT_FLOAT_EQ(b.amplitude, 0.3f);
        EXPECT_FLOAT_EQ(b.seed, 42);
        EXPECT_FLOAT_EQ(b.phase, -7.5f);
        EXPECT_FLOAT_EQ(b.rotation, 45);
        EXPECT_EQ(b.startStep, -3); // halves away from zero
    }
}

// The polar map gets one variance value per ray, at the ray's angle; more
// rays than a turn has table entries keep theirs too.
TEST(LightRaysRenderer, PolarRayVariance) {
    // On this 400 pixel wide frame the two resolutions give 560 and 3200 rays, which covers both a
    // small and a large ray count.
    for (int resolution : {1, 6}) {
        Scene s(400, 8);
        s.Option(kPolarResolution, resolution);
        s.Option(kVarianceSwitch, 1);
        s.Option(kVarianceKind, 4); // a sine around the turn
        s.Set(kVarianceAmount, 100);
        s.Set(kVarianceStartAngle, 90);
        auto r = s.Make();
        PolarLightRayMap* polar = r->GetPolarMap();
        ASSERT_NE(polar, nullptr);
        AngularVarianceTable* t = r->GetVarianceTable();
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(r->GetVarianceMap(), nullptr);
        EXPECT_EQ(polar->mRayVariance, t);
        const unsigned long rays = polar->GetNumRays();
        EXPECT_EQ(rays, resolution == 1 ? 560u : 3200u);
        // Must stop the test on failure, because the loop below indexes the table by ray number
        // and would read past its end.
        ASSERT_GE(t->GetValueCount(), rays);
        for (unsigned long ray = 0; ray < rays; ray += 37) {
            const double a = polar->PolarRayAngle(ray);
            // Amount 100 makes the sine swing to 65536, and the start angle of 90 degrees moves
            // its zero to a quarter turn: a ray at pi / 2 has 0 and one at pi has 65536. The
            // tolerance of 160 allows an angle error of about 0.0024 radians where the sine is
            // steepest.
            ASSERT_NEAR(65536 * std::sin(a - kPi / 2), t->GetValues()[ray], 160) << ray;
        }
    }
}

// The kind and amount matter here just for switching the variance on; with an amount of 0 no map
// would exist to measure.
TEST(LightRaysRenderer, ScanLineVarianceMapOverTheDestination) {
    Scene s(20, 10);
    s.Option(kVarianceSwitch, 1);
    s.Option(kVarianceKind, 3); // constant
    s.Set(kVarianceAmount, 50);
    auto r = s.Make();
    const AngularVarianceMap* v = r->GetVarianceMap();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->Height(), 11);
    EXPECT_EQ(v->Width(), 21);
}

TEST(LightRaysRenderer, ViewingTheVarianceComputesNoLight) {
    Scene s;
    s.Option(kViewVariance, 1); // amount 0: every value 0, mid grey
    auto r = s.Make();
    // Render returns true when the host aborts, so false means it ran to the end. The empty list
    // of progress calls then shows that the light computation, which reports to the host, was not
    // entered.
    EXPECT_FALSE(r->Render());
    EXPECT_TRUE(s.host.fProgressCalls.empty());
    const EngineChannel mid = ZKT_IS_16BIT ? 0x4000 : 128;
    for (SInt32 y = 0; y < s.H; ++y)
        for (SInt32 x = 0; x < s.W; ++x)
            ASSERT_EQ(s.dst.PixelPtr(y, x)->green, mid) << y << " " << x;
}

TEST(LightRaysRenderer, ViewingTheNoise) {
    for (bool bidirectional : {false, true}) {
        Scene s;
        s.Option(kNoiseTarget, kNoiseView);
        // The sign is dropped and the product is truncated: 0.6 x 16 = 9.6 becomes 9.
        s.Set(kNoiseStrength, -60); // |0.6| x 16: scale 9
        s.Set(kNoiseContraction, 40);
        s.Option(kSignedNoise, bidirectional);
        s.Set(kNoisePhase, 3);
        auto r = s.Make();
        ASSERT_NE(r->GetNoiseMap(), nullptr);
        // Rebuilds the noise from the renderer's own settings over the same destination, so the
        // loop below tests the conversion to grey and not the noise itself. This relies on equal
        // settings giving equal noise.
        NoiseProcessMap same(&s.host, r->GetNoiseMap()->Settings(), s.dst);
        same.MakeNoiseMap();
        EXPECT_FALSE(r->Render());
        EXPECT_TRUE(s.host.fProgressCalls.empty()); // no light computed
        for (SInt32 y = 0; y < s.H; ++y)
            for (SInt32 x = 0; x < s.W; ++x) {
                SInt32 v = same.MapValue(y, x);
                // Signed noise is lifted by 0x800 before scaling so that small negative values
                // stay visible. A value of 0 then shows as 2048 x 9 >> 8 = 72 in 8 bits, and
                // anything below -0x800 is held at black.
                if (bidirectional)
                    v = std::clamp(v + 0x800, 0, 0x10000);
                // For v = 4096 the 8-bit grey is 36864 >> 8 = 144; v = 8192 would give 288 and is
                // held at 255.
                const SInt32 grey =
                    ZKT_IS_16BIT ? std::min(v * 9 >> 1, 0x8000) : std::min(v * 9 >> 8, 255);
                ASSERT_EQ(s.dst.PixelPtr(y, x)->red, grey) << y << " " << x;
            }
    }
}

TEST(LightRaysRenderer, ViewSourceShowsTheSourceMap) {
    Scene s;
    s.Option(kColor, kColorViewSource);
    // The polar resolution and the noise are set to show that the source view wins over both: it
    // needs the scan-line map's source map and builds no noise.
    s.Option(kPolarResolution, 1);
    s.Option(kNoiseTarget, kNoiseOnLight);
    s.Set(kNoiseStrength, 60);
    s.Set(kNoiseContraction, 40);
    auto r = s.Make();
    EXPECT_EQ(r->GetNoiseMap(), nullptr);
    EXPECT_FALSE(r->Render());
    // The weights add up to 256, so white stays white. Here 15400 + 15000 + 1450 = 31850, and >> 8
    // gives 124.
    const int luma = (77 * 200 + 150 * 100 + 29 * 50) >> 8;
    for (SInt32 y = 0; y < s.H; ++y)
        for (SInt32 x = 0; x < s.W; ++x) {
            const EnginePixel p = *s.dst.PixelPtr(y, x);
            // The 16-bit tolerance of 260 is about two 8-bit steps, since one step is 32768 / 255,
            // or roughly 128.
            ASSERT_NEAR(double(p.red), double(C8(luma)), ZKT_IS_16BIT ? 260 : 1) << y << " " << x;
            ASSERT_EQ(p.red, p.blue);
        }
}

// Reduce Flicker filters the finished output down the columns, unless the
// host renders fields.
TEST(LightRaysRenderer, FlickerReductionOutsideFields) {
    for (bool fields : {false, true}) {
        auto render = [&](int flicker) {
            Scene s(6, 8);
            s.host.fFieldRendering = fields;
            // Blackens the even rows one at a time and leaves the odd ones orange. Such one-line
            // stripes are the pattern a vertical filter changes most.
            for (SInt32 y = 0; y < s.H; y += 2)
                s.src.Fill(ShortRect(SInt16(y), 0, SInt16(y + 1), 6), Rgb(255, 0, 0, 0));
            // The source view carries the stripes into the output without any light computation in
            // between.
            s.Option(kColor, kColorViewSource);
            s.Option(kReduceFlicker, flicker);
            s.Make()->Render();
            std::vector<SInt32> greys;
            for (SInt32 y = 0; y < s.H; ++y)
                greys.push_back(s.dst.PixelPtr(y, 3)->green);
            return greys;
        };
        const std::vector<SInt32> plain = render(0), reduced = render(1);
        if (fields) {
            EXPECT_EQ(plain, reduced);
            continue;
        }
        // Proves that the stripes reached the output; on a flat column the filter would change
        // nothing and the check below would pass without testing it.
        ASSERT_NE(plain[0], plain[1]);
        for (size_t y = 0; y < plain.size(); ++y) {
            // The first and last rows stand in for their missing neighbours, and the neighbours
            // are unfiltered values. With rows of 0 and 124, row 0 becomes (0 + 0 + 124) >> 2 =
            // 31, row 1 becomes 248 >> 2 = 62 and the last row (0 + 248 + 124) >> 2 = 93.
            const SInt32 above = plain[y == 0 ? 0 : y - 1];
            const SInt32 below = plain[std::min(y + 1, plain.size() - 1)];
            EXPECT_EQ(reduced[y], (above + 2 * plain[y] + below) >> 2) << y;
        }
    }
}

TEST(LightRaysRenderer, AbortWhileComputing) {
    for (int polar : {0, 1}) {
        Scene s;
        s.Option(kPolarResolution, polar);
        // The matte needs no gradient, so the run gets as far as the host's progress call instead
        // of throwing.
        s.Option(kColor, kLightMatte);
        // The host answers its first progress call with a request to stop, which Render has to
        // pass on as true.
        s.host.fProgressAnswers = {true};
        EXPECT_TRUE(s.Make()->Render()) << polar;
    }
}

TEST(LightRaysRenderer, PolarBlurPasses) {
    struct {
        unsigned long passes;
        float full;
        SInt32 dest;
        unsigned long expected;
    } cases[] = {
        {3, 640, 640, 3},  // full resolution keeps the count
        {3, 640, 320, 2},  // half resolution: d = 2
        {3, 640, 213, 1},  // d = 3
        {5, 640, 160, 2},  // d = 4: ceil(5 / 4)
        {3, 640, 256, 1},  // 2.5 rounds away from zero to 3
        {3, 640, 1400, 3}, // a grown output: d held at 1
        {0, 640, 320, 0},  // no blur
        {4, 640, 0, 4},    // no destination width: nothing to divide by
    };
    // The divisor d is the full width over the destination width, rounded and at least 1, and the
    // result is the pass count over d, rounded up. For 640 over 256, d is 3 and one pass remains;
    // rounding 2.5 down to 2 would leave two.
    for (const auto& c : cases)
        EXPECT_EQ(LightRaysRenderer::PolarBlurPasses(c.passes, c.full, c.dest), c.expected)
            << c.passes << " " << c.dest;
}

TEST(LightRaysRenderer, BadArgumentsAndFailedMapsLeaveNothingBuilt) {
    Scene s;
    const ShortRect area = s.area;
    const LongPoint origin{};
    EXPECT_THROW(LightRaysRenderer(nullptr, &s.keys, s.src, s.dst, nullptr, nullptr, area, origin,
                                   nullptr, 0),
                 LException);
    EXPECT_THROW(LightRaysRenderer(&s.host, nullptr, s.src, s.dst, nullptr, nullptr, area, origin,
                                   nullptr, 0),
                 LException);

    // A polar map too wide to carry colours fails after the noise map was
    // built; the noise map goes with it.
    Scene wide(4200, 2);
    wide.Option(kPolarResolution, 6);
    // The image output makes the map carry colours, which is what this width does not allow.
    wide.Option(kColor, kColorImage);
    wide.Option(kNoiseTarget, kNoiseOnLight);
    wide.Set(kNoiseStrength, 60);
    wide.Set(kNoiseContraction, 40);
    // Written as try and catch instead of EXPECT_THROW so that the error code can be read; the
    // failure line is reached if Make returns normally.
    try {
        wide.Make();
        ADD_FAILURE() << "no exception";
    } catch (const LException& e) {
        EXPECT_EQ(e.GetErrorCode(), -50);
    }
}

TEST(LightRaysRenderer, SettersReachTheChosenMap) {
    for (int polar : {0, 1}) {
        Scene s;
        s.Option(kPolarResolution, polar);
        auto r = s.Make();
        ChannelProcessMap a(s.H, s.W, false, true), b(s.H, s.W, false, true);
        Float32Map n(s.H, s.W, 0, 0, false, false);
        float table[5] = {};
        r->SetLightSourceMask(&a);
        r->SetLightOutputMask(&b);
        r->SetProcNoiseMap(&n, 7);
        r->SetAttenuationTable(table, 5);
        // Read through the base class, so the same checks serve both kinds of map. They compare
        // addresses: the map refers to the caller's objects and takes no copies, so the caller has
        // to keep them alive while rendering.
        const LightRayMap* m = r->GetRayMap();
        EXPECT_EQ(m->mLightSourceMask, &a);
        EXPECT_EQ(m->mOutputMask, &b);
        EXPECT_EQ(m->mProcNoiseMap, &n);
        EXPECT_EQ(m->mAttenuationTable, table);
        EXPECT_EQ(m->mTableCount, 5);
    }
}

namespace {

// A bright square in the middle of a dark frame lights the rays.
struct LitScene : Scene {
    // The square covers rows 6 to 9 and columns 9 to 14, that is 24 pixels around the middle of
    // the frame.
    explicit LitScene(int polar) : Scene(24, 16) {
        src.Fill(Rgb(255, 0, 0, 0));
        src.Fill(ShortRect(6, 9, 10, 15), Rgb(255, 200, 100, 50));
        Option(kPolarResolution, polar);
        Set(kRayLength, 80);
    }
    // Builds a new renderer for each call, so one scene can produce several outputs in turn. The
    // result is a copy, with the pixel of row y and column x at index y * W + x, and later calls
    // do not change it.
    std::vector<EnginePixel> Render(int color) {
        Option(kColor, color);
        auto r = Make();
        // Null unless the test has made a gradient; the matte and alpha outputs do without one.
        // The scene keeps ownership.
        r->SetGradient(gradient.get());
        EXPECT_FALSE(r->Render());
        std::vector<EnginePixel> out;
        for (SInt32 y = 0; y < H; ++y)
            for (SInt32 x = 0; x < W; ++x)
                out.push_back(*dst.PixelPtr(y, x));
        return out;
    }
    std::unique_ptr<ParametricGradient> gradient;
};

} // namespace

// The three views of the light intensity agree with each other: the matte
// and its inverse add up to full, the alpha output keeps the source's
// colours under the matte's level.
TEST(LightRaysRenderer, MatteAndAlphaOutputs) {
    for (int polar : {0, 1}) {
        LitScene s(polar);
        const auto matte = s.Render(kLightMatte);
        const auto inverse = s.Render(kInverseLightMatte);
        const auto alpha = s.Render(kColorAlpha);
        SInt32 lit = 0;
        for (size_t i = 0; i < matte.size(); ++i) {
            // Turns the index back into a row and a column: 204 is row 8, column 12 on a frame 24
            // wide.
            const EnginePixel source = *s.src.PixelPtr(SInt32(i) / s.W, SInt32(i) % s.W);
            ASSERT_EQ(matte[i].red, matte[i].blue) << polar << " " << i;
            ASSERT_EQ(matte[i].red + inverse[i].red, kEngineChannelMax) << polar << " " << i;
            ASSERT_EQ(alpha[i].alpha, matte[i].red) << polar << " " << i;
            ASSERT_EQ(alpha[i].red, source.red) << polar << " " << i;
            ASSERT_EQ(alpha[i].green, source.green) << polar << " " << i;
            lit += matte[i].red > 0;
        }
        // The light streams beyond the square it starts from.
        EXPECT_GT(lit, 6 * 4) << polar;
        // Row 8, column 12 lies inside the bright square, so the light has to be present at its
        // origin too.
        EXPECT_GT(matte[size_t(8 * s.W + 12)].red, 0) << polar;
    }
}

TEST(LightRaysRenderer, ColorizeAndImageOutputs) {
    for (int polar : {0, 1}) {
        // One colour: every lit pixel is that colour when the light is drawn
        // alone ("None").
        LitScene s(polar);
        s.Option(kApplyMode, 1);
        s.gradient = std::make_unique<ParametricGradient>(eColorSpaceRGB, 0, 1, 0, 0, 0, 0, 0, 1, 0,
                                                          eGradientLoopOff, 0);
        // Both ends of the gradient are the same blue, so the colour cannot depend on where in the
        // gradient a light level falls.
        s.gradient->AddColor(Rgb(255, 0, 0, 255));
        s.gradient->AddColor(Rgb(255, 0, 0, 255));
        const auto colours = s.Render(kColorize);
        ASSERT_NE(s.gradient->ColorTable(), nullptr);
        EXPECT_EQ(s.gradient->TableSize(), 1024u);
        // The carried colours are the colour layer's green.
        const auto carried = s.Render(kColorImage);
        SInt32 lit = 0;
        for (size_t i = 0; i < colours.size(); ++i) {
            // Unlit pixels are skipped because the light is drawn alone and they hold no colour to
            // compare. The carried image is checked at the same places, as both outputs come from
            // the same light.
            if (colours[i].alpha == 0)
                continue;
            ++lit;
            ASSERT_EQ(colours[i].red, 0) << polar << " " << i;
            ASSERT_EQ(colours[i].green, 0) << polar << " " << i;
            ASSERT_GT(colours[i].blue, 0) << polar << " " << i;
            ASSERT_EQ(carried[i].red, 0) << polar << " " << i;
            ASSERT_EQ(carried[i].blue, 0) << polar << " " << i;
        }
        EXPECT_GT(lit, 6 * 4) << polar;
    }
    // Without a gradient the colouring is refused, not crashed into.
    LitScene s(0);
    s.Option(kColor, kColorize);
    // Calling Make directly bypasses LitScene's Render, so SetGradient is not called here.
    EXPECT_THROW(s.Make()->Render(), LException);
}

// "Light over Edges" lays the light over the edge colour where the source
// map is, instead of over the source.
TEST(LightRaysRenderer, LightOverEdges) {
    for (int polar : {0, 1}) {
        auto render = [&](bool edges) {
            LitScene s(polar);
            s.Option(kApplyMode, 0); // behind: the laid-on image covers the light
            // With apply mode 0 the composite stays None either way, so the two runs differ just
            // in the image that is laid over the light.
            s.Option(kLightOverEdges, edges);
            s.keys.fValues[kEdgeColor] = ParameterValue(Pix32(255, 0, 0, 255));
            s.gradient = std::make_unique<ParametricGradient>(eColorSpaceRGB, 0, 1, 0, 0, 0, 0, 0,
                                                              1, 0, eGradientLoopOff, 0);
            // White light has equal red and blue, so any tint in the result must come from the
            // image laid over it.
            s.gradient->AddColor(Rgb(255, 255, 255, 255));
            s.gradient->AddColor(Rgb(255, 255, 255, 255));
            const auto out = s.Render(kColorize);
            return out[size_t(8 * s.W + 12)]; // inside the bright square
        };
        // The source has red 200 against blue 50 and the edge colour is pure blue, so comparing
        // the two channels shows which one covers the light without fixing exact levels.
        const EnginePixel plain = render(false), edges = render(true);
        EXPECT_GT(plain.red, plain.blue) << polar; // the source's orange
        EXPECT_GT(edges.blue, edges.red) << polar; // the edge colour
    }
}
