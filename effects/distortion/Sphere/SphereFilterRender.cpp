// The Sphere's render: the textures checked out, the control values moved
// into the key frame, one sphere layer in a 3D scene with its motion-blur
// snapshots, and the drop shadow under what the scene drew.
#include "EffectFrame.h"
#include "distortion/common/ShapeEffect.h"
#include "SphereFilter.h"
#include "controls/AEStandardControls.h"
#include "image/PixWorldBands.h"
#include "params/KeyFrame.h"
#include "platform/HostKinds.h"
#include "render/layers3d/MultiPlane.h"
#include "render/layers3d/SphereRenderer.h"
#include "render/layers3d/ZSpaceLayer.h"
#include "shell/ShellLayer.h"

#include <algorithm>
#include <memory>
#include <new>

ZKT_BEGIN_NAMESPACE

namespace SphereFilterNS {

namespace {

constexpr UInt32 kScaleID = 1, kPositionXID = 4, kPositionYID = 5, kRotateID = 6, kTumbleID = 7,
                 kSpinID = 8, kPivotXID = 9, kPivotYID = 10, kPivotZID = 18, kPositionZID = 20,
                 kCropLeftID = 24, kCropTopID = 25, kCropRightID = 26, kCropBottomID = 27,
                 kCameraXID = 40, kCameraYID = 41, kCameraZID = 42, kWrapPercentageID = 103,
                 kAmbientID = 713, kWrappingID = 2048, kLightsCastShadowsID = 2130;

constexpr float kWidthScale = 0.02f, kFalloffScale = 0.5f;

// The scene's largest snapshot exponent: "Smoothest".
constexpr SInt32 kMaxMotionBlurLevel = 4;

} // namespace

// Clearing the pointer makes repeated calls harmless. Render calls this before loading, after the
// scene and again through its guard, and the destructor calls it too.
void SphereFilter::ReleaseSourceLayer() {
    delete mSourceLayer;
    mSourceLayer = nullptr;
}

SInt32 SphereFilter::Render(PixWorld& source, PixWorld& destination) {
    const bool dropShadow = IsChecked(kCtlDropShadowOn);
    PixWorld work;
    // With a shadow the scene is drawn into a transparent work picture of the destination's size,
    // so the shadow can be formed from the sphere alone. Without one the scene draws straight into
    // the destination.
    if (dropShadow) {
        work.Size(destination.Box());
        if (!work.Valid())
            effectframe::ThrowMemoryError();
        FillInBands(GetHost(), work, EnginePixel::Transparent);
    }
    const PixWorld& target = dropShadow ? work : destination;

    // The layers go back to the host on every way out, exceptions included.
    struct Release {
        SphereFilter& filter;
        ~Release() { filter.ReleaseSourceLayer(); }
    } release{*this};
    ReleaseSourceLayer();
    // If the layer cannot be made or has nothing checked out, the effect's own source becomes the
    // front picture.
    mSourceLayer = new (std::nothrow) ShellLayer(this, kCtlSource, 0, 0);
    if (const SInt32 status = GetErrorStatus())
        return status;
    const PixWorld& front = mSourceLayer != nullptr && mSourceLayer->IsCheckedOut()
                                ? mSourceLayer->GetPixWorldParam()
                                : source;
    // With no usable front picture there is nothing to wrap, so the render ends without an error
    // and before any shadow is laid.
    if (!front.Valid())
        return 0;

    const UInt32 timeScale = GetTimeScale();
    // Time in seconds: 45 ticks at a scale of 30 give 1.5. A zero scale gives time 0 instead of a
    // division by zero.
    mRenderTime = timeScale != 0 ? float(GetTickCount()) / float(timeScale) : 0.0f;
    // This has to come before RenderScene, which takes the matrix from these values and derives
    // the scaled light widths and falloffs from them.
    SetKeyFrameAtTime(mRenderTime);
    const auto* facesPopup = dynamic_cast<const AEPopupControl*>(GetControl(kCtlFaces));
    // Popup items count from one and the renderer's faces from zero, so Front, Back and Both
    // become 0, 1 and 2. A missing control means Front.
    const SInt32 faces = facesPopup != nullptr ? facesPopup->GetLongValue() - 1 : 0;

    if (const SInt32 status = RenderScene(front, target, faces))
        return status;
    ReleaseSourceLayer();
    if (dropShadow)
        effectframe::LayDropShadow(*this, work, destination);
    return GetErrorStatus();
}

// Adds the sphere to a scene at the render time, records its motion-blur snapshots on that layer
// and only then processes the scene. Back faces use the Alternate Back picture if one is checked
// out, otherwise the front picture. That layer is not requested at all when only front faces are
// drawn.
SInt32 SphereFilter::RenderScene(const PixWorld& front, const PixWorld& target, SInt32 faces) {
    Host* host = GetHost();
    std::unique_ptr<ShellLayer> alternate;
    if (faces == SphereRenderer::kBack || faces == SphereRenderer::kFrontAndBack)
        alternate.reset(new (std::nothrow) ShellLayer(
            this, kCtlAlternateBack, SInt16(front.Height()), SInt16(front.Width())));
    const PixWorld& back =
        alternate != nullptr && alternate->IsCheckedOut() ? alternate->GetPixWorldParam() : front;

    KeyFrame& keys = GetKeyFrame();
    SetRenderTimeParams(keys);
    MultiPlane scene(host, &target, keys);
    // The renderer may hold the back picture resampled to the front's size,
    // which the scene reads until it is processed.
    SphereRenderer renderer(host, keys, GetMatrix(false), target, faces);
    renderer.AddSphereToMultiPlane(scene, front, back, target);

    if (IsChecked(kCtlMotionBlurOn)) {
        // Read signed: a stored item before the first is no large choice.
        const auto* quality = dynamic_cast<const AEPopupControl*>(GetControl(kCtlMotionBlur));
        // Without the control the level is 1; any stored value is held within 0 to 4.
        const SInt32 level = quality != nullptr ? quality->GetLongValue() : 1;
        scene.SetMotionBlur(std::clamp<SInt32>(level, 0, kMaxMotionBlurLevel));
    }

    float angle = effectframe::FloatValue(*this, kCtlShutterAngle);
    if (xIsRunningAVX)
        angle *= 2.0f;
    const UInt32 timeScale = GetTimeScale();
    // The open shutter in seconds: the frame's length times the angle over 360. A step of 1 at a
    // scale of 25 is 0.04 s, so 180 degrees give 0.02 s. The angle was doubled above when
    // xIsRunningAVX is set, so there 90 gives the same span.
    const float span =
        timeScale != 0
            ? float(double(GetLocalTimeStep()) * double(angle) / (double(timeScale) * 360.0))
            : 0.0f;
    if (scene.HasMotionBlur() && scene.GetLayerCount() != 0) {
        // Every scene layer keeps a fixed number of snapshot records.
        const SInt32 n =
            std::min<SInt32>(scene.GetNumSnapShots(), SInt32(ZSpaceLayer::kMaxSnapShots));
        for (SInt32 i = 0; i < n; ++i) {
            // Samples start at the render time and stop short of the span's end. With four
            // snapshots over 0.02 s the offsets are 0, 0.005, 0.01 and 0.015 s.
            SetKeyFrameAtTime(mRenderTime + float(i) * span / float(n));
            ZSpaceLayer* layer = scene.GetLayer(0);
            // A new renderer is needed for each snapshot because SetKeyFrameAtTime has just
            // changed the key frame and reset the matrix.
            SphereRenderer snapshot(host, keys, GetMatrix(false), target, faces);
            scene.SetSnapShotData(i, keys);
            snapshot.AddSphereSnapShot(front, target, layer, i);
        }
    }

    // An error raised while the layers or snapshots were prepared ends the render before the scene
    // is processed.
    if (const SInt32 status = GetErrorStatus())
        return status;
    scene.Process();
    return 0;
}

void SphereFilter::SetRenderTimeParams(KeyFrame& k) {
    SetKeyFrameValue(k, kAmbientID, kCtlAmbient, 1.0f, mRenderTime);
    for (SInt32 light = 0; light < kLightCount; ++light) {
        const SInt32 first = kCtlFirstLight + kLightBlock * light;
        const LightParams p = LightParamsOf(light);
        SetKeyFrameCheckbox(k, p.on, first + kLightOn);
        SetKeyFrameOption(k, p.type, first + kLightType);
        SetKeyFrameOption(k, p.applyMode, first + kLightApplyMode);
        SetKeyFrameOption(k, p.source, first + kLightSource);
    }
    // Width and falloff must already be in the key frame, written by SetKeyFrameAtTime. A width of
    // 50 becomes 1.0 here, and a falloff of 50 becomes 25 in the next loop.
    for (SInt32 light = 0; light < kLightCount; ++light) {
        const LightParams p = LightParamsOf(light);
        k.SetParam(p.scaledWidth, k.GetParam(p.width) * kWidthScale);
    }
    for (SInt32 light = 0; light < kLightCount; ++light) {
        const LightParams p = LightParamsOf(light);
        k.SetParam(p.scaledFalloff, k.GetParam(p.falloff) * kFalloffScale);
    }
    k.SetOption(kLightsCastShadowsID, 0);
}

// Called for the render time and again for each snapshot, always on the same shared key frame, so
// every call overwrites the values of the one before.
void SphereFilter::SetKeyFrameAtTime(float t) {
    KeyFrame& k = GetKeyFrame();
    auto value = [&](UInt32 id, SInt32 control) { SetKeyFrameValue(k, id, control, 1.0f, t); };
    auto point = [&](UInt32 xID, UInt32 yID, SInt32 control) {
        SetKeyFramePointValue(k, xID, yID, control, t);
    };
    // The corners as fractions of the layer, as the other points are.
    auto corner = [&](SInt32 control, float& x, float& y) {
        if (auto* c = dynamic_cast<AEPointControl*>(GetControl(control)))
            c->GetFractionAtTime(CorrectTimeForFCPFieldBug(t), x, y);
    };
    // These defaults mean no crop and remain if a corner control is missing or of another type.
    float left = 0, top = 0, right = 1, bottom = 1;
    corner(kCtlCropTopLeft, left, top);
    corner(kCtlCropBottomRight, right, bottom);

    value(kScaleID, kCtlScale);
    point(kPositionXID, kPositionYID, kCtlPosition);
    value(kTumbleID, kCtlTumble);
    value(kSpinID, kCtlSpin);
    value(kRotateID, kCtlRotate);
    SetKeyFrameOption(k, kWrappingID, kCtlWrap);
    point(kPositionXID, kPositionYID, kCtlPosition);

    const bool lock = IsChecked(kCtlLockPivot);
    point(kPivotXID, kPivotYID, kCtlPivot);
    value(kPivotZID, kCtlPivotZ);
    value(kPositionZID, kCtlPositionZ);
    value(kWrapPercentageID, kCtlWrapPercentage);
    if (!lock) {
        for (UInt32 id : {kPivotXID, kPivotYID, kPivotZID})
            k.FlipParamLock(id, 0);
        point(kPivotXID, kPivotYID, kCtlPivot);
        value(kPivotZID, kCtlPivotZ);
    } else {
        // The pivot follows the sphere's position.
        k.FlipParamLock(kPivotXID, 1);
        point(kPivotXID, kPivotYID, kCtlPosition);
        value(kPivotZID, kCtlPositionZ);
    }

    const UInt32 crops[4] = {kCropLeftID, kCropTopID, kCropRightID, kCropBottomID};
    // Right and bottom are measured inward from the far edges. Corners at (0.1, 0.2) and (0.9,
    // 0.7) give insets of 0.1, 0.2, 0.1 and 0.3.
    const float insets[4] = {left, top, 1 - right, 1 - bottom};
    for (int i = 0; i < 4; ++i)
        k.SetParam(crops[i], insets[i]);
    for (UInt32 id : crops)
        k.FlipParamLock(id, 0);
    // Written again after the lock calls, so the insets from this time are the last values set.
    for (int i = 0; i < 4; ++i)
        k.SetParam(crops[i], insets[i]);

    point(kPositionXID, kPositionYID, kCtlPosition);
    value(kPositionZID, kCtlPositionZ);
    point(kCameraXID, kCameraYID, kCtlCamera);
    value(kCameraZID, kCtlCameraZ);

    // The numeric light values, points and colours are read at time t, so animated lights move
    // within the blur. Switches and popups are left to SetRenderTimeParams.
    for (SInt32 light = 0; light < kLightCount; ++light) {
        const SInt32 first = kCtlFirstLight + kLightBlock * light;
        const LightParams p = LightParamsOf(light);
        point(p.sourceX, p.sourceY, first + kLightSourceXY);
        value(p.sourceZ, first + kLightSourceZ);
        value(p.elevation, first + kLightElevation);
        value(p.direction, first + kLightDirection);
        value(p.distance, first + kLightDistance);
        point(p.targetX, p.targetY, first + kLightTargetXY);
        value(p.width, first + kLightWidth);
        value(p.intensity, first + kLightIntensity);
        value(p.specular, first + kLightSpecular);
        SetKeyFrameColor(k, p.colour, first + kLightColor, t);
        value(p.falloff, first + kLightFalloff);
        value(p.sweep, first + kLightSweep);
        value(p.applyMix, first + kLightApplyMix);
    }
    // Must stay last: callers fetch the matrix right after this method, and it has to reflect the
    // values written above.
    ResetMatrix();
}

} // namespace SphereFilterNS

ZKT_END_NAMESPACE
