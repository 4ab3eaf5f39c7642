// The effect base of the pixel chooser group: the group's controls and
// descriptions, the table that finds them in the effect's control list,
// the supervision that renames and greys them as the user picks shapes and
// mattes, and the render hooks that turn them into the engine's chooser
// parameters and mix the effect's output with its source.
#pragma once

#include "AEMotionTrackerFilter.h"

#include <memory>
#include <string>

ZKT_BEGIN_NAMESPACE

class ChannelProcessMap;
class FilterPixelChoosers;
class PixelChooser;
class CPathGroup;
class ShellLayer;

class AEPixelChooserFilter : public AEMotionTrackerFilter {
public:
    // Option flags of the group.
    enum : UInt32 {
        kPcControlsPopup = 0x1,
        kPcInputAlphaPopup = 0x2,
        kPcAffectsPopup = 0x4,
        kPcStandAlone = 0x8,
        kPcPreBlur = 0x10,
        kPcNoBlurChoke = 0x20,
        kPcSpecialPoint = 0x100,
        kPcLightDistance = 0x200,
        kPcEffectCenterDistance = 0x400,
        kPcPeakPointDistance = 0x800,
        kPcPanPointDistance = 0x1000,
        kPcPositionPointDistance = 0x2000,
        kPcApplyPopup = 0x4000
    };
    // Members of the group, by their entry in the control table.
    enum Member {
        kGroupStart = 0,
        kPresetRow = 1,
        kRegionStart = 2,
        kShape = 3,
        kPoint1 = 4,
        kPoint2 = 5,
        kFrom = 6,
        kTo = 7,
        kRegionBlend = 8,
        kStretch = 9,
        kReverseRange = 10,
        kRegionEnd = 11,
        kMatteStart = 12,
        kChannel = 13,
        kLayer = 14,
        kType = 15,
        kBlack = 16,
        kWhite = 17,
        kSoftness = 18,
        kColor = 19,
        kBlurMatte = 20,
        kChokeMatte = 21,
        kInvertMatte = 22,
        kMatteEnd = 23,
        kGroupEnd = 25,
        kScale = 26,
        kControls = 27,
        kAffects = 28,
        kPreBlur = 29,
        kBlurQuality = 30,
        kInputAlpha = 31,
        kUnused32 = 32,
        kPixelChooser = 33,
        kApplyPixelChooser = 34,
        kIntensity = 35,
        kMask = 36,
        kMemberCount = 37
    };
    static constexpr UInt32 kPoint1ID = 0x610005;

    // The parameter IDs of a member in the two schemes; 0 where there is none.
    static UInt32 NewSchemeID(int member);
    static UInt32 OldSchemeID(int member);

    AEPixelChooserFilter();
    ~AEPixelChooserFilter() override;
    AEPixelChooserFilter(const AEPixelChooserFilter&) = delete;
    AEPixelChooserFilter& operator=(const AEPixelChooserFilter&) = delete;

    // Shell operations.
    bool IsPixelChooserRegionID(UInt32 id) override { return id == 955 || id == 0x610004; }
    SInt32 UserChoiceToPCRType(UInt32 choice) override;
    UInt32 PCRTypeToUserChoice(SInt32 type) override;
    SInt32 HandleUserChangedSupervisorParameter() override;
    bool HasMotionTracker() const override { return UsesNewPCScheme(); }
    bool CustomControlEventFilter(PF_EventExtra& event, UInt16 command, bool* changed) override;
    bool NeedsAVXOverlay() const override { return HasMotionTracker(); }
    SInt32 BuildDynamicPopupString(std::string& items) override;

    // Tracker operations.
    UInt32 GetMTApplyParam(UInt32 tracker) override;
    void InitParameterMap(ParamDescription& description, UInt32 flags) override;
    void ApplyMotionTrackers(KeyFrame& keyFrame) override;

    // The group's own operations.
    virtual bool NeedsPixelChooserPresetPopup() { return true; }
    virtual bool UsesNewPCScheme() const { return false; }
    virtual bool IsStandAlonePC() { return (fFlags & kPcStandAlone) != 0; }
    virtual SInt32 GetPCSpecialControlNumber() { return -1; }
    virtual void StuffPixelChooserParmsInKeyframe(KeyFrame& keyFrame);
    virtual const PixWorld& GetPixelChooserWorld(const PixWorld& world);
    virtual void SetSupervisorParameters();

    void SetFlags(UInt32 flags) { fFlags = flags; }
    UInt32 GetFlags() const { return fFlags; }
    void SetPixelChooserFace(ShellLayer* layer) { fPixelChooserFace = layer; }
    ShellLayer* GetPixelChooserFace() const { return fPixelChooserFace; }
    void SetUsesPixelChooserLayer(bool on) { fUsesPixelChooserLayer = on; }
    bool UsesPixelChooserLayer() const { return fUsesPixelChooserLayer; }
    void DeletePixelChooserLayer();
    // The mask path group of the last key frame set-up, which the chooser
    // set-up is handed beside the key frame (a value cell cannot hold it).
    CPathGroup* GetMaskPaths() const { return fMaskPaths; }
    ChannelProcessMap* GetChooserMap() const { return fChooserMap; }
    float GetRegionHalfWidth() const { return fRegionHalfWidth; }
    float GetRegionHalfHeight() const { return fRegionHalfHeight; }

    void InitOldEnums();
    SInt32 GetMemberControl(int member) const { return fControlNumbers[member]; }
    void InitPixelChooserParamObjects(UInt32 flags);

    // True when a view of the choosers was drawn into dst instead.
    bool MakePixChooserMap(const PixWorld& src, const PixWorld& dst);
    void ApplyPixelChoosersAndMix(const PixWorld& src, const PixWorld& dst, float mix,
                                  bool ignoreMap);

protected:
    // Chooser first makes the map; every later one that does not choose
    // all pixels scales it.
    static void CombineChoosersIntoMap(PixelChooser** list, SInt32 count, SInt32 first,
                                       ChannelProcessMap& map);
    // The point tracker drives: its "Apply" choice 1 the chooser's "Point
    // 1", 2 and 3 the effect's two points (0: none); 0 for other choices
    // and trackers beyond the effect's.
    UInt32 TrackedPoint(UInt32 tracker, UInt32 second, UInt32 third);
    // The light's chooser map: the product of the choosers that do not
    // choose everything, or chooser 0's alone when the light comes from the
    // chooser and none limits; null without such a chooser. limiting
    // counts them.
    static std::unique_ptr<ChannelProcessMap> CombinedChooserMap(FilterPixelChoosers& choosers,
                                                                 bool lightFromChooser,
                                                                 const PixWorld& destination,
                                                                 bool fields, SInt32& limiting);
    AEControl* Member(int member) { return GetControl(fControlNumbers[member]); }
    // A slider's value, or fallback without the control.
    float MemberValue(int member, float fallback);
    // A popup's 0-based choice, 0 without the control.
    SInt32 MemberChoice(int member);
    bool MemberChecked(int member);
    // Whether the mask control has a path under a host that has them.
    bool MaskIsOn();

private:
    void AddControl(int member, AEControl* control);
    const char* EleventhShape() const;

    ChannelProcessMap* fChooserMap = nullptr;
    CPathGroup* fMaskPaths = nullptr;
    ShellLayer* fPixelChooserFace = nullptr;
    bool fUsesPixelChooserLayer = false;
    UInt32 fFlags = 0;
    float fRegionHalfWidth = 0.0f;
    float fRegionHalfHeight = 0.0f;
    bool fEnumsInitialized = false;
    SInt32 fControlNumbers[kMemberCount];
    std::string fShapeItems;
};

ZKT_END_NAMESPACE
