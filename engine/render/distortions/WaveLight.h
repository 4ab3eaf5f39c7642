// The light a ripple throws on its own waves: a highlight window per wave
// phase (front side and back side of the crests) and a factor per pixel
// direction from the centre, so the rings facing the light shine.
#pragma once

#include "ZktConfig.h"
#include "foundation/WaveTable.h"
#include "zktport/MacTypes.h"

ZKT_BEGIN_NAMESPACE

// The ripple's wave at a phase in degrees from its normalised table, -1..1.
float RippleWaveLookup(const WaveTable& wave, float phase);

class WaveLight {
public:
    static constexpr int kEntries = 360;

    WaveLight(float amount, float lightPhase, float highlightWidth, float fallWidth,
              float riseWidth, float lightDirection, float directionality, float curvature,
              float exponentModifier, float backBrightness, const WaveTable* wave, float wavePhase,
              float smoothing);
    virtual ~WaveLight() = default;

    SInt32 FrontLevel(float angle) const { return Level(angle, fFrontCentre); }
    SInt32 BackLevel(float angle) const { return Level(angle, fBackCentre); }
    // The level at a pixel whose direction from the centre is angle (24.8
    // degrees).
    SInt32 Shade(SInt32 front, SInt32 back, SInt32 angle) const;

    // Per degree of wave phase, entries 360 and 361 repeating entry 0.
    const SInt32* FrontValues() const { return fFrontValues; }
    const SInt32* BackValues() const { return fBackValues; }
    const SInt32* DirectionValues() const { return fDirectionValues; }
    bool Directional() const { return fDirectional; }
    SInt32 Amount() const { return fAmount; }

    // The phase values at a 24.8 degree angle in 0 .. 360 degrees.
    static SInt32 Interpolate(const SInt32* values, SInt32 angle24);

private:
    SInt32 Level(float angle, float centre) const;

    SInt32 fAmount;
    float fFrontCentre;
    float fBackCentre;
    float fHighlightWidth;
    float fPlateauStart;
    float fPlateauEnd;
    float fFallWidth;
    float fRiseWidth;
    float fRiseStart;
    float fFallEnd;
    bool fDirectional;
    SInt32 fDirectionValues[kEntries + 2] = {};
    UInt8 fFacing[kEntries + 1] = {};
    float fEdgeLinear;
    float fEdgeSquare;
    SInt32 fFrontValues[kEntries + 2] = {};
    SInt32 fBackValues[kEntries + 2] = {};
};

ZKT_END_NAMESPACE
