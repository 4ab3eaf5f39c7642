/*
 * Does the integer work of the blur: it lays one image over another by a 24.8 weight per pixel,
 * and rounds a length to a product of 3, 4 and 5 by searching a small table of packed sizes. The
 * functions keep no state between calls and work on what the caller passes in. The pyramid depth
 * and the 24.8 conversion are handed on to shared functions.
 */
#include "MotionBlurHelpers.h"

#include "render/flow/FlowFixed.h"
#include "foundation/FloatToInt.h"
#include "image/PixWorld.h"
#include "image/ProcessMap.h"

#include <algorithm>
#include <cmath>

ZKT_BEGIN_NAMESPACE

namespace {

// size | fives << 12 | fours << 16 | threes << 20
constexpr UInt32 Radix(UInt32 size, UInt32 threes, UInt32 fours, UInt32 fives) {
    return size | fives << 12 | fours << 16 | threes << 20;
}
// RoundToRadixSize compares neighbours, so the sizes must stay in ascending order; SizeOf reads 8
// bits, so none may pass 255.
constexpr UInt32 kRadixSizes[17] = {Radix(3, 1, 0, 0),   Radix(4, 0, 1, 0),  Radix(5, 0, 0, 1),
                                    Radix(9, 2, 0, 0),   Radix(12, 1, 1, 0), Radix(15, 1, 0, 1),
                                    Radix(16, 0, 2, 0),  Radix(20, 0, 1, 1), Radix(27, 3, 0, 0),
                                    Radix(36, 2, 1, 0),  Radix(45, 2, 0, 1), Radix(48, 1, 2, 0),
                                    Radix(64, 0, 3, 0),  Radix(75, 1, 0, 2), Radix(81, 4, 0, 0),
                                    Radix(100, 0, 1, 2), Radix(108, 3, 1, 0)};

SInt32 SizeOf(UInt32 entry) {
    return SInt32(entry & 0xFF);
}

} // namespace

void BlendByWeightMap(const PixWorld& source, const PixWorld& output, const ProcessMap& weights,
                      SInt32 threshold) {
    if (source.BaseAddress() == output.BaseAddress())
        return;
    const SInt32 sw = source.Width(), sh = source.Height();
    const SInt32 dw = output.Width(), dh = output.Height();
    // A source 100 rows high in an output of 80 gives top = -10: reading starts at source row 10
    // and writing at row 0. In an output of 120, top = 10 and the two starts swap roles.
    const SInt32 top = (dh - sh) / 2, left = (dw - sw) / 2;
    const SInt32 outRow = std::max(0, top), outColumn = std::max(0, left);
    const SInt32 srcRow = std::max(-top, 0), srcColumn = std::max(-left, 0);
    const SInt32 rows = std::min(sh, dh), columns = std::min(sw, dw);
    if (rows <= 0 || columns <= 0)
        return;
    for (SInt32 r = 0; r < rows; ++r) {
        const SInt32 sr = srcRow + r;
        if (sr >= weights.Height())
            break;
        const EnginePixel* s = source.LineStart(sr) + srcColumn;
        EnginePixel* d = output.LineStart(outRow + r) + outColumn;
        const SInt32* w = weights.MapLineStart(sr) + srcColumn;
        // The map is indexed by source position; a map narrower than srcColumn makes this negative
        // and the row is skipped.
        const SInt32 inside = std::min(columns, weights.Width() - srcColumn);
        for (SInt32 c = 0; c < inside; ++c) {
            const SInt32 m = w[c];
            if (m < threshold)
                continue;
            if (m >= 256) {
                d[c] = s[c];
                continue;
            }
            // 0x8000 x 255 still fits 32 bits.
            const UInt32 a = UInt32(m), b = 256u - a;
            // Weight 64 with source 200 over output 100 gives (200 x 64 + 100 x 192) >> 8 = 125.
            // Alpha keeps the output's value here, unlike in the whole-pixel copy above.
            d[c].red = EngineChannel((UInt32(s[c].red) * a + UInt32(d[c].red) * b) >> 8);
            d[c].green = EngineChannel((UInt32(s[c].green) * a + UInt32(d[c].green) * b) >> 8);
            d[c].blue = EngineChannel((UInt32(s[c].blue) * a + UInt32(d[c].blue) * b) >> 8);
        }
    }
}

void RoundToRadixSize(SInt32& length, RadixPlan& plan) {
    SInt32 fours = 0;
    // Quarters the length until the table covers it: 500 becomes 125, then 31, with fours = 2.
    while (length > 107) {
        length /= 4;
        ++fours;
    }
    UInt32 chosen = kRadixSizes[0];
    // Looks for the pair of neighbours around the length and takes the nearer one, a midpoint
    // going up. 31 lies between 27 and 36 with midpoint 31, so 36 is chosen and 500 ends as 16 x
    // 36 = 576. A length under 4 matches no pair and keeps 3.
    for (int i = 15; i >= 1; --i) {
        const SInt32 lo = SizeOf(kRadixSizes[i]), hi = SizeOf(kRadixSizes[i + 1]);
        const SInt32 mid = (lo + hi) / 2;
        if (hi >= length && mid <= length) {
            chosen = kRadixSizes[i + 1];
            break;
        }
        if (lo <= length && mid >= length) {
            chosen = kRadixSizes[i];
            break;
        }
    }
    // The power is taken in floating point because rounding up can leave the 32-bit range:
    // 2147483647 reduces to 31 after 13 quarterings, and 36 x 4^13 is 2415919104.
    if (fours == 0)
        length = SizeOf(chosen);
    else
        length = TruncToSInt32(std::pow(4.0L, fours) * SizeOf(chosen));
    plan.unused[0] = plan.unused[1] = plan.unused[2] = 0;
    plan.threes = SInt32(chosen >> 20 & 0xF);
    plan.fours = fours + SInt32(chosen >> 16 & 0xF);
    plan.fives = SInt32(chosen >> 12 & 0xF);
}

SInt16 PyramidLevelCountOfWorld(const PixWorld& world) {
    return PyramidLevelCount(float(world.Width()), float(world.Height()), 0.0f);
}

SInt32 FloatToFixed24(float x) {
    return FloatToFix24(x);
}

ZKT_END_NAMESPACE
