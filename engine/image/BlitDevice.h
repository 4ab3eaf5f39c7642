// The path library's drawing destination: a rectangle of pixels in memory.
#pragma once

#include "ZktConfig.h"
#include "zktport/MacTypes.h"

ZKT_BEGIN_NAMESPACE

// Pixel (x, y) lies at address + (y - top) * rowBytes + (x - left) * the
// pixel size; rowBytes is negative for images stored bottom-up.
struct BlitDevice {
    void* address = nullptr; // the pixel at (left, top)
    SInt32 rowBytes = 0;
    SInt16 top = 0;
    SInt16 left = 0;
    SInt16 bottom = 0;
    SInt16 right = 0;
};

ZKT_END_NAMESPACE
