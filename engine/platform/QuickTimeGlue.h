// QuickTime for Windows, loaded by name at run time for the one dialog that
// needs it. This system has no QuickTime, so the loader finds no library
// and reports that; the image layer works without it.
#pragma once

#include "ZktConfig.h"
#include "zktport/MacTypes.h"

ZKT_BEGIN_NAMESPACE

// Loads "qtmlClient.dll" once, resolves its entry points and starts it: 0,
// or throws a 16-bit error as an LException: -4 when the library or an
// entry point is missing, InitializeQTML's or EnterMovies' own error,
// -2093 when QuickTime is not installed or older than 4.0.8 (after a
// warning box when warnings are wanted).
SInt32 LoadQuickTime(bool showWarnings);

// Whether a LoadQuickTime succeeded in this process.
bool IsQuickTimeLoaded();

// The names resolved from the library, in the order they are resolved.
extern const char* const kQuickTimeEntryNames[];
extern const int kQuickTimeEntryCount;

// QuickTime's NewGWorldFromPtr through the loaded library; without
// QuickTime it answers 0 and leaves gworld untouched.
SInt32 QTNewGWorldFromPtr(void** gworld, UInt32 pixelFormat, const Rect* bounds, void* colorTable,
                          void* device, UInt32 flags, void* baseAddress, SInt32 rowBytes);

ZKT_END_NAMESPACE
