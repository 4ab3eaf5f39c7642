#include "PluginEntry.h"
#include "ZSpaceFilter1.h"

#include <new>

ZKT_BEGIN_NAMESPACE

FilterShell* InstantiateFilter() {
    return new (std::nothrow) ZSpaceFilter1NS::ZSpaceFilter1;
}

const SInt32 gPluginFilterID = ZSpaceFilter1NS::kFilterID;

ZKT_END_NAMESPACE
