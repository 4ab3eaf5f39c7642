#include "SpotLightProbe.h"

#include "TestHost.h"
#include "image/ProcessMap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace zkt;

namespace {

constexpr double kPi = 3.14159265358979323846;
#if ZKT_IS_16BIT
constexpr int kCoreShift = 8; // (att * I) >> 8: 0x8000 is full
// Through the falloff the 16-bit level is (v * w) >> 9 with v already
// shifted by 15: up to 127 below the form without falloff.
constexpr double kFalloffFormSlack = 128;
constexpr double kWhiteLuma = 65536;
#else
constexpr int kCoreShift = 15;
constexpr double kFalloffFormSlack = 1;
constexpr double kWhiteLuma = 65280;
#endif

// The level of a pixel in full light, by the doubles: the height over the
// distance (in quarter pixels, floored), times the intensity.
double CoreLevel(double h248, double rowSq, double colSq, double intensity) {
    const double quarter = std::floor(h248 / 64);
    const double d = std::floor(std::sqrt(rowSq + colSq + quarter * quarter)) * 64;
    const double att = d == 0 ? 65536 : std::min(65536.0, h248 * 65536 / d);
    return std::floor(att * intensity / double(1 << kCoreShift));
}

// FixedDivide trades a little precision of the divisor for headroom.
void ExpectLevelNear(double expected, UInt32 level, const char* what, SInt32 col) {
    EXPECT_NEAR(double(level), expected, 1 + expected / 2000) << what << " col " << col;
}

TEST(SpotLightLevels, FootPointAtFullIntensityIsTwiceFull) {
    PixWorld src(40, 30), dst(40, 30), gel;
    LightArgs a;
    a.srcRow = a.tgtRow = 15;
    a.srcCol = a.tgtCol = 20;
    a.height = 40;
    std::unique_ptr<SpotLightProbe> light(MakeLight(nullptr, src, dst, gel, a));
    std::vector<UInt32> levels(40, 0xDEAD);
    light->MakeLightValues(15, levels.data(), nullptr);
    EXPECT_EQ(levels[20], 2 * SpotLight::kFullLevel);
}

TEST(SpotLightLevels, HardEdgedRowsFollowTheDistance) {
    // No falloff: every pixel of the span is in full light.
    PixWorld src(80, 60), dst(80, 60), gel;
    LightArgs a;
    a.srcRow = 10;
    a.srcCol = 15;
    a.tgtRow = 30;
    a.tgtCol = 40;
    a.height = 35.3f;
    a.cone = 50;
    a.intensity = 200;
    std::unique_ptr<SpotLightProbe> light(MakeLight(nullptr, src, dst, gel, a));
    const double h248 = std::floor(35.3 * 256 / 64) * 64;
    EXPECT_EQ(light->fSourceHeight248, SInt32(h248));
    for (SInt32 row : {20, 30, 45}) {
        ASSERT_TRUE(light->LineLit(row));
        std::vector<UInt32> levels(80, 0xDEAD);
        light->MakeLightValues(row, levels.data(), nullptr);
        const double dr = row - 10.0;
        for (SInt32 x = 0; x < 80; ++x) {
            if (x < light->LineLeft(row) || x >= light->LineRight(row)) {
                EXPECT_EQ(levels[x], 0xDEADu) << "outside the span, col " << x;
                continue;
            }
            // The span holds whole columns: its end pixels may lie just
            // outside the cone, where the falloff is 0.
            const SInt32 w = light->LightFalloff(row, x);
            ASSERT_TRUE(w == 0 || w == 0x10000) << w;
            if (w == 0) {
                EXPECT_TRUE(x < light->LineLeft(row) + 2 || x + 2 >= light->LineRight(row)) << x;
                EXPECT_EQ(levels[x], 0u) << x;
                continue;
            }
            const double dc = x - 15.0;
            ExpectLevelNear(
                CoreLevel(h248, std::floor(dr * dr * 16), std::floor(dc * dc * 16), 200), levels[x],
                "hard edge", x);
        }
    }
}

TEST(SpotLightLevels, FarLightOnAFrameTooWideForTheRoundsKeepsItsDistances) {
    // 12000 columns: the farthest corner stays beyond 2^27 px^2 whatever
    // the rounds do, and (x - col)^2 * 16 passes 31 bits.
    const SInt32 width = 12000;
    PixWorld src(width, 1), dst(width, 1), gel;
    LightArgs a;
    a.height = 3000;
    a.cone = 170;
    std::unique_ptr<SpotLightProbe> light(MakeLight(nullptr, src, dst, gel, a));
    ASSERT_TRUE(light->LineLit(0));
    ASSERT_EQ(light->LineRight(0), width);
    const Vector2 foot = light->GetLightPoint();
    EXPECT_EQ(foot.y, 0);
    EXPECT_EQ(foot.x, 0);
    const double h248 = light->fSourceHeight248;
    // Ten rounds leave a lower light, but not one below 1/20 of the first.
    EXPECT_LT(h248, 3000 * 256.0);
    EXPECT_GT(h248, 150 * 256.0);
    EXPECT_GT(light->fMaxDistance, width);

    std::vector<UInt32> levels(size_t(width), 0);
    light->MakeLightValues(0, levels.data(), nullptr);
    for (SInt32 x : {0, 1, 500, 3000, 8000, 11585, 11999}) {
        const double dc = x;
        ExpectLevelNear(CoreLevel(h248, 0, std::floor(dc * dc * 16), 256), levels[size_t(x)],
                        "far light", x);
    }
    for (SInt32 x = 1; x < width; ++x)
        ASSERT_LE(levels[size_t(x)], levels[size_t(x) - 1]) << x;
}

TEST(SpotLightLevels, LevelFormulasAtTheirEdges) {
    PixWorld src(20, 20), dst(20, 20), gel;
    LightArgs a;
    a.srcRow = a.tgtRow = 10;
    a.srcCol = a.tgtCol = 10;
    a.height = 0.1f; // below a quarter pixel: the 24.8 height is 0
    std::unique_ptr<SpotLightProbe> low(MakeLight(nullptr, src, dst, gel, a));
    EXPECT_EQ(low->fSourceHeight248, 0);
    // At the foot the incidence is that of a pixel straight below.
    EXPECT_EQ(low->LightLevel(0, 0), 2 * SpotLight::kFullLevel);
    EXPECT_EQ(low->LightLevel(0, 16), 0u);

    a.height = 20;
    std::unique_ptr<SpotLightProbe> light(MakeLight(nullptr, src, dst, gel, a));
    // Straight below: v = 512 on the 8-bit scale.
    const UInt32 v = 512;
    const UInt32 half = 0x8000;
    EXPECT_EQ(light->LightLevel(0, 0, half), 2 * SpotLight::kFullLevel / 2);
    // A negative edge term larger than the light gives no light, not a
    // wrapped one.
    EXPECT_EQ(light->TotalLightLevel(0, 0, half, UInt32(-SInt32(v) - 100)), 0u);
    EXPECT_EQ(light->TotalLightLevel(0, 0, 0x10000, 64), (v + 64) * (SpotLight::kFullLevel / 256));
    // Edge levels: (p >> 6) * w >> 16; a negative strength is dark.
    EXPECT_EQ(light->EdgeLightLevel(6400, 0x10000), 100 * (SpotLight::kFullLevel / 256));
    EXPECT_EQ(light->EdgeLightLevel(UInt32(-6400), 0x10000), 0u);

    // Levels for a light map: 1024 is full, the ambient level included.
    light->fLevelsForProcessMap = true;
    light->fAmbientLevel = 100;
    EXPECT_EQ(light->LightLevel(0, 0, 0), 100u);
    EXPECT_EQ(light->LightLevel(0, 0, 0x10000), 1024u);
    EXPECT_EQ(light->LightLevel(0, 0), 1024u);
    // Straight below v is twice full: 2048 on this scale, a quarter of it.
    EXPECT_EQ(light->LightLevel(0, 0, 0x4000), 512u + 100);
    EXPECT_EQ(light->TotalLightLevel(0, 0, 0x4000, 0), 512u + 100);
    EXPECT_EQ(light->TotalLightLevel(0, 0, 0x4000, UInt32(-2000)), 100u);
}

TEST(SpotLightLevels, SoftFalloffSpansMatchTheFalloffOfEveryPixel) {
    struct Case {
        float center, edge;
    };
    const Case cases[] = {{0, 0.3f}, {0.4f, 0.2f}, {0, 1.0f}, {1.0f, 0.5f}};
    PixWorld src(90, 70), dst(90, 70), gel;
    for (const Case& k : cases) {
        LightArgs a;
        a.srcRow = 20;
        a.srcCol = 20;
        a.tgtRow = 35;
        a.tgtCol = 45;
        a.height = 40;
        a.cone = 70;
        a.centerFalloff = k.center;
        a.edgeFalloff = k.edge;
        std::unique_ptr<SpotLightProbe> light(MakeLight(nullptr, src, dst, gel, a));
        for (SInt32 row = 0; row < 70; row += 3) {
            if (!light->LineLit(row))
                continue;
            std::vector<UInt32> levels(90, 0xDEAD);
            light->MakeLightValues(row, levels.data(), nullptr);
            const double dr = row - 20.0;
            const SInt64 rowSq = SInt64(std::floor(dr * dr * 16));
            for (SInt32 x = light->LineLeft(row); x < light->LineRight(row); ++x) {
                const SInt32 w = light->LightFalloff(row, x);
                const SInt64 colSq = light->fColDistanceSquared16[size_t(x)];
                // Pixels in full light take the form without falloff (in
                // the 16-bit build it keeps the low bits of v).
                const UInt32 expected = w == 0x10000 ? light->LightLevel(rowSq, colSq)
                                                     : light->LightLevel(rowSq, colSq, w);
                EXPECT_EQ(levels[x], expected) << k.center << " row " << row << " col " << x;
            }
        }
    }
}

TEST(SpotLightLevels, RingLeavesItsCentreDark) {
    PixWorld src(120, 120), dst(120, 120), gel;
    LightArgs a;
    a.srcRow = a.tgtRow = 60;
    a.srcCol = a.tgtCol = 60;
    a.height = 50;
    a.cone = 80;
    a.centerFalloff = -0.5f;
    a.edgeFalloff = 0.2f;
    std::unique_ptr<SpotLightProbe> light(MakeLight(nullptr, src, dst, gel, a));
    std::vector<UInt32> levels(120, 0xDEAD);
    light->MakeLightValues(60, levels.data(), nullptr);
    // Angles from the axis as a fraction of the half angle: the ring runs
    // from 0.2 (dark inside) over full light to the rim.
    const double half = 40 * kPi / 180;
    for (SInt32 x = light->LineLeft(60); x < light->LineRight(60); ++x) {
        const double r = std::atan(std::fabs(x - 60.0) / 50) / half;
        if (r < 0.18) {
            EXPECT_EQ(levels[x], 0u) << x;
        } else if (r > 0.42 && r < 0.78) {
            EXPECT_NEAR(double(levels[x]),
                        CoreLevel(50 * 256, 0, (x - 60.0) * (x - 60.0) * 16, 256),
                        kFalloffFormSlack + levels[x] / 2000.0)
                << x;
        }
    }
}

TEST(SpotLightLevels, EmptySpansWriteNothing) {
    PixWorld src(20, 20), dst(20, 20), gel;
    LightArgs a;
    a.srcRow = a.tgtRow = 10;
    a.srcCol = a.tgtCol = 10;
    std::unique_ptr<SpotLightProbe> light(MakeLight(nullptr, src, dst, gel, a));
    light->lineLeft[10] = light->lineRight[10] = 7;
    std::vector<UInt32> levels(20, 0xDEAD);
    std::vector<EnginePixel> gelLine(20, EnginePixel::Red);
    light->MakeLightValues(10, levels.data(), nullptr);
    light->MakeGelLine(gelLine.data(), 10);
    for (SInt32 x = 0; x < 20; ++x) {
        EXPECT_EQ(levels[x], 0xDEADu);
        EXPECT_EQ(gelLine[x].red, EnginePixel::Red.red);
    }
}

TEST(SpotLightLevels, LumaGelAndMatteScaleByLuminance) {
    PixWorld src(30, 30), dst(30, 30), white(30, 30), grey(30, 30);
    white.Fill(EnginePixel::White);
    EnginePixel g = EnginePixel::White;
    g.red = g.green = g.blue = EngineChannel(kEngineChannelMax / 2);
    g.alpha = EngineChannel(kEngineChannelMax / 2);
    grey.Fill(g);
    LightArgs a;
    a.srcRow = a.tgtRow = 15;
    a.srcCol = a.tgtCol = 15;
    a.height = 30;
    a.gelMode = kLightGelLumaGel;
    a.gelQuality = kFilterQualityNearest;
    std::unique_ptr<SpotLightProbe> light(MakeLight(nullptr, src, dst, white, a));
    ASSERT_TRUE(light->fGelProjected);
    EXPECT_EQ(light->GelLuma(15, 15), SInt32(kWhiteLuma));
    std::vector<UInt32> levels(30, 0);
    light->MakeLightValues(15, levels.data(), nullptr);
    // Opaque white scales by its luminance over 65536, not by exactly 1.
    const UInt32 foot = 2 * SpotLight::kFullLevel;
    EXPECT_EQ(levels[15], UInt32(foot * kWhiteLuma / 65536));

    // A matte is read pixel for pixel; half-transparent grey is
    // premultiplied by its alpha.
    a.gelMode = kLightGelLumaMatte;
    std::unique_ptr<SpotLightProbe> matte(MakeLight(nullptr, src, dst, grey, a));
    EXPECT_FALSE(matte->fGelProjected);
    std::vector<UInt32> ml(30, 0);
    matte->MakeLightValues(15, ml.data(), nullptr);
    EXPECT_EQ(ml[15], foot);
    matte->MatteLightValues(15, ml.data(), nullptr);
#if ZKT_IS_16BIT
    const double y = (double(77 + 150 + 29) * g.red / 128);
    const double m = std::floor(std::floor(y) * g.alpha / 32768);
#else
    const double y = double(77 + 150 + 29) * g.red;
    const double m = std::floor(std::floor(y * g.alpha / 256) * 32897 / 32768);
#endif
    EXPECT_EQ(ml[15], UInt32(std::floor(foot * m / 65536)));
}

TEST(SpotLightLevels, DegenerateLightsLightOnlyTheirSpans) {
    const float nan = std::nanf("");
    struct Case {
        float height, cone;
    };
    const Case cases[] = {{0, 60},   {nan, 60}, {INFINITY, 60}, {10, 0},
                          {10, 179}, {-10, 60}, {1e30f, 90}};
    PixWorld src(30, 20), dst(30, 20), gel(8, 8);
    for (const Case& k : cases) {
        for (LightGelMode mode : {kLightGelNone, kLightGelLumaGel}) {
            LightArgs a;
            a.srcRow = 5;
            a.srcCol = 5;
            a.tgtRow = 12;
            a.tgtCol = 20;
            a.height = k.height;
            a.cone = k.cone;
            a.gelMode = mode;
            std::unique_ptr<SpotLightProbe> light(MakeLight(nullptr, src, dst, gel, a));
            for (SInt32 row = 0; row < 20; ++row) {
                if (!light->LineLit(row))
                    continue;
                std::vector<UInt32> levels(32, 0xDEAD);
                light->MakeLightValues(row, levels.data(), nullptr);
                EXPECT_EQ(levels[30], 0xDEADu) << k.height << " " << k.cone;
                EXPECT_EQ(levels[31], 0xDEADu) << k.height << " " << k.cone;
            }
        }
    }
}

} // namespace
