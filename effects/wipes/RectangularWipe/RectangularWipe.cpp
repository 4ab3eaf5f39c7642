// The plug-in's factory and filter ID.
#include "PluginEntry.h"
#include "RectangularWipeFilter.h"

#include <new>

ZKT_BEGIN_NAMESPACE

FilterShell* InstantiateFilter() {
    return new (std::nothrow) RectangularWipeFilterNS::RectangularWipeFilter;
}

const SInt32 gPluginFilterID = 63;

ZKT_END_NAMESPACE
