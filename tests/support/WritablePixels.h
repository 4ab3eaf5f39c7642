// Writing the pixels of an image a test has just made.
#pragma once

#include "image/PixWorld.h"

#include <cstdlib>

namespace pixtest {

// The pixel at row, column. An image without pixels (a failed allocation)
// stops the program; the check also keeps GCC 12 from following the
// null-image path of LineStart into a false -Wstringop-overflow.
inline zkt::EnginePixel& WritablePixel(const zkt::PixWorld& world, SInt32 row, SInt32 column) {
    zkt::EnginePixel* const line = world.LineStart(row);
    if (!line)
        std::abort();
    return line[column];
}

} // namespace pixtest
