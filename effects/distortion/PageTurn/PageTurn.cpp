// The plug-in's factory and filter ID.
#include "PageTurnFilter.h"
#include "PluginEntry.h"

#include <new>

ZKT_BEGIN_NAMESPACE

FilterShell* InstantiateFilter() {
    return new (std::nothrow) PageTurnFilterNS::PageTurnFilter;
}

const SInt32 gPluginFilterID = 37;

ZKT_END_NAMESPACE
