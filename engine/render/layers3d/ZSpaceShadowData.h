// The scene shadow of a Z-space scene (a distant light with a strength,
// colour and size) and what the scene keeps of every motion-blur snapshot.
#pragma once

#include "ShadowLightSamples.h"
#include "ZSpaceLayerData.h"
#include "foundation/PixTypes.h"
#include "render/lighting/SceneLights.h"

ZKT_BEGIN_NAMESPACE

// The blur of the alpha of one light's shadow sources: the settings the
// scene lights' extraction reads for each light.
using ShadowSourceBlurDataBlock = LightShadowSettings;

struct ZSpaceShadowData {
    ZSpaceShadowData();

    UInt8 on = 0;
    General3Point lightPoint; // a direction: the light at infinity
    SInt32 intensity = 0;     // 0..256 in both builds
    EnginePixel colour;       // alpha always full
    float softness = 0;       // 0 hard; else the light's size is softness / 10 degrees
    ShadowLightSamples samples;
    UInt8 shape = 0; // of the soft-shadow light

    // On, intensity, colour, softness, the two angles or shape differ
    // (floats exactly; a NaN differs from everything).
    bool Differs(const ZSpaceShadowData& other) const;
};

// The light and shadow data of one motion-blur snapshot.
struct SnapShotData {
    SnapShotData() { DefaultLightSlots(spotLights, lightApply, findEdges); }

    FindEdgesDataBlock findEdges[kZSpaceLightCount];
    LightApplyDataBlock lightApply[kZSpaceLightCount];
    SpotLightDataBlock spotLights[kZSpaceLightCount];
    ShadowSourceBlurDataBlock shadowBlur[kZSpaceLightCount];
    ZSpaceShadowData shadow;
};

ZKT_END_NAMESPACE
