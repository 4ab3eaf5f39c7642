// Times one named processing step and hands "<name> <ms>\n" to the debug
// string when it ends. Renderers make one only while step timing is on.
#pragma once

#include "MillisecondTimer.h"
#include "ZktConfig.h"
#include "zktport/MacTypes.h"

ZKT_BEGIN_NAMESPACE

class ProcessTimer {
public:
    // Names are kept to 255 characters.
    explicit ProcessTimer(const char* stepName);
    virtual ~ProcessTimer();
    ProcessTimer(const ProcessTimer&) = delete;
    ProcessTimer& operator=(const ProcessTimer&) = delete;

    const char* GetName() const { return fName; }

    // The debug text for a step: false (nothing to show) for a name longer
    // than 240 characters.
    static bool FormatStepMessage(const char* name, SInt32 elapsed, Str255 out);

private:
    char fName[256];
    MillisecondTimer* fTimer;
    SInt32 fElapsed = 0;
};

ZKT_END_NAMESPACE
