// What the DVE and DVE Basic share: one layer placed in 3D through the DVE
// renderer, its Geometry and Motion Blur control groups, the render that
// picks the "Source" layer or the input, and the motion-blur snapshots the
// effect samples from its own key frames over the shutter interval.
#pragma once

#include "EffectFrame.h"
#include "foundation/Geometry2D.h"
#include "image/Matrix4.h"
#include "image/PixWorld.h"
#include "params/KeyFrame.h"
#include "render/layers3d/DVE.h"
#include "shell/FilterShell.h"
#include "shell/ShellLayer.h"

#include <memory>

ZKT_BEGIN_NAMESPACE

namespace dvelayer {

enum Control : SInt32 {
    kCtlSource = 2,
    kCtlSourceOpaque = 3,
    kCtlGeometryStart = 4,
    kCtlLockScale = 5,
    kCtlScaleX = 6,
    kCtlScaleY = 7,
    kCtlPosition = 8,
    kCtlPositionZ = 9,
    kCtlTumble = 10,
    kCtlSpin = 11,
    kCtlRotate = 12,
    kCtlGeometryEnd = 13
};

// Offsets in the Motion Blur group from its first control.
enum MotionBlurOffset : SInt32 {
    kMotionBlurOn = 0,
    kBlurQuality = 2,
    kShutterAngle = 3,
    kAdaptiveBlur = 4,
    kMotionBlurControls = 6
};

constexpr SInt32 kMaxSnapshots = 16;
constexpr UInt32 kScaleXID = 1, kScaleYID = 2, kOpacityID = 3, kPositionXID = 4, kPositionYID = 5,
                 kPositionZID = 20, kCropLeftID = 24, kCropTopID = 25, kCropRightID = 26,
                 kCropBottomID = 27, kBlendLeftID = 28, kBlendTopID = 29, kBlendRightID = 30,
                 kBlendBottomID = 31, kBlendCornersID = 2049, kTimeSampledBlurID = 2055;

// Controls 4 to 13: the lock, scale, position, tumble, spin and rotate.
void InitGeometryControls(FilterShell& shell);
// The six controls of the Motion Blur group from first on.
void InitMotionBlurControls(FilterShell& shell, SInt32 first);

// The snapshots' binary level from a "Blur Quality" choice: 1 to 4, a
// choice beyond the menu (a damaged project) held to its nearest end.
SInt32 SnapshotLevel(SInt32 choice);

// How many snapshots the adaptive rule keeps of full when the frame's
// corners travel movement pixels at pixelWidth of fullWidth, and whether
// the renderer resamples adaptively.
struct SnapshotPlan {
    SInt32 count;
    bool adaptive;
};
SnapshotPlan PlanSnapshots(SInt32 full, float movement, float pixelWidth, float fullWidth,
                           bool adaptive);

// The crop corners as fractions of the layer into 24 to 27.
void WriteCrop(FilterShell& shell, KeyFrame& keyFrame, SInt32 topLeft, SInt32 bottomRight);
// Scale X and Y at time t with the "Lock to Scale X" rule; the scale locks
// end cleared.
void WriteScale(FilterShell& shell, KeyFrame& keyFrame, float t);
// Position XY and Z at time t.
void WritePosition(FilterShell& shell, KeyFrame& keyFrame, float t);

// Draws layer through the renderer; an opaque layer from a copy with full
// alpha, since the renderer's plain copy of a layer at rest keeps its alpha.
void DrawLayer(DVE& dve, const PixWorld& layer, bool opaque);

// The effect: control 2 the "Source" layer, 3 "Source Opaque", the
// Geometry group at 4 to 13 and the Motion Blur group from motionBlurFirst.
class DVELayerEffect : public effectframe::SuiteEffect<FilterShell> {
public:
    DVELayerEffect(const char* name, const SInt32* ownIDs, SInt32 ownCount, SInt16 nameStringID,
                   SInt32 motionBlurFirst);
    ~DVELayerEffect() override;

    SInt32 GetMyOutFlags() const override { return 2; }
    // The renderer draws the plane over what the destination holds.
    bool NeedsTransparentDestImage() const override { return true; }
    UInt8 IsMPFilter() override { return 1; }
    void HasAVXGeometrics(bool& geometrics, bool& other) override { geometrics = other = false; }

    SInt32 Render(PixWorld& source, PixWorld& destination) override;
    // The key frame values no control writes itself, controls read at t.
    virtual void SetKeyFrameValues(KeyFrame& keyFrame, float t) = 0;
    // Fills the snapshots over the shutter interval and hands them to the
    // renderer, or hands nothing (no shutter, no movement).
    void SetupMotionBlur(const PixWorld& picture, const PixWorld& destination, DVE& renderer);

protected:
    // Controls 0 to 3: the input, the preset header, "Source" and "Source
    // Opaque".
    void InitLayerControls(const char* header, SInt32 banner);

    std::unique_ptr<ShellLayer> fSourceLayer;
    float fTime = 0.0f;
    Matrix4 fSnapshotMatrix[kMaxSnapshots];
    QuadriLateral fSnapshotQuad[kMaxSnapshots];

private:
    // The frame's four corners through the shell's matrix.
    void FramePolygon(DVE& renderer, const PixWorld& picture, const PixWorld& destination,
                      Vector2* poly);

    SInt32 fMotionBlurFirst;
};

} // namespace dvelayer

ZKT_END_NAMESPACE
