// The plug-in's entry: its effect and the dictionary it declares into.
#include "GLSimpleLensFlareFilter.h"
#include "PluginEntry.h"

#include <new>

ZKT_BEGIN_NAMESPACE

FilterShell* InstantiateFilter() {
    return new (std::nothrow) GLSimpleLensFlareFilterNS::GLSimpleLensFlareFilter;
}

const SInt32 gPluginFilterID = 118;

ZKT_END_NAMESPACE
