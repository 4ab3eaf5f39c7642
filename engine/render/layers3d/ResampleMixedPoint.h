// The resolver of pixels where layers meet, cross or coincide: it collects
// the layers that cover the pixel, shades each once, cuts the pixel into
// N x N sub-samples, takes the nearest layer at each (peeling the ones
// behind through translucent ones) and averages the sub-samples.
#pragma once

#include "ZSpaceLayerData.h"
#include "foundation/Geometry2D.h"
#include "foundation/PixTypes.h"

#include <memory>
#include <vector>

ZKT_BEGIN_NAMESPACE

class LayeredComposite;
class LayersProcessedList;
class MultiPlane;
class ZSpaceLayer;
class ZSpaceResampleLayerBuffer;
class ZSpaceResampleTask;

class ResampleMixedPoint {
public:
    // Throws std::bad_alloc when memory runs out.
    ResampleMixedPoint(MultiPlane& scene, ZSpaceResampleTask& task);
    virtual ~ResampleMixedPoint() = default;
    ResampleMixedPoint(const ResampleMixedPoint&) = delete;
    ResampleMixedPoint& operator=(const ResampleMixedPoint&) = delete;

    // No depth limit at a corner yet.
    static constexpr float kNoLimit = -1e20f;

    void Begin(SInt32 line, SInt32 column);
    void AddFirstCornerLayer(ZSpaceLayer* layer);
    // True when the layer was added as a new covering layer.
    bool AddCornerLayer(ZSpaceLayer* layer);
    void AddLayer(ZSpaceLayer* layer, ZSpaceResampleLayerBuffer& buffer);
    // Covering or a corner layer that does not cover.
    bool Contains(const ZSpaceLayer* layer) const;
    bool IsCoincidentWithMember(const ZSpaceLayer* layer) const;
    bool GetSingleLayer(ZSpaceLayer*& out) const;
    bool HasCompositeModes() const;
    void MarkProcessed(LayersProcessedList& processed) const;
    // The pixel's colour: over the colour pixel holds, or (without
    // background) the covering layers alone, these then taken as processed.
    void Resolve(EnginePixel& pixel, bool overBackground);

    SInt32 GetCoveringCount() const { return fCount; }
    SInt32 GetLayerCount() const { return fLayerCount; }
    // Per corner: top left, top right, bottom left, bottom right.
    float GetDepthLimit(SInt32 corner) const { return fDepthLimit[corner]; }
    SInt32 GetSubsampleCount() const { return fN; }
    ZSpaceLayer* const* GetCovering() const { return fCovering.data(); }
    ZSpaceResampleTask& GetTask() const { return *fTask; }

    // What a shadowed layer's own shading leaves for its slot: the colour,
    // its copy before lights and shadows, the scene-shadow byte and each
    // light's level before the shadows of the pixel's layers.
    void SetShaded(SInt32 slot, const EnginePixel& colour, const EnginePixel& unlit);
    void SetShadowByte(SInt32 slot, UInt8 u) { fShadowByte[size_t(slot)] = u; }
    void SetLightLevel(SInt32 slot, SInt32 light, UInt32 level) {
        fLevels[size_t(slot) * kLights + size_t(light)] = level;
    }

    // 1 - (1 - u)(1 - v) of two shadow bytes.
    static UInt32 ShadowUnion(UInt32 u, UInt32 v);
    // u united with the pair shadow of a caster of the given kind on the
    // receiver, from its nearer (front) or farther side; the sums of kind 3
    // are held at 255.
    static UInt32 PairShadow(UInt32 kind, UInt32 u, bool front, UInt32 s1, UInt32 s2, UInt32 s3,
                             UInt32 s4);

private:
    struct Fragment {
        EnginePixel colour;
        const LayeredComposite* compositor = nullptr;
    };

    // The layer's depth at sub-sample row j, column k of the pixel.
    float DepthAt(SInt32 slot, SInt32 j, SInt32 k) const;
    // The nearest slot at the sub-sample among those not used; -1 for none.
    SInt32 NearestSlot(SInt32 j, SInt32 k, bool skipUsed) const;
    void ShadeLayer(SInt32 slot, EnginePixel& out);
    // The shadows the pixel's layers throw on each other and the lights'
    // shadow bytes of the casters among them.
    void MutualShadows();
    void FillSubsamplePoints();
    // Slot s's colour at sub-sample (j, k): the shadows and the lights of
    // its point; nearest is clear for a slot the peel finds behind.
    EnginePixel SubsampleColour(SInt32 s, SInt32 j, SInt32 k, bool nearest);
    UInt32 ShadowAt(SInt32 s, SInt32 j, SInt32 k, bool nearest) const;
    UInt32 LevelAt(SInt32 s, SInt32 light, SInt32 j, SInt32 k) const;
    size_t PairAt(SInt32 slot, SInt32 other) const {
        return size_t(slot) * size_t(fLayerCount) + size_t(other);
    }
    size_t CasterAt(SInt32 slot, SInt32 light, SInt32 caster) const {
        return (size_t(slot) * kLights + size_t(light)) * size_t(fLayerCount) + size_t(caster);
    }
    // visit(nearest slot) for every sub-sample that some slot covers.
    template <class Visit> void ForEachSubsample(Visit visit);
    void CompositeSubsamples(EnginePixel& pixel);
    void MixSubsamples(EnginePixel& pixel);

    MultiPlane* fScene;
    ZSpaceResampleTask* fTask;
    SInt32 fLine = 0, fColumn = 0;
    SInt32 fLayerCount;
    SInt32 fCount = 0;
    std::vector<ZSpaceLayer*> fCovering;
    std::vector<ZSpaceLayer*> fOutside;
    std::vector<EnginePixel> fColours;
    std::vector<float> fCornerDepths; // four per slot
    std::vector<UInt8> fInSet;        // per layer index
    std::vector<UInt8> fUsed;         // per slot
    std::vector<UInt8> fCoincidence;  // [j * n + i]: slot j's layer coincides with slot i's, lower
    std::vector<Fragment> fFragments;
    std::vector<float> fRamp;
    static constexpr size_t kLights = kZSpaceLightCount;
    std::vector<EnginePixel> fSecond; // per slot: before lights and shadows
    std::vector<UInt8> fShadowByte;   // per slot
    std::vector<UInt32> fLevels;      // per slot and light
    std::vector<UInt8> fShadowMode;   // per slot: 0 none, 1 hard, 2 soft
    // Per slot and other slot: the other's shadow on this one.
    std::vector<UInt8> fKind, fSoft, fS1, fS2, fS3, fS4;
    // Per slot, light and caster index: the light's shadow bytes.
    std::vector<UInt8> fNear, fFar;
    std::vector<Vector3> fPoints; // per slot: N x N sub-sample points
    std::vector<UInt8> fHasPoints;
    bool fSoftSceneShadow = false;
    float fDepthLimit[4] = {kNoLimit, kNoLimit, kNoLimit, kNoLimit};
    SInt32 fN;
    SInt32 fExponent;
    bool fCoincidentMode;
};

ZKT_END_NAMESPACE
