#include "render/particles/SolidRectangle.h"

#include "TestHost.h"
#include "image/PixWorld.h"
#include "image/RGBMix.h"
#include "render/particles/ParticleCamera.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using namespace zkt;

namespace {

constexpr SInt32 kFull = ZKT_IS_16BIT ? 0x8000 : 255;

// An 8-bit edge coverage as the alpha it gives an opaque colour over a
// transparent pixel, in this build's scale.
SInt32 AlphaOf(SInt32 c) {
#if ZKT_IS_16BIT
    return c == 255 ? 0x8000 : (SInt32(0x8000) * ((c * 257) >> 1)) >> 15;
#else
    return c == 255 ? 255 : (255 * c) >> 8;
#endif
}

struct Frame {
    TestHost host;
    ParticleCamera camera{&host};
    PixWorld image{20, 20};
    EnginePixel colour{EngineChannel(kFull), EngineChannel(kFull), EngineChannel(kFull),
                       EngineChannel(kFull)};

    Frame() {
        // World x and y are frame pixels at depth 0.
        camera.Init(0, 0, 0, 1, 1000, 1000, ShortRect(), 1000, 1000, Vector3(), false, false, 0, 0);
        image.Fill(EnginePixel(0, 0, 0, 0));
    }
    void Draw(float x, float y, float w, float h, RGBMix* mixer = nullptr) {
        SolidRectangle r(&host, &colour, w, h, mixer);
        r.Draw(&image, x, y, 0, &camera);
    }
    std::vector<SInt32> Row(SInt32 row, SInt32 x0, SInt32 x1) const {
        std::vector<SInt32> a;
        for (SInt32 x = x0; x <= x1; ++x)
            a.push_back(image.Pixel(row, x).alpha);
        return a;
    }
    std::vector<SInt32> Column(SInt32 column, SInt32 y0, SInt32 y1) const {
        std::vector<SInt32> a;
        for (SInt32 y = y0; y <= y1; ++y)
            a.push_back(image.Pixel(y, column).alpha);
        return a;
    }
};

TEST(SolidRectangle, RimsAtHighQuality) {
    // A 4 x 4 box: edges at 8 and 12 (whole pixels), then shifted by 255/256.
    const SInt32 F = kFull;
    {
        Frame f;
        f.Draw(10, 10, 4, 4);
        // The left edge on a boundary: the column before is drawn whole, the
        // right rim has coverage 0.
        EXPECT_EQ((std::vector<SInt32>{0, F, F, F, F, F, 0, 0}), f.Row(10, 6, 13));
        EXPECT_EQ((std::vector<SInt32>{0, F, F, F, F, F, 0, 0}), f.Column(10, 6, 13));
        EXPECT_EQ(F, f.image.Pixel(7, 7).alpha) << "corner 255 x 256 >> 8";
    }
    {
        Frame f;
        const float x = 10 + 255 / 256.0f;
        f.Draw(x, 10.5f, 4, 4);
        // Left fraction 255/256: coverage 0 on the left, the interior one
        // column later, the right rim at 255.
        EXPECT_EQ((std::vector<SInt32>{0, 0, F, F, F, F, 0}), f.Row(10, 7, 13));
        // Rows: top at 8.5 (coverage 127 before row 9), bottom at 12.5 (128).
        EXPECT_EQ((std::vector<SInt32>{AlphaOf(127), F, F, F, F, AlphaOf(128), 0}),
                  f.Column(10, 7, 13));
        EXPECT_EQ(AlphaOf(128), f.image.Pixel(12, 12).alpha) << "corner 255 x 129 >> 8";
    }
}

TEST(SolidRectangle, DraftQualityIsTheInteriorAlone) {
    Frame f;
    f.host.fQuality = 1;
    f.Draw(10, 10, 4, 4);
    const SInt32 F = kFull;
    EXPECT_EQ((std::vector<SInt32>{0, 0, F, F, F, F, 0}), f.Row(10, 6, 12));
}

TEST(SolidRectangle, NoRimOnceTheInteriorIsOutside) {
    // The right edge at 0.5: the rim would fall on column 0, but the
    // interior ends at column 0.
    for (bool vertical : {false, true}) {
        Frame f;
        f.Draw(vertical ? 10 : -1.5f, vertical ? -1.5f : 10, 4, 4);
        for (SInt32 y = 0; y < 20; ++y)
            for (SInt32 x = 0; x < 20; ++x)
                ASSERT_EQ(0, f.image.Pixel(y, x).alpha) << x << ", " << y;
    }
}

TEST(SolidRectangle, TheMixerGetsAlmostOpaque) {
    CompositeDataBlock block;
    block.fMixApplyMode = ePixelApplyNormal;
    RGBMix mixer(block);
    for (bool mixed : {false, true}) {
        Frame f;
        f.host.fQuality = 1;
        f.image.Fill(EnginePixel(EngineChannel(kFull), 0, 0, 0));
        f.Draw(10, 10, 4, 4, mixed ? &mixer : nullptr);
        // 255 reaches the mixer as 254: 255 x 254 >> 8 of white over black.
        const SInt32 expected = ZKT_IS_16BIT || !mixed ? kFull : (255 * 254) >> 8;
        EXPECT_EQ(expected, f.image.Pixel(10, 10).red) << mixed;
    }
}

TEST(SolidRectangle, NoNumberOrOutOfRangeDrawsNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (float x : {nan, 1e30f, -1e30f}) {
        Frame f;
        f.Draw(x, 10, 4, 4);
        f.Draw(10, 10, x, 4);
        for (SInt32 y = 0; y < 20; ++y)
            for (SInt32 c = 0; c < 20; ++c)
                ASSERT_EQ(0, f.image.Pixel(y, c).alpha);
    }
}

} // namespace

namespace {

TEST(SolidRectangle, CoverageSumsToTheBoxArea) {
    // The rims put 1 - frac(left) in the column before the left edge and
    // frac(right) in the right edge's column: the coverage is the area of
    // the box from left - 1 to right (and top - 1 to bottom), to within the
    // 8-bit rims' truncation.
    for (float ox : {0.0f, 0.25f, 0.5f, 0.8125f})
        for (float oy : {0.0f, 0.375f, 0.9375f}) {
            Frame f;
            const float w = 5.5f, h = 3.25f;
            f.Draw(9.5f + ox, 9 + oy, w, h);
            double sum = 0;
            for (SInt32 y = 0; y < 20; ++y)
                for (SInt32 x = 0; x < 20; ++x)
                    sum += double(f.image.Pixel(y, x).alpha) / kFull;
            const double area = (w + 1) * (h + 1);
            EXPECT_NEAR(area, sum, 2 * (w + h + 2) / 256.0 + 0.02) << ox << ", " << oy;
        }
}

} // namespace
