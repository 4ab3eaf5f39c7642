/*
 * Tests a map that spreads light outward from a point over a grid of pixel corners, one row and
 * column larger than the frame. Settings are read at construction, a channel map is made from the
 * source, and each grid point then mixes light carried from neighbours nearer the light with its
 * own raw value. A radial matte and threshold shape the masked map, from which pixel light, alpha
 * and colour are read. The tests check these steps against hand-computed numbers, then compare
 * serial with parallel runs and exercise aborts and exceptions.
 */
#include "render/lighting/LightAttenuationMap.h"

#include "ScopedProcessorCount.h"
#include "LightFrames.h"
#include "ThrowingHost.h"
#include "foundation/LException.h"
#include "image/ChannelProcessMap.h"
#include "image/PixWorld.h"
#include "image/ProcessMap.h"
#include "render/lightrays/CarriedColors.h"
#include "render/noise/NoiseProcessMap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <vector>

using namespace zkt;
using namespace zkt::lightatten;

namespace {

constexpr SInt32 kW = 8, kH = 6;
// Held as long long so that it can be passed to std::min together with the wide fixed-point
// products below.
constexpr long long kFull = kEngineChannelMax;

// The protected state and steps, for checks against hand-computed values.
class Probe : public LightAttenuationMap {
public:
    using LightAttenuationMap::Attenuation;
    using LightAttenuationMap::ComputeRawIntensity;
    using LightAttenuationMap::ComputeScratchLineIntensity;
    using LightAttenuationMap::fColorMap;
    using LightAttenuationMap::fDirectionalTuning;
    using LightAttenuationMap::fDY;
    using LightAttenuationMap::fGain;
    using LightAttenuationMap::fInnerBlend2;
    using LightAttenuationMap::fInnerRadius2;
    using LightAttenuationMap::fLightThreshold;
    using LightAttenuationMap::fLightX;
    using LightAttenuationMap::fLightY;
    using LightAttenuationMap::fNoiseScale;
    using LightAttenuationMap::fOuterBlend2;
    using LightAttenuationMap::fOuterRadius2;
    using LightAttenuationMap::fSourceThreshold;
    using LightAttenuationMap::fStepPower;
    using LightAttenuationMap::LightAttenuationMap;
    using LightAttenuationMap::MakeChannelMap;
    using LightAttenuationMap::PreviousIntensity;
    using LightAttenuationMap::PreviousIntensityMixXGTY;
    using LightAttenuationMap::StoreMattedIntensity;
};

// Takes 8-bit values whatever the build depth. Alpha comes last here but first in the call to Rgb.
EnginePixel Grey(int v8, int a8 = 255) {
    return lightframes::Rgb(a8, v8, v8, v8);
}

struct Scene : lightframes::LightFrame {
    Scene() : LightFrame(kW, kH) {
        src.Fill(Grey(255));
        colors.Fill(Grey(255));
    }
    // The map has one value per pixel, rows before columns, and 1024 stands for full coverage. It
    // is shaped like the frame, not like the larger corner grid.
    void Chooser(SInt32 value) {
        chooser = std::make_unique<ChannelProcessMap>(kH, kW, false, true);
        chooser->Set(value);
    }
    // Builds a fresh map from the scene as it stands. Tests that change a setting call this again
    // instead of expecting an existing map to follow.
    std::unique_ptr<Probe> Make(bool withColors = false, const ShortRect* ref = nullptr,
                                const LongPoint* offset = nullptr) {
        return MakeMap<Probe>(withColors, ref, offset);
    }
};

// Positions are fractions of the frame: 0.25 of 8 columns is 2 and 0.5 of 6 rows is 3. With a
// reference rectangle its size is used instead and the offset is added, giving 16 * 0.25 + 1 = 5
// and 12 * 0.5 + 2 = 8.
TEST(LightAttenuationMap, ConstructionReadsItsSettings) {
    Scene s;
    s.Set(kLightSourceX, 0.25f);
    s.Set(kLightSourceY, 0.5f);
    auto m = s.Make();
    EXPECT_FLOAT_EQ(m->fLightX, 2.0f);
    EXPECT_FLOAT_EQ(m->fLightY, 3.0f);
    EXPECT_EQ(m->fOuterBlend2, 1e20f); // radial matte off
    EXPECT_EQ(m->fInnerRadius2, 0.0f);
    EXPECT_EQ(m->fStepPower, 1);

    const ShortRect ref(0, 0, 12, 16); // top, left, bottom, right
    const LongPoint offset{1, 2};      // h, v
    m = s.Make(false, &ref, &offset);
    EXPECT_FLOAT_EQ(m->fLightX, 16 * 0.25f + 1);
    EXPECT_FLOAT_EQ(m->fLightY, 12 * 0.5f + 2);

    s.Set(kLightThreshold, 10.0f); // 204.8
    s.Set(kSourceThreshold, 1.0f); // 327.68
    s.Set(kIntensity, 150.0f);
    s.Set(kDirectionalTuning, 50.0f);
    s.Option(kRadialMatteOn, 1);
    s.Set(kInsideRadius, 10.0f); // 0.8 px at scale 8 / 100
    s.Set(kInsideBlend, 20.0f);  // 1.6 px: past the radius
    s.Set(kOutsideRadius, 50.0f);
    s.Set(kOutsideBlend, 25.0f);
    s.Set(kNoiseStrength, 50.0f);
    s.host.fFieldRendering = true;
    s.Extent(20.0f); // 2.5 rounds away from zero
    m = s.Make();
    EXPECT_EQ(m->fLightThreshold, 205);
    EXPECT_EQ(m->fSourceThreshold, 328);
    // Percentages become fixed point with 256 as 100: an intensity of 150 gives 384 and a tuning
    // of 50 gives 128.
    EXPECT_EQ(m->fGain, 384);
    EXPECT_EQ(m->fDirectionalTuning, 128);
    EXPECT_NEAR(m->fInnerRadius2, 0.64f, 1e-5);
    // Radii are kept squared but with their sign. The blend reaches 1.6 px inward from a radius of
    // 0.8 px, so its end is at -0.8 px and is stored as -0.64.
    EXPECT_NEAR(m->fInnerBlend2, -0.64f, 1e-5);
    EXPECT_NEAR(m->fOuterRadius2, 16.0f, 1e-4);
    // The outer blend lies beyond the radius: 4 px plus 2 px ends at 6 px, stored as 36.
    EXPECT_NEAR(m->fOuterBlend2, 36.0f, 1e-4);
    EXPECT_FLOAT_EQ(m->fNoiseScale, 0.5f / 4096);
    EXPECT_EQ(m->fStepPower, 3);
    EXPECT_FLOAT_EQ(m->fDY[0], 2 * 3.0f); // fields count vertical distance twice
    m->SetLightMapInsideRadiusMode(kInsideRadiusFullLight);
    // Full-light mode lifts the negative inner end to zero, so the blend then starts at the light
    // itself.
    EXPECT_EQ(m->fInnerBlend2, 0.0f);

    s.Option(kSignedNoise, 1);
    // Signed noise spans half as many steps on each side of zero, hence the divisor of 2048
    // instead of 4096.
    EXPECT_FLOAT_EQ(s.Make()->fNoiseScale, 0.5f / 2048);
}

TEST(LightAttenuationMap, ColourImageSmallerThanTheFrameIsRefused) {
    Scene s;
    s.colors = PixWorld(kW - 1, kH);
    // The size check applies when colours are carried, so the map has to be requested with them.
    EXPECT_THROW(s.Make(true), LException);
}

// A frame without pixels still has one grid corner, (0, 0), which must be readable and dark.
// ComputeMap returns false because nothing was aborted, and the output calls must cope with having
// no pixel to write.
TEST(LightAttenuationMap, AnEmptyFrameLightsNothing) {
    Scene s;
    s.src = PixWorld(0, 0);
    s.dst = PixWorld(0, 0);
    s.colors = PixWorld(0, 0);
    auto m = s.Make(true);
    EXPECT_FALSE(m->ComputeMap());
    m->ApplyAlpha(kWipeReplaceAlpha, 1, 0);
    m->MixColorMap(LightMixDataBlock());
    EXPECT_EQ(m->GetMaskedIntensityMap()->MapValue(0, 0), 0);
}

TEST(LightAttenuationMap, ChannelMaps) {
    Scene s;
    auto m = s.Make();
    m->MakeChannelMap();
    // White opaque: four channel values summed, >> 3.
    const SInt32 raw = m->ComputeRawIntensity(3, 4);
    EXPECT_EQ(raw, ZKT_IS_16BIT ? 0x8000 : 0x7F80);
    // A corner point of the grid touches a single pixel, which then stands in for all four. The
    // sum is therefore the same as in the interior: 4 * 0xFF00 >> 3 = 0x7F80 in the 8-bit build.
    EXPECT_EQ(m->ComputeRawIntensity(0, 0), raw); // the border repeats its pixels
    EXPECT_EQ(m->ComputeRawIntensity(kH, kW), raw);

    s.src.Fill(Grey(255, 0)); // luma times alpha
    m = s.Make();
    m->MakeChannelMap();
    EXPECT_EQ(m->ComputeRawIntensity(3, 4), 0);

    s.Option(kLightFrom, 11); // pixel chooser, shifted and clipped
    s.Chooser(1024);
    m = s.Make();
    m->MakeChannelMap();
    EXPECT_EQ(m->GetChannelMap()->MapValue(2, 2), 0xFFFF);
    // Without a chooser the same light source has nothing to read, and the channel map must come
    // out as zero.
    s.chooser.reset();
    m = s.Make();
    m->MakeChannelMap();
    EXPECT_EQ(m->GetChannelMap()->MapValue(2, 2), 0);
}

TEST(LightAttenuationMap, EdgeSourcesLightTheEdges) {
    for (int from : {3, 4, 5, 6}) {
        Scene s;
        s.src = PixWorld(24, 24);
        s.dst = PixWorld(24, 24);
        // An opaque white square from 6 to 18 on transparent black gives an edge in both luma and
        // alpha, so each edge source has something to find.
        s.src.Fill(Grey(0, 0));
        s.src.Fill(ShortRect(6, 6, 18, 18), Grey(255));
        s.Option(kLightFrom, from);
        s.Set(kThicknessIntensity, 50);
        s.Set(kCartoonThreshold, 50);
        s.Set(kEdgeStrokeLevel, 100);
        auto m = s.Make();
        EXPECT_FALSE(m->ComputeMap()) << from;
        const ProcessMap* map = m->GetChannelMap();
        ASSERT_NE(map, nullptr) << from;
        SInt32 edge = 0;
        for (SInt32 y = 0; y < map->Height(); ++y)
            for (SInt32 x = 0; x < map->Width(); ++x) {
                EXPECT_GE(map->MapValue(y, x), 0) << from;
                EXPECT_LE(map->MapValue(y, x), 0xFFFF) << from;
                // This window straddles the left side of the square at column 6 and stays clear of
                // its corners. Taking the maximum avoids depending on exactly where an edge source
                // draws its line.
                if (x >= 4 && x <= 7 && y >= 8 && y <= 16)
                    edge = std::max(edge, map->MapValue(y, x));
            }
        EXPECT_GT(edge, 0) << from;
        EXPECT_EQ(map->MapValue(0, 0), 0) << from; // far from any edge
    }
}

// Turns a loss a into the kept share as 16.16 fixed point, rounding by adding a half before
// truncating. T(0.3) is 0.7 * 65536 = 45875.2, which gives 45875.
double T(double a) {
    return std::trunc((1.0 - a) * 65536.0 + 0.5);
}

// The result is the share of carried light that is kept, with 65536 as all of it. In law 3 the
// loss is 0.3 times x. A minimum influence of 200 thousandths caps it at 0.8, which is why x = 10
// does not reach 3. A positive holdout of 25 is 2 px and takes 4 off the squared distance, so 5
// acts as 1. A holdout of -5 is 0.4 px and adds 0.16.
TEST(LightAttenuationMap, AttenuationLaws) {
    struct Case {
        const char* name;
        std::map<uint32_t, float> params;
        float aspectX;
        SInt32 prev, raw;
        float dist2;
        double expected;
    };
    const double e1 = std::exp(-1.0);
    // Ray Length 8 = the reference width, so x is the squared distance.
    const Case cases[] = {
        {"law 0 at the centre", {}, kW, 0, 0, 0, 65536},
        {"law 0 far", {}, kW, 0, 0, 100, 0},
        {"law 0", {}, kW, 0, 0, 1, T(1 - e1)},
        {"law 1", {{kAttenuation, 1}}, kW, 0, 0, 25, T(1 - e1)},
        {"law 2", {{kAttenuation, 2}}, kW, 0, 0, 20, T(1 - e1)},
        {"law 3", {{kAttenuation, 3}}, kW, 0, 0, 1, T(0.3)},
        {"law 4", {{kAttenuation, 4}}, kW, 0, 0, 0.25f, T(0.3)},
        {"law 5", {{kAttenuation, 5}}, kW, 0, 0, 0.0625f, T(0.3)},
        {"law 3 capped", {{kAttenuation, 3}, {kMinimumInfluence, 200}}, kW, 0, 0, 10, T(0.8)},
        {"unknown law acts as 0", {{kAttenuation, 9}}, kW, 0, 0, 1, T(1 - e1)},
        {"minimum influence 1000", {{kMinimumInfluence, 1000}}, kW, 0, 0, 50, 65536},
        {"law 6", {{kAttenuation, 6}, {kRayLength, 50}}, kW, 0, 0, 77, 32768},
        {"law 6 at half resolution",
         {{kAttenuation, 6}, {kRayLength, 50}},
         2 * kW,
         0,
         0,
         77,
         49152},
        {"positive holdout", {{kAttenuation, 3}, {kHoldoutRadius, 25}}, kW, 0, 0, 5, T(0.3)},
        {"negative holdout near",
         {{kAttenuation, 3}, {kHoldoutRadius, -25}},
         kW,
         0,
         0,
         0.5f,
         T(0.15)},
        {"negative holdout far",
         {{kAttenuation, 3}, {kHoldoutRadius, -5}},
         kW,
         0,
         0,
         2.5f,
         T(0.3 * (2.5 + 0.16))},
        {"one way brighter",
         {{kAttenuation, 6}, {kRayLength, 50}, {kAttenuationBias, 1}, {kExtendRays, 50}},
         kW,
         0,
         0x8000,
         1,
         T(0.25)},
        {"one way darker",
         {{kAttenuation, 6}, {kRayLength, 50}, {kAttenuationBias, 1}, {kExtendRays, 50}},
         kW,
         0x8000,
         0,
         1,
         32768},
        {"two way darker",
         {{kAttenuation, 6}, {kRayLength, 50}, {kAttenuationBias, 2}, {kExtendRays, 50}},
         kW,
         0x8000,
         0,
         1,
         T(0.75)},
        {"contrast",
         {{kAttenuation, 6}, {kRayLength, 50}, {kAttenuationBias, 3}, {kExtendRays, 50}},
         kW,
         0,
         0x4000,
         1,
         T(0.625)},
    };
    // The bias cases start from a loss of 0.5 and compare the raw light with the light carried in.
    // One-way bias halves the loss where the raw light is brighter and leaves it alone where
    // darker; two-way also raises it to 0.75 where darker. For contrast, a difference of 0x4000,
    // half of full, moves the loss half as far, to 0.625.
    for (const Case& c : cases) {
        Scene s;
        s.Set(kRayLength, float(kW));
        for (const auto& [id, v] : c.params) {
            // These two settings are menu choices stored as integers, while the others are stored
            // as floats, so they need different setters.
            if (id == kAttenuation || id == kAttenuationBias)
                s.Option(id, int(v));
            else
                s.Set(id, v);
        }
        s.Extent(c.aspectX);
        auto m = s.Make();
        EXPECT_EQ(m->Attenuation(c.prev, c.raw, c.dist2, 1, 1), SInt32(c.expected)) << c.name;
    }
}

// Target 3 scales the loss by coverage, so half coverage turns 0.5 into 0.25 and none keeps all
// the light. Target 4 works the other way, pushing the loss towards 1 as coverage falls: half
// gives 0.75 and none lets nothing through. Target 5 leaves attenuation alone.
TEST(LightAttenuationMap, AttenuationUnderTheChooser) {
    struct Case {
        int target;
        SInt32 coverage;
        double expected;
    };
    // Law 6 at Ray Length 50: a = 0.5 before the chooser.
    const Case cases[] = {{3, 1024, 32768},  {3, 512, T(0.25)}, {3, 0, 65536},
                          {4, 512, T(0.75)}, {4, 0, 0},         {5, 0, 32768}};
    for (const Case& c : cases) {
        Scene s;
        s.Option(kAttenuation, 6);
        s.Set(kRayLength, 50);
        s.Option(kPixelChooserTarget, c.target);
        s.Chooser(c.coverage);
        auto m = s.Make();
        EXPECT_EQ(m->Attenuation(0, 0, 1, 2, 2), SInt32(c.expected))
            << c.target << " " << c.coverage;
    }
    // The last grid row and column read the last pixel.
    Scene s;
    s.Option(kAttenuation, 6);
    s.Set(kRayLength, 50);
    s.Option(kPixelChooserTarget, 4);
    s.Chooser(1024);
    // The grid has one more row and column than the chooser, so (kH, kW) has to clamp to this
    // pixel. The last check clamps only the row and lands on an untouched pixel in column kW - 2,
    // which still has full coverage.
    s.chooser->SetMapValue(kH - 1, kW - 1, 0);
    auto m = s.Make();
    EXPECT_EQ(m->Attenuation(0, 0, 1, kH, kW), 0);
    EXPECT_EQ(m->Attenuation(0, 0, 1, kH - 1, kW - 1), 0);
    EXPECT_EQ(m->Attenuation(0, 0, 1, kH, kW - 2), 32768);
}

TEST(LightAttenuationMap, Noise) {
    struct Case {
        const char* name;
        int affects;
        bool bidirectional;
        SInt32 q;
    };
    // Noise Intensity 100: n = q / 4096, or q / 2048 bidirectional.
    const Case cases[] = {
        {"attenuation, positive", 2, true, 1024},   {"attenuation, full", 2, true, 2048},
        {"attenuation, negative", 2, false, -1024}, {"source, positive", 1, false, 2048},
        {"source, negative", 1, true, -1024},       {"light, positive", 3, false, 1024},
        {"light, negative", 3, true, -4096},        {"view noise changes nothing", 4, false, 1024}};
    for (const Case& c : cases) {
        Scene s;
        s.Option(kAttenuation, 6);
        s.Set(kRayLength, 50); // a = 0.5
        s.Set(kNoiseStrength, 100);
        s.Option(kNoiseTarget, c.affects);
        s.Option(kSignedNoise, c.bidirectional ? 1 : 0);
        s.Noise(c.q);
        auto m = s.Make();
        m->MakeChannelMap();
        // Positive noise scales the affected quantity down and negative noise strengthens it, with
        // the size limited to 1. For a q of 1024 in bidirectional mode n is 0.5, which halves the
        // loss of 0.5 to 0.25. For -1024 in the other mode n is -0.25, which raises it to 1 - 0.75
        // * 0.5 = 0.625.
        const double n = c.q / (c.bidirectional ? 2048.0 : 4096.0);
        const double cut = std::min(std::fabs(n), 1.0);
        const double a = c.affects != 2 ? 0.5 : n > 0 ? (1 - cut) * 0.5 : 1 - (1 - cut) * 0.5;
        EXPECT_EQ(m->Attenuation(0, 0, 1, 2, 2), SInt32(T(a))) << c.name;

        // Four equal pixels are summed before noise is applied, and the shift comes last, so the
        // truncation has to happen in the same order here. Strengthened source light is capped at
        // 0x8000.
        const long long s4 = ZKT_IS_16BIT ? 4LL * m->GetChannelMap()->MapValue(2, 2) : 4 * 0xFF00;
        long long raw = s4 >> 3;
        if (c.affects == 1)
            raw = n > 0 ? (long long)((1 - cut) * double(s4)) >> 3
                        : std::min((long long)(double(s4) * (1 + cut)) >> 3, 0x8000LL);
        EXPECT_EQ(m->ComputeRawIntensity(2, 2), raw) << c.name;

        for (SInt32 r : {0, 1})
            for (SInt32 col : {0, 1})
                m->GetMaskedIntensityMap()->SetMapValue(r, col, 0x4000);
        // Four corners of 0x4000 sum to 0x10000; 256 is added and the result is multiplied by the
        // gain, 256 at normal intensity. Both read-outs shift this product down by different
        // amounts.
        const double lit = (0x10000 + 256) * 256.0;
        double light = lit;
        if (c.affects == 3)
            light = n > 0 ? std::trunc((1 - cut) * lit)
                          : std::min(std::trunc(lit * (1 + cut)), 2147483648.0);
        EXPECT_EQ(m->LightIntensity10Bit(0, 0, 1, 1), (unsigned long)(light) >> 15) << c.name;
        // The 12-bit read-out is expected to ignore light noise, so it is compared with the
        // unmodified product in every case.
        EXPECT_EQ(m->LightIntensity12Bit(0, 0, 1, 1), (unsigned long)(lit) >> 13) << c.name;
    }
}

TEST(LightAttenuationMap, NeighbourWeights) {
    Scene s;
    s.Set(kLightSourceX, 0);
    s.Set(kLightSourceY, 0); // the light on grid point (0, 0)
    auto m = s.Make();
    UInt32 h, v, d;
    // The ray from (0, 0) to row 1, column 2 passes column 1 at row 0.5. That is midway between
    // the horizontal neighbour (1, 1) and the diagonal one (0, 1), so each gets half of 0x10000.
    m->PreviousIntensityMixXGTY(1, 2, 0, 1, h, v, d); // the ray crosses mid-row
    EXPECT_EQ(h, 0x8000u);
    EXPECT_EQ(v, 0u);
    EXPECT_EQ(d, 0x8000u);
    m->PreviousIntensityMixXGTY(2, 2, 1, 1, h, v, d); // 45 degrees: the diagonal alone
    EXPECT_EQ(d, 0x10000u);
    EXPECT_EQ(h + v, 0u);

    m->GetMaskedIntensityMap()->SetMapValue(1, 1, 1000); // horizontal
    m->GetMaskedIntensityMap()->SetMapValue(0, 2, 2000); // vertical
    m->GetMaskedIntensityMap()->SetMapValue(0, 1, 5000); // diagonal
    EXPECT_EQ(m->PreviousIntensity(1, 2, 0, 1), (1000 + 5000) / 2);

    s.Set(kDirectionalTuning, 50);
    s.Set(kHVBias, 0);
    auto tuned = s.Make();
    // A tuning of 50 moves a quarter of the diagonal's weight, 0x2000 of 0x8000, to the vertical
    // neighbour. The weights must still add up to 0x10000, or light would be gained or lost at
    // each step.
    tuned->PreviousIntensityMixXGTY(1, 2, 0, 1, h, v, d);
    EXPECT_EQ(d, 0x6000u);
    EXPECT_EQ(h, 0x8000u);
    EXPECT_EQ(v, 0x2000u);

    struct Bias {
        float hv;
        SInt32 expected;
    };
    // Without bias the result is 3000. At -100 it is three quarters of that plus a quarter of the
    // vertical 2000, which makes 2750. At 100 it is half of that plus half of the horizontal 1000,
    // which makes 2000.
    for (const Bias& b : {Bias{-100, (3000 + 8000) / 4}, Bias{100, (3000 + 1000) / 2}}) {
        s.Set(kDirectionalTuning, 0);
        s.Set(kHVBias, b.hv);
        auto biased = s.Make();
        biased->GetMaskedIntensityMap()->SetMapValue(1, 1, 1000);
        biased->GetMaskedIntensityMap()->SetMapValue(0, 2, 2000);
        biased->GetMaskedIntensityMap()->SetMapValue(0, 1, 5000);
        EXPECT_EQ(biased->PreviousIntensity(1, 2, 0, 1), b.expected) << b.hv;
    }
}

TEST(LightAttenuationMap, RadialMatteAndThreshold) {
    Scene s;
    s.Option(kRadialMatteOn, 1);
    s.Set(kInsideRadius, 25);   // 2 px
    s.Set(kInsideBlend, 12.5f); // down to 1 px
    s.Set(kOutsideRadius, 50);  // 4 px
    s.Set(kOutsideBlend, 25);   // to 6 px
    s.Set(kLightThreshold, 10); // 205
    auto m = s.Make();
    ProcessMap* masked = m->GetMaskedIntensityMap();
    // Writes one point and reads it back, so every call overwrites the last and needs no reset
    // between cases.
    auto stored = [&](float dist2, SInt32 a) {
        m->StoreMattedIntensity(0, 0, dist2, a);
        return masked->MapValue(0, 0);
    };
    EXPECT_EQ(stored(9, 0x4000), 0x4000 - 205);
    EXPECT_EQ(stored(37, 0x4000), 0);
    // The blend is linear in squared distance, not in distance. At 26 it is (36 - 26) / (36 - 16)
    // = 0.5, so 16384 is halved to 8192, and the threshold is subtracted afterwards to leave 7987.
    const SInt32 f = SInt32((36.0 - 26) / (36 - 16) * 65536 + 0.5);
    EXPECT_EQ(stored(26, 0x4000), ((0x4000LL * f) >> 16) - 205);
    EXPECT_EQ(stored(0.5f, 0x4000), 0); // below the inner blend: the hole
    const SInt32 g = SInt32((2.5 - 1) / (4 - 1) * 65536 + 0.5);
    EXPECT_EQ(stored(2.5f, 0x4000), ((0x4000LL * g) >> 16) - 205);
    EXPECT_EQ(stored(9, 100), 0); // under the threshold

    m->SetLightMapInsideRadiusMode(kInsideRadiusFullLight);
    // In this mode the hole becomes fully lit even when no light arrives. Across the blend the
    // value moves towards 0x8000 instead of 0: halfway from 0x4000 it is 0x6000, less the
    // threshold.
    EXPECT_EQ(stored(0.5f, 0), 0x8000 - 205);
    const SInt32 g1 = SInt32((4 - 2.5) / (4 - 1) * 65536 + 0.5);
    EXPECT_EQ(stored(2.5f, 0x4000), 0x8000 - ((0x4000LL * (0x8000 - (g1 >> 1))) >> 15) - 205);
}

TEST(LightAttenuationMap, SeedLineInterpolatesBetweenTheSeedRows) {
    Scene s;
    s.Set(kLightSourceX, 4.5f / kW);
    s.Set(kLightSourceY, 3.5f / kH);
    s.Option(kAttenuation, 6);
    s.Set(kRayLength, 100); // keeps only the carried light
    auto m = s.Make();
    m->MakeChannelMap();
    m->GetMaskedIntensityMap()->SetMapValue(3, 4, 1000);
    m->GetMaskedIntensityMap()->SetMapValue(4, 4, 4000);
    m->ComputeScratchLineIntensity(3, 4, 3, 4);
    // The light sits half a column to the right of column 4 and 1.5 columns from column 3. On the
    // way to (3, 3) the ray has covered a third of its run at column 4, where it is a third of the
    // way from row 3 to row 4. The result is 1000 + 999 = 1999 after truncation.
    const SInt32 w = SInt32(0.5 / 1.5 * 65536 + 0.5);
    EXPECT_EQ(m->GetIntensityMap()->MapValue(3, 3), 1000 + ((3000LL * w) >> 16));
}

struct SeedCase {
    const char* name;
    float x, y; // light in pixels
    SInt32 top, bottom;
};

// The seed rows bracket the light. They coincide when it lies on a grid row, are neighbours when
// it lies between two, and clamp to the first or last row when it is off the frame.
TEST(LightAttenuationMap, SeedsAndEveryPointFilled) {
    const SeedCase cases[] = {{"on a grid point", 4, 3, 3, 3},
                              {"inside a pixel", 4.5f, 3.5f, 3, 4},
                              {"off the frame, upper left", -2, -1, 0, 0},
                              {"off the frame, lower right", 11, 9, kH, kH}};
    for (const SeedCase& c : cases) {
        Scene s;
        s.Set(kLightSourceX, c.x / kW);
        s.Set(kLightSourceY, c.y / kH);
        s.Option(kAttenuation, 6);
        s.Set(kRayLength, 50);
        auto m = s.Make();
        EXPECT_FALSE(m->ComputeMap()) << c.name;
        EXPECT_EQ(m->GetTopSeedRow(), c.top) << c.name;
        EXPECT_EQ(m->GetBottomSeedRow(), c.bottom) << c.name;
        // A uniform source spreads its own light everywhere but at the light.
        const SInt32 raw = ZKT_IS_16BIT ? 0x8000 : 0x7F80;
        for (SInt32 r = 0; r <= kH; ++r)
            for (SInt32 col = 0; col <= kW; ++col) {
                // The point at the light itself has no neighbour nearer the light to carry from,
                // so it is left out of the uniform check.
                const bool atLight = float(r) == c.y && float(col) == c.x;
                if (!atLight) {
                    ASSERT_EQ(m->GetMaskedIntensityMap()->MapValue(r, col), raw)
                        << c.name << " " << r << "," << col;
                }
            }
    }
}

// Point (1, 1) has a squared distance of 2, inside the limit of 4, while (3, 3) has 18. The
// unmasked map is checked as well, which shows that distant points are skipped and not merely
// matted away.
TEST(LightAttenuationMap, OutsideTheBlendNothingIsComputed) {
    Scene s;
    s.Set(kLightSourceX, 0);
    s.Set(kLightSourceY, 0);
    s.Option(kRadialMatteOn, 1);
    s.Set(kOutsideRadius, 25); // 2 px
    auto m = s.Make();
    m->ComputeMap();
    EXPECT_NE(m->GetIntensityMap()->MapValue(1, 1), 0);
    EXPECT_EQ(m->GetIntensityMap()->MapValue(3, 3), 0);
    EXPECT_EQ(m->GetMaskedIntensityMap()->MapValue(3, 3), 0);
}

// A varied frame for comparing computation paths.
void Texture(Scene& s) {
    // The multipliers make neighbouring pixels differ, so a point that reads the wrong neighbour,
    // or reads it before it is ready, changes the result. The fractional light position and the
    // bias settings bring all the neighbour weights into play.
    for (SInt32 y = 0; y < kH; ++y)
        for (SInt32 x = 0; x < kW; ++x) {
            s.src.LineStart(y)[x] = Grey((x * 37 + y * 91) % 256, (x * 13 + y * 50 + 60) % 256);
            s.colors.LineStart(y)[x] = Grey((x * 71 + y * 29) % 256, (y * 40 + 100) % 256);
        }
    s.Set(kLightSourceX, 4.3f / kW);
    s.Set(kLightSourceY, 2.6f / kH);
    s.Set(kRayLength, 30);
    s.Set(kDirectionalTuning, 30);
    s.Set(kHVBias, -20);
    s.Option(kAttenuationBias, 2);
    s.Set(kExtendRays, 40);
    s.Set(kMinimumInfluence, 100);
}

struct Result {
    std::vector<SInt32> masked;
    std::vector<UInt16> colors;
};

Result Compute(int cpus) {
    // The processor count holds for the life of this object, so it has to be created before the
    // map is made and computed.
    ScopedProcessorCount count(cpus);
    Scene s;
    Texture(s);
    auto m = s.Make(true);
    EXPECT_FALSE(m->ComputeMap());
    Result r;
    for (SInt32 y = 0; y <= kH; ++y)
        for (SInt32 x = 0; x <= kW; ++x) {
            r.masked.push_back(m->GetMaskedIntensityMap()->MapValue(y, x));
            const Pix64 p = m->GetColorMap().Pixel(y, x);
            r.colors.insert(r.colors.end(), {p.alpha, p.red, p.green, p.blue});
        }
    return r;
}

TEST(LightAttenuationMap, QuadrantJobsEqualTheSerialMap) {
    // Equality is exact, with no tolerance: a point depends only on finished neighbours, so
    // splitting the work must not change a single bit.
    const Result serial = Compute(1), jobs = Compute(4);
    EXPECT_EQ(serial.masked, jobs.masked);
    EXPECT_EQ(serial.colors, jobs.colors);
}

TEST(LightAttenuationMap, TilesOfALargeFrameEqualOneThread) {
    // Quadrants of several strips and row blocks, a wavefront of tiles at a
    // time on four workers, with and without carried colours, the light
    // inside the frame, on a pixel corner and off it.
    constexpr SInt32 w = 331, h = 97;
    auto compute = [&](float x, float y, int cpus, bool colors) {
        ScopedProcessorCount count(cpus);
        lightframes::LightFrame f(w, h, x, y);
        for (SInt32 r = 0; r < h; ++r)
            for (SInt32 c = 0; c < w; ++c) {
                f.src.LineStart(r)[c] = Grey((c * 37 + r * 91) % 256, (c * 13 + r * 50 + 60) % 256);
                f.colors.LineStart(r)[c] = Grey((c * 71 + r * 29) % 256, (r * 40 + 100) % 256);
            }
        f.Set(kRayLength, 30);
        f.Set(kDirectionalTuning, 30);
        f.Set(kHVBias, -20);
        f.Option(kAttenuationBias, 2);
        f.Set(kExtendRays, 40);
        f.Set(kMinimumInfluence, 100);
        auto m = f.MakeMap<Probe>(colors);
        EXPECT_FALSE(m->ComputeMap());
        Result r;
        for (SInt32 y = 0; y <= h; ++y)
            for (SInt32 x = 0; x <= w; ++x) {
                // Masked and unmasked values alternate in one vector. Comparing it covers both
                // maps, including points where the matte would hide a difference.
                r.masked.push_back(m->GetMaskedIntensityMap()->MapValue(y, x));
                r.masked.push_back(m->GetIntensityMap()->MapValue(y, x));
                if (colors) {
                    const Pix64 p = m->GetColorMap().Pixel(y, x);
                    r.colors.insert(r.colors.end(), {p.alpha, p.red, p.green, p.blue});
                }
            }
        return r;
    };
    for (bool colors : {false, true})
        for (const auto& c : {std::pair{0.31f, 0.62f}, {0.5f, 0.5f}, {1.2f, -0.1f}}) {
            SCOPED_TRACE(testing::Message()
                         << c.first << "," << c.second << (colors ? " colours" : ""));
            const Result one = compute(c.first, c.second, 1, colors);
            const Result four = compute(c.first, c.second, 4, colors);
            EXPECT_EQ(one.masked, four.masked);
            EXPECT_EQ(one.colors, four.colors);
        }
}

TEST(LightAttenuationMap, StopsAndViews) {
    {
        Scene s;
        s.Option(kColor, 5); // only the channel map
        auto m = s.Make();
        EXPECT_FALSE(m->ComputeMap());
        EXPECT_EQ(m->GetMaskedIntensityMap()->MapValue(0, 0), 0);
        EXPECT_NE(m->GetChannelMap()->MapValue(0, 0), 0);
    }
    {
        // With one processor the quadrants run in turn on this thread, so the scripted answers are
        // used up in a known order and the second one falls inside a quadrant.
        ScopedProcessorCount count(1);
        Scene s;
        s.host.fProgressAnswers = {false, true}; // after the channel map, then in a quadrant
        EXPECT_TRUE(s.Make()->ComputeMap());
    }
    {
        Scene s;
        s.host.fProgressAnswers = {true};
        EXPECT_TRUE(s.Make()->ComputeMap());
    }
    {
        Scene s;
        s.Option(kAttenuation, 6);
        s.Set(kRayLength, 50);
        auto m = s.Make();
        m->SetLightAttenuationView(1);
        m->ComputeMap();
        const long long grey = ZKT_IS_16BIT ? 0x8000 / 8 : 255 / 8; // 0.5 cubed, truncated
        EXPECT_EQ(s.dst.LineStart(0)[0].red, grey);
        EXPECT_EQ(s.dst.LineStart(kH - 1)[kW - 1].alpha, kFull);
    }
}

TEST(LightAttenuationMap, AnExceptionInAQuadrantReachesTheCaller) {
    ScopedProcessorCount count(4);
    ThrowingHost host;
    // No scene is used here because the host has to be the throwing one, so the frame size and the
    // settings that a scene would supply are filled in by hand.
    host.fAspectX = kW;
    host.fAspectY = kW * 0.75f;
    StoredKeyFrame keys;
    keys.fValues[kIntensity] = ParameterValue(100.0f);
    keys.fValues[kLightSourceX] = ParameterValue(0.5f);
    keys.fValues[kLightSourceY] = ParameterValue(0.5f);
    PixWorld src(kW, kH), dst(kW, kH);
    LightAttenuationMap m(&host, &keys, src, dst, nullptr, nullptr, nullptr, nullptr, nullptr);
    // The test is about carrying an exception from a worker job back to the calling thread, which
    // needs a job queue.
    if (host.GetBankQueue() == nullptr)
        GTEST_SKIP() << "no job queue on this machine";
    EXPECT_THROW(m.ComputeMap(), LException);
}

// Read-outs of a masked map filled by hand: corners (r, c) of pixel (0, 0).
struct Lit {
    Scene s;
    // Declared after the scene so that it is destroyed first, while the host, settings and frames
    // it was built from still exist.
    std::unique_ptr<Probe> m;
    explicit Lit(SInt32 corner, bool withColors = false) {
        m = s.Make(withColors);
        // Everything but the four corners of pixel (0, 0) is dark, so a pixel such as (2, 2)
        // serves as an unlit one.
        m->GetMaskedIntensityMap()->Set(0);
        for (SInt32 r : {0, 1})
            for (SInt32 c : {0, 1})
                m->GetMaskedIntensityMap()->SetMapValue(r, c, corner);
    }
};

// In the 8-bit build 1024 >> 2 would be 256, one more than a channel holds, so full light is
// mapped to 255 separately. A light of 256 becomes 64 there and 8192 in the 16-bit build.
long long AlphaFrom10(long long v) {
    return ZKT_IS_16BIT ? std::min(v, 1024LL) * 32 : (v >= 1024 ? 255 : v >> 2);
}

TEST(LightAttenuationMap, PixelLight) {
    Lit full(0x8000);
    // Four corners of 0x8000 sum to 0x20000, and the added 256 takes full light to 1026, slightly
    // over the nominal 1024. Later steps have to clamp it.
    EXPECT_EQ(full.m->LightIntensity10Bit(0, 0, 1, 1), (0x20000u + 256) * 256 >> 15); // 1026
    EXPECT_EQ(full.m->LightIntensity(0, 0, 1, 1), (0x20000u + 256) * 256 >> 17);
    EXPECT_EQ(full.m->LightIntensity12Bit(0, 0, 1, 1), (0x20000u + 256) * 256 >> 13);
    // The added 256 alone would give 256 * 256 >> 15 = 2, so a pixel with four dark corners has to
    // be handled separately to stay at 0.
    EXPECT_EQ(full.m->LightIntensity10Bit(2, 2, 3, 3), 0u); // unlit: nothing added

    Lit chosen(0x8000);
    chosen.s.Option(kPixelChooserTarget, 0);
    chosen.s.Chooser(512);
    auto m = chosen.s.Make();
    for (SInt32 r : {0, 1})
        for (SInt32 c : {0, 1})
            m->GetMaskedIntensityMap()->SetMapValue(r, c, 0x8000);
    // Half coverage halves the pixel light: 1026 * 512 >> 10 = 513. The corners were filled again
    // above because this map is newly made and shares nothing with the first.
    EXPECT_EQ(m->LightIntensity10Bit(0, 0, 1, 1), 1026u * 512 >> 10);
}

TEST(LightAttenuationMap, ApplyAlphaCases) {
    // Corners of 8128 give a 10-bit light of exactly 256.
    struct Case {
        const char* name;
        SInt32 corner;
        WipeApplyMode mode;
        float gamma;
        long offset;
        long long alpha, red;
    };
    // Gamma 2 takes the square root of the light as a fraction of 1024: 256 is a quarter, whose
    // root is a half, giving 512.
    const long long g256 = std::lround(1024 * std::pow(256 / 1024.0, 1 / 2.0)); // 512
    const Case cases[] = {
        {"fully lit", 0x8000, kWipeReplaceAlpha, 1, 0, kFull, kFull},
        {"unlit", 0, kWipeReplaceAlpha, 1, 0, 0, kFull},
        {"quarter", 8128, kWipeReplaceAlpha, 1, 0, AlphaFrom10(256), kFull},
        {"gamma", 8128, kWipeReplaceAlpha, 2, 0, AlphaFrom10(g256), kFull},
        {"gamma ignored with an offset", 8128, kWipeReplaceAlpha, 2, 1, AlphaFrom10(257), kFull},
        {"offset -1024", 0x8000, kWipeReplaceAlpha, 1, -1024, 0, kFull},
        {"offset +1024", 0, kWipeReplaceAlpha, 1, 1024, kFull, kFull},
        {"inverse matte unlit", 0, kWipeShowInvertedMap, 1, 0, kFull, kFull},
        {"inverse matte lit", 0x8000, kWipeShowInvertedMap, 1, 0, kFull, 0},
        {"view matte", 8128, kWipeShowMap, 1, 0, kFull, AlphaFrom10(256)},
    };
    // In replace mode only alpha follows the light and red stays that of the white source. The two
    // matte views put the light, or its inverse, into the colour and force alpha to full. Any
    // non-zero offset bypasses gamma, so a light of 256 with an offset of 1 gives 257.
    for (const Case& c : cases) {
        Lit lit(c.corner);
        lit.m->ApplyAlpha(c.mode, c.gamma, c.offset);
        const EnginePixel p = lit.s.dst.LineStart(0)[0];
        EXPECT_EQ(p.alpha, c.alpha) << c.name;
        EXPECT_EQ(p.red, c.red) << c.name;
    }
}

TEST(LightAttenuationMap, MixColorMapLightOnly) {
    const UInt16 kF = UInt16(kCarriedFull);
    LightMixDataBlock block;
    block.compositeMode = kLightCompositeFixed;
    block.levels[0] = 1;
    block.levels[1] = 1;
    {
        Lit lit(16320, true); // a 10-bit light of 512
        for (SInt32 r : {0, 1})
            for (SInt32 c : {0, 1})
                lit.m->fColorMap.Pixel(r, c) = Pix64(kF, kF, 0, 0);
        lit.m->MixColorMap(block);
        const EnginePixel p = lit.s.dst.LineStart(0)[0];
        // Below full light the brightness goes into alpha and the colour stays undimmed: 255 * 512
        // >> 10 = 127 in the 8-bit build, with red still full.
        EXPECT_EQ(p.alpha, kFull * 512 >> 10);
        EXPECT_EQ(p.red, kFull);
        block.flag = true; // opaque light
        lit.m->MixColorMap(block);
        EXPECT_EQ(lit.s.dst.LineStart(0)[0].alpha, kFull);
        // The block is shared with the next case, which expects the flag to be off again.
        block.flag = false;
    }
    {
        Lit lit(0x8000, true);
        // The gain is overwritten after construction, doubling the light without making a new
        // scene. Light beyond 1024 can no longer go into alpha, so it scales the colour instead.
        lit.m->fGain = 512; // a 10-bit light of 2052 brightens
        for (SInt32 r : {0, 1})
            for (SInt32 c : {0, 1})
                lit.m->fColorMap.Pixel(r, c) = Pix64(kF, UInt16(kF / 2), 0, 0);
        lit.m->MixColorMap(block);
        const long long half = ZKT_IS_16BIT ? 0x4000 : 127;
        const long long v = (0x20000LL + 256) * 512 >> 15;
        // In the 8-bit build 2052 >> 2 is 513 and 127 * 513 >> 8 is 254, just under the cap. In
        // the 16-bit build the product passes 0x8000 and the cap applies.
        EXPECT_EQ(lit.s.dst.LineStart(0)[0].red, std::min(kFull, half * (v >> 2) >> 8));
    }
}

} // namespace
