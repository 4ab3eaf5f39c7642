/*
 * Checks the line fetch kernels on hand-computed pixels, then the whole-pixel, horizontal,
 * vertical and bilinear fetchers of a resampler that only shifts its source. The kernel cases fix
 * the rules the fetchers are then held to: weights add up to 256, and colours are weighted by
 * alpha where alphas differ. For the fetchers, Shifted builds a one-to-one mapping at a chosen
 * offset, the mapper's shift kind is asserted first, and a line is fetched into a buffer prefilled
 * with a known pixel. What remains of that prefill tells pixels left alone from pixels cleared or
 * written.
 */
#include "render/resampling/LineFetchKernels.h"
#include "render/resampling/MotionBlurResample.h"

#include "PixelGrids.h"
#include "WritablePixels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace zkt;

namespace {

using pixtest::kFull;
using Channel = decltype(EnginePixel::alpha);

// Alpha takes part in the comparison, so two fully transparent pixels with different colours are
// not the same. Expectations of EnginePixel(0, 0, 0, 0) therefore also demand cleared colour
// channels.
bool Same(const EnginePixel& a, const EnginePixel& b) {
    return pixtest::Channels(a) == pixtest::Channels(b);
}

TEST(LineFetch, AntiFlickerWeightsFilterAroundTheUpperRow) {
    struct Case {
        SInt32 a, w[4];
    };
    // The first argument is the share of the upper filtered row out of 256. At 256 the fourth row
    // drops out, at 0 the first one does, and 128 gives the symmetric 32, 96, 96, 32.
    const Case cases[] = {
        {256, {64, 128, 64, 0}}, {128, {32, 96, 96, 32}}, {0, {0, 64, 128, 64}},
        {64, {16, 80, 112, 48}}, {255, {64, 128, 64, 0}},
    };
    for (const Case& c : cases) {
        SInt32 w[4];
        linefetch::AntiFlickerWeights(c.a, w);
        // Linear interpolation of the 1-2-1 filtered rows s and s + 1.
        const double exact[4] = {c.a / 4.0, (256 - c.a) / 4.0 + c.a / 2.0,
                                 c.a / 4.0 + (256 - c.a) / 2.0, (256 - c.a) / 4.0};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(w[i], c.w[i]) << c.a << " " << i;
            // Integer weights may stray from the exact ones by at most one. For 255 the exact
            // values are 63.75, 127.75, 64.25 and 0.25, while the kernel gives 64, 128, 64 and 0.
            EXPECT_LE(std::abs(w[i] - exact[i]), 1.0);
        }
        // The rounded weights must still total 256, because the mixers shift the weighted sum
        // right by 8; any other total would brighten or darken a uniform area.
        EXPECT_EQ(w[0] + w[1] + w[2] + w[3], 256);
    }
}

TEST(LineFetch, PixelMixersFollowTheirAlphaCases) {
    const Channel f = Channel(kFull), h = Channel(kFull / 2);
    const EnginePixel clear(0, 0, 0, 0);
    // Equal alphas: colours without alpha weighting (Q + (P - Q) * a / 256,
    // rounded down).
    EXPECT_TRUE(
        Same(linefetch::MixTwoPixels(EnginePixel(h, 200, 0, 100), EnginePixel(h, 100, 50, 100), 64),
             EnginePixel(h, 125, 37, 100)));
    // Alpha 0 against opaque at weight 128: the opaque colour, alpha halved.
    EXPECT_TRUE(Same(linefetch::MixTwoPixels(clear, EnginePixel(f, 10, 20, 30), 128),
                     EnginePixel(Channel(kFull * 128 / 256), 10, 20, 30)));
    // The weight belongs to the first pixel, so here the opaque side keeps 64/256 of its alpha:
    // 255 * 64 / 256 gives 63 in the 8-bit build. The transparent side adds no colour.
    EXPECT_TRUE(Same(linefetch::MixTwoPixels(EnginePixel(f, 10, 20, 30), clear, 64),
                     EnginePixel(Channel(kFull * 64 / 256), 10, 20, 30)));
    const EnginePixel same(h, 1, 2, 3);
    EXPECT_TRUE(Same(linefetch::MixTwoPixels(same, same, 77), same));

    // Different alphas: colours weighted by alpha times weight.
    const EnginePixel p(f, 200, 0, 40), q(h, 0, 100, 40);
    // In the 8-bit build the weights are 127.5 for p and 63.5 for q, so red is about 200 * 127.5 /
    // 191 = 133.5 and green about 100 * 63.5 / 191 = 33.2. Blue is equal on both sides and has to
    // survive the division.
    const EnginePixel m = linefetch::MixTwoPixels(p, q, 128);
    const double wp = double(kFull) * 128 / 256, wq = double(kFull / 2) * 128 / 256;
    EXPECT_NEAR(m.red, 200 * wp / (wp + wq), 1.0);
    EXPECT_NEAR(m.green, 100 * wq / (wp + wq), 1.0);
    EXPECT_NEAR(m.blue, 40, 1.0);
    EXPECT_NEAR(m.alpha, (kFull + kFull / 2) / 2.0, 1.0);

    // The first row with anti-flicker: the missing row above is transparent.
    const EnginePixel c(f, 90, 60, 30);
    const EnginePixel top = linefetch::FilterThreeRows(clear, c, c);
    // Rows weigh 64, 128 and 64, and the clear upper one adds no alpha: 255 * 192 >> 8 = 191 in
    // the 8-bit build.
    EXPECT_EQ(top.alpha, Channel((UInt32(kFull) * 128 + UInt32(kFull) * 64) >> 8));
    // The colour of the two rows present, within the reciprocal's rounding.
    EXPECT_NEAR(top.red, 90, 1);
    EXPECT_NEAR(top.green, 60, 1);
    EXPECT_NEAR(top.blue, 30, 1);
    // With equal alphas the 1-2-1 filter applies to the colours directly: (40 + 2 * 80 + 0) / 4 =
    // 50, and the alpha passes through unchanged.
    EXPECT_TRUE(Same(linefetch::FilterThreeRows(EnginePixel(h, 40, 0, 0), EnginePixel(h, 80, 0, 0),
                                                EnginePixel(h, 0, 0, 0)),
                     EnginePixel(h, 50, 0, 0)));

    // Four rows: equal alphas mix plainly.
    const EnginePixel rows[4] = {EnginePixel(f, 0, 0, 0), EnginePixel(f, 100, 0, 0),
                                 EnginePixel(f, 200, 0, 0), EnginePixel(f, 40, 0, 0)};
    const SInt32 w[4] = {32, 96, 96, 32};
    // The sum is 9600 + 19200 + 1280 = 30080, and shifting right by 8 cuts 117.5 down to 117.
    EXPECT_EQ(linefetch::MixFourPixels(rows, w).red, (96 * 100 + 96 * 200 + 32 * 40) >> 8);
    // Alpha only where the weight is 0: nothing to weigh, transparent.
    const EnginePixel none[4] = {clear, clear, clear, EnginePixel(f, 9, 9, 9)};
    // The one opaque pixel sits under the zero weight, so the weighted alpha sum is 0 and there is
    // nothing to divide by. The mixer must return a clear pixel in that case.
    const SInt32 upper[4] = {32, 96, 128, 0};
    EXPECT_TRUE(Same(linefetch::MixFourPixels(none, upper), clear));

    // The layer's alpha scales its own colour and the share taken from the background, and the
    // result is opaque. In the 8-bit build h is 127, so red is 200 * 127 >> 8 = 99 and blue is 100
    // - 50 = 50, the negative product being rounded down.
    EXPECT_TRUE(
        Same(linefetch::CompositeOverColour(EnginePixel(h, 200, 0, 0), EnginePixel(f, 0, 0, 100)),
             EnginePixel(f, Channel(200 * h >> (ZKT_IS_16BIT ? 15 : 8)), 0,
                         Channel(100 + std::floor(-100.0 * h / (ZKT_IS_16BIT ? 32768 : 256))))));
}

// A source of distinct pixels with varied alpha.
void FillSource(const PixWorld& w) {
    // Red is 10 * x + y, which is unique as long as there are at most ten rows, so a pixel fetched
    // from the wrong column or row is noticed.
    for (SInt32 y = 0; y < w.Height(); ++y)
        for (SInt32 x = 0; x < w.Width(); ++x)
            *w.PixelPtr(y, x) = EnginePixel(Channel(kFull - x * 3), Channel(10 * x + y),
                                            Channel(7 * y), Channel(x * y));
}

// The single-quad resampler that places the source's top-left corner at
// (x, y) of a width x height destination.
std::unique_ptr<MotionBlurResample> Shifted(const PixWorld& src, float x, float y, SInt32 width,
                                            SInt32 height, UInt8 transparency, SInt32 split,
                                            const DistortionData* data, FloatRect& crop) {
    // The crop belongs to the caller and is filled in here, so the address handed to the resampler
    // remains valid after this function returns.
    crop = FloatRect{0, 0, float(src.Width()), float(src.Height())};
    const float r = x + float(src.Width()), b = y + float(src.Height());
    // The corners run clockwise from the top left. Their distances equal the source's size, which
    // keeps the scale at one and leaves only the shift for the mapper to classify.
    const Vector2 corners[4] = {Vector2(x, y), Vector2(r, y), Vector2(r, b), Vector2(x, b)};
    return std::make_unique<MotionBlurResample>(nullptr, src, height, width, split, 0, corners,
                                                &crop, 0.0f, nullptr, 0, nullptr, transparency,
                                                data, nullptr);
}

TEST(LineFetch, WholePixelShiftsCopyAndFinishTheRestByMode) {
    PixWorld src(6, 5);
    FillSource(src);
    const EnginePixel marker(1, 2, 3, 4), bg(Channel(kFull), 9, 9, 9);
    struct Case {
        float x, y;
        UInt8 transparency;
        SInt32 split;    // 1: two snapshots, motion blur
        bool background; // composite mode 1
    };
    // The offsets cover a source inside the destination, one cut off on the left, one cut off at
    // the top and one starting at row 9, below all six lines, where each pixel is handled as
    // outside.
    const Case cases[] = {
        {2, 1, kLayerWithAlpha, 0, false},  {2, 1, kLayerOpaque, 0, false},
        {-3, 2, kLayerWithAlpha, 0, false}, {1, -2, kLayerWithAlpha, 1, false},
        {0, 9, kLayerWithAlpha, 0, false},  {0, 9, kLayerWithAlpha, 1, false},
        {2, 1, kLayerWithAlpha, 0, true},
    };
    for (const Case& c : cases) {
        DistortionData data;
        data.compositeFlag = c.background ? 1 : 0;
        data.backgroundFlag = c.background ? 1 : 0;
        data.secondColour = bg;
        FloatRect crop;
        auto r = Shifted(src, c.x, c.y, 7, 6, c.transparency, c.split, &data, crop);
        // The fetcher under test is called directly, so the mapper must first agree that this is a
        // whole-pixel shift; otherwise the comparison below would concern a path the resampler
        // would not choose.
        ASSERT_EQ(r->GetLineMapper(0)->GetShiftKind(), 1);
        for (SInt32 line = 0; line < 6; ++line) {
            std::vector<EnginePixel> out(7, marker);
            r->FetchWholePixelLine(line, out.data(), 0);
            for (SInt32 j = 0; j < 7; ++j) {
                // Destination to source is a plain subtraction. With x = 2, pixel 2 shows column
                // 0; with x = -3, pixel 0 shows column 3, and pixels 3 to 6 lie outside the
                // source.
                const SInt32 sx = j - SInt32(c.x), sy = line - SInt32(c.y);
                const bool inside = sx >= 0 && sx < 6 && sy >= 0 && sy < 5;
                EnginePixel want = marker;
                if (inside) {
                    // A plain copy takes the alpha along even for an opaque layer, so the varied
                    // alpha of FillSource is expected back unchanged.
                    want = src.Pixel(sy, sx);
                } else if (c.background) {
                    want = bg;
                } else if (c.split == 1) {
                    // With two snapshots the line feeds a sum, so pixels outside the source must
                    // be cleared; a single snapshot leaves them as they were.
                    want = EnginePixel(0, 0, 0, 0);
                }
                // Over the background colour every pixel is opaque.
                if (c.background && inside) {
                    EXPECT_EQ(out[size_t(j)].alpha, Channel(kFull));
                    continue;
                }
                EXPECT_TRUE(Same(out[size_t(j)], want))
                    << c.x << "," << c.y << " line " << line << " pixel " << j;
            }
        }
    }
}

TEST(LineFetch, HorizontalFractionMixesWithTransparentBeyondTheEdges) {
    // A uniform opaque source placed 2.5 pixels in: column offset -3, so
    // the first sample starts at source column -1.
    PixWorld src(4, 3);
    const EnginePixel c(Channel(kFull), 50, 100, 150);
    for (SInt32 y = 0; y < 3; ++y)
        std::fill_n(&pixtest::WritablePixel(src, y, 0), 4, c);
    const EnginePixel marker(1, 2, 3, 4);
    for (UInt8 transparency : {kLayerWithAlpha, kLayerOpaque}) {
        FloatRect crop;
        auto r = Shifted(src, 2.5f, 0, 8, 3, transparency, 0, nullptr, crop);
        const RectangleMapper& m = *r->GetLineMapper(0);
        ASSERT_EQ(m.GetShiftKind(), 3);
        // Pixel j mixes source columns j - 3 and j - 2. Pixel 2 thus straddles columns -1 and 0,
        // and pixel 6 columns 3 and 4, the two places where one neighbour is missing.
        ASSERT_EQ(m.GetFractionalColumnOffset(), -3);
        const SInt32 a = m.GetColumnWeight();
        std::vector<EnginePixel> out(8, marker);
        r->FetchHorizontalLine(1, out.data(), 0);
        // Pixels 0 and 1 would read only columns left of the source, so nothing is written there.
        // Pixel 7 is the same case on the right, with columns 4 and 5.
        EXPECT_TRUE(Same(out[0], marker));
        EXPECT_TRUE(Same(out[1], marker));
        // Pixel 2: transparent left, c right; pixel 6: c left, transparent right.
        const bool opaque = transparency == kLayerOpaque;
        // The column weight counts for the left neighbour. At the first pixel the source is the
        // right neighbour and gets 256 - a; at the last pixel it is the left one and gets a.
        const Channel firstAlpha = opaque ? Channel(kFull) : Channel(kFull * (256 - a) >> 8);
        const Channel lastAlpha = opaque ? Channel(kFull) : Channel(kFull * a >> 8);
        // An opaque layer keeps full alpha, so the missing neighbour darkens the colour as if it
        // were black. With alpha the fade is carried by the alpha and the colour stays at 50.
        const Channel firstRed = opaque ? Channel(50 * (256 - a) >> 8) : Channel(50);
        const Channel lastRed = opaque ? Channel(50 * a >> 8) : Channel(50);
        EXPECT_EQ(out[2].alpha, firstAlpha);
        EXPECT_NEAR(out[2].red, firstRed, 1);
        for (SInt32 j = 3; j < 6; ++j)
            EXPECT_TRUE(Same(out[size_t(j)], c)) << j;
        EXPECT_EQ(out[6].alpha, lastAlpha);
        EXPECT_NEAR(out[6].red, lastRed, 1);
        EXPECT_TRUE(Same(out[7], marker));
    }
}

TEST(LineFetch, FractionalRowsReachOneRowBeyondEachEdge) {
    // A uniform source placed half a row (and for the bilinear kind half a
    // column) down: the first line mixes with the missing row above.
    PixWorld src(4, 4);
    const EnginePixel c(Channel(kFull), 50, 100, 150);
    pixtest::FillWorld(src, c);
    const EnginePixel marker(1, 2, 3, 4);
    for (bool both : {false, true}) {
        FloatRect crop;
        auto r = Shifted(src, both ? 0.5f : 0.0f, 0.5f, 5, 6, kLayerWithAlpha, 0, nullptr, crop);
        const RectangleMapper& m = *r->GetLineMapper(0);
        // The vertical fetcher belongs to shift kind 2 and the bilinear one to kind 4. Half a
        // column is added only for the latter, which is all that separates the two rounds.
        ASSERT_EQ(m.GetShiftKind(), both ? 4 : 2);
        ASSERT_EQ(m.GetFractionalRowOffset(), -1);
        const SInt32 a = m.GetRowWeight();
        for (SInt32 line = 0; line < 6; ++line) {
            std::vector<EnginePixel> out(5, marker);
            if (both)
                r->FetchBilinearLine(line, out.data(), 0);
            else
                r->FetchVerticalLine(line, out.data(), 0);
            // Rows line - 1 and line; line 5 needs row 5, past the one allowed.
            const EnginePixel& p = out[2];
            if (line == 5) {
                EXPECT_TRUE(Same(p, marker));
                continue;
            }
            const Channel alpha = line == 0   ? Channel(kFull * (256 - a) >> 8)
                                  : line == 4 ? Channel(kFull * a >> 8)
                                              : Channel(kFull);
            EXPECT_EQ(p.alpha, alpha) << both << " line " << line;
            EXPECT_NEAR(p.red, 50, 1);
            EXPECT_NEAR(p.blue, 150, 1);
        }
    }
}

TEST(LineFetch, AntiFlickerWholePixelsOfTheFirstRow) {
    PixWorld src(3, 3);
    const EnginePixel c(Channel(kFull), 120, 60, 200);
    for (SInt32 y = 0; y < 3; ++y)
        std::fill_n(&pixtest::WritablePixel(src, y, 0), 3, c);
    for (UInt8 transparency : {kLayerWithAlpha, kLayerOpaque}) {
        DistortionData data;
        data.compositeFlag = 1;
        data.antiFlickerFlag = 1;
        FloatRect crop;
        auto r = Shifted(src, 0, 0, 3, 3, transparency, 0, &data, crop);
        // Anti-flicker needs both flags: the composite flag has to be set along with its own flag,
        // otherwise the filter is not turned on.
        ASSERT_TRUE(r->GetAntiFlicker());
        std::vector<EnginePixel> out(3, EnginePixel(0, 0, 0, 0));
        r->FetchWholePixelLine(0, out.data(), 0);
        for (const EnginePixel& p : out) {
            if (transparency == kLayerOpaque) {
                // For an opaque layer the missing upper row counts as black while the alpha stays
                // full, so 120, 60 and 200 drop to three quarters: 90, 45 and 150.
                EXPECT_TRUE(Same(p, EnginePixel(Channel(kFull), Channel((0 + 2 * 120 + 120) >> 2),
                                                Channel((2 * 60 + 60) >> 2),
                                                Channel((2 * 200 + 200) >> 2))));
            } else {
                // Composited over the (transparent) destination: alpha 3/4.
                EXPECT_EQ(p.alpha, Channel((UInt32(kFull) * 128 + UInt32(kFull) * 64) >> 8));
                // The clear upper row lowers only the alpha here. Red keeps the 120 of the rows
                // present, give or take one for the rounding of the division.
                EXPECT_NEAR(p.red, 120, 1);
            }
        }
    }
}

} // namespace
