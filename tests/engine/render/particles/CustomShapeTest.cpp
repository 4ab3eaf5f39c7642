#include "render/particles/CustomShapeLevels.h"
#include "render/particles/ParticleCustomShape.h"

#include "AlertCapture.h"
#include "PixelGrids.h"
#include "ScopedEnvironment.h"
#include "TestHost.h"
#include "foundation/LException.h"
#include "image/PixWorld.h"
#include "image/RGBMix.h"
#include "render/particles/ParticleCamera.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

using namespace zkt;

namespace {

constexpr SInt32 kFull = ZKT_IS_16BIT ? 0x8000 : 255;

EnginePixel Opaque(SInt32 r, SInt32 g, SInt32 b) {
    return EnginePixel(EngineChannel(kFull), EngineChannel(r), EngineChannel(g), EngineChannel(b));
}

// The particle byte budget for one scope.
struct Budget : ScopedEnvironment {
    explicit Budget(const char* bytes) : ScopedEnvironment("ZKT_PARTICLE_BYTES", bytes) {}
};

struct Stamp {
    TestHost host;
    ParticleCamera camera{&host};
    PixWorld frame;
    CustomShapeLevels shape;
    PixWorld image{20, 20};

    explicit Stamp(SInt32 w = 8, SInt32 h = 8, EnginePixel ink = Opaque(kFull, kFull, kFull))
        : frame(w, h) {
        // World x and y are frame pixels at depth 0.
        camera.Init(0, 0, 0, 1, 1000, 1000, ShortRect(), 1000, 1000, Vector3(), false, false, 0, 0);
        frame.Fill(ink);
        shape.Build(frame, &host);
        image.Fill(EnginePixel(0, 0, 0, 0));
        // The turn's matrix takes its viewing distance from the host's frame.
        host.SetDestination(image);
    }
    bool Quad(float left, float top, float right, float bottom, EnginePixel colour, bool useColour,
              RGBMix* mixer = nullptr) {
        Vector2 q[4] = {Vector2(left, top), Vector2(right, top), Vector2(right, bottom),
                        Vector2(left, bottom)};
        return shape.DrawShape(&image, q, mixer, useColour, colour);
    }
    bool Particle(float x, float y, float size, ParticleCustomShapeType type, float angle = 0,
                  float x2 = 0, float y2 = 0) {
        ParticleCustomShape p(&host, size, 0, nullptr);
        const EnginePixel colour = Opaque(kFull, kFull, kFull);
        return p.Draw(&image, &shape, &colour, x, y, 0, x2, y2, 0, angle, type, false, &camera);
    }
    SInt32 Ink() const { return pixtest::InkedPixels(image); }
};

TEST(CustomShapeLevels, HalvingChains) {
    struct Case {
        SInt32 width, height;
        std::vector<SInt32> widths, heights;
    };
    const Case cases[] = {
        {100, 40, {6, 12, 25, 50, 100}, {2, 5, 10, 20, 40}},
        {8, 8, {4, 8}, {4, 8}},
        {7, 3, {7}, {3}},
        {4, 1, {4}, {1}},
        // Too narrow to halve: one full-size level still draws.
        {3, 2, {3}, {2}},
        {1, 1, {1}, {1}},
    };
    for (const Case& c : cases) {
        TestHost host;
        PixWorld frame(c.width, c.height);
        frame.Fill(Opaque(0, kFull, 0));
        CustomShapeLevels levels;
        EXPECT_FALSE(levels.valid);
        EXPECT_TRUE(levels.Build(frame, &host));
        EXPECT_TRUE(levels.valid);
        ASSERT_EQ(SInt32(c.widths.size()), levels.levelCount) << c.width;
        for (SInt32 i = 0; i < levels.levelCount; ++i) {
            EXPECT_EQ(c.widths[i], levels.levelWidths[i]) << c.width << " level " << i;
            EXPECT_EQ(c.widths[i], levels.levels[i].Width());
            EXPECT_EQ(c.heights[i], levels.levels[i].Height());
        }
        // The smaller levels are the frame's colour, resampled.
        const EnginePixel p = levels.levels[0].Pixel(0, 0);
        EXPECT_EQ(kFull, p.alpha);
        EXPECT_EQ(kFull, p.green);
    }
}

TEST(CustomShapeLevels, LevelChoice) {
    TestHost host;
    PixWorld frame(100, 100);
    frame.Fill(Opaque(0, 0, 0));
    CustomShapeLevels levels;
    levels.Build(frame, &host);
    // Widths 6, 12, 25, 50, 100: the first wider than the box, else the top.
    EXPECT_EQ(3, levels.LevelFor(30));
    EXPECT_EQ(0, levels.LevelFor(5));
    EXPECT_EQ(1, levels.LevelFor(6));
    EXPECT_EQ(4, levels.LevelFor(99));
    EXPECT_EQ(4, levels.LevelFor(100));
    EXPECT_EQ(4, levels.LevelFor(4000));
    CustomShapeLevels none;
    EXPECT_EQ(-1, none.LevelFor(3));
}

TEST(CustomShapeLevels, ChainOverTheBudgetThrows) {
    TestHost host;
    PixWorld frame(100, 100);
    frame.Fill(Opaque(0, 0, 0));
    {
        // 100 x 100 alone is 10000 pixels; the chain is about a third more.
        Budget b(std::to_string(10000 * sizeof(EnginePixel)).c_str());
        CustomShapeLevels levels;
        EXPECT_THROW(levels.Build(frame, &host), LException);
        EXPECT_FALSE(levels.valid);
    }
    Budget b(std::to_string(13400 * sizeof(EnginePixel)).c_str());
    CustomShapeLevels levels;
    EXPECT_TRUE(levels.Build(frame, &host));
}

TEST(CustomShapeLevels, OutsideOrNotReadyDrawsNothing) {
    Stamp s;
    const EnginePixel c = Opaque(kFull, 0, 0);
    EXPECT_TRUE(s.Quad(-9, 2, -0.5f, 8, c, true)); // left
    EXPECT_TRUE(s.Quad(20.5f, 2, 30, 8, c, true)); // right
    EXPECT_TRUE(s.Quad(2, -9, 8, -0.5f, c, true)); // above
    EXPECT_TRUE(s.Quad(2, 20.5f, 8, 30, c, true)); // below
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(s.Quad(nan, 2, 8, 8, c, true));
    EXPECT_TRUE(s.Quad(2, 2, std::numeric_limits<float>::infinity(), 8, c, true));
    EXPECT_EQ(0, s.Ink());
    CustomShapeLevels notReady;
    Vector2 q[4] = {Vector2(2, 2), Vector2(8, 2), Vector2(8, 8), Vector2(2, 8)};
    EXPECT_TRUE(notReady.DrawShape(&s.image, q, nullptr, true, c));
    EXPECT_EQ(0, s.Ink());
    // A particle drawn from an entry that is not ready answers true too.
    ParticleCustomShape p(&s.host, 8, 0, nullptr);
    EXPECT_TRUE(
        p.Draw(&s.image, &notReady, &c, 10, 10, 0, 0, 0, 0, 0, CustomUpright, false, &s.camera));
    EXPECT_TRUE(s.Particle(nan, 10, 8, CustomTilting, 30));
    EXPECT_EQ(0, s.Ink());
}

TEST(CustomShapeLevels, StencilAndOwnColours) {
    CompositeDataBlock block;
    block.fMixApplyMode = ePixelApplyNormal;
    RGBMix mixer(block);
    for (bool mixed : {false, true}) {
        // An opaque white frame stamped whole pixel for whole pixel onto black.
        Stamp s;
        s.image.Fill(Opaque(0, 0, 0));
        s.Quad(2, 2, 10, 10, Opaque(kFull, 0, 0), true, mixed ? &mixer : nullptr);
        // Without a mixer the colour goes on unchanged; through one its 255
        // becomes 254 (255 x 255 >> 8), and 254 of red over black is 253.
        const SInt32 red = ZKT_IS_16BIT || !mixed ? kFull : (255 * 254) >> 8;
        EXPECT_EQ(red, s.image.Pixel(5, 5).red) << mixed;
        EXPECT_EQ(0, s.image.Pixel(5, 5).green);
        EXPECT_EQ(0, s.image.Pixel(1, 1).red) << "outside the quad";
        EXPECT_EQ(0, s.image.Pixel(10, 10).red) << "right and bottom edges excluded";
    }
    {
        // Own colours at half opacity over transparent pixels: a mixer is not
        // used where the destination is transparent.
        Stamp s(8, 8, Opaque(0, kFull, 0));
        const SInt32 half = ZKT_IS_16BIT ? 0x4000 : 128;
        EnginePixel c = Opaque(kFull, kFull, kFull);
        c.alpha = EngineChannel(half);
        s.Quad(2, 2, 10, 10, c, false, &mixer);
        const EnginePixel p = s.image.Pixel(5, 5);
        EXPECT_EQ((kFull * half) >> (ZKT_IS_16BIT ? 15 : 8), p.alpha);
        EXPECT_EQ(0, p.red) << "the frame's colour, not the particle's";
        EXPECT_GT(p.green, 0);
    }
}

TEST(CustomShapeLevels, ClipsToOddPaddedAndBottomUpImages) {
    for (bool bottomUp : {false, true}) {
        // 3 x 5 pixels in rows padded to 4; the pad must stay untouched.
        const EnginePixel pad = Opaque(1, 2, 3);
        std::vector<EnginePixel> memory(5 * 4, pad);
        PixWorld image(3, bottomUp ? -5 : 5, 4 * sizeof(EnginePixel), memory.data());
        image.Fill(EnginePixel(0, 0, 0, 0));
        Stamp s;
        Vector2 q[4] = {Vector2(-3, 1), Vector2(5, 1), Vector2(5, 9), Vector2(-3, 9)};
        EXPECT_TRUE(s.shape.DrawShape(&image, q, nullptr, true, Opaque(kFull, 0, 0)));
        for (SInt32 y = 0; y < 5; ++y) {
            for (SInt32 x = 0; x < 3; ++x)
                EXPECT_EQ(y >= 1 ? kFull : 0, image.Pixel(y, x).red) << x << ", " << y;
            EXPECT_EQ(pad.red, memory[y * 4 + 3].red) << "pad of row " << y;
        }
        // Top-down row 1 is the second stored row; bottom-up it is the fourth.
        EXPECT_EQ(kFull, memory[(bottomUp ? 3 : 1) * 4].red);
        EXPECT_EQ(0, memory[(bottomUp ? 4 : 0) * 4].red);
    }
    PixWorld one(1, 1);
    one.Fill(EnginePixel(0, 0, 0, 0));
    Stamp s;
    Vector2 q[4] = {Vector2(-4, -4), Vector2(4, -4), Vector2(4, 4), Vector2(-4, 4)};
    s.shape.DrawShape(&one, q, nullptr, true, Opaque(kFull, 0, 0));
    EXPECT_EQ(kFull, one.Pixel(0, 0).red);
}

TEST(ParticleCustomShape, Turns) {
    struct Case {
        ParticleCustomShapeType type;
        double dx, dy;
        float angle;
        double degrees;
    };
    const Case cases[] = {
        {CustomUpright, 5, 5, 30, 0},
        {ParticleCustomShapeType(7), 5, 5, 30, 0},
        {CustomTilting, 0, 0, 30, 90},
        {CustomTilting, 0, 0, -2, -6},
        {CustomWeighted, 0, 4, 0, 90},
        {CustomWeighted, 0, -4, 0, 90},
        {CustomWeighted, 0, 0, 0, 90},
        {CustomWeighted, 3, 0, 0, 90},
        {CustomWeighted, 3, 3, 0, 135},
        // Moving left adds 180 to the arctangent.
        {CustomWeighted, -3, 0, 0, 270},
        {CustomWeighted, -3, 3, 0, 225},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.degrees, ParticleCustomShape::TurnDegrees(c.type, c.dx, c.dy, c.angle), 1e-9)
            << int(c.type) << " " << c.dx << " " << c.dy;
}

TEST(ParticleCustomShape, UprightKeepsTheAspectAndTurnsStandItUp) {
    // A frame twice as wide as high, drawn 8 wide about (10, 10): upright it
    // spans columns 6 to 13 and rows 8 to 11; a quarter turn the other way.
    struct Case {
        ParticleCustomShapeType type;
        float angle, x2, y2;
        bool across;
    };
    const Case cases[] = {
        {CustomUpright, 30, 0, 0, true},
        {CustomTilting, 30, 0, 0, false},
        {CustomWeighted, 0, 10, 30, false},
        {CustomWeighted, 0, 10.001f, -10, true},
    };
    for (const Case& c : cases) {
        Stamp s(16, 8, Opaque(kFull, kFull, kFull));
        EXPECT_TRUE(s.Particle(10, 10, 8, c.type, c.angle, c.x2, c.y2));
        const bool inkAcross = s.image.Pixel(10, 6).alpha > kFull / 2;
        const bool inkDown = s.image.Pixel(6, 10).alpha > kFull / 2;
        EXPECT_EQ(c.across, inkAcross) << int(c.type) << " " << c.angle;
        EXPECT_EQ(!c.across, inkDown) << int(c.type) << " " << c.angle;
        EXPECT_GT(s.image.Pixel(10, 10).alpha, kFull / 2);
        if (c.type == CustomUpright) {
            EXPECT_EQ(32, s.Ink());
            EXPECT_EQ(kFull, s.image.Pixel(8, 6).alpha);
            EXPECT_EQ(0, s.image.Pixel(7, 6).alpha);
            EXPECT_EQ(0, s.image.Pixel(8, 14).alpha);
        }
    }
}

TEST(ParticleCustomShape, FailingTileIsAlertedNowhereElse) {
    // The tile does not fit the budget: the failure reaches the caller
    // without the resampling or compositing alerts.
    Stamp s;
    Budget b("16");
    AlertCapture alerts;
    EXPECT_THROW(s.Particle(10, 10, 8, CustomUpright), LException);
    EXPECT_TRUE(alerts.alerts().empty());
    EXPECT_EQ(0, s.Ink());
}

} // namespace
