// A gate over channel levels: levels below a threshold become 0 and those
// between it and the top level are stretched over 0..top; from the top
// level on they pass unchanged. 256 entries, or 4097 in the 16-bit build
// (indexed by levels of 0..4096).
#pragma once

#include "ZktConfig.h"
#include "zktport/MacTypes.h"

ZKT_BEGIN_NAMESPACE

class SmoothedChannelGate {
public:
#if ZKT_IS_16BIT
    using Entry = UInt16;
    enum { kEntries = 4097 };
#else
    using Entry = UInt8;
    enum { kEntries = 256 };
#endif

    // threshold is a percentage. Throws -108 when the table cannot be had.
    SmoothedChannelGate(SInt32 levels, float threshold);
    SmoothedChannelGate(const SmoothedChannelGate&) = delete;
    SmoothedChannelGate& operator=(const SmoothedChannelGate&) = delete;
    virtual ~SmoothedChannelGate();

    const Entry* Table() const {
        return fTable;
    }
    // index in 0 .. kEntries - 1.
    Entry operator[](SInt32 index) const {
        return fTable[index];
    }

private:
    Entry* fTable = nullptr;
};

ZKT_END_NAMESPACE
