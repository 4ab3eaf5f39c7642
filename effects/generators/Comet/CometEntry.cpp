// The factory of "ZKT Comet", apart from the class so that tests can build
// the class into programs of their own.
#include "Comet.h"
#include "PluginEntry.h"

#include <new>

ZKT_BEGIN_NAMESPACE

FilterShell* InstantiateFilter() {
    return new (std::nothrow) AECometFilterNS::AECometFilter;
}

const SInt32 gPluginFilterID = 90;

ZKT_END_NAMESPACE
