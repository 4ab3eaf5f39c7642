// "ZKT Sphere": the layer wrapped onto a lit sphere placed in 3D (pivot and
// camera), an "Alternate Back" layer on its back faces, motion blur from its
// own snapshots and a drop shadow under it.
#pragma once

#include "shell/FilterShell.h"

ZKT_BEGIN_NAMESPACE

class KeyFrame;
class ShellLayer;

namespace SphereFilterNS {

constexpr SInt32 kFilterID = 39;
constexpr SInt16 kControlCount = 98;
constexpr SInt16 kBannerPicture = 5030;

// The controls the render reads by index.
enum : SInt32 {
    kCtlSource = 3,
    kCtlWrap = 4,
    kCtlFaces = 5,
    kCtlFrontOpacity = 6,
    kCtlAlternateBack = 7,
    kCtlPosition = 10,
    kCtlPositionZ = 11,
    kCtlWrapPercentage = 12,
    kCtlScale = 13,
    kCtlTumble = 14,
    kCtlSpin = 15,
    kCtlRotate = 16,
    kCtlCropTopLeft = 17,
    kCtlCropBottomRight = 18,
    kCtlMotionBlurOn = 20,
    kCtlMotionBlur = 22,
    kCtlShutterAngle = 23,
    kCtlLockPivot = 26,
    kCtlPivot = 27,
    kCtlPivotZ = 28,
    kCtlCamera = 29,
    kCtlCameraZ = 30,
    kCtlAmbient = 32,
    kCtlFirstLight = 33, // each light's block of 19 follows the one before
    kLightBlock = 19,
    kLightCount = 3,
    kCtlDropShadowOn = 90,
    kCtlShadowDistance = 92,
    kCtlShadowIntensity = 93,
    kCtlShadowSoftness = 94,
    kCtlShadowAngle = 95,
    kCtlShadowColor = 96
};

// A light's controls, by offset from the first of its block.
enum : SInt32 {
    kLightOn = 0,
    kLightType = 2,
    kLightSource = 3,
    kLightSourceXY = 4,
    kLightSourceZ = 5,
    kLightElevation = 6,
    kLightDirection = 7,
    kLightDistance = 8,
    kLightTargetXY = 9,
    kLightWidth = 10,
    kLightIntensity = 11,
    kLightSpecular = 12,
    kLightColor = 13,
    kLightFalloff = 14,
    kLightSweep = 15,
    kLightApplyMode = 16,
    kLightApplyMix = 17
};

// The key-frame parameters of light n (0..2).
struct LightParams {
    UInt32 on, type, applyMode, source;
    UInt32 sourceX, sourceY, sourceZ, elevation, direction, distance, targetX, targetY, width,
        intensity, specular, colour, falloff, sweep, applyMix;
    UInt32 scaledWidth, scaledFalloff;
};
LightParams LightParamsOf(SInt32 light);

// The host parameter ID of control index: the index itself, 0 outside.
SInt32 ControlID(SInt16 index);

class SphereFilter : public FilterShell {
public:
    SphereFilter() = default;
    ~SphereFilter() override;

    const char* GetFilterName() const override { return kStrSphere; }
    const char* GetPresetMatchName() const override { return kStrSphere; }
    SInt16 GetNumberOfParams() const override { return kControlCount; }
    SInt32 About(char* text) const override;
    UInt32 GetMyVersion() const override;
    SInt32 GetMyOutFlags() const override { return 2; }
    void InitParamObjects() override;
    SInt32 Render(PixWorld& source, PixWorld& destination) override;
    UInt8 IsMPFilter() override { return 1; }
    ControlNumberingType ControlIndexingMethod() override { return 3; }
    SInt32 MapControlID(SInt16 index) override { return ControlID(index); }
    const SInt32* GetCheckOutControls() const override;
    void HasAVXGeometrics(bool& geometrics, bool& other) override { geometrics = other = false; }
    bool HasAVXDropShadow() override { return false; }
    virtual SInt16 GetFilterNameStringID() const { return 2; }

    // The values that follow the time into the shell's key frame, then a
    // fresh transform from them.
    virtual void SetKeyFrameAtTime(float t);
    void ReleaseSourceLayer();

protected:
    // The values written once per render, at the render time.
    void SetRenderTimeParams(KeyFrame& keyFrame);

private:
    SInt32 RenderScene(const PixWorld& front, const PixWorld& target, SInt32 faces);
    void InitFacesControls();
    void InitGeometryControls();
    void InitMotionBlurControls();
    void InitCameraPivotControls();
    void InitLightControls(SInt32 light);
    void InitDropShadowControls();

    ShellLayer* mSourceLayer = nullptr;
    float mRenderTime = 0.0f;
};

} // namespace SphereFilterNS

ZKT_END_NAMESPACE
