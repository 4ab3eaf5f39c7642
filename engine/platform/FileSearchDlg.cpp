#include "FileSearchDlg.h"

ZKT_BEGIN_NAMESPACE

bool gFileSearchCancelled = false;

INT_PTR FileSearchDlgProc(HWND, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG)
        return TRUE;
    if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL)
        gFileSearchCancelled = true;
    return 0;
}

ZKT_END_NAMESPACE
