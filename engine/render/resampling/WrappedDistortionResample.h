// Resampling through a distortion map onto a source that may wrap around:
// per pixel a box average, an area average or a seam-aware quadrilateral
// average, by the footprint's size against half the crop and the wrap mode.
#pragma once

#include "CurvyZSpaceResample.h"

ZKT_BEGIN_NAMESPACE

class WrappedDistortionResample : public CurvyZSpaceResample {
public:
    WrappedDistortionResample(Host* host, const PixWorld& source, const FloatRect& crop,
                              ResampleWrapMode wrapMode, ResampleValidityTest validityTest,
                              const PixWorld& destination, bool flag);
    WrappedDistortionResample(const WrappedDistortionResample&) = default;
    ~WrappedDistortionResample() override = default;

    // destination[start .. end - 1] from two corner lines of end + 1 points;
    // line is not used.
    void ResampleLine(unsigned long line, unsigned long start, unsigned long end,
                      const Fixed24Point* points, const Fixed24Point* nextPoints,
                      EnginePixel* destination);

private:
    bool fFlag; // kept for the callers; nothing reads it
};

ZKT_END_NAMESPACE
