/*
 * Places one layer in 3D with the DVE renderer, from controls that the Init functions register and
 * the shell's key frame carries. Render picks the layer, fills the key frame for the current time,
 * builds the renderer, optionally passes it motion-blur snapshots and then draws. The snapshots
 * come from refilling that same key frame at other times, so filling, matrix reset and matrix use
 * must stay in that order.
 */
#include "DVELayerEffect.h"

#include "controls/AEPresetHeaderControl.h"
#include "controls/AEStandardControls.h"
#include "foundation/LException.h"
#include "foundation/PolygonHelpers.h"
#include "platform/Handles.h"
#include "platform/HostKinds.h"

#include <algorithm>
#include <new>

ZKT_BEGIN_NAMESPACE

namespace dvelayer {

namespace {

// The host's flag for values it need not compare to see a change.
constexpr SInt32 kGeometryFlags = 0x100;

const AEPointControl* Point(FilterShell& shell, SInt32 index) {
    return dynamic_cast<const AEPointControl*>(shell.GetControl(index));
}

// Every checkout of another time is checked in again, also when the
// values' writing throws.
class CheckedOut {
public:
    // If the checkout itself throws, the object was never built and its destructor does not run,
    // so no check-in follows a failed checkout.
    CheckedOut(FilterShell& shell, float seconds) : fShell(shell) {
        shell.CheckoutKeyframeAbsoluteTime(seconds);
    }
    ~CheckedOut() { fShell.CheckinKeyframe(); }
    CheckedOut(const CheckedOut&) = delete;
    CheckedOut& operator=(const CheckedOut&) = delete;

private:
    FilterShell& fShell;
};

} // namespace

void InitGeometryControls(FilterShell& shell) {
    AEControl::CollapseControls(false);
    shell.SetControl(kCtlGeometryStart, new AEGroupStartControl(kCtlGeometryStart, "Geometry"));
    auto* lock = new AECheckboxControl(kCtlLockScale, "Lock to Scale X", "Lock", 1, -1, 0, 0);
    shell.SetControl(kCtlLockScale, lock);
    auto* scaleX = new AEFixSliderControl(kCtlScaleX, "Scale X", kScaleXID, 0, nullptr, nullptr,
                                          kGeometryFlags);
    shell.SetControl(kCtlScaleX, scaleX);
    shell.SetControl(kCtlScaleY, new AEFixSliderControl(kCtlScaleY, "Scale Y", kScaleYID, 0, scaleX,
                                                        lock, kGeometryFlags));
    shell.SetControl(kCtlPosition,
                     new AEPointControl(kCtlPosition, "Position XY", kPositionXID, kPositionYID, 1,
                                        nullptr, nullptr, kGeometryFlags));
    AEControl::SetDefaultPrecision(2);
    shell.SetControl(kCtlPositionZ,
                     new AEFixSliderControl(kCtlPositionZ, "Position Z", kPositionZID, 0, nullptr,
                                            nullptr, kGeometryFlags));
    AEControl::SetDefaultPrecision(1);
    shell.SetControl(kCtlTumble,
                     new AEAngleControl(kCtlTumble, "Tumble", 7, nullptr, kGeometryFlags));
    shell.SetControl(kCtlSpin, new AEAngleControl(kCtlSpin, "Spin", 8, nullptr, kGeometryFlags));
    shell.SetControl(kCtlRotate,
                     new AEAngleControl(kCtlRotate, "Rotate", 6, nullptr, kGeometryFlags));
    shell.SetControl(kCtlGeometryEnd, new AEGroupEndControl(kCtlGeometryEnd));
    AEControl::CollapseControls(true);
}

// With m at 14, the group opens at 15, Blur Quality sits at 16 and the group ends at 19. The on
// switch stands before the group start.
void InitMotionBlurControls(FilterShell& shell, SInt32 m) {
    shell.SetControl(m + kMotionBlurOn,
                     new AECheckboxControl(m + kMotionBlurOn, 0, "Motion Blur On", "On", 0, -1));
    shell.SetControl(m + 1, new AEGroupStartControl(m + 1, "Motion Blur"));
    shell.SetControl(m + kBlurQuality,
                     new AEPopupControl(m + kBlurQuality, "Blur Quality",
                                        "Rough|Medium|Smooth|Smoothest", 4, 1, -1, false));
    shell.SetControl(m + kShutterAngle, new AEFixSliderControl(m + kShutterAngle, "Shutter Angle",
                                                               283, 0, nullptr, nullptr, 0));
    shell.SetControl(
        m + kAdaptiveBlur,
        new AECheckboxControl(m + kAdaptiveBlur, "Adaptive Motion Blur", "On", 1, -1, 0, 0));
    shell.SetControl(m + 5, new AEGroupEndControl(m + 5));
}

// Turns a zero-based choice into an exponent of two: 0 gives 1, 3 gives 4, while -1 and 9 are held
// to 1 and 4. The cap of 4 keeps 1 << level within the 16 entries of the snapshot arrays.
SInt32 SnapshotLevel(SInt32 choice) {
    return std::clamp<SInt32>(choice + 1, 1, 4);
}

SnapshotPlan PlanSnapshots(SInt32 full, float movement, float pixelWidth, float fullWidth,
                           bool adaptive) {
    if (!adaptive)
        return {full, false};
    // A host without a full-resolution width renders at full resolution.
    const float ratio = fullWidth > 0.0f ? pixelWidth / fullWidth : 1.0f;
    // The threshold is 50 pixels at full width and shrinks with reduced resolution. At 960 of 1920
    // it is 25, so 16 snapshots and a movement of 10 give 16 * 10 / 25 = 6.4, cut to 6.
    const float threshold = std::min(ratio, 1.0f) * 50.0f;
    // The negated test also sends a NaN movement to the full count. With a zero threshold no
    // distance passes, so the division below is not reached.
    if (!(movement < threshold))
        return {full, false};
    // A slight movement still gets two snapshots. When full is already 2 the result equals it and
    // the adaptive flag stays false.
    const SInt32 n = std::max<SInt32>(SInt32(float(full) * movement / threshold), 2);
    return {n, n != full};
}

void WriteCrop(FilterShell& shell, KeyFrame& keyFrame, SInt32 topLeft, SInt32 bottomRight) {
    const AEPointControl* tl = Point(shell, topLeft);
    const AEPointControl* br = Point(shell, bottomRight);
    keyFrame.SetParam(kCropLeftID, tl ? tl->GetFloatX() : 0.0f);
    keyFrame.SetParam(kCropTopID, tl ? tl->GetFloatY() : 0.0f);
    // Right and bottom are stored as the distance in from the far edge: a corner at x 0.75 writes
    // 0.25, and a missing control writes 0.
    keyFrame.SetParam(kCropRightID, 1.0f - (br ? br->GetFloatX() : 1.0f));
    keyFrame.SetParam(kCropBottomID, 1.0f - (br ? br->GetFloatY() : 1.0f));
}

void WriteScale(FilterShell& shell, KeyFrame& keyFrame, float t) {
    shell.SetKeyFrameValue(keyFrame, kScaleXID, kCtlScaleX, 1.0f, t);
    shell.SetKeyFrameValue(keyFrame, kScaleYID, kCtlScaleY, 1.0f, t);
    keyFrame.FlipParamLock(kScaleXID, 0);
    keyFrame.FlipParamLock(kScaleYID, 0);
    // The second write, made after both locks are cleared, settles the values. With the lock box
    // checked, Scale Y is read from the Scale X control, so its own slider has no say.
    shell.SetKeyFrameValue(keyFrame, kScaleXID, kCtlScaleX, 1.0f, t);
    shell.SetKeyFrameValue(keyFrame, kScaleYID,
                           shell.IsChecked(kCtlLockScale) ? kCtlScaleX : kCtlScaleY, 1.0f, t);
}

void WritePosition(FilterShell& shell, KeyFrame& keyFrame, float t) {
    shell.SetKeyFramePointValue(keyFrame, kPositionXID, kPositionYID, kCtlPosition, t);
    shell.SetKeyFrameValue(keyFrame, kPositionZID, kCtlPositionZ, 1.0f, t);
}

void DrawLayer(DVE& dve, const PixWorld& layer, bool opaque) {
    if (!opaque) {
        dve.DrawDVE(layer, true, eFaceFlipNone, nullptr);
        return;
    }
    PixWorld copy;
    copy.Size(layer.Box());
    if (!copy.Valid()) {
        // MemError may report 0 although the world is invalid; -108 then keeps the exception from
        // carrying a zero code.
        const SInt32 code = MemError();
        throw LException(code != 0 ? code : -108);
    }
    copy.Duplicate(layer);
    copy.SetAlpha(EngineChannel(kEngineChannelMax));
    dve.DrawDVE(copy, false, eFaceFlipNone, nullptr);
}

DVELayerEffect::DVELayerEffect(const char* name, const SInt32* ownIDs, SInt32 ownCount,
                               SInt16 nameStringID, SInt32 motionBlurFirst)
    : SuiteEffect(name, ownIDs, ownCount, nameStringID), fMotionBlurFirst(motionBlurFirst) {}

// Render has released the source layer on every way out.
DVELayerEffect::~DVELayerEffect() = default;

void DVELayerEffect::InitLayerControls(const char* header, SInt32 banner) {
    SetControl(0, new AEInputLayerControl);
    SetControl(1, new AEPresetHeaderControl(1, header, banner, 0, 0));
    SetControl(kCtlSource, new AELayerControl(kCtlSource, "Source", 0, false));
    SetControl(kCtlSourceOpaque, new AECheckboxControl(kCtlSourceOpaque, "Source Opaque", "Opaque",
                                                       xIsRunningAVX ? 1 : 0, -1, 0, 0));
}

SInt32 DVELayerEffect::Render(PixWorld& source, PixWorld& destination) {
    // Time in seconds: 48 ticks at a time scale of 24 give 2.0. Dividing as floats keeps the
    // fraction.
    fTime = float(GetTickCount()) / float(GetTimeScale());
    // Declared before the renderer, so on return or throw the renderer is destroyed first and the
    // layer, whose pixels picture may refer to, goes after it.
    struct Release {
        std::unique_ptr<ShellLayer>& layer;
        ~Release() { layer.reset(); }
    } release{fSourceLayer};
    fSourceLayer.reset(new (std::nothrow) ShellLayer(this, kCtlSource, 0, 0));
    if (const SInt32 status = GetErrorStatus())
        return status;
    const bool present = fSourceLayer && fSourceLayer->IsCheckedOut();
    const PixWorld& picture = present ? fSourceLayer->GetPixWorldParam() : source;
    if (!picture.Valid())
        return 0;
    const bool opaque = IsChecked(kCtlSourceOpaque);
    KeyFrame& keyFrame = GetKeyFrame();
    SetKeyFrameValues(keyFrame, fTime);
    // Set after SetKeyFrameValues so that it overrides whatever the subclass wrote for this
    // option, and before the renderer is given the key frame.
    keyFrame.SetOption(kTimeSampledBlurID, 0);
    if (const SInt32 status = GetErrorStatus())
        return status;
    DVE renderer(GetHost(), keyFrame, GetMatrix(false), destination, false);
    if (IsChecked(fMotionBlurFirst + kMotionBlurOn))
        SetupMotionBlur(picture, destination, renderer);
    if (const SInt32 status = GetErrorStatus())
        return status;
    DrawLayer(renderer, picture, opaque);
    destination.ScaleAlpha(keyFrame.GetParam(kOpacityID));
    return 0;
}

// Transforms poly in place with the shell's matrix of the moment, so for another time the caller
// first refills the key frame and resets the matrix. The array must hold four corners.
void DVELayerEffect::FramePolygon(DVE& renderer, const PixWorld& picture,
                                  const PixWorld& destination, Vector2* poly) {
    renderer.SetPolyToFrame(poly, destination.Box(), picture.Box(), false, false);
    GetMatrix(false).TransformPoly(poly);
}

void DVELayerEffect::SetupMotionBlur(const PixWorld& picture, const PixWorld& destination,
                                     DVE& renderer) {
    const SInt32 m = fMotionBlurFirst;
    // Read signed: a stored item before the first is not a large choice.
    const auto* quality = dynamic_cast<const AEPopupControl*>(GetControl(m + kBlurQuality));
    // The stored value counts from 1: a 3 becomes choice 2, level 3 and 8 snapshots. Without the
    // control the level is 1.
    const SInt32 level = SnapshotLevel(quality ? quality->GetLongValue() - 1 : 0);
    const SInt32 full = SInt32(1) << level;
    float shutter = effectframe::FloatValue(*this, m + kShutterAngle);
    if (shutter == 0.0f)
        return;
    if (xIsRunningAVX)
        shutter *= 2.0f;
    // The shutter angle, as a share of 360 degrees, scales the frame's step: step 1, time scale 24
    // and 180 degrees give 180 / 8640, about 0.021 seconds.
    const float interval =
        float(double(GetLocalTimeStep()) * shutter / (double(GetTimeScale()) * 360.0));
    const float end = fTime + interval;
    const bool adaptive = IsChecked(m + kAdaptiveBlur);

    Vector2 open[4], closed[4];
    FramePolygon(renderer, picture, destination, open);
    {
        CheckedOut at(*this, end);
        SetKeyFrameValues(GetKeyFrame(), end);
        ResetMatrix();
        FramePolygon(renderer, picture, destination, closed);
    }
    const float movement = MaximumDistance(open, closed, 4);
    if (movement == 0.0f)
        return;
    const SnapshotPlan plan =
        PlanSnapshots(full, movement, float(PixelWidth()), float(FullResPixelWidth()), adaptive);
    for (SInt32 i = 0; i < plan.count; ++i) {
        // The end itself is not sampled: a count of 4 takes 0, 1/4, 1/2 and 3/4 of the interval.
        const float t = fTime + (end - fTime) * float(i) / float(plan.count);
        CheckedOut at(*this, t);
        SetKeyFrameValues(GetKeyFrame(), t);
        ResetMatrix();
        fSnapshotMatrix[i] = GetMatrix(false);
        Vector2 poly[4];
        FramePolygon(renderer, picture, destination, poly);
        fSnapshotQuad[i].SetCornersFromPoly(poly);
    }
    // The arrays are members, so they still exist when Render draws after this method has
    // returned. The level is passed unreduced even when the plan kept fewer snapshots.
    renderer.SetMotionBlur(plan.count, fSnapshotMatrix, fSnapshotQuad, level, plan.adaptive);
}

} // namespace dvelayer

ZKT_END_NAMESPACE
