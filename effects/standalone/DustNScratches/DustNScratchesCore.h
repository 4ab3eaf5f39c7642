// The Dust and Scratches pixel pass: a pixel whose luma class lies too far
// from the median class of its neighbourhood takes the mean colour of the
// neighbourhood's pixels in that class. The neighbourhood statistic is a
// running histogram of 33 luma classes moved one column per pixel.
#pragma once

#include "ZktConfig.h"
#include "image/PixWorld.h"
#include "zktport/MacTypes.h"

ZKT_BEGIN_NAMESPACE

class Host;
class ProgressReporter;

namespace DustNScratchesNS {

constexpr SInt32 kLumaBins = 33;
// The largest half-size of a window: with it a bin's sums stay within 32
// bits (201 x 201 pixels of 255).
constexpr SInt32 kMaxRadius = 100;

// The class of a colour: its luma (77 R + 150 G + 29 B) >> 8 in 33 bins.
inline SInt32 LumaBin(UInt32 red, UInt32 green, UInt32 blue) {
    const UInt32 luma = (77 * red + 150 * green + 29 * blue) >> 8;
    return SInt32((luma * 8481) >> 16);
}

struct WindowRadii {
    SInt32 x;
    SInt32 y;
};
// The window's half-sizes for "Radius" at the host's downsampling and the
// destination's height over the layer's.
WindowRadii RadiiFor(float radius, float downsampleX, float downsampleY, float heightScale);
// "Threshold" in bins, rounded half up.
SInt32 ThresholdBins(float threshold);

// The opaque-enough pixels of a window by luma class: per class the sums of
// red, green and blue and the count. Alpha-0 pixels never enter.
class LumaHistogram {
public:
    void Clear();
    void Add(const EnginePixel& p) { Change(p, 1); }
    void Remove(const EnginePixel& p) { Change(p, -1); }
    UInt32 Total() const { return fTotal; }
    UInt32 Count(SInt32 bin) const { return fBins[bin].count; }
    // The first class at which the running count reaches Total() / 2.
    SInt32 MedianBin() const;
    // The truncated mean colour of a class holding at least one pixel.
    void MeanOf(SInt32 bin, EnginePixel& p) const;

private:
    void Change(const EnginePixel& p, SInt32 sign);
    struct Bin {
        UInt32 red = 0, green = 0, blue = 0, count = 0;
    };
    Bin fBins[kLumaBins];
    UInt32 fTotal = 0;
};

// Writes the replaced pixels of rows 0..height-1, columns 0..width-1 into
// dst, which already holds a copy of src; both hold at least width x height
// pixels. The histogram reads src only. Rows go in bands to the host's
// queue where it has one; otherwise progress, when given, hears once per row
// before it. progress may throw the user's abort.
void RemoveDust(const PixWorld& src, const PixWorld& dst, SInt32 width, SInt32 height,
                WindowRadii radii, SInt32 thresholdBins, ProgressReporter* progress,
                Host* host = nullptr);

} // namespace DustNScratchesNS

ZKT_END_NAMESPACE
