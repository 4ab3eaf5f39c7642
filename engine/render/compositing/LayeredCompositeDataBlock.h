// The settings of a layered composite as layers carry them: the layer
// mixer's settings with a layer opacity, a behind amount and where the
// result's alpha comes from.
#pragma once

#include "ZktConfig.h"
#include "image/RGBMix.h"
#include "params/BaseKeyFrame.h"

ZKT_BEGIN_NAMESPACE

// The settings of a layered composite, passed by value.
struct LayeredCompositeDataBlock {
    SInt32 fFirstWord = 0;        // carried
    SInt32 fSecondWord = 0;       // carried
    float fLayerOpacity = 256.0f; // 0..256
    float fBehindAmount = 0;      // 0..256; 0 puts nothing behind
    CompositeAlphaMode fAlphaSource = eCompositeAlpha;
    CompositeDataBlock fCompositeData;
    SInt32 fLastWord = 0; // carried

    // Whether the settings ask for more than a plain composite.
    bool NeedsComposite() const;
};

// Fills the block from a layer's keyframe; full opacity ignores the layer's
// opacity parameter. Null arguments leave everything as it was.
void FillLayeredCompositeDataBlock(LayeredCompositeDataBlock* block, BaseKeyFrame* keyframe,
                                   bool fullOpacity);

ZKT_END_NAMESPACE
