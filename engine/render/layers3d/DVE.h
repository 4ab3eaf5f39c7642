// The layer renderer that places an image layer in 3D: its lights, edge
// lights and resample request, and the tests that tell a drawing path
// whether the layer needs resampling, blending or a border. The shadow
// renderers derive from it for the layer placement.
#pragma once

#include "ZktConfig.h"
#include "foundation/Geometry2D.h"
#include "render/BaseMatrixRenderer.h"
#include "render/BaseShapeRenderer.h"
#include "render/edges/LightDataBlocks.h"
#include "render/filters/FindEdgesDataBlock.h"
#include "render/resampling/DistortionData.h"

ZKT_BEGIN_NAMESPACE

class DVE : public BaseShapeRenderer {
public:
    enum { kLightCount = 3 };

    DVE(Host* host, BaseKeyFrame& keyFrame, const Matrix4& matrix, const PixWorld& destination,
        bool flag);
    // The copy reads the same keyframe and destination.
    DVE(const DVE& other) = default;
    // Only the members declared here; host, keyframe, matrix and the shape
    // renderer's fields stay the target's.
    DVE& operator=(const DVE& other);
    ~DVE() override = default;

    // Resampling is needed for the polygons or for a face flip.
    virtual bool IsDistorted(Vector2* destination, Vector2* source);
    // False only when destination is exactly frame's rectangle from (0, 0).
    virtual bool IsNotFullFrame(ShortRect frame, Vector2* destination);
    virtual bool IsBlended();
    virtual bool HasSoftBorder();
    virtual bool HasPreBorder();

    bool GetSourceHasAlpha() const { return fSourceHasAlpha; }
    FaceFlip GetFaceFlip() const { return fFaceFlip; }
    void SetFaceFlip(FaceFlip flip) { fFaceFlip = flip; }
    const FindEdgesDataBlock& GetFindEdgesData(int i) const { return fFindEdges[i]; }
    const LightApplyDataBlock& GetLightApplyData(int i) const { return fLightApply[i]; }
    const SpotLightDataBlock& GetSpotLightData(int i) const { return fSpotLights[i]; }
    const DistortionData& GetDistortionData() const { return fDistortion; }
    bool GetMotionBlurSet() const { return fMotionBlurSet; }
    bool GetFlag() const { return fFlag; }

private:
    bool fSourceHasAlpha = false;
    FaceFlip fFaceFlip = eFaceFlipNone;
    FindEdgesDataBlock fFindEdges[kLightCount];
    LightApplyDataBlock fLightApply[kLightCount];
    SpotLightDataBlock fSpotLights[kLightCount];
    DistortionData fDistortion;
    bool fMotionBlurSet = false;
    bool fFlag = false;
};

ZKT_END_NAMESPACE
