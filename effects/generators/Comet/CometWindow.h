// The time of a "ZKT Comet" frame: the window of simulation steps, one per
// frame of the particles' lifespan, and the head's and the tail's place on
// the path. Host-free so that its arithmetic can be tested alone; counts
// are 64-bit, as the settings reach millions of steps.
#pragma once

#include "ZktConfig.h"
#include "zktport/MacTypes.h"

ZKT_BEGIN_NAMESPACE

namespace AECometFilterNS {

struct CometTimeControls {
    float lifespan = 30;       // "Particle Lifespan"
    float timeScale = 100;     // "Time Scale", percent
    float startOnFrame = -30;  // "Start on Frame"
    float completionTime = 25; // "Completion Time", percent of the layer's duration
    SInt32 tickCount = 0;      // the host's current time
    SInt32 timeStep = 1;       // the host's frame duration, 1 when it gives 0
    SInt32 localTimeStep = 1;  // the layers' own
    SInt32 totalTime = 0;      // the layer's duration
};

struct CometWindow {
    float stepLength = 1;
    SInt64 lifeSteps = 0;
    bool doubledStep = false;
    SInt64 frameStep = 1;
    SInt64 currentFrame = 0;
    SInt64 systemAge = 0;
    SInt64 totalFrames = 0;
    float completionFrames = 0;
    float headProgress = 0;
    float tailProgress = 0;
    SInt64 firstStep = 0;
    SInt64 stepEnd = 0;
    SInt64 eventCount = 0;
    bool notStarted = false;
    SInt64 oldestFrame = 0;
    SInt64 stepFrame = 0;     // the frame, from the start frame, of the first record made
    SInt64 checkoutFrame = 0; // the current frame in the host's time steps

    // The frame, in the host's time steps, whose values slot i holds.
    SInt64 EventFrame(SInt64 i) const { return (oldestFrame + i) * (doubledStep ? 2 : 1); }
    // Whether the window fits the slot limit.
    bool Fits() const;
};

CometWindow MakeCometWindow(const CometTimeControls& controls);

} // namespace AECometFilterNS

ZKT_END_NAMESPACE
