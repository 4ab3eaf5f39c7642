// The plug-in's factory and filter ID.
#include "TexturedWipeFilter.h"
#include "PluginEntry.h"

#include <new>

ZKT_BEGIN_NAMESPACE

FilterShell* InstantiateFilter() {
    return new (std::nothrow) TexturedWipeFilterNS::TexturedWipeFilter;
}

const SInt32 gPluginFilterID = 65;

ZKT_END_NAMESPACE
