/*
 * Implements the WGL calls with OSMesa, which renders into plain memory instead of a window. One
 * table, guarded by one lock, maps the handed-out handles to contexts and pbuffers and keeps a
 * pixel buffer for each window drawn to. wglMakeCurrent resolves the device context to a window or
 * pbuffer, and Bind then sizes its buffer, makes the OSMesa context if there is none yet and
 * points it at the pixels. The binding is recorded twice, in the context's owner and in the
 * thread's tCurrent, and the two have to stay in step.
 */
#include "zktport/Wgl.h"

#include "GlyphRenderer.h"
#include "WglWindows.h"

#include "zktport/LastError.h"
#include "zktport/Sync.h"

#include <GL/osmesa.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace {

// Shared between a surface and the contexts bound to it. When a surface moves on to a buffer of
// another size, or a pbuffer is destroyed, the old pixels stay valid for a context still drawing
// into them.
struct Buffer {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};

// What a context draws into: a window's client area or a pbuffer. The
// buffer is made at the first binding at a size and lives while any
// context is bound to it.
struct Surface {
    int width = 0;
    int height = 0;
    std::shared_ptr<Buffer> buffer;
};

struct Context {
    // Null until the first binding or until sharing needs it; the table entry alone makes the
    // handle valid.
    OSMesaContext mesa = nullptr;
    HGLRC shareFrom = nullptr; // asked for before the context was made
    HWND madeOn = nullptr;     // the window of the device context it was made for
    // While held:
    std::thread::id owner;
    HDC dc = nullptr;
    HWND boundWindow = nullptr;
    std::shared_ptr<Buffer> buffer;
    // Survives unbinding, unlike the fields above, so the last thread can still be asked for.
    DWORD lastThread = 0;
};

struct Pbuffer {
    Surface surface;
    HDC dc = nullptr;
    bool lost = false;
};

struct Table {
    std::recursive_mutex lock;
    std::map<HGLRC, std::unique_ptr<Context>> contexts;
    std::map<HPBUFFERARB, std::unique_ptr<Pbuffer>> pbuffers;
    // Each entry must name a live pbuffer, as Resolve looks it up with at(), which throws when it
    // is missing. Releasing the device context and destroying the pbuffer both remove the entry.
    std::map<HDC, HPBUFFERARB> pbufferDcs;
    std::map<HWND, Surface> windows;
    std::map<HWND, int> formats;
    // Odd values never reused: no GDI object sits at such an address, and a
    // stale handle cannot reach a new object.
    uintptr_t next = 0x1001;
    int failPbuffers = 0;
};

Table& T() {
    static auto* table = new Table;
    return *table;
}

using Guard = std::lock_guard<std::recursive_mutex>;

// Contexts, pbuffers and their device contexts draw from one counter, so no two handles share a
// number: 0x1001, 0x1003 and so on. The caller holds the lock.
template <class H> H NewHandle() {
    const uintptr_t h = T().next;
    T().next += 2;
    return reinterpret_cast<H>(h);
}

bool Fail(uint32_t error) {
    SetLastError(error);
    return false;
}

void Unbind(Context& c);

// Releases the thread's context when the thread ends.
struct Current {
    HGLRC context = nullptr;
    ~Current() {
        Guard hold(T().lock);
        auto it = T().contexts.find(context);
        if (it != T().contexts.end())
            Unbind(*it->second);
        context = nullptr;
    }
};
thread_local Current tCurrent;

// The caller holds the lock. The table owns the result, which is good only until Destroy erases
// the entry.
Context* Find(HGLRC h) {
    auto it = T().contexts.find(h);
    if (it == T().contexts.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return it->second.get();
}

Pbuffer* FindPbuffer(HPBUFFERARB h) {
    auto it = T().pbuffers.find(h);
    if (it == T().pbuffers.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return it->second.get();
}

// A device context to draw through: a window's or a pbuffer's.
struct Target {
    HWND window = nullptr;
    Pbuffer* pbuffer = nullptr;
};

// The table's own device contexts are tried first, so one of those isn't passed to WindowFromDC.
// Exactly one field of out is set on success.
bool Resolve(HDC dc, Target& out) {
    out = Target{};
    auto p = T().pbufferDcs.find(dc);
    if (p != T().pbufferDcs.end()) {
        out.pbuffer = T().pbuffers.at(p->second).get();
        return true;
    }
    out.window = dc ? WindowFromDC(dc) : nullptr;
    return out.window ? true : Fail(ERROR_INVALID_HANDLE);
}

// Creates the OSMesa context with the 24 depth bits, no stencil and no accumulation bits that
// FormatAttribute reports. shareFrom is cleared only on success, so a failed attempt can be
// repeated with the same sharing; a source that no longer exists means an unshared context.
bool Make(Context& c) {
    OSMesaContext share = nullptr;
    if (c.shareFrom) {
        auto it = T().contexts.find(c.shareFrom);
        if (it != T().contexts.end())
            share = it->second->mesa;
    }
    c.mesa = OSMesaCreateContextExt(OSMESA_BGRA, 24, 0, 0, share);
    if (!c.mesa)
        return Fail(ERROR_NOT_ENOUGH_MEMORY);
    c.shareFrom = nullptr;
    return true;
}

bool OwnedElsewhere(const Context& c) {
    return c.owner != std::thread::id() && c.owner != std::this_thread::get_id();
}

// OSMesa's current context belongs to the calling thread, so it is detached only when that thread
// is the owner. The OSMesa context itself stays, and with it its lists and textures for the next
// binding.
void Unbind(Context& c) {
    if (c.owner == std::this_thread::get_id()) {
        OSMesaMakeCurrent(nullptr, nullptr, GL_UNSIGNED_BYTE, 0, 0);
        tCurrent.context = nullptr;
    }
    c.owner = std::thread::id();
    c.dc = nullptr;
    c.boundWindow = nullptr;
    c.buffer.reset();
}

// On failure, fields of the context may still describe the earlier binding; both callers then call
// Unbind.
bool Bind(HGLRC h, Context& c, HDC dc, const Target& t) {
    Surface* s = nullptr;
    if (t.window) {
        RECT r;
        if (!GetClientRect(t.window, &r))
            return Fail(ERROR_INVALID_HANDLE);
        s = &T().windows[t.window];
        s->width = r.right - r.left;
        s->height = r.bottom - r.top;
    } else {
        s = &t.pbuffer->surface;
    }
    // A buffer of the right size is reused, so contexts on one window draw into the same pixels
    // and the picture survives rebinding. The new one is stored only once complete, so running out
    // of memory leaves the old one in place.
    if (!s->buffer || s->buffer->width != s->width || s->buffer->height != s->height) {
        try {
            auto b = std::make_shared<Buffer>();
            b->pixels.assign(static_cast<size_t>(s->width) * s->height, 0);
            b->width = s->width;
            b->height = s->height;
            s->buffer = std::move(b);
        } catch (const std::bad_alloc&) {
            return Fail(ERROR_NOT_ENOUGH_MEMORY);
        }
    }
    if (!c.mesa && !Make(c))
        return false;
    if (!OSMesaMakeCurrent(c.mesa, s->buffer->pixels.data(), GL_UNSIGNED_BYTE, s->width, s->height))
        return Fail(ERROR_INVALID_PARAMETER);
    // Recorded only after OSMesa has accepted the new pixels. Until c.buffer is replaced it keeps
    // the previous pixels alive, which OSMesa was still using.
    c.owner = std::this_thread::get_id();
    c.dc = dc;
    c.boundWindow = t.window;
    c.buffer = s->buffer;
    c.lastThread = GetCurrentThreadId();
    tCurrent.context = h;
    return true;
}

void Destroy(HGLRC h) {
    auto it = T().contexts.find(h);
    Context& c = *it->second;
    Unbind(c);
    // Contexts still waiting to share with this one are made now, so that
    // the objects they were promised outlive it.
    for (auto& other : T().contexts)
        if (other.second->shareFrom == h && !other.second->mesa)
            Make(*other.second);
    // Comes after the loop, because Make hands this OSMesa context over as the one to share with.
    if (c.mesa)
        OSMesaDestroyContext(c.mesa);
    T().contexts.erase(it);
}

// The one pixel format.
constexpr int kFormat = 1;

// The description of the format used both to report attributes and to match them; false means the
// attribute is unknown. Make and DescribePixelFormat repeat some of the numbers, so a change here
// has to be carried there.
bool FormatAttribute(int attribute, int& value) {
    switch (attribute) {
    case WGL_NUMBER_PIXEL_FORMATS_ARB:
        value = 1;
        return true;
    case WGL_DRAW_TO_WINDOW_ARB:
    case WGL_SUPPORT_OPENGL_ARB:
    case WGL_DOUBLE_BUFFER_ARB:
    case WGL_DRAW_TO_PBUFFER_ARB:
        value = 1;
        return true;
    case WGL_DRAW_TO_BITMAP_ARB:
    case WGL_SUPPORT_GDI_ARB:
    case WGL_STEREO_ARB:
    case WGL_ACCUM_BITS_ARB:
    case WGL_STENCIL_BITS_ARB:
    case WGL_AUX_BUFFERS_ARB:
        value = 0;
        return true;
    case WGL_ACCELERATION_ARB:
        value = WGL_FULL_ACCELERATION_ARB;
        return true;
    case WGL_PIXEL_TYPE_ARB:
        value = WGL_TYPE_RGBA_ARB;
        return true;
    case WGL_COLOR_BITS_ARB:
    case WGL_DEPTH_BITS_ARB:
        value = 24;
        return true;
    case WGL_RED_BITS_ARB:
    case WGL_GREEN_BITS_ARB:
    case WGL_BLUE_BITS_ARB:
    case WGL_ALPHA_BITS_ARB:
        value = 8;
        return true;
    case WGL_MAX_PBUFFER_PIXELS_ARB:
        value = ZKT_MAX_PBUFFER_SIDE * ZKT_MAX_PBUFFER_SIDE;
        return true;
    case WGL_MAX_PBUFFER_WIDTH_ARB:
    case WGL_MAX_PBUFFER_HEIGHT_ARB:
        value = ZKT_MAX_PBUFFER_SIDE;
        return true;
    default:
        return false;
    }
}

bool IsBitCount(int attribute) {
    switch (attribute) {
    case WGL_COLOR_BITS_ARB:
    case WGL_RED_BITS_ARB:
    case WGL_GREEN_BITS_ARB:
    case WGL_BLUE_BITS_ARB:
    case WGL_ALPHA_BITS_ARB:
    case WGL_ACCUM_BITS_ARB:
    case WGL_DEPTH_BITS_ARB:
    case WGL_STENCIL_BITS_ARB:
    case WGL_AUX_BUFFERS_ARB:
        return true;
    default:
        return false;
    }
}

// Bit counts are minimums; every other attribute must be matched exactly.
bool Meets(int attribute, double wanted) {
    int have = 0;
    if (!FormatAttribute(attribute, have))
        return false;
    // A request for 16 depth bits is met by 24, one for 32 isn't; a request for stereo fails
    // because 1 differs from 0.
    return IsBitCount(attribute) ? wanted <= have : wanted == have;
}

// Turns a code up to 255 into UTF-8. For 0xE9 the first byte is 0xC0 | 3 = 0xC3 and the second
// 0x80 | 0x29 = 0xA9.
std::string CharacterText(DWORD code) {
    std::string s;
    if (code < 0x80) {
        s += static_cast<char>(code);
    } else {
        s += static_cast<char>(0xC0 | (code >> 6));
        s += static_cast<char>(0x80 | (code & 0x3F));
    }
    return s;
}

std::recursive_mutex gGlLock;

} // namespace

namespace zktport {

void WglWindowResized(HWND window) {
    Guard hold(T().lock);
    // Only the calling thread's context is rebound, since OSMesa can be pointed at new pixels only
    // from the thread using it. Another thread's context keeps its old buffer until it binds
    // again.
    HGLRC h = tCurrent.context;
    auto it = T().contexts.find(h);
    if (it == T().contexts.end() || it->second->boundWindow != window)
        return;
    Context& c = *it->second;
    Target t;
    t.window = window;
    if (!Bind(h, c, c.dc, t))
        Unbind(c);
}

void WglWindowDestroyed(HWND window) {
    Guard hold(T().lock);
    // Collected first, as Destroy erases from the map being walked. Contexts held by other threads
    // are left alone.
    std::vector<HGLRC> doomed;
    for (auto& c : T().contexts)
        if (c.second->madeOn == window && !OwnedElsewhere(*c.second))
            doomed.push_back(c.first);
    for (HGLRC h : doomed)
        Destroy(h);
    T().windows.erase(window);
    T().formats.erase(window);
}

} // namespace zktport

// Pixel formats.

extern "C" int ChoosePixelFormat(HDC dc, const PIXELFORMATDESCRIPTOR*) {
    Guard hold(T().lock);
    Target t;
    return Resolve(dc, t) ? kFormat : 0;
}

extern "C" int DescribePixelFormat(HDC dc, int format, UINT size, PIXELFORMATDESCRIPTOR* out) {
    Guard hold(T().lock);
    Target t;
    if (!Resolve(dc, t))
        return 0;
    if (!out)
        return 1;
    if (format != kFormat) {
        SetLastError(ERROR_INVALID_PIXEL_FORMAT);
        return 0;
    }
    PIXELFORMATDESCRIPTOR d{};
    d.nSize = sizeof(PIXELFORMATDESCRIPTOR);
    d.nVersion = 1;
    d.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    d.iPixelType = PFD_TYPE_RGBA;
    d.cColorBits = 24;
    d.cRedBits = 8;
    // The shifts describe a pixel as a 32-bit number, matching OSMESA_BGRA on a little-endian
    // host: opaque red is 0xFFFF0000.
    d.cRedShift = 16;
    d.cGreenBits = 8;
    d.cGreenShift = 8;
    d.cBlueBits = 8;
    d.cBlueShift = 0;
    d.cAlphaBits = 8;
    d.cAlphaShift = 24;
    d.cDepthBits = 24;
    d.iLayerType = PFD_MAIN_PLANE;
    std::memcpy(out, &d, std::min<size_t>(size, sizeof d));
    return 1;
}

extern "C" BOOL SetPixelFormat(HDC dc, int format, const PIXELFORMATDESCRIPTOR*) {
    Guard hold(T().lock);
    Target t;
    if (!Resolve(dc, t))
        return FALSE;
    if (format != kFormat)
        return Fail(ERROR_INVALID_PIXEL_FORMAT);
    if (t.window)
        T().formats[t.window] = format;
    return TRUE;
}

extern "C" int GetPixelFormat(HDC dc) {
    Guard hold(T().lock);
    Target t;
    if (!Resolve(dc, t))
        return 0;
    if (t.pbuffer)
        return kFormat;
    auto it = T().formats.find(t.window);
    return it == T().formats.end() ? 0 : it->second;
}

// Contexts.

extern "C" HGLRC wglCreateContext(HDC dc) {
    Guard hold(T().lock);
    Target t;
    if (!Resolve(dc, t))
        return nullptr;
    // The OSMesa context isn't made yet, so a wglShareLists call before the first binding just has
    // to note the source.
    auto c = std::make_unique<Context>();
    c->madeOn = t.window;
    HGLRC h = NewHandle<HGLRC>();
    T().contexts[h] = std::move(c);
    return h;
}

extern "C" BOOL wglDeleteContext(HGLRC context) {
    Guard hold(T().lock);
    Context* c = Find(context);
    if (!c)
        return FALSE;
    if (OwnedElsewhere(*c))
        return Fail(ERROR_BUSY);
    Destroy(context);
    return TRUE;
}

extern "C" BOOL wglMakeCurrent(HDC dc, HGLRC context) {
    Guard hold(T().lock);
    Context* mine = nullptr;
    if (tCurrent.context) {
        auto it = T().contexts.find(tCurrent.context);
        mine = it == T().contexts.end() ? nullptr : it->second.get();
    }
    if (!context) {
        if (mine)
            Unbind(*mine);
        tCurrent.context = nullptr;
        return TRUE;
    }
    // The handle, device context and owner are checked before anything is released, so a refused
    // call leaves the present binding as it was.
    Context* c = Find(context);
    if (!c)
        return FALSE;
    Target t;
    if (!Resolve(dc, t))
        return FALSE;
    if (OwnedElsewhere(*c))
        return Fail(ERROR_BUSY);
    if (mine && mine != c)
        Unbind(*mine);
    if (Bind(context, *c, dc, t))
        return TRUE;
    // A failed binding leaves the thread without a context.
    Unbind(*c);
    return FALSE;
}

extern "C" HGLRC wglGetCurrentContext(void) {
    // No lock is needed: the variable is thread-local and changed by its own thread.
    return tCurrent.context;
}

extern "C" HDC wglGetCurrentDC(void) {
    Guard hold(T().lock);
    auto it = T().contexts.find(tCurrent.context);
    return it == T().contexts.end() ? nullptr : it->second->dc;
}

extern "C" BOOL wglShareLists(HGLRC from, HGLRC to) {
    Guard hold(T().lock);
    Context* source = Find(from);
    Context* target = source ? Find(to) : nullptr;
    if (!target)
        return FALSE;
    if (from == to)
        return Fail(ERROR_INVALID_PARAMETER);
    if (!source->mesa && !Make(*source))
        return FALSE;
    if (!target->mesa) {
        target->shareFrom = from;
        return TRUE;
    }
    if (OwnedElsewhere(*target))
        return Fail(ERROR_BUSY);
    // Made again, sharing; the caller's binding is restored.
    const bool mine = target->owner == std::this_thread::get_id();
    const HDC dc = target->dc;
    const HWND window = target->boundWindow;
    // This copy keeps the pixels alive after Unbind drops the context's own reference, so restore
    // can bind them again.
    std::shared_ptr<Buffer> buffer = target->buffer;
    if (mine)
        Unbind(*target);
    auto restore = [&] {
        if (mine && OSMesaMakeCurrent(target->mesa, buffer->pixels.data(), GL_UNSIGNED_BYTE,
                                      buffer->width, buffer->height)) {
            target->owner = std::this_thread::get_id();
            target->dc = dc;
            target->boundWindow = window;
            target->buffer = buffer;
            tCurrent.context = to;
        }
    };
    // The old context is kept until the new one exists, so a failure can put it back.
    OSMesaContext old = target->mesa;
    target->mesa = nullptr;
    target->shareFrom = from;
    if (!Make(*target)) {
        target->mesa = old;
        target->shareFrom = nullptr;
        restore();
        return FALSE;
    }
    OSMesaDestroyContext(old);
    restore();
    return TRUE;
}

extern "C" BOOL SwapBuffers(HDC dc) {
    Guard hold(T().lock);
    Target t;
    return Resolve(dc, t) ? TRUE : FALSE;
}

extern "C" BOOL wglUseFontBitmapsA(HDC dc, DWORD first, DWORD count, DWORD listBase) {
    LOGFONTA font{};
    {
        Guard hold(T().lock);
        Target t;
        if (!Resolve(dc, t))
            return FALSE;
        if (!tCurrent.context)
            return Fail(ERROR_INVALID_PARAMETER);
        // A pbuffer's device context is a number from this table with no GDI font selected, so the
        // stock font stands in.
        HGDIOBJ selected = t.pbuffer ? GetStockObject(SYSTEM_FONT) : GetCurrentObject(dc, OBJ_FONT);
        if (GetObjectA(selected, sizeof font, &font) != static_cast<int>(sizeof font))
            return Fail(ERROR_INVALID_HANDLE);
    }
    // glBitmap reads its bits under the caller's unpack settings, so these are saved, set to
    // tightly packed rows with the leftmost pixel in the top bit, and restored at the end.
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
    glPixelStorei(GL_UNPACK_SWAP_BYTES, GL_FALSE);
    bool drawn = true;
    for (DWORD i = 0; i < count && drawn; ++i) {
        // Codes wrap at 256 while list numbers run on: starting from 250, the seventh list gets
        // code 0.
        const std::string text = CharacterText((first + i) & 0xFF);
        zktport::TextMetrics metrics;
        std::vector<std::pair<int, int>> ink;
        drawn =
            zktport::MeasureText(font, text, metrics) &&
            zktport::DrawText(font, text, 0, 0, [&ink](int x, int y) { ink.emplace_back(x, y); });
        if (!drawn)
            break;
        // Ink rows run down from the baseline, bitmap rows up from the
        // raster position, whose row holds the ink just above the baseline.
        int left = 0, right = -1, top = 0, bottom = -1;
        // A character without ink, such as a space, keeps right and bottom at -1, giving a 0 by 0
        // bitmap that still advances the raster position.
        if (!ink.empty()) {
            left = right = ink[0].first;
            top = bottom = ink[0].second;
            for (const auto& p : ink) {
                left = std::min(left, p.first);
                right = std::max(right, p.first);
                top = std::min(top, p.second);
                bottom = std::max(bottom, p.second);
            }
        }
        const int width = right - left + 1;
        const int height = bottom - top + 1;
        // Ink from x 2 to 10 is 9 wide and takes 2 bytes a row; the pixel at x 10 is column 8, the
        // top bit of the second byte. The extra byte in bits keeps it from being empty.
        const int rowBytes = (width + 7) / 8;
        std::vector<GLubyte> bits(static_cast<size_t>(rowBytes) * height + 1, 0);
        for (const auto& p : ink) {
            const int col = p.first - left;
            const int row = bottom - p.second;
            bits[static_cast<size_t>(row) * rowBytes + col / 8] |= GLubyte(0x80 >> (col % 8));
        }
        glNewList(listBase + i, GL_COMPILE);
        // The origin places the bitmap: ink reaching down to row 2 gives 3, so three rows lie
        // below the baseline, and -left restores the gap before the ink.
        glBitmap(width, height, static_cast<GLfloat>(-left), static_cast<GLfloat>(bottom + 1),
                 static_cast<GLfloat>(metrics.width), 0.0f, bits.data());
        glEndList();
    }
    glPopClientAttrib();
    return drawn ? TRUE : Fail(ERROR_INVALID_DATA);
}

// The extensions.

extern "C" const char* wglGetExtensionsStringARB(HDC) {
    // The wgl functions these names promise come from the table in wglGetProcAddress, so the two
    // must change together.
    return "WGL_ARB_extensions_string WGL_ARB_pixel_format WGL_ARB_pbuffer";
}

namespace {

template <class V>
BOOL FormatAttributes(HDC dc, int format, int layer, UINT count, const int* attributes, V* values) {
    Guard hold(T().lock);
    Target t;
    if (!Resolve(dc, t))
        return FALSE;
    if (format != kFormat || layer != 0)
        return Fail(ERROR_INVALID_PIXEL_FORMAT);
    if (count > 0 && (!attributes || !values))
        return Fail(ERROR_INVALID_PARAMETER);
    for (UINT i = 0; i < count; ++i) {
        int value = 0;
        if (!FormatAttribute(attributes[i], value))
            return Fail(ERROR_INVALID_PARAMETER);
        values[i] = static_cast<V>(value);
    }
    return TRUE;
}

} // namespace

extern "C" BOOL wglGetPixelFormatAttribivARB(HDC dc, int format, int layer, UINT count,
                                             const int* attributes, int* values) {
    return FormatAttributes(dc, format, layer, count, attributes, values);
}

extern "C" BOOL wglGetPixelFormatAttribfvARB(HDC dc, int format, int layer, UINT count,
                                             const int* attributes, float* values) {
    return FormatAttributes(dc, format, layer, count, attributes, values);
}

extern "C" BOOL wglChoosePixelFormatARB(HDC dc, const int* attributes, const float* floatAttributes,
                                        UINT maxFormats, int* formats, UINT* count) {
    Guard hold(T().lock);
    Target t;
    if (!Resolve(dc, t))
        return FALSE;
    if (!count || (maxFormats > 0 && !formats))
        return Fail(ERROR_INVALID_PARAMETER);
    bool met = true;
    // Both lists are attribute and value pairs ended by a zero attribute, and either may be null.
    // A format that doesn't meet them is still a successful call, with a count of zero.
    for (const int* a = attributes; a && *a && met; a += 2)
        met = Meets(a[0], a[1]);
    for (const float* f = floatAttributes; f && f[0] != 0.0f && met; f += 2)
        met = Meets(static_cast<int>(f[0]), f[1]);
    *count = 0;
    if (met && maxFormats > 0) {
        formats[0] = kFormat;
        *count = 1;
    }
    return TRUE;
}

extern "C" HPBUFFERARB wglCreatePbufferARB(HDC dc, int format, int width, int height, const int*) {
    Guard hold(T().lock);
    Target t;
    if (!Resolve(dc, t))
        return nullptr;
    if (format != kFormat) {
        SetLastError(ERROR_INVALID_PIXEL_FORMAT);
        return nullptr;
    }
    if (T().failPbuffers > 0) {
        --T().failPbuffers;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // Sizes outside the range are pulled into it rather than refused. The pixels are allocated at
    // the first binding, so a lack of memory for them shows in wglMakeCurrent.
    auto p = std::make_unique<Pbuffer>();
    p->surface.width = std::clamp(width, 1, ZKT_MAX_PBUFFER_SIDE);
    p->surface.height = std::clamp(height, 1, ZKT_MAX_PBUFFER_SIDE);
    HPBUFFERARB h = NewHandle<HPBUFFERARB>();
    T().pbuffers[h] = std::move(p);
    return h;
}

extern "C" HDC wglGetPbufferDCARB(HPBUFFERARB pbuffer) {
    Guard hold(T().lock);
    Pbuffer* p = FindPbuffer(pbuffer);
    if (!p)
        return nullptr;
    if (!p->dc) {
        p->dc = NewHandle<HDC>();
        T().pbufferDcs[p->dc] = pbuffer;
    }
    return p->dc;
}

extern "C" int wglReleasePbufferDCARB(HPBUFFERARB pbuffer, HDC dc) {
    Guard hold(T().lock);
    Pbuffer* p = FindPbuffer(pbuffer);
    if (!p)
        return 0;
    if (!dc || p->dc != dc)
        return Fail(ERROR_INVALID_HANDLE);
    T().pbufferDcs.erase(dc);
    p->dc = nullptr;
    return 1;
}

extern "C" BOOL wglDestroyPbufferARB(HPBUFFERARB pbuffer) {
    Guard hold(T().lock);
    Pbuffer* p = FindPbuffer(pbuffer);
    if (!p)
        return FALSE;
    // Without this, Resolve would find the device context but no pbuffer behind it. A context
    // still bound keeps the pixels through its own reference.
    if (p->dc)
        T().pbufferDcs.erase(p->dc);
    T().pbuffers.erase(pbuffer);
    return TRUE;
}

extern "C" BOOL wglQueryPbufferARB(HPBUFFERARB pbuffer, int attribute, int* value) {
    Guard hold(T().lock);
    Pbuffer* p = FindPbuffer(pbuffer);
    if (!p)
        return FALSE;
    if (!value)
        return Fail(ERROR_INVALID_PARAMETER);
    switch (attribute) {
    case WGL_PBUFFER_WIDTH_ARB:
        *value = p->surface.width;
        return TRUE;
    case WGL_PBUFFER_HEIGHT_ARB:
        *value = p->surface.height;
        return TRUE;
    case WGL_PBUFFER_LOST_ARB:
        *value = p->lost ? 1 : 0;
        return TRUE;
    default:
        return Fail(ERROR_INVALID_PARAMETER);
    }
}

extern "C" PROC wglGetProcAddress(const char* name) {
    static const struct {
        const char* name;
        PROC proc;
    } kOwn[] = {
        {"wglGetExtensionsStringARB", reinterpret_cast<PROC>(&wglGetExtensionsStringARB)},
        {"wglGetPixelFormatAttribivARB", reinterpret_cast<PROC>(&wglGetPixelFormatAttribivARB)},
        {"wglGetPixelFormatAttribfvARB", reinterpret_cast<PROC>(&wglGetPixelFormatAttribfvARB)},
        {"wglChoosePixelFormatARB", reinterpret_cast<PROC>(&wglChoosePixelFormatARB)},
        {"wglCreatePbufferARB", reinterpret_cast<PROC>(&wglCreatePbufferARB)},
        {"wglGetPbufferDCARB", reinterpret_cast<PROC>(&wglGetPbufferDCARB)},
        {"wglReleasePbufferDCARB", reinterpret_cast<PROC>(&wglReleasePbufferDCARB)},
        {"wglDestroyPbufferARB", reinterpret_cast<PROC>(&wglDestroyPbufferARB)},
        {"wglQueryPbufferARB", reinterpret_cast<PROC>(&wglQueryPbufferARB)},
    };
    if (!name)
        return nullptr;
    for (const auto& own : kOwn)
        if (std::strcmp(own.name, name) == 0)
            return own.proc;
    if (std::strncmp(name, "wgl", 3) == 0)
        return nullptr;
    return reinterpret_cast<PROC>(OSMesaGetProcAddress(name));
}

// The lock is recursive, so a thread may take it again, and must then release it as many times.
extern "C" void zkt_gl_lock(void) {
    gGlLock.lock();
}

extern "C" void zkt_gl_unlock(void) {
    gGlLock.unlock();
}

extern "C" BOOL zkt_wgl_lose_pbuffer(HPBUFFERARB pbuffer) {
    Guard hold(T().lock);
    Pbuffer* p = FindPbuffer(pbuffer);
    if (!p)
        return FALSE;
    p->lost = true;
    return TRUE;
}

extern "C" void zkt_wgl_fail_pbuffers(int count) {
    Guard hold(T().lock);
    T().failPbuffers = std::max(count, 0);
}

extern "C" DWORD zkt_wgl_context_thread(HGLRC context) {
    Guard hold(T().lock);
    // Zero covers both an unknown handle, where Find sets the last error, and a context that
    // hasn't been bound.
    Context* c = Find(context);
    return c ? c->lastThread : 0;
}
