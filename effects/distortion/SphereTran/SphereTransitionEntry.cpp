/*
 * Creates the sphere filter for the plug-in's caller; null when memory runs out.
 */
#include "PluginEntry.h"
#include "SphereTransitionFilter.h"

#include <new>

ZKT_BEGIN_NAMESPACE

FilterShell* InstantiateFilter() {
    return new (std::nothrow) SphereTransitionFilterNS::SphereFilter;
}

const SInt32 gPluginFilterID = 38;

ZKT_END_NAMESPACE
