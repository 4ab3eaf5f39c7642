// The window of simulation steps of a "ZKT Sparks" frame, from the frame
// number, the start frame and the lifespan; host-free so that its
// arithmetic can be tested alone. Counts are 64-bit: the settings reach
// millions of steps and the frames may lie anywhere in the host's range.
#pragma once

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

// The frame to check a control out at: held so that its host time (frame
// times the time step) stays within the host's 32-bit range.
SInt32 HostFrame(SInt64 frame, SInt32 timeStep);

// A float truncated toward zero into 32 bits, NaN giving 0.
SInt32 Truncated(double value);

} // namespace AESparksFilterNS

ZKT_END_NAMESPACE
