#include "FilterProcess.h"

ZKT_BEGIN_NAMESPACE

FilterProcess::FilterProcess(Host* host, const PixWorld& dest, const PixWorld& src)
    : LineGroup(host), fDestPixWorld(&dest), fSrcPixWorld(&src) {
    fDoingMP = host != nullptr && host->GetBankQueue() != nullptr;
    LineGroupSetup(dest.Height(), fDoingMP ? kMaxBandsWithQueue : 1, 0);
    fValid = LineGroupValid() != 0;
}

ZKT_END_NAMESPACE
