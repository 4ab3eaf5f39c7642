// "ZKT Z Space III": two flat planes and two textured spheres placed in one
// 3D scene, linked freely, into a common container or to the first plane,
// lit by one light and casting shadows on one another.
#pragma once

#include "distortion/common/ZSpaceSceneControls.h"
#include "shell/ZSpaceFilterBase.h"

#include <string>

ZKT_BEGIN_NAMESPACE

class KeyFrame;
class Matrix4;

namespace ZSpaceFilter3NS {

constexpr SInt32 kFilterID = 41;
constexpr SInt16 kControlCount = 127;
constexpr SInt16 kBannerPicture = 5134;

// The controls the set-up, the supervision and the render driver address.
using namespace zspacescene;
enum : SInt32 {
    kCtlShadows = 14,
    kCtlShadowIntensity = 15,
    kCtlShadowColor = 16,
    kCtlShadowElevation = 17,
    kCtlShadowDirection = 18,
    kCtlShadowSoftness = 19,
    kCtlLightOn = 107,
    kCtlLightType = 109,
    kCtlLightSource = 110,
    kCtlSourceXY = 111,
    kCtlLightDistance = 112,
    kCtlLightElevation = 113,
    kCtlLightDirection = 114,
    kCtlTargetXY = 115,
    kCtlConeWidth = 116,
    kCtlSweepAngle = 117,
    kCtlIntensity = 118,
    kCtlSpecularIntensity = 119,
    kCtlLightColor = 120,
    kCtlFalloff = 121,
    kCtlLightApplyMode = 122,
    kCtlLightApplyMix = 123,
    kCtlLightCastsShadows = 124,
    kCtlLightShadowSoftness = 125
};

// One layer's controls by role; -1 where the layer has none.
struct LayerControls {
    SInt32 layer, link, lockScale, scaleX, scaleY, opacity, position, positionZ, tumble, spin,
        rotate, lockPivot, pivot, pivotZ, cropTopLeft, cropBottomRight, shadows, lightOn, ambient,
        applyMode, applyMix;
};
// Plane 1, Plane 2, Sphere 1, Sphere 2.
extern const LayerControls kLayerControls[4];

// A sphere's own controls, by sphere number.
struct SphereControls {
    SInt32 wrapPercentage, wrapping, faces;
};
extern const SphereControls kSphereControls[2];

// The persistent control ID of a control index; 0 outside the controls.
SInt32 ControlID(SInt16 index);

class ZSpaceFilter3 : public ZSpaceFilterBase {
public:
    ZSpaceFilter3() : ZSpaceFilterBase(4, 2, 1, 2, 1, 2) {}

    const char* GetFilterName() const override { return kStrZSpaceIII; }
    const char* GetPresetMatchName() const override { return kStrZSpaceIII; }
    SInt16 GetNumberOfParams() const override { return kControlCount; }
    SInt32 About(char* text) const override;
    UInt32 GetMyVersion() const override;
    SInt32 GetMyOutFlags() const override { return 2; }
    void InitParamObjects() override;
    SInt32 HandleUserChangedSupervisorParameter() override;
    SInt32 MapControlID(SInt16 index) override { return ControlID(index); }
    UInt32 GetNumberAltLayersinAVX() const override { return 3; }

    long GetLinkControl(long layer) override { return kLayerControls[layer].link; }
    long GetLayerControl(long layer) override { return kLayerControls[layer].layer; }
    long GetFacesControl(long sphere) override { return kSphereControls[sphere].faces; }
    long GetMotionBlurLevel() override { return 0; }
    float GetShutterAngle() override { return 0.0f; }
    bool HasSphereWrapping() override { return true; }

    void SetupSceneKeyFrame(KeyFrame& keyFrame, float time) override;
    void SetupLayerMatrix(KeyFrame& sceneKeyFrame, Matrix4& matrix, long layer, bool isBackground,
                          bool isSphere, float time) override;
    void SetupLayerKeyFrame(long layer, bool isBackground, bool isSphere, float time) override;
    void SetupSphereWrapping(long layer, long sphere, float time);

private:
    void InitContainerParamObjects();
    void InitShadowParamObjects();
    void InitPlane1ParamObjects();
    void InitPlane2ParamObjects();
    void InitSphere1ParamObjects();
    void InitSphere2ParamObjects();
    void InitLightParamObjects();
    // The rows the layers' groups share, at the layer's indices.
    void InitLayerHead(const LayerControls& c, const std::string& name, SInt32 defaultLayer,
                       const char* linkItems, SInt16 linkCount);
    void InitLayerPlacement(const LayerControls& c, const std::string& name);
    void InitLayerPivot(const LayerControls& c, const std::string& name);
    void InitLayerCrop(const LayerControls& c, const std::string& name);
    void InitLayerTail(const LayerControls& c, const std::string& name, bool sphere);
    void InitSphereParamObjects(long sphere);
};

} // namespace ZSpaceFilter3NS

ZKT_END_NAMESPACE
