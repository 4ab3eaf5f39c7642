// Draws a rectangular region of a source image into a destination as a
// quadrilateral, seen through a camera and motion-blurred over up to 16
// snapshots: rectangles through the 2D resamplers, one perspective polygon
// through its matrix, or every snapshot through its own matrix, summed.
// Without a camera in the record the layer is drawn flat: no corner is
// behind a camera and there is no horizon.
#pragma once

#include "DistortionData.h"
#include "PolygonMatrix.h"
#include "image/PixWorld.h"
#include "jobs/HostDependent.h"
#include "render/lighting/SpotLight.h"
#include "image/Matrix4.h"

#include <memory>

ZKT_BEGIN_NAMESPACE

class ResampleProcess;
struct MultiPlaneLayerData;

class PolygonBlur : public HostDependent {
public:
    static constexpr SInt32 kMaxSnapShots = 16;
    static constexpr SInt32 kMaxLights = 3;

    PolygonBlur(Host* host, const PixWorld& destination, const PixWorld** lightWorlds,
                DistortionData& data, bool initialise, bool skipCameraTest);
    // A flat layer of the 3D compositor: one snapshot without motion blur,
    // its polygon, camera and light count from the layer's record.
    PolygonBlur(Host* host, const PixWorld& destination, const PixWorld** lightWorlds,
                MultiPlaneLayerData* layer, bool initialise);
    ~PolygonBlur() override;
    // The arrays, lights and matrix are owned once: no copies.
    PolygonBlur(const PolygonBlur&) = delete;
    PolygonBlur& operator=(const PolygonBlur&) = delete;

    // Draws the source; true when the first band stopped on a user abort,
    // false when it finished or nothing was drawn.
    bool Render(const PixWorld& source);
    // The shutter-open polygon has two consecutive edges within one degree
    // of parallel (a camera of a vanishing scale never sees it so).
    bool IsEdgeView(Matrix4& camera) const;
    // The next snapshot of a 3D layer: its polygon, camera and light count.
    virtual void ResetSnapShot(MultiPlaneLayerData& layer);

    SInt32 GetNumSnapShots() const { return fNumSnapShots; }
    SInt32 GetBinarySplit() const { return fBinarySplit; }
    MotionBlurResampleType GetMotionBlurResampleType() const { return fMotionBlurResampleType; }
    const Vector2* GetShutterOpenPoly() const { return fShutterOpenPoly; }
    const PixWorld* GetResamplePixMap() const { return fResamplePixMap; }
    bool GetDoMotionBlur() const { return fDoMotionBlur; }
    const Vector2* GetSourceRect() const { return fSourceRect; }
    const FloatRect& GetCropRect() const { return fCropRect; }
    const QuadriLateral* GetPolygonArray() const { return fPolygons; }
    Matrix4& GetMatrix() { return fMatrix; }
    // The camera the matrices see: none when the record brought none.
    Matrix4* GetCamera() { return fHasCamera ? &fMatrix : nullptr; }
    bool Is2D() const { return fIs2D; }
    PolygonMatrix* GetShutterOpenPolyMatrix() const { return fPolygonMatrix.get(); }
    const DistortionData& GetDistortionData() const { return fDistortionData; }
    UInt8 GetLayerTransparency() const { return fDistortionData.layerTransparency; }
    SInt32 GetLightCount() const { return fLightCount; }
    SpotLight* GetLight(SInt32 i) const { return fLights[i].get(); }
    // The lit form: its lights light the lines it draws.
    bool IsLit() const { return fLit; }
    // The union of the snapshots' spans, kept only for lit layers.
    bool GetPointsUsed(SInt32 line) const { return fPointsUsed[size_t(line)]; }
    SInt32 GetPointsStart(SInt32 line) const { return fPointsStart[size_t(line)]; }
    SInt32 GetPointsEnd(SInt32 line) const { return fPointsEnd[size_t(line)]; }
    bool HasPointsSpans() const { return fPointsUsed != nullptr; }

protected:
    void Init(const Vector2* sourceRect, const PixWorld& destination, bool skipCameraTest);
    void Init1(const Vector2* sourceRect, const PixWorld& destination);
    void Init2(const PixWorld& destination);
    bool RenderRectangles(const PixWorld& source);
    void ComputeBounds(ResampleProcess& process, PolygonMatrix* const* matrices,
                       QuadriLateral* polygons);
    void ResampleUWPMInit(const PixWorld& destination);
    virtual bool ResampleUsingWeightedPixMap(const PixWorld& source);
    // The weighted-pixel-map draw through the given matrices, one per
    // snapshot (set up here); lit: they are the lit ones, which light the
    // lighting snapshot's lines.
    bool ResampleSnapshots(const PixWorld& source, PolygonMatrix* const* matrices, bool lit);
    virtual void InitLightLimits(bool* used, SInt32* start, SInt32* end);
    void TakeLayer(const MultiPlaneLayerData& layer);
    void SetShutterOpenPolyMatrix(std::unique_ptr<PolygonMatrix> matrix) {
        fPolygonMatrix = std::move(matrix);
    }
    void SetIs2D(bool is2D) { fIs2D = is2D; }
    const PixWorld** GetLightWorlds() const { return fLightWorlds; }
    bool IsFromMultiPlane() const { return fFromMultiPlane; }
    Matrix4* SnapshotCamera(SInt32 i) {
        return fSnapshotCameras != nullptr ? &fSnapshotCameras[i] : GetCamera();
    }

private:
    SInt32 fNumSnapShots = 1;
    SInt32 fBinarySplit = 0;
    MotionBlurResampleType fMotionBlurResampleType = 0;
    const Vector2* fShutterOpenPoly = nullptr;
    PixWorld fWorkWorld; // not used by this class
    const PixWorld* fResamplePixMap = nullptr;
    const PixWorld* fDestinationWorld = nullptr;
    bool fAllow2D = true;
    bool fDoMotionBlur = false;
    Vector2 fSourceRect[4];
    FloatRect fCropRect;
    QuadriLateral fPolygons[kMaxSnapShots];
    bool fPerSnapshotPolygons = false;
    Matrix4 fMatrix; // the camera
    bool fHasCamera = false;
    Matrix4* fSnapshotCameras = nullptr;
    bool fValid = false;

protected:
    // Snapshot i's lines are the i-th destination height of each block.
    std::unique_ptr<bool[]> fSnapshotUsedBlock;
    std::unique_ptr<SInt32[]> fSnapshotStartBlock;
    std::unique_ptr<SInt32[]> fSnapshotEndBlock;
    bool* fSnapshotUsed[kMaxSnapShots] = {};
    SInt32* fSnapshotStart[kMaxSnapShots] = {};
    SInt32* fSnapshotEnd[kMaxSnapShots] = {};
    // The lines the lights may reach: the snapshots' own.
    bool* fLightUsed[kMaxSnapShots] = {};
    SInt32* fLightStart[kMaxSnapShots] = {};
    SInt32* fLightEnd[kMaxSnapShots] = {};
    std::unique_ptr<bool[]> fPointsUsed;
    std::unique_ptr<SInt32[]> fPointsStart;
    std::unique_ptr<SInt32[]> fPointsEnd;
    SInt32 fLightCount = 0;
    std::unique_ptr<SpotLight> fLights[kMaxLights];
    bool fLit = false;

private:
    const PixWorld** fLightWorlds = nullptr;
    bool fIs2D = false;
    std::unique_ptr<PolygonMatrix> fPolygonMatrix;
    DistortionData fDistortionData;
    // The polygons with their bounds clipped to the destination.
    QuadriLateral fSnapshotPolygons[kMaxSnapShots];
    bool fFromMultiPlane = false;
};

ZKT_END_NAMESPACE
