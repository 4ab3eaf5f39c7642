/*
 * Checks the part of the sphere support that needs no drawn geometry: turning a pair of angles
 * into a texture position under the wrapping modes, the crop and offset figures behind that step,
 * and the row spans that bound the disc. BareSupport makes the base class constructible and
 * exposes its fixed-point fields. Angles go in as polar then longitude, in 16.16 degrees, and
 * positions come out as row then column, in 1/256 texel. A 360 x 180 texture at k180Pi texels per
 * radian makes one degree one texel, so the expected values can be worked out by hand.
 */
#include "render/sphere/CommonSphereSupport.h"

#include "SphereScene.h"
#include "TestHost.h"
#include "image/PixWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace zkt;
using spheretest::kPi;

namespace {

// The free renderer's form of the support, with no geometry of its own.
class BareSupport : public CommonSphereSupport {
public:
    // Sizes are taken from the two worlds, height before width. The support is handed raw pointers
    // to the host and both worlds, so they have to be declared before it and stay alive as long as
    // it does.
    BareSupport(Host* host, PixWorld* texture, PixWorld* destination, ShapeWrapping wrapping,
                float wrapFraction, FloatRect rect, float rowsPerRadian, float columnsPerRadian,
                float polarOffset = 0, float longitudeOffset = 0, float angleZ = 0)
        : CommonSphereSupport(host, 16, 200, destination->Height(), destination->Width(),
                              texture->Height(), texture->Width(), 16, kRenderFront, 0,
                              wrapFraction, polarOffset, longitudeOffset, rowsPerRadian,
                              columnsPerRadian, wrapping, texture, 0, 0, angleZ, rect.left,
                              rect.top, rect.right, rect.bottom, destination, false, 256) {}
    // These overrides do nothing because the tests read only what the constructor and
    // AnglesToSource produce; no map is filled here.
    EngineChannel EdgeCoverage(long, long) const override { return 0; }
    void MapMirroredLines(long, long) override {}
    void MapLinesAboutCentre(long, long) override {}
    void MapLine(long) override {}
    void MapEdgePixels() override {}

    // Views of the inherited fields, so that a test can feed an offset back in as an angle, or
    // repeat a product with the exact scale in use.
    SInt32 PolarOffset16() const { return fPolarOffset16; }
    SInt32 LongitudeOffset16() const { return fLongitudeOffset16; }
    SInt32 PolarScale() const { return fPolarScale; }
    SInt32 LongitudeScale() const { return fLongitudeScale; }
};

constexpr SInt32 kDeg = 65536; // 16.16 degrees
// The texture's size in 1/256 texel. At one texel per degree a 16.16 angle divided by 256 is the
// position: 90 x 65536 / 256 = 90 x 256.
constexpr SInt32 kW = 360 * 256, kH = 180 * 256;

struct Images {
    TestHost host;
    PixWorld texture{360, 180};
    PixWorld destination{8, 6};
};

// a x k / 2^24 in double, truncated, as the Part defines the product.
SInt32 Product(double a, double k) {
    // Angle and scale each carry 16 fraction bits; dividing their product by 2^24 leaves the 8 of
    // a texel position. Truncation goes toward zero, so a negative product rounds up.
    return SInt32(std::trunc(a * k / 16777216.0));
}

TEST(CommonSphereSupport, AnglesToSourceInEveryWrapMode) {
    Images im;
    const float one = k180Pi; // one texture pixel per degree
    const FloatRect full(0.0f, 0.0f, 360.0f, 180.0f);
    // One way repeat and tile bring the column into one width, while around and front pass 400 x
    // 256 through unreduced. Back and forth mirrors the second turn, x becoming 2w - 1 - x: w
    // gives w - 1, and 2w - 1 gives 0. With half a wrap the columns run 90 texels ahead of the
    // angle: 90 gives 180, 270 gives 0, and 271 gives -179 x 256 + 46080 = 256, one texel.
    const struct {
        const char* name;
        ShapeWrapping mode;
        float fraction;
        SInt32 polar, longitude;
        SInt32 row, column;
    } cases[] = {
        {"around", kWrapAround, 1, 90 * kDeg, 180 * kDeg, 90 * 256, 180 * 256},
        {"around, past a turn", kWrapAround, 1, 45 * kDeg, 400 * kDeg, 45 * 256, 400 * 256},
        {"one way, negative", kWrapOneWayRepeat, 1, 10 * kDeg, -10 * kDeg, 10 * 256, kW - 10 * 256},
        {"one way, past a turn", kWrapOneWayRepeat, 1, 0, 370 * kDeg, 0, 10 * 256},
        {"back and forth, w - 1", kWrapBackAndForthRepeat, 1, 0, (kW - 1) * 256, 0, kW - 1},
        {"back and forth, w", kWrapBackAndForthRepeat, 1, 0, kW * 256, 0, kW - 1},
        {"back and forth, 2w - 1", kWrapBackAndForthRepeat, 1, 0, (2 * kW - 1) * 256, 0, 0},
        {"back and forth, -1", kWrapBackAndForthRepeat, 1, 0, -256, 0, 0},
        {"front never wraps", kWrapFront, 1, 200 * kDeg, 400 * kDeg, 200 * 256, 400 * 256},
        {"tile, negatives", kWrapTile, 1, -30 * kDeg, -45 * kDeg, kH - 30 * 256, kW - 45 * 256},
        {"partial wrap: 90 is the middle", kWrapOneWayRepeat, 0.5f, 0, 90 * kDeg, 0, kW / 2},
        {"partial wrap: 270 on the seam", kWrapOneWayRepeat, 0.5f, 0, 270 * kDeg, 0, 0},
        {"partial wrap: past the seam", kWrapOneWayRepeat, 0.5f, 0, 271 * kDeg, 0,
         -179 * 256 + kW / 2},
        {"a mode out of range wraps around", ShapeWrapping(7), 1, 20 * kDeg, 500 * kDeg, 20 * 256,
         500 * 256},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BareSupport s(&im.host, &im.texture, &im.destination, c.mode, c.fraction, full, one, one);
        EXPECT_FALSE(s.IsCropped());
        // A fraction below 1 counts as a partial wrap only when the mode is not wrap around.
        EXPECT_EQ(c.fraction < 1 && c.mode != kWrapAround, s.GetPartialWrap());
        const SInt32 angles[2] = {c.polar, c.longitude};
        // No case expects -7, so an output that was never written fails the comparison.
        SInt32 out[2] = {-7, -7};
        s.AnglesToSource(angles, out);
        EXPECT_EQ(c.row, out[0]);
        EXPECT_EQ(c.column, out[1]);
    }
}

TEST(CommonSphereSupport, OffsetsMapToTheOriginAndCropsAddIt) {
    Images im;
    const float one = k180Pi;
    // Uncropped, and a rectangle within 0.01 pixel of the texture.
    for (float right : {360.0f, 360.005f}) {
        BareSupport s(&im.host, &im.texture, &im.destination, kWrapAround, 1,
                      FloatRect(0.0f, 0.0f, right, 180.0f), one, one, 0.5f, 1.0f);
        EXPECT_FALSE(s.IsCropped());
        // Half a radian is 28.6479 degrees, about 1877468 in 16.16. The margin of 2 allows for the
        // float arithmetic on the way.
        EXPECT_NEAR(0.5 * 180 / kPi * 65536, s.PolarOffset16(), 2);
        EXPECT_NEAR(1.0 * 180 / kPi * 65536, s.LongitudeOffset16(), 2);
        // An angle equal to the offset leaves nothing to scale, so the output is the bare origin:
        // zero without a crop.
        const SInt32 angles[2] = {s.PolarOffset16(), s.LongitudeOffset16()};
        SInt32 out[2];
        s.AnglesToSource(angles, out);
        EXPECT_EQ(0, out[0]);
        EXPECT_EQ(0, out[1]);
    }
    // A cropped rectangle around the texture: the origin is its corner
    // scaled by the wrap fraction.
    const FloatRect rect(40.0f, 20.0f, 220.0f, 110.0f);
    BareSupport s(&im.host, &im.texture, &im.destination, kWrapFront, 0.5f, rect, one, one, 0.5f,
                  1.0f);
    EXPECT_TRUE(s.IsCropped());
    // Again only the origin is left: top 20 x 0.5 = 10 rows and left 40 x 0.5 = 20 columns.
    const SInt32 angles[2] = {s.PolarOffset16(), s.LongitudeOffset16()};
    SInt32 out[2];
    s.AnglesToSource(angles, out);
    EXPECT_EQ(10 * 256, out[0]);
    EXPECT_EQ(20 * 256, out[1]);
    EXPECT_FALSE(s.GetWrapVertically());
}

TEST(CommonSphereSupport, CroppedTileWrapsInsideTheRectangle) {
    Images im;
    const float one = k180Pi;
    const FloatRect rect(10.0f, 20.0f, 110.0f, 70.0f);
    BareSupport s(&im.host, &im.texture, &im.destination, kWrapTile, 1, rect, one, one);
    EXPECT_TRUE(s.IsCropped());
    EXPECT_TRUE(s.GetWrapVertically());
    // The scales shrink with the rectangle: 100 of 360 columns, 50 of 180 rows.
    const double rowScale = std::trunc(one * (50.0 / 180) * (kPi / 180) * 65536 + 0.5);
    const double columnScale = std::trunc(one * (100.0 / 360) * (kPi / 180) * 65536 + 0.5);
    EXPECT_NEAR(rowScale, s.PolarScale(), 1);
    EXPECT_NEAR(columnScale, s.LongitudeScale(), 1);
    // With both scales at 18204, -30 degrees gives -2133, which wraps in 12800 to 10667; adding
    // the top edge gives 15787. 500 degrees gives 35554, which wraps in 25600 to 9954; adding the
    // left edge gives 12514.
    const SInt32 angles[2] = {-30 * kDeg, 500 * kDeg};
    SInt32 out[2];
    s.AnglesToSource(angles, out);
    // In C++ the remainder takes the sign of the dividend, so the period is added once and reduced
    // again to land in 0 to p - 1.
    auto wrap = [](SInt32 v, SInt32 p) { return ((v % p) + p) % p; };
    // The scale is read back rather than taken from rowScale: at 500 degrees one unit of scale
    // moves the product by about 2, which an exact comparison would not forgive.
    EXPECT_EQ(20 * 256 + wrap(Product(angles[0], s.PolarScale()), 50 * 256), out[0]);
    EXPECT_EQ(10 * 256 + wrap(Product(angles[1], s.LongitudeScale()), 100 * 256), out[1]);
}

TEST(CommonSphereSupport, SmallScalesTakeTheIntegerProduct) {
    Images im;
    // 1/8 texture pixel per degree: a scale of 0x2000, below the float switch.
    const float eighth = k180Pi / 8;
    BareSupport s(&im.host, &im.texture, &im.destination, kWrapAround, 1,
                  FloatRect(0.0f, 0.0f, 360.0f, 180.0f), eighth, eighth);
    ASSERT_EQ(0x2000, s.PolarScale());
    const SInt32 angles[2] = {123 * kDeg + 4567, 321 * kDeg + 89};
    SInt32 out[2];
    s.AnglesToSource(angles, out);
    // Dropping 4 bits from each factor and 16 from the product makes the same 24-bit shift without
    // overflowing 32 bits: 504093 x 512 >> 16 = 3938, against 8065495 / 2048 = 3938.2.
    EXPECT_EQ(((angles[0] >> 4) * (0x2000 >> 4)) >> 16, out[0]);
    EXPECT_EQ(((angles[1] >> 4) * (0x2000 >> 4)) >> 16, out[1]);
    EXPECT_NEAR(angles[0] / 2048.0, out[0], 1);
}

TEST(CommonSphereSupport, TextureWithoutWidthGivesOrigin) {
    TestHost host;
    PixWorld texture;
    PixWorld destination(4, 4);
    // These modes reduce the column by the width, so a width of zero has to be caught before the
    // remainder. Only the column is checked.
    for (ShapeWrapping mode : {kWrapOneWayRepeat, kWrapBackAndForthRepeat, kWrapTile}) {
        BareSupport s(&host, &texture, &destination, mode, 1, FloatRect(0.0f, 0.0f, 0.0f, 0.0f),
                      k180Pi, k180Pi);
        EXPECT_TRUE(s.IsEmptyRectangle());
        const SInt32 angles[2] = {50 * kDeg, 77 * kDeg};
        SInt32 out[2];
        s.AnglesToSource(angles, out);
        EXPECT_EQ(0, out[1]);
    }
}

TEST(CommonSphereSupport, FlagsAndSpinReference) {
    Images im;
    const FloatRect full(0.0f, 0.0f, 360.0f, 180.0f);
    BareSupport around(&im.host, &im.texture, &im.destination, kWrapAround, 1, full, 1, 1, 0, 0,
                       30);
    // Wrap around measures the spin from 180 degrees, the partial wrap below from 90, and both
    // store twice the difference in 16.16: 2 x (180 - 30) = 300 degrees here, 2 x (90 + 20) = 220
    // there.
    EXPECT_EQ(2 * (180 - 30) * 65536, around.GetSpinReference());
    EXPECT_TRUE(around.GetWrapVertically());
    BareSupport repeat(&im.host, &im.texture, &im.destination, kWrapOneWayRepeat, 0.75f, full, 1, 1,
                       0, 0, -20);
    EXPECT_EQ(2 * (90 + 20) * 65536, repeat.GetSpinReference());
    EXPECT_FALSE(repeat.GetWrapVertically());
    EXPECT_TRUE(repeat.GetPartialWrap());
    EXPECT_EQ(16.0f, around.GetRadius());
    // The map has one more point than the destination has pixels in each direction: 8 x 6 pixels,
    // 9 x 7 points.
    EXPECT_EQ(9, around.GetMapWidth());
    EXPECT_EQ(7, around.GetMapHeight());
    ASSERT_NE(nullptr, around.GetDistortionMap());
    EXPECT_EQ(9, around.GetDistortionMap()->MapWidth());
    // Without an external matrix the support builds its own orientation.
    EXPECT_NE(nullptr, around.GetRotation());
    EXPECT_NE(nullptr, around.GetSphereMatrix());
}

TEST(CommonSphereSupport, SpanLimits) {
    SphereRowSpan s;
    // A fresh span is empty, with its first column far beyond its last.
    EXPECT_EQ(999999, s.first);
    EXPECT_EQ(-1, s.last);
    // Columns are truncated toward zero, not floored, so -3.2 becomes -3, and are held within a
    // million either way.
    const struct {
        float first, last;
        SInt32 storedFirst, storedLast;
    } cases[] = {
        {-2e6f, 3e6f, -1000000, 1000000},
        {-999999.5f, 5.7f, -999999, 5},
        {-1000000.5f, -3.2f, -1000000, -3},
        {2.9f, 999999.9f, 2, 999999},
    };
    for (const auto& c : cases) {
        s.Reset();
        s.SetSpan(c.first, c.last);
        EXPECT_EQ(1, s.active);
        EXPECT_EQ(1, s.edge);
        EXPECT_EQ(1, s.inside);
        EXPECT_EQ(c.storedFirst, s.first);
        EXPECT_EQ(c.storedLast, s.last);
    }
}

TEST(CommonSphereSupport, ExtendedSpansPairRowsAndSmoothTheEnds) {
    // Rows 1 to 3 of six carry spans; columns end at 10.
    SphereRowSpan spans[6];
    spans[1].SetSpan(4, 6);
    spans[2].SetSpan(3, 7);
    spans[3].SetSpan(4, 6);
    ExtendSphereRowSpans(spans, 1, 3, 5, 10, 0, nullptr, nullptr);
    // A pair covers both rows' spans widened by one: rows 1 and 2, 4..6 and 3..7, give 2..8. The
    // last row has no partner and widens its own span to 3..7. The fringe goes one column further
    // on the right.
    const struct {
        int active, edge, inside, paired;
        SInt32 pairStart, pairEnd, fringeStart, fringeEnd, innerStart;
    } expected[6] = {
        {1, 0, 0, 0, 3, 7, 3, 8, 7},       // above: takes row 1's span
        {1, 1, 1, 1, 2, 8, 2, 9, 2},       // paired with row 2
        {1, 1, 1, 1, 2, 8, 2, 9, 2},       // paired with row 3
        {1, 1, 1, 0, 3, 7, 2, 9, 2},       // the last span
        {0, 1, 0, 0, 999999, -1, 3, 8, 7}, // below: an edge row only
        {0, 0, 0, 0, 999999, -1, 999999, -1, 0},
    };
    for (int r = 0; r < 6; ++r) {
        SCOPED_TRACE(testing::Message() << "row " << r);
        const SphereRowSpan& s = spans[r];
        const auto& e = expected[r];
        EXPECT_EQ(e.active, s.active);
        EXPECT_EQ(e.edge, s.edge);
        EXPECT_EQ(e.inside, s.inside);
        EXPECT_EQ(e.paired, s.paired);
        EXPECT_EQ(e.pairStart, s.pairStart);
        EXPECT_EQ(e.pairEnd, s.pairEnd);
        EXPECT_EQ(e.fringeStart, s.fringeStart);
        EXPECT_EQ(e.fringeEnd, s.fringeEnd);
        EXPECT_EQ(e.innerStart, s.innerStart);
    }
    // The overlap is what both rows share, 4..6 out of 4..6 and 3..7. Row 3 has no row to share
    // with, and its overlap starts at its pair end, 7.
    EXPECT_EQ(4, spans[1].overlapStart);
    EXPECT_EQ(6, spans[1].overlapEnd);
    EXPECT_EQ(4, spans[1].pairInnerStart);
    EXPECT_EQ(5, spans[1].pairInnerEnd);
    EXPECT_EQ(7, spans[3].overlapStart);
    // No span at all: nothing changes.
    SphereRowSpan untouched[3];
    // A first row above the last row means that no row was hit, and the spans must keep their
    // empty defaults.
    ExtendSphereRowSpans(untouched, 99999, -1, 2, 10, 0, nullptr, nullptr);
    EXPECT_EQ(0, untouched[0].active);
    EXPECT_EQ(999999, untouched[1].first);
}

} // namespace
