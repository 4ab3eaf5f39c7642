// The filter base of the effects that ship as statically linked plug-ins
// (and of the ordinary plug-ins that share their code). An effect derived
// from it gives little more than its static parameter table, its render
// core and a few answers:
//
//   class MyEffect : public SFilterShell {
//   public:
//       MyEffect() : SFilterShell(gRows, kRowCount) { InitParameterMap(GetParamInfo()); }
//       void RenderCore(const PixWorld& src, PixWorld& dst) override;
//       virtual SInt32 GetEffectNumber() const { return 200; }
//   private:
//       void InitParameterMap(ParamDescription& d); // own IDs, then
//           // InitShellParameters(d), then AEPixelChooserFilter::InitParameterMap
//   };
//
// The shell answers the host from the plug-in's constants (gStandalonePlugin
// below), builds controls 0 (input layer) and 1 (preset header) and one
// control per table row from row 2 on, runs the effect's supervision hook
// with the host's parameter utilities, and owns the render road: source
// layer, render context, destination-sized source, the pixel chooser
// before or after the core. The render context members are valid inside
// RenderCore; effects read them and never write them.
#pragma once

#include "controls/AEParamInfo.h"
#include "image/PixWorld.h"
#include "jobs/ProgressReporter.h"
#include "params/ParamDescriptionOwner.h"
#include "shell/AEPixelChooserFilter.h"

ZKT_BEGIN_NAMESPACE

class ChannelProcessMap;

// What each plug-in that compiles the shell in defines once.
struct StandalonePluginConstants {
    const char* displayName; // GetFilterName, the about text's first line
    SInt32 outFlags;         // the effect's own output flags
    SInt16 bannerID;         // bitmap of the preset header control
};
extern const StandalonePluginConstants gStandalonePlugin;

class SFilterShell : public AEPixelChooserFilter, public ParamDescriptionOwner {
public:
    static constexpr UInt32 kVersion = 0x180E01; // 3.0.1, release, build 1
    static constexpr SInt32 kMaxHostParams = 128;
    // Host parameter IDs the shell reads.
    static constexpr UInt32 kPixelChooserID = 0x610021;
    static constexpr UInt32 kApplyPixelChooserID = 0x610022;
    static constexpr UInt32 kPCIntensityID = 0x61001D;
    static constexpr UInt32 kTrackerPopupID = 4062;
    static constexpr UInt32 kShellPointXID = 565;
    static constexpr UInt32 kShellPointYID = 566;
    static constexpr SInt32 kOutOfMemory = 4;
    static constexpr SInt16 kMemoryAlertText = 3;

    // table: one row per host parameter, rows 0 and 1 standing for the
    // input layer and the preset header; not owned, lives with the module.
    SFilterShell(AEParamInfo* table, SInt32 rowCount);
    ~SFilterShell() override;
    SFilterShell(const SFilterShell&) = delete;
    SFilterShell& operator=(const SFilterShell&) = delete;

    // FilterShell answers.
    const char* GetFilterName() const override { return gStandalonePlugin.displayName; }
    SInt16 GetNumberOfParams() const override { return SInt16(mParamCount); }
    SInt32 About(char* text) const override;
    UInt32 GetMyVersion() const override { return kVersion; }
    SInt32 GetMyOutFlags() const override { return gStandalonePlugin.outFlags; }
    void InitParamObjects() override;
    SInt32 HandleUserChangedSupervisorParameter() override;
    bool SuperviseAllControls() const override { return false; }
    SInt32 Render(PixWorld& source, PixWorld& destination) override;
    UInt8 IsMPFilter() override { return 1; }
    ControlNumberingType ControlIndexingMethod() override { return 3; }
    SInt32 MapControlID(SInt16 index) override;
    bool NeedsTransparentDestImage() const override { return false; }
    SInt32 GetSourceLayerParam() override { return -1; }
    bool UsesNewPCScheme() const override { return true; }

    // The shell's own operations.
    // Fills the whole destination; failures are thrown (a long is the
    // render's result, 517 for a user abort through mProgress).
    virtual void RenderCore(const PixWorld& source, PixWorld& destination) = 0;
    virtual ProgressReporter* GetProgressReporter() { return &mProgress; }
    // True lets "Apply Pixel Chooser" place the chooser before the effect,
    // after it or both; false keeps it after.
    virtual bool UsesPixelChooserApplyOption() const { return false; }
    // True gives the core a source of the destination's size, the source
    // placed at the output origin over transparent black.
    virtual bool NeedsDestSizedSource() const { return false; }
    // Adds 4062, 565 and 566 where the dictionary lacks them. Each effect's
    // InitParameterMap calls it once, after its own descriptors.
    virtual void InitShellParameters(ParamDescription& description);
    // The effect's control supervision; params is a private copy of the
    // host's list (GetNumberOfParams entries), suite never null.
    virtual void SuperviseEffectControls(PF_ParamDef* params, const PF_ParamUtilsSuite1* suite);
    // The selection map and where the chooser acts; true when the chooser's
    // view was drawn into destination and the frame is complete.
    virtual bool SetupPixelChoosers(const PixWorld& source, const PixWorld& destination);

    // Writes the render context of a frame into destination: downsampling,
    // pixel aspect and sizes. Render does it first; an effect with a render
    // of its own calls it the same way.
    void SetRenderContext(const PixWorld& destination);

    // The slider's value in the current key frame, rounded half away from 0.
    SInt32 GetRoundedParam(SInt32 paramID);

    // The render context (written by Render, read by render cores).
    ChannelProcessMap* mChooserMap = nullptr; // owned
    SInt32 mActiveChoosers = 0;
    bool mChooseNone = false;
    AEParamInfo* mParamInfo;
    SInt32 mParamCount;
    float mPixelWidth = 0.0f;
    float mPixelHeight = 0.0f;
    float mDownsampleX = 1.0f;
    float mDownsampleY = 1.0f;
    float mPixelAspect = 1.0f;
    float mHeightScale = 1.0f;
    SInt32 mDestWidth = 0;
    SInt32 mDestHeight = 0;
    ProgressReporter mProgress;
    SInt32 mInVKF;
    bool mPreEffectChooser = false;
    bool mPostEffectChooser = false;
};

ZKT_END_NAMESPACE
