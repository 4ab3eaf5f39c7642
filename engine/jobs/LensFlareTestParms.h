// Developer test switches of the light-ray code, read across the engine.
#pragma once

#include "ZktConfig.h"
#include "foundation/Geometry2D.h"
#include "zktport/MacTypes.h"

#include <atomic>

ZKT_BEGIN_NAMESPACE

enum { kLensFlareTestParmCount = 6 };

// Process-wide and written while other renders may read them, hence atomic
// (the order of accesses does not matter, so relaxed is enough).

// All 0 unless a test keyframe sets them. While entry 0 is not 0 the host
// offers no job queue, so banded work runs serially.
extern std::atomic<SInt32> gLensFlareTestParms[kLensFlareTestParmCount];

// A developer test pixel; no render result depends on it.
extern std::atomic<ShortPoint> gLensFlareTestPoint;

// Switches the texture traces of the ray and star gradients.
extern std::atomic<bool> gLensFlareTraceOn;
// Tuning values; entry 0 is the brightening weight of ScaleColor while test
// switch 0 is set.
enum { kLensFlareTuningParmCount = 4 };
extern std::atomic<float> gLensFlareTuningParms[kLensFlareTuningParmCount];

// Entry 1 times the steps of one kind (ProcessTimer) while it holds that
// kind's value.
enum {
    kStepTimingParm = 1,
    kTimeBlurMaps = 3,     // each triangle blur of a process map
    kTimeBoxBlurPasses = 5 // each pass of a process map's box blur
};

ZKT_END_NAMESPACE
