/*
 * Checks that coverage read from a separate alpha map equals the coverage of an image carrying the
 * same alpha. One Pattern is written both to an AlphaMap and to the alpha of a PixWorld, and the
 * two resamplers are then asked for the same boxes in 24.8 coordinates. The geometry resampler
 * handed to the map version has a source whose alpha differs from the map, so a result taken from
 * the wrong place shows up. The last test covers quads that cross the horizontal seam.
 */
#include "render/resampling/AlphaMapResample.h"

#include "FixedPoints.h"
#include "PixelGrids.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace zkt;

namespace {

using pixtest::kFull;

using fixtest::Pt;

MotionBlurResample Geometry(const PixWorld& src, UInt8 transparency) {
    return MotionBlurResample(nullptr, src, src.Width(), 0, true, 0, 0, 0, float(src.Width()),
                              float(src.Height()), 0, 0.0f, transparency, nullptr, nullptr);
}

// Alpha of pixel (x, y) for the patterns of the tests.
using Pattern = std::function<AlphaMap::Value(SInt32 x, SInt32 y)>;

void FillMap(AlphaMap& map, const Pattern& f) {
    for (SInt32 y = 0; y < map.height; ++y)
        for (SInt32 x = 0; x < map.width; ++x)
            map.rows[y][x] = f(x, y);
}

// The const reference protects the PixWorld object, not its pixels, which are written through
// PixelPtr. The colours are arbitrary, as the tests compare coverage alone.
void FillImage(const PixWorld& w, const Pattern& f) {
    for (SInt32 y = 0; y < w.Height(); ++y)
        for (SInt32 x = 0; x < w.Width(); ++x)
            *w.PixelPtr(y, x) = EnginePixel(f(x, y), 7, 8, 9);
}

struct Box {
    SInt32 l, r, t, b;
};

TEST(AlphaMapResample, CoverageIsTheSourceCoverageOfAnImageWithTheMapsAlpha) {
    const SInt32 w = 64, h = 48;
    const Pattern patterns[] = {
        [](SInt32, SInt32) { return AlphaMap::Value(kFull); },
        [](SInt32, SInt32) { return AlphaMap::Value(0); },
        // Rows alternating clear and opaque: the sample grids see only some.
        [](SInt32, SInt32 y) { return AlphaMap::Value(y % 2 ? kFull : 0); },
        [](SInt32 x, SInt32 y) { return AlphaMap::Value((x * 7 + y * 13) % (kFull + 1)); },
    };
    // Small, tall, wide and big boxes, inside and across the crop.
    const Box boxes[] = {
        {300, 900, 400, 1000},          {1000, 1300, 256, 40 * 256}, {256, 60 * 256, 1000, 1400},
        {128, 62 * 256, 100, 46 * 256}, {-500, 700, 300, 900},       {60 * 256, 70 * 256, 0, 2000},
    };
    for (const Pattern& f : patterns) {
        // The geometry's source: opaque, colourful, and not the map.
        PixWorld layer(w, h);
        FillImage(layer, [](SInt32, SInt32) { return AlphaMap::Value(kFull); });
        MotionBlurResample geometry = Geometry(layer, kLayerOpaque);
        AlphaMap map(nullptr, h, w);
        FillMap(map, f);
        AlphaMapResample byMap(geometry, &map);
        // The geometry was built as opaque. If that flag carried over, a mixer could return full
        // coverage without looking at the map.
        EXPECT_FALSE(byMap.IsOpaqueSource());

        PixWorld reference(w, h);
        FillImage(reference, f);
        MotionBlurResample byImage = Geometry(reference, kLayerWithAlpha);
        for (const Box& b : boxes) {
            const UInt32 bw = UInt32(b.r - b.l), bh = UInt32(b.b - b.t);
            const Fixed24Point q[4] = {Pt(b.l, b.t), Pt(b.r, b.t), Pt(b.l, b.b), Pt(b.r, b.b)};
            // Compared for equality, without a tolerance: both resamplers have to pick the same
            // samples, also where a large box is sampled sparsely and the result is far from the
            // true mean.
            EXPECT_EQ(byMap.MixQuadAlpha(q[0], q[1], q[2], q[3]),
                      byImage.MixQuadAlpha(q[0], q[1], q[2], q[3]))
                << b.l << "," << b.t;
            EXPECT_EQ(byMap.MixOneEdgeAlphaSubSample(b.l, b.r, bw, b.t, b.b, bh),
                      byImage.MixOneEdgeAlphaSubSample(b.l, b.r, bw, b.t, b.b, bh));
            // This mixer is compared just for boxes wholly inside the crop. The crop ends at 64 *
            // 256 = 16384, so the box reaching 17920 is left out, as is the one starting at -500.
            if (b.l >= 0 && b.r <= w * 256 && b.t >= 0 && b.b <= h * 256) {
                EXPECT_EQ(byMap.MixOneAlphaCommon(b.l, b.r, bw, b.t, b.b, bh),
                          byImage.MixOneAlphaCommon(b.l, b.r, bw, b.t, b.b, bh));
            }
        }
    }
}

TEST(AlphaMapResample, UniformMapsGiveFullOrNoCoverage) {
    PixWorld layer(32, 32);
    // A clear layer, so that full coverage can come from the map alone.
    FillImage(layer, [](SInt32, SInt32) { return AlphaMap::Value(0); });
    MotionBlurResample geometry = Geometry(layer, kLayerWithAlpha);
    AlphaMap map(nullptr, 32, 32);
    for (AlphaMap::Value v : {AlphaMap::Value(kFull), AlphaMap::Value(0)}) {
        FillMap(map, [v](SInt32, SInt32) { return v; });
        AlphaMapResample r(geometry, &map);
        for (const Box& b : {Box{256, 1024, 256, 1024}, Box{100, 7000, 512, 600},
                             Box{300, 400, 0, 8000}, Box{0, 8192, 0, 8192}}) {
            const Fixed24Point q[4] = {Pt(b.l, b.t), Pt(b.r, b.t), Pt(b.l, b.b), Pt(b.r, b.b)};
            EXPECT_EQ(r.MixQuadAlpha(q[0], q[1], q[2], q[3]), v) << b.l << "," << b.r;
        }
    }
}

TEST(CurvyAlphaMapResample, WrapModeChoosesTheQuadMixer) {
    // The map's left half opaque; a quad from 95 % across the seam to 10 %.
    const SInt32 w = 100, h = 10;
    PixWorld layer(w, h);
    MotionBlurResample geometry = Geometry(layer, kLayerOpaque);
    AlphaMap map(nullptr, h, w);
    FillMap(map, [](SInt32 x, SInt32) { return AlphaMap::Value(x < 50 ? kFull : 0); });
    // The left corners have the larger x: the quad starts at column 95, leaves at 100 and comes in
    // again at 0 to end at column 10.
    const Fixed24Point q[4] = {Pt(95 * 256, 512), Pt(10 * 256, 512), Pt(95 * 256, 1280),
                               Pt(10 * 256, 1280)};
    const CurvyAlphaMapResample plain(geometry, &map, 0), wrapped(geometry, &map, 1),
        wrapped3(geometry, &map, 3), none(geometry, &map, 2);
    EXPECT_EQ(plain.MixQuadAlpha(q[0], q[1], q[2], q[3]),
              plain.BaseResample::MixQuadAlpha(q[0], q[1], q[2], q[3]));
    // Seam split: strips [0, 10) opaque and [95, 100) clear, by their widths.
    const EngineChannel split = EngineChannel(UInt32(kFull) * 2560 / 3840);
    // The opaque strip is 2560 wide and the clear one 1280, so two thirds of full scale remain:
    // 170 of 255.
    EXPECT_EQ(wrapped.MixQuadAlpha(q[0], q[1], q[2], q[3]), split);
    EXPECT_EQ(wrapped3.MixQuadAlpha(q[0], q[1], q[2], q[3]), split);
    // Guards the two checks above: if the plain mixer gave the same number, they could not tell
    // the modes apart.
    EXPECT_NE(plain.MixQuadAlpha(q[0], q[1], q[2], q[3]), split);
    EXPECT_EQ(none.MixQuadAlpha(q[0], q[1], q[2], q[3]), 0);
    EXPECT_EQ(wrapped.GetWrapMode(), 1);
}

} // namespace
