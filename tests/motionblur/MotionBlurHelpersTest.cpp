// The Motion Blur image helpers in the build's depth: the weight-map blend
// with its centring and thresholds, the radix rounding, the pyramid depth
// of an image and the 24.8 conversion.
#include "MotionBlurHelpers.h"

#include "PixelGrids.h"

#include "image/PixWorld.h"
#include "image/ProcessMap.h"

#include <gtest/gtest.h>

#include <climits>

using namespace zkt;

namespace {

constexpr SInt32 kFull = pixtest::kFull;

EnginePixel Px(SInt32 a, SInt32 r, SInt32 g, SInt32 b) {
    return EnginePixel(EngineChannel(a), EngineChannel(r), EngineChannel(g), EngineChannel(b));
}
pixtest::Argb Is(SInt32 a, SInt32 r, SInt32 g, SInt32 b) {
    return {a, r, g, b};
}
pixtest::Argb At(const PixWorld& w, SInt32 y, SInt32 x) {
    return pixtest::At(w, y, x);
}

void Fill(const PixWorld& w, EnginePixel p) {
    for (SInt32 y = 0; y < w.Height(); ++y)
        for (SInt32 x = 0; x < w.Width(); ++x)
            w.LineStart(y)[x] = p;
}

TEST(RoundToRadixSize, RoundsToProductsOfThreeFourAndFive) {
    // Rounding goes either way: 500 divides by 4 to 125 and then 31, 31 becomes 36 = 3 x 3 x 4,
    // and 16 x 36 gives 576, while 200 comes down to 192 = 3 x 4^3. The rows for 0 and -7 end at 3
    // just as 3 itself does, so they still get a plan with one factor.
    const struct {
        SInt32 length, rounded, threes, fours, fives;
    } cases[] = {
        {500, 576, 2, 3, 0}, {107, 108, 3, 1, 0}, {108, 108, 3, 1, 0}, {12, 12, 1, 1, 0},
        {4, 5, 0, 0, 1},     {3, 3, 1, 0, 0},     {0, 3, 1, 0, 0},     {-7, 3, 1, 0, 0},
        {8, 9, 2, 0, 0},     {16, 16, 0, 2, 0},   {25, 27, 3, 0, 0},   {200, 192, 1, 3, 0},
        {101, 100, 0, 1, 2}, {104, 108, 3, 1, 0},
    };
    for (const auto& c : cases) {
        // The call writes the rounded length back through its argument, so it gets a copy of the
        // table's value.
        SInt32 length = c.length;
        RadixPlan plan;
        // Non-zero on entry, so the zero sum checked below shows that the call clears these slots
        // itself.
        plan.unused[0] = plan.unused[1] = plan.unused[2] = 9;
        RoundToRadixSize(length, plan);
        SCOPED_TRACE(c.length);
        EXPECT_EQ(c.rounded, length);
        EXPECT_EQ(c.threes, plan.threes);
        EXPECT_EQ(c.fours, plan.fours);
        EXPECT_EQ(c.fives, plan.fives);
        EXPECT_EQ(0, plan.unused[0] + plan.unused[1] + plan.unused[2]);
    }
    // 13 divisions leave 31, which rounds to 36: 4^13 x 36 is past 32 bits.
    SInt32 huge = INT_MAX;
    RadixPlan plan;
    RoundToRadixSize(huge, plan);
    // The length is held at INT_MAX while the plan keeps its factors: 3^2 x 4^14 = 2415919104.
    // Here the two no longer agree, unlike in the table above.
    EXPECT_EQ(INT_MAX, huge);
    EXPECT_EQ(2, plan.threes);
    EXPECT_EQ(14, plan.fours);
}

TEST(PyramidLevelCountOfWorld, FollowsTheSmallerSide) {
    // The rows fit 1 plus the rounded base-2 logarithm of the smaller side over 16: 1080 / 16 =
    // 67.5 is about 2^6.08 and gives 7, 486 / 16 is about 2^4.92 and gives 6. Small and empty
    // images still have one level.
    const struct {
        SInt32 width, height;
        SInt16 levels;
    } cases[] = {{16, 16, 1},   {32, 40, 2},  {64, 64, 3}, {1920, 1080, 7},
                 {720, 486, 6}, {15, 200, 1}, {0, 0, 1},   {0, 50, 1}};
    for (const auto& c : cases) {
        PixWorld w(c.width, c.height);
        EXPECT_EQ(c.levels, PyramidLevelCountOfWorld(w)) << c.width << "x" << c.height;
    }
}

TEST(FloatToFixed24, TruncatesTowardZero) {
    // 0.1 x 256 = 25.6 loses its fraction. The negative case tells truncation from flooring, which
    // would give -26.
    EXPECT_EQ(25, FloatToFixed24(0.1f));
    EXPECT_EQ(-25, FloatToFixed24(-0.1f));
    EXPECT_EQ(256, FloatToFixed24(1.0f));
    EXPECT_EQ(511, FloatToFixed24(1.999f));
    EXPECT_EQ(25, FloatToFixed24(5.0f / 50.0f)); // the default minimum smear weight
}

TEST(BlendByWeightMap, ThresholdsAndBlendsEqualSizes) {
    PixWorld src(4, 1), dst(4, 1);
    Fill(src, Px(kFull, kFull, 0, 200));
    Fill(dst, Px(kFull / 2, 0, kFull, 100));
    // ProcessMap takes rows before columns, PixWorld width before height, so (1, 4) here matches
    // (4, 1) above.
    ProcessMap weights(1, 4, kProcessMapLevels);
    const SInt32 w[4] = {10, 128, 256, 300};
    for (SInt32 c = 0; c < 4; ++c)
        weights.SetMapValue(0, c, w[c]);
    // Of the four weights only 10 lies under the threshold of 20. At weight 128 blue becomes (200
    // x 128 + 100 x 128) >> 8 = 150.
    BlendByWeightMap(src, dst, weights, 20);
    // Below the threshold nothing changes.
    EXPECT_EQ(Is(kFull / 2, 0, kFull, 100), At(dst, 0, 0));
    // Half and half, the output's alpha kept.
    EXPECT_EQ(Is(kFull / 2, (kFull * 128) >> 8, (kFull * 128) >> 8, 150), At(dst, 0, 1));
    // 256 and more copy the whole pixel.
    EXPECT_EQ(At(src, 0, 2), At(dst, 0, 2));
    EXPECT_EQ(At(src, 0, 3), At(dst, 0, 3));
    // Weight 0 at threshold 0 blends to the output itself.
    Fill(dst, Px(kFull / 2, 0, kFull, 100));
    weights.Set(0);
    BlendByWeightMap(src, dst, weights, 0);
    EXPECT_EQ(Is(kFull / 2, 0, kFull, 100), At(dst, 0, 1));
    // The same image as source and output: nothing.
    weights.Set(128);
    BlendByWeightMap(src, src, weights, 0);
    EXPECT_EQ(Is(kFull, kFull, 0, 200), At(src, 0, 0));
}

TEST(BlendByWeightMap, CentresTheSourceOnTheOutput) {
    // A source 10 pixels narrower lands 5 columns in.
    PixWorld narrow(4, 2), wide(14, 2);
    Fill(narrow, Px(kFull, kFull, kFull, kFull));
    Fill(wide, Px(0, 0, 0, 0));
    // The map has the size of the source, not of the output. Its column 0 belongs to source column
    // 0 and moves with it to output column 5; read by output column it would have no weight for
    // columns 5 to 8.
    ProcessMap weights(2, 4, kProcessMapLevels);
    weights.Set(256);
    BlendByWeightMap(narrow, wide, weights, 0);
    for (SInt32 c = 0; c < 14; ++c)
        EXPECT_EQ(c >= 5 && c < 9 ? kFull : 0, SInt32(wide.Pixel(1, c).red)) << c;

    // A source 10 pixels wider is read from its column 5.
    PixWorld big(14, 2), out(4, 2);
    // Red holds the column number, so an output pixel tells which source column it was read from.
    for (SInt32 c = 0; c < 14; ++c)
        for (SInt32 r = 0; r < 2; ++r)
            big.LineStart(r)[c] = Px(kFull, c, 0, 0);
    Fill(out, Px(0, 0, 0, 0));
    ProcessMap bigWeights(2, 14, kProcessMapLevels);
    bigWeights.Set(256);
    BlendByWeightMap(big, out, bigWeights, 0);
    for (SInt32 c = 0; c < 4; ++c)
        EXPECT_EQ(5 + c, SInt32(out.Pixel(0, c).red)) << c;
}

TEST(BlendByWeightMap, ASmallWeightMapIsReadOnlyInsideItself) {
    PixWorld src(6, 3), dst(6, 3);
    Fill(src, Px(kFull, kFull, kFull, kFull));
    Fill(dst, Px(0, 0, 0, 0));
    ProcessMap weights(2, 3, kProcessMapLevels);
    weights.Set(256);
    BlendByWeightMap(src, dst, weights, 0);
    // Alpha can serve as the trace of a write because weight 256 copies the whole pixel; a partial
    // weight would keep the output's alpha.
    for (SInt32 r = 0; r < 3; ++r)
        for (SInt32 c = 0; c < 6; ++c)
            EXPECT_EQ(r < 2 && c < 3 ? kFull : 0, SInt32(dst.Pixel(r, c).alpha)) << r << "," << c;
}

} // namespace
