#include "RefusedAllocations.h"
#include "TestHost.h"
#include "image/PixWorld.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

using namespace zkt;

namespace {

using CV = PixWorld::ChannelValue;
constexpr SInt32 F = kEngineChannelMax;
// A 16.16 choke amount as the build's callers pass it (times 128 in 16-bit).
constexpr SInt32 kChokeScale = ZKT_IS_16BIT ? 128 : 1;

// An image whose alpha is the given rows; colour 0.
PixWorld Alpha(const std::vector<std::vector<int>>& rows) {
    PixWorld w(SInt32(rows[0].size()), SInt32(rows.size()));
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c)
            w.PixelPtr(SInt32(r), SInt32(c))->alpha = CV(rows[r][c]);
    return w;
}
std::vector<std::vector<int>> Alphas(const PixWorld& w) {
    std::vector<std::vector<int>> rows(size_t(w.Height()));
    for (SInt32 r = 0; r < w.Height(); ++r)
        for (SInt32 c = 0; c < w.Width(); ++c)
            rows[r].push_back(w.Pixel(r, c).alpha);
    return rows;
}
using Rows = std::vector<std::vector<int>>;

TEST(PixWorldAlphaBlur, SectShortRect) {
    ShortRect out(1, 1, 1, 1);
    EXPECT_EQ(&out, SectShortRect(&out, ShortRect(0, 0, 5, 5), ShortRect(6, 6, 9, 9)));
    EXPECT_EQ(ShortRect(0, 0, 0, 0), out);
    SectShortRect(&out, ShortRect(0, 0, 5, 5), ShortRect(2, -3, 9, 4));
    EXPECT_EQ(ShortRect(2, 0, 5, 4), out);
    // Touching rectangles meet in an empty one that is kept.
    SectShortRect(&out, ShortRect(0, 0, 5, 5), ShortRect(5, 1, 9, 4));
    EXPECT_EQ(ShortRect(5, 1, 5, 4), out);
}

TEST(PixWorldAlphaBlur, WholePixelBoxBlur) {
    TestHost host;
    // Radius 1 means windows of up to five pixels, narrower at the ends.
    PixWorld row = Alpha({{0, 0, F, 0, 0}});
    Vector2 points[2] = {Vector2(0.0f, 0.0f), Vector2(4.0f, 0.0f)};
    row.BlurAlpha(&host, 1, points, 2);
    EXPECT_EQ((Rows{{F / 3, F / 4, F / 5, F / 4, F / 3}}), Alphas(row));

    PixWorld column = Alpha({{0}, {0}, {F}, {0}, {0}});
    Vector2 corner[1] = {Vector2(0.0f, 0.0f)};
    column.BlurAlpha(&host, 1, corner, 1);                      // widened by 2 in every direction
    EXPECT_EQ((Rows{{0}, {0}, {F}, {0}, {0}}), Alphas(column)); // rows 0..2 only: (0, 0, 2, 2)
    Vector2 span[2] = {Vector2(0.0f, 0.0f), Vector2(0.0f, 4.0f)};
    column.BlurAlpha(&host, 1, span, 2);
    EXPECT_EQ((Rows{{F / 3}, {F / 4}, {F / 5}, {F / 4}, {F / 3}}), Alphas(column));

    // Fields halve the vertical window.
    host.fFieldRendering = true;
    PixWorld fields = Alpha({{0}, {0}, {F}, {0}, {0}});
    fields.BlurAlpha(&host, 1, span, 2);
    EXPECT_EQ((Rows{{0}, {F / 3}, {F / 3}, {F / 3}, {0}}), Alphas(fields));

    // Radius 0 keeps every value; a negative radius too.
    const Rows values = {{1, 2, 3}, {4, 5, 6}};
    PixWorld still = Alpha(values);
    Vector2 all[2] = {Vector2(-1.0f, -1.0f), Vector2(9.0f, 9.0f)};
    still.BlurAlpha(&host, 0, all, 2);
    still.BlurAlpha(&host, -3, all, 2);
    EXPECT_EQ(values, Alphas(still));
}

TEST(PixWorldAlphaBlur, WholePixelBlurWithoutMemoryChangesNothing) {
    TestHost host;
    PixWorld row = Alpha({{0, F, 0}});
    Vector2 points[2] = {Vector2(0.0f, 0.0f), Vector2(2.0f, 0.0f)};
    {
        ScopedNothrowNewRefusal refuse;
        row.BlurAlpha(&host, 1, points, 2);
        row.BlurFixedAlphaRect(&host, 0x10000, ShortRect(0, 0, 1, 3));
    }
    EXPECT_TRUE(host.GetMemoryAlertStatus());
    EXPECT_EQ((Rows{{0, F, 0}}), Alphas(row));
}

TEST(PixWorldAlphaBlur, FixedRadiusBoxBlur) {
    TestHost host;
    const Rows spike = {{0, 0, F, 0, 0}, {0, 0, F, 0, 0}, {0, 0, F, 0, 0}};
    // Radius 2.0: windows [x - 1, x + 1] of pixel spans, so column 2 falls
    // into positions 2 and 3; columns are flat and stay.
    PixWorld two = Alpha(spike);
    two.BlurFixedAlphaRect(&host, 0x20000, two.Box());
    const int half = F / 2;
    EXPECT_EQ((Rows{{0, 0, half, half, 0}, {0, 0, half, half, 0}, {0, 0, half, half, 0}}),
              Alphas(two));
    // Radius 1.0: half-pixel windows either way, each half truncated.
    PixWorld one = Alpha(spike);
    one.BlurFixedAlphaRect(&host, 0x10000, one.Box());
    const int across = (128 * F) >> 8;
    const int down = ((128 * across) >> 8) + (128 * across) / 256;
    EXPECT_EQ(down, one.Pixel(1, 2).alpha);
    EXPECT_EQ(down, one.Pixel(1, 3).alpha);
    EXPECT_EQ(0, one.Pixel(1, 1).alpha);

    // Radius 0 leaves no window: the alpha inside the rectangle becomes 0.
    PixWorld zero = Alpha({{F, F, F}, {F, F, F}});
    zero.BlurFixedAlphaRect(&host, 0, ShortRect(0, 1, 2, 3));
    EXPECT_EQ((Rows{{F, 0, 0}, {F, 0, 0}}), Alphas(zero));

    // Windows under a pixel: 8-bit truncation gives 0, the 16-bit sum would
    // pass full scale and is held at full.
    PixWorld tiny = Alpha({{F, F, F}, {F, F, F}, {F, F, F}});
    tiny.BlurFixedAlphaRect(&host, 194, tiny.Box());
    EXPECT_EQ(ZKT_IS_16BIT ? F : 0, tiny.Pixel(1, 1).alpha);
    EXPECT_EQ(0, tiny.Pixel(0, 0).alpha);
}

TEST(PixWorldAlphaBlur, ChokeGrowsAndShrinksByFractions) {
    TestHost host;
    // 1.5 pixels: one full pass and one at half strength.
    PixWorld grow = Alpha({{0, 0, 0, F, 0, 0, 0}});
    grow.ChokeAlphaRect(&host, 0x18000 * kChokeScale, grow.Box());
    const int half = (F * channelmath::kHalf) >> channelmath::kShift;
    EXPECT_EQ((Rows{{0, half, F, F, F, half, 0}}), Alphas(grow));

    // One full pass shrinks a lone opaque pixel away.
    PixWorld lone = Alpha({{0, 0, 0}, {0, F, 0}, {0, 0, 0}});
    lone.ChokeAlphaRect(&host, -0x10000 * kChokeScale, lone.Box());
    EXPECT_EQ((Rows{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}), Alphas(lone));

    // With fields the vertical distance is halved: one pixel becomes a
    // half-strength pass down the column.
    host.fFieldRendering = true;
    PixWorld column = Alpha({{0}, {0}, {F}, {0}, {0}});
    column.ChokeAlphaRect(&host, 0x10000 * kChokeScale, column.Box());
    EXPECT_EQ((Rows{{0}, {half}, {F}, {half}, {0}}), Alphas(column));
    host.fFieldRendering = false;

    // The largest amount ends as soon as the rectangle is flat.
    PixWorld most = Alpha({{F, F, F}, {F, 0, F}, {F, F, F}});
    most.ChokeAlphaRect(&host, INT32_MIN, most.Box());
    EXPECT_EQ((Rows{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}), Alphas(most));
    // Amount 0 and a rectangle outside the image do nothing.
    PixWorld same = Alpha({{1, 2}});
    same.ChokeAlphaRect(&host, 0, same.Box());
    same.ChokeAlphaRect(&host, 0x10000, ShortRect(5, 5, 9, 9));
    same.ChokeAlphaRect(nullptr, 0x10000 * kChokeScale, ShortRect(0, 0, 1, 1));
    EXPECT_EQ((Rows{{1, 2}}), Alphas(same));
}

TEST(PixWorldAlphaBlur, AdjustAlphaLevelSnapsFlatRuns) {
    TestHost host;
    const Rows before = {{10, 12, 11, 200, 201, 199, 202}};
    PixWorld w = Alpha(before);
    w.AdjustAlphaLevel(&host, 1, 0, 20, 190, w.Box());
    EXPECT_EQ(before, Alphas(w));
    // Changes feed the next comparison: column 1 sees the new 0 on its left.
    w.AdjustAlphaLevel(&host, 1, 5, 20, 190, w.Box());
    EXPECT_EQ((Rows{{0, 12, 11, 200, F, 199, 202}}), Alphas(w));
    // A distance reaching past the row stops at its ends, where the first
    // pixel, once snapped, is every later pixel's left neighbour.
    PixWorld far = Alpha({{3, 3, 3, 3}});
    far.AdjustAlphaLevel(&host, 100, 1, 5, 190, far.Box());
    EXPECT_EQ((Rows{{0, 3, 3, 3}}), Alphas(far));
}

TEST(PixWorldAlphaBlur, ProgressEveryThirtyTwoRows) {
    TestHost host;
    PixWorld w(2, 40);
    Vector2 points[2] = {Vector2(0.0f, 0.0f), Vector2(1.0f, 39.0f)};
    w.BlurAlpha(&host, 1, points, 2);
    // Rows 0 and 32, in each of the two passes.
    EXPECT_EQ(4u, host.fProgressCalls.size());
    EXPECT_EQ(std::make_pair(SInt32(0), SInt32(0)), host.fProgressCalls[0]);
}

TEST(PixWorldAlphaBlur, SinglePixelAndEmptyImages) {
    TestHost host;
    PixWorld one = Alpha({{F}});
    Vector2 p[1] = {Vector2(0.0f, 0.0f)};
    one.BlurAlpha(&host, 3, p, 1);
    one.ChokeAlphaRect(&host, 0x30000, one.Box());
    one.AdjustAlphaLevel(&host, 2, 10, 5, 6, one.Box());
    EXPECT_EQ(F, one.Pixel(0, 0).alpha);
    one.BlurFixedAlphaRect(&host, 0x30000, one.Box());
    EXPECT_EQ(0, one.Pixel(0, 0).alpha);
    PixWorld empty;
    empty.BlurAlpha(&host, 3, p, 1);
    empty.BlurFixedAlphaRect(nullptr, 0x10000, ShortRect(0, 0, 4, 4));
    empty.ChokeAlphaRect(&host, 0x30000, ShortRect(0, 0, 4, 4));
    empty.AdjustAlphaLevel(nullptr, 2, 10, 5, 6, ShortRect(0, 0, 4, 4));
    one.BlurAlpha(&host, 3, nullptr, 1);
}

} // namespace
