// The factory of "ZKT Stars", apart from the class so that tests can build
// the class into programs of their own.
#include "PluginEntry.h"
#include "StarsFilter.h"

#include <new>

ZKT_BEGIN_NAMESPACE

FilterShell* InstantiateFilter() {
    return new (std::nothrow) StarsFilterNS::StarsFilter;
}

const SInt32 gPluginFilterID = 119;

ZKT_END_NAMESPACE
