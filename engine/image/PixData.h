// A caller's byte mask over an image, one byte per pixel; not owned.
#pragma once

#include "ZktConfig.h"
#include "zktport/MacTypes.h"

ZKT_BEGIN_NAMESPACE

struct PixData {
    SInt32 width;
    // Negative: the rows are stored bottom-up; the row count is its magnitude.
    SInt32 height;
    // Distance between stored rows.
    SInt32 rowBytes;
    unsigned char* baseAddr;
};

ZKT_END_NAMESPACE
