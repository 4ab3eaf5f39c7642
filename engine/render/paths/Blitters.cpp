/*
 * Each blitter starts a coverage source on the device's rectangle, pulls runs until NextSpan gives
 * 0, asks RowCursor for the run's first pixel and writes the run. BlitMask stores the coverage
 * itself; the other two pass coverage, colour and old pixel through the mode's transfer function.
 * The cursor needs each run's length as well as its start, because it keeps the address just past
 * the run for the next Seek.
 */
#include "Blitters.h"

#include "FillSources.h"

#include <cstddef>

ZKT_BEGIN_NAMESPACE

namespace {

// The address of each span's first pixel; spans one line after another
// move the line by one row without a multiplication.
template <class Cell> class RowCursor {
public:
    // device.address is the pixel at (left, top). Starting fX one column before left makes the
    // first Seek work out its pixel even for a run in that corner.
    explicit RowCursor(const BlitDevice& device)
        : fRowBytes(device.rowBytes), fLeft(device.left), fX(device.left - 1), fY(device.top),
          fLine(static_cast<char*>(device.address)), fPixel(reinterpret_cast<Cell*>(fLine)) {}

    // The first pixel of a span of count pixels at (x, y).
    Cell* Seek(SInt32 x, SInt32 y, SInt32 count) {
        // A run that begins where the last one ended needs no address work. Otherwise, with left =
        // 10 and x = 13, the pixel is three cells into the line.
        if (x != fX || y != fY) {
            if (y != fY) {
                if (y == fY + 1)
                    fLine += fRowBytes;
                else
                    fLine += (ptrdiff_t(y) - fY) * fRowBytes;
                fY = y;
            }
            fPixel = reinterpret_cast<Cell*>(fLine) + (ptrdiff_t(x) - fLeft);
        }
        Cell* first = fPixel;
        fPixel += count;
        fX = x + count;
        return first;
    }

private:
    ptrdiff_t fRowBytes;
    SInt32 fLeft;
    SInt32 fX, fY;
    char* fLine;
    Cell* fPixel;
};

void BeginOver(CCoverageSource* source, const BlitDevice& device, ERenderField field) {
    source->Begin(device.top, device.left, device.bottom, device.right, field);
}

Fixed Whole(SInt32 v) {
    // The shift is done unsigned so that negative coordinates work: -1 becomes 0xFFFF0000, which
    // is -1.0 in 16.16.
    return static_cast<Fixed>(static_cast<UInt32>(v) << 16);
}

} // namespace

void BlitMask(CCoverageSource* source, const BlitDevice& device, ERenderField field) {
    BeginOver(source, device, field);
    RowCursor<SInt32> cursor(device);
    TCoverageSpan span;
    for (SInt32 n; (n = source->NextSpan(span)) > 0;) {
        SInt32* p = cursor.Seek(span.x, span.y, n);
        for (SInt32 i = 0; i < n; ++i)
            p[i] = span.coverage;
    }
}

void BlitSolid(CCoverageSource* source, const BlitDevice& device, ERenderField field,
               TPackedColor color, UBlit::ETransferMode mode, TPackedColor opColor, BlitRows rows) {
    BeginOver(source, device, field);
    RowCursor<TPackedColor> cursor(device);
    const bool opaqueNormal =
        mode == UBlit::kNormal && (color & kPackedChannelMask) == kPackedChannelMax;
    const UBlit::TransferProc transfer = GetTransferProc(opaqueNormal ? UBlit::kNormal : mode);
    TCoverageSpan span;
    for (SInt32 n; (n = source->NextSpan(span)) > 0;) {
        // Spans come row after row down the device.
        if (span.y >= rows.end)
            break;
        // Runs above the first wanted row still have to be taken from the source to get past them;
        // the first Seek may then jump several rows.
        if (span.y < rows.first)
            continue;
        TPackedColor* p = cursor.Seek(span.x, span.y, n);
        // Partly covered pixels need the old pixel for the blend, so only whole ones are
        // overwritten.
        if (opaqueNormal && span.coverage == 0x10000) {
            for (SInt32 i = 0; i < n; ++i)
                p[i] = color;
            continue;
        }
        for (SInt32 i = 0; i < n; ++i)
            p[i] = transfer(span.coverage, color, p[i], opColor);
    }
}

void BlitSource(CCoverageSource* source, const BlitDevice& device, ERenderField field,
                CFillSource* fill, UBlit::ETransferMode mode, TPackedColor opColor, BlitRows rows) {
    BeginOver(source, device, field);
    RowCursor<TPackedColor> cursor(device);
    const UBlit::TransferProc transfer = GetTransferProc(mode);
    TCoverageSpan span;
    for (SInt32 n; (n = source->NextSpan(span)) > 0;) {
        if (span.y >= rows.end)
            break;
        if (span.y < rows.first)
            continue;
        TPackedColor* p = cursor.Seek(span.x, span.y, n);
        const Fixed y = Whole(span.y);
        for (SInt32 i = 0; i < n; ++i)
            p[i] = transfer(span.coverage, fill->ColorAt(Whole(span.x + i), y), p[i], opColor);
    }
}

ZKT_END_NAMESPACE
