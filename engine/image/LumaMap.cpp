/*
 * Allocates one contiguous zeroed block of levels and points each row into it, throwing LException
 * on failure.
 */
#include "LumaMap.h"

#include "foundation/LException.h"

#include <cstdint>
#include <new>

ZKT_BEGIN_NAMESPACE

LumaMap::LumaMap(SInt32 height, SInt32 width) {
    if (height < 0 || width < 0)
        throw LException(paramErr);
    // Multiplied in 64 bits so that the product cannot wrap before the INT32_MAX test below.
    const int64_t count = int64_t(height) * width;
    if (count * int64_t(sizeof(Level)) > INT32_MAX)
        throw LException(memFullErr);
    try {
        fLevels.assign(size_t(count), 0);
        fRows.resize(size_t(height));
    } catch (const std::bad_alloc&) {
        throw LException(memFullErr);
    }
    fHeight = height;
    fWidth = width;
    for (SInt32 r = 0; r < height; ++r)
        fRows[size_t(r)] = fLevels.data() + int64_t(r) * width;
}

ZKT_END_NAMESPACE
