// The 3D spot light on a flat layer: the cone's reach along each line,
// the levels of a line and a pixel, and a line of levels applied. The
// layer is the plane z = 0 seen through an identity matrix, so screen
// columns are scene x; the crossings are worked out from the circle the
// cone cuts in the plane.
#include "render/layers3d/ThreeDSpotLight.h"

#include "StandInLayer.h"
#include "StoredKeyFrame.h"
#include "TestHost.h"

#include "image/Matrix4.h"
#include "image/PixWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace zkt;

namespace {

constexpr UInt32 kScale = ZKT_IS_16BIT ? 128 : 1;
constexpr int kFalloffShift = ZKT_IS_16BIT ? 9 : 16;
constexpr SInt32 kN = 100;

class FullShadow : public PointShadowCaster {
public:
    FullShadow() : PointShadowCaster(nullptr) {}
    SInt32 LineShadow(SInt32, SInt32, SInt32, UInt8*, UInt8*, ZSpaceResampleLayerBuffer*) override {
        return 0;
    }
    bool IsPointShadowed(const Vector3&) override { return true; }
    UInt32 PixelShadow(SInt32, SInt32, ZSpaceResampleLayerBuffer*) override { return 255; }
    UInt8 CasterAlphaAt(SInt32, SInt32) override { return 0; }
};

// A light 100 above (50, 50) aimed straight down, a 60 degree cone whose
// inner half (15 degrees) has no falloff; the eye far above.
struct Layer {
    TestHost host;
    PixWorld src{kN, kN}, dst{kN, kN};
    Matrix4 matrix{&host};
    SpotLightDataBlock spot;
    LightApplyDataBlock apply;
    Vector3 target{50, 50, 0};
    const Vector2 corners[4] = {Vector2(0, 0), Vector2(kN, 0), Vector2(kN, kN), Vector2(0, kN)};

    Layer() {
        matrix.SetToCameraCoord(50, 50, 0, 1000, 0, 0, 0);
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
        spot.cameraCol = 50;
        spot.cameraRow = 50;
        spot.cameraHeight = 1000;
        apply.lightIntensity = 256;
        apply.ambient = 100;
        apply.applyMix = 256;
        apply.color = EnginePixel::White;
        apply.shadowStrength = 128;
    }
    std::unique_ptr<ThreeDSpotLight> Make() {
        return std::make_unique<ThreeDSpotLight>(&host, src, dst, src, spot, apply, nullptr,
                                                 &matrix, &target, corners, 0);
    }
};

struct Limits {
    bool lit;
    SInt32 left, right;
    bool noFalloff;
    SInt32 nfLeft, nfRight;
};

Limits Limit(ThreeDSpotLight& light, SInt32 line, Vector3 first, Vector3 last, SInt32 left = 0,
             SInt32 right = kN) {
    light.SetLightLimit(line, left, right);
    light.SetupLightLimits(line, first, last);
    return {light.LineLit(line),           light.LineLeft(line),
            light.LineRight(line),         light.GetHasNoFalloffRegion(line),
            light.GetNoFalloffStart(line), light.GetNoFalloffEnd(line)};
}

Limits Row(ThreeDSpotLight& light, SInt32 row) {
    return Limit(light, row, Vector3(0, float(row), 0), Vector3(kN, float(row), 0));
}

void Expect(const Limits& want, const Limits& got, const char* what) {
    EXPECT_EQ(want.lit, got.lit) << what;
    if (want.lit) {
        EXPECT_EQ(want.left, got.left) << what;
        EXPECT_EQ(want.right, got.right) << what;
    }
    EXPECT_EQ(want.noFalloff, got.noFalloff) << what;
    if (want.noFalloff) {
        EXPECT_EQ(want.nfLeft, got.nfLeft) << what;
        EXPECT_EQ(want.nfRight, got.nfRight) << what;
    }
}

TEST(ThreeDSpotLight, LayerPlaneAndDistance) {
    Layer l;
    auto light = l.Make();
    ASSERT_NE(nullptr, light->GetLayerPlane());
    EXPECT_FLOAT_EQ(100, light->GetPlaneDistance());
    EXPECT_EQ(25600, light->GetPlaneDistance248());
    EXPECT_FALSE(light->GetLightBehindLayer());
    EXPECT_FLOAT_EQ(50, light->GetFoot().x);
    EXPECT_FLOAT_EQ(0, light->GetFoot().z);
    // Seen from the other side the foot is the same point.
    Layer b;
    const Vector2 flipped[4] = {b.corners[0], b.corners[3], b.corners[2], b.corners[1]};
    auto back = std::make_unique<ThreeDSpotLight>(&b.host, b.src, b.dst, b.src, b.spot, b.apply,
                                                  nullptr, &b.matrix, &b.target, flipped, 0);
    EXPECT_FLOAT_EQ(-back->GetLayerPlane()->normal.z, light->GetLayerPlane()->normal.z);
    EXPECT_FLOAT_EQ(0, back->GetFoot().z);
}

TEST(ThreeDSpotLight, ConeLimitsAlongLines) {
    Layer l;
    auto light = l.Make();
    // Outer radius 100 tan 30 = 57.735, inner 100 tan 15 = 26.795.
    // Row 90: half chord sqrt(57.735^2 - 40^2) = 41.633 about column 50;
    // the inner circle is missed.
    Expect({true, 8, 92, false, 0, 0}, Row(*light, 90), "row 90");
    // Row 60: the outer chord passes the frame; the inner one is
    // 24.859 either side: columns [26, 74).
    Expect({true, 0, kN, true, 26, 74}, Row(*light, 60), "row 60");
    // Row 0: 28.868 either side.
    Expect({true, 21, 79, false, 0, 0}, Row(*light, 0), "row 0");
    // A line the cone does not reach is unlit.
    Expect({false, 0, 0, false, 0, 0}, Limit(*light, 10, Vector3(0, 200, 0), Vector3(kN, 200, 0)),
           "missed");
    // A line from inside the cone up past the light crosses its lit half
    // once: the light limit stands.
    Expect({true, 3, 97, false, 0, 0},
           Limit(*light, 20, Vector3(50, 50, 0), Vector3(60, 50, -200), 3, 97), "once");
    // Parallel to the cone's side, and no line at all: no crossing.
    const float s30 = 0.5f, c30 = float(std::sqrt(3.0) / 2);
    Expect({false, 0, 0, false, 0, 0},
           Limit(*light, 30, Vector3(20, 50, 0), Vector3(20 + s30, 50, -c30)), "parallel");
    Expect({false, 0, 0, false, 0, 0}, Limit(*light, 31, Vector3(50, 50, 0), Vector3(50, 50, 0)),
           "zero length");
}

TEST(ThreeDSpotLight, LimitsByKindAndFlags) {
    {
        // The eye below the layer: the light is behind it.
        Layer l;
        l.spot.cameraHeight = -500;
        auto light = l.Make();
        EXPECT_TRUE(light->GetLightBehindLayer());
        Expect({false, 0, 0, false, 0, 0}, Row(*light, 60), "behind");
    }
    {
        // Without a cone the whole light limit needs no falloff.
        Layer l;
        l.spot.lightType = 0;
        auto light = l.Make();
        Expect({true, 5, 90, true, 5, 90},
               Limit(*light, 95, Vector3(0, 95, 0), Vector3(kN, 95, 0), 5, 90), "no cone");
    }
    {
        // The cone-limit flag clear: the light limit stands, no inner range.
        Layer l;
        l.spot.layerFlag = 0;
        auto light = l.Make();
        Expect({true, 0, kN, false, 0, 0}, Row(*light, 90), "no cone limit");
    }
    {
        // A ring falloff has a no-falloff half angle of 0.
        Layer l;
        l.spot.centerFalloff = -0.5f;
        auto light = l.Make();
        light->SetConeHalfAngle(float(30 * 3.14159265358979323846 / 180));
        EXPECT_EQ(0, light->GetMaxHalfAngleNoFalloff());
        Expect({true, 0, kN, false, 0, 0}, Row(*light, 60), "ring");
    }
    {
        // No intensity at all.
        Layer l;
        l.apply.lightIntensity = 0;
        auto light = l.Make();
        Expect({false, 0, 0, false, 0, 0}, Row(*light, 60), "dark");
    }
}

TEST(ThreeDSpotLight, LineAndPixelLevels) {
    Layer l;
    l.apply.flag = 1;
    auto light = l.Make();
    Row(*light, 60);
    std::vector<float> rows(kN, 60), cols(kN);
    for (SInt32 x = 0; x < kN; ++x)
        cols[size_t(x)] = float(x);
    std::vector<UInt32> levels(kN, 12345);
    light->ComputeLineLightLevels(rows.data(), cols.data(), 60, levels.data());
    // Inside the no-falloff range the diffuse intensity alone:
    // trunc(256 * 100 / sqrt(10100)) 10 rows off the foot, and
    // trunc(256 * 100 / sqrt(10500)) 20 columns further.
    EXPECT_EQ(254 * kScale, levels[50]);
    EXPECT_EQ(249 * kScale, levels[70]);
    // Column 10: trunc(256 * 100 / sqrt(11700)) = 236 by the falloff.
    const float c = float(100 / std::sqrt(11700.0));
    const UInt32 f = UInt32(light->FalloffCos(c));
    EXPECT_GT(f, 0u);
    EXPECT_EQ(UInt32((UInt64(236) * f) >> kFalloffShift), levels[10]);

    // Row 90 is lit over [8, 92) only; nothing is written outside.
    Row(*light, 90);
    std::fill(levels.begin(), levels.end(), 12345u);
    std::fill(rows.begin(), rows.end(), 90.0f);
    light->ComputeLineLightLevels(rows.data(), cols.data(), 90, levels.data());
    EXPECT_EQ(12345u, levels[7]);
    EXPECT_NE(12345u, levels[8]);
    EXPECT_EQ(12345u, levels[92]);

    // The pixel form: 0 outside the lit range; a full shadow at half
    // strength halves the level unless its caster is skipped.
    EXPECT_EQ(0u, light->PixelLightLevel(90, 5, nullptr, 0, Vector3(5, 90, 0), nullptr));
    StoredKeyFrame key;
    PixWorld frame(4, 4);
    MultiPlane scene(&l.host, &frame, key);
    StandInLayer casterLayer(&scene, frame, 0), receiver(&scene, frame, 1);
    ZSpaceLayer* caster = &casterLayer;
    light->AllocateLayerShadowTables(2);
    light->AllocateCastShadows(1);
    light->SetupCastShadow(caster, &receiver, 0, 0, 0);
    light->GetCastShadow(0)->AdoptPointCaster(std::make_unique<FullShadow>());
    EXPECT_EQ(128 * kScale,
              light->PixelLightLevel(60, 50, nullptr, 0, Vector3(50, 50, 0), nullptr));
    EXPECT_EQ(256 * kScale,
              light->PixelLightLevel(60, 50, &caster, 1, Vector3(50, 50, 0), nullptr));
}

EnginePixel Px(UInt32 a, UInt32 v) {
    EnginePixel p;
    p.alpha = EngineChannel(a);
    p.red = p.green = p.blue = EngineChannel(v);
    return p;
}

TEST(ThreeDSpotLight, AlphaModesAtFullLevel) {
    constexpr UInt32 kMax = kEngineChannelMax;
    struct Case {
        PixelApplyMode mode;
        UInt32 alpha, want;
    };
    const Case cases[] = {{ePixelApplyTransparency, kMax * 200 / 255, 0},
                          {ePixelApplyOpacity, kMax * 100 / 255, kMax}};
    for (const Case& c : cases) {
        Layer l;
        l.apply.applyMode = c.mode;
        auto light = l.Make();
        Row(*light, 60);
        std::vector<EnginePixel> src(kN, Px(c.alpha, kMax / 2)), dst(kN);
        std::vector<UInt32> levels(kN, 256 * kScale);
        light->ApplyLightLine(src.data(), dst.data(), nullptr, levels.data(), 60);
        EXPECT_EQ(c.want, UInt32(dst[50].alpha)) << c.mode;
        EXPECT_EQ(src[50].red, dst[50].red) << c.mode;
    }
}

TEST(ThreeDSpotLight, UnlitLines) {
    constexpr UInt32 kMax = kEngineChannelMax;
    std::vector<EnginePixel> src(kN, Px(kMax, kMax * 200 / 255)), dst(kN);
    std::vector<UInt32> levels(kN, 0);
    {
        // The default path copies an unlit line.
        Layer l;
        l.spot.cameraHeight = -500;
        auto light = l.Make();
        Row(*light, 60);
        light->ApplyLightLine(src.data(), dst.data(), nullptr, levels.data(), 60);
        EXPECT_EQ(src[3].red, dst[3].red);
    }
    {
        // Darkened outside the light: the ambient level 50 % scales it.
        Layer l;
        l.spot.cameraHeight = -500;
        l.apply.ambient = 50;
        auto light = l.Make();
        Row(*light, 60);
        light->ApplyLightLine(src.data(), dst.data(), nullptr, levels.data(), 60);
        EXPECT_EQ(UInt32(src[3].red) * 128 / 256, UInt32(dst[3].red));
        EXPECT_EQ(kMax, UInt32(dst[3].alpha));
    }
    {
        // As a matte an unlit line is transparent.
        Layer l;
        l.spot.cameraHeight = -500;
        l.apply.alphaOutput = 1;
        l.apply.ambient = 50;
        auto light = l.Make();
        Row(*light, 60);
        light->ApplyLightLine(src.data(), dst.data(), nullptr, levels.data(), 60);
        EXPECT_EQ(0u, UInt32(dst[3].alpha));
    }
}

} // namespace

TEST(ThreeDSpotLight, PointLevelsAddTheOffsets) {
    Layer l;
    l.apply.flag = 1;
    auto light = l.Make();
    Row(*light, 60);
    // Each column's source position is (row 50, column x - 5) shifted by
    // (10, 5): the levels are those of row 60, as in the line form.
    std::vector<ThreeDSpotLight::DistortionLinePoint> points(kN);
    for (SInt32 x = 0; x < kN; ++x)
        points[size_t(x)] = {50, float(x - 5), 10, 5};
    std::vector<UInt32> levels(kN, 12345);
    light->ComputeLinePointLightLevels(points.data(), 60, levels.data());
    EXPECT_EQ(254 * kScale, levels[50]);
    EXPECT_EQ(249 * kScale, levels[70]);

    // Nothing is written on an unlit line.
    light->SetLightLimit(61, 0, -1);
    std::fill(levels.begin(), levels.end(), 12345u);
    light->ComputeLinePointLightLevels(points.data(), 61, levels.data());
    EXPECT_EQ(std::vector<UInt32>(kN, 12345u), levels);
}

TEST(ThreeDSpotLight, LinePointLevelsOfALineLightEndAtTheNoFalloffEnd) {
    Layer l;
    l.spot.lightType = 2;
    auto light = l.Make();
    Row(*light, 60);
    light->SetNoFalloffLimit(60, 0, 40);
    std::vector<ThreeDSpotLight::DistortionLinePoint> points(kN);
    for (SInt32 x = 0; x < kN; ++x)
        points[size_t(x)] = {60, float(x), 0, 0};
    std::vector<UInt32> levels(kN, 12345);
    light->ComputeLinePointLightLevels(points.data(), 60, levels.data());
    EXPECT_NE(12345u, levels[39]);
    EXPECT_EQ(12345u, levels[40]);
    EXPECT_EQ(12345u, levels[kN - 1]);
}
