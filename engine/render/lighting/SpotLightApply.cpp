#include "SpotLightApply.h"

#include "foundation/FloatToInt.h"

ZKT_BEGIN_NAMESPACE

SpotLightApply::SpotLightApply(EnginePixel lightColor, float applyMix, const SInt32* ambient)
    : fLightColor(lightColor), fAmbient(ambient) {
    SetApplyMix(applyMix);
}

void SpotLightApply::SetApplyMix(float applyMix) {
    fApplyMix = applyMix;
    // Outside 0..256 the mix would carry channels past their range.
    const SInt32 m = TruncToSInt32(applyMix);
    fMix = m < 0 ? 0 : m > 256 ? 256 : m;
}

UInt32 SpotLightApply::MixChannelAmbient(UInt32 a, UInt32 b, long c) const {
    const UInt32 w = c < 0                               ? 0
                     : UInt32(c) < spotapply::kLevelFull ? UInt32(c)
                                                         : spotapply::kLevelFull;
    const UInt32 v = ((b * UInt32(Ambient(w))) >> 8) + (((a - b) * w) >> spotapply::kLevelShift);
    return v < UInt32(spotapply::kChannelFull) ? v : UInt32(spotapply::kChannelFull);
}

ZKT_END_NAMESPACE
