// What the Z-space compositor keeps of one layer as the effect describes it:
// its opacity, how it takes part in shadows, the scene lights that reach it,
// and its composite settings. A plain value: copies are member by member.
#pragma once

#include "ZktConfig.h"
#include "render/compositing/LayeredCompositeDataBlock.h"
#include "render/edges/LightDataBlocks.h"
#include "render/filters/FindEdgesDataBlock.h"

ZKT_BEGIN_NAMESPACE

constexpr int kZSpaceLightCount = 3;

// The default of the three light slots of a scene record: every light a
// spot that reaches the layer, off (no intensity, no edges), opaque black.
void DefaultLightSlots(SpotLightDataBlock* spots, LightApplyDataBlock* applies,
                       FindEdgesDataBlock* edges);

struct ZSpaceLayerData {
    ZSpaceLayerData() { DefaultLightSlots(spotLights, lightApply, findEdges); }

    SInt32 fOpacity = 0;        // 0..256
    UInt8 fTransparency = 0;    // 1 the source is opaque; 2 or 3 the layer is masked
    UInt8 fCastsShadows = 0;    // the layer casts the scene shadow
    UInt8 fReceivesShadows = 0; // may receive the scene shadow
    UInt8 fShadowOnly = 0;      // drawn only as a shadow
    UInt8 fIsLit = 0;           // a light with non-zero apply values reaches it
    // Light slots; each apply block's flag says whether that light casts
    // shadows on this layer.
    SpotLightDataBlock spotLights[kZSpaceLightCount];
    LightApplyDataBlock lightApply[kZSpaceLightCount];
    FindEdgesDataBlock findEdges[kZSpaceLightCount];
    SInt32 lightCount = 0;                            // lights on for this layer
    SInt32 lightIndex[kZSpaceLightCount] = {0, 1, 2}; // scene light of each slot
    LayeredCompositeDataBlock fCompositeData;
};

ZKT_END_NAMESPACE
