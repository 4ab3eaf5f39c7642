/*
 * Decides how many bands a range of lines is cut into and records whether the cut succeeded in
 * fValid. Without a host queue the default is one band, and BandQueue then returns null so the
 * work stays serial.
 */
#include "FilterProcess.h"

#include "jobs/BankQueue.h"
#include "jobs/LensFlareTestParms.h"

#include <algorithm>

ZKT_BEGIN_NAMESPACE

FilterProcess::FilterProcess(Host* host, const PixWorld& dest, const PixWorld& src)
    : LineGroup(host), fDestPixWorld(&dest), fSrcPixWorld(&src) {
    fDoingMP = host != nullptr && host->GetBankQueue() != nullptr;
    LineGroupSetup(dest.Height(), fDoingMP ? kMaxBandsWithQueue : 1, 0);
    fValid = LineGroupValid() != 0;
}

FilterProcess::FilterProcess(Host* host, const PixWorld& dest, const PixWorld& src, long maxGroups,
                             long lineCount, long firstLine)
    : LineGroup(host), fDestPixWorld(&dest), fSrcPixWorld(&src) {
    GroupLines(maxGroups, lineCount, firstLine);
}

FilterProcess::FilterProcess(Host* host, long maxGroups, long lineCount, long firstLine)
    : LineGroup(host) {
    GroupLines(maxGroups, lineCount, firstLine);
}

void FilterProcess::GroupLines(long maxGroups, long lineCount, long firstLine) {
    fDoingMP = GetHost() != nullptr && GetHost()->GetBankQueue() != nullptr;
    const SInt32 testLimit = gLensFlareTestParms[2].load(std::memory_order_relaxed);
    // Without the test switch, 4 processors allow 8 bands, unless kMaxSequences is lower.
    const unsigned long limit =
        testLimit != 0 ? unsigned(testLimit)
                       : unsigned(std::min<SInt32>(2 * CountProcessors(), kMaxSequences));
    if (maxGroups == 0)
        maxGroups = fDoingMP ? long(limit) : 1;
    // The unsigned comparison turns a negative request into a huge one, so -1 also ends at the
    // limit.
    if (static_cast<unsigned long>(maxGroups) > limit)
        maxGroups = long(limit);
    // Clamped while still long, so narrowing to 32 bits cannot wrap.
    lineCount = std::clamp(lineCount, 0L, long(INT32_MAX));
    LineGroupSetup(SInt32(lineCount), SInt32(std::clamp(maxGroups, 1L, long(kMaxSequences))),
                   SInt32(std::clamp(firstLine, long(INT32_MIN), long(INT32_MAX))));
    fValid = LineGroupValid() != 0;
}

ZKT_END_NAMESPACE
