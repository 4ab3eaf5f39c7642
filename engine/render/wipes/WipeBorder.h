// One coloured or textured band along a wipe's moving edge: four distance
// tables (where its weight starts to rise, is full, starts to fall, is
// zero) in the units of the wipe's own edge tables, so the same variances
// and scaling bend the band with the edge.
#pragma once

#include "DistanceTable.h"
#include "ZktConfig.h"
#include "foundation/PixTypes.h"

#include <cstddef>
#include <cstdint>
#include <memory>

ZKT_BEGIN_NAMESPACE

class BaseKeyFrame;
class PixWorld;

// A border layer's pixels, rows addressed from the top.
struct BorderTexture {
    SInt32 width = 0;
    SInt32 height = 0;
    const UInt8* top = nullptr; // the top row
    ptrdiff_t step = 0;         // row step in bytes, negative for bottom-up images
    UInt8 reserved = 0;
    SInt32 lastRow = 0;
};

namespace wipeborder {
// Parameter IDs of the first border; border i adds 4096 x i.
enum : uint32_t {
    kThickness = 0x710043,
    kOpacity = 0x710044,
    kColor = 0x710045,
    kOffset = 0x710046,
    kSoftness = 0x710047,
    kBalance = 0x710048,
    kLayer = 0x710049,
    kCount = 0x71004C,
    kOn = 0x71004D,
    kStride = 0x1000
};
} // namespace wipeborder

class WipeBorder {
public:
    WipeBorder();
    virtual ~WipeBorder();
    WipeBorder(const WipeBorder&) = delete;
    WipeBorder& operator=(const WipeBorder&) = delete;

    // Builds band index around the edge distance; widthSq is not used.
    void Initialize(BaseKeyFrame* keyFrame, SInt32 index, float edge, float thickness, float offset,
                    SInt32 opacity, float widthSq, bool squared, const PixWorld* texture,
                    UInt32 angleSteps);

    // The band laid over the pixel at the 24.8 distance and table position;
    // nothing outside the band.
    void ApplyToPixel(EnginePixel& pixel, SInt32 distance, SInt32 position, UInt32 row,
                      UInt32 column) const;

    float fInnerStart = 0, fInnerFull = 0, fOuterFull = 0, fOuterEnd = 0;
    std::unique_ptr<DistanceTable> fInnerStartTable, fInnerFullTable, fOuterFullTable,
        fOuterEndTable;
    EnginePixel fColour;
    SInt32 fOpacity = 0;    // 0..1024
    UInt32 fFullWeight = 0; // 0..256
    std::unique_ptr<BorderTexture> fTexture;
};

ZKT_END_NAMESPACE
