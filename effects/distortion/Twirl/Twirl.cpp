// The plug-in's factory and filter ID.
#include "PluginEntry.h"
#include "TwirlFilter.h"

#include <new>

ZKT_BEGIN_NAMESPACE

FilterShell* InstantiateFilter() {
    return new (std::nothrow) TwirlFilterNS::TwirlFilter;
}

const SInt32 gPluginFilterID = 30;

ZKT_END_NAMESPACE
