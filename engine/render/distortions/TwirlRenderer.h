// The twirl distortion: every destination pixel turns about a centre by an
// angle that follows one of four radial profiles (with an inset, an inside
// falloff and a soft outer edge). The renderer fills a distortion map of
// 24.8 source positions, adds the pins' falloff map and leaves the
// resampling to the distortion process.
#pragma once

#include "ZktConfig.h"
#include "image/FilterUtil.h"
#include "render/BaseRenderer.h"
#include "render/resampling/DistortionMap.h"

#include <memory>
#include <vector>

ZKT_BEGIN_NAMESPACE

class PixelChooser;
class ProcessMap;

enum TwirlStyle : UInt8 {
    kTwirlLinear = 0,
    kTwirlWide = 1,
    kTwirlNarrow = 2,
    kTwirlTwoWay = 3 // any larger value twirls as Linear
};

// The profile's inputs (lengths in destination pixels, the angle in
// degrees) and what follows from them once per frame.
struct TwirlProfile {
    UInt8 style = kTwirlLinear;
    float radius = 0;        // R
    float angle = 0;         // A
    float inset = 0;         // I
    float insideFalloff = 0; // F
    float outsideSoften = 0; // S

    float insetSquare = 0;
    float positiveInsetSquare = 0; // P
    float outerRadius = 0;
    float softenStart = 0;
    float softenStartSquare = 0; // signed
    float edgeAngle = 0;         // E
    float outerSquare = 0;
    float radiusSquare = 0;
    SInt32 angle24 = 0;
    float insetSpan = 0;
    float areaSpan = 0;
    float softenWidth = 0;
    float softenWidthSquare = 0;
    float softenWidthCube = 0;
    float falloffStart = 0;
    float falloffStartSquare = 0; // L, signed
    float innerAreaSpan = 0;
    float middle = 0; // M
    float outerHalfSpan = 0;
    float doubleAngle = 0;

    void Initialize();
    // The angle at radius r by the smooth profile (no soft edge).
    float AngleAtRadius(float r) const;
    // The twist in degrees at a squared normalised distance s.
    float TwistAngle(float s) const;
};

class TwirlRenderer : public BaseRenderer {
public:
    TwirlRenderer(Host* host, BaseKeyFrame* keyFrame, const PixWorld& source,
                  const PixWorld& destination, PixelChooser** choosers, long count);
    ~TwirlRenderer() override;
    // The tables and maps belong to one renderer.
    TwirlRenderer(const TwirlRenderer&) = delete;
    TwirlRenderer& operator=(const TwirlRenderer&) = delete;

    // Once. A user abort leaves the destination as it was.
    void Render();

private:
    friend class TwirlRendererTestAccess;

    void CleanUp();
    void MakeDistortionBounds();
    // False when the user aborted.
    bool MakeDistortionMap();
    void PolarToCart(const Fixed24PPoint& polar, Fixed24Point* out) const;

    const PixWorld* fDestination;
    const PixWorld* fSource;
    SInt32 fWidth = 0;
    SInt32 fHeight = 0;
    TwirlProfile fProfile;
    std::unique_ptr<ProcessMap> fPinMap;
    float fCentreY = 0;
    float fCentreX = 0;
    SInt32 fCentreY24 = 0;
    SInt32 fCentreX24 = 0;
    std::vector<float> fColumnSquares;
    std::vector<SInt32> fColumnOffsets;
    std::vector<float> fRowSquares;
    std::vector<SInt32> fRowOffsets;
    std::unique_ptr<FixedDistortionMap> fDistortionMap;
    PixelChooser* fChoosers[2] = {};
    SInt32 fChooserCount = 0;
    FilterQuality fQuality = kFilterQualityNone;
    PinMode fPinMode = kPinNone;
    float fEdgePinWidth = 0;
    float fStretchX = 1;
    float fStretchY = 1;
    SInt32 fStretchX24 = 256;
    SInt32 fStretchY24 = 256;
    bool fStretchedX = false;
    bool fStretchedY = false;
    float fAspect = 0;
    UInt32 fTop = 0;
    UInt32 fBottom = 0;
    SInt32 fLeft = 0;
    SInt32 fRight = 0;
    bool fFieldRendering = false;
};

ZKT_END_NAMESPACE
