// "ZKT Motion Blur": smears each frame of a layer along the motion the
// optical-flow estimator finds between it and a neighbouring frame, with a
// second, foreground motion under a mask layer, and finishes through the
// apply mode and the pixel chooser.
#pragma once

#include "EffectFrame.h"
#include "controls/AEParamInfo.h"
#include "foundation/SmartPtr.h"
#include "image/ChannelProcessMap.h"
#include "image/ProcessMapTypes.h"
#include "params/ParamDescriptionOwner.h"

ZKT_BEGIN_NAMESPACE

class OfloMotionBlur;

namespace MotionBlurFilterNS {

constexpr char kFilterName[] = "ZKT Motion Blur";
constexpr SInt16 kParamCount = 58;
constexpr SInt32 kMotionBlurFilterID = 87;

// Parameter IDs the effect and its smear read.
enum : UInt32 {
    kSourceLayerID = 801,
    kDrawingScaleID = 802,
    kDisplayDensityID = 803,
    kAmountID = 808,
    kVelocityLimitID = 809,
    kFGMaskLayerID = 829,
    kFGVelocityLimitID = 830,
    kFGAmountID = 831,
    kFalloffID = 834,
    kFGFalloffID = 835,
    kFGVectorThresholdID = 836,
    kVectorThresholdID = 837,
    kMixWithOriginalID = 844,
    kApplyMixID = 845,
    kBlurThresholdID = 846,
    kMaxDeviationID = 847,
    kQualityID = 851,
    kCompositeVectorsID = 852,
    kBlurTypeID = 874,
    kFGMaskChannelID = 876,
    kFGBlurTypeID = 877,
    kApplyModeID = 881,
    kPcIntensityParamID = 0x61001D,
    kApplyPixelChooserID = 0x610022
};

// The current and the previous frame of a render: c = t / s and p = c - 1
// (truncated), p held at 0 or more and c at the clip's frame count.
struct RenderFrames {
    SInt32 current = 0;
    SInt32 previous = 0;
};
RenderFrames FramesAt(SInt32 time, SInt32 step, SInt32 total);
// "Smear Falloff" as the smear's falloff in motion-vector lengths.
float SmearFalloff(float percent);
// "Apply Mix" as an opacity of the build's full scale.
SInt32 ApplyOpacity(float mix);
// Four consecutive frames (null: no pixels) into the estimated pair: past
// the clip's start the first is 1/4, 1/2, 1/4 of frames 0 to 2 and the
// second 3/8, 1/2, 1/8 of frames 1 to 3 (opaque frames); at the start
// the means of frames 0 and 1, and of 1 and 2 (the blends are then written
// only where a frame cannot go over the pair as it is). The composites run
// in bands on host's queue when it has one.
void BlendFramePair(const PixWorld* const frames[4], bool pastTheStart, PixWorld& first,
                    PixWorld& second, PixWorld& blend1, PixWorld& blend2, Host* host = nullptr);
// The mask channel each "FG Mask Channel" item names.
ProcessMapChannel MaskChannelOfItem(SInt32 item);

// The static table: one row per control, in control order.
extern AEParamInfo gMotionBlurParamInfo[kParamCount];

class MotionBlurFilter : public effectframe::SuiteEffect<AEPixelChooserFilter>,
                         public ParamDescriptionOwner {
public:
    MotionBlurFilter();
    ~MotionBlurFilter() override;

    SInt16 GetNumberOfParams() const override { return kParamCount; }
    SInt32 GetMyOutFlags() const override { return 6; }
    void InitParamObjects() override;
    SInt32 HandleUserChangedSupervisorParameter() override;
    SInt32 Render(PixWorld& source, PixWorld& destination) override;
    UInt8 IsMPFilter() override { return 1; }
    SInt32 MapControlID(SInt16 index) override;
    AvxFieldRndrOption GetFieldRenderDefaultValue() const override { return 1; }
    void HasAVXGeometrics(bool& geometrics, bool& other) override {
        geometrics = false;
        other = false;
    }
    bool HasAVXDropShadow() override { return false; }
    bool UsesNewPCScheme() const override { return true; }

    // The effect's dictionary entries, each only when missing, then the
    // chooser's and the tracker's.
    void InitParameterMap();
    using AEPixelChooserFilter::InitParameterMap;

    // Prepares the choosers for one render: true when the chooser view was
    // drawn into destination and the render must end. Throws a non-zero
    // error status of the shell as a long.
    bool PreparePixelChooserMask(const PixWorld& source, const PixWorld& destination);
    bool GetAlwaysComputeFlow() const { return alwaysComputeFlow; }

    // What the last preparation found. The map is empty when no chooser
    // limits the effect, even with a chooser switched on.
    ChannelProcessMap* GetChooserMask() const { return chooserMap.Get(); }
    SInt32 GetActiveChooserCount() const { return activeChooserCount; }
    bool GetChooseNone() const { return chooseNone; }
    bool GetPreEffectChooser() const { return preEffectChooser; }
    bool GetPostEffectChooser() const { return postEffectChooser; }
    SInt32 GetCurrentFrame() const { return currentFrame; }
    SInt32 GetPreviousFrame() const { return previousFrame; }

private:
    SInt32 RenderFrame(PixWorld& source, PixWorld& destination);

    SInt32 currentFrame = 0;
    SInt32 previousFrame = 0;
    OfloMotionBlur* smear = nullptr;
    bool alwaysComputeFlow = true;
    SmartPtr<ChannelProcessMap> chooserMap;
    SInt32 activeChooserCount = 0;
    bool chooseNone = false;
    bool preEffectChooser = false;
    bool postEffectChooser = false;
};

} // namespace MotionBlurFilterNS

ZKT_END_NAMESPACE
