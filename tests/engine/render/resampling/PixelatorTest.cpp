/*
 * Checks Pixelator, which reduces a source image to a small map of blocks when it is built, can
 * scatter those blocks with Shift, and draws the map enlarged into a destination of any size. The
 * two amounts set the number of columns and rows in the map. Expected colours are worked out here
 * in integer arithmetic from a 3 x 3 reduction made by the scaling resampler, or read straight
 * from the source when the amount is 0. Further tests compare serial with banded work and look at
 * what is left after refused memory.
 */
#include "render/resampling/Pixelator.h"

#include "AreaMeans.h"
#include "PixelGrids.h"
#include "RefusedAllocations.h"
#include "ScopedProcessorCount.h"
#include "TestHost.h"
#include "render/resampling/ScaledResample.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>

using namespace zkt;

namespace {

using pixtest::Argb;
using pixtest::At;
using pixtest::Channels;
using pixtest::kFull;

const EnginePixel kMarker(1, 2, 3, 4);

bool Same(const PixWorld& a, const PixWorld& b) {
    // The sizes must be compared first, because the loops below use a's bounds to index b.
    if (a.Width() != b.Width() || a.Height() != b.Height())
        return false;
    for (SInt32 y = 0; y < a.Height(); ++y)
        for (SInt32 x = 0; x < a.Width(); ++x)
            if (At(a, y, x) != At(b, y, x))
                return false;
    return true;
}

// The 3 x 3 map that the pixelator reduces, made by the scaling resampler.
PixWorld* ThreeByThree(TestHost& host, const PixWorld& src) {
    // The caller owns the returned map; the tests here hold it in a unique_ptr.
    auto* map = new PixWorld(3, 3);
    ScaledResample r(&host, src, *map, 0, 0, 3, 3, 0, 0, float(src.Width()), float(src.Height()),
                     false, false);
    EXPECT_TRUE(r.Valid());
    r.ResampleInside();
    return map;
}

int Third(int end, int middle) {
    // 21845 / 65536 is just under a third, and both branches round down. From 10 toward 40 the
    // step is 9, giving 19; from 40 toward 10 it is -10, giving 30. A plain division by 3 would
    // give 20 in the first case.
    const long long d = (long long)(middle - end) * 21845;
    return end + int(d >= 0 ? d >> 16 : -((-d + 65535) >> 16));
}

// The amount that gives n blocks: 300 / 300^a = n, a little over.
double AmountFor(int n) {
    // Taking 1e-9 off the amount keeps the count slightly above n. The count is cut to a whole
    // number, so a result of 1.9999 for n = 2 would otherwise become one block.
    return std::log(300.0 / n) / std::log(300.0) - 1e-9;
}

TEST(Pixelator, BlockCountsFollowTheAmountWhateverTheSourceSize) {
    TestHost host;
    struct Case {
        SInt32 w, h;
        double ha, va;
        SInt32 columns, rows;
    };
    // At amount 0.5 the count is 300 / sqrt(300) = 17.3, cut to 17 on both axes for either source
    // size. Amount 0 keeps the source's own size, and the last two cases show that the axes are
    // independent.
    for (Case c : {Case{640, 480, 0.5, 0.5, 17, 17}, Case{100, 50, 0.5, 0.5, 17, 17},
                   Case{40, 30, 0, 0, 40, 30}, Case{40, 30, 1, 1, 1, 1},
                   Case{64, 48, 0, AmountFor(2), 64, 2}, Case{64, 48, AmountFor(5), 0, 5, 48}}) {
        PixWorld src(c.w, c.h);
        areatest::RandomImage(src, 1);
        Pixelator p(&host, src, c.ha, c.va);
        EXPECT_EQ(c.columns, p.GetPixMap()->Width()) << c.w << "x" << c.h << " " << c.ha;
        EXPECT_EQ(c.rows, p.GetPixMap()->Height()) << c.w << "x" << c.h << " " << c.va;
    }
}

TEST(Pixelator, AmountZeroReproducesTheSource) {
    TestHost host;
    PixWorld src(13, 9), dst(13, 9);
    areatest::RandomImage(src, 2);
    Pixelator p(&host, src, 0, 0);
    EXPECT_TRUE(Same(src, *p.GetPixMap()));
    EXPECT_TRUE(p.DrawPixelated(dst));
    EXPECT_TRUE(Same(src, dst));
}

TEST(Pixelator, AmountOneAveragesTheThreeByThreeMapIntoOneColour) {
    TestHost host;
    PixWorld src(30, 21), dst(7, 5);
    areatest::RandomImage(src, 3);
    std::unique_ptr<PixWorld> m(ThreeByThree(host, src));
    Argb expect;
    for (int c = 0; c < 4; ++c) {
        int rows[3];
        // Despite its name, rows[x] holds the mean down column x. Each of the two stages cuts its
        // fraction, so the order matters: column sums of 5, 5 and 8 give 1, 1 and 2 and then 1,
        // while 18 / 9 would be 2.
        for (int x = 0; x < 3; ++x)
            rows[x] = std::min((At(*m, 0, x)[c] + At(*m, 1, x)[c] + At(*m, 2, x)[c]) / 3, kFull);
        expect[c] = std::min((rows[0] + rows[1] + rows[2]) / 3, kFull);
    }
    Pixelator p(&host, src, 1, 1);
    ASSERT_TRUE(p.DrawPixelated(dst));
    for (SInt32 y = 0; y < 5; ++y)
        for (SInt32 x = 0; x < 7; ++x)
            EXPECT_EQ(expect, At(dst, y, x)) << x << "," << y;
}

TEST(Pixelator, TwoRowsPullEachEndRowAThirdTowardTheMiddle) {
    TestHost host;
    PixWorld src(3, 12);
    areatest::RandomImage(src, 4);
    // The horizontal amount gives 3 columns, so the map is the 3 x 3 one.
    Pixelator p(&host, src, AmountFor(3), AmountFor(2));
    std::unique_ptr<PixWorld> m(ThreeByThree(host, src));
    const PixWorld& map = *p.GetPixMap();
    ASSERT_EQ(2, map.Height());
    ASSERT_EQ(3, map.Width());
    for (SInt32 x = 0; x < 3; ++x)
        for (int c = 0; c < 4; ++c) {
            // With two rows the middle row of the 3 x 3 map is shared: the top block moves a third
            // of the way from row 0 toward it, the bottom one a third of the way from row 2.
            EXPECT_EQ(Third(At(*m, 0, x)[c], At(*m, 1, x)[c]), At(map, 0, x)[c]) << x;
            EXPECT_EQ(Third(At(*m, 2, x)[c], At(*m, 1, x)[c]), At(map, 1, x)[c]) << x;
        }
}

TEST(Pixelator, TwiceTheMapSizeDrawsTwoByTwoBlocks) {
    TestHost host;
    PixWorld src(8, 6), dst(16, 12), odd(11, 7);
    areatest::RandomImage(src, 5);
    Pixelator p(&host, src, 0, 0);
    ASSERT_TRUE(p.DrawPixelated(dst));
    for (SInt32 y = 0; y < 12; ++y)
        for (SInt32 x = 0; x < 16; ++x)
            EXPECT_EQ(At(src, y / 2, x / 2), At(dst, y, x)) << x << "," << y;
    // The same pixelator draws again at another size, so the first draw must have left the map as
    // it was. Blocks are uneven here: column 4 reads 4 x 8 / 11 = 2.9, so map column 2, and the
    // last column 10 reads 7.27, so column 7.
    ASSERT_TRUE(p.DrawPixelated(odd));
    for (SInt32 y = 0; y < 7; ++y)
        for (SInt32 x = 0; x < 11; ++x)
            EXPECT_EQ(At(src, int(std::floor(y * 6.0 / 7)), int(std::floor(x * 8.0 / 11))),
                      At(odd, y, x))
                << x << "," << y;
}

// 640 x 360 source pixels a block: beyond what 32-bit colour sums hold.
TEST(Pixelator, LargeBlocksAverageWithoutWrapping) {
    TestHost host;
    PixWorld src(1920, 1080), dst(4, 4);
    const EnginePixel colour(EngineChannel(kFull), EngineChannel(kFull * 3 / 4),
                             EngineChannel(kFull / 2), EngineChannel(kFull / 5));
    // The mean of a single colour is that colour, so a sum that wraps shows up as a wrong channel.
    // The 3 x 3 reduction makes the blocks 1920 / 3 by 1080 / 3 pixels.
    pixtest::FillWorld(src, colour);
    Pixelator p(&host, src, 1, 1);
    ASSERT_TRUE(p.DrawPixelated(dst));
    const double tol = ZKT_IS_16BIT ? 128.0 : 1.0;
    EXPECT_TRUE(areatest::Near(colour, dst.LineStart(2)[1], tol));
}

TEST(Pixelator, BlockMapOnFourProcessorsEqualsOneByteForByte) {
    PixWorld src(333, 250), serial(333, 250), banded(333, 250);
    areatest::RandomImage(src, 8);
    {
        ScopedProcessorCount one(1);
        TestHost host;
        // The missing queue shows that this run is the serial one; the check for a queue in the
        // next block shows that the other can be split. Without both, two serial runs could be
        // compared and agree.
        ASSERT_EQ(nullptr, host.GetBankQueue());
        Pixelator p(&host, src, 0.2, 0.2);
        ASSERT_TRUE(p.DrawPixelated(serial));
    }
    {
        ScopedProcessorCount four(4);
        TestHost host;
        ASSERT_NE(nullptr, host.GetBankQueue());
        Pixelator p(&host, src, 0.2, 0.2);
        ASSERT_TRUE(p.DrawPixelated(banded));
    }
    EXPECT_TRUE(Same(serial, banded));
}

TEST(Pixelator, ShiftScattersBlocksAndAmountZeroLeavesThem) {
    TestHost host;
    PixWorld src(120, 90);
    areatest::RandomImage(src, 6);
    for (bool sorted : {false, true}) {
        Pixelator p(&host, src, 0.5, 0.5);
        // Shift changes the pixelator's own map, so the earlier state has to be copied out.
        PixWorld before(p.GetPixMap()->Width(), p.GetPixMap()->Height());
        before.Duplicate(*p.GetPixMap());
        // The rectangle is in source pixels, 90 rows by 120 columns, although the map has only 17
        // x 17 blocks. Amount 0, and NaN after it, return true and move nothing.
        EXPECT_TRUE(p.Shift(ShortRect(0, 0, 90, 120), sorted, 0, 4));
        EXPECT_TRUE(
            p.Shift(ShortRect(0, 0, 90, 120), sorted, std::numeric_limits<double>::quiet_NaN(), 4));
        EXPECT_TRUE(Same(before, *p.GetPixMap()));
        ASSERT_TRUE(p.Shift(ShortRect(0, 0, 90, 120), sorted, 0.3, 4));
        EXPECT_FALSE(Same(before, *p.GetPixMap())) << sorted;
        // Blocks are counted by colour, up for the old map and down for the new one. All counts
        // end at 0 only if the same blocks are still there, and equal colours in several blocks
        // are handled too.
        std::map<Argb, int> count;
        for (SInt32 y = 0; y < before.Height(); ++y)
            for (SInt32 x = 0; x < before.Width(); ++x) {
                ++count[At(before, y, x)];
                --count[At(*p.GetPixMap(), y, x)];
            }
        for (auto& e : count)
            EXPECT_EQ(0, e.second) << sorted;
    }
}

TEST(Pixelator, DrawWithoutMemoryPostsTheAlertAndLeavesTheDestination) {
    TestHost host;
    PixWorld src(10, 10), dst(20, 20);
    areatest::RandomImage(src, 7);
    // The map is built while memory is still available, so the refusal below meets only the draw.
    Pixelator p(&host, src, 0.5, 0.5);
    pixtest::FillWorld(dst, kMarker);
    bool drawn = true;
    {
        ScopedNothrowNewRefusal refuse;
        drawn = p.DrawPixelated(dst);
    }
    EXPECT_FALSE(drawn);
    EXPECT_TRUE(host.GetMemoryAlertStatus());
    EXPECT_EQ(Channels(kMarker), At(dst, 3, 3));
}

} // namespace
