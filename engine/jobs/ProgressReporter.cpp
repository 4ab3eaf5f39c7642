/*
 * Maps a step's progress onto a share of the host's bar and turns a user abort into a thrown code
 * that ends the render.
 */
#include "ProgressReporter.h"

#include "Host.h"

ZKT_BEGIN_NAMESPACE

namespace {

constexpr SInt32 kUserAbort = kEffectErrInterruptCancel;
constexpr SInt32 kProgressScale = 10000;

} // namespace

void ProgressReporter::progress(int done, int total, float from, float to) {
    if (fShell == nullptr)
        return;
    if (--fCountdown > 0)
        return;
    fCountdown = fInterval;
    Host* host = fShell->GetReportingHost();
    if (host == nullptr || total == 0)
        return;
    const float range = fEnd - fStart;
    const float lo = fStart + range * from;
    // With a share of 0.5 to 1 and a step covering 0 to 0.5, lo is 0.5 and hi 0.75; 5 done of 10
    // then reports 6250 of 10000.
    const float hi = fEnd - range * (1.0f - to);
    const float value =
        (hi - lo) * float(kProgressScale) / float(total) * float(done) + lo * float(kProgressScale);
    if (host->ProgressReport(SInt32(value), kProgressScale))
        throw SInt32(kUserAbort);
}

void ProgressReporter::checkAbort() const {
    if (fShell != nullptr && fShell->IsAbortRequested())
        throw SInt32(kUserAbort);
}

ZKT_END_NAMESPACE
