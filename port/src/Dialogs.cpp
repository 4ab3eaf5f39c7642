/*
 * Runs file, modal and modeless dialogs from queued replies instead of live input. Each dialog is
 * a record in a map keyed by its window handle, and the dialog calls read and change that record.
 * A file dialog and a modal dialog pop replies in a loop until one ends them or the queue is
 * empty, while a modeless dialog gets its commands through PeekMessageA. The records and window
 * sets are shared between threads under gLock, whereas the message queue and the extended error
 * belong to the calling thread. A yes to replacing a file is kept from the save dialog until
 * zkt_write_chosen_file checks it against the file then at that name.
 */
#include "zktport/Dialogs.h"

#include "SettingsIo.h"
#include "Utf8.h"
#include "WglWindows.h"

#include "zktport/DeviceContext.h"
#include "zktport/LastError.h"
#include "zktport/Messages.h"
#include "zktport/Replies.h"
#include "zktport/Resources.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

// One record type serves file dialogs, which use selection, and template dialogs, which use proc,
// items and the end state.
struct DialogState {
    HWND parent = nullptr;
    // Only buttons that were set have an entry; a missing ID reads as unchecked.
    std::map<int, UINT> checks;
    std::string selection; // the typed selection of a file dialog
    // Modeless dialogs.
    DLGPROC proc = nullptr;
    // Text by control ID, filled from the template; SetDlgItemTextA changes entries but never adds
    // one.
    std::map<int, std::string> items;
    bool modeless = false;
    // Needed because the map is ordered by handle, which says nothing about age.
    uint64_t serial = 0; // creation order
    // EndDialog.
    bool ended = false;
    // Meaningful only once ended is set.
    INT_PTR result = 0;
};

// Held for short accesses to shared state. Hooks, dialog procedures and the replace question run
// with it released, so that other threads can use the dialog calls meanwhile.
std::recursive_mutex gLock;
using Guard = std::lock_guard<std::recursive_mutex>;

// Allocated once and never freed, so the map is still there for calls made during static
// destruction at exit.
std::map<HWND, DialogState>& Dialogs() {
    static auto* dialogs = new std::map<HWND, DialogState>;
    return *dialogs;
}

// Cleared when a file dialog starts, so that zero after a FALSE result means a cancel rather than
// a failure.
thread_local DWORD tExtendedError = 0;
thread_local std::deque<MSG> tQueue;

uint64_t gSerial = 0;

// Holds the disabled windows only, so a new window counts as enabled without being entered.
std::set<HWND>& Disabled() {
    static auto* windows = new std::set<HWND>;
    return *windows;
}

// Holds the shown windows only, so a new window counts as hidden until ShowWindow.
std::set<HWND>& Visible() {
    static auto* windows = new std::set<HWND>;
    return *windows;
}

// Takes a successful GetClientRect as proof that the window exists.
bool IsPlainWindow(HWND w) {
    RECT r;
    return w && GetClientRect(w, &r);
}

bool IsDialog(HWND w) {
    Guard hold(gLock);
    return Dialogs().count(w) != 0;
}

DLGPROC ProcOf(HWND w) {
    Guard hold(gLock);
    auto it = Dialogs().find(w);
    return it == Dialogs().end() ? nullptr : it->second.proc;
}

HWND NewestModeless() {
    Guard hold(gLock);
    HWND newest = nullptr;
    uint64_t serial = 0;
    for (const auto& d : Dialogs()) {
        if (d.second.modeless && d.second.serial >= serial) {
            newest = d.first;
            serial = d.second.serial;
        }
    }
    return newest;
}

// Items of a template: 16-bit little-endian ID, zero-terminated text.
bool ParseTemplate(const uint8_t* data, size_t size, std::map<int, std::string>& items) {
    // For the bytes 05 00 4F 4B 00 the ID is 5, the text is "OK" and at moves from 0 to 2 to 5. A
    // size of zero succeeds without touching data. Items read before a malformed one stay in the
    // map.
    size_t at = 0;
    while (at < size) {
        // A lone trailing byte cannot hold an ID, so the template is malformed.
        if (size - at < 2)
            return false;
        const int id = data[at] | (data[at + 1] << 8);
        at += 2;
        const void* end = std::memchr(data + at, 0, size - at);
        if (!end)
            return false;
        const size_t length = static_cast<const uint8_t*>(end) - (data + at);
        // A repeated ID keeps the last text.
        items[id] = std::string(reinterpret_cast<const char*>(data + at), length);
        at += length + 1;
    }
    return true;
}

// Adds a record with defaults; NewTemplateDialog fills in the rest, while a file dialog keeps a
// null procedure.
HWND NewDialog(HWND parent) {
    HWND w = zkt_create_window(1, 1);
    Guard hold(gLock);
    Dialogs()[w].parent = parent;
    return w;
}

// Clears every trace of the handle before the window goes, so a later window given the same handle
// value does not inherit its state.
void DestroyDialog(HWND w) {
    {
        Guard hold(gLock);
        Dialogs().erase(w);
        Disabled().erase(w);
        Visible().erase(w);
    }
    zkt_destroy_window(w);
}

// The notification names the frame as sender but is delivered to the hook's window. The structure
// lives on the stack, so the hook may use it only during the call. The caller must have checked
// that lpfnHook is set.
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
        // Without a further bar the count is huge and substr clamps it to the rest of the string.
        // "a|b" gives "a" and "b", "a|" gives "a" and an empty part, and an empty string gives one
        // empty part.
        parts.push_back(s.substr(start, bar - start));
        if (bar == std::string::npos)
            return parts;
        start = bar + 1;
    }
}

// Without the multi-select flag a bar is an ordinary character of a single name.
bool SeveralChosen(const OPENFILENAMEA* ofn, const std::vector<std::string>& parts) {
    return (ofn->Flags & OFN_ALLOWMULTISELECT) && parts.size() > 1;
}

// The path of a single confirmed name: one typed without a folder is in the
// folder the dialog shows.
std::string ChosenPath(const OPENFILENAMEA* ofn, const std::string& typed) {
    // With "/maps" shown, "a.cfg" becomes "/maps/a.cfg", while "/tmp/a.cfg" stays as typed.
    const char* shown = ofn->lpstrInitialDir;
    if (typed.empty() || typed[0] == '/' || !shown || !*shown)
        return typed;
    const std::string folder = shown;
    return folder.back() == '/' ? folder + typed : folder + "/" + typed;
}

// Writes the confirmed choice into the dialog's buffer; false when it does
// not fit.
bool Store(OPENFILENAMEA* ofn, const std::string& typed) {
    std::string result;
    std::vector<std::string> parts = Split(typed);
    const bool several = SeveralChosen(ofn, parts);
    const std::string choice = several ? typed : ChosenPath(ofn, typed);
    // Several names are stored as a list of terminated strings with an extra terminator: "dir|a|b"
    // becomes dir, a and b with a zero after each and one more at the end, 9 bytes in all.
    if (several) {
        for (const std::string& p : parts)
            result += p + '\0';
        result += '\0';
    } else {
        result = choice + '\0';
    }
    // The size already counts the terminators, so a result of exactly nMaxFile bytes fits. Nothing
    // is written to the buffer otherwise.
    if (!ofn->lpstrFile || result.size() > ofn->nMaxFile) {
        tExtendedError = FNERR_BUFFERTOOSMALL;
        return false;
    }
    std::memcpy(ofn->lpstrFile, result.data(), result.size());
    if (several) {
        // Points at the first name after the folder: 4 for "dir|a|b".
        ofn->nFileOffset = static_cast<WORD>(parts[0].size() + 1);
        ofn->nFileExtension = 0;
    } else {
        // For "/maps/a.cfg" the name starts at 6 and the extension at 8. For "/a.d/b" the last
        // dot, at 2, lies in the folder part before the name at 5, so the extension is 0.
        const size_t slash = choice.find_last_of('/');
        const size_t name = slash == std::string::npos ? 0 : slash + 1;
        const size_t dot = choice.find_last_of('.');
        ofn->nFileOffset = static_cast<WORD>(name);
        ofn->nFileExtension =
            static_cast<WORD>(dot != std::string::npos && dot >= name ? dot + 1 : 0);
    }
    return true;
}

bool gSeenAny = false;
// The latest request as the caller made it, kept for zkt_last_file_dialog.
ZktFileDialogSeen gSeen;

// A file left in place because the replace question was not answered yes. The answered field tells
// whether a message box reply was waiting when the question was put.
struct KeptFile {
    bool pending = false;
    bool answered = false;
    std::string path;
};
// Holds one file only: a later refusal overwrites one not yet taken.
KeptFile gKept;

// The file a save dialog's yes was for, by its look (zktport::LookAt): a
// file put in its place since, or changed, is another, and asked about
// again.
struct ConfirmedFile {
    bool any = false;
    std::string look;
};
// Set by a yes in MayReplace, cleared when the next file dialog starts, and compared in
// zkt_write_chosen_file.
ConfirmedFile gConfirmed;

// Asks, as the system does, before a save replaces the regular file at
// path, when a yes could replace it (a folder, FIFO or device is no file to
// replace, nor is a read-only file, one of several hard links or one in a
// folder that cannot be written: the writer refuses it in its own words,
// and a yes would only be refused); true without a question where there
// is no such file. False, with the file kept as it was, unless the answer
// is yes. Read-only is the owner's write bit, as the file's attributes have
// it, so that root is not asked either; or the process may not write it.
bool MayReplace(const std::string& path, bool* asked = nullptr) {
    // The look is taken before the question, so the yes covers the file as it was then. If the
    // file changes while the question is open, its look no longer matches at the time of writing.
    std::string look;
    std::string why;
    if (path.empty() || !zktport::LookAt(path, look) || !zktport::SettingsReplaceable(path, why))
        return true;
    if (asked)
        *asked = true;
    // Read before zkt_ask, so that it describes the queue as the question found it.
    const bool answered = zkt_PendingReplies(ZKT_REPLY_MESSAGE_BOX) != 0;
    const std::string question = path + " already exists. Do you want to replace it?";
    if (zkt_ask("Confirm Save As", question.c_str(), kZktButtonsYesNo, kZktAlertIconWarning) ==
        IDYES) {
        Guard hold(gLock);
        gConfirmed = ConfirmedFile{true, look};
        return true;
    }
    Guard hold(gLock);
    gKept = KeptFile{true, answered, path};
    return false;
}

// A save dialog that prompts before overwriting asks of the confirmed name.
bool MayReplace(const OPENFILENAMEA* ofn, bool save, const std::string& typed) {
    // A choice of several names is not a single file to replace, so it goes through without a
    // question.
    if (!save || !(ofn->Flags & OFN_OVERWRITEPROMPT) || SeveralChosen(ofn, Split(typed)))
        return true;
    return MayReplace(ChosenPath(ofn, typed));
}

// The destination must hold ZKT_FILE_DIALOG_TEXT_MAX bytes; the text is cut to leave room for the
// terminator, and a null text gives an empty string.
void CopySeen(char* out, const char* text, size_t length) {
    const size_t n = text ? zktport::Utf8Cut(text, length, ZKT_FILE_DIALOG_TEXT_MAX - 1) : 0;
    if (n)
        std::memcpy(out, text, n);
    out[n] = 0;
}

void CopySeen(char* out, const char* text) {
    CopySeen(out, text, text ? std::strlen(text) : 0);
}

// Builds the record in a local and takes the lock only to publish it, since asking after the owner
// takes the lock itself. It runs before the template lookup, so a dialog that fails there is still
// recorded.
void RecordSeen(const OPENFILENAMEA* ofn, bool save) {
    ZktFileDialogSeen seen{};
    seen.save = save;
    seen.flags = ofn->Flags;
    seen.filterIndex = ofn->nFilterIndex;
    seen.owner = ofn->hwndOwner;
    seen.ownerEnabled = ofn->hwndOwner ? IsWindowEnabled(ofn->hwndOwner) : TRUE;
    // The filter list ends at its first empty string.
    std::string filter;
    // Joins the list with bars: "Maps" and "*.map" become "Maps|*.map|". The walk stops once there
    // is more text than the record can hold.
    for (const char* f = ofn->lpstrFilter; f && *f && filter.size() < ZKT_FILE_DIALOG_TEXT_MAX;
         f += std::strlen(f) + 1) {
        filter += f;
        filter += '|';
    }
    CopySeen(seen.filter, filter.data(), filter.size());
    // The buffer need not be terminated within nMaxFile, so the length is bounded by it.
    if (ofn->lpstrFile)
        CopySeen(seen.fileName, ofn->lpstrFile, strnlen(ofn->lpstrFile, ofn->nMaxFile));
    CopySeen(seen.initialDir, ofn->lpstrInitialDir);
    CopySeen(seen.defaultExtension, ofn->lpstrDefExt);
    // A template may be named by an integer packed into the pointer, which must not be read as a
    // string.
    if ((ofn->Flags & OFN_ENABLETEMPLATE) && ofn->lpTemplateName &&
        !IS_INTRESOURCE(ofn->lpTemplateName))
        CopySeen(seen.templateName, ofn->lpTemplateName);
    Guard hold(gLock);
    gSeen = seen;
    gSeenAny = true;
}

// Checks the request, announces the dialog to the hook, then plays file dialog replies until an
// OK, a cancel or an empty queue. Replies after the one that ends the dialog stay queued for the
// next.
BOOL RunFileDialog(OPENFILENAMEA* ofn, bool save) {
    tExtendedError = 0;
    if (!ofn || ofn->lStructSize != sizeof(OPENFILENAMEA)) {
        tExtendedError = CDERR_STRUCTSIZE;
        return FALSE;
    }
    if (!ofn->lpstrFile || ofn->nMaxFile == 0) {
        tExtendedError = CDERR_INITIALIZATION;
        return FALSE;
    }
    RecordSeen(ofn, save);
    {
        // A yes from an earlier dialog must not carry over to the name chosen in this one.
        Guard hold(gLock);
        gConfirmed = ConfirmedFile();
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
    // Running out of replies leaves chosen at FALSE, the same as a cancel.
    while (zkt_PopReply(ZKT_REPLY_FILE_DIALOG, &reply)) {
        if (reply.value == ZKT_FILE_DIALOG_SELECT || reply.value == ZKT_FILE_DIALOG_OK) {
            {
                // Stored on the frame before the hook is notified, so that a CDM_GETSPEC sent from
                // the hook to its parent reads the new selection. The lock is released before the
                // hook runs. An OK also announces its selection this way.
                Guard hold(gLock);
                Dialogs()[frame].selection = reply.text;
            }
            if (hooked)
                Notify(ofn, frame, hook, CDN_SELCHANGE);
            if (reply.value == ZKT_FILE_DIALOG_OK) {
                // A no to the question cancels the dialog.
                chosen = MayReplace(ofn, save, reply.text) && Store(ofn, reply.text) ? TRUE : FALSE;
                break;
            }
        } else if (reply.value == ZKT_FILE_DIALOG_CLICK) {
            // The reply's text is the control ID in decimal: "1040" clicks control 1040.
            const int id = std::atoi(reply.text);
            if (hooked)
                ofn->lpfnHook(hook, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
        } else {
            break;
        }
    }
    // Without the explorer style both names are the same window, which must be destroyed only
    // once.
    if (hook != frame)
        DestroyDialog(hook);
    DestroyDialog(frame);
    return chosen;
}

} // namespace

extern "C" BOOL GetOpenFileNameA(OPENFILENAMEA* dialog) {
    return RunFileDialog(dialog, false);
}

extern "C" BOOL GetSaveFileNameA(OPENFILENAMEA* dialog) {
    return RunFileDialog(dialog, true);
}

// Returns 0 and leaves the output alone if no file dialog has been recorded.
extern "C" int zkt_last_file_dialog(ZktFileDialogSeen* out) {
    Guard hold(gLock);
    if (!gSeenAny || !out)
        return 0;
    *out = gSeen;
    return 1;
}

// Hands over the kept file once: the record is emptied by the call, even with a null out, so a
// second call returns 0 unless another file was kept in between.
extern "C" int zkt_take_kept_file(char* out, size_t size, int* answered) {
    KeptFile kept;
    {
        Guard hold(gLock);
        kept = std::exchange(gKept, KeptFile());
    }
    if (answered)
        *answered = kept.pending && kept.answered;
    if (out && size) {
        // The path is cut to fit with its terminator; with nothing pending the output becomes an
        // empty string.
        const size_t n =
            kept.pending ? zktport::Utf8Cut(kept.path.c_str(), kept.path.size(), size - 1) : 0;
        std::memcpy(out, kept.path.data(), n);
        out[n] = 0;
    }
    return kept.pending ? 1 : 0;
}

extern "C" int zkt_write_chosen_file(const char* path, const void* data, size_t size) {
    if (!path) {
        errno = EINVAL;
        return 0;
    }
    // A yes replaces only the file it was for: any other at the name, also
    // one that takes it while the new file is written, is asked about in
    // turn, as the dialog asks of one that is there.
    for (;;) {
        std::string look;
        std::string only; // none: a new name
        if (zktport::LookAt(path, look)) {
            bool confirmed;
            {
                Guard hold(gLock);
                // The dialog's yes counts only while the file still looks as it did when the
                // question was asked.
                confirmed = gConfirmed.any && gConfirmed.look == look;
            }
            bool asked = false;
            if (!confirmed && !MayReplace(std::string(path), &asked)) {
                errno = EEXIST;
                return 0;
            }
            // A file no yes could replace is not asked about: the writer
            // refuses it in its own words, or, where it could be replaced
            // by now (a file of two names a moment), has it asked about.
            if (confirmed || asked) {
                // Taken from the confirmation rather than from the look above, since MayReplace
                // looks again and the file may have changed between the two.
                Guard hold(gLock);
                only = gConfirmed.look;
            }
        }
        // Passes the look that may be replaced; an empty one stands for a name expected to be
        // free.
        if (zktport::ReplaceOnly(path, data, size, only))
            return 1;
        // EEXIST sends the loop round to look again and, if need be, ask again. Any other error
        // ends the write with errno left for the caller.
        if (errno != EEXIST)
            return 0;
    }
}

extern "C" DWORD CommDlgExtendedError(void) {
    return tExtendedError;
}

// Answers CDM_GETSPEC from the record and returns 0 for other messages; the dialog procedure is
// not called.
extern "C" LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Guard hold(gLock);
    auto it = Dialogs().find(window);
    if (it == Dialogs().end()) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (message == CDM_GETSPEC) {
        const std::string& selection = it->second.selection;
        // wParam is the buffer size and must exceed the length to leave room for the terminator:
        // "a.cfg" needs 6. A smaller buffer stays untouched, but the length of 5 is still
        // returned.
        if (lParam && wParam > selection.size())
            std::memcpy(reinterpret_cast<char*>(lParam), selection.c_str(), selection.size() + 1);
        return static_cast<LRESULT>(selection.size());
    }
    return 0;
}

// Gives null for a window that is not a dialog, as well as for a dialog without an owner.
extern "C" HWND GetParent(HWND window) {
    Guard hold(gLock);
    auto it = Dialogs().find(window);
    return it == Dialogs().end() ? nullptr : it->second.parent;
}

// The ID is not checked against the template's items, so file dialogs, which have none, can keep
// button states too.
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

namespace {

// The items of a dialog template; false with the last error set.
bool LoadTemplate(HINSTANCE instance, const char* templateName, std::map<int, std::string>& items) {
    HRSRC resource = FindResourceA(instance, templateName, RT_DIALOG);
    if (!resource)
        return false;
    const auto* data = static_cast<const uint8_t*>(LoadResource(instance, resource));
    const DWORD size = SizeofResource(instance, resource);
    // An empty template is valid and gives a dialog without items, so null data is an error only
    // when the size is above zero.
    if ((size > 0 && !data) || !ParseTemplate(data, size, items)) {
        SetLastError(ERROR_INVALID_DATA);
        return false;
    }
    return true;
}

// Fills the whole record before the handle is returned, so the procedure finds its items when
// WM_INITDIALOG arrives.
HWND NewTemplateDialog(HWND owner, DLGPROC proc, std::map<int, std::string> items, bool modeless) {
    HWND w = NewDialog(owner);
    Guard hold(gLock);
    DialogState& d = Dialogs()[w];
    d.proc = proc;
    d.items = std::move(items);
    d.modeless = modeless;
    d.serial = ++gSerial;
    return w;
}

// Writes the result only when the dialog has ended, which lets DialogBoxParamA keep its IDCANCEL
// default. A dialog whose record is gone counts as not ended.
bool Ended(HWND w, INT_PTR* result) {
    Guard hold(gLock);
    auto it = Dialogs().find(w);
    if (it == Dialogs().end() || !it->second.ended)
        return false;
    *result = it->second.result;
    return true;
}

} // namespace

// Returns at once after WM_INITDIALOG, whose result is ignored. The dialog lives until
// DestroyWindow. Unlike DialogBoxParamA, a null procedure is accepted.
extern "C" HWND CreateDialogParamA(HINSTANCE instance, const char* templateName, HWND owner,
                                   DLGPROC proc, LPARAM param) {
    std::map<int, std::string> items;
    if (!LoadTemplate(instance, templateName, items))
        return nullptr;
    HWND w = NewTemplateDialog(owner, proc, std::move(items), true);
    if (proc)
        proc(w, WM_INITDIALOG, 0, param);
    return w;
}

namespace {

// The system's command IDs, IDOK to IDHELP, which reach any dialog (Escape
// sends IDCANCEL) whatever its items.
constexpr int32_t kFirstCommand = 1;
constexpr int32_t kLastCommand = 9;

// Off unless zkt_check_dialog_clicks turns it on.
bool gCheckClicks = false;
bool gRefused = false;
ZktRefusedClick gRefusal;

// With the check on: false, the clicks dropped and the refusal kept, when
// a queued click names no item of the dialog.
bool ClicksNameItems(const std::map<int, std::string>& items) {
    Guard hold(gLock);
    if (!gCheckClicks)
        return true;
    // The replies are popped to be examined, so the whole queue is taken out first.
    std::vector<ZktReply> queued;
    ZktReply reply;
    while (zkt_PopReply(ZKT_REPLY_DIALOG, &reply))
        queued.push_back(reply);
    // With items 100 and 101, clicks on 2 and 100 pass, the first as a system command, and a click
    // on 102 is refused.
    const auto unknown = std::find_if(queued.begin(), queued.end(), [&](const ZktReply& r) {
        return (r.value < kFirstCommand || r.value > kLastCommand) && items.count(r.value) == 0;
    });
    if (unknown == queued.end()) {
        // Put back in the order they were popped, so the dialog sees the script unchanged.
        for (const ZktReply& r : queued)
            zkt_PushReply(ZKT_REPLY_DIALOG, r.value, r.text);
        return true;
    }
    // The popped clicks are not put back, including those that named real items, so none of them
    // reaches a later dialog.
    gRefused = true;
    gRefusal = ZktRefusedClick{};
    gRefusal.id = unknown->value;
    for (const auto& item : items) {
        // Items beyond the record's capacity are left out; those kept are the lowest IDs, in
        // ascending order.
        if (gRefusal.count == ZKT_DIALOG_ITEMS_MAX)
            break;
        char* text = gRefusal.texts[gRefusal.count];
        const size_t n =
            zktport::Utf8Cut(item.second.data(), item.second.size(), sizeof gRefusal.texts[0] - 1);
        std::memcpy(text, item.second.data(), n);
        text[n] = 0;
        gRefusal.ids[gRefusal.count++] = item.first;
    }
    return false;
}

} // namespace

extern "C" void zkt_check_dialog_clicks(int on) {
    Guard hold(gLock);
    gCheckClicks = on != 0;
}

// Reports each refusal once; a null out still clears it.
extern "C" int zkt_take_refused_click(ZktRefusedClick* out) {
    Guard hold(gLock);
    if (!gRefused)
        return 0;
    gRefused = false;
    if (out)
        *out = gRefusal;
    return 1;
}

// Runs the dialog to its end on the caller's thread and returns the EndDialog result, or -1 with
// the last error set if it could not start.
extern "C" INT_PTR DialogBoxParamA(HINSTANCE instance, const char* templateName, HWND owner,
                                   DLGPROC proc, LPARAM param) {
    std::map<int, std::string> items;
    if (!proc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    if (!LoadTemplate(instance, templateName, items))
        return -1;
    // Checked before the window is made, so a refused script never reaches the procedure.
    if (!ClicksNameItems(items)) {
        SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
        return -1;
    }
    HWND w = NewTemplateDialog(owner, proc, std::move(items), false);
    proc(w, WM_INITDIALOG, 0, param);
    INT_PTR result = IDCANCEL;
    // If the procedure ends the dialog during WM_INITDIALOG, the loop does not run and the queued
    // clicks stay for the next dialog.
    while (!Ended(w, &result)) {
        ZktReply reply;
        const bool scripted = zkt_PopReply(ZKT_REPLY_DIALOG, &reply) != 0;
        // An empty queue acts as a single press of cancel.
        const int id = scripted ? reply.value : IDCANCEL;
        // The button flips before the command goes out, so the procedure reads the new state when
        // it handles the click.
        if (scripted && std::strcmp(reply.text, ZKT_DIALOG_TOGGLE) == 0)
            CheckDlgButton(w, id, IsDlgButtonChecked(w, id) == BST_CHECKED ? 0 : BST_CHECKED);
        proc(w, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
        // A procedure that will not end on cancel must not hold the caller
        // for ever once the script is spent.
        if (!scripted && !Ended(w, &result)) {
            result = IDCANCEL;
            break;
        }
    }
    // Sent while the record still exists, so the procedure can read its items and checks one last
    // time.
    proc(w, WM_DESTROY, 0, 0);
    DestroyDialog(w);
    return result;
}

// Only marks the dialog. The modal loop notices once the running procedure returns, so code after
// this call can still use the dialog, and a second call replaces the result.
extern "C" BOOL EndDialog(HWND dialog, INT_PTR result) {
    Guard hold(gLock);
    auto it = Dialogs().find(dialog);
    if (it == Dialogs().end()) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    it->second.ended = true;
    it->second.result = result;
    return TRUE;
}

// Covers the two check messages; others return 0 without setting an error.
extern "C" LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM) {
    if (!IsDialog(dialog)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    switch (message) {
    case BM_GETCHECK:
        return IsDlgButtonChecked(dialog, id);
    case BM_SETCHECK:
        CheckDlgButton(dialog, id, static_cast<UINT>(wParam));
        return 0;
    default:
        return 0;
    }
}

extern "C" UINT GetDlgItemTextA(HWND dialog, int id, char* out, int size) {
    Guard hold(gLock);
    auto it = Dialogs().find(dialog);
    // Emptied first, so every failure below leaves a terminated string.
    if (out && size > 0)
        out[0] = 0;
    if (it == Dialogs().end()) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    auto item = it->second.items.find(id);
    if (item == it->second.items.end()) {
        SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
        return 0;
    }
    if (!out || size <= 0)
        return 0;
    const std::string& text = item->second;
    // One byte is kept for the terminator: a size of 6 holds at most 5 bytes of text. The count
    // returned leaves the terminator out.
    const size_t n = zktport::Utf8Cut(text.data(), text.size(), static_cast<size_t>(size) - 1);
    std::memcpy(out, text.data(), n);
    out[n] = 0;
    return static_cast<UINT>(n);
}

extern "C" BOOL SetDlgItemTextA(HWND dialog, int id, const char* text) {
    Guard hold(gLock);
    auto it = Dialogs().find(dialog);
    if (it == Dialogs().end()) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    auto item = it->second.items.find(id);
    if (item == it->second.items.end()) {
        SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
        return FALSE;
    }
    // A null text empties the item but does not remove it.
    item->second = text ? text : "";
    return TRUE;
}

extern "C" BOOL IsWindow(HWND window) {
    return IsDialog(window) || IsPlainWindow(window);
}

extern "C" BOOL DestroyWindow(HWND window) {
    if (IsDialog(window)) {
        // WM_DESTROY goes out before the record is erased, so the procedure can still query its
        // dialog.
        if (DLGPROC proc = ProcOf(window))
            proc(window, WM_DESTROY, 0, 0);
        DestroyDialog(window);
        return TRUE;
    }
    if (!IsPlainWindow(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    {
        Guard hold(gLock);
        Disabled().erase(window);
        Visible().erase(window);
    }
    // Reported while the window still exists, ahead of its destruction.
    zktport::WglWindowDestroyed(window);
    zkt_destroy_window(window);
    return TRUE;
}

// Every command except SW_HIDE counts as showing. The result is the earlier visibility, not
// success.
extern "C" BOOL ShowWindow(HWND window, int command) {
    if (!IsWindow(window))
        return FALSE;
    Guard hold(gLock);
    const BOOL was = Visible().count(window) ? TRUE : FALSE;
    if (command == SW_HIDE)
        Visible().erase(window);
    else
        Visible().insert(window);
    return was;
}

extern "C" BOOL IsWindowVisible(HWND window) {
    Guard hold(gLock);
    return Visible().count(window) ? TRUE : FALSE;
}

extern "C" BOOL UpdateWindow(HWND window) {
    return IsWindow(window);
}

// Returns whether the window was disabled before the call, so a caller can restore that state.
extern "C" BOOL EnableWindow(HWND window, BOOL enable) {
    if (!IsWindow(window))
        return FALSE;
    Guard hold(gLock);
    const BOOL wasDisabled = Disabled().count(window) ? TRUE : FALSE;
    if (enable)
        Disabled().erase(window);
    else
        Disabled().insert(window);
    return wasDisabled;
}

extern "C" BOOL IsWindowEnabled(HWND window) {
    if (!IsWindow(window))
        return FALSE;
    Guard hold(gLock);
    return Disabled().count(window) ? FALSE : TRUE;
}

// Queues for the calling thread only and does not check the window, so a message can outlive its
// target.
extern "C" BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG m{};
    m.hwnd = window;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    tQueue.push_back(m);
    return TRUE;
}

// Carries no window; PeekMessageA lets it through whatever window is asked for.
extern "C" void PostQuitMessage(int exitCode) {
    PostMessageA(nullptr, WM_QUIT, static_cast<WPARAM>(exitCode), 0);
}

// Looks in this thread's queue first and turns to the script only when nothing there matches. The
// message range is ignored.
extern "C" BOOL PeekMessageA(MSG* msg, HWND window, UINT, UINT, UINT remove) {
    auto matches = [window](const MSG& m) {
        return !window || m.hwnd == window || m.message == WM_QUIT;
    };
    auto found = std::find_if(tQueue.begin(), tQueue.end(), matches);
    if (found == tQueue.end()) {
        HWND newest = NewestModeless();
        ZktReply reply;
        // The reply is popped only if the caller's filter would accept the newest modeless dialog;
        // otherwise it stays queued for a later call.
        if (newest && (!window || window == newest) &&
            zkt_PopReply(ZKT_REPLY_DIALOG_COMMAND, &reply)) {
            PostMessageA(newest, WM_COMMAND, MAKEWPARAM(reply.value, BN_CLICKED), 0);
            // Adding to the deque invalidates its iterators, so the new last element is looked up
            // afresh.
            found = tQueue.end() - 1;
        }
    }
    if (found == tQueue.end())
        return FALSE;
    if (msg)
        *msg = *found;
    // Erased after the copy, since found is invalid from here on. Without PM_REMOVE a scripted
    // command remains as a posted message for the next call.
    if (remove & PM_REMOVE)
        tQueue.erase(found);
    return TRUE;
}

extern "C" BOOL TranslateMessage(const MSG*) {
    return FALSE;
}

// Drops messages for windows without a dialog procedure, such as file dialogs and plain windows.
extern "C" LRESULT DispatchMessageA(const MSG* msg) {
    if (!msg)
        return 0;
    DLGPROC proc = ProcOf(msg->hwnd);
    return proc ? proc(msg->hwnd, msg->message, msg->wParam, msg->lParam) : 0;
}

// TRUE means the procedure has already had the message, so the caller must not dispatch it as
// well. WM_QUIT from PostQuitMessage has no window and therefore gives FALSE.
extern "C" BOOL IsDialogMessageA(HWND dialog, MSG* msg) {
    if (!msg || !dialog || msg->hwnd != dialog || !IsDialog(dialog))
        return FALSE;
    if (DLGPROC proc = ProcOf(dialog))
        proc(dialog, msg->message, msg->wParam, msg->lParam);
    return TRUE;
}
