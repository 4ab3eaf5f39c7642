// The file layer's part of CloseHandle (Sync.h closes its own objects and
// hands every other handle here).
#pragma once

#include "zktport/WinTypes.h"

namespace zktport {

// True when handle was an open file, which is now closed.
bool CloseFileHandle(HANDLE handle);

} // namespace zktport
