/*
 * Turns the Sparks time settings into the run of simulation steps one frame needs, in 64-bit
 * arithmetic. MakeSparksWindow finds the step length first, because the lifespan in steps, the
 * first step and the oldest frame all follow from it. Fits then tells whether the resulting event
 * count stays within the slot limit.
 */
#include "SparksWindow.h"
#include "render/particles/ParticleMemoryBudget.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

ZKT_BEGIN_NAMESPACE

namespace AESparksFilterNS {

namespace {

constexpr float kLeastStep = 0.0001f;

} // namespace

bool SparksWindow::Fits() const {
    return eventCount >= 1 && eventCount <= kParticleWindowSlotLimit;
}

SparksWindow MakeSparksWindow(const SparksTimeControls& c) {
    SparksWindow w;
    float step = float(double(c.timeScale) / 100.0);
    // NaN takes the floor too.
    if (!(step > kLeastStep))
        step = kLeastStep;
    w.stepLength = float(double(step) * (c.fieldRendering ? 0.5 : 1.0));
    const double steps = std::trunc(double(c.lifespan) / double(w.stepLength));
    // Beyond the limit the value only has to stay beyond it.
    w.lifeSteps = std::isnan(steps) ? 0 : SInt64(std::clamp(steps, -1e12, 1e12));
    const SInt32 timeStep = c.timeStep == 0 ? 1 : c.timeStep;
    w.currentFrame = SInt64(c.tickCount) / timeStep;
    const SInt64 start = Truncated(c.startOnFrame);
    w.systemAge = c.manualAnimation ? start : w.currentFrame - start;
    // Steps older than the system are skipped: with lifeSteps 4 and systemAge 2 the window runs
    // from step 2 up to stepEnd 5, and from age 4 on it starts at 0.
    w.firstStep = std::max<SInt64>(w.lifeSteps - w.systemAge, 0);
    w.eventCount = w.stepEnd = w.lifeSteps + 1;
    w.oldestFrame = w.currentFrame - w.lifeSteps;
    w.notStarted = false;
    // With a lifespan of zero or more steps this is a negative age; one slot is kept so that
    // eventCount stays at least 1.
    if (w.stepEnd <= w.firstStep) {
        w.notStarted = true;
        w.eventCount = w.stepEnd = 1;
        w.firstStep = 0;
    }
    w.stepFrame = w.systemAge - w.eventCount + w.firstStep;
    return w;
}

} // namespace AESparksFilterNS

ZKT_END_NAMESPACE
