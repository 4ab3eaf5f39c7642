/*
 * Draws lines of a transformed image, as single box averages or as a blur over several snapshots
 * of a quad. Constructors fix sample counts, crop bounds and buffers; those given a quad also
 * build one mapper per snapshot. ResampleSnapshotLine sets the mappers to its line, picks a
 * sampler by layer transparency and blur type, then prepares the line's lights. ResampleMapLine
 * and AccumulateMapLine instead take footprints from two rows of corner points. Coordinates have
 * 256 units to a pixel, so a one-pixel box has area 0x10000. Drawing changes mappers and buffers,
 * hence a band works on its own BandCopy.
 */
#include "MotionBlurResample.h"

#include "DistortionMap.h"
#include "FootprintKernelsAvx2.h"
#include "ResampleProcess.h"
#include "render/layers3d/ThreeDSpotLight.h"
#include "render/lighting/SpotLight.h"
#include "foundation/Plane.h"
#include "image/Matrix4.h"
#include "foundation/FloatToInt.h"

#include <algorithm>
#include <cmath>

ZKT_BEGIN_NAMESPACE

namespace {

using Channel = decltype(EnginePixel::alpha);

// Truncation already rounds negative values up, so one is added just for a positive value with a
// fraction: 2.25 gives 3, 2.0 gives 2 and -1.5 gives -1.
SInt32 Ceiling(float v) {
    const SInt32 t = TruncToSInt32(v);
    return (v > 0 && float(t) != v) ? t + 1 : t;
}

// The box of one sample: columns c0..c1 and rows r0..r1, with the weight of
// the first and last column and row out of 256.
struct SampleBox {
    // c1 and r1 hold the box's end, so they name a pixel just past the box when the end falls on a
    // pixel boundary; rf or bf is then 0.
    SInt32 c0, c1, r0, r1;
    UInt32 lf, rf, tf, bf;

    // The shift floors and the mask takes the matching fraction, also for negative positions. A
    // span from 384 to 896 gives c0 = 1 with lf = 128, c1 = 3 with rf = 128, and column 2 between
    // them whole: 512 units, two pixels. The weights add up this way just when c0 and c1 differ; a
    // span inside one pixel has to be widened first.
    SampleBox(SInt32 left, SInt32 right, SInt32 top, SInt32 bottom)
        : c0(left >> 8), c1(right >> 8), r0(top >> 8), r1(bottom >> 8),
          lf(256 - UInt32(left & 0xff)), rf(UInt32(right & 0xff)), tf(256 - UInt32(top & 0xff)),
          bf(UInt32(bottom & 0xff)) {}
};

// The one-pixel footprint kernels for the processor at hand.
struct UnitBoxKernels {
    // The pointers are used in a fixed order: blendRows mixes two source rows into one row of
    // blends, and the other two average neighbouring blends into output pixels.
    void (*blendRows)(const EnginePixel*, const EnginePixel*, UInt32, UInt32, footprint::Blend*,
                      SInt32);
    void (*unitBoxRow)(const footprint::Blend*, const SInt32*, SInt32, EnginePixel*, SInt32);
    void (*halfStep)(const footprint::Blend*, SInt32, SInt32, EnginePixel*, SInt32);
};

// Both sets share their signatures, so the caller need not know which one it got. Processors other
// than x86-64, and other compilers, take the plain kernels.
UnitBoxKernels PickUnitBoxKernels() {
#if defined(__GNUC__) && defined(__x86_64__)
    // The builtin's processor data must be filled in before __builtin_cpu_supports is asked, which
    // matters if this runs ahead of the runtime's own constructors.
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2"))
        return {footprint::avx2::BlendRows, footprint::avx2::UnitBoxRow,
                footprint::avx2::UnitBoxRowHalfStep};
#endif
    return {footprint::BlendRows, footprint::UnitBoxRow, footprint::UnitBoxRowHalfStep};
}

// Picked on first use, so that no static initialiser meets them unset.
const UnitBoxKernels& UnitBox() {
    // A function-local static is initialised once even when several threads arrive together, so
    // bands can share the table without a lock.
    static const UnitBoxKernels kernels = PickUnitBoxKernels();
    return kernels;
}

} // namespace

// Takes one quad per snapshot: quads must hold fSnapshotCount entries, and crop is dereferenced,
// so it may not be null. fDestWidth has to be set before SetUp, which sizes the line buffers by
// it, and the counts before BuildMappers, which loops over the snapshots.
MotionBlurResample::MotionBlurResample(Host* host, const PixWorld& source, SInt32 destHeight,
                                       SInt32 destWidth, SInt32 binarySplit, SInt32 snapshotCount,
                                       MotionBlurResampleType type, const QuadriLateral* quads,
                                       const FloatRect* crop, float offset, SpotLight** lights,
                                       SInt32 lightCount, Matrix4* camera, UInt8 layerTransparency,
                                       const DistortionData* data, const PixWorld* destination)
    : BaseResample(host, source, destination, true, UInt32(std::max<SInt32>(destWidth, 0))) {
    Init(binarySplit, type, offset, *crop, layerTransparency, data);
    fLightCount = lightCount;
    fLights = lights;
    fCamera = camera;
    fDestWidth = destWidth;
    fDestHeight = destHeight;
    SetUp(*crop, data);
    AllocateColumnFlags(destWidth);
    if (type == 3) {
        // Type 3 takes the caller's count as it is, so it need not be a power of two; its sums are
        // therefore resolved by count and not by level.
        fSampleCount = fSnapshotCount = snapshotCount;
    } else {
        fSampleCount = 1 << std::clamp<SInt32>(binarySplit, 0, 4);
        // Types 1 and 2 hold one snapshot more than samples, as samples lie between neighbouring
        // snapshots' positions in number: a split of 3 gives 8 samples and 9 snapshots.
        fSnapshotCount = (type == 1 || type == 2) ? fSampleCount + 1 : fSampleCount;
    }
    // The footprint table has 16 entries per quantity, so neither count may pass 16. The lower
    // bound keeps snapshot 0 in existence, which BuildMappers and the line code read without a
    // test.
    fSnapshotCount = std::clamp<SInt32>(fSnapshotCount, 1, 16);
    fSampleCount = std::clamp<SInt32>(fSampleCount, 1, 16);
    fDoMotionBlur = fSnapshotCount > 1;
    fSampleCount16 = fSampleCount * 65536;
    BuildMappers(quads, nullptr, *crop);
}

// Takes a single quad, given as corners, which stands for all snapshots. The quality test has to
// come before the sample count is worked out, because it may replace the split: 3 gives 1 << 3 = 8
// samples.
MotionBlurResample::MotionBlurResample(Host* host, const PixWorld& source, SInt32 destHeight,
                                       SInt32 destWidth, SInt32 binarySplit,
                                       MotionBlurResampleType type, const Vector2* corners,
                                       const FloatRect* crop, float offset, SpotLight** lights,
                                       SInt32 lightCount, Matrix4* camera, UInt8 layerTransparency,
                                       const DistortionData* data, const PixWorld* destination)
    : BaseResample(host, source, destination, true, UInt32(std::max<SInt32>(destWidth, 0))) {
    Init(binarySplit, type, offset, *crop, layerTransparency, data);
    fLightCount = lightCount;
    fLights = lights;
    fCamera = camera;
    fDestWidth = destWidth;
    fDestHeight = destHeight;
    SetUp(*crop, data);
    fSingleQuadBlur = type == 1 || type == 2;
    // Low quality draws a blur of both shutter ends as eight plain samples.
    if (host != nullptr && host->GetQuality() == 1 && fSingleQuadBlur) {
        fMotionBlurType = 0;
        fBinarySplit = 3;
    }
    AllocateColumnFlags(destWidth);
    fSampleCount = fSnapshotCount = 1 << std::clamp<SInt32>(fBinarySplit, 0, 4);
    fDoMotionBlur = fSnapshotCount > 1;
    // Every snapshot maps the same quad.
    BuildMappers(nullptr, corners, *crop);
}

// Takes a crop but no quad, so no mappers are built here, while ResampleSnapshotLine cannot run
// without them. Instead it fills fColumnWork with zeroed room for one value per column and
// snapshot.
MotionBlurResample::MotionBlurResample(Host* host, const PixWorld& source, SInt32 destWidth,
                                       SInt32 binarySplit, bool is2D, MotionBlurResampleType type,
                                       float cropLeft, float cropTop, float cropRight,
                                       float cropBottom, SInt32 /*unused*/, float offset,
                                       UInt8 layerTransparency, const DistortionData* data,
                                       const PixWorld* destination)
    : BaseResample(host, source, destination, true, UInt32(std::max<SInt32>(destWidth, 0))) {
    FloatRect crop;
    crop.left = cropLeft;
    crop.top = cropTop;
    crop.right = cropRight;
    crop.bottom = cropBottom;
    Init(binarySplit, type, offset, crop, layerTransparency, data);
    fIs2D = is2D;
    fDestWidth = destWidth;
    SetUp(crop, data);
    // With a blur type set, the split stops at 3, so at most 8 samples are taken; without one it
    // may reach 4, giving 16.
    if (type != 0)
        fBinarySplit = std::min<SInt32>(fBinarySplit, 3);
    AllocateColumnFlags(destWidth);
    fSampleCount = fSnapshotCount = 1 << std::clamp<SInt32>(fBinarySplit, 0, 4);
    fNearest = host != nullptr && host->GetQuality() == 1;
    // fColumnCount is set by AllocateColumnFlags and fSnapshotCount by the line before, so both
    // must precede this product. The factors are widened to size_t before they are multiplied.
    const size_t work = size_t(fColumnCount) * size_t(fSnapshotCount);
    for (auto& w : fColumnWork)
        w.reset(new SInt32[work]());
}

// Copies the shared pointers and not what they point to, so the new object works on the same
// buffers and mappers as other until BandCopy parts them. A field added to the class must be added
// here by hand: one left out does not take other's value.
MotionBlurResample::MotionBlurResample(const MotionBlurResample& other)
    : BaseResample(other), fCropHalfWidth(other.fCropHalfWidth), fCropCentreX(other.fCropCentreX),
      fCropHeight24(other.fCropHeight24), fCropWidth24(other.fCropWidth24),
      fCropCentreY(other.fCropCentreY), fCropHalfHeight(other.fCropHalfHeight),
      fColumnCount(other.fColumnCount), fBinarySplit(other.fBinarySplit),
      fSampleCount(other.fSampleCount), fSnapshotCount(other.fSnapshotCount),
      fMotionBlurType(other.fMotionBlurType), fIs2D(other.fIs2D), fBoxWidth(other.fBoxWidth),
      fBoxHeight(other.fBoxHeight), fBoxArea(other.fBoxArea), fSuspended(other.fSuspended),
      fSingleQuadBlur(other.fSingleQuadBlur), fOffset24(other.fOffset24),
      fCropRect(other.fCropRect), fDoMotionBlur(other.fDoMotionBlur),
      fSampleCount16(other.fSampleCount16), fLightCount(other.fLightCount), fLights(other.fLights),
      fLightSnapshot(other.fLightSnapshot), fCamera(other.fCamera),
      fLayerTransparency(other.fLayerTransparency), fDistortionByte(other.fDistortionByte),
      fDistortionColour(other.fDistortionColour), fDistortionData(other.fDistortionData),
      fFootprintAverage(other.fFootprintAverage), fCropped(other.fCropped),
      fAntiFlicker(other.fAntiFlicker), fCompositeMode(other.fCompositeMode),
      fBackgroundColour(other.fBackgroundColour), fLinePixels(other.fLinePixels),
      fLineSums(other.fLineSums), fOwnsBuffers(false), fNearest(other.fNearest),
      fDivider(other.fDivider) {
    // The column work and flags stay shared even after BandCopy, which replaces just the mappers
    // and drops the line buffers.
    std::copy(std::begin(other.fColumnWork), std::end(other.fColumnWork), fColumnWork);
    std::copy(std::begin(other.fColumnFlags), std::end(other.fColumnFlags), fColumnFlags);
    std::copy(std::begin(other.fFootprintTable), std::end(other.fFootprintTable), fFootprintTable);
    std::copy(std::begin(other.fLineMappers), std::end(other.fLineMappers), fLineMappers);
}

MotionBlurResample::~MotionBlurResample() = default;

// Makes an object that can draw its lines alongside this one. SetLine changes a mapper, so with
// shared mappers one band would move another's line while it is being read; hence the deep copies.
// Lights and column buffers are still those of the original.
std::unique_ptr<MotionBlurResample> MotionBlurResample::BandCopy() const {
    std::unique_ptr<MotionBlurResample> copy(new MotionBlurResample(*this));
    for (auto& mapper : copy->fLineMappers)
        if (mapper)
            mapper = std::make_shared<RectangleMapper>(*mapper);
    // Only translated motion blur uses the line buffers: made by the band
    // that needs them.
    copy->fLinePixels.reset();
    // An empty fLineSums is the sign by which FetchTranslatedSnapshots knows that it must
    // allocate, so both buffers have to be dropped together.
    copy->fLineSums.reset();
    copy->fOwnsBuffers = true;
    return copy;
}

// Stores the arguments that need no knowledge of the source's size. It runs before SetUp in the
// constructors, and its clamp keeps 1 << fBinarySplit between 1 and 16.
void MotionBlurResample::Init(SInt32 binarySplit, MotionBlurResampleType type, float offset,
                              const FloatRect& crop, UInt8 layerTransparency,
                              const DistortionData* data) {
    fBinarySplit = std::clamp<SInt32>(binarySplit, 0, 4);
    fMotionBlurType = type;
    // Turned to 256 units per pixel and cut toward zero: 1.5 becomes 384.
    fOffset24 = TruncToSInt32(offset * 256);
    fCropRect = crop;
    fLayerTransparency = layerTransparency;
    fDistortionData = data;
    fOpaqueSource = layerTransparency == kLayerOpaque;
}

// Holds one entry more than the destination has pixels, since a row of n pixels has n + 1 corner
// positions. A negative width counts as 0, leaving one entry; the trailing parentheses zero the
// flags.
void MotionBlurResample::AllocateColumnFlags(SInt32 destWidth) {
    fColumnCount = std::max<SInt32>(destWidth, 0) + 1;
    for (auto& f : fColumnFlags)
        f.reset(new UInt8[size_t(fColumnCount)]());
}

// With quads, snapshot i gets its own corners; without them, all snapshots get the same ones.
// SetUp must have run, since the mappers are handed fFootprintAverage and fCropped. The host's
// quality decides between nearest-pixel and area sampling, and no host means area sampling.
void MotionBlurResample::BuildMappers(const QuadriLateral* quads, const Vector2* corners,
                                      const FloatRect& crop) {
    const bool best = GetHost() == nullptr || GetHost()->GetQuality() != 1;
    fNearest = !best;
    for (SInt32 i = 0; i < fSnapshotCount; ++i) {
        auto m = std::make_shared<RectangleMapper>(
            quads != nullptr ? quads[i].corners : corners, crop.left, crop.top, crop.right,
            crop.bottom, fDestHeight, fDestWidth, best, fFootprintAverage, fCropped);
        // Starting values of one whole pixel, 256 by 256 with area 256 * 256 = 0x10000, in case
        // GetDimensions leaves a value unset.
        SInt32 w = 256, h = 256, a = 0x10000;
        m->GetDimensions(w, h, a);
        // The table is five groups of 16, one entry per snapshot: width, height, half width, half
        // height and area. The halves lead from a box's corner to its centre, as the bilinear blur
        // needs.
        fFootprintTable[i] = w;
        fFootprintTable[16 + i] = h;
        fFootprintTable[32 + i] = w / 2;
        fFootprintTable[48 + i] = h / 2;
        fFootprintTable[64 + i] = a;
        fLineMappers[i] = std::move(m);
    }
    // Samplers that read fBoxWidth, fBoxHeight or fDivider work with snapshot 0's box, whichever
    // mapper they are passed; AccumulateFootprint looks up the size of snapshot k instead. The
    // divider is prepared here once, so the area must not change afterwards without another Set.
    fBoxWidth = fFootprintTable[0];
    fBoxHeight = fFootprintTable[16];
    fBoxArea = fFootprintTable[64];
    fDivider.Set(UInt32(fBoxArea));
}

// Turns the crop into pixel and fixed-point bounds. It may run once per object: fColumnEnd and
// fRowEnd come in as the source's size and leave as the crop's end, so a second call would take
// the first crop for the whole source.
void MotionBlurResample::SetUp(const FloatRect& crop, const DistortionData* data) {
    if (data != nullptr) {
        fFootprintAverage = data->footprintAverage;
        fDistortionByte = data->distortionByte;
        fDistortionColour = data->firstColour;
        if (data->compositeFlag) {
            const bool fields = GetHost() != nullptr && GetFieldRendering();
            // Field rendering turns the anti-flicker flag off whatever the data asks for.
            fAntiFlicker = fields ? false : data->antiFlickerFlag != 0;
            if (data->backgroundFlag) {
                fCompositeMode = 1;
                fBackgroundColour = data->secondColour;
            } else {
                fCompositeMode = 3;
            }
        }
    }
    // A crop may be given mirrored, with left beyond right; from here on the bounds use its sorted
    // edges.
    const float minX = std::min(crop.left, crop.right), maxX = std::max(crop.left, crop.right);
    const float minY = std::min(crop.top, crop.bottom), maxY = std::max(crop.top, crop.bottom);
    const SInt32 width = fColumnEnd, height = fRowEnd; // the source's size until now
    fCropped =
        crop.left != 0 || crop.top != 0 || crop.right < float(width) || crop.bottom < float(height);

    // A crop reaching beyond the source is kept to it: nothing outside the
    // source is ever read.
    fFirstColumn = std::clamp(TruncToSInt32(minX), 0, width);
    // Starts round down and ends round up, so partly covered pixels are included. A crop from
    // 10.25 to 20.5 in a wide enough source gives first column 10, end 21 and last column 20.
    // Clamping the end to no less than the start makes a crop wholly outside the source empty,
    // with its last column one below its first.
    fFirstRow = std::clamp(TruncToSInt32(minY), 0, height);
    fColumnEnd = std::clamp(Ceiling(maxX), fFirstColumn, width);
    fRowEnd = std::clamp(Ceiling(maxY), fFirstRow, height);
    fLastColumn = fColumnEnd - 1;
    fLastRow = fRowEnd - 1;
    // The same crop in fixed point, not rounded to pixels: 10.25 to 20.5 becomes 2624 to 5248,
    // with fLastCropColumn 5247. The right edge is clamped against the left one, so widths never
    // turn negative.
    fCropLeft = std::clamp(TruncToSInt32(minX * 256), 0, fSourceExtentH);
    fCropTop = std::clamp(TruncToSInt32(minY * 256), 0, fSourceExtentV);
    fCropRight = std::clamp(TruncToSInt32(maxX * 256), fCropLeft, fSourceExtentH);
    fCropBottom = std::clamp(TruncToSInt32(maxY * 256), fCropTop, fSourceExtentV);
    fLastCropColumn = fCropRight - 1;
    fLastCropRow = fCropBottom - 1;

    // Half sizes and centres come from the whole-pixel bounds, not from the fractional ones.
    // Columns 10 to 21 give a half width of 1408, 5.5 pixels, and a centre of 3968, column 15.5.
    // MixQuadAlphaWrapped decides by these two whether a quad crosses the seam.
    fCropHalfWidth = ((fColumnEnd - fFirstColumn) * 256) / 2;
    fCropCentreX = ((fFirstColumn + fColumnEnd) * 256) / 2;
    fCropHeight24 = fCropBottom - fCropTop;
    fCropWidth24 = fCropRight - fCropLeft;
    fCropCentreY = ((fFirstRow + fRowEnd) * 256) / 2;
    fCropHalfHeight = ((fRowEnd - fFirstRow) * 256) / 2;

    // One scratch pixel and one sum per destination column, for blurs made of translated
    // snapshots.
    const size_t lineWidth = size_t(std::max<SInt32>(fDestWidth, 0));
    fLinePixels.reset(new EnginePixel[lineWidth]);
    fLineSums.reset(new MotionBlurPixel[lineWidth]());
}

// Writes one destination line. The samplers work from first to end, the union of the snapshots'
// spans, while the translated paths choose their own extent. Pixels that no sampler reaches keep
// what out held before, and a suspended object leaves the line and its lights alone.
void MotionBlurResample::ResampleSnapshotLine(SInt32 line, EnginePixel* out, ResampleTask* task) {
    if (fSuspended)
        return;
    SInt32 first = 0, end = 0;
    for (SInt32 i = 0; i < fSnapshotCount; ++i) {
        RectangleMapper& m = *fLineMappers[i];
        // Every mapper has to be moved to the line before any sampling: ColumnAt, RowAt and the
        // spans below, and the lighting at the end, read the line set here.
        m.SetLine(line);
        // The first snapshot sets the span and later ones widen it. Spans of 5 to 20 and 12 to 30
        // give 5 to 30, so at column 25 the first snapshot has nothing to offer.
        if (i == 0 || m.SpanStart() < first)
            first = m.SpanStart();
        if (i == 0 || m.SpanEnd() > end)
            end = m.SpanEnd();
    }
    first = std::max<SInt32>(first, 0);
    end = std::min(end, fDestWidth);
    const RectangleMapper& m = *fLineMappers[0];

    // Translated snapshots take the line fetchers.
    bool translated = m.GetShiftKind() >= 1 && m.GetShiftKind() <= 4;
    // A blur takes the line fetchers just when no snapshot has shift kind 0; a single one that is
    // more than a shift sends the whole line to the general samplers.
    if (fDoMotionBlur)
        for (SInt32 k = 0; k < fSnapshotCount && translated; ++k)
            translated = fLineMappers[k]->GetShiftKind() != 0;
    if (translated) {
        if (fDoMotionBlur)
            FetchTranslatedSnapshots(line, out);
        else
            FetchTranslatedLine(m.GetShiftKind(), line, out, 0);
    } else if (fNearest) {
        if (!fDoMotionBlur) {
            for (SInt32 j = first; j < end; ++j)
                SampleNearest(out[j], j, m);
        } else {
            for (SInt32 j = first; j < end; ++j) {
                MotionBlurPixel sum;
                for (SInt32 k = 0; k < fSampleCount; ++k) {
                    EnginePixel p;
                    const RectangleMapper& mk = *fLineMappers[k];
                    NearestNeighbor(mk.ColumnAt(j), mk.RowAt(j), &p);
                    sum.AddPixel(p);
                }
                // ResolveByLevel fits a sample count of 1 << fBinarySplit, which holds for the
                // other types; type 3 has a free count and must pass it.
                out[j] = fMotionBlurType == 3 ? sum.ResolveByCount(fSampleCount)
                                              : sum.ResolveByLevel(fBinarySplit);
            }
        }
    } else if (!fDoMotionBlur) {
        switch (fLayerTransparency) {
        case kLayerWithAlpha:
            for (SInt32 j = first; j < end; ++j)
                SampleBoxArea(out[j], j, m);
            break;
        case kLayerOpaque:
            for (SInt32 j = first; j < end; ++j)
                SampleBoxAreaOpaque(out[j], j, m);
            break;
        case kLayerGuessTransparent:
            for (SInt32 j = first; j < end; ++j) {
                // A cheap look at the start of the box comes first: where the sampler guesses
                // transparency, the box is not summed at all.
                if (fPointSampler &&
                    fPointSampler->GuessPixelTransparent(m.ColumnAt(j), m.RowAt(j)))
                    out[j] = EnginePixel(0, 0, 0, 0);
                else
                    SampleBoxArea(out[j], j, m);
            }
            break;
        case kLayerFootprintAverage:
            // A box of exactly one pixel has the quicker line kernels; any other size goes pixel
            // by pixel through the general sum.
            if (fBoxWidth == 256 && fBoxHeight == 256)
                UnitBoxAverageLine(out, first, end, m);
            else
                for (SInt32 j = first; j < end; ++j)
                    SampleBoxAverage(out[j], j, m);
            break;
        default:
            break; // produces no pixels
        }
    } else if (fMotionBlurType == 4) {
        // Bilinear samples at the footprints' centres.
        for (SInt32 j = first; j < end; ++j) {
            WeightedPixel acc;
            for (SInt32 k = 0; k < fSampleCount; ++k) {
                const RectangleMapper& mk = *fLineMappers[k];
                if (j < mk.SpanStart() || j >= mk.SpanEnd() || !fPointSampler) {
                    // A snapshot that misses this column adds weight without colour, so the
                    // average fades toward transparent rather than being shared among the
                    // snapshots that hit.
                    acc.totalWeight += WeightedPixel::kPointSampleWeight;
                    continue;
                }
                Fixed24Point p;
                // Mapped positions are the box's corner, so half the box is added to reach its
                // centre: a width of 256 moves the point by 128.
                p.h = mk.ColumnAt(j) + GetFootprint(k, 2);
                p.v = mk.RowAt(j) + GetFootprint(k, 3);
                EnginePixel sample(kEngineChannelMax, 0, 0, 0);
                fPointSampler->LinearInterp(p, &sample);
                acc.AddPixel256(sample);
            }
            out[j] = acc.GetPix32();
        }
    } else if (fLayerTransparency == kLayerWithAlpha || fLayerTransparency == kLayerOpaque ||
               fLayerTransparency == kLayerGuessTransparent) {
        for (SInt32 j = first; j < end; ++j) {
            WeightedPixel acc;
            for (SInt32 k = 0; k < fSampleCount; ++k) {
                const RectangleMapper& mk = *fLineMappers[k];
                // Outside the snapshot's span: a transparent sample.
                if (j < mk.SpanStart() || j >= mk.SpanEnd()) {
                    // 0x10000 is the weight of one whole pixel, so with 8 snapshots of which 2
                    // miss, those 2 still hold a quarter of the total weight.
                    acc.totalWeight += 0x10000;
                    continue;
                }
                AddSnapshotSample(acc, j, k);
            }
            out[j] = acc.GetPix32();
        }
    }
    // Comes last because it needs the final span and the mappers set to this line.
    PrepareLineLights(line, first, end, task);
}

// Adds snapshot k's sample for column j to acc, treating the box as the layer's transparency
// demands. The caller has already checked that j lies in the snapshot's span. False means that
// this transparency has no blurred sample and acc is unchanged.
bool MotionBlurResample::AddSnapshotSample(WeightedPixel& acc, SInt32 j, SInt32 k) const {
    const RectangleMapper& mk = *fLineMappers[k];
    const SInt32 x = mk.ColumnAt(j), y = mk.RowAt(j);
    switch (fLayerTransparency) {
    case kLayerWithAlpha:
        AccumulateFootprint(acc, j, k, x, y);
        return true;
    case kLayerOpaque: {
        EnginePixel p;
        // The opaque sampler averages its box into a finished pixel first, so that the snapshot
        // joins the blur with the same share whatever its box covers.
        SampleBoxAreaOpaque(p, j, mk);
        acc.AddPixel(p);
        return true;
    }
    case kLayerGuessTransparent:
        if (fPointSampler && fPointSampler->GuessPixelTransparent(x, y))
            acc.totalWeight += 0x10000;
        else
            AccumulateFootprint(acc, j, k, x, y);
        return true;
    default:
        return false;
    }
}

// x and y are the box's corner in the source, and the size is snapshot k's own, so snapshots of a
// growing or shrinking quad are averaged over different areas.
void MotionBlurResample::AccumulateFootprint(WeightedPixel& target, SInt32, SInt32 k, SInt32 x,
                                             SInt32 y) const {
    // The box's area average (transparent outside the crop) joins the sum
    // as one whole sample.
    const SInt32 w = GetFootprint(k, 0), h = GetFootprint(k, 1);
    target.AddPixel(MixBox(x, x + w, y, y + h));
}

// Averages whole fetched lines instead of sampling pixel by pixel. The scratch line is reused
// without clearing, so FetchTranslatedLine has to fill its full width for every snapshot, or
// pixels of the snapshot before would be added again.
void MotionBlurResample::FetchTranslatedSnapshots(SInt32 line, EnginePixel* out) {
    const SInt32 width = std::max<SInt32>(fDestWidth, 0);
    if (!fLineSums) {
        fLinePixels.reset(new EnginePixel[size_t(width)]);
        fLineSums.reset(new MotionBlurPixel[size_t(width)]());
    }
    MotionBlurPixel* sums = fLineSums.get();
    EnginePixel* pixels = fLinePixels.get();
    // The sums outlive the call, so without this fill the line before would show through in this
    // one.
    std::fill(sums, sums + width, MotionBlurPixel());
    for (SInt32 i = 0; i < fSnapshotCount; ++i) {
        FetchTranslatedLine(fLineMappers[i]->GetShiftKind(), line, pixels, i);
        for (SInt32 j = 0; j < width; ++j)
            sums[j].AddPixel(pixels[j]);
    }
    // Divides by the snapshots fetched, not by fSampleCount, which can be one lower for blur types
    // 1 and 2.
    for (SInt32 j = 0; j < width; ++j)
        out[j] = sums[j].ResolveByCount(fSnapshotCount);
}

// Narrows the lights to the line's span and, for 3D lights, computes this line's levels into the
// task's buffer. It gives up early where the mapper, the buffer or a layer plane is missing, and
// it relies on the mappers standing at this line.
void MotionBlurResample::PrepareLineLights(SInt32 line, SInt32 first, SInt32 end,
                                           ResampleTask* task) {
    if (fLightCount <= 0 || fLights == nullptr)
        return;
    for (SInt32 i = 0; i < fLightCount; ++i)
        if (fLights[i] != nullptr)
            fLights[i]->SetLightLimit(line, first, end);
    const RectangleMapper* mapper = fLineMappers[fLightSnapshot].get();
    ResampleBuffer* buffer = task != nullptr ? task->GetLightBuffer() : nullptr;
    if (mapper == nullptr || buffer == nullptr)
        return;
    // The line's two ends on the layer, where the lighting snapshot's
    // mapper puts them in the source.
    const Matrix4* plane = fCamera;
    // The camera matrix comes first; without one, the first 3D light that has a layer matrix
    // supplies the plane. dynamic_cast turns a null light into null, so empty slots are passed
    // over here and below.
    for (SInt32 i = 0; i < fLightCount && plane == nullptr; ++i)
        if (auto* light = dynamic_cast<ThreeDSpotLight*>(fLights[i]))
            plane = light->GetLayerMatrix();
    if (plane == nullptr)
        return;
    const float* columns = mapper->ColumnOffsetsFloat();
    const float* rows = mapper->RowOffsetsFloat();
    const auto endPoint = [&](SInt32 x) {
        // end is one past the last pixel and can equal fDestWidth, so the offset arrays must have
        // an entry at that index too.
        x = std::clamp<SInt32>(x, 0, std::max<SInt32>(fDestWidth, 0));
        return LayerWorldPoint(*plane, Vector2(mapper->LineColumnFloat() + columns[size_t(x)],
                                               mapper->LineRowFloat() + rows[size_t(x)]));
    };
    const Vector3 start = endPoint(first), stop = endPoint(end);
    bool lit = false;
    for (SInt32 i = 0; i < fLightCount; ++i)
        if (auto* light = dynamic_cast<ThreeDSpotLight*>(fLights[i])) {
            // Limits are set up for each 3D light even after one was found lit, since the level
            // pass below visits them all; the short circuit in the next line spares just the
            // LineLit query.
            light->SetupLightLimits(line, start, stop);
            lit = lit || (line <= light->LineCount() && light->LineLit(line));
        }
    if (!lit)
        return;
    // The buffer may have fewer rows than there are lights; those beyond it get no levels. A row
    // is found by the light's own index, so a light of another kind leaves its row as it was.
    const SInt32 n = std::min(fLightCount, buffer->count);
    for (SInt32 i = 0; i < n; ++i)
        if (auto* light = dynamic_cast<ThreeDSpotLight*>(fLights[i]))
            light->ComputeLinePointLightLevels(*mapper, line,
                                               reinterpret_cast<UInt32*>(buffer->levels[i]));
}

// Writes one line whose footprints are quads between two rows of corner points. The task, its
// process and its light buffer are dereferenced untested, so they must exist, and both point rows
// must be filled for this line beforehand.
void MotionBlurResample::ResampleMapLine(SInt32 line, EnginePixel* out, ResampleTask* task) {
    const ResampleProcess* process = task->GetProcess();
    const FixedDistortionMap* map = process->GetMap(0);
    if (map == nullptr || !map->LineUsed(line))
        return;
    const SInt32 first = std::max<SInt32>(map->GetLineStart(line), 0);
    // Pixel j also reads corner j + 1, so the last usable pixel is one short of the last corner: a
    // map of 101 corners draws at most 100 pixels.
    const SInt32 end = std::min<SInt32>(map->GetLineEnd(line), map->MapWidth() - 1);
    if (first >= end)
        return;
    const ResampleBuffer& buffer = *task->GetLightBuffer();
    const Fixed24Point* top = buffer.pointLineA;
    const Fixed24Point* bottom = buffer.pointLineB;
    // ComputeVSpan below is given a pixel's right edge alone, because its left edge is the right
    // edge of the pixel before. The first pixel has none before it, so its left edge is supplied
    // here; the loop must then go left to right without gaps.
    ComputeFirstRightVSpan(top[first], bottom[first]);
    for (SInt32 j = first; j < end; ++j) {
        const Fixed24Point &p1 = top[j], &p2 = top[j + 1], &p3 = bottom[j], &p4 = bottom[j + 1];
        SInt32 hMin, hMax, vMin, vMax;
        ComputeHSpan(p1.h, p2.h, p3.h, p4.h, hMin, hMax);
        switch (fLayerTransparency) {
        case kLayerWithAlpha:
            ComputeVSpan(p2.v, p4.v, vMin, vMax);
            MixQuadPixel<false>(hMin, hMax, vMin, vMax, out[j]);
            break;
        case kLayerOpaque:
            ComputeVSpan(p2.v, p4.v, vMin, vMax);
            // Large footprints respect alpha.
            if (ComputePointsInSource(hMin, hMax, vMin, vMax) != kOutsideSource &&
                (SpanWidth(hMin, hMax) > fDoubleThreshold ||
                 SpanWidth(vMin, vMax) > fDoubleThreshold))
                MixQuadPixel<false>(hMin, hMax, vMin, vMax, out[j]);
            else
                MixQuadPixel<true>(hMin, hMax, vMin, vMax, out[j]);
            break;
        case kLayerGuessTransparent:
            // Keeps the stored right edge in step even if this pixel is found transparent and
            // skipped; the vertical span itself is then computed from all four corners.
            ComputeFirstRightVSpan(p2, p4);
            // Two opposite corners of the quad must both look transparent before the box is
            // skipped, so a quad with one corner on visible pixels is still mixed.
            if (fPointSampler && fPointSampler->GuessPixelTransparent(p1.h, p1.v) &&
                fPointSampler->GuessPixelTransparent(p4.h, p4.v)) {
                out[j] = EnginePixel(0, 0, 0, 0);
                break;
            }
            ComputeOneVSpan(p1.v, p2.v, p3.v, p4.v, vMin, vMax);
            MixQuadPixel<false>(hMin, hMax, vMin, vMax, out[j]);
            break;
        default:
            return; // produces no pixels
        }
    }
}

// Adds one snapshot's line to the running sums, which the caller clears before the first snapshot
// and resolves after the last. Pixels outside the map's used span receive nothing.
void MotionBlurResample::AccumulateMapLine(SInt32 line, MotionBlurPixel* sums,
                                           const Fixed24Point* top, const Fixed24Point* bottom,
                                           const FixedDistortionMap* map) {
    if (map == nullptr || !map->LineUsed(line))
        return;
    // Sorting out the other transparencies here lets the loop choose between just two cases.
    if (fLayerTransparency != kLayerWithAlpha && fLayerTransparency != kLayerOpaque &&
        fLayerTransparency != kLayerGuessTransparent)
        return;
    const SInt32 first = std::max<SInt32>(map->GetLineStart(line), 0);
    const SInt32 end = std::min<SInt32>(map->GetLineEnd(line), map->MapWidth() - 1);
    if (first >= end)
        return;
    ComputeFirstRightVSpan(top[first], bottom[first]);
    for (SInt32 j = first; j < end; ++j) {
        if (fLayerTransparency == kLayerOpaque)
            MixOpaqueQuadPixelIntoSum(top[j], top[j + 1], bottom[j], bottom[j + 1], &sums[j]);
        else
            MixQuadPixelIntoSum(top[j], top[j + 1], bottom[j], bottom[j + 1], &sums[j]);
    }
}

// Averages one-pixel boxes for a whole line that lies on a single source row position. Two source
// rows are blended once, and neighbouring blends are then mixed for each pixel, so boxes that
// share columns share that work.
void MotionBlurResample::UnitBoxAverageLine(EnginePixel* out, SInt32 first, SInt32 end,
                                            const RectangleMapper& m) {
    const SInt32 v = m.LineRow();
    const SInt32 r0 = v >> 8;
    const UInt32 bf = UInt32(v & 0xff), tf = 256 - bf;
    // A fraction of 0 needs no second row, so r1 stays at r0 and the last row can be used without
    // reading past it. For v = 640 the rows are 2 and 3, with 128 each.
    const SInt32 r1 = r0 + (bf != 0 ? 1 : 0);
    if (r0 < fFirstRow || r1 > fLastRow) {
        for (SInt32 j = first; j < end; ++j)
            SampleBoxAverage(out[j], j, m);
        return;
    }
    // Boxes inside the bounds take the kernels, the others (clamped at a
    // crop's edge) the general sum. Every line has the same columns, so the
    // runs are found once per span: they start at fRuns[i], inside and
    // outside in turn from an inside one (maybe empty).
    const SInt32* columns = m.ColumnOffsets();
    // The cache is keyed by the span alone. It would go stale if the column offsets changed while
    // first and end stayed the same.
    if (first != fRunsFirst || end != fRunsEnd) {
        fRunsFirst = first;
        fRunsEnd = end;
        fRuns.assign(1, first);
        // Starts as an empty range, high below low. Inside boxes have c0 of at least 0, so
        // fRunHigh stays -1 exactly when there are none, and the blending below is then skipped.
        fRunLow = fLastColumn + 1;
        fRunHigh = -1;
        for (SInt32 j = first; j < end; ++j) {
            const SInt32 h = columns[j];
            const SInt32 c0 = h >> 8;
            const bool inside = c0 >= fFirstColumn && c0 + ((h & 0xff) != 0 ? 1 : 0) <= fLastColumn;
            if (inside) {
                fRunLow = std::min(fRunLow, c0);
                fRunHigh = std::max(fRunHigh, c0);
            }
            // An odd number of entries means that the current run is an inside one, so a run
            // starts when that and the test disagree. With columns 0 and 1 outside, 2 to 7 inside
            // and 8 and 9 outside, fRuns becomes 0, 0, 2, 8: an empty inside run, then outside,
            // inside, outside.
            if (inside != (fRuns.size() % 2 == 1))
                fRuns.push_back(j);
        }
        // How many boxes of each inside run, from its first, lie half a
        // pixel apart.
        fRunHalfSteps.assign(fRuns.size(), 0);
        for (size_t i = 0; i < fRuns.size(); i += 2) {
            const SInt32 from = fRuns[i], to = i + 1 < fRuns.size() ? fRuns[i + 1] : end;
            SInt32 k = from + 1;
            while (k < to && columns[k] - columns[k - 1] == 128)
                ++k;
            // For an empty run k is already past to; the minimum then makes the count 0 instead of
            // 1.
            fRunHalfSteps[i] = std::min(k, to) - from;
        }
    }
    // The blends of columns lo .. hi + 1, the last one 0 past the bounds.
    const SInt32 lo = fRunLow, hi = fRunHigh;
    if (hi >= 0) {
        // The kernels read the column after a box's first even if its weight is 0, hence one blend
        // beyond hi. With lo = 3 and hi = fLastColumn = 9 that makes 8 blends, of which 7 come
        // from the source and the last is zeroed.
        const SInt32 count = hi - lo + 2, blended = std::min(hi + 1, fLastColumn) - lo + 1;
        fBlends.resize(size_t(count) * 4);
        UnitBox().blendRows(fRowTable[r0] + lo, fRowTable[r1] + lo, tf, bf, fBlends.data(),
                            blended);
        std::fill(fBlends.begin() + 4 * blended, fBlends.end(), footprint::Blend(0));
    }
    for (size_t i = 0; i < fRuns.size(); ++i) {
        SInt32 from = fRuns[i];
        const SInt32 to = i + 1 < fRuns.size() ? fRuns[i + 1] : end;
        if (i % 2 == 0) {
            const SInt32 halves = fRunHalfSteps[i];
            // Short half-pixel stretches are left to the general row kernel. A longer one goes to
            // halfStep, and from moves past it so that unitBoxRow finishes the rest, which may be
            // 0 pixels.
            if (halves >= 8) {
                UnitBox().halfStep(fBlends.data(), columns[from], lo, out + from, halves);
                from += halves;
            }
            UnitBox().unitBoxRow(fBlends.data(), columns + from, lo, out + from, to - from);
        } else
            for (SInt32 j = from; j < to; ++j)
                SampleBoxAverage(out[j], j, m);
    }
}

void MotionBlurResample::SampleNearest(EnginePixel& out, SInt32 j, const RectangleMapper& m) const {
    NearestNeighbor(m.ColumnAt(j), m.RowAt(j), &out);
}

// WholeSourcePixel answers whether the box is met by one source pixel and has then written out
// itself, so no average is needed.
void MotionBlurResample::SampleBoxArea(EnginePixel& out, SInt32 j, const RectangleMapper& m) const {
    const SInt32 h = m.ColumnAt(j), v = m.RowAt(j);
    if (!WholeSourcePixel(h, h + fBoxWidth, v, v + fBoxHeight, false, out))
        out = MixBox(h, h + fBoxWidth, v, v + fBoxHeight);
}

// Prepares the constants by which Average divides box sums, so that pixels need no division by the
// area. For one pixel, 0x10000, d is 1020, r is 8224, f is 128 * 255 = 32640 and large is 255.
void MotionBlurResample::BoxDivider::Set(UInt32 boxArea) {
    area = boxArea;
    d = (area * 255u) >> 14;
    // An area of 64 or less makes d zero, and the test keeps that from dividing by zero; inverse
    // is guarded in the same way for an area of 0.
    r = d != 0 ? 0x800000u / d : 0;
    f = (0x800000u - r * d) * 255u;
    // Shifting before the multiplication keeps this product within 32 bits for any area.
    large = ((area >> 8) * 255u) >> 8;
    inverse = area != 0 ? 1.0 / double(area) : 0.0;
}

namespace {

// Plain channel sums over a box, weights 0x10000 per whole pixel, within
// the given pixel bounds; a last column or row of fraction 0 is not read.
template <bool kAlpha>
void BoxSums(const SampleBox& box, EnginePixel* const* rows, SInt32 firstColumn, SInt32 lastColumn,
             SInt32 firstRow, SInt32 lastRow, uint64_t sums[4]) {
    // With a fraction of 0 the box ends on the boundary before this column, which may be one past
    // the source, so it is dropped rather than read with weight 0. The row end is treated alike.
    const SInt32 c1 = std::min(box.rf == 0 ? box.c1 - 1 : box.c1, lastColumn);
    const SInt32 r1 = std::min(box.bf == 0 ? box.r1 - 1 : box.r1, lastRow);
    const SInt32 c0 = std::max(box.c0, firstColumn);
    if (c0 > c1)
        return;
    // Weights of the first and last column read, the ones between 256.
    const UInt32 wFirst = c0 == box.c0 ? box.lf : 256;
    const UInt32 wLast = c1 == box.c1 ? box.rf : 256;
    for (SInt32 y = std::max(box.r0, firstRow); y <= r1; ++y) {
        const EnginePixel* row = rows[y];
        uint64_t a = 0, r = 0, g = 0, b = 0;
        for (SInt32 c = c0 + 1; c < c1; ++c) {
            if (kAlpha)
                a += row[c].alpha;
            r += row[c].red;
            g += row[c].green;
            b += row[c].blue;
        }
        // Inner columns share the weight 256, so they are added plainly and scaled once per row.
        a <<= 8, r <<= 8, g <<= 8, b <<= 8;
        const EnginePixel& p = row[c0];
        if (kAlpha)
            a += wFirst * p.alpha;
        r += wFirst * p.red;
        g += wFirst * p.green;
        b += wFirst * p.blue;
        if (c1 != c0) {
            const EnginePixel& q = row[c1];
            if (kAlpha)
                a += wLast * q.alpha;
            r += wLast * q.red;
            g += wLast * q.green;
            b += wLast * q.blue;
        }
        const uint64_t rw = y == box.r0 ? box.tf : (y == box.r1 ? box.bf : 256);
        // Adds to what is there, so callers pass zeroed sums; a box outside the bounds leaves them
        // 0. Column and row weights multiply to 256 * 256 per whole pixel, and the 64-bit sums
        // leave room for large boxes.
        sums[0] += rw * a;
        sums[1] += rw * r;
        sums[2] += rw * g;
        sums[3] += rw * b;
    }
}

} // namespace

// Samples a box of a layer whose alpha is taken as full. Three cases follow: a box outside the
// source is transparent, one across its edge gets partial alpha from the edge sum, and one inside
// is averaged by colour alone.
void MotionBlurResample::SampleBoxAreaOpaque(EnginePixel& out, SInt32 j,
                                             const RectangleMapper& m) const {
    SInt32 h = m.ColumnAt(j), v = m.RowAt(j);
    SInt32 right = h + fBoxWidth, bottom = v + fBoxHeight;
    if (WholeSourcePixel(h, right, v, bottom, true, out))
        return;
    PointsInSource cls = ComputePointsInSource(h, right, v, bottom);
    // A box below one pixel across is widened, so that its first and last
    // column (and row) are different pixels.
    if (cls != kOutsideSource && (fBoxWidth < 256 || fBoxHeight < 256)) {
        UInt32 w = UInt32(right - h), ht = UInt32(bottom - v);
        // The class is passed along with the span, so the switch has to come after this call and
        // not before it.
        AdjustSpan(h, w, v, ht, right, bottom, cls);
    }
    switch (cls) {
    case kOutsideSource:
        out = EnginePixel(0, 0, 0, 0);
        return;
    case kPartlyInSource: {
        WeightedPixel acc;
        AccumulateOpaquePixelAreaEdge(h, UInt32(right - h), v, UInt32(bottom - v), acc);
        out = acc.GetPix32();
        return;
    }
    default:
        break;
    }
    uint64_t sums[4] = {0, 0, 0, 0};
    BoxSums<false>(SampleBox(h, right, v, bottom), fRowTable.get(), fFirstColumn, fLastColumn,
                   fFirstRow, fLastRow, sums);
    // Alpha was not summed, as BoxSums<false> leaves sums[0] at 0; inside the source it is full by
    // definition.
    out.alpha = Channel(kEngineChannelMax);
    out.red = Channel(fDivider.Average(sums[1], true));
    out.green = Channel(fDivider.Average(sums[2], true));
    out.blue = Channel(fDivider.Average(sums[3], true));
}

// Averages alpha and colour as four plain channels, for layers of the footprint-average kind. The
// box comes from the line's row and the column tables, so it depends on an unrotated mapping,
// where a column's position is the same on all lines.
void MotionBlurResample::SampleBoxAverage(EnginePixel& out, SInt32 j,
                                          const RectangleMapper& m) const {
    SInt32 left = m.ColumnOffsets()[j], right = m.ColumnBoxEnds()[j];
    SInt32 top = m.LineRow(), bottom = m.LineRowBoxEnd();
    // A box below one pixel across is widened (and kept in the source), so
    // that its first and last column (and row) are different pixels.
    if (right - left < 256 || bottom - top < 256) {
        // A reversed span is taken as 0 before the conversion, since -1 would otherwise become
        // 4294967295 as an unsigned width.
        UInt32 w = UInt32(std::max(right - left, 0)), h = UInt32(std::max(bottom - top, 0));
        AdjustSpan(left, w, top, h, right, bottom);
    }
    const SampleBox box(left, right, top, bottom);
    // The box lies inside the source; nothing outside it is read whatever
    // the crop.
    uint64_t sums[4] = {0, 0, 0, 0};
    BoxSums<true>(box, fRowTable.get(), fFirstColumn, fLastColumn, fFirstRow, fLastRow, sums);
    out.alpha = Channel(fDivider.Average(sums[0], false));
    out.red = Channel(fDivider.Average(sums[1], false));
    out.green = Channel(fDivider.Average(sums[2], false));
    out.blue = Channel(fDivider.Average(sums[3], false));
}

// --- motion-blur sums and the wrapped alpha --------------------------------

void MotionBlurResample::MixQuadPixelIntoSum(const Fixed24Point& p1, const Fixed24Point& p2,
                                             const Fixed24Point& p3, const Fixed24Point& p4,
                                             MotionBlurPixel* sum) {
    EnginePixel mixed;
    MixPixelNoMotionBlurComposite(p1, p2, p3, p4, mixed);
    sum->AddPixel(mixed);
}

void MotionBlurResample::MixOpaqueQuadPixelIntoSum(const Fixed24Point& p1, const Fixed24Point& p2,
                                                   const Fixed24Point& p3, const Fixed24Point& p4,
                                                   MotionBlurPixel* sum) {
    SInt32 hMin, hMax, vMin, vMax;
    ComputeHSpan(p1.h, p2.h, p3.h, p4.h, hMin, hMax);
    // Must run before the outside test returns: the span of the next pixel builds on the right
    // edge given here, even when this pixel adds nothing.
    ComputeVSpan(p2.v, p4.v, vMin, vMax);
    PointsInSource cls = ComputePointsInSource(hMin, hMax, vMin, vMax);
    if (cls == kOutsideSource)
        return;
    UInt32 w = SpanWidth(hMin, hMax), h = SpanWidth(vMin, vMax);
    AdjustSpan(hMin, w, vMin, h, hMax, vMax, cls);
    WeightedPixel acc;
    EnginePixel mixed;
    // Inside the source the mix can be resolved as opaque. Across the edge the general resolve is
    // used, so the part beyond the source lowers the alpha.
    if (cls == kInsideSource) {
        AccumulateInsideBox<true>(hMin, hMax, vMin, vMax, acc);
        mixed = acc.GetOpaquePix32();
    } else {
        AccumulatePixelAreaEdge(hMin, w, vMin, h, acc);
        mixed = acc.GetPix32();
    }
    sum->AddPixel(mixed);
}

// Narrows the gap around the crop's centre: low rises to the largest position left of it, high
// falls to the smallest at or right of it. With a centre of 256, a range of 10 to 500 and corners
// at 10, 20, 490 and 500, low ends at 20 and high at 490.
void MotionBlurResample::UpdateWrapSplitH(SInt32 x, SInt32* low, SInt32* high) const {
    if (x < fCropCentreX)
        *low = std::max(*low, x);
    else
        *high = std::min(*high, x);
}

// The same split for rows around fCropCentreY; a row exactly at the centre goes to the high side.
void MotionBlurResample::UpdateWrapSplitV(SInt32 y, SInt32* low, SInt32* high) const {
    if (y < fCropCentreY)
        *low = std::max(*low, y);
    else
        *high = std::min(*high, y);
}

// Gives the alpha of one strip of a split quad. The box decides the class and serves for strips
// inside the source; the four corners, in the order of p1 to p4, matter just for a strip across
// the edge.
EngineChannel MotionBlurResample::WrappedPartAlpha(const Fixed24Point* corners, SInt32 left,
                                                   SInt32 right, SInt32 top, SInt32 bottom) const {
    PointsInSource cls = ComputePointsInSource(left, right, top, bottom);
    if (cls == kOutsideSource)
        return 0;
    UInt32 w = UInt32(std::max(right - left, 0)), h = UInt32(std::max(bottom - top, 0));
    AdjustSpan(left, w, top, h, right, bottom, cls);
    if (cls == kInsideSource)
        return fOpaqueSource ? EngineChannel(kEngineChannelMax)
                             : MixOneAlphaCommon(left, right, w, top, bottom, h);
    return MixOneEdgeAlpha(corners[0], corners[1], corners[2], corners[3]);
}

// Mode 0 mixes the quad as it lies, modes 1 and 3 let it wrap across the left and right edges, and
// an unknown mode gives no coverage.
EngineChannel MotionBlurResample::MixQuadAlphaByWrapMode(UInt8 wrapMode, const Fixed24Point& p1,
                                                         const Fixed24Point& p2,
                                                         const Fixed24Point& p3,
                                                         const Fixed24Point& p4) const {
    switch (wrapMode) {
    case 0:
        return MixQuadAlpha(p1, p2, p3, p4);
    case 1:
    case 3:
        return MixQuadAlphaWrapped(p1, p2, p3, p4);
    default:
        return 0;
    }
}

// Finds the alpha of a quad on an image whose left and right edges meet. With a crop of 0 to 100
// pixels and corners at 98 and 2, the box spans 96 pixels, more than half the crop, so the quad is
// split into strips 0 to 2 and 98 to 100.
EngineChannel MotionBlurResample::MixQuadAlphaWrapped(const Fixed24Point& p1,
                                                      const Fixed24Point& p2,
                                                      const Fixed24Point& p3,
                                                      const Fixed24Point& p4) const {
    const Fixed24Point* corners[4] = {&p1, &p2, &p3, &p4};
    SInt32 hMin = p1.h, hMax = p1.h, vMin = p1.v, vMax = p1.v;
    for (const Fixed24Point* p : corners) {
        hMin = std::min(hMin, p->h);
        hMax = std::max(hMax, p->h);
        vMin = std::min(vMin, p->v);
        vMax = std::max(vMax, p->v);
    }
    // A span of up to half the crop counts as an ordinary quad. The subtraction is done in 64
    // bits, so corners far apart cannot overflow it.
    if (int64_t(hMax) - hMin <= fCropHalfWidth)
        return MixQuadAlpha(p1, p2, p3, p4);
    // Straddling the seam: the left strip ends at the rightmost corner left
    // of the centre, the right strip starts at the leftmost one right of it.
    if (ComputePointsInSource(hMin, hMax, vMin, vMax) == kOutsideSource)
        return 0;
    // hMin and hMax change meaning here: from the quad's outer limits to the inner ends of the two
    // strips. The outside test above therefore has to come first.
    for (const Fixed24Point* p : corners)
        UpdateWrapSplitH(p->h, &hMin, &hMax);
    auto corner = [](SInt32 h, SInt32 v) {
        Fixed24Point p;
        p.h = h;
        p.v = v;
        return p;
    };
    // Each strip keeps the heights of the original corners, so a slanted quad stays slanted; just
    // the horizontal positions are replaced by the crop's edge and the split.
    const Fixed24Point leftPart[4] = {corner(fCropLeft, p1.v), corner(hMin, p2.v),
                                      corner(fCropLeft, p3.v), corner(hMin, p4.v)};
    const Fixed24Point rightPart[4] = {corner(hMax, p1.v), corner(fLastCropColumn, p2.v),
                                       corner(hMax, p3.v), corner(fLastCropColumn, p4.v)};
    const UInt64 leftCov = WrappedPartAlpha(leftPart, 0, hMin, vMin, vMax);
    const UInt64 rightCov = WrappedPartAlpha(rightPart, hMax, fLastCropColumn, vMin, vMax);
    const int64_t rightWidth = std::max<int64_t>(int64_t(fCropRight) - hMax, 0);
    const int64_t leftWidth = std::max<int64_t>(int64_t(hMin) - fCropLeft, 0);
    const int64_t divisor = rightWidth + leftWidth;
    // Both strips can be empty, and there is then no width to divide by.
    if (divisor == 0)
        return 0;
    // Averages the two alphas by strip width. In the example both strips are 512 units wide, so
    // alphas of 200 on the right and 100 on the left give 150.
    return EngineChannel((rightCov * UInt64(rightWidth) + leftCov * UInt64(leftWidth)) /
                         UInt64(divisor));
}

ZKT_END_NAMESPACE
