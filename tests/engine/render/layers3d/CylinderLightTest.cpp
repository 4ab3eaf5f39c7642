// The cylinder light: a point light 100 beyond the surface of a cylinder
// of radius 100 about the origin, with the eye 1000 away; the levels are
// worked out from the vectors by hand.
#include "render/layers3d/CylinderLight.h"

#include "foundation/ChannelMath.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace zkt;

namespace {

constexpr std::int64_t kFull = kEngineChannelMax;

Pix32 Colour(UInt8 v) {
    Pix32 p;
    p.alpha = 255;
    p.red = p.green = p.blue = v;
    return p;
}

CylinderLight Make(float ambient, float diffuse, float specular, SpecularApplyMode mode = 0,
                   RenderFace face = kRenderFront, UInt8 colour = 255) {
    return CylinderLight(ambient, diffuse, specular, Colour(colour), 0, 0, 100, 1, mode,
                         ShortPoint(0, 0), 0, 1000, face, 100, 0, 0, 0, 0);
}

EnginePixel Grey(std::int64_t v) {
    EnginePixel p;
    p.alpha = EngineChannel(kFull);
    p.red = p.green = p.blue = EngineChannel(v);
    return p;
}

TEST(CylinderLight, Construction) {
    const CylinderLight light = Make(50, 100, 50);
    EXPECT_EQ(128, light.GetAmbient());
    EXPECT_EQ(256, light.GetDiffuse());
    EXPECT_EQ(128, light.GetSpecular());
    EXPECT_TRUE(light.IsLit());
    EXPECT_FALSE(light.IsColoured());
    // The light's z is beyond the surface by the radius.
    EXPECT_FLOAT_EQ(200, light.GetLightPosition().z);
    EXPECT_FLOAT_EQ(1000, light.GetEyePosition().z);
    ASSERT_NE(nullptr, light.GetSpecularTable());
    // Shininess 1: entry i is i / 100, full from entry 100 on.
    EXPECT_EQ(32768, light.GetSpecularTable()[50]);
    EXPECT_EQ(65536, light.GetSpecularTable()[100]);
    EXPECT_EQ(65536, light.GetSpecularTable()[109]);

    // A back face keeps only the ambient term.
    const CylinderLight back = Make(50, 100, 50, 0, kRenderBack);
    EXPECT_EQ(0, back.GetDiffuse());
    EXPECT_EQ(0, back.GetSpecular());
    EXPECT_TRUE(back.IsAmbientOnly());
    EXPECT_TRUE(back.IsLit());
    EXPECT_FALSE(Make(100, 100, 50, 0, kRenderBack).IsLit());
    // A tinted light, and the difference mode, light colour by colour.
    EXPECT_TRUE(Make(0, 100, 0, 0, kRenderFront, 200).IsColoured());
    EXPECT_TRUE(Make(0, 100, 0, 1).IsColoured());
}

TEST(CylinderLight, DiffuseLevels) {
    const CylinderLight light = Make(0, 100, 0);
    struct Case {
        Vector3 point;
        SInt32 diffuse;
    };
    const Case cases[] = {
        {Vector3(0, 0, 100), 256},  // facing the light
        {Vector3(0, 60, 80), 114},  // q = 6000, l = sqrt(18000)
        {Vector3(0, 0, -100), 0},   // facing away
        {Vector3(37, 0, 100), 240}, // x leaves the normal; l = sqrt(11369)
    };
    for (const Case& c : cases) {
        PointLightLevels levels;
        light.ComputeLevels(c.point, Vector3(0, c.point.y, c.point.z), levels);
        EXPECT_EQ(c.diffuse, levels.diffuse) << c.point.x << " " << c.point.y;
        EXPECT_EQ(0, levels.specular);
        // Through the pixel form: the level scales the pixel.
        EnginePixel p = Grey(kFull / 2);
        light.HorizontalLightPixel(&p, &c.point);
        EXPECT_EQ(std::min<std::int64_t>((kFull / 2 * c.diffuse) >> 8, kFull), p.red);
        EXPECT_EQ(kFull, p.alpha);
    }
}

TEST(CylinderLight, AmbientOnly) {
    // Ambient 100 and nothing else leaves the colour; 50 halves it.
    const Vector3 point(0, 0, 100);
    EnginePixel p = Grey(kFull * 3 / 5);
    Make(100, 0, 0).VerticalLightPixel(&p, &point);
    EXPECT_EQ(kFull * 3 / 5, p.red);
    Make(50, 100, 0, 0, kRenderBack).VerticalLightPixel(&p, &point);
    EXPECT_EQ((kFull * 3 / 5 * 128) >> 8, p.red);
}

TEST(CylinderLight, SpecularAndDifference) {
    // Straight under light and eye the reflection cosine is 1: the full
    // table entry times the 128 specular amount.
    const Vector3 top(0, 0, 100);
    PointLightLevels levels;
    const CylinderLight add = Make(0, 50, 50);
    add.ComputeLevels(top, Vector3(0, 0, 100), levels);
    EXPECT_EQ(128, levels.diffuse);
    EXPECT_EQ(128, levels.specular);
    const std::int64_t c = kFull * 200 / 255;
    const std::int64_t specular = 128 * 256 * kFull / 255;
    EnginePixel p = Grey(c);
    add.HorizontalLightPixel(&p, &top);
    EXPECT_EQ(std::min(kFull, (c * 128 + specular) >> 8), p.red);

    // The difference mode subtracts the highlight: a bright channel darkens.
    const CylinderLight diff = Make(0, 50, 50, 1);
    p = Grey(c);
    diff.HorizontalLightPixel(&p, &top);
    const std::int64_t want = std::llabs(c * (128 * 255) - 255 * 128 * 256 * kFull / 255) >> 16;
    EXPECT_EQ(want, p.red);
    EXPECT_LT(want, c);
}

TEST(CylinderLight, ReflectionCosinesAboveOneGiveFullSpecular) {
    // A normal longer than the radius r gives u = 2 (z / r)^2 - 1 under the
    // light and the eye: 1.0808 reads table entries 108 and 109, 1.205 and
    // 3.5 are held at entry 108; all are 65536, the full 128.
    const CylinderLight light = Make(0, 50, 50);
    const Vector3 top(0, 0, 100);
    for (float z : {102.0f, 105.0f, 150.0f}) {
        PointLightLevels levels;
        light.ComputeLevels(top, Vector3(0, 0, z), levels);
        EXPECT_EQ(128, levels.specular) << z;
    }
}

TEST(CylinderLight, TumbledAndUntumbled) {
    const CylinderLight light = Make(0, 100, 0);
    // The tumbled form doubles the point's row: P = (0, 100, 100), normal
    // (0, 50, 100); q = 5000, l = sqrt(20000).
    Fixed24Point3 p{0, 50 * 256, 100 * 256};
    PointLightLevels levels;
    light.VerticalTumbleLightPixel(p, &levels, 0);
    EXPECT_EQ(90, levels.diffuse);
    // Untumbled, vertical axis: the normal has no y.
    light.VerticalUntumbleLightPixel(Vector3(0, 30, 100), &levels);
    // L = (0, -30, 100), q = 10000, l = sqrt(10900).
    EXPECT_EQ(245, levels.diffuse);
}

TEST(CylinderLight, CopiesOwnTheirTables) {
    const CylinderLight a = Make(0, 100, 50);
    CylinderLight b(a);
    ASSERT_NE(nullptr, b.GetSpecularTable());
    EXPECT_NE(a.GetSpecularTable(), b.GetSpecularTable());
    EXPECT_EQ(a.GetSpecularTable()[50], b.GetSpecularTable()[50]);
    CylinderLight c = Make(0, 100, 0);
    EXPECT_EQ(nullptr, c.GetSpecularTable());
    c = a;
    ASSERT_NE(nullptr, c.GetSpecularTable());
    EXPECT_NE(a.GetSpecularTable(), c.GetSpecularTable());
    EXPECT_EQ(128, c.GetSpecular());
}

} // namespace
