// One grey level per pixel (a byte, or a 16-bit value in the 16-bit build)
// reached through a table of row pointers.
#pragma once

#include "ZktConfig.h"
#include "zktport/MacTypes.h"

#include <cstddef>
#include <vector>

ZKT_BEGIN_NAMESPACE

class LumaMap {
public:
#if ZKT_IS_16BIT
    using Level = UInt16;
#else
    using Level = UInt8;
#endif

    // Zero-filled. Throws -50 for a negative size, -108 when the levels
    // cannot be had.
    LumaMap(SInt32 height, SInt32 width);
    LumaMap(const LumaMap&) = delete;
    LumaMap& operator=(const LumaMap&) = delete;

    SInt32 Height() const {
        return fHeight;
    }
    SInt32 Width() const {
        return fWidth;
    }
    Level* Row(SInt32 row) const {
        return fRows[size_t(row)];
    }
    Level* const* Rows() const {
        return fRows.data();
    }

private:
    SInt32 fHeight = 0;
    SInt32 fWidth = 0;
    std::vector<Level> fLevels;
    std::vector<Level*> fRows;
};

ZKT_END_NAMESPACE
