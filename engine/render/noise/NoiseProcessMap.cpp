/*
 * Fills a fixed-point map with noise, one value per cell, and blurs it if the settings ask for
 * that. The constructor turns the settings into two seeds and a weight, from which the pixel-noise
 * base draws a pair of seeds per reference line. MakeNoiseMap then runs FillRow over the rows, in
 * bands or in one go, and hands the filled map to Blur. A row depends on its own seeds and the
 * caller's buffers alone, so the split into bands does not change the values.
 */
#include "NoiseProcessMap.h"

#include "image/PixWorld.h"
#include "foundation/FloatToInt.h"
#include "foundation/LException.h"
#include "image/ProcessMapRows.h"
#include "jobs/BandedRows.h"
#include "jobs/Host.h"
#include "render/filters/SpreadBlur.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

ZKT_BEGIN_NAMESPACE

namespace {

struct Seeds {
    // The weight is the variation times 100 or, with interpolateSeeds, the blend position from
    // seed1 to seed2 in steps of 1/32767.
    UInt32 seed1, seed2;
    SInt32 weight;
};

// Seeds 0..32766, also for negative times.
UInt32 Reduced(double f) {
    double x = f;
    // fmod keeps the sign of its argument, so a negative time is first lifted by whole periods: -1
    // becomes 32766.
    if (x < 0)
        x += std::ceil(-x / 32767.0) * 32767.0;
    return UInt32(std::fmod(x, 32767.0));
}

Seeds SeedsOf(const NoiseProcessMapDataBlock& b) {
    if (!b.interpolateSeeds)
        return {b.seed, b.variationSeed, TruncToSInt32(b.variation * 100.0f)};
    // A time of 2.25 gives seeds 2 and 3 and weight 8191; -0.5 gives seeds 32766 and 0 and weight
    // 16383, so the blend runs forward below zero too.
    const double f = std::floor(double(b.timeSeed));
    return {Reduced(f), Reduced(f + 1.0), SInt32(std::trunc((double(b.timeSeed) - f) * 32767.0))};
}

// Frames are at most 32767 pixels a side; a wild extent is held to that.
SInt32 Reference(float extent) {
    return SInt32(std::trunc(std::clamp(extent, 0.0f, 32767.0f)));
}

} // namespace

// The function-level try also covers the base constructors, which allocate. Its handlers use the
// host argument, since the members no longer exist there, and rethrow.
NoiseProcessMap::NoiseProcessMap(Host* host, const NoiseProcessMapDataBlock& block,
                                 const PixWorld& image) try
    : ProcessMap(image.Height() + 1, image.Width() + 1, kProcessMapFixed),
      PixelNoise(image, image.Width() + 1, image.Height() + 1,
                 (host ? Reference(host->GetAspectX()) : image.Width()) + 1,
                 (host ? Reference(host->GetAspectY()) : image.Height()) + 1, SeedsOf(block).seed1,
                 SeedsOf(block).seed2, SeedsOf(block).weight, block.density),
      fBlock(block), fHost(host) {
    const Seeds s = SeedsOf(block);
    fSeed1 = s.seed1;
    fSeed2 = s.seed2;
    ZeroMapRows(*this, host);
} catch (const std::bad_alloc&) {
    if (host)
        host->PostMemoryAlert();
    throw;
} catch (const LException& e) {
    if (host && e.GetErrorCode() == -108)
        host->PostMemoryAlert();
    throw;
}

NoiseProcessMap::~NoiseProcessMap() = default;

void NoiseProcessMap::FillRow(SInt32 e, long* a, long* b, bool* flagsA, bool* flagsB,
                              long* variation) {
    const SInt32 w = ProcessMap::Width();
    const SInt32 h = std::clamp<SInt32>(SInt32(std::trunc(float(e) * RowScale())), 0,
                                        std::max(LineCount() - 1, 0));
    const bool signedValues = fBlock.signedValues;
    // Signed values that will be blurred are lifted by 2048 to lie at 0 or above; Blur takes the
    // lift off again.
    const bool offset = signedValues && fBlock.blurAmount != 0.0f;
    const SInt32 base = offset ? 2048 : 0;
    SInt32* out = MapLineStart(e);
    // The plain draws are used here because the weight is a blend, which the Line calls would
    // apply as variation. At a whole time the weight is 0 and the code below draws the first
    // seed's noise unvaried.
    if (fBlock.interpolateSeeds && Weight() != 0) {
        const long weight = Weight();
        PlainFlags(flagsA, FlagSeed(h), variation);
        PlainFlags(flagsB, Flag2Seed(h), variation);
        PlainSequence(a, ValueSeed(h));
        PlainSequence(b, Value2Seed(h));
        for (SInt32 i = 0; i < w; ++i) {
            long va = signedValues ? a[i] - 16383 : a[i];
            long vb = signedValues ? b[i] - 16383 : b[i];
            const long from = (flagsA[i] ? (va >> 3) : 0) + base;
            const long to = (flagsB[i] ? (vb >> 3) : 0) + base;
            // From 1000 to 3000 at weight 8191 the step is 16382000 >> 15 = 499, giving 1499.
            long value = (((to - from) * weight) >> 15) + from;
            if (fBlock.invert && !offset)
                value = 4096 - value;
            out[i] = SInt32(value);
        }
        return;
    }
    // The flag draw may use b for its values, as this path has no second sequence. Passing the
    // buffers in keeps bands off the scratch row they would otherwise share.
    long* scratch = b;
    LineFlagRandomSequence(flagsA, FlagSeed(h), Flag2Seed(h), scratch, variation);
    if (signedValues)
        LineSignedRandomSequence(a, ValueSeed(h), Value2Seed(h), variation);
    else
        LineRandomSequence(a, ValueSeed(h), Value2Seed(h), variation);
    for (SInt32 i = 0; i < w; ++i) {
        long value = (flagsA[i] ? (a[i] >> 3) : 0) + base;
        if (fBlock.invert && !offset)
            value = 4096 - value;
        out[i] = SInt32(value);
    }
}

void NoiseProcessMap::MakeNoiseMap() {
    const size_t w = size_t(ProcessMap::Width());
    const SInt32 rows = ProcessMap::Height();
    // Each row draws from seeds of its own: the rows run in bands, each band
    // with its own buffers.
    auto band = [&](SInt32 first, SInt32 last) {
        std::vector<long> a(w), b(w), variation(w);
        std::unique_ptr<bool[]> flagsA(new bool[w + 1]), flagsB(new bool[w + 1]);
        for (SInt32 e = first; e <= last; ++e)
            FillRow(e, a.data(), b.data(), flagsA.get(), flagsB.get(), variation.data());
    };
    // The draws leave this thread's random state as the last row leaves it,
    // as the rows drawn here one after another do: that row is drawn again.
    if (QueuedBands(fHost, rows, band)) {
        if (rows > 0)
            band(rows - 1, rows - 1);
    } else {
        band(0, rows - 1);
    }
    if (fBlock.blurAmount != 0.0f)
        Blur();
}

void NoiseProcessMap::Blur() {
    const float radius = fBlock.blurAmount;
    if (fBlock.blurType == 5) {
        BlurMap(radius * 1.35f, fHost, false, 4096);
    } else if (fBlock.blurType == 6) {
        BlurMap(radius * 0.95f, fHost, false, 4096);
        // A nonzero progress report skips the second pass, but the lift below is still removed.
        if (!(fHost && fHost->ProgressReport(0, 0)))
            BlurMap(radius * 0.95f, fHost, false, 4096);
    } else {
        SpreadBlurDataBlock spread;
        spread.horizontalDeviation = radius;
        spread.verticalDeviation = radius;
        spread.rect = ShortRect(0, 0, SInt16(ProcessMap::Height()), SInt16(ProcessMap::Width()));
        spread.quality = BlurQuality(fBlock.blurType);
        const PixWorld& world = Source();
        SpreadBlur blur(fHost, world, world, spread, nullptr, nullptr, nullptr, nullptr,
                        eAlphaWeighted);
        blur.RenderProcessMap(this, 16);
    }
    if (fBlock.signedValues)
        Add(-2048);
}

ZKT_END_NAMESPACE
