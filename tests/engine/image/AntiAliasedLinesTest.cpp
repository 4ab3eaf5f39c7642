/*
 * Checks anti-aliased line drawing on small images by comparing pixels with expected channel
 * values. A XiaolinLine is bound to an image, a colour, a mode and an optional mixer, and DoLine
 * then takes two 16.16 end points. Each step along the longer axis splits its coverage between two
 * neighbours across the line. Outside the invert mode it also paints the pair one further on, so
 * lines reach one pixel past their end point. Helpers turn images into vectors so that one
 * comparison can cover a whole row or image.
 */
#include "image/AntiAliasedLines.h"
#include "image/RGBMix.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <vector>

using namespace zkt;

namespace {

using CV = PixWorld::ChannelValue;
// Full channel value: 0x8000 in the 16-bit build, 255 in the other.
constexpr SInt32 F = kEngineChannelMax;
using channelmath::kShift;
using Argb = std::array<int, 4>;

// The vertical coordinate comes first, as in LPoint, and 65536 stands for one pixel.
LPoint P(double v, double h) {
    return LPoint{SInt32(v * 65536.0), SInt32(h * 65536.0)};
}
Argb Channels(const EnginePixel& p) {
    return {p.alpha, p.red, p.green, p.blue};
}
void FillAll(const PixWorld& w, const EnginePixel& p) {
    for (SInt32 r = 0; r < w.Height(); ++r)
        for (SInt32 c = 0; c < w.Width(); ++c)
            *w.PixelPtr(r, c) = p;
}
std::vector<std::vector<int>> Alphas(const PixWorld& w) {
    std::vector<std::vector<int>> g(size_t(w.Height()));
    for (SInt32 r = 0; r < w.Height(); ++r)
        for (SInt32 c = 0; c < w.Width(); ++c)
            g[r].push_back(w.Pixel(r, c).alpha);
    return g;
}
std::vector<Argb> Pixels(const PixWorld& w) {
    std::vector<Argb> out;
    for (SInt32 r = 0; r < w.Height(); ++r)
        for (SInt32 c = 0; c < w.Width(); ++c)
            out.push_back(Channels(w.Pixel(r, c)));
    return out;
}

const EnginePixel kRed{CV(F), CV(F), 0, 0};

TEST(AntiAliasedLines, APointDrawsATwoByTwoBlock) {
    // Minor (column) fraction one half: e = 127 (16-bit: 16320).
#if ZKT_IS_16BIT
    const int near = 0x8000 - 16320, far = 16320;
#else
    const int near = 128, far = 127;
#endif
    // A line without length has nothing to fade along, so all three modes must agree.
    for (XiaolinAlphaMode mode : {eXiaolinPlain, eXiaolinFadeBoth, eXiaolinFadeEnd}) {
        PixWorld w(8, 6);
        XiaolinLine line(w, kRed, mode, nullptr);
        line.DoLine(P(2.25, 3.5), P(2.25, 3.5));
        for (SInt32 r = 0; r < 6; ++r)
            for (SInt32 c = 0; c < 8; ++c) {
                int expect = 0;
                // The column fraction splits the weight between columns 3 and 4, alike in both
                // rows; the row fraction of 0.25 plays no part. In the 8-bit build the alphas are
                // 128 * 255 >> 8 = 127 and 127 * 255 >> 8 = 126.
                if ((r == 2 || r == 3) && c == 3)
                    expect = (near * F) >> kShift;
                if ((r == 2 || r == 3) && c == 4)
                    expect = (far * F) >> kShift;
                EXPECT_EQ(expect, w.Pixel(r, c).alpha) << mode << ": " << r << "," << c;
            }
        // Over a clear pixel the coverage goes into alpha alone, so the colour channel is stored
        // at full strength.
        EXPECT_EQ(F, w.Pixel(2, 3).red);
    }
}

TEST(AntiAliasedLines, RowZeroAndColumnZeroArePainted) {
    PixWorld one(1, 1);
    XiaolinLine dot(one, kRed, eXiaolinPlain, nullptr);
    // The other three pixels of the two-by-two block lie outside the image and must be clipped.
    dot.DoLine(P(0, 0), P(0, 0));
    EXPECT_EQ(Channels(kRed), Channels(one.Pixel(0, 0)));

    // Along row 0 from column 0: both pixels of each step, up to column 6.
    PixWorld w(8, 3);
    XiaolinLine line(w, kRed, eXiaolinPlain, nullptr);
    line.DoLine(P(0, 0), P(0, 5));
    EXPECT_EQ((std::vector<int>{F, F, F, F, F, F, F, 0}), Alphas(w)[0]);
    EXPECT_EQ(std::vector<int>(8, 0), Alphas(w)[1]);
}

TEST(AntiAliasedLines, ClippingAndRejection) {
    PixWorld w(8, 6);
    XiaolinLine line(w, kRed, eXiaolinPlain, nullptr);
    line.DoLine(P(-5, -5), P(-1, 20)); // above
    line.DoLine(P(1, 9), P(5, 12));    // right of the image
    line.DoLine(P(10, 1), P(8, 7));    // below
    EXPECT_EQ(std::vector<std::vector<int>>(6, std::vector<int>(8, 0)), Alphas(w));
    // Across the whole width: clipped to columns 0..7.
    line.DoLine(P(2, -10), P(2, 20));
    EXPECT_EQ(std::vector<int>(8, F), Alphas(w)[2]);
    EXPECT_EQ(std::vector<int>(8, 0), Alphas(w)[3]);
    // The extremes of 16.16 end without touching anything outside.
    line.DoLine(LPoint{INT32_MIN, INT32_MIN}, LPoint{INT32_MAX, INT32_MAX});
    // The distance between these ends does not fit in a signed 32-bit number, so the slope and
    // clipping arithmetic needs a wider type.
    line.DoLine(LPoint{INT32_MAX, INT32_MIN}, LPoint{INT32_MIN, INT32_MAX});
    PixWorld empty;
    XiaolinLine none(empty, kRed, eXiaolinPlain, nullptr);
    none.DoLine(P(0, 0), P(3, 3));
}

TEST(AntiAliasedLines, DiagonalStepsTheMinorEveryStep) {
    PixWorld w(8, 8);
    XiaolinLine line(w, kRed, eXiaolinPlain, nullptr);
    line.DoLine(P(0, 0), P(5, 5));
    // The diagonal and the pixel below it, at full weight.
    for (SInt32 r = 0; r < 8; ++r)
        for (SInt32 c = 0; c < 8; ++c) {
            // Rows are the stepping axis here: step r paints column r in rows r and r + 1 at
            // fraction 0, so the last step, 5, reaches (6, 5) but not (6, 6). The next column has
            // weight 0 and stays clear.
            const bool on = r <= 6 && (c == r || c == r - 1) && c <= 5;
            EXPECT_EQ(on ? F : 0, w.Pixel(r, c).alpha) << r << "," << c;
        }
}

TEST(AntiAliasedLines, EndPointsExchanged) {
    const LPoint a = P(1.3, 0.6), b = P(4.9, 6.2);
    PixWorld forward(8, 7), backward(8, 7);
    // Swapping the ends must give identical pixels, so the result cannot depend on the order in
    // which the caller names them.
    XiaolinLine(forward, kRed, eXiaolinPlain, nullptr).DoLine(a, b);
    XiaolinLine(backward, kRed, eXiaolinPlain, nullptr).DoLine(b, a);
    EXPECT_EQ(Pixels(forward), Pixels(backward));
    // A steep line leaning left walks up from its lower end.
    PixWorld steepF(8, 8), steepB(8, 8);
    XiaolinLine(steepF, kRed, eXiaolinPlain, nullptr).DoLine(P(0.5, 5.2), P(6.7, 1.1));
    XiaolinLine(steepB, kRed, eXiaolinPlain, nullptr).DoLine(P(6.7, 1.1), P(0.5, 5.2));
    EXPECT_EQ(Pixels(steepF), Pixels(steepB));
    // Two empty images would match as well, so a pixel near each end shows that the line was
    // really drawn.
    EXPECT_NE(0, steepF.Pixel(6, 1).alpha);
    EXPECT_NE(0, steepF.Pixel(1, 5).alpha);
}

TEST(AntiAliasedLines, FadedLines) {
    // Row 2 from column 0 to 8: quarter-pixel span 32.
    PixWorld both(10, 4);
    XiaolinLine(both, kRed, eXiaolinFadeBoth, nullptr).DoLine(P(2, 0), P(2, 8));
    const std::vector<int> row = Alphas(both)[2];
    EXPECT_EQ(0, row[0]);
    EXPECT_EQ(0, row[8]);
    EXPECT_EQ(F, row[4]);
    EXPECT_EQ(row[2], row[6]);
    EXPECT_LT(row[2], F);
    EXPECT_GT(row[2], 0);

    // Toward the end: full at the start, none at the end; the caller's end.
    PixWorld toEnd(10, 4), toStart(10, 4);
    XiaolinLine(toEnd, kRed, eXiaolinFadeEnd, nullptr).DoLine(P(2, 0), P(2, 8));
    // The fade follows the end the caller names second, not the left or right one. Column 4 is
    // half way along both lines, so their alphas agree there.
    XiaolinLine(toStart, kRed, eXiaolinFadeEnd, nullptr).DoLine(P(2, 8), P(2, 0));
    EXPECT_EQ(F, toEnd.Pixel(2, 0).alpha);
    EXPECT_EQ(0, toEnd.Pixel(2, 8).alpha);
    EXPECT_EQ(0, toStart.Pixel(2, 0).alpha);
    EXPECT_EQ(F, toStart.Pixel(2, 8).alpha);
    EXPECT_EQ(toEnd.Pixel(2, 4).alpha, toStart.Pixel(2, 4).alpha);
}

TEST(AntiAliasedLines, InvertMixesTowardTheInverse) {
    const EnginePixel grey(CV(F / 2), CV(100), CV(100), CV(100));
    PixWorld w(8, 6);
    FillAll(w, grey);
    XiaolinLine line(w, kRed, eXiaolinInvert, nullptr);
    line.DoLine(P(2.0, 3.5), P(2.0, 3.5));
    // Full coverage below the line's fraction: e = 127 (16-bit 16320).
#if ZKT_IS_16BIT
    const SInt32 k = 16320;
    const int once = (0x8000 - 100) + (((100 - (0x8000 - 100)) * k) >> 15);
    const int twice = (0x8000 - once) + (((once - (0x8000 - once)) * k) >> 15);
#else
    const SInt32 k = 127;
    // The inverse is 155, and k = 127 parts of 256 are held back toward the old 100: (155 * 256 -
    // 55 * 127) >> 8 = 127. A second pass mixes 127 with its inverse 128 and gives 127 again, so
    // at partial coverage inverting does not undo itself.
    const int once = ((255 - 100) * 256 - ((255 - 100) - 100) * k) >> 8;
    const int twice = ((255 - once) * 256 - ((255 - once) - once) * k) >> 8;
#endif
    // The mode also raises alpha from half to full, in both columns the point covers.
    EXPECT_EQ((Argb{F, once, once, once}), Channels(w.Pixel(2, 3)));
    EXPECT_EQ(F, w.Pixel(2, 4).alpha);
    line.DoLine(P(2.0, 3.5), P(2.0, 3.5));
    EXPECT_EQ(twice, w.Pixel(2, 3).red);
    EXPECT_NE(100, twice);

    // A whole-pixel point: full coverage on column 3, inverted twice is the image again.
    PixWorld v(8, 6);
    FillAll(v, grey);
    XiaolinLine line2(v, kRed, eXiaolinInvert, nullptr);
    line2.DoLine(P(2.0, 3.0), P(2.0, 3.0));
    EXPECT_EQ(F - 100, v.Pixel(2, 3).red);
    line2.DoLine(P(2.0, 3.0), P(2.0, 3.0));
    EXPECT_EQ(100, v.Pixel(2, 3).red);
}

std::vector<std::vector<int>> Reds(const PixWorld& w) {
    std::vector<std::vector<int>> g(size_t(w.Height()));
    for (SInt32 r = 0; r < w.Height(); ++r)
        for (SInt32 c = 0; c < w.Width(); ++c)
            g[r].push_back(w.Pixel(r, c).red);
    return g;
}

// If each step painted a pair along the line, neighbouring steps would share a pixel, and
// inverting it twice would take 155 back to 100. This mode must therefore touch each pixel once.
TEST(AntiAliasedLines, AnInvertingLineInvertsEachPixelOnce) {
    // Along row 2 from column 1 to 5: row 2 at full weight from column 1
    // to 6 (the last step's pixels one on), row 3 at weight 0.
    const EnginePixel grey(CV(F), CV(100), CV(100), CV(100));
    PixWorld w(8, 5);
    FillAll(w, grey);
    XiaolinLine(w, kRed, eXiaolinInvert, nullptr).DoLine(P(2, 1), P(2, 5));
    std::vector<std::vector<int>> expected(5, std::vector<int>(8, 100));
    for (int c = 1; c <= 6; ++c)
        expected[2][c] = F - 100;
    EXPECT_EQ(expected, Reds(w));

    // A steep line leaning left walks up from (row 4, column 2) to (0, 4),
    // half a column per row: e alternates 0 and 32640 >> 8 (>> 1 in the
    // 16-bit build). Over black an inverted pixel shows its weight.
    const int e = ZKT_IS_16BIT ? 16320 : 127, a = F - e;
    // In the 8-bit build an inverse of 255 with 127 parts held back gives 255 * 129 >> 8 = 128,
    // which is a; its neighbour holds back 128 and gives 127, which is e. The lower end in row 4
    // also paints row 5, at full weight.
    PixWorld steep(7, 7);
    FillAll(steep, EnginePixel(CV(F), 0, 0, 0));
    XiaolinLine(steep, kRed, eXiaolinInvert, nullptr).DoLine(P(0, 4), P(4, 2));
    const std::vector<std::vector<int>> weights{
        {0, 0, 0, 0, F, 0, 0}, {0, 0, 0, a, e, 0, 0}, {0, 0, 0, F, 0, 0, 0}, {0, 0, a, e, 0, 0, 0},
        {0, 0, F, 0, 0, 0, 0}, {0, 0, F, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0}};
    EXPECT_EQ(weights, Reds(steep));
}

TEST(AntiAliasedLines, ThroughAMixer) {
    CompositeDataBlock d;
    d.fMixApplyMode = ePixelApplyMultiply;
    RGBMix multiply(d);
    const EnginePixel colour(CV(F), CV(F / 2), CV(F / 2), CV(F / 2));
    PixWorld w(4, 4);
    FillAll(w, EnginePixel(CV(F), CV(200), CV(200), CV(200)));
    *w.PixelPtr(2, 1) = EnginePixel(0, 0, 0, 0);
    // The point covers rows 1 and 2 of column 1, the first opaque and the second cleared above.
    // Multiply gives 127 * 200 >> 8 = 99 in the 8-bit build.
    XiaolinLine line(w, colour, eXiaolinPlain, &multiply);
    line.DoLine(P(1, 1), P(1, 1));
    // Over opaque pixels at full coverage the blend itself; over a clear
    // pixel the colour as it is.
    EXPECT_EQ((Argb{F, (F / 2 * 200) >> kShift, (F / 2 * 200) >> kShift, (F / 2 * 200) >> kShift}),
              Channels(w.Pixel(1, 1)));
    EXPECT_EQ(Channels(colour), Channels(w.Pixel(2, 1)));
    EXPECT_EQ(200, w.Pixel(1, 2).red); // weight 0 beside the point
}

TEST(AntiAliasedLines, MixLinePixelMatchesTheMixersComposite) {
    // The settings differ between blocks so that the comparison covers both apply-mode fields,
    // positive and negative values of fMixWithOriginal, and a brightness change.
    std::vector<CompositeDataBlock> blocks(5);
    blocks[0].fMixApplyMode = ePixelApplyScreen;
    blocks[1].fMixApplyMode = ePixelApplyDarken;
    blocks[1].fMixToApplyMode = ePixelApplyAdd;
    blocks[1].fApplyMix = 100;
    blocks[2].fMixApplyMode = ePixelApplyOverlay;
    blocks[2].fMixWithOriginal = 90;
    blocks[3].fMixApplyMode = ePixelApplyDifference;
    blocks[3].fMixWithOriginal = -60;
    blocks[3].fApplyMix = 200;
    blocks[4].fMixApplyMode = ePixelApplyLighten;
    blocks[4].fRedBrightness = 30;
    // All these alphas are above zero, since a clear destination is handled without the mixer.
    const std::vector<EnginePixel> pixels = {
        EnginePixel(CV(F), CV(F / 3), CV(F / 5), CV(F / 2)),
        EnginePixel(CV(F / 3), CV(F), CV(10), CV(F / 7)),
        EnginePixel(CV(F / 2 + 3), CV(0), CV(F), CV(F / 4)),
    };
    const EnginePixel colour(CV(F * 3 / 4), CV(F / 6), CV(F * 5 / 6), CV(F / 2));
    for (const CompositeDataBlock& block : blocks) {
        RGBMix mixer(block);
        for (const EnginePixel& dst : pixels)
            for (SInt32 weight : {F, F / 3, 1}) {
                EnginePixel viaLine = dst;
                MixLinePixel(&viaLine, colour, weight, &mixer);
                EnginePixel src = colour;
                // Full weight keeps the colour's alpha, because the shift would lose one: 191 *
                // 255 >> 8 is 190 in the 8-bit build. Weight 1 scales the alpha down to 0, so a
                // source without coverage is compared as well.
                src.alpha = CV(weight >= F ? colour.alpha : (weight * colour.alpha) >> kShift);
                EnginePixel viaMixer;
                mixer.CompositePixel(viaMixer, src, dst);
                EXPECT_EQ(Channels(viaMixer), Channels(viaLine));
            }
    }
    // A clear destination takes the colour over it without the mixer.
    RGBMix mixer(blocks[0]);
    EnginePixel clear(0, 0, 0, 0);
    MixLinePixel(&clear, colour, F, &mixer);
    EXPECT_EQ(Channels(colour), Channels(clear));
}

} // namespace
