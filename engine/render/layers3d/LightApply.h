// How one light changes one pixel of a 3D layer: the mode combines the
// light colour with the surface pixel, the mix pulls that back toward the
// plain light colour, and the ambient step darkens the base and moves it
// toward the result by the light level. One class per mode; the object
// never changes after construction, so render threads share it.
#pragma once

#include "ZktConfig.h"
#include "foundation/PixTypes.h"

#include <memory>

ZKT_BEGIN_NAMESPACE

class LightApply {
public:
    // mix: 0 the light colour only, full (256, or 0x8000 at 16 bits) the
    // mode's result only; ambient in percent (100 leaves the base).
    LightApply(const EnginePixel& colour, long mix, long ambientPercent);
    virtual ~LightApply() = default;

    // out = the lit pixel; it must not alias base or surface. The level is
    // 0 (no light) to full (256, or 0x8000 at 16 bits); more counts as full.
    virtual void ApplyLight(EnginePixel& out, const EnginePixel& base, const EnginePixel& surface,
                            unsigned long level) const;
    // out holds the mode's mixed result on entry and the final pixel after.
    void MixAmbient(EnginePixel& out, const EnginePixel& base, long level) const;

    const EnginePixel& GetColour() const { return fColour; }
    long GetMix() const { return fMix; }
    long GetAmbient() const { return fAmbient; }

protected:
    EnginePixel fColour;
    long fMix;
    long fAmbient; // 256ths
};

// The object for an apply mode: 1 lighten .. 21 transparency; 0, 22 and any
// other value the normal mode.
std::unique_ptr<LightApply> MakeLightApply(SInt32 mode, const EnginePixel& colour, long mix,
                                           long ambientPercent);

ZKT_END_NAMESPACE
