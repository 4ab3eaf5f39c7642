// The standalone shell's supervision seen from the host: a change of the
// probe's "Mode" runs its hook with the host's parameter utilities, which
// grey "Amount" while "Mode" is "Keep" and show it again after.
#include "SupervisedEffect.h"

#include <gtest/gtest.h>

namespace {

constexpr int kAmountRow = 3;

TEST(StandaloneSupervision, ModeGreysAndShowsAmount) {
    TestPluginEffect probe("ZKT Standalone Probe.aex");
    probe.Expect(kAmountRow, "Amount");
    probe.Set("Mode=Keep");
    probe.Expect(kAmountRow, kOff);
    probe.Set("Mode=Invert");
    probe.Expect(kAmountRow, "Amount");
}

} // namespace
