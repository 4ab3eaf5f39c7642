// The plug-in's factory and filter ID.
#include "MultiStretchWipeFilter.h"
#include "PluginEntry.h"

#include <new>

ZKT_BEGIN_NAMESPACE

FilterShell* InstantiateFilter() {
    return new (std::nothrow) MultiStretchWipeFilterNS::MultiStretchWipeFilter;
}

const SInt32 gPluginFilterID = 57;

ZKT_END_NAMESPACE
