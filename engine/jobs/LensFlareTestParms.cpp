/*
 * Defines the process-wide atomic switches, test point and tuning values, zero or off at start.
 */
#include "LensFlareTestParms.h"

ZKT_BEGIN_NAMESPACE

std::atomic<SInt32> gLensFlareTestParms[kLensFlareTestParmCount] = {};
AtomicShortPoint gLensFlareTestPoint;
std::atomic<bool> gLensFlareTraceOn{false};
std::atomic<float> gLensFlareTuningParms[kLensFlareTuningParmCount] = {};

ZKT_END_NAMESPACE
