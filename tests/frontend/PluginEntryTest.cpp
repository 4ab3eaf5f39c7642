// The entry frame: one effect object per call, the filter ID on the stack
// for exactly the call, failures turned into statuses and the message, the
// version handshake and the hand-over of 8-bit renders.
#include "PluginEntry.h"

#include "EffectFrame.h"
#include "Gasket8Bit.h"
#include "ShellHarness.h"
#include "foundation/LException.h"
#include "params/ParamDescriptionOwner.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>
#include <vector>

using namespace zkt;
using harness::gEffect;
using zkthost::EffectInstance;

namespace {

// Drives the plug-in entry through a simulated host and watches it from two sides: a scripted
// effect with hooks and counters, and a scripted gasket that logs its calls. Each test sets the
// hooks, sends a command and then checks the status, the output flags and the order of calls. The
// harness state is global, so the fixture resets it before and after each test. The teardown also
// checks that effect objects and the filter ID stack are balanced, on failing paths too.
constexpr SInt32 kOutOfMemoryCode = 4;

// A gasket that records what it is asked and answers as told.
class ScriptedGasket : public Gasket8Bit {
public:
    enum Fault { None, Throws };
    bool takes = false;
    Fault fault = None;
    PF_Err answer = 0;
    std::vector<std::string> calls;
    bool objectSeenInit = false;
    // No command sent here has this value, so it shows that the gasket was not asked.
    int32_t commandSeen = -99;

    // The call is logged before the fault is raised, so a throwing gasket still shows in the list.
    // The return value decides whether the render is forwarded.
    bool Init8BitLibrary(FilterShell* filter) override {
        calls.push_back("init");
        commandSeen = filter->GetCommand();
        objectSeenInit = filter->GetInData() != nullptr;
        if (fault == Throws)
            throw LException(ZKT_FOURCC('n', 'i', 'l', 'P'));
        return takes;
    }
    PF_Err AEPluginMain(SInt32, PF_InData*, PF_OutData*, PF_ParamDef**, PF_LayerDef*,
                        void*) override {
        calls.push_back("forward");
        return answer;
    }
    void Free8BitLibrary() override { calls.push_back("free"); }
};

// Owns the host and a 4 by 4 world. Tests change the world's flags, row size or data pointer to
// steer a render towards the gasket or away from it.
class PluginEntry : public ::testing::Test {
protected:
    void SetUp() override {
        harness::Reset();
        // Measured rather than taken as zero, so the check holds whatever the stack contained
        // before the test.
        fDepth = gFilterIDStack().size();
        // Eight bytes per pixel make 128 bytes; the 8-bit layout uses only the first 64.
        fPixels.assign(4 * 4 * 8, 0); // room for a deep world too
        fEightBit = {};
        fEightBit.width = 4;
        fEightBit.height = 4;
        fEightBit.rowbytes = 16;
        fEightBit.data = fPixels.data();
    }
    void TearDown() override {
        // Whatever happened, the stack is as deep as before the call.
        EXPECT_EQ(fDepth, gFilterIDStack().size());
        EXPECT_EQ(gEffect.made, gEffect.destroyed);
        harness::Reset();
    }

    size_t fDepth = 0;
    std::vector<unsigned char> fPixels;
    PF_LayerDef fEightBit;
    EffectInstance fHost{harness::Entry};
};

TEST_F(PluginEntry, TheFilterIDIsOnTopForTheWholeCall) {
    int32_t during = 0;
    // The hook runs inside the call, the only time the pushed ID can be seen; the teardown
    // confirms that it is popped again.
    gEffect.before = [&](FilterShell&) { during = CurrentFilterIDforParameters(); };
    EXPECT_EQ(0, fHost.Send(PF_Cmd_GLOBAL_SETUP));
    EXPECT_EQ(harness::kScriptedFilterID, during);
    EXPECT_EQ(1, gEffect.made);
}

TEST_F(PluginEntry, TheEightBitBuildAnswersTheHandshakeWithoutAnObject) {
    EXPECT_EQ(
        3, harness::Entry(ZKT_Cmd_VERSION_HANDSHAKE, nullptr, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(0, gEffect.made);
}

TEST_F(PluginEntry, ANullInputRecordGives516WithoutAnObject) {
    // Runs once without a gasket and once with one, because the hand-over check comes early and
    // must not touch the missing record either.
    for (Gasket8Bit* gasket : {static_cast<Gasket8Bit*>(nullptr), new Gasket8Bit}) {
        harness::gGasket = gasket;
        for (int32_t command : {PF_Cmd_GLOBAL_SETUP, PF_Cmd_RENDER, PF_Cmd_SEQUENCE_SETUP})
            EXPECT_EQ(kEffectErrBadCallbackParam, fHost.SendRaw(command, false, true)) << command;
        EXPECT_EQ(0, gEffect.made);
        delete gasket;
    }
}

// Each kind of failure maps to one status. A thrown integer or a numeric engine code becomes the
// status itself, and running out of memory gives memFullErr. A four-character engine code keeps a
// status set earlier, such as 99, and otherwise gives 25, as other exceptions do.
TEST_F(PluginEntry, FailuresGiveAStatusAndTheUnspecifiedErrorMessage) {
    struct Case {
        const char* what;
        std::function<void(FilterShell&)> fault;
        PF_Err status;
    } cases[] = {
        {"thrown long", [](FilterShell&) { throw long(ioErr); }, ioErr},
        {"thrown int", [](FilterShell&) { throw int(kEffectErrInterruptCancel); },
         kEffectErrInterruptCancel},
        {"engine exception after a status",
         [](FilterShell& s) {
             // The status set first must survive, since the four-character code that follows is
             // not usable as one.
             s.SetErrorStatus(99);
             throw LException(ZKT_FOURCC('a', 's', 'r', 't'));
         },
         99},
        {"engine numeric code", [](FilterShell&) { throw LException(kOutOfMemoryCode); },
         kOutOfMemoryCode},
        {"other exception", [](FilterShell&) { throw std::runtime_error("x"); }, 25},
        {"out of memory", [](FilterShell&) { throw std::bad_alloc(); }, memFullErr},
        // An effect's engine work keeps a numeric engine code as the status.
        {"engine memory exception under an effect",
         [](FilterShell& s) {
             // The wrapper sits between the exception and the entry frame, so this shows that the
             // number gets through both.
             effectframe::WithEngineStatus(s, [] { throw LException(memFullErr); });
         },
         memFullErr},
        {"engine four-character code under an effect",
         [](FilterShell& s) {
             effectframe::WithEngineStatus(
                 s, [] { throw LException(ZKT_FOURCC('a', 's', 'r', 't')); });
         },
         25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gEffect.before = c.fault;
        EXPECT_EQ(c.status, fHost.Send(PF_Cmd_GLOBAL_SETUP));
        // The flag is checked in every case, so a failure that returns the right status but stays
        // silent is caught.
        EXPECT_NE(0, fHost.LastOutData().out_flags & PF_OutFlag_DISPLAY_ERROR_MESSAGE);
    }
    // With the hook cleared, the failure can come only from creating the object. The entry frame
    // must then report it without an effect to ask.
    gEffect.before = nullptr;
    gEffect.failCreation = true;
    EXPECT_EQ(memFullErr, fHost.Send(PF_Cmd_GLOBAL_SETUP));
    EXPECT_NE(0, fHost.LastOutData().out_flags & PF_OutFlag_DISPLAY_ERROR_MESSAGE);
}

// When the gasket accepts, its answer is returned unchanged and the effect's own render does not
// run.
TEST_F(PluginEntry, AnEightBitRenderGoesToTheGasketFirst) {
    ScriptedGasket gasket;
    harness::gGasket = &gasket;
    gasket.takes = true;
    gasket.answer = 77;
    EXPECT_EQ(77, fHost.Send(PF_Cmd_RENDER, nullptr, &fEightBit));
    EXPECT_EQ((std::vector<std::string>{"init", "forward"}), gasket.calls);
    EXPECT_EQ(PF_Cmd_RENDER, gasket.commandSeen);
    // The gasket reads the command and the input record from the shell, so both must be in place
    // before it is asked.
    EXPECT_TRUE(gasket.objectSeenInit);
    EXPECT_EQ(1, gEffect.made); // made for the gasket only, never initialised
}

// A refusal must fall through to the ordinary render, with nothing forwarded.
TEST_F(PluginEntry, RendersTheGasketDoesNotTakeAreRenderedHere) {
    ScriptedGasket gasket;
    harness::gGasket = &gasket;
    int executed = 0;
    gEffect.before = [&](FilterShell&) { ++executed; };
    fHost.Send(PF_Cmd_RENDER, nullptr, &fEightBit);
    EXPECT_EQ((std::vector<std::string>{"init"}), gasket.calls);
    EXPECT_EQ(1, executed);
    // One object was made to ask the gasket and a second one for the render itself.
    EXPECT_EQ(2, gEffect.made);

    // Deep worlds and worlds without pixels never reach the gasket.
    gasket.calls.clear();
    // Deep pixels take 8 bytes, so a row of four needs 32.
    fEightBit.world_flags = PF_WorldFlag_DEEP;
    fEightBit.rowbytes = 32;
    fHost.Send(PF_Cmd_RENDER, nullptr, &fEightBit);
    // Clearing the deep flag leaves the missing pixels as the only reason to bypass the gasket.
    fEightBit.world_flags = 0;
    fEightBit.data = nullptr;
    fHost.Send(PF_Cmd_RENDER, nullptr, &fEightBit);
    EXPECT_TRUE(gasket.calls.empty());
    EXPECT_EQ(3, executed);
}

TEST_F(PluginEntry, HandOverFailuresAnswerLikeTheOrdinaryPath) {
    ScriptedGasket gasket;
    harness::gGasket = &gasket;
    gasket.fault = ScriptedGasket::Throws;
    // The gasket throws a four-character code with no status set before it, so the result is 25,
    // as in the ordinary path.
    EXPECT_EQ(25, fHost.Send(PF_Cmd_RENDER, nullptr, &fEightBit));
    EXPECT_NE(0, fHost.LastOutData().out_flags & PF_OutFlag_DISPLAY_ERROR_MESSAGE);

    gasket.fault = ScriptedGasket::None;
    // The object is made before the gasket is asked, so a failed creation must end the call
    // without a second init.
    gEffect.failCreation = true;
    EXPECT_EQ(memFullErr, fHost.Send(PF_Cmd_RENDER, nullptr, &fEightBit));
    EXPECT_NE(0, fHost.LastOutData().out_flags & PF_OutFlag_DISPLAY_ERROR_MESSAGE);
    EXPECT_EQ(1u, gasket.calls.size()); // the throwing call only
}

TEST_F(PluginEntry, GlobalSetdownFreesTheGasketBeforeTheEffectsOwn) {
    ScriptedGasket gasket;
    harness::gGasket = &gasket;
    bool freedFirst = false;
    gEffect.before = [&](FilterShell&) {
        // An exact match shows that the free has already happened when the effect runs, and that
        // nothing else was asked of the gasket.
        freedFirst = gasket.calls == std::vector<std::string>{"free"};
    };
    EXPECT_EQ(0, fHost.Send(PF_Cmd_GLOBAL_SETDOWN));
    EXPECT_TRUE(freedFirst);
}

} // namespace
