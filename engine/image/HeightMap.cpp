/*
 * Each pixel becomes an integer that is shifted by the reference, weighted by alpha, turned into a
 * float through a shared table and scaled. Whole images go through this in row bands, single
 * pixels without the scale. The peak displacements stay zero until SetMaxDisplacements runs.
 */
#include "HeightMap.h"

#include "foundation/LookupTables.h"
#include "jobs/BandedRows.h"

#include <cmath>

ZKT_BEGIN_NAMESPACE

namespace {

using namespace channelmath;

// Integers as floats through the shared table; values reach 256 at most.
inline float ToFloat(const float* table, SInt32 v) {
    return v < 0 ? -table[-v] : table[v];
}

inline const float* FilledIntToFloat() {
    gIntToFloat.Initialize();
    return gIntToFloat.entries;
}

} // namespace

// Keeps a pointer to the image, which must outlive this object.
HeightMap::HeightMap(const HeightMapDataBlock& settings, const PixWorld& image)
    : fImage(&image), fSettings(settings),
      fScale(settings.fReference == eHeightGrayIsZero ? float(settings.fAmount / 127.5)
                                                      : float(settings.fAmount / 255.0)) {}

// With black or white as zero, heights lie on one side only, so the sign of the scale picks which
// peak is set.
void HeightMap::SetMaxDisplacements() {
    const bool centred = fSettings.fReference == eHeightGrayIsZero;
    if (centred || fScale > 0)
        fMaxPositive = std::fabs(fSettings.fAmount);
    if (centred || fScale < 0)
        fMaxNegative = std::fabs(fSettings.fAmount);
}

SInt32 HeightMap::Value(const EnginePixel& p) const {
    SInt32 v;
    switch (fSettings.fChannel) {
    case eHeightFromLuma:
        // The weights add up to 256, so white stays full: 255 * 256 >> 8 = 255.
        v = (77 * SInt32(p.red) + 150 * SInt32(p.green) + 29 * SInt32(p.blue)) >> 8;
        break;
    case eHeightFromAlpha:
        v = p.alpha;
        break;
    case eHeightFromRed:
        v = p.red;
        break;
    case eHeightFromBlue:
        v = p.blue;
        break;
    case eHeightFromGreen:
        v = p.green;
        break;
    default:
        return 0; // no such channel: flat
    }
    if (fSettings.fReference == eHeightWhiteIsZero)
        v = kFull - v;
    else if (fSettings.fReference == eHeightGrayIsZero)
        v -= kHalf;
    // Weighting follows the reference step, so a clear pixel is flat even when white is zero. Full
    // alpha skips the shift, which would turn 255 into 254.
    if (fSettings.fChannel != eHeightFromAlpha && p.alpha != kFull)
        v = p.alpha == 0 ? 0 : (v * SInt32(p.alpha)) >> kShift; // floors when negative
#if ZKT_IS_16BIT
    // Full scale 0x8000 becomes 256, the table's highest index.
    v >>= 7;
#endif
    return v;
}

float HeightMap::MapChannel(const EnginePixel& pixel) const {
    return ToFloat(FilledIntToFloat(), Value(pixel));
}

template <bool kAdd> void HeightMap::Heights(float* heights, Host* host) const {
    // Filled before the bands start, so they only read it.
    const float* table = FilledIntToFloat();
    const SInt32 width = fImage->Width(), height = fImage->Height();
    BandedRows(host, height, 0, [&](SInt32 y) {
        const PixLine line = fImage->Line(y);
        float* row = heights + size_t(y) * size_t(width);
        for (SInt32 x = 0; x < width; ++x) {
            const float h = ToFloat(table, Value(line[x])) * fScale;
            if (kAdd)
                row[x] += h;
            else
                row[x] = h;
        }
    });
}

void HeightMap::MakeHeights(float* heights, Host* host) const {
    Heights<false>(heights, host);
}

// Adds to what heights already holds, so the caller must have filled it.
void HeightMap::AddHeights(float* heights, Host* host) const {
    Heights<true>(heights, host);
}

ZKT_END_NAMESPACE
