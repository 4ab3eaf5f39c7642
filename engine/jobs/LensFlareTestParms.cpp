#include "LensFlareTestParms.h"

ZKT_BEGIN_NAMESPACE

std::atomic<SInt32> gLensFlareTestParms[kLensFlareTestParmCount] = {};
std::atomic<ShortPoint> gLensFlareTestPoint{ShortPoint(0, 0)};
std::atomic<bool> gLensFlareTraceOn{false};
std::atomic<float> gLensFlareTuningParms[kLensFlareTuningParmCount] = {};

ZKT_END_NAMESPACE
