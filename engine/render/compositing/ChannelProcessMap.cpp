/*
 * Fills the lookup tables between channel values and map weights when a map is built, so that
 * later conversions need no division.
 */
#include "ChannelProcessMap.h"

ZKT_BEGIN_NAMESPACE

ChannelProcessMap::ChannelProcessMap(SInt32 rows, SInt32 columns, bool fieldRendering,
                                     bool useWholeImage)
    : ProcessMap(rows, columns, fieldRendering, useWholeImage, kProcessMapChannel) {
    // Nearest entries, halves away from zero, in exact integer arithmetic.
#if ZKT_IS_16BIT
    for (SInt32 v = 0; v < kMapEntries; ++v)
        fMapToChannel[v] = v * 32; // 1024 gives 0x8000
#else
    for (SInt32 i = 0; i < kChannelEntries; ++i)
        fChannelToMap[i] = (i * 2 * kMapFull + 255) / (2 * 255);
    // Channel 128 becomes weight 514, and 514 returns to 128; every 8-bit value survives the round
    // trip.
    for (SInt32 v = 0; v < kMapEntries; ++v)
        fMapToChannel[v] = (v * 2 * 255 + kMapFull) / (2 * kMapFull);
#endif
}

ChannelProcessMap::~ChannelProcessMap() = default;

ZKT_END_NAMESPACE
