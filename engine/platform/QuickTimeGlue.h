// What the image layer uses of QuickTime, which this system does not have.
#pragma once

#include "ZktConfig.h"
#include "zktport/MacTypes.h"

ZKT_BEGIN_NAMESPACE

// QuickTime's NewGWorldFromPtr through the loaded client library; without
// QuickTime (always here) it answers 0 and leaves gworld untouched.
SInt32 QTNewGWorldFromPtr(void** gworld, UInt32 pixelFormat, const Rect* bounds, void* colorTable,
                          void* device, UInt32 flags, void* baseAddress, SInt32 rowBytes);

ZKT_END_NAMESPACE
