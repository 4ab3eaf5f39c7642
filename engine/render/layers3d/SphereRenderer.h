// One sphere layer of a Z Space scene: turns the layer's key frame and
// transform into the scene's sphere mapping and layer records, decides
// whether the sphere can be seen and which faces are drawn, and hands it to
// the scene (or one motion-blur snapshot to the layer already there).
#pragma once

#include "SphereDistortionData.h"
#include "ZktConfig.h"
#include "render/BaseShapeRenderer.h"

ZKT_BEGIN_NAMESPACE

class KeyFrame;
class MultiPlane;
class ZSpaceLayer;

class SphereRenderer : public BaseShapeRenderer {
public:
    // The "Faces" choices.
    enum { kFront = 0, kBack = 1, kFrontAndBack = 2 };

    SphereRenderer(Host* host, KeyFrame& keyFrame, Matrix4& matrix, const PixWorld& destination,
                   long faces);
    ~SphereRenderer() override;
    SphereRenderer(const SphereRenderer&) = delete;
    SphereRenderer& operator=(const SphereRenderer&) = delete;

    // The main pass: adds the sphere with its lights to the scene, or adds
    // nothing and clears the visible flag. A back picture of another size
    // than the front is resampled to the front's size and kept here, so the
    // renderer must outlive the scene's processing in that case.
    void AddSphereToMultiPlane(MultiPlane& plane, const PixWorld& front, const PixWorld& back,
                               const PixWorld& destination);
    // One motion-blur snapshot of a sphere the main pass added.
    void AddSphereSnapShot(const PixWorld& front, const PixWorld& destination, ZSpaceLayer* layer,
                           long snapshot);

    bool IsVisible() const { return mVisible; }
    // The effective faces: Front and Back becomes Back with the camera inside.
    long GetFaces() const;
    const SphereDistortionData& GetMapping() const { return mMapping; }

private:
    void ComputeSphereGeometry(const ShortRect& frame);
    void SetOpacityLevels();
    // The scene's lights (current for snapshot -1), this layer's own
    // settings and the lights in use packed to the front.
    void FillLayerRecord(MultiPlane& plane, long snapshot, ZSpaceLayerData& layer);
    // Whether every number the geometry wrote is finite.
    bool MappingIsFinite() const;
    // The back picture at the front's size: back itself when the sizes
    // agree, else the resampled copy; null when that cannot be made.
    const PixWorld* BackAtFrontSize(const PixWorld& back);

    const PixWorld* mFrontLayer = nullptr;
    long mFaces;
    SphereDistortionData mMapping;
    bool mVisible = true;
    PixWorld mResampledBack; // the scene reads it until it is processed
};

ZKT_END_NAMESPACE
