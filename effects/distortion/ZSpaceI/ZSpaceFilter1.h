// "ZKT Z Space I": three flat planes and a background placed in one 3D
// scene, linked freely, into a common container or to the first plane, lit
// by two spotlights, casting shadows on one another and blurred by motion.
#pragma once

#include "distortion/common/ZSpaceSceneControls.h"
#include "shell/ZSpaceFilterBase.h"

ZKT_BEGIN_NAMESPACE

class KeyFrame;
class Matrix4;

namespace ZSpaceFilter1NS {

constexpr SInt32 kFilterID = 42;
constexpr SInt16 kControlCount = 127;
constexpr SInt16 kBannerPicture = 5118;

// The scene's controls, which the scene key frame reads.
using namespace zspacescene;
using namespace zspacescene::withblur;
enum : SInt32 { kCtlLightsCastShadows = 25, kCtlSpotlight1On = 103, kCtlSpotlight2On = 115 };

// One spotlight's controls, from its switch on.
struct SpotlightControls {
    SInt32 on, sourceXY, sourceZ, targetXY, width, intensity, colour, falloff, applyMode, applyMix;
};
extern const SpotlightControls kSpotlights[2];

// One layer's controls by role; -1 where the background has none.
struct LayerControls {
    SInt32 layer, lockScale, link, scaleX, scaleY, opacity, position, positionZ, tumble, spin,
        rotate, lockPivot, pivot, pivotZ, shadows, lights, ambient, cropTopLeft, cropBottomRight;
};
// Plane 1, Plane 2, Plane 3, Background.
extern const LayerControls kLayerControls[4];

// The persistent control ID of a control index; 0 outside the controls.
SInt32 ControlID(SInt16 index);

class ZSpaceFilter1 : public ZSpaceFilterBase {
public:
    ZSpaceFilter1() : ZSpaceFilterBase(4, 3, 0, 0, 3, 999) {}

    const char* GetFilterName() const override { return kStrZSpaceI; }
    const char* GetPresetMatchName() const override { return kStrZSpaceI; }
    SInt16 GetNumberOfParams() const override { return kControlCount; }
    SInt32 About(char* text) const override;
    UInt32 GetMyVersion() const override;
    SInt32 GetMyOutFlags() const override { return 2; }
    void InitParamObjects() override;
    SInt32 HandleUserChangedSupervisorParameter() override { return 0; }
    SInt32 MapControlID(SInt16 index) override { return ControlID(index); }
    const SInt32* GetCheckOutControls() const override;
    UInt32 GetNumberAltLayersinAVX() const override { return 3; }

    long GetLinkControl(long layer) override { return kLayerControls[layer].link; }
    long GetLayerControl(long layer) override { return kLayerControls[layer].layer; }
    long GetFacesControl(long) override { return 0; }
    long GetMotionBlurLevel() override { return GetPopupSelection(kCtlMotionBlur); }
    float GetShutterAngle() override;
    bool BackgroundHasRotation() override { return false; }

    void SetupSceneKeyFrame(KeyFrame& keyFrame, float time) override;
    void SetupLayerMatrix(KeyFrame& sceneKeyFrame, Matrix4& matrix, long layer, bool isBackground,
                          bool isSphere, float time) override;
    void SetupLayerKeyFrame(long layer, bool isBackground, bool isSphere, float time) override;

private:
    void InitContainerParamObjects();
    void InitMotionBlurParamObjects();
    void InitShadowParamObjects();
    void InitPlane1ParamObjects();
    void InitPlane2Controls();
    void InitPlane3Controls();
    void InitBackgroundControls();
    void InitSpotlight1ParamObjects();
    void InitSpotlight2ParamObjects();
    void InitPlaneControls(long plane);
    void InitSpotlightControls(long light);
};

} // namespace ZSpaceFilter1NS

ZKT_END_NAMESPACE
