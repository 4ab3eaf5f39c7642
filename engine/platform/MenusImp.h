// Popup menus: each call takes a menu whose first submenu is the popup.
#pragma once

#include "ZktConfig.h"
#include "zktport/MacTypes.h"
#include "zktport/WinTypes.h"

ZKT_BEGIN_NAMESPACE

void DisposePopupMenu(HMENU menu);

// Items of the popup; -1 (after the system error box) when the menu has no
// first submenu.
int CountPopupMenuItems(HMENU menu);

// Shows the popup at (left, top) in screen coordinates and answers the
// 1-based position of the chosen item, 0 when the menu was dismissed or the
// choice matches no item. item is not used.
int TrackPopupMenuAt(HMENU menu, SInt16 top, SInt16 left, SInt16 item, HWND window);

ZKT_END_NAMESPACE
