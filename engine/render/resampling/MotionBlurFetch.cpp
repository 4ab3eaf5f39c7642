// The line fetchers of snapshots that are pure translations of the source.
#include "LineFetchKernels.h"
#include "MotionBlurResample.h"

#include <algorithm>

ZKT_BEGIN_NAMESPACE

void MotionBlurResample::FetchWholePixelLine(SInt32 line, EnginePixel* out, SInt32 snapshot) {
    FetchTranslatedLine(1, line, out, snapshot);
}

void MotionBlurResample::FetchVerticalLine(SInt32 line, EnginePixel* out, SInt32 snapshot) {
    FetchTranslatedLine(2, line, out, snapshot);
}

void MotionBlurResample::FetchHorizontalLine(SInt32 line, EnginePixel* out, SInt32 snapshot) {
    FetchTranslatedLine(3, line, out, snapshot);
}

void MotionBlurResample::FetchBilinearLine(SInt32 line, EnginePixel* out, SInt32 snapshot) {
    FetchTranslatedLine(4, line, out, snapshot);
}

// Splits the output line into a left margin, a span the source reaches and a right margin, then
// runs the kernel for the kind on the span alone.
void MotionBlurResample::FetchTranslatedLine(SInt32 kind, SInt32 line, EnginePixel* out,
                                             SInt32 snapshot) {
    // Without a mapper for the snapshot the output line keeps its old contents.
    if (snapshot < 0 || snapshot >= 16 || !fLineMappers[snapshot])
        return;
    const RectangleMapper& m = *fLineMappers[snapshot];
    const bool fractionRows = kind == 2 || kind == 4;
    const bool fractionColumns = kind == 3 || kind == 4;
    const SInt32 rowOffset = fractionRows ? m.GetFractionalRowOffset() : m.GetWholeRowOffset();
    const SInt32 columnOffset =
        fractionColumns ? m.GetFractionalColumnOffset() : m.GetWholeColumnOffset();
    const SInt32 width = std::max<SInt32>(fDestWidth, 0);
    const SInt32 sourceWidth = fSource->Width(), sourceHeight = fSource->Height();

    // Pixels the source does not reach: the background in mode 1, nothing
    // for the snapshot sum with motion blur, else the destination's own.
    auto outside = [&](SInt32 from, SInt32 to) {
        if (fCompositeMode == 1)
            std::fill(out + from, out + to, fBackgroundColour);
        else if (fDoMotionBlur)
            std::fill(out + from, out + to, EnginePixel(0, 0, 0, 0));
    };

    // For fractional rows s is the upper of two rows, so one of them may lie outside: with height
    // 10, s runs from -1 to 9, against 0 to 9 for whole rows.
    const SInt32 s = line + rowOffset;
    const bool rowsIn =
        fractionRows ? (s >= -1 && s + 1 <= sourceHeight) : (s >= 0 && s < sourceHeight);
    if (!rowsIn) {
        outside(0, width);
        return;
    }
    // A fractional span starts one pixel earlier, at source column -1, to blend the edge with
    // transparency: offset -5 gives first 4, where whole columns give 5.
    SInt32 first;
    if (fractionColumns)
        first = columnOffset < -1 ? -columnOffset - 1 : 0;
    else
        first = std::max<SInt32>(0, -columnOffset);
    first = std::min(first, width);
    // The span ends after the last source column: source width 100 and offset 30 end it at 70, or
    // at the line's width if that is less.
    const SInt32 end = std::clamp<SInt32>(sourceWidth - columnOffset, 0, width);

    LineFetchContext c;
    c.source = fSource;
    c.sourceHeight = sourceHeight;
    c.opaque = fLayerTransparency == kLayerOpaque;
    c.compositeMode = fCompositeMode;
    c.antiFlicker = fAntiFlicker;
    if (fCompositeMode == 1)
        c.SetColour(fBackgroundColour);
    switch (kind) {
    case 1:
        c.InitWhole();
        break;
    case 2:
        c.InitFraction(m.GetRowWeight());
        break;
    case 3:
        c.InitFraction(m.GetColumnWeight());
        break;
    default:
        if (fAntiFlicker)
            c.InitBilinearAntiFlicker(m.GetRowWeight(), m.GetColumnWeight());
        else
            c.InitBilinear(m.GetBilinearWeights());
        break;
    }
    // No overlap, for example an offset at or beyond the source width, makes the whole line
    // margin.
    if (first >= end) {
        outside(0, width);
        return;
    }
    outside(0, first);
    // x is the source column under out[first], so the kernel's output and source positions start
    // in step.
    const SInt32 x = columnOffset + first, count = end - first;
    switch (kind) {
    case 1:
        linefetch::WholePixelKernel(c, out + first, s, x, count);
        break;
    case 2:
        linefetch::VerticalKernel(c, out + first, s, x, count);
        break;
    case 3:
        linefetch::HorizontalKernel(c, out + first, s, x, count);
        break;
    default:
        // This choice must match the Init call above, since the two kernels take differently
        // prepared weights. The other kinds have one kernel each and carry the anti-flicker flag
        // in the context.
        if (fAntiFlicker)
            linefetch::BilinearAntiFlickerKernel(c, out + first, s, x, count);
        else
            linefetch::BilinearKernel(c, out + first, s, x, count);
        break;
    }
    outside(end, width);
}

ZKT_END_NAMESPACE
