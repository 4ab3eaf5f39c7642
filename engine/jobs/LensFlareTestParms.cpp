#include "LensFlareTestParms.h"

ZKT_BEGIN_NAMESPACE

SInt32 gLensFlareTestParms[kLensFlareTestParmCount] = {};
std::atomic<bool> gLensFlareTraceOn{false};
std::atomic<float> gLensFlareTuningParms[kLensFlareTuningParmCount] = {};

ZKT_END_NAMESPACE
