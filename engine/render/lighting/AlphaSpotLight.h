// A spot light that lights only the alpha channel: every output pixel keeps
// the source colours, and its alpha combines the source alpha with the
// light level there by the light's mode.
#pragma once

#include "SpotLight.h"

ZKT_BEGIN_NAMESPACE

// The "Apply Mode" popup: Normal|Invert|Add|Subtract|Multiply|Screen.
enum AlphaLightMode : UInt8 {
    kAlphaLightNormal = 0,
    kAlphaLightInvert = 1,
    kAlphaLightAdd = 2,
    kAlphaLightSubtract = 3,
    kAlphaLightMultiply = 4,
    kAlphaLightScreen = 5
};

class AlphaSpotLight : public SpotLight {
public:
    // No light apply layer and no edge light.
    AlphaSpotLight(Host* host, const PixWorld& src, const PixWorld& dst, SpotLightDataBlock& spot,
                   LightApplyDataBlock& apply, AlphaLightMode mode, const PixWorld& gel);
    AlphaSpotLight(Host* host, const PixWorld& src, const PixWorld& dst, bool fieldRendering,
                   Vector2 lightPoint, Vector2 target, float sourceHeight, float coneAngle,
                   float lightIntensity, float centerFalloff, float edgeFalloff,
                   AlphaLightMode mode, LightGelMode gelMode, const PixWorld& gel,
                   FilterQuality gelQuality);

    // Every line on the calling thread; stops when the host answers abort,
    // and then answers true.
    bool Render();
    void RenderLine(SInt32 line);

    AlphaLightMode GetMode() const { return fMode; }

private:
    AlphaLightMode fMode;
};

ZKT_END_NAMESPACE
