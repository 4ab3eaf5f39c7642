// Up to three shadows of one source: the room they need, where each falls,
// the order they are drawn in, and the source laid over them.
#include "render/stylize/MultiShadowRenderer.h"

#include "render/noise/NoiseProcessMap.h"

#include "PixelGrids.h"
#include "StoredKeyFrame.h"
#include "TestHost.h"

#include <gtest/gtest.h>

using namespace zkt;
using namespace pixtest;

namespace {

constexpr uint32_t kStride = 0x1000;

// Master controls at 100 %, gamma 1, shadows from alpha, the source Behind
// at full opacity; every shadow off.
StoredKeyFrame Settings() {
    StoredKeyFrame key;
    key.fValues = {{0x6B0002, 2u},   {0x6B0003, 100.0f}, {0x6B0004, 100.0f}, {0x6B0005, 100.0f},
                   {0x6B0006, 0.0f}, {0x6B0007, 0u},     {0x6B0008, 100.0f}, {0x6B0017, 1.0f},
                   {0x6B0018, 5u},   {0x6B001B, 100.0f}};
    for (uint32_t i = 0; i < 3; ++i) {
        key.fValues[0x6B0019 + kStride * i] = 1.0f;
        key.fValues[0x6B000D + kStride * i] = 100.0f;
        key.fValues[0x6B000F + kStride * i] = Pix32(255, 255, 0, 0);
    }
    return key;
}

void TurnOn(StoredKeyFrame& key, uint32_t i, float distance, float angle, Pix32 colour) {
    key.fValues[0x6B000A + kStride * i] = 1u;
    key.fValues[0x6B000C + kStride * i] = distance;
    key.fValues[0x6B0012 + kStride * i] = angle;
    key.fValues[0x6B000F + kStride * i] = colour;
}

// Opaque green in rows 1..2, columns 1..3 of a transparent image.
PixWorld Block(SInt32 width, SInt32 height) {
    PixWorld w(width, height);
    for (int y = 1; y < 3; ++y)
        for (int x = 1; x < 4; ++x)
            Put(w, y, x, Pixel({kFull, 0, kFull, 0}));
    return w;
}

const Argb kGreen = {kFull, 0, kFull, 0};

} // namespace

TEST(MultiShadowRenderer, WithoutShadowsOnlyTheSource) {
    TestHost host;
    StoredKeyFrame key = Settings();
    const PixWorld source = Block(8, 5);
    PixWorld dest(8, 5);
    FillWorld(dest, Pixel({kFull, 1, 2, 3}));
    MultiShadowRenderer r(&host, key, Matrix4(&host), dest, nullptr, 1.0f, nullptr);
    EXPECT_FALSE(r.Render(source, 0));
    EXPECT_EQ(kGreen, At(dest, 1, 1));
    EXPECT_EQ(0, At(dest, 0, 0)[0]); // cleared to transparent
    EXPECT_EQ(0, At(dest, 4, 7)[0]);
    // At half opacity the source's alpha is halved.
    key.fValues[0x6B001B] = 50.0f;
    MultiShadowRenderer half(&host, key, Matrix4(&host), dest, nullptr, 1.0f, nullptr);
    half.Render(source, 0);
    EXPECT_NEAR(kFull / 2, At(dest, 1, 1)[0], 1);
}

TEST(MultiShadowRenderer, OneShadowFallsWhereItsAngleAndDistanceSay) {
    TestHost host;
    host.fQuality = 0;
    StoredKeyFrame key = Settings();
    TurnOn(key, 0, 3.0f, 0.0f, Pix32(255, 255, 0, 0));
    key.fValues[0x6B000D] = 50.0f; // fill opacity nearest(50 x 2.56) = 128
    key.fValues[0x6B0005] = 0.0f;  // no softness
    const PixWorld source = Block(10, 5);
    PixWorld dest(10, 5);
    MultiShadowRenderer r(&host, key, Matrix4(&host), dest, nullptr, 1.0f, nullptr);
    EXPECT_FALSE(r.Render(source, 0));
    // The source lies Behind the shadow; where it is not, the half red shadow.
    const Argb shadow = At(dest, 1, 6); // column 3 moved by 3
    EXPECT_NEAR(kFull / 2, shadow[0], kFull / 64);
    EXPECT_EQ(kFull, shadow[1]);
    EXPECT_EQ(0, At(dest, 1, 7)[0]);
    EXPECT_EQ(0, At(dest, 0, 4)[0]);
    EXPECT_EQ(kGreen[0], At(dest, 1, 1)[0]);
}

TEST(MultiShadowRenderer, ShadowThreeIsDrawnFirstAndStaysOnTopBehind) {
    TestHost host;
    host.fQuality = 0;
    StoredKeyFrame key = Settings();
    key.fValues[0x6B0005] = 0.0f;
    TurnOn(key, 0, 4.0f, 0.0f, Pix32(255, 0, 0, 255)); // blue
    TurnOn(key, 2, 4.0f, 0.0f, Pix32(255, 255, 0, 0)); // red, same place
    const PixWorld source = Block(10, 5);
    PixWorld dest(10, 5);
    MultiShadowRenderer r(&host, key, Matrix4(&host), dest, nullptr, 1.0f, nullptr);
    EXPECT_FALSE(r.Render(source, 0));
    const Argb both = At(dest, 2, 7);
    EXPECT_GT(both[1], kFull / 2); // red over blue
    EXPECT_LT(both[3], kFull / 64);
}

TEST(MultiShadowRenderer, SourcePlacedInALargerDestination) {
    TestHost host;
    host.fQuality = 0;
    StoredKeyFrame key = Settings();
    key.fValues[0x6B0005] = 0.0f;
    TurnOn(key, 1, 2.0f, 0.0f, Pix32(255, 255, 0, 0));
    const PixWorld source = Block(6, 4);
    PixWorld dest(14, 9);
    const LongPoint at{3, 2};
    MultiShadowRenderer r(&host, key, Matrix4(&host), dest, &at, 1.0f, nullptr);
    EXPECT_FALSE(r.Render(source, 0));
    EXPECT_EQ(0, r.GetSourceMargins().top - 2);
    EXPECT_EQ(5, r.GetSourceMargins().right);  // 14 - 3 - 6
    EXPECT_EQ(3, r.GetSourceMargins().bottom); // 9 - 2 - 4
    EXPECT_EQ(kGreen, At(dest, 3, 4));         // source (1, 1)
    const Argb shadow = At(dest, 3, 8);        // source column 3 moved by 2
    EXPECT_GT(shadow[0], kFull * 9 / 10);
    EXPECT_EQ(kFull, shadow[1]);
    EXPECT_EQ(0, At(dest, 3, 9)[0]);
    EXPECT_EQ(0, At(dest, 0, 0)[0]);
}

TEST(MultiShadowRenderer, MarginsAreTheLargestOfTheShadows) {
    TestHost host;
    StoredKeyFrame key = Settings();
    key.fValues[0x6B0005] = 0.0f;
    TurnOn(key, 0, 10.0f, 0.0f, Pix32());
    TurnOn(key, 1, 6.0f, 180.0f, Pix32());
    TurnOn(key, 2, 3.0f, 0.0f, Pix32());
    PixWorld dest(20, 10);
    MultiShadowRenderer r(&host, key, Matrix4(&host), dest, nullptr, 1.0f, nullptr);
    LongRect m{-1, -1, -1, -1};
    r.ComputeAvoidClippingOffsets(m);
    EXPECT_EQ(1, m.top); // sin of the float pi is just below 0
    EXPECT_EQ(6, m.left);
    EXPECT_EQ(0, m.bottom);
    EXPECT_EQ(10, m.right);
    // The master distance scales them all; shadows that are off count not.
    key.fValues[0x6B0003] = 50.0f;
    key.fValues[0x6B000A] = 0u;
    r.ComputeAvoidClippingOffsets(m);
    EXPECT_EQ(3, m.left);
    EXPECT_EQ(2, m.right); // 3 x 0.5 rounded up
}

TEST(MultiShadowRenderer, NoiseSwitchReadAndAbortStops) {
    TestHost host;
    StoredKeyFrame key = Settings();
    TurnOn(key, 0, 3.0f, 0.0f, Pix32());
    key.fValues[0x6B0023] = 1u;
    key.fValues[0x6B0028] = 0.0f;
    const PixWorld source = Block(8, 5);
    PixWorld dest(8, 5);
    {
        MultiShadowRenderer r(&host, key, Matrix4(&host), dest, nullptr, 1.0f, nullptr);
        r.Render(source, 0);
        EXPECT_FALSE(r.GetNoiseOn()); // no master intensity, no noise
    }
    key.fValues[0x6B0028] = 30.0f;
    MultiShadowRenderer r(&host, key, Matrix4(&host), dest, nullptr, 1.0f, nullptr);
    host.fProgressAnswers = {true};
    FillWorld(dest, Pixel({kFull, 1, 2, 3}));
    EXPECT_TRUE(r.Render(source, 0));
    EXPECT_TRUE(r.GetNoiseOn());
    EXPECT_EQ(Argb({kFull, 1, 2, 3}), At(dest, 0, 0)); // stopped before drawing
}

TEST(MultiShadowRenderer, NoiseSettingsAndFill) {
    TestHost host;
    host.fQuality = 0;
    StoredKeyFrame key = Settings();
    key.fValues[0x6B0005] = 0.0f;
    TurnOn(key, 0, 3.0f, 0.0f, Pix32(255, 255, 0, 0));
    key.fValues[0x6B0023] = 1u;
    key.fValues[0x6B0028] = 100.0f;
    key.fValues[0x6B0026] = 40.0f; // density 0.4
    key.fValues[0x6B0027] = 10.0f; // blur s x 10 / 5 with s = 20 / 100
    key.fValues[0x6B002A] = 7.0f;
    key.fValues[0x6B002B] = 1u;
    key.fValues[0x6B0029] = 0.0f; // the shadow takes no noise
    const PixWorld source = Block(20, 6);
    PixWorld plain(20, 6), noisy(20, 6);
    {
        MultiShadowRenderer r(&host, key, Matrix4(&host), plain, nullptr, 1.0f, nullptr);
        EXPECT_FALSE(r.Render(source, 12));
        ASSERT_NE(nullptr, r.GetNoiseMap());
        EXPECT_FALSE(r.GetNoiseMade());
        const NoiseProcessMapDataBlock& b = r.GetNoiseMap()->Settings();
        EXPECT_EQ(19u, b.seed); // seed 7 at frame 12
        EXPECT_FLOAT_EQ(0.4f, b.density);
        EXPECT_FLOAT_EQ(20.0f / 100.0f * 10.0f / 5.0f, b.blurAmount);
        EXPECT_EQ(5, b.blurType);
        EXPECT_TRUE(b.signedValues);
        EXPECT_FALSE(b.interpolateSeeds);
        EXPECT_FALSE(b.invert);
        EXPECT_EQ(21, r.GetNoiseMap()->Width());
    }
    key.fValues[0x6B0029] = 100.0f;
    MultiShadowRenderer r(&host, key, Matrix4(&host), noisy, nullptr, 1.0f, nullptr);
    EXPECT_FALSE(r.Render(source, 12));
    EXPECT_TRUE(r.GetNoiseMade());
    EXPECT_NE(ChannelGrid(plain, 0), ChannelGrid(noisy, 0));
    // Without auto animate the seed is the seed alone.
    key.fValues[0x6B002B] = 0u;
    MultiShadowRenderer still(&host, key, Matrix4(&host), noisy, nullptr, 1.0f, nullptr);
    still.Render(source, 12);
    EXPECT_EQ(7u, still.GetNoiseMap()->Settings().seed);
}
