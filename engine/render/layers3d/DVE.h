// The layer renderer that places an image layer in 3D: the source is
// edge-blended, flipped and bordered, then resampled through the layer's
// 4x4 transform with its lights, a drop shadow and motion-blur snapshots.
// It also hands the layer to a MultiPlane scene and draws the single faces
// of the cube and the page turn. The shadow renderers derive from it.
#pragma once

#include "ZktConfig.h"
#include "foundation/Geometry2D.h"
#include "render/BaseMatrixRenderer.h"
#include "render/BaseShapeRenderer.h"
#include "render/edges/LightDataBlocks.h"
#include "render/filters/FindEdgesDataBlock.h"
#include "render/resampling/DistortionData.h"

#include <memory>

ZKT_BEGIN_NAMESPACE

class FlatLight;
class MultiPlane;
struct MultiPlaneLayerData;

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

    // Draws the layer into the destination given at construction; the mask's
    // alpha, when given, limits the drawn layer. Always answers 1.
    UInt8 DrawDVE(const PixWorld& src, bool srcHasAlpha, FaceFlip flip, PixWorld* mask);
    // The quad resample with its motion-blur snapshots; offset and frame are
    // both null or both given.
    void DrawFrame(const PixWorld& src, const PixWorld& dst, LongPoint* offset, ShortRect* frame);
    void ApplyDownStreamMask(PixWorld*) {}
    // Shutter angle non-zero and motion blur on.
    bool HasMotionBlur();

    // The effect's own snapshots for every later draw; the tables stay the
    // caller's and must outlive the draws. The count is kept within 1..16.
    void SetMotionBlur(SInt32 count, Matrix4* matrices, QuadriLateral* polygons, SInt32 binarySplit,
                       bool adaptive);
    // An unlit, unshadowed, motionless pure translation of the source box.
    bool CanComposite(const PixWorld& src);
    // The layer, and with motionBlur its snapshots, into the scene; nothing
    // is added for a layer that is never visible.
    void AddLayerToMultiPlane(MultiPlane& plane, const PixWorld& src, const PixWorld& dst,
                              bool opaque, FaceFlip flip, bool motionBlur);
    // One snapshot of a layer already in the scene; the caller has set the
    // key frame's time and prepared the source.
    void AddMBSnapshotMultiPlane(MultiPlane& plane, const PixWorld& src, const PixWorld& dst,
                                 bool opaque, SInt32 layerIndex, SInt32 snapshot);

    // Border sizes in pixels: whole (rounded up) and their fractions.
    SInt32 ComputeBorderPixelsH();
    SInt32 ComputeBorderPixelsV();
    float ComputeBorderSubPixelH();
    float ComputeBorderSubPixelV();
    // A four-corner rectangle grown by the border on every side.
    void SetPolyToBorder(Vector2* rectPoly);
    // Widened by the whole border on the right and bottom.
    void SetRectToBorder(ShortRect& r);
    void SetRectToBorder(FloatRect& r);

    void SetSourceHasAlpha(bool hasAlpha) { fSourceHasAlpha = hasAlpha; }

    bool GetSourceHasAlpha() const { return fSourceHasAlpha; }
    FaceFlip GetFaceFlip() const { return fFaceFlip; }
    void SetFaceFlip(FaceFlip flip) { fFaceFlip = flip; }
    const FindEdgesDataBlock& GetFindEdgesData(int i) const { return fFindEdges[i]; }
    const LightApplyDataBlock& GetLightApplyData(int i) const { return fLightApply[i]; }
    const SpotLightDataBlock& GetSpotLightData(int i) const { return fSpotLights[i]; }
    const DistortionData& GetDistortionData() const { return fDistortion; }
    bool GetMotionBlurSet() const { return fMotionBlurSet; }
    bool GetFlag() const { return fFlag; }

protected:
    void DrawBlurPolygon(Vector2* dstPoly, const PixWorld& src, const PixWorld& dst,
                         bool doMotionBlur, MotionBlurResampleType type, SInt32 binarySplit,
                         QuadriLateral* snapshotPolys, SInt32 snapshotCount,
                         Matrix4* snapshotMatrices);
    // Whether any of the three lights changes the layer.
    bool HasSpotLight();
    bool HasCrop();
    // A flipped copy of src in dst, which has src's size.
    void FlipSource(const PixWorld& src, const PixWorld& dst, FaceFlip flip);
    // One face: src into the quadrilateral of dst; opacity in percent.
    void DrawFrame(Vector2* corners, const PixWorld& dst, const PixWorld& src, FlatLight* light,
                   float opacity, UInt8 alphaMatters, PixWorld* mask);
    // The drop shadow of one face into the destination.
    void DrawFaceShadow(Vector2* corners, const PixWorld& src, float opacity, PixWorld* mask);
    // The corners and matrix of the layer at the current time plus offset.
    void PolygonAtOffsetTime(const PixWorld& src, ShortRect frame, float offset, Vector2* poly,
                             Matrix4* matrixOut);

    // Moves the key frame and the matrix to time t.
    void MoveToTime(float t);
    // The layer's four corners in frame at the key frame's current time.
    void LayerPolygon(Vector2* poly, ShortRect frame, ShortRect source);
    // The source with the border around it (and, keeping the crop,
    // nothing outside the crop) in dst.
    void PrepareBorder(const PixWorld& src, PixWorld& dst, bool keepCrop);

private:
    friend class DVETestAccess; // tests reach the border and the layer record

    void ExtractMultiPlaneLayerData(MultiPlaneLayerData* data, const PixWorld& src,
                                    const PixWorld& dst, bool knownOpaque);
    void OffsetMatrix(const PixWorld& src, const PixWorld& dst);
    // The three lights from the key frame, the used ones packed first.
    void RefillLights(ShortRect bounds);
    // The width of the host's frame in its own units.
    float FrameWidth();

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
