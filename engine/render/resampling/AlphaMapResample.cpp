/*
 * Resamples an alpha-only map with the same code that resamples pixel images. The map's values are
 * copied into the alpha of a private pixel image that shares the given geometry, and the alpha
 * queries are forwarded to it. Without a map the forwarded queries give zero alpha. The curvy
 * variant adds a wrap mode for quads.
 */
#include "AlphaMapResample.h"

#include <algorithm>
#include <vector>

ZKT_BEGIN_NAMESPACE

class AlphaMapResample::AlphaRows : public BaseResample {
public:
    // The size comes from the geometry's source, not from the map, and the map is read only here,
    // so later changes to it are not seen.
    AlphaRows(const BaseResample& geometry, const AlphaMap& map) : BaseResample(geometry) {
        const SInt32 width = std::max<SInt32>(GetSource().Width(), 0);
        const SInt32 height = std::max<SInt32>(GetSource().Height(), 0);
        fPixels.assign(size_t(width) * size_t(height), EnginePixel(0, 0, 0, 0));
        // At least one entry is allocated, even for an empty source. The array form of shared_ptr
        // releases it with delete[].
        std::shared_ptr<EnginePixel*[]> rows(new EnginePixel*[size_t(std::max<SInt32>(height, 1))]);
        for (SInt32 y = 0; y < height; ++y) {
            EnginePixel* row = fPixels.data() + size_t(y) * size_t(width);
            // Set before the skip below, so rows the map lacks still point at valid transparent
            // pixels.
            rows[size_t(y)] = row;
            // Rows or columns the map lacks count as transparent.
            if (y >= map.height || map.rows == nullptr)
                continue;
            // Values go into the alpha channel unscaled, so they must already be in the engine's
            // channel range.
            const AlphaMap::Value* values = map.rows[y];
            for (SInt32 x = 0; x < std::min(width, map.width); ++x)
                row[x].alpha = values[x];
        }
        // Replaces the row table copied from the geometry, so lookups through it reach these
        // pixels instead of the geometry's own.
        fRowTable = rows;
        fOpaqueSource = false;
    }

private:
    // The row table points into this storage, so it must not be resized once the rows are set, and
    // it has to live as long as they are read.
    std::vector<EnginePixel> fPixels;
};

AlphaMapResample::AlphaMapResample(const MotionBlurResample& geometry, AlphaMap* alphaMap)
    : MotionBlurResample(geometry), fAlphaMap(alphaMap) {
    // Alpha maps are never taken as opaque.
    fOpaqueSource = false;
    // Built from this object's base part, which is complete by now, so both share the same
    // geometry. A null map leaves fAlphaRows empty.
    if (alphaMap != nullptr)
        fAlphaRows = std::make_unique<AlphaRows>(*this, *alphaMap);
}

// Placed after AlphaRows is defined, because destroying the owned rows needs the complete type.
AlphaMapResample::~AlphaMapResample() = default;

void AlphaMapResample::AccumulateAlphaPointsInSource(SInt32 left, SInt32 right, SInt32 top,
                                                     SInt32 bottom, WeightedAlpha& acc) const {
    // Without a map the accumulator is left as it was, so the caller's starting values stand.
    if (fAlphaRows)
        fAlphaRows->AccumulateAlphaPointsInSource(left, right, top, bottom, acc);
}

EngineChannel AlphaMapResample::MixOneBigBoxAlphaSubSample(SInt32 left, SInt32 right, UInt32 width,
                                                           SInt32 top, SInt32 bottom, UInt32 height,
                                                           SInt32 fullLeft, SInt32 fullRight,
                                                           SInt32 fullTop,
                                                           SInt32 fullBottom) const {
    // Arguments pass through unchanged, as in the tall and wide versions below: the copied
    // geometry gives both objects the same coordinates.
    return fAlphaRows
               ? fAlphaRows->MixOneBigBoxAlphaSubSample(left, right, width, top, bottom, height,
                                                        fullLeft, fullRight, fullTop, fullBottom)
               : 0;
}

EngineChannel AlphaMapResample::MixOneTallBoxAlphaSubSample(SInt32 left, SInt32 right, UInt32 width,
                                                            SInt32 top, SInt32 bottom,
                                                            UInt32 height, SInt32 fullLeft,
                                                            SInt32 fullRight, SInt32 fullTop,
                                                            SInt32 fullBottom) const {
    return fAlphaRows
               ? fAlphaRows->MixOneTallBoxAlphaSubSample(left, right, width, top, bottom, height,
                                                         fullLeft, fullRight, fullTop, fullBottom)
               : 0;
}

EngineChannel AlphaMapResample::MixOneWideBoxAlphaSubSample(SInt32 left, SInt32 right, UInt32 width,
                                                            SInt32 top, SInt32 bottom,
                                                            UInt32 height, SInt32 fullLeft,
                                                            SInt32 fullRight, SInt32 fullTop,
                                                            SInt32 fullBottom) const {
    return fAlphaRows
               ? fAlphaRows->MixOneWideBoxAlphaSubSample(left, right, width, top, bottom, height,
                                                         fullLeft, fullRight, fullTop, fullBottom)
               : 0;
}

CurvyAlphaMapResample::CurvyAlphaMapResample(const MotionBlurResample& geometry, AlphaMap* alphaMap,
                                             UInt8 wrapMode)
    : AlphaMapResample(geometry, alphaMap), fWrapMode(wrapMode) {}

CurvyAlphaMapResample::~CurvyAlphaMapResample() = default;

EngineChannel CurvyAlphaMapResample::MixQuadAlpha(const Fixed24Point& p1, const Fixed24Point& p2,
                                                  const Fixed24Point& p3,
                                                  const Fixed24Point& p4) const {
    // The wrap mode is fixed at construction, so one object treats every quad the same way.
    return MixQuadAlphaByWrapMode(fWrapMode, p1, p2, p3, p4);
}

ZKT_END_NAMESPACE
