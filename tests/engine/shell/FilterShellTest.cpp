// The shell's initialisation and command dispatch, seen by an effect run
// through the entry frame and the host library.
#include "shell/FilterShell.h"

#include "ShellHarness.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

using namespace zkt;
using harness::gEffect;
using zkthost::EffectInstance;
using zkthost::FourCC;
using zkthost::HostOptions;

namespace {

// The host flags and gEffect are global, so they are reset on both sides of each test; a host once
// identified would otherwise carry over into the next.
class FilterShellTest : public ::testing::Test {
protected:
    void SetUp() override { harness::Reset(); }
    void TearDown() override { harness::Reset(); }
};

// The cases pin the borders. AE 12.9 does not count as ae5 and 12.10 does, so the minor version is
// compared as a number and not as a decimal. For the AE signature the process name is looked at as
// well: it must contain the full, lower-case "combustion", and then it outweighs the version. The
// signature 'Cbst' gives the same host type but does not set the flag.
TEST_F(FilterShellTest, IdentifiesTheHost) {
    struct Case {
        uint32_t app;
        int16_t major, minor;
        const char* process;
        AEHostType type;
        bool ae5, combustion, premiere;
    } cases[] = {
        {FourCC('F', 'X', 'T', 'C'), 10, 0, "/opt/ae/AfterFX", kHostAE, false, false, false},
        {FourCC('F', 'X', 'T', 'C'), 11, 8, "/opt/ae/AfterFX", kHostAE11, false, false, false},
        {FourCC('F', 'X', 'T', 'C'), 12, 9, "/opt/ae/AfterFX", kHostAE12, false, false, false},
        {FourCC('F', 'X', 'T', 'C'), 12, 10, "/opt/ae/AfterFX", kHostAE12, true, false, false},
        {FourCC('F', 'X', 'T', 'C'), 13, 0, "/opt/ae/AfterFX", kHostAE13, true, false, false},
        {FourCC('F', 'X', 'T', 'C'), 13, 0, "/opt/c/combustion4.exe", kHostCombustion, false, true,
         false},
        {FourCC('F', 'X', 'T', 'C'), 13, 0, "/opt/c/Combustion4.exe", kHostAE13, true, false,
         false},
        {FourCC('F', 'X', 'T', 'C'), 13, 0, "/opt/c/combustio.exe", kHostAE13, true, false, false},
        {FourCC('A', 'V', 'X', '0'), 13, 0, "", kHostAVX, false, false, false},
        {FourCC('V', 'E', 'f', 'x'), 13, 0, "", kHostVKF, false, false, false},
        {FourCC('P', 'r', 'M', 'r'), 13, 0, "", kHostPremierePro, false, false, true},
        {FourCC('C', 'b', 's', 't'), 13, 0, "", kHostCombustion, false, false, false},
        {FourCC('8', '4', '4', 'x'), 13, 0, "", kHost844x, false, false, false},
        {FourCC('P', 'S', 'h', 'p'), 13, 0, "", kHostNone, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.process);
        // Needed for each case, because a host that has been recognised is kept and would answer
        // for the cases after it.
        harness::Reset();
        PF_InData in = {};
        in.appl_id = c.app;
        in.version = PF_SpecVersion{c.major, c.minor};
        EXPECT_EQ(c.type, IdentifyHostApplication(&in, c.process));
        EXPECT_EQ(c.ae5, xIsRunningAE5);
        EXPECT_EQ(c.combustion, xIsRunningCombustion);
        EXPECT_EQ(c.premiere, xIsRunningPRM);
    }
}

// An unrecognised host is not remembered, so the second call looks again and finds AE 11. From
// then on the answer stays, even when the record names another host.
TEST_F(FilterShellTest, UnknownHostIsAskedAgainKnownHostIsKept) {
    PF_InData in = {};
    in.appl_id = FourCC('P', 'S', 'h', 'p');
    EXPECT_EQ(kHostNone, IdentifyHostApplication(&in, ""));
    in.appl_id = FourCC('F', 'X', 'T', 'C');
    in.version = PF_SpecVersion{11, 0};
    EXPECT_EQ(kHostAE11, IdentifyHostApplication(&in, ""));
    in.appl_id = FourCC('A', 'V', 'X', '0');
    EXPECT_EQ(kHostAE11, IdentifyHostApplication(&in, ""));
}

TEST_F(FilterShellTest, TheMakersHostIsMarkedByItsRecordsAndWinsFromThenOn) {
    HostOptions options;
    options.makerHost = true;
    EffectInstance host(harness::Entry, options);
    ASSERT_EQ(0, host.Send(PF_Cmd_GLOBAL_SETUP));
    // Set while the command ran, from the host's own records. The record built below carries AE's
    // signature, and the flag still wins over it.
    EXPECT_TRUE(xIsRunningVKF);
    PF_InData in = {};
    in.appl_id = FourCC('F', 'X', 'T', 'C');
    in.version = PF_SpecVersion{13, 0};
    EXPECT_EQ(kHostVKF, IdentifyHostApplication(&in, ""));
}

// Rendering commands scale the full size: 720 * 1/2 = 360, 486 * 1/2 = 243 and 486 * 1/3 = 162. A
// denominator of 0 cannot be divided by, so that side falls back to the input layer while the
// other is scaled as usual. The two parameter commands see no size at all.
TEST_F(FilterShellTest, PixelSizeFollowsDownsamplingForRenderingCommands) {
    struct Case {
        int32_t command;
        uint32_t denX, denY;
        SInt32 width, height;
    } cases[] = {
        {PF_Cmd_RENDER, 2, 2, 360, 243},         {PF_Cmd_FRAME_SETUP, 2, 3, 360, 162},
        {PF_Cmd_RENDER, 0, 2, 720, 243}, // the input layer's (downsampled) size
        {PF_Cmd_USER_CHANGED_PARAM, 2, 2, 0, 0}, {PF_Cmd_UPDATE_PARAMS_UI, 2, 2, 0, 0},
        {PF_Cmd_ABOUT, 2, 2, 720, 486}, // unscaled
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        HostOptions options;
        options.width = 720;
        options.height = 486;
        options.downsampleX = PF_RationalScale{1, c.denX};
        options.downsampleY = PF_RationalScale{1, c.denY};
        EffectInstance host(harness::Entry, options);
        // Starts at -1, as 0 is a valid answer for two of the commands.
        SInt32 width = -1, height = -1;
        gEffect.before = [&](FilterShell& shell) {
            width = shell.PixelWidth();
            height = shell.PixelHeight();
        };
        // The status does not matter here; the sizes are taken before the command is carried out.
        host.Send(c.command);
        EXPECT_EQ(c.width, width);
        EXPECT_EQ(c.height, height);
    }
}

// Twice the step is allowed a small error: with a step of 1000, 2009 still counts as fields and
// 2011 does not. The second field is an odd number of whole steps: 100 / 100 = 1 is odd, 250 / 100
// = 2 is even. The duration is the step over the scale, 100 / 2500 = 0.04 s, and -1 when there are
// no fields.
TEST_F(FilterShellTest, FieldRenderingWhenTheLocalStepIsTwiceTheStep) {
    struct Case {
        int32_t step, localStep, time;
        bool fields, second;
        float duration;
    } cases[] = {
        {100, 200, 0, true, false, 0.04f},       {100, 200, 100, true, true, 0.04f},
        {100, 200, 250, true, false, 0.04f},     {1000, 2009, 3000, true, true, 0.4f},
        {1000, 2011, 1000, false, false, -1.0f}, {100, 100, 100, false, false, -1.0f},
        {0, 2, 3, true, true, 0.0004f}, // a step of 0 counts as 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.localStep * 1000 + c.time);
        HostOptions options;
        options.timeStep = c.step;
        options.timeScale = 2500;
        options.localTimeStep = c.localStep;
        EffectInstance host(harness::Entry, options);
        host.SetCurrentTime(c.time);
        bool fields = false, second = false;
        float duration = 0;
        gEffect.before = [&](FilterShell& shell) {
            fields = shell.IsFieldRendering();
            second = shell.IsSecondField();
            duration = shell.GetFrameDuration();
        };
        host.Send(PF_Cmd_RENDER);
        EXPECT_EQ(c.fields, fields);
        EXPECT_EQ(c.second, second);
        EXPECT_FLOAT_EQ(c.duration, duration);
    }
}

// Each input sits where plain 32-bit arithmetic breaks: INT32_MIN / -1 is 2^31, one more than
// fits, and the width is INT32_MAX * INT32_MAX. Both results must be cut to the range and not wrap
// or trap.
TEST_F(FilterShellTest, HostileTimesAndSizesDoNotOverflow) {
    HostOptions options;
    options.timeStep = -1;
    options.localTimeStep = -2;
    options.width = INT32_MAX;
    options.downsampleX = PF_RationalScale{INT32_MAX, 1};
    EffectInstance host(harness::Entry, options);
    host.SetCurrentTime(INT32_MIN);
    // Set to values other than the expected ones, so a hook that did not run is noticed.
    SInt32 width = 0, frame = 1;
    bool second = false;
    gEffect.before = [&](FilterShell& shell) {
        width = shell.PixelWidth();
        frame = shell.GetCurrentFrameNumber();
        second = shell.IsSecondField();
    };
    host.Send(PF_Cmd_RENDER);
    EXPECT_EQ(INT32_MAX, width);
    EXPECT_EQ(INT32_MAX, frame); // 2^31 cut to the 32-bit range
    EXPECT_FALSE(second);
}

TEST_F(FilterShellTest, GlobalSetupAnswersVersionAndOutFlags) {
    // The flags depend on the build: the 16-bit one has the bit 0x2000000 in addition.
    const SInt32 shell = ZKT_IS_16BIT ? 0x6008011 : 0x4008011;
    EffectInstance host(harness::Entry);
    ASSERT_EQ(0, host.Send(PF_Cmd_GLOBAL_SETUP));
    EXPECT_EQ(0x00180E01u, host.LastOutData().my_version);
    EXPECT_EQ(shell, host.LastOutData().out_flags);
    EXPECT_EQ(0, host.LastOutData().out_flags2);

    // Neither bit is among the shell's, so the result shows both sets combined. The second flag
    // word is different: it is answered as the effect gives it, here 0x30, with nothing added.
    gEffect.ownOutFlags = 0x204;
    gEffect.customOutFlags2 = true;
    gEffect.outFlags2 = 0x30;
    ASSERT_EQ(0, host.Send(PF_Cmd_GLOBAL_SETUP));
    EXPECT_EQ(shell | 0x204, host.LastOutData().out_flags);
    EXPECT_EQ(0x30, host.LastOutData().out_flags2);

    // The dynamic-flags query answers the same flags.
    ASSERT_EQ(0, host.Send(PF_Cmd_QUERY_DYNAMIC_FLAGS));
    EXPECT_EQ(shell | 0x204, host.LastOutData().out_flags);
}

// A command's result becomes the status if none is set yet. It is cut to 16 bits first, so 0x12345
// gives 0x2345, 0x1FFFF gives 0xFFFF, which is -1, and 0x10000 gives 0 and counts as success.
TEST_F(FilterShellTest, TheFirstNonZeroResultIsTheStatus) {
    EffectInstance host(harness::Entry);
    // A command without a dialog answers 1.
    EXPECT_EQ(1, host.Send(PF_Cmd_DO_DIALOG));

    struct Case {
        SInt32 earlier; // status the effect set before the command
        SInt32 result;  // the command's result
        PF_Err status;
    } cases[] = {
        {0, 0x12345, 0x2345}, // the low 16 bits, as a signed value
        {0, 0x1FFFF, -1},
        {0, 0x10000, 0}, // low bits zero: no status
        {7, 9, 7},       // an earlier status stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        gEffect.dialogResult = c.result;
        gEffect.before = [&](FilterShell& shell) {
            // Runs before the command. In the cases with an earlier status of 0 this call changes
            // nothing, as zero is ignored.
            shell.SetErrorStatus(static_cast<SInt16>(c.earlier));
        };
        EXPECT_EQ(c.status, host.Send(PF_Cmd_DO_DIALOG));
    }
}

// Unlike a command's result, a direct call replaces a status that is already there. Zero is
// ignored, so an effect cannot clear an error this way.
TEST_F(FilterShellTest, SetErrorStatusReplacesButIgnoresZero) {
    EffectInstance host(harness::Entry);
    SInt16 seen[3] = {};
    gEffect.before = [&](FilterShell& shell) {
        shell.SetErrorStatus(5);
        seen[0] = shell.GetErrorStatus();
        shell.SetErrorStatus(0);
        seen[1] = shell.GetErrorStatus();
        shell.SetErrorStatus(-6);
        seen[2] = shell.GetErrorStatus();
    };
    // The about command itself succeeds with 0, so the last status set in the hook is the one the
    // host gets.
    EXPECT_EQ(-6, host.Send(PF_Cmd_ABOUT));
    EXPECT_EQ(5, seen[0]);
    EXPECT_EQ(5, seen[1]);
    EXPECT_EQ(-6, seen[2]);
}

TEST_F(FilterShellTest, AboutTextGoesToTheReturnMessage) {
    EffectInstance host(harness::Entry);
    ASSERT_EQ(0, host.Send(PF_Cmd_ABOUT));
    // The shell adds the return character; the effect's text does not have it.
    EXPECT_EQ("About the test effect\r", host.ReturnMessage());

    // 255 characters and the return do not fit: the message keeps 255 and
    // its terminator.
    gEffect.about = std::string(255, 'a');
    ASSERT_EQ(0, host.Send(PF_Cmd_ABOUT));
    EXPECT_EQ(std::string(255, 'a'), host.ReturnMessage());
    EXPECT_EQ('\0', host.LastOutData().return_msg[255]);

    // A failing about text leaves the message alone.
    gEffect.aboutResult = 3;
    EXPECT_EQ(3, host.Send(PF_Cmd_ABOUT));
    // The long message of the call before is not seen again either: the host starts each call with
    // an empty one.
    EXPECT_EQ("", host.ReturnMessage());
}

TEST_F(FilterShellTest, AboutUnderAvidAnswersNothing) {
    EffectInstance host(harness::Entry);
    xIsRunningAVX = true;
    // Would come back as the status if the about text's result were used. The 0 below shows that
    // under Avid it is not.
    gEffect.aboutResult = 3;
    EXPECT_EQ(0, host.Send(PF_Cmd_ABOUT));
    EXPECT_EQ("", host.ReturnMessage());
}

// The effect's size and origin reach the host just when it has a frame set-up and that succeeds.
// Otherwise the host's own width of 40 stands.
TEST_F(FilterShellTest, FrameSetupHandsTheEffectsSizeToTheHost) {
    HostOptions options;
    options.width = 40;
    options.height = 30;
    EffectInstance host(harness::Entry, options);
    // Without a frame set-up nothing changes.
    ASSERT_EQ(0, host.Send(PF_Cmd_FRAME_SETUP));
    EXPECT_EQ(40, host.LastOutData().width);

    gEffect.frameSetup = true;
    ASSERT_EQ(0, host.Send(PF_Cmd_FRAME_SETUP));
    // The harness's effect asks for twice the width, 2 * 40, and leaves the height alone.
    EXPECT_EQ(80, host.LastOutData().width);
    EXPECT_EQ(30, host.LastOutData().height);
    EXPECT_EQ(3, host.LastOutData().origin.h);
    EXPECT_EQ(4, host.LastOutData().origin.v);

    gEffect.frameSetupResult = 8;
    EXPECT_EQ(8, host.Send(PF_Cmd_FRAME_SETUP));
    // The failing set-up had asked for 80 too, but with a status of 8 its size is not passed on.
    EXPECT_EQ(40, host.LastOutData().width);
}

// A command the shell has no use for is not an error: the host gets 0 and can go on.
TEST_F(FilterShellTest, CommandsWithoutHandlerAnswerZero) {
    EffectInstance host(harness::Entry);
    for (int32_t command : {2, 16, 17, 19, 22, 40})
        EXPECT_EQ(0, host.Send(command)) << command;
}

TEST_F(FilterShellTest, EffectWindowEventOnRowZeroTouchesNothing) {
    EffectInstance host(harness::Entry);
    // Built by hand with row 0, the input layer, which has no control of the effect's to handle a
    // click. The test asks for a plain 0 and no access to the window that is missing here.
    PF_EventContext context = {PF_Window_EFFECT, 0, 0, 0};
    PF_EventExtra event = {};
    event.context = &context;
    event.e_type = PF_Event_DO_CLICK;
    EXPECT_EQ(0, host.Send(PF_Cmd_EVENT, &event));
}

TEST_F(FilterShellTest, DisplayNamesAreFilledOnce) {
    EffectInstance host(harness::Entry);
    // The names are static and filled in while a call is handled, so one command has to be sent
    // before they are read. Any command would do; this one needs no set-up.
    host.Send(PF_Cmd_ABOUT);
    EXPECT_STREQ("ZKT", FilterShell::kStrVornakHeader);
    EXPECT_STREQ("ZKT Lens Flare Adv", FilterShell::kStrLensFlareAdvance);
    // Two names for the same text, compared by content and not by address.
    EXPECT_STREQ(FilterShell::kStrComposite, FilterShell::kStrAdvComposite);
    EXPECT_STREQ("ZKT Misalignment", FilterShell::kStrMisalignment);
}

} // namespace
