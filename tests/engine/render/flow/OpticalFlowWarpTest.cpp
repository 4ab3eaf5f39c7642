// The frame-pair warp and the motion-vector display, on fields set by hand.
#include "render/flow/OpticalFlowWarper.h"
#include "TestHost.h"
#include "image/PixWorld.h"
#include "params/KeyFrame.h"
#include "WritablePixels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace zkt;

namespace {

#if ZKT_IS_16BIT
constexpr SInt32 kFull = 0x8000;
#else
constexpr SInt32 kFull = 255;
#endif

// Distinct channels per pixel, below full scale.
EnginePixel Texture(SInt32 r, SInt32 c, SInt32 seed) {
    const SInt32 base = (c * 37 + r * 11 + seed * 53) % 200 + 20;
    EnginePixel p;
    p.alpha = EngineChannel(kFull);
    p.red = EngineChannel(base * kFull / 255);
    p.green = EngineChannel(((base * 3) % 230 + 10) * kFull / 255);
    p.blue = EngineChannel(((c * 5 + r * 29) % 240 + 5) * kFull / 255);
    return p;
}

std::unique_ptr<PixWorld> Textured(SInt32 height, SInt32 width, SInt32 seed) {
    auto w = std::make_unique<PixWorld>(width, height);
    for (SInt32 r = 0; r < height; ++r)
        for (SInt32 c = 0; c < width; ++c)
            *w->PixelPtr(r, c) = Texture(r, c, seed);
    return w;
}

bool SamePixel(const EnginePixel& a, const EnginePixel& b) {
    return a.alpha == b.alpha && a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// Frames of the field's size around a destination two pixels smaller, as
// the render pads them.
struct Warp {
    TestHost host;
    KeyFrame keyFrame{&host};
    std::unique_ptr<PixWorld> a, b, warpedA, warpedB, destination;
    std::unique_ptr<OpticalFlowWarper> warper;
    Warp(SInt32 height, SInt32 width, ProcessMap* maskA = nullptr, ProcessMap* maskB = nullptr) {
        a = Textured(height, width, 0);
        b = Textured(height, width, 1);
        warpedA = std::make_unique<PixWorld>(width, height);
        warpedB = std::make_unique<PixWorld>(width, height);
        destination = std::make_unique<PixWorld>(std::max(width - 2, 0), std::max(height - 2, 0));
        warper = std::make_unique<OpticalFlowWarper>(&host, &keyFrame, a.get(), b.get(),
                                                     destination.get(), maskA, maskB);
    }
    void SetField(SInt32 u, SInt32 v) {
        warper->GetFlowX()->Set(u);
        warper->GetFlowY()->Set(v);
    }
    void Run(float t, bool reverse = false) {
        warpedA->Fill(EnginePixel::Transparent);
        warpedB->Fill(EnginePixel::Transparent);
        warper->WarpFramePair(*a, *warpedA, *b, *warpedB, t, reverse);
    }
};

// Channel c of a pixel.
SInt32 Channel(const EnginePixel& p, int c) {
    const EngineChannel channels[] = {p.alpha, p.red, p.green, p.blue};
    return channels[c];
}

// The two-point horizontal mix the sampler makes at fraction f of the way
// from p to q (f = 1/4 or 3/4), as each build computes it.
SInt32 HorizontalMix(const EnginePixel& p, const EnginePixel& q, double f, int c) {
#if ZKT_IS_16BIT
    return SInt32(std::trunc((1 - f) * Channel(p, c) + f * Channel(q, c)));
#else
    const SInt32 fx = SInt32(f * 65536);
    const SInt32 w0 = (0x8000 * ((0x10000 - fx) >> 1)) >> 14, w1 = (0x8000 * (fx >> 1)) >> 14;
    return (w0 * Channel(p, c) + w1 * Channel(q, c)) >> 16;
#endif
}

TEST(FramePairWarp, AFieldBelowAPixelOver256CopiesBothFramesExactly) {
    for (SInt32 u : {0, 255, -255}) {
        Warp w(9, 11);
        w.SetField(u, -u);
        w.Run(0.5f);
        for (SInt32 r = 0; r < 9; ++r)
            for (SInt32 c = 0; c < 11; ++c) {
                ASSERT_TRUE(SamePixel(w.a->Pixel(r, c), w.warpedA->Pixel(r, c))) << u;
                ASSERT_TRUE(SamePixel(w.b->Pixel(r, c), w.warpedB->Pixel(r, c))) << u;
            }
    }
}

TEST(FramePairWarp, HalfAPixelAtHalfTimeReadsAQuarterEitherWay) {
    Warp w(8, 12);
    w.SetField(0x8000, 0);
    w.Run(0.5f);
    for (SInt32 r = 2; r < 6; ++r) // the window's rows
        for (SInt32 x = 3; x < 9; ++x)
            for (int c = 0; c < 4; ++c) {
                // A at x - 0.25: 3/4 of x, 1/4 of x - 1, in both builds.
                EXPECT_EQ(HorizontalMix(w.a->Pixel(r, x - 1), w.a->Pixel(r, x), 0.75, c),
                          Channel(w.warpedA->Pixel(r, x), c));
#if ZKT_IS_16BIT
                EXPECT_EQ(HorizontalMix(w.b->Pixel(r, x), w.b->Pixel(r, x + 1), 0.25, c),
                          Channel(w.warpedB->Pixel(r, x), c));
#else
                // Both fractions below one half: pixel x itself.
                EXPECT_EQ(Channel(w.b->Pixel(r, x), c), Channel(w.warpedB->Pixel(r, x), c));
#endif
            }
    // Reversed, A moves the other way: read at x + 0.25.
    w.Run(0.5f, true);
    for (int c = 0; c < 4; ++c) {
#if ZKT_IS_16BIT
        EXPECT_EQ(HorizontalMix(w.a->Pixel(3, 5), w.a->Pixel(3, 6), 0.25, c),
                  Channel(w.warpedA->Pixel(3, 5), c));
#else
        EXPECT_EQ(Channel(w.a->Pixel(3, 5), c), Channel(w.warpedA->Pixel(3, 5), c));
#endif
        EXPECT_EQ(HorizontalMix(w.b->Pixel(3, 4), w.b->Pixel(3, 5), 0.75, c),
                  Channel(w.warpedB->Pixel(3, 5), c));
    }
}

TEST(FramePairWarp, TimeZeroKeepsFrameAInsideTheWindowAndClampsEachCoordinate) {
    // 10 wide, 8 high with a one-pixel border: columns 2..7, rows 2..5.
    Warp w(8, 10);
    w.SetField(-(100 << 16), 0x8000); // far left, half a row down
    w.Run(0.0f);
    for (SInt32 r = 0; r < 8; ++r)
        for (SInt32 x = 0; x < 10; ++x) {
            const SInt32 row = std::clamp<SInt32>(r, 2, 5);
            const SInt32 column = std::clamp<SInt32>(x, 2, 7);
            // kA = 0: A reads the pixel itself, clamped to the window outside it.
            EXPECT_TRUE(SamePixel(w.a->Pixel(row, column), w.warpedA->Pixel(r, x)))
                << r << "," << x;
            // B: the column held at the window's first; the row read half a
            // row down where r + 0.5 lies in the window, else held at its edge.
            const bool mixed = r >= 2 && r <= 5;
            for (int c = 0; c < 4; ++c) {
                const SInt32 top = Channel(w.b->Pixel(row, 2), c);
                const SInt32 below = Channel(w.b->Pixel(row + 1, 2), c);
                const SInt32 want = mixed ? (top + below) / 2 : top;
                EXPECT_EQ(want, Channel(w.warpedB->Pixel(r, x), c)) << r << "," << x;
            }
        }
}

TEST(FramePairWarp, OutputsTooSmallForAWindowStayCopies) {
    // A 1x1 and a 2x3 output padded by one pixel: no column (or row) has a
    // right (lower) neighbour inside the window.
    for (auto [h, wdt] : {std::pair<SInt32, SInt32>{3, 3}, {4, 5}, {3, 6}}) {
        Warp w(h, wdt);
        w.SetField(0x18000, -0x28000);
        w.Run(0.5f);
        for (SInt32 r = 0; r < h; ++r)
            for (SInt32 c = 0; c < wdt; ++c) {
                EXPECT_TRUE(SamePixel(w.a->Pixel(r, c), w.warpedA->Pixel(r, c)));
                EXPECT_TRUE(SamePixel(w.b->Pixel(r, c), w.warpedB->Pixel(r, c)));
            }
    }
}

TEST(FramePairWarp, FramesWithoutPixelsLeaveTheOutputsUntouched) {
    Warp w(6, 6);
    w.SetField(0x10000, 0);
    PixWorld none;
    w.warpedA->Fill(EnginePixel::Red);
    w.warper->WarpFramePair(none, *w.warpedA, *w.b, *w.warpedB, 0.5f, false);
    EXPECT_TRUE(SamePixel(EnginePixel::Red, w.warpedA->Pixel(2, 2)));
}

TEST(FramePairWarp, TheSamplersWeights) {
    PixWorld full(4, 4);
    PixWorld ramp(4, 4);
    full.Fill(EnginePixel(EngineChannel(kFull), EngineChannel(kFull), EngineChannel(kFull),
                          EngineChannel(kFull)));
    for (SInt32 r = 0; r < 4; ++r)
        for (SInt32 c = 0; c < 4; ++c)
            pixtest::WritablePixel(ramp, r, c) = Texture(r, c, 3);
    const EnginePixel p = OpticalFlowWarper::SampleBilinear(full, (1 << 16) + 0x8001, 1 << 16);
#if ZKT_IS_16BIT
    EXPECT_EQ(kFull, p.red);
#else
    // The integer weights sum to 0xFFFE: 255 comes out as 254.
    EXPECT_EQ(254, p.red);
    EXPECT_EQ(254, p.alpha);
    // Below one half in both directions: the top-left pixel, no mix.
    EXPECT_TRUE(
        SamePixel(ramp.Pixel(1, 1), OpticalFlowWarper::SampleBilinear(ramp, 0x17FFF, 0x17FFF)));
    // Exactly one half vertically mixes.
    const EnginePixel half = OpticalFlowWarper::SampleBilinear(ramp, 0x10000, 0x18000);
    EXPECT_EQ((ramp.Pixel(1, 1).red + ramp.Pixel(2, 1).red) / 2, half.red);
#endif
}

// The display: a field of the frames' size drawn over a layer.
TEST(MotionVectorDisplay, SpacingFollowsDensityAndWidth) {
    const struct {
        SInt32 width;
        float density;
        SInt16 spacing;
    } cases[] = {{720, 0, 719}, {720, 1, 87},    {720, 10, 9}, {720, 20, 4},
                 {720, 50, 1},  {2048, 0, 2048}, {1, 10, 1},   {0, 10, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(c.spacing, OpticalFlowWarper::VectorSpacing(c.width, c.density))
            << c.width << " at " << c.density;
}

bool Drawn(const PixWorld& w, SInt32 r, SInt32 c) {
    return w.Pixel(r, c).alpha != 0;
}

// A layer of the field's size drawn with one spacing and scale.
std::unique_ptr<PixWorld> Drawing(Warp& w, SInt16 spacing, float scale) {
    auto layer = std::make_unique<PixWorld>(w.a->Width(), w.a->Height());
    layer->Fill(EnginePixel::Transparent);
    w.warper->DrawMotionVectors(*layer, spacing, scale);
    return layer;
}

TEST(MotionVectorDisplay, TheGridStartsHalfASpacingIn) {
    Warp w(40, 60);
    w.SetField(3 << 16, 0); // three pixels right
    auto layer = Drawing(w, 9, 1.0f);
    for (SInt32 r = 0; r < 40; ++r)
        for (SInt32 c = 0; c < 60; ++c) {
            // Samples at rows 4, 13, 22, 31 and columns 4, 13, ..., 49 (below
            // 60 - 4); each line covers its three pixels and, as the drawer
            // paints one column on, the next.
            const bool onGrid = r % 9 == 4 && r < 36 && c >= 4 && (c - 4) % 9 <= 4 && c <= 53;
            EXPECT_EQ(onGrid, Drawn(*layer, r, c)) << r << "," << c;
        }
    EXPECT_TRUE(SamePixel(EnginePixel::Red, layer->Pixel(4, 5)));
}

TEST(MotionVectorDisplay, OneLineAlongItsScaledDisplacement) {
    Warp w(40, 50);
    w.SetField(0, 0);
    w.warper->GetFlowX()->SetMapValue(31, 40, 0x28000);  // 2.5 right
    w.warper->GetFlowY()->SetMapValue(31, 40, -0x10000); // 1 up
    auto full = Drawing(w, 9, 1.0f);
    auto unscaled = Drawing(w, 9, 0.0f);
    auto half = Drawing(w, 9, 0.5f);
    // Scale 0 draws the displacement as it is.
    for (SInt32 r = 0; r < 40; ++r)
        for (SInt32 c = 0; c < 50; ++c)
            ASSERT_TRUE(SamePixel(full->Pixel(r, c), unscaled->Pixel(r, c)));
    // (40, 31) to (42.5, 30): the far end reaches column 42 in row 30.
    EXPECT_TRUE(Drawn(*full, 31, 40));
    EXPECT_TRUE(Drawn(*full, 30, 42));
    EXPECT_FALSE(Drawn(*full, 31, 44));
    EXPECT_FALSE(Drawn(*full, 29, 40));
    // At 50 % it ends at (41.25, 30.5).
    EXPECT_TRUE(Drawn(*half, 31, 40));
    EXPECT_FALSE(Drawn(*half, 30, 43));
    EXPECT_FALSE(Drawn(*half, 31, 43));
    bool differs = false;
    for (SInt32 c = 40; c < 45; ++c)
        differs = differs || !SamePixel(full->Pixel(30, c), half->Pixel(30, c));
    EXPECT_TRUE(differs);
}

TEST(MotionVectorDisplay, OnlyTheCentredOverlapOfAFieldLargerThanTheDestinationShows) {
    // Field 22x22 over a 20x20 destination; density 20 gives spacing 4,
    // samples at field rows and columns 2, 6, 10, ..., destination 1, 5, 9.
    Warp w(22, 22);
    w.SetField(0, 2 << 16); // two pixels down
    w.keyFrame.SetParamValue(803, ParameterValue(20.0f));
    w.keyFrame.SetParamValue(802, ParameterValue(100.0f));
    PixWorld dst(20, 20);
    dst.Fill(EnginePixel::Black);
    w.warper->CompositeMotionVectors(dst);
    for (SInt32 c = 0; c < 20; ++c) {
        EXPECT_EQ(c % 4 == 1, dst.Pixel(2, c).red != 0) << c;
        EXPECT_EQ(0, dst.Pixel(2, c).blue);
    }
    // Outside the lines the destination keeps its pixels.
    EXPECT_TRUE(SamePixel(EnginePixel::Black, dst.Pixel(2, 2)));
}

TEST(MotionVectorDisplay, ForegroundLinesAreBlueOverTheRedOnes) {
    ProcessMap maskA(16, 16, kProcessMapLevels), maskB(16, 16, kProcessMapLevels);
    maskA.Set(1);
    maskB.Set(1);
    Warp w(16, 16, &maskA, &maskB);
    ASSERT_NE(nullptr, w.warper->GetForegroundFlowX());
    w.SetField(4 << 16, 0);
    w.warper->GetForegroundFlowX()->Set(4 << 16);
    w.warper->GetForegroundFlowY()->Set(0);
    w.keyFrame.SetParamValue(803, ParameterValue(50.0f));
    PixWorld dst(14, 14);
    dst.Fill(EnginePixel::Transparent);
    w.warper->CompositeMotionVectors(dst);
    EXPECT_TRUE(SamePixel(EnginePixel::Red, dst.Pixel(5, 5)));
    w.warper->CompositeForegroundVectors(dst);
    EXPECT_TRUE(SamePixel(EnginePixel::Blue, dst.Pixel(5, 5)));

    // Without a foreground field the pass changes nothing.
    Warp plain(16, 16);
    plain.SetField(4 << 16, 0);
    PixWorld untouched(14, 14);
    untouched.Fill(EnginePixel::Black);
    plain.warper->CompositeForegroundVectors(untouched);
    for (SInt32 r = 0; r < 14; ++r)
        for (SInt32 c = 0; c < 14; ++c)
            ASSERT_TRUE(SamePixel(EnginePixel::Black, untouched.Pixel(r, c)));
}

} // namespace
