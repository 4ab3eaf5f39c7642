// A gating table: indices below a threshold become 0, the rest are
// stretched linearly so that the table reaches its count at the top.
#pragma once

#include "ZktConfig.h"
#include "zktport/MacTypes.h"

ZKT_BEGIN_NAMESPACE

class SmoothedGate {
public:
    // amount is a percentage. A count of 0 or below makes no table. Throws
    // -108 when the table cannot be had.
    SmoothedGate(SInt32 count, float amount);
    SmoothedGate(const SmoothedGate&) = delete;
    SmoothedGate& operator=(const SmoothedGate&) = delete;
    virtual ~SmoothedGate();

    SInt32 Count() const { return fCount; }
    const SInt32* Table() const { return fTable; }
    // Indices outside the table pass unchanged.
    SInt32 Gate(SInt32 index) const { return index >= 0 && index < fCount ? fTable[index] : index; }

private:
    SInt32 fCount = 0;
    SInt32* fTable = nullptr;
};

ZKT_END_NAMESPACE
