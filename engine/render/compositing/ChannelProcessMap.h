// A process map of weights on the scale 0..1024 (1024 = everything), with
// the tables that turn channel values into weights and back.
#pragma once

#include "ProcessMap.h"
#include "ZktConfig.h"
#include "zktport/MacTypes.h"

ZKT_BEGIN_NAMESPACE

class ChannelProcessMap : public ProcessMap {
public:
    enum { kMapFull = 1024, kChannelEntries = 256, kMapEntries = kMapFull + 1 };

    // With useWholeImage every row counts as used over its full width.
    ChannelProcessMap(SInt32 rows, SInt32 columns, bool fieldRendering, bool useWholeImage);
    ChannelProcessMap(const ChannelProcessMap&) = default;
    // Deep, like the base: the copy owns its own blocks and tables.
    ChannelProcessMap& operator=(const ChannelProcessMap&) = default;
    ~ChannelProcessMap() override;

    // Conversions clamp their argument to the tables, so no value reads
    // outside them.
#if ZKT_IS_16BIT
    // A 16-bit channel 0..0x8000 becomes 0..1024 by a shift.
    SInt32 ChannelToMap(UInt32 channel) const {
        return SInt32(Clamped(channel, 0x8000) >> 5);
    }
    SInt32 ChannelX256ToMap(UInt32 channel) const {
        return SInt32(Clamped(channel, 0x8000u << 8) >> 13);
    }
#else
    SInt32 ChannelToMap(UInt32 channel) const {
        return fChannelToMap[Clamped(channel, 255)];
    }
    SInt32 ChannelX256ToMap(UInt32 channel) const {
        return fChannelToMap[Clamped(channel >> 8, 255)];
    }
#endif
    SInt32 MapToChannel(int value) const {
        return fMapToChannel[value < 0 ? 0 : value > kMapFull ? kMapFull : value];
    }

private:
    static UInt32 Clamped(UInt32 v, UInt32 top) {
        return v > top ? top : v;
    }

#if !ZKT_IS_16BIT
    SInt32 fChannelToMap[kChannelEntries];
#endif
    SInt32 fMapToChannel[kMapEntries];
};

ZKT_END_NAMESPACE
