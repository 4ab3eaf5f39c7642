// The open, save and save-settings dialogs behind the queries of
// FileDescriptor, with the suite's folder memory: one folder for media
// dialogs (kind 0) and one for every other kind, each taken once from the
// settings store (or from a proposed path) and then from every confirmed
// choice, which is also written to the settings store.
#pragma once

#include "FileDescriptor.h"
#include "ZktConfig.h"
#include "platform/Handles.h"
#include "zktport/MacTypes.h"
#include "zktport/WinTypes.h"

#include <string>
#include <vector>

ZKT_BEGIN_NAMESPACE

struct FileDialogSpec {
    UInt8 save = 0; // 0 open dialog, 1 save dialog
    // The filter text is this string-table entry of the current resource
    // module, the default extension the entry after it.
    SInt16 filterID = 0;
    HWND owner = nullptr;
    DlgFileType kind = kMediaFileType;
    UInt32 filterIndex = 0;
    std::string folder; // the starting folder; only the save-settings dialog takes one
};

// The open or save dialog over the descriptor's path block (whose path is
// proposed). With a list, a multiple-selection dialog that fills the list
// with one full path per chosen file and leaves the block empty. True when
// the user confirmed and a result was stored; otherwise nothing changes
// but the folder memory a proposed path set.
bool RunOpenFileDialog(FileDialogSpec& request, HandleStruct*& path, std::vector<std::string>* list,
                       bool option);

// The save dialog with the "FILESAVESETTING" template and its check box,
// which edits *flag. False when the template is missing.
bool RunSaveSettingDialog(FileDialogSpec& request, HandleStruct*& path, void*, bool* flag);

// The folder memory of a dialog kind, and whether it is still to be set.
const std::string& FileDialogFolder(DlgFileType kind);
bool FileDialogFolderPending(DlgFileType kind);
// Both memories back to their state at start-up, for tests.
void ResetFileDialogFolders();

ZKT_END_NAMESPACE
