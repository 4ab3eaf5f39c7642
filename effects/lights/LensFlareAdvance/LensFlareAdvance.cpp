// The plug-in's entry: its effect and the dictionary it declares into.
#include "GLLensFlareFilter.h"
#include "PluginEntry.h"

#include <new>

ZKT_BEGIN_NAMESPACE

FilterShell* InstantiateFilter() {
    return new (std::nothrow) GLLensFlareFilterNS::GLLensFlareFilter;
}

const SInt32 gPluginFilterID = 112;

ZKT_END_NAMESPACE
