/*
 * Checks how FilterUtil samples an image at points given in 256ths of a pixel: bilinear blending,
 * nearest pixel, frame tests, transparency guesses and its behaviour with no image to read. Small
 * images come from Sample or are filled by hand, and expected pixels are read back from them or
 * worked out with integer arithmetic that truncates like the filter. The bilinear sweep compares
 * three entry points with ReferenceBilinear, a plain restatement of the edge rule. Comparisons are
 * exact, so a change of rounding in the filter shows up as a failure.
 */
#include "image/FilterUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace zkt;

namespace {

constexpr UInt32 kFull = UInt32(kEngineChannelMax);

// Channels are given as bytes and converted to the build's own depth, so expected values should be
// taken from a converted pixel or from kFull, not from the byte literals.
EnginePixel Px(UInt8 a, UInt8 r, UInt8 g, UInt8 b) {
    return EnginePixel(Pix32(a, r, g, b));
}

// Distinct translucent and opaque pixels, one per place.
PixWorld Sample(SInt32 width, SInt32 height) {
    PixWorld w(width, height);
    // Odd x + y is opaque and even x + y has alpha 60 + 40 * x, so row 0 of a 4-wide image reads
    // 60, 255, 140, 255. Up to 4 x 3 the channels fit a byte: the lowest blue is 200 - 90 - 40 =
    // 70. A much larger image would wrap.
    for (SInt32 y = 0; y < height; ++y)
        for (SInt32 x = 0; x < width; ++x)
            w.LineStart(y)[x] = Px(UInt8((x + y) % 2 ? 255 : 60 + 40 * x), UInt8(20 + 50 * x),
                                   UInt8(30 + 70 * y), UInt8(200 - 30 * x - 20 * y));
    return w;
}

bool Same(const EnginePixel& a, const EnginePixel& b) {
    return a.alpha == b.alpha && a.red == b.red && a.green == b.green && a.blue == b.blue;
}

std::string Show(const EnginePixel& p) {
    return std::to_string(p.alpha) + "," + std::to_string(p.red) + "," + std::to_string(p.green) +
           "," + std::to_string(p.blue);
}

// Vertical comes first here, while the filter's calls that take two plain numbers expect the
// horizontal one first.
Fixed24Point At(SInt32 v, SInt32 h) {
    Fixed24Point p;
    p.v = v;
    p.h = h;
    return p;
}

// The edge rule stated plainly: a neighbour outside the image has the colour
// of the nearest image pixel and alpha 0; weights from the fractions.
EnginePixel ReferenceBilinear(const PixWorld& img, SInt32 v, SInt32 h) {
    const SInt32 W = img.Width(), H = img.Height();
    // Floor, not integer division, keeps the fractions in 0..255 for negative points: v = -300
    // gives row -2 and fraction 212, where truncation would give row -1 and fraction -44.
    const SInt32 r0 = SInt32(std::floor(v / 256.0)), c0 = SInt32(std::floor(h / 256.0));
    const SInt32 fy = v - r0 * 256, fx = h - c0 * 256;
    // The product is truncated once and reused in all four weights, so they sum to exactly 256 and
    // a flat area keeps its value.
    const SInt32 k = fx * fy / 256;
    const SInt32 w[2][2] = {{256 - fx - fy + k, fx - k}, {fy - k, k}};
    // Set when one of the four places lies in the image, even at weight 0. At h = -256 the colour
    // of column 0 therefore survives with alpha 0, while at h = -257 the whole pixel is zero.
    bool any = false;
    UInt32 s[4] = {0, 0, 0, 0};
    for (int dr = 0; dr < 2; ++dr)
        for (int dc = 0; dc < 2; ++dc) {
            const SInt32 r = r0 + dr, c = c0 + dc;
            const bool inside = r >= 0 && r < H && c >= 0 && c < W;
            any = any || inside;
            const EnginePixel p = img.Pixel(std::clamp(r, 0, H - 1), std::clamp(c, 0, W - 1));
            const UInt32 wt = UInt32(w[dr][dc]);
            // Only alpha drops to 0 outside; the colours still use the clamped pixel, so an edge
            // fades without turning darker.
            s[0] += wt * (inside ? p.alpha : 0);
            s[1] += wt * p.red;
            s[2] += wt * p.green;
            s[3] += wt * p.blue;
        }
    if (!any)
        return EnginePixel(0, 0, 0, 0);
    return EnginePixel(EngineChannel(s[0] / 256), EngineChannel(s[1] / 256),
                       EngineChannel(s[2] / 256), EngineChannel(s[3] / 256));
}

} // namespace

TEST(FilterUtil, BilinearSamplesFadeOutAtTheEdgesWithoutDarkening) {
    // Sizes are width, height. With one row or column, every sample in that direction has a
    // neighbour outside the image.
    for (const auto& size : {std::pair<SInt32, SInt32>{4, 3}, {1, 1}, {1, 3}, {3, 1}}) {
        const PixWorld img = Sample(size.first, size.second);
        const FilterUtil f(img, 0, kFilterQualityBilinear, false);
        ASSERT_TRUE(f.Valid());
        // Starting at -300 and ending 50 past the far side covers points with no neighbour inside
        // as well as partly covered ones.
        for (SInt32 v = -300; v <= size.second * 256 + 50; v += 37)
            for (SInt32 h = -300; h <= size.first * 256 + 50; h += 29) {
                EnginePixel got, edge, shifted;
                f.LinearInterp(At(v, h), &got);
                f.LinearInterpEdgePixel(h, v, &edge);
                // This form takes off half a pixel itself, so adding 128 to both coordinates must
                // give the same result as the plain call.
                f.LinearInterpShift(At(v + 128, h + 128), &shifted);
                const EnginePixel want = ReferenceBilinear(img, v, h);
                ASSERT_TRUE(Same(want, got)) << v << " " << h << ": " << Show(got);
                ASSERT_TRUE(Same(want, edge)) << v << " " << h;
                ASSERT_TRUE(Same(want, shifted)) << v << " " << h;
            }
    }
}

TEST(FilterUtil, BilinearCornersOfTheEdgeRule) {
    const PixWorld img = Sample(3, 2);
    const FilterUtil f(img, 0, kFilterQualityBilinear, false);
    EnginePixel out;
    f.LinearInterp(At(0, 0), &out);
    EXPECT_TRUE(Same(img.Pixel(0, 0), out));
    // Half a pixel left: the first pixel's colour at half its alpha.
    f.LinearInterp(At(0, -128), &out);
    const EnginePixel first = img.Pixel(0, 0);
    EXPECT_TRUE(
        Same(EnginePixel(EngineChannel(first.alpha * 128 >> 8), first.red, first.green, first.blue),
             out));
    // Exactly one pixel out the weights leave alpha 0; beyond, nothing is read.
    for (const auto p : {At(0, -256), At(-256, 0), At(256, 3 * 256)}) {
        f.LinearInterp(p, &out);
        EXPECT_EQ(0, out.alpha) << p.v << " " << p.h;
    }
    for (const auto p :
         {At(0, -257), At(-257, 0), At(2 * 256, 0), At(0, 3 * 256 + 1), At(-999, -999)}) {
        f.LinearInterp(p, &out);
        EXPECT_TRUE(Same(EnginePixel(0, 0, 0, 0), out)) << p.v << " " << p.h;
    }
}

TEST(FilterUtil, NearestRulesAndTheFrame) {
    const PixWorld img = Sample(3, 2);
    const FilterUtil f(img, 7, kFilterQualityNearest, true);
    EXPECT_EQ(2, f.Height());
    EXPECT_EQ(7, f.GetFieldRendering());
    EXPECT_TRUE(f.Opaque());
    const EnginePixel none(0, 0, 0, 0);
    struct Case {
        SInt32 v, h;
        SInt32 row, col;   // NearestNeighbor (Fixed24Point): rounded
        SInt32 trow, tcol; // the truncating forms
    };
    // The rounded form adds 128 and then truncates toward zero: -200 gives -72 / 256 = 0, still
    // row 0, and 384 gives 512 / 256 = 2, past the last row. Column -256 is thus inside when
    // rounded (-128 / 256 = 0) but outside when truncated.
    const Case cases[] = {
        {0, 0, 0, 0, 0, 0},      {127, 127, 0, 0, 0, 0},  {128, 128, 1, 1, 0, 0},
        {-200, 300, 0, 1, 0, 1}, {-400, 0, -1, 0, -1, 0}, {300, 600, 1, 2, 1, 2},
        {383, 639, 1, 2, 1, 2},  {384, 640, 2, 3, 1, 2},  {0, -255, 0, 0, 0, 0},
        {0, -256, 0, 0, 0, -1},
    };
    // -255 / 256 truncates to 0, -256 / 256 is -1; -1 marks outside.
    for (const Case& c : cases) {
        auto expect = [&](SInt32 row, SInt32 col) {
            return row >= 0 && row < 2 && col >= 0 && col < 3 ? img.Pixel(row, col) : none;
        };
        EnginePixel out;
        f.NearestNeighbor(At(c.v, c.h), &out);
        EXPECT_TRUE(Same(expect(c.row, c.col), out)) << c.v << " " << c.h;
        EXPECT_EQ(expect(c.row, c.col).alpha, f.NearestNeighborAlpha(At(c.v, c.h)));
        f.NearestNeighbor(c.h, c.v, &out);
        EXPECT_TRUE(Same(expect(c.trow, c.tcol), out)) << c.v << " " << c.h;
        f.NearestNeighborShift(At(c.v, c.h), &out);
        EXPECT_TRUE(Same(expect(c.trow, c.tcol), out)) << c.v << " " << c.h;
    }
    // The frame includes its far edges, so 2 * 256 counts as inside although the image has only
    // rows 0 and 1.
    EXPECT_TRUE(f.PointinFrame(At(2 * 256, 3 * 256)));
    EXPECT_FALSE(f.PointinFrame(At(2 * 256 + 1, 0)));
    EXPECT_FALSE(f.PointinFrame(At(0, -1)));
    EnginePixel out;
    f.MakeDestPix(At(2 * 256, 0), &out); // in the frame, row 2 is outside
    EXPECT_TRUE(Same(none, out));
    f.MakeDestPix(At(256, 256), &out);
    EXPECT_TRUE(Same(img.Pixel(1, 1), out));
    // Truncation alone would turn -1 into row 0; the empty result has to come from the frame test.
    f.MakeDestPix(At(-1, 0), &out);
    EXPECT_TRUE(Same(none, out));
}

TEST(FilterUtil, InsidePixelWeightsColourByAlpha) {
    PixWorld img(2, 2);
    // The filter is built before the pixels are written, so these checks also need it to read the
    // image as it is at the time of the call.
    const FilterUtil f(img, 0, kFilterQualityBilinear, false);
    EnginePixel out;
    // Equal pixels give alpha back and colour * 255 / 256 when translucent.
    for (const UInt8 a : {UInt8(255), UInt8(254), UInt8(100), UInt8(0)}) {
        img.Fill(Px(a, 255, 128, 10));
        f.LinearInterpInsidePixel(77, 200, &out);
        const EnginePixel p = img.Pixel(0, 0);
        // In 8 bits a translucent red of 255 comes back as 255 * 255 / 256 = 254, and 128 as 127;
        // opaque pixels skip this loss.
        auto scaled = [&](UInt32 c) { return EngineChannel(p.alpha == kFull ? c : c * 255 / 256); };
        const EnginePixel want =
            a == 0 ? EnginePixel(0, 0, 0, 0)
                   : EnginePixel(p.alpha, scaled(p.red), scaled(p.green), scaled(p.blue));
        EXPECT_TRUE(Same(want, out)) << int(a) << ": " << Show(out);
    }
    // Halfway between an opaque and a transparent column: half the alpha,
    // the opaque colour weighted by it: ((c a / 2) 255 / A) / 256.
    img.Fill(Px(0, 0, 0, 0));
    img.LineStart(0)[0] = img.LineStart(1)[0] = Px(255, 200, 100, 40);
    f.LinearInterpInsidePixel(128, 0, &out);
    // 64-bit because c * a * 128 passes 32 bits with 16-bit channels. In 8 bits, half is 127 and
    // red 200 gives 25500 * 255 / 127 = 51200, then / 256 = 200.
    const UInt64 a = kFull, half = a * 128 / 256;
    auto want = [&](UInt64 c) { return EngineChannel((c * a * 128 / 256) * 255 / half / 256); };
    const EnginePixel p = img.Pixel(0, 0);
    EXPECT_EQ(half, out.alpha);
    EXPECT_EQ(want(p.red), out.red);
    EXPECT_EQ(want(p.green), out.green);
    EXPECT_EQ(want(p.blue), out.blue);
}

TEST(FilterUtil, GuessPixelTransparentLooksAtTheFourAround) {
    PixWorld img(3, 3);
    img.Fill(Px(0, 9, 9, 9));
    const FilterUtil f(img, 0, kFilterQualityBilinear, false);
    EXPECT_TRUE(f.GuessPixelTransparent(256, 256));
    // The smallest non-zero alpha is enough to end transparency. The point (296, 296) lies among
    // rows and columns 1 and 2, so it sees this pixel; (0, 0) looks only at 0 and 1 and does not.
    img.LineStart(2)[2] = Px(1, 0, 0, 0);
    EXPECT_FALSE(f.GuessPixelTransparent(256 + 40, 256 + 40));
    EXPECT_TRUE(f.GuessPixelTransparent(0, 0));
    EXPECT_FALSE(f.GuessPixelTransparent(2 * 256, 2 * 256));
    EXPECT_TRUE(f.GuessPixelTransparent(3 * 256, 0)); // beyond the right edge
    EXPECT_TRUE(f.GuessPixelTransparent(-600, 0));
}

TEST(FilterUtil, WithoutARowTableNothingIsRead) {
    const PixWorld img = Sample(3, 2);
    const PixWorld none;
    const FilterUtil noQuality(img, 0, kFilterQualityNone, false);
    const FilterUtil noImage(none, 0, kFilterQualityBilinear, false);
    const FilterUtil sizeOnly(5, 6, 0, kFilterQualityBilinear, 9);
    const FilterUtil empty;
    for (const FilterUtil* f : {&noQuality, &noImage, &sizeOnly, &empty}) {
        EXPECT_FALSE(f->Valid());
        // Starts non-zero so that a call that returned without writing its output would fail the
        // comparison.
        EnginePixel out(1, 2, 3, 4);
        f->LinearInterp(At(0, 0), &out);
        EXPECT_TRUE(Same(EnginePixel(0, 0, 0, 0), out));
        out = EnginePixel(1, 2, 3, 4);
        f->NearestNeighbor(At(0, 0), &out);
        EXPECT_TRUE(Same(EnginePixel(0, 0, 0, 0), out));
        f->LinearInterpInsidePixel(0, 0, &out);
        EXPECT_TRUE(Same(EnginePixel(0, 0, 0, 0), out));
        EXPECT_TRUE(f->GuessPixelTransparent(0, 0));
    }
    // The size-only form takes height before width, and the frame test works from those numbers
    // without an image.
    EXPECT_EQ(5, sizeOnly.Height());
    EXPECT_TRUE(sizeOnly.PointinFrame(At(5 * 256, 6 * 256)));
}

TEST(FilterUtil, AGivenSamplingSizeStaysWithinTheImage) {
    const PixWorld img = Sample(4, 3);
    const FilterUtil smaller(img, 2, 2, 0, kFilterQualityBilinear);
    EnginePixel out;
    // Row 2 exists in the 3-row image, so the empty result shows that the smaller sampling size is
    // the limit.
    smaller.NearestNeighbor(At(2 * 256, 0), &out); // row 2 is beyond the sampling size
    EXPECT_TRUE(Same(EnginePixel(0, 0, 0, 0), out));
    smaller.NearestNeighbor(At(256, 256), &out);
    EXPECT_TRUE(Same(img.Pixel(1, 1), out));
    // Sizes beyond the image are cut to its 3 rows and 4 columns, which keeps row 3 from being
    // read below.
    const FilterUtil larger(img, 30, 40, 0, kFilterQualityBilinear);
    EXPECT_EQ(3, larger.Height());
    EXPECT_EQ(4, larger.Width());
    larger.NearestNeighbor(At(3 * 256, 0), &out);
    EXPECT_TRUE(Same(EnginePixel(0, 0, 0, 0), out));
}
