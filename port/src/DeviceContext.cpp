/*
 * Draws in software into 32-bit pixel arrays held in process memory, behind calls in the manner of
 * GDI. Windows, contexts and drawing objects each sit in a registry, and a handle is a pointer
 * that must be found there before it is dereferenced, all under one recursive lock. A caller gets
 * a context, selects objects into it and draws; the result is read back as pixels, as a bitmap's
 * rows or straight from a window's surface. Selections are counted, so that an object in use by a
 * context cannot be deleted under it.
 */
#include "zktport/DeviceContext.h"

#include "FontFaces.h"
#include "GlyphRenderer.h"
#include "Utf8.h"

#include "zktport/LastError.h"
#include "zktport/ResourceFormat.h"
#include "zktport/Resources.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <vector>

namespace {

enum class Kind { kBitmap, kPen, kBrush, kFont, kRegion };

struct Dc;

// Base of what an HGDIOBJ may name. The virtual destructor lets DeleteObject free any kind through
// this type, and kind is what allows the cast back to the derived one.
struct Object {
    explicit Object(Kind k) : kind(k) {}
    virtual ~Object() = default;
    Kind kind;
    // Shared by everybody: DeleteObject answers success for such an object but leaves it alive.
    bool stock = false;
    // DeleteObject refuses while this is above zero, which keeps the pointers in a context from
    // dangling. Select does the counting.
    int selections = 0; // contexts this object is selected into
};

struct Bitmap : Object {
    Bitmap() : Object(Kind::kBitmap) {}
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels; // rows top first, 0x00RRGGBB (bytes B, G, R, X)
    // y is not checked here, so callers clip first. It is widened before the multiplication so
    // that the offset is computed as a size_t.
    uint32_t* Row(int y) { return pixels.data() + static_cast<size_t>(y) * width; }
};

struct Pen : Object {
    Pen() : Object(Kind::kPen) {}
    LOGPEN log{};
};

struct Brush : Object {
    Brush() : Object(Kind::kBrush) {}
    LOGBRUSH log{};
};

struct Font : Object {
    Font() : Object(Kind::kFont) {}
    LOGFONTA log{};
    std::shared_ptr<zktport::FontFace> face; // bound at the first read of the font's data
};

struct Region : Object {
    Region() : Object(Kind::kRegion) {}
    RECT rect{};
};

// The surface is a Bitmap that is not in the object registry, so no bitmap handle leads to it and
// it cannot be selected into another context.
struct Window {
    Bitmap surface;
    POINT origin{0, 0}; // the client area's top-left on the screen
};

// window is null exactly when memory is true. From NewContext to DestroyContext the bitmap, pen,
// brush and font are all set, and the drawing calls rely on that and dereference them unchecked.
struct Dc {
    bool memory = false;
    Window* window = nullptr; // a window's (or the screen's) context
    Bitmap* bitmap = nullptr; // the selected bitmap or the window's surface
    Pen* pen = nullptr;
    Brush* brush = nullptr;
    Font* font = nullptr;
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF bkColor = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    UINT textAlign = TA_TOP | TA_LEFT | TA_NOUPDATECP;
    int stretchMode = BLACKONWHITE;
    // Where LineTo starts, and where TextOutA writes when the alignment has TA_UPDATECP.
    POINT position{0, 0};
};

// Guards the registries and the state of what they point at. The lookup helpers below take no lock
// themselves: a caller holds it from the lookup until it is done with the pointer.
std::recursive_mutex gLock;
using Guard = std::lock_guard<std::recursive_mutex>;

// The set is allocated once and not deleted, so calls made while other statics are being destroyed
// at exit still find it. The two registries below work the same way.
std::set<Object*>& Objects() {
    static auto* set = new std::set<Object*>;
    return *set;
}
std::set<Dc*>& Contexts() {
    static auto* set = new std::set<Dc*>;
    return *set;
}
std::set<Window*>& Windows() {
    static auto* set = new std::set<Window*>;
    return *set;
}

// Answers false, which turns into FALSE or 0 in the BOOL and int calls, so that a refusal can be a
// single return expression.
bool Fail(uint32_t error) {
    SetLastError(error);
    return false;
}

// A COLORREF has red in its low byte and a pixel has blue there, so the outer bytes change places:
// RGB(255, 128, 0) is 0x000080FF and becomes the pixel 0x00FF8000.
uint32_t PixelOf(COLORREF c) {
    return uint32_t(GetBValue(c)) | uint32_t(GetGValue(c)) << 8 | uint32_t(GetRValue(c)) << 16;
}

// The inverse of PixelOf: the pixel 0x00FF8000 gives RGB(255, 128, 0) again.
COLORREF ColorOf(uint32_t pixel) {
    return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
}

// Gives b a zeroed, thus black, pixel array. Both sides must lie in 1 .. ZKT_MAX_BITMAP_SIDE,
// which also bounds the product of the two. On failure the last error is set and the caller still
// owns b.
bool AllocatePixels(Bitmap& b, int width, int height) {
    if (width < 1 || height < 1 || width > ZKT_MAX_BITMAP_SIDE || height > ZKT_MAX_BITMAP_SIDE)
        return Fail(ERROR_INVALID_PARAMETER);
    try {
        b.pixels.assign(static_cast<size_t>(width) * height, 0);
    } catch (const std::bad_alloc&) {
        return Fail(ERROR_NOT_ENOUGH_MEMORY);
    }
    // Set after the array exists, so the size does not promise pixels that could not be allocated.
    b.width = width;
    b.height = height;
    return true;
}

// Takes the new object: a registry that cannot grow frees it.
template <class T> T* Register(T* object) {
    // insert may throw. Until it has succeeded the unique_ptr owns the object; afterwards the
    // registry's entry stands for it and DeleteObject frees it.
    std::unique_ptr<T> owned(object);
    Objects().insert(object);
    return owned.release();
}

// The address is only compared with the registered ones, so a stale or foreign pointer is not
// read. No last error is set here; callers that report one do it themselves.
Object* AsObject(HGDIOBJ h) {
    auto* o = static_cast<Object*>(h);
    return Objects().count(o) ? o : nullptr;
}

// The kind is compared before the downcast, so a pen passed where a brush is wanted is refused
// with ERROR_INVALID_HANDLE instead of being read as a brush.
template <class T> T* As(HGDIOBJ h, Kind kind) {
    Object* o = AsObject(h);
    if (!o || o->kind != kind) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return static_cast<T*>(o);
}

// Sets the last error itself, so a caller that gets null just returns its own failure value.
Dc* AsDc(HDC h) {
    auto* dc = reinterpret_cast<Dc*>(h);
    if (!Contexts().count(dc)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return dc;
}

Window* AsWindow(HWND h) {
    auto* w = reinterpret_cast<Window*>(h);
    if (!Windows().count(w)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    return w;
}

Pen* StockPen(COLORREF color, int style) {
    auto* p = Register(new Pen);
    p->stock = true;
    p->log = LOGPEN{static_cast<UINT>(style), POINT{1, 0}, color};
    return p;
}

Brush* StockBrush(COLORREF color, int style) {
    auto* b = Register(new Brush);
    b->stock = true;
    b->log = LOGBRUSH{static_cast<UINT>(style), color, 0};
    return b;
}

Font* StockFont(LONG height, LONG weight, const char* face) {
    auto* f = Register(new Font);
    f->stock = true;
    f->log.lfHeight = height;
    f->log.lfWeight = weight;
    // log starts zeroed and at most LF_FACESIZE - 1 characters are copied, so the name stays
    // terminated.
    std::strncpy(f->log.lfFaceName, face, LF_FACESIZE - 1);
    return f;
}

struct Stock {
    // Indexed by the stock object numbers. Numbers that Stocks does not fill stay null, and
    // GetStockObject refuses them.
    Object* objects[DEFAULT_GUI_FONT + 1] = {};
    Bitmap* bitmap = nullptr; // the 1 x 1 bitmap of a new memory context
    Window* screen = nullptr;
};

// Built at the first call and kept for the rest of the process. Callers hold gLock, since building
// it writes to the registries.
Stock& Stocks() {
    static Stock* stock = [] {
        auto s = std::make_unique<Stock>();
        // A stock that cannot be completed frees what it made; the next
        // call tries again.
        auto undo = [](Stock& made) {
            // Each piece leaves its registry before it is freed, so no lookup can find a deleted
            // address.
            for (Object* o : made.objects)
                if (o) {
                    Objects().erase(o);
                    delete o;
                }
            if (made.bitmap) {
                Objects().erase(made.bitmap);
                delete made.bitmap;
            }
            if (made.screen) {
                Windows().erase(made.screen);
                delete made.screen;
            }
        };
        try {
            s->objects[WHITE_BRUSH] = StockBrush(RGB(255, 255, 255), BS_SOLID);
            s->objects[LTGRAY_BRUSH] = StockBrush(RGB(192, 192, 192), BS_SOLID);
            s->objects[GRAY_BRUSH] = StockBrush(RGB(128, 128, 128), BS_SOLID);
            s->objects[DKGRAY_BRUSH] = StockBrush(RGB(64, 64, 64), BS_SOLID);
            s->objects[BLACK_BRUSH] = StockBrush(RGB(0, 0, 0), BS_SOLID);
            s->objects[NULL_BRUSH] = StockBrush(RGB(0, 0, 0), BS_NULL);
            s->objects[WHITE_PEN] = StockPen(RGB(255, 255, 255), PS_SOLID);
            s->objects[BLACK_PEN] = StockPen(RGB(0, 0, 0), PS_SOLID);
            s->objects[NULL_PEN] = StockPen(RGB(0, 0, 0), PS_NULL);
            s->objects[SYSTEM_FONT] = StockFont(16, FW_BOLD, "System");
            s->objects[DEFAULT_GUI_FONT] = StockFont(-11, FW_NORMAL, "MS Shell Dlg");
            s->bitmap = Register(new Bitmap);
            // The stock mark lets this bitmap be selected into many memory contexts at once, where
            // SelectObject allows other bitmaps just one. Each new memory context starts on it.
            s->bitmap->stock = true;
            AllocatePixels(*s->bitmap, 1, 1);
            // Stands for the whole screen: GetDC(null) draws into this single pixel. Its handle is
            // not given out, and the calls that move, resize or destroy a window refuse it.
            s->screen = new Window;
            AllocatePixels(s->screen->surface, 1, 1);
            Windows().insert(s->screen);
        } catch (...) {
            undo(*s);
            // An exception that leaves the initialiser leaves the static uninitialised, which is
            // what makes the next call run it again.
            throw;
        }
        return s.release();
    }();
    return *stock;
}

// Moves one selection from the object in slot to the new one; either may be null. Selecting the
// object that is already there lowers and raises the same count and so changes nothing.
void Select(Object*& slot, Object* object) {
    if (slot)
        --slot->selections;
    slot = object;
    if (slot)
        ++slot->selections;
}

// A T* slot cannot bind to an Object*&, so a copy goes through Select for the counting and the
// typed slot is written afterwards.
template <class T> void SelectAs(T*& slot, T* object) {
    Object* o = slot;
    Select(o, object);
    slot = object;
}

// Makes a context for window, or a memory context for null, with the black pen, white brush and
// system font selected. It ends through DestroyContext, which gives back the selections counted
// here.
Dc* NewContext(Window* window) {
    Stock& s = Stocks();
    auto* dc = new Dc;
    dc->window = window;
    dc->memory = window == nullptr;
    if (window) {
        // Not counted as a selection, because the window owns its surface. DestroyContext matches
        // this by deselecting the bitmap of memory contexts alone.
        dc->bitmap = &window->surface;
    } else {
        dc->bitmap = nullptr;
        SelectAs(dc->bitmap, s.bitmap);
    }
    SelectAs(dc->pen, static_cast<Pen*>(s.objects[BLACK_PEN]));
    SelectAs(dc->brush, static_cast<Brush*>(s.objects[WHITE_BRUSH]));
    SelectAs(dc->font, static_cast<Font*>(s.objects[SYSTEM_FONT]));
    Contexts().insert(dc);
    return dc;
}

// Returns the counts before freeing the context, so that its objects can be deleted from now on. A
// window's context leaves the window and its drawing as they are.
void DestroyContext(Dc* dc) {
    if (dc->memory)
        SelectAs<Bitmap>(dc->bitmap, nullptr);
    SelectAs<Pen>(dc->pen, nullptr);
    SelectAs<Brush>(dc->brush, nullptr);
    SelectAs<Font>(dc->font, nullptr);
    Contexts().erase(dc);
    delete dc;
}

// Drawing primitives on a context's bitmap, clipped to it.
void PutPixel(Bitmap& b, int x, int y, uint32_t pixel) {
    if (x >= 0 && y >= 0 && x < b.width && y < b.height)
        b.Row(y)[x] = pixel;
}

void FillBox(Bitmap& b, int left, int top, int right, int bottom, uint32_t pixel) {
    // The box is half-open: right and bottom are the first column and row not filled. On a bitmap
    // 10 wide, columns 8 to 15 are cut to 8 and 9.
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, b.width);
    bottom = std::min(bottom, b.height);
    // A box beside the bitmap ends up with right below left. Raising the end to left makes the
    // range empty instead of backwards: columns 12 to 15 on a width of 10 become 12 to 12.
    for (int y = top; y < bottom; ++y)
        std::fill(b.Row(y) + left, b.Row(y) + std::max(left, right), pixel);
}

// Stamps one point of a line as a square of the pen's width. Width 0 draws like width 1.
void PenDot(Bitmap& b, const Pen& pen, int x, int y) {
    const int w = std::max<LONG>(1, pen.log.lopnWidth.x);
    const uint32_t pixel = PixelOf(pen.log.lopnColor);
    if (w == 1) {
        PutPixel(b, x, y, pixel);
        return;
    }
    // An even width reaches one pixel further left and up: at x = 5, width 3 covers 4 to 6 and
    // width 4 covers 3 to 6.
    FillBox(b, x - w / 2, y - w / 2, x - w / 2 + w, y - w / 2 + w, pixel);
}

} // namespace

// Windows.

extern "C" HWND zkt_create_window(int width, int height) {
    Guard hold(gLock);
    Stocks();
    auto* w = new Window;
    // The window enters the registry after its surface exists, so a lookup cannot find one without
    // pixels.
    if (!AllocatePixels(w->surface, width, height)) {
        delete w;
        return nullptr;
    }
    Windows().insert(w);
    return reinterpret_cast<HWND>(w);
}

// Contexts still open on the window are destroyed with it, so their handles go stale at the same
// moment. The screen and unknown handles are left alone.
extern "C" void zkt_destroy_window(HWND window) {
    Guard hold(gLock);
    Window* w = AsWindow(window);
    if (!w || w == Stocks().screen)
        return;
    // Gathered first because DestroyContext erases from the set this loop walks, which would
    // invalidate its iterator.
    std::vector<Dc*> doomed;
    for (Dc* dc : Contexts())
        if (dc->window == w)
            doomed.push_back(dc);
    for (Dc* dc : doomed)
        DestroyContext(dc);
    Windows().erase(w);
    delete w;
}

// The pointer leads into the live surface, rows top first and without padding, and is used after
// the lock is released. It holds until the window is resized or destroyed. For an unknown window
// the out values are not written.
extern "C" const uint8_t* zkt_window_pixels(HWND window, int* width, int* height, int* rowBytes) {
    Guard hold(gLock);
    Window* w = AsWindow(window);
    if (!w)
        return nullptr;
    if (width)
        *width = w->surface.width;
    if (height)
        *height = w->surface.height;
    if (rowBytes)
        *rowBytes = w->surface.width * 4;
    return reinterpret_cast<const uint8_t*>(w->surface.pixels.data());
}

// Changes just the origin that ClientToScreen adds; the drawing stays. ERROR_INVALID_HANDLE
// replaces the error that AsWindow sets.
extern "C" BOOL zkt_move_window(HWND window, int x, int y) {
    Guard hold(gLock);
    Window* w = AsWindow(window);
    if (!w || w == Stocks().screen)
        return Fail(ERROR_INVALID_HANDLE);
    w->origin = POINT{x, y};
    return TRUE;
}

// The new surface starts black and the old drawing is not carried over. When the size is refused
// or memory is short, the old surface remains untouched.
extern "C" BOOL zkt_resize_window(HWND window, int width, int height) {
    Guard hold(gLock);
    Window* w = AsWindow(window);
    if (!w || w == Stocks().screen)
        return Fail(ERROR_INVALID_HANDLE);
    Bitmap resized;
    if (!AllocatePixels(resized, width, height))
        return FALSE;
    // Swapping the contents keeps the Bitmap at its address, so open contexts of this window draw
    // into the new pixels without being told. The old pixels are freed with resized.
    w->surface.pixels.swap(resized.pixels);
    w->surface.width = width;
    w->surface.height = height;
    return TRUE;
}

namespace {
// While true, GetDC fails for windows but still serves the screen. It is atomic because
// zkt_fail_window_dc writes it without the lock.
std::atomic<bool> gFailWindowDc{false};
}

extern "C" void zkt_fail_window_dc(BOOL fail) {
    gFailWindowDc = fail != FALSE;
}

extern "C" BOOL ClientToScreen(HWND window, POINT* point) {
    Guard hold(gLock);
    Window* w = AsWindow(window);
    if (!w || !point)
        return w ? Fail(ERROR_INVALID_PARAMETER) : Fail(ERROR_INVALID_HANDLE);
    // With the client area at (100, 50), the point (3, 4) becomes (103, 54).
    point->x += w->origin.x;
    point->y += w->origin.y;
    return TRUE;
}

extern "C" BOOL GetClientRect(HWND window, RECT* out) {
    Guard hold(gLock);
    Window* w = AsWindow(window);
    if (!w || !out)
        return w ? Fail(ERROR_INVALID_PARAMETER) : FALSE;
    *out = RECT{0, 0, w->surface.width, w->surface.height};
    return TRUE;
}

// Contexts.

extern "C" HDC GetDC(HWND window) {
    // Each call makes a context of its own, even for the same window, and all of them share that
    // window's surface. It lives until ReleaseDC, DeleteDC or the end of the window.
    Guard hold(gLock);
    if (window && gFailWindowDc)
        return nullptr;
    Window* w = window ? AsWindow(window) : Stocks().screen;
    return w ? reinterpret_cast<HDC>(NewContext(w)) : nullptr;
}

// The window argument is not looked at, since the context knows its own. Memory contexts are
// refused here and belong to DeleteDC.
extern "C" int ReleaseDC(HWND, HDC dc) {
    Guard hold(gLock);
    Dc* d = AsDc(dc);
    if (!d || d->memory)
        return d ? Fail(ERROR_INVALID_PARAMETER) : 0;
    DestroyContext(d);
    return 1;
}

// Null for a memory context and for the screen's; neither has a window a caller could use.
extern "C" HWND WindowFromDC(HDC dc) {
    Guard hold(gLock);
    Dc* d = AsDc(dc);
    if (!d || !d->window || d->window == Stocks().screen)
        return nullptr;
    return reinterpret_cast<HWND>(d->window);
}

// The reference is checked for being live and otherwise unused: bitmaps here have a single pixel
// layout, so there is nothing to match. Null is accepted.
extern "C" HDC CreateCompatibleDC(HDC reference) {
    Guard hold(gLock);
    if (reference && !AsDc(reference))
        return nullptr;
    return reinterpret_cast<HDC>(NewContext(nullptr));
}

extern "C" BOOL DeleteDC(HDC dc) {
    Guard hold(gLock);
    Dc* d = AsDc(dc);
    if (!d)
        return FALSE;
    DestroyContext(d);
    return TRUE;
}

// Drawing calls write their pixels before they return, so nothing is left waiting.
extern "C" BOOL GdiFlush(void) {
    return TRUE;
}

// Objects.

extern "C" HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    Guard hold(gLock);
    Dc* d = AsDc(dc);
    Object* o = d ? AsObject(object) : nullptr;
    if (!d || !o) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // The object that was selected goes back to the caller, who selects it again before deleting
    // the one put in now.
    HGDIOBJ previous = nullptr;
    switch (o->kind) {
    case Kind::kBitmap: {
        auto* b = static_cast<Bitmap*>(o);
        // Bitmaps go into memory contexts alone, and one that is not stock into a single context
        // at a time. Selecting the context's own bitmap again is allowed.
        if (!d->memory || (!b->stock && b->selections > 0 && b != d->bitmap)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        previous = d->bitmap;
        SelectAs(d->bitmap, b);
        break;
    }
    case Kind::kPen:
        previous = d->pen;
        SelectAs(d->pen, static_cast<Pen*>(o));
        break;
    case Kind::kBrush:
        previous = d->brush;
        SelectAs(d->brush, static_cast<Brush*>(o));
        break;
    case Kind::kFont:
        previous = d->font;
        SelectAs(d->font, static_cast<Font*>(o));
        break;
    case Kind::kRegion:
        // A context has no slot for a region, so selecting one fails.
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return previous;
}

extern "C" HGDIOBJ GetCurrentObject(HDC dc, UINT type) {
    Guard hold(gLock);
    Dc* d = AsDc(dc);
    if (!d)
        return nullptr;
    switch (type) {
    case OBJ_PEN:
        return d->pen;
    case OBJ_BRUSH:
        return d->brush;
    case OBJ_FONT:
        return d->font;
    case OBJ_BITMAP:
        // A window's surface is not a registered object and has no handle to answer, so this is
        // null without an error.
        return d->memory ? d->bitmap : nullptr;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
}

extern "C" HGDIOBJ GetStockObject(int which) {
    Guard hold(gLock);
    // The range is tested before the index is used; the null test then catches the numbers within
    // it that have no object.
    if (which < 0 || which > DEFAULT_GUI_FONT || !Stocks().objects[which]) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return Stocks().objects[which];
}

extern "C" BOOL DeleteObject(HGDIOBJ object) {
    Guard hold(gLock);
    Object* o = AsObject(object);
    if (!o)
        return Fail(ERROR_INVALID_HANDLE);
    // Reported as deleted but kept, since other contexts may hold it now or select it later.
    if (o->stock)
        return TRUE;
    // The caller has to select something else first, or end the context that holds the object.
    if (o->selections > 0)
        return Fail(ERROR_INVALID_PARAMETER);
    Objects().erase(o);
    delete o;
    return TRUE;
}

extern "C" DWORD GetObjectType(HGDIOBJ object) {
    Guard hold(gLock);
    // Contexts have a registry of their own and are tried first. The cast pointer is only compared
    // until it has been found there.
    if (Dc* d = Contexts().count(static_cast<Dc*>(object)) ? static_cast<Dc*>(object) : nullptr)
        return d->memory ? OBJ_MEMDC : OBJ_DC;
    Object* o = AsObject(object);
    if (!o)
        return 0;
    switch (o->kind) {
    case Kind::kBitmap:
        return OBJ_BITMAP;
    case Kind::kPen:
        return OBJ_PEN;
    case Kind::kBrush:
        return OBJ_BRUSH;
    case Kind::kFont:
        return OBJ_FONT;
    case Kind::kRegion:
        return OBJ_REGION;
    }
    return 0;
}

extern "C" int GetObjectA(HGDIOBJ object, int size, void* out) {
    Guard hold(gLock);
    Object* o = AsObject(object);
    if (!o) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    // Declared outside the switch because description may point at it until the copy at the end.
    BITMAP bm{};
    const void* description = nullptr;
    int length = 0;
    switch (o->kind) {
    case Kind::kBitmap: {
        auto* b = static_cast<Bitmap*>(o);
        // The pixel address is not given away, so bmBits is null; GetDIBits is the way to read
        // them. A row takes width * 4 bytes.
        bm = BITMAP{0, b->width, b->height, b->width * 4, 1, 32, nullptr};
        description = &bm;
        length = sizeof bm;
        break;
    }
    case Kind::kPen:
        description = &static_cast<Pen*>(o)->log;
        length = sizeof(LOGPEN);
        break;
    case Kind::kBrush:
        description = &static_cast<Brush*>(o)->log;
        length = sizeof(LOGBRUSH);
        break;
    case Kind::kFont:
        description = &static_cast<Font*>(o)->log;
        length = sizeof(LOGFONTA);
        break;
    case Kind::kRegion:
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // A null out asks for the size to provide, and size is then not looked at.
    if (!out)
        return length;
    if (size <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // A short buffer gets the leading bytes and the count says how many; a long one is not filled
    // past the structure.
    const int n = std::min(size, length);
    std::memcpy(out, description, static_cast<size_t>(n));
    return n;
}

extern "C" HPEN CreatePen(int style, int width, COLORREF color) {
    LOGPEN log{static_cast<UINT>(style), POINT{width, 0}, color};
    return CreatePenIndirect(&log);
}

extern "C" HPEN CreatePenIndirect(const LOGPEN* pen) {
    // Width 0 is valid and draws one pixel wide. The style is not checked: the drawing calls test
    // for PS_NULL and draw any other style as solid.
    if (!pen || pen->lopnWidth.x < 0 || pen->lopnWidth.x > ZKT_MAX_BITMAP_SIDE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    Guard hold(gLock);
    Stocks();
    auto* p = Register(new Pen);
    p->log = *pen;
    // The handle is the address of the Object part, the form that AsObject looks up.
    return reinterpret_cast<HPEN>(static_cast<Object*>(p));
}

extern "C" HBRUSH CreateSolidBrush(COLORREF color) {
    LOGBRUSH log{BS_SOLID, color, 0};
    return CreateBrushIndirect(&log);
}

extern "C" HBRUSH CreateBrushIndirect(const LOGBRUSH* brush) {
    // FillRect and Rectangle know these two styles: one paints its colour, the other nothing.
    if (!brush || (brush->lbStyle != BS_SOLID && brush->lbStyle != BS_NULL)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    Guard hold(gLock);
    Stocks();
    auto* b = Register(new Brush);
    b->log = *brush;
    return reinterpret_cast<HBRUSH>(static_cast<Object*>(b));
}

extern "C" HFONT CreateFontIndirectA(const LOGFONTA* font) {
    // Negative heights are valid; the limit applies to the magnitude on either side.
    if (!font || font->lfHeight < -ZKT_MAX_BITMAP_SIDE || font->lfHeight > ZKT_MAX_BITMAP_SIDE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    Guard hold(gLock);
    Stocks();
    auto* f = Register(new Font);
    f->log = *font;
    // The caller's array may be full to its last byte, and later readers need a terminator.
    f->log.lfFaceName[LF_FACESIZE - 1] = 0;
    return reinterpret_cast<HFONT>(static_cast<Object*>(f));
}

extern "C" HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight,
                             DWORD italic, DWORD underline, DWORD strikeOut, DWORD charSet,
                             DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                             DWORD pitchAndFamily, const char* face) {
    LOGFONTA f{};
    f.lfHeight = height;
    f.lfWidth = width;
    f.lfEscapement = escapement;
    f.lfOrientation = orientation;
    f.lfWeight = weight;
    // These arguments are 32 bits wide and their fields one byte, so the low 8 bits count: 256
    // becomes 0.
    f.lfItalic = static_cast<BYTE>(italic);
    f.lfUnderline = static_cast<BYTE>(underline);
    f.lfStrikeOut = static_cast<BYTE>(strikeOut);
    f.lfCharSet = static_cast<BYTE>(charSet);
    f.lfOutPrecision = static_cast<BYTE>(outPrecision);
    f.lfClipPrecision = static_cast<BYTE>(clipPrecision);
    f.lfQuality = static_cast<BYTE>(quality);
    f.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
    if (face)
        std::memcpy(f.lfFaceName, face, zktport::Utf8Cut(face, std::strlen(face), LF_FACESIZE - 1));
    return CreateFontIndirectA(&f);
}

extern "C" HRGN CreateRectRgn(int left, int top, int right, int bottom) {
    Guard hold(gLock);
    Stocks();
    auto* r = Register(new Region);
    // The corners may come in any order; the stored rectangle has left <= right and top <= bottom.
    r->rect = RECT{std::min(left, right), std::min(top, bottom), std::max(left, right),
                   std::max(top, bottom)};
    return reinterpret_cast<HRGN>(static_cast<Object*>(r));
}

extern "C" HBITMAP CreateBitmapIndirect(const BITMAP* bitmap) {
    // One plane of 32 bits is the sole layout taken. When pixels are given, their row stride must
    // cover a full row; with null bits the stride does not matter.
    if (!bitmap || bitmap->bmPlanes != 1 || bitmap->bmBitsPixel != 32 ||
        (bitmap->bmBits && bitmap->bmWidthBytes < bitmap->bmWidth * 4)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    Guard hold(gLock);
    Stocks();
    auto* b = new Bitmap;
    if (!AllocatePixels(*b, bitmap->bmWidth, bitmap->bmHeight)) {
        delete b;
        return nullptr;
    }
    // Rows are copied one by one because the caller's stride may include padding. Without pixels
    // the bitmap stays black.
    if (bitmap->bmBits)
        for (int y = 0; y < b->height; ++y)
            std::memcpy(b->Row(y),
                        static_cast<const uint8_t*>(bitmap->bmBits) +
                            static_cast<size_t>(y) * bitmap->bmWidthBytes,
                        static_cast<size_t>(b->width) * 4);
    return reinterpret_cast<HBITMAP>(static_cast<Object*>(Register(b)));
}

extern "C" HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
    {
        // The context only has to be live. The inner block ends the lock before
        // CreateBitmapIndirect takes it for the real work.
        Guard hold(gLock);
        if (!AsDc(dc))
            return nullptr;
    }
    BITMAP bm{0, width, height, width * 4, 1, 32, nullptr};
    return CreateBitmapIndirect(&bm);
}

namespace {

// Puts a little-endian number together byte by byte, so p needs no alignment. The bytes 00 80 FF
// 00 give 0x00FF8000.
uint32_t Read32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

} // namespace

extern "C" HBITMAP LoadBitmapA(HINSTANCE module, const char* name) {
    HRSRC resource = FindResourceA(module, name, RT_BITMAP);
    const auto* data =
        resource ? static_cast<const uint8_t*>(LockResource(LoadResource(module, resource)))
                 : nullptr;
    if (!data)
        return nullptr;
    const uint64_t size = SizeofResource(module, resource);
    // The size is tested first, so the header fields are read only when the whole header is there.
    if (size < ZKT_BITMAP_HEADER_SIZE || Read32(data) != ZKT_BITMAP_HEADER_SIZE) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    const int32_t width = static_cast<int32_t>(Read32(data + 4));
    const int32_t height = static_cast<int32_t>(Read32(data + 8));
    const unsigned planes = data[12] | data[13] << 8;
    const unsigned bits = data[14] | data[15] << 8;
    // A negative height means rows stored top first; -200 gives 200 rows. The comparison is made
    // in 64 bits because the lowest int32_t has no positive counterpart, and a height beyond the
    // limit becomes 0, which the next test refuses.
    const int32_t rows =
        height < 0 ? -static_cast<int64_t>(height) > ZKT_MAX_BITMAP_SIDE ? 0 : -height : height;
    // The sides are bounded before the last term multiplies them, and that term is 64-bit, so a
    // header that claims more pixels than the resource holds is caught.
    if (width < 1 || width > ZKT_MAX_BITMAP_SIDE || rows < 1 || rows > ZKT_MAX_BITMAP_SIDE ||
        planes != 1 || bits != 32 || Read32(data + 16) != 0 ||
        size < ZKT_BITMAP_HEADER_SIZE + uint64_t(width) * rows * 4) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    Guard hold(gLock);
    Stocks();
    auto* b = new Bitmap;
    if (!AllocatePixels(*b, width, rows)) {
        delete b;
        return nullptr;
    }
    const uint8_t* pixels = data + ZKT_BITMAP_HEADER_SIZE;
    for (int32_t k = 0; k < rows; ++k) {
        // A positive height means the bottom row is stored first: of 3 rows, stored row 0 goes to
        // row 2.
        const int y = height > 0 ? rows - 1 - k : k;
        uint32_t* row = b->Row(y);
        const uint8_t* src = pixels + static_cast<size_t>(k) * width * 4;
        // The fourth byte of a stored pixel is cleared to keep the 0x00RRGGBB form of the pixel
        // array.
        for (int32_t x = 0; x < width; ++x)
            row[x] = Read32(src + 4 * x) & 0x00FFFFFF;
    }
    return reinterpret_cast<HBITMAP>(static_cast<Object*>(Register(b)));
}

// State.

#define ZKT_DC_STATE(Type, name, field, failed)                                                    \
    extern "C" Type Set##name(HDC dc, Type value) {                                                \
        Guard hold(gLock);                                                                         \
        Dc* d = AsDc(dc);                                                                          \
        if (!d)                                                                                    \
            return failed;                                                                         \
        Type previous = d->field;                                                                  \
        d->field = value;                                                                          \
        return previous;                                                                           \
    }                                                                                              \
    extern "C" Type Get##name(HDC dc) {                                                            \
        Guard hold(gLock);                                                                         \
        Dc* d = AsDc(dc);                                                                          \
        return d ? d->field : failed;                                                              \
    }

// Each line makes a setter and a getter. The setter stores the value unchecked and answers the
// previous one; the last argument is what both answer for a context that is not live.
ZKT_DC_STATE(COLORREF, TextColor, textColor, CLR_INVALID)
ZKT_DC_STATE(COLORREF, BkColor, bkColor, CLR_INVALID)
ZKT_DC_STATE(UINT, TextAlign, textAlign, static_cast<UINT>(GDI_ERROR))

extern "C" int SetBkMode(HDC dc, int mode) {
    Guard hold(gLock);
    Dc* d = AsDc(dc);
    // 0 is the failure answer in both cases. AsDc has already set the error for a bad context, so
    // Fail is needed just for a bad mode.
    if (!d || (mode != TRANSPARENT && mode != OPAQUE))
        return d ? Fail(ERROR_INVALID_PARAMETER) : 0;
    int previous = d->bkMode;
    d->bkMode = mode;
    return previous;
}

extern "C" int GetBkMode(HDC dc) {
    Guard hold(gLock);
    Dc* d = AsDc(dc);
    return d ? d->bkMode : 0;
}

extern "C" int SetStretchBltMode(HDC dc, int mode) {
    Guard hold(gLock);
    Dc* d = AsDc(dc);
    if (!d || mode < BLACKONWHITE || mode > HALFTONE)
        return d ? Fail(ERROR_INVALID_PARAMETER) : 0;
    int previous = d->stretchMode;
    // Kept for GetStretchBltMode. The blits below choose whole source pixels whatever the mode is.
    d->stretchMode = mode;
    return previous;
}

extern "C" int GetStretchBltMode(HDC dc) {
    Guard hold(gLock);
    Dc* d = AsDc(dc);
    return d ? d->stretchMode : 0;
}

extern "C" BOOL MoveToEx(HDC dc, int x, int y, POINT* previous) {
    Guard hold(gLock);
    Dc* d = AsDc(dc);
    if (!d)
        return FALSE;
    if (previous)
        *previous = d->position;
    // The position may lie outside the bitmap; clipping happens when something is drawn.
    d->position = POINT{x, y};
    return TRUE;
}

extern "C" BOOL GetCurrentPositionEx(HDC dc, POINT* out) {
    Guard hold(gLock);
    Dc* d = AsDc(dc);
    if (!d || !out)
        return d ? Fail(ERROR_INVALID_PARAMETER) : FALSE;
    *out = d->position;
    return TRUE;
}

// Drawing.

extern "C" int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
    Guard hold(gLock);
    Dc* d = AsDc(dc);
    // The brush passed in is used, not the one selected into the context.
    Brush* b = d ? As<Brush>(brush, Kind::kBrush) : nullptr;
    if (!d || !b || !rect)
        return d && b ? Fail(ERROR_INVALID_PARAMETER) : 0;
    // A BS_NULL brush paints nothing and still counts as success.
    if (b->log.lbStyle == BS_SOLID)
        FillBox(*d->bitmap, rect->left, rect->top, rect->right, rect->bottom,
                PixelOf(b->log.lbColor));
    return 1;
}

extern "C" BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) {
    Guard hold(gLock);
    Dc* d = AsDc(dc);
    if (!d)
        return FALSE;
    if (right < left)
        std::swap(left, right);
    if (bottom < top)
        std::swap(top, bottom);
    Bitmap& b = *d->bitmap;
    // The frame lies inside the rectangle. For (0, 0, 10, 6) and a pen 2 wide it takes rows 0-1
    // and 4-5 and columns 0-1 and 8-9, which leaves columns 2-7 of rows 2-3 to the brush. The min
    // and max below stop a pen wider than the rectangle at the opposite edge.
    int inset = 0;
    if (d->pen->log.lopnStyle != PS_NULL) {
        inset = std::max<LONG>(1, d->pen->log.lopnWidth.x);
        const uint32_t pixel = PixelOf(d->pen->log.lopnColor);
        FillBox(b, left, top, right, std::min(bottom, top + inset), pixel);
        FillBox(b, left, std::max(top, bottom - inset), right, bottom, pixel);
        FillBox(b, left, top, std::min(right, left + inset), bottom, pixel);
        FillBox(b, std::max(left, right - inset), top, right, bottom, pixel);
    }
    // With a null pen inset is 0 and the brush fills the whole rectangle. When the frame has used
    // up the space, FillBox gets an empty box and draws nothing.
    if (d->brush->log.lbStyle == BS_SOLID)
        FillBox(b, left + inset, top + inset, right - inset, bottom - inset,
                PixelOf(d->brush->log.lbColor));
    return TRUE;
}

extern "C" BOOL LineTo(HDC dc, int x, int y) {
    Guard hold(gLock);
    Dc* d = AsDc(dc);
    if (!d)
        return FALSE;
    if (d->pen->log.lopnStyle != PS_NULL) {
        // Bresenham from the current position; the end point is left out.
        int64_t x0 = d->position.x, y0 = d->position.y;
        // dy is kept negative so that one error term serves both axes. From (0, 0) to (3, 1), dx =
        // 3, dy = -1 and err starts at 2, which draws (0, 0), (1, 0) and (2, 1). The differences
        // are 64-bit because two int coordinates can lie further apart than an int holds.
        const int64_t dx = std::abs(int64_t(x) - x0), dy = -std::abs(int64_t(y) - y0);
        const int sx = x0 < x ? 1 : -1, sy = y0 < y ? 1 : -1;
        int64_t err = dx + dy;
        // Only the part of a long line that can reach the bitmap is walked.
        const int64_t limit = 4 * int64_t(ZKT_MAX_BITMAP_SIDE);
        for (int64_t steps = 0; (x0 != x || y0 != y) && steps < 4 * limit; ++steps) {
            if (x0 > -limit && x0 < limit && y0 > -limit && y0 < limit)
                PenDot(*d->bitmap, *d->pen, static_cast<int>(x0), static_cast<int>(y0));
            const int64_t e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x0 += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y0 += sy;
            }
        }
    }
    // Moves with a null pen as well. In a chain of lines the next one starts here and draws the
    // end point left out above.
    d->position = POINT{x, y};
    return TRUE;
}

extern "C" COLORREF SetPixel(HDC dc, int x, int y, COLORREF color) {
    Guard hold(gLock);
    Dc* d = AsDc(dc);
    // A point off the bitmap is answered like a bad context, but no last error is set for it.
    if (!d || x < 0 || y < 0 || x >= d->bitmap->width || y >= d->bitmap->height)
        return CLR_INVALID;
    d->bitmap->Row(y)[x] = PixelOf(color);
    // The answer is the colour as stored, without its top byte, so it equals what GetPixel gives
    // for the point.
    return color & 0x00FFFFFF;
}

extern "C" COLORREF GetPixel(HDC dc, int x, int y) {
    Guard hold(gLock);
    Dc* d = AsDc(dc);
    if (!d || x < 0 || y < 0 || x >= d->bitmap->width || y >= d->bitmap->height)
        return CLR_INVALID;
    return ColorOf(d->bitmap->Row(y)[x]);
}

// Text.

namespace {

std::string TextArgument(const char* text, int count) {
    if (!text || count <= 0)
        return std::string();
    // count may exceed the text: it ends at the first zero byte, so "Hello" with count 10 gives 5
    // characters.
    const void* zero = std::memchr(text, 0, static_cast<size_t>(count));
    return std::string(text, zero ? static_cast<const char*>(zero) - text : count);
}

} // namespace

extern "C" BOOL GetTextExtentPoint32A(HDC dc, const char* text, int count, SIZE* out) {
    Guard hold(gLock);
    Dc* d = AsDc(dc);
    if (!d || !out || count < 0)
        return d ? Fail(ERROR_INVALID_PARAMETER) : FALSE;
    zktport::TextMetrics metrics;
    // A font that cannot be measured fails the call and leaves out unwritten. The height of any
    // text is the font's ascent plus descent.
    if (!zktport::MeasureText(d->font->log, TextArgument(text, count), metrics))
        return Fail(ERROR_FILE_NOT_FOUND);
    *out = SIZE{metrics.width, metrics.ascent + metrics.descent};
    return TRUE;
}

extern "C" BOOL TextOutA(HDC dc, int x, int y, const char* text, int count) {
    Guard hold(gLock);
    Dc* d = AsDc(dc);
    if (!d || count < 0)
        return d ? Fail(ERROR_INVALID_PARAMETER) : FALSE;
    const std::string s = TextArgument(text, count);
    zktport::TextMetrics metrics;
    if (!zktport::MeasureText(d->font->log, s, metrics))
        return Fail(ERROR_FILE_NOT_FOUND);
    // With TA_UPDATECP the x and y arguments are ignored in favour of the current position.
    const bool updateCp = d->textAlign & TA_UPDATECP;
    if (updateCp) {
        x = d->position.x;
        y = d->position.y;
    }
    // The alignment flags overlap: TA_CENTER includes the bit of TA_RIGHT and TA_BASELINE that of
    // TA_BOTTOM. So the wider flag serves as the mask and the result is compared for equality.
    const UINT horizontal = d->textAlign & TA_CENTER;
    const UINT vertical = d->textAlign & TA_BASELINE;
    // For x = 100 and a text 40 wide, left alignment starts at 100, right at 60 and centre at 80.
    int left = x;
    if (horizontal == TA_RIGHT)
        left = x - metrics.width;
    else if (horizontal == TA_CENTER)
        left = x - metrics.width / 2;
    // y names the top, baseline or bottom of the text. With y = 50, ascent 12 and descent 3, the
    // baseline falls on 62, 50 or 47.
    int baseline = y + metrics.ascent;
    if (vertical == TA_BASELINE)
        baseline = y;
    else if (vertical == TA_BOTTOM)
        baseline = y - metrics.descent;
    Bitmap& b = *d->bitmap;
    // The background goes down before the glyphs, which it would otherwise cover.
    if (d->bkMode == OPAQUE)
        FillBox(b, left, baseline - metrics.ascent, left + metrics.width,
                baseline + metrics.descent, PixelOf(d->bkColor));
    const uint32_t ink = PixelOf(d->textColor);
    // Each pixel that is reported gets the full text colour, without blending, and PutPixel drops
    // those off the bitmap.
    zktport::DrawText(d->font->log, s, left, baseline,
                      [&](int px, int py) { PutPixel(b, px, py, ink); });
    // The position advances by the width, rightwards or leftwards with the alignment, so the next
    // text joins on. Centred text leaves it in place, and y does not change.
    if (updateCp) {
        if (horizontal == TA_LEFT)
            d->position.x = x + metrics.width;
        else if (horizontal == TA_RIGHT)
            d->position.x = x - metrics.width;
    }
    return TRUE;
}

// The face is kept in the Font, so later calls for that font get the same one from whichever
// context holds it. When none could be opened the slot stays null and the next call tries again.
// The shared pointer keeps the face alive for the caller after the font is deleted.
std::shared_ptr<zktport::FontFace> zktport::SelectedFontFace(HDC dc, LOGFONTA* font) {
    Guard hold(gLock);
    Dc* d = AsDc(dc);
    if (!d)
        return nullptr;
    Font* f = d->font;
    if (!f->face)
        f->face = OpenFontFace(FontFileFor(f->log));
    if (font)
        *font = f->log;
    return f->face;
}

// Blits.

namespace {

// Copies with whole-pixel stretching: destination pixel i of the extent
// takes source pixel i * srcExtent / extent. fetch answers false for a
// source pixel outside its bitmap, which then leaves the destination pixel.
template <class Fetch>
void Stretch(Bitmap& dst, int x, int y, int width, int height, int srcX, int srcY, int srcWidth,
             int srcHeight, Fetch fetch) {
    // The destination is clipped to the bitmap before the loops. The far edge is added in 64 bits,
    // since x + width can exceed an int.
    const int x0 = std::max(0, x),
              x1 = static_cast<int>(std::min<int64_t>(dst.width, int64_t(x) + width));
    const int y0 = std::max(0, y),
              y1 = static_cast<int>(std::min<int64_t>(dst.height, int64_t(y) + height));
    for (int dy = y0; dy < y1; ++dy) {
        const int64_t sy = srcY + (int64_t(dy - y) * srcHeight) / height;
        uint32_t* row = dst.Row(dy);
        for (int dx = x0; dx < x1; ++dx) {
            // Counted from x and not from the clipped x0, so cutting off the left part does not
            // shift the picture. Widening 2 source pixels to 4 takes 0, 0, 1, 1; narrowing 4 to 2
            // takes 0 and 2.
            const int64_t sx = srcX + (int64_t(dx - x) * srcWidth) / width;
            uint32_t pixel;
            if (fetch(sx, sy, pixel))
                row[dx] = pixel;
        }
    }
}

} // namespace

extern "C" BOOL StretchBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX,
                           int srcY, int srcWidth, int srcHeight, DWORD rop) {
    Guard hold(gLock);
    Dc* d = AsDc(dst);
    Dc* s = d ? AsDc(src) : nullptr;
    if (!d || !s)
        return FALSE;
    // Plain copying is the one raster operation taken, and negative extents, which would ask for
    // mirroring, are refused.
    if (rop != SRCCOPY || width < 0 || height < 0 || srcWidth < 0 || srcHeight < 0)
        return Fail(ERROR_INVALID_PARAMETER);
    if (width == 0 || height == 0 || srcWidth == 0 || srcHeight == 0)
        return TRUE;
    // A copy within one bitmap reads the pixels as they were before it.
    Bitmap snapshot;
    const Bitmap* from = s->bitmap;
    // Bitmaps are compared, not contexts, because two contexts of one window draw on the same
    // surface.
    if (s->bitmap == d->bitmap) {
        snapshot.width = from->width;
        snapshot.height = from->height;
        snapshot.pixels = from->pixels;
        from = &snapshot;
    }
    Stretch(*d->bitmap, x, y, width, height, srcX, srcY, srcWidth, srcHeight,
            [from](int64_t sx, int64_t sy, uint32_t& pixel) {
                // Source pixels off the bitmap are skipped, so a rectangle that hangs over the
                // edge copies the part that exists.
                if (sx < 0 || sy < 0 || sx >= from->width || sy >= from->height)
                    return false;
                pixel = from->pixels[static_cast<size_t>(sy) * from->width + sx];
                return true;
            });
    return TRUE;
}

extern "C" BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY,
                       DWORD rop) {
    // Equal extents on both sides make the mapping one to one.
    return StretchBlt(dst, x, y, width, height, src, srcX, srcY, width, height, rop);
}

namespace {

// The rows of a 32-bit BI_RGB header; 0 when it is not one.
int32_t DibRows(const BITMAPINFO* info) {
    if (!info)
        return 0;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    // A header longer than BITMAPINFOHEADER is accepted. The height is bounded on both sides
    // before it is negated below, so the negation cannot overflow; -200 gives 200.
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biPlanes != 1 || h.biBitCount != 32 ||
        h.biCompression != BI_RGB || h.biWidth < 1 || h.biWidth > ZKT_MAX_BITMAP_SIDE ||
        h.biHeight == 0 || h.biHeight < -ZKT_MAX_BITMAP_SIDE || h.biHeight > ZKT_MAX_BITMAP_SIDE)
        return 0;
    return h.biHeight < 0 ? -h.biHeight : h.biHeight;
}

} // namespace

extern "C" int StretchDIBits(HDC dc, int x, int y, int width, int height, int srcX, int srcY,
                             int srcWidth, int srcHeight, const void* bits, const BITMAPINFO* info,
                             UINT usage, DWORD rop) {
    Guard hold(gLock);
    Dc* d = AsDc(dc);
    if (!d)
        return GDI_ERROR;
    const int32_t rows = DibRows(info);
    if (!bits || !rows || usage != DIB_RGB_COLORS || rop != SRCCOPY || width < 0 || height < 0 ||
        srcWidth < 0 || srcHeight < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return GDI_ERROR;
    }
    // Nothing to draw is a success and answers like a finished copy, with the source height.
    if (width == 0 || height == 0 || srcWidth == 0 || srcHeight == 0)
        return srcHeight;
    const int32_t columns = info->bmiHeader.biWidth;
    const bool bottomUp = info->bmiHeader.biHeight > 0;
    const auto* base = static_cast<const uint8_t*>(bits);
    const size_t rowBytes = static_cast<size_t>(columns) * 4;
    // Source row r of the rectangle, counted from its top edge, lies in
    // stored row srcY + r of a top-down bitmap and srcY + srcHeight - 1 - r
    // of a bottom-up one, whose rows count from the bottom.
    Stretch(*d->bitmap, x, y, width, height, 0, 0, srcWidth, srcHeight,
            [&](int64_t sx, int64_t r, uint32_t& pixel) {
                const int64_t column = srcX + sx;
                // For srcY = 2 and srcHeight = 3, the top row r = 0 is stored row 4 of a bottom-up
                // bitmap and row 2 of a top-down one.
                const int64_t stored = bottomUp ? int64_t(srcY) + srcHeight - 1 - r : srcY + r;
                if (column < 0 || column >= columns || stored < 0 || stored >= rows)
                    return false;
                const uint8_t* p = base + static_cast<size_t>(stored) * rowBytes + column * 4;
                pixel = Read32(p) & 0x00FFFFFF;
                return true;
            });
    return srcHeight;
}

extern "C" int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, void* bits,
                         BITMAPINFO* info, UINT usage) {
    Guard hold(gLock);
    Dc* d = AsDc(dc);
    Bitmap* b = d ? As<Bitmap>(bitmap, Kind::kBitmap) : nullptr;
    if (!d || !b)
        return 0;
    if (!info || usage != DIB_RGB_COLORS)
        return Fail(ERROR_INVALID_PARAMETER);
    // Without a buffer the call describes the bitmap instead. The caller must have set biSize, and
    // the positive height announces rows from the bottom up.
    if (!bits) {
        BITMAPINFOHEADER& h = info->bmiHeader;
        if (h.biSize < sizeof(BITMAPINFOHEADER))
            return Fail(ERROR_INVALID_PARAMETER);
        h.biWidth = b->width;
        h.biHeight = b->height;
        h.biPlanes = 1;
        h.biBitCount = 32;
        h.biCompression = BI_RGB;
        h.biSizeImage = static_cast<DWORD>(b->width) * b->height * 4;
        return 1;
    }
    if (!DibRows(info))
        return Fail(ERROR_INVALID_PARAMETER);
    const int32_t columns = info->bmiHeader.biWidth;
    // Just the sign of the caller's height is used below; the rows are counted by the bitmap's own
    // height.
    const bool bottomUp = info->bmiHeader.biHeight > 0;
    if (start >= static_cast<UINT>(b->height))
        return 0;
    const UINT n = std::min<UINT>(lines, static_cast<UINT>(b->height) - start);
    const size_t rowBytes = static_cast<size_t>(columns) * 4;
    // The caller's rows may be wider or narrower than the bitmap. The stride follows the caller's
    // width, and what lies beyond the bitmap's columns is left unwritten.
    const int copy = std::min(columns, b->width);
    for (UINT r = 0; r < n; ++r) {
        const UINT k = start + r;
        const int y = bottomUp ? b->height - 1 - static_cast<int>(k) : static_cast<int>(k);
        uint8_t* out = static_cast<uint8_t*>(bits) + r * rowBytes;
        const uint32_t* row = b->Row(y);
        for (int px = 0; px < copy; ++px) {
            out[4 * px] = row[px] & 0xFF;
            out[4 * px + 1] = (row[px] >> 8) & 0xFF;
            out[4 * px + 2] = (row[px] >> 16) & 0xFF;
            out[4 * px + 3] = 0;
        }
    }
    return static_cast<int>(n);
}
