#include "render/lightrays/CartesianLightRayMap.h"
#include "render/lightrays/PolarLightRayMap.h"

#include "LightFrames.h"
#include "image/ChannelProcessMap.h"
#include "image/PixWorld.h"
#include "image/ProcessMap.h"
#include "render/lightrays/CarriedColors.h"
#include "render/noise/NoiseProcessMap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace zkt;
using namespace zkt::lightrays;
using lightframes::C8;
using lightframes::Rgb;

namespace {

constexpr SInt32 kW = 6, kH = 4;
constexpr int64_t F = kEngineChannelMax;

struct Argb {
    int64_t a, r, g, b;
    bool operator==(const Argb& o) const { return a == o.a && r == o.r && g == o.g && b == o.b; }
};
Argb Of(const EnginePixel& p) {
    return {p.alpha, p.red, p.green, p.blue};
}
std::ostream& operator<<(std::ostream& os, const Argb& p) {
    return os << "(" << p.a << " " << p.r << " " << p.g << " " << p.b << ")";
}

// The corner light that gives every pixel the output light v (1024 = full)
// at gain 256: v = (4 L + 256) / 128.
SInt32 CornerLight(int v) {
    return v == 0 ? 0 : SInt32((v * 128 - 256) / 4);
}

struct Scene : lightframes::LightFrame {
    Scene() : LightFrame(kW, kH) {
        src.Fill(Rgb(100, 200, 50, 0));
        colors.Fill(Rgb(255, 255, 255, 255));
        dst.Fill(Rgb(1, 2, 3, 4));
        Set(kSecondMinInfluence, 1000);
    }
    void Noise(SInt32 value) {
        Option(kNoiseTarget, 3);
        Set(kNoiseStrength, 100); // one-way: n / 4096
        LightFrame::Noise(value);
    }
    std::unique_ptr<CartesianLightRayMap> Make(bool withColors = false) {
        auto m = MakeMap<CartesianLightRayMap>(withColors);
        m->mLightMap->Set(0);
        return m;
    }
};

void FillLight(LightRayMap& m, SInt32 light) {
    m.mLightMap->Set(light);
}

void FillColors(CartesianLightRayMap& m, const Pix64& p) {
    for (SInt32 r = 0; r <= kH; ++r)
        for (SInt32 c = 0; c <= kW; ++c)
            m.mColorMap.LineStart(r)[c] = p;
}

TEST(CartesianLightRayMapOutputs, SampleLightIntensity) {
    struct Case {
        SInt32 corner;
        float intensity;
        SInt32 noise;    // 0: none
        int mask;        // -1: none
        float threshold; // percent: 10 -> 205
        unsigned long light;
    };
    const Case cases[] = {
        {0x8000, 100, 0, -1, 0, 1026}, // full light at all corners
        {0, 100, 0, -1, 0, 0},         // dark: the 256 is not added
        {1000, 150, 0, -1, 0, (4000 + 256) * 384 / 32768},
        {0x8000, 200, 0, -1, 0, 131328 * 512 / 32768},
        // Noise times its scale: 0.5 halves, -0.5 adds half, beyond 1 counts as 1.
        {0x8000, 100, 2048, -1, 0, 33619968 / 2 / 32768},
        {0x8000, 100, -2048, -1, 0, 33619968 * 3 / 2 / 32768},
        {0x8000, 100, 8192, -1, 0, 0},
        {0x8000, 100, -8192, -1, 0, 33619968 * 2 / 32768},
        // The output mask: full leaves, none zeroes, between scales.
        {0x8000, 100, 0, 1024, 0, 1026},
        {0x8000, 100, 0, 0, 0, 0},
        {0x8000, 100, 0, 512, 0, 513},
        // The threshold comes off, never below 0.
        {0x8000, 100, 0, -1, 10, 1026 - 205},
        {1000, 100, 0, -1, 10, 0},
    };
    for (const Case& c : cases) {
        Scene s;
        s.Set(kIntensity, c.intensity);
        s.Set(kLightThreshold, c.threshold);
        if (c.noise != 0)
            s.Noise(c.noise);
        if (c.mask >= 0) {
            s.chooser = std::make_unique<ChannelProcessMap>(kH, kW, false, true);
            s.chooser->Set(c.mask);
            s.Option(kPixelChooserTarget, 0);
        }
        auto m = s.Make();
        FillLight(*m, c.corner);
        EXPECT_EQ(m->SampleLightIntensity(1, 2, 2, 3), c.light)
            << c.corner << " " << c.intensity << " " << c.noise << " " << c.mask;
    }
}

// The destination pixel of each wipe mode for a source pixel and a level
// o on the build's scale.
Argb Wiped(int mode, const EnginePixel& s, int64_t o) {
#if ZKT_IS_16BIT
    const int64_t screen = F - (((F - o) * (F - s.alpha)) >> 15);
    const int64_t multiply = o == F ? s.alpha : (o * s.alpha) >> 15;
    const int64_t w = (F - o) >> 1;
    auto red = [w](int64_t c, int64_t t) { return c + (((t - c) * w) >> 15); };
#else
    const int64_t screen = 255 - (((255 - o) * ((255 - s.alpha) * 32897)) >> 23);
    const int64_t multiply = o == 255 ? s.alpha : (o * s.alpha) >> 8;
    const int64_t w = (256 - o) >> 1;
    auto red = [w](int64_t c, int64_t t) { return c + (((t - c) * w) >> 8); };
#endif
    switch (mode) {
    case 0:
        return {o, s.red, s.green, s.blue};
    case 1:
        return {screen, s.red, s.green, s.blue};
    case 2:
        return {multiply, s.red, s.green, s.blue};
    case 3:
        return {std::llabs(s.alpha - o), s.red, s.green, s.blue};
    case 4:
        return {F, o, o, o};
    case 5:
        return {F, F - o, F - o, F - o};
    case 6:
        return Of(s);
    default:
        return {F, red(s.red, F), red(s.green, 0), red(s.blue, 0)};
    }
}

TEST(CartesianLightRayMapOutputs, ApplyAlphaModes) {
    const EnginePixel s = Rgb(100, 200, 50, 0);
    // Light 512 gives the level 128 (8-bit) or 0x4000.
    const int64_t o = ZKT_IS_16BIT ? 0x4000 : 128;
    for (int mode = 0; mode <= 7; ++mode) {
        Scene sc;
        auto m = sc.Make();
        FillLight(*m, CornerLight(512));
        m->ApplyAlpha(WipeApplyMode(mode), 1.0f, 0);
        for (SInt32 r = 0; r < kH; ++r)
            for (SInt32 c = 0; c < kW; ++c)
                ASSERT_EQ(Of(sc.dst.Pixel(r, c)), Wiped(mode, s, o)) << mode;
    }
    // The 8-bit spot checks of the table.
    if (!ZKT_IS_16BIT) {
        EXPECT_EQ(Wiped(1, s, 128).a, 178);
        EXPECT_EQ(Wiped(2, s, 128).a, 50);
        EXPECT_EQ(Wiped(7, s, 255), (Argb{255, 200, 50, 0})); // weight 0 keeps the colour
        EXPECT_EQ(Wiped(7, s, 0), (Argb{255, 227, 25, 0}));   // half-way to red
    }
    // Other modes leave the destination.
    Scene sc;
    auto m = sc.Make();
    m->ApplyAlpha(WipeApplyMode(8), 1.0f, 0);
    m->ApplyAlpha(WipeApplyMode(-1), 1.0f, 0);
    EXPECT_EQ(Of(sc.dst.Pixel(0, 0)), Of(Rgb(1, 2, 3, 4)));
}

TEST(CartesianLightRayMapOutputs, ApplyAlphaLevels) {
    struct Case {
        int light;
        float gamma;
        long offset;
        int64_t level8, level16;
    };
    const Case cases[] = {
        {1024, 1.0f, 0, 255, 0x8000},                                    // full is 255, not 256
        {1023, 1.0f, 0, 255, 1023 * 32},   {2048, 1.0f, 0, 255, 0x8000}, // clamped to full first
        {256, 2.0f, 0, 128, 0x4000},                                     // 1024 x sqrt(1/4) = 512
        {256, 2.0f, 100, 89, 356 * 32}, // an offset takes the place of the gamma
        {512, 1.0f, -1024, 0, 0},          {0, 1.0f, 1024, 255, 0x8000},
        {2048, 1.0f, -100, 231, 924 * 32}, // clamped before the offset
    };
    for (const Case& c : cases) {
        Scene sc;
        sc.Set(kIntensity, c.light > 1024 ? 200 : 100);
        auto m = sc.Make();
        FillLight(*m, CornerLight(c.light > 1024 ? c.light / 2 : c.light));
        m->ApplyAlpha(kWipeShowMap, c.gamma, c.offset);
        EXPECT_EQ(sc.dst.Pixel(2, 3).red, ZKT_IS_16BIT ? c.level16 : c.level8)
            << c.light << " " << c.gamma << " " << c.offset;
    }
}

TEST(CartesianLightRayMapOutputs, RowsFollowEachImagesOrientation) {
    Scene sc;
    // A top-down destination over the test's memory.
    std::vector<EnginePixel> memory(size_t(kW * kH));
    PixWorld top(kW, kH, SInt32(kW * sizeof(EnginePixel)), memory.data());
    auto m = std::make_unique<CartesianLightRayMap>(&sc.host, &sc.keys, sc.src, top, nullptr,
                                                    nullptr, nullptr, nullptr, nullptr);
    m->mLightMap->Set(0);
    // Only the corners of row 0's pixels are lit.
    for (SInt32 c = 0; c <= kW; ++c) {
        m->mLightMap->SetMapValue(0, c, 0x8000);
        m->mLightMap->SetMapValue(1, c, 0x8000);
    }
    m->ApplyAlpha(kWipeShowMap, 1.0f, 0);
    EXPECT_EQ(memory[0].red, F);
    EXPECT_EQ(memory[size_t(kW * (kH - 1))].red, 0);
    EXPECT_EQ(top.Pixel(0, 0).red, F);
}

TEST(CartesianLightRayMapOutputs, RenderImageCarriedColours) {
    // The four corners carry different colours; the pixel is their sum over
    // 512 (8-bit) or 4 (16-bit).
    const UInt32 K = kCarriedFull;
    struct Case {
        float intensity;
        int light; // per corner, as the light v at gain 256
        bool opaque;
        Argb expected8;
    };
    // Corner colours: alpha K, red K, green K/2, blue K/4 over two corners
    // and 0 over the others.
    const Case cases[] = {
        {100, 1024, false, {255, 127, 63, 31}},
        {100, 512, false, {127, 127, 63, 31}},   // alpha 255 x 512 >> 10
        {100, 512, true, {255, 127, 63, 31}},    // opaque light keeps the carried alpha
        {200, 1024, false, {255, 254, 126, 62}}, // 2048: brightened by 512 / 256
    };
    for (const Case& c : cases) {
        Scene sc;
        sc.Set(kIntensity, c.intensity);
        auto m = sc.Make(true);
        FillLight(*m, CornerLight(c.light));
        for (SInt32 r = 0; r <= kH; ++r)
            for (SInt32 col = 0; col <= kW; ++col) {
                const bool lit = col % 2 == 0;
                m->mColorMap.LineStart(r)[col] =
                    Pix64(UInt16(K), UInt16(lit ? K : 0), UInt16(lit ? K / 2 : 0),
                          UInt16(lit ? K / 4 : 0));
            }
        LightMixDataBlock block;
        block.compositeMode = kLightCompositeFixed; // light alone
        block.flag = c.opaque;
        block.levels[0] = block.levels[1] = block.levels[2] = 1.0f;
        m->RenderImage(block);
#if ZKT_IS_16BIT
        // Sum over 4 and the same brightening and alpha on 0x8000.
        const int64_t L = c.intensity == 200 ? 2 * c.light : c.light;
        auto lit = [L](int64_t v) {
            return L >= 1024 ? std::min<int64_t>((v * (L >> 2)) >> 8, F) : v;
        };
        const int64_t red = 2 * K / 4, green = 2 * (K / 2) / 4, blue = 2 * (K / 4) / 4;
        const int64_t alpha = c.opaque ? F : std::min<int64_t>((F * L) >> 10, F);
        const Argb expected{alpha, lit(red), lit(green), lit(blue)};
#else
        const Argb expected = c.expected8;
#endif
        EXPECT_EQ(Of(sc.dst.Pixel(1, 2)), expected) << c.intensity << " " << c.light;
        EXPECT_EQ(m->mOpaqueLight, c.opaque);
        EXPECT_EQ(m->mLightOpacity, 256);
        EXPECT_FALSE(m->mPartialOpacity);
        EXPECT_EQ(m->mFullOpacity, !c.opaque);
    }
}

TEST(CartesianLightRayMapOutputs, RenderImageComposites) {
    const UInt16 K = UInt16(kCarriedFull);
    const Pix64 white{K, K, K, K};
    auto block = [](LightCompositeMode mode, float light, float source) {
        LightMixDataBlock b;
        b.compositeMode = mode;
        b.applyMode = ePixelApplyNormal;
        b.levels[0] = 1.0f;
        b.levels[1] = light;
        b.levels[2] = source;
        return b;
    };
    {
        // Behind at full source opacity: the opaque source covers the light;
        // a transparent source pixel shows it.
        Scene sc;
        sc.src.LineStart(3)[5] = Rgb(0, 0, 0, 0);
        auto m = sc.Make(true);
        FillColors(*m, white);
        FillLight(*m, CornerLight(1024));
        const EnginePixel before = sc.src.Pixel(0, 0);
        LightMixDataBlock b = block(kLightCompositeNone, 1.0f, 1.0f);
        sc.src.LineStart(0)[0] = Rgb(255, 10, 20, 30);
        m->RenderImage(b);
        EXPECT_EQ(Of(sc.dst.Pixel(0, 0)), Of(Rgb(255, 10, 20, 30)));
        EXPECT_EQ(Of(sc.dst.Pixel(3, 5)), (Argb{F, F, F, F}));
        EXPECT_EQ(Of(sc.src.Pixel(1, 1)), Of(before)); // the source is not written
    }
    {
        // Through the apply mode: full light in front replaces the source,
        // no light leaves it; the light opacity scales the coverage.
        Scene sc;
        auto m = sc.Make(true);
        FillColors(*m, white);
        FillLight(*m, CornerLight(1024));
        for (SInt32 c = 0; c <= kW; ++c)
            for (SInt32 r = 2; r <= kH; ++r)
                m->mLightMap->SetMapValue(r, c, 0);
        LightMixDataBlock b = block(kLightCompositeApplyMode, 1.0f, 1.0f);
        m->RenderImage(b);
        EXPECT_EQ(Of(sc.dst.Pixel(0, 0)), (Argb{F, F, F, F}));
        EXPECT_EQ(Of(sc.dst.Pixel(3, 0)), Of(Rgb(100, 200, 50, 0)));
        b = block(kLightCompositeApplyMode, 0.5f, 1.0f);
        m->RenderImage(b);
        EXPECT_EQ(m->mLightOpacity, 128);
        EXPECT_TRUE(m->mPartialOpacity);
        EXPECT_FALSE(m->mFullOpacity);
        const EnginePixel half = sc.dst.Pixel(0, 0);
        EXPECT_GT(half.red, C8(200));
        EXPECT_LT(half.red, F);
    }
    {
        // A source opacity below full mixes onto a copy with its alpha
        // scaled; the source keeps its own.
        Scene sc;
        auto m = sc.Make(true);
        FillColors(*m, white);
        LightMixDataBlock b = block(kLightCompositeApplyMode, 1.0f, 0.5f);
        m->RenderImage(b); // no light: the copy shows
        const EnginePixel p = sc.dst.Pixel(1, 1);
        EXPECT_NEAR(double(p.alpha), double(C8(100)) / 2, 1.0);
        EXPECT_EQ(p.red, C8(200));
        EXPECT_EQ(sc.src.Pixel(1, 1).alpha, C8(100));
    }
    {
        // Light over edges: the edge colour through the source map.
        Scene sc;
        sc.Option(kLightOverEdges, 1);
        sc.keys.fValues[kEdgeColor] = ParameterValue(Pix32(255, 255, 0, 0));
        auto m = sc.Make(true);
        FillColors(*m, white);
        ProcessMap sourceMap(kH, kW, false, true, kProcessMapLevels);
        sourceMap.Set(0xFFFF);
        sourceMap.SetMapValue(0, 0, 0);
        m->mSourceMap = &sourceMap;
        LightMixDataBlock b = block(kLightCompositeApplyMode, 1.0f, 1.0f);
        m->RenderImage(b);
        m->mSourceMap = nullptr;
        const EnginePixel p = sc.dst.Pixel(2, 2);
        EXPECT_NEAR(double(p.alpha), double(F), double(F) / 255);
        EXPECT_EQ(Of(EnginePixel(0, p.red, p.green, p.blue)), (Argb{0, F, 0, 0}));
        EXPECT_EQ(sc.dst.Pixel(0, 0).alpha, 0);
    }
}

TEST(CartesianLightRayMapOutputs, RenderImageWithoutColoursDrawsNothing) {
    Scene sc;
    auto m = sc.Make(false);
    FillLight(*m, 0x8000);
    LightMixDataBlock b;
    b.compositeMode = kLightCompositeFixed;
    b.levels[0] = b.levels[1] = b.levels[2] = 1.0f;
    m->RenderImage(b);
    EXPECT_EQ(Of(sc.dst.Pixel(0, 0)), Of(Rgb(1, 2, 3, 4)));
}

// A polar map over a 20 x 16 frame, the light in its centre.
struct PolarScene {
    TestHost host;
    StoredKeyFrame keys;
    PixWorld src{20, 16}, dst{20, 16}, colors{20, 16};
    PolarScene() {
        host.fAspectX = 20.0f;
        host.fAspectY = 15.0f;
        src.Fill(Rgb(0, 0, 0, 0));
        colors.Fill(Rgb(255, 255, 255, 255));
        dst.Fill(Rgb(1, 2, 3, 4));
        keys.fValues[kIntensity] = ParameterValue(100.0f);
        keys.fValues[kSecondMinInfluence] = ParameterValue(1000.0f);
        keys.fValues[kLightSourceX] = ParameterValue(0.5f);
        keys.fValues[kLightSourceY] = ParameterValue(0.5f);
    }
    std::unique_ptr<PolarLightRayMap> Make(bool withColors) {
        auto m = std::make_unique<PolarLightRayMap>(&host, &keys, src, dst, nullptr,
                                                    withColors ? &colors : nullptr, nullptr,
                                                    nullptr, nullptr);
        EXPECT_TRUE(m->mFullCircle);
        return m;
    }
};

LightMixDataBlock AloneBlock() {
    LightMixDataBlock b;
    b.compositeMode = kLightCompositeFixed;
    b.applyMode = ePixelApplyNormal;
    b.levels[0] = b.levels[1] = b.levels[2] = 1.0f;
    return b;
}

TEST(PolarLightRayMapOutputs, ApplyAlphaIgnoresGammaAndOffset) {
    struct Case {
        SInt32 value;
        float intensity;
        int64_t level8, level16;
    };
    // One polar sample times the gain, over 2^13: 0x4000 is half the light.
    const Case cases[] = {{0x4000, 100, 128, 0x4000},
                          {0x8000, 100, 255, 0x8000},
                          {0x8000, 200, 255, 0x8000}, // 2048 held to full
                          {0, 100, 0, 0}};
    for (const Case& c : cases) {
        PolarScene sc;
        sc.keys.fValues[kIntensity] = ParameterValue(c.intensity);
        auto m = sc.Make(false);
        m->mPolarMap->Set(c.value);
        for (const auto& [gamma, offset] :
             {std::pair<float, long>{1.0f, 0}, {2.0f, 0}, {1.0f, 500}}) {
            sc.dst.Fill(Rgb(1, 2, 3, 4));
            m->ApplyAlpha(kWipeShowMap, gamma, offset);
            for (SInt32 r = 0; r < 16; ++r)
                for (SInt32 col = 0; col < 20; ++col)
                    ASSERT_EQ(Of(sc.dst.Pixel(r, col)).r, ZKT_IS_16BIT ? c.level16 : c.level8)
                        << c.value << " " << gamma << " " << offset << " " << r << " " << col;
        }
    }
}

TEST(PolarLightRayMapOutputs, RenderImageCarriesThePolarColours) {
    PolarScene sc;
    auto m = sc.Make(true);
    m->mPolarMap->Set(0x8000); // 1024 at gain 256
    m->mPolarImage.Fill(Rgb(255, 128, 64, 32));
    LightMixDataBlock b = AloneBlock();
    m->RenderImage(b);
    EXPECT_EQ(Of(sc.dst.Pixel(3, 17)), Of(Rgb(255, 128, 64, 32)));
    EXPECT_EQ(Of(sc.dst.Pixel(8, 10)), Of(Rgb(255, 128, 64, 32))); // at the centre

    // Half the light halves the carried alpha; twice the light brightens.
    m->mPolarMap->Set(0x4000);
    m->RenderImage(b);
    EXPECT_EQ(sc.dst.Pixel(3, 17).alpha, (F * 512) >> 10);
    m->mPolarMap->Set(0x8000);
    m->mOutputGain = 512;
    m->RenderImage(b);
    const EnginePixel lit = sc.dst.Pixel(3, 17);
    EXPECT_EQ(Of(lit), (Argb{F, std::min<int64_t>(2 * C8(128), F), 2 * C8(64), 2 * C8(32)}));

    // Without colours nothing is drawn.
    PolarScene plain;
    auto n = plain.Make(false);
    n->mPolarMap->Set(0x8000);
    n->RenderImage(b);
    EXPECT_EQ(Of(plain.dst.Pixel(3, 3)), Of(Rgb(1, 2, 3, 4)));
}

TEST(PolarLightRayMapOutputs, LargeGeometryLightsEveryOutputAlike) {
    PolarScene sc;
    auto m = sc.Make(true);
    // Light growing with the radius.
    for (SInt32 r = 0; r < m->mPolarMap->Height(); ++r)
        for (SInt32 c = 0; c < m->mPolarMap->Width(); ++c)
            m->mPolarMap->SetMapValue(r, c, std::min<SInt32>(r * 0x0C00, 0x8000));
    m->mPolarImage.Fill(Rgb(255, 255, 255, 255));
    auto alphas = [&](LightCompositeMode mode) {
        LightMixDataBlock b = AloneBlock();
        b.compositeMode = mode;
        m->RenderImage(b);
        std::vector<int64_t> a;
        for (SInt32 r = 0; r < 16; ++r)
            for (SInt32 c = 0; c < 20; ++c)
                a.push_back(sc.dst.Pixel(r, c).alpha);
        return a;
    };
    const std::vector<int64_t> fixed = alphas(kLightCompositeFixed);
    m->mLargeGeometry = true;
    const std::vector<int64_t> alone = alphas(kLightCompositeFixed);
    // In front of the transparent source the light is all there is.
    const std::vector<int64_t> applied = alphas(kLightCompositeApplyMode);
    EXPECT_EQ(alone, applied);
    for (size_t i = 0; i < fixed.size(); ++i)
        ASSERT_NEAR(double(alone[i]), double(fixed[i]), double(F) / 64) << i;
    EXPECT_NE(alone, std::vector<int64_t>(alone.size(), alone[0]));
}

} // namespace
