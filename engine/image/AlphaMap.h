// A plain single-channel image: one alpha value per pixel, row 0 at the
// top, with a table of row addresses that renderers write through.
#pragma once

#include "foundation/Geometry2D.h"
#include "foundation/PixTypes.h"

ZKT_BEGIN_NAMESPACE

class Host;
class PixWorld;

class AlphaMap {
public:
    // 0..255, or 0..0x8000 in the 16-bit build.
    using Value = decltype(EnginePixel::alpha);

    // The values start uninitialised. Sizes outside 0..32767 fail with
    // LException -108, a refused allocation with std::bad_alloc; the host (when
    // given) is told of either first.
    AlphaMap(Host* host, SInt32 height, SInt32 width);
    virtual ~AlphaMap();
    AlphaMap(const AlphaMap&) = delete;
    AlphaMap& operator=(const AlphaMap&) = delete;

    // The alpha of the image's rows from the top; throws LException -50 when
    // the image is smaller than the map.
    void ReadAlpha(const PixWorld& image);
    // Maps the values inside rect (cut to the map) through the levels table.
    void ApplyLevels(float black, float white, float gamma, const ShortRect& rect);
    // Throws LException -50 when the sizes differ.
    void CopyTo(AlphaMap& destination) const;

    Value* data;
    SInt32 height;
    SInt32 width;
    Value** rows;
};

ZKT_END_NAMESPACE
