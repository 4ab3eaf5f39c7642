/*
 * Checks what a spot light works out before it draws: row limits, ambient and intensity settings,
 * falloff shape and table, and gel coordinates. Tests build a light from data blocks or through
 * MakeLight, then read its fields through the probe or call its per-ray and per-point functions
 * directly; no frame is rendered. Levels are fixed point with 0x10000 as full light, and gel
 * coordinates carry 8 fraction bits, so 256 is one gel pixel. The block constructor can write to
 * the caller's spot block, so blocks shared between lights need care.
 */
#include "SpotLightProbe.h"

#include "TestHost.h"

#include "image/PixWorld.h"
#include "image/ProcessMap.h"
#include "render/edges/LightDataBlocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using namespace zkt;

namespace {

TEST(SpotLight, LightLimitsPerLine) {
    // A light-map light takes its limits from the map's row bounds.
    PixWorld src(9, 5), dst(9, 5);
    LightApplyDataBlock apply;
    // ProcessMap takes rows before columns and PixWorld takes width before height, so (5, 9) here
    // and (9, 5) above describe the same frame.
    ProcessMap map(5, 9, kProcessMapLevels);
    // Only row 2 is lit. The others hold the empty span, start at the width 9 and end at 0, which
    // no column can fall into.
    for (SInt32 i = 0; i < 5; ++i) {
        map.SetLineUsed(i, i == 2);
        map.SetLineStart(i, i == 2 ? 3 : 9);
        map.SetLineEnd(i, i == 2 ? 6 : 0);
    }
    SpotLight light(nullptr, src, dst, apply, &map);
    ASSERT_EQ(light.LineCount(), 5);
    for (SInt32 i = 0; i < 5; ++i) {
        EXPECT_EQ(light.LineLit(i), i == 2);
        EXPECT_EQ(light.LineLeft(i), i == 2 ? 3 : 9);
    }
    EXPECT_EQ(light.LineRight(2), 6);
    struct Case {
        SInt32 left, right;
        bool lit;
    };
    // A span is half open, so left 4 with right 4 is empty just as 6 to 3 is. Both must turn the
    // row off and move its left limit to the width, 9.
    const Case cases[] = {{2, 7, true}, {0, 1, true}, {4, 4, false}, {6, 3, false}};
    for (const Case& c : cases) {
        // Lighting the full row first makes sure an empty span really clears the row, and is not
        // merely leaving it unlit from the case before.
        light.SetLightLimit(1, 0, 9);
        light.SetLightLimit(1, c.left, c.right);
        EXPECT_EQ(light.LineLit(1), c.lit) << c.left << " " << c.right;
        EXPECT_EQ(light.LineLeft(1), c.lit ? c.left : 9);
        if (c.lit) {
            EXPECT_EQ(light.LineRight(1), c.right);
        }
    }

    // The copy goes from the caller into the light, for its lines only.
    const bool used[6] = {true, false, true, true, false, true};
    const SInt32 start[6] = {0, 9, 3, 1, 9, 2}, end[6] = {9, 0, 5, 8, 0, 6};
    // The arrays hold six entries and the light has five rows, so the sixth entry has no row to go
    // to.
    light.CopyLightLimits(used, start, end);
    for (SInt32 i = 0; i < 5; ++i) {
        EXPECT_EQ(light.LineLit(i), used[i]) << i;
        EXPECT_EQ(light.LineLeft(i), start[i]) << i;
        EXPECT_EQ(light.LineRight(i), end[i]) << i;
    }
    // This light was built without an edge block, so its edge intensity must read as zero.
    EXPECT_EQ(light.GetEdgeIntensity(), 0.0f);
}

} // namespace

namespace {

constexpr double kPi = 3.14159265358979323846;

// A valid baseline light at row 10, column 10, aimed off to row 20, column 30. Tests change only
// the fields they are about. Ambient 100, mix 256 and intensity 256 are the neutral settings, so
// any effect seen comes from the changed field.
struct Blocks {
    SpotLightDataBlock spot;
    LightApplyDataBlock apply;
    Blocks() {
        spot.sourceRow = 10;
        spot.sourceCol = 10;
        spot.targetRow = 20;
        spot.targetCol = 30;
        spot.sourceHeight = 40;
        spot.lightType = 1;
        spot.coneAngle = 50;
        spot.edgeFalloff = 0.2f;
        spot.endKnot = 1;
        spot.gelQuality = kFilterQualityNearest;
        apply.color = EnginePixel::Red;
        apply.ambient = 100;
        apply.lightIntensity = 256;
        apply.applyMix = 256;
    }
};

// Pins how the constructor resolves settings that affect one another. Ambient below 100, or any
// follow, turns on the outside area and the general path, except in the two alpha modes. Mix 0
// turns Screen into Normal, and a partial mix needs the general path. In the alpha modes a
// coloured gel or matte drops to its luma form, since only alpha changes there.
TEST(SpotLight, ApplyBlockDecidesAmbientModeAndPath) {
    struct Case {
        float ambient, follow, mix, intensity;
        PixelApplyMode mode;
        LightGelMode gel;
        bool outside, general;
        PixelApplyMode modeAfter;
        LightGelMode gelAfter;
        UInt32 intensityAfter;
    };
    const PixelApplyMode N = ePixelApplyNormal, S = ePixelApplyScreen, T = ePixelApplyTransparency,
                         O = ePixelApplyOpacity;
    // The columns follow the order of Case: four inputs, mode and gel, then the expected results.
    // The last two rows check that intensity is clamped to 0 through 65535 and does not wrap.
    const Case cases[] = {
        {100, 0, 256, 256, N, kLightGelNone, false, false, N, kLightGelNone, 256},
        {50, 0, 256, 256, N, kLightGelNone, true, true, N, kLightGelNone, 256},
        {100, 20, 256, 256, N, kLightGelNone, true, true, N, kLightGelNone, 256},
        {50, 0, 256, 256, T, kLightGelNone, false, false, T, kLightGelNone, 256},
        {50, 0, 256, 256, O, kLightGelNone, false, false, O, kLightGelNone, 256},
        {100, 0, 0, 256, S, kLightGelNone, false, false, N, kLightGelNone, 256},
        {100, 0, 128, 256, S, kLightGelNone, false, true, S, kLightGelNone, 256},
        {100, 0, 256, 256, S, kLightGelNone, false, false, S, kLightGelNone, 256},
        {100, 0, 256, 256, T, kLightGelGel, false, false, T, kLightGelLumaGel, 256},
        {100, 0, 256, 256, O, kLightGelMatte, false, false, O, kLightGelLumaMatte, 256},
        {100, 0, 256, 256, N, kLightGelMatte, false, true, N, kLightGelMatte, 256},
        {100, 0, 256, 256, N, kLightGelLumaMatte, false, false, N, kLightGelLumaMatte, 256},
        {100, 0, 256, 70000, N, kLightGelNone, false, false, N, kLightGelNone, 65535},
        {100, 0, 256, -5, N, kLightGelNone, false, false, N, kLightGelNone, 0},
    };
    PixWorld src(40, 30), dst(40, 30), gel(8, 8);
    for (const Case& c : cases) {
        // The blocks are rebuilt for each case so that no setting, nor anything the constructor
        // writes back, carries over.
        Blocks b;
        b.apply.ambient = c.ambient;
        b.apply.ambientFollow = c.follow;
        b.apply.applyMix = c.mix;
        b.apply.applyMode = c.mode;
        b.apply.gelMode = c.gel;
        b.apply.lightIntensity = c.intensity;
        SpotLightProbe light(nullptr, src, dst, gel, nullptr, b.spot, b.apply, nullptr);
        const auto what = ::testing::Message() << c.ambient << "/" << c.follow << " mode "
                                               << int(c.mode) << " gel " << int(c.gel);
        EXPECT_EQ(light.fAmbientOutsideCone, c.outside) << what;
        EXPECT_EQ(light.fUseGeneralPath, c.general) << what;
        EXPECT_EQ(light.fApplyMode, c.modeAfter) << what;
        EXPECT_EQ(light.fGelMode, c.gelAfter) << what;
        EXPECT_EQ(light.GetLightIntensity(), c.intensityAfter) << what;
        // The ambient percentage becomes a level out of 256 by truncation: 50 gives 128 and 100
        // gives 256. This holds even where the mode ignores the ambient outside the cone.
        EXPECT_EQ(light.fAmbientLevel, SInt32(c.ambient * 2.56)) << what;
        EXPECT_EQ(light.fLightColor.alpha, kEngineChannelMax) << what;
    }

    // The explicit form changes the area outside the cone for any ambient
    // below 100, whatever the mode.
    PixWorld none;
    LightArgs a;
    a.ambient = 50;
    a.mode = T;
    std::unique_ptr<SpotLightProbe> light(MakeLight(nullptr, src, dst, none, a));
    EXPECT_TRUE(light->fAmbientOutsideCone);
}

// A light too far away is pulled in along the line to the origin, which keeps its direction. Here
// the squared distance to the origin corner is 81 + 144 + 25 = 250 million, above the limit of
// 134217728 (2 to the 27th), so the scale factor can be at most about 0.733.
TEST(SpotLight, FarLightsMoveTowardTheOrigin) {
    PixWorld src(64, 48), dst(64, 48), gel;
    Blocks b;
    b.spot.sourceRow = 9000;
    b.spot.sourceCol = 12000;
    b.spot.targetRow = 20;
    b.spot.targetCol = 30;
    b.spot.sourceHeight = 5000;
    SpotLightProbe light(nullptr, src, dst, gel, nullptr, b.spot, b.apply, nullptr);
    // The caller's block carries the scaled height; row, column and height
    // keep their proportions.
    const Vector2 foot = light.GetLightPoint();
    EXPECT_LT(b.spot.sourceHeight, 5000);
    // Dividing each coordinate by its original value gives the scale factor. The three must agree,
    // or the light would shine from another direction.
    EXPECT_NEAR(foot.y / 9000.0, b.spot.sourceHeight / 5000.0, 1e-5);
    EXPECT_NEAR(foot.x / 12000.0, b.spot.sourceHeight / 5000.0, 1e-5);
    // The distance is recomputed from the scaled position. The light's stored maximum is its root
    // plus 2, truncated, which leaves a margin above the farthest corner.
    const double v = MaxCornerDistanceSquared(48, 64, foot.y, foot.x, b.spot.sourceHeight);
    EXPECT_LE(v, 134217728.0);
    EXPECT_EQ(light.fMaxDistance, SInt32(std::sqrt(v) + 2));

    // A near light is left where it is.
    Blocks near;
    // The same constructor must leave a near light's block untouched, so the comparisons are
    // exact.
    SpotLightProbe still(nullptr, src, dst, gel, nullptr, near.spot, near.apply, nullptr);
    EXPECT_EQ(near.spot.sourceHeight, 40);
    EXPECT_EQ(still.GetLightPoint().y, 10);
}

TEST(SpotLight, HeightIsFlooredToAQuarterPixel) {
    struct Case {
        float height;
        SInt32 h248;
    };
    // The height is cut to whole quarters and stored with 8 fraction bits: 10.3 is 41.2 quarters,
    // cut to 41, and 41 * 64 = 2624. A height of 0.2 is less than one quarter and becomes 0.
    const Case cases[] = {{10.3f, 2624}, {10, 2560}, {0.2f, 0}, {0.25f, 64}, {11000.3f, 2816064}};
    PixWorld src(4, 4), dst(4, 4), gel;
    for (const Case& c : cases) {
        LightArgs a;
        a.height = c.height;
        std::unique_ptr<SpotLightProbe> light(MakeLight(nullptr, src, dst, gel, a));
        EXPECT_EQ(light->fSourceHeight248, c.h248) << c.height;
        // The square is kept in sixteenths of a square pixel, that is, quarters times quarters: 41
        // * 41 = 1681 for 10.3.
        EXPECT_EQ(light->fSourceHeightSquared16, SInt64(c.h248 / 64) * (c.h248 / 64)) << c.height;
    }
}

// With deferred setup the constructor makes the gel objects but neither the level buffer nor the
// distance table, and no row is lit.
TEST(SpotLight, DeferredSetupMakesOnlyTheGelObjects) {
    PixWorld src(30, 20), dst(30, 20), gel(10, 10);
    Blocks b;
    b.spot.deferredSetup = 1;
    b.apply.gelMode = kLightGelGel;
    SpotLightProbe light(nullptr, src, dst, gel, nullptr, b.spot, b.apply, nullptr);
    ASSERT_NE(light.GetGelPixMap(), nullptr);
    // The gel pixmap takes the width of the frame, 30, not that of the gel, 10.
    EXPECT_EQ(light.GetGelPixMap()->Width(), 30);
    EXPECT_NE(light.GetGelDistortionMap(), nullptr);
    EXPECT_NE(light.fGelFilter, nullptr);
    EXPECT_EQ(light.fLevelBuffer, nullptr);
    EXPECT_EQ(light.fColDistanceSquared16, nullptr);
    // The loop includes index 20, one past the last row, so the row limits need an entry there
    // that reads as unlit.
    for (SInt32 i = 0; i <= 20; ++i)
        EXPECT_FALSE(light.LineLit(i)) << i;
    // Its owner computes the levels: the light's own leave the row alone.
    std::vector<UInt32> levels(30, 7);
    // The row is filled with 7 beforehand so that any write, even of zero, would show.
    light.MakeLightValues(5, levels.data(), nullptr);
    EXPECT_EQ(levels[15], 7u);
}

TEST(SpotLight, AmbientArrayFollowsTheLight) {
    struct Case {
        float ambient, follow;
        SInt32 at0, at128, at256;
    };
    // The ambient falls linearly as the light level i rises: ambient * 2.56 * (1 - follow / 100 *
    // i / 256). With ambient 100 and follow 50 the start is 256, the middle 256 * 0.75 = 192 and
    // the end 128.
    const Case cases[] = {
        {100, 0, 256, 256, 256}, {50, 100, 128, 64, 0}, {100, 50, 256, 192, 128}, {0, 0, 0, 0, 0}};
    PixWorld src(4, 4), dst(4, 4), gel;
    LightArgs a;
    std::unique_ptr<SpotLightProbe> light(MakeLight(nullptr, src, dst, gel, a));
    for (const Case& c : cases) {
        // One light serves all the cases, so each call must overwrite what the last one left in
        // the array.
        light->ComputeAmbientLightArray(c.ambient, c.follow);
        EXPECT_EQ(light->fAmbientArray[0], c.at0) << c.ambient << " " << c.follow;
        EXPECT_EQ(light->fAmbientArray[128], c.at128) << c.ambient << " " << c.follow;
        EXPECT_EQ(light->fAmbientArray[256], c.at256) << c.ambient << " " << c.follow;
    }
}

TEST(SpotLight, ClipAndNoFalloffLimits) {
    PixWorld src(20, 6), dst(20, 6), gel;
    Blocks b;
    SpotLightProbe light(nullptr, src, dst, gel, nullptr, b.spot, b.apply, nullptr);
    struct Clip {
        SInt32 left, right;
        bool lit;
        SInt32 leftAfter, rightAfter;
    };
    // Starting from 3 to 12, a clip can only narrow the span. Clipping to 12 to 18 leaves the
    // empty span 12 to 12, while an empty clip moves the left limit to the width 20 and keeps the
    // right at 12. An unlit row thus has no single pair of limits; ask LineLit.
    const Clip clips[] = {
        {5, 9, true, 5, 9}, {0, 20, true, 3, 12}, {12, 18, false, 12, 12}, {8, 8, false, 20, 12}};
    for (const Clip& c : clips) {
        light.SetLightLimit(2, 3, 12);
        light.ClipLightLimit(2, c.left, c.right);
        EXPECT_EQ(light.LineLit(2), c.lit) << c.left << " " << c.right;
        EXPECT_EQ(light.LineLeft(2), c.leftAfter) << c.left << " " << c.right;
        EXPECT_EQ(light.LineRight(2), c.rightAfter) << c.left << " " << c.right;
    }
    // Clipping an unlit row never lights it.
    light.SetLightLimit(3, 4, 4);
    light.ClipLightLimit(3, 0, 20);
    EXPECT_FALSE(light.LineLit(3));

    light.SetLightLimit(1, 4, 15);
    // The full-light region is cut to the row's lit span: 2 to 10 inside 4 to 15 becomes 4 to 10.
    // The lit limits therefore have to be set first.
    light.SetNoFalloffLimit(1, 2, 10);
    EXPECT_TRUE(light.GetHasNoFalloffRegion(1));
    EXPECT_EQ(light.GetNoFalloffStart(1), 4);
    EXPECT_EQ(light.GetNoFalloffEnd(1), 10);
    // Ranges left of the row, right of it and empty. Only left and right of Clip are used here;
    // the other fields are filler.
    for (const Clip& c :
         {Clip{-9, -2, false, 0, 0}, Clip{25, 30, false, 0, 0}, Clip{6, 6, false, 0, 0}}) {
        // A valid region is set first, so the next call has to remove it rather than just decline
        // to add one.
        light.SetNoFalloffLimit(1, 2, 10);
        light.SetNoFalloffLimit(1, c.left, c.right);
        EXPECT_FALSE(light.GetHasNoFalloffRegion(1)) << c.left;
        EXPECT_EQ(light.GetNoFalloffStart(1), 20) << c.left;
    }
}

// The shape fields are fractions of the half angle. Centre 0.5 with edge 0.2 gives full light up
// to 0.4 and a soft part over the remaining 0.6, with the edge starting at 0.8. The two weights
// add up to 1: about 0.667 and 0.333.
TEST(SpotLightFalloff, ShapeFieldsFromCentreAndEdge) {
    PixWorld src(4, 4), dst(4, 4), gel;
    LightArgs a;
    a.centerFalloff = 0.5f;
    a.edgeFalloff = 0.2f;
    std::unique_ptr<SpotLightProbe> light(MakeLight(nullptr, src, dst, gel, a));
    EXPECT_FLOAT_EQ(light->fSoftEdge, 0.6f);
    EXPECT_FLOAT_EQ(light->fCenterWeight, float(1 - 0.4 * 0.5 / 0.6));
    // The same weight in 16.16 fixed point, rounded to nearest: 0.6667 * 65536 is 43691.
    EXPECT_EQ(light->fCenterWeight1616, SInt32((1 - 0.4 * 0.5 / 0.6) * 65536 + 0.5));
    EXPECT_FLOAT_EQ(light->fEdgeWeight, float(0.4 * 0.5 / 0.6));
    EXPECT_FLOAT_EQ(light->fFullLightFraction, 0.4f);
    EXPECT_FLOAT_EQ(light->fEdgeStart, 0.8f);
    // The cone angle is the full opening, hence the halving: 60 * 0.4 / 2 = 12 degrees, in
    // radians.
    EXPECT_NEAR(light->GetMaxHalfAngleNoFalloff(), 60 * kPi / 180 * 0.4 / 2, 1e-6);

    // A centre falloff of 1 would leave no full light at all; the fraction stops at 0.001 instead
    // of reaching zero.
    a.centerFalloff = 1;
    std::unique_ptr<SpotLightProbe> soft(MakeLight(nullptr, src, dst, gel, a));
    EXPECT_NEAR(soft->fFullLightFraction, 0.001f, 1e-6);

    // A negative centre falloff makes a ring: dark up to 0.2, rising until 0.4, full until 0.8,
    // then fading to the rim.
    a.centerFalloff = -0.5f;
    std::unique_ptr<SpotLightProbe> ring(MakeLight(nullptr, src, dst, gel, a));
    EXPECT_FLOAT_EQ(ring->fRingInner, 0.2f);
    EXPECT_FLOAT_EQ(ring->fRingOuter, 0.4f);
    EXPECT_FLOAT_EQ(ring->fRingFullEnd, 0.8f);
}

// The cosine of a ray at fraction r of the half angle.
float CosAt(double r, double halfAngleDegrees) {
    return float(std::cos(r * halfAngleDegrees * kPi / 180));
}

TEST(SpotLightFalloff, FalloffOfARayByItsAngle) {
    PixWorld src(4, 4), dst(4, 4), gel;
    // Catmull-Rom runs through its knots: half way along the edge it gives
    // knot 5 exactly.
    const double knot5 = 140.0 / 255 * 65536;
    LightArgs a;
    // A cone of 60 has a half angle of 30, the second argument of CosAt below. Fraction 0.9 is
    // then the cosine of 27 degrees, about 0.891, and lies halfway along the edge from 0.8 to 1.
    a.cone = 60;
    a.edgeFalloff = 0.2f;
    std::unique_ptr<SpotLightProbe> plain(MakeLight(nullptr, src, dst, gel, a));
    EXPECT_EQ(plain->FalloffCos(1.0f), 0x10000);
    EXPECT_EQ(plain->FalloffCos(CosAt(0.7, 30)), 0x10000);
    EXPECT_NEAR(plain->FalloffCos(CosAt(0.9, 30)), knot5, 40);
    // Cosines shrink as the angle grows, so the next float below the cone's own cosine is the
    // first ray outside, and it must already be dark.
    EXPECT_EQ(plain->FalloffCos(std::nextafter(plain->fCosHalfAngle, 0.0f)), 0);
    EXPECT_EQ(plain->FalloffCos(CosAt(1.2, 30)), 0);
    SInt32 last = 0x10000;
    // The curve must never rise on its way through the edge, since an overshoot of the spline
    // would show as a bright band.
    for (double r = 0.8; r < 1; r += 0.01) {
        const SInt32 v = plain->FalloffCos(CosAt(r, 30));
        EXPECT_LE(v, last) << r;
        last = v;
    }

    // With no edge falloff the light is a step: full just inside the rim and zero just outside.
    a.edgeFalloff = 0;
    std::unique_ptr<SpotLightProbe> hard(MakeLight(nullptr, src, dst, gel, a));
    EXPECT_EQ(hard->FalloffCos(CosAt(0.99, 30)), 0x10000);
    EXPECT_EQ(hard->FalloffCos(CosAt(1.01, 30)), 0);

    a.centerFalloff = -0.5f;
    a.edgeFalloff = 0.2f;
    std::unique_ptr<SpotLightProbe> ring(MakeLight(nullptr, src, dst, gel, a));
    struct Case {
        double r, level, tolerance;
    };
    // Fractions 0.3 and 0.9 are the middles of the inner and outer ramps and both give knot 5,
    // about 35980. The values on the flat parts have tolerance 0, so they must be exact.
    const Case cases[] = {{0.1, 0, 0},      {0.3, knot5, 40}, {0.6, 0x10000, 0},
                          {0.9, knot5, 40}, {1.05, 0, 0},     {0.0, 0, 0}};
    for (const Case& c : cases)
        EXPECT_NEAR(ring->RingFalloffCos(CosAt(c.r, 30)), c.level, c.tolerance) << c.r;
}

// The table replaces the per-ray function, so its entries must equal that function exactly, for
// the plain shape and for the ring.
TEST(SpotLightFalloff, TableIsIndexedByTheCosine) {
    PixWorld src(4, 4), dst(4, 4), gel;
    for (float center : {0.0f, -0.5f}) {
        LightArgs a;
        a.cone = 100;
        a.centerFalloff = center;
        a.edgeFalloff = 0.3f;
        std::unique_ptr<SpotLightProbe> light(MakeLight(nullptr, src, dst, gel, a));
        const SInt32* t = light->fCosFalloffTable.get();
        // The last value is repeated once, so a reader that also fetches the entry after index
        // 65537 gets the same value and stays inside the table.
        EXPECT_EQ(t[65537], t[65538]);
        // The half angle of 50 degrees has its cosine near index 42126. Indexes 0 and 20000 are
        // therefore outside the cone, 45000 is near the rim and 65537 is the axis.
        for (SInt32 i : {0, 20000, 45000, 50000, 60000, 65537}) {
            // The comparison is exact, so the cosine is divided in double and narrowed once; a
            // slightly different float could give another level.
            const float c = float(double(i) / 65537);
            EXPECT_EQ(t[i], center < 0 ? light->RingFalloffCos(c) : light->FalloffCos(c)) << i;
        }
        const Fixed24LookupTable* record = light->GetCosFalloffLookupTable();
        EXPECT_EQ(record->lastIndex, 65537);
        EXPECT_EQ(record->entryCount, 65539);
        EXPECT_EQ(record->values, t);
    }
}

TEST(SpotLightGel, AimedAtPointMapsToTheGelsMiddle) {
    struct Case {
        float srcRow, srcCol, tgtRow, tgtCol, z;
        bool fields;
    };
    // The light leans along the columns, then along the rows, then points straight down, where the
    // aim gives no direction on the frame. The last case repeats a lean with field rendering on.
    const Case cases[] = {{10, 10, 10, 40, 30, false},
                          {5, 30, 45, 30, 20, false},
                          {20, 20, 20, 20, 25, false},
                          {5, 10, 10, 40, 30, true}};
    PixWorld src(60, 60), dst(60, 60), gel(16, 24);
    for (const Case& c : cases) {
        TestHost host;
        host.fFieldRendering = c.fields;
        Blocks b;
        b.spot.sourceRow = c.srcRow;
        b.spot.sourceCol = c.srcCol;
        b.spot.targetRow = c.tgtRow;
        b.spot.targetCol = c.tgtCol;
        b.spot.sourceHeight = c.z;
        b.apply.gelMode = kLightGelGel;
        SpotLightProbe light(&host, src, dst, gel, nullptr, b.spot, b.apply, nullptr);
        // Field rendering doubles the gel's row count, yet the aimed-at point must still map to
        // row 12 of the 24 real rows.
        EXPECT_EQ(light.fGelRows, c.fields ? 48 : 24);
        Fixed24Point p;
        light.GelMapPoint(SInt32(c.tgtRow), SInt32(c.tgtCol), &p);
        // The middle of the 16 by 24 gel is column 8, row 12, or 2048 and 3072 in 24.8. The
        // tolerance of 2 is under a hundredth of a gel pixel.
        EXPECT_NEAR(p.h, 8 * 256, 2) << c.tgtRow << " " << c.tgtCol;
        EXPECT_NEAR(p.v, 12 * 256, 2) << c.tgtRow << " " << c.tgtCol;
    }
}

TEST(SpotLightGel, ProjectedGelMatchesPerPixelSampling) {
    // A gel of smooth colour ramps: the projection made at construction and
    // the per-pixel bilinear sample agree inside the lit area.
    PixWorld src(50, 40), dst(50, 40), gel(32, 32);
    // Red rises with the row and green with the column, so a shift or a swap of the axes changes
    // the luma. Alpha is full everywhere, which the skip in the loop below relies on.
    for (SInt32 r = 0; r < 32; ++r)
        for (SInt32 c = 0; c < 32; ++c) {
            EnginePixel& p = gel.Line(r)[c];
            p.alpha = EngineChannel(kEngineChannelMax);
            p.red = EngineChannel(kEngineChannelMax * r / 31);
            p.green = EngineChannel(kEngineChannelMax * c / 31);
            p.blue = EngineChannel(kEngineChannelMax / 2);
        }
    TestHost host;
    Blocks b;
    b.spot.sourceRow = 20;
    b.spot.sourceCol = 5;
    b.spot.targetRow = 20;
    b.spot.targetCol = 25;
    b.spot.sourceHeight = 30;
    b.spot.coneAngle = 40;
    b.apply.gelMode = kLightGelLumaGel;
    // The quality picks the method: with None the gel is projected once at construction and no
    // distortion map is kept, while bilinear samples the gel pixel by pixel.
    b.spot.gelQuality = kFilterQualityNone;
    SpotLightProbe projected(&host, src, dst, gel, nullptr, b.spot, b.apply, nullptr);
    ASSERT_NE(projected.GetGelPixMap(), nullptr);
    EXPECT_EQ(projected.GetGelDistortionMap(), nullptr);
    b.spot.gelQuality = kFilterQualityBilinear;
    SpotLightProbe sampled(&host, src, dst, gel, nullptr, b.spot, b.apply, nullptr);
    SInt32 compared = 0;
    for (SInt32 row = 2; row < 38; ++row) {
        // The resampler draws a row where its map row and the next overlap.
        if (!projected.LineLit(row) || !projected.LineLit(row + 1) || !projected.LineLit(row + 2))
            continue;
        // Only columns lit in all three rows are compared, since the projected row depends on its
        // neighbours.
        const SInt32 left = std::max(
            {projected.LineLeft(row), projected.LineLeft(row + 1), projected.LineLeft(row + 2)});
        const SInt32 right = std::min(
            {projected.LineRight(row), projected.LineRight(row + 1), projected.LineRight(row + 2)});
        // One more column is left out at the left and two at the right, where the resampler has no
        // complete set of neighbours.
        for (SInt32 x = left + 1; x + 2 < right; ++x) {
            // The gel itself is opaque, so a lower alpha means the sample reached past its border,
            // where the two methods need not agree.
            if (sampled.GelPixel(row, x).alpha != kEngineChannelMax)
                continue;
            EXPECT_NEAR(projected.GelLuma(row, x), sampled.GelLuma(row, x), 0.02 * 65536)
                << row << " " << x;
            ++compared;
        }
    }
    // The loop skips rows and pixels freely; this makes sure that enough were compared for the
    // test to mean something.
    EXPECT_GT(compared, 100);

    // Without a host the projection still runs on the calling thread.
    b.spot.gelQuality = kFilterQualityNone;
    SpotLightProbe hostless(nullptr, src, dst, gel, nullptr, b.spot, b.apply, nullptr);
    ASSERT_NE(hostless.GetGelPixMap(), nullptr);
    // At the target pixel the result must be identical, not just close: the host may change how
    // the work is run but not what it produces.
    EXPECT_EQ(hostless.GelLuma(20, 25), projected.GelLuma(20, 25));
}

TEST(SpotLightGel, FarPositionsTakeTheClampedCoordinate) {
    // A hair-thin cone spreads the gel's rows over a tiny angle: a few
    // pixels along the light's direction are past the clamp.
    PixWorld src(40, 20), dst(40, 20), gel(8, 8);
    LightArgs a;
    a.srcRow = 10;
    a.srcCol = 5;
    a.tgtRow = 10;
    a.tgtCol = 20;
    a.height = 20;
    // Column 30 is about 14.5 degrees past the aim. Eight gel rows over 0.00001 degrees put it
    // some 11.6 million rows away, near 2.97 billion in 24.8 and beyond INT32_MAX.
    a.cone = 0.00001f;
    a.gelMode = kLightGelLumaGel;
    std::unique_ptr<SpotLightProbe> light(MakeLight(nullptr, src, dst, gel, a));
    Fixed24Point p;
    light->GelMapPoint(10, 20, &p);
    EXPECT_NEAR(p.v, 4 * 256, 2);
    light->GelMapPoint(10, 30, &p);
    // Away from the light the clamped offset is subtracted from the middle, 1024. Toward the light
    // the result stops at INT32_MAX, as adding the middle to it would overflow.
    EXPECT_EQ(p.v, 4 * 256 - INT32_MAX);
    light->GelMapPoint(10, 10, &p);
    EXPECT_EQ(p.v, INT32_MAX);

    // Past the horizon the conic has no ellipse width; the column follows
    // the true angle and the axis still meets the gel's middle column.
    a.height = 5;
    // The aim leans about 71.6 degrees (15 across, 5 down). Adding the half angle of 85 passes 90,
    // so the far side of the cone never meets the frame and the outline is a hyperbola.
    a.cone = 170;
    std::unique_ptr<SpotLightProbe> wide(MakeLight(nullptr, src, dst, gel, a));
    ASSERT_EQ(wide->conicKind, kConicHyperbola);
    wide->GelMapPoint(10, 20, &p);
    EXPECT_EQ(p.h, 4 * 256);
    wide->GelMapPoint(3, 20, &p);
    // Saved because the next call reuses p. Rows 3 and 17 lie 7 rows either side of the axis at
    // row 10, so their columns must mirror each other about 1024 and add up to 2048, give or take
    // rounding.
    const SInt32 above = p.h;
    wide->GelMapPoint(17, 20, &p);
    EXPECT_LT(above, 4 * 256);
    EXPECT_GT(p.h, 4 * 256);
    EXPECT_NEAR(above + p.h, 8 * 256, 1);
}

} // namespace
