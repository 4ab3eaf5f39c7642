/*
 * Exercises WGL contexts, list sharing, pbuffers, font bitmaps and the GL lock on top of OSMesa.
 * Most cases take a device context from a hidden window or a pbuffer, create a context on it, make
 * it current, draw, and compare pixels read back with exact values. The current context belongs to
 * the calling thread, so the fixture releases it after each case, and cases with a second holder
 * start threads and order them by events. An error code is read right after the call that set it,
 * before another call can replace it.
 */
#include "zktport/DeviceContext.h"
#include "zktport/Dialogs.h"
#include "zktport/Cursors.h"
#include "zktport/LastError.h"
#include "zktport/Resources.h"
#include "zktport/Sync.h"
#include "zktport/Wgl.h"
#include "zktport/Windows.h"

#include <GL/osmesa.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

// Mesa keeps a few small records per buffer size it was bound to, and
// never frees them: not ours to mend.
extern "C" const char* __lsan_default_suppressions() {
    // LeakSanitizer looks this hook up by its C name. The pattern is matched against the frames of
    // a leak's allocation stack, so it also hides a block that other code allocated on a path
    // through the library.
    return "leak:libOSMesa.so\n";
}

namespace {

// Two 16-bit fields and one 32-bit field take 8 bytes, twenty byte fields 20 and three 32-bit
// fields 12, which makes 40.
static_assert(sizeof(PIXELFORMATDESCRIPTOR) == 40, "the descriptor has its system size");

using Rgba = std::array<int, 4>;

// Reads from the context current on this thread, with y counted from the bottom row. A read that
// fails leaves {0, 0, 0, 0}, which no test expects, since the wanted colours all have alpha 255.
// The bytes are widened to int so that a failed comparison prints numbers.
Rgba PixelAt(int x, int y) {
    GLubyte p[4] = {0, 0, 0, 0};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return Rgba{p[0], p[1], p[2], p[3]};
}

// Alpha is fixed at 1, which reads back as 255. The clear covers the whole buffer whatever the
// viewport is, as no test sets a scissor.
void Clear(float r, float g, float b) {
    glClearColor(r, g, b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// A hidden window with the pixel format set, as the render system makes one.
class HiddenWindow {
public:
    HiddenWindow(int width, int height) {
        // The static is initialised once per process, so later windows reuse the class;
        // registering the same name a second time would fail.
        static const ATOM registered = [] {
            WNDCLASSA wc{};
            wc.style = CS_VREDRAW | CS_HREDRAW | CS_OWNDC;
            wc.lpfnWndProc = DefWindowProcA;
            wc.hIcon = LoadIconA(nullptr, IDI_WINLOGO);
            wc.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(IDC_ARROW));
            wc.lpszClassName = "WglTestWindow";
            return RegisterClassA(&wc);
        }();
        // An EXPECT is used because a fatal ASSERT returns from the function, which a constructor
        // does not allow.
        EXPECT_NE(0, registered);
        window = CreateWindowExA(0, "WglTestWindow", "test", WS_POPUP | WS_CAPTION, 0, 0, width,
                                 height, nullptr, nullptr, nullptr, nullptr);
        dc = GetDC(window);
        PIXELFORMATDESCRIPTOR want{};
        want.nSize = sizeof want;
        want.nVersion = 1;
        want.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
        want.cColorBits = 24;
        want.cAlphaBits = 8;
        // More depth than the format has: it reports 24 bits further down. ChoosePixelFormat
        // answers the nearest format and does not refuse, unlike wglChoosePixelFormatARB, where a
        // depth of 32 finds nothing.
        want.cDepthBits = 32;
        // The format has to be set before wglCreateContext is called on this device context.
        EXPECT_TRUE(SetPixelFormat(dc, ChoosePixelFormat(dc, &want), &want));
    }
    // Destroying the window also deletes the contexts made on it, so a test that deletes its
    // contexts itself must do so while the HiddenWindow is still in scope.
    ~HiddenWindow() {
        if (IsWindow(window))
            DestroyWindow(window);
    }
    // A copy would destroy the same window a second time.
    HiddenWindow(const HiddenWindow&) = delete;
    HiddenWindow& operator=(const HiddenWindow&) = delete;

    HWND window = nullptr;
    HDC dc = nullptr;
};

// A pbuffer and its device context, made through the extension's entry points.
class Pbuffer {
public:
    // The given dc only says which device the pbuffer is for; drawing goes to the pbuffer's own
    // device context, stored in the member of the same name. Format 1 is the only one there is.
    Pbuffer(HDC dc, int width, int height) {
        pbuffer = wglCreatePbufferARB(dc, 1, width, height, nullptr);
        this->dc = wglGetPbufferDCARB(pbuffer);
    }
    // The device context goes back first, while the pbuffer handle is still valid; once destroyed,
    // the handle is refused.
    ~Pbuffer() {
        wglReleasePbufferDCARB(pbuffer, dc);
        wglDestroyPbufferARB(pbuffer);
    }
    Pbuffer(const Pbuffer&) = delete;
    Pbuffer& operator=(const Pbuffer&) = delete;

    HPBUFFERARB pbuffer = nullptr;
    HDC dc = nullptr;
};

class Wgl : public ::testing::Test {
protected:
    // Runs before fRoot is destroyed, and also when an ASSERT has left the test early, so no
    // context stays current into the next case.
    void TearDown() override { wglMakeCurrent(nullptr, nullptr); }
    HiddenWindow fRoot{10, 10};
};

TEST_F(Wgl, RendersIntoAWindowAndReadsBack) {
    HiddenWindow w(16, 8);
    HGLRC context = wglCreateContext(w.dc);
    ASSERT_NE(nullptr, context);
    ASSERT_TRUE(wglMakeCurrent(w.dc, context));
    EXPECT_EQ(context, wglGetCurrentContext());
    EXPECT_EQ(w.dc, wglGetCurrentDC());
    Clear(0, 0, 1);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // One unit is one pixel in the 16 by 8 window, so the rectangle below covers columns 0 to 7:
    // (2, 4) turns red and (12, 4) keeps the blue of the clear.
    glOrtho(0, 16, 0, 8, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor3f(1, 0, 0);
    glRecti(0, 0, 8, 8);
    // The pixels are read after the swap, so the swap has to leave the drawing in the buffer that
    // glReadPixels reads.
    EXPECT_TRUE(SwapBuffers(w.dc));
    EXPECT_EQ((Rgba{255, 0, 0, 255}), PixelAt(2, 4));
    EXPECT_EQ((Rgba{0, 0, 255, 255}), PixelAt(12, 4));
    GLint depthBits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    EXPECT_GE(depthBits, 16);
    EXPECT_TRUE(wglMakeCurrent(nullptr, nullptr));
    EXPECT_EQ(nullptr, wglGetCurrentContext());
    // Asks OSMesa itself, so a release that only cleared the port's own record would be noticed.
    EXPECT_EQ(nullptr, OSMesaGetCurrentContext());
    EXPECT_TRUE(wglDeleteContext(context));
}

// The checks the render system makes of a window's format, in its order.
TEST_F(Wgl, TheOneFormatPassesTheRenderSystemsChecks) {
    PIXELFORMATDESCRIPTOR pfd{};
    EXPECT_EQ(1, ChoosePixelFormat(fRoot.dc, nullptr));
    ASSERT_EQ(1, DescribePixelFormat(fRoot.dc, 1, sizeof pfd, &pfd));
    EXPECT_EQ(40, pfd.nSize);
    EXPECT_TRUE(pfd.dwFlags & PFD_SUPPORT_OPENGL);
    EXPECT_GE(pfd.cColorBits, 24);
    // With fewer than 32 colour bits the format needs 8 alpha bits of its own: 24 and 8 pass, 24
    // and 0 would not.
    EXPECT_FALSE(pfd.cColorBits < 32 && pfd.cAlphaBits < 8);
    EXPECT_FALSE(pfd.dwFlags & PFD_GENERIC_FORMAT);
    EXPECT_TRUE(pfd.dwFlags & PFD_DOUBLEBUFFER);
    EXPECT_GE(pfd.cDepthBits, 16);
    EXPECT_EQ(1, GetPixelFormat(fRoot.dc));

    // Formats count from 1 and there is one, so 2 is the first index out of range.
    EXPECT_EQ(0, DescribePixelFormat(fRoot.dc, 2, sizeof pfd, &pfd));
    EXPECT_EQ(uint32_t(ERROR_INVALID_PIXEL_FORMAT), GetLastError());
    HDC memory = CreateCompatibleDC(nullptr);
    EXPECT_EQ(0, ChoosePixelFormat(memory, &pfd)); // draws into no window
    EXPECT_EQ(uint32_t(ERROR_INVALID_HANDLE), GetLastError());
    DeleteDC(memory);
}

TEST_F(Wgl, ALateShareStillShowsATextureMadeBeforeIt) {
    HGLRC root = wglCreateContext(fRoot.dc);
    ASSERT_TRUE(wglMakeCurrent(fRoot.dc, root));
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    const GLubyte green[4] = {0, 255, 0, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, green);
    // Filters are stored in the texture object, so they come across with the share and need not be
    // set again in the other context.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Completes the upload before another context uses the texture.
    glFinish();

    HiddenWindow w(8, 8);
    HGLRC late = wglCreateContext(w.dc);
    ASSERT_TRUE(wglMakeCurrent(w.dc, late));
    // Without a share each context has its own names, so the root's texture number means nothing
    // here.
    EXPECT_FALSE(glIsTexture(texture));
    // Shared while the late context is current: it is made again and stays current.
    ASSERT_TRUE(wglShareLists(root, late));
    EXPECT_EQ(late, wglGetCurrentContext());
    EXPECT_EQ(w.dc, wglGetCurrentDC());
    ASSERT_TRUE(glIsTexture(texture));
    Clear(0, 0, 0);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 8, 0, 8, -1, 1);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(0, 0);
    glTexCoord2f(1, 0);
    glVertex2f(8, 0);
    glTexCoord2f(1, 1);
    glVertex2f(8, 8);
    glTexCoord2f(0, 1);
    glVertex2f(0, 8);
    glEnd();
    // Green proves that the texels came across. The current colour is white by default and the
    // texel is multiplied into it, so an untextured quad would show white and a missing one black.
    EXPECT_EQ((Rgba{0, 255, 0, 255}), PixelAt(4, 4));

    // A share asked for before the context is first made current holds too.
    HGLRC early = wglCreateContext(w.dc);
    // Neither context is current on this thread here; the share must take effect when early is
    // first made current.
    ASSERT_TRUE(wglShareLists(root, early));
    ASSERT_TRUE(wglMakeCurrent(w.dc, early));
    EXPECT_TRUE(glIsTexture(texture));

    // A context waiting to share outlives the source's deletion with the share.
    HGLRC waiting = wglCreateContext(w.dc);
    HGLRC source = wglCreateContext(w.dc);
    ASSERT_TRUE(wglMakeCurrent(w.dc, source));
    GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    glEndList();
    ASSERT_TRUE(wglShareLists(source, waiting));
    // The source is still current on this thread, so deleting it also releases it. The list must
    // then live on through the waiting context alone.
    ASSERT_TRUE(wglDeleteContext(source));
    ASSERT_TRUE(wglMakeCurrent(w.dc, waiting));
    EXPECT_TRUE(glIsList(list));

    EXPECT_FALSE(wglShareLists(root, root));
    wglMakeCurrent(nullptr, nullptr);
    // The source is not in this list because it is already deleted. The contexts on w.dc must go
    // before w leaves scope, as the window's end would delete them and these calls would fail.
    for (HGLRC c : {late, early, waiting, root})
        EXPECT_TRUE(wglDeleteContext(c));
}

// Shared by the test and its thread without a lock. The thread writes its results before it sets
// held, and the test reads them only after waiting for held. The struct lives on the test's stack,
// so it has to outlast the thread.
struct Holder {
    HDC dc;
    HGLRC context;
    HANDLE held;
    HANDLE go;
    DWORD thread = 0;
    BOOL made = FALSE;
};

DWORD HoldAndEnd(void* p) {
    auto* h = static_cast<Holder*>(p);
    h->thread = GetCurrentThreadId();
    h->made = wglMakeCurrent(h->dc, h->context);
    // Set even if wglMakeCurrent failed, so that the test gets to check made and does not wait
    // forever.
    SetEvent(h->held);
    WaitForSingleObject(h->go, INFINITE);
    return 0; // ends still holding the context
}

TEST_F(Wgl, OneThreadHoldsAContextUntilItReleasesOrEnds) {
    HGLRC context = wglCreateContext(fRoot.dc);
    HGLRC other = wglCreateContext(fRoot.dc);
    // Both events are manual-reset and start unset: once set they stay set, so it does not matter
    // whether the wait or the set comes first.
    Holder h{fRoot.dc, context, CreateEventA(nullptr, TRUE, FALSE, nullptr),
             CreateEventA(nullptr, TRUE, FALSE, nullptr)};
    DWORD id = 0;
    HANDLE thread = CreateThread(nullptr, 0, HoldAndEnd, &h, 0, &id);
    ASSERT_NE(nullptr, thread);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(h.held, INFINITE));
    ASSERT_TRUE(h.made);
    EXPECT_EQ(id, h.thread);
    EXPECT_NE(GetCurrentThreadId(), id);
    EXPECT_EQ(id, zkt_wgl_context_thread(context));

    // While the other thread holds the context, making it current, deleting it and sharing into it
    // must each fail with ERROR_BUSY and leave the holder undisturbed.
    EXPECT_FALSE(wglMakeCurrent(fRoot.dc, context));
    EXPECT_EQ(uint32_t(ERROR_BUSY), GetLastError());
    EXPECT_FALSE(wglDeleteContext(context));
    EXPECT_EQ(uint32_t(ERROR_BUSY), GetLastError());
    ASSERT_TRUE(wglMakeCurrent(fRoot.dc, other));
    EXPECT_FALSE(wglShareLists(other, context));
    EXPECT_EQ(uint32_t(ERROR_BUSY), GetLastError());

    SetEvent(h.go);
    // Waits for the thread itself and not for an event, because it is the thread's end that
    // releases the context.
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, INFINITE));
    // The thread's end let the context go.
    ASSERT_TRUE(wglMakeCurrent(fRoot.dc, context));
    EXPECT_EQ(GetCurrentThreadId(), zkt_wgl_context_thread(context));
    Clear(1, 1, 0);
    EXPECT_EQ((Rgba{255, 255, 0, 255}), PixelAt(0, 0));

    // Deleting one's own current context releases it first.
    EXPECT_TRUE(wglDeleteContext(context));
    EXPECT_EQ(nullptr, wglGetCurrentContext());
    EXPECT_EQ(nullptr, OSMesaGetCurrentContext());
    // A deleted context's handle must be recognised as stale: the error is now an invalid handle,
    // no longer a busy one.
    EXPECT_FALSE(wglMakeCurrent(fRoot.dc, context));
    EXPECT_EQ(uint32_t(ERROR_INVALID_HANDLE), GetLastError());
    EXPECT_FALSE(wglDeleteContext(context));
    EXPECT_TRUE(wglDeleteContext(other));
    for (HANDLE handle : {thread, h.held, h.go})
        CloseHandle(handle);
}

// Each thread has its own Drawer, with the two events crossed: one's mine is the other's theirs.
// The test reads the results only after the thread has ended.
struct Drawer {
    HDC dc;
    HGLRC context;
    GLuint texture;
    float red;
    HANDLE mine;
    HANDLE theirs;
    BOOL sawTexture = FALSE;
    Rgba pixel{};
};

DWORD DrawAlongside(void* p) {
    auto* d = static_cast<Drawer*>(p);
    if (wglMakeCurrent(d->dc, d->context)) {
        // Both are current before either draws.
        SetEvent(d->mine);
        WaitForSingleObject(d->theirs, INFINITE);
        d->sawTexture = glIsTexture(d->texture);
        Clear(d->red, 0, 0);
        glFinish();
        d->pixel = PixelAt(1, 1);
        wglMakeCurrent(nullptr, nullptr);
    } else {
        // Lets the partner go on when this thread could not make its context current. The pixel
        // then stays all zero, and its alpha of 0 fails the test's comparison.
        SetEvent(d->mine);
    }
    return 0;
}

TEST_F(Wgl, TwoSharingContextsAreCurrentOnTwoThreadsAtOnce) {
    HGLRC root = wglCreateContext(fRoot.dc);
    ASSERT_TRUE(wglMakeCurrent(fRoot.dc, root));
    GLuint texture = 0;
    glGenTextures(1, &texture);
    // A name from glGenTextures becomes a texture only when first bound; without this, glIsTexture
    // would answer false in both threads.
    glBindTexture(GL_TEXTURE_2D, texture);
    glFinish();
    wglMakeCurrent(nullptr, nullptr);

    // Two pbuffers give each thread its own buffer, so the different red values show whether one
    // context's drawing landed in the other's.
    Pbuffer a(fRoot.dc, 4, 4), b(fRoot.dc, 4, 4);
    HANDLE readyA = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE readyB = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    Drawer da{a.dc, wglCreateContext(a.dc), texture, 1.0f, readyA, readyB};
    Drawer db{b.dc, wglCreateContext(b.dc), texture, 0.0f, readyB, readyA};
    ASSERT_TRUE(wglShareLists(root, da.context));
    ASSERT_TRUE(wglShareLists(root, db.context));
    HANDLE ta = CreateThread(nullptr, 0, DrawAlongside, &da, 0, nullptr);
    HANDLE tb = CreateThread(nullptr, 0, DrawAlongside, &db, 0, nullptr);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(ta, INFINITE));
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(tb, INFINITE));
    EXPECT_TRUE(da.sawTexture);
    EXPECT_TRUE(db.sawTexture);
    EXPECT_EQ((Rgba{255, 0, 0, 255}), da.pixel);
    EXPECT_EQ((Rgba{0, 0, 0, 255}), db.pixel);
    // Both contexts are released by now, so this expects the last holder to be remembered. The
    // threads were alive together, so their ids differ.
    EXPECT_NE(zkt_wgl_context_thread(da.context), zkt_wgl_context_thread(db.context));
    for (HGLRC c : {da.context, db.context, root})
        EXPECT_TRUE(wglDeleteContext(c));
    for (HANDLE handle : {ta, tb, readyA, readyB})
        CloseHandle(handle);
}

TEST_F(Wgl, PbufferExtensionsAreOffered) {
    HGLRC root = wglCreateContext(fRoot.dc);
    ASSERT_TRUE(wglMakeCurrent(fRoot.dc, root));
    using GetExtensions = const char* (*)(HDC);
    auto getExtensions =
        reinterpret_cast<GetExtensions>(wglGetProcAddress("wglGetExtensionsStringARB"));
    ASSERT_NE(nullptr, getExtensions);
    // Spaces at both ends let the searches below match whole names only, including the first and
    // last in the list; a longer name that merely starts the same does not count.
    const std::string list = std::string(" ") + getExtensions(wglGetCurrentDC()) + " ";
    EXPECT_NE(std::string::npos, list.find(" WGL_ARB_pbuffer "));
    EXPECT_NE(std::string::npos, list.find(" WGL_ARB_pixel_format "));
    // The last two are plain GL calls. Windows itself answers null for such GL 1.1 names, but here
    // they must be found too.
    for (const char* name :
         {"wglGetPixelFormatAttribivARB", "wglGetPixelFormatAttribfvARB", "wglChoosePixelFormatARB",
          "wglCreatePbufferARB", "wglGetPbufferDCARB", "wglReleasePbufferDCARB",
          "wglDestroyPbufferARB", "wglQueryPbufferARB", "glGenTextures", "glBitmap"})
        EXPECT_NE(nullptr, wglGetProcAddress(name)) << name;
    EXPECT_EQ(reinterpret_cast<PROC>(&wglCreatePbufferARB),
              wglGetProcAddress("wglCreatePbufferARB"));
    // A name that is not offered must give null, since callers take any other answer as a function
    // they can call.
    for (const char* name : {"wglAllocateMemoryNV", "wglFreeMemoryNV", "wglNoSuchCall", ""})
        EXPECT_EQ(nullptr, wglGetProcAddress(name)) << name;

    // The render system's request, and requests the format cannot meet.
    struct Case {
        // Pairs of attribute and wanted value, ended by a 0. Depth and stencil bits are minimums,
        // while double buffering must match exactly, so asking for 0 there rules out the
        // double-buffered format.
        std::vector<int> attributes;
        UINT found;
    } cases[] = {
        {{WGL_DRAW_TO_PBUFFER_ARB, 1, WGL_COLOR_BITS_ARB, 24, WGL_ALPHA_BITS_ARB, 8,
          WGL_DEPTH_BITS_ARB, 16, 0},
         1},
        {{0}, 1},
        {{WGL_DEPTH_BITS_ARB, 32, 0}, 0},
        {{WGL_STENCIL_BITS_ARB, 8, 0}, 0},
        {{WGL_DOUBLE_BUFFER_ARB, 0, 0}, 0},
        {{WGL_PIXEL_TYPE_ARB, WGL_TYPE_RGBA_ARB, WGL_ACCELERATION_ARB, WGL_FULL_ACCELERATION_ARB,
          0},
         1},
    };
    const float none[64] = {};
    for (const Case& c : cases) {
        int formats[256] = {};
        // Starts at a number no case expects, so a call that leaves the count unset is noticed.
        UINT count = 99;
        // Finding no format is not a failure: the call returns TRUE with a count of 0.
        EXPECT_TRUE(wglChoosePixelFormatARB(wglGetCurrentDC(), c.attributes.data(), none, 256,
                                            formats, &count));
        EXPECT_EQ(c.found, count) << c.attributes[0];
        if (count) {
            EXPECT_EQ(1, formats[0]);
        }
    }
    const int asked[] = {WGL_DRAW_TO_PBUFFER_ARB, WGL_DEPTH_BITS_ARB, WGL_MAX_PBUFFER_WIDTH_ARB};
    int values[3] = {};
    EXPECT_TRUE(wglGetPixelFormatAttribivARB(fRoot.dc, 1, 0, 3, asked, values));
    EXPECT_EQ(1, values[0]);
    EXPECT_EQ(24, values[1]);
    EXPECT_EQ(ZKT_MAX_PBUFFER_SIDE, values[2]);

    // Sides are held to 1 .. 16384.
    struct Side {
        // Each side is limited on its own: 20000 by 5 becomes 16384 by 5, and -3 by 64 becomes 1
        // by 64.
        int width, height, wantWidth, wantHeight;
    } sides[] = {{0, 0, 1, 1}, {20000, 5, 16384, 5}, {-3, 64, 1, 64}, {640, 480, 640, 480}};
    for (const Side& s : sides) {
        Pbuffer p(fRoot.dc, s.width, s.height);
        int width = 0, height = 0;
        EXPECT_TRUE(wglQueryPbufferARB(p.pbuffer, WGL_PBUFFER_WIDTH_ARB, &width));
        EXPECT_TRUE(wglQueryPbufferARB(p.pbuffer, WGL_PBUFFER_HEIGHT_ARB, &height));
        EXPECT_EQ(s.wantWidth, width);
        EXPECT_EQ(s.wantHeight, height);
    }
    wglMakeCurrent(nullptr, nullptr);
    EXPECT_TRUE(wglDeleteContext(root));
}

TEST_F(Wgl, PbufferLossAndFailureComeFromTheHooks) {
    Pbuffer p(fRoot.dc, 6, 6);
    int lost = -1;
    EXPECT_TRUE(wglQueryPbufferARB(p.pbuffer, WGL_PBUFFER_LOST_ARB, &lost));
    EXPECT_EQ(0, lost);
    EXPECT_TRUE(zkt_wgl_lose_pbuffer(p.pbuffer));
    EXPECT_TRUE(wglQueryPbufferARB(p.pbuffer, WGL_PBUFFER_LOST_ARB, &lost));
    EXPECT_EQ(1, lost);

    // Makes the next two creations fail, after which the third succeeds. The failure after that
    // comes from format 2, which does not exist, and not from the hook.
    zkt_wgl_fail_pbuffers(2);
    EXPECT_EQ(nullptr, wglCreatePbufferARB(fRoot.dc, 1, 4, 4, nullptr));
    EXPECT_EQ(nullptr, wglCreatePbufferARB(fRoot.dc, 1, 4, 4, nullptr));
    HPBUFFERARB third = wglCreatePbufferARB(fRoot.dc, 1, 4, 4, nullptr);
    EXPECT_NE(nullptr, third);
    EXPECT_EQ(nullptr, wglCreatePbufferARB(fRoot.dc, 2, 4, 4, nullptr));
    EXPECT_EQ(uint32_t(ERROR_INVALID_PIXEL_FORMAT), GetLastError());

    // Stale and foreign handles fail without being followed.
    HDC dc = wglGetPbufferDCARB(third);
    // A device context is taken back only by the pbuffer it came from, so the window's is refused
    // and the right one still works afterwards.
    EXPECT_EQ(0, wglReleasePbufferDCARB(third, fRoot.dc));
    EXPECT_EQ(1, wglReleasePbufferDCARB(third, dc));
    EXPECT_TRUE(wglDestroyPbufferARB(third));
    int value = 0;
    EXPECT_FALSE(wglQueryPbufferARB(third, WGL_PBUFFER_WIDTH_ARB, &value));
    EXPECT_EQ(uint32_t(ERROR_INVALID_HANDLE), GetLastError());
    EXPECT_FALSE(wglDestroyPbufferARB(third));
    EXPECT_EQ(nullptr, wglGetPbufferDCARB(third));
    EXPECT_EQ(nullptr, wglCreateContext(dc)); // released
    EXPECT_FALSE(wglMakeCurrent(fRoot.dc, reinterpret_cast<HGLRC>(fRoot.dc)));
    EXPECT_EQ(uint32_t(ERROR_INVALID_HANDLE), GetLastError());
}

TEST_F(Wgl, APbufferDestroyedWhileCurrentKeepsItsDrawing) {
    // Held by pointer so that it can be destroyed in the middle of the test while its context
    // stays current.
    auto* p = new Pbuffer(fRoot.dc, 5, 3);
    HGLRC context = wglCreateContext(p->dc);
    ASSERT_TRUE(wglMakeCurrent(p->dc, context));
    delete p;
    Clear(0, 1, 0);
    // The far corner of the 5 by 3 buffer, so the storage must still be there in full after the
    // pbuffer's handle is gone.
    EXPECT_EQ((Rgba{0, 255, 0, 255}), PixelAt(4, 2));
    EXPECT_TRUE(wglDeleteContext(context));
}

TEST_F(Wgl, MovingACurrentWindowBindsItAtItsNewSize) {
    HiddenWindow w(10, 10);
    HGLRC context = wglCreateContext(w.dc);
    ASSERT_TRUE(wglMakeCurrent(w.dc, context));
    // No frame: the adjusted rectangle is the client rectangle.
    RECT r{0, 0, 40, 30};
    EXPECT_TRUE(AdjustWindowRectEx(&r, WS_POPUP | WS_CAPTION, FALSE, 0));
    // No wglMakeCurrent follows, so the move itself has to bind the current context to a buffer of
    // the new size.
    ASSERT_TRUE(MoveWindow(w.window, 0, 0, r.right - r.left, r.bottom - r.top, FALSE));
    RECT client{};
    GetClientRect(w.window, &client);
    EXPECT_EQ(40, client.right);
    EXPECT_EQ(30, client.bottom);
    GLint width = 0, height = 0, format = 0;
    void* buffer = nullptr;
    ASSERT_TRUE(OSMesaGetColorBuffer(OSMesaGetCurrentContext(), &width, &height, &format, &buffer));
    EXPECT_EQ(40, width);
    EXPECT_EQ(30, height);
    // GL takes the viewport from the first surface a context is bound to and does not change it
    // for later sizes, so it is set by hand.
    glViewport(0, 0, 40, 30);
    Clear(1, 0, 1);
    // The last pixel of the 40 by 30 buffer, well outside the old 10 by 10 one.
    EXPECT_EQ((Rgba{255, 0, 255, 255}), PixelAt(39, 29));
    EXPECT_EQ(context, wglGetCurrentContext());
    EXPECT_TRUE(wglDeleteContext(context));
}

TEST_F(Wgl, DestroyingAWindowDeletesTheContextsMadeOnIt) {
    auto w = std::make_unique<HiddenWindow>(4, 4);
    HGLRC context = wglCreateContext(w->dc);
    ASSERT_TRUE(wglMakeCurrent(w->dc, context));
    w.reset();
    EXPECT_EQ(nullptr, wglGetCurrentContext());
    EXPECT_FALSE(wglDeleteContext(context));
    EXPECT_EQ(uint32_t(ERROR_INVALID_HANDLE), GetLastError());

    HiddenWindow x(4, 4);
    // The window is made before the hook is switched on, as its constructor calls GetDC too. The
    // hook goes off again before anything is checked, so a failed check cannot leave it on.
    zkt_fail_window_dc(TRUE);
    HDC refused = GetDC(x.window);
    zkt_fail_window_dc(FALSE);
    EXPECT_EQ(nullptr, refused);
    EXPECT_EQ(nullptr, wglCreateContext(refused));
}

TEST_F(Wgl, FontBitmapsDrawAsTheDeviceContextDrawsText) {
    constexpr int kWidth = 48, kHeight = 24, kX = 3, kBaseline = 17;
    // A negative height asks for the character height, here 14 pixels, and not for the height of
    // the whole cell.
    HFONT font = CreateFontA(-14, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    ASSERT_NE(nullptr, font);
    const char text[] = "Ag%";

    // What the device context draws, rows top first.
    HDC memory = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(memory, kWidth, kHeight);
    HGDIOBJ oldBitmap = SelectObject(memory, bitmap);
    HGDIOBJ oldFont = SelectObject(memory, font);
    // With baseline alignment the y given to TextOutA is the baseline, which is also what a GL
    // raster position means for these glyphs.
    SetTextAlign(memory, TA_BASELINE | TA_LEFT);
    SetBkMode(memory, TRANSPARENT);
    SetTextColor(memory, RGB(255, 255, 255));
    RECT all{0, 0, kWidth, kHeight};
    FillRect(memory, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    ASSERT_TRUE(TextOutA(memory, kX, kBaseline, text, 3));

    // The same through display lists, rows bottom first.
    HiddenWindow w(kWidth, kHeight);
    // wglUseFontBitmapsA takes its glyphs from the font selected in the device context, so this
    // has to come first.
    SelectObject(w.dc, font);
    HGLRC context = wglCreateContext(w.dc);
    EXPECT_FALSE(wglUseFontBitmapsA(w.dc, 0, 255, 1)); // no context current
    ASSERT_TRUE(wglMakeCurrent(w.dc, context));
    const GLuint base = glGenLists(255);
    // Character c gets list base + c, so 'A', code 65, is list base + 65. glListBase makes
    // glCallLists add the same base to each byte of the text.
    ASSERT_TRUE(wglUseFontBitmapsA(w.dc, 0, 255, base));
    EXPECT_TRUE(glIsList(base + 'A'));
    Clear(0, 0, 0);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, kWidth, 0, kHeight, -1, 1);
    // Must come before glRasterPos2i, which stores the current colour along with the position; a
    // later colour would not reach the bitmaps.
    glColor3f(1, 1, 1);
    // GL counts rows from the bottom, so baseline 17 from the top of 24 rows becomes 7.
    glRasterPos2i(kX, kHeight - kBaseline);
    glListBase(base);
    glCallLists(3, GL_UNSIGNED_BYTE, text);
    std::vector<GLubyte> drawn(kWidth * kHeight * 4);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, drawn.data());

    int lit = 0, differ = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const bool gdi = GetPixel(memory, x, y) == RGB(255, 255, 255);
            // Flips the row and looks at the red byte only: for x 3, y 0 the index is (23 * 48 +
            // 3) * 4 = 4428.
            const bool gl = drawn[((kHeight - 1 - y) * kWidth + x) * 4] == 255;
            lit += gdi;
            differ += gdi != gl;
        }
    }
    // Guards against an empty comparison: two blank pictures would not differ either.
    EXPECT_GT(lit, 20);
    EXPECT_EQ(0, differ);

    glDeleteLists(base, 255);
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(context);
    // The old objects are selected back first, because a bitmap or font must not be deleted while
    // a device context still has it selected. The font is also in w.dc and is taken out there too.
    SelectObject(memory, oldFont);
    SelectObject(memory, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(memory);
    SelectObject(w.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
}

TEST_F(Wgl, AModuleThatRendersCanBeLoadedAndUnloadedAgain) {
    using Render = uint32_t (*)(float, float, float);
    for (int i = 0; i < 3; ++i) {
        // RTLD_LOCAL keeps the module's symbols out of later lookups, and each round closes the
        // module again, so the next one loads and sets up its rendering anew.
        void* module = dlopen(ZKT_GL_PROBE, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(nullptr, module) << dlerror();
        auto render = reinterpret_cast<Render>(dlsym(module, "zkt_probe_render"));
        ASSERT_NE(nullptr, render);
        EXPECT_EQ(0x00FF00FFu, render(0, 1, 0)) << i;
        dlclose(module);
    }
    // After the module is gone, the test's own contexts must still work, with nothing left
    // pointing into the unloaded code.
    HGLRC context = wglCreateContext(fRoot.dc);
    ASSERT_TRUE(wglMakeCurrent(fRoot.dc, context));
    Clear(0, 0, 1);
    EXPECT_EQ((Rgba{0, 0, 255, 255}), PixelAt(5, 5));
    EXPECT_TRUE(wglDeleteContext(context));
}

// The lock is taken twice here, so the other thread may pass only after the second unlock: after
// the first one the count goes from 2 to 1 and it still waits.
TEST(GlLock, IsRecursiveAndSharedAcrossThreads) {
    zkt_gl_lock();
    zkt_gl_lock();
    struct Probe {
        HANDLE tried;
        bool gotIt = false;
    } probe{CreateEventA(nullptr, TRUE, FALSE, nullptr)};
    // Another thread must wait for both unlocks.
    HANDLE thread = CreateThread(
        nullptr, 0,
        [](void* p) -> DWORD {
            auto* probe = static_cast<Probe*>(p);
            // Set before the lock is tried, so the 50 ms waits below start when the thread is
            // known to be running and not while it is still being created.
            SetEvent(probe->tried);
            zkt_gl_lock();
            probe->gotIt = true;
            zkt_gl_unlock();
            return 0;
        },
        &probe, 0, nullptr);
    WaitForSingleObject(probe.tried, INFINITE);
    EXPECT_EQ(DWORD(WAIT_TIMEOUT), WaitForSingleObject(thread, 50));
    zkt_gl_unlock();
    EXPECT_EQ(DWORD(WAIT_TIMEOUT), WaitForSingleObject(thread, 50));
    zkt_gl_unlock();
    EXPECT_EQ(DWORD(WAIT_OBJECT_0), WaitForSingleObject(thread, INFINITE));
    // Read only after the thread has ended, so the plain bool needs no protection.
    EXPECT_TRUE(probe.gotIt);
    CloseHandle(thread);
    CloseHandle(probe.tried);
}

} // namespace
