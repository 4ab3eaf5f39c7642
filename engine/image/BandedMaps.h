// Whole-map passes with their rows in bands on the host's queue (on the
// calling thread without one). Each writes what its one-thread form writes.
#pragma once

#include "PixWorld.h"
#include "ProcessMap.h"
#include "jobs/Host.h"

#include <functional>

ZKT_BEGIN_NAMESPACE

class ChannelProcessMap;

// As PreMultiplyPixMap.
void PreMultiplyPixMap(const PixWorld& src, const PixWorld& dst, Host* host);

// As ProcessMap::ScaleAndThreshold.
void ScaleAndThreshold(ProcessMap& map, SInt32 scale, SInt32 offset, SignChoice sign,
                       SInt32 threshold, Host* host);

// Row y of that, for a caller that bands it with other row work.
void ScaleAndThresholdRow(ProcessMap& map, SInt32 scale, SInt32 offset, SignChoice sign,
                          SInt32 threshold, SInt32 y);

// As ProcessMap::ScaleAndThresholdWithShadow; the bands' maxima are joined
// after them.
void ScaleAndThresholdWithShadow(ProcessMap& map, SInt32 offset, SInt32 gateCount,
                                 ProcessMap* shadow, SInt32 gain, SInt32 shadowGain,
                                 float gateAmount, SInt32* maxima, bool eightBitInput, Host* host);

// As source.CopyTo(destination).
void CopyMap(const ProcessMap& source, ProcessMap& destination, Host* host);

// As ChannelProcessMap::MakeChannelMap(image, channel).
void MakeChannelMap(ChannelProcessMap& map, const PixWorld& image, ProcessMapChannel channel,
                    Host* host);

// RGBMapsToPixMap's rows for a caller that bands them with its own row
// work: row(y) writes row y of the image, for y below the count returned
// (0, row left empty, where the call would write nothing).
SInt32 RGBMapRows(const ProcessMap& red, const ProcessMap& green, const ProcessMap& blue,
                  const PixWorld& source, const PixWorld& image, const float colour[3],
                  float intensity, bool invert, SInt32 gateLevels, bool alphaFromMaps,
                  float gateAmount, std::function<void(SInt32)>& row);

// As RGBMapsToPixMap.
void RGBMapsToPixMap(const ProcessMap& red, const ProcessMap& green, const ProcessMap& blue,
                     const PixWorld& source, const PixWorld& image, const float colour[3],
                     float intensity, bool invert, SInt32 gateLevels, bool alphaFromMaps,
                     float gateAmount, Host* host);

ZKT_END_NAMESPACE
