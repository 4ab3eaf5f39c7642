// Light maps coloured through the gradient's table: the line renderers on
// hand-filled maps of each kind, and the whole colouring in bands.
#include "render/lightrays/CartesianLightRayMap.h"
#include "render/lightrays/ParametricGradient.h"
#include "render/lightrays/PolarLightRayMap.h"

#include "ScopedProcessorCount.h"
#include "LightFrames.h"
#include "foundation/LException.h"
#include "image/ChannelProcessMap.h"
#include "image/PixWorld.h"
#include "image/ProcessMap.h"
#include "jobs/LensFlareTestParms.h"
#include "render/edges/ProcessMapCompositor.h"
#include "render/lighting/LightAttenuationMap.h"
#include "render/noise/NoiseProcessMap.h"
#include "WritablePixels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

using namespace zkt;
using namespace zkt::lightrays;
using lightframes::Rgb;
using lightframes::TestParm;

namespace {

// Checks the way from a light map to coloured pixels: the map yields a light value per pixel, the
// matte, threshold and noise adjust it, the value picks a gradient table entry and sets the
// coverage, and the result is composited with the source. Single-line tests call PrepareLightMix
// themselves before the line renderer, whereas the whole-frame calls take just the block. Most
// maps are filled by hand so that the light value is known in advance; computed maps serve to
// compare serial, banded and test-path rendering byte for byte.
constexpr SInt32 F = kEngineChannelMax;

std::array<int, 4> V(const EnginePixel& p) {
    return {p.alpha, p.red, p.green, p.blue};
}

// The plain coverage of a light value, as the line renderers give it.
UInt32 PlainCoverage(UInt32 v) {
    // This is the coverage at full light opacity. In 8 bits 1000 gives 250 and full is reached at
    // 1020; in 16 bits it is reached at 1024, just past the last table index.
    return ZKT_IS_16BIT ? std::min<UInt32>(v * 32, 0x8000) : std::min<UInt32>(v >> 2, 255);
}

using Cartesian = lightframes::BareMap<CartesianLightRayMap>;
using Polar = lightframes::BareMap<PolarLightRayMap>;

// A black-to-white gradient over four colours, so that neighbouring table
// entries differ.
std::unique_ptr<ParametricGradient> MakeGradient() {
    auto g = std::make_unique<ParametricGradient>(eColorSpaceRGB, 0, 1, 0, 0, 0, 0, 0, 1, 0,
                                                  eGradientLoopOff, 0);
    g->AddColor(Rgb(255, 0, 0, 0));
    g->AddColor(Rgb(255, 255, 0, 40));
    g->AddColor(Rgb(255, 30, 200, 90));
    g->AddColor(Rgb(255, 255, 255, 255));
    // The table is built after the colours are added, and colouring without one is refused with
    // paramErr. Its 1024 entries set the index range 0 to 1023 used below.
    g->MakeColorTable(1024);
    return g;
}

// Composite 0 puts the light behind the source, 1 writes the light alone, and 2 blends it onto the
// source.
LightMixDataBlock Block(UInt8 composite, PixelApplyMode mode = ePixelApplyNormal,
                        float applyMix = 1.0f, float lightOpacity = 1.0f,
                        float sourceOpacity = 1.0f) {
    LightMixDataBlock b;
    b.compositeMode = LightCompositeMode(composite);
    b.applyMode = mode;
    b.levels[0] = applyMix;
    b.levels[1] = lightOpacity;
    b.levels[2] = sourceOpacity;
    return b;
}

struct Scene : lightframes::LightFrame {
    std::unique_ptr<ParametricGradient> gradient = MakeGradient();
    Scene(SInt32 w = 8, SInt32 h = 6) : LightFrame(w, h) {
        // The source is opaque and varies along both axes, so a pixel fetched from the wrong row
        // or column shows up in a comparison.
        for (SInt32 y = 0; y < h; ++y)
            for (SInt32 x = 0; x < w; ++x)
                pixtest::WritablePixel(src, y, x) = Rgb(255, (x * 37) & 255, (y * 53) & 255, 128);
        Set(kSecondMinInfluence, 1000);
        Option(kRipple, 3);
    }
    // A scan-line map whose light the test fills by hand.
    std::unique_ptr<Cartesian> HandMap() {
        // With the light cleared and gain, threshold, matte and noise set to neutral, a pixel's
        // light value depends only on the corner values the test writes afterwards.
        auto m = MakeMap<Cartesian>();
        m->mLightMap->Set(0);
        m->mOutputGain = 256;
        m->mOutputThreshold = 0;
        m->mOutputMask = nullptr;
        m->mNoiseOnOutput = false;
        return m;
    }
    const EnginePixel& Table(UInt32 v) const {
        // The clamp applies to the colour lookup alone; coverage is worked out separately from the
        // unclamped value.
        return gradient->ColorTable()[std::min<UInt32>(v, 1023)];
    }
};

// Corner light that gives light value v (four equal corners, gain 256).
SInt32 CornerFor(UInt32 v) {
    // A pixel's value is ((sum of its four corners + 256) * 256) >> 15. For 500 each corner is
    // 15936, the sum 63744, and (63744 + 256) >> 7 = 500, so the -64 cancels the rounding term
    // exactly.
    return SInt32(v) * 32 - 64;
}

TEST(LightMapLines, ScanLineLightValueAndCoverage) {
    // A matte of 1024 passes the light unchanged and 512 halves it, so 600 becomes 300. The
    // threshold is subtracted, 600 - 100 = 500, and a threshold above the light gives 0 instead of
    // wrapping round. The 2040 row shows the index stopping at 1023 while the coverage still
    // follows the full value.
    struct {
        UInt32 v;      // light value of the corners
        float opacity; // light opacity
        SInt32 matte;  // -1: none
        long threshold;
        UInt32 index, alpha; // expected
    } cases[] = {
        {500, 1.0f, -1, 0, 500, PlainCoverage(500)},
        {1000, 0.5f, -1, 0, 1000, ZKT_IS_16BIT ? (1000u * 128) >> 3 : 125u},
        {2040, 0.5f, -1, 0, 1023, ZKT_IS_16BIT ? (2040u * 128) >> 3 : 255u},
        {600, 1.0f, 1024, 0, 600, PlainCoverage(600)},
        {600, 1.0f, 0, 0, 0, 0},
        {600, 1.0f, 512, 0, 300, PlainCoverage(300)},
        {600, 1.0f, -1, 650, 0, 0},
        {600, 1.0f, -1, 100, 500, PlainCoverage(500)},
    };
    for (const auto& c : cases) {
        Scene s;
        auto map = s.HandMap();
        map->mLightMap->Set(CornerFor(c.v));
        // The map only gets a pointer to the mask, so the mask is declared outside the if and
        // lives through the render.
        ChannelProcessMap mask(s.H, s.W, false, true);
        if (c.matte >= 0) {
            mask.Set(c.matte);
            map->mOutputMask = &mask;
        }
        map->mOutputThreshold = c.threshold;
        const LightMixDataBlock block = Block(1, ePixelApplyNormal, 1.0f, c.opacity);
        SInt32 w = 0;
        bool partial = false;
        // This must come before the line renderer: it stores the light opacity in the gradient and
        // fills in the weight and the flag that the call below takes.
        s.gradient->PrepareLightMix(block, w, partial);
        s.gradient->RenderLineFromLightRayMap(s.src, s.dst, 2, w, partial, map.get(), block,
                                              &s.host);
        EnginePixel expect = s.Table(c.index);
        expect.alpha = EngineChannel(c.alpha);
        for (SInt32 x = 0; x < s.W; ++x)
            ASSERT_EQ(V(*s.dst.PixelPtr(2, x)), V(expect)) << c.v << " " << c.matte << " " << x;
        EXPECT_EQ(V(*s.dst.PixelPtr(1, 0)), V(EnginePixel(0, 0, 0, 0))); // other lines untouched
    }
}

TEST(LightMapLines, DarkCornersGiveEntryZeroAndNoCoverage) {
    // Four dark corners must give 0, although the rounding term alone would work out as 256 * 256
    // >> 15 = 2. The single lit corner at column 4 is shared by pixels 3 and 4, since pixel x lies
    // between corners x and x + 1.
    Scene s;
    auto map = s.HandMap();
    map->mLightMap->SetMapValue(3, 4, 1); // one lit corner: (1 + 256) * 256 >> 15 = 2
    const LightMixDataBlock block = Block(1);
    SInt32 w = 0;
    bool partial = false;
    s.gradient->PrepareLightMix(block, w, partial);
    s.gradient->RenderLineFromLightRayMap(s.src, s.dst, 3, w, partial, map.get(), block, &s.host);
    EnginePixel dark = s.Table(0);
    dark.alpha = 0;
    EXPECT_EQ(V(*s.dst.PixelPtr(3, 0)), V(dark));
    EnginePixel lit = s.Table(2);
    lit.alpha = EngineChannel(PlainCoverage(2));
    EXPECT_EQ(V(*s.dst.PixelPtr(3, 3)), V(lit)); // the corner's pixels to its left ...
    EXPECT_EQ(V(*s.dst.PixelPtr(3, 4)), V(lit)); // ... and right
    EXPECT_EQ(V(*s.dst.PixelPtr(3, 5)), V(dark));
}

TEST(LightMapLines, ASmallMatteRepeatsItsEdge) {
    Scene s;
    auto map = s.HandMap();
    ChannelProcessMap mask(2, 3, false, true);
    mask.Set(1024);
    mask.SetMapValue(1, 2, 256);
    map->mOutputMask = &mask;
    UInt32 v[8];
    for (UInt32& x : v)
        x = 800u << 15;
    // The values come in scaled up by 15 bits and leave as plain light values: 800 under matte
    // 1024 stays 800, and under the edge value 256 it becomes 200.
    map->FinishLightValues(4, 0, 8, v, 15);
    EXPECT_EQ(v[0], 800u);
    EXPECT_EQ(v[2], 200u);
    EXPECT_EQ(v[7], 200u);
}

TEST(LightMapLines, NoiseOnTheLight) {
    // The light is multiplied by one minus the scaled noise, with the noise held between -1 and 1.
    // Noise 1000 at 0.0005 is 0.5, which turns 1000 into 500.
    struct {
        SInt32 n;
        float scale;
        UInt32 in, out;
    } cases[] = {
        {1000, 0.0005f, 1000, 500},                 // +0.5 halves
        {-1000, 0.0005f, 1000, 1500},               // -0.5 gives one and a half
        {3000, 0.0005f, 1000, 0},                   // beyond +1 counts as +1
        {-3000, 0.0005f, 1000, 2000},               // beyond -1 counts as -1
        {-3000, 0.0005f, 2000000000u, 2147483648u}, // capped at 2^31
        {0, 0.0005f, 1000, 1000},
    };
    for (const auto& c : cases) {
        Scene s;
        s.Noise(c.n);
        auto map = s.HandMap();
        map->mNoiseOnOutput = true;
        map->mNoiseScale = c.scale;
        UInt32 v = c.in;
        map->ApplyNoiseToLightIntensity(2, 3, v);
        EXPECT_EQ(v, c.out) << c.n << " " << c.in;
        // With the switch off, the same noise must leave the value alone.
        map->mNoiseOnOutput = false;
        v = c.in;
        map->ApplyNoiseToLightIntensity(2, 3, v);
        EXPECT_EQ(v, c.in);
    }
}

TEST(LightMapLines, BottomUpAndTopDownDestinations) {
    Scene s;
    auto map = s.HandMap();
    map->mLightMap->Set(CornerFor(700));
    const LightMixDataBlock block = Block(1);
    SInt32 w = 0;
    bool partial = false;
    s.gradient->PrepareLightMix(block, w, partial);
    EnginePixel expect = s.Table(700);
    expect.alpha = EngineChannel(PlainCoverage(700));

    ASSERT_TRUE(s.dst.IsBottomUp());
    s.gradient->RenderLineFromLightRayMap(s.src, s.dst, 0, w, partial, map.get(), block, &s.host);
    auto* base = static_cast<char*>(s.dst.BaseAddress());
    const auto* lastRow = reinterpret_cast<EnginePixel*>(base + (s.H - 1) * s.dst.RowBytes());
    const auto* firstRow = reinterpret_cast<EnginePixel*>(base);
    EXPECT_EQ(V(lastRow[0]), V(expect));
    EXPECT_EQ(V(firstRow[0]), V(EnginePixel(0, 0, 0, 0)));

    // The world is laid over this buffer with no padding between rows, so the buffer has to
    // outlive it and row y starts at y * W.
    std::vector<EnginePixel> memory(size_t(s.W * s.H), EnginePixel(0, 0, 0, 0));
    PixWorld topDown(s.W, s.H, SInt32(s.W * sizeof(EnginePixel)), memory.data());
    ASSERT_FALSE(topDown.IsBottomUp());
    s.gradient->RenderLineFromLightRayMap(s.src, topDown, 0, w, partial, map.get(), block, &s.host);
    EXPECT_EQ(V(memory[0]), V(expect));
    EXPECT_EQ(V(memory[size_t((s.H - 1) * s.W)]), V(EnginePixel(0, 0, 0, 0)));
}

TEST(LightMapLines, PolarLightValue) {
    for (bool large : {false, true}) {
        Scene s(20, 16);
        auto map = s.MakeMap<Polar>();
        ASSERT_NE(map->mPolarMap, nullptr);
        // A uniform map makes the result independent of which polar cell a pixel looks up, so both
        // geometry settings must give 8192 * 256 >> 13 = 256 everywhere.
        map->mPolarMap->Set(8192); // one sample, so the matte shifts by 13
        map->mOutputGain = 256;
        map->mOutputThreshold = 0;
        map->mOutputMask = nullptr;
        map->mNoiseOnOutput = false;
        map->mLargeGeometry = large;
        const LightMixDataBlock block = Block(1);
        SInt32 w = 0;
        bool partial = false;
        s.gradient->PrepareLightMix(block, w, partial);
        for (UInt32 y = 0; y < UInt32(s.H); ++y)
            s.gradient->RenderLineFromPolarLightMap(s.src, s.dst, y, w, partial, map.get(), block,
                                                    &s.host);
        EnginePixel expect = s.Table(256);
        expect.alpha = EngineChannel(PlainCoverage(256));
        for (SInt32 y = 0; y < s.H; ++y)
            for (SInt32 x = 0; x < s.W; ++x)
                ASSERT_EQ(V(*s.dst.PixelPtr(y, x)), V(expect)) << large << " " << y << " " << x;

        ChannelProcessMap mask(s.H, s.W, false, true);
        mask.Set(256);
        map->mOutputMask = &mask;
        map->mOutputThreshold = 10;
        // The matte acts before the threshold: 8192 * 1000 >> 13 = 1000, a matte of 256 leaves
        // 250, and subtracting 10 gives 240. The other order would give 247.
        EXPECT_EQ(map->FinishIntensity(8192u * 1000, 1, 1), 1000u / 4 - 10);
    }
}

TEST(LightMapLines, AttenuationMapLightAndMatte) {
    Scene s;
    auto map = std::make_unique<LightAttenuationMap>(&s.host, &s.keys, s.src, s.dst, nullptr,
                                                     nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(map->fMaskedMap, nullptr);
    map->fMaskedMap->Set(CornerFor(800));
    map->fGain = 256;
    ChannelProcessMap matte(s.H, s.W, false, true);
    matte.Set(512);
    map->fPixelChooserMap = &matte;
    for (bool on : {false, true}) {
        // The matte is attached in both rounds, but it dims the light only when this switch is on:
        // 800 * 512 / 1024 = 400.
        map->fPCOnLight = on;
        LightMixDataBlock block = Block(1);
        s.gradient->RenderFromLightMap(s.src, s.dst, map.get(), block, &s.host);
        const UInt32 v = on ? 400 : 800;
        EnginePixel expect = s.Table(v);
        expect.alpha = EngineChannel(PlainCoverage(v));
        EXPECT_EQ(V(*s.dst.PixelPtr(4, 5)), V(expect)) << on;
    }
    // The matte is declared after the map and so is destroyed first; clearing the pointer keeps
    // the map from holding a dangling one.
    map->fPixelChooserMap = nullptr;
}

// A computed scan-line map over a patterned source.
struct ComputedScene : Scene {
    std::unique_ptr<LightRayMap> map;
    ComputedScene(bool polar, SInt32 w = 40, SInt32 h = 30) : Scene(w, h) {
        Set(kLightSourceX, 0.4f);
        Set(kLightSourceY, 0.55f);
        if (polar)
            map = MakeMap<Polar>();
        else
            map = MakeMap<Cartesian>();
        // ComputeMap is expected to return false here, and it has to run before Render, which only
        // colours what the map already holds.
        EXPECT_FALSE(map->ComputeMap());
    }
    std::vector<EnginePixel> Render(LightMixDataBlock block) {
        // The frame is refilled before each render. Otherwise a second render in the same scene
        // that wrote nothing would still match the first one's pixels.
        dst.Fill(Rgb(10, 20, 30, 40));
        gradient->RenderFromLightRayMap(src, dst, map.get(), block, &host);
        std::vector<EnginePixel> out;
        // Rows are collected in line order through LineStart, so row direction and padding do not
        // enter the byte comparison.
        for (SInt32 y = 0; y < H; ++y)
            out.insert(out.end(), dst.LineStart(y), dst.LineStart(y) + W);
        return out;
    }
};

bool SameBytes(const std::vector<EnginePixel>& a, const std::vector<EnginePixel>& b) {
    // The size check comes first, so memcmp never reads past the shorter vector.
    return a.size() == b.size() &&
           std::memcmp(a.data(), b.data(), a.size() * sizeof(EnginePixel)) == 0;
}

TEST(LightMapColoring, BandsEqualSerialAndTheTestPath) {
    const LightMixDataBlock blocks[] = {
        Block(2, ePixelApplyScreen, 0.7f, 0.8f, 0.6f),
        Block(2, ePixelApplyBoostEqualPowerBias1, 1.0f, 1.0f, 1.0f),
        Block(0, ePixelApplyNormal, 1.0f, 0.9f, 1.0f),
        Block(1, ePixelApplyNormal, 1.0f, 1.0f, 0.5f),
    };
    for (bool polar : {false, true})
        for (const auto& block : blocks) {
            std::vector<EnginePixel> serial, banded, testPath;
            {
                // The processor count is set before the scene is created and holds until the block
                // ends, so the serial and the banded renders each get a scene and a map of their
                // own.
                ScopedProcessorCount one(1);
                ComputedScene s(polar);
                serial = s.Render(block);
            }
            {
                ScopedProcessorCount four(4);
                ComputedScene s(polar);
                ASSERT_NE(s.host.GetBankQueue(), nullptr);
                banded = s.Render(block);
                // While this object lives, the render stays on the calling thread even though a
                // queue exists. The progress log is cleared afterwards, so that it holds only
                // calls from the third render.
                TestParm onThisThread(0, 1);
                s.host.fProgressCalls.clear();
                testPath = s.Render(block);
                EXPECT_TRUE(s.host.fProgressCalls.empty()); // the test path never polls
            }
            // The light reaches the frame: not one colour everywhere.
            EXPECT_TRUE(std::any_of(serial.begin(), serial.end(), [&](const EnginePixel& p) {
                return V(p) != V(serial.front());
            }));
            EXPECT_TRUE(SameBytes(serial, banded)) << polar << " " << int(block.compositeMode);
            EXPECT_TRUE(SameBytes(serial, testPath)) << polar << " " << int(block.compositeMode);
        }
}

TEST(LightMapColoring, PollsOnTheCallingThreadEvery32Lines) {
    Scene s(6, 100);
    // Without this the lines could go to queue jobs, which do not poll.
    s.host.fCanMP = false;
    auto map = s.HandMap();
    map->mLightMap->Set(CornerFor(400));
    LightMixDataBlock block = Block(1);
    s.gradient->RenderFromLightRayMap(s.src, s.dst, map.get(), block, &s.host);
    EXPECT_EQ(s.host.fProgressCalls.size(), 4u); // lines 0, 32, 64 and 96
    for (const auto& call : s.host.fProgressCalls)
        EXPECT_EQ(call, std::make_pair(SInt32(0), SInt32(0)));

    // An abort before line 32 leaves the rest as it was.
    s.host.fProgressCalls.clear();
    s.host.fProgressAnswers = {false, true};
    const EnginePixel marker = Rgb(1, 2, 3, 4);
    s.dst.Fill(marker);
    s.gradient->RenderFromLightRayMap(s.src, s.dst, map.get(), block, &s.host);
    EXPECT_EQ(s.host.fProgressCalls.size(), 2u);
    EnginePixel lit = s.Table(400);
    lit.alpha = EngineChannel(PlainCoverage(400));
    EXPECT_EQ(V(*s.dst.PixelPtr(31, 5)), V(lit));
    EXPECT_EQ(V(*s.dst.PixelPtr(32, 0)), V(marker));
    EXPECT_EQ(V(*s.dst.PixelPtr(99, 5)), V(marker));
}

TEST(LightMapColoring, QueueJobsNeverPoll) {
    ScopedProcessorCount four(4);
    Scene s(6, 100);
    // The frame size and light match the polling test, but here multiprocessing stays allowed and
    // four processors are set. The last line is checked to show that the jobs ran through to the
    // end.
    auto map = s.HandMap();
    map->mLightMap->Set(CornerFor(400));
    LightMixDataBlock block = Block(1);
    s.gradient->RenderFromLightRayMap(s.src, s.dst, map.get(), block, &s.host);
    EXPECT_TRUE(s.host.fProgressCalls.empty());
    EnginePixel lit = s.Table(400);
    lit.alpha = EngineChannel(PlainCoverage(400));
    EXPECT_EQ(V(*s.dst.PixelPtr(99, 5)), V(lit));
}

TEST(LightMapColoring, CompositeModesAndSourceOpacity) {
    Scene s;
    auto map = s.HandMap();
    map->mLightMap->Set(CornerFor(600));
    EnginePixel light = s.Table(600);
    light.alpha = EngineChannel(PlainCoverage(600));
    const EnginePixel srcPixel = *s.src.PixelPtr(2, 3);

    // None: the light alone, whatever the source.
    LightMixDataBlock none = Block(1);
    s.gradient->RenderFromLightRayMap(s.src, s.dst, map.get(), none, &s.host);
    EXPECT_EQ(V(*s.dst.PixelPtr(2, 3)), V(light));

    // Behind an opaque source the light does not show ...
    LightMixDataBlock behind = Block(0);
    s.gradient->RenderFromLightRayMap(s.src, s.dst, map.get(), behind, &s.host);
    EXPECT_EQ(V(*s.dst.PixelPtr(2, 3)), V(srcPixel));
    // ... and behind a transparent one it does.
    PixWorld clear(s.W, s.H);
    clear.Fill(EnginePixel(0, 0, 0, 0));
    s.gradient->RenderFromLightRayMap(clear, s.dst, map.get(), behind, &s.host);
    EXPECT_EQ(V(*s.dst.PixelPtr(2, 3)), V(light));

    // Half source opacity halves the source's alpha where no light covers it;
    // the source itself is left alone.
    map->mLightMap->Set(0);
    LightMixDataBlock halfSource = Block(2, ePixelApplyNormal, 1.0f, 1.0f, 0.5f);
    s.gradient->RenderFromLightRayMap(s.src, s.dst, map.get(), halfSource, &s.host);
    EnginePixel halved = srcPixel;
    halved.alpha = EngineChannel((UInt32(F) * 128) >> 8); // trunc(50 x 2.565) = 128
    EXPECT_EQ(V(*s.dst.PixelPtr(2, 3)), V(halved));
    EXPECT_EQ(V(*s.src.PixelPtr(2, 3)), V(srcPixel));
}

TEST(LightMapColoring, RowsEqualTheBlendOfEachPixel) {
    // A row long enough for the wide groups and a tail; sources clear,
    // opaque and between, light from none to beyond the table.
    Scene s(77, 2);
    for (SInt32 x = 0; x < s.W; ++x) {
        const int a = x % 5 == 0 ? 0 : x % 5 == 1 ? 255 : (x * 29) & 255;
        *s.src.PixelPtr(0, x) = Rgb(a, (x * 37) & 255, (x * 91) & 255, (x * 13) & 255);
    }
    auto map = s.HandMap();
    // There is one more corner than pixels in each direction, hence the inclusive bounds. Pixel 0
    // has corners that add up to -5384, while pixel 39 reaches (147028 + 256) >> 7 = 1150, past
    // the last table entry.
    for (SInt32 x = 0; x <= s.W; ++x)
        for (SInt32 y = 0; y <= 1; ++y)
            map->mLightMap->SetMapValue(y, x, SInt32((x * 977 + y * 331) % 40000) - 2000);
    const PixelApplyMode modes[] = {ePixelApplyNormal, ePixelApplyScreen, ePixelApplySubtract,
                                    ePixelApplyBoostEqualPowerPositive};
    for (PixelApplyMode mode : modes)
        for (float mix : {1.0f, 0.8f})
            for (float opacity : {1.0f, 0.7f}) {
                LightMixDataBlock block = Block(2, mode, mix, opacity);
                SInt32 weight = 0;
                bool partial = false;
                // This runs again for each combination, because the gradient still holds the light
                // opacity of the one before.
                s.gradient->PrepareLightMix(block, weight, partial);
                s.gradient->RenderLineFromLightRayMap(s.src, s.dst, 0, weight, partial, map.get(),
                                                      block, &s.host);
                for (SInt32 x = 0; x < s.W; ++x) {
                    // The expected pixel goes through the one-pixel calls step by step: corner
                    // light with gain, then matte and threshold, then table colour and coverage,
                    // then the blend. The row renderer has to give the same bits whatever way it
                    // groups pixels.
                    const UInt32 v = map->FinishLightValue(map->GainedCornerLight(0, x), 0, x, 15);
                    const EnginePixel expect = s.gradient->BlendLight(
                        s.Table(v), *s.src.PixelPtr(0, x), s.gradient->AlphaFromIntensity(v), mode,
                        weight, partial);
                    ASSERT_EQ(V(*s.dst.PixelPtr(0, x)), V(expect))
                        << int(mode) << " " << mix << " " << opacity << " at " << x;
                }
            }
}

TEST(LightMapColoring, BadCallsAreRefused) {
    Scene s;
    auto map = s.HandMap();
    LightMixDataBlock block = Block(1);
    // Returns the error code of an LException, or 0 if the call goes through. Other exceptions are
    // not caught and fail the test.
    auto code = [](auto&& call) {
        try {
            call();
        } catch (const LException& e) {
            return SInt32(e.GetErrorCode());
        }
        return SInt32(0);
    };
    EXPECT_EQ(
        code([&] { s.gradient->RenderFromLightRayMap(s.src, s.dst, nullptr, block, &s.host); }),
        SInt32(paramErr));
    ParametricGradient noTable(eColorSpaceRGB, 0, 1, 0, 0, 0, 0, 0, 1, 0, eGradientLoopOff, 0);
    EXPECT_EQ(code([&] { noTable.RenderFromLightRayMap(s.src, s.dst, map.get(), block, &s.host); }),
              SInt32(paramErr));
    // A destination larger than the map is coloured where the map reaches.
    PixWorld wide(s.W + 5, s.H + 3);
    map->mLightMap->Set(CornerFor(300));
    s.gradient->RenderFromLightRayMap(s.src, wide, map.get(), block, &s.host);
    EXPECT_EQ(wide.PixelPtr(s.H - 1, s.W - 1)->alpha, PlainCoverage(300));
    EXPECT_EQ(wide.PixelPtr(s.H, s.W)->alpha, 0);
}

TEST(LightMapColoring, FromProcessMap) {
    Scene s;
    ProcessMap map(s.H, s.W, false, true, kProcessMapLevels);
    // The list needs one value for each of the scene's eight columns. 1019 and 1020 lie on either
    // side of full 8-bit coverage (254 and 255), and the last two lie beyond the table.
    const SInt32 values[] = {0, 100, 1000, 1019, 1020, 1023, 1024, 5000};
    for (SInt32 x = 0; x < s.W; ++x)
        map.SetMapValue(0, x, values[x]);
    struct {
        bool alpha;
        UInt32 alphaScale;
    } cases[] = {{false, 256}, {true, 256}, {true, 512}};
    for (const auto& c : cases) {
        // A value scale of 1024 takes map values unchanged as table indices. Without the alpha
        // flag the pixels come out opaque.
        s.gradient->RenderFromProcessMap(&map, s.dst, &s.host, 1024, c.alpha, c.alphaScale);
        for (SInt32 x = 0; x < s.W; ++x) {
            const UInt32 value = UInt32(values[x]);
            const UInt32 index = std::min<UInt32>(value, 1023);
            EnginePixel expect = s.Table(index);
            if (!c.alpha)
                expect.alpha = EngineChannel(F);
            else if (c.alphaScale == 256)
                expect.alpha = EngineChannel(PlainCoverage(index));
            else
                expect.alpha = EngineChannel(
                    std::min<UInt32>((value * c.alphaScale) >> (ZKT_IS_16BIT ? 3 : 10), UInt32(F)));
            EXPECT_EQ(V(*s.dst.PixelPtr(0, x)), V(expect)) << c.alpha << " " << value;
        }
    }
    // Scale 512 halves the values: 600 picks entry 300.
    map.SetMapValue(1, 0, 600);
    s.gradient->RenderFromProcessMap(&map, s.dst, &s.host, 512, true, 256);
    EXPECT_EQ(V(*s.dst.PixelPtr(1, 0)).at(1), s.Table(300).red);
}

} // namespace
