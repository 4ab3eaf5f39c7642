// The factory of "ZKT Sparks", apart from the class so that tests can build
// the class into programs of their own.
#include "PluginEntry.h"
#include "Sparks.h"

#include <new>

ZKT_BEGIN_NAMESPACE

FilterShell* InstantiateFilter() {
    return new (std::nothrow) AESparksFilterNS::AESparksFilter;
}

const SInt32 gPluginFilterID = 97;

ZKT_END_NAMESPACE
