// The host adapter of one shell call: answers from the input record,
// progress with a latched interrupt, alerts from the plug-in's string list.
#include "shell/AEHost.h"

#include "ProbePaths.h"
#include "ScopedProcessorCount.h"
#include "ShellHarness.h"
#include "jobs/BankQueue.h"
#include "platform/ResourceImp.h"

#include "zktport/Modules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <deque>

using namespace zkt;
using harness::gEffect;

namespace {

// The callback is a plain function without a context of its own, so script and call count are
// globals that SetUp clears. Answers are used up from the front; an empty script answers 0, which
// means go on.
std::deque<PF_Err> gProgressAnswers;
int gProgressCalls = 0;

PF_Err Progress(PF_ProgPtr, int32_t, int32_t) {
    ++gProgressCalls;
    if (gProgressAnswers.empty())
        return 0;
    PF_Err answer = gProgressAnswers.front();
    gProgressAnswers.pop_front();
    return answer;
}

// Gives the shell a small input record and builds a host on it. The shell is handed the record's
// address, so a case can change fIn afterwards and the host's next answer follows.
class AEHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        harness::Reset();
        gProgressAnswers.clear();
        gProgressCalls = 0;
        fIn.width = 720;
        fIn.height = 486;
        fIn.time_scale = 30000;
        fIn.time_step = 1001;
        fIn.quality = PF_Quality_HI;
        fIn.pixel_aspect_ratio = PF_RationalScale{648, 720};
        fIn.inter.progress = Progress;
        fShell.WeakInit(PF_Cmd_RENDER, &fIn, &fOut, nullptr, nullptr, nullptr);
    }
    void TearDown() override { harness::Reset(); }

    PF_InData fIn = {};
    PF_OutData fOut = {};
    harness::ScriptedEffect fShell;
    // Declared after fShell, whose address it takes, and so destroyed before it. It is constructed
    // before SetUp has given the shell its record.
    AEHost fHost{&fShell};
};

// Renderers see the clip's length in frames and the current frame's place
// in it, whichever command made the host.
TEST_F(AEHostTest, TakesTheTimeAndTheClipsLengthFromTheRecord) {
    // Frames are total / step and time is current / total, held between 0 and 1. So 3000 / 100
    // gives 30 frames and 1500 / 3000 gives 0.5. Without a length the default of 30 frames stands
    // in: 300 / 100 is frame 3, and 3 / 30 gives 0.1.
    struct Case {
        int32_t step, total, current;
        SInt32 frames;
        float time;
    } cases[] = {
        {100, 3000, 1500, 30, 0.5f}, {1001, 30030, 3003, 30, 0.1f},
        {100, 100, 0, 1, 0.0f},      {100, 0, 300, 30, 0.1f}, // no length: the host's default
        {100, 1000, 5000, 10, 1.0f},                          // past the end
        {100, 1000, -200, 10, 0.0f}, {0, 30, 15, 30, 0.5f},   // a step of 0 counts as 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.total);
        fIn.time_step = c.step;
        fIn.total_time = c.total;
        fIn.current_time = c.current;
        // Made anew for each row, after the row's times are in the record.
        AEHost host(&fShell);
        // Asked through the base because AEHost has a GetTotal of its own with another answer, as
        // the geometry case shows.
        const Host& base = host;
        EXPECT_EQ(c.frames, base.GetTotal());
        EXPECT_FLOAT_EQ(c.time, base.GetTime());
    }
}

TEST_F(AEHostTest, FieldsFromTheRecord) {
    // Among these rows only the lower field answers false to IsField2; a value outside the known
    // fields gets the format NONE and still answers true.
    struct Case {
        int32_t field;
        SInt32 format;
        bool field2;
    } cases[] = {
        {PF_Field_FRAME, SInt32(ZKT_FOURCC('F', 'r', 'a', 'm')), true},
        {PF_Field_UPPER, SInt32(ZKT_FOURCC('F', 'l', 'd', '1')), true},
        {PF_Field_LOWER, SInt32(ZKT_FOURCC('F', 'l', 'd', '2')), false},
        {7, SInt32(ZKT_FOURCC('N', 'O', 'N', 'E')), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        fIn.field = c.field;
        EXPECT_EQ(c.format, fHost.GetVideoFormat());
        EXPECT_EQ(c.field2, fHost.IsField2());
        EXPECT_FALSE(fHost.GetFieldRendering());
    }
    // Field rendering did not follow from the record's field in the rows above; it has to be
    // forced.
    fHost.SetForceFieldRendering(true);
    EXPECT_TRUE(fHost.GetFieldRendering());
}

TEST_F(AEHostTest, FramesPerSecond) {
    fIn.field = PF_Field_FRAME;
    EXPECT_EQ(30.0f, fHost.GetFPS()); // whatever the record says
    fIn.field = PF_Field_LOWER;
    // For a field the step counts double: 30000 / (2 * 1001) is about 14.985, half of the record's
    // own rate.
    EXPECT_FLOAT_EQ(static_cast<float>(30000.0 / 2002.0), fHost.GetFPS());
    EXPECT_FLOAT_EQ(fHost.GetFPS(), fHost.GetFrameRate());
}

TEST_F(AEHostTest, GeometryAndQualityFromTheShell) {
    EXPECT_EQ(720.0f, fHost.GetAspectX());
    EXPECT_EQ(486.0f, fHost.GetAspectY());
    // The ratio is num / den, 648 / 720.
    EXPECT_FLOAT_EQ(0.9f, fHost.GetPixelAspect());
    EXPECT_EQ(2, fHost.GetQuality());
    EXPECT_FALSE(fHost.IsDraftMode());
    fIn.quality = PF_Quality_LO;
    EXPECT_EQ(1, fHost.GetQuality());
    EXPECT_TRUE(fHost.IsDraftMode());
    EXPECT_EQ(0, fHost.GetPart());
    EXPECT_EQ(1, fHost.GetTotal());
    // Called through the base the same object gives the default length, so the two functions are
    // bound by the static type. Code that holds a Host and code that holds an AEHost see different
    // totals.
    EXPECT_EQ(30, static_cast<Host&>(fHost).GetTotal());
    EXPECT_EQ(ShortRect(0, 0, 0, 0), fHost.GetDestinationBox());
}

TEST_F(AEHostTest, AnInterruptIsLatched) {
    // The first report may go on, the second is cancelled. The last two return true without
    // asking, hence four reports and two calls. A third call would find the script empty and get
    // 0, as if the user had not cancelled.
    gProgressAnswers = {0, kEffectErrInterruptCancel};
    EXPECT_FALSE(fHost.ProgressReport(1, 10));
    EXPECT_TRUE(fHost.ProgressReport(2, 10));
    EXPECT_TRUE(fHost.ProgressReport(3, 10));
    EXPECT_TRUE(fHost.ProgressReport(0, 0));
    EXPECT_EQ(2, gProgressCalls);
    // The cancel code is stored in the shell too, so it is still there for the shell call once the
    // host is gone.
    EXPECT_EQ(kEffectErrInterruptCancel, fShell.GetErrorStatus());
    EXPECT_EQ(kEffectErrInterruptCancel, fHost.GetErrorStatus());
}

TEST_F(AEHostTest, GeneratorsAndQueueJobsDoNotReport) {
    gEffect.generator = true;
    // A cancel is waiting in the script, so a report that did reach the callback would show in the
    // answer as well as in the count.
    gProgressAnswers = {kEffectErrInterruptCancel};
    EXPECT_FALSE(fHost.ProgressReport(1, 10));
    EXPECT_EQ(0, gProgressCalls);

    gEffect.generator = false;
    ScopedProcessorCount cpus(2);
    BankQueue queue;
    struct Report : Job {
        AEHost* host;
        // Starts as true so that the false expected below can only come from Process having run.
        bool answer = true;
        void Process() override { answer = host->ProgressReport(1, 2); }
    } job;
    job.host = &fHost;
    queue.SubmitJob(&job);
    // The job lives on this stack and its answer is written by Process, so it must be finished
    // before the answer is read and before the case returns.
    queue.WaitForAllJobsDone(1);
    EXPECT_FALSE(job.answer);
    EXPECT_EQ(0, gProgressCalls);
}

TEST_F(AEHostTest, ErrorsBecomeAlertsFromTheStringList) {
    // The shell probe's string list 420 holds the alert texts.
    HMODULE probe = LoadLibraryExA(ShellProbePath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(nullptr, probe);
    // Alert texts are looked up in this module from here on, which is why the instance is reset
    // before the module is freed at the end.
    SetResourceInstance(probe);
    struct Case {
        SInt16 status;
        const char* text;
    } cases[] = {
        {memFullErr, "There is not enough memory available to complete the operation.  Please make "
                     "more memory available by closing windows or quitting other applications, and "
                     "try again."},
        {ioErr, "These settings are not compatible with this version of Vornak Strata Ravarara."},
        {paramErr, "Host Error. Read from bad handle."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        // Cleared for each row, so that message and flag come from this report and not from the
        // row before.
        std::memset(&fOut, 0, sizeof fOut);
        fHost.SetErrorStatus(c.status);
        EXPECT_EQ(c.status, fHost.ReportError());
        // The message is cut to the host's 255 characters.
        EXPECT_EQ(std::string(c.text).substr(0, 255), fOut.return_msg);
        EXPECT_NE(0, fOut.out_flags & PF_OutFlag_DISPLAY_ERROR_MESSAGE);
    }
    std::memset(&fOut, 0, sizeof fOut);
    // With no error, ReportError returns 0 and leaves the output record untouched.
    fHost.SetErrorStatus(0);
    EXPECT_EQ(0, fHost.ReportError());
    EXPECT_EQ(0, fOut.out_flags);
    // A missing entry shows nothing.
    fHost.PostAlert(200);
    EXPECT_EQ(0, fOut.out_flags);
    SetResourceInstance(nullptr);
    FreeLibrary(probe);
}

TEST_F(AEHostTest, TheDestinationSharesTheWorldsPixels) {
    PixWorld world(8, 5);
    fHost.SetDestination(world);
    // Equal addresses mean the pixels are shared and not copied: drawing into the host's frame
    // changes world, which has to outlive that use.
    EXPECT_EQ(world.BaseAddress(), fHost.GetDestFrame().BaseAddress());
    // The box is top, left, bottom, right, so a world 8 wide and 5 high ends in 5, 8.
    EXPECT_EQ(ShortRect(0, 0, 5, 8), fHost.GetDestinationBox());
}

} // namespace
