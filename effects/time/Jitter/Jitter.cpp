// The plug-in's entry: one "ZKT Jitter" effect object per host call.
#include "JitterFilter.h"
#include "PluginEntry.h"

#include <new>

ZKT_BEGIN_NAMESPACE

FilterShell* InstantiateFilter() {
    return new (std::nothrow) JitterFilterNS::JitterFilter;
}

const SInt32 gPluginFilterID = 157;

ZKT_END_NAMESPACE
