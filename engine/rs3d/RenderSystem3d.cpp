/*
 * Opens and closes renders to RenderMan, to off-screen worlds and to a view's window, and keeps
 * the state that the drawing calls depend on. A Begin selects the context and sets the render
 * mode; the matching End delivers the picture and restores what was active before. Off-screen
 * renders nest, up to the number of levels, and may run inside a view's render: fNestingLevel
 * selects the level, and the saved mode leads back to the view. View contexts are counted, so the
 * first one initialises the system and the last one clears it.
 */
#include "RenderSystem3d.h"

#include "IndexPool.h"
#include "RS3dBaseView.h"
#include "RS3dHardwareManager.h"
#include "RS3dOffScreen.h"
#include "RS3dRenderMan.h"
#include "files/AEUserPrefs.h"
#include "files/CVkfAppInterface.h"
#include "platform/XGWorld.h"
#include "support/CLogger.h"
#include "support/LogString.h"

#include "zktport/Windows.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

ZKT_BEGIN_NAMESPACE

namespace {

enum RenderMode : UInt8 {
    kModeNone = 0,
    kModeRenderMan = 1,
    kModeOffScreen = 2,
    kModeView = 3,
    kModePick = 4
};

// Decides which API the drawing calls go to and what End has to do.
UInt8 sRenderMode = kModeNone;
// Holds kModeView while off-screen renders run inside a view, so that the outermost End can go
// back to it.
UInt8 sSavedRenderMode = kModeNone;
// Set when an off-screen Begin found every level in use: the matching End
// only undoes that.
int sRefusedLevels = 0;
HGLRC sCurrentContext = nullptr;
HDC sViewDC = nullptr;
// Kept apart from sCurrentContext, which nested off-screen renders overwrite; End needs it to
// return to the window.
HGLRC sViewContext = nullptr;
int sViewViewport[4] = {0, 0, 0, 0};
UInt8 sPointMode = 0;
// Not owned. It is cleared when the render ends, and its being null shows End that there is no
// view to return to.
RS3dBaseView* sCurrentView = nullptr;
std::unique_ptr<UInt32[]> sSelectionBuffer;
int sViewContexts = 0;
int sRenderManLights = 0;
char sEmptyName[] = "";

// The root first, so that the levels, which switch to it while they
// release their pbuffers, go before it at unload.
RS3dOffScreen sRootContext(false);
RS3dOffScreen sLevels[3] = {RS3dOffScreen(false), RS3dOffScreen(false), RS3dOffScreen(false)};

// Runs before Mesa's own exit handlers (registered once the first context
// is made), or when the engine is unloaded: the statics' destructors then
// find nothing left to release.
void ReleaseContexts() {
    for (RS3dOffScreen& level : sLevels)
        level.Release();
    sRootContext.Release();
}

void TimedLog(int above, const char* text) {
    if (CLogger::Level() > above)
        CLogger::Log(Timer::GetDeltaTime(), text);
}

// Forgets the view and its viewport but doesn't touch the render mode or the contexts, which
// callers handle themselves.
void EndRender() {
    sViewViewport[0] = sViewViewport[1] = sViewViewport[2] = sViewViewport[3] = 0;
    sPointMode = 0;
    sCurrentView = nullptr;
}

} // namespace

RS3dOffScreen& RS3dHardwareManager::GetRootContext() {
    return sRootContext;
}

void RS3dHardwareManager::ReleaseAllContexts() {
    ReleaseContexts();
}

void RS3dHardwareManager::ReleaseContextsAtUnload() {
    // A static initialiser runs once, so repeated calls register the handler a single time.
    static const bool registered = std::atexit(ReleaseContexts) == 0;
    (void)registered;
}

RS3dOffScreen* RenderSystem3d::OffScreenContexts() {
    return sLevels;
}

UInt8 RenderSystem3d::RenderMode() {
    return sRenderMode;
}

void RenderSystem3d::SetRenderMode(UInt8 mode) {
    sRenderMode = mode;
}

int* RenderSystem3d::ViewViewport() {
    return sViewViewport;
}

UInt32* RenderSystem3d::SelectionBuffer() {
    // Allocated at first use and zeroed. It stays in place between renders until Clear drops it.
    if (!sSelectionBuffer)
        sSelectionBuffer.reset(new UInt32[512]());
    return sSelectionBuffer.get();
}

UInt8& RenderSystem3d::PointMode() {
    return sPointMode;
}

int& RenderSystem3d::RenderManLightCounter() {
    return sRenderManLights;
}

void RenderSystem3d::SetCurrentView(RS3dBaseView* view) {
    sCurrentView = view;
}

void RenderSystem3d::SetCurrentContext(HGLRC context) {
    sCurrentContext = context;
}

RS3dBaseView* RenderSystem3d::GetView() {
    return sCurrentView;
}

bool RenderSystem3d::fAvailable = true;
eRS3dUsage RenderSystem3d::fUse = 0;
UInt8 RenderSystem3d::fAvailableErr = 0;
UInt8 RenderSystem3d::fChannelOrder = 0;
bool RenderSystem3d::fFlipOffscreen = false;
int RenderSystem3d::fPixelType = GL_UNSIGNED_INT_8_8_8_8_REV;
bool RenderSystem3d::fHighQualitySoftwareRender = false;
bool RenderSystem3d::fMixHardwareSoftwareRender = false;
bool RenderSystem3d::fUltraFastMode = false;
const bool RenderSystem3d::fVerbose = false;
CVkfAppInterface* RenderSystem3d::gVkfApp = nullptr;

namespace {

// The options object of the OpenGL effects' set-up, whichever module made
// the call: it lives in the engine and goes (and is forgotten) when the
// engine unloads.
struct ProcessUserPrefs {
    ~ProcessUserPrefs() {
        // The pointer is cleared only if it still refers to this object; an interface that someone
        // else installed stays.
        if (RenderSystem3d::gVkfApp == prefs)
            RenderSystem3d::gVkfApp = nullptr;
        delete prefs;
    }
    AEUserPrefs* prefs = nullptr;
};
ProcessUserPrefs gProcessUserPrefs;

} // namespace

// Created on the first call and then shared. gProcessUserPrefs deletes it, so callers must not.
AEUserPrefs* RenderSystem3d::ProcessUserPrefs() {
    if (!gProcessUserPrefs.prefs)
        gProcessUserPrefs.prefs = new AEUserPrefs;
    return gProcessUserPrefs.prefs;
}

// These are OpenGL's own values and can go straight into its calls. Some coincide, such as fNever
// and fAccumulationBuffer, or fColorBuffer and fLight0, since they are meant for different calls.
const int RenderSystem3d::fAlways = 0x0207;
const int RenderSystem3d::fNever = 0x0200;
const int RenderSystem3d::fLess = 0x0201;
const int RenderSystem3d::fLequal = 0x0203;
const int RenderSystem3d::fGreater = 0x0204;
const int RenderSystem3d::fGequal = 0x0206;
const int RenderSystem3d::fDepthFunc = 0x0B74;
const int RenderSystem3d::fDepthTest = 0x0B71;
const int RenderSystem3d::fDepthBuffer = 0x0100;
const int RenderSystem3d::fColorBuffer = 0x4000;
const int RenderSystem3d::fAccumulationBuffer = 0x0200;
const int RenderSystem3d::fLighting = 0x0B50;
const int RenderSystem3d::fCullFace = 0x0B44;
const int RenderSystem3d::fCullFaceMode = 0x0B45;
const int RenderSystem3d::fTexture2d = 0x0DE1;
const int RenderSystem3d::fLight0 = 0x4000;
const int RenderSystem3d::fLight1 = 0x4001;
const int RenderSystem3d::fLight2 = 0x4002;
// This is GL_LIGHT3: ResetGLState sets its colours, and the projections for a view set its
// position.
const int RenderSystem3d::fCameraLight = 0x4003;
const int RenderSystem3d::fFront = 0x0404;
const int RenderSystem3d::fBack = 0x0405;
const int RenderSystem3d::fLineSmooth = 0x0B20;
const int RenderSystem3d::fLineWidth = 0x0B21;
const int RenderSystem3d::fColorLogicOp = 0x0BF2;
const int RenderSystem3d::fBlendOne = 1;
const int RenderSystem3d::fWireFrame = 0x1B01;

void RenderSystem3d::Initialize(unsigned long usage, CVkfAppInterface* app) {
    Timer::Init();
    CLogger::InitGlobal();
    gVkfApp = app;
    // Set before the hardware is initialised, so a failure from an earlier attempt doesn't carry
    // over.
    fAvailable = true;
    fChannelOrder = app ? app->GetChannelOrder() : 0;
    fFlipOffscreen = app ? app->GetFlipGLOffScreen() : false;
    // Together with GL_BGRA this fixes the order of bytes in memory for both uploads and
    // read-backs. Unsigned bytes mean B, G, R, A; the packed form on a little-endian machine means
    // A, R, G, B.
    fPixelType = fChannelOrder == 2 ? GL_UNSIGNED_BYTE : GL_UNSIGNED_INT_8_8_8_8;
    // Just the low byte of usage is passed on, so 0x102 counts as 2.
    RS3dHardwareManager::InitializeHardware(UInt8(usage & 0xFF));
}

void RenderSystem3d::SetRendererUsage(eRS3dUsage usage) {
    if (fAvailable)
        RS3dHardwareManager::InitializeHardware(usage);
}

bool RenderSystem3d::Use() {
    return fAvailable && fUse != 0;
}

bool RenderSystem3d::Rendering() {
    return Use() && sRenderMode != kModeNone;
}

bool RenderSystem3d::RenderingOffScreen() {
    return Use() && sRenderMode == kModeOffScreen;
}

// Gives RenderMan the options that must precede the world. The perspective projection later opens
// the world, and End closes it.
bool RenderSystem3d::Begin(const char* name, const ShortRect& frame, bool, bool) {
    using namespace RiEntryPoints;
    if (!Bound()) {
        MessageBoxA(nullptr, "No render man plugin", "RenderSystem3d Error", MB_ICONEXCLAMATION);
        return false;
    }
    // The renderer shows the frame; the transcript names the file.
    Get<TokenProc3>(kRiDisplay)(sEmptyName, RiTokens::framebuffer, RiTokens::rgb, nullptr);
    CLogger::Log(LogString("Display \"%s\" \"%s\" \"%s\"", name ? name : "", "file", "rgb"));
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    // A negative pixel aspect ratio leaves the choice to the display.
    Get<FormatProc>(kRiFormat)(width, height, -1.0f);
    CLogger::Log(LogString("Format %d %d %f", width, height, -1.0));
    Get<IntProc>(kRiSides)(2);
    CLogger::Log("Sides 2");
    Get<FloatProc>(kRiShadingRate)(1.0f);
    CLogger::Log("ShadingRate 1");
    sRenderManLights = 1;
    sRenderMode = kModeRenderMan;
    return true;
}

void RenderSystem3d::Begin(XGWorld& world, const ShortRect& frame, bool a, bool b) {
    // Just the size of the frame counts, not its position: the world is made to start at 0, 0.
    const ShortRect size(0, 0, SInt16(frame.bottom - frame.top), SInt16(frame.right - frame.left));
    world.ReSize(size);
    Begin(world, a, b);
}

void RenderSystem3d::Begin(const XGWorld& world, const ShortRect& frame, bool a, bool b) {
    // The cast selects the overload for a writable world; without it this function would call
    // itself forever. Writing is needed because End copies the picture into the world.
    Begin(const_cast<XGWorld&>(world), frame, a, b);
}

void RenderSystem3d::Begin(const XGWorld& world, bool a, bool b) {
    Begin(const_cast<XGWorld&>(world), a, b);
}

void RenderSystem3d::Begin(XGWorld& world, bool, bool) {
    // With three levels, numbers 0 to 2, a Begin at level 2 is refused. The count of refusals lets
    // the matching End do nothing, so that callers may pair their calls without checking.
    if (fNestingLevel >= TotalOffScreenContexts() - 1) {
        // Every level is in use: refused rather than past the contexts.
        ++sRefusedLevels;
        SetError(12);
        return;
    }
    ++fNestingLevel;
    // Entries used in earlier renders may be replaced in place.
    if (fNestingLevel == 0)
        RS3dHardwareManager::BumpRenderPass();
    TimedLog(1, "RenderSystem3d::Begin Offscreen");
    RS3dOffScreen& level = sLevels[fNestingLevel];
    sCurrentContext = level.InitForWorld(world);
    wglMakeCurrent(level.AcquireDeviceContext(true), sCurrentContext);
    // Once a view is saved it stays saved through deeper levels; otherwise a second nested Begin
    // would overwrite it with the off-screen mode.
    if (sSavedRenderMode != kModeView)
        sSavedRenderMode = sRenderMode;
    // Needs the new context to be current and sCurrentContext to be set, because it clears the
    // buffers and picks the background colour by context.
    ResetGLState();
    sRenderMode = kModeOffScreen;
}

void RenderSystem3d::Begin(RS3dBaseView& view, bool noBackground) {
    TimedLog(1, "RenderSystem3d::Begin");
    SelectionBuffer();
    sCurrentView = &view;
    const RS3dRect& display = view.DisplayBounds();
    const RS3dRect& render = view.RenderBounds();
    sViewViewport[0] = render.left;
    // OpenGL counts y from the bottom edge. In a display 600 high, a render area ending at 500
    // starts 100 above the bottom.
    sViewViewport[1] = std::abs(display.bottom - display.top) - render.bottom;
    sViewViewport[2] = std::abs(render.left - render.right);
    sViewViewport[3] = std::abs(render.bottom - render.top);
    sViewDC = view.GetDC();
    sViewContext = sCurrentContext = view.fContext;
    wglMakeCurrent(sViewDC, sViewContext);
    KeepGLError(glGetError());
    Pix32 first(255, 204, 204, 204);
    Pix32 second(255, 255, 255, 255);
    // With this option set to 2 both squares get the same colour, which turns the checkerboard
    // into a plain background.
    if (!noBackground && gVkfApp && gVkfApp->GetUserPrefsOption(0x03E7007F) == 2)
        first = second = gVkfApp->GetUserPrefsParamPix32(0x03E70080);
    ResetGLState();
    sRenderMode = kModeView;
    // A new view starts with nothing to return to; an off-screen render begun inside it saves the
    // view mode itself.
    sSavedRenderMode = kModeNone;
    TimedLog(3, "SetUpGLView");
    if (!noBackground)
        DrawCheckerBackground(first, second, gVkfApp ? gVkfApp->GetDestFrameBox() : ShortRect());
}

bool RenderSystem3d::CreateRS3dBaseViewContext(RS3dBaseView* view) {
    // The count rises before creation is tried, so a failed attempt is counted too, until
    // DestroyRS3dBaseViewContext takes it off.
    if (++sViewContexts == 1) {
        Initialize(gVkfApp ? (gVkfApp->GetOGLRenderState() & 0xFF) : 0, gVkfApp);
        InitScreenText();
    }
    sViewDC = view->GetDC();
    HGLRC context = nullptr;
    try {
        context = wglCreateContext(sViewDC);
        wglMakeCurrent(sViewDC, context);
        KeepGLError(glGetError());
    } catch (...) {
        context = nullptr;
    }
    // Sharing with the root context lets the view draw with textures that off-screen renders have
    // loaded. It is done right away, while the new context has no objects of its own.
    if (context)
        wglShareLists(RS3dHardwareManager::GetRootContext().GetGLContext(), context);
    sCurrentContext = context;
    view->fContext = context;
    if (!context)
        SetError(12);
    return context != nullptr;
}

void RenderSystem3d::DestroyRS3dBaseViewContext(RS3dBaseView* view) {
    sCurrentContext = view->fContext;
    try {
        wglDeleteContext(sCurrentContext);
    } catch (...) {
        CLogger::Log("wglDeleteContext threw");
    }
    sCurrentContext = nullptr;
    // With the last view gone the whole system is cleared, and the next view initialises it again.
    if (--sViewContexts == 0)
        Clear();
}

void RenderSystem3d::End(bool swap) {
    switch (sRenderMode) {
    case kModeRenderMan:
        RiEntryPoints::Get<RiEntryPoints::VoidProc>(kRiWorldEnd)();
        CLogger::Log("WorldEnd");
        // The world is closed, so the index pools can give up surplus memory before the next
        // render.
        IndexPool::Indices().Trim();
        IndexPool::Counts().Trim();
        sRenderMode = kModeNone;
        break;
    case kModeOffScreen: {
        if (sRefusedLevels > 0) {
            // Returns with mode and level unchanged, because the refused Begin hadn't changed them
            // either.
            --sRefusedLevels;
            return;
        }
        RS3dOffScreen& level = sLevels[fNestingLevel];
        XGWorld* world = level.GetWorld();
        // The pixels are fetched while this level's context is still current; after the switch
        // below they would come from another one. Without a context, a buffer or an area there is
        // nothing to copy.
        if (sCurrentContext && world && world->BaseAddress() && level.fWidth > 0 &&
            level.fHeight > 0) {
            // Counted in pixels of four bytes, so that rows land correctly in a world with padding
            // at the end of its rows.
            glPixelStorei(GL_PACK_ROW_LENGTH, world->RowBytes() / 4);
            KeepGLError(glGetError());
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glReadPixels(0, 0, level.fWidth, level.fHeight, GL_BGRA, fPixelType,
                         world->BaseAddress());
            KeepGLError(glGetError());
        }
        --fNestingLevel;
        // An enclosing off-screen render continues: its context becomes current again and the mode
        // stays off-screen.
        if (fNestingLevel >= 0) {
            if (CLogger::Level() > 1) {
                char line[64];
                std::snprintf(line, sizeof line, "RS3d::End  Offscreen new level %d",
                              fNestingLevel);
                CLogger::Log(Timer::GetDeltaTime(), line);
            }
            RS3dOffScreen& outer = sLevels[fNestingLevel];
            sCurrentContext = outer.GetGLContext();
            wglMakeCurrent(outer.AcquireDeviceContext(true), sCurrentContext);
            KeepGLError(glGetError());
        } else if (sSavedRenderMode == kModeView && sCurrentView) {
            TimedLog(1, "RS3d::End  Offscreen switching to screen");
            // Back to the window's context, with the view's mode restored, so drawing in the view
            // can go on where it was interrupted.
            sCurrentContext = sViewContext;
            wglMakeCurrent(sViewDC, sViewContext);
            KeepGLError(glGetError());
            sRenderMode = kModeView;
        } else {
            // Also where the saved mode still names a view that has ended.
            TimedLog(1, "RS3d::End  Screen\n");
            wglMakeCurrent(nullptr, nullptr);
            sRenderMode = kModeNone;
            sSavedRenderMode = kModeNone;
            EndRender();
        }
        break;
    }
    case kModeView:
        // The finished picture appears only with swap; otherwise the render ends without showing
        // it.
        if (swap)
            SwapBuffers(sViewDC);
        wglMakeCurrent(nullptr, nullptr);
        EndRender();
        sRenderMode = kModeNone;
        break;
    case kModePick:
        --fNestingLevel;
        if (CLogger::Level() > 1)
            CLogger::Log(Timer::GetDeltaTime(),
                         LogString("RS3d::End  OffscreenPick new level %d", fNestingLevel));
        wglMakeCurrent(nullptr, nullptr);
        sRenderMode = kModeNone;
        break;
    default:
        SetError(1);
        break;
    }
}

// Drops an open render without copying or showing its picture, as a last resort when a matching
// End may not have come.
void RenderSystem3d::CheckAndForceEndAll() {
    if (!Use() || sRenderMode == kModeNone)
        return;
    wglMakeCurrent(nullptr, nullptr);
    sRenderMode = kModeNone;
    EndRender();
}

void RenderSystem3d::ResetGLState() {
    KeepGLError(glGetError());
    glEnable(GL_NORMALIZE);
    // Grey behind a view, transparent black for off-screen worlds, where the alpha of untouched
    // pixels must be 0.
    if (sCurrentContext && sCurrentContext == sViewContext)
        glClearColor(0.733f, 0.733f, 0.733f, 0.0f);
    else
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    // Everything passes the test, but it stays enabled because OpenGL writes no depth values while
    // it is off.
    glDepthFunc(GL_ALWAYS);
    KeepGLError(glGetError());
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Chooses the side that would be culled, for when someone enables culling; by default both
    // sides are drawn.
    glCullFace(GL_BACK);
    glDisable(GL_CULL_FACE);
    glLineWidth(1.0f);
    const GLfloat ambient[4] = {0.4f, 0.4f, 0.4f, 1.0f};
    const GLfloat one[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    glLightfv(GL_LIGHT3, GL_AMBIENT, ambient);
    glLightfv(GL_LIGHT3, GL_DIFFUSE, one);
    glLightfv(GL_LIGHT3, GL_SPECULAR, one);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, 0);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    // With near 1 and far -1 this matrix is the identity, so texture coordinates pass unchanged.
    glOrtho(-1, 1, -1, 1, 1, -1);
    KeepGLError(glGetError());
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    KeepGLError(glGetError());
    // Loading a texture changes the alignment and row length, and later uploads with other layouts
    // would be read wrongly; these are OpenGL's defaults for them and the skips.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    KeepGLError(glGetError());
    // The texture matrix was selected above. Leaving it so would send the caller's next
    // transformation there.
    glMatrixMode(GL_MODELVIEW);
    KeepGLError(glGetError());
}

int RenderSystem3d::NumOffScreenContexts() {
    // The level starts at -1, so no open render gives 0.
    return fNestingLevel + 1;
}

// A trial as well as a question: with a size given, it sets up the next level for that size. A
// refusal clears the error, so that a mere probe leaves none behind.
bool RenderSystem3d::HasMoreOffScreenContexts(int width, int height) {
    auto refuse = [] {
        if (fError != 0)
            SetError(0);
        return false;
    };
    if (fUse == 0 || !fAvailable || fNestingLevel >= 2)
        return refuse();
    // Without a size the free level is the whole answer.
    if (width <= 0 || height <= 0)
        return true;
    RS3dOffScreen& next = sLevels[fNestingLevel + 1];
    // A size that failed before is refused at once instead of repeating the costly set-up; another
    // size gets a new try.
    if (next.fWidth == width && next.fHeight == height && next.fFailed)
        return refuse();
    next.fFailed = false;
    if (next.InitForRect(ShortRect(0, 0, SInt16(height), SInt16(width))))
        return true;
    // The size is recorded with the failure, since the test above compares against it.
    next.fFailed = true;
    next.fWidth = width;
    next.fHeight = height;
    return refuse();
}

void RenderSystem3d::DisableOffscreenRendering() {
    for (int i = 0; i < TotalOffScreenContexts(); ++i)
        sLevels[i].fFailed = true;
}

RS3dRect RenderSystem3d::GetRenderBounds() {
    // With nothing open there is no area: an empty rectangle.
    if (sRenderMode == kModeView && sCurrentView)
        return sCurrentView->RenderBounds();
    if (fNestingLevel < 0)
        return RS3dRect();
    // The level number is at least 0 here; off-screen areas start at 0, 0.
    const RS3dOffScreen& level = sLevels[fNestingLevel];
    return RS3dRect(0, 0, SInt16(level.fWidth), SInt16(level.fHeight));
}

void RenderSystem3d::ClearBuffer(int mask) {
    glClear(GLbitfield(mask));
    KeepGLError(glGetError());
}

void RenderSystem3d::Clear() {
    // Ends any render state first, then frees what the renders used, and the hardware last.
    EndRender();
    sRenderMode = kModeNone;
    sSelectionBuffer.reset();
    if (RiEntryPoints::Bound()) {
        RiEntryPoints::Get<RiEntryPoints::VoidProc>(kRiEnd)();
        CLogger::Log("End");
    }
    IndexPool::Indices().Release();
    IndexPool::Counts().Release();
    RS3dHardwareManager::Clear();
}

UInt8 RenderSystem3d::fError = 0;
int RenderSystem3d::fLastGLError = 0;
// -1 means no off-screen render is open; otherwise it indexes sLevels.
int RenderSystem3d::fNestingLevel = -1;

int RenderSystem3d::GetError() {
    return fError;
}

int RenderSystem3d::SetError(int code) {
    // Just the low byte is kept, so 257 is stored and returned as 1.
    fError = static_cast<UInt8>(code & 0xFF);
    return fError;
}

void RenderSystem3d::KeepGLError(int error) {
    // Holds the latest result, not the first failure: a later call that finds no error sets it
    // back to 0.
    fLastGLError = error;
}

const char* RenderSystem3d::GetErrorString(int code) {
    // The position is the error code, so new texts belong at the end. Code 1 is set for an invalid
    // mode and 12 when no context is to be had.
    static const char* const kTexts[] = {
        "no error",
        "Renderer is in an invalid state",
        "Geometric Primitive files not found",
        "Unable to create gl overlay window",
        "Incompatible hardware or settings: The pixel format is invalid",
        "Incompatible hardware or settings: Cannot obtain openGL Renderer",
        "Incompatible hardware or settings: no double buffer",
        "Incompatible hardware or settings: no gl acceleration",
        "Incompatible hardware or settings: insufficient z buffer",
        "Incompatible hardware or settings: insufficient color depth",
        "Incompatible hardware or settings: insufficient alpha depth",
        "Unable to apply valid pixel format",
        "Unable to create gl context",
        "Unable to create gl context",
        "Hardware not Supported",
        "Invalid Error ID",
    };
    if (code < 0 || code >= static_cast<int>(sizeof kTexts / sizeof kTexts[0]))
        return "unknown";
    return kTexts[code];
}

ZKT_END_NAMESPACE
