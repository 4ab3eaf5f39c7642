// Trace logging and millisecond timing of the 3D render system.
#pragma once

#include "ZktConfig.h"

#include <cstdint>
#include <cstdio>

ZKT_BEGIN_NAMESPACE

// All static. Silent until a console is opened (fConsole) or a file is
// redirected to; the console is the process's standard error.
class CLogger {
public:
    static bool fConsole;
    static bool fOwnsConsole;
    // Callers write trace lines above 1 and detail lines above 3.
    static int fLogLevel;
    static FILE* fOut;

    CLogger& operator=(const CLogger&) { return *this; }

    static void InitGlobal();
    static void DeinitGlobal();
    // A file that cannot be opened leaves the logger silent.
    static void FileRedirect(const char* path);
    // Later lines go to standard output.
    static void EndFileRedirect();
    static void Log(const char* text);
    static void Log(float milliseconds, const char* text);
    static int Level() { return fLogLevel; }

private:
    // The file FileRedirect opened: the only stream the logger ever closes.
    static FILE* fOwnedFile;
};

// All static stopwatch on the steady clock, in milliseconds.
class Timer {
public:
    static int64_t fFreq;
    static int64_t fStartSupertime;
    static int64_t fSupertime;
    static float fLastTime;

    Timer& operator=(const Timer&) { return *this; }

    static void Init();
    static float GetTime();
    // Milliseconds since the previous reading.
    static float GetDeltaTime();
    static void ResetTime();

private:
    static long double Read();
};

ZKT_END_NAMESPACE
