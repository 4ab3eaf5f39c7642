/*
 * Checks polygon drawing at three levels: blending one pixel over another, averaging a rectangle
 * of pixels with fractional edges, and filling a polygon weighted by coverage and mask. Expected
 * values are worked out for both channel depths, so ZKT_IS_16BIT selects between tables: 8-bit
 * channels end at 255 and 16-bit ones at 0x8000. The area sampler takes positions in 16.16 fixed
 * point, whereas polygon corners are floats with x first. Rounding is part of what is checked, so
 * a changed order of shifts and divisions shows up as a difference of one.
 */
#include "image/PolygonCoverage.h"

#include "PixelGrids.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

using namespace zkt;

namespace {

using namespace pixtest;

// Channel 0 is alpha. With white painted at full opacity on a world that starts at zero, alpha
// alone tells how much of each pixel was covered.
std::vector<std::vector<int>> AlphaGrid(const PixWorld& w) {
    return ChannelGrid(w, 0);
}

// ---------------------------------------------------------------------------

struct OverCase {
    const char* name;
    // Channels in the order alpha, red, green, blue, converted to Channel just before the call.
    Argb dst, src, expected;
};

// The alphas choose the rule. A source alpha of 0 leaves the destination alone, a source at the
// maximum replaces it, and a destination alpha of 0 takes the source unchanged. An opaque
// destination stays opaque while its colours step towards the source, and two translucent pixels
// need a division by their combined alpha.
TEST(CompositePixelOver, Rules) {
#if ZKT_IS_16BIT
    // In the floored step -3 * 0x1001 = -12291, which shifted right by 15 gives -1, so 100 becomes
    // 99; rounding towards zero would leave 100. With both translucent, c is (0x8000 - 0x4000) *
    // 0x4000 >> 15 = 0x2000, and red is 0x4000 * 0x8000 / 0x6000 = 21845.
    const OverCase cases[] = {
        {"transparent source", {100, 1, 2, 3}, {0, 9, 9, 9}, {100, 1, 2, 3}},
        {"opaque source", {0x4000, 1, 2, 3}, {0x8000, 7, 8, 9}, {0x8000, 7, 8, 9}},
        {"transparent destination", {0, 1, 2, 3}, {77, 10, 20, 30}, {77, 10, 20, 30}},
        // d += (s - d) * a >> 15, the shift flooring negative steps.
        {"opaque destination",
         {0x8000, 0x4000, 0x4000, 0x4000},
         {0x4000, 0x8000, 0, 0x4000},
         {0x8000, 0x6000, 0x2000, 0x4000}},
        {"floored step", {0x8000, 100, 0, 0}, {0x1001, 97, 0, 0}, {0x8000, 99, 0, 0}},
        // c = 0x2000, alpha 0x6000, colours divided exactly.
        {"both translucent",
         {0x4000, 0, 0x8000, 0x4000},
         {0x4000, 0x8000, 0, 0x4000},
         {0x6000, 21845, 10922, 0x4000}},
    };
#else
    // With both translucent the alpha is 128 + 63 = 191. Red is (128 * 200 + 63 * 0) * 343 >> 16 =
    // 133, and blue is (128 * 100 + 63 * 100) * 343 >> 16 = 99: the truncated reciprocal loses one
    // even where both colours are 100.
    const OverCase cases[] = {
        {"transparent source", {100, 1, 2, 3}, {0, 9, 9, 9}, {100, 1, 2, 3}},
        {"opaque source", {128, 1, 2, 3}, {255, 7, 8, 9}, {255, 7, 8, 9}},
        {"transparent destination", {0, 1, 2, 3}, {77, 10, 20, 30}, {77, 10, 20, 30}},
        // 100 + (100 * 100 >> 8) = 139; 100 + (-100 * 100 >> 8) = 60.
        {"opaque destination", {255, 100, 100, 100}, {100, 200, 0, 100}, {255, 139, 60, 100}},
        // c = 127 * 128 >> 8 = 63, k = 65536 / 191 = 343.
        {"both translucent", {128, 0, 200, 100}, {128, 200, 0, 100}, {191, 133, 65, 99}},
    };
#endif
    for (const OverCase& c : cases) {
        // d is both input and result, so each case builds a fresh one.
        EnginePixel d(Channel(c.dst[0]), Channel(c.dst[1]), Channel(c.dst[2]), Channel(c.dst[3]));
        const EnginePixel s(Channel(c.src[0]), Channel(c.src[1]), Channel(c.src[2]),
                            Channel(c.src[3]));
        CompositePixelOver(d, s);
        EXPECT_EQ(c.expected, Channels(d)) << c.name;
    }
}

// ---------------------------------------------------------------------------

constexpr SInt32 kOne = 65536;

// The average of equal pixels must be that same value, whatever the size of the area. In 8 bits,
// 15 x 15 pixels of 255 sum to 225 * 255 * 256 = 14688000; shifted left by 8 that is 3760128000,
// which fits an unsigned 32-bit number but not a signed one.
TEST(PixelArea, WholeUniformPixels) {
    // One pixel, 15 x 15 (its sum shifted by 8 needs 32 bits) and
    // 100 x 100 (the large-area divisor).
    struct Case {
        SInt32 width, height;
        int value;
        int expected;
    };
#if ZKT_IS_16BIT
    // The average is exact: dividing by area / 16711680 * 255 in float
    // (5 x 103) or double (71 x 115) gives one less.
    const Case cases[] = {{1, 1, 12345, 12345},       {1, 1, 0x8000, 0x8000},
                          {15, 15, 0x8000, 0x8000},   {15, 15, 25600, 25600},
                          {100, 100, 0x8000, 0x8000}, {100, 100, 25600, 25600},
                          {5, 103, 32767, 32767},     {71, 115, 0x8000, 0x8000}};
#else
    // A uniform area comes back times 256/255, then capped.
    const Case cases[] = {{1, 1, 100, 100},   {1, 1, 255, 255},     {15, 15, 255, 255},
                          {15, 15, 200, 200}, {100, 100, 255, 255}, {100, 100, 200, 200}};
#endif
    for (const Case& c : cases) {
        // Two extra columns and rows leave a border of one pixel around the sampled area, which
        // starts at (1, 1).
        PixWorld w(c.width + 2, c.height + 2);
        const Channel v = Channel(c.value);
        FillWorld(w, EnginePixel(v, v, v, v));
        // The arguments after the pixel pointer are left, width, top and height, so sizes are
        // passed rather than right and bottom edges.
        const EnginePixel got =
            PixelArea::GetPixelArea(w.Line(0), kOne, c.width * kOne, kOne, c.height * kOne);
        EXPECT_EQ((Argb{c.expected, c.expected, c.expected, c.expected}), Channels(got))
            << c.width << " x " << c.height << " of " << c.value;
    }
}

// Red changes from column to column and green from row to row, so a mix-up of the two axes would
// put the half value in the wrong channel.
TEST(PixelArea, FractionalEdges) {
    // Column 0 and row 0 hold 0, column 1 and row 1 hold v.
    const int v = ZKT_IS_16BIT ? 20000 : 200;
    // Half of each of two pixels: 8-bit (128 * v) * 256 / 65280, 16-bit v / 2.
    const int half = ZKT_IS_16BIT ? 10000 : 100;
    // Pixel (0, 0) is never written and has to start at zero.
    PixWorld w(2, 2);
    Put(w, 0, 1, EnginePixel(0, Channel(v), 0, 0));
    Put(w, 1, 0, EnginePixel(0, 0, Channel(v), 0));
    Put(w, 1, 1, EnginePixel(0, Channel(v), Channel(v), 0));
    // Columns 0.5 to 1.5 of row 0: half of a zero pixel and half of one holding v. In 8 bits 128 *
    // 200 * 256 / 65280 = 100.4, cut to 100.
    const EnginePixel across = PixelArea::GetPixelArea(w.Line(0), kOne / 2, kOne, 0, kOne);
    EXPECT_EQ((Argb{0, half, 0, 0}), Channels(across));
    // The same half step downwards, over rows 0.5 to 1.5 of column 0.
    const EnginePixel down = PixelArea::GetPixelArea(w.Line(0), 0, kOne, kOne / 2, kOne);
    EXPECT_EQ((Argb{0, 0, half, 0}), Channels(down));
}

// An area smaller than a pixel must still be divided by its own size, or it would come out too
// dark. Alpha is equal in both columns and has to survive unchanged, while red shows how the
// columns are weighted.
TEST(PixelArea, SubPixelAreasAverageByTheirCoverage) {
    // Row 0 holds a in column 0 and b in column 1.
    const int a = ZKT_IS_16BIT ? 0x8000 : 200, b = ZKT_IS_16BIT ? 0x4000 : 100;
    PixWorld w(2, 1);
    Put(w, 0, 0, EnginePixel(Channel(a), Channel(a), 0, 0));
    Put(w, 0, 1, EnginePixel(Channel(a), Channel(b), 0, 0));
    struct Case {
        const char* what;
        // Left, width, top and height of the area in 16.16 fixed point, in the order GetPixelArea
        // takes them.
        SInt32 h, width, v, height;
        int alpha, red; // a uniform alpha, a coverage-weighted red
    };
#if ZKT_IS_16BIT
    // Sums over the area's own size: the average itself.
    const Case cases[] = {
        {"a quarter pixel inside column 0", kOne / 4, kOne / 2, kOne / 4, kOne / 2, a, a},
        {"half of each column, a quarter high", kOne / 2, kOne, kOne / 4, kOne / 4, a, (a + b) / 2},
        {"a quarter of column 0, a half of column 1", 3 * kOne / 4, 3 * kOne / 4, 0, kOne / 2, a,
         (a + 2 * b) / 3},
    };
#else
    // The same averages times 256/255: 200 * 256/255 = 200.8, 150.6, 133.9.
    const Case cases[] = {
        {"a quarter pixel inside column 0", kOne / 4, kOne / 2, kOne / 4, kOne / 2, 200, 200},
        {"half of each column, a quarter high", kOne / 2, kOne, kOne / 4, kOne / 4, 200, 150},
        {"a quarter of column 0, a half of column 1", 3 * kOne / 4, 3 * kOne / 4, 0, kOne / 2, 200,
         133},
    };
#endif
    // In the last case the area runs from 0.75 to 1.5, so column 1 weighs twice as much as column
    // 0. In 8 bits that is (200 + 2 * 100) / 3 * 256 / 255 = 133.9, cut to 133.
    for (const Case& c : cases) {
        const EnginePixel got = PixelArea::GetPixelArea(w.Line(0), c.h, c.width, c.v, c.height);
        EXPECT_EQ((Argb{c.alpha, c.red, 0, 0}), Channels(got)) << c.what;
    }
}

// PixelSegment returns a weighted sum along one row without dividing it by the length. The second
// argument is the start and the third the length, so a length of 2.25 from 0.25 ends at 2.5.
TEST(PixelArea, SegmentWeights) {
    EnginePixel row[4];
    // Reds of 10, 20, 30 and 40. The fourth pixel lies beyond the segment, so a run that goes one
    // pixel too far changes the sum.
    for (int i = 0; i < 4; ++i)
        row[i] = EnginePixel(0, Channel(10 * (i + 1)), 0, 0);
    // 0.25 .. 2.5: pixel 0 weighs 192, pixel 1 256, pixel 2 128.
    const Pix128 s = PixelArea::PixelSegment(row, kOne / 4, 2 * kOne + kOne / 4);
#if ZKT_IS_16BIT
    // The 16-bit build shifts each edge product on its own before adding: 7 + 20 + 15 = 42.
    EXPECT_EQ((10 * 192 >> 8) + 20 + (30 * 128 >> 8), s.red);
#else
    // The 8-bit build keeps the full products: 1920 + 5120 + 3840 = 10880.
    EXPECT_EQ(10 * 192 + 20 * 256 + 30 * 128, s.red);
#endif
    // Within one pixel: 0.25 .. 0.75 weighs 128.
    const Pix128 one = PixelArea::PixelSegment(row, kOne / 4, kOne / 2);
    // Start and end fall in the same pixel, so there is one partial weight instead of a left and a
    // right edge.
    EXPECT_EQ(ZKT_IS_16BIT ? (10 * 128 >> 8) : 10 * 128, one.red);
}

// Takes the four corners of the box in image coordinates and returns plain numbers that gtest can
// compare and print.
Argb Sample(const PixWorld& w, Vector2 a, Vector2 b, Vector2 c, Vector2 d) {
    return Channels(PixelArea::GetPixel(w, a, b, c, d));
}

// The box spans both pixels, so the result is their mean. The second sample must give the same
// value: what lies outside the image may neither darken the average nor count towards its area.
TEST(PixelArea, GetPixelBoxes) {
    PixWorld w(2, 1);
    const int lo = ZKT_IS_16BIT ? 10000 : 100, hi = ZKT_IS_16BIT ? 20000 : 200;
    Put(w, 0, 0, EnginePixel(Channel(kFull), Channel(lo), 0, 0));
    Put(w, 0, 1, EnginePixel(Channel(kFull), Channel(hi), 0, 0));
    // Vector2 takes x first. 8-bit: 76800 * 256 / 130560 = 150.
    EXPECT_EQ((Argb{kFull, ZKT_IS_16BIT ? 15000 : 150, 0, 0}),
              Sample(w, {0, 0}, {2, 0}, {2, 1}, {0, 1}));
    // Reaching outside, the box is cut at the image.
    EXPECT_EQ((Argb{kFull, ZKT_IS_16BIT ? 15000 : 150, 0, 0}),
              Sample(w, {-5, -5}, {9, -5}, {9, 9}, {-5, 9}));
}

// A box without width or height has no area to divide by, so it is given a small one. At the right
// edge it has to grow to the left, since growing to the right would leave the image.
TEST(PixelArea, GetPixelDegenerateBoxesMoveInwards) {
    // Only the last column is bright; four equal points on the right edge
    // sample 2.99 .. 3.0: weight 3 across, 2 down (0.5 .. 0.51).
    PixWorld w(3, 1);
    FillWorld(w, EnginePixel(Channel(kFull), 0, 0, 0));
    Put(w, 0, 2, EnginePixel(Channel(kFull), Channel(kFull), 0, 0));
    const Vector2 p(3.0f, 0.5f);
#if ZKT_IS_16BIT
    // (0x8000 * 3 >> 8) * 2 >> 8 = 3 over the box's own area, 655 * 655
    // >> 16 = 6 units of 1/65536: 3 * 65536 / 6 = 0x8000, as bright as
    // the 8-bit sample.
    EXPECT_EQ((Argb{0x8000, 0x8000, 0, 0}), Sample(w, p, p, p, p));
#else
    // (255 * 3 * 2 >> 8) << 8 / ((6 * 255) >> 8) = 256, capped.
    EXPECT_EQ((Argb{255, 255, 0, 0}), Sample(w, p, p, p, p));
#endif
    // A line along one axis is widened along the other only.
    const float below = 0.5f + 0.01f;
    // The first box is 0.01 high, the second is a flat line at 0.5. Equal samples show that the
    // line was widened downwards by 0.01 and kept its range of 2 to 3 across.
    EXPECT_EQ(Sample(w, {2, 0.5f}, {3, 0.5f}, {2, below}, {3, below}),
              Sample(w, {2, 0.5f}, {3, 0.5f}, {3, 0.5f}, {2, 0.5f}));

    // A world without pixels has nothing to average; the sample is opaque black, not transparent.
    PixWorld empty;
    EXPECT_EQ((Argb{kFull, 0, 0, 0}), Sample(empty, p, p, p, p));
}

// ---------------------------------------------------------------------------

Grid Paint(SInt32 width, SInt32 height, std::vector<Vector2> corners) {
    // Paints on a new world without a mask, so the returned alpha of each pixel is its coverage
    // scaled to the channel maximum.
    PixWorld w(width, height);
    PolygonPainter(nullptr, w, corners.data(), SInt32(corners.size()), EnginePixel::White,
                   UInt32(kFull), nullptr, 0);
    return AlphaGrid(w);
}

// Vector2 takes x first; corners are listed as (x, y).
TEST(PolygonPainter, SquareInAnyCornerOrder) {
    // Corners on whole coordinates cover columns and rows 1 and 2 completely and touch nothing
    // else: the right and bottom edges at 3 are exclusive.
    const std::vector<Vector2> square = {{1, 1}, {3, 1}, {3, 3}, {1, 3}};
    const int F = kFull;
    const Grid expected = {
        {0, 0, 0, 0, 0}, {0, F, F, 0, 0}, {0, F, F, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}};
    for (int start = 0; start < 4; ++start)
        for (bool reversed : {false, true}) {
            std::vector<Vector2> c;
            // Adding 4 before subtracting i keeps the index positive. Start 0 reversed gives
            // corners 0, 3, 2, 1; the four starts in both directions make eight orders.
            for (int i = 0; i < 4; ++i)
                c.push_back(square[(reversed ? start + 4 - i : start + i) % 4]);
            EXPECT_EQ(expected, Paint(5, 5, c)) << "start " << start << " reversed " << reversed;
        }
}

// Coverage is the share of the pixel's area inside the polygon. The triangle's diagonal cuts
// pixels (0, 0) and (1, 1) in half and leaves (1, 0) full. Corners at 1e9 lie far beyond the 32767
// that 16.16 fixed point can hold, yet the whole image must be filled. Two corners enclose no area
// and draw nothing.
TEST(PolygonPainter, PartialCoverage) {
    const int F = kFull, H = kFull / 2; // trunc(0.5 * full)
    struct Case {
        const char* name;
        std::vector<Vector2> corners;
        Grid expected;
    };
    const Case cases[] = {
        {"vertical edges on half columns",
         {{0.5f, 1}, {2.5f, 1}, {2.5f, 3}, {0.5f, 3}},
         {{0, 0, 0, 0}, {H, F, H, 0}, {H, F, H, 0}, {0, 0, 0, 0}}},
        {"thinner than a row",
         {{1, 1.25f}, {3, 1.25f}, {3, 1.75f}, {1, 1.75f}},
         {{0, 0, 0, 0}, {0, H, H, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}},
        {"triangle",
         {{0, 0}, {2, 2}, {0, 2}},
         {{H, 0, 0, 0}, {F, H, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}},
        {"clipped at the top left",
         {{-1, -1}, {2, -1}, {2, 2}, {-1, 2}},
         {{F, F, 0, 0}, {F, F, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}},
        {"clipped at the bottom right",
         {{3, 3}, {9, 3}, {9, 9}, {3, 9}},
         {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, F}}},
        {"far outside on every side",
         {{-1e9f, -1e9f}, {1e9f, -1e9f}, {1e9f, 1e9f}, {-1e9f, 1e9f}},
         {{F, F, F, F}, {F, F, F, F}, {F, F, F, F}, {F, F, F, F}}},
        {"entirely outside", {{5, 0}, {8, 0}, {8, 3}}, Grid(4, std::vector<int>(4, 0))},
        {"two corners", {{0, 0}, {3, 3}}, Grid(4, std::vector<int>(4, 0))},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, Paint(4, 4, c.corners)) << c.name;
}

TEST(PolygonPainter, OneByOneAndWidestImages) {
    EXPECT_EQ((Grid{{kFull}}), Paint(1, 1, {{-1, -1}, {2, -1}, {2, 2}, {-1, 2}}));
    // A single long row, with corners past both ends so that the first and the last column must be
    // fully covered.
    const SInt32 width = PixWorld::MaxWidth() - 1;
    PixWorld w(width, 1);
    const Vector2 c[] = {{-1, 0}, {float(width) + 5, 0}, {float(width) + 5, 1}, {-1, 1}};
    PolygonPainter(nullptr, w, c, 4, EnginePixel::White, UInt32(kFull), nullptr, 0);
    EXPECT_EQ(kFull, w.Pixel(0, 0).alpha);
    EXPECT_EQ(kFull, w.Pixel(0, width - 1).alpha);
}

// The weight comes from coverage, opacity and mask. The colour's own alpha of 1 has no part in it,
// or the result would barely differ from grey.
TEST(PolygonPainter, CompositesThroughMask) {
    // Pixel (1, 1) fully covered; mask alpha half scales the weight.
    PixWorld dst(3, 3), mask(3, 3);
#if ZKT_IS_16BIT
    const EnginePixel grey(0x8000, 0x4000, 0x4000, 0x4000), colour(1, 0x8000, 0, 0x4000);
    FillWorld(mask, EnginePixel(0x4000, 0, 0, 0));
    const Argb expected = {0x8000, 0x6000, 0x2000, 0x4000};
#else
    const EnginePixel grey(255, 100, 100, 100), colour(1, 200, 0, 100);
    // With a weight of 127, red is 100 + (100 * 127 >> 8) = 149 and green is 100 + (-100 * 127 >>
    // 8) = 50, the negative step rounding down.
    FillWorld(mask, EnginePixel(128, 0, 0, 0));
    // weight 255 * 128 >> 8 = 127 over opaque grey.
    const Argb expected = {255, 149, 50, 100};
#endif
    FillWorld(dst, grey);
    const Vector2 c[] = {{1, 1}, {2, 1}, {2, 2}, {1, 2}};
    PolygonPainter(nullptr, dst, c, 4, colour, UInt32(kFull), &mask, 1);
    EXPECT_EQ(expected, Channels(dst.Pixel(1, 1)));
    // Neighbours that touch the square only at a corner keep the grey exactly.
    EXPECT_EQ(Channels(grey), Channels(dst.Pixel(0, 0)));
    EXPECT_EQ(Channels(grey), Channels(dst.Pixel(2, 2)));
}

// The polygon covers the whole 4 x 4 image but the mask has just 2 x 2 pixels. Where the mask has
// no pixel the weight is zero, and its last row or column is not repeated.
TEST(PolygonPainter, NothingOutsideASmallerMask) {
    PixWorld dst(4, 4), mask(2, 2);
    FillWorld(mask, EnginePixel(Channel(kFull), 0, 0, 0));
    const Vector2 c[] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    PolygonPainter(nullptr, dst, c, 4, EnginePixel::White, UInt32(kFull), &mask, 0);
    // Full weight times full mask alpha: 255 * 255 >> 8 = 254 in 8 bits.
    const int F = ZKT_IS_16BIT ? kFull : 254;
    EXPECT_EQ((Grid{{F, F, 0, 0}, {F, F, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}), AlphaGrid(dst));
}

} // namespace
