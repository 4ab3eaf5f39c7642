// The running process as the Mac-style services name it.
#pragma once

#include "ZktConfig.h"
#include "zktport/MacTypes.h"
#include "zktport/WinTypes.h"

ZKT_BEGIN_NAMESPACE

struct ProcessSerialNumber {
    UInt32 high;
    UInt32 low;
};

class UProcess {
public:
    // The constant number of the current process, {0, 2}.
    static ProcessSerialNumber GetMyPSN() { return ProcessSerialNumber{0, 2}; }
    // The first half taken as a module handle: 0 stands for the program
    // file of the running process, the host application.
    static HMODULE ModuleOf(const ProcessSerialNumber& process) {
        return reinterpret_cast<HMODULE>(static_cast<uintptr_t>(process.high));
    }
};

ZKT_END_NAMESPACE
