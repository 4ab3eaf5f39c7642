// Z Space II's controls into the scene's key frames: the container and the
// scene's shadows into the scene key frame, each layer's own values into
// its key frame, and the layer's transform from its link.
#include "ZSpaceFilter2.h"

#include "image/Matrix4.h"
#include "params/KeyFrame.h"

ZKT_BEGIN_NAMESPACE

namespace ZSpaceFilter2NS {

namespace {

constexpr UInt32 kScaleX = 1, kScaleY = 2, kOpacity = 3, kPositionX = 4, kPositionY = 5,
                 kRotate = 6, kTumble = 7, kSpin = 8, kPositionZ = 20, kAmbient = 713,
                 kReceivesShadows = 2097, kCastsShadows = 2105;

// The camera's parameters, which no control sets: held at their defaults.
constexpr UInt32 kCameraIDs[] = {40, 41, 42};
constexpr UInt16 kHold = 4;

} // namespace

void ZSpaceFilter2::SetupSceneKeyFrame(KeyFrame& k, float t) {
    SetContainerTransformParams(k, kCtlContainerLockScale, t);
    SetSceneShadowParams(k, kCtlShadows, t);
    // No 3D light: the scene's light and spotlight switches stay off.
    k.SetOption(2091, 0);
    k.SetOption(2092, 0);
}

void ZSpaceFilter2::SetupLayerKeyFrame(long layer, bool isBackground, bool isSphere, float t) {
    KeyFrame& k = *mLayerKeyFrames[size_t(layer)];
    const LayerControls& c = kLayerControls[layer];
    const bool full = HasFullGeometryControls(layer);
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

    if (!isBackground && !isSphere && full) {
        SetScalePairParams(k, short(c.scaleX), short(c.scaleY), IsChecked(c.lockScale), t);
    } else {
        // One "Scale" for both axes.
        value(kScaleX, c.scaleX);
        value(kScaleY, c.scaleX);
    }
    if (BackgroundHasRotation() || !isBackground)
        value(kRotate, c.rotate);

    if (isBackground) {
        // No tumble, spin or pivot of its own.
        k.SetParameterInterpolation(kTumble, kHold);
        k.SetParameterInterpolation(kSpin, kHold);
        value(kPositionZ, c.positionZ);
    } else {
        value(kTumble, c.tumble);
        value(kSpin, c.spin);
        value(kPositionZ, c.positionZ);
        // The smaller groups always turn about their position.
        SetLayerPivotParams(k, short(c.position), short(c.positionZ), short(c.pivot),
                            short(c.pivotZ), !full || IsChecked(c.lockPivot), t);
    }
    point(kPositionX, kPositionY, c.position);

    // 0 off, 1 cast and receive, 2 cast only, 3 receive only.
    const SInt32 shadows = GetPopupSelection(c.shadows);
    k.SetOption(2124, 0);
    k.SetOption(2125, 0);
    k.SetOption(kReceivesShadows, shadows == 1 || shadows == 3 ? 1 : 0);
    k.SetOption(kCastsShadows, shadows == 1 || shadows == 2 ? 1 : 0);
    k.SetOption(2135, 0);
    k.SetParameterInterpolation(kAmbient, kHold);

    SetLayerCropParams(k, short(c.cropTopLeft), short(c.cropBottomRight), t);
}

void ZSpaceFilter2::SetupLayerMatrix(KeyFrame& scene, Matrix4& matrix, long layer,
                                     bool isBackground, bool isSphere, float t) {
    SetupLayerKeyFrame(layer, isBackground, isSphere, t);
    matrix.Identity();
    if (mLinkMode[size_t(layer)] == kLinkBackground)
        PostBackgroundGeometry(matrix, layer, short(kLayerControls[layer].positionZ), t);
    else
        PostLinkedGeometry(scene, matrix, layer);
}

} // namespace ZSpaceFilter2NS

ZKT_END_NAMESPACE
