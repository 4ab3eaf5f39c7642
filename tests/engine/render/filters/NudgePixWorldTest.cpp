/*
 * Checks a sub-pixel image move and the integer weights it mixes with. A NudgePixWorld is built
 * for a destination and an offset, the test paints its working image, and Process then writes the
 * moved picture into the destination. The expected pixels come from a direct four-neighbour mix
 * whose indices are held to the image, using weights listed by hand. Further tests cover
 * compositing at partial opacity and inputs that make the object invalid.
 */
#include "render/filters/NudgePixWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace zkt;

namespace {

bool Same(const EnginePixel& a, const EnginePixel& b) {
    return a.alpha == b.alpha && a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// Fills a rectangle whose bottom and right lie one past the pixel, given in the order top, left,
// bottom, right.
void Put(const PixWorld& w, SInt32 row, SInt32 col, const EnginePixel& p) {
    w.Fill(ShortRect(SInt16(row), SInt16(col), SInt16(row + 1), SInt16(col + 1)), p);
}

// Alpha, red, green and blue each vary differently with x and y, so a swapped axis or a neighbour
// taken from the wrong side changes the result. In a 5 by 4 image no value leaves 0..255.
void Paint(const PixWorld& w) {
    for (SInt32 y = 0; y < w.Height(); ++y)
        for (SInt32 x = 0; x < w.Width(); ++x)
            Put(w, y, x,
                EnginePixel(Pix32(UInt8(255 - 37 * ((x + 2 * y) % 5)), UInt8(17 + 45 * x),
                                  UInt8(240 - 50 * y), UInt8(11 * (x * y % 7)))));
}

// Shares out of 256 for the upper left, upper right, lower left and lower right neighbour.
struct Weights {
    long w0, w1, w2, w3;
};

// The move written out: v(x, y) mixes the working image around
// (x - dx, y - dy), indices held to the image.
EnginePixel Moved(const PixWorld& src, SInt32 x, SInt32 y, float dx, float dy, Weights w) {
    // Floor, not truncation: with dx = 0.25 column 0 reads from -0.25, whose left neighbour is -1.
    // Truncating would give 0 and mix in the wrong pair.
    const SInt32 c0 = SInt32(std::floor(x - double(dx))), r0 = SInt32(std::floor(y - double(dy)));
    auto at = [&](SInt32 r, SInt32 c) {
        // Holding the indices repeats the border pixels, so a move past the edge brings in edge
        // colour rather than emptiness.
        return src.Pixel(std::clamp(r, 0, src.Height() - 1), std::clamp(c, 0, src.Width() - 1));
    };
    const EnginePixel p[4] = {at(r0, c0), at(r0, c0 + 1), at(r0 + 1, c0), at(r0 + 1, c0 + 1)};
    // The weights add up to 256, so the shift by 8 leaves a uniform area unchanged.
    auto mix = [&](EngineChannel EnginePixel::*ch) {
        return EngineChannel(
            (p[0].*ch * w.w0 + p[1].*ch * w.w1 + p[2].*ch * w.w2 + p[3].*ch * w.w3) >> 8);
    };
    return EnginePixel(mix(&EnginePixel::alpha), mix(&EnginePixel::red), mix(&EnginePixel::green),
                       mix(&EnginePixel::blue));
}

} // namespace

TEST(ByteInterpMatrix, RoundedWeightsGiveTheirExcessBack) {
    struct Case {
        float a, b;
        Weights w;
    };
    // Each weight is rounded by itself and the error is then settled so that the sum is 256. For
    // (0.25, 0.6) the products 76.8, 25.6, 115.2 and 38.4 fit at once. For (0.002, 0.002) they
    // round to 255, 1, 1 and 0, and w1 gives up one. For (0.001, 0.999) they fall one short, and
    // w3 gains it.
    const Case cases[] = {
        {0, 0, {256, 0, 0, 0}},           {0.5f, 0.5f, {64, 64, 64, 64}},
        {0.75f, 0, {64, 192, 0, 0}},      {0.25f, 0.6f, {77, 26, 115, 38}},
        {0.002f, 0.002f, {255, 0, 1, 0}}, {0.999f, 0.999f, {0, 0, 0, 256}},
        {0.001f, 0.999f, {0, 0, 255, 1}},
    };
    for (const Case& c : cases) {
        ByteInterpMatrix m;
        m.SetFractions(c.a, c.b);
        EXPECT_EQ(c.w.w0, m.w0) << c.a << " " << c.b;
        EXPECT_EQ(c.w.w1, m.w1) << c.a << " " << c.b;
        EXPECT_EQ(c.w.w2, m.w2) << c.a << " " << c.b;
        EXPECT_EQ(c.w.w3, m.w3) << c.a << " " << c.b;
        // The pair sums serve places where two neighbours coincide: w02 and w13 add up a column,
        // w01 and w23 a row.
        EXPECT_EQ(m.w0 + m.w2, m.w02);
        EXPECT_EQ(m.w1 + m.w3, m.w13);
        EXPECT_EQ(m.w0 + m.w1, m.w01);
        EXPECT_EQ(m.w2 + m.w3, m.w23);
    }
}

TEST(NudgePixWorld, MovesByTheOffsetWithEdgesRepeating) {
    struct Case {
        float dx, dy;
        bool right, down;
        Weights w; // of the fraction left after the whole pixels
    };
    // A positive offset sets the direction flag, and the fraction is that of the position read.
    // With dx = 2.25 and dy = -1.5 the fractions are 0.75 and 0.5, giving 32, 96, 32 and 96. An
    // offset of (50, -30) lies outside the image, so the lower left pixel fills everything.
    const Case cases[] = {
        {0, 0, false, false, {256, 0, 0, 0}},
        {0.25f, 0, true, false, {64, 192, 0, 0}},   // fx = 0.75
        {-0.25f, 0, false, false, {192, 64, 0, 0}}, // fx = 0.25
        {0, 0.5f, false, true, {128, 0, 128, 0}},
        {0, -0.4f, false, false, {154, 0, 102, 0}},
        {-0.75f, -0.4f, false, false, {38, 115, 26, 77}},
        {0.4f, 0.75f, true, true, {77, 115, 26, 38}},
        {2.0f, 0, true, false, {256, 0, 0, 0}},
        {-1.0f, 1.0f, false, true, {256, 0, 0, 0}},
        {2.25f, -1.5f, true, false, {32, 96, 32, 96}},
        {50.0f, -30.0f, true, false, {256, 0, 0, 0}},
    };
    const PixWorld dest(5, 4);
    for (const Case& c : cases) {
        NudgePixWorld n(nullptr, dest, c.dx, c.dy, 0, 256);
        ASSERT_TRUE(n.Valid());
        EXPECT_EQ(c.right, n.GetNudgeRight()) << c.dx;
        EXPECT_EQ(c.down, n.GetNudgeDown()) << c.dy;
        const ByteInterpMatrix m = n.GetInterpMatrix();
        EXPECT_EQ(c.w.w0, m.w0) << c.dx << " " << c.dy;
        EXPECT_EQ(c.w.w1, m.w1) << c.dx << " " << c.dy;
        EXPECT_EQ(c.w.w2, m.w2) << c.dx << " " << c.dy;
        // The working image belongs to the object and must be painted between construction and
        // Process, which reads it.
        Paint(*n.GetTempPixWorld());
        n.Process();
        for (SInt32 y = 0; y < 4; ++y)
            for (SInt32 x = 0; x < 5; ++x)
                ASSERT_TRUE(
                    Same(Moved(*n.GetTempPixWorld(), x, y, c.dx, c.dy, c.w), dest.Pixel(y, x)))
                    << c.dx << " " << c.dy << " at " << x << "," << y;
    }
}

TEST(NudgePixWorld, EdgeColumnsAndRowsMixWithThemselves) {
    const PixWorld dest(3, 3);
    NudgePixWorld right(nullptr, dest, 0.25f, 0.5f, 0, 256);
    Paint(*right.GetTempPixWorld());
    right.Process();
    const PixWorld& src = *right.GetTempPixWorld();
    // The first column takes the vertical mix of the first working column
    // (w0 + w1 and w2 + w3); the top row mixes row 0 with itself.
    const ByteInterpMatrix m = right.GetInterpMatrix();
    const EnginePixel a = src.Pixel(0, 0), b = src.Pixel(1, 0);
    // Column 0 reads columns -1 and 0, both held to 0, so the horizontal split vanishes and the
    // row sums w01 and w23 remain. Row 1 moved by 0.5 mixes rows 0 and 1.
    EXPECT_EQ(EngineChannel((a.red * m.w01 + b.red * m.w23) >> 8), dest.Pixel(1, 0).red);
    EXPECT_EQ(a.red, dest.Pixel(0, 0).red);
    EXPECT_EQ(a.green, dest.Pixel(0, 0).green);
}

TEST(NudgePixWorld, CompositesWithTheOpacity) {
    const PixWorld dest(2, 1);
    for (const unsigned short opacity : {128, 255, 256}) {
        // Opaque black is restored for each opacity; being black, it adds nothing to the colours,
        // so the result shows the moved pixel's share alone.
        dest.Fill(EnginePixel(Pix32(255, 0, 0, 0)));
        NudgePixWorld n(nullptr, dest, 0, 0, 1, opacity);
        ASSERT_TRUE(n.Valid());
        n.GetTempPixWorld()->Fill(EnginePixel(Pix32(255, 200, 100, 50)));
        Put(*n.GetTempPixWorld(), 0, 1, EnginePixel(0, 0, 0, 0)); // leaves the destination
        n.Process();
        const EnginePixel moved = n.GetTempPixWorld()->Pixel(0, 0);
        EnginePixel want(0, 0, 0, 0);
        want.alpha = kEngineChannelMax;
        // An opaque pixel at opacity 128 goes over with alpha (full 128) >> 8.
        const SInt32 a = opacity <= 254 ? (kEngineChannelMax * opacity) >> 8 : kEngineChannelMax;
        // In 8 bits opacity 128 gives an alpha of 255 * 128 >> 8 = 127, and red becomes 200 * 127
        // >> 8 = 99. The shift of 15 does the same where full scale is 32768.
        auto over = [&](SInt32 s) {
            return EngineChannel((s * a) >> (kEngineChannelMax == 255 ? 8 : 15));
        };
        const EnginePixel got = dest.Pixel(0, 0);
        EXPECT_EQ(kEngineChannelMax, got.alpha) << opacity;
        // From 255 upwards the opaque pixel replaces the destination exactly, with no loss to the
        // shifts.
        if (opacity >= 255) {
            EXPECT_TRUE(Same(moved, got)) << opacity;
        } else {
            EXPECT_EQ(over(moved.red), got.red);
            EXPECT_EQ(over(moved.green), got.green);
        }
        EXPECT_TRUE(Same(EnginePixel(Pix32(255, 0, 0, 0)), dest.Pixel(0, 1))) << opacity;
    }
}

TEST(NudgePixWorld, WithoutPixelsOrAnOffsetNothingHappens) {
    const PixWorld none;
    NudgePixWorld empty(nullptr, none, 0.5f, 0, 0, 256);
    EXPECT_FALSE(empty.Valid());
    // Process on an object that is not valid must return without touching any pixels; the
    // destination's unchanged colour is checked at the end.
    empty.Process();
    const PixWorld dest(2, 2);
    dest.Fill(EnginePixel(Pix32(255, 1, 2, 3)));
    NudgePixWorld nan(nullptr, dest, std::numeric_limits<float>::quiet_NaN(), 0, 0, 256);
    EXPECT_FALSE(nan.Valid());
    nan.Process();
    NudgePixWorld inf(nullptr, dest, 0, std::numeric_limits<float>::infinity(), 0, 256);
    EXPECT_FALSE(inf.Valid());
    EXPECT_TRUE(Same(EnginePixel(Pix32(255, 1, 2, 3)), dest.Pixel(1, 1)));
}
