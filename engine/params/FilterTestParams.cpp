/*
 * Reads the test parameters from a keyframe, converts them and stores them in process-wide
 * atomics. The stores are relaxed, so they set no order among themselves: a thread reading during
 * the copy may see new and old switches mixed.
 */
#include "FilterTestParams.h"

#include "BaseKeyFrame.h"
#include "jobs/LensFlareTestParms.h"

ZKT_BEGIN_NAMESPACE

namespace {

// value x extent truncated; held to 16 bits (not-a-number gives 0).
SInt16 Coordinate(float value, int extent) {
    const float v = value * float(extent);
    // The negated comparison also catches not-a-number, which fails every ordering test. The
    // limits come before the cast because converting an out-of-range float to an integer is
    // undefined.
    if (!(v > -32768.0f))
        return v != v ? 0 : SInt16(-32768);
    return v >= 32767.0f ? SInt16(32767) : SInt16(v);
}

} // namespace

void InitializeFilterTestParams(BaseKeyFrame& keyFrame, int height, int width) {
    constexpr auto relaxed = std::memory_order_relaxed;
    const uint32_t switches[kLensFlareTestParmCount] = {kTestParm0ID, kTestParm1ID, kTestParm2ID,
                                                        kTestParm3ID, kTestParm4ID, kTestParm5ID};
    for (int i = 0; i < kLensFlareTestParmCount; ++i)
        gLensFlareTestParms[i].store(keyFrame.GetParamValue(switches[i]).GetLong(), relaxed);

    ShortPoint point;
    point.h = Coordinate(keyFrame.GetParamValue(kTestPointHID).GetFloat(), width);
    point.v = Coordinate(keyFrame.GetParamValue(kTestPointVID).GetFloat(), height);
    // Both coordinates go in one store, so a reader cannot pair a new h with an old v.
    gLensFlareTestPoint.store(point, relaxed);

    gLensFlareTraceOn.store(keyFrame.GetParamValue(kTestTraceID).GetLong() != 0, relaxed);

    const uint32_t tuning[kLensFlareTuningParmCount] = {kTuningParm0ID, kTuningParm1ID,
                                                        kTuningParm2ID, kTuningParm3ID};
    for (int i = 0; i < kLensFlareTuningParmCount; ++i)
        gLensFlareTuningParms[i].store(keyFrame.GetParamValue(tuning[i]).GetFloat() / 100.0f,
                                       relaxed);
}

ZKT_END_NAMESPACE
