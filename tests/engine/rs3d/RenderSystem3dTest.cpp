/*
 * Drives the OpenGL render system from outside and checks it by the bytes it leaves in memory, the
 * contexts left current and the error codes it reports. A typical test begins a render on an
 * image, draws one coloured row over another colour, ends the render so that the pixels are read
 * back, and compares stored bytes. A second group writes renderer name, driver version and texture
 * memory straight into the hardware statics and checks the rating they produce. Nearly everything
 * under test is static and shared by the whole process, so the fixtures set it up before each test
 * and put it back afterwards. Calls to Begin and End pair up, even where a Begin was refused for
 * want of a free level.
 */
#include "rs3d/RS3dBaseView.h"
#include "rs3d/RS3dHardwareManager.h"
#include "rs3d/RS3dOffScreen.h"
#include "rs3d/RenderSystem3d.h"

#include "files/CVkfAppInterface.h"
#include "platform/HostKinds.h"
#include "platform/XGWorld.h"
#include "support/CLogger.h"

#include "zktport/Alerts.h"
#include "zktport/DeviceContext.h"
#include "zktport/LastError.h"
#include "zktport/Modules.h"
#include "zktport/Replies.h"
#include "zktport/Wgl.h"
#include "zktport/Windows.h"

#include "RS3dTestSupport.h"
#include "RegistryHome.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

// Mesa keeps a few small records per buffer size it was bound to, and
// never frees them: not ours to mend.
extern "C" const char* __lsan_default_suppressions() {
    // LeakSanitizer looks this function up by its exact C name and reads one pattern per line. A
    // leak is dropped when a frame of its allocation stack matches, so leaks elsewhere in the
    // program are still reported.
    return "leak:libOSMesa.so\n";
}

// The tests reach the error setter, the level array, the nesting counter and the view viewport
// only through the forwarding class below, so a change to one of those members needs an edit here
// and not in each test.
ZKT_BEGIN_NAMESPACE

class RenderSystem3dTestAccess {
public:
    // Lets a test plant an error code, either 0 to start from a known state or a stale one such as
    // 5 to see whether the next call is misled by it.
    static int SetError(int code) { return RenderSystem3d::SetError(code); }
    // Points at the first element of the level array: index 0 is the outermost off-screen render,
    // index 1 the one nested in it.
    static RS3dOffScreen* Levels() { return RenderSystem3d::OffScreenContexts(); }
    // Forced ends leave the nesting where it was.
    static void ForgetNesting() { RenderSystem3d::fNestingLevel = -1; }
    static bool VerifyHardwareInfo() { return RS3dHardwareManager::VerifyHardwareInfo(); }
    static UInt32 SlowTransferThreshold(UInt32 ms) {
        return RS3dHardwareManager::SlowTransferThreshold(ms);
    }
    // Takes a plain int so that the test tables and the saved value from GetSoftErr can be passed
    // without naming the enum.
    static void SetSoftErr(int error) { RS3dHardwareManager::SetSoftErr(eRS3dHw_Error(error)); }
    static bool SoftErrorMessagePending() { return RS3dHardwareManager::fSoftErrorMessagePending; }
    static void SetSoftErrorMessagePending(bool pending) {
        RS3dHardwareManager::fSoftErrorMessagePending = pending;
    }
    static int LastGLError() { return RenderSystem3d::fLastGLError; }
    static HGLRC ViewContext(const RS3dBaseView& view) { return view.fContext; }
    // The pointer leads to the live values and not to a copy. The view test takes it once during a
    // render and later sees the width in element 2 drop to 0 after End.
    static const int* ViewViewport() { return RenderSystem3d::ViewViewport(); }
    static void ReleaseAllContexts() { RS3dHardwareManager::ReleaseAllContexts(); }
};

ZKT_END_NAMESPACE

using namespace zkt;

namespace {

using rs3dtest::Bytes;
using rs3dtest::FakeApp;
using rs3dtest::StoredBytes;
using rs3dtest::TestView;

// Fills the current level with one colour, and OpenGL's row 0 (the bottom
// row) with another.
void DrawBottomRowOver(int width, int height, const float row[3], const float rest[3]) {
    glViewport(0, 0, width, height);
    // The projection maps one unit to one pixel with y growing upwards, so the rectangle from (0,
    // 0) to (width, 1) covers exactly OpenGL's row 0. Viewport, projection and colour stay set in
    // the current context afterwards, which the nesting test relies on when it draws again later.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, width, 0, height, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(rest[0], rest[1], rest[2], 1.0f);
    // The clear has to come before the rectangle, or it would wipe out the row that the tests look
    // for.
    RenderSystem3d::ClearBuffer(RenderSystem3d::fColorBuffer);
    glColor4f(row[0], row[1], row[2], 1.0f);
    glRecti(0, 0, width, 1);
}

// A file that cannot be opened gives an empty string, so a missing log shows up as a failed search
// in the caller.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Gives each test an initialised render system with error code 0 and an interface of its own.
// Tests that need a first run, or another interface, call Clear and Initialize again themselves.
class RenderSystem3dTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The code outlives a test, so it is zeroed here; otherwise a test that expects GetError
        // to give 0 could see what an earlier one left.
        RenderSystem3dTestAccess::SetError(0);
        RenderSystem3d::Initialize(3, &fApp);
    }
    void TearDown() override {
        // A failed ASSERT leaves a test body at once, possibly with levels still open. They are
        // closed first, then the nesting counter is put back to its value with no level open,
        // since forced ends do not lower it, and only then is the system cleared.
        while (RenderSystem3d::RenderingOffScreen())
            RenderSystem3d::End(true);
        RenderSystem3dTestAccess::ForgetNesting();
        RenderSystem3d::Clear();
    }
    // Lines logged from here on go to a file read by LogText.
    void CaptureLog() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Test name and process id together keep apart the logs of test programs that run at the
        // same time in one temporary directory.
        fLogPath = ::testing::TempDir() + "rs3d-log-" + info->name() + "-" +
                   std::to_string(getpid()) + ".txt";
        // A file left by an earlier process with the same id would otherwise still be there when
        // logging starts, and could spoil the count of logged lines.
        std::remove(fLogPath.c_str());
        CLogger::FileRedirect(fLogPath.c_str());
    }
    // Works once per CaptureLog: the redirect is dropped before the file is read, and the file is
    // deleted afterwards, so a second call would find nothing.
    std::string LogText() {
        CLogger::FileRedirect(nullptr);
        const std::string text = ReadFile(fLogPath);
        std::remove(fLogPath.c_str());
        return text;
    }

    FakeApp fApp;
    std::string fLogPath;
};

// Components are only 0 or 1, so they turn into exactly 0 or 255 in a stored byte and the tests
// can compare without a tolerance.
const float kRed[3] = {1, 0, 0};
const float kBlue[3] = {0, 0, 1};
const float kGreen[3] = {0, 1, 0};

TEST_F(RenderSystem3dTest, InitialisedFromTheInterface) {
    EXPECT_TRUE(RenderSystem3d::fAvailable);
    EXPECT_EQ(3, RenderSystem3d::fUse);
    EXPECT_EQ(1, RenderSystem3d::fAvailableErr);
    EXPECT_TRUE(RenderSystem3d::Use());
    EXPECT_FALSE(RenderSystem3d::Rendering());
    EXPECT_EQ(&fApp, RenderSystem3d::GetVkfApp());
    EXPECT_EQ(0x8035, RenderSystem3d::fPixelType);
    // Only the channel order changes between the two calls to Initialize, so the new pixel type
    // must come from the order. It also shows that a second Initialize without a Clear reads the
    // interface again.
    fApp.order = kChannelOrderBGRA;
    RenderSystem3d::Initialize(3, &fApp);
    EXPECT_EQ(0x1401, RenderSystem3d::fPixelType);

    // Switched off: no use, whatever the render mode; usage is not changed
    // while OpenGL is not available.
    RenderSystem3d::SetRendererUsage(0);
    EXPECT_FALSE(RenderSystem3d::Use());
    RenderSystem3d::fAvailable = false;
    RenderSystem3d::SetRendererUsage(3);
    EXPECT_EQ(0, RenderSystem3d::fUse);
    // Initialize repairs both values changed above: the availability flag that was cleared by hand
    // and the usage that stayed 0.
    RenderSystem3d::Initialize(3, &fApp);
    EXPECT_TRUE(RenderSystem3d::fAvailable);
    EXPECT_EQ(3, RenderSystem3d::fUse);
}

// A machine whose options were never seeded measures, rates the renderer
// and tells the user; the seeded one renders at once.
TEST_F(RenderSystem3dTest, FirstRunToldUnlessSeeded) {
    // SetUp has already initialised the system from the seeded interface. Without this Clear the
    // hardware set-up would count as done, and the unseeded interface would not be put through a
    // first run.
    RenderSystem3d::Clear();
    // The message is given once per process, so the flag is raised again here; otherwise the
    // result would depend on which tests ran earlier.
    RenderSystem3dTestAccess::SetSoftErrorMessagePending(true);
    FakeApp fresh;
    fresh.options.clear();
    RenderSystem3d::Initialize(3, &fresh);
    ASSERT_EQ(1u, fresh.messages.size());
    EXPECT_NE(std::string::npos, fresh.messages[0].find("\n\nSTATUS: Your system's video card "
                                                        "manufacturer is not supported"));
    EXPECT_EQ(0, RenderSystem3d::fUse);
    EXPECT_FALSE(RenderSystem3d::Use());
    // Option 5 holds the render state and option 3 the mark that the hardware was tested. After a
    // first run on an unsupported card the state is 0 and the mark is 1, so the next start does
    // not test again.
    EXPECT_EQ(0u, fresh.options[5]);
    EXPECT_EQ(1u, fresh.options[3]);
    // The measured memory is whole 8 MiB textures of the 256 MiB figure.
    ASSERT_EQ(1u, fresh.options.count(4));
    // The card figure of 268435456 bytes is 32 textures of 8388608 bytes, so a measured value is a
    // multiple of the latter from 0 up to 32 of them. The entry's presence is asserted first
    // because operator[] would create a missing one with the value 0, which passes both checks.
    EXPECT_EQ(0u, fresh.options[4] % 8388608u);
    EXPECT_LE(fresh.options[4], 268435456u);
    EXPECT_EQ(5, RS3dHardwareManager::GetSoftErr());
    RenderSystem3d::Clear();

    // The interface from SetUp carries the seeded options. With those the same machine gets no
    // message, keeps usage 3 and takes the full 256 MiB as its accessible space.
    fApp.messages.clear();
    RenderSystem3d::Initialize(3, &fApp);
    EXPECT_TRUE(fApp.messages.empty());
    EXPECT_EQ(3u, fApp.options[5]);
    EXPECT_EQ(268435456u, RS3dHardwareManager::GetAccesibleSpace());
    ASSERT_TRUE(RenderSystem3d::Use());
    XGWorld world(4, 3);
    RenderSystem3d::Begin(world, false, true);
    ASSERT_TRUE(RenderSystem3d::RenderingOffScreen());
    DrawBottomRowOver(4, 3, kRed, kBlue);
    RenderSystem3d::End(true);
    EXPECT_EQ((Bytes{255, 255, 0, 0}), StoredBytes(world, 0, 3));
}

// End reads OpenGL's bottom row into the first stored row of the world,
// in the channel order the interface asked for.
TEST_F(RenderSystem3dTest, ReadBackRowAndChannelOrder) {
    // Blue is stored as 255, 0, 0, 255 in both orders, because alpha and blue are both 255 and
    // trade places. Only the red row tells the orders apart: 255, 255, 0, 0 against 0, 0, 255,
    // 255.
    const struct {
        eChannelOrder order;
        bool hostWorld;
        Bytes red;
        Bytes blue;
    } cases[] = {
        // Pix32: alpha, red, green, blue bytes.
        {kChannelOrderPix32, false, {255, 255, 0, 0}, {255, 0, 0, 255}},
        {kChannelOrderPix32, true, {255, 255, 0, 0}, {255, 0, 0, 255}},
        // Host order: blue, green, red, alpha bytes.
        {kChannelOrderBGRA, false, {0, 0, 255, 255}, {255, 0, 0, 255}},
        {kChannelOrderBGRA, true, {0, 0, 255, 255}, {255, 0, 0, 255}},
    };
    for (const auto& c : cases) {
        // The number shown on a failure is ten times the channel order plus 1 for a host world,
        // which names the table row.
        SCOPED_TRACE(int(c.order) * 10 + c.hostWorld);
        fApp.order = c.order;
        RenderSystem3d::Initialize(3, &fApp);
        const int w = 13, h = 7;
        // A host world is top-down over the host's memory (with a wider
        // row than its pixels); the engine's own is bottom-up.
        std::vector<uint8_t> memory(size_t(h) * (w + 3) * 4, 0x11);
        // Each row takes (13 + 3) * 4 = 64 bytes, of which 52 are pixels. A read-back that assumed
        // tightly packed rows would put row 1 twelve bytes too early.
        XGWorld host(w, h, (w + 3) * 4, memory.data());
        XGWorld own(w, h);
        XGWorld& world = c.hostWorld ? host : own;
        ASSERT_EQ(!c.hostWorld, world.IsBottomUp());
        RenderSystem3d::Begin(world, false, true);
        ASSERT_TRUE(RenderSystem3d::RenderingOffScreen());
        DrawBottomRowOver(w, h, kRed, kBlue);
        RenderSystem3d::End(true);
        // The first and the last column are both checked, since a wrong row length or a shifted
        // start shows at one edge before the other. Row 1 and the last row must be blue, so the
        // red row is neither doubled nor flipped to the other end.
        for (int x : {0, w - 1}) {
            EXPECT_EQ(c.red, StoredBytes(world, 0, x));
            EXPECT_EQ(c.blue, StoredBytes(world, 1, x));
            EXPECT_EQ(c.blue, StoredBytes(world, h - 1, x));
        }
        if (c.hostWorld) { // past the row's pixels nothing is written
            // With 13 pixels of 4 bytes this is byte 52, the first one after the pixels of row 0,
            // and it must still hold the fill value 0x11.
            EXPECT_EQ(0x11, memory[size_t(w) * 4]);
        }
        EXPECT_EQ(0, RenderSystem3d::NumOffScreenContexts());
        EXPECT_FALSE(RenderSystem3d::Rendering());
        // Ending the outermost render leaves no context current, so the next table row does not
        // start from this one's state.
        EXPECT_EQ(nullptr, wglGetCurrentContext());
    }
}

TEST_F(RenderSystem3dTest, NestedLevelsReadIntoTheirOwnWorlds) {
    XGWorld outer(20, 10), inner(6, 4);
    EXPECT_EQ(0, RenderSystem3d::NumOffScreenContexts());
    RenderSystem3d::Begin(outer, false, true);
    EXPECT_EQ(1, RenderSystem3d::NumOffScreenContexts());
    DrawBottomRowOver(20, 10, kRed, kBlue);
    glColor4f(0, 1, 0, 1); // state the outer level keeps
    // Kept for comparison: the nested render must switch to a different context, and its End must
    // bring back exactly this one.
    const HGLRC outerContext = wglGetCurrentContext();

    RenderSystem3d::Begin(inner, false, true);
    EXPECT_EQ(2, RenderSystem3d::NumOffScreenContexts());
    EXPECT_NE(outerContext, wglGetCurrentContext());
    // The bounds belong to the innermost open level, so they are 6 by 4 here and 20 wide again
    // once the inner render has ended.
    const RS3dRect bounds = RenderSystem3d::GetRenderBounds();
    EXPECT_EQ(6, bounds.right);
    EXPECT_EQ(4, bounds.bottom);
    DrawBottomRowOver(6, 4, kGreen, kRed);
    RenderSystem3d::End(true);

    EXPECT_EQ(1, RenderSystem3d::NumOffScreenContexts());
    EXPECT_TRUE(RenderSystem3d::RenderingOffScreen());
    EXPECT_EQ(outerContext, wglGetCurrentContext());
    EXPECT_EQ(20, RenderSystem3d::GetRenderBounds().right);
    // The inner world got its own picture, green in row 0 and red above. Had its End read from the
    // outer context, row 0 would be red and row 3 blue.
    EXPECT_EQ((Bytes{255, 0, 255, 0}), StoredBytes(inner, 0, 5));
    EXPECT_EQ((Bytes{255, 255, 0, 0}), StoredBytes(inner, 3, 0));
    // The outer frame and its colour are as they were left.
    glRecti(0, 9, 20, 10);
    RenderSystem3d::End(true);
    // Row 9 was drawn after the inner End without setting the projection again. Under the inner
    // projection, only 4 units high, y from 9 to 10 would have been clipped away, so green in that
    // row shows that the outer one is in force.
    EXPECT_EQ((Bytes{255, 255, 0, 0}), StoredBytes(outer, 0, 19));
    EXPECT_EQ((Bytes{255, 0, 0, 255}), StoredBytes(outer, 5, 3));
    EXPECT_EQ((Bytes{255, 0, 255, 0}), StoredBytes(outer, 9, 3));
    EXPECT_EQ(0, RenderSystem3d::NumOffScreenContexts());
}

// A fourth level is refused, and its End undoes only the refusal.
TEST_F(RenderSystem3dTest, FourthLevelRefused) {
    XGWorld a(4, 4), b(4, 4), c(4, 4), d(4, 4);
    RenderSystem3d::Begin(a, false, true);
    RenderSystem3d::Begin(b, false, true);
    RenderSystem3d::Begin(c, false, true);
    const HGLRC third = wglGetCurrentContext();
    EXPECT_EQ(0, RenderSystem3d::GetError());
    // Three levels are the limit. The refused Begin sets error 12 and leaves both the level count
    // and the current context untouched.
    RenderSystem3d::Begin(d, false, true);
    EXPECT_EQ(12, RenderSystem3d::GetError());
    EXPECT_EQ(3, RenderSystem3d::NumOffScreenContexts());
    EXPECT_EQ(third, wglGetCurrentContext());
    // This End answers the refused Begin, so the count stays at 3. Callers can therefore write one
    // End for each Begin without asking whether the level was granted.
    RenderSystem3d::End(true);
    EXPECT_EQ(3, RenderSystem3d::NumOffScreenContexts());
    EXPECT_EQ(third, wglGetCurrentContext());
    // From here each End closes a real level, beginning with that of the third world. Four Begins
    // and four Ends bring the count back to 0.
    RenderSystem3d::End(true);
    EXPECT_EQ(2, RenderSystem3d::NumOffScreenContexts());
    RenderSystem3d::End(true);
    RenderSystem3d::End(true);
    EXPECT_EQ(0, RenderSystem3d::NumOffScreenContexts());
}

TEST_F(RenderSystem3dTest, EndWithNothingOpenAndEmptyWorlds) {
    // With no render open, End reports error 1 and the render bounds are an empty rectangle.
    RenderSystem3d::End(true);
    EXPECT_EQ(1, RenderSystem3d::GetError());
    const RS3dRect none = RenderSystem3d::GetRenderBounds();
    EXPECT_EQ(0, none.right - none.left);
    EXPECT_EQ(0, none.bottom - none.top);

    // A world without pixels still opens its level, and End reads nothing.
    XGWorld empty;
    std::vector<uint8_t> memory(16, 0x22);
    // The world is 4 pixels wide and 0 high over a buffer that would hold exactly one row of 16
    // bytes. If End read even a single row, the fill value 0x22 would be gone.
    XGWorld noPixels(4, 0, 16, memory.data());
    for (XGWorld* world : {&empty, &noPixels}) {
        RenderSystem3d::Begin(*world, false, true);
        EXPECT_EQ(1, RenderSystem3d::NumOffScreenContexts());
        RenderSystem3d::End(true);
        EXPECT_EQ(0, RenderSystem3d::NumOffScreenContexts());
    }
    EXPECT_EQ(std::vector<uint8_t>(16, 0x22), memory);
}

TEST_F(RenderSystem3dTest, HasMoreOffScreenContexts) {
    // A size with a zero or negative side is not turned down; the answer then depends on whether a
    // level is free.
    EXPECT_TRUE(RenderSystem3d::HasMoreOffScreenContexts(0, 50));
    EXPECT_TRUE(RenderSystem3d::HasMoreOffScreenContexts(50, -1));
    // Asking is more than a query: afterwards the first level holds a context and a width of 32,
    // so a caller may find a level prepared although no render was begun.
    EXPECT_TRUE(RenderSystem3d::HasMoreOffScreenContexts(32, 16));
    RS3dOffScreen& first = RenderSystem3dTestAccess::Levels()[0];
    EXPECT_NE(nullptr, first.GetGLContext());
    EXPECT_EQ(32, first.fWidth);

    // A remembered failure at that size is not tried again; another size is.
    RenderSystem3d::DisableOffscreenRendering();
    EXPECT_FALSE(RenderSystem3d::HasMoreOffScreenContexts(32, 16));
    EXPECT_TRUE(RenderSystem3d::HasMoreOffScreenContexts(33, 16));

    XGWorld a(4, 4), b(4, 4), c(4, 4);
    RenderSystem3d::Begin(a, false, true);
    RenderSystem3d::Begin(b, false, true);
    // Two of the three levels are open, so one is left; once the third is open the same question
    // gets the answer no.
    EXPECT_TRUE(RenderSystem3d::HasMoreOffScreenContexts(8, 8));
    RenderSystem3d::Begin(c, false, true);
    EXPECT_FALSE(RenderSystem3d::HasMoreOffScreenContexts(8, 8));
    RenderSystem3d::End(true);
    RenderSystem3d::End(true);
    RenderSystem3d::End(true);

    RenderSystem3d::SetRendererUsage(0);
    RenderSystem3dTestAccess::SetError(5);
    // With the renderer switched off the answer is no even though the levels are free. The call
    // also resets the planted code 5 to 0, so a caller does not read an old error as the reason.
    EXPECT_FALSE(RenderSystem3d::HasMoreOffScreenContexts(8, 8));
    EXPECT_EQ(0, RenderSystem3d::GetError());
}

TEST_F(RenderSystem3dTest, PbufferReusedAndRebuiltWhenLost) {
    CaptureLog();
    XGWorld world(24, 12);
    RS3dOffScreen& level = RenderSystem3dTestAccess::Levels()[0];
    RenderSystem3d::Begin(world, false, true);
    RenderSystem3d::End(true);
    // The pbuffer is still valid after End. The level keeps it so that a later render of the same
    // size can skip building a new one.
    const HPBUFFERARB first = level.fPbuffer;
    ASSERT_TRUE(level.fPbufferValid);
    RenderSystem3d::Begin(world, false, true);
    DrawBottomRowOver(24, 12, kRed, kBlue);
    RenderSystem3d::End(true);
    EXPECT_EQ(first, level.fPbuffer);
    EXPECT_EQ((Bytes{255, 255, 0, 0}), StoredBytes(world, 0, 0));

    // Stands in for the driver taking the pbuffer's memory away. The level only learns of it at
    // the next Begin, which has to replace the buffer before drawing.
    ASSERT_TRUE(zkt_wgl_lose_pbuffer(first));
    RenderSystem3d::Begin(world, false, true);
    // The two colours are swapped against the previous frame, so blue in row 0 cannot be a
    // leftover in the world from the render before the loss.
    DrawBottomRowOver(24, 12, kBlue, kRed);
    RenderSystem3d::End(true);
    EXPECT_TRUE(level.fPbufferValid);
    EXPECT_EQ((Bytes{255, 0, 0, 255}), StoredBytes(world, 0, 0));
    const std::string log = LogText();
    size_t created = 0;
    // Counts the matches by searching on from one character past the last hit. Three renders must
    // give two creations: one for the first render, none for the second, and one after the loss.
    for (size_t at = log.find("Created PBuffer"); at != std::string::npos;
         at = log.find("Created PBuffer", at + 1))
        ++created;
    EXPECT_EQ(2u, created);
    EXPECT_NE(std::string::npos, log.find("pbuffer was lost building new one"));
}

// Without pbuffers a level draws into its hidden window, resized to the
// request.
TEST_F(RenderSystem3dTest, HiddenWindowWhenPbuffersFail) {
    CaptureLog();
    zkt_wgl_fail_pbuffers(1);
    XGWorld world(9, 5);
    RS3dOffScreen& level = RenderSystem3dTestAccess::Levels()[0];
    RenderSystem3d::Begin(world, false, true);
    // The error from the failed pbuffer remains readable although the level did open and can be
    // drawn into, so a nonzero code here does not mean that the render was refused.
    EXPECT_EQ(12, RenderSystem3d::GetError());
    EXPECT_FALSE(level.fPbufferValid);
    ASSERT_NE(nullptr, level.fWindow);
    ASSERT_NE(nullptr, wglGetCurrentContext());
    RECT client{};
    // The client area is measured and not the whole window, because OpenGL draws only into the
    // client area, and that has to be 9 by 5 for the read-back to cover the world.
    GetClientRect(level.fWindow, &client);
    EXPECT_EQ(9, client.right - client.left);
    EXPECT_EQ(5, client.bottom - client.top);
    DrawBottomRowOver(9, 5, kGreen, kRed);
    RenderSystem3d::End(true);
    EXPECT_EQ((Bytes{255, 0, 255, 0}), StoredBytes(world, 0, 8));
    EXPECT_EQ((Bytes{255, 255, 0, 0}), StoredBytes(world, 4, 0));
    const std::string log = LogText();
    EXPECT_NE(std::string::npos, log.find("InitPBuffer wglCreatePbufferARB failed")) << log;

    // Nothing to release on the window's context.
    const HGLRC context = level.GetGLContext();
    level.DestroyPBuffer();
    EXPECT_EQ(context, level.GetGLContext());
}

// Clear during a render releases the levels' pbuffers but leaves the
// nesting where it was.
TEST_F(RenderSystem3dTest, ClearDuringARender) {
    XGWorld world(8, 8);
    RenderSystem3d::Begin(world, false, true);
    RenderSystem3d::Clear();
    // Rendering is off while one level still counts as open. The two are kept separately, so code
    // that needs to know whether a render is running cannot go by the count alone.
    EXPECT_FALSE(RenderSystem3d::Rendering());
    EXPECT_EQ(1, RenderSystem3d::NumOffScreenContexts());
    EXPECT_FALSE(RenderSystem3dTestAccess::Levels()[0].fPbufferValid);
    EXPECT_FALSE(RS3dHardwareManager::fInitialized);
    RenderSystem3d::Initialize(3, &fApp);
    RenderSystem3d::Begin(world, false, true);
    // Since the nesting was not reset, this render lands on the second level and not on the first.
    EXPECT_EQ(2, RenderSystem3d::NumOffScreenContexts());
    // Ends the rendering but leaves the count at 2. This is the state that TearDown's
    // ForgetNesting has to undo before the next test.
    RenderSystem3d::CheckAndForceEndAll();
    EXPECT_FALSE(RenderSystem3d::Rendering());
    EXPECT_EQ(2, RenderSystem3d::NumOffScreenContexts());
}

// A stale error code does not count against the root context.
TEST_F(RenderSystem3dTest, StaleErrorDoesNotDisableOpenGL) {
    RenderSystem3d::Clear();
    // The code is planted after Clear, so that it is present at the moment Initialize builds the
    // root context anew and judges whether that worked.
    RenderSystem3dTestAccess::SetError(5);
    RenderSystem3d::Initialize(3, &fApp);
    EXPECT_TRUE(RenderSystem3d::fAvailable);
    EXPECT_EQ(1, RenderSystem3d::fAvailableErr);
    EXPECT_EQ(3, RenderSystem3d::fUse);
}

// In a fresh process: the first activation is the one that fails.
TEST(RenderSystem3dRoot, FailedRootContextIsCritical) {
    // The threadsafe style starts the test program again for the child process, so its statics are
    // fresh. The fast style only forks and would inherit a root context that earlier tests had
    // already set up.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Only the exit code comes back from the child, so the checks are gathered in two flags and
    // folded into 0 for success or 1 for failure. The second Initialize is there to show that the
    // message count stays at 1.
    EXPECT_EXIT(
        {
            zkt_fail_window_dc(TRUE);
            FakeApp app;
            RenderSystem3d::Initialize(3, &app);
            const bool ok = !RenderSystem3d::fAvailable && RenderSystem3d::fAvailableErr == 2 &&
                            RenderSystem3d::fUse == 0 && RenderSystem3d::GetError() == 12 &&
                            !RS3dHardwareManager::fInitialized;
            // The user is told once why OpenGL is off, and the render state follows.
            const bool told = app.messages.size() == 1 &&
                              app.messages[0] == std::string("Disabling OpenGL:\n") +
                                                     RenderSystem3d::GetErrorString(12) &&
                              app.options[5] == 0;
            RenderSystem3d::Initialize(3, &app);
            std::exit(ok && told && app.messages.size() == 1 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// A name counts only as a whole token between blanks. The list holds GL_EXT_abgr, so its beginning
// GL_EXT_abg is not found, nor is ARB_multitexture, the tail of another token. A name that
// contains a blank is refused even though the same text stands in the list, and so is an empty
// one.
TEST(RS3dHardwareManagerChecks, ExtensionTokens) {
    const char* list = "GL_ARB_multitexture GL_EXT_abgr";
    EXPECT_TRUE(RS3dHardwareManager::isExtensionSupported(list, "GL_EXT_abgr"));
    EXPECT_TRUE(RS3dHardwareManager::isExtensionSupported(list, "GL_ARB_multitexture"));
    EXPECT_FALSE(RS3dHardwareManager::isExtensionSupported(list, "GL_EXT_abg"));
    EXPECT_FALSE(RS3dHardwareManager::isExtensionSupported(list, "ARB_multitexture"));
    EXPECT_FALSE(
        RS3dHardwareManager::isExtensionSupported(list, "GL_ARB_multitexture GL_EXT_abgr"));
    EXPECT_FALSE(RS3dHardwareManager::isExtensionSupported(list, ""));
    // A rejected occurrence does not end the search.
    EXPECT_TRUE(RS3dHardwareManager::isExtensionSupported("GL_Xab GL_X", "GL_X"));
}

TEST(RS3dHardwareManagerChecks, PixelFormatTests) {
    // This format passes each check. The table rows start from it and mostly spoil one property at
    // a time, so the expected code points to the check that fired.
    PIXELFORMATDESCRIPTOR good{};
    good.dwFlags = PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER | PFD_DRAW_TO_WINDOW;
    good.cColorBits = 24;
    good.cAlphaBits = 8;
    good.cDepthBits = 16;
    // Alpha bits are demanded only below 32 colour bits: 24 with no alpha gives error 10, while 32
    // with no alpha passes. The depth limit is 16, so 15 gives error 8.
    const struct {
        DWORD clearFlags, setFlags;
        int colour, alpha, depth;
        int error;
    } cases[] = {
        {PFD_SUPPORT_OPENGL, 0, 24, 8, 16, 3},
        {0, 0, 16, 8, 16, 9},
        {0, 0, 24, 0, 16, 10},
        {0, 0, 32, 0, 16, 0},
        {0, PFD_GENERIC_FORMAT, 24, 8, 16, 7},
        {PFD_DOUBLEBUFFER, 0, 24, 8, 16, 6},
        {0, 0, 24, 8, 15, 8},
        {0, 0, 24, 8, 16, 0},
    };
    for (const auto& c : cases) {
        PIXELFORMATDESCRIPTOR pfd = good;
        // Flags are cleared before others are set, on a copy made fresh for each row, so a change
        // from one row does not carry over to the next.
        pfd.dwFlags = (pfd.dwFlags & ~c.clearFlags) | c.setFlags;
        pfd.cColorBits = BYTE(c.colour);
        pfd.cAlphaBits = BYTE(c.alpha);
        pfd.cDepthBits = BYTE(c.depth);
        // Reset for each row, so that the 0 expected of a passing format is not hidden by the code
        // of the row before.
        RenderSystem3dTestAccess::SetError(0);
        EXPECT_EQ(c.error == 0, RS3dHardwareManager::VerifyPixelFormat(&pfd)) << c.error;
        EXPECT_EQ(c.error, RenderSystem3d::GetError());
    }
    RenderSystem3dTestAccess::SetError(0);
    EXPECT_FALSE(RS3dHardwareManager::VerifyPixelFormat(nullptr));
    EXPECT_EQ(4, RenderSystem3d::GetError());
}

} // namespace

namespace {

// Repeated word for word because the tests compare whole messages. A change to the engine's
// wording, down to a blank, has to be made here too.
const char kUnsupported[] =
    "A component of your system has been detected which is not officially supported by Vornak FX "
    "for OpenGL renders. This means that you cannot use the OpenGL filters (ZKT Glare, ZKT Glint, "
    "ZKT Glitter and ZKT Lens Flare, ZKT Lens Flare Adv).";
// This advice goes with an unsupported card only. When the critical error says that OpenGL could
// not be activated, the expected texts leave it out, since ticking the option would not help.
const char kManualEnable[] =
    "However, you can manually enable OpenGL by ticking Enable OpenGL Filters in the effect's "
    "Options dialog, beside Test OpenGL Hardware. In certain instances, nonsupported hardware may "
    "be able to correctly render the OpenGL filters. If you choose this option and your system "
    "displays distorted frames, you will not be able to use the OpenGL accelerated filters.";

// The rating reads only the statics and the interface; a seeded machine
// (hardware tested) never shows the soft-error message.
class HardwareRating : public ::testing::Test {
protected:
    // Unlike the other fixture this one does not call Initialize. It points the system at its own
    // interface and saves the statics that the tests overwrite.
    void SetUp() override {
        fSavedApp = RenderSystem3d::gVkfApp;
        RenderSystem3d::gVkfApp = &fApp;
        fSavedAvailable = RenderSystem3d::fAvailable;
        fSavedUse = RenderSystem3d::fUse;
        fSavedErr = RenderSystem3d::fAvailableErr;
        fSavedPow2 = RS3dHardwareManager::fNeedsPower2Texture;
        fSavedPow2Side = RS3dHardwareManager::fMaxPower2Dimension;
        fSavedGLVersion = RS3dHardwareManager::fGLVersion;
        fSavedBoard = RS3dHardwareManager::fBoardManufacturer;
        fSavedDriver = RS3dHardwareManager::fDriverVersion;
        fSavedTextureMem = RS3dHardwareManager::fAvailableTextureMem;
        fSavedATI = RS3dHardwareManager::fIsATI;
        fSavedSoft = RS3dHardwareManager::GetSoftErr();
        fSavedCritical = RS3dHardwareManager::GetCriticalErr();
        // The first run's message is told once a process, by whichever
        // OpenGL set-up comes first: these tests start before it.
        fSavedMessagePending = RenderSystem3dTestAccess::SoftErrorMessagePending();
        RenderSystem3dTestAccess::SetSoftErrorMessagePending(true);
    }
    // The texture limits and error codes are the process's: a later test
    // that draws through OpenGL must find them as they were.
    void TearDown() override {
        RS3dHardwareManager::fNeedsPower2Texture = fSavedPow2;
        RS3dHardwareManager::fMaxPower2Dimension = fSavedPow2Side;
        RS3dHardwareManager::fGLVersion = fSavedGLVersion;
        RenderSystem3dTestAccess::SetSoftErr(fSavedSoft);
        RS3dHardwareManager::SetCriticalErr(fSavedCritical);
        // The pointer set in SetUp leads into this fixture object, which is destroyed after the
        // test, so the earlier one has to be back before then.
        RenderSystem3d::gVkfApp = fSavedApp;
        RenderSystem3d::fAvailable = fSavedAvailable;
        RenderSystem3d::fUse = fSavedUse;
        RenderSystem3d::fAvailableErr = fSavedErr;
        // The renderer's texts are read once a process: a later rating or
        // set-up finds the real ones.
        RS3dHardwareManager::fBoardManufacturer = fSavedBoard;
        RS3dHardwareManager::fDriverVersion = fSavedDriver;
        RS3dHardwareManager::fAvailableTextureMem = fSavedTextureMem;
        RS3dHardwareManager::fIsATI = fSavedATI;
        RenderSystem3dTestAccess::SetSoftErrorMessagePending(fSavedMessagePending);
    }
    // Feeds one imagined machine to the rating and keeps its return value in fResult; the verdict
    // itself is read from the statics afterwards.
    void Rate(const char* renderer, const char* driver, UInt32 memory) {
        RS3dHardwareManager::fBoardManufacturer = LogString("%s", renderer);
        RS3dHardwareManager::fDriverVersion = LogString("%s", driver);
        RS3dHardwareManager::fAvailableTextureMem = memory;
        // Cleared before each rating, so a true value afterwards was set by this renderer's text
        // and not by the card rated before it.
        RS3dHardwareManager::fIsATI = false;
        fResult = RenderSystem3dTestAccess::VerifyHardwareInfo();
    }

    FakeApp fApp;
    bool fResult = false;
    CVkfAppInterface* fSavedApp = nullptr;
    bool fSavedAvailable = false;
    UInt8 fSavedUse = 0, fSavedErr = 0;
    bool fSavedPow2 = false;
    UInt32 fSavedPow2Side = 0;
    LogString fSavedGLVersion, fSavedBoard, fSavedDriver;
    UInt32 fSavedTextureMem = 0;
    bool fSavedATI = false;
    int fSavedSoft = 0, fSavedCritical = 0;
    bool fSavedMessagePending = true;
};

// Soft error 4 means supported, 5 an unsupported manufacturer, 7 a driver below the minimum and 8
// too little texture memory; 6 is given to models such as GeForce2 or Matrox G550 whose maker is
// known.
TEST_F(HardwareRating, RendererTextsAndDriverVersions) {
    const UInt32 k256 = 268435456;
    struct Case {
        const char* renderer;
        const char* driver;
        UInt32 memory;
        int softError;
        bool ati;
    };
    const Case cases[] = {
        {"GeForce FX 5900/AGP/SSE2", "6.14.10.5303", k256, 4, false},
        {"GeForce 6800", "6.13.10.2963", k256, 4, false}, // the minimum itself
        {"GeForce 6800", "6.13.10.2962", k256, 7, false}, // one below
        {"GeForce 6800", "6.13.9.9999", k256, 7, false},  // an earlier field decides
        {"GeForce2 MX/AGP/SSE2", "6.14.10.5303", k256, 6, false},
        {"Quadro FX 1000", "6.14.10.4523", k256, 4, false},
        {"NVIDIA OpenGL Engine", "6.13.10.2963", k256, 4, false},
        {"RADEON 9800 PRO x86/SSE2", "6.14.10.4010", k256, 4, true},
        {"Radeon  8500", "6.14.10.6300", k256, 4, true}, // blanks before the model
        {"RADEON 7500 DDR x86/SSE2", "6.14.10.6300", k256, 6, true},
        {"Radeon X800", "6.14.10.6300", k256, 6, true}, // no number after the name
        {"RADEON 9600 x86/SSE2", "6.14.10.4009", k256, 7, true},
        {"FireGL X1 x86/SSE2", "6.14.10.4010", k256, 4, true},
        {"FireGL X1 x86/SSE2", "6.14.10.4009", k256, 7, true},
        {"Rage 128 Pro", "6.14.10.6300", k256, 6, false},
        {"Matrox Parhelia", "1.4.3.5", k256, 4, false},
        {"Matrox Parhelia", "1.4.3.4", k256, 7, false},
        {"Matrox G550", "1.4.3.5", k256, 6, false},
        {"llvmpipe (LLVM 15.0.7, 256 bits)", "", k256, 5, false},
        {"Mesa Intel(R) UHD Graphics 630 (CFL GT2)", "", k256, 5, false},
        // Supported cards with too little texture memory: 32 MiB is enough.
        {"GeForce 6800", "6.14.10.5303", 32 * 1048576, 4, false},
        {"GeForce 6800", "6.14.10.5303", 32 * 1048576 - 1, 8, false},
        {"GeForce 6800", "6.14.10.5303", 0, 8, false},
    };
    for (const Case& c : cases) {
        Rate(c.renderer, c.driver, c.memory);
        EXPECT_EQ(c.softError, RS3dHardwareManager::GetSoftErr()) << c.renderer << " " << c.driver;
        // Of the codes in the table only 4 makes the rating return true and sets fRecognized. The
        // ATI flag is independent of that: a Radeon that is turned down for its model or driver
        // still sets it.
        EXPECT_EQ(c.softError == 4, fResult) << c.renderer;
        EXPECT_EQ(c.softError == 4, RS3dHardwareManager::fRecognized) << c.renderer;
        EXPECT_EQ(c.ati, RS3dHardwareManager::fIsATI) << c.renderer;
    }
    EXPECT_TRUE(fApp.messages.empty());
}

TEST_F(HardwareRating, CriticalHostRefusesEvenSupportedHardware) {
    // The host's refusal outranks the card's own rating. A supported GeForce and llvmpipe, which
    // would otherwise get 5, both end with 9.
    fApp.criticalHost = true;
    Rate("GeForce FX 5900", "6.14.10.5303", 268435456);
    EXPECT_FALSE(fResult);
    EXPECT_EQ(9, RS3dHardwareManager::GetSoftErr());
    Rate("llvmpipe", "", 268435456);
    EXPECT_EQ(9, RS3dHardwareManager::GetSoftErr());
}

TEST_F(HardwareRating, FirstRunToldOnceAndOpenGLSwitchedOff) {
    // Option 3 at 0 makes the machine count as untested, which is what lets the message through;
    // the seeded value would keep the rating silent.
    fApp.options[3] = 0;
    RenderSystem3d::fAvailable = true;
    RenderSystem3d::fUse = 3;
    Rate("llvmpipe (LLVM 15.0.7, 256 bits)", "", 268435456);
    ASSERT_EQ(1u, fApp.messages.size());
    EXPECT_EQ(std::string(kUnsupported) + "\n\nSTATUS: " +
                  "Your system's video card manufacturer is not supported by VornakFX." + "\n\n" +
                  kManualEnable + "\n\n",
              fApp.messages[0]);
    // Telling the user and switching OpenGL off go together: the usage drops to 0 and the same
    // state is written back to the interface in option 5.
    EXPECT_EQ(0, RenderSystem3d::fUse);
    EXPECT_EQ(0u, fApp.options[5]);
    // Never again in the process, nor for a supported card.
    RenderSystem3d::fUse = 3;
    // The usage was set back to 3 by hand and must still be 3 after both ratings, so a rating that
    // shows no message does not switch OpenGL off either.
    Rate("llvmpipe", "", 268435456);
    Rate("GeForce FX 5900", "6.14.10.5303", 268435456);
    EXPECT_EQ(1u, fApp.messages.size());
    EXPECT_EQ(3, RenderSystem3d::fUse);
}

TEST_F(HardwareRating, WithoutOpenGLTheMessageNamesTheCriticalError) {
    fApp.options[3] = 0;
    // Critical error 2 takes the place of the card's status in the message, so the user reads that
    // OpenGL could not be activated and not a verdict on a renderer text that is just "error".
    RS3dHardwareManager::SetCriticalErr(2);
    Rate("error", "error", 0);
    ASSERT_EQ(1u, fApp.messages.size());
    EXPECT_EQ(std::string(kUnsupported) +
                  "\n\nSTATUS: CRITICAL ERROR - Unable to activate OpenGL\n\n",
              fApp.messages[0]);
}

TEST(RS3dHardwareErrors, TextsOfTheIds) {
    EXPECT_STREQ("No reported errors.", RS3dHardwareManager::GetErrorString(0));
    EXPECT_STREQ("Successful.", RS3dHardwareManager::GetErrorString(1));
    EXPECT_STREQ("Supported", RS3dHardwareManager::GetErrorString(4));
    EXPECT_STREQ("OpenGL use is not recommended inside this host. ",
                 RS3dHardwareManager::GetErrorString(9));
    EXPECT_STREQ("Invalid Soft Error ID.", RS3dHardwareManager::GetErrorString(11));
    // Ids outside the table, above it or negative, give a fixed text and not a read past its end.
    EXPECT_STREQ("Internal Error", RS3dHardwareManager::GetErrorString(12));
    EXPECT_STREQ("Internal Error", RS3dHardwareManager::GetErrorString(-1));
}

TEST(RS3dHardwareMeasure, SlowThresholdIsThreeQuartersWithAFloorOfOne) {
    // The result is ms * 3 / 4 rounded down, but at least 1: 10 gives 7 from 7.5, and 1 gives 1
    // where rounding would leave 0. The last pair guards against overflow, since 0xFFFFFFFF * 3
    // cut to 32 bits and then divided by 4 would give 1073741823 instead of 3221225471.
    const std::pair<UInt32, UInt32> cases[] = {
        {0, 1}, {1, 1}, {2, 1}, {3, 2}, {4, 3}, {10, 7}, {0xFFFFFFFF, 3221225471u}};
    for (const auto& c : cases)
        EXPECT_EQ(c.second, RenderSystem3dTestAccess::SlowTransferThreshold(c.first)) << c.first;
}

TEST_F(HardwareRating, ReportLines) {
    RS3dHardwareManager::fBoardManufacturer = LogString("llvmpipe");
    RS3dHardwareManager::fGLVersion = LogString("4.5");
    RS3dHardwareManager::fDriverVersion = LogString("error");
    // The report prints the opposite of this flag: no need for power-of-two sizes appears as
    // "Texture Rectangle:  true".
    RS3dHardwareManager::fNeedsPower2Texture = false;
    // One byte short of 257 MiB. The report must still say 256 MB, so it rounds down.
    RS3dHardwareManager::fAvailableTextureMem = 268435456 + 1048575;
    RS3dHardwareManager::fMaxPower2Dimension = 8192;
    const std::string lines = "Graphics Card:  llvmpipe \nOpenGL Version:  4.5 \n"
                              "Driver Version:  error \nTexture Rectangle:  true \n"
                              "Texture Memory:  256 MB \nTexture Dimension:  8192 x 8192\n"
                              "\nHardware Status:  ";
    struct Case {
        int soft, critical;
        std::string tail;
    };
    // The tail depends on both codes. Supported and successful ends after the testing line, an
    // unsupported card adds both paragraphs, and a critical error adds only the first even when
    // the card itself is supported.
    const Case cases[] = {
        {4, 1, "Supported \nCritical Testing:  Successful."},
        {5, 1,
         std::string("Your system's video card manufacturer is not supported by VornakFX. \n"
                     "Critical Testing:  Successful.\n\n") +
             kUnsupported + "\n" + kManualEnable},
        {4, 2,
         std::string("Supported \nCritical Testing:  CRITICAL ERROR - Unable to activate "
                     "OpenGL\n\n") +
             kUnsupported},
    };
    for (const Case& c : cases) {
        RenderSystem3dTestAccess::SetSoftErr(c.soft);
        RS3dHardwareManager::SetCriticalErr(c.critical);
        // Starting with text already in the string shows that the report is appended and does not
        // replace what the caller has gathered.
        LogString out("before|");
        RS3dHardwareManager::AppendHardwareReport(out);
        EXPECT_EQ("before|" + lines + c.tail, std::string(static_cast<const char*>(out)))
            << c.soft << " " << c.critical;
    }
}

// Alerts and message boxes shown while it lives.
class AlertLog {
public:
    // The sink takes a plain function pointer, so the lambda cannot capture anything; the object
    // travels as the context argument and is cast back inside. The previous sink is saved first so
    // that the destructor can put it back.
    AlertLog() {
        zkt_alert_get_sink(&fSink, &fContext);
        zkt_alert_set_sink(
            [](const char* caption, const char* text, uint32_t, void* self) {
                static_cast<AlertLog*>(self)->fShown.push_back(std::string(caption) + "|" + text);
            },
            this);
    }
    // Besides restoring the sink, this drops message box replies that were queued but not used,
    // which would otherwise answer a box in a later test.
    ~AlertLog() {
        zkt_alert_set_sink(fSink, fContext);
        zkt_ClearReplies(ZKT_REPLY_MESSAGE_BOX);
    }
    // The registered context is the address of this object. A copy's destructor would put the old
    // sink back while the original is still meant to record.
    AlertLog(const AlertLog&) = delete;
    AlertLog& operator=(const AlertLog&) = delete;

    std::vector<std::string> fShown;

private:
    ZktAlertSink fSink = nullptr;
    void* fContext = nullptr;
};

// A view render draws into the view's own context over the area its
// bounds give, returns there after a nested off-screen render, and ends
// with nothing current.
TEST_F(RenderSystem3dTest, ViewRenderAndNestedOffScreen) {
    TestView view(64, 48);
    // The rectangle reads top, left, bottom, right: top 8, left 4, bottom 40, right 60. In the
    // viewport that becomes x 4, width 60 - 4 = 56 and height 40 - 8 = 32.
    view.SetRenderBounds(Rect{8, 4, 40, 60});
    ASSERT_TRUE(RenderSystem3d::CreateRS3dBaseViewContext(&view));
    const HGLRC context = RenderSystem3dTestAccess::ViewContext(view);
    ASSERT_NE(nullptr, context);

    RenderSystem3d::Begin(view, true);
    EXPECT_TRUE(RenderSystem3d::Rendering());
    EXPECT_FALSE(RenderSystem3d::RenderingOffScreen());
    EXPECT_EQ(&view, RenderSystem3d::GetView());
    EXPECT_EQ(context, wglGetCurrentContext());
    const int* viewport = RenderSystem3dTestAccess::ViewViewport();
    // y counts from the bottom of the displayed area.
    EXPECT_EQ(4, viewport[0]);
    // The displayed area is 48 high and the rectangle's bottom edge is at 40 counted from the top,
    // which leaves 8 below it.
    EXPECT_EQ(48 - 40, viewport[1]);
    EXPECT_EQ(56, viewport[2]);
    EXPECT_EQ(32, viewport[3]);
    EXPECT_TRUE((RenderSystem3d::GetRenderBounds() == Rect{8, 4, 40, 60}));
    GLfloat clear[4] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    // Begin on a view sets a grey clear colour. The small tolerance allows for float rounding.
    EXPECT_NEAR(0.733f, clear[0], 1e-3f);

    XGWorld world(5, 3);
    // Opened while the view render is still running. Its End has to return to the view's context
    // and keep the view as the current target, which the checks after it confirm.
    RenderSystem3d::Begin(world, false, true);
    EXPECT_TRUE(RenderSystem3d::RenderingOffScreen());
    EXPECT_NE(context, wglGetCurrentContext());
    DrawBottomRowOver(5, 3, kRed, kBlue);
    RenderSystem3d::End(true);
    EXPECT_EQ((Bytes{255, 255, 0, 0}), StoredBytes(world, 0, 4));
    EXPECT_TRUE(RenderSystem3d::Rendering());
    EXPECT_FALSE(RenderSystem3d::RenderingOffScreen());
    EXPECT_EQ(context, wglGetCurrentContext());
    EXPECT_EQ(&view, RenderSystem3d::GetView());

    // The view's buffer holds the view's drawing.
    glClearColor(0, 1, 0, 1);
    RenderSystem3d::ClearBuffer(RenderSystem3d::fColorBuffer);
    GLubyte pixel[4] = {};
    // The point (10, 10) counts from the bottom left and lies inside the viewport, which spans x
    // from 4 to 60 and y from 8 to 40.
    glReadPixels(10, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ((Bytes{0, 255, 0, 255}), (Bytes{pixel[0], pixel[1], pixel[2], pixel[3]}));

    RenderSystem3d::End(true);
    EXPECT_FALSE(RenderSystem3d::Rendering());
    EXPECT_EQ(nullptr, RenderSystem3d::GetView());
    EXPECT_EQ(nullptr, wglGetCurrentContext());
    EXPECT_EQ(0, viewport[2]);

    // The saved mode still says view, but that view has ended: the next
    // off-screen render ends with nothing current.
    RenderSystem3d::Begin(world, false, true);
    RenderSystem3d::End(true);
    EXPECT_FALSE(RenderSystem3d::Rendering());
    EXPECT_EQ(nullptr, wglGetCurrentContext());
    EXPECT_EQ(0, RenderSystem3d::GetError());
    // This is the last view context, so destroying it also resets the system before TearDown
    // clears it.
    RenderSystem3d::DestroyRS3dBaseViewContext(&view);
}

// Only the first view context initialises the system, only the last one's
// destruction resets it; a view without a device context gets none.
TEST_F(RenderSystem3dTest, ViewContextsCounted) {
    RenderSystem3d::Clear();
    // The creation of a view context takes no interface argument, so the system finds the
    // interface through this static when the first context makes it initialise itself.
    RenderSystem3d::gVkfApp = &fApp;
    fApp.order = kChannelOrderBGRA;
    TestView first(8, 8), second(8, 8);
    ASSERT_TRUE(RenderSystem3d::CreateRS3dBaseViewContext(&first));
    EXPECT_EQ(0x1401, RenderSystem3d::fPixelType); // initialised from the interface
    EXPECT_EQ(3, RenderSystem3d::fUse);
    // Changed between the two creations on purpose: the pixel type must stay as the first one set
    // it, which shows that the second creation did not initialise again.
    fApp.order = kChannelOrderPix32;
    ASSERT_TRUE(RenderSystem3d::CreateRS3dBaseViewContext(&second));
    EXPECT_EQ(0x1401, RenderSystem3d::fPixelType);
    EXPECT_NE(RenderSystem3dTestAccess::ViewContext(first),
              RenderSystem3dTestAccess::ViewContext(second));
    RenderSystem3d::DestroyRS3dBaseViewContext(&first);
    EXPECT_TRUE(RS3dHardwareManager::fInitialized);
    RenderSystem3d::DestroyRS3dBaseViewContext(&second);
    EXPECT_FALSE(RS3dHardwareManager::fInitialized);

    RS3dBaseView blind;
    EXPECT_FALSE(RenderSystem3d::CreateRS3dBaseViewContext(&blind));
    EXPECT_EQ(12, RenderSystem3d::GetError());
    // A view whose context was refused can still be passed to the destroy call, so callers need no
    // separate path after a failed creation.
    RenderSystem3d::DestroyRS3dBaseViewContext(&blind);
    RenderSystem3d::Initialize(3, &fApp);
}

TEST(RS3dBaseViewBounds, EqualRectanglesChangeNothing) {
    // Counts how often the view checks its viewport limit, which makes visible whether a bounds
    // call was treated as a change.
    struct Counting : RS3dBaseView {
        void ValidateMaxViewportSize() override { ++validations; }
        int validations = 0;
    } view;
    view.SetWindowBounds(Rect{10, 20, 100, 200});
    view.SetRenderBounds(Rect{15, 30, 90, 180});
    view.SetRenderBounds(Rect{15, 30, 90, 180});
    // One check for three calls: setting the window bounds caused none, the first render bounds
    // one, and the repeated equal rectangle none.
    EXPECT_EQ(1, view.validations);
    // The offset is the render corner relative to the window corner: 15 - 10 = 5 down and 30 - 20
    // = 10 across.
    EXPECT_EQ(5, view.GetOffset().v);
    EXPECT_EQ(10, view.GetOffset().h);
    view.SetDisplayBounds(Rect{40, 50, 10, 20}); // given the other way round
    // Bottom and right are smaller than top and left here, yet the sizes come out positive: 50
    // against 20 gives a width of 30, and 40 against 10 a height of 30.
    EXPECT_EQ(30, view.ScreenWidth());
    EXPECT_EQ(30, view.ScreenHeight());
    const RS3dBaseView copy(view);
    EXPECT_TRUE((copy.RenderBounds() == Rect{15, 30, 90, 180}));
}

// No renderer library is bound: the RenderMan frame is refused with a
// box, and nothing is open.
TEST_F(RenderSystem3dTest, RenderManUnbound) {
    AlertLog alerts;
    EXPECT_FALSE(RenderSystem3d::Begin("frame.rib", ShortRect(0, 0, 480, 640), false, false));
    ASSERT_EQ(1u, alerts.fShown.size());
    EXPECT_EQ("RenderSystem3d Error|No render man plugin", alerts.fShown[0]);
    EXPECT_FALSE(RenderSystem3d::Rendering());
    // In contrast to the refused fourth level, this failed Begin leaves nothing for End to undo,
    // so End reports error 1 as it does with no render open.
    RenderSystem3d::End(true);
    EXPECT_EQ(1, RenderSystem3d::GetError());
    RenderSystem3d::Clear(); // no renderer context to end
    EXPECT_EQ(1u, alerts.fShown.size());
}

// A GL error in a render is kept aside; the error code does not change.
TEST_F(RenderSystem3dTest, GLErrorsAreKeptOnly) {
    XGWorld world(4, 4);
    RenderSystem3d::Begin(world, false, true);
    // The value is not an OpenGL capability, so the call raises GL_INVALID_ENUM and changes no
    // other state.
    glEnable(0xFFFF);
    RenderSystem3d::ClearBuffer(RenderSystem3d::fColorBuffer);
    EXPECT_EQ(GL_INVALID_ENUM, RenderSystem3dTestAccess::LastGLError());
    // Reading an OpenGL error also clears it. The first ClearBuffer collected the error, so the
    // second finds none and overwrites the kept value with GL_NO_ERROR.
    RenderSystem3d::ClearBuffer(RenderSystem3d::fColorBuffer);
    EXPECT_EQ(GL_NO_ERROR, RenderSystem3dTestAccess::LastGLError());
    RenderSystem3d::End(true);
    EXPECT_EQ(0, RenderSystem3d::GetError());
    // No NVIDIA allocation extension here.
    EXPECT_EQ(0ul, RS3dHardwareManager::MeasureVARMemory(0.5f));
}

// A measuring first run leaves no level pointing at its images.
TEST_F(RenderSystem3dTest, MeasurementForgetsItsImages) {
    RenderSystem3d::Clear();
    FakeApp fresh;
    fresh.options.clear();
    RenderSystem3d::Initialize(3, &fresh);
    // Measuring uses temporary images on the first level. A pointer left there would lead to an
    // image that no longer exists.
    EXPECT_EQ(nullptr, RenderSystem3dTestAccess::Levels()[0].GetWorld());
    RenderSystem3d::Clear();
    // The local interface is destroyed when the body ends, before TearDown runs, so the system is
    // handed back to the fixture's interface, which lives longer.
    RenderSystem3d::Initialize(3, &fApp);
}

// llvmpipe keeps its textures in system memory: it is rated by what it
// holds (the whole card figure), not by how long an upload takes.
TEST_F(RenderSystem3dTest, ASoftwareRendererIsRatedByWhatItHolds) {
    RenderSystem3d::Clear();
    FakeApp fresh;
    fresh.options.clear();
    RenderSystem3d::Initialize(3, &fresh);
    // The exact figure below holds for this software renderer, so the test stops here if another
    // renderer is in use.
    ASSERT_NE(std::string::npos,
              std::string(static_cast<const char*>(RS3dHardwareManager::fBoardManufacturer))
                  .find("llvmpipe"));
    EXPECT_EQ(268435456u, fresh.options[4]);
    EXPECT_EQ(268435456ul, RS3dHardwareManager::GetAccesibleSpace());
    RenderSystem3d::Clear();
    RenderSystem3d::Initialize(3, &fApp);
}

// On an unseeded machine under a host that asks for it, the set-up is
// refused and the user told; nothing is measured and nothing kept.
TEST_F(RenderSystem3dTest, CriticalHostRefusesTheSetUp) {
    RenderSystem3d::Clear();
    FakeApp host;
    host.options.clear();
    host.criticalHost = true;
    RenderSystem3d::Initialize(3, &host);
    EXPECT_EQ(9, RS3dHardwareManager::GetSoftErr());
    ASSERT_EQ(1u, host.messages.size());
    EXPECT_NE(std::string::npos,
              host.messages[0].find("STATUS: OpenGL use is not recommended inside this host. "));
    EXPECT_EQ(0, RenderSystem3d::fUse);
    EXPECT_EQ(0u, host.options[5]);
    EXPECT_EQ(1u, host.options[3]);
    // Looked up with count and not with operator[], which would add the entry and so hide that
    // nothing was measured.
    EXPECT_EQ(0u, host.options.count(4)); // not measured
    EXPECT_FALSE(RS3dHardwareManager::fInitialized);
    RenderSystem3d::Initialize(3, &fApp);
}

// Under Premiere Pro with an NVIDIA driver later than 6.14.10.4523 an
// unseeded machine asks first; No keeps OpenGL off, Yes sets it up.
TEST_F(RenderSystem3dTest, NewNVidiaDriverAsksFirst) {
    RegistryHome home;
    const std::string system = home.path() + "/system";
    std::filesystem::create_directories(system);
    // The running program serves as the driver library through a link in the system directory. Its
    // version 6.14.10.6811 is later than 6.14.10.4523 in the last field, 6811 against 4523, which
    // is enough to bring up the question.
    char self[4096] = "";
    GetModuleFileNameA(nullptr, self, sizeof self);
    // The test program carries the version resource 6.14.10.6811.
    std::filesystem::create_symlink(self, system + "/nvoglnt.dll");
    // A process-wide flag, so it is set back to false after the loop; left on, it would make later
    // tests run as if under that host.
    xIsRunningPRM = true;
    AlertLog alerts;
    const std::string box = "VornakFX Warning|An NVidia driver dll was found later then "
                            "6.14.10.4523\nThis may cause instability. Are you sure you want to "
                            "use OpenGL?";
    for (int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer);
        RenderSystem3d::Clear();
        alerts.fShown.clear();
        FakeApp fresh;
        fresh.options.clear();
        // The box appears inside Initialize and has to find its answer waiting, so the reply is
        // queued beforehand.
        zkt_PushReply(ZKT_REPLY_MESSAGE_BOX, answer, nullptr);
        RenderSystem3d::Initialize(3, &fresh);
        // At least one box is required and only the first is compared, so further alerts during
        // the set-up do not fail the test.
        ASSERT_LE(1u, alerts.fShown.size());
        EXPECT_EQ(box, alerts.fShown[0]);
        // The machine is marked as tested after either answer, but memory is measured and the
        // set-up kept only after Yes.
        EXPECT_EQ(1u, fresh.options[3]);
        EXPECT_EQ(answer == IDYES, RS3dHardwareManager::fInitialized);
        EXPECT_EQ(answer == IDYES, fresh.options.count(4) == 1); // measured
        if (answer == IDNO) {
            EXPECT_EQ(0, RenderSystem3d::fUse);
        }
    }
    xIsRunningPRM = false;
    RenderSystem3d::Clear();
    RenderSystem3d::Initialize(3, &fApp);
}

// What an unload of the engine does releases every context the render
// system made, the hidden window's and the root's included; loaded again,
// it renders.
TEST_F(RenderSystem3dTest, UnloadReleasesEveryContext) {
    XGWorld a(6, 4), b(3, 3);
    RenderSystem3d::Begin(a, false, true);
    // The failure is switched on between the two Begins, so the first level has a pbuffer and the
    // second falls back to a hidden window. Both kinds of context are then open for the release to
    // deal with.
    zkt_wgl_fail_pbuffers(1);
    RenderSystem3d::Begin(b, false, true); // on a hidden window
    RS3dOffScreen* levels = RenderSystem3dTestAccess::Levels();
    ASSERT_FALSE(levels[1].fPbufferValid);
    // The handles are copied out while the contexts exist, because the levels cannot be asked for
    // them once they have been released.
    std::vector<HGLRC> made = {levels[0].GetGLContext(), levels[1].GetGLContext(),
                               RS3dHardwareManager::GetRootContext().GetGLContext()};
    const HWND window = levels[1].fWindow;
    RenderSystem3d::End(true);
    RenderSystem3d::End(true);
    for (HGLRC c : made)
        ASSERT_NE(nullptr, c);

    RenderSystem3dTestAccess::ReleaseAllContexts();
    for (HGLRC c : made) {
        // The last error is zeroed first, so that ERROR_INVALID_HANDLE must come from this delete
        // and not from an earlier call. A delete that succeeded would mean that the release had
        // missed the context.
        SetLastError(0);
        EXPECT_FALSE(wglDeleteContext(c)); // gone already
        EXPECT_EQ(DWORD(ERROR_INVALID_HANDLE), GetLastError());
    }
    // A destroyed window has no device context, so a null result shows that the hidden window went
    // along with its context.
    EXPECT_EQ(nullptr, GetDC(window));

    // Clearing and initialising again stands for loading the engine anew. The render that follows
    // must build its contexts from nothing and still deliver the green bottom row.
    RenderSystem3d::Clear();
    RenderSystem3d::Initialize(3, &fApp);
    ASSERT_TRUE(RenderSystem3d::Use());
    RenderSystem3d::Begin(a, false, true);
    DrawBottomRowOver(6, 4, kGreen, kBlue);
    RenderSystem3d::End(true);
    EXPECT_EQ((Bytes{255, 0, 255, 0}), StoredBytes(a, 0, 5));
}

} // namespace
