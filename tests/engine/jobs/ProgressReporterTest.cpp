/*
 * Checks how a reporter maps a step's done and total into its share of the bar, passes the result
 * to a host callback, and turns a nonzero answer into a thrown SInt32. WeakInit binds a minimal
 * FilterShell to a hand-filled PF_InData whose function pointers lead to recorders in the tests.
 * Those are plain functions without state of their own, so they leave what they received in
 * globals for the tests to read.
 */
#include "jobs/ProgressReporter.h"

#include "shell/AEHost.h"
#include "shell/FilterShell.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace zkt;

TEST(ProgressReporter, WithoutAShellNeverReportsNorThrows) {
    ProgressReporter reporter(nullptr, 0.0f, 0.0f, 10);
    for (int i = 0; i < 100; ++i)
        EXPECT_NO_THROW(reporter.progress(i, 100, 0.0f, 1.0f));
    reporter.setLimits(0.5f, 1.0f);
    // A total of zero must not throw either.
    EXPECT_NO_THROW(reporter.progress(0, 0, 0.0f, 1.0f));
}

namespace {

std::vector<std::pair<int, int>> gReports;
PF_Err Progress(PF_ProgPtr, int32_t done, int32_t total) {
    gReports.emplace_back(done, total);
    // Aborts from 8000 on, so the test's report of 7500 passes and its 8750 throws.
    return done >= 8000 ? kEffectErrInterruptCancel : 0;
}

class ReportingEffect : public FilterShell {
public:
    const char* GetFilterName() const override { return "ZKT Progress Test"; }
    SInt16 GetNumberOfParams() const override { return 0; }
    SInt32 About(char*) const override { return 0; }
    UInt32 GetMyVersion() const override { return 1; }
    SInt32 GetMyOutFlags() const override { return 0; }
    void InitParamObjects() override {}
};

} // namespace

TEST(ProgressReporter, ReportsThroughTheShellsHostAndThrowsOnAbort) {
    gReports.clear();
    PF_InData in = {};
    PF_OutData out = {};
    in.inter.progress = Progress;
    ReportingEffect shell;
    shell.WeakInit(PF_Cmd_RENDER, &in, &out, nullptr, nullptr, nullptr);
    // The second half of the bar.
    ProgressReporter reporter(&shell, 0.5f, 1.0f, 1);
    reporter.progress(1, 2, 0.0f, 1.0f); // no host outside a render
    EXPECT_TRUE(gReports.empty());

    AEHost host(&shell);
    shell.SetHost(&host);
    reporter.progress(1, 2, 0.0f, 1.0f);
    ASSERT_EQ(1u, gReports.size());
    // Half of the step falls halfway between 0.5 and 1.0: 0.5 + 0.5 * 0.5 = 0.75, sent as 7500 of
    // 10000.
    EXPECT_EQ(7500, gReports[0].first);
    EXPECT_EQ(10000, gReports[0].second);
    EXPECT_THROW(
        {
            try {
                reporter.progress(3, 4, 0.0f, 1.0f);
            } catch (SInt32 code) {
                EXPECT_EQ(kEffectErrInterruptCancel, code);
                // Rethrown so that EXPECT_THROW still sees the exception after its value is
                // checked.
                throw;
            }
        },
        SInt32);
    EXPECT_EQ(8750, gReports.back().first);
    // The host is declared after the shell and so destroyed before it; clearing the pointer keeps
    // the shell from holding a dead host.
    shell.SetHost(nullptr);
}

namespace {

PF_ProgPtr gAbortAskedFor = nullptr;
int gAbortAnswer = 0;
PF_Err Abort(PF_ProgPtr effect) {
    gAbortAskedFor = effect;
    return gAbortAnswer;
}

} // namespace

TEST(ProgressReporter, CheckAbortAsksTheHostsAbortCallbackAndThrows517) {
    PF_InData in = {};
    PF_OutData out = {};
    in.inter.abort = Abort;
    int effect = 0;
    in.effect_ref = reinterpret_cast<PF_ProgPtr>(&effect);
    ReportingEffect shell;
    shell.WeakInit(PF_Cmd_RENDER, &in, &out, nullptr, nullptr, nullptr);
    // No SetHost call is needed here, unlike for progress: the abort callback is reached without
    // an AEHost.
    const ProgressReporter reporter(&shell, 0.0f, 1.0f, 1);
    gAbortAnswer = 0;
    EXPECT_NO_THROW(reporter.checkAbort());
    EXPECT_EQ(in.effect_ref, gAbortAskedFor);
    gAbortAnswer = kEffectErrInterruptCancel;
    try {
        reporter.checkAbort();
        ADD_FAILURE() << "no abort thrown";
    } catch (SInt32 code) {
        EXPECT_EQ(517, code);
    }
    // Without a shell nothing is asked.
    gAbortAskedFor = nullptr;
    EXPECT_NO_THROW(ProgressReporter(nullptr, 0.0f, 1.0f, 1).checkAbort());
    EXPECT_EQ(nullptr, gAbortAskedFor);
}
