// The key-frame writes the Z Space effects share: locked scale pairs, a
// layer's pivot and crop, the scene's shadows and the layer's transform
// through its link.
#include "ZSpaceFilterBase.h"

#include "controls/AEStandardControls.h"
#include "image/Matrix4.h"
#include "image/PixWorld.h"
#include "params/KeyFrame.h"

ZKT_BEGIN_NAMESPACE

namespace {

// The IDs from 1 to 20 are the same numbers the row builders in ZSpaceControlRows.cpp give their
// controls.
constexpr UInt32 kScaleX = 1, kScaleY = 2, kPositionX = 4, kPositionY = 5, kRotate = 6, kTumble = 7,
                 kSpin = 8, kPivotX = 9, kPivotY = 10, kPivotZ = 18, kPositionZ = 20,
                 kCropLeft = 24, kCropTop = 25, kCropRight = 26, kCropBottom = 27,
                 kCameraDistance = 42;
constexpr UInt32 kCameraIDs[] = {40, 41, 42};
// Same value as kHoldInterpolation in ZSpaceFilterBase.cpp; each file has its own copy, so change
// both together.
constexpr UInt16 kHold = 4;

} // namespace

void ZSpaceFilterBase::SetScalePairParams(KeyFrame& k, short scaleX, short scaleY, bool locked,
                                          float t) {
    // Only the second pair of writes decides the result, since unlocking may overwrite the first.
    // With X at 50 and Y at 80, the key frame ends at 50 and 80 unlocked, or 50 and 50 locked.
    SetKeyFrameParamFromControl(k, kScaleX, scaleX, 1, t);
    SetKeyFrameParamFromControl(k, kScaleY, scaleY, 1, t);
    k.FlipParamLock(kScaleX, 0);
    k.FlipParamLock(kScaleY, 0);
    SetKeyFrameParamFromControl(k, kScaleX, scaleX, 1, t);
    SetKeyFrameParamFromControl(k, kScaleY, locked ? scaleX : scaleY, 1, t);
}

void ZSpaceFilterBase::SetContainerTransformParams(KeyFrame& k, short first, float t) {
    // The first index is the Lock Scale row, one past the group start. AddContainerRows makes the
    // first eight of these rows; the caller has to place the three pivot rows directly after them.
    const short lockScale = first, scaleX = short(first + 1), scaleY = short(first + 2),
                position = short(first + 3), positionZ = short(first + 4),
                tumble = short(first + 5), spin = short(first + 6), rotate = short(first + 7),
                lockPivot = short(first + 8), pivot = short(first + 9), pivotZ = short(first + 10);
    auto value = [&](UInt32 id, short control) {
        SetKeyFrameParamFromControl(k, id, control, 1, t);
    };
    auto point = [&](UInt32 x, UInt32 y, short control) {
        SetKeyFramePointParamsFromControl(k, x, y, control, t);
    };
    // The lock is read without a time, while the values it governs are read at t.
    SetScalePairParams(k, scaleX, scaleY, IsChecked(lockScale), t);
    point(kPositionX, kPositionY, position);
    value(kPositionZ, positionZ);
    value(kTumble, tumble);
    value(kSpin, spin);
    value(kRotate, rotate);
    point(kPivotX, kPivotY, pivot);
    value(kPivotZ, pivotZ);
    // The pivot was written above so that the lock change has current values to work on. It is
    // written again after the change, from the position controls while locked and from its own
    // rows otherwise.
    if (IsChecked(lockPivot)) {
        k.FlipParamLock(kPivotX, 1);
        point(kPivotX, kPivotY, position);
        value(kPivotZ, positionZ);
    } else {
        for (UInt32 id : {kPivotX, kPivotY, kPivotZ})
            k.FlipParamLock(id, 0);
        point(kPivotX, kPivotY, pivot);
        value(kPivotZ, pivotZ);
    }
    // The pivot's lock changes copied it into the position.
    point(kPositionX, kPositionY, position);
    value(kPositionZ, positionZ);
    for (UInt32 id : kCameraIDs)
        k.SetParameterInterpolation(id, kHold);
}

void ZSpaceFilterBase::SetLayerPivotParams(KeyFrame& k, short position, short positionZ,
                                           short pivot, short pivotZ, bool locked, float t) {
    // Here the flag only selects which controls feed the pivot; kPivotX is unlocked in the key
    // frame either way. Position XY is not written by this method.
    if (locked) {
        k.FlipParamLock(kPivotX, 0);
        SetKeyFramePointParamsFromControl(k, kPivotX, kPivotY, position, t);
        SetKeyFrameParamFromControl(k, kPivotZ, positionZ, 1, t);
    } else {
        SetKeyFramePointParamsFromControl(k, kPivotX, kPivotY, pivot, t);
        SetKeyFrameParamFromControl(k, kPivotZ, pivotZ, 1, t);
        for (UInt32 id : {kPivotX, kPivotY, kPivotZ})
            k.FlipParamLock(id, 0);
        SetKeyFramePointParamsFromControl(k, kPivotX, kPivotY, pivot, t);
        SetKeyFrameParamFromControl(k, kPivotZ, pivotZ, 1, t);
    }
    SetKeyFrameParamFromControl(k, kPositionZ, positionZ, 1, t);
}

void ZSpaceFilterBase::SetLayerCropParams(KeyFrame& k, short topLeft, short bottomRight, float t) {
    float right = 0, bottom = 0;
    // The control holds a corner but the key frame wants margins: a corner at 0.75, 0.9 gives 0.25
    // on the right and 0.1 at the bottom. If the index holds no point control, both margins stay
    // 0.
    if (auto* corner = dynamic_cast<AEPointControl*>(GetControl(bottomRight))) {
        right = 1 - corner->GetFloatX();
        bottom = 1 - corner->GetFloatY();
    }
    SetKeyFramePointParamsFromControl(k, kCropLeft, kCropTop, topLeft, t);
    k.SetParam(kCropRight, right);
    k.SetParam(kCropBottom, bottom);
    // Unlocking can copy one crop value over another, so all four are written again afterwards.
    for (UInt32 id : {kCropLeft, kCropTop, kCropRight, kCropBottom})
        k.FlipParamLock(id, 0);
    SetKeyFramePointParamsFromControl(k, kCropLeft, kCropTop, topLeft, t);
    k.SetParam(kCropRight, right);
    k.SetParam(kCropBottom, bottom);
}

void ZSpaceFilterBase::SetSceneShadowParams(KeyFrame& k, short first, float t) {
    const SInt32 shadows = GetPopupSelection(first);
    if (shadows == 0) {
        k.SetOption(2094, 0);
        return;
    }
    k.SetOption(2094, 1);
    SetKeyFrameParamFromControl(k, 14, short(first + 1), 1, t);
    // The popup counts Off as 0 but the option starts at the first method, so Better goes from 3
    // to 2. The return above keeps 0 out, which would wrap to 255.
    k.SetOption(2104, ChoiceMinusOne(UInt8(shadows)));
    SetKeyFrameColorParamFromControl(k, 17, short(first + 2), t);
    SetKeyFrameParamFromControl(k, 562, short(first + 3), 1, t);
    SetKeyFrameParamFromControl(k, 561, short(first + 4), 1, t);
    SetKeyFrameParamFromControl(k, 567, short(first + 5), 1, t);
}

// Needs mDestination and the layer's filled key frame, both of which are set up during Render. The
// layer's own geometry goes in first and its parent's after it; matrix products depend on that
// order.
void ZSpaceFilterBase::PostLinkedGeometry(KeyFrame& scene, Matrix4& matrix, long layer) {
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
    // The first layer is index 0, and its key frame must be filled even when it is not drawn,
    // which Render takes care of. If that layer sits in the container, the linked layer follows
    // the container too.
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

void ZSpaceFilterBase::PostBackgroundGeometry(Matrix4& matrix, long layer, short positionZ,
                                              float t) {
    KeyFrame& own = *mLayerKeyFrames[size_t(layer)];
    // The z below already includes the camera distance. With d at 1000 and a position of 500, z is
    // 1500 and both scales grow by 1.5; at -1000, z is 0 and the layer shrinks to nothing.
    const float d = own.GetParam(kCameraDistance);
    const float z = GetControlAtTime(positionZ, t) + d;
    if (z <= 0 || d <= 0) {
        own.SetParam(kScaleX, 0.0f);
        own.SetParam(kScaleY, 0.0f);
    } else {
        const double f = double(z) / double(d);
        // This changes the stored scales in place, so the key frame must be refilled before
        // another call or the factor is applied twice.
        own.SetParam(kScaleX, float(double(own.GetParam(kScaleX)) * f));
        own.SetParam(kScaleY, float(double(own.GetParam(kScaleY)) * f));
    }
    // Only the layer's own geometry is posted, so a background does not follow the container.
    matrix.PostGeometry(own, 0, mDestination->Box());
}

ZKT_END_NAMESPACE
