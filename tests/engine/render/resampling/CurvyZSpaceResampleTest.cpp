/*
 * Checks quad and box sampling against area means taken from the same source picture. Four 24.8
 * corners go to MixQuad or MixQuadAlpha, or box sides to BoxAreaPixel, and the result is compared
 * with an exact mean or a fixed value. Expected colours are weighted by alpha, so transparent
 * pixels thin a result without tinting it. The wrap and test modes are constructor arguments,
 * which is why the quad tests build a new resampler for each case over one shared source.
 */
#include "render/resampling/CurvyZSpaceResample.h"

#include "AreaMeans.h"
#include "FixedPoints.h"
#include "TestHost.h"

#include <gtest/gtest.h>

#include <vector>

using namespace zkt;
using areatest::Mean;
using fixtest::Pt;

namespace {

constexpr SInt32 P = 256; // one pixel in 24.8
constexpr SInt32 kFull = kEngineChannelMax;

FloatRect Crop(float w, float h) {
    FloatRect r;
    r.right = w;
    r.bottom = h;
    return r;
}

// The mean of two boxes of equal area.
Mean Together(const Mean& a, const Mean& b) {
    Mean m;
    m.alpha = (a.alpha + b.alpha) / 2;
    // Colours are weighted by alpha: alphas 1 and 3 take a quarter of a's colour and three
    // quarters of b's. When both are zero the colours stay as Mean starts them, which avoids a
    // division by zero.
    const double s = a.alpha + b.alpha;
    if (s > 0) {
        m.red = (a.red * a.alpha + b.red * b.alpha) / s;
        m.green = (a.green * a.alpha + b.green * b.alpha) / s;
        m.blue = (a.blue * a.alpha + b.blue * b.alpha) / s;
    }
    return m;
}

TEST(CurvyZSpaceResample, MixQuadByFootprint) {
    PixWorld src(60, 20), dst(4, 4);
    areatest::RandomImage(src, 23);
    TestHost host;
    using areatest::AreaMean;
    // In the seam cases the left corners have the larger x, 50 against 10. Wrap 1 takes that as
    // leaving over the right edge and coming back at the left; wrap 0 takes it as the plain span
    // 10 to 50.
    struct Case {
        const char* name;
        UInt8 wrap, test;
        Fixed24Point p[4];
        Mean expected;
        bool transparent;
    };
    // The middle of pixel (5, 6): 5 × 256 + 128 = 1408 across and 1664 down.
    const Fixed24Point dot = Pt(5 * P + 128, 6 * P + 128);
    const std::vector<Case> cases = {
        // A zero-size footprint becomes the one pixel it lies in.
        {"point", 0, 0, {dot, dot, dot, dot}, AreaMean(src, 5, 6, 6, 7), false},
        {"point, box test", 0, 3, {dot, dot, dot, dot}, AreaMean(src, 5, 6, 6, 7), false},
        // Corners 10 pixels in from both side edges: the two edge strips.
        {"seam, wrap",
         1,
         3,
         {Pt(50 * P, 4 * P), Pt(10 * P, 4 * P), Pt(50 * P, 8 * P), Pt(10 * P, 8 * P)},
         Together(AreaMean(src, 50, 60, 4, 8), AreaMean(src, 0, 10, 4, 8)),
         false},
        {"seam, flat",
         0,
         3,
         {Pt(50 * P, 4 * P), Pt(10 * P, 4 * P), Pt(50 * P, 8 * P), Pt(10 * P, 8 * P)},
         AreaMean(src, 10, 50, 4, 8),
         false},
        // Wholly above the crop under the row test.
        {"above",
         0,
         2,
         {Pt(P, -4 * P), Pt(2 * P, -4 * P), Pt(P, -3 * P), Pt(2 * P, -3 * P)},
         {},
         true},
        // Across the crop bottom: the rows below count as transparent area.
        {"across bottom",
         0,
         3,
         {Pt(3 * P, 19 * P), Pt(5 * P, 19 * P), Pt(3 * P, 21 * P), Pt(5 * P, 21 * P)},
         AreaMean(src, 3, 5, 19, 21),
         false},
        // Large footprints the modes give no sampler for: transparent.
        {"mode 2",
         2,
         3,
         {Pt(50 * P, 4 * P), Pt(10 * P, 4 * P), Pt(50 * P, 8 * P), Pt(10 * P, 8 * P)},
         {},
         true},
        {"tiled, partly",
         3,
         3,
         {Pt(50 * P, -P), Pt(10 * P, -P), Pt(50 * P, 8 * P), Pt(10 * P, 8 * P)},
         {},
         true},
    };
    for (const Case& c : cases) {
        CurvyZSpaceResample r(&host, src, Crop(60, 20), c.wrap, c.test, &dst);
        // Starts nonzero, so a transparent case passes only if MixQuad really writes zeros.
        EnginePixel out(1, 2, 3, 4);
        r.MixQuad(c.p[0], c.p[1], c.p[2], c.p[3], out);
        if (c.transparent)
            EXPECT_TRUE(areatest::Near(out, EnginePixel(0, 0, 0, 0), 0)) << c.name;
        else
            EXPECT_TRUE(areatest::Near(out, c.expected, areatest::kEdgeTolA, areatest::kEdgeTolC))
                << c.name << ": " << out.alpha << " " << out.red << " vs " << c.expected.alpha
                << " " << c.expected.red;
    }
}

TEST(CurvyZSpaceResample, MixQuadAlphaByWrapMode) {
    PixWorld src(40, 20), dst(4, 4);
    src.Fill(EnginePixel(kFull, 0, 0, 0));
    TestHost host;
    // Five pixels in from both sides of the 40-pixel width. The source is solid and opaque, so
    // sampling any part of it gives full alpha. Mode 3 does so here, with rows 4 to 8 inside the
    // crop, unlike the tiled MixQuad case that starts at row -1.
    const Fixed24Point seam[4] = {Pt(35 * P, 4 * P), Pt(5 * P, 4 * P), Pt(35 * P, 8 * P),
                                  Pt(5 * P, 8 * P)};
    const struct {
        UInt8 wrap;
        SInt32 alpha;
    } cases[] = {{0, kFull}, {1, kFull}, {3, kFull}, {2, 0}};
    for (const auto& c : cases) {
        CurvyZSpaceResample r(&host, src, Crop(40, 20), c.wrap, 3, &dst);
        EXPECT_NEAR(r.MixQuadAlpha(seam[0], seam[1], seam[2], seam[3]), c.alpha,
                    areatest::kEdgeTolA)
            << int(c.wrap);
    }
}

TEST(CurvyZSpaceResample, BoxAreaPixel) {
    PixWorld src(8, 8), dst(1, 1);
    areatest::RandomImage(src, 3);
    TestHost host;
    CurvyZSpaceResample r(&host, src, Crop(8, 8), 0, 3, &dst);
    EnginePixel out;
    // One whole opaque pixel comes back unchanged.
    const EnginePixel opaque(kFull, kFull / 3, kFull / 5, kFull);
    src.LineStart(2)[3] = opaque;
    EXPECT_EQ(r.BoxAreaPixel(&out, 3 * P, 4 * P, 2 * P, 3 * P), &out);
    EXPECT_TRUE(areatest::Near(out, opaque, 0));
    // Half over transparent pixels: the opaque half's colour, alpha half.
    const EnginePixel colour(kFull, kFull / 2, kFull / 4, kFull / 8);
    // Column 1 has alpha 0 but full colour, so a mean that ignored alpha would come out too
    // bright.
    for (SInt32 y = 4; y < 6; ++y) {
        src.LineStart(y)[0] = colour;
        src.LineStart(y)[1] = EnginePixel(0, kFull, kFull, kFull);
    }
    r.BoxAreaPixel(&out, 0, 2 * P, 4 * P, 6 * P);
    EXPECT_NEAR(out.alpha, (kFull + 1) / 2, kFull / 255.0);
    // The expected pixel borrows the alpha just checked, so only colour is judged here.
    EXPECT_TRUE(areatest::Near(out, EnginePixel(out.alpha, colour.red, colour.green, colour.blue),
                               ZKT_IS_16BIT ? 4 : 1));
    // Fractional boxes over a mixed picture against the exact mean.
    areatest::RandomImage(src, 9);
    // The first box runs from 64 / 256 = 0.25 to 5.125 across, so its border pixels count in part;
    // the second lies on whole pixels.
    const struct {
        SInt32 x0, x1, y0, y1;
    } boxes[] = {{64, 5 * P + 32, 96, 3 * P + 200}, {2 * P, 8 * P, 0, 8 * P}, {300, 700, 3, 900}};
    for (const auto& b : boxes) {
        r.BoxAreaPixel(&out, b.x0, b.x1, b.y0, b.y1);
        const Mean m =
            areatest::AreaMean(src, b.x0 / 256.0, b.x1 / 256.0, b.y0 / 256.0, b.y1 / 256.0);
        EXPECT_TRUE(areatest::Near(out, m, areatest::kEdgeTolA, areatest::kEdgeTolC))
            << b.x0 << ": " << out.alpha << " " << out.red << " vs " << m.alpha << " " << m.red;
    }
    // All transparent: transparent.
    src.Fill(EnginePixel(0, kFull, kFull, kFull));
    r.BoxAreaPixel(&out, 64, 3 * P, 64, 3 * P);
    EXPECT_TRUE(areatest::Near(out, EnginePixel(0, 0, 0, 0), 0));
}

} // namespace
