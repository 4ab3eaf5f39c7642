/*
 * Checks how the signed values of a ProcessMap turn into pixels: grey levels, luma rows, edge
 * colours, masked colours, alpha and blend weights. The tests build small maps with MapOf, run an
 * output method on an image with known contents and read pixels back as Argb, whose first entry is
 * alpha. Expected values come in two sets chosen by ZKT_IS_16BIT, because levels are held at
 * 0x8000 in one build and at 255 in the other, so a change to a scaling rule has to be carried
 * through both.
 */
#include "MapGrids.h"
#include "PixelGrids.h"
#include "foundation/LException.h"
#include "image/LumaMap.h"
#include "image/PixWorld.h"
#include "image/ProcessMap.h"

#include <gtest/gtest.h>

using namespace zkt;
using namespace maptest;
using namespace pixtest;

namespace {

// Writes one value through f into a one-pixel image holding start.
template <class F> Argb OnePixel(SInt32 v, const Argb& start, F f) {
    PixWorld w(1, 1);
    Put(w, 0, 0, Pixel(start));
    ProcessMap m = MapOf({{v}});
    // The callback gets the map first and the image second; it must write into w itself, since the
    // pixel is read back from there afterwards.
    f(m, w);
    return At(w, 0, 0);
}

Argb Grey(int g) {
    return {kFull, g, g, g};
}

TEST(ProcessMapOutput, TranslateToGreyLevels) {
    struct Case {
        SInt32 v, scale;
        bool flag;
        int expected;
    };
#if ZKT_IS_16BIT
    // With scale 1, or with the flag set, the product is halved: 0x100 x 256 >> 1 = 0x8000.
    // Otherwise it is shifted by 8, so 0x10000 x 2 >> 8 = 0x200. 70000 >> 1 = 35000 lies above
    // 0x8000 and is held there.
    const Case cases[] = {
        {0x10000, 1, false, 0x8000}, {0x100, 1, false, 0x80},       {70000, 1, false, 0x8000},
        {0x100, 256, true, 0x8000},  {0x100, 256, false, 0x100},    {-5, 256, true, 0},
        {0x10000, 2, false, 0x200},  {0x7FFFFFF, 2, false, 0x8000},
    };
#else
    // Here the level is v x scale >> 8 with or without the flag: 0x8000 x 1 >> 8 = 128 and 0x100 x
    // 16 >> 8 = 16. Both 0x10000 at scale 1 and 0x1000 at scale 16 reach 256, one past the top,
    // and must become 255 instead of wrapping to 0.
    const Case cases[] = {
        {0x10000, 1, false, 255}, {0x8000, 1, false, 128}, {-0x8000, 1, false, 0},
        {300, 256, false, 255},   {-5, 256, false, 0},     {0x100, 16, false, 16},
        {0x1000, 16, true, 255},
    };
#endif
    for (const Case& c : cases) {
        const Argb out = OnePixel(c.v, {0, 1, 2, 3}, [&](ProcessMap& m, PixWorld& w) {
            m.TranslateTo(w, c.scale, c.flag);
        });
        EXPECT_EQ(Grey(c.expected), out) << c.v << " " << c.scale;
    }
    // The same through the other name; an image smaller than the map takes
    // what fits.
    PixWorld w(1, 1);
    // The map is two values wide and the image one pixel, so 512 has nowhere to go. The 256
    // becomes 256 >> 1 = 128 or 256 >> 8 = 1, depending on the build.
    ProcessMap m = MapOf({{256, 512}});
    m.TranslateProcessMapTo(w, 1, false);
    EXPECT_EQ(Grey(ZKT_IS_16BIT ? 128 : 1), At(w, 0, 0));
}

TEST(ProcessMapOutput, TranslateToLumaMap) {
    struct Case {
        SInt32 v, scale;
        int expected;
    };
#if ZKT_IS_16BIT
    // Scale 1 shifts by 15 here, not by 1 as in the pixel version: 0x20000000 >> 15 = 0x4000.
    // Other scales use v x scale >> 8, so 0x400080 x 2 >> 8 = 0x8001, which is held at 0x8000.
    const Case cases[] = {{0x20000000, 1, 0x4000},
                          {0x40008000, 1, 0x8000},
                          {-1, 1, 0},
                          {40000, 256, 0x8000},
                          {0x4000, 256, 0x4000},
                          {0x400000, 2, 0x8000},
                          {0x400080, 2, 0x8000},
                          {100, 2, 0}};
#else
    const Case cases[] = {
        {0x10000, 1, 255}, {0x8000, 1, 128}, {300, 256, 255}, {-5, 256, 0}, {0x100, 16, 16}};
#endif
    for (const Case& c : cases) {
        // The luma map has one column more than the one-value map, so the second column shows that
        // nothing is written past the map's width.
        LumaMap luma(1, 2);
        ProcessMap m = MapOf({{c.v}});
        m.TranslateTo(&luma, c.scale);
        EXPECT_EQ(c.expected, luma.Row(0)[0]) << c.v << " " << c.scale;
        EXPECT_EQ(0, luma.Row(0)[1]); // beyond the map
    }
    ProcessMap m = MapOf({{1, 2}, {3, 4}});
    // A null target has to be accepted without a throw or a crash; there is no result to compare.
    m.TranslateTo(nullptr, 1);
    EXPECT_THROW(LumaMap(-1, 2), LException);
}

TEST(ProcessMapOutput, TranslateBinaryTo) {
    const Argb white = Channels(EnginePixel::White), black = Channels(EnginePixel::Black);
    const Argb red = Channels(EnginePixel::Red), green = Channels(EnginePixel::Green);
    struct Case {
        EdgeViewMode mode;
        Argb positive, zero, negative;
    };
    const Argb start{1, 2, 3, 4};
    // The signed view gives red for values above zero and green for values below, with zero black
    // in all three views. The last mode is no known view and must leave the pixels as they were,
    // which is why the image starts with a colour that no view produces.
    const Case cases[] = {{kEdgeViewPositive, white, black, black},
                          {kEdgeViewNegative, black, black, white},
                          {kEdgeViewSigned, red, black, green},
                          {EdgeViewMode(7), start, start, start}};
    for (const Case& c : cases) {
        PixWorld w(3, 1);
        FillWorld(w, Pixel(start));
        ProcessMap m = MapOf({{5, 0, -5}});
        m.TranslateBinaryTo(w, c.mode);
        EXPECT_EQ(c.positive, At(w, 0, 0)) << c.mode;
        EXPECT_EQ(c.zero, At(w, 0, 1)) << c.mode;
        EXPECT_EQ(c.negative, At(w, 0, 2)) << c.mode;
    }
}

TEST(ProcessMapOutput, ShowEdgeMaps) {
    PixWorld w(3, 1);
    // Red values land in channel 1 and blue ones in channel 3, while green stays 0. Scale 256
    // cancels the shift by 8, so 300 stays 300 in 16 bits and is cut to 255 in 8 bits.
    ProcessMap red = MapOf({{100, 300, 0x8001}});
    ProcessMap blue = MapOf({{-4, 0x8000, 1}});
    ShowEdgeMaps(red, blue, w, 256, 256);
#if ZKT_IS_16BIT
    // Capped at 0x8000 from 256 x value = 0x800100 on.
    EXPECT_EQ((Argb{kFull, 100, 0, 0}), At(w, 0, 0));
    EXPECT_EQ((Argb{kFull, 300, 0, 0x8000}), At(w, 0, 1));
    EXPECT_EQ((Argb{kFull, 0x8000, 0, 1}), At(w, 0, 2));
#else
    EXPECT_EQ((Argb{kFull, 100, 0, 0}), At(w, 0, 0));
    EXPECT_EQ((Argb{kFull, 255, 0, 255}), At(w, 0, 1));
    EXPECT_EQ((Argb{kFull, 255, 0, 1}), At(w, 0, 2));
#endif
    // Maps smaller than the image leave the rest.
    PixWorld wide(4, 1);
    ShowEdgeMaps(red, blue, wide, 256, 256);
    // The fourth pixel lies beyond the three-value maps and keeps the zeros the new image began
    // with.
    EXPECT_EQ((Argb{0, 0, 0, 0}), At(wide, 0, 3));
}

TEST(ProcessMapOutput, TranslateToMaskedColor) {
    // The colour's own alpha, 9, must not show up in any result: alpha comes from the map value,
    // the shift and the opacity alone.
    const EnginePixel colour = Pixel({9, 10, 20, 30});
    const auto masked = [&](SInt32 v, bool flag, float opacity, UInt32 shift) {
        return OnePixel(v, {0, 0, 0, 0}, [&](ProcessMap& m, PixWorld& w) {
            m.TranslateToMaskedColor(w, colour, flag, opacity, shift);
        });
    };
#if ZKT_IS_16BIT
    EXPECT_EQ((Argb{0x4000, 10, 20, 30}), masked(0x800000, false, 50.0f, 0)); // >> 8
    EXPECT_EQ((Argb{0x8000, 10, 20, 30}), masked(0x9000, true, 100.0f, 7));   // >> 0, capped
    // With the flag set, a shift of 8 moves the value by one bit only: 0x2000 >> 1 = 0x1000.
    EXPECT_EQ((Argb{0x1000, 10, 20, 30}), masked(0x2000, true, 100.0f, 8));
#else
    // Half of 255 is 127.5, and the fraction is dropped.
    EXPECT_EQ((Argb{127, 10, 20, 30}), masked(255, false, 50.0f, 0));
    EXPECT_EQ((Argb{255, 10, 20, 30}), masked(0x1FF00, false, 100.0f, 8)); // capped
    // 0x1234 >> 8 = 18. Cutting 18 x 0.9995 down would give 17, so an opacity this close to 100
    // has to count as full.
    EXPECT_EQ((Argb{0x12, 10, 20, 30}), masked(0x1234, true, 99.95f, 8));
#endif
    EXPECT_EQ((Argb{0, 10, 20, 30}), masked(-100, false, 100.0f, 0));
}

TEST(ProcessMapOutput, RGBMapsThroughTheGate) {
    // Alpha 77 is set only in source, so finding it in w shows that alpha is carried over from
    // source when it is not taken from the maps.
    PixWorld source(4, 1), w(4, 1);
    FillWorld(source, Pixel({77, 1, 1, 1}));
    // colour 8 x intensity 32: factor 256.
    const float colour[3] = {8.0f, 8.0f, 4.0f};
#if ZKT_IS_16BIT
    // Indices are (v x 256) >> 11 = v / 8 on 0..4096, written back x 8.
    ProcessMap red = MapOf({{8000, 40000, -8, 56}});
    const Argb expected[4] = {
        {77, 8000, 8000, 4000}, {77, 0x8000, 0x8000, 20000}, {77, 0, 0, 0}, {77, 32, 32, 0}};
#else
    ProcessMap red = MapOf({{100, 300, -1, 7}});
    // The third channel has factor 4 x 32 = 128, half of the others. For the value 7 the first two
    // channels give 7, which the gate stretches to (7 - 5) x 2 = 4, while the third gives 3, which
    // the gate closes to 0.
    const Argb expected[4] = {
        {77, 100, 100, 50}, {77, 255, 255, 150}, {77, 0, 0, 0}, {77, 4, 4, 0}};
#endif
    // The gate of (10, 50) closes 0..5 and stretches 5..10 over 0..10.
    RGBMapsToPixMap(red, red, red, source, w, colour, 32.0f, false, 10, false, 50.0f);
    for (SInt32 x = 0; x < 4; ++x)
        EXPECT_EQ(expected[x], At(w, 0, x)) << x;

    // Inverted, with alpha from the maps' sum.
    ProcessMap zero = MapOf({{0, 0, 0, 0}});
    // Alpha is the sum of the values before the colour factors. The 1 in the first pixel still
    // gives alpha 1, although its third channel scales down to 0 and is then inverted to full.
    ProcessMap small = MapOf({{1, kFull, 0, 2}});
    RGBMapsToPixMap(zero, zero, small, source, w, colour, 32.0f, true, 0, true, 0.0f);
    EXPECT_EQ((Argb{1, kFull, kFull, kFull}), At(w, 0, 0));
    EXPECT_EQ(kFull, At(w, 0, 1)[0]);
    EXPECT_EQ(0, At(w, 0, 2)[0]);
}

TEST(ProcessMapOutput, AlphaOperations) {
    const Argb start{100, 11, 22, 33};
    const ShortRect all(0, 0, 1, 1);
    // Each case starts again from alpha 100. The colour channels 11, 22 and 33 must come through
    // unchanged, and other fills the second map for the operations that take two.
    struct Case {
        const char* name;
        SInt32 v, other;
        void (*apply)(ProcessMap&, ProcessMap&, PixWorld&, const ShortRect&);
        int alpha;
    };
    const Case cases[] = {
        {"SetAlpha", 60, 0,
         [](ProcessMap& m, ProcessMap&, PixWorld& w, const ShortRect&) { m.SetAlpha(w); }, 60},
        {"SetAlpha capped", 0x9000, 0,
         [](ProcessMap& m, ProcessMap&, PixWorld& w, const ShortRect& r) { m.SetAlpha(w, r); },
         kFull},
        {"SetAlpha negative", -5, 0,
         [](ProcessMap& m, ProcessMap&, PixWorld& w, const ShortRect& r) { m.SetAlpha(w, r); }, 0},
        {"SetAlphaPreclipped", 61, 0,
         [](ProcessMap& m, ProcessMap&, PixWorld& w, const ShortRect& r) {
             m.SetAlphaPreclipped(w, r);
         },
         61},
        {"SubtractAndSetAlpha", 70, 20,
         [](ProcessMap& m, ProcessMap& o, PixWorld& w, const ShortRect& r) {
             m.SubtractAndSetAlpha(&o, w, r);
         },
         50},
        {"SubtractAndSetAlpha floor", 20, 70,
         [](ProcessMap& m, ProcessMap& o, PixWorld& w, const ShortRect& r) {
             m.SubtractAndSetAlpha(&o, w, r);
         },
         0},
        {"AddToAlpha", 50, 0,
         [](ProcessMap& m, ProcessMap&, PixWorld& w, const ShortRect&) { m.AddToAlpha(w); }, 150},
        {"AddToAlpha capped", 0x9000, 0,
         [](ProcessMap& m, ProcessMap&, PixWorld& w, const ShortRect&) { m.AddToAlpha(w); }, kFull},
        {"SubtractFromAlpha", 150, 0,
         [](ProcessMap& m, ProcessMap&, PixWorld& w, const ShortRect& r) {
             // Alpha 100 less 150 is expected to end at 50, the distance between the two, and not
             // at 0.
             m.SubtractFromAlpha(w, r);
         },
         50},
        {"SubtractFromAlpha negative", -1, 0,
         [](ProcessMap& m, ProcessMap&, PixWorld& w, const ShortRect& r) {
             // A negative map value counts as 0, so alpha stays 100 and does not grow to 101.
             m.SubtractFromAlpha(w, r);
         },
         100},
        {"SubtractAndSubtractFromAlpha", 170, 20,
         [](ProcessMap& m, ProcessMap& o, PixWorld& w, const ShortRect& r) {
             m.SubtractAndSubtractFromAlpha(&o, w, r);
         },
         50},
        {"SubtractAndSubtractFromAlpha negative", 20, 170,
         [](ProcessMap& m, ProcessMap& o, PixWorld& w, const ShortRect& r) {
             // The difference 20 - 170 = -150 is held at 0 before it meets alpha, which therefore
             // keeps its 100.
             m.SubtractAndSubtractFromAlpha(&o, w, r);
         },
         100},
        {"SubtractAndAddToAlpha", 70, 20,
         [](ProcessMap& m, ProcessMap& o, PixWorld& w, const ShortRect& r) {
             m.SubtractAndAddToAlpha(&o, w, r);
         },
         150},
        {"SubtractAndAddToAlpha negative", 20, 70,
         [](ProcessMap& m, ProcessMap& o, PixWorld& w, const ShortRect& r) {
             m.SubtractAndAddToAlpha(&o, w, r);
         },
         100},
        {"MixAndSetAlpha", 31, 40,
         [](ProcessMap& m, ProcessMap& o, PixWorld& w, const ShortRect& r) {
             // The mean of 31 and 40 is 35.5, rounded down to 35.
             m.MixAndSetAlpha(&o, w, r);
         },
         35},
    };
    for (const Case& c : cases) {
        PixWorld w(1, 1);
        Put(w, 0, 0, Pixel(start));
        ProcessMap m = MapOf({{c.v}}), o = MapOf({{c.other}});
        c.apply(m, o, w, all);
        EXPECT_EQ((Argb{c.alpha, 11, 22, 33}), At(w, 0, 0)) << c.name;
    }
}

TEST(ProcessMapOutput, ApplyToAlpha) {
    struct Case {
        AlphaApplyMode mode;
        int alpha, v, expected;
    };
#if ZKT_IS_16BIT
    // Products are shifted by 15: 0x4000 x 0x4000 >> 15 = 0x2000. The value 0x10000 is first held
    // at 0x8000, so multiplying by it changes nothing. The difference mode is expected to leave
    // alpha alone.
    const Case cases[] = {{kAlphaApplyMultiply, 0x4000, 0x4000, 0x2000},
                          {kAlphaApplyScreen, 0x4000, 0x4000, 0x6000},
                          {kAlphaApplyMultiplyInverse, 0x4000, 0x4000, 0x2000},
                          {kAlphaApplyMultiply, 0x4000, 0x10000, 0x4000},
                          {kAlphaApplyDifference, 0x4000, 0x4000, 0x4000}};
#else
    // Products are shifted by 8 although full is 255, so multiplying by a capped 1000 gives 128 x
    // 255 >> 8 = 127 and loses one level. The inverse takes 255 - 128 = 127, and 128 x 127 >> 8 =
    // 63. Equal inputs under the difference mode stay at 128, not 0.
    const Case cases[] = {
        {kAlphaApplyMultiply, 128, 128, 64},        {kAlphaApplyScreen, 128, 128, 192},
        {kAlphaApplyMultiplyInverse, 128, 128, 63}, {kAlphaApplyMultiply, 128, 1000, 127},
        {kAlphaApplyScreen, 128, 0, 128},           {kAlphaApplyDifference, 128, 128, 128}};
#endif
    for (const Case& c : cases) {
        const Argb out = OnePixel(c.v, {c.alpha, 5, 6, 7}, [&](ProcessMap& m, PixWorld& w) {
            m.ApplyToAlpha(w, c.mode, ShortRect(0, 0, 1, 1));
        });
        EXPECT_EQ((Argb{c.expected, 5, 6, 7}), out) << int(c.mode) << " " << c.v;
    }
}

TEST(ProcessMapOutput, RectanglesAreCutToMapsAndImage) {
    PixWorld w(3, 2);
    FillWorld(w, Pixel({9, 0, 0, 0}));
    ProcessMap m = MapOf({{1, 2}, {3, 4}});
    ProcessMap narrow = MapOf({{0}, {0}});
    m.SetAlpha(w, ShortRect(-5, -5, 50, 50));
    EXPECT_EQ((Grid{{1, 2, 9}, {3, 4, 9}}), ChannelGrid(w, 0));
    // The second map is one column wide, so only the first column changes: (1 + 0) / 2 = 0 and (3
    // + 0) / 2 = 1, both rounded down. The rectangle is also larger than the area the maps cover.
    m.MixAndSetAlpha(&narrow, w, ShortRect(0, 0, 2, 3));
    EXPECT_EQ((Grid{{0, 2, 9}, {1, 4, 9}}), ChannelGrid(w, 0));
    // From here on the calls have a null map, an empty image or an empty map. They must return
    // without touching w, which the last comparison confirms.
    m.SubtractAndSetAlpha(nullptr, w, ShortRect(0, 0, 2, 3));
    PixWorld none;
    m.SetAlpha(none);
    m.AddToAlpha(none);
    ProcessMap empty;
    empty.SetAlpha(w);
    empty.ApplyToAlpha(w, kAlphaApplyMultiply, ShortRect(0, 0, 2, 2));
    EXPECT_EQ((Grid{{0, 2, 9}, {1, 4, 9}}), ChannelGrid(w, 0));
}

TEST(ProcessMapOutput, MixLines) {
    constexpr int kHalfWeight = channelmath::kHalf;
    // In 8 bits the whole weight is 256, not 255. With 255, 10 + (11 x 255 >> 8) would stop at 20
    // and never reach the second image's 21.
    constexpr int kWhole = ZKT_IS_16BIT ? 0x8000 : 256;
    PixWorld first(3, 1), second(3, 1);
    const Argb a{10, 21, 200, 0}, b{21, 10, 0, 200};
    // The result is written over second, so both images are filled anew for each call.
    const auto mixed = [&](SInt32 weight, SInt32 amount) {
        FillWorld(first, Pixel(a));
        FillWorld(second, Pixel(b));
        ProcessMap m = MapOf({{weight, 0, kWhole}});
        m.MixPixMaps(first, second, amount);
        return std::array<Argb, 3>{At(second, 0, 0), At(second, 0, 1), At(second, 0, 2)};
    };
    // Half weight: the average rounded down; 0 gives first, full keeps second.
    auto out = mixed(kHalfWeight, 0);
    EXPECT_EQ((Argb{15, 15, 100, 100}), out[0]);
    EXPECT_EQ(a, out[1]);
    EXPECT_EQ(b, out[2]);
    // An amount of half pulls the full weight halfway back toward first.
    out = mixed(kHalfWeight, kHalfWeight);
    // The effective weight is a quarter: 10 + (11 / 4 rounded down to 2) = 12, and 21 + (-11 / 4
    // rounded down to -3) = 18.
    EXPECT_EQ((Argb{12, 18, 150, 50}), out[0]);
    EXPECT_EQ((Argb{15, 15, 100, 100}), out[2]);
    // Past the whole amount the weights turn negative and results are held.
    out = mixed(kWhole, 2 * kWhole);
    // The effective weight is minus one whole, so the step from a to b is taken backwards: 10 - 11
    // is held at 0, 21 + 11 = 32, and 200 + 200 = 400 passes the top only in 8 bits.
    EXPECT_EQ((Argb{0, 32, ZKT_IS_16BIT ? 400 : 255, 0}), out[2]);
    // So are map weights past full.
    out = mixed(2 * kWhole, 0);
    EXPECT_EQ((Argb{32, 0, 0, ZKT_IS_16BIT ? 400 : 255}), out[0]);

    // The line forms walk map-width pixels of a map row.
    EnginePixel p[2] = {Pixel(a), Pixel(a)}, q[2] = {Pixel(b), Pixel(b)};
    ProcessMap m = MapOf({{0, kWhole}, {kHalfWeight, kHalfWeight}});
    m.MixLine(p, q, 0);
    EXPECT_EQ(a, Channels(q[0]));
    EXPECT_EQ(b, Channels(q[1]));
    // This call works on the q left by row 0. Its first pixel already equals p, so mixing changes
    // nothing there.
    m.MixLine(p, q, 1, 0);
    EXPECT_EQ(a, Channels(q[0]));
    EXPECT_EQ((Argb{15, 15, 100, 100}), Channels(q[1]));
    m.MixLine(p, q, 5); // no such row
    // Images smaller than the map take what fits.
    PixWorld tiny(1, 1), tinier(1, 1);
    // Neither call has a result to check; the mismatched and empty sizes only have to be survived.
    m.MixPixMaps(tiny, tinier, 0);
    m.MixPixMaps(PixWorld(), second, 0);
}

TEST(ProcessMapOutput, CompositeColorBehind) {
    constexpr int H = channelmath::kHalf;
    // The colour's alpha is 0, yet a transparent source ends with the coverage as its alpha, so
    // the colour's own alpha plays no part.
    EnginePixel colour = Pixel({0, ZKT_IS_16BIT ? 0x2000 : 100, 7, 8});
    struct Case {
        Argb source;
        SInt32 v;
        Argb expected;
    };
#if ZKT_IS_16BIT
    // Coverage 0x9000 is held at 0x8000. The half-transparent source then lies over the full
    // colour: 0x2000 + ((0x6000 - 0x2000) x 0x4000 >> 15) = 0x4000, with full alpha.
    const Case cases[] = {
        {{0, 1, 2, 3}, 0x6400, {0x6400, 0x2000, 7, 8}}, // transparent source
        {{kFull, 1, 2, 3}, 0x4000, {kFull, 1, 2, 3}},   // opaque source
        {{H, 1, 2, 3}, 0, {H, 1, 2, 3}},                // no coverage
        {{H, 0x6000, 7, 8}, 0x9000, {kFull, 0x4000, 7, 8}},
        // mix 0x4000; 0x6000 + ((0x4000 - 0x6000) x 0x4000 >> 15); screen
        {{H, 0x6000, 7, 8}, H, {0x6000, 0x5000, 7, 8}},
    };
#else
    const Case cases[] = {
        {{0, 1, 2, 3}, 200, {200, 100, 7, 8}},
        {{kFull, 1, 2, 3}, 100, {kFull, 1, 2, 3}},
        {{H, 1, 2, 3}, -4, {H, 1, 2, 3}},
        {{H, 200, 7, 8}, 300, {kFull, 150, 7, 8}}, // 100 + (128 x 100 >> 8)
        // mix 150; 200 + ((150 - 200) x 128 >> 8) = 175; S(128, 128) = 192
        {{H, 200, 7, 8}, H, {192, 175, 7, 8}},
    };
#endif
    for (const Case& k : cases) {
        PixWorld src(1, 1), dst(1, 1);
        Put(src, 0, 0, Pixel(k.source));
        ProcessMap m = MapOf({{k.v}});
        // The source stays a separate image, and the combined pixel goes to dst.
        m.CompositeColorBehind(src, dst, colour, ShortRect(0, 0, 1, 1));
        EXPECT_EQ(k.expected, At(dst, 0, 0)) << k.v;
    }
}

} // namespace
