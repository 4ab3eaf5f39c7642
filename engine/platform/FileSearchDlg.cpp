#include "FileSearchDlg.h"

#include "ResourceImp.h"
#include "StWaitCursor.h"
#include "SystemErrorBox.h"

#include "zktport/Files.h"
#include "zktport/LastError.h"
#include "zktport/Messages.h"
#include "zktport/Resources.h"

#include <cstring>
#include <vector>

ZKT_BEGIN_NAMESPACE

bool gFileSearchCancelled = false;

INT_PTR FileSearchDlgProc(HWND, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG)
        return TRUE;
    if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL)
        gFileSearchCancelled = true;
    return 0;
}

namespace {

const int kSearchDialog = 899;
const int kSearchText = 100;

// Handles what waits for the window (the whole thread without one) and
// answers whether the search is cancelled.
bool Cancelled(HWND window) {
    MSG msg;
    while (!gFileSearchCancelled && PeekMessageA(&msg, window, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // Someone else's quit: keep it for them, and stop.
            PostQuitMessage(static_cast<int>(msg.wParam));
            gFileSearchCancelled = true;
            break;
        }
        if (!window || !IsDialogMessageA(window, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    return gFileSearchCancelled;
}

// folder ends with '/'.
bool SearchTree(const std::string& folder, const std::string& name, HWND window,
                std::string& found) {
    if (GetFileAttributesA((folder + name).c_str()) != INVALID_FILE_ATTRIBUTES) {
        found = folder;
        return true;
    }
    if (Cancelled(window))
        return false;
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA((folder + "*").c_str(), &data);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    bool hit = false;
    do {
        const bool isFolder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        const bool linked = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        if (isFolder && !linked && std::strcmp(data.cFileName, ".") != 0 &&
            std::strcmp(data.cFileName, "..") != 0)
            hit = SearchTree(folder + data.cFileName + "/", name, window, found);
        if (hit || Cancelled(window))
            break;
    } while (FindNextFileA(search, &data));
    FindClose(search);
    return hit;
}

std::vector<std::string> DriveRoots() {
    std::vector<std::string> roots;
    const DWORD size = GetLogicalDriveStringsA(0, nullptr);
    std::vector<char> text(size + 1, 0);
    if (GetLogicalDriveStringsA(static_cast<DWORD>(text.size()), text.data()) >= text.size())
        return roots;
    for (const char* root = text.data(); *root; root += std::strlen(root) + 1)
        roots.push_back(root);
    return roots;
}

} // namespace

std::string FileSearchText(const std::string& text, const std::string& fileName) {
    std::string result = text;
    const size_t at = result.find("%s");
    if (at != std::string::npos)
        result.replace(at, 2, fileName);
    return result;
}

bool FileSearchDialog(HWND owner, const std::string& fileName, std::string& folder) {
    StWaitCursor wait;
    gFileSearchCancelled = false;
    HWND window = CreateDialogParamA(GetResourceInstance(), MAKEINTRESOURCEA(kSearchDialog), owner,
                                     FileSearchDlgProc, 0);
    if (!window) {
        PostAPIErrorMessage(GetLastError(), "FileSearchDlg", 145);
    } else {
        char text[1024] = {};
        GetDlgItemTextA(window, kSearchText, text, sizeof text);
        SetDlgItemTextA(window, kSearchText, FileSearchText(text, fileName).c_str());
        ShowWindow(window, SW_SHOW);
        UpdateWindow(window);
    }
    bool found = false;
    for (const std::string& root : DriveRoots()) {
        if (found || Cancelled(window))
            break;
        if (GetDriveTypeA(root.c_str()) == DRIVE_FIXED)
            found = SearchTree(root, fileName, window, folder);
    }
    if (window)
        DestroyWindow(window);
    return found && !gFileSearchCancelled;
}

ZKT_END_NAMESPACE
