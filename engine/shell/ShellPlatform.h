// What the shell asks of the platform: the current resource module and its
// string lists and typed resources, the host process's file name and the
// millisecond clock. One place, so that the shell does not care how the
// platform keeps them.
#pragma once

#include "ZktConfig.h"
#include "zktport/MacTypes.h"

#include <string>

ZKT_BEGIN_NAMESPACE

// A loaded module, as the platform names it.
using ModuleInstance = void*;

// The module whose resources the engine reads (string lists, dialogs,
// pictures, the PiPL): set by each plug-in at the start of every call.
void SetResourceInstance(ModuleInstance module);
ModuleInstance GetResourceInstance();
// The plug-in module attached last.
void SetApplicationInstance(ModuleInstance module);
ModuleInstance GetApplicationInstance();

class ShellPlatform {
public:
    // Entry index (from 1) of 'STR#' list listID of the current resource
    // module, at most 255 bytes; empty when the list or entry is missing.
    static std::string IndString(SInt16 listID, SInt16 index);
    // The first 32-bit word of resource (type, id) of the current resource
    // module; false when there is no such resource or it is shorter.
    static bool ResourceWord(OSType type, SInt16 id, UInt32* value);
    // The host executable's full path; empty when it cannot be read.
    static std::string ProcessFileName();
    // A wrapping millisecond count.
    static UInt32 Milliseconds();
};

ZKT_END_NAMESPACE
