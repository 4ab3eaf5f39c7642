/*
 * Gives each off-screen object an OpenGL context of a requested size. InitForRect first tries
 * InitPBuffer; if that fails, it falls back to the context of a hidden window, which
 * AcquireDeviceContext creates on demand and InitForRect resizes. Both routes keep their context
 * in fContext, and fPbufferValid tells whether it belongs to a pbuffer, which decides who may
 * delete it. The entry points, the window class and the record of a failed window are shared by
 * the whole process. Sharing display lists and textures with the root context comes last, once
 * fContext is settled.
 */
#include "RS3dOffScreen.h"

#include "RS3dHardwareManager.h"
#include "RenderSystem3d.h"
#include "platform/XGWorld.h"
#include "support/CLogger.h"

#include "zktport/Cursors.h"
#include "zktport/Dialogs.h"
#include "zktport/LastError.h"
#include "zktport/Modules.h"
#include "zktport/Resources.h"
#include "zktport/Windows.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

ZKT_BEGIN_NAMESPACE

namespace {

using GetExtensionsStringProc = const char* (*)(HDC);
using GetPixelFormatAttribivProc = BOOL (*)(HDC, int, int, UINT, const int*, int*);
using GetPixelFormatAttribfvProc = BOOL (*)(HDC, int, int, UINT, const int*, float*);
using ChoosePixelFormatProc = BOOL (*)(HDC, const int*, const float*, UINT, int*, UINT*);
using CreatePbufferProc = HPBUFFERARB (*)(HDC, int, int, int, const int*);
using GetPbufferDCProc = HDC (*)(HPBUFFERARB);
using ReleasePbufferDCProc = int (*)(HPBUFFERARB, HDC);
using DestroyPbufferProc = BOOL (*)(HPBUFFERARB);
using QueryPbufferProc = BOOL (*)(HPBUFFERARB, int, int*);

// Filled in by LoadPbufferExtensions. A later call with forget leaves them set, so DestroyPBuffer
// can still release a pbuffer made earlier.
GetExtensionsStringProc sGetExtensionsString = nullptr;
GetPixelFormatAttribivProc sGetPixelFormatAttribiv = nullptr;
GetPixelFormatAttribfvProc sGetPixelFormatAttribfv = nullptr;
ChoosePixelFormatProc sChoosePixelFormat = nullptr;
CreatePbufferProc sCreatePbuffer = nullptr;
GetPbufferDCProc sGetPbufferDC = nullptr;
ReleasePbufferDCProc sReleasePbufferDC = nullptr;
DestroyPbufferProc sDestroyPbuffer = nullptr;
QueryPbufferProc sQueryPbuffer = nullptr;

// These flags hold for all objects in the process. Both the extension lookup and the class
// registration are tried once and not repeated after a failure, and one failed window keeps every
// later object from trying to create its own.
bool sExtensionsTried = false;
bool sExtensionsAvailable = false;
bool sClassNotRegistered = true;
bool sWindowDCFailed = false;

const char kClassName[] = "VKF:OffscreenOpenGL";
const DWORD kWindowStyle = WS_POPUP | WS_CAPTION;

template <typename F> F Resolve(const char* name) {
    return reinterpret_cast<F>(wglGetProcAddress(name));
}

void Logf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Logf(const char* format, ...) {
    char line[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    CLogger::Log(line);
}

PIXELFORMATDESCRIPTOR WindowFormat() {
    PIXELFORMATDESCRIPTOR pfd{};
    pfd.nSize = sizeof pfd;
    pfd.nVersion = 1;
    pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    pfd.iPixelType = PFD_TYPE_RGBA;
    pfd.cColorBits = 24;
    pfd.cAlphaBits = 8;
    pfd.cDepthBits = 32;
    pfd.iLayerType = PFD_MAIN_PLANE;
    return pfd;
}

} // namespace

// With forget set, pbuffers are switched off for good: the lookup counts as tried and failed, so
// later calls return false without asking the driver. Otherwise the first call decides.
// wglGetProcAddress finds nothing without a current context, so a first call made too early also
// fixes the answer at false.
bool LoadPbufferExtensions(bool forget) {
    if (forget) {
        sExtensionsTried = true;
        sExtensionsAvailable = false;
    }
    if (sExtensionsTried)
        return sExtensionsAvailable;
    sExtensionsTried = true;
    sGetExtensionsString = Resolve<GetExtensionsStringProc>("wglGetExtensionsStringARB");
    if (!sGetExtensionsString)
        return sExtensionsAvailable = false;
    const char* list = sGetExtensionsString(wglGetCurrentDC());
    if (!RS3dHardwareManager::isExtensionSupported(list, "WGL_ARB_pbuffer") ||
        !RS3dHardwareManager::isExtensionSupported(list, "WGL_ARB_pixel_format"))
        return sExtensionsAvailable = false;
    sGetPixelFormatAttribiv = Resolve<GetPixelFormatAttribivProc>("wglGetPixelFormatAttribivARB");
    sGetPixelFormatAttribfv = Resolve<GetPixelFormatAttribfvProc>("wglGetPixelFormatAttribfvARB");
    sChoosePixelFormat = Resolve<ChoosePixelFormatProc>("wglChoosePixelFormatARB");
    sCreatePbuffer = Resolve<CreatePbufferProc>("wglCreatePbufferARB");
    sGetPbufferDC = Resolve<GetPbufferDCProc>("wglGetPbufferDCARB");
    sReleasePbufferDC = Resolve<ReleasePbufferDCProc>("wglReleasePbufferDCARB");
    sDestroyPbuffer = Resolve<DestroyPbufferProc>("wglDestroyPbufferARB");
    sQueryPbuffer = Resolve<QueryPbufferProc>("wglQueryPbufferARB");
    // One missing entry point rules out pbuffers altogether, so code past this check can call any
    // of them without testing for null.
    sExtensionsAvailable = sGetPixelFormatAttribiv && sGetPixelFormatAttribfv &&
                           sChoosePixelFormat && sCreatePbuffer && sGetPbufferDC &&
                           sReleasePbufferDC && sDestroyPbuffer && sQueryPbuffer;
    return sExtensionsAvailable;
}

CPixelBuffer::~CPixelBuffer() {
    Release();
}

void CPixelBuffer::Release() {
    DestroyPBuffer();
    // The window's own context would outlive every load of the engine.
    if (fContext && !fPbufferValid) {
        if (wglGetCurrentContext() == fContext)
            wglMakeCurrent(nullptr, nullptr);
        wglDeleteContext(fContext);
    }
    // The context is deleted before the window whose device context it was made on. Clearing the
    // size as well lets the object be initialised afresh later.
    ResetHandles();
    if (fWindow)
        DestroyWindow(fWindow);
    fWindow = nullptr;
    fWindowDC = nullptr;
}

bool CPixelBuffer::InitPBuffer(int width, int height) {
    if (!LoadPbufferExtensions(false)) {
        fPbufferValid = false;
        return false;
    }
    if (fPbufferValid && fWidth == width && fHeight == height) {
        // A pbuffer of the right size can still have lost its contents, for instance after a
        // display mode change. Only then is it rebuilt at the same size; otherwise the present
        // context is kept.
        int lost = 0;
        sQueryPbuffer(fPbuffer, WGL_PBUFFER_LOST_ARB, &lost);
        if (!lost)
            return true;
        CLogger::Log("pbuffer was lost building new one");
    }
    DestroyPBuffer();
    // On failure the size goes back to the hidden window's, so that the
    // fallback still resizes the window to the request.
    const int windowWidth = fWidth, windowHeight = fHeight;
    fWidth = width;
    fHeight = height;
    SwitchToRootContext root;
    // A pbuffer made but not kept is released before it is forgotten.
    auto fail = [this, windowWidth, windowHeight](const char* line) {
        if (fPbuffer && !fPbufferValid) {
            if (fPbufferDC)
                sReleasePbufferDC(fPbuffer, fPbufferDC);
            sDestroyPbuffer(fPbuffer);
            fPbuffer = nullptr;
            fPbufferDC = nullptr;
        }
        DestroyPBuffer();
        CLogger::Log(line);
        RenderSystem3d::SetError(12);
        fPbufferValid = false;
        fWidth = windowWidth;
        fHeight = windowHeight;
        return false;
    };
    // This is the device context of whatever is current now, so the switch to the root context has
    // to come before it. It picks the device on which formats are chosen and pbuffers created.
    HDC dc = wglGetCurrentDC();
    if (!dc)
        return fail("InitPBuffer GetDC failed");
    // Attribute and value pairs, ended by a zero. The bit counts are minimums, so deeper formats
    // also match. The float list starts with its zero and therefore adds no conditions.
    int attributes[64] = {WGL_DRAW_TO_PBUFFER_ARB,
                          1,
                          WGL_COLOR_BITS_ARB,
                          24,
                          WGL_ALPHA_BITS_ARB,
                          8,
                          WGL_DEPTH_BITS_ARB,
                          16,
                          0};
    float floatAttributes[64] = {};
    int candidates[256] = {};
    UINT count = 0;
    if (!sChoosePixelFormat(dc, attributes, floatAttributes, 256, candidates, &count) || count == 0)
        return fail("InitPBuffer no pixel formats");
    const int emptyList[1] = {0};
    // Only a failed wglCreateContext moves on to the next candidate. If the pbuffer itself or its
    // device context can't be had, the whole attempt ends there.
    for (UINT i = 0; i < count; ++i) {
        if (fPbuffer) {
            // The last candidate's pbuffer gave no context.
            sReleasePbufferDC(fPbuffer, fPbufferDC);
            sDestroyPbuffer(fPbuffer);
            fPbuffer = nullptr;
            fPbufferDC = nullptr;
        }
        fPbuffer = sCreatePbuffer(dc, candidates[i], width, height, emptyList);
        if (!fPbuffer)
            return fail("InitPBuffer wglCreatePbufferARB failed");
        fPbufferDC = sGetPbufferDC(fPbuffer);
        if (!fPbufferDC)
            return fail("InitPBuffer wglGetPbufferDCARB failed");
        // On the first candidate this can be the hidden window's context, which is given up only
        // once a pbuffer and its device context exist. A failure before this point therefore
        // leaves the window's context usable; after it, fContext is null and InitForRect has
        // AcquireDeviceContext make a new one.
        if (fContext)
            wglDeleteContext(fContext);
        try {
            fContext = wglCreateContext(fPbufferDC);
        } catch (...) {
            // Leaving the loop with a null context leads to the cleanup branch below, which
            // releases this candidate's pbuffer.
            fContext = nullptr;
            CLogger::Log("Unhandled exception in openGL");
            break;
        }
        if (fContext)
            break;
        Logf("wglCreateContext failed with %d for PixelFormat % d", int(GetLastError()), int(i));
    }
    if (fContext) {
        // From here on DestroyPBuffer is responsible for the pbuffer and its context; while the
        // flag is false it does nothing.
        fPbufferValid = true;
        Logf("Created PBuffer %08x pbufDC %08x with GLContext %08x",
             unsigned(reinterpret_cast<uintptr_t>(fPbuffer)),
             unsigned(reinterpret_cast<uintptr_t>(fPbufferDC)),
             unsigned(reinterpret_cast<uintptr_t>(fContext)));
    } else {
        if (fPbuffer) {
            sReleasePbufferDC(fPbuffer, fPbufferDC);
            sDestroyPbuffer(fPbuffer);
            fPbuffer = nullptr;
            fPbufferDC = nullptr;
        }
        // DestroyPBuffer set the size to 0 by 0 if there was a pbuffer before; if not, this is
        // still the window's size. Either way InitForRect can compare it with the request.
        fWidth = windowWidth;
        fHeight = windowHeight;
        RenderSystem3d::SetError(12);
    }
    return fPbufferValid;
}

// Does nothing while the context belongs to the hidden window, so InitPBuffer can call it without
// losing the fallback. For a pbuffer the order counts: its device context must be released before
// the pbuffer is destroyed. The window, if there is one, stays.
void CPixelBuffer::DestroyPBuffer() {
    if (!fContext || !fPbufferValid)
        return;
    const HGLRC old = fContext;
    Logf("Destroying Context %x", unsigned(reinterpret_cast<uintptr_t>(old)));
    SwitchToRootContext root;
    try {
        wglDeleteContext(fContext);
    } catch (...) {
        CLogger::Log("Unhandled exception in openGL");
    }
    if (fPbuffer) {
        sReleasePbufferDC(fPbuffer, fPbufferDC);
        sDestroyPbuffer(fPbuffer);
        Logf("Destroyed PBuffer with Context %x", unsigned(reinterpret_cast<uintptr_t>(old)));
    }
    ResetHandles();
}

void CPixelBuffer::ResetHandles() {
    fContext = nullptr;
    fSharedWith = nullptr;
    fPbuffer = nullptr;
    fPbufferDC = nullptr;
    fWidth = 0;
    fHeight = 0;
    fPbufferValid = false;
}

HDC CPixelBuffer::AcquireDeviceContext(bool preferPbuffer) {
    if (fPbufferValid && preferPbuffer)
        return fPbufferDC;
    // First use of the window: the pixel format must be set on its device context before
    // wglCreateContext can succeed. The class has CS_OWNDC, so this device context and its format
    // last as long as the window, and fWindowDC can be kept.
    if (!fWindowDC && !sWindowDCFailed) {
        CreateHiddenGLWindow();
        fWindowDC = GetDC(fWindow);
        const PIXELFORMATDESCRIPTOR want = WindowFormat();
        const int format = ChoosePixelFormat(fWindowDC, &want);
        if (format) {
            PIXELFORMATDESCRIPTOR got{};
            DescribePixelFormat(fWindowDC, format, sizeof got, &got);
            RS3dHardwareManager::VerifyPixelFormat(&got);
        }
        SetPixelFormat(fWindowDC, format, &want);
        try {
            fContext = wglCreateContext(fWindowDC);
        } catch (...) {
            fContext = nullptr;
            // Clearing fWindowDC along with the window makes the check below treat the exception
            // like a missing device context.
            DestroyWindow(fWindow);
            fWindow = nullptr;
            fWindowDC = nullptr;
        }
    } else if (fWindowDC && !fContext) {
        // A pbuffer's context took the place of the window's, and went
        // with its pbuffer: the window needs one of its own again.
        try {
            // The pixel format is not set again: a window accepts one only once, and it still has
            // the one from its creation.
            fContext = wglCreateContext(fWindowDC);
        } catch (...) {
            fContext = nullptr;
        }
    }
    if (!fWindowDC) {
        // Stops every later attempt in the process. Objects without a window get null and the
        // error again, while those that already have one keep using it.
        sWindowDCFailed = true;
        RenderSystem3d::SetError(12);
    }
    return fWindowDC;
}

HWND CPixelBuffer::CreateHiddenGLWindow() {
    if (fWindow)
        return fWindow;
    if (sClassNotRegistered) {
        // Cleared before the attempt, so the class is registered at most once, whichever object
        // asks first.
        sClassNotRegistered = false;
        WNDCLASSA wc{};
        wc.style = CS_VREDRAW | CS_HREDRAW | CS_OWNDC;
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.hIcon = LoadIconA(nullptr, IDI_WINLOGO);
        wc.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(IDC_ARROW));
        wc.lpszClassName = kClassName;
        RegisterClassA(&wc);
    }
    // Created without WS_VISIBLE and never shown. The 10 by 10 size is only a start; InitForRect
    // resizes the window when it is needed as fallback.
    fWindow = CreateWindowExA(0, kClassName, "OGL accelerated offscreen", kWindowStyle, 0, 0, 10,
                              10, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    return fWindow;
}

RS3dOffScreen::RS3dOffScreen(bool activate) {
    if (activate) {
        // No pbuffer exists yet at this point, so this creates the hidden window and its context
        // despite the preference. Without activate nothing is created until InitForRect, or
        // another caller, asks for it.
        HDC dc = AcquireDeviceContext(true);
        if (dc && fContext)
            wglMakeCurrent(dc, fContext);
    }
}

RS3dOffScreen::~RS3dOffScreen() = default;

HGLRC RS3dOffScreen::InitForWorld(XGWorld& world) {
    const SInt16 height = SInt16(world.Height());
    const SInt16 width = SInt16(world.Width());
    // InitForRect clears fWorld, so the world can be recorded only afterwards. Its size has to fit
    // SInt16, 32767 at most. The rectangle takes top, left, bottom, right.
    InitForRect(ShortRect(0, 0, height, width));
    fWorld = &world;
    return fContext;
}

HGLRC RS3dOffScreen::InitForRect(const ShortRect& rect) {
    fWorld = nullptr;
    const HGLRC root = RS3dHardwareManager::GetRootContext().GetGLContext();
    // Absolute differences, so a flipped rectangle works too: left 110 and right 10 still give a
    // width of 100.
    const int w = std::abs(rect.left - rect.right);
    const int h = std::abs(rect.bottom - rect.top);
    if (!InitPBuffer(w, h)) {
        if (!fContext)
            AcquireDeviceContext(true);
        if (fWindow && (fWidth != w || fHeight != h)) {
            RECT r{0, 0, w, h};
            // The request is for the client area, while MoveWindow takes the outer size including
            // caption and border. AdjustWindowRectEx moves the top left corner as well, hence the
            // differences. fWidth and fHeight record the client size, so the same request doesn't
            // move the window again.
            AdjustWindowRectEx(&r, kWindowStyle, FALSE, 0);
            MoveWindow(fWindow, 0, 0, r.right - r.left, r.bottom - r.top, FALSE);
            fWidth = w;
            fHeight = h;
        }
    }
    // fSharedWith remembers the root, so repeated calls don't share twice, and the root's own
    // context is not shared with itself. wglShareLists wants a second context without lists of its
    // own, which is why this happens before the context is handed out.
    if (root != fSharedWith && root != fContext) {
        fSharedWith = root;
        if (!wglShareLists(root, fContext)) {
            CLogger::Log("!!SHARING CONTEXTS FAILED!!");
            fSharedWith = nullptr;
            ResetHandles();
        }
    }
    return fContext;
}

ZKT_END_NAMESPACE
