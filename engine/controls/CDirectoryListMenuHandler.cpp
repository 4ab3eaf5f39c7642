/*
 * Builds a popup menu from the files of one folder and turns a chosen item back into its path. The
 * constructor makes a menu bar holding one popup, and Initialize fills it between two hooks. An
 * accepted file adds a menu item and an fFiles entry in the same step, and FileOfItem relies on
 * that shared order. The calls that create or insert menus each clear the last error first and
 * report it afterwards.
 */
#include "CDirectoryListMenuHandler.h"

#include "MenusImp.h"
#include "StringUtilities.h"
#include "SystemErrorBox.h"

#include "zktport/LastError.h"
#include "zktport/Menus.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

ZKT_BEGIN_NAMESPACE

namespace fs = std::filesystem;

namespace {

constexpr const char* kSource = "CDirectoryListMenuHandler";

// A failure left by an earlier call is not this call's.
void ReportMenuError(int line) {
    PostAPIErrorMessage(GetLastError(), kSource, line);
}

std::string LowerCase(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

} // namespace

CDirectoryListMenuHandler::CDirectoryListMenuHandler(const std::string& folder,
                                                     const char* extension, UInt32 fileType,
                                                     UInt8 listingMode)
    : fFolder(folder), fExtension(extension ? extension : ""), fFileType(fileType),
      fListingMode(listingMode) {
    SetLastError(0);
    fPopup = CreatePopupMenu();
    ReportMenuError(39);
    SetLastError(0);
    fMenuBar = CreateMenu();
    ReportMenuError(48);
    SetLastError(0);
    InsertMenuA(fMenuBar, 0, MF_BYPOSITION | MF_POPUP, reinterpret_cast<uintptr_t>(fPopup),
                "Filter Set");
    ReportMenuError(58);
}

CDirectoryListMenuHandler::~CDirectoryListMenuHandler() {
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

// The folder's own files whose extension matches, without regard to case,
// in listing order.
void CDirectoryListMenuHandler::BuildMenu() {
    std::error_code error;
    std::vector<std::string> found;
    // A null extension was stored as empty, so in listing mode 0 it matches just the files that
    // have no extension.
    std::string wanted = LowerCase(fExtension);
    for (fs::directory_iterator it(fFolder, error), end; !error && it != end; it.increment(error)) {
        if (!it->is_regular_file(error))
            continue;
        // Any other listing mode takes regular files whatever their extension.
        if (fListingMode == 0 && LowerCase(it->path().extension().string()) != wanted)
            continue;
        found.push_back(it->path().string());
    }
    // The system lists a folder by name; the directory's own order is arbitrary.
    std::sort(found.begin(), found.end());
    for (const std::string& file : found) {
        // A file that vanished since the listing is skipped, and AcceptFile can still refuse the
        // rest.
        if (!fs::exists(file, error) || !AcceptFile(file))
            continue;
        unsigned char name[256];
        C2PString(fs::path(file).filename().string(), name);
        AddMenuItem(name, NextCommand());
        fFiles.push_back(file);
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

// Items count from 1, so item 1 gives fFiles[0]. Zero, a negative number or one above FileCount()
// gives an empty string.
std::string CDirectoryListMenuHandler::FileOfItem(SInt32 item) const {
    if (item < 1 || item > FileCount())
        return std::string();
    return fFiles[static_cast<size_t>(item - 1)];
}

ZKT_END_NAMESPACE
