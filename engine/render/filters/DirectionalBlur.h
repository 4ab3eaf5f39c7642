// A spread blur whose Gaussian kernel lies along a direction, optionally
// thinned into evenly spaced taps and optionally one-sided.
#pragma once

#include "SpreadBlur.h"

ZKT_BEGIN_NAMESPACE

class DirectionalBlur : public SpreadBlur {
public:
    // angle in degrees; spacing above 1 thins the kernel.
    DirectionalBlur(Host* host, const PixWorld& source, const PixWorld& destination, float length,
                    float angle, float spread, bool fieldRendering, PixelApplyMode applyMode,
                    SInt32 applyOpacity, bool oneSided, ShortRect area, float spacing,
                    float threshold, ConvolutionAlphaQuality alphaQuality, float maximumDeviation);
    // Kernels only, for their extents; not for rendering.
    DirectionalBlur(Host* host, const PixWorld& source, const PixWorld& destination, float length,
                    float spread, bool fieldRendering, SInt32& horizontalExtent,
                    SInt32& verticalExtent);
    DirectionalBlur(const DirectionalBlur&) = delete;
    DirectionalBlur& operator=(const DirectionalBlur&) = delete;

    // True when the user aborted. Not for a blur that is not valid.
    bool Render();

private:
    SInt32 fThreshold = 0;
    float fMaximumDeviation = 255.0f;
};

ZKT_END_NAMESPACE
