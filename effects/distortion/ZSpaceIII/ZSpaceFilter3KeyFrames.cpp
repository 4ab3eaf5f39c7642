// Z Space III's controls into the scene's key frames: the container, the
// scene's shadows and the light into the scene key frame, each layer's own
// values into its key frame, and the layer's transform from its link.
#include "ZSpaceFilter3.h"

#include "controls/AEStandardControls.h"
#include "image/Matrix4.h"
#include "image/PixWorld.h"
#include "params/KeyFrame.h"

ZKT_BEGIN_NAMESPACE

namespace ZSpaceFilter3NS {

namespace {

// These are the key frame's parameter and option IDs, a separate numbering from the control
// indices: 24 is the left crop here but Plane 1's scale lock among the controls. Both are plain
// integers, so swapped arguments still compile.
constexpr UInt32 kScaleX = 1, kScaleY = 2, kOpacity = 3, kPositionX = 4, kPositionY = 5,
                 kRotate = 6, kTumble = 7, kSpin = 8, kPivotX = 9, kPivotY = 10, kPivotZ = 18,
                 kPositionZ = 20, kCropLeft = 24, kCropTop = 25, kCropRight = 26, kCropBottom = 27,
                 kWrapPercentage = 103, kAmbient = 713, kApplyMix = 703, kWrapping = 2048,
                 kReceivesShadows = 2097, kCastsShadows = 2105, kLayerLightOn = 2124,
                 kApplyMode = 2122;

// The camera's parameters, which no control sets: held at their defaults.
constexpr UInt32 kCameraIDs[] = {40, 41, 42};
constexpr UInt16 kHold = 4;

// The light's source as the light set-up keys it: high half 2007, low half
// the quantity.
constexpr UInt32 LightSourceID(UInt32 low) {
    // The low half must stay below 65536 or it would change the 2007 above it. LightSourceID(3) is
    // 131530752 + 3 = 131530755.
    return (2007u << 16) | low;
}

} // namespace

// Fills the key frame that SetupLayerMatrix applies to layers linked into the container, so it has
// to run before their matrices are built.
void ZSpaceFilter3::SetupSceneKeyFrame(KeyFrame& k, float t) {
    // The container's scale is written, unlocked (which copies each value
    // along its master cycle) and written again; the container turns about
    // its own position.
    SetKeyFrameParamFromControl(k, kScaleX, kCtlContainerScaleX, 1, t);
    SetKeyFrameParamFromControl(k, kScaleY, kCtlContainerScaleY, 1, t);
    k.FlipParamLock(kScaleX, 0);
    k.FlipParamLock(kScaleY, 0);
    SetKeyFrameParamFromControl(k, kScaleX, kCtlContainerScaleX, 1, t);
    // With the lock on, Y takes the X control: X 80 and Y 40 give 80 on both axes. The lock is
    // looked at only in this last write, the one that counts.
    SetKeyFrameParamFromControl(
        k, kScaleY, IsChecked(kCtlContainerLockScale) ? kCtlContainerScaleX : kCtlContainerScaleY,
        1, t);
    SetKeyFramePointParamsFromControl(k, kPositionX, kPositionY, kCtlContainerPosition, t);
    SetKeyFrameParamFromControl(k, kPositionZ, kCtlContainerPositionZ, 1, t);
    SetKeyFrameParamFromControl(k, kTumble, kCtlContainerTumble, 1, t);
    SetKeyFrameParamFromControl(k, kSpin, kCtlContainerSpin, 1, t);
    SetKeyFrameParamFromControl(k, kRotate, kCtlContainerRotate, 1, t);
    SetKeyFramePointParamsFromControl(k, kPivotX, kPivotY, kCtlContainerPosition, t);
    SetKeyFrameParamFromControl(k, kPivotZ, kCtlContainerPositionZ, 1, t);
    // The position is written again after the pivot, so that it ends up with the value of its own
    // controls.
    SetKeyFramePointParamsFromControl(k, kPositionX, kPositionY, kCtlContainerPosition, t);
    SetKeyFrameParamFromControl(k, kPositionZ, kCtlContainerPositionZ, 1, t);
    for (UInt32 id : kCameraIDs)
        k.SetParameterInterpolation(id, kHold);

    // Selection 0 is off, so the kinds of shadow start at 1 and pass through ChoiceMinusOne before
    // they are stored. When off, just the switch 2094 is written, and the other shadow values stay
    // as the key frame had them.
    const SInt32 shadows = GetPopupSelection(kCtlShadows);
    if (shadows == 0) {
        k.SetOption(2094, 0);
    } else {
        k.SetOption(2094, 1);
        SetKeyFrameParamFromControl(k, 14, kCtlShadowIntensity, 1, t);
        k.SetOption(2104, ChoiceMinusOne(UInt8(shadows)));
        SetKeyFrameColorParamFromControl(k, 17, kCtlShadowColor, t);
        SetKeyFrameParamFromControl(k, 562, kCtlShadowElevation, 1, t);
        SetKeyFrameParamFromControl(k, 561, kCtlShadowDirection, 1, t);
        SetKeyFrameParamFromControl(k, 567, kCtlShadowSoftness, 1, t);
    }

    // This comes before the early return, so option 2130 follows its checkbox even while the light
    // is off. Everything after the return is written just for a light that is on.
    SetKeyFrameCheckboxParamFromControl(k, 2130, kCtlLightCastsShadows);
    if (!IsChecked(kCtlLightOn)) {
        k.SetOption(2091, 0);
        return;
    }
    k.SetOption(2091, 1);
    SetKeyFrameChoiceParamFromControl(k, 2084, kCtlLightType);
    // The cone width feeds two parameters, 710 with the factor 0.02 and 463 with the factor 1: a
    // width of 50 gives 1 and 50. The falloff is split the same way, half to 547 and all of it to
    // 468.
    SetKeyFrameParamFromControl(k, 710, kCtlConeWidth, 0.02f, t);
    SetKeyFrameParamFromControl(k, 707, kCtlSweepAngle, 1, t);
    SetKeyFrameParamFromControl(k, 547, kCtlFalloff, 0.5f, t);
    SetKeyFrameParamFromControl(k, 465, kCtlSpecularIntensity, 1, t);
    SetKeyFramePointParamsFromControl(k, 457, 458, kCtlSourceXY, t);
    SetKeyFramePointParamsFromControl(k, 460, 461, kCtlTargetXY, t);
    SetKeyFrameParamFromControl(k, 463, kCtlConeWidth, 1, t);
    SetKeyFrameParamFromControl(k, 464, kCtlIntensity, 1, t);
    SetKeyFrameColorParamFromControl(k, 466, kCtlLightColor, t);
    // No control drives 467, nor 717 below; both get fixed values.
    k.SetParam(467, 0.0f);
    SetKeyFrameParamFromControl(k, 468, kCtlFalloff, 1, t);
    SetKeyFrameChoiceParamFromControl(k, 2078, kCtlLightApplyMode);
    SetKeyFrameParamFromControl(k, 456, kCtlLightApplyMix, 1, t);
    k.SetParam(717, 100.0f);
    SetKeyFrameParamFromControl(k, 723, kCtlLightShadowSoftness, 1, t);
    // Nothing here depends on the chosen source: elevation, direction and distance are written for
    // XYZ as well as Directional, also when the panel shows them greyed out. The distance goes to
    // both the source's own ID and 459.
    SetKeyFrameChoiceParamFromControl(k, LightSourceID(2048), kCtlLightSource);
    SetKeyFrameParamFromControl(k, LightSourceID(3), kCtlLightElevation, 1, t);
    SetKeyFrameParamFromControl(k, LightSourceID(2), kCtlLightDirection, 1, t);
    SetKeyFrameParamFromControl(k, LightSourceID(1), kCtlLightDistance, 1, t);
    SetKeyFrameParamFromControl(k, 459, kCtlLightDistance, 1, t);
}

// The layer picks the key frame and the sphere picks the controls, so the two must name the same
// sphere: layer = mFirstSphere + sphere.
void ZSpaceFilter3::SetupSphereWrapping(long layer, long sphere, float t) {
    if (!HasSphereWrapping())
        return;
    KeyFrame& k = *mLayerKeyFrames[size_t(layer)];
    const SphereControls& c = kSphereControls[sphere];
    SetKeyFrameChoiceParamFromControl(k, kWrapping, short(c.wrapping));
    SetKeyFrameParamFromControl(k, kWrapPercentage, short(c.wrapPercentage), 1, t);
}

// Reads the layer's controls into its own key frame. The background flag is unnamed because it has
// no effect here. Which branch runs also keeps the -1 entries of kLayerControls from being read as
// controls.
void ZSpaceFilter3::SetupLayerKeyFrame(long layer, bool, bool isSphere, float t) {
    KeyFrame& k = *mLayerKeyFrames[size_t(layer)];
    const LayerControls& c = kLayerControls[layer];
    const bool full = HasFullGeometryControls(layer);
    auto value = [&](UInt32 id, SInt32 control) {
        SetKeyFrameParamFromControl(k, id, short(control), 1, t);
    };
    auto point = [&](UInt32 x, UInt32 y, SInt32 control) {
        SetKeyFramePointParamsFromControl(k, x, y, short(control), t);
    };

    if (isSphere)
        SetupSphereWrapping(layer, layer - mFirstSphere, t);
    for (UInt32 id : kCameraIDs)
        k.SetParameterInterpolation(id, kHold);
    point(kPositionX, kPositionY, c.position);
    value(kOpacity, c.opacity);

    // Only Plane 1 has a second scale and a lock to read. A sphere takes the other branch even
    // when it has pivot controls, as its scaleY and lockScale are -1.
    if (!isSphere && full) {
        value(kScaleX, c.scaleX);
        value(kScaleY, c.scaleY);
        k.FlipParamLock(kScaleX, 0);
        k.FlipParamLock(kScaleY, 0);
        value(kScaleX, c.scaleX);
        value(kScaleY, IsChecked(c.lockScale) ? c.scaleX : c.scaleY);
    } else {
        value(kScaleX, c.scaleX);
        value(kScaleY, c.scaleX);
    }
    value(kRotate, c.rotate);
    value(kTumble, c.tumble);
    value(kSpin, c.spin);
    value(kPositionZ, c.positionZ);

    // The test of full comes first so that lockPivot, -1 on the smaller layers, isn't looked up
    // there. Those layers, and any with the lock checked, turn about their position.
    if (!full || IsChecked(c.lockPivot)) {
        k.FlipParamLock(kPivotX, 0);
        point(kPivotX, kPivotY, c.position);
        value(kPivotZ, c.positionZ);
    } else {
        point(kPivotX, kPivotY, c.pivot);
        value(kPivotZ, c.pivotZ);
        // As with the scale, the values are written, unlocked and written again, so that the
        // copying done by the unlock doesn't decide the result.
        for (UInt32 id : {kPivotX, kPivotY, kPivotZ})
            k.FlipParamLock(id, 0);
        point(kPivotX, kPivotY, c.pivot);
        value(kPivotZ, c.pivotZ);
    }
    // Unlocking the pivot copied it into the position.
    value(kPositionZ, c.positionZ);
    point(kPositionX, kPositionY, c.position);

    SetKeyFrameCheckboxParamFromControl(k, kLayerLightOn, short(c.lightOn));
    k.SetOption(2125, 0);
    // 0 off, 1 cast and receive, 2 cast only, 3 receive only.
    const SInt32 shadows = isSphere ? (IsChecked(c.shadows) ? 2 : 0) : GetPopupSelection(c.shadows);
    k.SetOption(kReceivesShadows, shadows == 1 || shadows == 3 ? 1 : 0);
    k.SetOption(kCastsShadows, shadows == 1 || shadows == 2 ? 1 : 0);
    k.SetOption(2135, 0);
    value(kAmbient, c.ambient);

    // The bottom-right corner is kept as the margins right and below it, at
    // its current value.
    float right = 0, bottom = 0;
    // A corner at 0.9, 0.75 gives margins of 0.1 and 0.25, and one at 1, 1 gives none. If the
    // control isn't a point control, both margins stay 0 and nothing is cut on those sides.
    if (auto* corner = dynamic_cast<AEPointControl*>(GetControl(c.cropBottomRight))) {
        right = 1 - corner->GetFloatX();
        bottom = 1 - corner->GetFloatY();
    }
    point(kCropLeft, kCropTop, c.cropTopLeft);
    k.SetParam(kCropRight, right);
    k.SetParam(kCropBottom, bottom);
    // Unlocking can copy values between the linked sides, so all four are set again afterwards.
    for (UInt32 id : {kCropLeft, kCropTop, kCropRight, kCropBottom})
        k.FlipParamLock(id, 0);
    point(kCropLeft, kCropTop, c.cropTopLeft);
    k.SetParam(kCropRight, right);
    k.SetParam(kCropBottom, bottom);

    SetKeyFrameChoiceParamFromControl(k, kApplyMode, short(c.applyMode));
    value(kApplyMix, c.applyMix);
}

// The layer's key frame is filled first because the matrix is built from it. Own geometry goes in
// first, then that of each parent outwards; the order can't be changed, since transforms don't
// commute. An unknown link mode leaves the identity.
void ZSpaceFilter3::SetupLayerMatrix(KeyFrame& scene, Matrix4& matrix, long layer,
                                     bool isBackground, bool isSphere, float t) {
    SetupLayerKeyFrame(layer, isBackground, isSphere, t);
    matrix.Identity();
    const ShortRect box = mDestination->Box();
    KeyFrame& own = *mLayerKeyFrames[size_t(layer)];
    switch (mLinkMode[size_t(layer)]) {
    case kLinkFree:
        matrix.PostGeometry(own, 0, box);
        break;
    case kLinkInContainer:
        matrix.PostGeometry(own, 0, box);
        matrix.PostGeometry(scene, 0, box);
        break;
    // Plane 1's key frame is used as it stands, so layer 0 has to be set up earlier for the same
    // time. The chain follows Plane 1's own link: if that is in the container, three geometries
    // are applied, and if it is free, two.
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

} // namespace ZSpaceFilter3NS

ZKT_END_NAMESPACE
