// The plug-in's factory and filter ID.
#include "MultiStripeWipeFilter.h"
#include "PluginEntry.h"

#include <new>

ZKT_BEGIN_NAMESPACE

FilterShell* InstantiateFilter() {
    return new (std::nothrow) MultiStripeWipeFilterNS::MultiStripeWipeFilter;
}

const SInt32 gPluginFilterID = 58;

ZKT_END_NAMESPACE
