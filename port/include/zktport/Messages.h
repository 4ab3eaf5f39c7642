// The message queue of a headless thread: each thread has its own queue of
// posted messages; only dialogs (Dialogs.h) have procedures to dispatch to.
#pragma once

#include "zktport/Dialogs.h"
#include "zktport/WinTypes.h"

#ifdef __cplusplus
extern "C" {
#endif

enum { WM_QUIT = 0x0012 };
enum { PM_NOREMOVE = 0x0000, PM_REMOVE = 0x0001 };

typedef struct tagMSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
} MSG;

// Posts to the calling thread's queue.
BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);

// The oldest message of the calling thread for window (null: any window);
// a WM_QUIT matches every window. When none is queued and window is null or
// a modeless dialog, a scripted click (Dialogs.h) for the newest modeless
// dialog is queued first. The range filter is not used.
BOOL PeekMessageA(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT remove);

// No keyboard here: nothing to translate.
BOOL TranslateMessage(const MSG* msg);
// Calls the procedure of the message's dialog; 0 otherwise.
LRESULT DispatchMessageA(const MSG* msg);
// A message for the dialog goes to its procedure (TRUE); FALSE otherwise.
BOOL IsDialogMessageA(HWND dialog, MSG* msg);

#ifdef __cplusplus
}
#endif
