#include "render/layers3d/SphereLight.h"
#include "render/sphere/ZSpaceSphereSupport.h"

#include "../sphere/SphereScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace zkt;
using namespace spheretest;

namespace {

// The support tests' sphere: centre (32, 24, 0), radius 16, the eye at
// (32, 24, -200). Points are handed over as the vector from the surface
// to the centre.
struct LightRig {
    Scene figures;
    Layer layer{figures};
    std::unique_ptr<ZSpaceSphereSupport> support;
    SpotLightDataBlock spot;
    LightApplyDataBlock apply;

    LightRig() {
        support = std::make_unique<ZSpaceSphereSupport>(&layer.host, &layer.data, layer.texture,
                                                        layer.destination, nullptr);
        spot.cameraCol = 32;
        spot.cameraRow = 24;
        spot.cameraHeight = 200;
        apply.lightIntensity = 200;
        apply.specularFalloff = 1;
        apply.ambient = 0;
        apply.applyMix = 256;
    }
    // A light at (x, y, z) aimed at (tx, ty, 0).
    std::unique_ptr<SphereLight> Light(UInt8 kind, float x, float y, float z, float tx, float ty,
                                       float specular = 0) {
        spot.lightType = kind;
        spot.sourceCol = x;
        spot.sourceRow = y;
        spot.sourceHeight = -z;
        spot.targetCol = tx;
        spot.targetRow = ty;
        spot.coneAngle = 120;
        spot.centerFalloff = 0;
        spot.edgeFalloff = 0;
        spot.sweepWidth = 1;
        apply.specularIntensity = specular;
        const Vector3 target(tx, ty, 0);
        return std::make_unique<SphereLight>(&layer.host, layer.texture, layer.destination, spot,
                                             apply, &target, 0, *support);
    }
};

// The vector from the sphere point in direction (polar about -z, turned
// toward +x) to the centre.
Vector3 Inward(double degrees) {
    const double a = degrees * kPi / 180;
    return Vector3(float(-16 * std::sin(a)), 0.0f, float(16 * std::cos(a)));
}

TEST(SphereLight, FiguresRelativeToTheCentre) {
    LightRig r;
    const auto light = r.Light(0, 40, 20, -100, 32, 24);
    EXPECT_FLOAT_EQ(16, light->GetSphereRadius());
    EXPECT_FLOAT_EQ(32 - 40, light->GetLightOffset().x);
    EXPECT_FLOAT_EQ(24 - 20, light->GetLightOffset().y);
    EXPECT_FLOAT_EQ(100, light->GetLightOffset().z);
    EXPECT_FLOAT_EQ(200, light->GetEyeOffset().z);
}

TEST(SphereLight, DiffuseIsTheIncidenceCosineOfTheIntensity) {
    LightRig r;
    // A far light straight in front: the cosine is nearly that of the
    // point's angle from the front pole.
    for (UInt8 kind : {UInt8(0), UInt8(1)}) {
        const auto light = r.Light(kind, 32, 24, -100, 32, 24);
        for (double degrees : {0.0, 30.0, 60.0}) {
            const Vector3 p = Inward(degrees);
            // Outward normal and the way to the light, worked out again.
            const D3 point{32 - p.x, 24 - p.y, 0 - p.z};
            const D3 toLight = Sub(D3{32, 24, -100}, point);
            const D3 normal{-p.x / 16.0, -p.y / 16.0, -p.z / 16.0};
            const double cosine = Dot(toLight, normal) / std::sqrt(Dot(toLight, toLight));
            const UInt32 expected = UInt32(std::trunc(200 * cosine));
            EXPECT_NEAR(double(expected), double(light->PointLightLevel(p, false)), 1)
                << "kind " << int(kind) << " at " << degrees;
        }
    }
}

TEST(SphereLight, LevelsWithoutLight) {
    LightRig r;
    const Vector3 backPole(0, 0, -16);
    const Vector3 frontPole(0, 0, 16);
    const struct {
        const char* what;
        UInt8 kind;
        float x, y, z, tx, ty;
        Vector3 p;
        bool inner;
    } cases[] = {
        {"far side, no cone", 0, 32, 24, -100, 32, 24, backPole, false},
        {"far side, spot", 1, 32, 24, -100, 32, 24, backPole, false},
        {"far side, line", 2, 32, 24, -100, 32, 24, backPole, false},
        // The inner face of the near pole looks away from a light in front.
        {"inner face", 0, 32, 24, -100, 32, 24, frontPole, true},
        // The surface faces the light, the spot's axis points away.
        {"spot aimed away", 1, 100, 24, -10, 200, 24, Vector3(-16, 0, 0), false},
        // A light on the surface lights nothing.
        {"light on the surface", 0, 32, 24, -16, 32, 24, frontPole, false},
        {"spot on the surface", 1, 32, 24, -16, 32, 24, frontPole, false},
    };
    for (const auto& c : cases) {
        const auto light = r.Light(c.kind, c.x, c.y, c.z, c.tx, c.ty);
        EXPECT_EQ(0u, light->PointLightLevel(c.p, c.inner)) << c.what;
    }
    // The inner face of the far pole does face it.
    EXPECT_EQ(200u, r.Light(0, 32, 24, -100, 32, 24)->PointLightLevel(backPole, true));
}

TEST(SphereLight, SpecularHighlight) {
    LightRig r;
    // Light and eye on the axis through the front pole: the reflection
    // cosine is exactly 1, the table's last entry (1^1 = 1).
    const auto light = r.Light(0, 32, 24, -100, 32, 24, 100);
    EXPECT_EQ(200u + 100u, light->PointLightLevel(Vector3(0, 0, 16), false));
    // No specular intensity: pure diffuse.
    EXPECT_EQ(200u, r.Light(0, 32, 24, -100, 32, 24, 0)->PointLightLevel(Vector3(0, 0, 16), false));
    // Just past the terminator (h = -0.05) the faded highlight is all there
    // is; past -0.1 nothing. An exponent of 0 makes every table entry 1.
    r.apply.specularFalloff = 0;
    const auto side = r.Light(0, 1032, 24, 0, 32, 24, 100);
    const auto Near = [](double h) {
        // A point whose outward normal makes cos = h with +x.
        const double s = std::sqrt(1 - h * h);
        return Vector3(float(-16 * h), 0.0f, float(16 * s));
    };
    // The incidence cosine at such a point, worked out again.
    const auto Incidence = [](const Vector3& p) {
        const D3 point{32 - p.x, 24 - p.y, 0 - p.z};
        const D3 toLight = Sub(D3{1032, 24, 0}, point);
        const D3 normal{-p.x / 16.0, -p.y / 16.0, -p.z / 16.0};
        return Dot(toLight, normal) / std::sqrt(Dot(toLight, toLight));
    };
    const Vector3 dusk = Near(-0.05);
    const double h = Incidence(dusk);
    ASSERT_LT(h, 0);
    ASSERT_GT(h, -0.1);
    EXPECT_NEAR(std::trunc(100 * (h + 0.1) / 0.2), double(side->PointLightLevel(dusk, false)), 1);
    EXPECT_EQ(0u, side->PointLightLevel(Near(-0.15), false));
    // In the light: diffuse plus the whole highlight.
    const Vector3 day = Near(0.5);
    EXPECT_NEAR(100.0 + std::trunc(200 * Incidence(day)), double(side->PointLightLevel(day, false)),
                1);
}

} // namespace
