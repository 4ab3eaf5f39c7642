// The hue chooser's per-pixel step: a pixel's whole hue degrees (0..359)
// looked up in a table of the hue test's blends, one entry a degree. The
// plain loop and its AVX2 form give the same values; the chooser takes the
// one its processor runs.
#pragma once

#include "PixelChooserMath.h"
#include "image/PixWorld.h"

ZKT_BEGIN_NAMESPACE

namespace pchue {

constexpr int kDegrees = 360;

// The whole degrees the hue test reads: the hue truncated toward zero,
// negative hues brought up by a turn; grey pixels are 0.
inline SInt32 WholeHueDegrees(const EnginePixel& p) {
    const SInt32 r = p.red, g = p.green, b = p.blue;
    const SInt32 mx = std::max({r, g, b}), mn = std::min({r, g, b});
    if (mx == mn)
        return 0;
    const SInt32 degrees = SInt32(pcmath::HueOfExtremes(r, g, b, mx, mn));
    return degrees < 0 ? degrees + kDegrees : degrees;
}

// out[x] = table[whole degrees of row[x]] for n pixels.
using HueBlendsKernel = void (*)(const EnginePixel* row, SInt32 n, const SInt32* table,
                                 SInt32* out);
void HueBlends(const EnginePixel* row, SInt32 n, const SInt32* table, SInt32* out);
#if defined(__GNUC__) && defined(__x86_64__)
namespace avx2 {
void HueBlends(const EnginePixel* row, SInt32 n, const SInt32* table, SInt32* out);
}
#endif
// The kernel for the processor at hand, picked on first use.
HueBlendsKernel PickedHueBlends();

} // namespace pchue

ZKT_END_NAMESPACE
