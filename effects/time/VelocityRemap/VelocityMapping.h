// The arithmetic of the velocity remap: the running integral of the speed,
// the source position it gives, and the base frame, fraction and weight of
// the two frames around that position.
#pragma once

#include "ZktConfig.h"
#include "foundation/FloatToInt.h"
#include "foundation/MinMax.h"
#include "image/Boost.h"
#include "zktport/MacTypes.h"

#include <algorithm>
#include <cmath>

ZKT_BEGIN_NAMESPACE

namespace VelocityRemapFilterNS {

#if ZKT_IS_16BIT
constexpr SInt32 kBlendFullScale = 32768;
constexpr SInt32 kBlendWeightMax = 32768;
#else
constexpr SInt32 kBlendFullScale = 256;
constexpr SInt32 kBlendWeightMax = 255;
#endif

// The trapezoid sum of valueAt(j) over frames 0 to frames, in single
// precision; both ends of every step are read, 2 x frames reads in all.
template <class ValueAt> float IntegrateOverFrames(ValueAt valueAt, long frames) {
    float sum = 0.0f;
    for (long i = 0; i < frames; ++i)
        sum += (valueAt(i) + valueAt(i + 1)) / 2.0f;
    return sum;
}

// Field time: the layers' own step twice the host's, or the Avid host.
inline bool IsFieldTime(SInt32 localTimeStep, SInt32 timeStep, bool avid) {
    return avid ||
           (timeStep != 0 && std::fabs(double(localTimeStep) / double(timeStep) - 2.0) < 0.01);
}

// start x k plus the integral (percent-frames) in frames.
inline float SourcePosition(float start, double fieldsFactor, float integral) {
    return float(double(start) * fieldsFactor + 0.01 * double(integral));
}

struct BlendPoint {
    SInt32 base = 0;
    float fraction = 0.0f;
    SInt32 weight = 0;
};

inline BlendPoint BlendAt(float position) {
    BlendPoint p;
    p.base = FloorToInt(position);
    p.fraction = position - float(p.base);
    // A position too large to reach a whole frame counts as that frame.
    if (!(p.fraction >= 0.0f && p.fraction < 1.0f))
        p.fraction = 0.0f;
    p.weight = std::min<SInt32>(SInt32(p.fraction * float(kBlendFullScale)), kBlendWeightMax);
    return p;
}

// The engine's Boost type of a 0-based "Frame Blending Mode" choice; 4 is
// the fifty-fifty mix.
inline UInt8 BoostTypeForBlendMode(UInt8 choice) {
    return choice >= 3 && choice <= 6 ? UInt8(choice - 3) : UInt8(4);
}

// Where the boosted result leans: negative toward the base frame, positive
// toward the next, on the build's scale.
inline SInt32 BoostPosition(SInt32 weight) {
    return 2 * weight - kBlendFullScale;
}

// The Boost settings of a mode at a blend weight from the two extra
// sliders and the mix (percent). The engine's Boost leans on the 0..256
// scale in both builds, so the position is carried there from the build's.
inline BoostDataBlock BoostSettingsFor(SInt32 weight, UInt8 mode, float extra1, float extra2,
                                       float mix) {
    BoostDataBlock data;
    data.fMixBack = SInt32(SInt64(BoostPosition(weight)) * 256 / kBlendFullScale);
    data.fBoostMode = BoostMode(BoostTypeForBlendMode(mode));
    data.fExponent = extra1 / 100.0f;
    data.fOffset = SInt32(double(extra2) * double(2.56f));
    data.fBiasMinWeight = SInt32(extra1);
    data.fBoostMix = SInt32(double(mix) * double(2.565f));
    return data;
}

} // namespace VelocityRemapFilterNS

ZKT_END_NAMESPACE
