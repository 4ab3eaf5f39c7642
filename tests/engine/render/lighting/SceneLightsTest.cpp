/*
 * Checks how key-frame parameters become light blocks and how those blocks are packed.
 * ExtractSpotLightDataBlocks turns stored fractions, percentages and switches into pixel positions
 * and engine units for three lights; RemoveUnusedLights works on blocks of the same types, moves
 * the lights in use to the front and returns how many there are. Parameters are found by numeric
 * id: light k has its main group at 457 + 14 * k, and many other settings sit at a base id plus k.
 * The code counts k from 0, the comments count lights from 1.
 */
#include "render/lighting/SceneLights.h"

#include "StoredKeyFrame.h"
#include "TestHost.h"

#include <gtest/gtest.h>

using namespace zkt;

namespace {

#if ZKT_IS_16BIT
// Full alpha depends on the channel depth of the build, and the extracted light colour must reach
// it in either one.
constexpr UInt32 kFullAlpha = 0x8000;
#else
constexpr UInt32 kFullAlpha = 255;
#endif

struct Scene {
    StoredKeyFrame key;
    SpotLightDataBlock spots[3];
    LightApplyDataBlock applies[3];
    FindEdgesDataBlock edges[3];
    LightShadowSettings shadows[3];
    TestHost host;
    ShortRect bounds{0, 0, 486, 720}; // 720 x 486

    // Set stores a float and SetOn an unsigned value. SetOn is not limited to switches: it also
    // carries choices and plain numbers such as 21 or 77.
    void Set(uint32_t id, float v) { key.fValues[id] = ParameterValue(v); }
    void SetOn(uint32_t id, unsigned v) { key.fValues[id] = ParameterValue(v); }
    // Without shadows the function gets a null pointer instead of the array, which it has to
    // accept.
    void Extract(long quality = 2, bool withShadows = false) {
        ExtractSpotLightDataBlocks(bounds, &key, spots, applies, edges,
                                   withShadows ? shadows : nullptr, quality, &host);
    }
};

TEST(ExtractSpotLightDataBlocks, ConvertsEveryLightParameter) {
    Scene s;
    for (int k = 0; k < 3; ++k) {
        // Gives 457, 471 and 485. The two settings just below the base do not collide with the
        // previous light: for light 2 they are 469 and 470, while light 1 ends at 468.
        const uint32_t b = 457 + 14 * uint32_t(k);
        s.Set(b, 0.25f);      // source x
        s.Set(b + 1, 0.5f);   // source y
        s.Set(b + 2, 0.125f); // source z
        s.Set(b + 3, 0.75f);  // target x
        s.Set(b + 4, 0.25f);  // target y
        s.Set(b + 6, 30.0f);  // width
        s.Set(b + 7, 50.0f);  // intensity
        s.Set(b + 8, 7.0f);   // specular
        // Stored with alpha 0 on purpose: the light colour must come out with full alpha whatever
        // the key holds.
        s.key.fValues[b + 9] = ParameterValue(Pix32(0, 200, 100, 50));
        s.Set(b + 10, 25.0f); // centre falloff
        s.Set(b + 11, 75.0f); // edge falloff
        s.Set(b - 2, 40.0f);  // ambient follow
        s.Set(b - 1, 100.0f); // apply mix
        s.SetOn(2078 + uint32_t(k), 21u);
        s.SetOn(2091 + uint32_t(k), 1u);
        s.SetOn(2087 + uint32_t(k), 1u);
        s.Set(547 + uint32_t(k), 10.0f);
        s.Set(707 + uint32_t(k), 33.0f);
        s.Set(710 + uint32_t(k), 4.0f);
        s.Set(717 + uint32_t(k), 100.0f);
        s.SetOn(720 + uint32_t(k), 77u);
    }
    s.Set(53, 60.0f);
    s.Set(40, 0.5f);
    s.Set(41, 0.5f);
    s.Set(42, 1.0f);
    // Stale values are planted before the call. The layer value has to survive it, while the
    // output flags and the edge intensity set next must be cleared, so reused blocks do not carry
    // old edges or views along.
    s.spots[1].layerValue = 9.0f; // a field the function does not name
    s.applies[2].alphaOutput = 1;
    s.applies[0].viewEdgesOnly = 1;
    s.edges[1].edgeIntensity = 5;
    s.Extract();
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const SpotLightDataBlock& sp = s.spots[k];
        const LightApplyDataBlock& ap = s.applies[k];
        EXPECT_FLOAT_EQ(180.0f, sp.sourceCol);
        EXPECT_FLOAT_EQ(243.0f, sp.sourceRow);
        // Height is scaled by the frame width, not its height: 0.125 * 720 = 90. Columns use 720
        // as well, rows 486.
        EXPECT_FLOAT_EQ(90.0f, sp.sourceHeight);
        EXPECT_FLOAT_EQ(540.0f, sp.targetCol);
        EXPECT_FLOAT_EQ(121.5f, sp.targetRow);
        // The cone is widened by 0.1 over the stored width of 30.
        EXPECT_FLOAT_EQ(30.1f, sp.coneAngle);
        // Percentages map to a scale where 100 is 256, so 50 gives 128.
        EXPECT_FLOAT_EQ(128.0f, ap.lightIntensity);
        EXPECT_FLOAT_EQ(7.0f, ap.specularIntensity);
        EXPECT_FLOAT_EQ(0.25f, sp.centerFalloff);
        EXPECT_FLOAT_EQ(0.75f, sp.edgeFalloff);
        EXPECT_FLOAT_EQ(40.0f, ap.ambientFollow);
        EXPECT_FLOAT_EQ(256.0f, ap.applyMix);
        // Parameter 53 is a single ambient value and goes to the first light; the other two get
        // 100, whatever it holds.
        EXPECT_FLOAT_EQ(k == 0 ? 60.0f : 100.0f, ap.ambient);
        EXPECT_EQ(ePixelApplyTransparency, ap.applyMode);
        EXPECT_EQ(kFullAlpha, UInt32(ap.color.alpha));
        EXPECT_EQ(EnginePixel(Pix32(255, 200, 100, 50)).red, ap.color.red);
        EXPECT_EQ(kLightGelNone, ap.gelMode);
        EXPECT_EQ(0, ap.alphaOutput);
        EXPECT_EQ(0, ap.viewEdgesOnly);
        EXPECT_EQ(0.0f, s.edges[k].edgeIntensity);
        EXPECT_EQ(1, sp.perspectiveGel);
        EXPECT_EQ(1, sp.deferredSetup);
        EXPECT_EQ(1, sp.pointAtSource);
        EXPECT_FLOAT_EQ(1.0f, sp.endKnot);
        EXPECT_FLOAT_EQ(51.2f, ap.specularFalloff);
        EXPECT_FLOAT_EQ(33.0f, sp.sweepAngle);
        EXPECT_FLOAT_EQ(4.0f, sp.sweepWidth);
        EXPECT_EQ(256, ap.shadowStrength); // 100 x 2.565 truncated
        EXPECT_EQ(77, sp.auxValue);
        // The camera follows the same scaling as the lights: 0.5 * 720, 0.5 * 486 and, for its
        // height, 1 * 720.
        EXPECT_FLOAT_EQ(360.0f, sp.cameraCol);
        EXPECT_FLOAT_EQ(243.0f, sp.cameraRow);
        EXPECT_FLOAT_EQ(720.0f, sp.cameraHeight);
    }
    EXPECT_FLOAT_EQ(9.0f, s.spots[1].layerValue);
}

TEST(ExtractSpotLightDataBlocks, SpecularSurvivesOnlyLitDiffuseLights) {
    Scene s;
    // All three lights get the same intensity and specular value, so the differences below come
    // from type and switch alone.
    for (int k = 0; k < 3; ++k) {
        s.Set(457 + 14 * uint32_t(k) + 8, 7.0f);
        s.Set(457 + 14 * uint32_t(k) + 7, 100.0f);
        s.key.fValues[457 + 14 * uint32_t(k) + 9] = ParameterValue(Pix32(0, 10, 20, 30));
    }
    s.SetOn(2084, 0u); // diffuse-specular, on
    s.SetOn(2091, 1u);
    s.SetOn(2085, 1u); // spot light, on
    s.SetOn(2092, 1u);
    s.SetOn(2086, 0u); // diffuse-specular, off
    // Source x of light 3, which must still arrive as 360 although the light is off.
    s.Set(457 + 28, 0.5f);
    s.SetOn(2080, 3u);
    s.Extract();
    EXPECT_FLOAT_EQ(7.0f, s.applies[0].specularIntensity);
    EXPECT_FLOAT_EQ(256.0f, s.applies[0].lightIntensity);
    EXPECT_FLOAT_EQ(0.0f, s.applies[1].specularIntensity);
    EXPECT_FLOAT_EQ(256.0f, s.applies[1].lightIntensity);
    EXPECT_EQ(1, s.spots[1].lightType);
    // Switched off: no light, but the rest stays filled.
    EXPECT_FLOAT_EQ(0.0f, s.applies[2].specularIntensity);
    EXPECT_FLOAT_EQ(0.0f, s.applies[2].lightIntensity);
    EXPECT_FLOAT_EQ(360.0f, s.spots[2].sourceCol);
    EXPECT_EQ(ConvertLightApplyMode(LightApplyMode(3)), s.applies[2].applyMode);
    EXPECT_EQ(EnginePixel(Pix32(255, 10, 20, 30)).blue, s.applies[2].color.blue);
}

TEST(ExtractSpotLightDataBlocks, SourceHeightFloorAndVerticalTilt) {
    Scene s;
    // Light 1: z 0 and a vertical aim; light 2: z -0.005 px and source on
    // target; light 3: a real height and a horizontal aim.
    s.Set(457, 0.5f);
    s.Set(458, 0.5f);
    s.Set(460, 0.5f);
    s.Set(461, 0.8f);
    s.Set(471, 0.5f);
    s.Set(472, 0.5f);
    // Scaled by 720 this is -0.005, so it checks that a negative height is raised to 0.01 as well,
    // not just zero.
    s.Set(473, -0.005f / 720);
    s.Set(474, 0.5f);
    s.Set(475, 0.5f);
    s.Set(487, 0.5f);
    s.Set(488, 0.5f);
    // Source y of light 3 is not set, and its target row of 0 matches that, which makes the aim
    // horizontal.
    s.Set(489, 0.0f);
    s.Extract();
    EXPECT_EQ(0.01f, s.spots[0].sourceHeight);
    // Source and target share column 360 but not the row, so the target column is moved by 0.01 to
    // keep the aim from being exactly vertical.
    EXPECT_FLOAT_EQ(360.01f, s.spots[0].targetCol);
    EXPECT_EQ(0.01f, s.spots[1].sourceHeight);
    // Compared exactly, to show that no such shift happens when the target lies on the source.
    EXPECT_EQ(360.0f, s.spots[1].targetCol);
    EXPECT_FLOAT_EQ(360.0f, s.spots[2].sourceHeight);
    EXPECT_EQ(360.0f, s.spots[2].targetCol);
}

TEST(ExtractSpotLightDataBlocks, GelQualityFollowsHostQuality) {
    // At host quality 2 the "best" switch chooses between no filter and bilinear; at quality 1 the
    // result is nearest either way.
    struct Case {
        long quality;
        unsigned best;
        FilterQuality want;
    } cases[] = {{2, 1, kFilterQualityNone},
                 {2, 0, kFilterQualityBilinear},
                 {1, 1, kFilterQualityNearest},
                 {1, 0, kFilterQualityNearest}};
    for (const Case& c : cases) {
        Scene s;
        s.SetOn(2070, c.best);
        s.Extract(c.quality);
        for (const SpotLightDataBlock& sp : s.spots)
            EXPECT_EQ(c.want, sp.gelQuality) << c.quality << " " << c.best;
    }
}

TEST(ExtractSpotLightDataBlocks, DirectionalSourceFromDistanceAndAngles) {
    struct Case {
        // Distance is a fraction of the frame width and the angles are in degrees. Aspect 0.9
        // widens the centre column to 360 / 0.9 = 400, and field rendering halves the centre row
        // from 243 to 121.5.
        float distance, direction, elevation, aspect;
        bool fields;
        float col, row, height;
    } cases[] = {
        // Distance 0: the frame centre on the image plane, not at 0.01.
        {0, 30, 40, 1, false, 360, 243, 0},
        {0, 0, 0, 1, true, 360, 121.5f, 0},
        {0, 0, 0, 0.9f, false, 400, 243, 0},
        // 0.25 x 720 = 180 px along the frame's x axis, level.
        {0.25f, 0, 0, 1, false, 540, 243, 0},
        // Straight down the frame's y axis.
        {0.25f, 90, 0, 1, false, 360, 423, 0},
        // Straight up: all height.
        {0.25f, 0, 90, 1, false, 360, 243, 180},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        SCOPED_TRACE(c.direction);
        SCOPED_TRACE(c.elevation);
        Scene s;
        s.SetOn(0x07D70801, 1u); // light 2 directional
        s.Set(0x07D70004, c.distance);
        s.Set(0x07D70005, c.direction);
        s.Set(0x07D70006, c.elevation);
        s.Set(471, 0.1f); // point parameters are overridden
        s.Set(457, 0.1f);
        struct AspectHost : TestHost {
            float aspect = 1;
            float GetPixelAspect() override { return aspect; }
        } host;
        host.aspect = c.aspect;
        host.fFieldRendering = c.fields;
        // Called directly because Extract() would pass the scene's own host, without the aspect
        // and field settings of this case.
        ExtractSpotLightDataBlocks(s.bounds, &s.key, s.spots, s.applies, s.edges, nullptr, 2,
                                   &host);
        // A tolerance is needed because at 90 degrees the floating-point cosine is not exactly 0.
        EXPECT_NEAR(c.col, s.spots[1].sourceCol, 1e-3);
        EXPECT_NEAR(c.row, s.spots[1].sourceRow, 1e-3);
        EXPECT_NEAR(c.height, s.spots[1].sourceHeight, 1e-3);
        // Light 1 keeps its point parameters.
        EXPECT_FLOAT_EQ(72.0f, s.spots[0].sourceCol);
    }
}

TEST(ExtractSpotLightDataBlocks, ShadowSettingsOnlyWhenAsked) {
    Scene s;
    // Softness has its own id for each light, and the three are not consecutive. The remaining ids
    // set below are single values that all three lights must receive.
    s.Set(723, 1.5f);
    s.Set(729, 2.5f);
    s.Set(730, 3.5f);
    s.SetOn(397, 11u);
    s.SetOn(399, 12u);
    s.SetOn(724, 13u);
    s.SetOn(725, 14u);
    s.SetOn(2132, 1u);
    // A marker that the first call, made without shadow settings, has to leave alone.
    s.shadows[0].softness = -1;
    s.Extract(2, false);
    EXPECT_EQ(-1.0f, s.shadows[0].softness);
    s.Extract(2, true);
    const float softness[] = {1.5f, 2.5f, 3.5f};
    for (int k = 0; k < 3; ++k) {
        const LightShadowSettings& sh = s.shadows[k];
        EXPECT_EQ(softness[k], sh.softness);
        EXPECT_EQ(11u, sh.param397.GetUInt32());
        EXPECT_EQ(12u, sh.param399.GetUInt32());
        EXPECT_EQ(13u, sh.param724.GetUInt32());
        EXPECT_EQ(14u, sh.param725.GetUInt32());
        EXPECT_EQ(1, sh.enabled);
        EXPECT_EQ(1, sh.mode);
        EXPECT_EQ(1, sh.flag2132);
    }
}

// Input for RemoveUnusedLights in which the lights start switched off. As in the extracted blocks,
// the variable ambient belongs to the first light and the others have 100.
struct Lights {
    SpotLightDataBlock spots[3];
    LightApplyDataBlock applies[3];
    FindEdgesDataBlock edges[3];
    // -1 marks an entry that has not been written; afterwards index[n] holds the original position
    // of the light now in slot n.
    long index[3] = {-1, -1, -1};
    Lights(float ambient) {
        for (int k = 0; k < 3; ++k) {
            // Columns 10, 20 and 30 act as name tags, so a test can tell which light ended up in
            // which slot.
            spots[k].sourceCol = float(10 * (k + 1));
            applies[k].ambient = k == 0 ? ambient : 100.0f;
        }
    }
    void On(int k) { applies[k].lightIntensity = 256; }
    long Remove() { return RemoveUnusedLights(spots, applies, edges, index); }
};

TEST(RemoveUnusedLights, AllOffFullAmbientChangesNothing) {
    Lights l(100);
    l.applies[1].specularFalloff = 3;
    // With full ambient and no light there is nothing to apply: the count is 0 and neither blocks
    // nor index are written.
    EXPECT_EQ(0, l.Remove());
    EXPECT_EQ(20.0f, l.spots[1].sourceCol);
    EXPECT_EQ(3.0f, l.applies[1].specularFalloff);
    EXPECT_EQ(-1, l.index[0]);
}

TEST(RemoveUnusedLights, AllOffDarkAmbientKeepsTheFirstLight) {
    for (PixelApplyMode mode : {ePixelApplyNormal, ePixelApplyTransparency}) {
        Lights l(40);
        l.applies[0].applyMode = mode;
        l.applies[2].specularIntensity = 0;
        // Ambient 40 still has an effect without any light, so the first one is kept to carry it.
        EXPECT_EQ(1, l.Remove());
        // In transparency mode the kept light gets full ambient instead of its own 40; in normal
        // mode it stays at 40.
        EXPECT_EQ(mode == ePixelApplyTransparency ? 100.0f : 40.0f, l.applies[0].ambient);
        EXPECT_EQ(10.0f, l.spots[0].sourceCol);
        EXPECT_EQ(0, l.index[0]);
        for (int k = 1; k < 3; ++k) {
            EXPECT_EQ(0.0f, l.applies[k].lightIntensity);
            EXPECT_EQ(0.0f, l.applies[k].specularIntensity);
            EXPECT_EQ(0.0f, l.edges[k].edgeIntensity);
        }
    }
}

TEST(RemoveUnusedLights, OnlyTheThirdLightMovesToTheFront) {
    Lights l(70);
    l.On(2);
    l.applies[1].specularIntensity = 0;
    EXPECT_EQ(1, l.Remove());
    EXPECT_EQ(30.0f, l.spots[0].sourceCol);
    EXPECT_EQ(256.0f, l.applies[0].lightIntensity);
    // Ambient does not travel with the light: slot 0 now holds light 3 but keeps the 70 that
    // belonged to light 1.
    EXPECT_EQ(70.0f, l.applies[0].ambient);
    EXPECT_EQ(2, l.index[0]);
    // The slots behind the kept light are switched off in all three respects, so light 3 does not
    // count a second time from its old place.
    for (int k = 1; k < 3; ++k) {
        EXPECT_EQ(0.0f, l.applies[k].lightIntensity);
        EXPECT_EQ(0.0f, l.applies[k].specularIntensity);
        EXPECT_EQ(0.0f, l.edges[k].edgeIntensity);
    }
}

TEST(RemoveUnusedLights, SpecularOrEdgeAloneCountAsInUse) {
    Lights l(70);
    l.On(0);
    l.edges[2].edgeIntensity = 2; // light 3 only has edges
    l.edges[2].preBlur = 4;
    // Light 2 is skipped and light 3 closes the gap, so the order of the kept lights stays the
    // same.
    EXPECT_EQ(2, l.Remove());
    EXPECT_EQ(10.0f, l.spots[0].sourceCol);
    EXPECT_EQ(70.0f, l.applies[0].ambient);
    EXPECT_EQ(30.0f, l.spots[1].sourceCol);
    EXPECT_EQ(100.0f, l.applies[1].ambient);
    // The edge block moves together with its light, including settings such as the blur that play
    // no part in deciding whether it is in use.
    EXPECT_EQ(2.0f, l.edges[1].edgeIntensity);
    EXPECT_EQ(4.0f, l.edges[1].preBlur);
    EXPECT_EQ(0, l.index[0]);
    EXPECT_EQ(2, l.index[1]);
    EXPECT_EQ(0.0f, l.edges[2].edgeIntensity);

    Lights s(100);
    s.applies[1].specularIntensity = 5;
    // The index array is optional. Light 2 has specular but no intensity, and that alone is enough
    // to keep it.
    EXPECT_EQ(1, RemoveUnusedLights(s.spots, s.applies, s.edges, nullptr));
    EXPECT_EQ(20.0f, s.spots[0].sourceCol);
    EXPECT_EQ(100.0f, s.applies[0].ambient);
}

} // namespace
