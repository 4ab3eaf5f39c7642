#include "render/particles/Particle.h"
#include "render/particles/ParticleMap.h"

#include "TestHost.h"
#include "foundation/LException.h"
#include "image/PolygonCoverage.h"
#include "WritablePixels.h"

#include <gtest/gtest.h>

#include <vector>

using namespace zkt;

namespace {

#if ZKT_IS_16BIT
constexpr UInt32 kFull = 0x8000;
constexpr int kShift = 15;
UInt32 Channel(UInt32 v8) {
    return v8 == 255 ? 0x8000 : (v8 * 257) >> 1;
}
#else
constexpr UInt32 kFull = 255;
constexpr int kShift = 8;
UInt32 Channel(UInt32 v8) {
    return v8;
}
#endif

EnginePixel Opaque(UInt32 r, UInt32 g, UInt32 b) {
    EnginePixel p{};
    p.alpha = EngineChannel(kFull);
    p.red = EngineChannel(r);
    p.green = EngineChannel(g);
    p.blue = EngineChannel(b);
    return p;
}

// Red holds the column, green the row.
PixWorld Numbered(SInt32 w, SInt32 h) {
    PixWorld world(w, h);
    for (SInt32 r = 0; r < h; ++r)
        for (SInt32 c = 0; c < w; ++c)
            pixtest::WritablePixel(world, r, c) = Opaque(UInt32(c + 1), UInt32(r + 1), 9);
    return world;
}

class TestParticle : public Particle {
public:
    mutable int fVisibleCalls = 0;
    bool ParticleVisible() const override {
        ++fVisibleCalls;
        return true;
    }
    void Move(float) override {}
    Particle* Next() override { return this + 1; }
    Particle* Part(SInt32 n) override { return this + n; }
};

struct Scene {
    TestHost host;
    ParticleMap map{&host, ShortRect(8, 8), 1, 0, 1, 0, 1, ScatterMode(0)};
    TestParticle particle;

    Scene(SInt32 buffer = 5) {
        map.fBufferWidth = map.fBufferHeight = buffer;
        map.fBaseOpacity = 255;
        particle.InitParticle(0, 0, &map);
        particle.fX = particle.fY = 0;
        particle.fOpacityOffset = 0;
        particle.fShapeNumber = 0;
    }
};

// Column (red - 1) of the source the destination pixel came from, or -1.
SInt32 SourceColumn(const PixWorld& dst, SInt32 row, SInt32 column) {
    const EnginePixel p = dst.Pixel(row, column);
    return p.alpha == 0 ? -1 : SInt32(p.red) - 1;
}

TEST(ScatterParticleRecord, PlacementRules) {
    Scene s;
    s.particle.InitParticleGrid(3, 4, &s.map);
    EXPECT_EQ(s.particle.fColumn, 3);
    EXPECT_EQ(s.particle.fRow, 4);
    EXPECT_FLOAT_EQ(s.particle.fOldX, -1.0f);
    EXPECT_FLOAT_EQ(s.particle.fOldY, -1.0f);
    s.particle.InitParticle(2.5f, 1.5f, &s.map);
    EXPECT_EQ(s.particle.fColumn, -1);
    EXPECT_EQ(s.particle.fRow, -1);
    EXPECT_FLOAT_EQ(s.particle.GetOldX(), 2.5f);
    EXPECT_EQ(s.particle.fMap, &s.map);
    EXPECT_FALSE(TestParticle().fMoved);

    EnginePixel buffer[4];
    for (EnginePixel& p : buffer)
        p = Opaque(3, 3, 3);
    buffer[0].alpha = 7;
    PixWorld src = Numbered(2, 2);
    EXPECT_FALSE(s.particle.ResampleWithMap(buffer, 2, 2, src, 255, s.map.fAlphaMap));
    s.host.fQuality = 1;
    s.map.fQuality = 1;
    EXPECT_TRUE(s.particle.ResampleParticle(buffer, 2, 2, src, 255, s.map.fAlphaMap));
    EXPECT_EQ(buffer[0].alpha, 7);
    s.map.fQuality = 2;
    EXPECT_FALSE(s.particle.ResampleParticle(buffer, 2, 2, src, 255, s.map.fAlphaMap));
}

TEST(ScatterParticleDraw, QuickDrawingTruncatesFinalDrawingFloors) {
    Scene s;
    PixWorld src = Numbered(8, 8);
    s.particle.fOldX = 2;
    s.particle.fX = -0.5f;
    PixWorld dst(10, 10);
    s.particle.DrawDraft(dst, src);
    EXPECT_EQ(SourceColumn(dst, 0, 0), 2);
    EXPECT_EQ(SourceColumn(dst, 0, 3), 5);
    EXPECT_EQ(SourceColumn(dst, 0, 4), -1); // a block is w1 wide

    std::vector<EnginePixel> buffer(25);
    for (SInt32 i = 0; i < 25; ++i)
        buffer[size_t(i)] = Opaque(UInt32(i % 5 + 1), UInt32(i / 5 + 1), 1);
    for (bool over : {true, false}) {
        PixWorld out(10, 10);
        if (over)
            s.particle.DrawFinal(out, buffer.data());
        else
            s.particle.CopyFromBuffer(out, buffer.data());
        EXPECT_EQ(SourceColumn(out, 0, 0), 1); // buffer column 1 lands on column 0
        EXPECT_EQ(SourceColumn(out, 4, 3), 4);
        EXPECT_EQ(SourceColumn(out, 0, 4), -1);
    }
}

TEST(ScatterParticleDraw, BlocksAtTheLeftEdge) {
    struct {
        float x;
        SInt32 columns;
        bool asked;
    } const cases[] = {{-3, 1, true}, {-4, 0, true}, {-5, 0, false}, {10, 0, true}, {11, 0, false}};
    for (const auto& c : cases) {
        Scene s; // w1 = 4
        PixWorld src = Numbered(8, 8), dst(10, 10);
        s.particle.fX = c.x;
        s.particle.DrawDraft(dst, src);
        SInt32 drawn = 0;
        for (SInt32 col = 0; col < 10; ++col)
            drawn += SourceColumn(dst, 0, col) >= 0;
        SCOPED_TRACE(c.x);
        EXPECT_EQ(drawn, c.columns);
        EXPECT_EQ(s.particle.fVisibleCalls, c.asked ? 1 : 0);
        if (c.columns == 1) {
            EXPECT_EQ(SourceColumn(dst, 0, 0), 3);
        }
    }
}

TEST(ScatterParticleDraw, OpacitySums) {
    const EnginePixel under = Opaque(0, 0, 0);
    struct {
        SInt32 base, offset;
        UInt32 alpha8; // alpha of the copy composited over opaque black
    } const cases[] = {{255, 0, 255}, {200, 100, 255}, {100, 28, 128}, {0, 0, 0}, {50, -80, 0}};
    for (const auto& c : cases) {
        Scene s;
        s.map.fBaseOpacity = c.base;
        s.particle.fOpacityOffset = c.offset;
        PixWorld src(8, 8), dst(10, 10);
        src.Fill(Opaque(Channel(200), Channel(200), Channel(200)));
        dst.Fill(under);
        s.particle.DrawDraft(dst, src);
        // The red of black under src with alpha a.
        const UInt32 a = c.alpha8 >= 255 ? kFull : (kFull * Channel(c.alpha8)) >> kShift;
        const EnginePixel got = dst.Pixel(1, 1);
        EnginePixel want = under;
        EnginePixel top = Opaque(Channel(200), Channel(200), Channel(200));
        top.alpha = EngineChannel(a);
        CompositePixelOver(want, top);
        SCOPED_TRACE(c.base + c.offset);
        EXPECT_EQ(got.red, want.red);
        EXPECT_EQ(got.alpha, kFull);
    }
}

TEST(ScatterParticleDraw, EmptyImagesReceiveNothing) {
    Scene s;
    PixWorld src = Numbered(8, 8), none;
    s.particle.DrawDraft(none, src);
    s.particle.DrawDraftWithMap(none, src, s.map.fAlphaMap);
    s.particle.CopyFromSource(none, src);
    std::vector<EnginePixel> buffer(25);
    s.particle.DrawFinal(none, buffer.data());
    PixWorld dst(4, 4);
    s.particle.DrawDraft(dst, none);
    s.particle.CopyFromSource(dst, none);
    EXPECT_EQ(dst.Pixel(0, 0).alpha, 0);
}

TEST(ScatterParticleDraw, SourceCopyStaysInsideTheDestination) {
    for (SInt32 offset : {3, -3}) {
        Scene s;
        s.map.SetOffset(offset, offset);
        s.particle.fX = s.particle.fY = 1;
        PixWorld src = Numbered(8, 8), dst(6, 6);
        s.particle.CopyFromSource(dst, src);
        SCOPED_TRACE(offset);
        if (offset > 0) {
            EXPECT_EQ(SourceColumn(dst, 4, 4), 1);
            EXPECT_EQ(SourceColumn(dst, 5, 5), 2);
            EXPECT_EQ(SourceColumn(dst, 3, 3), -1);
        } else {
            EXPECT_EQ(SourceColumn(dst, 0, 0), 3);
            EXPECT_EQ(SourceColumn(dst, 2, 2), 5);
            EXPECT_EQ(SourceColumn(dst, 3, 3), -1);
        }
    }
}

TEST(ScatterParticleDraw, SourcesSmallerThanABlockAreNotOverread) {
    Scene s(9);
    PixWorld src = Numbered(3, 2), dst(12, 12);
    s.particle.DrawDraft(dst, src);
    s.particle.DrawDraftWithMap(dst, src, s.map.fAlphaMap);
    s.particle.CopyFromSource(dst, src);
    EXPECT_EQ(SourceColumn(dst, 0, 2), 2);
    EXPECT_EQ(SourceColumn(dst, 0, 3), -1);
    EXPECT_EQ(SourceColumn(dst, 2, 0), -1);
}

TEST(ScatterParticleDraw, RectangleResamplingShiftsByTheFraction) {
    struct {
        float x;
        SInt32 opacity;
        UInt32 red11; // red of buffer pixel (1, 1), 10 x the source column
        UInt32 alpha11;
    } const cases[] = {
        {1.0f, 65280, 20, kFull},
        {1.5f, 65280, 15, kFull},
        {1.5f, 70000, 15, kFull},
        {1.5f, 32640, 15, (kFull * 128) >> 8},
    };
    for (const auto& c : cases) {
        Scene s;
        s.particle.fOldX = 1;
        s.particle.fX = c.x;
        s.particle.fY = 1;
        PixWorld tens(8, 8);
        for (SInt32 r = 0; r < 8; ++r)
            for (SInt32 col = 0; col < 8; ++col)
                *tens.PixelPtr(r, col) = Opaque(UInt32(col * 10), 0, 0);
        std::vector<EnginePixel> buffer(16);
        ASSERT_TRUE(s.particle.ResampleRectangle(buffer.data(), 4, 4, tens, c.opacity));
        SCOPED_TRACE(c.opacity);
        EXPECT_EQ(buffer[5].red, c.red11); // (S(1,1) + S(0,1)) / 2 with sx = 1
        EXPECT_EQ(buffer[5].alpha, c.alpha11);
        if (c.opacity >= 65280) {
            // The right column is S(W - 2) at weight fx; the bottom row at fy = 0.
            EXPECT_EQ(buffer[7].alpha, (kFull * (c.x == 1.0f ? 0 : 128)) >> 8);
            EXPECT_EQ(buffer[7].red, 30u); // column sx + W - 2
            EXPECT_EQ(buffer[13].alpha, 0);
        }
    }
}

TEST(ScatterParticleDraw, RectangleResamplingRejectsAndSmallBuffers) {
    Scene s;
    PixWorld src = Numbered(8, 8);
    std::vector<EnginePixel> buffer(16, Opaque(1, 1, 1));
    s.particle.fX = 9; // past the box width 8
    EXPECT_FALSE(s.particle.ResampleRectangle(buffer.data(), 4, 4, src, 65280));
    s.particle.fX = -10;
    EXPECT_FALSE(s.particle.ResampleRectangle(buffer.data(), 4, 4, src, 65280));
    EXPECT_EQ(buffer[0].red, 1);
    EXPECT_EQ(s.particle.fVisibleCalls, 0);

    // One-pixel buffers read the block's own first column and row, here of
    // a grid particle whose start lies before the image.
    s.particle.InitParticleGrid(0, 0, &s.map);
    s.particle.fX = s.particle.fY = 0.5f;
    for (auto size : {std::pair<SInt32, SInt32>{1, 1}, {1, 3}, {3, 1}}) {
        std::vector<EnginePixel> one(3, Opaque(7, 7, 7));
        ASSERT_TRUE(s.particle.ResampleRectangle(one.data(), size.first, size.second, src, 65280));
        EXPECT_EQ(one[0].red, 1); // source column 0
        EXPECT_EQ(one[0].green, 1);
    }
    std::vector<EnginePixel> one(1);
    s.particle.ResampleRectangle(one.data(), 1, 1, src, 65280);
    EXPECT_EQ(one[0].alpha, (kFull * 64) >> 8); // the last corner written, weight fy fx
}

PixWorld AlphaShape(const std::vector<UInt32>& alphas, SInt32 w) {
    const SInt32 h = SInt32(alphas.size()) / w;
    PixWorld shape(w, h);
    for (SInt32 r = 0; r < h; ++r)
        for (SInt32 c = 0; c < w; ++c) {
            EnginePixel p = Opaque(0, 0, 0);
            p.alpha = EngineChannel(alphas[size_t(r * w + c)]);
            pixtest::WritablePixel(shape, r, c) = p;
        }
    return shape;
}

TEST(ScatterAlphaMap, ShapeOfTheMaskSizeIsCopiedWithAZeroBorder) {
    TestHost host;
    ParticleAlphaMap map(&host);
    PixWorld shape = AlphaShape({kFull, 0, 7, 100, kFull / 2, 1}, 3);
    map.InitProperties(&shape, 1, 3, 2, true, false, 0, 0);
    map.Init(3, 2);
    ASSERT_TRUE(map.MaskReady());
    ASSERT_EQ(map.PlaneWidth(), 5);
    ASSERT_EQ(map.PlaneHeight(), 4);
    const UInt32 want[4][5] = {
        {0, 0, 0, 0, 0}, {0, kFull, 0, 7, 0}, {0, 100, kFull / 2, 1, 0}, {0, 0, 0, 0, 0}};
    for (SInt32 y = 0; y < 4; ++y)
        for (SInt32 x = 0; x < 5; ++x)
            EXPECT_EQ(map.GetValue(x, y, 0), want[y][x]) << x << "," << y;
    EXPECT_EQ(host.fProgressCalls.size(), 1u);
}

TEST(ScatterAlphaMap, LuminanceAndInversion) {
    const UInt32 r = Channel(10), g = Channel(20), b = Channel(30);
    PixWorld shape(2, 1);
    *shape.PixelPtr(0, 0) = Opaque(r, g, b);
    *shape.PixelPtr(0, 1) = Opaque(kFull, kFull, kFull);
    for (bool invert : {false, true}) {
        TestHost host;
        ParticleAlphaMap map(&host);
        map.InitProperties(&shape, 1, 2, 1, false, invert, 0, 0);
        map.Init(2, 1);
        const UInt32 grey = (r + g + b) / 3;
        EXPECT_EQ(map.GetValue(1, 1, 0), invert ? kFull - grey : grey);
        EXPECT_EQ(map.GetValue(2, 1, 0), invert ? 0 : kFull);
    }
#if !ZKT_IS_16BIT
    EXPECT_EQ((r + g + b) / 3, 20u);
#endif
}

TEST(ScatterAlphaMap, LargerShapesAreAreaAveraged) {
    TestHost host;
    ParticleAlphaMap map(&host);
    // 2 x 2 blocks of one alpha each.
    PixWorld shape = AlphaShape({0, 0, kFull, kFull, 0, 0, kFull, kFull}, 4);
    map.InitProperties(&shape, 1, 2, 1, true, false, 0, 0);
    map.Init(2, 1);
    EXPECT_EQ(map.GetValue(1, 1, 0), 0u);
    EXPECT_NEAR(double(map.GetValue(2, 1, 0)), double(kFull), 1.0);
}

TEST(ScatterAlphaMap, SculptWeightsPickTheCellOrItsNeighbour) {
    TestHost host;
    ParticleAlphaMap map(&host);
    // A 3 x 3 buffer reads a 2 x 2 mask with its border.
    PixWorld shape = AlphaShape({0, kFull, kFull / 2, kFull}, 2);
    map.InitProperties(&shape, 1, 2, 2, true, false, 0, 0);
    struct {
        SInt16 w00, wL, wU, wUL;
        UInt32 want[3][3]; // mask value applied at each pixel
    } const cases[] = {
        {256, 0, 0, 0, {{0, kFull, 0}, {kFull / 2, kFull, 0}, {0, 0, 0}}},
        {0, 0, 0, 256, {{0, 0, 0}, {0, 0, kFull}, {0, kFull / 2, kFull}}},
    };
    for (const auto& c : cases) {
        std::vector<EnginePixel> buffer(9, Opaque(1, 1, 1));
        EXPECT_TRUE(
            map.SculptParticle(buffer.data(), 3, 3, c.w00, c.wL, c.wU, c.wUL, 3, 3, 0, false));
        for (SInt32 r = 0; r < 3; ++r)
            for (SInt32 col = 0; col < 3; ++col) {
                const UInt32 m = c.want[r][col];
                const UInt32 a = std::min(kFull, (m * (kFull + 1)) >> kShift);
                EXPECT_EQ(buffer[size_t(r * 3 + col)].alpha, a) << col << "," << r;
            }
    }
}

TEST(ScatterAlphaMap, HalfMaskHalvesTheAlpha) {
    TestHost host;
    ParticleAlphaMap map(&host);
    PixWorld shape = AlphaShape({kFull / 2 + (ZKT_IS_16BIT ? 0 : 1), kFull}, 2);
    map.InitProperties(&shape, 1, 2, 1, true, false, 0, 0);
    // A 3 x 2 buffer takes the 2 x 1 mask as it is.
    std::vector<EnginePixel> buffer(6, Opaque(1, 1, 1));
    for (auto& p : buffer)
        p.alpha = EngineChannel(ZKT_IS_16BIT ? 0x8000 : 200);
    map.SculptParticle(buffer.data(), 3, 2, 256, 0, 0, 0, 3, 2, 0, false);
#if ZKT_IS_16BIT
    EXPECT_EQ(buffer[0].alpha, 0x4000); // (0x4000 * 0x8001) >> 15
    EXPECT_EQ(buffer[1].alpha, 0x8000);
#else
    EXPECT_EQ(buffer[0].alpha, (128u * 201) >> 8);
    EXPECT_EQ(buffer[1].alpha, 200);
#endif
}

TEST(ScatterAlphaMap, QuickDrawingThroughTheMask) {
    Scene s;
    PixWorld shape = AlphaShape(std::vector<UInt32>(16, kFull / 2), 4);
    *shape.PixelPtr(0, 0) = Opaque(0, 0, 0); // opaque corner
    ASSERT_TRUE(
        s.map.UseShapeMap(&s.host, &shape, 1, true, false, 0, 0, ParticleShapeMode(0), 1, 0));
    PixWorld src = Numbered(8, 8), dst(10, 10);
    s.particle.DrawDraftWithMap(dst, src, s.map.fAlphaMap);
    EXPECT_TRUE(s.map.fAlphaMap.MaskReady());
    EXPECT_EQ(dst.Pixel(0, 0).alpha, kFull);
    EXPECT_EQ(dst.Pixel(1, 1).alpha, (kFull * (kFull / 2)) >> kShift);
    EXPECT_EQ(dst.Pixel(3, 3).alpha, (kFull * (kFull / 2)) >> kShift);
    EXPECT_EQ(dst.Pixel(4, 4).alpha, 0);

    // Below full opacity the factor is the mask value times the opacity.
    Scene t;
    t.map.fBaseOpacity = 128;
    ASSERT_TRUE(
        t.map.UseShapeMap(&t.host, &shape, 1, true, false, 0, 0, ParticleShapeMode(0), 1, 0));
    PixWorld out(10, 10);
    t.particle.DrawDraftWithMap(out, src, t.map.fAlphaMap);
    const UInt32 factor = (kFull * Channel(128)) >> kShift;
    EXPECT_EQ(out.Pixel(0, 0).alpha, (kFull * factor) >> kShift);
}

TEST(ScatterAlphaMap, OversizedMasksThrow) {
    TestHost host;
    ParticleAlphaMap map(&host);
    PixWorld shape(2, 2);
    map.InitProperties(&shape, 1, 2, 2, true, false, 0, 0);
    EXPECT_THROW(map.Init(INT32_MAX / 2, INT32_MAX / 2), LException);
    EXPECT_FALSE(map.MaskReady());
    ParticleAlphaMap empty(&host);
    empty.Init(4, 4); // no shapes: nothing to build
    EXPECT_FALSE(empty.MaskReady());
}

// The cookie cut: the map's buffer from the source under the quad, with the
// particle's shape applied.
struct Cut : Scene {
    PixWorld shape;
    std::vector<EnginePixel> buffer;
    Vector2 quad[4];
    Cut(float left, float top, float right, float bottom, float maxWidth, SInt32 cutMode)
        : Scene(4), shape(AlphaShape({0, kFull, kFull, kFull, 0, kFull, kFull, kFull, 0, kFull,
                                      kFull, kFull, 0, kFull, kFull, kFull},
                                     4)),
          buffer(16, Opaque(1, 1, 1)) {
        map.fMaxWidth = maxWidth;
        map.fMaxHeight = 4;
        map.fAlphaMap.InitProperties(&shape, 1, 4, 4, true, false, 0, cutMode);
        quad[0] = Vector2(left, top);
        quad[1] = Vector2(right, top);
        quad[2] = Vector2(right, bottom);
        quad[3] = Vector2(left, bottom);
    }
    bool Run(const PixWorld& source) {
        return map.fAlphaMap.CookieCutParticle(source, &particle, buffer.data(), quad, &map);
    }
    const EnginePixel& At(SInt32 c, SInt32 r) const { return buffer[size_t(r * 4 + c)]; }
};

TEST(ScatterAlphaMap, CookieCutTakesTheSourceUnderTheQuadThroughTheMask) {
    const PixWorld source = Numbered(8, 8);
    for (SInt32 mode : {0, 1}) {
        SCOPED_TRACE(mode);
        Cut cut(2, 1, 6, 5, 4, mode);
        ASSERT_TRUE(cut.Run(source));
        for (SInt32 r = 0; r < 4; ++r)
            for (SInt32 c = 0; c < 4; ++c) {
                EXPECT_EQ(UInt32(c + 3), cut.At(c, r).red) << c << "," << r;
                EXPECT_EQ(UInt32(r + 2), cut.At(c, r).green) << c << "," << r;
                // Mask 0 clears (in 8 bits): (0 + 1) x full >> shift; full
                // keeps.
                const UInt32 m = c == 0 ? 0 : kFull;
                const UInt32 a =
                    mode == 0 ? ((m + 1) * kFull) >> kShift : (m * (kFull + 1)) >> kShift;
                EXPECT_EQ(std::min(a, kFull), cut.At(c, r).alpha) << c << "," << r;
            }
    }
}

TEST(ScatterAlphaMap, CookieCutPastTheSourceAndBelowAPixel) {
    const PixWorld source = Numbered(8, 8);
    // Past the right edge: the clipped width stays, the rest is clear.
    Cut past(6, 0, 10, 4, 4, 1);
    ASSERT_TRUE(past.Run(source));
    for (SInt32 r = 0; r < 4; ++r) {
        EXPECT_EQ(7u, past.At(0, r).red);
        EXPECT_EQ(8u, past.At(1, r).red);
        // Column 2 lies beyond the source: only the mask's product with a
        // clear pixel, (m x (0 + 1)) >> shift; column 3 is cleared.
        EXPECT_EQ((kFull * 1) >> kShift, past.At(2, r).alpha);
        EXPECT_EQ(0, past.At(3, r).alpha);
    }
    // Half a pixel wide: every alpha halved, truncated.
    Cut thin(2, 1, 6, 5, 0.5f, 1);
    ASSERT_TRUE(thin.Run(source));
    EXPECT_EQ(UInt32(kFull / 2), thin.At(1, 0).alpha);
    EXPECT_EQ(0, thin.At(0, 0).alpha);
    // An empty source leaves a clear buffer.
    Cut none(2, 1, 6, 5, 4, 0);
    ASSERT_TRUE(none.Run(PixWorld()));
    EXPECT_EQ(0, none.At(1, 1).alpha);
}

TEST(ScatterAlphaMap, CookieCutResamplesWhenTheParticleIsNotTheBufferSize) {
    PixWorld source(8, 8);
    source.Fill(Opaque(Channel(200), Channel(100), Channel(50)));
    Cut cut(0, 0, 2, 2, 4, 1);
    // A nominal size other than the buffer's: the 2 x 2 area is stretched
    // over the 4 x 4 particle.
    cut.map.fAlphaMap.InitProperties(&cut.shape, 1, 3, 3, true, false, 0, 1);
    ASSERT_TRUE(cut.Run(source));
    // Within the resampler's rounding of a 16-bit channel.
    EXPECT_NEAR(double(Channel(200)), double(cut.At(2, 2).red), kFull / 255.0);
    EXPECT_NEAR(double(Channel(100)), double(cut.At(2, 2).green), kFull / 255.0);
    EXPECT_EQ(kFull, cut.At(2, 2).alpha);
    EXPECT_EQ(0, cut.At(0, 2).alpha);
}

TEST(ScatterAlphaMap, ResampledShapeCuts) {
    TestHost host;
    ParticleAlphaMap map(&host);
    PixWorld shape = AlphaShape({kFull, 0, kFull / 2, kFull}, 2);
    *shape.PixelPtr(0, 0) = Opaque(Channel(30), Channel(60), Channel(90));
    const UInt32 grey = (Channel(30) + Channel(60) + Channel(90)) / 3;
    struct Case {
        SInt32 cutMode;
        bool useAlpha, invert;
        UInt32 mask[4];
    } cases[] = {
        {1, true, false, {kFull, 0, kFull / 2, kFull}},
        {1, true, true, {0, kFull, kFull - kFull / 2, 0}},
        {1, false, false, {grey, 0, 0, 0}},
        {2, true, false, {kFull, 0, kFull / 2, kFull}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cutMode * 10 + c.useAlpha * 2 + c.invert);
        map.InitProperties(&shape, 1, 2, 2, c.useAlpha, c.invert, 0, c.cutMode);
        std::vector<EnginePixel> pixels(4, Opaque(1, 2, 3));
        PixWorld buffer(2, 2, SInt32(2 * sizeof(EnginePixel)), pixels.data());
        ASSERT_TRUE(map.CutFromResampledSource(0, buffer, 2, 2));
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(std::min(kFull, (c.mask[i] * (kFull + 1)) >> kShift), pixels[i].alpha) << i;
            // Cut mode 2 takes the shape's colour too.
            const UInt32 red = i == 0 ? Channel(30) : 0;
            EXPECT_EQ(c.cutMode == 2 ? red : 1u, pixels[i].red) << i;
        }
    }
    // A shape outside the set changes nothing.
    std::vector<EnginePixel> pixels(4, Opaque(1, 2, 3));
    PixWorld buffer(2, 2, SInt32(2 * sizeof(EnginePixel)), pixels.data());
    EXPECT_TRUE(map.CutFromResampledSource(1, buffer, 2, 2));
    EXPECT_EQ(kFull, pixels[1].alpha);
    // A resized particle in the sculpt takes the resampled shape.
    map.InitProperties(&shape, 1, 2, 2, true, false, 0, 1);
    EXPECT_TRUE(map.SculptParticle(pixels.data(), 2, 2, 256, 0, 0, 0, 2, 2, 0, true));
    EXPECT_EQ(0, pixels[1].alpha);
    EXPECT_EQ(kFull, pixels[3].alpha);
}

} // namespace
