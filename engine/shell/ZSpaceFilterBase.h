// The base of the Z Space effects: a fixed layout of planes, spheres and a
// background, each placed in one 3D scene by the effect's key frames and
// transform, and the render that builds that scene and draws it.
#pragma once

#include "FilterShell.h"

#include <vector>

ZKT_BEGIN_NAMESPACE

class KeyFrame;
class Matrix4;
class ShellLayer;

class ZSpaceFilterBase : public FilterShell {
public:
    // Link modes of a layer.
    enum LinkMode : UInt8 {
        kLinkBackground = 0,
        kLinkFree = 1,
        kLinkInContainer = 2,
        kLinkInLayer1 = 3
    };
    // The "View" popup.
    static constexpr SInt32 kViewControl = 2;

    ZSpaceFilterBase(long layerCount, long planeCount, long fullSphereCount, long sphereCount,
                     long fullPlaneCount, long firstSphere);
    ~ZSpaceFilterBase() override;
    ZSpaceFilterBase(const ZSpaceFilterBase&) = delete;
    ZSpaceFilterBase& operator=(const ZSpaceFilterBase&) = delete;

    // Shell answers; each effect answers its own name.
    SInt32 Render(PixWorld& source, PixWorld& destination) override;
    UInt8 IsMPFilter() override { return 1; }
    ControlNumberingType ControlIndexingMethod() override { return 3; }
    UInt32 GetNumberAltLayersinAVX() const override { return 5; }
    void HasAVXGeometrics(bool& geometrics, bool& second) override {
        geometrics = false;
        second = false;
    }
    SInt32 MapControlID(SInt16 index) override = 0;

    // What each effect names and fills.
    virtual long GetLinkControl(long layer) = 0;
    virtual long GetLayerControl(long layer) = 0;
    virtual long GetFacesControl(long sphere) = 0;
    virtual long GetMotionBlurLevel() = 0;
    virtual float GetShutterAngle() = 0;
    virtual bool BackgroundHasRotation() { return true; }
    virtual bool HasSphereWrapping() { return false; }
    virtual void SetupSceneKeyFrame(KeyFrame& keyFrame, float time) = 0;
    virtual void SetupLayerMatrix(KeyFrame& sceneKeyFrame, Matrix4& matrix, long layer,
                                  bool isBackground, bool isSphere, float time) = 0;
    virtual void SetupLayerKeyFrame(long layer, bool isBackground, bool isSphere, float time) = 0;

    bool IsSphereLayer(long layer) const {
        return layer >= mPlaneCount && layer < mPlaneCount + mSphereCount;
    }
    bool IsBackgroundLayer(long layer) const { return layer >= mPlaneCount + mSphereCount; }
    long GetPlaneCount() const { return mPlaneCount; }
    long GetSphereCount() const { return mSphereCount; }
    long GetLayerCount() const { return mLayerCount; }
    bool HasFullGeometryControls(long layer) const {
        return layer < mFullPlaneCount ||
               (layer >= mFirstSphere && layer < mFirstSphere + mFullSphereCount);
    }
    // Deletes every layer image (checking it back in) and layer key frame.
    void ReleaseLayerObjects();
    static UInt8 ChoiceMinusOne(UInt8 value) { return static_cast<UInt8>(value - 1); }

    // Control values into a key frame. A control index of 0 or less leaves
    // the parameter at its dictionary default (hold interpolation).
    void SetKeyFrameParamFromControl(KeyFrame& keyFrame, unsigned long id, short control,
                                     float scale, float time);
    void SetKeyFramePointParamsFromControl(KeyFrame& keyFrame, unsigned long xID, unsigned long yID,
                                           short control, float time);
    void SetKeyFrameColorParamFromControl(KeyFrame& keyFrame, unsigned long id, short control,
                                          float time);
    void SetKeyFrameChoiceParamFromControl(KeyFrame& keyFrame, unsigned long id, short control);
    void SetKeyFrameCheckboxParamFromControl(KeyFrame& keyFrame, unsigned long id, short control);

    // The key-frame writes the Z Space effects share. A scale pair: both
    // written, unlocked (which copies each value along its master cycle)
    // and written again, Y from X while locked.
    void SetScalePairParams(KeyFrame& keyFrame, short scaleX, short scaleY, bool locked,
                            float time);
    // The container's transform from its eleven rows at first ("Lock
    // Scale", scale X and Y, position XY and Z, tumble, spin, rotate, "Lock
    // Pivot to Position", pivot XY and Z), its pivot the position while
    // locked; the camera no control sets is held at its defaults.
    void SetContainerTransformParams(KeyFrame& keyFrame, short first, float time);
    // A layer's pivot: its position while locked, else its own; then its
    // depth again, which unlocking the pivot overwrote.
    void SetLayerPivotParams(KeyFrame& keyFrame, short position, short positionZ, short pivot,
                             short pivotZ, bool locked, float time);
    // A layer's crop: the top-left corner at the time, the bottom-right
    // corner at its current value, as the margins right of and below it.
    void SetLayerCropParams(KeyFrame& keyFrame, short topLeft, short bottomRight, float time);
    // The scene's shadows from the method popup at first and its five value
    // controls after it: the switch alone when off.
    void SetSceneShadowParams(KeyFrame& keyFrame, short first, float time);
    // The layer's own geometry, then what its link (free, in the container,
    // in the first layer) puts it in.
    void PostLinkedGeometry(KeyFrame& sceneKeyFrame, Matrix4& matrix, long layer);
    // A background layer (link "Background") keeps its apparent size at any
    // depth (its scale times (d + z) / d for the camera distance d and its
    // position Z control at the time) and is gone once it reaches the camera.
    void PostBackgroundGeometry(Matrix4& matrix, long layer, short positionZ, float time);

protected:
    const long mLayerCount;
    const long mPlaneCount;
    const long mFullSphereCount;
    const long mSphereCount;
    const long mFullPlaneCount;
    const long mFirstSphere;

    float mCurrentTime = 0;
    std::vector<short> mLayerOn;
    std::vector<unsigned char> mLinkMode;
    std::vector<ShellLayer*> mLayerImages;
    std::vector<KeyFrame*> mLayerKeyFrames;
    const PixWorld* mDestination = nullptr;
};

ZKT_END_NAMESPACE
