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

// A point in one 32-bit word, so that every compiler stores it lock-free
// (a struct of two shorts may otherwise go through the atomic library).
class AtomicShortPoint {
public:
    void store(ShortPoint p, std::memory_order order) {
        fBits.store(UInt32(UInt16(p.v)) << 16 | UInt16(p.h), order);
    }
    ShortPoint load(std::memory_order order) const {
        const UInt32 bits = fBits.load(order);
        return ShortPoint(SInt16(UInt16(bits >> 16)), SInt16(UInt16(bits)));
    }

private:
    std::atomic<UInt32> fBits{0};
};

// A developer test pixel; no render result depends on it.
extern AtomicShortPoint gLensFlareTestPoint;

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
