/*
 * Resamples one line of pixels through a distortion map by handing the four mapped corners of each
 * pixel to the inherited MixQuadDefined.
 */
#include "WrappedDistortionResample.h"

ZKT_BEGIN_NAMESPACE

WrappedDistortionResample::WrappedDistortionResample(Host* host, const PixWorld& source,
                                                     const FloatRect& crop,
                                                     ResampleWrapMode wrapMode,
                                                     ResampleValidityTest validityTest,
                                                     const PixWorld& destination, bool flag)
    : CurvyZSpaceResample(host, source, crop, wrapMode, validityTest, &destination), fFlag(flag) {}

// Pixel c takes corners c and c + 1 from both lines, so neighbouring footprints share an edge.
// With start 0 and end 3, index 3 of both lines is read as well; start at or beyond end writes
// nothing.
void WrappedDistortionResample::ResampleLine(unsigned long /*line*/, unsigned long start,
                                             unsigned long end, const Fixed24Point* points,
                                             const Fixed24Point* nextPoints,
                                             EnginePixel* destination) {
    // Footprints without a sampler leave the pixel as it is.
    for (unsigned long c = start; c < end; ++c)
        MixQuadDefined(points[c], points[c + 1], nextPoints[c], nextPoints[c + 1], destination[c]);
}

ZKT_END_NAMESPACE
