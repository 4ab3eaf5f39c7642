/*
 * Finds pixels whose luma class lies far from the local median class and gives them the mean
 * colour of that median class. RadiiFor and ThresholdBins turn slider values into whole-number
 * limits; RemoveDust then walks each row with a LumaHistogram that gains one column and loses one
 * per step. It reads the source and writes the destination, so a replaced pixel does not influence
 * its neighbours. Rows share no state, which lets bands run on the host's queue with one histogram
 * per band.
 */
#include "DustNScratchesCore.h"

#include "jobs/BandedRows.h"
#include "jobs/ProgressReporter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

ZKT_BEGIN_NAMESPACE

namespace DustNScratchesNS {

namespace {

// Half up and cut toward zero, kept within 1..kMaxRadius.
SInt32 RoundedRadius(float v) {
    // The negated test also sends NaN to 1.
    if (!(v >= 1.0f))
        return 1;
    if (v >= float(kMaxRadius))
        return kMaxRadius;
    return SInt32(v + 0.5f);
}

} // namespace

WindowRadii RadiiFor(float radius, float downsampleX, float downsampleY, float heightScale) {
    // Radius 10 with factors 0.5 and 1 gives d = 5; a heightScale of 1.2 then gives half-sizes 5
    // and 6.
    float d = radius * std::min(downsampleX, downsampleY);
    if (!(d >= 1.0f))
        d = 1.0f;
    return WindowRadii{RoundedRadius(d), RoundedRadius(d * heightScale)};
}

SInt32 ThresholdBins(float threshold) {
    // Past the largest class distance every value replaces nothing.
    if (!(threshold > 0.0f))
        return 0;
    if (threshold >= float(kLumaBins))
        return kLumaBins;
    // 4.5 gives 5; 0.4 gives 0, at which RemoveDust's distance test passes for any class.
    return SInt32(threshold + 0.5f);
}

void LumaHistogram::Clear() {
    for (Bin& b : fBins)
        b = Bin();
    fTotal = 0;
}

void LumaHistogram::Change(const EnginePixel& p, SInt32 sign) {
    if (p.alpha == 0)
        return;
    Bin& b = fBins[LumaBin(p.red, p.green, p.blue)];
    // A negative value cast to UInt32 wraps modulo 2^32, so the sum shrinks exactly, provided the
    // same pixel was added earlier.
    b.red += UInt32(sign * SInt32(p.red));
    b.green += UInt32(sign * SInt32(p.green));
    b.blue += UInt32(sign * SInt32(p.blue));
    b.count += UInt32(sign);
    fTotal += UInt32(sign);
}

SInt32 LumaHistogram::MedianBin() const {
    // Counts of 1, 1 and 3 in classes 3, 7 and 9 give half = 2 and the answer 7. Totals below 2
    // return class 0 even when it is empty; RemoveDust asks only from a total of 4, so its class
    // holds a pixel.
    const UInt32 half = fTotal >> 1;
    UInt32 sum = 0;
    for (SInt32 k = 0; k < kLumaBins; ++k) {
        sum += fBins[k].count;
        if (sum >= half)
            return k;
    }
    return kLumaBins - 1;
}

void LumaHistogram::MeanOf(SInt32 bin, EnginePixel& p) const {
    const Bin& b = fBins[bin];
    if (b.count == 0)
        return;
    p.red = decltype(p.red)(b.red / b.count);
    p.green = decltype(p.green)(b.green / b.count);
    p.blue = decltype(p.blue)(b.blue / b.count);
}

void RemoveDust(const PixWorld& src, const PixWorld& dst, SInt32 width, SInt32 height,
                WindowRadii radii, SInt32 thresholdBins, ProgressReporter* progress, Host* host) {
    if (width <= 0 || height <= 0)
        return;
    const SInt32 rx = std::clamp(radii.x, SInt32(1), kMaxRadius);
    const SInt32 ry = std::clamp(radii.y, SInt32(1), kMaxRadius);
    // Every row starts its window afresh and reads src only: rows are
    // independent.
    auto removeRow = [&](LumaHistogram& histogram, SInt32 y) {
        histogram.Clear();
        const SInt32 y0 = std::max(y - ry, SInt32(0));
        const SInt32 y1 = std::min(y + ry, height - 1);
        // Column rx is left for the first step to add. With rx = 2, x = 3 drops column 0 and takes
        // column 5, leaving 1..5.
        const SInt32 firstColumns = std::min(rx, width);
        for (SInt32 row = y0; row <= y1; ++row) {
            const EnginePixel* line = src.LineStart(row);
            for (SInt32 x = 0; x < firstColumns; ++x)
                histogram.Add(line[x]);
        }
        const EnginePixel* centreLine = src.LineStart(y);
        EnginePixel* out = dst.LineStart(y);
        for (SInt32 x = 0; x < width; ++x) {
            const SInt32 leaving = x - rx - 1, entering = x + rx;
            for (SInt32 row = y0; row <= y1; ++row) {
                const EnginePixel* line = src.LineStart(row);
                if (leaving >= 0)
                    histogram.Remove(line[leaving]);
                if (entering < width)
                    histogram.Add(line[entering]);
            }
            const EnginePixel& centre = centreLine[x];
            if (histogram.Total() < 4 || centre.alpha == 0)
                continue;
            const SInt32 k = histogram.MedianBin();
            const SInt32 c = LumaBin(centre.red, centre.green, centre.blue);
            if (std::abs(k - c) >= thresholdBins)
                histogram.MeanOf(k, out[x]);
        }
    };
    // True means the bands have done the rows. The band code leaves progress alone, so an abort is
    // looked for only afterwards.
    if (QueuedBands(host, height, [&](SInt32 first, SInt32 last) {
            LumaHistogram histogram;
            for (SInt32 y = first; y <= last; ++y)
                removeRow(histogram, y);
        })) {
        if (progress)
            progress->checkAbort();
        return;
    }
    LumaHistogram histogram;
    for (SInt32 y = 0; y < height; ++y) {
        if (progress)
            progress->progress(int(y), int(height), 0.0f, 1.0f);
        removeRow(histogram, y);
    }
}

} // namespace DustNScratchesNS

ZKT_END_NAMESPACE
