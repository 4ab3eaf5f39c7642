// What the Z-space compositor keeps of one layer: its opacity, how it takes
// part in shadows and lights, and its composite settings.
#pragma once

#include "ZktConfig.h"
#include "render/compositing/LayeredCompositeDataBlock.h"

ZKT_BEGIN_NAMESPACE

constexpr int kZSpaceLightCount = 3;

// One light as it reaches the layer.
struct ZSpaceLayerLight {
    UInt8 fShadows = 0; // the light casts shadows onto this layer
    float fValues[2] = {0, 0};
};

struct ZSpaceLayerData {
    SInt32 fOpacity = 0; // 0..256
    UInt8 fCastsShadows = 0;
    UInt8 fReceivesShadows = 0;
    UInt8 fReserved = 0;
    UInt8 fIsLit = 0;
    SInt32 fLayerValue = 0; // the layer's own value of parameter 713
    ZSpaceLayerLight fLights[kZSpaceLightCount];
    SInt32 fNumLitLights = 0;
    LayeredCompositeDataBlock fCompositeData;
};

ZKT_END_NAMESPACE
