// Row addressing shared by the PixWorld operations: rows of either pixel
// depth in image order, and the test that an image holds pixels of this
// build's depth.
#pragma once

#include "PixWorld.h"

ZKT_BEGIN_NAMESPACE

namespace pixrows {

inline SInt32 BitDepth(const PixWorld& w) {
    return w.GetImage() ? w.GetImage()->GetBitDepth() : 0;
}

// Image row y (row 0 at the top), whatever the pixel depth.
inline char* RowAddress(const PixWorld& w, SInt32 y) {
    const SInt32 stored = w.IsBottomUp() ? w.Height() - 1 - y : y;
    return static_cast<char*>(w.BaseAddress()) + ptrdiff_t(stored) * w.RowBytes();
}

// Pixels to work on in this build's pixel type.
inline bool HasEnginePixels(const PixWorld& w) {
    return w.Valid() && BitDepth(w) == kEngineImageDepth && w.Width() > 0 && w.Height() > 0;
}

} // namespace pixrows

ZKT_END_NAMESPACE
