/*
 * Scales a source rectangle into a destination rectangle by mixing one box of source pixels, in
 * 24.8 coordinates, for each destination pixel. The constructor clips both rectangles, tabulates
 * where the boxes start and sorts the columns into groups of eight by how they can be computed.
 * ResampleInside runs the wholly covered rows as jobs or on the calling thread. Resample also
 * draws the partly covered border: the side pixels along with each inside row, then the rows above
 * and below, with alpha scaled by coverage.
 */
#include "ScaledResample.h"

#include "RowJobs.h"
#include "ScaledResampleAvx2.h"
#include "foundation/FloatToInt.h"

#include <algorithm>
#include <cmath>
#include <new>

ZKT_BEGIN_NAMESPACE

namespace {

SInt32 Ceiling(float v) {
    return TruncToSInt32(std::ceil(v));
}

// Coverage is a fraction of 1 << shift and touches alpha alone. Alpha 200 with coverage 64 and
// shift 8 becomes 50; a corner multiplies two coverages, so it takes shift 16.
EnginePixel ScaleAlpha(EnginePixel p, UInt32 coverage, UInt32 shift) {
    p.alpha = EngineChannel((UInt32(p.alpha) * coverage) >> shift);
    return p;
}

// The box starts of one axis: start 24.8, start pixel, end pixel.
void BuildAxis(float first, float step, SInt32 count, SInt32 unclampedBox, SInt32 box,
               SInt32 sourceSize, std::vector<SInt32>& start, std::vector<SInt32>& startPixel,
               std::vector<SInt32>& endPixel) {
    start.assign(size_t(count) + 1, 0);
    startPixel.assign(size_t(count), 0);
    endPixel.assign(size_t(count), 0);
    const int64_t extent = int64_t(sourceSize) * 256;
    float x = first;
    for (SInt32 i = 0; i < count; ++i, x += step) {
        int64_t s = TruncToSInt32(x * 256.0f);
        int64_t end = (s + unclampedBox) / 256;
        // A box ending within the pixel just past the source is pulled back to end on the border:
        // with 100 pixels and a box of 512, a start of 25100 ends at 25612, in pixel 100, and
        // moves to 25088.
        if (end == sourceSize) {
            s = extent - unclampedBox;
        }
        // A box raised to one pixel when enlarging is kept inside the
        // source as well, so the last pixels do not fade out.
        if (box > unclampedBox && s + box > extent && extent >= box)
            s = extent - box;
        start[size_t(i)] = SInt32(s);
        startPixel[size_t(i)] = SInt32(s / 256);
        endPixel[size_t(i)] = SInt32((s + unclampedBox) / 256);
    }
    // The extra entry is the position after the last step, without the adjustments made above.
    start[size_t(count)] = TruncToSInt32(x * 256.0f);
}

#if defined(ZKT_SCALED_RESAMPLE_AVX2)
bool HasAvx2() {
    // A local static is initialised once even when several row jobs get here at the same time.
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
}
#endif

} // namespace

void ScaledResampleLine::Process() {
    fHub->ResampleInsideLine(fLineNo, fDestLine);
}

ScaledResample::ScaledResample(Host* host, const PixWorld& source, const PixWorld& destination,
                               float destLeft, float destTop, float destRight, float destBottom,
                               float sourceLeft, float sourceTop, float sourceRight,
                               float sourceBottom, bool flag1, bool flag2)
    : BaseResample(host, source, &destination, true, 0), fFlag1(flag1), fFlag2(flag2) {
    const SInt32 dw = destination.Valid() ? destination.Width() : 0;
    const SInt32 dh = destination.Valid() ? destination.Height() : 0;
    const float all[8] = {destLeft,   destTop,   destRight,   destBottom,
                          sourceLeft, sourceTop, sourceRight, sourceBottom};
    for (float v : all)
        if (!std::isfinite(v))
            return;
    fClippedLeft = std::max(destLeft, 0.0f);
    fClippedTop = std::max(destTop, 0.0f);
    fClippedRight = std::min(float(dw), destRight);
    fClippedBottom = std::min(float(dh), destBottom);
    // These bounds take in wholly covered pixels only: a rectangle from 2.25 to 6.5 gives columns
    // 3 to 5, and columns 2 and 6 are left to the edge code.
    fFirstDestColumn = std::max(0, Ceiling(destLeft));
    fFirstDestRow = std::max(0, Ceiling(destTop));
    fLastDestColumn = std::min(dw - 1, TruncToSInt32(destRight - 1.0f));
    fLastDestRow = std::min(dh - 1, TruncToSInt32(destBottom - 1.0f));

    const float srcW = sourceRight - sourceLeft, srcH = sourceBottom - sourceTop;
    const float dstW = destRight - destLeft, dstH = destBottom - destTop;
    if (srcW < 0 || srcH < 0)
        return;
    if (fLastDestColumn < 0 || fFirstDestColumn >= dw || fLastDestRow < 0 || fFirstDestRow >= dh)
        return;
    // A rectangle of no size or narrower than one whole pixel has nothing
    // inside it.
    if (dstW <= 0 || dstH <= 0 || fLastDestColumn < fFirstDestColumn ||
        fLastDestRow < fFirstDestRow)
        return;
    // From here the destination size is above zero and at least one whole column and row exist, so
    // the divisions below are defined.
    fHasWork = true;

    // The source is cut where the destination was, keeping the scale.
    float l = sourceLeft, t = sourceTop, r = sourceRight, b = sourceBottom;
    // The unclipped sizes give the scale: 10 columns cut from a width of 100 showing 200 source
    // pixels move the left side by 20.
    if (destLeft < 0)
        l += -destLeft * srcW / dstW;
    if (destTop < 0)
        t += -destTop * srcH / dstH;
    if (destRight > float(dw))
        r -= (destRight - float(dw)) * srcW / dstW;
    if (destBottom > float(dh))
        b -= (destBottom - float(dh)) * srcH / dstH;
    fSourceTop = TruncToSInt32(t * 256.0f);
    // The 0.01 keeps an end on a whole pixel inside the pixel before it: 100 becomes 25597, which
    // is still in row 99.
    fSourceBottom = TruncToSInt32((b - 0.01f) * 256.0f);
    fSourceLeft = TruncToSInt32(l * 256.0f);
    fSourceRight = TruncToSInt32((r - 0.01f) * 256.0f);

    fColumnCount = fLastDestColumn - fFirstDestColumn + 1;
    fRowCount = fLastDestRow - fFirstDestRow + 1;
    // The source range of the whole pixels alone, with the partly covered ends left out. At scale
    // 2 a left end covered by 0.75 moves x0 by 1.5 source pixels.
    const float x0 = l + srcW * (float(fFirstDestColumn) - fClippedLeft) / dstW;
    const float x1 = r - srcW * (fClippedRight - float(fLastDestColumn) - 1.0f) / dstW;
    const float y0 = t + srcH * (float(fFirstDestRow) - fClippedTop) / dstH;
    const float y1 = b - srcH * (fClippedBottom - float(fLastDestRow) - 1.0f) / dstH;
    const float stepX = (x1 - x0) / float(fColumnCount);
    const float stepY = (y1 - y0) / float(fRowCount);
    const SInt32 boxW = TruncToSInt32(stepX * 256.0f), boxH = TruncToSInt32(stepY * 256.0f);
    // When enlarging, a step is shorter than a source pixel, but the box still spans a full one.
    // BuildAxis needs the size before and after this raise.
    fBoxWidth = std::max<SInt32>(boxW, 256);
    fBoxHeight = std::max<SInt32>(boxH, 256);
    // Multiplied in 64 bits and capped, as a box of 256 by 128 source pixels already reaches 2^31.
    fBoxArea = SInt32(std::min<int64_t>(int64_t(fBoxWidth) * fBoxHeight, INT32_MAX));
    BuildAxis(x0, stepX, fColumnCount, boxW, fBoxWidth, fColumnEnd, fColumnStart, fColumnStartPixel,
              fColumnEndPixel);
    BuildAxis(y0, stepY, fRowCount, boxH, fBoxHeight, fRowEnd, fRowStart, fRowStartPixel,
              fRowEndPixel);

    // In 256ths of a pixel: the rectangle from 2.25 to 6.5 gives 192 on the left and 128 on the
    // right. Zero means that there is no partly covered column on that side.
    fLeftEdgeCoverage = TruncToSInt32((float(fFirstDestColumn) - fClippedLeft) * 256.0f);
    fRightEdgeCoverage = TruncToSInt32((fClippedRight - 1.0f - float(fLastDestColumn)) * 256.0f);

    try {
        // Columns beyond the last full eight get no group: 20 columns make two groups, and the
        // other four are done singly.
        fGroups.resize(size_t(fColumnCount / 8));
    } catch (const std::bad_alloc&) {
        fValid = false;
        return;
    }
    for (size_t g = 0; g < fGroups.size(); ++g) {
        const SInt32* starts = fColumnStart.data() + 8 * g;
        // Halving needs boxes exactly two pixels wide that start on whole pixels and follow each
        // other without gaps, so eight of them read 16 neighbouring source pixels.
        bool inside = true, halving = fBoxWidth == 512 && (starts[0] & 0xff) == 0;
        for (SInt32 i = 0; i < 8; ++i) {
            inside &= starts[i] >= fCropLeft && starts[i] + fBoxWidth < fCropRight;
            halving &= starts[i] == starts[0] + 512 * i;
        }
        fGroups[g] = !inside ? kGroupOutside : halving ? kGroupHalving : kGroupInside;
    }

    if (host != nullptr && host->GetBankQueue() != nullptr) {
        try {
            fJobs.resize(size_t(fRowCount));
        } catch (const std::bad_alloc&) {
            host->PostMemoryAlert();
            fValid = false;
        }
    }
}

ScaledResample::~ScaledResample() {
    CleanUp();
}

void ScaledResample::CleanUp() {
    fJobs.clear();
    fGroups.clear();
    fColumnStart.clear();
    fRowStart.clear();
    fRowStartPixel.clear();
    fRowEndPixel.clear();
    fColumnStartPixel.clear();
    fColumnEndPixel.clear();
}

EnginePixel* ScaledResample::DestRow(SInt32 row) const {
    return fDestination->LineStart(row);
}

// The pointer is to the first wholly covered column, so first[-1] and first[fColumnCount] are the
// side pixels. Several rows may run at once, so all working state is local.
void ScaledResample::ResampleInsideLine(SInt32 row, EnginePixel* first) const {
    const SInt32 y = fRowStart[size_t(row)], bottom = y + fBoxHeight;
    if (fReferencePath || !fRowTable || y < fCropTop || bottom >= fCropBottom) {
        for (SInt32 k = 0; k < fColumnCount; ++k) {
            const SInt32 x = fColumnStart[size_t(k)];
            first[k] = MixBox(x, x + fBoxWidth, y, bottom);
        }
    } else {
        // The row lies inside the crop, so a box is inside when its columns
        // are; neighbouring boxes mostly share their divisors.
        CachedDivisor colour, alpha;
        const SInt32* starts = fColumnStart.data();
        auto one = [&](SInt32 k) {
            const SInt32 x = starts[k], right = x + fBoxWidth;
            if (x < fCropLeft || right >= fCropRight) {
                first[k] = MixBox(x, right, y, bottom);
                return;
            }
            WeightedPixel acc;
            AccumulateInsideBox<false>(x, right, y, bottom, acc);
            first[k] = acc.GetPix32(colour, alpha);
        };
        SInt32 k = 0;
#if defined(ZKT_SCALED_RESAMPLE_AVX2)
        // Small boxes eight at a time where all eight are inside.
        using scaledresample::avx2::kMaxBoxPixels;
        // The most pixels a box can touch along an axis: a width of 512 gives 3, since a box
        // starting inside a pixel covers parts of three.
        const SInt32 spanX = ((fBoxWidth + 255) >> 8) + 1, spanY = ((fBoxHeight + 255) >> 8) + 1;
        if (fVectorPath && spanX * spanY <= kMaxBoxPixels && HasAvx2()) {
            const EnginePixel* const* rows = fRowTable.get();
            // The exact halving reads its boxes along the rows.
            const bool halving = fBoxHeight == 512 && (y & 0xff) == 0;
            for (; k + 8 <= fColumnCount; k += 8) {
                const UInt8 group = fGroups[size_t(k / 8)];
                // The group vouches for the columns and the local flag for the rows; exact halving
                // needs both.
                if (halving && group == kGroupHalving) {
                    scaledresample::avx2::HalvingBoxes8(rows[y >> 8], rows[(y >> 8) + 1],
                                                        starts[k] >> 8, first + k);
                    continue;
                }
                const bool inside = group != kGroupOutside;
                if (inside)
                    scaledresample::avx2::InsideBoxes8(rows, y, bottom, starts + k, fBoxWidth,
                                                       first + k);
                else
                    for (SInt32 i = 0; i < 8; ++i)
                        one(k + i);
            }
        }
#endif
        // Takes the columns after the last full group, or all of them when the vector path was not
        // entered.
        for (; k < fColumnCount; ++k)
            one(k);
    }
    // Resample sets the flag before the rows start. A non-zero coverage means that the clipped
    // rectangle reaches past the whole columns, so the neighbouring pixel lies within the
    // destination line.
    if (!fEdgesOn)
        return;
    if (fLeftEdgeCoverage != 0)
        first[-1] = ScaleAlpha(MixBox(fSourceLeft, fSourceLeft + fBoxWidth, y, bottom),
                               UInt32(fLeftEdgeCoverage), 8);
    if (fRightEdgeCoverage != 0)
        first[fColumnCount] = ScaleAlpha(MixBox(fSourceRight - fBoxWidth, fSourceRight, y, bottom),
                                         UInt32(fRightEdgeCoverage), 8);
}

// Draws one partly covered row above or below the inside. boxBottom serves just to detect an empty
// strip; the box is fBoxHeight high from boxTop whatever its value.
void ScaledResample::ResampleEdgeLine(SInt32 boxTop, SInt32 boxBottom, SInt32, SInt32,
                                      SInt32 coverage, SInt32 destRow) const {
    if (boxTop == boxBottom)
        return;
    EnginePixel* first = DestRow(destRow) + fFirstDestColumn;
    const SInt32 y = boxTop, bottom = boxTop + fBoxHeight;
    const UInt32 cov = UInt32(coverage);
    for (SInt32 k = 0; k < fColumnCount; ++k) {
        const SInt32 x = fColumnStart[size_t(k)];
        first[k] = ScaleAlpha(MixBox(x, x + fBoxWidth, y, bottom), cov, 8);
    }
    // Corners are covered partly in both directions: 128 by 128 is 16384 of 65536, a quarter of
    // the alpha.
    if (fLeftEdgeCoverage != 0)
        first[-1] = ScaleAlpha(MixBox(fSourceLeft, fSourceLeft + fBoxWidth, y, bottom),
                               cov * UInt32(fLeftEdgeCoverage), 16);
    if (fRightEdgeCoverage != 0)
        first[fColumnCount] = ScaleAlpha(MixBox(fSourceRight - fBoxWidth, fSourceRight, y, bottom),
                                         cov * UInt32(fRightEdgeCoverage), 16);
}

bool ScaledResample::ResampleInside() {
    if (!fHasWork || !fValid)
        return fValid;
    Host* host = GetHost();
    BankQueue* queue = host != nullptr ? host->GetBankQueue() : nullptr;
    // Job and table indices count from the first whole row, so fFirstDestRow is added only to find
    // the destination line.
    return RunRowJobs(
        host, queue, fJobs, fRowCount,
        [this](ScaledResampleLine& job, SInt32 i) {
            job.SetHub(this);
            job.SetLineNo(i);
            job.SetDestLine(DestRow(fFirstDestRow + i) + fFirstDestColumn);
        },
        [this](SInt32 i) { ResampleInsideLine(i, DestRow(fFirstDestRow + i) + fFirstDestColumn); });
}

bool ScaledResample::Resample() {
    // Having nothing to draw counts as success as long as the object is valid.
    if (!fHasWork || !fValid)
        return fValid;
    fEdgesOn = true;
    // Returns once all queued rows have ended; after a stop the rows above and below stay undrawn.
    if (!ResampleInside())
        return false;
    // The clipped top is at least 0, so when this holds the row above the first whole one exists.
    if (float(fFirstDestRow) > fClippedTop)
        ResampleEdgeLine(fSourceTop, fRowStart[0], fSourceTop / 256, fRowStartPixel[0],
                         TruncToSInt32((float(fFirstDestRow) - fClippedTop) * 256.0f),
                         fFirstDestRow - 1);
    if (float(fLastDestRow + 1) < fClippedBottom)
        ResampleEdgeLine(fRowStart[size_t(fRowCount - 1)], fSourceBottom,
                         fRowStart[size_t(fRowCount - 1)] / 256, fSourceBottom / 256,
                         TruncToSInt32((fClippedBottom - 1.0f - float(fLastDestRow)) * 256.0f),
                         fLastDestRow + 1);
    return true;
}

ZKT_END_NAMESPACE
