// The plug-in's entry: its effect and the dictionary it declares into.
#include "GlitterFilter.h"
#include "PluginEntry.h"

#include <new>

ZKT_BEGIN_NAMESPACE

FilterShell* InstantiateFilter() {
    return new (std::nothrow) GlitterFilterNS::GlitterFilter;
}

const SInt32 gPluginFilterID = 109;

ZKT_END_NAMESPACE
