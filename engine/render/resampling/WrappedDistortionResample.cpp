#include "WrappedDistortionResample.h"

ZKT_BEGIN_NAMESPACE

WrappedDistortionResample::WrappedDistortionResample(Host* host, const PixWorld& source,
                                                     const FloatRect& crop,
                                                     ResampleWrapMode wrapMode,
                                                     ResampleValidityTest validityTest,
                                                     const PixWorld& destination, bool flag)
    : CurvyZSpaceResample(host, source, crop, wrapMode, validityTest, &destination), fFlag(flag) {}

void WrappedDistortionResample::ResampleLine(unsigned long /*line*/, unsigned long start,
                                             unsigned long end, const Fixed24Point* points,
                                             const Fixed24Point* nextPoints,
                                             EnginePixel* destination) {
    const UInt32 halfWidth = UInt32(GetCropHalfWidth()), halfHeight = UInt32(GetCropHalfHeight());
    for (unsigned long c = start; c < end; ++c) {
        const Fixed24Point &tl = points[c], &tr = points[c + 1], &bl = nextPoints[c],
                           &br = nextPoints[c + 1];
        SInt32 left, right, top, bottom;
        ComputeOneVSpan(tl.v, bl.v, tr.v, br.v, top, bottom);
        ComputeHSpan(tl.h, tr.h, bl.h, br.h, left, right);
        UInt32 width = UInt32(right - left), height = UInt32(bottom - top);
        const bool small = width <= halfWidth && height <= halfHeight;
        PointsInSource cls = kInsideSource;
        if (fValidityTest == 0) {
            AdjustSpan(left, width, top, height, right, bottom);
        } else {
            cls = small ? ComputePointsInSource(left, right, top, bottom)
                        : QuadEdgeCoverage(tl, tr, bl, br);
            if (cls == kOutsideSource) {
                destination[c] = EnginePixel(0, 0, 0, 0);
                continue;
            }
            AdjustSpans(&left, &width, &top, &height, &right, &bottom, &cls);
        }
        EnginePixel& out = destination[c];
        auto areaAverage = [&] {
            WeightedPixel acc;
            AccumulatePixelAreaEdge(left, width, top, height, acc);
            out = acc.GetPix32();
        };
        const bool inside = cls == kInsideSource;
        if (small) {
            if (inside)
                BilinearPixel(&out, left, right, top, bottom);
            else
                areaAverage();
            continue;
        }
        const bool narrow = width <= halfWidth, low = height <= halfHeight;
        switch (fWrapMode) {
        case 0:
            if (inside)
                BilinearPixel(&out, left, right, top, bottom);
            else
                areaAverage();
            break;
        case 1:
            if (inside && narrow)
                BilinearPixel(&out, left, right, top, bottom);
            else
                MixQuadPixel(&out, left, right, top, bottom, tl, tr, bl, br);
            break;
        case 3:
            // A partly inside footprint is left as it is.
            if (!inside)
                break;
            if (narrow && low)
                BilinearPixel(&out, left, right, top, bottom);
            else if (narrow)
                MixQuadPixelSpan(&out, left, right, top, bottom, tl, tr, bl, br, false);
            else if (low)
                MixQuadPixel(&out, left, right, top, bottom, tl, tr, bl, br);
            else
                MixQuadPixelSpan(&out, left, right, top, bottom, tl, tr, bl, br, true);
            break;
        default:
            // Large footprints of the other modes leave the pixel unchanged.
            break;
        }
    }
}

ZKT_END_NAMESPACE
