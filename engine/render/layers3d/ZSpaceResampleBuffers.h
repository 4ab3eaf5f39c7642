// The per-band buffers of the Z-space band renderer. Every per-corner row
// has destination width + 1 entries and comes in two: the current row (the
// top edges of the line being rendered) and the next row (its bottom
// edges); after each line the two are swapped.
#pragma once

#include "ZSpaceLayerData.h"
#include "foundation/Geometry2D.h"
#include "render/resampling/ResampleBuffers.h"

#include <memory>
#include <vector>

ZKT_BEGIN_NAMESPACE

class MultiPlane;
class ZSpaceLayer;

// The front layer and its depth at every corner of two corner rows.
class ZSpaceResampleBuffer {
public:
    explicit ZSpaceResampleBuffer(SInt32 width);
    virtual ~ZSpaceResampleBuffer() = default;
    ZSpaceResampleBuffer(const ZSpaceResampleBuffer&) = delete;
    ZSpaceResampleBuffer& operator=(const ZSpaceResampleBuffer&) = delete;

    // The next rows become the current ones; the new next row has no front
    // layer anywhere.
    void RotateLines();

    ZSpaceLayer** frontLayer = nullptr; // current row; null for no layer
    ZSpaceLayer** nextFrontLayer = nullptr;
    float* frontDepth = nullptr; // meaningful where the front layer is set
    float* nextFrontDepth = nullptr;
    SInt32 cornerCount = 0;

private:
    std::unique_ptr<ZSpaceLayer*[]> fLayers[2];
    std::unique_ptr<float[]> fDepths[2];
};

// One corner row of a sphere-on-plane shadow caster's corner rays: per
// corner a computed byte (the block), the near and far hit points in the
// caster's source and a hit byte. The flag says the computed bytes are
// current.
class ShadowLineBuffer : public SmartBuffer {
public:
    explicit ShadowLineBuffer(SInt32 entries);

    UInt8* Computed() const { return static_cast<UInt8*>(Block()); }
    std::unique_ptr<Fixed24Point[]> nearPoints;
    std::unique_ptr<Fixed24Point[]> farPoints;
    std::unique_ptr<UInt8[]> hits;
};

struct ShadowBuffer {
    explicit ShadowBuffer(SInt32 entries);
    virtual ~ShadowBuffer() = default;

    std::unique_ptr<ShadowLineBuffer> current;
    std::unique_ptr<ShadowLineBuffer> next;
};

// One layer's data at the corners of two corner rows, per band.
class ZSpaceResampleLayerBuffer {
public:
    ZSpaceResampleLayerBuffer() = default;
    virtual ~ZSpaceResampleLayerBuffer() = default;
    ZSpaceResampleLayerBuffer(const ZSpaceResampleLayerBuffer&) = delete;
    ZSpaceResampleLayerBuffer& operator=(const ZSpaceResampleLayerBuffer&) = delete;

    // Throws std::bad_alloc when memory runs out.
    void Init(SInt32 width, bool highQuality, ZSpaceLayer* layer);
    void RotateLines();
    void SetNextLightSpan(SInt32 first, SInt32 end) {
        nextLightFirst = first;
        nextLightEnd = end;
    }
    // Null where no buffer is kept; slot is a light index, or the light
    // count for the scene shadow.
    ShadowBuffer* GetShadowBuffer(SInt32 slot, SInt32 caster) const;

    std::unique_ptr<ResampleBuffer> resample; // source positions and light levels
    float* depth = nullptr;
    float* nextDepth = nullptr;
    float* cornerPoints = nullptr; // x, y, z per corner
    float* nextCornerPoints = nullptr;
    // A flat layer's lighting points are its corner points.
    float* lightingPoints = nullptr;
    float* nextLightingPoints = nullptr;
    bool curved = false;
    UInt8* coverage = nullptr; // 1 where the layer touches the pixel
    UInt8* nextCoverage = nullptr;
    SInt32 lightFirst = 0, lightEnd = 0;
    SInt32 nextLightFirst = 0, nextLightEnd = 0;
    SInt32 secondFirst = 0, secondEnd = 0;
    SInt32 nextSecondFirst = 0, nextSecondEnd = 0;
    ZSpaceLayer* layer = nullptr;
    SInt32 lightCount = 0;
    MultiPlane* scene = nullptr;
    UInt8* mask = nullptr; // 1 where the nearest source pixel is guessed not transparent
    UInt8* nextMask = nullptr;

private:
    std::unique_ptr<float[]> fDepths[2];
    std::unique_ptr<float[]> fCornerPoints[2];
    std::unique_ptr<float[]> fLightingPoints[2];
    std::unique_ptr<UInt8[]> fCoverage[2];
    std::unique_ptr<UInt8[]> fMask[2];
    // Per slot, per caster layer index.
    std::vector<std::unique_ptr<ShadowBuffer>> fShadows[kZSpaceLightCount + 1];
};

ZKT_END_NAMESPACE
