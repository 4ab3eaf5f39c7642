// The window of simulation steps of a "ZKT Sparks" frame, from the frame
// number, the start frame and the lifespan; host-free so that its
// arithmetic can be tested alone. Counts are 64-bit: the settings reach
// millions of steps and the frames may lie anywhere in the host's range.
#pragma once

#include "generators/common/ParticleControls.h"
#include "ZktConfig.h"
#include "zktport/MacTypes.h"

ZKT_BEGIN_NAMESPACE

namespace AESparksFilterNS {

struct SparksTimeControls {
    float lifespan = 4;    // "Spark Lifespan"
    float timeScale = 100; // "Time Scale", percent
    bool fieldRendering = false;
    float startOnFrame = -30; // "Start on Frame"
    bool manualAnimation = false;
    SInt32 tickCount = 0; // the host's current time
    SInt32 timeStep = 1;  // the host's frame duration, 1 when it gives 0
};

struct SparksWindow {
    float stepLength = 1;
    SInt64 lifeSteps = 0;
    SInt64 currentFrame = 0;
    SInt64 systemAge = 0;
    SInt64 firstStep = 0;
    SInt64 stepEnd = 0;
    SInt64 eventCount = 0;
    SInt64 oldestFrame = 0;
    bool notStarted = false;
    SInt64 stepFrame = 0; // the frame number of the first record made

    // The frame whose values slot i holds.
    SInt64 EventFrame(SInt64 i) const { return oldestFrame + i; }
    // Whether the window fits the slot limit.
    bool Fits() const;
};

SparksWindow MakeSparksWindow(const SparksTimeControls& controls);

using effectframe::HostFrame;
using effectframe::Truncated;

} // namespace AESparksFilterNS

ZKT_END_NAMESPACE
