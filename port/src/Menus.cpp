/*
 * Keeps menus as objects in memory behind the Windows menu calls and draws nothing: tracking a
 * popup records the arguments and takes its answer from zkt_PopReply. A menu handle is the address
 * of a ZktMenu, looked up in one table of live menus before it is read. The table's lock is held
 * while menus are read or changed. Items can hold submenu handles, and both the search by command
 * ID and the destruction of a menu follow them.
 */
#include "zktport/Menus.h"

#include "zktport/LastError.h"
#include "zktport/Replies.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

// An item with a submenu keeps ID 0 and is not itself matched by command ID; the search goes into
// its submenu instead.
struct MenuItem {
    unsigned flags;
    unsigned id;
    std::string text;
    HMENU submenu;
};

} // namespace

struct ZktMenu {
    bool popup;
    std::vector<MenuItem> items;
};

namespace {

struct MenuTable {
    std::recursive_mutex lock;
    std::unordered_set<ZktMenu*> live;
    // Starts zeroed, so a count of 0 means that no popup has been tracked.
    ZktPopupTrack lastTrack{};
};

MenuTable& Table() {
    static MenuTable* table = new MenuTable;
    return *table;
}

// Caller holds the table lock.
ZktMenu* Live(MenuTable& table, HMENU menu) {
    // The handle is looked up by address before it is read, so one already destroyed is refused
    // without touching its memory.
    if (menu && table.live.count(menu))
        return menu;
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return nullptr;
}

HMENU NewMenu(bool popup) {
    MenuTable& table = Table();
    std::lock_guard<std::recursive_mutex> guard(table.lock);
    ZktMenu* menu = new ZktMenu{popup, {}};
    table.live.insert(menu);
    return menu;
}

void Destroy(MenuTable& table, ZktMenu* menu) {
    // The menu leaves the table before its submenus are visited, so a submenu held by two items is
    // freed once. One already destroyed through its own handle is passed over in the same way.
    table.live.erase(menu);
    for (const MenuItem& item : menu->items)
        if (item.submenu && table.live.count(item.submenu))
            Destroy(table, item.submenu);
    delete menu;
}

// The menu and index of the first item with the command ID, depth first.
bool FindCommand(MenuTable& table, ZktMenu* menu, unsigned id, ZktMenu** owner, size_t* index) {
    for (size_t i = 0; i < menu->items.size(); ++i) {
        const MenuItem& item = menu->items[i];
        if (item.submenu) {
            // Depth first means a match inside the submenu at item 0 wins over the same ID at item
            // 1.
            if (table.live.count(item.submenu) &&
                FindCommand(table, item.submenu, id, owner, index))
                return true;
        } else if (item.id == id) {
            *owner = menu;
            *index = i;
            return true;
        }
    }
    return false;
}

const MenuItem* FindItem(MenuTable& table, ZktMenu* menu, unsigned item, unsigned flags) {
    // A position counts in this menu alone, while a command ID is also looked for in submenus. The
    // result points into an item vector, so it holds only under the lock and until items are
    // inserted.
    if (flags & MF_BYPOSITION)
        return item < menu->items.size() ? &menu->items[item] : nullptr;
    ZktMenu* owner = nullptr;
    size_t index = 0;
    return FindCommand(table, menu, item, &owner, &index) ? &owner->items[index] : nullptr;
}

} // namespace

extern "C" HMENU CreateMenu(void) {
    return NewMenu(false);
}

extern "C" HMENU CreatePopupMenu(void) {
    return NewMenu(true);
}

extern "C" int DestroyMenu(HMENU handle) {
    MenuTable& table = Table();
    std::lock_guard<std::recursive_mutex> guard(table.lock);
    ZktMenu* menu = Live(table, handle);
    if (!menu)
        return 0;
    Destroy(table, menu);
    return 1;
}

extern "C" int InsertMenuA(HMENU handle, unsigned position, unsigned flags, uintptr_t item,
                           const char* text) {
    MenuTable& table = Table();
    std::lock_guard<std::recursive_mutex> guard(table.lock);
    ZktMenu* menu = Live(table, handle);
    if (!menu)
        return 0;
    HMENU submenu = nullptr;
    if (flags & MF_POPUP) {
        submenu = reinterpret_cast<HMENU>(item);
        // Live sets the error for a submenu that is not live. A menu put into itself is refused,
        // since FindCommand would recurse into it without end.
        if (!Live(table, submenu) || submenu == menu)
            return 0;
    }
    // MF_BYPOSITION tells how to read the position argument and is no property of the item, so it
    // is not stored or given back by GetMenuState.
    MenuItem entry{flags & ~MF_BYPOSITION, submenu ? 0u : static_cast<unsigned>(item),
                   (flags & MF_SEPARATOR) || !text ? std::string() : std::string(text), submenu};
    // By command ID the new item goes in front of the match, in whichever menu holds it, perhaps a
    // submenu. Without a match it goes to the end of the given menu.
    ZktMenu* owner = menu;
    size_t index = menu->items.size();
    if (flags & MF_BYPOSITION) {
        // A position past the end appends: 0xFFFFFFFF in a menu of three items gives index 3.
        index = std::min<size_t>(position, menu->items.size());
    } else if (!FindCommand(table, menu, position, &owner, &index)) {
        owner = menu;
        index = menu->items.size();
    }
    owner->items.insert(owner->items.begin() + static_cast<std::ptrdiff_t>(index), entry);
    return 1;
}

extern "C" HMENU GetSubMenu(HMENU handle, int position) {
    MenuTable& table = Table();
    std::lock_guard<std::recursive_mutex> guard(table.lock);
    ZktMenu* menu = Live(table, handle);
    HMENU submenu = nullptr;
    if (menu && position >= 0 && static_cast<size_t>(position) < menu->items.size())
        submenu = menu->items[static_cast<size_t>(position)].submenu;
    // Also set when the handle is good but the position is out of range or its item has no
    // submenu.
    if (!submenu)
        SetLastError(ERROR_INVALID_MENU_HANDLE);
    return submenu;
}

extern "C" int GetMenuItemCount(HMENU handle) {
    MenuTable& table = Table();
    std::lock_guard<std::recursive_mutex> guard(table.lock);
    ZktMenu* menu = Live(table, handle);
    // -1 tells a bad handle from an empty menu, which gives 0.
    return menu ? static_cast<int>(menu->items.size()) : -1;
}

extern "C" unsigned GetMenuItemID(HMENU handle, int position) {
    MenuTable& table = Table();
    std::lock_guard<std::recursive_mutex> guard(table.lock);
    ZktMenu* menu = Live(table, handle);
    if (!menu || position < 0 || static_cast<size_t>(position) >= menu->items.size())
        return static_cast<unsigned>(-1);
    const MenuItem& item = menu->items[static_cast<size_t>(position)];
    // An item with a submenu answers -1, as a bad position does; its stored 0 is not shown.
    return item.submenu ? static_cast<unsigned>(-1) : item.id;
}

extern "C" int GetMenuStringA(HMENU handle, unsigned item, char* out, int size, unsigned flags) {
    MenuTable& table = Table();
    std::lock_guard<std::recursive_mutex> guard(table.lock);
    ZktMenu* menu = Live(table, handle);
    const MenuItem* entry = menu ? FindItem(table, menu, item, flags) : nullptr;
    if (!entry) {
        // Leaves an empty string for a caller that does not look at the result.
        if (out && size > 0)
            out[0] = 0;
        return 0;
    }
    // A null buffer asks for the length, without the terminator.
    if (!out)
        return static_cast<int>(entry->text.size());
    if (size <= 0)
        return 0;
    // One byte is kept for the terminator: "Open" with size 4 is copied as "Ope" and returns 3.
    const size_t n = std::min(entry->text.size(), static_cast<size_t>(size - 1));
    std::memcpy(out, entry->text.data(), n);
    out[n] = 0;
    return static_cast<int>(n);
}

extern "C" unsigned GetMenuState(HMENU handle, unsigned item, unsigned flags) {
    MenuTable& table = Table();
    std::lock_guard<std::recursive_mutex> guard(table.lock);
    ZktMenu* menu = Live(table, handle);
    const MenuItem* entry = menu ? FindItem(table, menu, item, flags) : nullptr;
    return entry ? entry->flags : static_cast<unsigned>(-1);
}

extern "C" int TrackPopupMenu(HMENU handle, unsigned flags, int x, int y, int /*reserved*/,
                              HWND window, const void* /*rect*/) {
    MenuTable& table = Table();
    {
        // The lock ends with this block, so the table is not held while the reply is fetched.
        std::lock_guard<std::recursive_mutex> guard(table.lock);
        if (!Live(table, handle))
            return 0;
        ZktPopupTrack& track = table.lastTrack;
        track = ZktPopupTrack{track.count + 1, handle, flags, x, y, window};
    }
    ZktReply reply;
    zkt_PopReply(ZKT_REPLY_POPUP_MENU, &reply);
    // The reply is fetched with or without this flag; without it the call returns 1 whatever the
    // reply holds.
    if (flags & TPM_RETURNCMD)
        return reply.value;
    return 1;
}

extern "C" ZktPopupTrack zkt_LastPopupTrack(void) {
    MenuTable& table = Table();
    std::lock_guard<std::recursive_mutex> guard(table.lock);
    return table.lastTrack;
}
