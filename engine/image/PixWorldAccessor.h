// A plain view of an image's rows for filters that walk them by address.
#pragma once

#include "PixWorld.h"

#include <cstddef>

ZKT_BEGIN_NAMESPACE

// Row y of the image lies at base + y x row bytes: for a bottom-up image the
// base is its last stored row and the row bytes are negative. An image
// without pixels gives an empty view.
struct PixWorldAccessor {
    SInt32 width = 0;
    SInt32 height = 0;
    char* base = nullptr;
    SInt32 rowBytes = 0;
    SInt32 value = 0; // the caller's, carried along
    SInt32 lastRow = -1;

    PixWorldAccessor(const PixWorld& world, SInt32 v) : value(v) {
        if (!world.Valid() || world.Width() <= 0 || world.Height() <= 0)
            return;
        width = world.Width();
        height = world.Height();
        base = reinterpret_cast<char*>(world.LineStart(0));
        rowBytes = world.IsBottomUp() ? -world.RowBytes() : world.RowBytes();
        lastRow = height - 1;
    }

    EnginePixel* Row(SInt32 y) const {
        return reinterpret_cast<EnginePixel*>(base + std::ptrdiff_t(y) * rowBytes);
    }

    // Bilinear samples at 24.8 positions (256 is one pixel), mixed in
    // premultiplied colour. Neighbours outside the image are transparent.
    void BilinearSampleClamped(EnginePixel* out, SInt32 y, SInt32 x) const;
    // Rows wrap, row height following the last: for maps whose rows are
    // angles. Positions are held to columns 0 .. width - 1 and rows
    // 0 .. 2 height - 2, the ends repeating.
    void BilinearSampleWrapRows(EnginePixel* out, SInt32 y, SInt32 x) const;
};

ZKT_END_NAMESPACE
