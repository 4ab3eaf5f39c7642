// Opens the spot light's protected state to the tests and builds lights
// from a few arguments.
#pragma once

#include "render/lighting/SpotLight.h"

#include "image/PixWorld.h"

ZKT_BEGIN_NAMESPACE

class SpotLightProbe : public SpotLight {
public:
    using SpotLight::EdgeLightLevel;
    using SpotLight::GelLuma;
    using SpotLight::GelPixel;
    using SpotLight::LightLevel;
    using SpotLight::MatteLightValues;
    using SpotLight::SpotLight;
    using SpotLight::TotalLightLevel;

    using SpotLight::fAmbientArray;
    using SpotLight::fAmbientLevel;
    using SpotLight::fAmbientOutsideCone;
    using SpotLight::fApplyMode;
    using SpotLight::fCenterWeight;
    using SpotLight::fCenterWeight1616;
    using SpotLight::fColDistanceSquared16;
    using SpotLight::fCosFalloffTable;
    using SpotLight::fCosHalfAngle;
    using SpotLight::fEdgeStart;
    using SpotLight::fEdgeWeight;
    using SpotLight::fFullLightFraction;
    using SpotLight::fGelColored;
    using SpotLight::fGelFilter;
    using SpotLight::fGelHalfHeight248;
    using SpotLight::fGelHalfWidth248;
    using SpotLight::fGelMode;
    using SpotLight::fGelProjected;
    using SpotLight::fGelRows;
    using SpotLight::fLevelBuffer;
    using SpotLight::fLevelsForProcessMap;
    using SpotLight::fLightColor;
    using SpotLight::fMaxDistance;
    using SpotLight::fRingFullEnd;
    using SpotLight::fRingInner;
    using SpotLight::fRingOuter;
    using SpotLight::fSoftEdge;
    using SpotLight::fSourceHeight248;
    using SpotLight::fSourceHeightSquared16;
    using SpotLight::fUseGeneralPath;
};

// The row comes first here, while Vector2 keeps it in y, so RowCol(10, 40) gives x 40 and y 10.
inline Vector2 RowCol(float row, float col) {
    Vector2 v;
    v.y = row;
    v.x = col;
    return v;
}

// The explicit form with the arguments a test varies.
struct LightArgs {
    // Source and target default to the same point, so a light with no positions set shines
    // straight down. A test that needs a direction must move one of them.
    float srcRow = 0, srcCol = 0, tgtRow = 0, tgtCol = 0;
    // At ambient 100 and follow 0 the area outside the cone keeps its brightness; a lower ambient
    // makes the light darken it.
    float height = 50, cone = 60, intensity = 256, ambient = 100;
    float centerFalloff = 0, edgeFalloff = 0;
    PixelApplyMode mode = ePixelApplyNormal;
    float mix = 256;
    LightGelMode gelMode = kLightGelNone;
    FilterQuality gelQuality = kFilterQualityNearest;
    float follow = 0;
    bool fields = false;
};

// The caller owns the returned light and should put it in a unique_ptr. The host may be null. The
// gel may be an empty PixWorld as long as gelMode stays kLightGelNone.
inline SpotLightProbe* MakeLight(Host* host, const PixWorld& src, const PixWorld& dst,
                                 const PixWorld& gel, const LightArgs& a) {
    // This constructor takes plain values instead of the data blocks, and the two forms differ in
    // places: here an ambient below 100 affects the area outside the cone in any apply mode. White
    // and the other literals are fixed for every light made this way.
    return new SpotLightProbe(
        host, src, dst, a.fields, RowCol(a.srcRow, a.srcCol), RowCol(a.tgtRow, a.tgtCol), a.height,
        a.cone, a.intensity, a.ambient, EnginePixel::White, a.centerFalloff, a.edgeFalloff, a.mode,
        a.mix, false, a.gelMode, gel, a.gelQuality, 1.0f, a.follow, nullptr, nullptr, nullptr);
}

ZKT_END_NAMESPACE
