// The mouse cursor of a headless process: the cursor shape last set and a
// cursor position, both process-wide, which tests may set and read.
#pragma once

#include "zktport/WinTypes.h"

#ifdef __cplusplus
extern "C" {
#endif

// System cursor IDs.
enum { IDC_ARROW = 32512, IDC_IBEAM = 32513, IDC_WAIT = 32514, IDC_CROSS = 32515 };

// The shared system cursor with that ID, null for an unknown ID.
HCURSOR zkt_SystemCursor(unsigned id);

// Makes the cursor current and answers the one it replaces. The arrow is
// current at start.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor(void);

// Screen position of the cursor; (0, 0) at start. Answers 0 for null.
int GetCursorPos(POINT* out);
int SetCursorPos(int x, int y);

#ifdef __cplusplus
}
#endif
