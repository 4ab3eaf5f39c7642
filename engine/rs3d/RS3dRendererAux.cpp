/*
 * Runs the OpenGL side of the filters: the render thread, the on/off state kept in the user
 * options, the options dialog, simple shapes and the blending of drawn frames. A command is
 * written into one shared slot under the hand-over mutex, run by the thread under the GL lock, and
 * its result or exception is passed back to the waiting caller. CheckGL starts the render system
 * from the options and records what that changed, which OGLInitialize reports. The drawing helpers
 * go through RenderSystem3d, while the compositing functions work directly on 32-bit pixels.
 */
#include "RS3dRendererAux.h"

#include "RS3dHardwareManager.h"
#include "RS3dMaterial.h"
#include "RS3dPixWorld.h"
#include "RS3dScopedState.h"
#include "RenderSystem3d.h"

#include "files/AEUserPrefs.h"
#include "image/PixWorld.h"
#include "platform/AlertBox.h"
#include "platform/HostKinds.h"
#include "platform/ResourceImp.h"
#include "support/LogString.h"
#include "support/SharedArrays.h"

#include "zktport/Dialogs.h"
#include "zktport/DisabledRender.h"
#include "zktport/Resources.h"
#include "zktport/SettingsFile.h"
#include "zktport/Statuses.h"
#include "zktport/Sync.h"
#include "zktport/Wgl.h"
#include "zktport/Windows.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <string>
#include <vector>

ZKT_BEGIN_NAMESPACE

namespace {

// Returned by PostAndWait when an event or the thread could not be created.
constexpr SInt32 kOutOfMemory = -108;
constexpr int kDialogID = 103;
enum { kTestButton = 2000, kEnableBox = 2001 };

// This copy's command slot and thread. The hand-over mutex lets one
// command be in flight at a time, whichever host thread posts it.
struct RenderThreadGlobals {
    // Both events are manual-reset and start unsignalled, so whoever relies on one must reset it:
    // the thread resets command, PostAndWait resets done.
    RenderThreadGlobals()
        : command(CreateEventA(nullptr, TRUE, FALSE, nullptr)),
          done(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}
    // The thread is woken with stop set and waited for before the events are closed, because it
    // waits on command and signals done until it ends.
    ~RenderThreadGlobals() {
        if (thread) {
            stop = true;
            SetEvent(command);
            WaitForSingleObject(thread, INFINITE);
            CloseHandle(thread);
        }
        if (command)
            CloseHandle(command);
        if (done)
            CloseHandle(done);
    }
    RenderThreadGlobals(const RenderThreadGlobals&) = delete;
    RenderThreadGlobals& operator=(const RenderThreadGlobals&) = delete;

    HANDLE command;
    HANDLE done;
    HANDLE thread = nullptr;
    // Atomic because RenderThreadID reads it without taking the mutex.
    std::atomic<DWORD> threadID{0};
    // Held from filling in the slot until the result is read. Releasing it earlier would let
    // another caller overwrite the command.
    std::mutex handover;

    RenderThreadCommand posted = RenderThreadCommand(0);
    RenderThreadWork work = nullptr;
    void* context = nullptr;
    bool oglState = false;
    // Borrowed from the caller of RenderWorkInRenderThread, which stays blocked while the thread
    // uses them.
    const PixWorld* source = nullptr;
    const PixWorld* destination = nullptr;
    // Keeps its value between commands; a command that does no work returns the result of the one
    // before.
    SInt32 result = 0;
    std::exception_ptr error;
    // The unload's request; not a command.
    bool stop = false;

    LogString hardwareInfo;
    // Lets IsOglOn read the stored state on its first call without a host app, and not again.
    bool readOglStateOnce = true;
};

RenderThreadGlobals& Globals() {
    static RenderThreadGlobals globals;
    return globals;
}

// Made at load, as the events must exist before the first command.
const bool kInitRenderThreadGlobals = (Globals(), true);

// Runs on the render thread. Each working case takes the GL lock for its own duration, so OpenGL
// work done under that lock elsewhere cannot overlap it.
SInt32 RunCommand(RenderThreadGlobals& g) {
    switch (g.posted) {
    case eRTComQuit: {
        RS3dGLLock lock;
        RenderSystem3d::Clear();
        return 0;
    }
    case eRTHwTest: {
        RS3dGLLock lock;
        HwTestFunc();
        return 0;
    }
    case eRTChangeGLState: {
        RS3dGLLock lock;
        ChangeOglStateFunc(g.oglState);
        return 0;
    }
    case eRTComRender: {
        // No work is posted when the render command comes through ExecuteInRenderThread, which
        // clears the pointer so that an earlier caller's work and context are not run again.
        if (!g.work)
            return g.result;
        RS3dGLLock lock;
        return g.work(g.context, const_cast<PixWorld&>(*g.source),
                      const_cast<PixWorld&>(*g.destination));
    }
    default:
        return g.result;
    }
}

DWORD RenderThread(void*) {
    RenderThreadGlobals& g = Globals();
    for (;;) {
        WaitForSingleObject(g.command, INFINITE);
        // Reset before the command runs. The next command can be posted only after done is
        // signalled, so this reset cannot swallow it.
        ResetEvent(g.command);
        if (g.stop)
            return 0;
        try {
            g.result = RunCommand(g);
        } catch (...) {
            // An exception leaving the thread function would end the process. It is kept here, and
            // PostAndWait throws it again in the caller's thread.
            g.error = std::current_exception();
        }
        // Reached after success and failure alike; the poster waits without a timeout and would
        // otherwise hang.
        SetEvent(g.done);
    }
}

// Under the hand-over lock: runs the posted command on the thread.
SInt32 PostAndWait(RenderThreadGlobals& g) {
    if (!g.command || !g.done)
        return kOutOfMemory;
    // The thread is made by the first command and then kept. If creation fails the handle stays
    // null, so the next command tries again.
    if (!g.thread) {
        DWORD id = 0;
        g.thread = CreateThread(nullptr, 0, RenderThread, nullptr, 0, &id);
        if (!g.thread)
            return kOutOfMemory;
        g.threadID = id;
    }
    g.error = nullptr;
    // done is still signalled from the previous command. Without this reset, placed before command
    // is set, the wait below would return at once with an old result.
    ResetEvent(g.done);
    SetEvent(g.command);
    WaitForSingleObject(g.done, INFINITE);
    if (g.error) {
        // Copied out and cleared first, so that the shared slot does not keep the exception alive
        // after the throw.
        std::exception_ptr error = g.error;
        g.error = nullptr;
        std::rethrow_exception(error);
    }
    return g.result;
}

// Shows the state actually in force, not the one asked for: a refused request to enable leaves the
// box unticked.
void SetCheck(HWND dialog) {
    SendDlgItemMessageA(dialog, kEnableBox, BM_SETCHECK, IsOglOn() ? BST_CHECKED : BST_UNCHECKED,
                        0);
}

} // namespace

namespace {

// The options the render system's start reads and writes back, as the file
// holds them before and after it.
struct StartOptions {
    // Zero means the hardware has not been tested yet. The three values belong to options 3, 4 and
    // 5 of the user options.
    UInt32 tested = 0;
    UInt32 memory = 0;
    UInt32 state = 0;
};

StartOptions ReadStartOptions(AEUserPrefs& prefs) {
    StartOptions options;
    options.tested = prefs.GetUserPrefsOption(AEUserPrefs::kHardwareMeasured);
    options.memory = prefs.GetUserPrefsOption(AEUserPrefs::kAccessibleMemory);
    options.state = prefs.GetOGLRenderState();
    return options;
}

// What this process's start found in the user options and wrote back, so
// that a render can say why the options differ from what the user gave.
struct StartWrites {
    StartOptions before;
    StartOptions after;
    // Set once OGLInitialize has reported the change; CheckGL resets it together with the two
    // snapshots.
    bool told = false;

    // The hardware was tested, and the test left OpenGL off.
    bool TestSwitchedOff() const {
        // An example that holds: tested goes from 0 to 1, the state read was 3, and the usage is
        // now 0. Had the state's low byte been 0, the user had it off already and the test is not
        // to blame.
        return before.tested == 0 && after.tested != 0 && (before.state & 0xFF) != 0 &&
               RenderSystem3d::fUse == 0;
    }
    // The state read is no state, only its low byte counts.
    bool LowByteTaken() const { return (before.state & 0xFF) != before.state; }
    // The changed options' lines, as "3 1", "4 268435456" and "5 0"; empty
    // when the file holds what it held.
    std::string Wrote() const {
        std::vector<std::string> lines;
        const auto add = [&](UInt32 key, UInt32 was, UInt32 now) {
            if (was != now)
                lines.push_back("\"" + std::to_string(key) + " " + std::to_string(SInt32(now)) +
                                "\"");
        };
        add(AEUserPrefs::kHardwareMeasured, before.tested, after.tested);
        add(AEUserPrefs::kAccessibleMemory, before.memory, after.memory);
        add(AEUserPrefs::kOGLRenderState, before.state, after.state);
        std::string words;
        // The last separator is "and", the earlier ones commas: two changes read "3 1" and "5 0",
        // and three read "3 1", "4 268435456" and "5 0".
        for (size_t i = 0; i < lines.size(); ++i)
            words += (i == 0 ? "" : i + 1 == lines.size() ? " and " : ", ") + lines[i];
        return words;
    }
};

StartWrites& Start() {
    static StartWrites start;
    return start;
}

} // namespace

// Starts the render system from the user options and stores the resulting usage back. With a host
// app set it does nothing, and the figures of Start stay as they were.
void CheckGL() {
    if (RenderSystem3d::gVkfApp)
        return;
    AEUserPrefs* prefs = RenderSystem3d::ProcessUserPrefs();
    // The file is read again first, so that the before snapshot holds what is on disk and not
    // values from an earlier start.
    prefs->ReadPreferences();
    StartWrites& start = Start();
    start = StartWrites();
    start.before = ReadStartOptions(*prefs);
    // Messages are held back from here until the state is written; NoteDisabledRender gives the
    // test's verdict later instead.
    prefs->SetMessageSuppresion(true);
    RenderSystem3d::Initialize(start.before.state & 0xFF, prefs);
    // Too little texture memory overrides whatever state the options ask for, and the 0 is what
    // gets stored below.
    if (RS3dHardwareManager::GetAccesibleSpace() < kRS3dMinimumTextureMemory)
        RenderSystem3d::SetRendererUsage(0);
    prefs->SetOGLRenderState(RenderSystem3d::fUse);
    prefs->SetMessageSuppresion(false);
    // Taken after the state is stored, since Wrote compares the two snapshots to find the changes.
    start.after = ReadStartOptions(*prefs);
}

namespace {

std::string Signed(UInt32 value) {
    return std::to_string(SInt32(value));
}

// What the start wrote over the options and why, for a render that draws
// its picture: "" when it changed nothing.
std::string StartChange(const StartWrites& start, const std::string& options) {
    const std::string wrote = start.Wrote();
    if (wrote.empty())
        return std::string();
    // The low byte case goes first. A state of 259, for example, is taken as 3, and the text names
    // both numbers. When neither case applies, only the lines written are told.
    std::string why;
    if (start.LowByteTaken())
        why = "the user options give the OpenGL render state as " + Signed(start.before.state) +
              " (option 5), of which the OpenGL filters take the low byte, " +
              std::to_string(start.before.state & 0xFF) + "; ";
    else if (start.before.tested == 0)
        why = "this render tested the graphics hardware, as option 3 was 0; ";
    return why + "this render wrote " + wrote + " into " + options;
}

// Tells the host why the card replaces the picture and what brings the
// effect back, as the card itself only points at the options.
void NoteDisabledRender() {
    const char* const enable = "tick \"Enable OpenGL Filters\" in the effect's options dialog";
    const std::string options = AEUserPrefs::OptionsFilePath();
    const StartWrites& start = Start();
    const std::string wrote = start.Wrote();
    const bool stateWritten = start.after.state != start.before.state;
    std::string reason;
    std::string remedy;
    // The causes are tried from the most basic down: no OpenGL at all, a test in this start that
    // switched it off, too little texture memory, and last a state that was simply stored as off.
    if (!RenderSystem3d::fAvailable) {
        reason = std::string("OpenGL cannot be used: ") +
                 RS3dHardwareManager::GetErrorString(RS3dHardwareManager::GetCriticalErr());
        remedy = "make the OpenGL renderer (Mesa's OSMesa) available to the host";
        if (stateWritten) {
            reason += "; this render wrote " + wrote + " into " + options;
            remedy += ", then change the line \"5 0\" to \"5 3\" in " + options;
        }
    } else if (start.TestSwitchedOff()) {
        // The test's own message is held back while the render system
        // starts: its verdict is told here.
        const LogString text(
            "this render tested the graphics hardware, as option 3 was 0, and switched the "
            "OpenGL filters off: the graphics card \"%s\", with %d MB of texture memory, is not "
            "supported (%s)",
            static_cast<const char*>(RS3dHardwareManager::fBoardManufacturer),
            int(RS3dHardwareManager::GetAccesibleSpace() / 1048576),
            RS3dHardwareManager::GetErrorString(RS3dHardwareManager::GetSoftErr()));
        reason = static_cast<const char*>(text);
        if (!wrote.empty())
            reason += "; it wrote " + wrote + " into " + options;
        remedy = std::string(enable) + ", or change the line \"5 0\" to \"5 3\" in " + options +
                 " (the line \"3 1\" keeps the hardware from being tested again)";
        // Editing the state line would not help here, as CheckGL sets the usage to 0 again while
        // the stored memory is below the floor. Ticking the box does, because ChangeOglStateFunc
        // measures anew.
        if (RS3dHardwareManager::GetAccesibleSpace() < kRS3dMinimumTextureMemory)
            remedy = std::string(enable) + " (it measures the texture memory again)";
    } else if (RS3dHardwareManager::GetAccesibleSpace() < kRS3dMinimumTextureMemory) {
        const LogString text("the user options give %d MB of texture memory, below the 16 MB the "
                             "OpenGL filters need",
                             int(RS3dHardwareManager::GetAccesibleSpace() / 1048576));
        // Sizes are kept in bytes and told in MB: 268435456 / 1048576 gives 256.
        reason = static_cast<const char*>(text);
        if (stateWritten)
            reason += ", so this render wrote " + wrote + " into " + options;
        remedy = std::string(enable) + " (it measures the texture memory again)";
    } else {
        const LogString text("the OpenGL filters are switched off in the user options (usage %d, "
                             "where they need 3)",
                             int(RenderSystem3d::fUse));
        reason = static_cast<const char*>(text);
        if (stateWritten)
            reason += "; " + StartChange(start, options);
        remedy = std::string(enable) + ", or set the line \"5 3\" in " + options;
    }
    // Nothing the options could say helps while they cannot be kept.
    char unusable[2048];
    // If the options file cannot be used, its own explanation replaces the remedy chosen above. A
    // missing OpenGL keeps its remedy, since that does not depend on the options.
    if (RenderSystem3d::fAvailable && !zkt_user_options_usable(unusable, sizeof unusable))
        remedy = unusable;
    zkt_note_disabled_render(reason.c_str(), remedy.c_str());
}

} // namespace

// Returns whether the caller may draw with OpenGL, which takes a usage above 2. Otherwise the
// message card has already been drawn into destination and the host told why.
bool OGLInitialize(const PixWorld& destination) {
    CheckGL();
    if (RenderSystem3d::fUse <= 2) {
        char title[] = "Filter Disabled";
        char text[] =
            "     Please click the Test OpenGL HW button\n     in the Options for more information";
        destination.RenderMessage(title, text);
        NoteDisabledRender();
    } else if (!Start().told) {
        // A picture is drawn, but the options the user gave were changed:
        // said once.
        Start().told = true;
        const std::string change = StartChange(Start(), AEUserPrefs::OptionsFilePath());
        if (!change.empty())
            PostHostWarningAlert(0, change.c_str());
    }
    return RenderSystem3d::fUse > 2;
}

// Expects the GL lock to be held; RunCommand and HwTest both take it before calling.
void HwTestFunc() {
    CheckGL();
    RS3dHardwareManager::HardwareInfoString(Globals().hardwareInfo);
}

// The text comes from the last HwTestFunc, and the next test fills it anew.
const char* HardwareReport() {
    return Globals().hardwareInfo;
}

void HwTest() {
    if (xIsRunningPRM) {
        // The test goes to the render thread in this case and otherwise runs on the calling thread
        // under the GL lock. Both ways finish before the report is read below.
        ExecuteInRenderThread(nullptr, eRTHwTest);
    } else {
        RS3dGLLock lock;
        HwTestFunc();
    }
    if (CVkfAppInterface* app = RenderSystem3d::gVkfApp) {
        // A local copy is passed, because the app takes a non-const pointer and should not be
        // given the shared text to write to.
        LogString report(Globals().hardwareInfo);
        app->ShowErrorMessage(const_cast<char*>(static_cast<const char*>(report)));
    }
}

bool IsOglOn() {
    RenderThreadGlobals& g = Globals();
    if (!RenderSystem3d::gVkfApp && g.readOglStateOnce) {
        g.readOglStateOnce = false;
        StAEUserPrefs prefs;
        RenderSystem3d::fUse = prefs.GetUserPrefs().GetOGLRenderState() & 0xFF;
    }
    // Any non-zero usage counts as on here, whereas OGLInitialize asks for more than 2.
    return RenderSystem3d::fUse != 0;
}

void ChangeOglStateFunc(bool on) {
    CheckGL();
    // A figure below the floor may be a stale measurement: the user's
    // request measures again before it is refused.
    if (on && RenderSystem3d::fAvailable &&
        RS3dHardwareManager::GetAccesibleSpace() < kRS3dMinimumTextureMemory)
        RS3dHardwareManager::MeasureTextureMemory();
    // Tested again after the new measurement: if the memory is still below the floor, the request
    // to enable is turned into off.
    if (on && RS3dHardwareManager::GetAccesibleSpace() < kRS3dMinimumTextureMemory)
        on = false;
    RenderSystem3d::SetRendererUsage(on ? 3 : 0);
    RenderSystem3d::gVkfApp->SetOGLRenderState(RenderSystem3d::fUse);
}

void ChangeOglState(bool on) {
    if (xIsRunningPRM) {
        RenderThreadGlobals& g = Globals();
        // The lock comes before the slot is filled, since another thread's command may still be
        // using it.
        std::lock_guard<std::mutex> lock(g.handover);
        g.oglState = on;
        g.posted = eRTChangeGLState;
        PostAndWait(g);
    } else {
        RS3dGLLock lock;
        ChangeOglStateFunc(on);
    }
}

INT_PTR glDialogFunc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
        SetCheck(dialog);
        return TRUE;
    }
    if (message != WM_COMMAND)
        return FALSE;
    // The whole wParam is compared, so a notification matches only when its high word is zero, as
    // it is for a button click.
    switch (wParam) {
    case 1:
    case 2:
    case 8:
    case 2002:
        EndDialog(dialog, 1);
        return TRUE;
    case kTestButton:
        HwTest();
        return TRUE;
    case kEnableBox:
        ChangeOglState(SendDlgItemMessageA(dialog, kEnableBox, BM_GETCHECK, 0, 0) == BST_CHECKED);
        // The box is set again from the real state, as the request may have been refused for lack
        // of texture memory.
        SetCheck(dialog);
        return TRUE;
    default:
        return FALSE;
    }
}

SInt32 DoGLDialog() {
    // Modal: the call returns once glDialogFunc ends the dialog, and the dialog's own result is
    // not used.
    DialogBoxParamA(GetApplicationInstance(), MAKEINTRESOURCEA(kDialogID), GetForegroundWindow(),
                    glDialogFunc, 0);
    return 0;
}

SInt32 ExecuteInRenderThread(FilterShell*, RenderThreadCommand command) {
    // The dialog runs on the calling thread and before the mutex is taken. Its buttons post
    // commands themselves through HwTest and ChangeOglState, and would deadlock if this call held
    // the lock.
    if (command == eRTComDialog)
        return DoGLDialog();
    RenderThreadGlobals& g = Globals();
    std::lock_guard<std::mutex> lock(g.handover);
    g.work = nullptr;
    g.posted = command;
    return PostAndWait(g);
}

SInt32 RenderWorkInRenderThread(RenderThreadWork work, void* context, const PixWorld& source,
                                const PixWorld& destination) {
    // work, context and both images need to live only until this returns, because the call blocks
    // until the thread has finished. An exception thrown by work comes out here.
    RenderThreadGlobals& g = Globals();
    std::lock_guard<std::mutex> lock(g.handover);
    g.work = work;
    g.context = context;
    g.posted = eRTComRender;
    g.source = &source;
    g.destination = &destination;
    return PostAndWait(g);
}

DWORD RenderThreadID() {
    // Zero until the first command has started the thread.
    return Globals().threadID;
}

// Drawing.

void DrawSource(const PixWorld& source) {
    // The quad spans the distance from first to last pixel: a 640 by 480 image gives 639 by 479,
    // and at least 1 each way. Without an image both are 0 and the quad has no area.
    const bool image = source.BaseAddress() != nullptr;
    const float w = image ? float(std::max<SInt32>(source.Width() - 1, 1)) : 0.0f;
    const float h = image ? float(std::max<SInt32>(source.Height() - 1, 1)) : 0.0f;
    RS3dMaterial material;
    material.fLightingMode = 0;
    material.SetTextureData(source, RS3dTextureParam(1, 2, false), SH_DIFFUSE_TEXTURE);
    // The material has to be applied before ObjectBegin, as texture and most other state calls are
    // illegal between glBegin and glEnd.
    RenderSystem3d::ApplyMaterial(material, false);
    const p3f n(0.0f, 0.0f, 1.0f);
    // Mode 5 is quads. The corners run counterclockwise seen from the side the normal points to,
    // the order OpenGL treats as front facing by default.
    RenderSystem3d::ObjectBegin(5);
    RenderSystem3d::Point(p3f(w, h, 0.0f), n, p3f(1.0f, 1.0f, 0.0f));
    RenderSystem3d::Point(p3f(0.0f, h, 0.0f), n, p3f(0.0f, 1.0f, 0.0f));
    RenderSystem3d::Point(p3f(0.0f, 0.0f, 0.0f), n, p3f(0.0f, 0.0f, 0.0f));
    RenderSystem3d::Point(p3f(w, 0.0f, 0.0f), n, p3f(1.0f, 0.0f, 0.0f));
    RenderSystem3d::ObjectEnd();
}

void DrawRS3dPlane() {
    const p3f n(0.0f, 0.0f, 1.0f);
    RenderSystem3d::ObjectBegin(5);
    // A square from -1 to 1 whose t coordinate runs from 0.01 to 0.99, leaving out the first and
    // last hundredth of the texture in that direction; s covers the full range.
    RenderSystem3d::Point(p3f(1.0f, 1.0f, 0.0f), n, p3f(1.0f, 0.99f, 0.0f));
    RenderSystem3d::Point(p3f(-1.0f, 1.0f, 0.0f), n, p3f(0.0f, 0.99f, 0.0f));
    RenderSystem3d::Point(p3f(-1.0f, -1.0f, 0.0f), n, p3f(0.0f, 0.01f, 0.0f));
    RenderSystem3d::Point(p3f(1.0f, -1.0f, 0.0f), n, p3f(1.0f, 0.01f, 0.0f));
    RenderSystem3d::ObjectEnd();
}

void DrawRS3dTriangle() {
    const p3f n(0.0f, 0.0f, 0.0f);
    RenderSystem3d::ObjectBegin(3);
    // The triangle stands on its point: two corners at y = 1 and the tip at y = -1, with the tip
    // halfway along s.
    RenderSystem3d::Point(p3f(-0.5f, 1.0f, 0.0f), n, p3f(0.0f, 0.99f, 0.0f));
    RenderSystem3d::Point(p3f(0.0f, -1.0f, 0.0f), n, p3f(0.5f, 0.0f, 0.0f));
    RenderSystem3d::Point(p3f(0.5f, 1.0f, 0.0f), n, p3f(1.0f, 0.99f, 0.0f));
    RenderSystem3d::ObjectEnd();
}

bool BuildRS3dGrid(int rows, int columns, std::vector<float>& positions,
                   std::vector<float>& normals, std::vector<int>& indices) {
    // Fewer than two rows or columns would divide by zero in the steps below. The vectors are left
    // untouched in that case.
    if (rows < 2 || columns < 2)
        return false;
    positions.assign(size_t(rows) * columns * 3, 0.0f);
    normals.assign(size_t(rows) * columns * 3, 0.0f);
    // One strip per pair of neighbouring rows, with two indices per column: 3 rows of 4 columns
    // give 12 vertices and 2 * 2 * 4 = 16 indices.
    indices.assign(size_t(rows - 1) * 2 * columns, 0);
    const float dx = 2.0f / float(columns - 1);
    const float dy = 2.0f / float(rows - 1);
    float y = -1.0f;
    for (int r = 0; r < rows; ++r) {
        float x = -1.0f;
        for (int c = 0; c < columns; ++c) {
            const int k = r * columns + c;
            positions[3 * k] = x;
            positions[3 * k + 1] = y;
            // The normal's other parts and each z keep the zeros from assign, giving a flat grid
            // that faces +z.
            normals[3 * k + 2] = 1.0f;
            x += dx;
            // The last row has no row above it to pair with; going on would write past the end of
            // indices.
            if (r < rows - 1) {
                // Each vertex is followed by the one a row further on. With 4 columns the first
                // strip reads 0, 4, 1, 5, 2, 6, 3, 7.
                indices[2 * size_t(k)] = k;
                indices[2 * size_t(k) + 1] = k + columns;
            }
        }
        y += dy;
    }
    return true;
}

void DrawRS3dGrid(int rows, int columns) {
    std::vector<float> positions, normals;
    std::vector<int> indices;
    if (!BuildRS3dGrid(rows, columns, positions, normals, indices))
        return;
    spFloatVector p(new farray), n(new farray);
    spIntVector idx(new iarray);
    p->resize(int32_t(positions.size()));
    n->resize(int32_t(normals.size()));
    idx->resize(int32_t(indices.size()));
    // One loop serves both arrays, as BuildRS3dGrid makes them the same size.
    for (int32_t i = 0; i < int32_t(positions.size()); ++i) {
        p->at(i) = positions[size_t(i)];
        n->at(i) = normals[size_t(i)];
    }
    for (int32_t i = 0; i < int32_t(indices.size()); ++i)
        idx->at(i) = indices[size_t(i)];
    // Each pair of rows is drawn as its own strip, so no triangle joins the end of one to the
    // start of the next. With 4 columns the strips take 8 indices each, starting at 0 and 8.
    for (int r = 1; r < rows; ++r)
        RenderSystem3d::Points(p.ptr(), n.ptr(), idx.ptr(), 2 * (r - 1) * columns, 2 * columns, 4);
}

// Compositing.

namespace {

inline Pix32Base* Row(const PixWorld& world, SInt32 row) {
    return reinterpret_cast<Pix32Base*>(world.LineStart(row));
}

// Only the upper end is limited, so the sum passed in must not be negative.
inline int Clamp255(int v) {
    return v > 255 ? 255 : v;
}

// The factor by which the drawn frame is weighted.
inline int AlphaFactor(int k, bool full, int overAlpha) {
    // At full amount the frame's weight does not depend on the overlay. Otherwise the overlay's
    // alpha raises it: with k = 127, alpha 0 gives 127 and alpha 255 gives 127 + 127 = 254.
    if (full)
        return 255;
    return std::min(255, k + ((overAlpha * (255 - k)) >> 8));
}

inline int AmountToInt(float amount) {
    // Truncates, so an amount of 0.5 gives 127.
    return int(amount * 255.0f);
}

// The image may be larger than asked, but not smaller, because the loops run over the given size
// in every image.
inline bool Usable(const PixWorld& world, SInt32 width, SInt32 height) {
    return world.BaseAddress() && world.Width() >= width && world.Height() >= height;
}

} // namespace

// Puts over on top of under, both with colours not multiplied by alpha. The simple alphas are
// handled first, so the general case at the end can divide by the combined alpha.
void CompositePixels2(const Pix32Base& under, const Pix32Base& over, Pix32Base& result) {
    const int ao = over.alpha;
    const int au = under.alpha;
    if (ao == 0) {
        if (au == 0) {
            result = Pix32::Black;
        } else if (au == 255) {
            result = under;
        } else {
            // The colours are scaled by alpha here and result.alpha keeps what the caller put
            // there. The two callers below read only the colours.
            result.red = UInt8((au * under.red) >> 8);
            result.green = UInt8((au * under.green) >> 8);
            result.blue = UInt8((au * under.blue) >> 8);
        }
        return;
    }
    if (ao == 255 || au == 0) {
        result = over;
        return;
    }
    if (au == 255) {
        // Moves from under towards over by alpha: 100 and 200 at alpha 128 give 100 + (12800 >> 8)
        // = 150.
        auto mix = [ao](int o, int u) { return UInt8(u + (((o - u) * ao) >> 8)); };
        result.alpha = 255;
        result.red = mix(over.red, under.red);
        result.green = mix(over.green, under.green);
        result.blue = mix(over.blue, under.blue);
        return;
    }
    // d is the share of under that shows through. ao is at least 1 here, so a is not zero. With
    // both alphas 128, d is 63 and a is 191.
    const int d = ((255 - ao) * au) >> 8;
    const int a = ao + d;
    // A 16-bit fixed-point reciprocal that saves a division per channel. For a = 191 it is 343,
    // and colours 200 over 100 give (31900 * 343) >> 16 = 166.
    const int k = 65536 / a;
    auto mix = [&](int o, int u) { return UInt8(((o * ao + u * d) * k) >> 16); };
    result.alpha = UInt8(a);
    result.red = mix(over.red, under.red);
    result.green = mix(over.green, under.green);
    result.blue = mix(over.blue, under.blue);
}

// Adds the composed under and over pixels to the drawn frame already in destination. The argument
// order differs from the lens flare version below, and as all three images have the same type the
// compiler will not notice a mix-up.
void CompositeWithAlphaEffect(const PixWorld& under, const PixWorld& destination,
                              const PixWorld& over, float amount) {
    const SInt32 width = destination.Width();
    const SInt32 height = destination.Height();
    if (!destination.BaseAddress() || !Usable(under, width, height) || !Usable(over, width, height))
        return;
    const int k = AmountToInt(amount);
    const bool full = amount == 1.0f;
    for (SInt32 y = height - 1; y >= 0; --y) {
        Pix32Base* d = Row(destination, y);
        const Pix32Base* u = Row(under, y);
        const Pix32Base* o = Row(over, y);
        for (SInt32 x = 0; x < width; ++x) {
            const int e = AlphaFactor(k, full, o[x].alpha);
            Pix32Base base{255, 0, 0, 0};
            CompositePixels2(u[x], o[x], base);
            // The weighted frame plus the base: 200 at factor 127 gives 99, and a base of 100
            // makes 199. At factor 255 the sum is 199 + 100 and is cut to 255.
            d[x].red = UInt8(Clamp255(((d[x].red * e) >> 8) + base.red));
            d[x].green = UInt8(Clamp255(((d[x].green * e) >> 8) + base.green));
            d[x].blue = UInt8(Clamp255(((d[x].blue * e) >> 8) + base.blue));
            d[x].alpha = 255;
        }
    }
}

void CompositeWithAlphaEffectForLensFlare(const PixWorld& over, const PixWorld& under,
                                          const PixWorld& destination, float amount) {
    const SInt32 width = destination.Width();
    const SInt32 height = destination.Height();
    if (!destination.BaseAddress() || !Usable(under, width, height) || !Usable(over, width, height))
        return;
    const int k = AmountToInt(amount);
    const bool full = amount == 1.0f;
    // Screens the base over the weighted frame instead of adding it, so bright areas approach 255
    // gradually. For 200 at factor 127 and a base of 100, f is 99 and the result 99 + 60 = 159,
    // against 199 by plain addition.
    auto screen = [](int dest, int e, int base) {
        const int f = (dest * e) >> 8;
        return UInt8(Clamp255(f + (((255 - f) * base) >> 8)));
    };
    for (SInt32 y = height - 1; y >= 0; --y) {
        Pix32Base* d = Row(destination, y);
        const Pix32Base* u = Row(under, y);
        const Pix32Base* o = Row(over, y);
        for (SInt32 x = 0; x < width; ++x) {
            const int e = AlphaFactor(k, full, o[x].alpha);
            Pix32Base base{255, 0, 0, 0};
            CompositePixels2(u[x], o[x], base);
            d[x].red = screen(d[x].red, e, base.red);
            d[x].green = screen(d[x].green, e, base.green);
            d[x].blue = screen(d[x].blue, e, base.blue);
            d[x].alpha = 255;
        }
    }
}

void CompositeLensFlareSource(const PixWorld& source, const PixWorld& destination) {
    // The size comes from source here, not from destination, so a larger destination keeps its
    // pixels outside that area.
    const SInt32 width = source.Width();
    const SInt32 height = source.Height();
    if (!source.BaseAddress() || !Usable(destination, width, height))
        return;
    auto screen = [](int dest, int s) { return UInt8(Clamp255(dest + (((255 - dest) * s) >> 8))); };
    for (SInt32 y = 0; y < height; ++y) {
        Pix32Base* d = Row(destination, y);
        const Pix32Base* s = Row(source, y);
        for (SInt32 x = 0; x < width; ++x) {
            const int as = s[x].alpha;
            if (as != 0) {
                // The source colour is scaled by its alpha before screening: 200 at alpha 128
                // becomes 100, and over a destination of 100 that gives 100 + 60 = 160.
                d[x].red = screen(d[x].red, (s[x].red * as) >> 8);
                d[x].green = screen(d[x].green, (s[x].green * as) >> 8);
                d[x].blue = screen(d[x].blue, (s[x].blue * as) >> 8);
            }
            // Set outside the alpha test: where the flare is transparent the colour stays, but the
            // pixel still becomes opaque.
            d[x].alpha = 255;
        }
    }
}

ZKT_END_NAMESPACE
