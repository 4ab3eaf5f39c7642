// The abstract layer of a Z-space scene: one image placed in 3D space, flat
// or on a sphere. The scene owns its layers and drives them through the
// motion-blur snapshots; the band renderer asks every layer, line by line,
// where it covers the destination, how deep it lies, what colour it has at
// a pixel and how lights and shadows fall on it. The scene, the band
// renderer and the shadow code read the common state directly.
#pragma once

#include "ZSpaceLayerData.h"
#include "foundation/Geometry2D.h"
#include "image/PixWorld.h"

#include <memory>

ZKT_BEGIN_NAMESPACE

class AlphaMap;
class BaseKeyFrame;
class BaseResample;
class CastShadow;
class FilterUtil;
class FixedDistortionMap;
class Host;
class LayeredComposite;
class LayersProcessedList;
class MultiPlane;
class Plane;
class RectangleMapper;
class ResampleMixedPoint;
class ThreeDLight;
class ZSpaceResampleLayerBuffer;
class ZSpaceResampleTask;
struct MultiPlaneLayerData;
struct SphereDistortionData;

class ZSpaceLayer {
public:
    enum { kMaxSnapShots = 16 };
    enum LayerKind : UInt8 { kFlatLayer = 0, kSphereLayer = 1 };

    // With copyFlag the layer keeps its own copy of the source. Throws an
    // LException when memory runs out.
    ZSpaceLayer(MultiPlane* scene, const PixWorld& source, const ZSpaceLayerData* data,
                SInt32 index, bool copyFlag);
    virtual ~ZSpaceLayer();
    ZSpaceLayer(const ZSpaceLayer&) = delete;
    ZSpaceLayer& operator=(const ZSpaceLayer&) = delete;

    // What the layer needs to render the current snapshot: its per-line
    // coverage and, for a flat layer, its resampler and map.
    virtual void PrepareSnapShot() = 0;
    // The visibility pass of one corner row into the task's buffers.
    virtual void ResampleLine(SInt32 line, ZSpaceResampleTask& task) = 0;
    // The layer's colour at one edge pixel into the point's entry slot.
    virtual void ResamplePixel(SInt32 line, SInt32 column, ResampleMixedPoint& point, SInt32 slot,
                               ZSpaceResampleLayerBuffer& buffer) = 0;
    virtual void SetSnapShot(SInt32 snapshot, MultiPlaneLayerData& data) = 0;
    virtual void SetSphereSnapShot(SphereDistortionData* sphere, ZSpaceLayerData* data,
                                   SInt32 snapshot, bool, bool) = 0;
    virtual void SetupRectangleMapper(RectangleMapper& mapper) = 0;
    // Each of the layer's lights sets up the shadow the caster throws on
    // this layer.
    virtual void SetupCastShadows(ZSpaceLayer* caster, SInt32 slot, SInt32 casterIndex) = 0;
    virtual void FindCoincidentLayers() = 0;
    virtual bool HasUnprocessedCoincidentLayer(LayersProcessedList& processed) = 0;
    virtual void RestoreSnapShot(SInt32 snapshot) = 0;
    // Releases every per-snapshot object; may run twice.
    virtual void CleanUp() = 0;
    // Whether the layer changes between the first and the last snapshot.
    virtual bool HasMotion() = 0;
    virtual void InitLineLightLimits(SInt32 line, ZSpaceResampleLayerBuffer& buffer,
                                     RectangleMapper& mapper) = 0;
    // The next light span of a line whose light limits another thread has
    // set: reads them only. Without lights of its own nothing is lit.
    virtual void ReadLineLightSpan(SInt32 line, ZSpaceResampleLayerBuffer& buffer) const;
    virtual void InitLights() = 0;
    // Null for a sphere layer.
    virtual Plane* GetPlane() = 0;
    virtual void CastShadowByIndex(SInt32 casterIndex, SInt32 line, SInt32 column, UInt8 value,
                                   UInt8* first, UInt8* second,
                                   ZSpaceResampleLayerBuffer& buffer) = 0;
    virtual void CastShadowByLayer(ZSpaceLayer* caster, SInt32 line, SInt32 column, UInt8 value,
                                   UInt8* a, UInt8* b, UInt8* c, UInt8* d,
                                   ZSpaceResampleLayerBuffer& buffer) = 0;
    virtual void SetSphereDistortion(SInt32 snapshot, SphereDistortionData* data);
    // The 3D point of the layer surface seen at a destination position.
    virtual void MapToWorld(Vector3& out, float line, float column) = 0;
    // The scene shadow the layer of that index throws on this one; null
    // while none is set up.
    virtual const CastShadow* SceneCastShadow(SInt32 casterIndex) const;

    // The shadow set-up of a snapshot, in the order the scene calls them.
    void AllocateShadowTables();
    void ResetShadowFlags();
    void SetSceneShadowCasterCount(SInt32 casters);
    void AllocateSceneShadows();
    void SetupSceneShadow(ZSpaceLayer* caster, SInt32 slot, SInt32 casterIndex);
    void AllocateLightShadows();
    void FinishShadowSetup(bool sphereCasters);
    // Darkens or tints a pixel by the union of the scene shadows on it.
    void ApplySceneShadow(SInt32 line, SInt32 column, EnginePixel& pixel,
                          ZSpaceResampleLayerBuffer& buffer) const;
    // The union of the scene shadows at a receiver pixel, 0..255.
    UInt32 SceneShadowAt(SInt32 line, SInt32 column, ZSpaceResampleLayerBuffer& buffer) const;
    SInt32 GetCastShadowCount() const { return fCastShadowCount; }
    // The caster's alpha blurred for light i's shadows, built on first use
    // within the snapshot; null when the light's shadow-source blur is 0
    // and the caster's own alpha serves. Throws after the host's memory
    // alert when the map cannot be made.
    AlphaMap* GetShadowSourceAlpha(SInt32 light);
    // A sphere caster's alpha blurred by the scene shadow's softness.
    void MakeSceneShadowSource();
    AlphaMap* GetSceneShadowSource() const { return fSceneShadowSource.get(); }
    // Cuts a shadow's per-row spans (rows and columns of box) to the
    // columns this layer covers.
    void ClipShadowSpans(UInt8* used, SInt32* start, SInt32* end, const ShortRect& box) const;

    // The layer's depth at a corner of the buffer's current (top) or next
    // row; one depth for a layer mapped by a rectangle mapper.
    float CornerDepth(bool top, SInt32 column, const ZSpaceResampleLayerBuffer& buffer) const;

    const PixWorld* GetSource() const { return fSource; }
    // The scene that owns the layer.
    MultiPlane* GetMultiPlane() const { return fScene; }
    LayeredComposite* GetBlendCompositor() const { return fBlendCompositor.get(); }

    bool fRectangleMapperFlag = false;
    std::unique_ptr<FilterUtil> fSourceUtil;
    ZSpaceLayer* fNextLayer = nullptr; // insertion order, set by the scene
    SInt32 fLayerIndex = 0;
    SInt32 fOpacity = 0; // 0..256
    bool fFullyOpaque = false;
    bool fSourceOpaque = false;
    UInt8 fTransparencyMode = 0;
    bool fMasked = false;
    const PixWorld* fSource = nullptr;
    PixWorld fOwnSource;
    std::unique_ptr<FixedDistortionMap> fDistortionMap;
    std::unique_ptr<UInt8[]> fLineUsed; // per destination line
    std::unique_ptr<SInt32[]> fLineStart;
    std::unique_ptr<SInt32[]> fLineEnd;
    SInt32 fGridWidth = 0;
    SInt32 fDestWidth = 0;
    SInt32 fDestHeight = 0;
    SInt32 fSourceWidth = 0;
    SInt32 fSourceHeight = 0;
    MultiPlane* fScene = nullptr;
    bool fCastsSceneShadow = false;
    bool fShadowOnly = false;
    bool fReceivesSceneShadow = false;
    bool fMayReceiveSceneShadow = false;
    bool fShadowed = false;
    bool fReceivesLightShadows = false;
    SInt32 fCastShadowCount = 0;
    std::unique_ptr<CastShadow[]> fCastShadows; // the scene shadows on it
    std::unique_ptr<UInt8[]> fShadowKind;       // per scene layer
    std::unique_ptr<SInt32[]> fShadowRecord;    // per scene layer, -1 none
    bool fLightsCastShadowsOnIt = false;
    std::unique_ptr<UInt8[]> fCoincident; // per scene layer
    float fDepth = 0;
    ZSpaceLayerData fSnapShotData[kMaxSnapShots];
    ZSpaceLayerData fCurrentData;
    bool fScaleOutsideLight = false;
    Host* fHost = nullptr;
    bool fCoincidentWithEarlier = false;
    BaseResample* fResampler = nullptr; // owned by the concrete layer
    UInt8 fLayerKind = kFlatLayer;
    UInt8 fSphereRole = 0;
    ZSpaceLayer* fTwinLayer = nullptr;
    ThreeDLight* fLights[kZSpaceLightCount] = {}; // owned by the concrete layer
    SInt32 fLightCount = 0;
    bool fKeepCornerPoints = false;

protected:
    // What every CleanUp and the destructor release; each pointer is left
    // null, so it may run twice.
    void BaseCleanUp();
    // The coincident flags from scratch: one per scene layer that same
    // says lies where this one does; one before this sets the scene's flag.
    void MarkCoincidentLayers(bool (*same)(const ZSpaceLayer& self, const ZSpaceLayer& other));
    // Whether a layer marked coincident is not in the list yet.
    bool AnyCoincidentLayerUnprocessed(const LayersProcessedList& processed) const;

private:
    // A source-sized map of the source's alpha softened by an alpha process
    // of the key frame's settings.
    std::unique_ptr<AlphaMap> MakeShadowSource(BaseKeyFrame& settings);

    std::unique_ptr<AlphaMap> fShadowSources[kZSpaceLightCount];
    std::unique_ptr<AlphaMap> fSceneShadowSource;

    // Built once from the construction data and kept for the layer's life,
    // so every snapshot composites through the same modes.
    std::unique_ptr<LayeredComposite> fBlendCompositor;
};

ZKT_END_NAMESPACE
