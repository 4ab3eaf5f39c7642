// Area resampling through a distortion map: each destination pixel is the
// quadrilateral of four neighbouring map points, and the source under its
// bounding box is averaged (colour, or alpha only).
#pragma once

#include "BaseResample.h"
#include "DistortionMap.h"

ZKT_BEGIN_NAMESPACE

class DistortionFilterResample : public BaseResample {
public:
    // map may be null when only the point-line form is used.
    DistortionFilterResample(Host* host, const PixWorld& source, const PixWorld* destination,
                             FixedDistortionMap* map, bool alphaOnly, bool flag);
    DistortionFilterResample(const DistortionFilterResample&) = default;
    ~DistortionFilterResample() override = default;

    // Pixels start .. end - 1 of destination line `line` from map lines
    // line and line + 1.
    void ResampleLine(unsigned long line, unsigned long start, unsigned long end);
    // The same from two corner lines of end + 1 points each.
    void ResampleLine(unsigned long line, unsigned long start, unsigned long end,
                      const Fixed24Point* points, const Fixed24Point* nextPoints);

private:
    bool fFlag; // kept for the callers; nothing reads it
    FixedDistortionMap* fMap;
    bool fAlphaOnly;
};

ZKT_END_NAMESPACE
