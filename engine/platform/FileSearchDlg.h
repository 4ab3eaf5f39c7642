// The dialog procedure of the modeless file-search progress dialog.
#pragma once

#include "ZktConfig.h"
#include "zktport/Dialogs.h"

ZKT_BEGIN_NAMESPACE

// Set by the dialog's Cancel command; the search clears it when it starts
// and stops once it is set.
extern bool gFileSearchCancelled;

// TRUE to initialisation; the Cancel command (ID 2) sets the cancel flag;
// otherwise 0.
INT_PTR FileSearchDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

ZKT_END_NAMESPACE
