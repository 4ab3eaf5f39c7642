// The open and save dialogs with preview: the dialog record the system
// dialog runs over, and the hooks that run inside the system's dialog code.
#pragma once

#include "ZktConfig.h"
#include "zktport/Dialogs.h"
#include "zktport/MacTypes.h"

#include <string>

ZKT_BEGIN_NAMESPACE

class CPreviewFileDialog {
public:
    // Every '|' of filter becomes a zero byte in place, so the caller's
    // string is the system's double-zero-terminated filter list and must
    // outlive the dialog. A multiple-selection dialog installs
    // PreviewFileDialogHook.
    CPreviewFileDialog(bool save, const std::string& fileName, const std::string& defaultExtension,
                       std::string& filter, HWND owner, bool option, bool multiSelect,
                       UInt32 filterIndex);
    CPreviewFileDialog(const CPreviewFileDialog&) = delete;
    CPreviewFileDialog& operator=(const CPreviewFileDialog&) = delete;

    // The open dialog when the open flag is set, else the save dialog: 1
    // when a file was chosen, else 2.
    virtual int Run();
    virtual void OnInitDone() {}
    virtual void OnFileNameChange() {}
    virtual void OnFolderChange() {}
    virtual void OnTypeChange() {}

    OPENFILENAMEA& Record() { return fRecord; }
    bool IsOpen() const { return fOpen != 0; }
    bool Option() const { return fOption != 0; }
    bool MultiSelect() const { return fMultiSelect != 0; }

    static constexpr DWORD kFileBufferSize = 2600;

private:
    OPENFILENAMEA fRecord;
    SInt32 fOpen;
    UInt8 fOption;
    UInt8 fMultiSelect;
    std::string fFileName;
    // The record points at it, so it is kept here rather than at the
    // caller's, which may be a temporary.
    std::string fDefaultExtension;
};

// The save-settings dialog: the system's dialog with the child template
// "FILESAVESETTING" of the current resource module, whose check box 1009
// edits the caller's flag through PreviewSettingDialogHook.
class CPreviewSettingFileDialog {
public:
    // Only the flag, for a record the caller fills.
    explicit CPreviewSettingFileDialog(bool* checkFlag);
    // Every '|' of filter becomes a zero byte in place, as for
    // CPreviewFileDialog; filter index 2, a 260-byte name buffer.
    CPreviewSettingFileDialog(bool save, const std::string& fileName,
                              const std::string& defaultExtension, std::string& filter, HWND owner,
                              bool* checkFlag);
    virtual ~CPreviewSettingFileDialog() = default;
    CPreviewSettingFileDialog(const CPreviewSettingFileDialog&) = delete;
    CPreviewSettingFileDialog& operator=(const CPreviewSettingFileDialog&) = delete;

    // The open or save dialog, with the owner window disabled while it is
    // shown (when it was enabled): 1 when a file was chosen, else 2.
    virtual int Run();
    virtual void OnHook() {}

    OPENFILENAMEA& Record() { return fRecord; }
    bool IsOpen() const { return fOpen != 0; }
    bool* CheckFlag() const { return fCheckFlag; }

    static constexpr DWORD kFileBufferSize = 260;

private:
    OPENFILENAMEA fRecord;
    SInt32 fOpen;
    std::string fFileName;
    std::string fDefaultExtension;
    bool* fCheckFlag;
};

// Remembers the dialog object on initialisation; when the selection
// changes, grows the record's buffer to the selection's length + 2048 bytes
// when it is smaller (a zero-filled heap block replacing the previous such
// block). Always 0 (default processing).
uintptr_t PreviewFileDialogHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Remembers the dialog object on initialisation, sets check box 1009 from
// the flag when the dialog is ready, and toggles box and flag on a click of
// 1009 (answering 1); otherwise 0.
uintptr_t PreviewSettingDialogHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The flag behind the remembered save-settings dialog; false (and nothing
// stored) when no such dialog is remembered.
bool GetDialogCheckFlag();
bool SetDialogCheckFlag(bool state);

// The dialog objects and the grown buffer the hooks keep, process-wide.
CPreviewFileDialog* RememberedPreviewDialog();
CPreviewSettingFileDialog* RememberedSettingDialog();

ZKT_END_NAMESPACE
