// The class library's array of fixed-size items with 1-based indices, over
// the engine's DynamicArray.
#pragma once

#include "DynamicArray.h"
#include "ZktConfig.h"
#include "zktport/MacTypes.h"

ZKT_BEGIN_NAMESPACE

class LArray : public DynamicArray {
public:
    explicit LArray(SInt32 itemSize) : DynamicArray(itemSize, 0), fItemSize(itemSize) {}
    SInt32 GetItemSize() const { return fItemSize; }

private:
    SInt32 fItemSize;
};

ZKT_END_NAMESPACE
