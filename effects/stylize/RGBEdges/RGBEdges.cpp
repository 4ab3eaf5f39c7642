// Each colour channel's edges lit from a direction like a relief, with
// their own intensity, threshold and post blur (locked to red's or apart),
// laid over the source and mixed back toward it through the chooser.
#include "EffectFrame.h"
#include "PluginEntry.h"
#include "controls/AEPresetHeaderControl.h"
#include "foundation/FloatToInt.h"
#include "image/ChannelProcessMap.h"
#include "image/PixelApplyMode.h"
#include "params/ParamDescriptionOwner.h"
#include "render/chooser/PixelChooser.h"
#include "render/edges/EdgeProcessor.h"

#include <algorithm>
#include <memory>
#include <new>

// Builds the panel control by control and lays rendered edges over the source where the pixel
// choosers allow it. Three numberings run side by side: a control's index, its host identifier
// from kOwnIDs, and the key under which its value is stored for rendering. InitKeyFrame carries
// menus, checkboxes, intensities and thresholds from the controls into the key frame. Render then
// decides from the choosers and the mix whether there is anything to draw, has RGBEdges draw it
// and mixes the source back in.
ZKT_BEGIN_NAMESPACE

namespace RGBEdgesFilterNS {

namespace {

using namespace effectframe;

constexpr char kName[] = "ZKT RGB Edges";

// Host identifiers 6, 11, 12, 17, 20 and 26 are never used; the two mixes
// take 31 and 30.
constexpr SInt32 kOwnIDs[] = {0,  1,  2,  3,  4,  5,  7,  8,  9,  10, 13, 14, 15,
                              16, 18, 19, 21, 22, 23, 24, 25, 27, 28, 29, 31, 30};
constexpr SInt32 kOwnCount = SInt32(sizeof kOwnIDs / sizeof kOwnIDs[0]);
// A place in the list is a control index: kCtlLockIntensity, 6, has host identifier 7, and
// kCtlMix, 25, has 30. The count must therefore be kCtlMix + 1, and an entry added or lost by
// mistake stops the build here.
static_assert(kOwnCount == 26, "the effect's own controls");

// Starts at 2 because InitParamObjects puts the input layer at 0 and the preset header at 1. Each
// lock stands directly before its red, green and blue: ChannelRow looks for the lock at red - 1
// and for the channels at red + i, so the four can only be moved together.
enum : SInt32 {
    kCtlEnhance = 2,
    kCtlInvert = 3,
    kCtlDirection = 4,
    kCtlElevation = 5,
    kCtlLockIntensity = 6,
    kCtlRedIntensity = 7,
    kCtlGreenIntensity = 8,
    kCtlBlueIntensity = 9,
    kCtlLockThreshold = 10,
    kCtlRedThreshold = 11,
    kCtlGreenThreshold = 12,
    kCtlBlueThreshold = 13,
    kCtlEdgeFloor = 14,
    kCtlPreBlur = 15,
    kCtlLockPostBlur = 16,
    kCtlRedPostBlur = 17,
    kCtlGreenPostBlur = 18,
    kCtlBluePostBlur = 19,
    kCtlBlurQuality = 20,
    kCtlAlphaFromEdges = 21,
    kCtlFlicker = 22,
    kCtlApplyMode = 23,
    kCtlApplyMix = 24,
    kCtlMix = 25
};

// The dictionary's own entries and the key-frame values the renderer reads.
enum : UInt32 {
    kElevationID = 0x1B8,
    kEdgeFloorID = 0x1B9,
    kPreBlurID = 0x1BA,
    kDirectionID = 0x1BB,
    // This key and the next two each stand for a run of three, the base plus 0, 1 and 2. Intensity
    // takes 0x1BC to 0x1BE, so threshold begins at 0x1BF and post blur at 0x1C2; a new key must
    // stay out of these runs.
    kIntensityID = 0x1BC, // red, green, blue
    kThresholdID = 0x1BF,
    kPostBlurID = 0x1C2,
    kApplyMixID = 0xE4,
    kMixID = 0x74,
    kEnhanceKey = 2054,
    kInvertKey = 2055,
    kApplyModeKey = 2058,
    kBlurQualityKey = 2159,
    kAlphaFromEdgesKey = 2160,
    kFlickerKey = 0x5E00B3
};

ParamDescriptor Plain(float min, float max, float def) {
    return ParamDescriptor(min, max, def, 0, 0);
}
// One of a ring of linked channels, red to green to blue to red.
ParamDescriptor Linked(float min, float max, float sliderMin, float sliderMax, float def,
                       UInt8 type, UInt32 master) {
    return ParamDescriptor(min, max, sliderMin, sliderMax, def, type, master, 0, 0);
}

} // namespace

class RGBEdgesFilter : public SuiteEffect<AEPixelChooserFilter>, public ParamDescriptionOwner {
public:
    RGBEdgesFilter() : SuiteEffect(kName, kOwnIDs, kOwnCount, 75) {
        // Each channel entry names the next channel's key, and blue names red's again to close the
        // ring; direction belongs to no ring and passes 0. Intensity and threshold have their
        // ranges and defaults written again in InitParamObjects, because their sliders carry their
        // own, so a change here has to be made there too.
        const OwnEntry own[] = {
            {kElevationID, Plain(0, 100, 50)},
            {kEdgeFloorID, Plain(0, 100, 0)},
            {kPreBlurID, ParamDescriptor(0, 1000, 0, 10, 3, 2, 0)},
            {kDirectionID, Linked(-35999, 35999, -360, 360, 45, 1, 0)},
            {kIntensityID, Linked(0, 100, 0, 25, 25, 0, kIntensityID + 1)},
            {kIntensityID + 1, Linked(0, 100, 0, 25, 5, 0, kIntensityID + 2)},
            {kIntensityID + 2, Linked(0, 100, 0, 25, 5, 0, kIntensityID)},
            {kThresholdID, Linked(-100, 100, -20, 20, 0, 0, kThresholdID + 1)},
            {kThresholdID + 1, Linked(-100, 100, -20, 20, 0, 0, kThresholdID + 2)},
            {kThresholdID + 2, Linked(-100, 100, -20, 20, 0, 0, kThresholdID)},
            {kPostBlurID, Linked(0, 100, 0, 100, 10, 0, kPostBlurID + 1)},
            {kPostBlurID + 1, Linked(0, 100, 0, 100, 10, 0, kPostBlurID + 2)},
            {kPostBlurID + 2, Linked(0, 100, 0, 100, 10, 0, kPostBlurID)},
            {kApplyMixID, Plain(0, 100, 100)},
        };
        DescribeIfAbsent(GetParamInfo(), own);
    }
    ~RGBEdgesFilter() override = default;

    UInt8 IsMPFilter() override { return 1; }

    // The order of the calls matters within a row: the lock and the red slider must be in place
    // before green and blue are made, as both are handed to them as pointers. The choosers'
    // controls are added after the effect's own.
    void InitParamObjects() override {
        ResetControlDefaults();
        SetControl(0, new AEInputLayerControl);
        SetControl(1, new AEPresetHeaderControl(1, kName, 5068, 0, 0));
        AEControl::CollapseControls(true);
        SetControl(kCtlEnhance, new AEPopupControl(kCtlEnhance, 1, "Enhance",
                                                   "Highlight|Shadow|Both", 3, 1, -1));
        SetControl(kCtlInvert, new AECheckboxControl(kCtlInvert, 0, "Invert RGB", "Invert", 0, -1));
        auto* direction = new AEReferenceAngleControl(kCtlDirection, 1, "Light  Direction",
                                                      SInt32(kDirectionID), nullptr);
        direction->SetDefault(45.0f);
        SetControl(kCtlDirection, direction);
        Fix(kCtlElevation, "Light Elevation", kElevationID);
        // When values are held to the slider's range, the sliders open to the full range, so that
        // an intensity of 60 can still be reached. Otherwise they stop at 25 for intensity and at
        // 20 either way for threshold, which gives finer control.
        const bool limited = ValuesLimitedToSliderRange();
        Lock(kCtlLockIntensity, "Lock Intensity");
        ChannelRow(kCtlRedIntensity, {"Red Intensity", "Green Intensity", "Blue Intensity"}, 0, 100,
                   0, limited ? 100.0f : 25.0f, {25, 5, 5}, 2);
        Lock(kCtlLockThreshold, "Lock Threshold");
        ChannelRow(kCtlRedThreshold, {"Red Threshold", "Green Threshold", "Blue Threshold"}, -100,
                   100, limited ? -100.0f : -20.0f, limited ? 100.0f : 20.0f, {0, 0, 0}, 1);
        Fix(kCtlEdgeFloor, "Edge Floor", kEdgeFloorID);
        Fix(kCtlPreBlur, "Pre Blur", kPreBlurID);
        Lock(kCtlLockPostBlur, "Lock Post Blur");
        Fix(kCtlRedPostBlur, "Red Post Blur", kPostBlurID);
        // Post blur is not made by ChannelRow because its sliders are tied to the keys kPostBlurID
        // + i instead of carrying ranges of their own. Green and blue still follow red through the
        // lock in the same way.
        for (SInt32 i = 1; i <= 2; ++i)
            SetControl(kCtlRedPostBlur + i,
                       new AEFixSliderControl(
                           kCtlRedPostBlur + i, 1, i == 1 ? "Green Post Blur" : "Blue Post Blur",
                           SInt32(kPostBlurID) + i, 0, GetControl(kCtlRedPostBlur),
                           LockControl(kCtlLockPostBlur), 0));
        PairSlaves(kCtlGreenPostBlur);
        // The 7 is the number of items and has to change with the string; the 6 is the default,
        // counted from 1, which is Pyramid.
        SetControl(kCtlBlurQuality,
                   new AEPopupControl(kCtlBlurQuality, 1, "Post Blur Quality",
                                      "Gaussian Low|Gaussian Medium|Gaussian High|Gaussian "
                                      "Higher|Gaussian Highest|Pyramid|Pyramid Smoother",
                                      7, 6, -1));
        SetControl(kCtlAlphaFromEdges,
                   new AECheckboxControl(kCtlAlphaFromEdges, 0, "Make Alpha From Edges",
                                         "Alpha From Edges", 0, -1));
        SetControl(kCtlFlicker, new AEPopupControl(kCtlFlicker, 1, "Reduce Flicker",
                                                   "Off|1-2-1|2-3-2|1-1-1", 4, 1, -1));
        SetControl(kCtlApplyMode, new AEPopupControl(kCtlApplyMode, 1, "Apply Mode",
                                                     kCompositeApplyModeMenu, 27, 13, -1));
        Fix(kCtlApplyMix, "Apply Mix", kApplyMixID);
        Fix(kCtlMix, "Mix with Original", kMixID);
        InitPixelChooserParamObjects(0);
    }

    void InitKeyFrame(KeyFrame* keyFrame) override {
        SetKeyFrameOption(*keyFrame, kBlurQualityKey, kCtlBlurQuality);
        SetKeyFrameOption(*keyFrame, kApplyModeKey, kCtlApplyMode);
        SetKeyFrameOption(*keyFrame, kEnhanceKey, kCtlEnhance);
        SetKeyFrameCheckbox(*keyFrame, kInvertKey, kCtlInvert);
        SetKeyFrameCheckbox(*keyFrame, kAlphaFromEdgesKey, kCtlAlphaFromEdges);
        SetKeyFrameOption(*keyFrame, kFlickerKey, kCtlFlicker);
        // ChannelRow gives its sliders no key, so thresholds and intensities are copied by hand,
        // with the lock taken into account. Post blur is not copied here, as its sliders were made
        // with their keys.
        SetChannelValues(*keyFrame, kThresholdID, kCtlRedThreshold, kCtlLockThreshold);
        SetChannelValues(*keyFrame, kIntensityID, kCtlRedIntensity, kCtlLockIntensity);
    }

    SInt32 HandleUserChangedSupervisorParameter() override {
        AEPixelChooserFilter::HandleUserChangedSupervisorParameter();
        Supervision supervision(*this);
        const PF_ParamUtilsSuite1* suite = supervision.Suite();
        if (!suite)
            return 0;
        PF_ParamDef* copies = supervision.Copies();
        // While its lock is on, red's slider speaks for all three channels, so its label drops the
        // colour. All three labels are set on each call, whichever control was changed.
        auto name = [&](SInt32 red, SInt32 lock, const char* common, const char* own) {
            EnableControl(red, copies, suite, BooleanValue(*this, lock) ? common : own);
        };
        name(kCtlRedIntensity, kCtlLockIntensity, "Intensity", "Red Intensity");
        name(kCtlRedThreshold, kCtlLockThreshold, "Threshold", "Red Threshold");
        name(kCtlRedPostBlur, kCtlLockPostBlur, "Post Blur", "Red Post Blur");
        return supervision.Result();
    }

    SInt32 Render(PixWorld& src, PixWorld& dst) override {
        Host* host = GetHost();
        KeyFrame chooserKeys(host);
        StuffPixelChooserParmsInKeyframe(chooserKeys);
        PixelChooserSetup setup(host, chooserKeys, dst, GetMaskPaths());
        FilterPixelChoosers choosers(host, GetPixelChooserWorld(src), setup);
        // Read before the choosers are used, since their construction returns no result of its own
        // to test.
        if (const SInt32 status = GetErrorStatus())
            return status;
        ShortRect bounds(0, 0, 0, 0);
        choosers.GetBoundingRectangle(bounds);
        KeyFrame& keys = GetKeyFrame();
        const float mix = keys.GetParam(kMixID);
        // Comes before the test of the mix, so the choosers' mask is shown even with the mix at
        // 100, where no edges would be drawn.
        if (setup.GetViewPixelChoosers()) {
            choosers.MaskPixelChooser(dst);
            return 0;
        }

        PixelChooser** list = choosers.GetPixelChooserList();
        const SInt32 count = std::min<SInt32>(choosers.GetPixelChooserCount(), 2);
        // A mix of 100 is all original, so the edges need not be rendered. The loop below also
        // clears this flag when either of the first two choosers chooses nothing.
        bool applied = mix != 100.0f;
        SInt32 partial = -1;
        // Finds the first chooser that picks only part of the image. If the first takes everything
        // and the second a part, partial is 1; if both take everything it stays -1 and no map is
        // made. Empty slots are skipped.
        for (SInt32 i = 0; i < count && applied; ++i) {
            if (!list[i])
                continue;
            if (list[i]->GetChooseNone())
                applied = false;
            else if (partial < 0 && !list[i]->GetChooseAll())
                partial = i;
        }
        if (!applied) {
            src.CopyTo(dst, nullptr);
            return 0;
        }
        std::unique_ptr<ChannelProcessMap> chooserMap;
        if (partial >= 0) {
            chooserMap = std::make_unique<ChannelProcessMap>(
                src.Height(), src.Width(), host && host->GetFieldRendering(), true);
            CombineChoosersIntoMap(list, count, partial, *chooserMap);
        }
        SInt32 result = 0;
        // The lambda captures result by reference, which is how the 517 of a failed edge render
        // gets out to the return at the end.
        WithEngineStatus(*this, [&] {
            RGBEdges edges(host, keys, src, bounds);
            if (edges.Render(src, dst, nullptr, nullptr))
                result = 517;
        });
        // Turns percent into a 0 to 255 scale. A mix of 50 gives about 127.5: the map takes whole
        // numbers and gets 127, while the chooser's own mixing below takes the fraction as well.
        const double amount = double(mix) * 2.55;
        if (chooserMap) {
            chooserMap->MixPixMaps(src, dst, TruncToSInt32(amount), host);
        } else if (list[0]) {
            list[0]->MixFinalPixMaps(src, dst, float(amount));
        }
        return result;
    }

private:
    void Fix(SInt32 index, const char* name, UInt32 paramID) {
        SetControl(index,
                   new AEFixSliderControl(index, 1, name, SInt32(paramID), 0, nullptr, nullptr, 0));
    }
    void Lock(SInt32 index, const char* name) {
        SetControl(index, new AECheckboxControl(index, 1, name, "Lock", 1, -1));
    }
    // Gives null if the control at the index is not a checkbox, so a wrong index yields a slider
    // without a lock and not a bad pointer.
    AECheckboxControl* LockControl(SInt32 index) {
        return dynamic_cast<AECheckboxControl*>(GetControl(index));
    }
    // Green and blue of a row each name the other as their second slave.
    void PairSlaves(SInt32 green) {
        // Both controls are used without a test, so green and blue must already be set when this
        // is called.
        GetControl(green)->Set2ndSlaveControl(GetControl(green + 1));
        GetControl(green + 1)->Set2ndSlaveControl(GetControl(green));
    }
    // A row of three sliders with their own ranges: red first, green and
    // blue following it while the lock before the row is on.
    void ChannelRow(SInt32 red, const char* const (&names)[3], float min, float max,
                    float sliderMin, float sliderMax, const float (&defaults)[3],
                    UInt16 precision) {
        // Red has to be made first, because green and blue fetch it as their master. Red itself
        // gets neither master nor lock.
        for (SInt32 i = 0; i < 3; ++i)
            SetControl(red + i, new AECustomFixSliderControl(
                                    red + i, names[i], min, max, sliderMin, sliderMax, defaults[i],
                                    precision, i ? GetControl(red) : nullptr,
                                    i ? LockControl(red - 1) : nullptr, 0, false));
        PairSlaves(red + 1);
    }
    // Red's value for every channel while the lock is on, else each its own.
    void SetChannelValues(KeyFrame& keyFrame, UInt32 redID, SInt32 red, SInt32 lock) {
        // The locks start on, so the default intensities of 25, 5 and 5 reach the renderer as 25
        // for each channel. With the lock off, i steps through both the keys and the controls, and
        // 25, 5 and 5 are stored as they stand.
        const bool locked = BooleanValue(*this, lock);
        for (SInt32 i = 0; i < 3; ++i)
            keyFrame.SetAssistParam(redID + UInt32(i), FloatValue(*this, locked ? red : red + i));
    }
};

} // namespace RGBEdgesFilterNS

// Null means that there was no memory for the object; nothing here keeps the pointer.
FilterShell* InstantiateFilter() {
    return new (std::nothrow) RGBEdgesFilterNS::RGBEdgesFilter;
}

const SInt32 gPluginFilterID = 150;

ZKT_END_NAMESPACE
