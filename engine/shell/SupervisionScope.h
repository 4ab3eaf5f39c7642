// What a supervisor works with for one parameter-change command: the
// host's parameter utilities (version 1), a working copy of the effect's
// parameter definitions, and the host's answer to "did anything change
// since the saved state" followed by the saved state's refresh.
#pragma once

#include "ZktConfig.h"
#include "zkthost/EffectInterface.h"
#include "zktport/MacTypes.h"

#include <vector>

ZKT_BEGIN_NAMESPACE

class FilterShell;

class SupervisionScope {
public:
    // Without an effect reference or the suite the scope is not ready,
    // unless withoutSuite: then it works on the copies alone. The copies
    // hold at least minCopies definitions (never fewer than the effect's).
    // Without askChanged only the saved state is refreshed.
    SupervisionScope(FilterShell& shell, PF_State& savedState, SInt32 minCopies = 0,
                     bool withoutSuite = false, bool askChanged = true);
    ~SupervisionScope();
    SupervisionScope(const SupervisionScope&) = delete;
    SupervisionScope& operator=(const SupervisionScope&) = delete;

    bool Ready() const { return fReady; }
    const PF_ParamUtilsSuite1* Suite() const { return fSuite; }
    PF_ParamDef* Copies() { return fCopies.data(); }
    // The code of the state refresh (of the change query without one).
    SInt32 Result() const { return fResult; }

private:
    PF_InData* fInData = nullptr;
    const PF_ParamUtilsSuite1* fSuite = nullptr;
    std::vector<PF_ParamDef> fCopies;
    SInt32 fResult = 0;
    bool fReady = false;
};

ZKT_END_NAMESPACE
