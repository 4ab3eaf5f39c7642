// The Light Zoom effect's render: light from a channel of the source spreads
// outward from a light point through a light attenuation map, optionally
// modulated by noise and by an angular variance around the point, and
// becomes gradient colours, carried image colours, an alpha or a matte, or a
// view of the source, the noise or the variance. The renderer owns its maps;
// the gradient is the caller's.
#pragma once

#include "ZktConfig.h"
#include "foundation/Geometry2D.h"
#include "render/BaseRenderer.h"
#include "render/edges/ProcessMapCompositor.h"
#include "render/noise/GeometricVariance.h"
#include "zktport/MacTypes.h"

ZKT_BEGIN_NAMESPACE

class AngularVarianceMap;
class ChannelProcessMap;
class LightAttenuationMap;
class NoiseProcessMap;
class ParametricGradient;
class PixWorld;

class LightZoomRenderer : public BaseRenderer {
public:
    // chooserMap and colorImage may be null; refRect's width and height
    // scale the light point and the noise. Whatever the map constructors
    // throw reaches the caller with nothing left allocated.
    LightZoomRenderer(Host* host, BaseKeyFrame* keyFrame, const PixWorld& src, const PixWorld& dst,
                      ChannelProcessMap* chooserMap, const PixWorld* colorImage,
                      const ShortRect& refRect, const LongPoint& offset);
    ~LightZoomRenderer() override;
    LightZoomRenderer(const LightZoomRenderer&) = delete;
    LightZoomRenderer& operator=(const LightZoomRenderer&) = delete;

    // Needed before Render in colour mode 0 (Colorize).
    void SetGradient(ParametricGradient* gradient) { fGradient = gradient; }
    // True when the user stopped it.
    bool Render();

    const PixWorld* fDest;
    const PixWorld* fSource;
    const PixWorld* fColorImage;
    LightAttenuationMap* fAttenuationMap = nullptr;
    UInt8 fColorMode = 0;
    ParametricGradient* fGradient = nullptr;
    LightMixDataBlock fMix;
    NoiseProcessMap* fNoiseMap = nullptr;
    LongPoint fOffset;
    AngularVarianceDataBlock fVariance;
    bool fVarianceOn = false;
    bool fViewVariance = false;
    Vector2 fLightCenter; // row in y, column in x
    AngularVarianceMap* fVarianceMap = nullptr;

protected:
    void Colorize();

private:
    void CleanUp();
};

ZKT_END_NAMESPACE
