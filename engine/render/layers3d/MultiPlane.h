// The scene of the 3D layer compositor: the layers placed in depth for one
// output frame, the scene lights and the distant scene shadow read from the
// effect's key frame, the motion-blur snapshots, and the bands of
// destination lines it renders in.
#pragma once

#include "MultiPlaneLayer.h"
#include "ZSpaceLayer.h"
#include "ZSpaceShadowData.h"
#include "jobs/LineGroup.h"
#include "platform/DynamicArray.h"

#include <memory>

ZKT_BEGIN_NAMESPACE

class BaseKeyFrame;
class MotionBlurPixMap;
class MultiPlaneLayer;
class ZSpaceSphereLayer;

class MultiPlane : public LineGroup {
public:
    enum { kMaxSnapShotExponent = 4 };

    // An empty scene for the destination; reads the lights, the shutter and
    // motion blur (and, without motion blur, the scene shadow) from the key
    // frame. Throws after posting the memory alert when memory runs out.
    MultiPlane(Host* host, const PixWorld* destination, BaseKeyFrame& keyFrame);
    ~MultiPlane() override;
    MultiPlane(const MultiPlane&) = delete;
    MultiPlane& operator=(const MultiPlane&) = delete;

    MultiPlaneLayer* AddFlatLayer(const PixWorld& source, MultiPlaneLayerData& data,
                                  const PixWorld* second, bool flag);
    ZSpaceSphereLayer* AddSphereLayer(const PixWorld& source, const PixWorld& second,
                                      SphereDistortionData* sphere, ZSpaceLayerData* data,
                                      bool flag);
    // The current light blocks (snapshot -1) or those of a snapshot record.
    void ExtractLightData(ZSpaceLayerData& data, SInt32 snapshot);
    // After every layer is in: 2^exponent snapshots (exponent 1..4; one less
    // at low quality beyond 4 snapshots); 0 does nothing.
    void SetMotionBlur(SInt32 exponent);
    // The scene shadow from the key frame; for a snapshot (0 or more) also
    // the lights, and both into that snapshot's record.
    void SetSnapShotData(SInt32 snapshot, BaseKeyFrame& keyFrame);
    void SetFlatLayerSnapshot(MultiPlaneLayerData& data, SInt32 layerIndex, SInt32 snapshot);
    // Renders the scene into the destination.
    virtual void Process();
    void ProcessSnapshot();
    // Tints a pixel by a scene shadow of the given amount (0..full scale).
    void ApplyShadow(EnginePixel* pixel, UInt32 amount) const;
    void CleanUp();

    const PixWorld* GetDest() const { return fDestination; }
    SInt32 GetDestWidth() const;
    SInt32 GetDestHeight() const;
    SInt32 GetGridWidth() const { return fGridWidth; }
    SInt32 GetGridHeight() const { return fGridHeight; }
    SInt32 GetLayerCount() const { return fLayerCount; }
    // Null outside 0 .. count - 1 or before the layer array is built.
    ZSpaceLayer* GetLayer(SInt32 i) const;
    // The i-th layer added, whether or not the layer array is built yet.
    ZSpaceLayer* GetAddedLayer(SInt32 i) const;
    ZSpaceLayer* GetFirstLayer() const { return fFirstLayer; }
    bool GetDoingMP() const { return fDoingMP; }
    SInt32 GetZSubSample() const { return fZSubSample; }
    SInt32 GetZSubSampleCount() const { return fZSubSampleCount; }
    SInt32 GetSoftZSubSampleCount() const { return fSoftZSubSampleCount; }
    bool HasShadows() const { return fHasShadows; }
    bool LightsCastShadows() const { return fLightsCastShadows; }
    bool GetHasBlackShadow() const { return fHasBlackShadow; }
    UInt32 GetShadowIntensity() const { return fShadowIntensity; }
    UInt32 GetShadowFactor() const { return fShadowFactor; }
    const ZSpaceShadowData* GetShadowData() const { return &fShadowData; }
    // Shadow set-up may rebuild the soft light's samples.
    ZSpaceShadowData* GetShadowData() { return &fShadowData; }
    void SetCoincidentShapeFlag() { fCoincidentShapeFlag = true; }
    bool GetCoincidentShapeFlag() const { return fCoincidentShapeFlag; }
    void SetNeedsCompositeOn() { fNeedsComposite = true; }
    bool HasMotionBlur() const { return fMotionBlur; }
    SInt32 GetNumSnapShots() const { return fSnapShotCount; }
    float GetShutterTime() const { return fShutterTime; }
    const SpotLightDataBlock* GetSpotLightDataBlock(SInt32 light) const;
    const LightApplyDataBlock* GetLightApplyDataBlock(SInt32 light) const;
    const FindEdgesDataBlock* GetFindEdgesDataBlock(SInt32 light) const;
    const ShadowSourceBlurDataBlock* GetShadowSourceBlurDataBlock(SInt32 light) const;
    // Null for a light or snapshot outside the records.
    const SpotLightDataBlock* GetSnapshotSpotLightDataBlock(SInt32 light, SInt32 snapshot) const;
    const LightApplyDataBlock* GetSnapshotLightApplyDataBlock(SInt32 light, SInt32 snapshot) const;
    const FindEdgesDataBlock* GetSnapshotFindEdgesDataBlock(SInt32 light, SInt32 snapshot) const;
    const ShadowSourceBlurDataBlock* GetSnapshotShadowSourceBlurDataBlock(SInt32 light,
                                                                          SInt32 snapshot) const;

private:
    void Construct(BaseKeyFrame& keyFrame);
    void MakeZSpaceLayerArray();
    void GetSnapShotData(SInt32 snapshot);
    bool HasMotion() const;
    void SetupShadows();
    // Every layer's shadow records for the current snapshot.
    void SetupLayerShadows();
    // One band task per line group, on the job queue when there is one.
    void RenderBands();
    // Appends a layer the list takes over.
    void AppendLayer(ZSpaceLayer* layer);
    // The snapshot exponent made safe for the records, then one less at low
    // quality beyond 4 snapshots.
    SInt32 SnapShotExponentFor(SInt32 exponent);
    void ReadShadowSettings(BaseKeyFrame& keyFrame);
    const SnapShotData* Record(SInt32 light, SInt32 snapshot) const;

    const PixWorld* fDestination = nullptr;
    std::unique_ptr<DynamicArray> fLayerList; // of ZSpaceLayer*, owned
    std::unique_ptr<ZSpaceLayer*[]> fLayerArray;
    ZSpaceLayer* fFirstLayer = nullptr;
    SInt32 fLayerCount = 0;
    UInt32 fShadowIntensity = 0;
    SInt32 fGridWidth = 1;
    SInt32 fGridHeight = 1;
    SInt32 fZSubSample = 3;
    SInt32 fZSubSampleCount = 8;
    SInt32 fSoftZSubSampleCount = 4;
    ZSpaceShadowData fShadowData;
    bool fHasShadows = false;
    bool fLightsCastShadows = false;
    bool fHasBlackShadow = false;
    bool fDoingMP = false;
    UInt32 fShadowFactor = 0;
    bool fCoincidentShapeFlag = false;
    SInt32 fSnapShotCount = 1;
    SInt32 fSnapShotExponent = 0;
    float fShutterTime = 0;
    bool fMotionBlur = false;
    std::unique_ptr<MotionBlurPixMap> fAccumulation;
    FindEdgesDataBlock fFindEdges[kZSpaceLightCount];
    LightApplyDataBlock fLightApply[kZSpaceLightCount];
    SpotLightDataBlock fSpotLights[kZSpaceLightCount];
    ShadowSourceBlurDataBlock fShadowBlur[kZSpaceLightCount];
    std::unique_ptr<SnapShotData[]> fSnapShots;
    bool fNeedsComposite = false;
};

ZKT_END_NAMESPACE
