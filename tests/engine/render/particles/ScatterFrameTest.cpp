// Whole scatter frames: the drawing driver, the distortion and the entry
// point with its settings record.
#include "render/particles/DoScatter.h"

#include "ScopedEnvironment.h"
#include "TestHost.h"
#include "WritablePixels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

using namespace zkt;

namespace {

#if ZKT_IS_16BIT
// A full channel is 0x8000 at 16 bits, not 0xFFFF, so expected values are built from kFull and
// hold in both builds.
constexpr UInt32 kFull = 0x8000;
#else
constexpr UInt32 kFull = 255;
#endif

EnginePixel Pixel(UInt32 a, UInt32 r, UInt32 g, UInt32 b) {
    EnginePixel p;
    p.alpha = EngineChannel(a);
    p.red = EngineChannel(r);
    p.green = EngineChannel(g);
    p.blue = EngineChannel(b);
    return p;
}

// Every pixel its own: red the column, green the row, alpha by both.
PixWorld Picture(SInt32 w, SInt32 h) {
    PixWorld world(w, h);
    // At the usual 30 x 24, red runs from 1 to 88 and green from 2 to 117, so nothing wraps in 8
    // bits and a pixel drawn in the wrong place shows. Alpha stays within 2 of full, which later
    // tests use to tell source pixels from cleared ones.
    for (SInt32 r = 0; r < h; ++r)
        for (SInt32 c = 0; c < w; ++c)
            pixtest::WritablePixel(world, r, c) =
                Pixel(kFull - UInt32((r + c) % 3), UInt32(c * 3 + 1), UInt32(r * 5 + 2), 9);
    return world;
}

// Equal, or within tolerance in every channel.
bool Same(const PixWorld& a, const PixWorld& b, SInt32 tolerance = 0) {
    if (a.Width() != b.Width() || a.Height() != b.Height())
        return false;
    // The channels are taken as signed integers, so a difference such as 3 - 5 becomes 2 after abs
    // instead of wrapping.
    auto near = [tolerance](SInt32 u, SInt32 v) { return std::abs(u - v) <= tolerance; };
    for (SInt32 r = 0; r < a.Height(); ++r)
        for (SInt32 c = 0; c < a.Width(); ++c) {
            const EnginePixel p = a.Pixel(r, c), q = b.Pixel(r, c);
            if (!near(p.alpha, q.alpha) || !near(p.red, q.red) || !near(p.green, q.green) ||
                !near(p.blue, q.blue))
                return false;
        }
    return true;
}

ParticleDataBlock Neutral() {
    // Value-initialized first, so members not named here hold no stray values; a test starts from
    // this block and changes the few settings it is about.
    ParticleDataBlock b{};
    b.particleCount = 36;
    b.speed = 3e6f;
    b.direction = PartDirection(0);
    b.centerX = b.centerY = 0.5f;
    b.spiralRadius = 1;
    b.gravityDirection = PartDirection(1);
    b.gravityCenterX = b.gravityCenterY = 0.5f;
    b.speedZFactor = 1;
    b.speedZSign = b.spinSign = ScatterMode3D(1);
    b.seed = 3;
    b.sizeFactor = 1;
    b.density = 1;
    b.lightColor = EnginePixel::White;
    b.particleScale = 1;
    b.opacity = 100;
    b.spread = 4;
    b.solidAtRest = true;
    return b;
}

struct Frame {
    TestHost host;
    PixWorld source = Picture(30, 24);
    PixWorld dest{30, 24};
    void Render(const ParticleDataBlock& b, SInt32 mode) {
        // Clearing first means that what a test reads afterwards was put there by this call, also
        // when one Frame renders several times.
        dest.Fill(EnginePixel::Transparent);
        DoScatter(&host, source, dest, &b, false, ScatterMode(mode));
    }
};

TEST(ScatterFrame, AtTimeZeroTheFlatModeGivesTheSourceBack) {
    // 36 is a square number and 50 is not, so a grid that cannot have as many columns as rows for
    // its exact count is tried too. Same runs with tolerance 0: particles at rest must rebuild the
    // picture bit for bit.
    for (SInt32 count : {36, 50}) {
        Frame f;
        ParticleDataBlock b = Neutral();
        b.particleCount = count;
        f.Render(b, 0);
        EXPECT_TRUE(Same(f.source, f.dest)) << count;
    }
}

TEST(ScatterFrame, TheDistortionAtRestIsTheIdentity) {
    Frame f;
    f.Render(Neutral(), 1);
    EXPECT_TRUE(Same(f.source, f.dest));
    // Same answers just yes or no; this loop repeats the alpha comparison so that a mismatch is
    // reported with its two values.
    for (SInt32 r = 0; r < 24; ++r)
        for (SInt32 c = 0; c < 30; ++c)
            EXPECT_EQ(f.source.Pixel(r, c).alpha, f.dest.Pixel(r, c).alpha);
}

TEST(ScatterFrame, TheSameBlockGivesTheSameFrameInEveryMode) {
    for (SInt32 mode = 0; mode <= 9; ++mode) {
        Frame f;
        ParticleDataBlock b = Neutral();
        b.time = 3;
        b.spinZ = 20;
        b.jitter = 0.5f;
        f.Render(b, mode);
        PixWorld first(30, 24);
        // A copy is needed because the second Render clears and redraws f.dest. Jitter and spin
        // make the frame depend on random draws, so equality shows that the first call leaves
        // nothing behind that shifts them.
        first.Duplicate(f.dest);
        f.Render(b, mode);
        EXPECT_TRUE(Same(first, f.dest)) << mode;
        EXPECT_FALSE(Same(f.source, f.dest)) << mode;
        // A frame refused for lack of memory stays transparent and would repeat just as well, so
        // the alert has to be clear.
        EXPECT_EQ(0, f.host.GetMemoryAlertStatus()) << mode;
    }
}

TEST(ScatterFrame, AModeOutsideTheRangeDrawsNothing) {
    for (SInt32 mode : {-1, 10}) {
        Frame f;
        // DoScatter is called directly here because Render would clear the destination. The fill
        // must survive, so a refused mode may not even wipe the frame.
        f.dest.Fill(Pixel(kFull, 1, 2, 3));
        PixWorld before(30, 24);
        before.Duplicate(f.dest);
        const ParticleDataBlock b = Neutral();
        DoScatter(&f.host, f.source, f.dest, &b, false, ScatterMode(mode));
        EXPECT_TRUE(Same(before, f.dest)) << mode;
    }
}

TEST(ScatterFrame, ChannelCodesSelectTheKeptChannels) {
    // The index is the code and the value a four-bit mask. Code 1 keeps alpha alone and gives 8,
    // so 8 is the alpha bit; code 5 gives 12, which is alpha plus the 4 of code 2.
    const SInt32 expected[] = {15, 8, 4, 2, 1, 12, 14, 9, 14, 11, 13, 6, 3, 5, 15, 15};
    for (SInt32 code = 0; code < 16; ++code)
        EXPECT_EQ(expected[code], ScatterChannelMask(code)) << code;
    // A code below the table falls back to 15, all four channels, as code 0 does.
    EXPECT_EQ(15, ScatterChannelMask(-3));
    // Code 1 (alpha only): colours come from the source everywhere.
    Frame f;
    ParticleDataBlock b = Neutral();
    b.time = 3;
    b.channels = 1;
    f.Render(b, 0);
    bool clear = false;
    for (SInt32 r = 0; r < 24; ++r)
        for (SInt32 c = 0; c < 30; ++c) {
            EXPECT_EQ(f.source.Pixel(r, c).red, f.dest.Pixel(r, c).red);
            // The source alpha is never below kFull - 2, so one pixel with alpha 0 proves that
            // alpha came from the drawn particles while red came from the source.
            clear = clear || f.dest.Pixel(r, c).alpha == 0;
        }
    EXPECT_TRUE(clear);
}

TEST(ScatterFrame, StartingFromTheSourceKeepsItUnderTheParticles) {
    Frame f;
    ParticleDataBlock b = Neutral();
    b.time = 3;
    b.startFromSource = true;
    f.Render(b, 0);
    // The bound is 249 of 255 in 8 bits, while the lowest source alpha is 253; the gap leaves room
    // for rounding where particles are blended over the source.
    for (SInt32 r = 0; r < 24; ++r)
        for (SInt32 c = 0; c < 30; ++c)
            EXPECT_GE(f.dest.Pixel(r, c).alpha, kFull * 98 / 100);
}

TEST(ScatterFrame, DrawingOrdersDifferAndMotionBlurTakesTheResizingPath) {
    Frame f;
    ParticleDataBlock b = Neutral();
    // Particles a few pixels apart overlap in many pairs.
    b.time = 2;
    b.speed = 1e6f;
    b.particleCount = 100;
    std::vector<PixWorld> frames;
    // 0, 1 and 2 are distinct orders. 7 is no known order and must draw as 0 does, which the
    // comparison of frames 0 and 3 checks.
    for (SInt32 z : {0, 1, 2, 7}) {
        b.zType = ZType(z);
        f.Render(b, 0);
        frames.emplace_back(30, 24);
        frames.back().Duplicate(f.dest);
    }
    EXPECT_FALSE(Same(frames[0], frames[1]));
    EXPECT_FALSE(Same(frames[0], frames[2]));
    EXPECT_TRUE(Same(frames[0], frames[3]));
    // Back to order 0, so that the blur is the one setting that separates this frame from
    // frames[0].
    b.zType = ZType(0);
    b.motionBlur = ParticleMB(1);
    f.Render(b, 0);
    EXPECT_FALSE(Same(frames[0], f.dest));
}

TEST(ScatterFrame, ASmallerSourceIsCentredAndASmallerDestinationClipped) {
    TestHost host;
    const PixWorld source = Picture(10, 8);
    ParticleDataBlock b = Neutral();
    b.particleCount = 4;
    PixWorld larger(20, 12);
    DoScatter(&host, source, larger, &b, false, ScatterMode(1));
    // The offset is half the difference in size: (20 - 10) / 2 = 5 columns and (12 - 8) / 2 = 2
    // rows.
    for (SInt32 r = 0; r < 8; ++r)
        for (SInt32 c = 0; c < 10; ++c)
            EXPECT_EQ(source.Pixel(r, c).alpha, larger.Pixel(r + 2, c + 5).alpha);
    PixWorld smaller(6, 4);
    // Alpha 7 is far from any source alpha, so a destination pixel left unwritten cannot pass for
    // a copied one.
    smaller.Fill(Pixel(7, 1, 1, 1));
    DoScatter(&host, source, smaller, &b, false, ScatterMode(1));
    // The alpha at rest lands with the offset (-2, -2), clipped.
    for (SInt32 r = 0; r < 4; ++r)
        for (SInt32 c = 0; c < 6; ++c)
            EXPECT_EQ(source.Pixel(r + 2, c + 2).alpha, smaller.Pixel(r, c).alpha);
}

TEST(ScatterFrame, ReversedBrightnessLeavesTheImageAndRepeats) {
    Frame f;
    PixWorld bright = Picture(15, 12);
    PixWorld kept(15, 12);
    // The caller's image is borrowed. If reversing were done in place and left there, the second
    // Render would read inverted brightness and both comparisons below would fail.
    kept.Duplicate(bright);
    ParticleDataBlock b = Neutral();
    b.time = 3;
    b.colorWorld = &bright;
    b.reverseOrder = true;
    f.Render(b, 0);
    PixWorld first(30, 24);
    first.Duplicate(f.dest);
    f.Render(b, 0);
    EXPECT_TRUE(Same(first, f.dest));
    EXPECT_TRUE(Same(kept, bright));
    // The delays depend on the image: without it the frame differs.
    b.colorWorld = nullptr;
    f.Render(b, 0);
    EXPECT_FALSE(Same(first, f.dest));
}

TEST(ScatterFrame, FewOrNoParticlesGiveOneCell) {
    // Zero and negative counts are raised to one particle, whose single cell then covers the whole
    // frame and gives the source back at rest.
    for (SInt32 count : {1, 0, -5}) {
        TestHost host;
        ScatterMap map(&host, ShortRect(10, 10), count,
                       float(ScatterMap::GetXYRatioFromParamValue(0, count)), 1, 0, 1, 1,
                       ScatterMode(0), 0);
        EXPECT_EQ(1, map.fColumns) << count;
        EXPECT_EQ(1, map.fRows) << count;
        Frame f;
        ParticleDataBlock b = Neutral();
        b.particleCount = count;
        f.Render(b, 0);
        EXPECT_TRUE(Same(f.source, f.dest)) << count;
    }
    // Parameters from -1 to 1 mean no stretching, so the ratio is exactly 1.
    EXPECT_EQ(1.0, ScatterMap::GetXYRatioFromParamValue(0.5, 100));
    EXPECT_EQ(1.0, ScatterMap::GetXYRatioFromParamValue(-1, 2));
}

TEST(ScatterFrame, OverTheBudgetNothingIsDrawn) {
    ScopedEnvironment budget("ZKT_PARTICLE_BYTES", "2000");
    // One mode for each kind of map: the flat list, the distortion and the 3D list.
    for (SInt32 mode : {0, 1, 2}) {
        Frame f;
        ParticleDataBlock b = Neutral();
        b.time = 2;
        f.Render(b, mode);
        // The alert tells a refused frame from one whose particles merely left the picture.
        EXPECT_TRUE(f.host.GetMemoryAlertStatus()) << mode;
        // ASSERT stops at the first bad pixel instead of reporting up to 720 of them.
        for (SInt32 r = 0; r < 24; ++r)
            for (SInt32 c = 0; c < 30; ++c)
                ASSERT_EQ(0u, f.dest.Pixel(r, c).alpha) << mode;
    }
}

TEST(ScatterFrame, AParticleBufferOverTheBudgetDrawsNothing) {
    // One particle fits; a buffer for a particle of the whole frame does not.
    ScopedEnvironment budget("ZKT_PARTICLE_BYTES", "20000");
    TestHost host;
    // 200 x 200 is 40000 pixels, so even at one byte a pixel a frame-sized buffer exceeds the
    // 20000 allowed.
    const PixWorld source = Picture(200, 200);
    PixWorld dest(200, 200);
    ParticleDataBlock b = Neutral();
    b.particleCount = 1;
    b.time = 2;
    DoScatter(&host, source, dest, &b, false, ScatterMode(0));
    EXPECT_TRUE(host.GetMemoryAlertStatus());
    for (SInt32 r = 0; r < 200; r += 7)
        for (SInt32 c = 0; c < 200; c += 7)
            ASSERT_EQ(0u, dest.Pixel(r, c).alpha);
}

TEST(ScatterFrame, AnAbortEndsTheDrawingAndTheChannelsAreStillReplaced) {
    Frame f;
    // The first question is answered with an abort. Exactly one call may follow, and since alpha
    // is 0 everywhere, that question comes before any particle is drawn.
    f.host.fProgressAnswers = {true};
    ParticleDataBlock b = Neutral();
    b.time = 2;
    b.channels = 1;
    f.Render(b, 0);
    ASSERT_EQ(1u, f.host.fProgressCalls.size());
    for (SInt32 r = 0; r < 24; ++r)
        for (SInt32 c = 0; c < 30; ++c) {
            EXPECT_EQ(0u, f.dest.Pixel(r, c).alpha);
            // Replacing the unselected channels happens after the drawing loop and must not be
            // skipped by the abort, or colours would stay at the cleared value.
            EXPECT_EQ(f.source.Pixel(r, c).red, f.dest.Pixel(r, c).red);
        }
    // Without an abort the host is asked every 45 particles of the two passes.
    Frame g;
    b.particleCount = 100;
    g.Render(b, 0);
    // With about 100 particles a pass asks three times, as at particles 0, 45 and 90, and two
    // passes make six.
    EXPECT_EQ(6u, g.host.fProgressCalls.size());
}

TEST(ScatterFrame, ExtremeSettingsStayInRange) {
    // Opacities whose sums leave 32 bits, and particles flown far off in
    // the distortion; under the sanitizers no arithmetic may overflow.
    for (SInt32 mode : {0, 1, 2}) {
        Frame f;
        ParticleDataBlock b = Neutral();
        b.time = 2;
        b.opacity = 1e12f;
        b.opacityVariation = 1e9f;
        // The distortion alone gets the extreme speed; 1e30 is still a finite float but far beyond
        // any integer coordinate.
        b.speed = mode == 1 ? 1e30f : b.speed;
        f.Render(b, mode);
        EXPECT_EQ(0, f.host.GetMemoryAlertStatus()) << mode;
    }
    TestHost host;
    ScatterMap map(&host, ShortRect(10, 10), 1, 0, 1, 0, 1, 1, ScatterMode(0), 0);
    ScatterParticle p;
    p.InitParticle(0, 0, &map);
    // The particle reads the base opacity through its map at the time of the call, so changing the
    // map after InitParticle counts. The two maxima add up to 4294967294, which must be clamped to
    // 255 and not wrap to -2.
    map.fBaseOpacity = INT32_MAX;
    p.fOpacityOffset = INT32_MAX;
    EXPECT_EQ(255, p.Opacity());
    map.fBaseOpacity = INT32_MIN;
    p.fOpacityOffset = -5;
    EXPECT_EQ(0, p.Opacity());
}

// A map in distortion mode over a 4 x 3 source, particles placed by hand.
struct Distortion {
    TestHost host;
    // The host is declared before the map because the map is built with its address.
    ScatterMap map{&host, ShortRect(4, 3), 1, 0, 1, 1, 0, 1, ScatterMode(1), 0};
    PixWorld source = Picture(4, 3);
    PixWorld dest{4, 3};
    Distortion() {
        map.ConstructMap(1, 0);
        map.Initialize(1, 0, 0, PartDirection(6), 2, 1.5f, 0, PartDirection(1), 2, 1.5f, 0, 0, 1, 0,
                       0);
    }
};

TEST(ScatterDistortion, AFailedMapDrawsNothingAndAFailureIsNotPassedOff) {
    Distortion d;
    // One particle was asked for, but the distortion uses the corners of the 4 x 3 pixels: 5 x 4 =
    // 20.
    EXPECT_EQ(20, d.map.fParticleCount);
    d.map.CancelRender();
    d.dest.Fill(Pixel(1, 2, 3, 4));
    EXPECT_FALSE(d.map.DistortMe(d.dest, d.source, PinMode(0), 0, nullptr, 0));
    EXPECT_EQ(1u, d.dest.Pixel(0, 0).alpha);

    // The map's points over the budget: an alert, a failure, and false.
    Distortion e;
    ASSERT_EQ(0, e.map.fFailures);
    // The budget is tightened after the map is built, so the failure arises inside DistortMe and
    // not in the set-up.
    ScopedEnvironment tight("ZKT_PARTICLE_BYTES", "100");
    EXPECT_FALSE(e.map.DistortMe(e.dest, e.source, PinMode(0), 0, nullptr, 0));
    EXPECT_EQ(1, e.map.fFailures);
    EXPECT_TRUE(e.host.GetMemoryAlertStatus());
}

TEST(ScatterDistortion, AtRestTheWarpIsTheIdentity) {
    // Half-clear pixels at the right and lower edges too.
    Distortion d;
    *d.source.PixelPtr(1, 3) = Pixel(kFull / 2, 40, 30, 20);
    *d.source.PixelPtr(2, 1) = Pixel(kFull / 2 + 1, 7, 8, 9);
    // The two changed pixels lie in the last column and the last row, with alphas on both sides of
    // half, so rounding and edge handling would both show.
    ASSERT_TRUE(d.map.DistortMe(d.dest, d.source, PinMode(0), 0, nullptr, 0));
    EXPECT_TRUE(Same(d.source, d.dest));
}

TEST(ScatterDistortion, PositionsAreRaisedToTheirLeftAndUpperNeighbours) {
    Distortion d;
    // Particles are stored row by row, so the index is row x 5 + column: 7 is row 1, column 2, and
    // 13 is row 2, column 3.
    ScatterParticle* p = d.map.fParticles.get();
    // Row 1 (of 5 columns): column 2 moved left of column 1, row 2's
    // column 3 above row 1's; row 0 and column 0 are never raised.
    p[7].fOldX = 0.5f;
    p[13].fOldY = 0.25f;
    p[2].fOldX = 0.1f;
    p[10].fOldY = 0.0f;
    ASSERT_TRUE(d.map.DistortMe(d.dest, d.source, PinMode(0), 0, nullptr, 0));
    // DistortMe reads the resting places in fOldX and fOldY and leaves the result in fX and fY.
    // Particle 7 goes from 0.5 up to 1.0, the x of column 1, and 13 from 0.25 to 1.0, the y of row
    // 1. Without this the mesh would fold over itself.
    EXPECT_EQ(1.0f, p[7].fX);
    EXPECT_EQ(1.0f, p[13].fY);
    EXPECT_EQ(0.1f, p[2].fX);
    EXPECT_EQ(0.0f, p[10].fY);
}

} // namespace
