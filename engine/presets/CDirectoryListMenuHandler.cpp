/*
 * Builds a menu bar with a popup that lists the files of one folder, and maps a chosen entry back
 * to its file. The constructor creates the bar and the popup; Initialize then fills the popup
 * through BuildMenu, which adds one entry and one fFiles element for each accepted file.
 * FileOfItem relies on that pairing. The handler owns the folder descriptor, the file descriptors
 * and the menus, and its destructor frees them.
 */
#include "CDirectoryListMenuHandler.h"

#include "CBasePresetSelector.h"

#include "files/CDirectoryIterator.h"
#include "files/FileDescriptor.h"
#include "platform/MenusImp.h"
#include "platform/StringUtilities.h"
#include "platform/SystemErrorBox.h"

#include "zktport/LastError.h"
#include "zktport/Menus.h"

#include <algorithm>
#include <memory>

ZKT_BEGIN_NAMESPACE

namespace {

constexpr const char* kSource = "CDirectoryListMenuHandler";

// A failure left by an earlier call is not this call's.
void ReportMenuError(int line) {
    PostAPIErrorMessage(GetLastError(), kSource, line);
}

} // namespace

CDirectoryListMenuHandler::CDirectoryListMenuHandler(FileDescriptor* folder, const char* extension,
                                                     UInt32 fileType, UInt8 listingMode)
    : fFolder(folder), fExtension(extension ? extension : ""), fFileType(fileType),
      fListingMode(listingMode) {
    SetLastError(0);
    fPopup = CreatePopupMenu();
    ReportMenuError(39);
    SetLastError(0);
    fMenuBar = CreateMenu();
    ReportMenuError(48);
    SetLastError(0);
    // Position 0 matters: AddMenuItem finds the popup again with GetSubMenu(fMenuBar, 0).
    InsertMenuA(fMenuBar, 0, MF_BYPOSITION | MF_POPUP, reinterpret_cast<uintptr_t>(fPopup),
                "Filter Set");
    ReportMenuError(58);
}

CDirectoryListMenuHandler::~CDirectoryListMenuHandler() {
    // The descriptor given to the constructor belongs to the handler, so it must come from new and
    // the caller must not delete it.
    delete fFolder;
    for (FileDescriptor* file : fFiles)
        delete file;
    // The bar owns the popup once it was inserted.
    if (fMenuBar)
        DestroyMenu(fMenuBar);
    else if (fPopup)
        DestroyMenu(fPopup);
}

void CDirectoryListMenuHandler::Initialize() {
    BeforeBuild();
    BuildMenu();
    AfterBuild();
}

// The entries keep the iterator's order.
void CDirectoryListMenuHandler::BuildMenu() {
    if (!fFolder)
        return;
    const FileDescriptor folder(*fFolder);
    auto files = std::make_unique<CDirectoryIterator>(
        folder, fListingMode, fExtension.empty() ? nullptr : fExtension.c_str(), fFileType, 0,
        '\0');
    FileDescriptor file;
    while (files->Next(file)) {
        if (!file.Exists() || !AcceptFile(file))
            continue;
        unsigned char name[256];
        CBasePresetSelector::FileName(file, name);
        AddMenuItem(name, NextCommand());
        // The unique_ptr owns the copy until push_back has succeeded, so the copy is freed if
        // growing the vector throws.
        auto entry = std::make_unique<FileDescriptor>(file);
        fFiles.push_back(entry.get());
        entry.release();
    }
}

void CDirectoryListMenuHandler::AddMenuItem(const unsigned char* name, UInt32 command) {
    int count = std::max(0, CountPopupMenuItems(fMenuBar));
    std::string text;
    P2CString(name, text);
    SetLastError(0);
    InsertMenuA(GetSubMenu(fMenuBar, 0), static_cast<unsigned>(count), MF_BYPOSITION | MF_STRING,
                command, text.c_str());
    ReportMenuError(152);
}

const FileDescriptor* CDirectoryListMenuHandler::FileOfItem(SInt32 item) const {
    // Items count from 1: item 1 is fFiles[0], and 0 or a number above FileCount() gives null.
    if (item < 1 || item > FileCount())
        return nullptr;
    return fFiles[static_cast<size_t>(item - 1)];
}

ZKT_END_NAMESPACE
