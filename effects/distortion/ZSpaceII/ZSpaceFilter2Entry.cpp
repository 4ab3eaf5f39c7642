/*
 * Creates this plug-in's filter, null if allocation fails, and publishes its filter ID.
 */
#include "PluginEntry.h"
#include "ZSpaceFilter2.h"

#include <new>

ZKT_BEGIN_NAMESPACE

FilterShell* InstantiateFilter() {
    return new (std::nothrow) ZSpaceFilter2NS::ZSpaceFilter2;
}

const SInt32 gPluginFilterID = ZSpaceFilter2NS::kFilterID;

ZKT_END_NAMESPACE
