/*
 * Checks how process maps are filled from the channels of a pixel image, and then thresholded,
 * inverted, split into light and shadow or covered with falloffs, against numbers worked out by
 * hand. A typical test builds a small map from a grid or an image, runs one operation in place or
 * into a second map, and compares the whole grid read back. Filler values such as -1, 9 or 77 show
 * which cells an operation left alone. Each map line has a used flag and a start and end column,
 * end excluded, which limit many of the operations. Expected values that depend on the pixel depth
 * are given for both builds under ZKT_IS_16BIT, so a change of scale has to be made in both.
 */
#include "MapGrids.h"
#include "PixelGrids.h"
#include "image/PixWorld.h"
#include "image/ProcessMap.h"
#include "image/SmoothedGate.h"

#include <gtest/gtest.h>

using namespace zkt;
using namespace maptest;
using namespace pixtest;

namespace {

// One pixel in both builds' scales, with its channel values worked out by
// hand: luminance (77 r + 150 g + 29 b) >> 8, premultiplied by a >> 8 or
// a >> 15.
struct Sample {
    // Alpha comes first, then red, green and blue.
    Argb pixel;
    int red, lum, sat, redTimesAlpha, lumTimesAlpha, invLumTimesAlpha;
};
#if ZKT_IS_16BIT
// Luminance is (77 * 24576 + 150 * 8192 + 29 * 4096) >> 8 = 12656, and its inverse is 32768 -
// 12656 = 20112. Saturation is 20480 / 28672 * 1024, cut to 731.
const Sample kOpaque{{0x8000, 0x6000, 0x2000, 0x1000}, 0x6000, 12656, 731, 0x6000, 12656, 20112};
const Sample kHalf{{0x4000, 0x6000, 0x2000, 0x1000}, 0x6000, 12656, 731, 0x3000, 6328, 10056};
#else
// Saturation is 150 / 250 * 1024, cut to 614. Full alpha must leave the channels as they are: red
// stays 200, although 200 * 255 >> 8 alone would be 199.
const Sample kOpaque{{255, 200, 100, 50}, 200, 124, 614, 200, 124, 131};
const Sample kHalf{{128, 200, 100, 50}, 200, 124, 614, 100, 62, 65};
#endif

// Gets one channel of one pixel by way of a 1 by 1 image and the map constructor that reads
// images.
SInt32 Read(const Argb& pixel, ProcessMapChannel channel) {
    PixWorld w(1, 1);
    Put(w, 0, 0, Pixel(pixel));
    ProcessMap m(w, channel, kProcessMapLevels);
    return m.MapValue(0, 0);
}

TEST(ProcessMapGeneration, ChannelValues) {
    for (const Sample& s : {kOpaque, kHalf}) {
        EXPECT_EQ(s.pixel[0], Read(s.pixel, kMapChannelAlpha));
        EXPECT_EQ(s.red, Read(s.pixel, kMapChannelRed));
        EXPECT_EQ(s.pixel[2], Read(s.pixel, kMapChannelGreen));
        EXPECT_EQ(s.pixel[3], Read(s.pixel, kMapChannelBlue));
        EXPECT_EQ(s.lum, Read(s.pixel, kMapChannelLuminance));
        EXPECT_EQ(s.sat, Read(s.pixel, kMapChannelSaturation));
        EXPECT_EQ(s.redTimesAlpha, Read(s.pixel, kMapChannelRedTimesAlpha));
        EXPECT_EQ(s.lumTimesAlpha, Read(s.pixel, kMapChannelLuminanceTimesAlpha));
        EXPECT_EQ(s.invLumTimesAlpha, Read(s.pixel, kMapChannelInvertedLuminanceTimesAlpha));
    }
    // Transparent pixels premultiply to 0.
    EXPECT_EQ(0, Read({0, kFull, kFull, kFull}, kMapChannelBlueTimesAlpha));
    // Red, green and blue are full here, so the 0 can come from the alpha alone.
    EXPECT_EQ(0, Read({0, kFull, kFull, kFull}, kMapChannelLuminanceTimesAlpha));
}

TEST(ProcessMapGeneration, SaturationOnTheMapScale) {
#if ZKT_IS_16BIT
    // (0x7000, 0x6000, 0x5000): L above 16386, 8192 / (65536 - 49152).
    EXPECT_EQ(512, Read({kFull, 0x7000, 0x6000, 0x5000}, kMapChannelSaturation));
#else
    // (250, 200, 150): L above 127.5, 100 / (510 - 400) * 1024.
    EXPECT_EQ(930, Read({kFull, 250, 200, 150}, kMapChannelSaturation));
#endif
    // Pure red: the largest and smallest channels differ by the full scale and also add up to it,
    // so the ratio is 1, or 1024 on the map.
    EXPECT_EQ(1024, Read({kFull, kFull, 0, 0}, kMapChannelSaturation));
    // Equal channels have no difference and so no saturation.
    EXPECT_EQ(0, Read({kFull, 90, 90, 90}, kMapChannelSaturation));
    // For black the sum of the largest and smallest channel is 0 as well, so the division has to
    // be avoided and the result is 0.
    EXPECT_EQ(0, Read({kFull, 0, 0, 0}, kMapChannelSaturation));
}

TEST(ProcessMapGeneration, ImageConstructor) {
    PixWorld w(2, 2);
    FillWorld(w, Pixel(kOpaque.pixel));
    ProcessMap lum(w, kMapChannelLuminance, kProcessMapLevels);
    // The extra parentheses around MapGrid keep the preprocessor from taking the commas in the
    // braces as separators of macro arguments.
    EXPECT_EQ((MapGrid{{kOpaque.lum, kOpaque.lum}, {kOpaque.lum, kOpaque.lum}}), Values(lum));
    EXPECT_EQ(kProcessMapLevels, lum.GetDataType());
    // The constructor also marks the lines as used over the full width, so the operations that
    // follow see every value.
    EXPECT_TRUE(lum.IsLineUsed(1));
    EXPECT_EQ(2, lum.GetLineEnd(1));
    // A 16.16 map holds the channel on 0..255 (0..256 in the 16-bit build).
    ProcessMap fixed(w, kMapChannelAlpha, kProcessMapFixed);
    EXPECT_EQ(ZKT_IS_16BIT ? 256 << 16 : 255 << 16, fixed.MapValue(1, 0));
    // No pixels, no values.
    ProcessMap none(PixWorld(), kMapChannelRed, kProcessMapFixed);
    EXPECT_EQ(ShortRect(0, 0, 0, 0), none.Box());
}

TEST(ProcessMapGeneration, InvertAndShiftForms) {
    PixWorld w(2, 2);
    FillWorld(w, Pixel(kOpaque.pixel));
    ProcessMap m(2, 2, kProcessMapLevels);
    // The arguments after the channel are invert, shift and offset. Opaque alpha inverts to 0.
    m.MakeChannelMap(w, kMapChannelAlpha, true, 0, nullptr);
    EXPECT_EQ(0, m.MapValue(0, 1));
    m.MakeChannelMap(w, kMapChannelRed, true, 0, nullptr);
    EXPECT_EQ(kFull - kOpaque.red, m.MapValue(1, 1));
    // A shift wins over invert, for every channel.
    m.MakeChannelMap(w, kMapChannelRedTimesAlpha, true, 4, nullptr);
    EXPECT_EQ(kOpaque.red << 4, m.MapValue(1, 0));
    // The premultiplied channels have no inverse: nothing is written.
    m.Set(-7);
    m.MakeChannelMap(w, kMapChannelLuminanceTimesAlpha, true, 0, nullptr);
    // The channel number 12 writes nothing either, though here invert is off.
    m.MakeChannelMap(w, ProcessMapChannel(12), false, 0, nullptr);
    EXPECT_EQ((MapGrid{{-7, -7}, {-7, -7}}), Values(m));
}

TEST(ProcessMapGeneration, UsedRangesAndOffset) {
    // Red of image column x is 10 + x, rows 0 and 1 add 0 and 20.
    PixWorld w(4, 2);
    // The image is made as width by height, so w(4, 2) has two rows of four, while the map below
    // is made as rows by columns.
    for (SInt32 y = 0; y < 2; ++y)
        for (SInt32 x = 0; x < 4; ++x)
            Put(w, y, x, Pixel({kFull, 10 + x + 20 * y, 0, 0}));
    ProcessMap m(3, 4, false, false, kProcessMapLevels);
    m.Set(-1);
    m.SetLineUsed(1, true); // image row 0
    m.SetLineStart(1, 1);
    // The range counts image columns, which the offset then moves: columns 1 and 2 of the image
    // land in map columns 2 and 3.
    m.SetLineEnd(1, 3);
    m.SetLineUsed(2, true); // image row 1, whole: the last write falls off the map
    m.SetLineEnd(2, 4);
    LongPoint offset;
    offset.h = 1;
    offset.v = 1;
    m.MakeChannelMap(w, kMapChannelRed, false, 0, &offset);
    EXPECT_EQ((MapGrid{{-1, -1, -1, -1}, {-1, -1, 11, 12}, {-1, 30, 31, 32}}), Values(m));
}

TEST(ProcessMapGeneration, WeightedChannelMap) {
    PixWorld w(2, 2);
    FillWorld(w, Pixel(kOpaque.pixel));
    ProcessMap weight = MapOf({{512, 1024}, {0, 256}});
    // With shift 10 the channel as a 16.16 fraction times the weight.
    ProcessMap m(2, 2, kProcessMapFixed);
    // In the 8-bit build red 200 becomes 200 << 8 = 51200, so the weight 512 gives 51200 * 512 >>
    // 10 = 25600, and 256 gives 12800.
    m.MakeChannelMap(w, kMapChannelRed, &weight, nullptr, 10);
#if ZKT_IS_16BIT
    EXPECT_EQ((MapGrid{{0x6000, 0xC000}, {0, 0x3000}}), Values(m));
#else
    EXPECT_EQ((MapGrid{{25600, 51200}, {0, 12800}}), Values(m));
#endif
    // Without a weight the channel << 8 (<< 1); a larger map is cleared
    // around the image.
    ProcessMap big(3, 4, kProcessMapLevels);
    big.Set(77);
    LongPoint offset;
    offset.h = 2;
    offset.v = 1;
    // Unlike the form with invert and shift, which leaves cells outside the image alone, this one
    // replaces the filler 77 by 0.
    big.MakeChannelMap(w, kMapChannelRed, nullptr, &offset, 10);
    const SInt32 r = ZKT_IS_16BIT ? kOpaque.red << 1 : kOpaque.red << 8;
    EXPECT_EQ((MapGrid{{0, 0, 0, 0}, {0, 0, r, r}, {0, 0, r, r}}), Values(big));
    // A weight map smaller than the image limits the write.
    ProcessMap narrow = MapOf({{1024}});
    ProcessMap n(2, 2, kProcessMapFixed);
    n.MakeChannelMap(w, kMapChannelAlpha, &narrow, nullptr, 10);
    EXPECT_EQ((MapGrid{{kFull << (ZKT_IS_16BIT ? 1 : 8), 0}, {0, 0}}), Values(n));
}

TEST(ProcessMapGeneration, ConvolutionChannels) {
    // Codes 0..4 each have a channel of their own, while 5 and -1, which are outside them, fall
    // back to alpha.
    const std::pair<int, ProcessMapChannel> table[] = {
        {0, kMapChannelAlpha},          {1, kMapChannelLuminanceTimesAlpha},
        {2, kMapChannelRedTimesAlpha},  {3, kMapChannelGreenTimesAlpha},
        {4, kMapChannelBlueTimesAlpha}, {5, kMapChannelAlpha},
        {-1, kMapChannelAlpha}};
    for (const auto& [c, expected] : table)
        EXPECT_EQ(expected, ConvertConvolutionChannel(ConvolutionChannel(c))) << c;

    PixWorld w(3, 1);
    Put(w, 0, 0, Pixel({10, 0, 0, 0}));
    Put(w, 0, 1, Pixel({11, 0, 0, 0}));
    Put(w, 0, 2, Pixel({12, 0, 0, 0}));
    ProcessMap m = MapOf({{5, 5, 5, 5}});
    m.SetLineEnd(0, 4); // wider than the image: the last value stays
    // The value must be above the threshold to count: 10 gives 0, while 11 and 12 give 1.
    m.ExtractFromChannel(w, kConvolutionAlpha, 10, 0);
    EXPECT_EQ((MapGrid{{0, 1, 1, 5}}), Values(m));
}

TEST(ProcessMapGeneration, ThresholdsHonourUsedRanges) {
    ProcessMap m = MapOf({{5, 50, 500}, {5, 50, 500}});
    m.SetLineStart(0, 1);
    m.SetLineEnd(0, 2);
    m.SetLineUsed(1, false);
    // Each operation gets its own copy, with the line ranges, so no result depends on the one
    // before.
    ProcessMap e(m);
    e.Extract(20, 9);
    EXPECT_EQ((MapGrid{{5, 9, 500}, {5, 50, 500}}), Values(e));
    ProcessMap s(m);
    // 50 - 60 would be -10 and is held at 0.
    s.SubtractNonNegative(60);
    EXPECT_EQ((MapGrid{{5, 0, 500}, {5, 50, 500}}), Values(s));
    ProcessMap i(m);
    // The inverse is taken from 256 and not from 255: 256 - 50 = 206.
    i.InvertCAP();
    EXPECT_EQ((MapGrid{{5, 206, 500}, {5, 50, 500}}), Values(i));
    ProcessMap dst = MapOf({{1, 1, 1}, {1, 1, 1}});
    // Writing into another map also hands over the used flags and ranges, while the cells outside
    // them keep the 1 they had.
    m.InvertCAP(&dst);
    EXPECT_EQ((MapGrid{{1, 206, 1}, {1, 1, 1}}), Values(dst));
    EXPECT_FALSE(dst.IsLineUsed(1));
    EXPECT_EQ(1, dst.GetLineStart(0));
    EXPECT_EQ(2, dst.GetLineEnd(0));
}

TEST(ProcessMapGeneration, BinaryAndClip) {
    ProcessMap m = MapOf({{-3, 0, 1, 70}});
    ProcessMap b(m);
    // Values above 0 become the given level, and zero and negative ones become 0.
    b.MakeBinary(9);
    EXPECT_EQ((MapGrid{{0, 0, 9, 9}}), Values(b));
    // trunc(100 sqrt(0.75)) = 86 and trunc(100 sqrt(0.25)) = 50.
    ProcessMap other = MapOf({{1, 1, 0, 0}});
    ProcessMap mixed(m);
    // The amount 0.25 is the other map's share. Cells set just in the other map get 50 and cells
    // set just in this one get 86.
    mixed.MakeBinary(100, &other, 0.25f);
    EXPECT_EQ((MapGrid{{50, 50, 86, 86}}), Values(mixed));
    ProcessMap over(m);
    over.MakeBinary(100, &other, 2.0f); // held to 1
    EXPECT_EQ((MapGrid{{100, 100, 0, 0}}), Values(over));
    ProcessMap c(m);
    c.Clip(1);
    EXPECT_EQ((MapGrid{{-3, 0, 1, 1}}), Values(c));
    ProcessMap dst = MapOf({{8, 8}});
    // Clipping works from above, so -3 stays. The target is two columns wide and the source four,
    // and the last two are not written.
    m.Clip(0, &dst); // only where both maps have values
    EXPECT_EQ((MapGrid{{-3, 0}}), Values(dst));
}

TEST(ProcessMapGeneration, ScaleAndThreshold) {
    struct Case {
        // The value is multiplied by scale and divided by 32768: 0x300 * 128 = 98304 gives 3, and
        // with scale 64 the 1.5 is cut to 1. The offset is then taken off, so an offset of 1 turns
        // 3 into 2.
        SInt32 v, scale, offset;
        // The choice 9 is none of the three named signs: the value keeps its sign and the offset
        // of 7 has no effect, so -0x300 gives -3, which lies above the threshold of -10.
        SignChoice sign;
        SInt32 threshold, expected;
    };
    const Case cases[] = {
        {0x300, 128, 0, kSignPositive, 0, 3},
        {0x300, 64, 0, kSignPositive, 0, 1},
        {0x300, 128, 1, kSignPositive, 0, 2},
        {0x300, 128, 0, kSignPositive, 3, 0}, // not above the threshold
        {-0x300, 128, 1, kSignNegative, 0, 2},
        {0x300, 128, 0, kSignNegative, 0, 0},
        {-0x300, 128, -5, kSignMagnitude, 0, 3}, // negative offset taken as 0
        {-0x300, 128, 1, kSignMagnitude, 0, 2},
        {-0x300, 128, 7, SignChoice(9), -10, -3},
    };
    for (const Case& c : cases) {
        ProcessMap m = MapOf({{c.v}});
        m.ScaleAndThreshold(c.scale, c.offset, c.sign, c.threshold);
        EXPECT_EQ(c.expected, m.MapValue(0, 0)) << c.v << " " << c.scale << " " << c.sign;
    }
}

TEST(ProcessMapGeneration, SmoothedGateTable) {
    // At 50 the lower half of the range is closed, and from 5 on each step rises by 2, so the
    // table meets the identity at 10: index 7 gives 4 and index 9 gives 8.
    SmoothedGate gate(10, 50.0f);
    ASSERT_EQ(10, gate.Count());
    const SInt32 expected[10] = {0, 0, 0, 0, 0, 0, 2, 4, 6, 8};
    for (SInt32 i = 0; i < 10; ++i)
        EXPECT_EQ(expected[i], gate.Table()[i]) << i;
    // Inputs past either end of the table, like 10 and -4, come back unchanged.
    EXPECT_EQ(10, gate.Gate(10));
    EXPECT_EQ(-4, gate.Gate(-4));
    // With no entries there is no table, and Gate must pass its input through without reading one.
    SmoothedGate none(0, 50.0f);
    EXPECT_EQ(nullptr, none.Table());
    EXPECT_EQ(3, none.Gate(3));
    // All amount: the identity; none: everything closed.
    SmoothedGate open(4, 100.0f), shut(4, 0.0f);
    for (SInt32 i = 0; i < 4; ++i) {
        EXPECT_EQ(i, open.Gate(i));
        EXPECT_EQ(0, shut.Gate(i));
    }
}

TEST(ProcessMapGeneration, ScaleAndThresholdWithShadow) {
    // -0x50000 >> 8 = -1280; 0x30000 >> 8 = 768.
    ProcessMap m = MapOf({{-0x50000, 0x30000, 0}});
    ProcessMap plain(m);
    // Negative values become positive ones in the map itself, while positive ones belong to the
    // shadow and become 0 here. The 16-bit build shifts the result down by another 7 bits, giving
    // 10.
    plain.ScaleAndThresholdWithShadow(0, 0, 0, nullptr, 256, 0, 50.0f, nullptr);
    EXPECT_EQ((MapGrid{{ZKT_IS_16BIT ? 1280 >> 7 : 1280, 0, 0}}), Values(plain));
    // Through the gate of SmoothedGate (10, 50): index 7 gives 4.
    ProcessMap gated = MapOf({{-0x700, -0xA00}});
    gated.ScaleAndThresholdWithShadow(0, 0, 10, nullptr, 256, 0, 50.0f, nullptr);
    EXPECT_EQ((MapGrid{{ZKT_IS_16BIT ? 0 : 4, ZKT_IS_16BIT ? 0 : 10}}), Values(gated));

    ProcessMap shadow = MapOf({{9, 9, 9}});
    // Both maxima start below the results, so the values read back must have been stored by the
    // call.
    SInt32 maxima[2] = {100, 5};
    ProcessMap split(m);
    // The light scale of 512 is twice the 256 used above, so -0x50000 gives 2560. The shadow has
    // its own scale of 256 and gives 768. These expected values are the same in both builds.
    split.ScaleAndThresholdWithShadow(0, 0, 0, &shadow, 512, 256, 50.0f, maxima);
    EXPECT_EQ((MapGrid{{2560, 0, 0}}), Values(split));
    EXPECT_EQ((MapGrid{{0, 768, 0}}), Values(shadow));
    EXPECT_EQ(2560, maxima[0]);
    EXPECT_EQ(768, maxima[1]);
    // A shadow map needs the maxima.
    ProcessMap untouched(m);
    untouched.ScaleAndThresholdWithShadow(0, 0, 0, &shadow, 512, 256, 50.0f, nullptr);
    EXPECT_EQ(Values(m), Values(untouched));
}

TEST(ProcessMapGeneration, ShadowSplits) {
    const MapGrid values{{-5, -5, 0, 7}};
    // A nonzero mask cell removes the shadow at that place: the second -5 gives a shadow of 0 in
    // the subtracting forms and 5 without the mask.
    const MapGrid mask{{0, 1, 0, 0}};
    struct Case {
        const char* name;
        // All forms are called through one signature so that they fit a single table. Those
        // without a mask ignore that argument, and lambdas without captures convert to plain
        // function pointers.
        void (*split)(ProcessMap&, ProcessMap&, ProcessMap&);
        MapGrid map, shadow;
    };
    const Case cases[] = {
        {"BinaryShadowSplit",
         [](ProcessMap& v, ProcessMap&, ProcessMap& s) { v.BinaryShadowSplit(&s); },
         {{0, 0, 0, 1}},
         {{1, 1, 0, 0}}},
        {"ShadowSplit",
         [](ProcessMap& v, ProcessMap&, ProcessMap& s) { v.ShadowSplit(&s); },
         {{0, 0, 0, 7}},
         {{5, 5, 0, 0}}},
        {"SubtractAndShadowSplit",
         [](ProcessMap& v, ProcessMap& m, ProcessMap& s) { v.SubtractAndShadowSplit(&m, &s); },
         {{0, 0, 0, 7}},
         {{5, 0, 0, 0}}},
        {"SubtractAndBinaryShadowSplit",
         [](ProcessMap& v, ProcessMap& m, ProcessMap& s) {
             v.SubtractAndBinaryShadowSplit(&m, &s);
         },
         {{0, 0, 0, 1}},
         {{1, 0, 0, 0}}},
    };
    for (const Case& c : cases) {
        // The maps are built anew for each case because a split changes the source too. The shadow
        // starts at 9 so that unwritten cells stand out.
        ProcessMap v = MapOf(values), m = MapOf(mask), s = MapOf({{9, 9, 9, 9}});
        c.split(v, m, s);
        EXPECT_EQ(c.map, Values(v)) << c.name;
        EXPECT_EQ(c.shadow, Values(s)) << c.name;
    }
    ProcessMap v = MapOf(values), m = MapOf(mask);
    ProcessMap flag = MapOf({{9, 9, 9, 9}}), depth = MapOf({{9, 9, 9, 9}});
    // With a third map the flag holds 0 or 1 and the depth holds the amount, so one call gives
    // both shadow forms.
    v.SubtractAndBinaryShadowSplit(&m, &flag, &depth);
    EXPECT_EQ((MapGrid{{0, 0, 0, 1}}), Values(v));
    EXPECT_EQ((MapGrid{{1, 0, 0, 0}}), Values(flag));
    EXPECT_EQ((MapGrid{{5, 0, 0, 0}}), Values(depth));
    // A smaller shadow map limits the split to what both hold.
    ProcessMap w = MapOf(values), small = MapOf({{9}});
    w.ShadowSplit(&small);
    EXPECT_EQ((MapGrid{{0, -5, 0, 7}}), Values(w));
    EXPECT_EQ((MapGrid{{5}}), Values(small));
}

TEST(ProcessMapGeneration, InitStroke) {
    // Starts with one empty row, which the loop fills with the seventeen codes from -8 to 8.
    MapGrid codes{{}};
    for (SInt32 d = -8; d <= 8; ++d)
        codes[0].push_back(d);
    ProcessMap m = MapOf(codes);
    // The ramp climbs from 0 at inner to the full level at outer: code 1 gives 100 * 1 / 4 = 25,
    // and codes of 4 and more give 100.
    m.MakeInitStroke(0, 4, 100.0f);
    EXPECT_EQ((MapGrid{{0, 0, 0, 0, 0, 0, 0, 0, 0, 25, 50, 75, 100, 100, 100, 100, 100}}),
              Values(m));
    // inner at or past outer: a step at outer; codes beyond -8..8 are held.
    ProcessMap step = MapOf({{1, 2, 20, -20}});
    step.MakeInitStroke(5, 2, 10.0f);
    EXPECT_EQ((MapGrid{{0, 10, 10, 0}}), Values(step));
    // Mixed with another map: (128 T[other] + 128 T[this]) >> 8.
    ProcessMap v = MapOf({{2, 0, 4}}), other = MapOf({{4, 1, 4}});
    // In the first cell code 4 gives 100 and code 2 gives 50, so (12800 + 6400) >> 8 = 75. In the
    // second, 128 * 25 >> 8 is 12.5 cut to 12.
    v.MakeInitStroke(0, 4, 100.0f, &other, 0.5f);
    EXPECT_EQ((MapGrid{{75, 12, 100}}), Values(v));
}

TEST(ProcessMapGeneration, PointFalloff) {
    // radius 4, hardness 0.5: core 512, ramp 512 in 24.8; amount 16: peak
    // 4096 and slope 32768.
    ProcessMap m(12, 12, false, false, kProcessMapLevels);
    Vector2 centre(5.0f, 5.0f);
    m.AddPointFalloff(centre, 16.0f, 4.0f, 0.5f);
    for (SInt32 r = 0; r < 12; ++r)
        EXPECT_EQ(r >= 2 && r < 9, m.IsLineUsed(r)) << r;
    // Column 1 is exactly 4 away and belongs to the range with a value of 0, while column 9, also
    // 4 away, is the excluded end. The rows at distance 4 are not marked as used.
    EXPECT_EQ(1, m.GetLineStart(5));
    EXPECT_EQ(9, m.GetLineEnd(5));
    EXPECT_EQ(4096, m.MapValue(5, 5));
    EXPECT_EQ(4096, m.MapValue(5, 7)); // distance 2, the end of the core
    EXPECT_EQ(2048, m.MapValue(5, 8)); // halfway down the ramp
    EXPECT_EQ(0, m.MapValue(5, 1));
    // Diagonal: floor(sqrt(32^2 + 32^2)) = 45 sixteenths, 304 left: 19 * 32768 >> 8.
    EXPECT_EQ(2432, m.MapValue(7, 7));

    // Two full peaks stay full; two half peaks give 3072.
    m.AddPointFalloff(centre, 16.0f, 4.0f, 0.5f);
    EXPECT_EQ(4096, m.MapValue(5, 5));
    ProcessMap half(12, 12, false, false, kProcessMapLevels);
    half.AddPointFalloff(centre, 8.0f, 4.0f, 0.5f);
    half.AddPointFalloff(centre, 8.0f, 4.0f, 0.5f);
    // Overlapping falloffs combine as a + b - a * b / peak: 2048 + 2048 - 1024 = 3072. This never
    // passes the peak, so two full ones stay at 4096.
    EXPECT_EQ(3072, half.MapValue(5, 5));

    // A falloff further right widens the rows it shares.
    Vector2 right(8.0f, 5.0f);
    m.AddPointFalloff(right, 16.0f, 4.0f, 0.5f);
    EXPECT_EQ(1, m.GetLineStart(5));
    // The second falloff reaches to column 12 and is cut at the map's width, while the start stays
    // at 1 from the first one. Ranges are joined and not replaced.
    EXPECT_EQ(12, m.GetLineEnd(5));
    EXPECT_EQ(4096, m.MapValue(5, 10));

    // Nothing for no amount, no radius or no map.
    ProcessMap still(4, 4, false, false, kProcessMapLevels);
    Vector2 c(1.0f, 1.0f);
    still.AddPointFalloff(c, 0.0f, 2.0f, 0.5f);
    still.AddPointFalloff(c, 1.0f, 0.0f, 0.5f);
    EXPECT_FALSE(still.IsLineUsed(1));
    ProcessMap empty;
    empty.AddPointFalloff(c, 1.0f, 2.0f, 0.5f);
}

TEST(ProcessMapGeneration, FieldRenderedFalloffReachesHalfAsFar) {
    // The third argument marks the map as field rendered, where distances between rows count
    // double. Rows 3 and 7 are then 4 away, as far as the radius, and stay unused.
    ProcessMap m(12, 12, true, false, kProcessMapLevels);
    Vector2 centre(5.0f, 5.0f);
    m.AddPointFalloff(centre, 16.0f, 4.0f, 0.5f);
    for (SInt32 r = 0; r < 12; ++r)
        EXPECT_EQ(r >= 4 && r < 7, m.IsLineUsed(r)) << r;
    // One row away counts two: distance 2, the end of the core.
    EXPECT_EQ(4096, m.MapValue(6, 5));
}

TEST(ProcessMapGeneration, EmptyMapsAndMissingMaps) {
    // A map without any size must let each of these operations return without touching memory.
    // These calls check no value, just that they come back.
    ProcessMap empty;
    PixWorld w(2, 2);
    empty.MakeChannelMap(w, kMapChannelRed, false, 0, nullptr);
    empty.MakeChannelMap(w, kMapChannelRed, nullptr, nullptr, 10);
    empty.Extract(0, 1);
    empty.MakeBinary(1);
    empty.ScaleAndThreshold(128, 0, kSignPositive, 0);
    empty.MakeInitStroke(0, 4, 1.0f);
    ProcessMap m = MapOf({{-1, 1}});
    m.ShadowSplit(nullptr);
    // Passing a null second map is not the same as the form without one: here nothing is written,
    // while MakeBinary(1) alone would turn -1 into 0.
    m.MakeBinary(1, nullptr, 0.5f);
    m.InvertCAP(nullptr);
    // An empty shadow map has no cell in common with the source, so the split has nothing to do
    // and -1 stays.
    m.ShadowSplit(&empty);
    EXPECT_EQ((MapGrid{{-1, 1}}), Values(m));
}

} // namespace
