// Makes a module the current resource module for the holder's life and
// puts the one that was current back afterwards.
#pragma once

#include "ResourceImp.h"
#include "ZktConfig.h"

ZKT_BEGIN_NAMESPACE

class StResourceInstance {
public:
    explicit StResourceInstance(HINSTANCE module) : fPrevious(GetResourceInstance()) {
        SetResourceInstance(module);
    }
    ~StResourceInstance() { SetResourceInstance(fPrevious); }
    StResourceInstance(const StResourceInstance&) = delete;
    StResourceInstance& operator=(const StResourceInstance&) = delete;

private:
    HINSTANCE fPrevious;
};

ZKT_END_NAMESPACE
