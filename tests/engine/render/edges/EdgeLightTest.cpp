/*
 * Tests the light that is added along the edges of a picture. The constructor works out from the
 * settings block whether there is an edge part at all, and with it the gain, the edge map and the
 * optional line buffers. ComputeEdgesMap fills that map from the source, AddEdgeLightAlpha adds a
 * row of it to the destination's alpha, and MixLight blends an edge light with another light over
 * a range of a line. Sources, destinations and maps are small enough for the expected values to be
 * worked out by hand.
 */
#include "render/edges/EdgeLight.h"

#include "PixelGrids.h"
#include "TestHost.h"
#include "image/PixWorld.h"
#include "image/ProcessMap.h"

#include <gtest/gtest.h>

#include <vector>

using namespace zkt;
using pixtest::At;
using pixtest::FillWorld;
using pixtest::kFull;
using pixtest::Pixel;

namespace {

// Post blur, elevation and scale are left at the block's own defaults, and tests that need them
// set them afterwards.
FindEdgesDataBlock Block(float intensity, SInt32 mode) {
    FindEdgesDataBlock b;
    b.edgeIntensity = intensity;
    b.edgeLightMode = mode;
    b.edgeColor = Pix32(255, 200, 100, 0);
    b.channel = kConvolutionLuminance;
    return b;
}

} // namespace

TEST(EdgeLight, WithoutIntensityThereIsNoEdgePart) {
    TestHost host;
    PixWorld source(16, 8), destination(16, 8);
    const FindEdgesDataBlock none = Block(0, 1);
    // A missing block and a block with zero intensity must behave alike: no map, no buffers and a
    // gain of 0.
    for (const FindEdgesDataBlock* b : {static_cast<const FindEdgesDataBlock*>(nullptr), &none}) {
        EdgeLight light(&host, source, destination, b);
        EXPECT_EQ(nullptr, light.GetEdgesMap());
        EXPECT_EQ(nullptr, light.GetEdgeLightBuffer());
        EXPECT_EQ(nullptr, light.GetLightColorBuffer());
        EXPECT_FALSE(light.GetIndependentEdgeLight());
        EXPECT_EQ(0, light.GetEdgesLightFactor());
        EXPECT_EQ(0.0f, light.GetEdgeIntensity());
    }
    EdgeLight plain(source, destination);
    EXPECT_EQ(Pix32(255, 0, 0, 0), plain.GetFindEdgesData().edgeColor);
    EXPECT_FALSE(plain.GetDoingEdgesFromAlpha());
}

TEST(EdgeLight, ABlockSetsTheGainBuffersAndMap) {
    TestHost host;
    PixWorld source(100, 6), destination(20, 10);
    FindEdgesDataBlock b = Block(3.0f, 1);
    b.postBlur = 5.0f;
    b.channel = kConvolutionAlpha;
    EdgeLight light(&host, source, destination, &b);
    // (1 + 40 * 5 / 100) * 3 = 9.
    EXPECT_EQ(9, light.GetEdgesLightFactor());
    EXPECT_TRUE(light.GetIndependentEdgeLight());
    EXPECT_TRUE(light.GetDoingEdgesFromAlpha());
    ASSERT_NE(nullptr, light.GetLightColorBuffer());
    ASSERT_NE(nullptr, light.GetEdgeLightBuffer());
    // The colour line is as wide as the destination and starts out white.
    for (int x = 0; x < 20; ++x)
        EXPECT_EQ(Pix32(255, 255, 255, 255), light.GetLightColorBuffer()[x]);
    ASSERT_NE(nullptr, light.GetEdgesMap());
    // The map takes the destination's size, 20 by 10, and not that of the 100 by 6 source.
    EXPECT_EQ(10, light.GetEdgesMap()->Height());
    EXPECT_EQ(20, light.GetEdgesMap()->Width());

    // Mode 0: a map but no line buffers.
    EdgeLight shared(&host, source, destination, &(b = Block(1.5f, 0)));
    EXPECT_EQ(1, shared.GetEdgesLightFactor());
    EXPECT_FALSE(shared.GetIndependentEdgeLight());
    EXPECT_EQ(nullptr, shared.GetEdgeLightBuffer());
    EXPECT_NE(nullptr, shared.GetEdgesMap());
}

TEST(EdgeLight, MixLightWeighsTheTwoLightsByTheirLevels) {
    TestHost host;
    PixWorld source(8, 2), destination(8, 2);
    const Pix32 c(255, 10, 20, 30);
    struct Case {
        SInt32 mode;
        UInt32 level, edge;
        UInt32 level2;
        Pix32 colour;
    };
    // With levels 60 and 40 the red is (200 * 40 + 10 * 60) / 100 = 86. In mode 2 a light of 100
    // gives up 40 first and the same mix results, while a light of 30 has nothing left against an
    // edge of 40. The two mode 1 cases with only one light take its whole colour, alpha 255
    // included; the others leave the 9 already in the output's alpha.
    const Case cases[] = {
        {1, 70, 0, 70, c},                       // no edge: the light's colour
        {1, 0, 40, 40, Pix32(255, 200, 100, 0)}, // no light: the edge's colour and level
        // Levels add; colours mix by level.
        {1, 60, 40, 100,
         Pix32(9, (200 * 40 + 10 * 60) / 100, (100 * 40 + 20 * 60) / 100, (30 * 60) / 100)},
        // Mode 2: the light gives up the edge's share first.
        {2, 100, 40, 100,
         Pix32(9, (200 * 40 + 10 * 60) / 100, (100 * 40 + 20 * 60) / 100, (30 * 60) / 100)},
        {2, 30, 40, 40, Pix32(9, 200, 100, 0)},
    };
    for (const Case& k : cases) {
        const FindEdgesDataBlock b = Block(1, k.mode);
        EdgeLight light(&host, source, destination, &b);
        UInt32 levels[3] = {7, k.level, 7};
        const UInt32 edges[3] = {5, k.edge, 5};
        Pix32 out[3] = {Pix32(9, 1, 1, 1), Pix32(9, 1, 1, 1), Pix32(9, 1, 1, 1)};
        // The end of the range is exclusive: 1 to 2 covers entry 1 alone, and the entries on
        // either side act as guards.
        light.MixLight(levels, c, edges, out, 1, 2);
        EXPECT_EQ(k.level2, levels[1]) << k.mode << " " << k.level << " " << k.edge;
        EXPECT_EQ(k.colour, out[1]) << k.mode << " " << k.level << " " << k.edge;
        // Only the given range is touched.
        EXPECT_EQ(7u, levels[0]);
        EXPECT_EQ(Pix32(9, 1, 1, 1), out[2]);
    }
}

TEST(EdgeLight, AddEdgeLightAlphaStopsAtFullScale) {
    TestHost host;
    PixWorld source(64, 4), destination(6, 2);
    const FindEdgesDataBlock b = Block(2.0f, 0); // gain 2
    EdgeLight light(&host, source, destination, &b);
    ProcessMap& m = *light.GetEdgesMap();
    // The edges on the 8-bit scale; the 16-bit map holds them as that
    // build's levels, 255 to 0x8000.
    const SInt32 edges[6] = {0, 255, 510, 2550, 25500, 100};
    for (int x = 0; x < 6; ++x)
        m.SetMapValue(1, x, ZKT_IS_16BIT ? SInt32(edges[x] * 0x8000LL / 255) : edges[x]);
    FillWorld(destination, Pixel({kFull / 2, 1, 2, 3}));
    // Row 1, columns 0 to 4. Column 5 has an edge of 100 but lies outside the range, so its alpha
    // must not change, and neither may row 0.
    light.AddEdgeLightAlpha(1, 0, 5);
    for (int x = 0; x < 6; ++x) {
        // The 8-bit increment (edge * gain) >> 6, carried to 16 bits as
        // a share of 255.
        const long long add8 = (edges[x] * 2LL) >> 6;
        const long long add = ZKT_IS_16BIT ? add8 * 0x8000 / 255 : add8;
        const long long want = x < 5 ? std::min<long long>(kFull / 2 + add, kFull) : kFull / 2;
        EXPECT_EQ(want, At(destination, 1, x)[0]) << x;
        EXPECT_EQ(kFull / 2, At(destination, 0, x)[0]);
        EXPECT_EQ(1, At(destination, 1, x)[1]);
    }
}

TEST(EdgeLight, AFlatSourceHasNoEdges) {
    TestHost host;
    PixWorld source(24, 16), destination(24, 16);
    FillWorld(source, Pixel({kFull, kFull / 2, kFull / 2, kFull / 2}));
    FindEdgesDataBlock b = Block(1.0f, 0);
    b.elevation = 0.5f;
    b.edgeScale = 1.0f;
    EdgeLight light(&host, source, destination, &b);
    // The map is filled with 77 first, so the zeros found afterwards must have been written by the
    // computation.
    light.GetEdgesMap()->Set(77);
    EXPECT_FALSE(light.ComputeEdgesMap(&host));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x)
            ASSERT_EQ(0, light.GetEdgesMap()->MapValue(y, x)) << y << " " << x;
}

TEST(EdgeLight, AnAbortAfterThePostBlurIsReported) {
    TestHost host;
    PixWorld source(24, 16), destination(24, 16);
    FindEdgesDataBlock b = Block(1.0f, 0);
    b.postBlur = 2.0f;
    b.blurQuality = ePyramid;
    EdgeLight light(&host, source, destination, &b);
    // With 64 stops queued, whichever progress question comes first is answered with an abort,
    // however many are asked.
    host.fProgressAnswers.assign(64, true);
    EXPECT_TRUE(light.ComputeEdgesMap(&host));
}
