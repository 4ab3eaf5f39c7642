// The plug-in's factory and filter ID.
#include "CrissCrossWipeFilter.h"
#include "PluginEntry.h"

#include <new>

ZKT_BEGIN_NAMESPACE

FilterShell* InstantiateFilter() {
    return new (std::nothrow) CrissCrossWipeFilterNS::CrissCrossWipeFilter;
}

const SInt32 gPluginFilterID = 48;

ZKT_END_NAMESPACE
