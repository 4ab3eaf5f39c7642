// Float and int arrays that several owners share by reference count.
#pragma once

#include "CLockBase.h"
#include "RefCount.h"
#include "TypedVectors.h"

ZKT_BEGIN_NAMESPACE

class farray : public floatVector, public RefCount, public CLockBase {
public:
    farray() = default;
    // The copy starts with a count of 0, whatever the source's count; assignment likewise keeps
    // the target's own count.
    farray(const farray& other) = default;
    farray& operator=(const farray& other) = default;
    ~farray() override;
};

class iarray : public intVector, public RefCount, public CLockBase {
public:
    iarray() = default;
    iarray(const iarray& other) = default;
    iarray& operator=(const iarray& other) = default;
    ~iarray() override;
};

// The last pointer to let go deletes the array, so its target must come from new.
ZKT_REF_COUNT_PTR(spFloatVector, farray);
ZKT_REF_COUNT_PTR(spIntVector, iarray);

ZKT_END_NAMESPACE
