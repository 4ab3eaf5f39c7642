// The desktop shell of a headless process: ShellExecuteA runs nothing and
// records what it was asked, for tests to read; the folder browser answers
// from the scripted replies of the ZKT_REPLY_FOLDER_DIALOG channel
// (Replies.h): ZKT_FOLDER_DIALOG_OK with the chosen folder as its text, or
// anything else (also an empty channel) for a cancel.
#pragma once

#include "zktport/Dialogs.h"
#include "zktport/WinTypes.h"

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

#define ZKT_REPLY_FOLDER_DIALOG "folder-dialog"
enum { ZKT_FOLDER_DIALOG_CANCEL = 0, ZKT_FOLDER_DIALOG_OK = 1 };

// Records the request and answers 42 (above 32: success); a null file
// answers ERROR_FILE_NOT_FOUND (2) and records nothing.
HINSTANCE ShellExecuteA(HWND owner, const char* verb, const char* file, const char* parameters,
                        const char* directory, int show);

#define ZKT_SHELL_TEXT_MAX 1024

// One recorded request; null texts are recorded as empty ones, longer
// texts are cut.
typedef struct ZktShellRequest {
    HWND owner;
    char verb[ZKT_SHELL_TEXT_MAX];
    char file[ZKT_SHELL_TEXT_MAX];
    char parameters[ZKT_SHELL_TEXT_MAX];
    char directory[ZKT_SHELL_TEXT_MAX];
    int show;
} ZktShellRequest;

size_t zkt_shell_request_count(void);
// Request index (from 0, oldest first): 1, or 0 when there is none.
int zkt_shell_request(size_t index, ZktShellRequest* out);
void zkt_shell_clear_requests(void);

enum { BIF_RETURNONLYFSDIRS = 0x0001 };

typedef struct ZktItemList* LPITEMIDLIST;
typedef int (*BFFCALLBACK)(HWND window, UINT message, LPARAM lParam, LPARAM data);

typedef struct _browseinfoA {
    HWND hwndOwner;
    LPITEMIDLIST pidlRoot; // must be null (the desktop)
    char* pszDisplayName;  // MAX_PATH bytes: the chosen folder's own name
    const char* lpszTitle;
    UINT ulFlags;
    BFFCALLBACK lpfn; // not called
    LPARAM lParam;
    int iImage;
} BROWSEINFOA;

// The chosen folder (free it with CoTaskMemFree), or null when cancelled.
LPITEMIDLIST SHBrowseForFolderA(BROWSEINFOA* info);
// The folder's path into MAX_PATH bytes; FALSE for null or a longer path.
BOOL SHGetPathFromIDListA(LPITEMIDLIST list, char* path);
void CoTaskMemFree(void* block);

// The title of the last folder browser shown; empty before the first.
size_t zkt_last_folder_dialog_title(char* out, size_t size);

#ifdef __cplusplus
}
#endif
