// The Looper as the host sees it before it renders: both builds'
// registration, the rows' IDs, and the supervision that greys out and
// restores the rows that the loop mode, the fade and the curve view leave
// without effect.
#include "BuildIdentity.h"
#include "HostProgram.h"
#include "SupervisedEffect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int kResetCycles = 7, kOverlap = 11, kFadeIn = 12, kFadeOut = 13, kInputView = 17,
              kOutputView = 18, kScroll = 19;

TEST(LooperHost, RegistrationOfBothBuilds) {
    ExpectBothBuilds(
        {"ZKT Looper", "ZKT Looper", "ZKT3 Time", "ZKT3Looper", 0x180E01, 0x6008017, 0x4008017});
}

TEST(LooperHost, IDsDoNotFollowTheControlOrder) {
    const std::string json = HostProgramOutput("--json", "params 'ZKT Looper'");
    const double kIDs[] = {0, 1, 2, 3,  4,  5,  10, 22, 23, 11, 6,
                           7, 8, 9, 12, 14, 17, 15, 16, 19, 18};
    for (int i = 0; i < 21; ++i)
        EXPECT_EQ(kIDs[i], JsonNumber(JsonRow(json, i), "id")) << i;
    EXPECT_TRUE(JsonRow(json, 21).empty());
}

// All seven dependent rows, '+' live and '-' greyed out.
std::string Rows(SupervisedEffect& e) {
    return e.Live({kResetCycles, kOverlap, kFadeIn, kFadeOut, kInputView, kOutputView, kScroll});
}

void Supervises(const char* file, const char* extension) {
    SCOPED_TRACE(extension);
    SupervisedEffect e(file, extension);
    // The defaults: Normal, Cross Fade, curves over the composition in
    // draft, the full effect in view.
    e.Set("Start Frame=3");
    EXPECT_EQ("-+--++-", Rows(e));
    // A pass without a change of master sends all seven states, one
    // update each, after saving the state once.
    std::vector<int32_t> updated;
    int states = 0;
    for (const zkthost::CallRecord& call : e.instance->Calls()) {
        if (call.kind == zkthost::CallRecord::UpdateParamUI)
            updated.push_back(call.index);
        states += call.kind == zkthost::CallRecord::CurrentState;
    }
    EXPECT_EQ((std::vector<int32_t>{kResetCycles, kOverlap, kFadeIn, kFadeOut, kInputView,
                                    kOutputView, kScroll}),
              updated);
    EXPECT_EQ(1, states);

    e.Set("Loop Mode=Back & Forth");
    e.Expect(kResetCycles, kOff);
    e.Set("Loop Mode=Reset after N Cycles");
    e.Expect(kResetCycles, "Reset Cycles");
    e.Set("Loop Mode=BF Repeat Ends");
    e.Expect(kResetCycles, kOff);

    e.Set("Fade=Fade In - Fade Out");
    e.Expect(kOverlap, "Overlap");
    e.Expect(kFadeIn, "Fade In");
    e.Expect(kFadeOut, "Fade Out");
    e.Set("Fade=None");
    for (int row : {kOverlap, kFadeIn, kFadeOut})
        e.Expect(row, kOff);
    e.Set("Fade=Cross Fade");
    e.Expect(kOverlap, "Overlap");
    e.Expect(kFadeIn, kOff);
    e.Expect(kFadeOut, kOff);

    e.Set("Composite Curve=Curves: Render");
    e.Expect(kInputView, "Input Time View");
    e.Expect(kOutputView, "Output Time View");
    e.Expect(kScroll, kOff);
    e.Set("Input Time View=2 Seconds");
    e.Expect(kScroll, "Scroll Curves");
    e.Set("Input Time View=8 Seconds");
    e.Set("Composite Curve=Off");
    for (int row : {kInputView, kOutputView, kScroll})
        e.Expect(row, kOff);
}

TEST(LooperSupervision, RowsFollowTheirMastersInBothBuilds) {
    Supervises("ZKT Looper", ".aex");
    Supervises("Lib/ZKT3BitDepthSupport/ZKT Looper", ".ab8");
}

// Through zkt-host as a user runs it; without the basic suite the pass
// answers 0 and every row keeps its name.
TEST(LooperSupervision, ThroughTheHostProgram) {
    const std::string text =
        HostProgramOutput("", "params 'ZKT Looper' --set 'Loop Mode=Back & Forth' --set "
                              "'Fade=None' --set 'Composite Curve=Off'");
    for (const char* row : {"  7. Unused:", "  11. Unused:", "  12. Unused:", "  13. Unused:",
                            "  17. Unused:", "  18. Unused:", "  19. Unused:"})
        EXPECT_NE(std::string::npos, text.find(row)) << row << "\n" << text;
    // A parameter is set once a command: the mode that uses the row names it.
    const std::string back =
        HostProgramOutput("", "params 'ZKT Looper' --set 'Loop Mode=Reset after N Cycles' --set "
                              "'Fade=None'");
    EXPECT_NE(std::string::npos, back.find("  7. Reset Cycles:")) << back;
    EXPECT_NE(std::string::npos, back.find("  12. Unused:")) << back;
    const std::string without = HostProgramOutput(
        "--without-suite basic", "params 'ZKT Looper' --set 'Loop Mode=Back & Forth' --set "
                                 "'Fade=None'");
    EXPECT_EQ(std::string::npos, without.find("Unused")) << without;
    EXPECT_NE(std::string::npos, without.find("  7. Reset Cycles:")) << without;
    EXPECT_NE(std::string::npos, without.find("  12. Fade In:")) << without;
}

} // namespace
