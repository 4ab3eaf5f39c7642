// The plug-in's entry: its effect and the dictionary it declares into.
#include "GlareFilter.h"
#include "PluginEntry.h"

#include <new>

ZKT_BEGIN_NAMESPACE

FilterShell* InstantiateFilter() {
    return new (std::nothrow) GlareFilterNS::GlareFilter;
}

const SInt32 gPluginFilterID = 107;

ZKT_END_NAMESPACE
