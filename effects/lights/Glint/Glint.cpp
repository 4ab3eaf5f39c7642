// The plug-in's entry: its effect and the dictionary it declares into.
#include "GlintFilter.h"
#include "PluginEntry.h"

#include <new>

ZKT_BEGIN_NAMESPACE

FilterShell* InstantiateFilter() {
    return new (std::nothrow) GlintFilterNS::GlintFilter;
}

const SInt32 gPluginFilterID = 108;

ZKT_END_NAMESPACE
