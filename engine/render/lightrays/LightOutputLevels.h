// How the light maps' outputs turn the light of a pixel (0..1024 = full,
// larger is brighter than full) into pixel values: a level for the alpha
// views, and the brightening and coverage of the colours the light carried.
#pragma once

#include "ZktConfig.h"
#include "foundation/ChannelMath.h"
#include "foundation/FloatToInt.h"
#include "foundation/PixTypes.h"
#include "image/RGBMix.h"
#include "render/edges/ProcessMapCompositor.h"
#include "zktport/MacTypes.h"

#include <algorithm>
#include <cstdint>
#include <vector>

ZKT_BEGIN_NAMESPACE

// A light held to full on the build's channel scale. The 8-bit level of
// full is 255, not 256.
inline int64_t LightLevelChannel(uint64_t light) {
#if ZKT_IS_16BIT
    return int64_t(std::min<uint64_t>(light, 1024) * 32);
#else
    return light >= 1024 ? 255 : int64_t(light >> 2);
#endif
}

// The level an alpha view gives a light: an offset (the result held to
// 0..1024) or, without one, a gamma curve; the light is held to full first.
class LightAlphaLevels {
public:
    LightAlphaLevels(float gamma, long offset);
    int64_t Channel(uint64_t light) const;

private:
    long fOffset;
    std::vector<SInt32> fGamma; // empty: no curve
};

// Light beyond full brightens a carried colour, each channel held to full.
inline void BrightenCarriedColor(EnginePixel& p, uint64_t light) {
    if (light < 1024)
        return;
    const uint64_t q = light >> 2;
    auto lit = [q](EngineChannel c) {
        return EngineChannel(std::min<uint64_t>((uint64_t(c) * q) >> 8, kEngineChannelMax));
    };
    p.red = lit(p.red);
    p.green = lit(p.green);
    p.blue = lit(p.blue);
}

// The alpha of a carried colour drawn as light alone.
inline EngineChannel CarriedAlphaUnderLight(EngineChannel alpha, uint64_t light) {
    return EngineChannel(std::min<uint64_t>((uint64_t(alpha) * light) >> 10, kEngineChannelMax));
}

// The per-pixel mixer of a light mix: the default settings with the block's
// apply mode and apply mix.
inline CompositeDataBlock LightMixCompositeData(const LightMixDataBlock& block) {
    CompositeDataBlock data;
    data.fMixApplyMode = block.applyMode;
    data.fApplyMix = UInt32(std::max<SInt32>(0, TruncToSInt32(block.levels[0] * 256.0f)));
    return data;
}

ZKT_END_NAMESPACE
