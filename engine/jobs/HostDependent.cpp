/*
 * Takes a host from another object or a caller, refusing null before storing it.
 */
#include "HostDependent.h"

#include "foundation/LException.h"

ZKT_BEGIN_NAMESPACE

HostDependent::HostDependent(const HostDependent* other)
    : fHost(ThrowIfNil(ThrowIfNil(other)->GetHost())) {}

void HostDependent::SetHost(Host* host) {
    fHost = ThrowIfNil(host);
}

ZKT_END_NAMESPACE
