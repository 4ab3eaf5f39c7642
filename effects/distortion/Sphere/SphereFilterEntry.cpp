/*
 * Creates the Sphere filter, or null without memory, and gives its ID.
 */
#include "PluginEntry.h"
#include "SphereFilter.h"

#include <new>

ZKT_BEGIN_NAMESPACE

FilterShell* InstantiateFilter() {
    return new (std::nothrow) SphereFilterNS::SphereFilter;
}

const SInt32 gPluginFilterID = SphereFilterNS::kFilterID;

ZKT_END_NAMESPACE
