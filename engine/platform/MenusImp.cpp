#include "MenusImp.h"

#include "SystemErrorBox.h"

#include "zktport/LastError.h"
#include "zktport/Menus.h"

ZKT_BEGIN_NAMESPACE

namespace {

HMENU Popup(HMENU menu) {
    HMENU popup = GetSubMenu(menu, 0);
    if (!popup)
        PostAPIErrorMessage(GetLastError(), "MenusImp", 45);
    return popup;
}

} // namespace

void DisposePopupMenu(HMENU menu) {
    DestroyMenu(menu);
}

int CountPopupMenuItems(HMENU menu) {
    return GetMenuItemCount(Popup(menu));
}

int TrackPopupMenuAt(HMENU menu, SInt16 top, SInt16 left, SInt16 /*item*/, HWND window) {
    HMENU popup = Popup(menu);
    const unsigned command = static_cast<unsigned>(TrackPopupMenu(
        popup, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, left, top, 0, window, nullptr));
    // Dismissal answers command 0, which a separator's ID would also match.
    if (command == 0)
        return 0;
    const int count = GetMenuItemCount(popup);
    for (int i = 0; i < count; ++i)
        if (GetMenuItemID(popup, i) == command)
            return i + 1;
    return 0;
}

ZKT_END_NAMESPACE
