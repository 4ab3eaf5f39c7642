// Which pixels of an interaction layer are solid: alpha at or above the
// layer threshold, rows counted from the top of the picture whatever the
// storage order.
#pragma once

#include "ZktConfig.h"
#include "foundation/FloatToInt.h"
#include "foundation/PixTypes.h"
#include "image/PixWorld.h"
#include "zktport/MacTypes.h"

#include <cmath>

ZKT_BEGIN_NAMESPACE

// With fall-through each particle's variation (0 to 1) sets its own.
inline SInt32 LayerThreshold(bool fallthruOn, float variation) {
#if ZKT_IS_16BIT
    return fallthruOn ? TruncToSInt32(std::floor(variation * 30197.5)) + 1280 : 0x4000;
#else
    return fallthruOn ? TruncToSInt32(std::floor(variation * 235.0)) + 10 : 128;
#endif
}

struct SolidLayer {
    EnginePixel* base = nullptr;
    SInt32 rowBytes = 0;
    SInt32 width = 0;
    SInt32 height = 0;
    bool bottomUp = false;
    SInt32 threshold = 0;
    bool solidEdges = false; // what lies outside the layer

    // False for a layer without pixels, or with no row or no column.
    bool Open(const PixWorld* layer) {
        if (!layer || !layer->BaseAddress())
            return false;
        base = static_cast<EnginePixel*>(layer->BaseAddress());
        rowBytes = layer->RowBytes();
        width = layer->Width();
        height = layer->Height();
        bottomUp = layer->IsBottomUp();
        return width > 0 && height > 0;
    }
    bool Inside(SInt32 x, SInt32 y) const { return x >= 0 && x < width && y >= 0 && y < height; }
    // Only for a pixel inside the layer.
    bool SolidPixel(SInt32 x, SInt32 y) const {
        const PixLine line = bottomUp ? PixLine(base, -rowBytes, width, y - height + 1)
                                      : PixLine(base, rowBytes, width, y);
        return SInt32(line[x].alpha) >= threshold;
    }
    bool Solid(SInt32 x, SInt32 y) const { return Inside(x, y) ? SolidPixel(x, y) : solidEdges; }
};

ZKT_END_NAMESPACE
