#include "ProcessTimer.h"

#include "AlertBox.h"
#include "StringUtilities.h"

#include <cstdio>
#include <cstring>

ZKT_BEGIN_NAMESPACE

ProcessTimer::ProcessTimer(const char* stepName) {
    // The buffer holds 255 characters; a longer name is cut, not overrun.
    const size_t length = stepName ? std::strlen(stepName) : 0;
    const size_t n =
        Utf8CutLength(reinterpret_cast<const unsigned char*>(stepName), length, sizeof fName - 1);
    if (n)
        std::memcpy(fName, stepName, n);
    fName[n] = 0;
    fTimer = new MillisecondTimer(&fElapsed, nullptr);
}

ProcessTimer::~ProcessTimer() {
    fTimer->IntervalElapsed(0);
    delete fTimer;
    Str255 message;
    if (FormatStepMessage(fName, fElapsed, message))
        Win32DebugStr(message);
}

bool ProcessTimer::FormatStepMessage(const char* name, SInt32 elapsed, Str255 out) {
    out[0] = 0;
    if (!name || std::strlen(name) > 240)
        return false;
    // The name is text, never a format of its own.
    char text[256];
    std::snprintf(text, sizeof text, "%s %ld\n", name, static_cast<long>(elapsed));
    CopyCToPString(out, text);
    return true;
}

ZKT_END_NAMESPACE
