/*
 * Wraps the Windows open and save dialogs in two classes: one can enlarge its result buffer for
 * multiple selections, the other ties a check box to a caller's bool. The constructors that take a
 * file name fill an OPENFILENAMEA record, which Run hands to the system. The record carries the
 * object's address in lCustData; each hook picks it up at WM_INITDIALOG and keeps it in a
 * file-wide pointer for later messages. One dialog of each kind is therefore tracked at a time,
 * and the object must outlive its dialog.
 */
#include "CPreviewFileDialog.h"

#include "ResourceImp.h"
#include "StringUtilities.h"

#include <algorithm>
#include <cstdlib>

ZKT_BEGIN_NAMESPACE

namespace {

CPreviewFileDialog* gPreviewDialog = nullptr;
CPreviewSettingFileDialog* gSettingDialog = nullptr;
char* gGrownBuffer = nullptr; // lives until the next growth replaces it

const int kSaveSettingsCheckBox = 1009;

} // namespace

CPreviewFileDialog::CPreviewFileDialog(bool save, const std::string& fileName,
                                       const std::string& defaultExtension, std::string& filter,
                                       HWND owner, bool option, bool multiSelect,
                                       UInt32 filterIndex)
    : fRecord{}, fOpen(save ? 0 : 1), fOption(option), fMultiSelect(multiSelect),
      fFileName(fileName), fDefaultExtension(defaultExtension) {
    // Turns a filter such as "Text|*.txt|" into the zero-separated pairs Windows expects; c_str
    // adds the last zero that ends the list. The caller's string is changed in place and the
    // record points into it, so it must stay alive and unchanged until Run returns.
    std::replace(filter.begin(), filter.end(), '|', '\0');
    fRecord.lStructSize = sizeof(OPENFILENAMEA);
    fRecord.hwndOwner = owner;
    fRecord.hInstance = GetResourceInstance();
    fRecord.lpstrFilter = filter.c_str();
    fRecord.nFilterIndex = filterIndex;
    // The dialog reads the proposed name from this buffer and writes the choice back into it.
    fRecord.lpstrFile = StringReserveBuffer(fFileName, kFileBufferSize);
    // A proposed name as long as the buffer still leaves it terminated.
    fRecord.lpstrFile[kFileBufferSize - 1] = 0;
    fRecord.nMaxFile = kFileBufferSize;
    fRecord.lpstrDefExt = fDefaultExtension.c_str();
    fRecord.Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
    if (fOpen)
        fRecord.Flags |= OFN_FILEMUSTEXIST;
    // A multiple selection can outgrow the buffer, so this mode enables the hook; without the flag
    // Windows ignores lpfnHook.
    if (multiSelect)
        fRecord.Flags |= OFN_ALLOWMULTISELECT | OFN_ENABLEHOOK;
    fRecord.lCustData = reinterpret_cast<LPARAM>(this);
    fRecord.lpfnHook = PreviewFileDialogHook;
}

int CPreviewFileDialog::Run() {
    // Headless: there is no keyboard focus to give back afterwards.
    const BOOL chosen = fOpen ? GetOpenFileNameA(&fRecord) : GetSaveFileNameA(&fRecord);
    // 2 covers a cancelled dialog as well as one that failed, since the call returns FALSE for
    // both.
    return chosen ? 1 : 2;
}

// Leaves the record zeroed; this form sets up only the flag pointer.
CPreviewSettingFileDialog::CPreviewSettingFileDialog(bool* checkFlag)
    : fRecord{}, fOpen(0), fCheckFlag(checkFlag) {}

CPreviewSettingFileDialog::CPreviewSettingFileDialog(bool save, const std::string& fileName,
                                                     const std::string& defaultExtension,
                                                     std::string& filter, HWND owner,
                                                     bool* checkFlag)
    : fRecord{}, fOpen(save ? 0 : 1), fFileName(fileName), fDefaultExtension(defaultExtension),
      fCheckFlag(checkFlag) {
    std::replace(filter.begin(), filter.end(), '|', '\0');
    fRecord.lStructSize = sizeof(OPENFILENAMEA);
    fRecord.hwndOwner = owner;
    fRecord.hInstance = GetResourceInstance();
    fRecord.lpstrFilter = filter.c_str();
    // Filter pairs count from 1, so the second one is preselected.
    fRecord.nFilterIndex = 2;
    fRecord.lpstrFile = StringReserveBuffer(fFileName, kFileBufferSize);
    fRecord.lpstrFile[kFileBufferSize - 1] = 0;
    fRecord.nMaxFile = kFileBufferSize;
    fRecord.lpstrDefExt = fDefaultExtension.c_str();
    // The template flag makes Windows load lpTemplateName from hInstance; the hook is needed with
    // it to set and follow the check box.
    fRecord.Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT |
                    OFN_ENABLEHOOK | OFN_ENABLETEMPLATE;
    if (fOpen)
        fRecord.Flags |= OFN_FILEMUSTEXIST;
    fRecord.lCustData = reinterpret_cast<LPARAM>(this);
    fRecord.lpfnHook = PreviewSettingDialogHook;
    fRecord.lpTemplateName = "FILESAVESETTING";
}

int CPreviewSettingFileDialog::Run() {
    HWND owner = fRecord.hwndOwner;
    // An owner that was already disabled is left alone, and so is not enabled by mistake
    // afterwards.
    const bool disable = owner && IsWindowEnabled(owner);
    if (disable)
        EnableWindow(owner, FALSE);
    const BOOL chosen = fOpen ? GetOpenFileNameA(&fRecord) : GetSaveFileNameA(&fRecord);
    if (disable)
        EnableWindow(owner, TRUE);
    // Headless: there is no keyboard focus to give back afterwards.
    return chosen ? 1 : 2;
}

// Returns 0 on every path, so the dialog's default handling goes on.
uintptr_t PreviewFileDialogHook(HWND dialog, UINT message, WPARAM, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        const auto* record = reinterpret_cast<const OPENFILENAMEA*>(lParam);
        gPreviewDialog =
            record ? reinterpret_cast<CPreviewFileDialog*>(record->lCustData) : nullptr;
        return 0;
    }
    if (message != WM_NOTIFY || !gPreviewDialog)
        return 0;
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (!header || header->code != CDN_SELCHANGE)
        return 0;
    // An Explorer-style hook receives a child window, so the file dialog itself is its parent. The
    // reply is the buffer size the selected names need, negative on failure.
    const LRESULT length = SendMessageA(GetParent(dialog), CDM_GETSPEC, 0, 0);
    if (length < 0)
        return 0;
    // A reply of 3000 asks for 5048 bytes, and the buffer is replaced only if nMaxFile is below
    // that.
    const size_t needed = static_cast<size_t>(length) + 2048;
    OPENFILENAMEA& record = gPreviewDialog->Record();
    if (record.nMaxFile < needed) {
        char* grown = static_cast<char*>(std::calloc(needed, 1));
        if (grown) {
            // The old block is freed only once the new one exists, so a failed allocation leaves
            // the record's buffer as it was. After growth the result is read through the record,
            // no longer from fFileName.
            std::free(gGrownBuffer);
            gGrownBuffer = grown;
            record.lpstrFile = grown;
            record.nMaxFile = static_cast<DWORD>(needed);
        }
    }
    return 0;
}

uintptr_t PreviewSettingDialogHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        const auto* record = reinterpret_cast<const OPENFILENAMEA*>(lParam);
        gSettingDialog =
            record ? reinterpret_cast<CPreviewSettingFileDialog*>(record->lCustData) : nullptr;
        return 0;
    }
    if (message == WM_NOTIFY) {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        // The box first shows the caller's flag here, once the dialog has finished its own setup.
        if (header && header->code == CDN_INITDONE)
            CheckDlgButton(dialog, kSaveSettingsCheckBox,
                           GetDialogCheckFlag() ? BST_CHECKED : BST_UNCHECKED);
        return 0;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == kSaveSettingsCheckBox &&
        HIWORD(wParam) == BN_CLICKED) {
        // The handler flips the box itself: one read as checked is cleared and the flag becomes
        // false, which keeps display and flag in step. Returning 1 tells the dialog to skip its
        // default handling.
        const bool checked = IsDlgButtonChecked(dialog, kSaveSettingsCheckBox) == BST_CHECKED;
        CheckDlgButton(dialog, kSaveSettingsCheckBox, checked ? BST_UNCHECKED : BST_CHECKED);
        SetDialogCheckFlag(!checked);
        return 1;
    }
    return 0;
}

// Answers false when no dialog is remembered or it has no flag pointer, so the box then starts
// cleared.
bool GetDialogCheckFlag() {
    return gSettingDialog && gSettingDialog->CheckFlag() && *gSettingDialog->CheckFlag();
}

// Answers state even when there is no flag to store it in, so the result does not tell whether
// anything changed.
bool SetDialogCheckFlag(bool state) {
    if (gSettingDialog && gSettingDialog->CheckFlag())
        *gSettingDialog->CheckFlag() = state;
    return state;
}

// Null until a dialog with its hook enabled has started; the caller does not own the object.
CPreviewFileDialog* RememberedPreviewDialog() {
    return gPreviewDialog;
}

CPreviewSettingFileDialog* RememberedSettingDialog() {
    return gSettingDialog;
}

ZKT_END_NAMESPACE
