#include "MotionBlurResample.h"

#include "FloatToInt.h"

#include <algorithm>
#include <cmath>

ZKT_BEGIN_NAMESPACE

namespace {

using Channel = decltype(EnginePixel::alpha);

SInt32 Ceiling(float v) {
    const SInt32 t = TruncToSInt32(v);
    return (v > 0 && float(t) != v) ? t + 1 : t;
}

// The box of one sample: columns c0..c1 and rows r0..r1, with the weight of
// the first and last column and row out of 256.
struct SampleBox {
    SInt32 c0, c1, r0, r1;
    UInt32 lf, rf, tf, bf;

    SampleBox(SInt32 left, SInt32 right, SInt32 top, SInt32 bottom)
        : c0(left >> 8), c1(right >> 8), r0(top >> 8), r1(bottom >> 8),
          lf(256 - UInt32(left & 0xff)), rf(UInt32(right & 0xff)), tf(256 - UInt32(top & 0xff)),
          bf(UInt32(bottom & 0xff)) {}

    UInt32 RowWeight(SInt32 r) const { return r == r0 ? tf : (r == r1 ? bf : 256); }
    UInt32 ColumnWeight(SInt32 c) const { return c == c0 ? lf : (c == c1 ? rf : 256); }
};

} // namespace

MotionBlurResample::MotionBlurResample(Host* host, const PixWorld& source, SInt32 destHeight,
                                       SInt32 destWidth, SInt32 binarySplit, SInt32 snapshotCount,
                                       MotionBlurResampleType type, const QuadriLateral* quads,
                                       const FloatRect* crop, float offset, SpotLight** lights,
                                       SInt32 lightCount, Matrix4* camera, UInt8 layerTransparency,
                                       const DistortionData* data, const PixWorld* destination)
    : BaseResample(host, source, destination, true, UInt32(std::max<SInt32>(destWidth, 0))),
      fBinarySplit(binarySplit), fMotionBlurType(type), fOffset24(TruncToSInt32(offset * 256)),
      fCropRect(*crop), fLightCount(lightCount), fLights(lights), fCamera(camera),
      fLayerTransparency(layerTransparency), fDistortionData(data) {
    fOpaqueSource = layerTransparency == kLayerOpaque;
    fDestWidth = destWidth;
    fDestHeight = destHeight;
    SetUp(*crop, data);

    fColumnCount = destWidth + 1;
    if (type == 3) {
        fSampleCount = fSnapshotCount = snapshotCount;
    } else {
        fSampleCount = 1 << std::clamp<SInt32>(binarySplit, 0, 4);
        fSnapshotCount = (type == 1 || type == 2) ? fSampleCount + 1 : fSampleCount;
    }
    fSnapshotCount = std::clamp<SInt32>(fSnapshotCount, 1, 16);
    fDoMotionBlur = fSnapshotCount > 1;
    fNearest = host != nullptr && host->GetQuality() == 1;
    const bool best = host == nullptr || host->GetQuality() != 1;
    for (SInt32 i = 0; i < fSnapshotCount; ++i) {
        fLineMappers[i].reset(new RectangleMapper(quads[i].corners, crop->left, crop->top,
                                                  crop->right, crop->bottom, destHeight, destWidth,
                                                  best, fFootprintAverage, fCropped));
        if (i == 0)
            fLineMappers[0]->GetDimensions(fBoxWidth, fBoxHeight, fBoxArea);
    }
}

MotionBlurResample::~MotionBlurResample() = default;

void MotionBlurResample::SetUp(const FloatRect& crop, const DistortionData* data) {
    if (data != nullptr) {
        fFootprintAverage = data->footprintAverage;
        fDistortionByte = data->distortionByte;
        fDistortionColour = data->firstColour;
        if (data->compositeFlag) {
            const bool fields = GetHost() != nullptr && GetFieldRendering();
            fAntiFlicker = fields ? false : data->antiFlickerFlag != 0;
            if (data->backgroundFlag) {
                fCompositeMode = 1;
                fBackgroundColour = data->secondColour;
            } else {
                fCompositeMode = 3;
            }
        }
    }
    const float minX = std::min(crop.left, crop.right), maxX = std::max(crop.left, crop.right);
    const float minY = std::min(crop.top, crop.bottom), maxY = std::max(crop.top, crop.bottom);
    const SInt32 width = fColumnEnd, height = fRowEnd; // the source's size until now
    fCropped =
        crop.left != 0 || crop.top != 0 || crop.right < float(width) || crop.bottom < float(height);

    // A crop reaching beyond the source is kept to it: nothing outside the
    // source is ever read.
    fFirstColumn = std::clamp(TruncToSInt32(minX), 0, width);
    fFirstRow = std::clamp(TruncToSInt32(minY), 0, height);
    fColumnEnd = std::clamp(Ceiling(maxX), fFirstColumn, width);
    fRowEnd = std::clamp(Ceiling(maxY), fFirstRow, height);
    fLastColumn = fColumnEnd - 1;
    fLastRow = fRowEnd - 1;
    fCropLeft = std::clamp(TruncToSInt32(minX * 256), 0, fSourceExtentH);
    fCropTop = std::clamp(TruncToSInt32(minY * 256), 0, fSourceExtentV);
    fCropRight = std::clamp(TruncToSInt32(maxX * 256), fCropLeft, fSourceExtentH);
    fCropBottom = std::clamp(TruncToSInt32(maxY * 256), fCropTop, fSourceExtentV);
    fLastCropColumn = fCropRight - 1;
    fLastCropRow = fCropBottom - 1;

    fCropHalfWidth = ((fColumnEnd - fFirstColumn) * 256) / 2;
    fCropCentreX = ((fFirstColumn + fColumnEnd) * 256) / 2;
    fCropHeight24 = fCropBottom - fCropTop;
    fCropWidth24 = fCropRight - fCropLeft;
    fCropCentreY = ((fFirstRow + fRowEnd) * 256) / 2;
    fCropHalfHeight = ((fRowEnd - fFirstRow) * 256) / 2;
}

void MotionBlurResample::ResampleSnapshotLine(SInt32 line, EnginePixel* out) {
    if (fSuspended)
        return;
    for (SInt32 i = 0; i < fSnapshotCount; ++i)
        fLineMappers[i]->SetLine(line);
    const RectangleMapper& m = *fLineMappers[0];
    const SInt32 first = std::max<SInt32>(m.SpanStart(), 0);
    const SInt32 end = std::min(m.SpanEnd(), fDestWidth);
    if (fNearest) {
        for (SInt32 j = first; j < end; ++j)
            SampleNearest(out[j], j, m);
        return;
    }
    switch (fLayerTransparency) {
    case kLayerWithAlpha:
    case kLayerGuessTransparent:
        for (SInt32 j = first; j < end; ++j)
            SampleBoxArea(out[j], j, m);
        break;
    case kLayerOpaque:
        for (SInt32 j = first; j < end; ++j)
            SampleBoxAreaOpaque(out[j], j, m);
        break;
    case kLayerFootprintAverage:
        for (SInt32 j = first; j < end; ++j)
            SampleBoxAverage(out[j], j, m);
        break;
    default:
        break; // produces no pixels
    }
}

void MotionBlurResample::SampleNearest(EnginePixel& out, SInt32 j, const RectangleMapper& m) const {
    NearestNeighbor(m.ColumnAt(j), m.RowAt(j), &out);
}

void MotionBlurResample::SampleBoxArea(EnginePixel& out, SInt32 j, const RectangleMapper& m) const {
    const SInt32 h = m.ColumnAt(j), v = m.RowAt(j);
    const SInt32 right = h + fBoxWidth, bottom = v + fBoxHeight;
    switch (ComputePointsInSource(h, right, v, bottom)) {
    case kOutsideSource:
        out = EnginePixel(0, 0, 0, 0);
        return;
    case kPartlyInSource: {
        WeightedPixel acc;
        AccumulatePixelAreaEdge(h, UInt32(fBoxWidth), v, UInt32(fBoxHeight), acc);
        out = acc.GetPix32();
        return;
    }
    default:
        break;
    }
    // Corners by the product of their fractions, the other edge pixels by
    // their fraction, inner pixels whole; each pixel once.
    const SampleBox box(h, right, v, bottom);
    WeightedPixel acc;
    for (SInt32 r = box.r0; r <= box.r1; ++r) {
        const EnginePixel* row = fRowTable[r];
        const bool edgeRow = r == box.r0 || r == box.r1;
        const UInt32 rw = box.RowWeight(r);
        for (SInt32 c = box.c0; c <= box.c1; ++c) {
            const bool edgeColumn = c == box.c0 || c == box.c1;
            if (edgeRow && edgeColumn)
                acc.AddPixelWeight16(row[c], rw * box.ColumnWeight(c));
            else if (edgeRow)
                acc.AddPixelWeight8(row[c], rw);
            else if (edgeColumn)
                acc.AddPixelWeight8(row[c], box.ColumnWeight(c));
            else
                acc.AddPixel(row[c]);
        }
    }
    out = acc.GetPix32();
}

UInt32 MotionBlurResample::BoxAverage(uint64_t sum, UInt32 area, bool opaqueRule) {
    if (area == 0)
        return 0;
#if ZKT_IS_16BIT
    (void)opaqueRule;
    return UInt32(std::min<uint64_t>(0x8000, (sum + area / 2) / area));
#else
    const UInt32 s = UInt32(sum);
    if (area >= (1u << 24))
        return std::min<UInt32>(255, (s >> 8) / (((area >> 8) * 255u) >> 8));
    const UInt32 d = (area * 255u) >> 14;
    if (d == 0)
        return 0;
    const UInt32 r = 0x800000u / d;
    const UInt32 f = (0x800000u - r * d) * 255u;
    if (opaqueRule && f >= (1u << 23))
        return std::min<UInt32>(255, (s >> 6) / d);
    return std::min<UInt32>(255, ((s >> 6) * r + f) >> 23);
#endif
}

void MotionBlurResample::SampleBoxAreaOpaque(EnginePixel& out, SInt32 j,
                                             const RectangleMapper& m) const {
    const SInt32 h = m.ColumnAt(j), v = m.RowAt(j);
    const SInt32 right = h + fBoxWidth, bottom = v + fBoxHeight;
    switch (ComputePointsInSource(h, right, v, bottom)) {
    case kOutsideSource:
        out = EnginePixel(0, 0, 0, 0);
        return;
    case kPartlyInSource: {
        WeightedPixel acc;
        AccumulateOpaquePixelAreaEdge(h, UInt32(fBoxWidth), v, UInt32(fBoxHeight), acc);
        out = acc.GetPix32();
        return;
    }
    default:
        break;
    }
    const SampleBox box(h, right, v, bottom);
    uint64_t r = 0, g = 0, b = 0;
    for (SInt32 y = box.r0; y <= box.r1; ++y) {
        const EnginePixel* row = fRowTable[y];
        const UInt32 rw = box.RowWeight(y);
        for (SInt32 c = box.c0; c <= box.c1; ++c) {
            const UInt32 w = rw * box.ColumnWeight(c);
            r += uint64_t(w) * row[c].red;
            g += uint64_t(w) * row[c].green;
            b += uint64_t(w) * row[c].blue;
        }
    }
    const UInt32 a = UInt32(fBoxArea);
    out.alpha = Channel(kEngineChannelMax);
    out.red = Channel(BoxAverage(r, a, true));
    out.green = Channel(BoxAverage(g, a, true));
    out.blue = Channel(BoxAverage(b, a, true));
}

void MotionBlurResample::SampleBoxAverage(EnginePixel& out, SInt32 j,
                                          const RectangleMapper& m) const {
    const SampleBox box(m.ColumnOffsets()[j], m.ColumnBoxEnds()[j], m.LineRow(), m.LineRowBoxEnd());
    // A last column or row of fraction 0 is not read: it may lie just past
    // the source.
    const SInt32 c1 = box.rf == 0 ? box.c1 - 1 : box.c1;
    const SInt32 r1 = box.bf == 0 ? box.r1 - 1 : box.r1;
    uint64_t a = 0, r = 0, g = 0, b = 0;
    for (SInt32 y = std::max(box.r0, fFirstRow); y <= std::min(r1, fLastRow); ++y) {
        const EnginePixel* row = fRowTable[y];
        const UInt32 rw = box.RowWeight(y);
        for (SInt32 c = std::max(box.c0, fFirstColumn); c <= std::min(c1, fLastColumn); ++c) {
            const UInt32 w = rw * box.ColumnWeight(c);
            a += uint64_t(w) * row[c].alpha;
            r += uint64_t(w) * row[c].red;
            g += uint64_t(w) * row[c].green;
            b += uint64_t(w) * row[c].blue;
        }
    }
    const UInt32 area = UInt32(fBoxArea);
    out.alpha = Channel(BoxAverage(a, area, false));
    out.red = Channel(BoxAverage(r, area, false));
    out.green = Channel(BoxAverage(g, area, false));
    out.blue = Channel(BoxAverage(b, area, false));
}

ZKT_END_NAMESPACE
