// The compositor's 3D light: its set-up from the blocks, the shadow
// arithmetic through small test casters, the specular table and the light
// levels at scene points, worked out by hand from the geometry.
#include "render/layers3d/MultiPlane.h"
#include "render/layers3d/ThreeDLight.h"

#include "StandInLayer.h"
#include "StoredKeyFrame.h"
#include "TestHost.h"

#include "image/PixWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace zkt;

namespace {

// Full light on the build's level scale.
constexpr UInt32 kScale = ZKT_IS_16BIT ? 128 : 1;
// A 16.16 falloff times an intensity, on that scale.
constexpr int kFalloffShift = ZKT_IS_16BIT ? 9 : 16;

class FixedCaster : public PointShadowCaster {
public:
    explicit FixedCaster(UInt32 amount, int* calls)
        : PointShadowCaster(nullptr), fAmount(amount), fCalls(calls) {}
    SInt32 LineShadow(SInt32 line, SInt32 column, SInt32 value, UInt8* first, UInt8* second,
                      ZSpaceResampleLayerBuffer*) override {
        *first = UInt8(line);
        *second = UInt8(column);
        return value + 7;
    }
    bool IsPointShadowed(const Vector3&) override { return fAmount != 0; }
    UInt32 PixelShadow(SInt32, SInt32, ZSpaceResampleLayerBuffer*) override {
        if (fCalls != nullptr)
            ++*fCalls;
        return fAmount;
    }
    UInt8 CasterAlphaAt(SInt32, SInt32) override { return 0; }

private:
    UInt32 fAmount;
    int* fCalls;
};

// Lets a test place the lit layer's plane.
class LitLight : public ThreeDLight {
public:
    using ThreeDLight::ThreeDLight;
    void SetLayerPlane(const Plane* plane, float distance) {
        fLayerPlane = plane;
        fPlaneDistance = distance;
    }
    float HalfAngle() const { return fConeHalfAngle; }
};

struct Scene {
    TestHost host;
    PixWorld src{100, 100}, dst{100, 100};
    SpotLightDataBlock spot;
    LightApplyDataBlock apply;
    Vector3 target{50, 50, 0};
    // Stand-ins for the scene's layers: only their addresses are compared.
    StoredKeyFrame key;
    MultiPlane scene{&host, &dst, key};
    StandInLayer layers[4] = {
        {&scene, src, 0}, {&scene, src, 1}, {&scene, src, 2}, {&scene, src, 3}};

    Scene() {
        spot.sourceCol = 50;
        spot.sourceRow = 50;
        spot.sourceHeight = 100;
        spot.targetCol = 50;
        spot.targetRow = 50;
        spot.lightType = 1;
        spot.coneAngle = 60;
        spot.edgeFalloff = 0.5f;
        spot.endKnot = 1;
        spot.deferredSetup = 1;
        spot.layerFlag = 1;
        apply.lightIntensity = 256;
        apply.ambient = 100;
        apply.applyMix = 256;
        apply.color = EnginePixel::White;
        apply.flag = 1;
        apply.shadowStrength = 256;
    }
    ZSpaceLayer* Layer(int i) { return &layers[i]; }
    std::unique_ptr<LitLight> Make() {
        return std::make_unique<LitLight>(&host, src, dst, spot, apply, &target, 1);
    }
    // One cast shadow per amount, caster layer i for amount i.
    std::unique_ptr<LitLight> WithShadows(std::initializer_list<UInt32> amounts, int* calls) {
        auto light = Make();
        light->AllocateLayerShadowTables(4);
        light->AllocateCastShadows(SInt32(amounts.size()));
        SInt32 i = 0;
        for (UInt32 a : amounts) {
            light->SetupCastShadow(Layer(i), Layer(3), i, i, 0);
            light->GetCastShadow(i)->AdoptPointCaster(std::make_unique<FixedCaster>(a, calls));
            ++i;
        }
        return light;
    }
};

TEST(ThreeDLight, PlacementFromTheBlocks) {
    Scene s;
    s.host.fAspectY = 480 * 1.5f; // pixel aspect 1.5
    s.spot.cameraCol = 10;
    s.spot.cameraRow = 20;
    s.spot.cameraHeight = 30;
    s.target = Vector3(75, 50, 0);
    auto light = s.Make();
    EXPECT_FLOAT_EQ(10, light->GetScenePosition().x);
    EXPECT_FLOAT_EQ(20, light->GetScenePosition().y);
    EXPECT_FLOAT_EQ(-30, light->GetScenePosition().z);
    // The source: its column times the pixel aspect, its height negated.
    EXPECT_FLOAT_EQ(75, light->GetLightPosition().x);
    EXPECT_FLOAT_EQ(50, light->GetLightPosition().y);
    EXPECT_FLOAT_EQ(-100, light->GetLightPosition().z);
    // The light straight above its target.
    EXPECT_FLOAT_EQ(0, light->GetDirection().x);
    EXPECT_FLOAT_EQ(-1, light->GetDirection().z);
    EXPECT_FLOAT_EQ(100, light->GetAxis().z);
    // Not a line light: no axis plane, no sweep direction.
    EXPECT_EQ(nullptr, light->GetAxisPlane());
    EXPECT_FLOAT_EQ(0, light->GetSweepDirection().x);
    EXPECT_FLOAT_EQ(0, light->GetSweepDirection().y);
    EXPECT_FLOAT_EQ(0, light->GetSweepDirection().z);
    EXPECT_EQ(256u, light->GetSavedLightIntensity());

    // Fields double the eye point's row; the source keeps the spot
    // light's own point.
    Scene f;
    f.host.fFieldRendering = true;
    f.spot.cameraRow = 20;
    auto fields = f.Make();
    EXPECT_FLOAT_EQ(40, fields->GetScenePosition().y);
    EXPECT_FLOAT_EQ(fields->GetLightPoint().y, fields->GetLightPosition().y);

    // A target on the light itself: the light looks straight down.
    Scene t;
    t.target = Vector3(50, 50, -100);
    auto onTop = t.Make();
    EXPECT_FLOAT_EQ(0, onTop->GetDirection().x);
    EXPECT_FLOAT_EQ(0, onTop->GetDirection().y);
    EXPECT_FLOAT_EQ(-1, onTop->GetDirection().z);

    // A diagonal: the unit vector from the target to the light.
    Scene d;
    d.target = Vector3(50 + 30, 50 + 40, -100);
    auto diagonal = d.Make();
    EXPECT_FLOAT_EQ(-0.6f, diagonal->GetDirection().x);
    EXPECT_FLOAT_EQ(-0.8f, diagonal->GetDirection().y);
}

TEST(ThreeDLight, LineLightGeometry) {
    Scene s;
    s.spot.lightType = 2;
    s.spot.sweepAngle = 90;
    s.spot.sweepWidth = 0.5f;
    s.target = Vector3(50, 50, 0);
    auto light = s.Make();
    ASSERT_NE(nullptr, light->GetAxisPlane());
    EXPECT_FLOAT_EQ(1, light->GetAxisPlane()->normal.z);
    // Sweep 90 degrees across an axis along z: the row direction.
    EXPECT_NEAR(0, light->GetSweepDirection().x, 1e-6);
    EXPECT_NEAR(1, light->GetSweepDirection().y, 1e-6);
    EXPECT_NEAR(0, light->GetSweepDirection().z, 1e-6);
    // Half angle atan2(100 * 0.5 / 2, 100).
    EXPECT_NEAR(std::atan2(25.0, 100.0), light->HalfAngle(), 1e-6);
}

TEST(ThreeDLight, SpecularTable) {
    struct Case {
        float exponent;
        SInt32 i, want;
    };
    const Case cases[] = {{0, 0, 65536},  {0, 37, 65536},  {0, 100, 65536}, {2, 0, 0},
                          {2, 50, 16384}, {2, 100, 65536}, {1, 25, 16384},  {0.5f, 25, 32768}};
    for (const Case& c : cases) {
        Scene s;
        s.apply.specularIntensity = 50;
        s.apply.specularFalloff = c.exponent;
        auto light = s.Make();
        ASSERT_NE(nullptr, light->GetSpecularTable());
        EXPECT_EQ(c.want, light->GetSpecularTable()[c.i]) << c.exponent << " " << c.i;
    }
    Scene none;
    EXPECT_EQ(nullptr, none.Make()->GetSpecularTable());
}

TEST(ThreeDLight, ApplyModesOutsideTheTableLightAsNormal) {
    for (SInt32 mode : {0, 22, 40}) {
        Scene s;
        s.apply.applyMode = PixelApplyMode(mode);
        s.apply.color = EnginePixel::White;
        auto light = s.Make();
        const auto normal = MakeLightApply(0, EnginePixel::White, long(256 * kScale), 100);
        EnginePixel base = EnginePixel::Black, a, b;
        light->GetLightApply()->ApplyLight(a, base, base, 128 * kScale);
        normal->ApplyLight(b, base, base, 128 * kScale);
        EXPECT_EQ(b.red, a.red) << mode;
        EXPECT_EQ(b.alpha, a.alpha) << mode;
    }
}

TEST(ThreeDLight, CastShadowFactors) {
    struct Case {
        SInt32 strength;
        UInt32 amount, level, want;
    };
    const Case cases[] = {
        {128, 255, 1000, 500}, // full shadow at half strength
        {256, 128, 1000, 500}, // t = 128
        {128, 128, 1000, 750}, // t = 64, factor 192
        {256, 1, 1000, 996},   // factor 255
        {256, 0, 1000, 1000},  {256, 255, 1000, 0},
    };
    for (const Case& c : cases) {
        Scene s;
        s.apply.shadowStrength = c.strength;
        auto light = s.WithShadows({c.amount}, nullptr);
        UInt32 level = c.level;
        light->ApplyCastShadows(0, 0, nullptr, 0, &level, nullptr);
        EXPECT_EQ(c.want, level) << c.strength << " " << c.amount;
        EXPECT_EQ(c.want, light->ShadowedLevel(0, 0, c.level, nullptr));
    }
}

TEST(ThreeDLight, CastShadowSlotsAndSkipList) {
    Scene s;
    int calls = 0;
    auto light = s.WithShadows({255, 255}, &calls);
    EXPECT_EQ(1, light->GetSlotKind(0));
    EXPECT_EQ(1, light->GetSlotOfLayer(1));
    EXPECT_EQ(-1, light->GetSlotOfLayer(3));
    EXPECT_EQ(1, light->GetLayerOfSlot(1));
    // Black at full strength: the level is 0 after the first slot, and
    // the second is not sampled.
    UInt32 level = 1000;
    light->ApplyCastShadows(0, 0, nullptr, 0, &level, nullptr);
    EXPECT_EQ(0u, level);
    EXPECT_EQ(1, calls);
    // Both casters skipped: the level stands.
    ZSpaceLayer* skip[2] = {s.Layer(1), s.Layer(0)};
    level = 1000;
    light->ApplyCastShadows(0, 0, skip, 2, &level, nullptr);
    EXPECT_EQ(1000u, level);
    // Only the first entries of the list count.
    level = 1000;
    light->ApplyCastShadows(0, 0, skip, 1, &level, nullptr);
    EXPECT_EQ(0u, level);

    // The line query passes its five values through with 0 third.
    UInt8 a = 0, b = 0;
    EXPECT_EQ(7, light->CastShadowLine(1, 12, 34, &a, &b, nullptr));
    EXPECT_EQ(12, a);
    EXPECT_EQ(34, b);
}

TEST(ThreeDLight, ShadowUnion) {
    // 128 and 128 give 192 by the union rule; at full strength t = 192.
    Scene s;
    auto light = s.WithShadows({128, 128}, nullptr);
    EXPECT_EQ(1000u * 64 / 256, light->ShadowedLevel(0, 0, 1000, nullptr));
    // A full shadow first ends the union.
    int calls = 0;
    Scene f;
    auto full = f.WithShadows({255, 17}, &calls);
    EXPECT_EQ(0u, full->ShadowedLevel(0, 0, 1000, nullptr));
    EXPECT_EQ(1, calls);
}

TEST(ThreeDLight, ZeroStrengthSwitchesShadowsOff) {
    Scene s;
    s.apply.shadowStrength = 0;
    auto light = s.Make();
    light->AllocateLayerShadowTables(2);
    light->AllocateCastShadows(2);
    EXPECT_FALSE(light->GetCastsShadows());
    EXPECT_EQ(0, light->GetCastShadowCount());
    light->SetupCastShadow(s.Layer(0), s.Layer(1), 0, 0, 0);
    EXPECT_EQ(-1, light->GetSlotOfLayer(0));
    UInt32 level = 300;
    light->ApplyCastShadows(0, 0, nullptr, 0, &level, nullptr);
    EXPECT_EQ(300u, level);

    // No caster in the scene: likewise.
    Scene n;
    auto empty = n.Make();
    empty->AllocateLayerShadowTables(2);
    empty->AllocateCastShadows(0);
    EXPECT_FALSE(empty->GetCastsShadows());
}

TEST(ThreeDLight, LevelsAtScenePoints) {
    // Light 100 above (50, 50) on the plane z = 0, aimed straight down.
    Scene s;
    s.spot.cameraCol = 50;
    s.spot.cameraRow = 50;
    s.spot.cameraHeight = 100; // the eye on the light
    s.apply.specularIntensity = 100;
    s.apply.specularFalloff = 1;
    auto light = s.Make();
    const Plane plane(Vector3(0, 0, 0), Vector3(0, 0, 1));
    light->SetLayerPlane(&plane, 100);

    // Under the light: full diffuse intensity.
    EXPECT_EQ(256 * kScale, light->SpotLevel(Vector3(50, 50, 0)));
    // 40 off the foot: I = trunc(256 * 100 / sqrt(11600)) = 237, by the
    // falloff at that angle; 45 degrees lies outside the 30 degree cone.
    const float c = float(100 / std::sqrt(11600.0));
    const UInt32 f = UInt32(light->FalloffCos(c));
    EXPECT_GT(f, 0u);
    EXPECT_LT(f, 65536u);
    EXPECT_EQ(UInt32((UInt64(237) * f) >> kFalloffShift), light->SpotLevel(Vector3(90, 50, 0)));
    EXPECT_EQ(0u, light->SpotLevel(Vector3(150, 50, 0)));
    // Above the light: behind it.
    EXPECT_EQ(0u, light->SpotLevel(Vector3(50, 50, -200)));

    // No falloff: the diffuse intensity whatever the angle, plus the
    // specular term; straight under the light and eye the reflection is
    // the view: the table's last entry, 65536, times 100.
    EXPECT_EQ((256 + 100) * kScale, light->NoFalloffLevel(Vector3(50, 50, 0)));
    // At 45 degrees the mirrored light is square to the view: entry 0.
    EXPECT_EQ(181 * kScale, light->NoFalloffLevel(Vector3(150, 50, 0)));
    Scene plain;
    auto diffuse = plain.Make();
    diffuse->SetLayerPlane(&plane, 100);
    EXPECT_EQ(181 * kScale, diffuse->NoFalloffLevel(Vector3(150, 50, 0)));
}

TEST(ThreeDLight, LineLightLevels) {
    // A line light along the columns (sweep 0) 100 above the plane.
    Scene s;
    s.spot.lightType = 2;
    s.spot.sweepAngle = 0;
    s.spot.sweepWidth = 2; // a 45 degree half angle
    auto light = s.Make();
    const Plane plane(Vector3(0, 0, 0), Vector3(0, 0, 1));
    light->SetLayerPlane(&plane, 100);
    // Along the line: no falloff, only the distance: trunc(256 * 100 / sqrt(12500)).
    EXPECT_EQ(228 * kScale, light->LineLightLevel(Vector3(100, 50, 0)));
    EXPECT_EQ(256 * kScale, light->LineLightLevel(Vector3(50, 50, 0)));
    // Across it the falloff by the angle from the axis.
    const float c = float(100 / std::sqrt(12500.0));
    const UInt32 f = UInt32(light->FalloffCos(c));
    EXPECT_GT(f, 0u);
    EXPECT_LT(f, 65536u);
    EXPECT_EQ(UInt32((UInt64(228) * f) >> kFalloffShift),
              light->LineLightLevel(Vector3(50, 100, 0)));
    // The other side of the light.
    EXPECT_EQ(0u, light->LineLightLevel(Vector3(50, 50, -300)));
}

} // namespace
