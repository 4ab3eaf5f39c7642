// Film Process's colour model: a colour as hue, luma and saturation, rebuilt
// so that its luma is exactly the one asked for; saturation changes so
// never move a pixel's luma. Channels are floats in 0..1 (clamped on the
// way in); the same in both builds.
#pragma once

#include "ZktConfig.h"

#include <cstdint>

ZKT_BEGIN_NAMESPACE

namespace filmprocess {

inline float Luma(float r, float g, float b) {
    return 0.3f * r + 0.59f * g + 0.11f * b;
}

// On raw channel values of either depth, in the channel's own range.
inline int32_t IntegerLuma(int32_t r, int32_t g, int32_t b) {
    return (77 * r + 150 * g + 29 * b) >> 8;
}

void RGBToHSL(float* hue, float* lightness, float* saturation, float r, float g, float b);
void RGBToHueLumaSat(float* hue, float* luma, float* saturation, float r, float g, float b);
void HueLumaSatToRGB(float* r, float* g, float* b, float hue, float luma, float saturation);

} // namespace filmprocess

ZKT_END_NAMESPACE
