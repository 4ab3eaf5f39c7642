// Developer test switches of the light-ray code, read across the engine.
#pragma once

#include "ZktConfig.h"
#include "zktport/MacTypes.h"

ZKT_BEGIN_NAMESPACE

enum { kLensFlareTestParmCount = 6 };

// All 0 unless a test keyframe sets them. While entry 0 is not 0 the host
// offers no job queue, so banded work runs serially.
extern SInt32 gLensFlareTestParms[kLensFlareTestParmCount];

ZKT_END_NAMESPACE
