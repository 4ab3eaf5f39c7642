// Z Space II's controls into the scene's key frames: the container and the
// scene's shadows into the scene key frame, each layer's own values into
// its key frame, and the layer's transform from its link.
#include "ZSpaceFilter2.h"

#include "controls/AEStandardControls.h"
#include "image/Matrix4.h"
#include "image/PixWorld.h"
#include "params/KeyFrame.h"

ZKT_BEGIN_NAMESPACE

namespace ZSpaceFilter2NS {

namespace {

constexpr UInt32 kScaleX = 1, kScaleY = 2, kOpacity = 3, kPositionX = 4, kPositionY = 5,
                 kRotate = 6, kTumble = 7, kSpin = 8, kPivotX = 9, kPivotY = 10, kPivotZ = 18,
                 kPositionZ = 20, kCropLeft = 24, kCropTop = 25, kCropRight = 26, kCropBottom = 27,
                 kDistance = 42, kAmbient = 713, kSceneShadows = 2094, kShadowQuality = 2104,
                 kReceivesShadows = 2097, kCastsShadows = 2105;

// The camera's parameters, which no control sets: held at their defaults;
// 42 is the distance the background's depth is measured against.
constexpr UInt32 kCameraIDs[] = {40, 41, 42};
constexpr UInt16 kHold = 4;

} // namespace

void ZSpaceFilter2::SetupSceneKeyFrame(KeyFrame& k, float t) {
    auto value = [&](UInt32 id, SInt32 control) {
        SetKeyFrameParamFromControl(k, id, short(control), 1, t);
    };
    auto point = [&](UInt32 x, UInt32 y, SInt32 control) {
        SetKeyFramePointParamsFromControl(k, x, y, short(control), t);
    };
    // Each locked pair is written, unlocked (which copies each value along
    // its master cycle) and written again.
    value(kScaleX, kCtlContainerScaleX);
    value(kScaleY, kCtlContainerScaleY);
    k.FlipParamLock(kScaleX, 0);
    k.FlipParamLock(kScaleY, 0);
    value(kScaleX, kCtlContainerScaleX);
    value(kScaleY, IsChecked(kCtlContainerLockScale) ? kCtlContainerScaleX : kCtlContainerScaleY);
    point(kPositionX, kPositionY, kCtlContainerPosition);
    value(kPositionZ, kCtlContainerPositionZ);
    value(kTumble, kCtlContainerTumble);
    value(kSpin, kCtlContainerSpin);
    value(kRotate, kCtlContainerRotate);

    const bool lockPivot = IsChecked(kCtlContainerLockPivot);
    point(kPivotX, kPivotY, kCtlContainerPivot);
    value(kPivotZ, kCtlContainerPivotZ);
    if (lockPivot) {
        k.FlipParamLock(kPivotX, 1);
        point(kPivotX, kPivotY, kCtlContainerPosition);
        value(kPivotZ, kCtlContainerPositionZ);
    } else {
        for (UInt32 id : {kPivotX, kPivotY, kPivotZ})
            k.FlipParamLock(id, 0);
        point(kPivotX, kPivotY, kCtlContainerPivot);
        value(kPivotZ, kCtlContainerPivotZ);
    }
    point(kPositionX, kPositionY, kCtlContainerPosition);
    value(kPositionZ, kCtlContainerPositionZ);
    for (UInt32 id : kCameraIDs)
        k.SetParameterInterpolation(id, kHold);

    const SInt32 shadows = GetPopupSelection(kCtlShadows);
    if (shadows == 0) {
        k.SetOption(kSceneShadows, 0);
    } else {
        k.SetOption(kSceneShadows, 1);
        value(14, kCtlShadowIntensity);
        k.SetOption(kShadowQuality, ChoiceMinusOne(UInt8(shadows)));
        SetKeyFrameColorParamFromControl(k, 17, kCtlShadowColor, t);
        value(562, kCtlShadowElevation);
        value(561, kCtlShadowDirection);
        value(567, kCtlShadowSoftness);
    }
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
        value(kScaleX, c.scaleX);
        value(kScaleY, c.scaleY);
        k.FlipParamLock(kScaleX, 0);
        k.FlipParamLock(kScaleY, 0);
        value(kScaleX, c.scaleX);
        value(kScaleY, IsChecked(c.lockScale) ? c.scaleX : c.scaleY);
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
        if (!full || IsChecked(c.lockPivot)) {
            k.FlipParamLock(kPivotX, 0);
            point(kPivotX, kPivotY, c.position);
            value(kPivotZ, c.positionZ);
        } else {
            point(kPivotX, kPivotY, c.pivot);
            value(kPivotZ, c.pivotZ);
            for (UInt32 id : {kPivotX, kPivotY, kPivotZ})
                k.FlipParamLock(id, 0);
            point(kPivotX, kPivotY, c.pivot);
            value(kPivotZ, c.pivotZ);
        }
        // Unlocking the pivot copied it into the position.
        value(kPositionZ, c.positionZ);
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

    // The bottom-right corner is kept as the margins right and below it, at
    // its current value, whatever the time.
    float right = 0, bottom = 0;
    if (auto* corner = dynamic_cast<AEPointControl*>(GetControl(c.cropBottomRight))) {
        right = 1 - corner->GetFloatX();
        bottom = 1 - corner->GetFloatY();
    }
    point(kCropLeft, kCropTop, c.cropTopLeft);
    k.SetParam(kCropRight, right);
    k.SetParam(kCropBottom, bottom);
    for (UInt32 id : {kCropLeft, kCropTop, kCropRight, kCropBottom})
        k.FlipParamLock(id, 0);
    point(kCropLeft, kCropTop, c.cropTopLeft);
    k.SetParam(kCropRight, right);
    k.SetParam(kCropBottom, bottom);
}

void ZSpaceFilter2::SetupLayerMatrix(KeyFrame& scene, Matrix4& matrix, long layer,
                                     bool isBackground, bool isSphere, float t) {
    SetupLayerKeyFrame(layer, isBackground, isSphere, t);
    matrix.Identity();
    const ShortRect box = mDestination->Box();
    KeyFrame& own = *mLayerKeyFrames[size_t(layer)];
    switch (mLinkMode[size_t(layer)]) {
    case kLinkBackground: {
        // The background grows with its depth as if seen from the camera's
        // distance: at -d or nearer it is gone.
        const float d = own.GetParam(kDistance);
        const float z = GetControlAtTime(kLayerControls[layer].positionZ, t) + d;
        if (z <= 0) {
            own.SetParam(kScaleX, 0);
            own.SetParam(kScaleY, 0);
        } else {
            const float r = z / d;
            own.SetParam(kScaleX, own.GetParam(kScaleX) * r);
            own.SetParam(kScaleY, own.GetParam(kScaleY) * r);
        }
        matrix.PostGeometry(own, 0, box);
        break;
    }
    case kLinkFree:
        matrix.PostGeometry(own, 0, box);
        break;
    case kLinkInContainer:
        matrix.PostGeometry(own, 0, box);
        matrix.PostGeometry(scene, 0, box);
        break;
    case kLinkInLayer1:
        matrix.PostGeometry(own, 0, box);
        matrix.PostGeometry(*mLayerKeyFrames[0], 0, box);
        if (mLinkMode[0] == kLinkInContainer)
            matrix.PostGeometry(scene, 0, box);
        break;
    default:
        break;
    }
}

} // namespace ZSpaceFilter2NS

ZKT_END_NAMESPACE
