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
    if (fValidityTest == 0)
        return kInsideSource;
    if (fValidityTest != 2 && fValidityTest != 3)
        return kOutsideSource;
    int count = 0;
    for (const Fixed24Point* p : {&p1, &p2, &p3, &p4}) {
        const bool rowIn = p->v >= fCropTop && p->v < fCropBottom;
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
    const SInt32 d = (257 - SInt32(*span)) >> 1;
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
    if (right > left && bottom > top)
        AccumulateInsideBox<false>(left, right, top, bottom, acc);
    *out = acc.GetPix32();
}

EnginePixel* CurvyZSpaceResample::BoxAreaPixel(EnginePixel* out, SInt32 x0, SInt32 x1, SInt32 y0,
                                               SInt32 y1) const {
    *out = EnginePixel(0, 0, 0, 0);
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, fSourceExtentH);
    y1 = std::min(y1, fSourceExtentV);
    if (!fRowTable || x1 <= x0 || y1 <= y0)
        return out;
    constexpr UInt32 kFull = kEngineChannelMax;
    // Products such as W x 257 x A need all 32 bits, area sums of large
    // boxes more than that.
    UInt64 area = 0, alphaSum = 0, colourWeight = 0, sums[3] = {0, 0, 0};
    const SInt32 c0 = x0 >> 8, c1 = x1 >> 8, r0 = y0 >> 8, r1 = y1 >> 8;
    auto weight = [](SInt32 i, SInt32 first, SInt32 last, SInt32 a, SInt32 b) -> UInt32 {
        if (first == last)
            return UInt32(b - a);
        if (i == first)
            return 256 - UInt32(a & 255);
        if (i == last)
            return UInt32(b & 255);
        return 256;
    };
    for (SInt32 r = r0; r <= r1; ++r) {
        const UInt32 wy = weight(r, r0, r1, y0, y1);
        if (wy == 0)
            continue;
        const EnginePixel* row = fRowTable[r];
        for (SInt32 c = c0; c <= c1; ++c) {
            const UInt32 w = weight(c, c0, c1, x0, x1) * wy;
            if (w == 0)
                continue;
            area += w;
            const EnginePixel& p = row[c];
            const UInt32 a = p.alpha;
            if (a == 0)
                continue;
            UInt32 cw;
            if (a == kFull) {
                cw = w;
                alphaSum += w;
            } else if (ZKT_IS_16BIT) {
                cw = UInt32((UInt64(a) * w) >> 15);
                alphaSum += (UInt64(w) * a) >> 15;
            } else {
                cw = (a * w) >> 8;
                alphaSum += (UInt64(w) * 257u * a) >> 16;
            }
            const UInt32 channels[3] = {p.red, p.green, p.blue};
            for (int i = 0; i < 3; ++i)
                sums[i] += ZKT_IS_16BIT ? (UInt64(cw) * channels[i]) >> 15
                                        : (UInt64(cw) * 257u * channels[i]) >> 16;
            colourWeight += cw;
        }
    }
    if (colourWeight == 0)
        return out;
    constexpr UInt64 kLimit = 16777215;
    UInt64 channels[3], alpha;
    if (ZKT_IS_16BIT || area <= kLimit) {
        alpha = alphaSum * kFull / area;
    } else {
        alpha = std::min<UInt64>(255, alphaSum / (area / 255));
    }
    if (ZKT_IS_16BIT || colourWeight <= kLimit) {
        for (int i = 0; i < 3; ++i)
            channels[i] = sums[i] == 0 ? 0 : (sums[i] * kFull + colourWeight - 1) / colourWeight;
    } else {
        const UInt64 cws = colourWeight / 255;
        for (int i = 0; i < 3; ++i)
            channels[i] = std::min<UInt64>(255, (sums[i] + cws - 1) / cws);
    }
    auto clamp = [](UInt64 v) { return EngineChannel(std::min<UInt64>(v, kFull)); };
    *out = EnginePixel(clamp(alpha), clamp(channels[0]), clamp(channels[1]), clamp(channels[2]));
    return out;
}

bool CurvyZSpaceResample::MixQuadDefined(const Fixed24Point& p1, const Fixed24Point& p2,
                                         const Fixed24Point& p3, const Fixed24Point& p4,
                                         EnginePixel& out) const {
    const SInt32 top = std::min({p1.v, p2.v, p3.v, p4.v});
    const SInt32 bottomV = std::max({p1.v, p2.v, p3.v, p4.v});
    const SInt32 leftH = std::min({p1.h, p2.h, p3.h, p4.h});
    const SInt32 rightH = std::max({p1.h, p2.h, p3.h, p4.h});
    SInt32 left = leftH, right = rightH, vMin = top, vMax = bottomV;
    const UInt32 halfWidth = UInt32(GetCropHalfWidth()), halfHeight = UInt32(GetCropHalfHeight());
    UInt32 width = UInt32(right - left), height = UInt32(vMax - vMin);
    const bool compact = width <= halfWidth && height <= halfHeight;
    PointsInSource cls = kInsideSource;
    if (fValidityTest == 0) {
        AdjustSpan(left, width, vMin, height, right, vMax);
    } else {
        cls = compact ? ComputePointsInSource(left, right, vMin, vMax)
                      : QuadEdgeCoverage(p1, p2, p3, p4);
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
    if (compact || fWrapMode == 0) {
        if (inside)
            BilinearPixel(&out, left, right, vMin, vMax);
        else
            areaAverage();
        return true;
    }
    const bool narrow = width <= halfWidth, low = height <= halfHeight;
    switch (fWrapMode) {
    case 1:
        if (inside && narrow)
            BilinearPixel(&out, left, right, vMin, vMax);
        else
            MixQuadPixel(&out, left, right, vMin, vMax, p1, p2, p3, p4);
        return true;
    case 3:
        if (!inside)
            return false;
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
    if (!MixQuadDefined(p1, p2, p3, p4, out))
        out = EnginePixel(0, 0, 0, 0);
}

EngineChannel CurvyZSpaceResample::MixQuadAlpha(const Fixed24Point& p1, const Fixed24Point& p2,
                                                const Fixed24Point& p3,
                                                const Fixed24Point& p4) const {
    switch (fWrapMode) {
    case 0:
        return BaseResample::MixQuadAlpha(p1, p2, p3, p4);
    case 1:
    case 3:
        return MixQuadAlphaWrapped(p1, p2, p3, p4);
    default:
        return 0;
    }
}

void CurvyZSpaceResample::AddArea(SInt32 left, SInt32 right, SInt32 top, SInt32 bottom,
                                  WeightedPixel& acc) const {
    if (right <= left || bottom <= top)
        return;
    AccumulatePixelAreaEdge(left, UInt32(right - left), top, UInt32(bottom - top), acc);
}

void CurvyZSpaceResample::MixQuadPixel(EnginePixel* out, SInt32 hMin, SInt32 hMax, SInt32 vMin,
                                       SInt32 vMax, const Fixed24Point& p1, const Fixed24Point& p2,
                                       const Fixed24Point& p3, const Fixed24Point& p4) const {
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
    if (!split) {
        AddArea(hMin, hMax, vHigh, fCropBottom, acc);
        AddArea(hMin, hMax, fCropTop, vLow, acc);
    } else {
        SInt32 low = hMin, high = hMax;
        for (const Fixed24Point* p : {&p1, &p2, &p3, &p4})
            UpdateWrapSplitH(p->h, &low, &high);
        AddArea(high, fCropRight, vHigh, fCropBottom, acc);
        AddArea(high, fCropRight, fCropTop, vLow, acc);
        AddArea(fCropLeft, low, vHigh, fCropBottom, acc);
        AddArea(fCropLeft, low, fCropTop, vLow, acc);
    }
    *out = acc.GetPix32();
}

ZKT_END_NAMESPACE
