// What the window calls tell the OpenGL context table.
#pragma once

#include "zktport/WinTypes.h"

namespace zktport {

// The window's client area changed: a context current on the calling
// thread that draws into it is bound again at the new size.
void WglWindowResized(HWND window);
// The window goes: the contexts made on its device contexts are deleted.
void WglWindowDestroyed(HWND window);

} // namespace zktport
