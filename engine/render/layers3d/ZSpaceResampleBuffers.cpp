/*
 * Allocates the paired corner rows a band works in and turns them over from line to line. Init
 * sizes one layer's rows from the destination width and points the current and next pointers at
 * the two halves of each pair. RotateLines then exchanges only pointers, so no row is copied, and
 * what was filled as the bottom edges of one line serves as the top edges of the line below.
 */
#include "ZSpaceResampleBuffers.h"

#include "MultiPlane.h"
#include "ZSpaceLayer.h"

#include <algorithm>
#include <utility>

ZKT_BEGIN_NAMESPACE

namespace {

// A line of 4 pixels has 5 corners. A negative width counts as 0 and still gives one corner, so no
// row is ever empty.
size_t Corners(SInt32 width) {
    return size_t(std::max<SInt32>(width, 0)) + 1;
}

} // namespace

ZSpaceResampleBuffer::ZSpaceResampleBuffer(SInt32 width) : cornerCount(SInt32(Corners(width))) {
    for (int i = 0; i < 2; ++i) {
        fLayers[i].reset(new ZSpaceLayer*[size_t(cornerCount)]());
        fDepths[i].reset(new float[size_t(cornerCount)]());
    }
    frontLayer = fLayers[0].get();
    nextFrontLayer = fLayers[1].get();
    frontDepth = fDepths[0].get();
    nextFrontDepth = fDepths[1].get();
}

void ZSpaceResampleBuffer::RotateLines() {
    std::swap(frontLayer, nextFrontLayer);
    std::swap(frontDepth, nextFrontDepth);
    // Only the layers are cleared. The recycled depths stay as they were, because a depth counts
    // only where its front layer is set.
    std::fill(nextFrontLayer, nextFrontLayer + cornerCount, nullptr);
}

ShadowLineBuffer::ShadowLineBuffer(SInt32 entries)
    : SmartBuffer(size_t(std::max<SInt32>(entries, 1))), nearPoints(new Fixed24Point[Size()]()),
      farPoints(new Fixed24Point[Size()]()), hits(new UInt8[Size()]()) {}

ShadowBuffer::ShadowBuffer(SInt32 entries)
    : current(new ShadowLineBuffer(entries)), next(new ShadowLineBuffer(entries)) {}

void ZSpaceResampleLayerBuffer::Init(SInt32 width, bool highQuality, ZSpaceLayer* owner) {
    layer = owner;
    scene = owner->fScene;
    curved = owner->fLayerKind == ZSpaceLayer::kSphereLayer;
    lightCount = std::clamp<SInt32>(owner->fLightCount, 0, kZSpaceLightCount);
    const size_t corners = Corners(width);
    resample.reset(new ResampleBuffer(SInt32(corners) - 1, lightCount, highQuality));
    for (int i = 0; i < 2; ++i) {
        fDepths[i].reset(new float[corners]());
        fCornerPoints[i].reset(new float[3 * corners]());
        fCoverage[i].reset(new UInt8[corners]());
        fMask[i].reset(new UInt8[corners]());
        if (curved)
            fLightingPoints[i].reset(new float[3 * corners]());
    }
    depth = fDepths[0].get();
    nextDepth = fDepths[1].get();
    cornerPoints = fCornerPoints[0].get();
    nextCornerPoints = fCornerPoints[1].get();
    // For a flat layer these are aliases of the corner rows. RotateLines swaps both pairs, so the
    // aliases still match after each line.
    lightingPoints = curved ? fLightingPoints[0].get() : cornerPoints;
    nextLightingPoints = curved ? fLightingPoints[1].get() : nextCornerPoints;
    coverage = fCoverage[0].get();
    nextCoverage = fCoverage[1].get();
    mask = fMask[0].get();
    nextMask = fMask[1].get();

    // Buffers for the sphere casters that shadow this layer, per light and
    // for the scene shadow.
    const SInt32 layers = scene != nullptr ? scene->GetLayerCount() : 0;
    // Slots below lightCount are lights and slot lightCount is the scene shadow, so with two
    // lights the scene shadow is slot 2. Entries stay null unless the owner receives that slot's
    // shadow and the other layer is a sphere that casts.
    for (SInt32 slot = 0; slot <= lightCount; ++slot) {
        fShadows[slot].clear();
        fShadows[slot].resize(size_t(layers));
        const bool filled =
            slot < lightCount ? owner->fReceivesLightShadows : owner->fReceivesSceneShadow;
        if (!filled)
            continue;
        for (SInt32 j = 0; j < layers; ++j) {
            const ZSpaceLayer* caster = scene->GetLayer(j);
            if (j != owner->fLayerIndex && caster != nullptr && caster->fCastsSceneShadow &&
                caster->fLayerKind == ZSpaceLayer::kSphereLayer)
                fShadows[slot][size_t(j)].reset(new ShadowBuffer(SInt32(corners)));
        }
    }
    // The depth of such a layer is constant, so z is written once into both rows and survives
    // every swap.
    if (owner->fRectangleMapperFlag)
        for (size_t c = 0; c < corners; ++c)
            cornerPoints[3 * c + 2] = nextCornerPoints[3 * c + 2] = owner->fDepth;
}

void ZSpaceResampleLayerBuffer::RotateLines() {
    if (resample)
        resample->RotateLines();
    std::swap(depth, nextDepth);
    std::swap(cornerPoints, nextCornerPoints);
    std::swap(lightingPoints, nextLightingPoints);
    std::swap(coverage, nextCoverage);
    std::swap(mask, nextMask);
    // The spans are copied, not swapped, so the next ones keep their old values until they are set
    // again.
    lightFirst = nextLightFirst;
    lightEnd = nextLightEnd;
    secondFirst = nextSecondFirst;
    secondEnd = nextSecondEnd;
    for (auto& slot : fShadows)
        for (auto& buffer : slot)
            if (buffer) {
                std::swap(buffer->current, buffer->next);
                // The recycled row holds rays of an earlier line, so its computed bytes must no
                // longer count as current.
                buffer->next->SetFlag(0);
            }
}

ShadowBuffer* ZSpaceResampleLayerBuffer::GetShadowBuffer(SInt32 slot, SInt32 caster) const {
    if (slot < 0 || slot > kZSpaceLightCount || caster < 0 ||
        size_t(caster) >= fShadows[slot].size())
        return nullptr;
    return fShadows[slot][size_t(caster)].get();
}

ZKT_END_NAMESPACE
