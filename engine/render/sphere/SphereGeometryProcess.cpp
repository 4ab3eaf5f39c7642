/*
 * Process sizes the pass with RowCount, and MapRows hands each row number to the support's mapping
 * methods. Both test the modes in the same order, per-line before symmetric, so they must change
 * together. All bands work on the one support.
 */
#include "SphereGeometryProcess.h"

#include "CommonSphereSupport.h"
#include "jobs/Host.h"

#include <algorithm>

ZKT_BEGIN_NAMESPACE

SphereGeometryProcess::SphereGeometryProcess(Host* host, CommonSphereSupport* support)
    : LineGroup(host), fSupport(support) {}

SInt32 SphereGeometryProcess::RowCount(const CommonSphereSupport& s) {
    const long height = s.GetDestHeight();
    if (s.IsPerLineMode())
        return SInt32(std::max<long>(s.GetMapHeight(), 0));
    if (s.IsSymmetric())
        return SInt32(std::max<long>(long(s.GetImageCentreRow()) + 1, 0));
    const long centre = s.GetCentreRow();
    // The larger distance wins, so the pairs reach both row 0 and row height: centre 30 and height
    // 100 give 71, distances 0 to 70.
    return SInt32(std::max<long>(std::max(centre + 1, height + 1 - centre), 0));
}

void SphereGeometryProcess::MapRows(CommonSphereSupport& s, SInt32 first, SInt32 last) {
    const long height = s.GetDestHeight();
    for (SInt32 n = first; n <= last; ++n) {
        if (s.IsPerLineMode()) {
            s.MapLine(n);
        } else if (s.IsSymmetric()) {
            // The bound is tested first because it guards the span lookup.
            if (n <= height && s.GetRowSpan(n).inside)
                s.MapMirroredLines(n, height - n);
        } else {
            // Off centre, one row of a pair can leave the map: centre 30, distance 70 gives rows
            // -40 and 100.
            const long centre = s.GetCentreRow();
            s.MapLinesAboutCentre(centre - n, centre + n);
        }
    }
}

void SphereGeometryProcess::Process() {
    if (fSupport == nullptr)
        return;
    Host* host = GetHost();
    BankQueue* queue = host != nullptr ? host->GetBankQueue() : nullptr;
    LineGroupSetup(RowCount(*fSupport), queue != nullptr ? kMaxBands : 1, 0);
    CommonSphereSupport& support = *fSupport;
    // Without a queue the band asks the host before rows 0, 128, 256...;
    // with one the rows go in short runs taken in turn.
    const BandsOutcome outcome = RunBandsInRuns(
        queue, host != nullptr ? SInt32(kPollRows) : kNoAbortPolling, kRunLines,
        [&support](SInt32, SInt32 first, SInt32 last) { MapRows(support, first, last); });
    if (outcome.aborted)
        support.SetCancelled(true);
}

ZKT_END_NAMESPACE
