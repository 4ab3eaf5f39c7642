#include "zktport/Dialogs.h"

#include "zktport/DeviceContext.h"
#include "zktport/LastError.h"
#include "zktport/Replies.h"
#include "zktport/Resources.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace {

struct DialogState {
    HWND parent = nullptr;
    std::map<int, UINT> checks;
    std::string spec; // the typed selection of a file dialog
};

std::recursive_mutex gLock;
using Guard = std::lock_guard<std::recursive_mutex>;

std::map<HWND, DialogState>& Dialogs() {
    static auto* dialogs = new std::map<HWND, DialogState>;
    return *dialogs;
}

thread_local DWORD tExtendedError = 0;

HWND NewDialog(HWND parent) {
    HWND w = zkt_create_window(1, 1);
    Guard hold(gLock);
    Dialogs()[w].parent = parent;
    return w;
}

void DestroyDialog(HWND w) {
    {
        Guard hold(gLock);
        Dialogs().erase(w);
    }
    zkt_destroy_window(w);
}

void Notify(OPENFILENAMEA* ofn, HWND frame, HWND hook, UINT code) {
    OFNOTIFYA n{};
    n.hdr.hwndFrom = frame;
    n.hdr.code = code;
    n.lpOFN = ofn;
    ofn->lpfnHook(hook, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&n));
}

std::vector<std::string> Split(const std::string& s) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        size_t bar = s.find('|', start);
        parts.push_back(s.substr(start, bar - start));
        if (bar == std::string::npos)
            return parts;
        start = bar + 1;
    }
}

// Writes the confirmed choice into the dialog's buffer; false when it does
// not fit.
bool Store(OPENFILENAMEA* ofn, const std::string& choice) {
    std::string result;
    std::vector<std::string> parts = Split(choice);
    const bool several = (ofn->Flags & OFN_ALLOWMULTISELECT) && parts.size() > 1;
    if (several) {
        for (const std::string& p : parts)
            result += p + '\0';
        result += '\0';
    } else {
        result = choice + '\0';
    }
    if (!ofn->lpstrFile || result.size() > ofn->nMaxFile) {
        tExtendedError = FNERR_BUFFERTOOSMALL;
        return false;
    }
    std::memcpy(ofn->lpstrFile, result.data(), result.size());
    if (several) {
        ofn->nFileOffset = static_cast<WORD>(parts[0].size() + 1);
        ofn->nFileExtension = 0;
    } else {
        const size_t slash = choice.find_last_of('/');
        const size_t name = slash == std::string::npos ? 0 : slash + 1;
        const size_t dot = choice.find_last_of('.');
        ofn->nFileOffset = static_cast<WORD>(name);
        ofn->nFileExtension =
            static_cast<WORD>(dot != std::string::npos && dot >= name ? dot + 1 : 0);
    }
    return true;
}

BOOL RunFileDialog(OPENFILENAMEA* ofn) {
    tExtendedError = 0;
    if (!ofn || ofn->lStructSize != sizeof(OPENFILENAMEA)) {
        tExtendedError = CDERR_STRUCTSIZE;
        return FALSE;
    }
    if (!ofn->lpstrFile || ofn->nMaxFile == 0) {
        tExtendedError = CDERR_INITIALIZATION;
        return FALSE;
    }
    if ((ofn->Flags & OFN_ENABLETEMPLATE) &&
        !FindResourceA(ofn->hInstance, ofn->lpTemplateName, RT_DIALOG)) {
        tExtendedError = CDERR_FINDRESFAILURE;
        return FALSE;
    }
    const bool hooked = (ofn->Flags & OFN_ENABLEHOOK) && ofn->lpfnHook;
    HWND frame = NewDialog(ofn->hwndOwner);
    // An explorer-style hook runs in a child dialog of the frame.
    HWND hook = (ofn->Flags & OFN_EXPLORER) ? NewDialog(frame) : frame;
    if (hooked) {
        ofn->lpfnHook(hook, WM_INITDIALOG, 0, reinterpret_cast<LPARAM>(ofn));
        Notify(ofn, frame, hook, CDN_INITDONE);
    }
    BOOL chosen = FALSE;
    ZktReply reply;
    while (zkt_PopReply(ZKT_REPLY_FILE_DIALOG, &reply)) {
        if (reply.value == ZKT_FILE_DIALOG_SELECT || reply.value == ZKT_FILE_DIALOG_OK) {
            {
                Guard hold(gLock);
                Dialogs()[frame].spec = reply.text;
            }
            if (hooked)
                Notify(ofn, frame, hook, CDN_SELCHANGE);
            if (reply.value == ZKT_FILE_DIALOG_OK) {
                chosen = Store(ofn, reply.text) ? TRUE : FALSE;
                break;
            }
        } else if (reply.value == ZKT_FILE_DIALOG_CLICK) {
            const int id = std::atoi(reply.text);
            if (hooked)
                ofn->lpfnHook(hook, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
        } else {
            break;
        }
    }
    if (hook != frame)
        DestroyDialog(hook);
    DestroyDialog(frame);
    return chosen;
}

} // namespace

extern "C" BOOL GetOpenFileNameA(OPENFILENAMEA* dialog) {
    return RunFileDialog(dialog);
}

extern "C" BOOL GetSaveFileNameA(OPENFILENAMEA* dialog) {
    return RunFileDialog(dialog);
}

extern "C" DWORD CommDlgExtendedError(void) {
    return tExtendedError;
}

extern "C" LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Guard hold(gLock);
    auto it = Dialogs().find(window);
    if (it == Dialogs().end()) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (message == CDM_GETSPEC) {
        const std::string& spec = it->second.spec;
        if (lParam && wParam > spec.size())
            std::memcpy(reinterpret_cast<char*>(lParam), spec.c_str(), spec.size() + 1);
        return static_cast<LRESULT>(spec.size());
    }
    return 0;
}

extern "C" HWND GetParent(HWND window) {
    Guard hold(gLock);
    auto it = Dialogs().find(window);
    return it == Dialogs().end() ? nullptr : it->second.parent;
}

extern "C" BOOL CheckDlgButton(HWND dialog, int id, UINT state) {
    Guard hold(gLock);
    auto it = Dialogs().find(dialog);
    if (it == Dialogs().end()) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    it->second.checks[id] = state;
    return TRUE;
}

extern "C" UINT IsDlgButtonChecked(HWND dialog, int id) {
    Guard hold(gLock);
    auto it = Dialogs().find(dialog);
    if (it == Dialogs().end())
        return BST_UNCHECKED;
    auto check = it->second.checks.find(id);
    return check == it->second.checks.end() ? UINT(BST_UNCHECKED) : check->second;
}
