/*
 * Checks how a sphere support turns angles and layer points into 24.8 texture positions, and from
 * there into texture alpha. A test fills in a scene, builds a layer from it and then a support on
 * that layer. The order matters, because the layer copies the scene's figures when it is
 * constructed and later changes to the scene do not reach it. Scaling, offsets and wrapping are
 * pinned to exact fixed-point results. Angles of points are compared within a few units against
 * double-precision trigonometry, since they pass through float input.
 */
#include "render/sphere/ZSpaceSphereSupport.h"

#include "PixelGrids.h"
#include "SphereScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace zkt;
using namespace spheretest;

namespace {

// With the scene's default of one texture pixel per degree, this is also one texel in 24.8, so the
// cases can write angles and columns in the same unit.
constexpr SInt32 kDeg = 256; // 24.8 degrees
constexpr SInt32 kW = 360 * 256;

// The support borrows the layer's host, data and images, so the layer must outlive it. The tests
// declare the layer first, so it is destroyed last.
std::unique_ptr<ZSpaceSphereSupport> Support(Layer& l) {
    return std::make_unique<ZSpaceSphereSupport>(&l.host, &l.data, l.texture, l.destination,
                                                 nullptr);
}

// Both coordinates start at -7, so a wrap mode that writes nothing can be told from one that
// writes 0.
Fixed24Point Texture(const ZSpaceSphereSupport& s, SInt32 polar, SInt32 longitude) {
    const SInt32 angles[2] = {polar, longitude};
    Fixed24Point p;
    p.v = p.h = -7;
    s.AnglesToTexture(angles, p);
    return p;
}

// Floor modulo with a result in 0..p-1. The % operator keeps the sign of the dividend, so -256
// over 92160 stays -256 until p is added, giving 91904. A multiple of p gives 0.
SInt32 Wrap(SInt64 v, SInt64 p) {
    return SInt32(((v % p) + p) % p);
}

TEST(ZSpaceSphereSupport, OffsetsMapToTheOrigin) {
    for (ShapeWrapping mode :
         {kWrapAround, kWrapOneWayRepeat, kWrapBackAndForthRepeat, kWrapFront, kWrapTile}) {
        for (bool cropped : {false, true}) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << (cropped ? " cropped" : ""));
            Scene scene;
            scene.wrapping = mode;
            scene.polarOffset = 0.5f;
            scene.longitudeOffset = 1.0f;
            if (cropped) {
                const float crop[4] = {40, 20, 220, 110};
                std::copy(crop, crop + 4, scene.crop);
            }
            Layer layer(scene);
            const auto s = Support(layer);
            EXPECT_EQ(cropped, s->IsCropped());
            EXPECT_NEAR(0.5 * 180 / kPi * 256, s->GetPolarOffset24(), 1);
            EXPECT_NEAR(1.0 * 180 / kPi * 256, s->GetLongitudeOffset24(), 1);
            // Feeding the offsets back in as angles cancels them, so what is left is the origin
            // alone, whatever the scale.
            const Fixed24Point p = Texture(*s, s->GetPolarOffset24(), s->GetLongitudeOffset24());
            // At a wrap fraction of 1 the origin is the crop's corner.
            EXPECT_EQ(cropped ? 20 * 256 : 0, p.v);
            EXPECT_EQ(cropped ? 40 * 256 : 0, p.h);
        }
    }
}

// With three rows a degree the multiplier is 196608 >> 4 = 12288 and bound 1 is 2^31 / 12288 =
// 174762, the last value whose product with it stays below 2^31.
TEST(ZSpaceSphereSupport, ScalingSwitchesArithmeticAtTheBounds) {
    Scene scene;
    scene.rowsPerRadian = float(3 * 180 / kPi); // three rows a degree
    Layer layer(scene);
    const auto s = Support(layer);
    const SInt64 multiplier = SInt64(std::trunc(3.0 * 65536 + 0.5)) >> 4;
    const SInt64 bound1 = (SInt64(1) << 31) / multiplier;
    // The cases below are built from this bound, so a mismatch here must stop the test.
    ASSERT_EQ(bound1, s->GetRowBound(0));
    // Dropping two bits from both factors makes the product 16 times smaller, which moves the
    // overflow limit up by the same factor.
    EXPECT_EQ(16 * bound1, s->GetRowBound(1));
    const SInt64 bound3 = s->GetRowBound(2);
    EXPECT_NEAR(double(SInt64(1) << 31) / 3.0, double(bound3), 1000);
    // Negative inputs are shifted arithmetically and so round down, and saturation is not
    // symmetric: the lower limit is one unit further from zero than the upper.
    const struct {
        SInt64 v;
        SInt64 expected;
    } cases[] = {
        // Below bound 1: the full product.
        {bound1 - 1, ((bound1 - 1) * multiplier) >> 12},
        {-(bound1 - 1), (-(bound1 - 1) * multiplier) >> 12},
        // At bound 1: both factors lose their two low bits.
        {bound1, ((bound1 >> 2) * (multiplier >> 2)) >> 8},
        {-bound1, ((-bound1 >> 2) * (multiplier >> 2)) >> 8},
        {16 * bound1 - 1, (((16 * bound1 - 1) >> 2) * (multiplier >> 2)) >> 8},
        // At bound 3: saturated.
        {bound3, 0x7FFFFFFF},
        {-bound3, -SInt64(0x80000000)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, s->ScaleRows(SInt32(c.v))) << c.v;
    // The two integer forms differ just there.
    EXPECT_NE((bound1 * multiplier) >> 12, s->ScaleRows(SInt32(bound1)));
    // Between bound 2 and bound 3 the float product.
    for (SInt64 v : {16 * bound1, bound3 - 1000, -(16 * bound1)})
        EXPECT_NEAR(3.0 * double(v), double(s->ScaleRows(SInt32(v))),
                    std::fabs(3.0 * double(v)) * 1e-6 + 1);
}

// A scale of zero leaves no finite limit to divide out, so the extreme inputs must give 0 as well
// and not saturate.
TEST(ZSpaceSphereSupport, ZeroMultiplierMapsToTheAxisOrigin) {
    Scene scene;
    scene.rowsPerRadian = 0;
    scene.wrapping = kWrapTile;
    Layer layer(scene);
    const auto s = Support(layer);
    for (SInt32 v : {0, 1, -5000, 0x7FFFFFFF, -0x7FFFFFFF})
        EXPECT_EQ(0, s->ScaleRows(v));
    EXPECT_EQ(0, Texture(*s, 123 * kDeg, 0).v);
}

// Back and forth has a period of two widths, and its second half runs as 2w - 1 - x. The texels at
// both edges therefore come twice: w - 1 and w give the same column, as do -1 and 0.
TEST(ZSpaceSphereSupport, WrapModesFinishTheHorizontalPosition) {
    const struct {
        const char* name;
        ShapeWrapping mode;
        SInt32 longitude;
        SInt32 column;
    } cases[] = {
        {"around keeps the turn", kWrapAround, 400 * kDeg, 400 * kDeg},
        {"front keeps negatives", kWrapFront, -3, -3},
        {"one way, negative", kWrapOneWayRepeat, -kDeg, kW - kDeg},
        {"one way, past a turn", kWrapOneWayRepeat, kW + 5, 5},
        {"back and forth, w - 1", kWrapBackAndForthRepeat, kW - 1, kW - 1},
        {"back and forth, w", kWrapBackAndForthRepeat, kW, kW - 1},
        {"back and forth, 2w - 1", kWrapBackAndForthRepeat, 2 * kW - 1, 0},
        {"back and forth, -1", kWrapBackAndForthRepeat, -1, 0},
        {"a mode out of range leaves the output", ShapeWrapping(9), 10 * kDeg, -7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        scene.wrapping = c.mode;
        Layer layer(scene);
        const auto s = Support(layer);
        EXPECT_EQ(c.column, Texture(*s, 30 * kDeg, c.longitude).h);
    }
}

// A longitude of 90 degrees is taken off, the rest is brought into (-180, 180], and half the width
// is added. 270 degrees thus becomes 180 and lands on kW, while one unit more becomes -180 + 1 and
// lands on column 1. One way and tile fold kW to 0, so only back and forth, which gives kW - 1,
// shows which end was chosen.
TEST(ZSpaceSphereSupport, PartialWrapCentresLongitudeNinety) {
    const struct {
        ShapeWrapping mode;
        SInt32 longitude;
        SInt32 column;
    } cases[] = {
        {kWrapOneWayRepeat, 90 * kDeg, kW / 2},
        // 270 degrees lands on +180, one unit more on -180 + 1.
        {kWrapOneWayRepeat, 270 * kDeg, Wrap(kW / 2 + 180 * kDeg, kW)},
        {kWrapOneWayRepeat, 270 * kDeg + 1, Wrap(kW / 2 - 180 * kDeg + 1, kW)},
        {kWrapBackAndForthRepeat, 270 * kDeg, kW - 1},
        {kWrapBackAndForthRepeat, 270 * kDeg + 1, 1},
        {kWrapTile, -90 * kDeg, 0},
    };
    for (const auto& c : cases) {
        Scene scene;
        scene.wrapping = c.mode;
        scene.wrapFraction = 0.5f;
        Layer layer(scene);
        const auto s = Support(layer);
        EXPECT_TRUE(s->GetPartialWrap());
        EXPECT_EQ(c.column, Texture(*s, 0, c.longitude).h) << c.mode << " " << c.longitude;
    }
}

// The order shows in the cropped case. There -30 degrees scales to about row -8.3; wrapped over 50
// rows it is 41.7, and the top of 20 makes 61.7, inside the crop. Adding the corner first would
// give 11.7, which is above the crop and not negative, so wrapping would leave it there.
TEST(ZSpaceSphereSupport, TileWrapsNegativesBeforeAddingTheCorner) {
    for (bool cropped : {false, true}) {
        SCOPED_TRACE(cropped ? "cropped" : "whole texture");
        Scene scene;
        scene.wrapping = kWrapTile;
        if (cropped) {
            const float crop[4] = {10, 20, 110, 70};
            std::copy(crop, crop + 4, scene.crop);
        }
        Layer layer(scene);
        const auto s = Support(layer);
        const SInt32 w = cropped ? 100 * 256 : kW, h = cropped ? 50 * 256 : 180 * 256;
        for (SInt32 polar : {-30 * kDeg, -1, 200 * kDeg})
            for (SInt32 longitude : {-45 * kDeg, -1, 500 * kDeg}) {
                const Fixed24Point p = Texture(*s, polar, longitude);
                // The crop changes the scale too, so the expected values start from the support's
                // own scaling and test only the wrap and the corner.
                const SInt32 v = s->ScaleRows(polar), c = s->ScaleColumns(longitude);
                EXPECT_EQ(Wrap(v, h) + (cropped ? 20 * 256 : 0), p.v);
                EXPECT_EQ(Wrap(c, w) + (cropped ? 10 * 256 : 0), p.h);
                EXPECT_GE(p.v - (cropped ? 20 * 256 : 0), 0);
                EXPECT_LT(p.v - (cropped ? 20 * 256 : 0), h);
            }
    }
}

// Polar angles run from 0 at y = -r to 180 degrees at y = +r. Longitude starts at +z and grows
// toward +x.
TEST(ZSpaceSphereSupport, LocalAnglesOfPointsOnTheSphere) {
    Scene scene;
    Layer layer(scene);
    const auto s = Support(layer);
    const float r = scene.radius;
    SInt32 angles[2];
    // The poles need no table.
    const struct {
        // Heights beyond the radius count as the pole, whatever x and z are.
        float point[3];
        SInt32 polar;
    } poles[] = {{{0, r, 0}, 46080}, {{0, -r, 0}, 0}, {{3, 2 * r, 1}, 46080}, {{0, -2 * r, 5}, 0}};
    for (const auto& p : poles) {
        s->LocalPointToAngles(p.point, angles);
        EXPECT_EQ(p.polar, angles[0]);
    }
    // Latitudes stop at 80 degrees because longitude loses its meaning toward the poles. Both -180
    // and 180 are visited, so the seam is approached from either side.
    for (double a = -180; a <= 180; a += 7.5)
        for (double b = -80; b <= 80; b += 20) {
            const double x = r * std::cos(b * kPi / 180) * std::sin(a * kPi / 180);
            const double z = r * std::cos(b * kPi / 180) * std::cos(a * kPi / 180);
            const double y = r * std::sin(b * kPi / 180);
            const float point[3] = {float(x), float(y), float(z)};
            s->LocalPointToAngles(point, angles);
            EXPECT_GE(angles[1], 0);
            EXPECT_LT(angles[1], 92160);
            const double longitude = std::fmod(std::atan2(x, z) + 2 * kPi, 2 * kPi) * 180 / kPi;
            double diff = std::fabs(longitude * 256 - angles[1]);
            // Differences are taken around the circle: 92159 and 0 are one unit apart.
            diff = std::fmin(diff, 92160 - diff);
            EXPECT_LT(diff, 10) << a << ", " << b;
            EXPECT_NEAR((180 - std::acos(y / r) * 180 / kPi) * 256, angles[0], 10)
                << a << ", " << b;
        }
}

TEST(ZSpaceSphereSupport, PointsOfTheLayerGoThroughTheTextureFrame) {
    Scene scene;
    scene.wrapping = kWrapOneWayRepeat;
    Layer layer(scene);
    const auto s = Support(layer);
    const double r = scene.radius;
    // Not wrapping around, the half turn about x is followed by -90 degrees
    // about y: the vector d becomes (d.z, -d.y, d.x).
    for (double a = -170; a <= 170; a += 17)
        for (double b = -70; b <= 70; b += 14) {
            const D3 local{r * std::cos(b * kPi / 180) * std::sin(a * kPi / 180),
                           r * std::sin(b * kPi / 180),
                           r * std::cos(b * kPi / 180) * std::cos(a * kPi / 180)};
            const D3 d{local.z, -local.y, local.x};
            // The support works on the vector from the point to the centre, so the point is the
            // centre minus d.
            const Vector3 p(float(scene.centre.x - d.x), float(scene.centre.y - d.y),
                            float(scene.centre.z - d.z));
            Fixed24Point got;
            s->PointToTexture(p, got);
            const double longitude = std::fmod(std::atan2(local.x, local.z) + 2 * kPi, 2 * kPi);
            const double polar = kPi - std::acos(local.y / r);
            EXPECT_NEAR(polar * 180 / kPi * 256, got.v, 12) << a << ", " << b;
            double diff = std::fabs(std::fmod(longitude * 180 / kPi * 256, kW) - got.h);
            diff = std::fmin(diff, kW - diff);
            EXPECT_LT(diff, 12) << a << ", " << b;
        }
}

// Rounding adds half a texel and shifts down: (-129 + 128) >> 8 is -1, but (-128 + 128) >> 8 is 0.
// Truncating toward zero would put both on row 0.
TEST(ZSpaceSphereSupport, TextureAlphaAtTheNearestTexelRoundsDown) {
    // The pole (d along +y) has polar angle 0, so the polar offset alone
    // places it: -129 is row -1 (nothing), -128 row 0.
    const struct {
        double offsetUnits;
        SInt32 offset24;
        unsigned alpha;
    } cases[] = {{129.5, 129, 0}, {128.5, 128, 1}, {-5 * 256 - 0.5, -5 * 256 - 1, 6}};
    for (const auto& c : cases) {
        Scene scene;
        scene.wrapping = kWrapOneWayRepeat;
        scene.polarOffset = float(c.offsetUnits / 256 * kPi / 180);
        Layer layer(scene);
        // Alpha is the row number plus one, the same across a row. Row 0 thus differs from the 0
        // of a miss, and the longitude, which is arbitrary at a pole, cannot affect the result.
        for (SInt32 y = 0; y < scene.textureHeight; ++y)
            for (SInt32 x = 0; x < scene.textureWidth; ++x)
                pixtest::Put(layer.texture, y, x, EnginePixel(EngineChannel(y + 1), 0, 0, 0));
        const auto s = Support(layer);
        // The offsets lie halfway between two units, so float error in the radians does not change
        // the unit they round down to.
        ASSERT_EQ(c.offset24, s->GetPolarOffset24());
        const Vector3 pole(scene.centre.x, scene.centre.y - scene.radius, scene.centre.z);
        EXPECT_EQ(c.alpha, s->TextureAlphaAtPoint(pole)) << c.offset24;
    }
}

TEST(ZSpaceSphereSupport, TextureAlphaOutsideTheCropIsTransparent) {
    Scene scene;
    scene.wrapping = kWrapFront;
    const float crop[4] = {0, 3, 360, 180};
    std::copy(crop, crop + 4, scene.crop);
    scene.polarOffset = float(-1.0 * kPi / 180); // the pole on row 1
    Layer layer(scene);
    pixtest::FillWorld(layer.texture, EnginePixel(200, 1, 2, 3));
    const auto s = Support(layer);
    const Vector3 pole(scene.centre.x, scene.centre.y - scene.radius, scene.centre.z);
    // Cropped: row 1 of the position plus the crop's top is row 4.
    EXPECT_EQ(200u, s->TextureAlphaAtPoint(pole));
    Scene above = scene;
    above.crop[1] = 0;
    // The bottom edge is exclusive. Row 3 exists in the texture and holds alpha 200, so a result
    // of 0 can only come from the crop test.
    above.crop[3] = 3; // rows 0..2 only, which also shrinks the scale to 3/180
    // row a degree: 175 degrees from the pole is row 2.92, nearest row 3.
    above.polarOffset = float(-175.0 * kPi / 180);
    Layer aboveLayer(above);
    pixtest::FillWorld(aboveLayer.texture, EnginePixel(200, 1, 2, 3));
    EXPECT_EQ(0u, Support(aboveLayer)->TextureAlphaAtPoint(pole));
}

// The tolerance applies to each coordinate and the radius separately: the last case moves the
// centre by about 0.014 in all and still counts as the same sphere.
TEST(ZSpaceSphereSupport, SameSphereWithinOneHundredth) {
    Scene scene;
    Layer layer(scene);
    const auto s = Support(layer);
    const struct {
        float dx, dy, dz, dr;
        bool same;
    } cases[] = {
        {0, 0, 0, 0.005f, true},  {0, 0, 0, 0.02f, false}, {0.005f, 0, 0, 0, true},
        {0, -0.02f, 0, 0, false}, {0, 0, 0.03f, 0, false}, {0.008f, -0.008f, 0.008f, -0.008f, true},
    };
    for (const auto& c : cases) {
        Scene other = scene;
        other.centre = {scene.centre.x + c.dx, scene.centre.y + c.dy, scene.centre.z + c.dz};
        other.radius = scene.radius + c.dr;
        Layer otherLayer(other);
        EXPECT_EQ(c.same, s->IsSameSphere(*Support(otherLayer))) << c.dx << c.dy << c.dz << c.dr;
    }
}

} // namespace
