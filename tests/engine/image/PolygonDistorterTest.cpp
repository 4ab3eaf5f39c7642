/*
 * Checks the mapping of a source quadrilateral onto a destination quadrilateral, in which each
 * covered destination pixel is sampled from the source and then blended, copied or written as
 * alpha. Map fills in default arguments so that a test names just what it varies. Mode 1 takes
 * whole pixels without edge coverage, while mode 2 averages an area of the source and weights the
 * edges. Small images with distinct pixels show where a sample came from, and the later tests
 * cover the job queue, a refused allocation and extreme sizes.
 */
#include "image/PolygonDistorter.h"

#include "RefusedAllocations.h"
#include "ScopedProcessorCount.h"
#include "TestHost.h"
#include "image/FlatLight.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

using namespace zkt;

namespace {

constexpr int kFull = kEngineChannelMax;
// Keeps the expected numbers readable in both builds: a red of 100 is 100 in 8 bits and 12800 in
// 16.
constexpr int kScale = ZKT_IS_16BIT ? 128 : 1; // 8-bit values in the build's scale
using Argb = std::array<int, 4>;

Argb Channels(const EnginePixel& p) {
    return {p.alpha, p.red, p.green, p.blue};
}

// (top, left), (top, right), (bottom, right), (bottom, left).
struct Rect4 {
    // Corners run clockwise from the top left. A temporary's p may be passed straight to Map,
    // because the temporary lives until the end of that full expression.
    Vector2 p[4];
    Rect4(float top, float left, float bottom, float right)
        : p{Vector2(left, top), Vector2(right, top), Vector2(right, bottom),
            Vector2(left, bottom)} {}
};

// Red identifies the column and green the row, so a sample from the wrong place shows in the
// channel of the wrong axis. The images filled here have at most 8 columns, so red reaches 71 *
// kScale and the remainder never wraps.
void Distinct(const PixWorld& w) {
    for (SInt32 y = 0; y < w.Height(); ++y)
        for (SInt32 x = 0; x < w.Width(); ++x)
            *w.PixelPtr(y, x) = EnginePixel(kFull, (10 * x + 1) * kScale % (kFull + 1),
                                            (10 * y + 2) * kScale % (kFull + 1), 3 * kScale);
}

// As the tests use it, alpha mode 0 takes the source as opaque, 1 uses its alpha, 2 uses the
// inverted alpha and 3 copies pixels without blending. The pixels of dst change although it is a
// const reference.
void Map(Host* host, const PixWorld& src, const PixWorld& dst, const Vector2* from,
         const Vector2* to, SInt16 alphaMode, SInt16 mode = 2, PixWorld* mask = nullptr,
         FlatLight* light = nullptr, SInt16 alphaOnly = 0, UInt8 useColour = 0,
         EnginePixel colour = EnginePixel::Black, float opacity = float(kFull)) {
    PolygonDistorter(host, src, dst, from, to, opacity, alphaMode, alphaOnly, useColour, colour,
                     mask, light, mode);
}

// Goes row by row so that exactly Width() pixels of each row are compared, whatever the distance
// between rows in memory.
std::vector<EnginePixel> Pixels(const PixWorld& w) {
    std::vector<EnginePixel> out;
    for (SInt32 y = 0; y < w.Height(); ++y)
        out.insert(out.end(), w.LineStart(y), w.LineStart(y) + w.Width());
    return out;
}

// Source and destination corners are equal, so each pixel must land on itself unchanged. The
// source is opaque, which makes blending (1) and copying (3) give the same result.
TEST(PolygonDistorter, TheIdentityMapCopiesInEveryMode) {
    TestHost host;
    PixWorld src(8, 6);
    Distinct(src);
    const Rect4 r(0, 0, 6, 8);
    for (SInt16 mode : {1, 2})
        for (SInt16 alphaMode : {1, 3}) {
            PixWorld dst(8, 6);
            dst.Fill(EnginePixel(0, 0, 0, 0));
            Map(&host, src, dst, r.p, r.p, alphaMode, mode);
            for (SInt32 y = 0; y < 6; ++y)
                for (SInt32 x = 0; x < 8; ++x)
                    ASSERT_EQ(Channels(src.Pixel(y, x)), Channels(dst.Pixel(y, x)))
                        << "mode " << mode << " alpha mode " << alphaMode << " at " << y << ","
                        << x;
        }
}

// Each destination pixel covers a block of 2 x 2 source pixels. The expected value repeats the
// sampler's rounding instead of a plain mean: in 8 bits the right-hand blocks have a red sum of
// 104, and 104 * 65536 / 261120 = 26.1 gives 26.
TEST(PolygonDistorter, HalvingAveragesBlocksByTheAreaSampler) {
    TestHost host;
    PixWorld src(4, 4), dst(2, 2);
    Distinct(src);
    dst.Fill(EnginePixel(0, 0, 0, 0));
    Map(&host, src, dst, Rect4(0, 0, 4, 4).p, Rect4(0, 0, 2, 2).p, 1);
    for (SInt32 y = 0; y < 2; ++y)
        for (SInt32 x = 0; x < 2; ++x) {
            const EnginePixel a = src.Pixel(2 * y, 2 * x), b = src.Pixel(2 * y, 2 * x + 1);
            const EnginePixel c = src.Pixel(2 * y + 1, 2 * x), d = src.Pixel(2 * y + 1, 2 * x + 1);
            const int sum = a.red + b.red + c.red + d.red;
#if ZKT_IS_16BIT
            const int expected = std::min(kFull, int(float(sum) / 4.0f)); // area / 255 * 255
#else
            // sum << 8 (of weights 256) over the divisor (area * 255) >> 8.
            const int expected = std::min(255, (sum * 256 << 8) / ((262144 * 255) >> 8));
#endif
            EXPECT_EQ(expected, dst.Pixel(y, x).red) << y << ", " << x;
            EXPECT_EQ(kFull, dst.Pixel(y, x).alpha);
        }
}

// The source is 2 pixels high, so the limit is an edge of 20. An edge of exactly 20 still draws,
// 21 does not, and the 24 rows of the destination leave room for both.
TEST(PolygonDistorter, EdgesTallerThanTenSourceHeightsDrawNothing) {
    TestHost host;
    PixWorld src(2, 2);
    src.Fill(EnginePixel::White);
    for (float bottom : {20.0f, 21.0f}) {
        PixWorld dst(2, 24);
        dst.Fill(EnginePixel(0, 0, 0, 0));
        Map(&host, src, dst, Rect4(0, 0, 2, 2).p, Rect4(0, 0, bottom, 2).p, 1);
        EXPECT_EQ(bottom <= 20.0f ? kFull : 0, dst.Pixel(5, 1).alpha) << bottom;
    }
}

// Mode 1 on a span from 1 to 1.9, which is 0.9 wide, draws nothing at all. The destination is
// therefore still empty for the second call and needs no new fill.
TEST(PolygonDistorter, NearestSpansUnderOnePixelAreEmpty) {
    TestHost host;
    PixWorld src(4, 4), dst(4, 4);
    src.Fill(EnginePixel::White);
    dst.Fill(EnginePixel(0, 0, 0, 0));
    Map(&host, src, dst, Rect4(0, 0, 4, 4).p, Rect4(0, 1, 4, 1.9f).p, 1, 1);
    for (const EnginePixel& p : Pixels(dst))
        ASSERT_EQ(0, p.alpha);
    // Two pixels wide: whole columns only, no coverage at the edges.
    Map(&host, src, dst, Rect4(0, 0, 4, 4).p, Rect4(0, 0.5f, 4, 2.5f).p, 1, 1);
    // The span from 0.5 to 2.5 covers column 0 only by half, yet it is written at full alpha, and
    // column 2 stays empty.
    EXPECT_EQ(kFull, dst.Pixel(1, 0).alpha);
    EXPECT_EQ(kFull, dst.Pixel(1, 1).alpha);
    EXPECT_EQ(0, dst.Pixel(1, 2).alpha);
}

// The target starts at (-2, -2), so destination pixel (y, x) shows source pixel (y + 2, x + 2). It
// ends at 5, which leaves row 5 and column 5 blue.
TEST(PolygonDistorter, OnlyTheDestinationsRowsAndColumnsAreCovered) {
    TestHost host;
    PixWorld src(7, 7), dst(6, 6);
    Distinct(src);
    dst.Fill(EnginePixel::Blue);
    Map(&host, src, dst, Rect4(0, 0, 7, 7).p, Rect4(-2, -2, 5, 5).p, 3);
    for (SInt32 y = 0; y < 6; ++y)
        for (SInt32 x = 0; x < 6; ++x) {
            const EnginePixel expected =
                (y < 5 && x < 5) ? src.Pixel(y + 2, x + 2) : EnginePixel::Blue;
            ASSERT_EQ(Channels(expected), Channels(dst.Pixel(y, x))) << y << ", " << x;
        }
}

// Enlarging 4 times makes a destination pixel only a quarter of a source pixel wide. The centre of
// pixel 0 is at 0.125 in the source; a box one pixel wide around it, cut at the image edge, runs
// from 0 to 0.625 and stays inside source pixel 0.
TEST(PolygonDistorter, ThinSampleBoxesWidenToAPixelInsideTheSource) {
    TestHost host;
    PixWorld src(2, 2), dst(8, 8);
    const EnginePixel colours[4] = {
        EnginePixel(kFull, 40 * kScale, 0, 0), EnginePixel(kFull, 0, 80 * kScale, 0),
        EnginePixel(kFull, 0, 0, 120 * kScale), EnginePixel(kFull, 160 * kScale, 160 * kScale, 0)};
    for (int i = 0; i < 4; ++i)
        *src.PixelPtr(i / 2, i % 2) = colours[i];
    dst.Fill(EnginePixel(0, 0, 0, 0));
    Map(&host, src, dst, Rect4(0, 0, 2, 2).p, Rect4(0, 0, 8, 8).p, 1);
    // The four corners sample a box of 0.625 pixels inside their source pixel.
    EXPECT_EQ(Channels(colours[0]), Channels(dst.Pixel(0, 0)));
    EXPECT_EQ(Channels(colours[1]), Channels(dst.Pixel(0, 7)));
    EXPECT_EQ(Channels(colours[2]), Channels(dst.Pixel(7, 0)));
    EXPECT_EQ(Channels(colours[3]), Channels(dst.Pixel(7, 7)));
}

// Source corners above and below the source: the sample boxes stay on its
// rows. Rows around the image in memory hold a marker colour.
TEST(PolygonDistorter, SampleBoxRowsStayInsideTheSource) {
    TestHost host;
    // The source corners reach 2.5 rows past the image at either end. Three spare rows hold such
    // reads, so a wrong row shows as green instead of reading beyond the vector.
    const SInt32 w = 4, h = 4, spare = 3;
    std::vector<EnginePixel> memory(size_t(w) * (h + 2 * spare), EnginePixel::Green);
    for (SInt32 i = 0; i < w * h; ++i)
        memory[size_t(spare * w + i)] = EnginePixel::Red;
    // The world is laid over the vector's memory, starting at the first red row, so the vector has
    // to outlive it.
    PixWorld src(w, h, SInt32(w * sizeof(EnginePixel)), memory.data() + spare * w);
    PixWorld dst(8, 8);
    dst.Fill(EnginePixel(0, 0, 0, 0));
    Map(&host, src, dst, Rect4(-2.5f, 0, 6.5f, 4).p, Rect4(0, 0, 8, 8).p, 1);
    Map(&host, src, dst, Rect4(-2.5f, 0, 6.5f, 4).p, Rect4(0, 0, 8, 8).p, 3);
    for (const EnginePixel& p : Pixels(dst)) {
        ASSERT_EQ(0, p.green);
        ASSERT_EQ(kFull, p.red);
    }
}

// The target runs from 0.5 to 3.5, so the outer pixels of the 4 x 4 image are only partly covered.
// Copying ignores that share and writes the source's pixel, translucent alpha included.
TEST(PolygonDistorter, CopyModeCopiesPartlyCoveredPixelsToo) {
    TestHost host;
    PixWorld src(3, 3), dst(4, 4);
    src.Fill(EnginePixel(kFull / 3, 50, 60, 70));
    dst.Fill(EnginePixel::Blue);
    Map(&host, src, dst, Rect4(0, 0, 3, 3).p, Rect4(0.5f, 0.5f, 3.5f, 3.5f).p, 3);
    for (SInt32 y = 0; y < 4; ++y)
        for (SInt32 x = 0; x < 4; ++x)
            ASSERT_EQ(Channels(EnginePixel(kFull / 3, 50, 60, 70)), Channels(dst.Pixel(y, x)));
    // Blending instead leaves the blue showing through at the edges.
    dst.Fill(EnginePixel::Blue);
    Map(&host, src, dst, Rect4(0, 0, 3, 3).p, Rect4(0.5f, 0.5f, 3.5f, 3.5f).p, 0);
    // The corner pixel has a quarter of its area covered and keeps more blue than pixel (1, 1),
    // which is fully covered and takes the source's red exactly.
    EXPECT_GT(dst.Pixel(0, 0).blue, dst.Pixel(1, 1).blue);
    EXPECT_EQ(50, dst.Pixel(1, 1).red);
}

// One source pixel has a quarter alpha and the other none, which separates the modes that read the
// source's alpha from the one that ignores it.
TEST(PolygonDistorter, AlphaModesMaskColourAndAlphaOnly) {
    TestHost host;
    PixWorld src(2, 1), mask(2, 1);
    *src.PixelPtr(0, 0) = EnginePixel(kFull / 4, 8, 9, 10);
    *src.PixelPtr(0, 1) = EnginePixel(0, 8, 9, 10);
    mask.Fill(EnginePixel(kFull / 2, 0, 0, 0));
    const Rect4 r(0, 0, 1, 2);
    using channelmath::kShift;
    // The products are cut after each factor, so the order matters. With 8-bit channels and a
    // shift of 8, w is 255 * 127 >> 8 = 126, and the first pixel ends at 126 * 63 >> 8 = 31.
    const int w = (kFull * (kFull / 2)) >> kShift; // full weight through the mask

    PixWorld dst(2, 1);
    dst.Fill(EnginePixel(0, 0, 0, 0));
    Map(&host, src, dst, r.p, r.p, 1, 2, &mask, nullptr, 1);
    EXPECT_EQ((w * (kFull / 4)) >> kShift, dst.Pixel(0, 0).alpha);
    EXPECT_EQ(0, dst.Pixel(0, 1).alpha);

    dst.Fill(EnginePixel(0, 0, 0, 0));
    Map(&host, src, dst, r.p, r.p, 2, 2, nullptr, nullptr, 1); // inverted alpha
    // Inverted, a quarter alpha becomes three quarters and an alpha of 0 becomes full: 255 - 63 =
    // 192 and 255 in 8 bits.
    EXPECT_EQ(kFull - kFull / 4, dst.Pixel(0, 0).alpha);
    EXPECT_EQ(kFull, dst.Pixel(0, 1).alpha);

    dst.Fill(EnginePixel(0, 0, 0, 0));
    // The given colour has an alpha of 0 and the source has 63 and 0 in 8 bits. None of these
    // matter: both pixels must come out fully opaque.
    Map(&host, src, dst, r.p, r.p, 0, 2, nullptr, nullptr, 0, 1, EnginePixel(0, 200, 100, 50));
    // Taken as opaque, in the given colour.
    EXPECT_EQ((Argb{kFull, 200, 100, 50}), Channels(dst.Pixel(0, 0)));
    EXPECT_EQ((Argb{kFull, 200, 100, 50}), Channels(dst.Pixel(0, 1)));
}

// An ambient amount of 50 halves each colour and leaves alpha alone. An amount of 100 with nothing
// else set switches no lighting on, and the source must pass through exactly. Both sampling modes
// have to apply the light.
TEST(PolygonDistorter, ALightLightsEverySample) {
    TestHost host;
    PixWorld src(3, 2);
    src.Fill(EnginePixel(kFull, 100 * kScale, 50 * kScale, 200 * kScale));
    const Rect4 r(0, 0, 2, 3);
    FlatLight half(&host), none(&host);
    half.SetUpAmounts(50, 0, 0, 0, Pix32::White); // ambient 128 of 256
    none.SetUpAmounts(100, 0, 0, 0, Pix32::White);
    ASSERT_FALSE(none.AnySwitchSet());
    for (SInt16 mode : {1, 2}) {
        // No fill is needed: an opaque source over full coverage replaces whatever the new worlds
        // hold.
        PixWorld lit(3, 2), unlit(3, 2);
        Map(&host, src, lit, r.p, r.p, 1, mode, nullptr, &half);
        Map(&host, src, unlit, r.p, r.p, 1, mode, nullptr, &none);
        EXPECT_EQ((Argb{kFull, 50 * kScale, 25 * kScale, 100 * kScale}), Channels(lit.Pixel(1, 2)));
        EXPECT_EQ(Channels(src.Pixel(1, 2)), Channels(unlit.Pixel(1, 2)));
    }
}

// Splitting the drawing into bands must not change a single byte, so sampling positions may not
// depend on where a band starts.
TEST(PolygonDistorter, BandsOnTheQueueEqualSerialBands) {
    PixWorld src(61, 47);
    // A fixed start value gives the same pixels on every run; the unsigned multiplication may wrap
    // without harm.
    UInt32 seed = 7;
    for (SInt32 y = 0; y < 47; ++y)
        for (SInt32 x = 0; x < 61; ++x) {
            seed = seed * 1103515245u + 12345u;
            *src.PixelPtr(y, x) = EnginePixel((seed >> 9) % (kFull + 1), (seed >> 13) % 256,
                                              (seed >> 17) % (kFull + 1), (seed >> 21) % 256);
        }
    // The corners leave the 73 x 67 destination at the top, right, bottom and left in turn, so the
    // clipping at each side is exercised along with slanted edges.
    const Vector2 quad[4] = {Vector2(10.3f, -3.7f), Vector2(80.1f, 12.2f), Vector2(61.5f, 70.9f),
                             Vector2(-5.2f, 44.4f)};
    for (SInt16 mode : {1, 2}) {
        std::vector<std::vector<EnginePixel>> results;
        for (int cpus : {1, 4}) {
            // The processor count has to be set before the host is built: with one processor the
            // host must have no queue, with four it must have one. The assertion guards this,
            // since two serial runs would match trivially.
            ScopedProcessorCount pin(cpus);
            TestHost host;
            ASSERT_EQ(cpus > 1, host.GetBankQueue() != nullptr);
            PixWorld dst(73, 67);
            // A half-transparent start makes the result depend on the old pixels too, so a pixel
            // drawn twice where two bands meet would show.
            dst.Fill(EnginePixel(kFull / 2, 1, 2, 3));
            Map(&host, src, dst, Rect4(0, 0, 47, 61).p, quad, 1, mode);
            results.push_back(Pixels(dst));
        }
        EXPECT_EQ(0, std::memcmp(results[0].data(), results[1].data(),
                                 results[0].size() * sizeof(EnginePixel)))
            << "mode " << mode;
    }
}

// When the array for the queued jobs cannot be allocated, the call must report it through the host
// and leave the destination as it was. Four processors are needed to get a queue at all.
TEST(PolygonDistorter, RefusedJobArrayPostsTheMemoryAlert) {
    ScopedProcessorCount pin(4);
    TestHost host;
    ASSERT_NE(nullptr, host.GetBankQueue());
    PixWorld src(4, 4), dst(4, 4);
    src.Fill(EnginePixel::White);
    dst.Fill(EnginePixel::Blue);
    {
        // The refusal covers just this block, after the worlds have their memory and before the
        // checks run.
        ScopedNothrowNewRefusal refuse;
        Map(&host, src, dst, Rect4(0, 0, 4, 4).p, Rect4(0, 0, 4, 4).p, 1);
    }
    EXPECT_TRUE(host.GetMemoryAlertStatus());
    for (const EnginePixel& p : Pixels(dst))
        ASSERT_EQ(Channels(EnginePixel::Blue), Channels(p));
}

// Extremes of size: a single pixel, then a row as wide as a world may be, where the first and the
// last column must both be reached.
TEST(PolygonDistorter, OnePixelAndWidestImages) {
    TestHost host;
    PixWorld one(1, 1), dst(1, 1);
    *one.PixelPtr(0, 0) = EnginePixel(kFull, 7, 8, 9);
    dst.Fill(EnginePixel(0, 0, 0, 0));
    Map(&host, one, dst, Rect4(0, 0, 1, 1).p, Rect4(0, 0, 1, 1).p, 1);
    EXPECT_EQ((Argb{kFull, 7, 8, 9}), Channels(dst.Pixel(0, 0)));

    PixWorld wide(XGWorld::MaxWidth(), 2);
    const SInt32 widest = wide.Width();
    wide.Fill(EnginePixel(kFull, 5, 6, 7));
    PixWorld out(widest, 2);
    out.Fill(EnginePixel(0, 0, 0, 0));
    const Rect4 r(0, 0, 2, float(widest));
    for (SInt16 mode : {1, 2}) {
        Map(&host, wide, out, r.p, r.p, 3, mode);
        EXPECT_EQ((Argb{kFull, 5, 6, 7}), Channels(out.Pixel(1, widest - 1)));
        EXPECT_EQ((Argb{kFull, 5, 6, 7}), Channels(out.Pixel(0, 0)));
    }
    // Corners that are not numbers draw nothing.
    const Vector2 bad[4] = {Vector2(0, 0), Vector2(NAN, 0), Vector2(1, 1), Vector2(0, 1)};
    // Cleared again because the first part of the test left an opaque pixel here.
    dst.Fill(EnginePixel(0, 0, 0, 0));
    Map(&host, one, dst, Rect4(0, 0, 1, 1).p, bad, 1);
    EXPECT_EQ(0, dst.Pixel(0, 0).alpha);
}

} // namespace
