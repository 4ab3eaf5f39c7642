// The standalone shell's supervision seen from the host: a change of the
// probe's "Mode" runs its hook with the host's parameter utilities, which
// grey "Amount" while "Mode" is "Keep" and show it again after. A host
// without the utilities, or a call without an effect reference, leaves the
// hook out and answers 0.
#include "SupervisedEffect.h"

#include <gtest/gtest.h>

namespace {

constexpr int kAmountRow = 3;

TEST(StandaloneSupervision, ModeGreysAndShowsAmount) {
    for (const char* file : {"ZKT Standalone Probe.aex", "ZKT Standalone Shared Probe.aex"}) {
        SCOPED_TRACE(file);
        TestPluginEffect probe(file);
        probe.Expect(kAmountRow, "Amount");
        probe.Set("Mode=Keep");
        probe.Expect(kAmountRow, kOff);
        probe.Set("Mode=Invert");
        probe.Expect(kAmountRow, "Amount");
    }
}

TEST(StandaloneSupervision, WithoutTheSuitesOrAnEffectReferenceTheHookIsLeftOut) {
    const struct {
        const char* what;
        zkthost::WithheldSuite withheld;
        bool nullEffectRef;
    } hosts[] = {
        {"no basic suite", zkthost::WithheldSuite::kBasic, false},
        {"no parameter utilities", zkthost::WithheldSuite::kParamUtils, false},
        {"no effect reference", zkthost::WithheldSuite::kNone, true},
    };
    for (const auto& h : hosts) {
        SCOPED_TRACE(h.what);
        zkthost::HostOptions options;
        options.withheld = h.withheld;
        TestPluginEffect probe("ZKT Standalone Probe.aex", options);
        // Set up with a reference; the supervision's call comes without.
        probe.instance->Options().nullEffectRef = h.nullEffectRef;
        probe.Set("Mode=Keep"); // answers 0
        probe.Expect(kAmountRow, "Amount");
        for (const zkthost::CallRecord& call : probe.instance->Calls())
            EXPECT_NE(zkthost::CallRecord::UpdateParamUI, call.kind) << call.index;
    }
}

} // namespace
