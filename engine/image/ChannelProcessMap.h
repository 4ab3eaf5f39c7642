// A process map of weights on the scale 0..1024 (1024 = everything), with
// the tables that turn channel values into weights and back.
#pragma once

#include "ProcessMap.h"
#include "ProcessMapTypes.h"
#include "ZktConfig.h"
#include "zktport/MacTypes.h"

ZKT_BEGIN_NAMESPACE

class PixWorld;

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

    // Fills the used parts of the used rows from the image (rows from the
    // top). With a non-empty inset the map is larger than the image by the
    // inset: the image lands at (inset.top, inset.left) and the border is
    // set to 0. Channels above 11 write nothing.
    void MakeChannelMap(const PixWorld& image, ProcessMapChannel channel);
    void MakeChannelMap(const PixWorld& image, ProcessMapChannel channel, const ShortRect& inset);

    // The image's alpha in rect (clipped to the image) from the map read at
    // the inset's offset, held to 0..1024 and converted; colour untouched.
    void SetAlpha(const PixWorld& image) const;
    void SetAlpha(const PixWorld& image, const ShortRect& rect, const ShortRect* inset) const;
    // The image receives the part of the map MakeChannelMap filled from it.
    void SetAlphaWithInset(const PixWorld& image, const ShortRect& inset) const;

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
