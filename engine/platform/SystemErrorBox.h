// The lowest error outlet: the box a failed system call raises, the debug
// trace and the debugger break.
#pragma once

#include "ZktConfig.h"
#include "zktport/MacTypes.h"

ZKT_BEGIN_NAMESPACE

// Shows the system's text for code, the source file and the line under
// "VKF API Error"; nothing for code 0. The caller decides whether to throw.
void PostAPIErrorMessage(UInt32 code, const char* file, int line);

// The debug trace is silent in shipped builds; callers still pass texts.
__attribute__((format(printf, 1, 2))) inline void TRACE(const char*, ...) {}

// Breaks into an attached debugger; without one it does nothing.
void Debugger();

ZKT_END_NAMESPACE
