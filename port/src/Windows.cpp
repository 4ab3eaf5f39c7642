/*
 * Answers a small set of Win32 window calls on top of the zkt_ functions. RegisterClassA records
 * classes by folded name under gLock, and CreateWindowExA looks the name up there before it makes
 * a window, so a class must be registered first. Sizes pass through Side both on creation and in
 * MoveWindow, which then tells the OpenGL side. Bad arguments and unknown names set the last
 * error.
 */
#include "zktport/Windows.h"

#include "WglWindows.h"

#include "zktport/Alerts.h"
#include "zktport/Cursors.h"
#include "zktport/Dialogs.h"
#include "zktport/LastError.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>
#include <string>

namespace {

std::mutex gLock;

struct Class {
    WNDCLASSA wc;
    ATOM atom;
};

// Allocated once and never destroyed, so the table stays usable while other statics are torn down
// at exit. Callers hold gLock.
std::map<std::string, Class>& Classes() {
    static auto* classes = new std::map<std::string, Class>;
    return *classes;
}

std::string Folded(const char* name) {
    std::string s(name);
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Zero and negative sizes become 1 rather than an error.
int Side(int v) {
    return std::clamp(v, 1, ZKT_MAX_BITMAP_SIDE);
}

} // namespace

struct ZktIcon {
    uintptr_t id;
};

extern "C" ATOM RegisterClassA(const WNDCLASSA* windowClass) {
    if (!windowClass || !windowClass->lpszClassName || !*windowClass->lpszClassName ||
        reinterpret_cast<uintptr_t>(windowClass->lpszClassName) >> 16 == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::lock_guard<std::mutex> hold(gLock);
    const std::string key = Folded(windowClass->lpszClassName);
    if (Classes().count(key)) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    // Taken before the insertion below, so the first class gets 0xC000 and the second 0xC001.
    const ATOM atom = static_cast<ATOM>(0xC000 + Classes().size());
    Classes()[key] = Class{*windowClass, atom};
    return atom;
}

extern "C" HWND CreateWindowExA(DWORD, const char* className, const char*, DWORD, int x, int y,
                                int width, int height, HWND, HMENU, HINSTANCE, void*) {
    {
        std::lock_guard<std::mutex> hold(gLock);
        // A value below 0x10000 is an atom, not a pointer; it is refused before Folded would read
        // it as a string.
        if (!className || reinterpret_cast<uintptr_t>(className) >> 16 == 0 ||
            !Classes().count(Folded(className))) {
            SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
            return nullptr;
        }
    }
    HWND w = zkt_create_window(Side(width), Side(height));
    if (w)
        zkt_move_window(w, x, y);
    return w;
}

extern "C" LRESULT DefWindowProcA(HWND, UINT, WPARAM, LPARAM) {
    return 0;
}

// The rectangle stays as it is: window and client size count as equal, in step with MoveWindow,
// which compares the asked size with the client rectangle.
extern "C" BOOL AdjustWindowRectEx(RECT* rect, DWORD, BOOL, DWORD) {
    if (!rect) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return TRUE;
}

extern "C" BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL) {
    if (!IsWindow(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    RECT r;
    GetClientRect(window, &r);
    // Compared after clamping: width 0 on a window 1 wide asks for no new width. A failed resize
    // returns before the move and the OpenGL notice.
    if ((r.right != Side(width) || r.bottom != Side(height)) &&
        !zkt_resize_window(window, Side(width), Side(height)))
        return FALSE;
    zkt_move_window(window, x, y);
    zktport::WglWindowResized(window);
    return TRUE;
}

extern "C" HICON LoadIconA(HINSTANCE, const char* name) {
    static ZktIcon icons[] = {{32512}, {32517}};
    for (ZktIcon& icon : icons)
        if (reinterpret_cast<uintptr_t>(name) == icon.id)
            return &icon;
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
}

extern "C" HCURSOR LoadCursorA(HINSTANCE, const char* name) {
    const uintptr_t id = reinterpret_cast<uintptr_t>(name);
    HCURSOR cursor = id >> 16 == 0 ? zkt_SystemCursor(static_cast<unsigned>(id)) : nullptr;
    if (!cursor)
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return cursor;
}

extern "C" HWND GetForegroundWindow(void) {
    return nullptr;
}

extern "C" int MessageBoxA(HWND, const char* text, const char* caption, UINT type) {
    uint32_t flags = 0;
    // Icon codes are values of one hex digit, not separate bits: 0x30 is the exclamation icon
    // though it contains 0x10 and 0x20. A type of 0x24 gives the question icon here and yes/no
    // buttons below.
    switch (type & 0xF0) {
    case MB_ICONHAND:
        flags = kZktAlertIconStop;
        break;
    case MB_ICONQUESTION:
        flags = kZktAlertIconQuestion;
        break;
    case MB_ICONEXCLAMATION:
        flags = kZktAlertIconWarning;
        break;
    case MB_ICONASTERISK:
        flags = kZktAlertIconInformation;
        break;
    default:
        break;
    }
    uint32_t buttons = kZktButtonsOK;
    switch (type & 0xF) {
    case MB_OKCANCEL:
        buttons = kZktButtonsOKCancel;
        break;
    case MB_YESNOCANCEL:
        buttons = kZktButtonsYesNoCancel;
        break;
    case MB_YESNO:
        buttons = kZktButtonsYesNo;
        break;
    default:
        break;
    }
    return zkt_ask(caption, text, buttons, flags);
}
