// The plug-in's factory and filter ID.
#include "PluginEntry.h"
#include "RadialWipeFilter.h"

#include <new>

ZKT_BEGIN_NAMESPACE

FilterShell* InstantiateFilter() {
    return new (std::nothrow) RadialWipeFilterNS::RadialWipeFilter;
}

const SInt32 gPluginFilterID = 62;

ZKT_END_NAMESPACE
