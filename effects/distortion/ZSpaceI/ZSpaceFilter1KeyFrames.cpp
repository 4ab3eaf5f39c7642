// Z Space I's controls into the scene's key frames: the container, the
// scene's shadows and the two spotlights into the scene key frame, each
// layer's own values into its key frame, and the layer's transform from
// its link.
#include "ZSpaceFilter1.h"

#include "image/Matrix4.h"
#include "image/PixWorld.h"
#include "params/KeyFrame.h"

ZKT_BEGIN_NAMESPACE

namespace ZSpaceFilter1NS {

namespace {

constexpr UInt32 kScaleX = 1, kScaleY = 2, kOpacity = 3, kPositionX = 4, kPositionY = 5,
                 kRotate = 6, kTumble = 7, kSpin = 8, kPositionZ = 20, kAmbient = 713,
                 kReceivesShadows = 2097, kCastsShadows = 2105, kLitByLight1 = 2124,
                 kLitByLight2 = 2125;

// The camera's parameters, which no control sets: held at their defaults.
constexpr UInt32 kCameraIDs[] = {40, 41, 42};
constexpr UInt16 kHold = 4;

// A spotlight's parameters in the scene key frame.
struct SpotlightIDs {
    UInt32 on, kind, sourceX, sourceY, sourceZ, targetX, targetY, width, intensity, fixedA, colour,
        fixedB, falloff, applyMode, applyMix, level, softness;
};
constexpr SpotlightIDs kSpotlightIDs[2] = {
    {2091, 2084, 457, 458, 459, 460, 461, 463, 464, 465, 466, 467, 468, 2078, 456, 717, 723},
    {2092, 2085, 471, 472, 473, 474, 475, 477, 478, 479, 480, 481, 482, 2079, 470, 718, 729}};

} // namespace

void ZSpaceFilter1::SetupSceneKeyFrame(KeyFrame& k, float t) {
    auto value = [&](UInt32 id, SInt32 control) {
        SetKeyFrameParamFromControl(k, id, short(control), 1, t);
    };
    auto point = [&](UInt32 x, UInt32 y, SInt32 control) {
        SetKeyFramePointParamsFromControl(k, x, y, short(control), t);
    };

    SetContainerTransformParams(k, kCtlContainerLockScale, t);
    SetSceneShadowParams(k, kCtlShadows, t);

    const bool on[2] = {IsChecked(kSpotlights[0].on), IsChecked(kSpotlights[1].on)};
    SetKeyFrameCheckboxParamFromControl(k, 2130, kCtlLightsCastShadows);
    for (size_t i = 0; i < 2; ++i) {
        const SpotlightControls& c = kSpotlights[i];
        const SpotlightIDs& id = kSpotlightIDs[i];
        if (!on[i]) {
            k.SetOption(id.on, 0);
            continue;
        }
        k.SetOption(id.on, 1);
        k.SetOption(id.kind, 1);
        k.SetParam(id.fixedA, 0.0f);
        point(id.sourceX, id.sourceY, c.sourceXY);
        value(id.sourceZ, c.sourceZ);
        point(id.targetX, id.targetY, c.targetXY);
        value(id.width, c.width);
        value(id.intensity, c.intensity);
        SetKeyFrameColorParamFromControl(k, id.colour, short(c.colour), t);
        k.SetParam(id.fixedB, 0.0f);
        value(id.falloff, c.falloff);
        SetKeyFrameChoiceParamFromControl(k, id.applyMode, short(c.applyMode));
        value(id.applyMix, c.applyMix);
        k.SetParam(id.level, 100.0f);
        k.SetParam(id.softness, 0.0f);
    }
}

void ZSpaceFilter1::SetupLayerKeyFrame(long layer, bool isBackground, bool, float t) {
    KeyFrame& k = *mLayerKeyFrames[size_t(layer)];
    const LayerControls& c = kLayerControls[layer];
    auto value = [&](UInt32 id, SInt32 control) {
        SetKeyFrameParamFromControl(k, id, short(control), 1, t);
    };
    auto point = [&](UInt32 x, UInt32 y, SInt32 control) {
        SetKeyFramePointParamsFromControl(k, x, y, short(control), t);
    };

    for (UInt32 id : kCameraIDs)
        k.SetParameterInterpolation(id, kHold);
    point(kPositionX, kPositionY, c.position);
    value(kOpacity, c.opacity);

    const bool full = HasFullGeometryControls(layer);
    if (!isBackground && full) {
        SetScalePairParams(k, short(c.scaleX), short(c.scaleY), IsChecked(c.lockScale), t);
    } else {
        value(kScaleX, c.scaleX);
        value(kScaleY, c.scaleX);
    }
    if (!isBackground || BackgroundHasRotation())
        value(kRotate, c.rotate);
    else
        k.SetParameterInterpolation(kRotate, kHold);

    if (!isBackground) {
        value(kTumble, c.tumble);
        value(kSpin, c.spin);
        value(kPositionZ, c.positionZ);
        SetLayerPivotParams(k, short(c.position), short(c.positionZ), short(c.pivot),
                            short(c.pivotZ), !full || IsChecked(c.lockPivot), t);
    } else {
        k.SetParameterInterpolation(kTumble, kHold);
        k.SetParameterInterpolation(kSpin, kHold);
    }
    // Unlocking the pivot copied it into the position.
    value(kPositionZ, c.positionZ);
    point(kPositionX, kPositionY, c.position);

    // 0 off, 1 cast and receive, 2 cast only, 3 receive only; 0 off, 1
    // light 1 only, 2 light 2 only, 3 both.
    const SInt32 shadows = GetPopupSelection(c.shadows);
    const SInt32 lights = GetPopupSelection(c.lights);
    k.SetOption(kLitByLight1, lights == 1 || lights == 3 ? 1 : 0);
    k.SetOption(kLitByLight2, lights == 2 || lights == 3 ? 1 : 0);
    k.SetOption(kReceivesShadows, shadows == 1 || shadows == 3 ? 1 : 0);
    k.SetOption(kCastsShadows, shadows == 1 || shadows == 2 ? 1 : 0);
    value(kAmbient, c.ambient);

    SetLayerCropParams(k, short(c.cropTopLeft), short(c.cropBottomRight), t);
}

void ZSpaceFilter1::SetupLayerMatrix(KeyFrame& scene, Matrix4& matrix, long layer,
                                     bool isBackground, bool isSphere, float t) {
    SetupLayerKeyFrame(layer, isBackground, isSphere, t);
    matrix.Identity();
    if (mLinkMode[size_t(layer)] == kLinkBackground)
        PostBackgroundGeometry(matrix, layer, short(kLayerControls[layer].positionZ), t);
    else
        PostLinkedGeometry(scene, matrix, layer);
}

} // namespace ZSpaceFilter1NS

ZKT_END_NAMESPACE
