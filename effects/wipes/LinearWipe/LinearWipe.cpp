// The plug-in's factory and filter ID.
#include "LinearWipeFilter.h"
#include "PluginEntry.h"

#include <new>

ZKT_BEGIN_NAMESPACE

FilterShell* InstantiateFilter() {
    return new (std::nothrow) LinearWipeFilterNS::LinearWipeFilter;
}

const SInt32 gPluginFilterID = 53;

ZKT_END_NAMESPACE
