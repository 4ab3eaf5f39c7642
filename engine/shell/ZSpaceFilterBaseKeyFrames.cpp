// The layer key-frame pieces and the linked placement the Z Space effects
// share.
#include "ZSpaceFilterBase.h"

#include "controls/AEStandardControls.h"
#include "image/Matrix4.h"
#include "image/PixWorld.h"
#include "params/KeyFrame.h"

ZKT_BEGIN_NAMESPACE

namespace {

constexpr UInt32 kScaleX = 1, kScaleY = 2, kPivotX = 9, kPivotY = 10, kPivotZ = 18, kCropLeft = 24,
                 kCropTop = 25, kCropRight = 26, kCropBottom = 27;

} // namespace

void ZSpaceFilterBase::SetKeyFrameScale(KeyFrame& k, short scaleX, short scaleY, short lock,
                                        bool ownY, float t) {
    if (!ownY) {
        SetKeyFrameParamFromControl(k, kScaleX, scaleX, 1, t);
        SetKeyFrameParamFromControl(k, kScaleY, scaleX, 1, t);
        return;
    }
    SetKeyFrameParamFromControl(k, kScaleX, scaleX, 1, t);
    SetKeyFrameParamFromControl(k, kScaleY, scaleY, 1, t);
    k.FlipParamLock(kScaleX, 0);
    k.FlipParamLock(kScaleY, 0);
    SetKeyFrameParamFromControl(k, kScaleX, scaleX, 1, t);
    SetKeyFrameParamFromControl(k, kScaleY, IsChecked(lock) ? scaleX : scaleY, 1, t);
}

void ZSpaceFilterBase::SetKeyFramePivot(KeyFrame& k, bool locked, short position, short positionZ,
                                        short pivot, short pivotZ, float t) {
    if (locked) {
        k.FlipParamLock(kPivotX, 0);
        SetKeyFramePointParamsFromControl(k, kPivotX, kPivotY, position, t);
        SetKeyFrameParamFromControl(k, kPivotZ, positionZ, 1, t);
        return;
    }
    SetKeyFramePointParamsFromControl(k, kPivotX, kPivotY, pivot, t);
    SetKeyFrameParamFromControl(k, kPivotZ, pivotZ, 1, t);
    for (UInt32 id : {kPivotX, kPivotY, kPivotZ})
        k.FlipParamLock(id, 0);
    SetKeyFramePointParamsFromControl(k, kPivotX, kPivotY, pivot, t);
    SetKeyFrameParamFromControl(k, kPivotZ, pivotZ, 1, t);
}

void ZSpaceFilterBase::SetKeyFrameCrop(KeyFrame& k, short topLeft, short bottomRight, float t) {
    float right = 0, bottom = 0;
    if (auto* corner = dynamic_cast<AEPointControl*>(GetControl(bottomRight))) {
        right = 1.0f - corner->GetFloatX();
        bottom = 1.0f - corner->GetFloatY();
    }
    SetKeyFramePointParamsFromControl(k, kCropLeft, kCropTop, topLeft, t);
    k.SetParam(kCropRight, right);
    k.SetParam(kCropBottom, bottom);
    for (UInt32 id : {kCropLeft, kCropTop, kCropRight, kCropBottom})
        k.FlipParamLock(id, 0);
    SetKeyFramePointParamsFromControl(k, kCropLeft, kCropTop, topLeft, t);
    k.SetParam(kCropRight, right);
    k.SetParam(kCropBottom, bottom);
}

void ZSpaceFilterBase::PostLinkedGeometry(KeyFrame& scene, Matrix4& matrix, long layer) {
    const ShortRect box = mDestination->Box();
    matrix.PostGeometry(*mLayerKeyFrames[size_t(layer)], 0, box);
    switch (mLinkMode[size_t(layer)]) {
    case kLinkInContainer:
        matrix.PostGeometry(scene, 0, box);
        break;
    case kLinkInLayer1:
        matrix.PostGeometry(*mLayerKeyFrames[0], 0, box);
        if (mLinkMode[0] == kLinkInContainer)
            matrix.PostGeometry(scene, 0, box);
        break;
    default:
        break;
    }
}

ZKT_END_NAMESPACE
