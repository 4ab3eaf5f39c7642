// The factory of "ZKT Particle System", apart from the class so that tests
// can build the class into programs of their own.
#include "ParticleSystem.h"
#include "PluginEntry.h"

#include <new>

ZKT_BEGIN_NAMESPACE

FilterShell* InstantiateFilter() {
    return new (std::nothrow) AEParticleSystemsFilterNS::AEParticleSystemsFilter;
}

const SInt32 gPluginFilterID = 94;

ZKT_END_NAMESPACE
