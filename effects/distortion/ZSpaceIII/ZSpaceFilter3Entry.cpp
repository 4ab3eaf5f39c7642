/*
 * Creates this plug-in's filter, null if allocation fails, and publishes its filter ID.
 */
#include "PluginEntry.h"
#include "ZSpaceFilter3.h"

#include <new>

ZKT_BEGIN_NAMESPACE

FilterShell* InstantiateFilter() {
    return new (std::nothrow) ZSpaceFilter3NS::ZSpaceFilter3;
}

const SInt32 gPluginFilterID = ZSpaceFilter3NS::kFilterID;

ZKT_END_NAMESPACE
