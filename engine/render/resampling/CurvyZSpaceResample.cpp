/*
 * Averages the source under a small quadrilateral of 24.8 positions and writes one pixel. MixQuad
 * hands the four corners to MixQuadDefined, which takes their bounding box, classes it against the
 * crop, widens thin spans to about a pixel, and then picks a sampler from the class, the wrap mode
 * and the span sizes. Plain boxes go to BilinearPixel or an area average, while footprints that
 * cross a wrap seam are cut into strips along the crop edges and summed in one WeightedPixel. The
 * methods are const and share just the wrap mode, the test and the crop and extents held by the
 * base class.
 */
#include "CurvyZSpaceResample.h"

#include <algorithm>
#include <cstdint>

ZKT_BEGIN_NAMESPACE

CurvyZSpaceResample::CurvyZSpaceResample(Host* host, const PixWorld& source, const FloatRect& crop,
                                         ResampleWrapMode wrapMode,
                                         ResampleValidityTest validityTest,
                                         const PixWorld* destination)
    : MotionBlurResample(host, source, destination ? destination->Width() : 0, 0, false, 0,
                         crop.left, crop.top, crop.right, crop.bottom, 0, 0.0f, 0, nullptr,
                         destination),
      fWrapMode(wrapMode), fValidityTest(validityTest) {}

PointsInSource CurvyZSpaceResample::ComputePointsInSource(SInt32 left, SInt32 right, SInt32 top,
                                                          SInt32 bottom) const {
    switch (fValidityTest) {
    case 0:
        return kInsideSource;
    case 2:
        // The far edge has to lie strictly below the crop's end to count as inside. With a crop of
        // rows 0 to 2560, a box from 2304 to 2560 is therefore partly inside, and one starting at
        // 2560 is outside.
        if (bottom < fCropBottom && top >= fCropTop)
            return kInsideSource;
        if (bottom < fCropTop || top >= fCropBottom)
            return kOutsideSource;
        return kPartlyInSource;
    case 3:
        if (right < fCropRight && left >= fCropLeft && bottom < fCropBottom && top >= fCropTop)
            return kInsideSource;
        if (right < fCropLeft || left >= fCropRight || bottom < fCropTop || top >= fCropBottom)
            return kOutsideSource;
        return kPartlyInSource;
    default:
        return kOutsideSource;
    }
}

PointsInSource CurvyZSpaceResample::QuadEdgeCoverage(const Fixed24Point& p1, const Fixed24Point& p2,
                                                     const Fixed24Point& p3,
                                                     const Fixed24Point& p4) const {
    // Classes the corners instead of their bounding box, because the box of a footprint that
    // crosses a seam also spans the middle of the source, which the footprint does not touch.
    if (fValidityTest == 0)
        return kInsideSource;
    if (fValidityTest != 2 && fValidityTest != 3)
        return kOutsideSource;
    int count = 0;
    for (const Fixed24Point* p : {&p1, &p2, &p3, &p4}) {
        const bool rowIn = p->v >= fCropTop && p->v < fCropBottom;
        // Test 2 looks at rows alone, so each column passes.
        const bool columnIn = fValidityTest == 2 || (p->h >= fCropLeft && p->h < fCropRight);
        count += rowIn && columnIn;
    }
    return count == 4 ? kInsideSource : count == 0 ? kOutsideSource : kPartlyInSource;
}

namespace {

// Widens a span under 256 around its middle, marking the class partly
// inside when the widened span leaves [0, cropEnd).
void WidenMarking(SInt32* start, UInt32* span, SInt32* end, SInt32 cropEnd, PointsInSource* cls) {
    if (*span >= 256)
        return;
    // The result is 256 or 257 wide, depending on parity: a span of 100 gives d = 78 and becomes
    // 256, a span of 101 also gives 78 and becomes 257.
    const SInt32 d = (257 - SInt32(*span)) >> 1;
    // Must run before start and span change, since it predicts the widened ends. The first half
    // settles negative starts, so the sum in the second half is positive, and the 64-bit addition
    // keeps it from overflowing.
    if (*start < d || UInt32(int64_t(*start) + *span + d) >= UInt32(cropEnd))
        *cls = kPartlyInSource;
    *start -= d;
    *span += UInt32(2 * d);
    *end += d;
}

} // namespace

void CurvyZSpaceResample::AdjustSpans(SInt32* left, UInt32* width, SInt32* top, UInt32* height,
                                      SInt32* right, SInt32* bottom, PointsInSource* cls) const {
    if (fValidityTest == 0) {
        WidenMarking(left, width, right, fCropRight, cls);
        WidenMarking(top, height, bottom, fCropBottom, cls);
        return;
    }
    if (*width < 256) {
        // Columns are slid back into the source instead of being marked, so the class stays as it
        // was. For an extent of 2560, a span from 2500 to 2550 widens to 2397..2653 and then
        // slides to 2303..2559, still 256 wide.
        const SInt32 d = (257 - SInt32(*width)) >> 1;
        *left -= d;
        *right += d;
        if (*left < 0) {
            *right -= *left;
            *left = 0;
        }
        const SInt32 last = fSourceExtentH - 1;
        if (*right > last) {
            *left -= *right - last;
            *right = last;
        }
        *width = UInt32(*right - *left);
    }
    // Rows are not slid. A widened span that leaves the crop lowers the class to partly inside,
    // which steers MixQuadDefined away from the plain box.
    WidenMarking(top, height, bottom, fCropBottom, cls);
}

void CurvyZSpaceResample::BilinearPixel(EnginePixel* out, SInt32 left, SInt32 right, SInt32 top,
                                        SInt32 bottom) const {
    // Only the caller's positions keep a box inside the picture; the box is
    // clamped so that nothing outside it is read.
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, fSourceExtentH - 1);
    bottom = std::min(bottom, fSourceExtentV - 1);
    WeightedPixel acc;
    // Clamping can turn a box that lies wholly outside the picture inside out, so an empty result
    // must not reach the accumulator.
    if (right > left && bottom > top)
        AccumulateInsideBox<false>(left, right, top, bottom, acc);
    *out = acc.GetPix32();
}

bool CurvyZSpaceResample::MixQuadDefined(const Fixed24Point& p1, const Fixed24Point& p2,
                                         const Fixed24Point& p3, const Fixed24Point& p4,
                                         EnginePixel& out) const {
    const SInt32 top = std::min({p1.v, p2.v, p3.v, p4.v});
    const SInt32 bottomV = std::max({p1.v, p2.v, p3.v, p4.v});
    const SInt32 leftH = std::min({p1.h, p2.h, p3.h, p4.h});
    const SInt32 rightH = std::max({p1.h, p2.h, p3.h, p4.h});
    SInt32 left = leftH, right = rightH, vMin = top, vMax = bottomV;
    // A span above these limits is taken as crossing the seam rather than as a really large
    // footprint. Corners at columns 100 and 25500 of a 25600 wide crop are 25400 apart the long
    // way, but only 200 apart across the seam.
    const UInt32 halfWidth = UInt32(GetCropHalfWidth()), halfHeight = UInt32(GetCropHalfHeight());
    UInt32 width = SpanWidth(left, right), height = SpanWidth(vMin, vMax);
    const bool compact = width <= halfWidth && height <= halfHeight;
    PointsInSource cls = kInsideSource;
    if (fValidityTest == 0) {
        // Without a test the class stays kInsideSource, so the area average is not chosen and mode
        // 3 does not fail below.
        AdjustSpan(left, width, vMin, height, right, vMax);
    } else {
        cls = compact ? ComputePointsInSource(left, right, vMin, vMax)
                      : QuadEdgeCoverage(p1, p2, p3, p4);
        // Outside is a defined result: transparent is written and true returned, which keeps it
        // apart from the footprints that have no sampler.
        if (cls == kOutsideSource) {
            out = EnginePixel(0, 0, 0, 0);
            return true;
        }
        AdjustSpans(&left, &width, &vMin, &height, &right, &vMax, &cls);
    }
    auto areaAverage = [&] {
        WeightedPixel acc;
        AccumulatePixelAreaEdge(left, width, vMin, height, acc);
        out = acc.GetPix32();
    };
    const bool inside = cls == kInsideSource;
    // Mode 2 gets its small footprints sampled here, so the switch sees it only with large ones
    // and returns false.
    if (compact || fWrapMode == 0) {
        if (inside)
            BilinearPixel(&out, left, right, vMin, vMax);
        else
            areaAverage();
        return true;
    }
    // Measured again after widening, whereas compact was decided from the raw spans.
    const bool narrow = width <= halfWidth, low = height <= halfHeight;
    switch (fWrapMode) {
    case 1:
        // Only columns wrap in this mode, so a tall but narrow footprint that lies inside is still
        // an ordinary box.
        if (inside && narrow)
            BilinearPixel(&out, left, right, vMin, vMax);
        else
            MixQuadPixel(&out, left, right, vMin, vMax, p1, p2, p3, p4);
        return true;
    case 3:
        if (!inside)
            return false;
        // Each axis over its limit is cut at its own seam: tall alone gives a top and a bottom
        // strip, wide alone a left and a right one, and both together give four corner pieces.
        if (narrow && low)
            BilinearPixel(&out, left, right, vMin, vMax);
        else if (narrow)
            MixQuadPixelSpan(&out, left, right, vMin, vMax, p1, p2, p3, p4, false);
        else if (low)
            MixQuadPixel(&out, left, right, vMin, vMax, p1, p2, p3, p4);
        else
            MixQuadPixelSpan(&out, left, right, vMin, vMax, p1, p2, p3, p4, true);
        return true;
    default:
        return false;
    }
}

void CurvyZSpaceResample::MixQuad(const Fixed24Point& p1, const Fixed24Point& p2,
                                  const Fixed24Point& p3, const Fixed24Point& p4,
                                  EnginePixel& out) const {
    // MixQuadDefined leaves out unwritten when it returns false, so it is filled here.
    if (!MixQuadDefined(p1, p2, p3, p4, out))
        out = EnginePixel(0, 0, 0, 0);
}

EngineChannel CurvyZSpaceResample::MixQuadAlpha(const Fixed24Point& p1, const Fixed24Point& p2,
                                                const Fixed24Point& p3,
                                                const Fixed24Point& p4) const {
    return MixQuadAlphaByWrapMode(fWrapMode, p1, p2, p3, p4);
}

void CurvyZSpaceResample::AddArea(SInt32 left, SInt32 right, SInt32 top, SInt32 bottom,
                                  WeightedPixel& acc) const {
    // Strips may be empty or reversed when the split sits on a crop edge. Without this test a
    // difference of -1 would turn into an unsigned width of 4294967295.
    if (right <= left || bottom <= top)
        return;
    AccumulatePixelAreaEdge(left, UInt32(right - left), top, UInt32(bottom - top), acc);
}

void CurvyZSpaceResample::MixQuadPixel(EnginePixel* out, SInt32 hMin, SInt32 hMax, SInt32 vMin,
                                       SInt32 vMax, const Fixed24Point& p1, const Fixed24Point& p2,
                                       const Fixed24Point& p3, const Fixed24Point& p4) const {
    // The corners move the split from these starting values. If it ends at low = 300 and high =
    // 25400 in a crop from 0 to 25600, the strips are 300 and 200 wide and are averaged together
    // as one area.
    SInt32 low = hMin, high = hMax;
    for (const Fixed24Point* p : {&p1, &p2, &p3, &p4})
        UpdateWrapSplitH(p->h, &low, &high);
    WeightedPixel acc;
    AddArea(high, fCropRight, vMin, vMax, acc);
    AddArea(fCropLeft, low, vMin, vMax, acc);
    *out = acc.GetPix32();
}

void CurvyZSpaceResample::MixQuadPixelSpan(EnginePixel* out, SInt32 hMin, SInt32 hMax, SInt32 vMin,
                                           SInt32 vMax, const Fixed24Point& p1,
                                           const Fixed24Point& p2, const Fixed24Point& p3,
                                           const Fixed24Point& p4, bool split) const {
    SInt32 vLow = vMin, vHigh = vMax;
    for (const Fixed24Point* p : {&p1, &p2, &p3, &p4})
        UpdateWrapSplitV(p->v, &vLow, &vHigh);
    WeightedPixel acc;
    // Without split the columns form one ordinary range, so only the rows are cut.
    if (!split) {
        AddArea(hMin, hMax, vHigh, fCropBottom, acc);
        AddArea(hMin, hMax, fCropTop, vLow, acc);
    } else {
        SInt32 low = hMin, high = hMax;
        for (const Fixed24Point* p : {&p1, &p2, &p3, &p4})
            UpdateWrapSplitH(p->h, &low, &high);
        // Both axes are cut, which leaves one rectangle in each corner of the crop.
        AddArea(high, fCropRight, vHigh, fCropBottom, acc);
        AddArea(high, fCropRight, fCropTop, vLow, acc);
        AddArea(fCropLeft, low, vHigh, fCropBottom, acc);
        AddArea(fCropLeft, low, fCropTop, vLow, acc);
    }
    *out = acc.GetPix32();
}

ZKT_END_NAMESPACE
