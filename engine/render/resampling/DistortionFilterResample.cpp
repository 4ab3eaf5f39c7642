/*
 * Fills a stretch of one destination line from two lines of source positions, pixel c being
 * bounded by points c and c + 1 of both. The short ResampleLine fetches the two lines from the map
 * and passes them to the long one, which either mixes full colour or copies the source pixel and
 * recomputes its alpha. Pixels must run from left to right, because the base class carries the
 * vertical span of the shared edge from one to the next.
 */
#include "DistortionFilterResample.h"

#include <algorithm>

ZKT_BEGIN_NAMESPACE

DistortionFilterResample::DistortionFilterResample(Host* host, const PixWorld& source,
                                                   const PixWorld* destination,
                                                   FixedDistortionMap* map, bool alphaOnly,
                                                   bool flag)
    : BaseResample(host, source, destination, true,
                   destination ? UInt32(std::max<SInt32>(destination->Width(), 0)) : 0),
      fFlag(flag), fMap(map), fAlphaOnly(alphaOnly) {}

void DistortionFilterResample::ResampleLine(unsigned long line, unsigned long start,
                                            unsigned long end) {
    // Reads map line line + 1 as well, so the map needs one line more than the last one drawn, and
    // fMap must not be null here.
    ResampleLine(line, start, end, fMap->LineStart(long(line)), fMap->LineStart(long(line) + 1));
}

void DistortionFilterResample::ResampleLine(unsigned long line, unsigned long start,
                                            unsigned long end, const Fixed24Point* points,
                                            const Fixed24Point* nextPoints) {
    if (start >= end || !fDestination)
        return;
    EnginePixel* out = fDestination->LineStart(SInt32(line));
    // The left edge's vertical span is carried from pixel to pixel, so top
    // and bottom cover all four corners.
    ComputeFirstRightVSpan(points[start], nextPoints[start]);
    if (!fAlphaOnly) {
        for (unsigned long c = start; c < end; ++c)
            MixPixelNoMotionBlurComposite(points[c], points[c + 1], nextPoints[c],
                                          nextPoints[c + 1], out[c]);
        return;
    }
    const EnginePixel* src = fSource->LineStart(SInt32(line));
    for (unsigned long c = start; c < end; ++c) {
        const Fixed24Point &tl = points[c], &tr = points[c + 1], &bl = nextPoints[c],
                           &br = nextPoints[c + 1];
        // Colour comes unfiltered from the same place in the source; only alpha is replaced below.
        out[c] = src[c];
        SInt32 left, right, top, bottom;
        ComputeHSpan(tl.h, tr.h, bl.h, br.h, left, right);
        // Takes just the right edge, as the left one is remembered from the previous pixel. It
        // therefore has to run before the continue, or the next pixel would use a stale edge.
        ComputeVSpan(tr.v, br.v, top, bottom);
        PointsInSource cls = ComputePointsInSource(left, right, top, bottom);
        if (cls == kOutsideSource) {
            out[c].alpha = 0;
            continue;
        }
        UInt32 width = UInt32(right - left), height = UInt32(bottom - top);
        // May change the class, so it comes before the choice of sampler.
        AdjustSpan(left, width, top, height, right, bottom, cls);
        out[c].alpha = cls == kInsideSource
                           ? MixOneAlphaCommon(left, right, width, top, bottom, height)
                           : MixOneEdgeAlphaSubSample(left, right, width, top, bottom, height);
    }
}

ZKT_END_NAMESPACE
