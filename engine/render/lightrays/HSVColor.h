// A colour in the hexcone model: hue in sixths (0 up to 6), saturation
// 0..1 and value, the largest channel, on the channel scale.
#pragma once

#include "ZktConfig.h"
#include "foundation/PixTypes.h"

ZKT_BEGIN_NAMESPACE

struct HSVColor {
    HSVColor() = default;
    explicit HSVColor(const EnginePixel& color);
    // Red, green and blue from the record (0 for value 0); alpha stays. A
    // hue outside 0 up to 6 leaves the colour as it is.
    void ToPix32(EnginePixel& color) const;
    // Turns the hue by degrees (wrapped once into 0..6, 6 itself stays) and
    // scales the saturation, held to 0..1.
    void RotateHue(float degrees, float saturationFactor);

    float hue = 0;
    float saturation = 0;
    float value = 0;
    long alpha = kEngineChannelMax;
};

ZKT_END_NAMESPACE
