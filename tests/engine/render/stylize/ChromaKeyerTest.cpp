// The colour key: key channel choice, key factors, colour taken out, the
// spill limit with its alpha floor, and the crop.
#include "PixelGrids.h"
#include "StoredKeyFrame.h"
#include "TestHost.h"
#include "render/stylize/ChromaKeyer.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace zkt;
using namespace pixtest;

namespace {

EnginePixel P8(int a, int r, int g, int b) {
    return EnginePixel(Pix32(UInt8(a), UInt8(r), UInt8(g), UInt8(b)));
}

// Scales 1/256 (1/32768 in 16 bits), factor and balance 1, gain 10, no
// companion spill weights: the limit is the smaller companion.
StoredKeyFrame BlueKey() {
    StoredKeyFrame key;
    key.fValues[59] = ParameterValue(Pix32(255, 0, 0, 255));
    for (uint32_t id : {61u, 62u, 63u, 64u, 65u})
        key.fValues[id] = ParameterValue(100.0f);
    key.fValues[66] = ParameterValue(100.0f);
    key.fValues[159] = ParameterValue(100.0f);
    return key;
}

TEST(ChromaKeyer, TheKeyChannelIsTheLargestWithTiesTowardBlueThenGreen) {
    struct Case {
        Pix32 colour;
        int channel;
    } cases[] = {{Pix32(255, 0, 200, 200), 2},
                 {Pix32(255, 200, 200, 0), 1},
                 {Pix32(255, 200, 100, 0), 0},
                 {Pix32(255, 0, 0, 0), 2},
                 {Pix32(255, 10, 20, 5), 1}};
    TestHost host;
    for (const Case& c : cases) {
        StoredKeyFrame key;
        key.fValues[59] = ParameterValue(c.colour);
        ChromaKeyer keyer(&host, key);
        EXPECT_EQ(c.channel, keyer.GetKeyChannel());
    }
}

TEST(ChromaKeyer, KeyFactors) {
    // Parameters 0 give factor and balance 0.8; gain 2.
    StoredKeyFrame key;
    key.fValues[66] = ParameterValue(20.0f);
    TestHost host;
    ChromaKeyer keyer(&host, key);
    struct Case {
        float k, c1, c2, f;
    } cases[] = {
        {0.9f, 0.1f, 0.5f, 1.0f},                           // clamped above
        {0.5f, 0.25f, 0.25f, (0.5f - 0.25f * 0.8f) * 2.0f}, // 0.6
        {0.6f, 0.5f, 0.1f, (0.6f - (0.1f * 0.2f + 0.5f * 0.8f) * 0.8f) * 2.0f},
        {0.2f, 0.5f, 0.0f, 0.0f}, // clamped below
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(c.f, keyer.ComputeAlpha(c.k, c.c1, c.c2)) << c.k;
}

TEST(ChromaKeyer, SpillLimits) {
    // sp = 0.5 (so the minimum weighs 0.5), s2 = 0.25, sn = 0.5.
    StoredKeyFrame key;
    key.fValues[157] = ParameterValue(25.0f);
    key.fValues[158] = ParameterValue(50.0f);
    key.fValues[159] = ParameterValue(150.0f);
    TestHost host;
    ChromaKeyer keyer(&host, key);
    const EngineChannel opaque = EngineChannel(kFull);
    const EngineChannel a25 = EnginePixel(Pix32(25, 0, 0, 0)).alpha;
    const EngineChannel a26 = EnginePixel(Pix32(26, 0, 0, 0)).alpha;
    struct Case {
        EngineChannel alpha;
        int key, second, first, want;
    } cases[] = {
        {opaque, 200, 100, 60, 20 + 30 + 25}, // Q above P
        {opaque, 200, 60, 100, 30 + 15 + 20}, // P above Q
        {opaque, 50, 100, 60, 50},            // below the limit
        {a26, 200, 100, 60, 75},
        {a25, 200, 100, 60, 200}, // at the floor: no limit
    };
    for (const Case& c : cases) {
        EngineChannel v = EngineChannel(c.key);
        keyer.RemoveSpill(c.alpha, v, c.second, c.first);
        EXPECT_EQ(c.want, v) << c.key << " " << c.alpha;
    }
    // A limit below 0 clears the key channel.
    StoredKeyFrame negative;
    ChromaKeyer minus(&host, negative); // sn = -1
    EngineChannel v = 90;
    minus.RemoveSpill(opaque, v, 0, 200);
    EXPECT_EQ(0, v);
}

TEST(ChromaKeyer, ProcessKeysTakesTheKeyOutAndLimitsSpill) {
    TestHost host;
    StoredKeyFrame key = BlueKey();
    key.fValues[66] = ParameterValue(10.0f); // gain 1
    ChromaKeyer keyer(&host, key);
    PixWorld image(4, 1);
    const EnginePixel pure = P8(255, 0, 0, 255), dull = P8(255, 200, 100, 50),
                      spill = P8(255, 200, 100, 150), thin = P8(25, 200, 100, 150);
    Put(image, 0, 0, pure);
    Put(image, 0, 1, dull);
    Put(image, 0, 2, spill);
    Put(image, 0, 3, thin);
    keyer.Process(image);
    // F = 255/256 (1 in 16 bits) at gain 1: transparent or nearly, and the
    // key colour's share taken out leaves the blue whole.
    const Argb got = At(image, 0, 0);
    EXPECT_LE(got[0], kFull / 255);
    EXPECT_EQ((Argb{got[0], 0, 0, kFull}), got);
    EXPECT_EQ(Channels(dull), At(image, 0, 1)); // F = 0: only the spill limit
    Argb limited = Channels(spill);
    limited[3] = spill.green;
    EXPECT_EQ(limited, At(image, 0, 2));
    EXPECT_EQ(Channels(thin), At(image, 0, 3)); // alpha 25 keeps its spill
}

TEST(ChromaKeyer, AFullKeyIsTransparentWithTheSourceColour) {
    TestHost host;
    StoredKeyFrame key = BlueKey();
    ChromaKeyer keyer(&host, key);
    PixWorld image(2, 1);
    Put(image, 0, 0, P8(255, 0, 0, 255));
    Put(image, 0, 1, P8(255, 10, 20, 250));
    keyer.Process(image);
    EXPECT_EQ(Channels(P8(0, 0, 0, 255)), At(image, 0, 0));
    EXPECT_EQ(Channels(P8(0, 10, 20, 250)), At(image, 0, 1));
}

TEST(ChromaKeyer, PartialKeysTakeTheKeyColourOut) {
    TestHost host;
    StoredKeyFrame key = BlueKey();
    key.fValues[66] = ParameterValue(10.0f);   // gain 1
    key.fValues[158] = ParameterValue(100.0f); // the limit is Q - P plus 0 * min
    key.fValues[159] = ParameterValue(200.0f); // and P - Q
    ChromaKeyer keyer(&host, key);
    PixWorld image(1, 1);
    const EnginePixel in = P8(255, 40, 0, 128);
    Put(image, 0, 0, in);
    keyer.Process(image);
    // Weights 1 over 32768 in 16 bits, over 256 in 8.
    const float scale = ZKT_IS_16BIT ? 32768.0f : 256.0f;
    const float f = (float(in.blue) - float(in.red)) / scale;
    const float t = 1.0f - f;
    const float kb = float(kFull);
    const int alpha = int(float(in.alpha) * t);
    const int red = int(float(in.red) / t);
    int blue = int(std::max(0.0f, (float(in.blue) - f * kb) / t));
    blue = std::min(blue, red); // limit |P - Q| = red
    EXPECT_EQ((Argb{alpha, red, 0, blue}), At(image, 0, 0));
}

TEST(ChromaKeyer, TheCropClearsOutsideWithTheLastKeyedColour) {
    TestHost host;
    StoredKeyFrame key = BlueKey();
    key.fValues[24] = ParameterValue(0.5f);  // left half
    key.fValues[27] = ParameterValue(0.25f); // the bottom row of four
    ChromaKeyer keyer(&host, key);
    PixWorld image(4, 4);
    for (SInt32 y = 0; y < 4; ++y)
        for (SInt32 x = 0; x < 4; ++x)
            Put(image, y, x, P8(255, 100 + 10 * x, 100 + y, 0));
    keyer.Process(image);
    // Before the first keyed pixel: black; after: the last keyed colour.
    EXPECT_EQ(Channels(P8(0, 0, 0, 0)), At(image, 0, 0));
    EXPECT_EQ(Channels(P8(0, 0, 0, 0)), At(image, 0, 1));
    EXPECT_EQ(Channels(P8(255, 120, 100, 0)), At(image, 0, 2));
    EXPECT_EQ(Channels(P8(0, 130, 100, 0)), At(image, 1, 0));
    EXPECT_EQ(Channels(P8(255, 130, 102, 0)), At(image, 2, 3));
    for (SInt32 x = 0; x < 4; ++x)
        EXPECT_EQ(Channels(P8(0, 130, 102, 0)), At(image, 3, x));

    StoredKeyFrame whole = BlueKey();
    ChromaKeyer none(&host, whole);
    PixWorld all(3, 2);
    FillWorld(all, P8(200, 50, 60, 0));
    none.Process(all);
    EXPECT_EQ(Channels(P8(200, 50, 60, 0)), At(all, 1, 2));
}

} // namespace
