#include "LightOutputLevels.h"

#include "image/ChannelProcessMap.h"

ZKT_BEGIN_NAMESPACE

LightAlphaLevels::LightAlphaLevels(float gamma, long offset) : fOffset(offset) {
    if (offset == 0 && gamma != 1.0f) {
        fGamma.resize(1025);
        MakeLevelsGammaLookup(gamma, 0.0f, 1.0f, fGamma.data(), 1025, -1);
    }
}

int64_t LightAlphaLevels::Channel(uint64_t light) const {
    int64_t v = int64_t(std::min<uint64_t>(light, 1024));
    if (fOffset != 0)
        v = std::clamp<int64_t>(v + fOffset, 0, 1024);
    else if (!fGamma.empty())
        v = std::clamp<int64_t>(fGamma[size_t(v)], 0, 1024);
    return LightLevelChannel(uint64_t(v));
}

ZKT_END_NAMESPACE
