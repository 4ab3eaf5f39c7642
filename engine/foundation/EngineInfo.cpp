/*
 * Makes the compile-time setting ZKT_BPC available through a function call.
 */
#include "EngineInfo.h"

ZKT_BEGIN_NAMESPACE

long EngineChannelDepth() {
    return ZKT_BPC;
}

ZKT_END_NAMESPACE
