// The edge settings that edge finding, edge lighting and the spot light
// share, and the alpha choice helper they call.
#pragma once

#include "foundation/PixTypes.h"
#include "image/ConvolutionChannel.h"
#include "image/ProcessMapTypes.h"
#include "Convolution.h"

ZKT_BEGIN_NAMESPACE

struct FindEdgesDataBlock {
    SInt32 reserved0 = 0, reserved1 = 0; // carried, not set here
    ConvolutionChannel channel = ConvolutionChannel{};
    float direction = 0; // degrees
    float edgeIntensity = 0;
    float balance = 0;
    float preBlur = 0;  // pixels
    float postBlur = 0; // pixels
    Pix32 edgeColor{};
    SInt32 edgeLightMode = 0;
    float elevation = 0;  // 0..1
    SInt32 reserved2 = 0; // carried, not set here
    BlurQuality blurQuality = eGaussianLow;
    SInt32 reserved3 = 0;
    float edgeScale = 0;
    SignChoice enhance = kSignPositive;
    bool invert = false;
    float gateLevel = 0;
    float edgeFloor = 0;
    float gateThreshold = 0;
    bool alphaFromEdges = false;
    // The implicit copy constructor and assignment copy every field.
};

ZKT_END_NAMESPACE
