/*
 * Turns the time controls into a window of simulation steps by arithmetic alone: the step length
 * sets how many steps a lifespan holds, and the comet's age sets how many of them have happened.
 * CometRender calls Fits on the result before it allocates slots.
 */
#include "CometWindow.h"
#include "generators/common/ParticleControls.h"
#include "render/particles/ParticleMemoryBudget.h"

#include <algorithm>
#include <cmath>

ZKT_BEGIN_NAMESPACE

namespace AECometFilterNS {

namespace {

constexpr float kLeastStep = 0.0001f;

} // namespace

bool CometWindow::Fits() const {
    return eventCount >= 1 && eventCount <= kParticleWindowSlotLimit;
}

CometWindow MakeCometWindow(const CometTimeControls& c) {
    CometWindow w;
    const float step = float(double(c.timeScale) / 100.0);
    // NaN takes the floor too.
    w.stepLength = step > kLeastStep ? step : kLeastStep;
    const double steps = std::trunc(double(c.lifespan) / double(w.stepLength));
    // Beyond the limit the value only has to stay beyond it.
    w.lifeSteps = std::isnan(steps) ? 0 : SInt64(std::clamp(steps, -1e12, 1e12));

    const SInt64 timeStep = c.timeStep == 0 ? 1 : c.timeStep;
    w.doubledStep = c.localTimeStep / timeStep == 2;
    w.frameStep = w.doubledStep ? 2 * timeStep : timeStep;
    w.currentFrame = SInt64(c.tickCount) / w.frameStep;
    w.systemAge = w.currentFrame - effectframe::Truncated(c.startOnFrame);
    w.totalFrames = SInt64(c.totalTime) / w.frameStep;

    w.completionFrames = float(double(c.completionTime) * double(w.totalFrames) / 100.0);
    if (w.completionFrames > 0) {
        // Neither share is clamped: frame 90 of a 75-frame path gives 1.2.
        w.headProgress = float(double(w.currentFrame) / w.completionFrames);
        w.tailProgress = float(double(w.currentFrame - w.lifeSteps) / w.completionFrames);
    } else {
        // No span to travel: the head has arrived.
        w.headProgress = w.tailProgress = 1;
    }

    // Slots from before the start frame are skipped: a lifespan of 30 steps at age 10 makes slots
    // 20 to 29, and oldestFrame, 30 before now, puts slot 20 on the start frame. At age 0 or
    // below, or with no steps at all, the window shrinks to a single slot.
    w.firstStep = std::max<SInt64>(w.lifeSteps - w.systemAge, 0);
    w.eventCount = w.stepEnd = w.lifeSteps;
    w.notStarted = false;
    if (w.stepEnd <= w.firstStep) {
        w.notStarted = true;
        w.eventCount = w.stepEnd = 1;
        w.firstStep = 0;
    }
    w.oldestFrame = w.currentFrame - w.eventCount;
    w.stepFrame = w.systemAge - w.eventCount + w.firstStep;
    w.checkoutFrame = w.doubledStep ? 2 * w.currentFrame : w.currentFrame;
    return w;
}

} // namespace AECometFilterNS

ZKT_END_NAMESPACE
