// What the shell asks of the platform, in the shape the shell uses: string
// list entries as text, a resource's first word, the host executable's
// path.
#pragma once

#include "ZktConfig.h"
#include "zktport/MacTypes.h"

#include <string>

ZKT_BEGIN_NAMESPACE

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
};

ZKT_END_NAMESPACE
