// The search of every fixed drive for a file name, with its modeless
// progress dialog (dialog 899 of the current resource module: item 100
// holds a text with one "%s" for the name, a button sends the cancel
// command).
#pragma once

#include "ZktConfig.h"
#include "zktport/Dialogs.h"

#include <string>

ZKT_BEGIN_NAMESPACE

// Set by the dialog's Cancel command; the search clears it when it starts
// and stops once it is set.
extern bool gFileSearchCancelled;

// TRUE to initialisation; the Cancel command (ID 2) sets the cancel flag;
// otherwise 0.
INT_PTR FileSearchDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Searches the fixed drives in their order, each tree depth-first, for an
// entry named fileName; true with folder (ending with '/') the first
// folder that holds one. False when nothing is found or the user cancels
// (the dialog's cancel command, or a quit message, which is posted again).
// Without the dialog template the failure is shown and the search runs
// without a window. Folders reached through symbolic links are not
// entered, so a link loop cannot trap the search.
bool FileSearchDialog(HWND owner, const std::string& fileName, std::string& folder);

// The dialog's text with its first "%s" replaced by the name; the text is
// never used as a format, so its other '%' signs stay as they are.
std::string FileSearchText(const std::string& text, const std::string& fileName);

ZKT_END_NAMESPACE
