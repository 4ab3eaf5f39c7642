// Recolours the layer through the parametric gradient, indexed by luma, one
// channel (or its inverse) or the pixel chooser's selection, then mixes with
// the source, under the chooser when the chooser only limits the colouring.
#include "EffectFrame.h"
#include "PluginEntry.h"
#include "controls/AEParamInfo.h"
#include "controls/AEPresetHeaderControl.h"
#include "controls/ParametricGradientFilter.h"
#include "image/ChannelProcessMap.h"
#include "image/PixMapMix.h"
#include "params/ParamDescriptionOwner.h"
#include "render/chooser/PixelChooser.h"

#include <memory>
#include <new>

// Maps each pixel's index value to a colour of a six-colour gradient. One table, gRows, supplies
// the order and IDs of the controls, and the gradient base, the chooser base and Render then look
// values up by ID. Render settles the choosers first, builds one process map from those that limit
// the picture, colours into dst and finally mixes with src. The map has two roles: it can be the
// gradient's index, or it can limit where the colour lands.
ZKT_BEGIN_NAMESPACE

namespace ColorizeFilterNS {

namespace {

constexpr char kName[] = "ZKT Colorize";
constexpr SInt32 kInputID = 0x630008;
constexpr SInt32 kMixID = 116;
// Zero-based position of "Pixel Chooser", the ninth item of the Input popup. An item inserted
// before it would shift this number.
constexpr SInt32 kChooserInput = 8;
constexpr SInt32 kUserAbort = 517;
// Passed together to the set-up, preview, supervision or render calls of the gradient base; a
// value changed for only one of them would make them disagree about the colours.
constexpr int kColours = 6, kStride = 8;

#define ROW(id, name, count, text, flags) AEParamInfo(id, name, count, text, flags)
// Counts the items from the text itself, so a menu can be edited without keeping a separate number
// in step.
#define POPUP(id, name, text, flags) AEParamInfo(id, name, NumMenuItems(text), text, flags)

// Row order is control order, since MapControlID returns the ID at a given index. Colour IDs step
// by 0x1000: Color 1 is 0x630003 and Color 4 is 0x633003. Only Colors 2 to 5 have an "On" switch,
// so the two ends of the gradient have none.
AEParamInfo gRows[] = {
    ROW(0, "", 2, "", 32),
    ROW(1, kName, 2, "", 32),
    POPUP(0x630008, "Input",
          "Luma|Red|Green|Blue|Luma Inverse|Red Inverse|Green Inverse|Blue Inverse|Pixel Chooser",
          0),
    ROW(0x6303e8, "Color Preset", 0, "", 5171),
    ROW(0x630001, "Gradient", 0, "", 5135),
    POPUP(0x630002, "Color Space", "RGB|HSL|HSV", 0),
    ROW(0x631004, "Color 2 On", 2, "", 0),
    ROW(0x632004, "Color 3 On", 2, "", 0),
    ROW(0x633004, "Color 4 On", 2, "", 0),
    ROW(0x634004, "Color 5 On", 2, "", 0),
    ROW(0x630003, "Color 1", 2, "", 32),
    ROW(0x631003, "Color 2", 2, "", 32),
    ROW(0x632003, "Color 3", 2, "", 32),
    ROW(0x633003, "Color 4", 2, "", 32),
    ROW(0x634003, "Color 5", 2, "", 32),
    ROW(0x635003, "Color 6", 2, "", 32),
    ROW(0x630005, "Black Point", 1, "", 32),
    ROW(0x630006, "White Point", 1, "", 32),
    ROW(0x630007, "Squeeze", 1, "", 32),
    ROW(0x630011, "Advanced Controls", 2, "", 32),
    POPUP(0x630016, "Loop Mode", "Off|Forward Loop|Back & Forth Loop", 0),
    ROW(0x63000f, "Loop Count", 2, "", 32),
    ROW(0x630010, "Gradient Offset", 1, "", 32),
    ROW(0x630009, "Color Ease", 1, "", 32),
    ROW(0x630012, "", 2, "", 32),
    ROW(0x63000a, "Gradient HSL", 2, "", 32),
    ROW(0x63000b, "Hue", 1, "", 32),
    ROW(0x63000c, "Saturation", 1, "", 32),
    ROW(0x63000d, "Lightness", 1, "", 32),
    ROW(0x63000e, "", 2, "", 32),
    ROW(kMixID, "Mix with Original", 1, "", 32),
    ROW(0x400828, "Motion Tracker", 2, "", 32),
    ROW(0x400015, "Motion Tracker", 2, "", 32),
    AEParamInfo(0x400001, "Tracking Source Layer", 0, 32, true, ParameterValue(-1)),
    ROW(0x40082a, "Track On-the-Fly", 2, "", 32),
    ROW(0x400002, "Tracker Center KF", 0, "", 4),
    ROW(0x40000a, "Target Width", 0, "", 4),
    ROW(0x40082f, "Apply", 2, "", 32),
    ROW(0x400006, "Offset X", 2, "", 32),
    ROW(0x400007, "Offset Y", 2, "", 32),
    ROW(0x400829, "", 2, "", 32),
    POPUP(0x610021, "Pixel Chooser",
          "Off|On|View Chosen Pixels|Mask Unchosen Pixels|View Matte Source", 0),
    ROW(0x610001, "Pixel Chooser", 2, "", 32),
    ROW(0x610002, "Pixel Chooser", 0, "", 5001),
    ROW(0x61001d, "PC Intensity", 1, "", 32),
    ROW(0x610003, "Region", 2, "", 0),
    ROW(0x610023, "Mask", 2, "", 32),
    POPUP(0x610004, "Shape",
          "All|Inside Rectangle|Outside Rectangle|Inside Oval|Outside Oval|Distance to "
          "Point|Distance to Edge|Clock Wipe|Linear Gradient|Distance to Line",
          0),
    ROW(0x610005, "Point 1", 2, "", 256),
    ROW(0x610007, "Point 2", 2, "", 256),
    ROW(0x610009, "From", 1, "", 256),
    ROW(0x61000a, "To", 1, "", 256),
    ROW(0x61001f, "Scale", 1, "", 256),
    ROW(0x61000c, "Stretch/Direction", 2, "", 256),
    ROW(0x61000b, "Region Blend", 1, "", 256),
    ROW(0x61000d, "Reverse Range", 2, "", 0),
    ROW(0x61000e, "", 2, "", 32),
    ROW(0x61000f, "Matte", 2, "", 0),
    POPUP(0x610010, "Channel",
          "None|Luma|Red|Green |Blue|Alpha |Saturation|Hue |Lightness|RGB Diff|HSL Diff|Chroma "
          "Diff|Hue Diff",
          0),
    ROW(0x610011, "Layer", 2, "", 32),
    POPUP(0x610012, "Type", "Levels|Threshold|Range", 0),
    ROW(0x610013, "Black/Threshold/From", 1, "", 32),
    ROW(0x610014, "White/To", 1, "", 32),
    ROW(0x610015, "Matte Softness", 1, "", 32),
    ROW(0x610016, "Color", 2, "", 32),
    ROW(0x610017, "Blur Matte", 1, "", 32),
    ROW(0x610018, "Choke Matte", 1, "", 32),
    ROW(0x610019, "Invert Matte", 2, "", 0),
    ROW(0x61001a, "", 2, "", 32),
    ROW(0x61001c, "", 2, "", 32),
};

#undef ROW
#undef POPUP

constexpr SInt32 kParamCount = SInt32(sizeof gRows / sizeof gRows[0]);
// Catches a row added or lost by accident, which would shift the index of each control after it.
static_assert(kParamCount == 70, "the table holds the effect's 70 controls");

// mix x 2.56 in double, from the single-precision constant, truncated.
SInt32 ChooserMixAmount(float mix) {
    // Single-precision 2.56 lies just below 2.56, so 100 gives 255.99999 and truncates to 255, and
    // 50 gives 127. A product rounded to float would turn the first into 256.
    return SInt32(double(mix) * double(2.56f));
}

} // namespace

class ColorizeFilter : public effectframe::SuiteEffect<AEPixelChooserFilter>,
                       public ParametricGradientFilter,
                       public ParamDescriptionOwner {
public:
    // No ID list goes to SuiteEffect: GetNumberOfParams and MapControlID below answer from gRows
    // instead. The parameters are declared here, before any control is built.
    ColorizeFilter() : SuiteEffect(kName, nullptr, 0, 107), ParametricGradientFilter(this) {
        InitParameterMap(GetParamInfo());
    }
    ~ColorizeFilter() override = default;

    // Not the tracker base's virtual: the constructor's own declarations.
    void InitParameterMap(ParamDescription& dictionary) {
        AEControl::CollapseControls(true);
        // An existing entry is kept, so a declaration made earlier by a base is not overwritten.
        if (!dictionary.exists(kInputID))
            dictionary[kInputID] = ParamDescriptor(0u, 18, true);
        InitGradientParams(dictionary, 0, kColours, kStride, nullptr, nullptr);
        // Named with its class because this class's one-argument InitParameterMap would otherwise
        // hide it; the using line below does the same job for outside callers.
        AEPixelChooserFilter::InitParameterMap(dictionary, 0x40);
    }
    using AEPixelChooserFilter::InitParameterMap;

    SInt16 GetNumberOfParams() const override { return SInt16(kParamCount); }
    SInt32 MapControlID(SInt16 index) override {
        // An index outside the table gives 0, which is also the ID of the input layer row.
        return index >= 0 && index < kParamCount ? gRows[index].GetParamID() : 0;
    }
    UInt8 IsMPFilter() override { return 1; }
    bool SuperviseAllControls() const override { return false; }
    bool UsesNewPCScheme() const override { return true; }

    bool CustomControlEventFilter(PF_EventExtra& event, UInt16 command, bool* changed) override {
        // The qualified name picks that base's version directly; an unqualified call would come
        // back to this function.
        return AEMotionTrackerFilter::CustomControlEventFilter(event, command, changed);
    }
    void RenderControlPixMap(const PixWorld& picture) override {
        RenderGradientPreview(picture, 0, kColours, kStride);
    }

    void InitParamObjects() override {
        SetControl(0, new AEInputLayerControl);
        SetControl(1, new AEPresetHeaderControl(1, kName, 5138, 0, 0));
        // The first two controls are made by hand, so the table is read from its third row and
        // fills the remaining 68 from index 2 on.
        InitParamObjectArray(gRows + 2, 2, GetNumberOfParams() - 2);
        // Comes last because it works on controls that must already exist.
        AEPixelChooserFilter::SetSupervisorParameters();
    }

    SInt32 HandleUserChangedSupervisorParameter() override {
        // The chooser part runs first and does not depend on the suite test below, which guards
        // only the gradient controls.
        AEPixelChooserFilter::HandleUserChangedSupervisorParameter();
        effectframe::Supervision supervision(*this);
        if (!supervision.Suite())
            return 0;
        EnabledUsedGradientControls(supervision.Suite(), supervision.Copies(), kColours);
        return supervision.Result();
    }

    SInt32 Render(PixWorld& src, PixWorld& dst) override {
        AEHost* host = GetHost();
        KeyFrame keyFrame(host);
        StuffPixelChooserParmsInKeyframe(keyFrame);
        const bool chooserInput = GetParameterPopup(kInputID) == kChooserInput;
        // The chooser is the index: it must be on, whatever its popup says.
        if (chooserInput && keyFrame.GetParamValue(kPcViewModeID).GetLong() == 0)
            keyFrame.SetParamValue(kPcViewModeID, ParameterValue(UInt32(1)));
        PixelChooserSetup setup(host, keyFrame, dst, GetMaskPaths());
        FilterPixelChoosers choosers(host, GetPixelChooserWorld(src), setup);
        const bool fields = host->GetFieldRendering();
        // Viewing the chooser replaces the effect: its picture goes to dst and no colouring
        // follows.
        if (setup.GetViewPixelChoosers()) {
            choosers.MaskPixelChooser(dst);
            return GetErrorStatus();
        }
        if (const SInt32 status = GetErrorStatus())
            return status;
        // Read from the filter's own key frame; the local one was filled for the choosers.
        const float mix = GetKeyFrame().GetParamValue(kMixID).GetFloat();

        PixelChooser** list = choosers.GetPixelChooserList();
        int limiting = 0, first = -1;
        // A chooser that selects everything limits nothing, so it is passed over. The loop leaves
        // the number of limiting choosers and the index of the first.
        for (int i = 0; i < 2; ++i)
            if (list[i] && !list[i]->GetChooseAll()) {
                ++limiting;
                if (first < 0)
                    first = i;
            }
        // With nothing chosen the selection index is the second chooser's.
        if (chooserInput && limiting == 0) {
            limiting = 1;
            first = 1;
        }
        std::unique_ptr<ChannelProcessMap> map;
        if (limiting > 0) {
            // Stays null when no chooser limits the picture and none is the index; the gradient
            // call then receives a null map.
            map = std::make_unique<ChannelProcessMap>(src.Height(), src.Width(), fields, true);
            // The first limiting chooser fills the map and a second one scales it, so with two of
            // them both selections count.
            list[first]->MakeProcessMap(false, map.get());
            for (int i = first + 1; i < 2; ++i)
                if (list[i] && !list[i]->GetChooseAll())
                    list[i]->ScaleProcessMap(false, map.get());
        }
        // A nonzero report means the user stopped the render, so the costly part is skipped and
        // the last line reports the abort.
        if (!host->ProgressReport(0, 0)) {
            RenderGradientColorMap(src, dst, 0, kColours, kStride, map.get());
            // Here the map limits the colouring, so the source returns where pixels are unchosen,
            // even at a mix of 0. As an index it has already been used, and an even mix over the
            // frame follows instead.
            if (limiting > 0 && !chooserInput)
                map->MixPixMaps(src, dst, ChooserMixAmount(mix));
            else if (mix != 0.0f)
                MixPixMapsNoComposite(src, dst, mix * 2.56f);
        }
        // Frees the map before the host is called again.
        map.reset();
        return host->ProgressReport(0, 0) ? kUserAbort : 0;
    }
};

} // namespace ColorizeFilterNS

FilterShell* InstantiateFilter() {
    return new (std::nothrow) ColorizeFilterNS::ColorizeFilter;
}

const SInt32 gPluginFilterID = 13;

ZKT_END_NAMESPACE
