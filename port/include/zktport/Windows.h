// Windows of a headless process: window classes, hidden windows that an
// OpenGL context draws into, and message boxes. A window is its client
// area alone (no frame, caption or menu take room), so the size asked of
// CreateWindowExA and MoveWindow is its client size, and AdjustWindowRectEx
// changes nothing. Windows are never shown and get no messages.
#pragma once

#include "zktport/DeviceContext.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef WORD ATOM;
typedef struct ZktIcon* HICON;
typedef LRESULT (*WNDPROC)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

enum { CS_VREDRAW = 0x0001, CS_HREDRAW = 0x0002, CS_OWNDC = 0x0020 };
#define WS_POPUP 0x80000000u
#define WS_CAPTION 0x00C00000u
#define WS_SYSMENU 0x00080000u
#define IDI_APPLICATION ((const char*)(uintptr_t)32512)
#define IDI_WINLOGO ((const char*)(uintptr_t)32517)

enum { ERROR_CANNOT_FIND_WND_CLASS = 1407, ERROR_CLASS_ALREADY_EXISTS = 1410 };

typedef struct tagWNDCLASSA {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    const char* lpszMenuName;
    const char* lpszClassName;
} WNDCLASSA;

// Class names match without regard to ASCII case; a name registered twice
// answers 0 with ERROR_CLASS_ALREADY_EXISTS.
ATOM RegisterClassA(const WNDCLASSA* windowClass);
// A window of a registered class with a client area of width x height
// (each held to 1 .. ZKT_MAX_BITMAP_SIDE) at (x, y).
HWND CreateWindowExA(DWORD exStyle, const char* className, const char* title, DWORD style, int x,
                     int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     void* param);
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle);
// Moves the window and gives it a client area of width x height (held as
// above). An OpenGL context current on the calling thread that draws into
// the window is bound again at the new size.
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
// Icons and cursors of the system (names from MAKEINTRESOURCEA): a shared
// handle, null for an unknown name.
HICON LoadIconA(HINSTANCE instance, const char* name);
HCURSOR LoadCursorA(HINSTANCE instance, const char* name);
// No window has the focus of a headless process: null.
HWND GetForegroundWindow(void);

// Message boxes go to the alert sink with their icon (Alerts.h); the
// answer of one with more than an OK button comes from the
// ZKT_REPLY_MESSAGE_BOX channel.
enum { MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_YESNOCANCEL = 0x3, MB_YESNO = 0x4 };
enum {
    MB_ICONHAND = 0x10,
    MB_ICONSTOP = MB_ICONHAND,
    MB_ICONQUESTION = 0x20,
    MB_ICONEXCLAMATION = 0x30,
    MB_ICONWARNING = MB_ICONEXCLAMATION,
    MB_ICONASTERISK = 0x40,
    MB_ICONINFORMATION = MB_ICONASTERISK
};
enum { MB_SYSTEMMODAL = 0x1000, MB_TASKMODAL = 0x2000 };
int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type);

#ifdef __cplusplus
}
#endif
