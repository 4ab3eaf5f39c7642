/*
 * Gathers what one parameter-change command needs: the suite is acquired first, then the
 * definitions are copied, then the host is asked about changes. An early return leaves the scope
 * not ready, with no suite to release.
 */
#include "SupervisionScope.h"

#include "FilterShell.h"

#include <algorithm>

ZKT_BEGIN_NAMESPACE

SupervisionScope::SupervisionScope(FilterShell& shell, PF_State& savedState, SInt32 minCopies,
                                   bool withoutSuite, bool askChanged) {
    PF_InData* in = shell.GetInData();
    if (!withoutSuite) {
        if (!in || !in->effect_ref || !in->pica_basicP || !in->pica_basicP->AcquireSuite)
            return;
        const void* acquired = nullptr;
        if (in->pica_basicP->AcquireSuite(kPFParamUtilsSuite, 1, &acquired) != 0 || !acquired)
            return;
        fInData = in;
        fSuite = static_cast<const PF_ParamUtilsSuite1*>(acquired);
    }
    fReady = true;
    const SInt32 count = shell.GetNumberOfParams();
    // The largest of the three wins: 12 parameters with minCopies 20 give 20 entries, and at least
    // one always exists.
    fCopies.resize(size_t(std::max<SInt32>({count, minCopies, 1})));
    if (shell.GetParams())
        shell.MakeParamListCopy(shell.GetParams(), fCopies.data(), count);
    if (fSuite) {
        PF_Boolean changed = 0;
        // The query must come before the refresh, which overwrites the saved state it compares
        // against.
        if (askChanged && fSuite->PF_HasParamChanged)
            fResult = fSuite->PF_HasParamChanged(in->effect_ref, &savedState,
                                                 PF_ParamIndex_CHECK_ALL, &changed);
        if (fSuite->PF_GetCurrentState)
            fResult = fSuite->PF_GetCurrentState(in->effect_ref, &savedState);
    }
}

SupervisionScope::~SupervisionScope() {
    // fInData is set together with fSuite, so testing the suite covers both.
    if (fSuite && fInData->pica_basicP->ReleaseSuite)
        fInData->pica_basicP->ReleaseSuite(kPFParamUtilsSuite, 1);
}

ZKT_END_NAMESPACE
