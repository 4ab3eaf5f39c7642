// In-memory menus in the manner of the Win32 menu calls. Nothing is shown:
// tests read the items back, and TrackPopupMenu answers the next scripted
// reply of the ZKT_REPLY_POPUP_MENU channel (Replies.h), dismissing the menu
// when there is none.
#pragma once

#include "zktport/WinTypes.h"

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
    MF_STRING = 0x0000,
    MF_BYCOMMAND = 0x0000,
    MF_GRAYED = 0x0001,
    MF_DISABLED = 0x0002,
    MF_CHECKED = 0x0008,
    MF_POPUP = 0x0010,
    MF_BYPOSITION = 0x0400,
    MF_SEPARATOR = 0x0800
};

enum {
    TPM_LEFTALIGN = 0x0000,
    TPM_RIGHTBUTTON = 0x0002,
    TPM_NONOTIFY = 0x0080,
    TPM_RETURNCMD = 0x0100
};

HMENU CreateMenu(void);
HMENU CreatePopupMenu(void);

// Destroys the menu and every submenu it holds. 0 for a handle that is no menu.
int DestroyMenu(HMENU menu);

// Inserts an item before the item at position (MF_BYPOSITION) or before the
// item with command ID position (found in submenus too); a position past the
// end, or (unsigned)-1, appends. With MF_POPUP, item is the submenu, which
// the menu then owns; otherwise it is the command ID. Answers 0 on failure.
int InsertMenuA(HMENU menu, unsigned position, unsigned flags, uintptr_t item, const char* text);

// The submenu of the item at position; null (last error
// ERROR_INVALID_MENU_HANDLE) when that item has none.
HMENU GetSubMenu(HMENU menu, int position);

// -1 for a handle that is no menu.
int GetMenuItemCount(HMENU menu);

// The command ID of the item at position; (unsigned)-1 for an item that
// opens a submenu or a position or menu that does not exist.
unsigned GetMenuItemID(HMENU menu, int position);

// Copies at most size - 1 bytes of the item's text (by position or by
// command ID as flags say) and terminates it; answers the bytes copied,
// 0 when there is no such item. With a null out, answers the text's length.
int GetMenuStringA(HMENU menu, unsigned item, char* out, int size, unsigned flags);

// The item state flags (MF_POPUP, MF_SEPARATOR, MF_GRAYED, ...), or
// (unsigned)-1 when there is no such item.
unsigned GetMenuState(HMENU menu, unsigned item, unsigned flags);

// "Shows" the menu at (x, y): with TPM_RETURNCMD answers the command ID of
// the scripted reply, 0 when the menu was dismissed; without it, 1. A handle
// that is no menu answers 0 and consumes no reply.
int TrackPopupMenu(HMENU menu, unsigned flags, int x, int y, int reserved, HWND window,
                   const void* rect);

// The last call of TrackPopupMenu that reached a menu, for tests.
typedef struct ZktPopupTrack {
    uint32_t count; // calls so far
    HMENU menu;
    unsigned flags;
    int32_t x;
    int32_t y;
    HWND window;
} ZktPopupTrack;

ZktPopupTrack zkt_LastPopupTrack(void);

#ifdef __cplusplus
}
#endif
