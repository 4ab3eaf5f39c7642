// Drifting clouds: a seven-octave fractal of gradient noise thresholded into
// a soft coverage and composited in the cloud colour over the source, over a
// sky colour (optionally graded to a horizon colour), or written as alpha.
// Time moves the noise with the wind and through its third dimension.
#pragma once

#include "ZktConfig.h"
#include "foundation/PixTypes.h"
#include "zktport/MacTypes.h"

ZKT_BEGIN_NAMESPACE

class Host;
class PixWorld;
class Stream;

enum CloudsType : UInt8 {
    kCloudsSmooth = 0,    // signed fractal noise
    kCloudsTurbulent = 1, // the sum of absolute noise values
    kCloudsInverted = 2   // one minus the turbulent sum
};

enum CloudsSkyType : UInt8 {
    kSkySource = 0, // over the source
    kSkyColor = 1,  // over the sky colour
    kSkyAlpha = 2   // cloud colour, coverage as alpha
};

class Clouds {
public:
    // Colours opaque black; every other field 0 until set.
    Clouds();
    // Reads nothing from the stream.
    explicit Clouds(Stream&);
    Clouds(const Clouds&) = default;
    Clouds& operator=(const Clouds&) = default;
    ~Clouds() = default;

    void SetBillowRate(float v) { fBillowRate = v; }
    void SetXScale(float v) { fXScale = v; }
    void SetYScale(float v) { fYScale = v; }
    void SetDirection(float v) { fDirection = v; }
    void SetSpeed(float v) { fSpeed = v; }
    void SetOpacity(float v) { fOpacity = v; }
    void SetCurrentTime(float v) { fCurrentTime = v; }
    void SetTimeScale(float v) { fTimeScale = v; }
    void SetThreshold(float v) { fThreshold = v; }
    void SetLayerBoolean(unsigned char v) { fLayerBoolean = v != 0; }
    void SetHorizonBoolean(unsigned char v) { fHorizonBoolean = v != 0; }
    void SetCloudsType(CloudsType v) { fCloudsType = v; }
    void SetSkyType(CloudsSkyType v) { fSkyType = v; }
    void SetCloudColor(EnginePixel v) { fCloudColor = v; }
    void SetSkyColor(EnginePixel v) { fSkyColor = v; }
    void SetHorizonColor(EnginePixel v) { fHorizonColor = v; }
    void SetHost(Host* host) { fHost = host; }

    // The three worlds have the destination's size; source is read for the
    // source sky, the layer's alpha when the layer flag is set.
    void Render(const PixWorld& source, const PixWorld& destination, const PixWorld& layer) const;

private:
    float fBillowRate = 0;
    float fXScale = 0;
    float fYScale = 0;
    float fDirection = 0;
    float fSpeed = 0;
    float fOpacity = 0;
    float fCurrentTime = 0;
    float fTimeScale = 0;
    float fThreshold = 0;
    bool fLayerBoolean = false;
    bool fHorizonBoolean = false;
    CloudsType fCloudsType = kCloudsSmooth;
    CloudsSkyType fSkyType = kSkySource;
    EnginePixel fCloudColor;
    EnginePixel fSkyColor;
    EnginePixel fHorizonColor;
    Host* fHost = nullptr;
};

ZKT_END_NAMESPACE
