// A matte made from a spread, shaped glow of a channel, an edge map or the
// pixel chooser's selection, written into the alpha by an apply mode or
// shown by a view, then mixed back toward the input.
#include "EffectFrame.h"
#include "GlowMatteRenderer.h"
#include "PluginEntry.h"
#include "controls/AEParamInfo.h"
#include "controls/AEPresetHeaderControl.h"
#include "image/PixMapMix.h"
#include "params/ParamDescriptionOwner.h"
#include "render/chooser/PixelChooser.h"
#include "shell/ShellLayer.h"

#include <memory>
#include <new>

ZKT_BEGIN_NAMESPACE

namespace GlowMatteFilterNS {

namespace {
constexpr char kName[] = "ZKT Glow Matte";
// Default flag of Row and Popup below. The tracker and chooser rows pass their own flags, so this
// one marks the effect's own controls.
constexpr SInt32 kCollapsed = 0x20;

enum : SInt32 {
    kMatteLayerID = 0x6D0004,
    kSourceEdgesID = 0x6C0007,
    kEdgesEndID = 0x6C0008,
    kMixID = 0x6C0015,
    kChooserModeID = 0x610021
};

// The "Glow Channel" choices the driver and the supervision tell apart.
enum : SInt32 {
    // Values count from zero in kChannelItems, so 3 is the fourth entry, Luma Cartoon Edges.
    // Reordering that string without changing these constants would enable the wrong edge
    // controls.
    kLumaCartoonEdges = 3,
    kAlphaCartoonEdges = 4,
    kLumaEdges = 5,
    kAlphaEdges = 6,
    kPixelChooserChannel = 11
};
// Positions in kOutputItems, again from zero. Position 6 is kGlowOutputSource in the renderer's
// header, the one view that the renderer draws itself.
enum : SInt32 { kViewMatte = 4, kInverseMatte = 5, kMaskSource = 7 };

constexpr char kChannelItems[] = "Luma|Unmultiplied Luma|Alpha|Luma Cartoon Edges|Alpha Cartoon "
                                 "Edges|Luma Edges|Alpha Edges|Red|Green|Blue|Luma Inverse|Pixel "
                                 "Chooser";
constexpr char kQualityItems[] = "Low|Medium|High|Higher|Highest";
constexpr char kApplyItems[] = "Normal|Lighten|Darken|Difference|Difference X 2|Difference X 4";
constexpr char kOutputItems[] = "Replace Alpha|Screen Alpha|Mult. Alpha|Diff. Alpha|View "
                                "Matte|Inverse Matte|Source|Mask Source";
constexpr char kChooserItems[] = "Off|On|View Chosen Pixels|Mask Unchosen Pixels|View Matte Source";
constexpr char kShapeItems[] = "All|Inside Rectangle|Outside Rectangle|Inside Oval|Outside "
                               "Oval|Distance to Point|Distance to Edge|Clock Wipe|Linear "
                               "Gradient|Distance to Line";
constexpr char kMatteChannelItems[] = "None|Luma|Red|Green |Blue|Alpha |Saturation|Hue "
                                      "|Lightness|RGB Diff|HSL Diff|Chroma Diff|Hue Diff";
constexpr char kTypeItems[] = "Levels|Threshold|Range";

AEParamInfo Row(SInt32 id, const char* name, SInt32 count = 0, SInt32 flags = kCollapsed) {
    return AEParamInfo(id, name, count, "", flags);
}
AEParamInfo Popup(SInt32 id, const char* name, const char* items, SInt32 flags = kCollapsed) {
    return AEParamInfo(id, name, NumMenuItems(items), items, flags);
}

// The index of a row is its control number: MapControlID looks IDs up here by index, and
// InitParamObjects builds the controls from row 2 on. A row inserted in the middle moves the
// number of every later control.
AEParamInfo gRows[] = {
    Row(0, "", 0, 0),
    Row(1, kName, 0, 0),
    Row(kMatteLayerID, "Matte Layer"),
    Popup(kGlowChannelID, "Glow Channel", kChannelItems),
    Row(kSourceEdgesID, "Source Edges"),
    Row(kGlowThicknessID, "Thickness/Intensity", 1),
    Row(kGlowEdgePreBlurID, "Edge Pre Blur", 2),
    Row(kGlowEdgePostBlurID, "Edge Post Blur", 2),
    Row(kGlowCartoonThresholdID, "Cartoon Threshold", 1),
    Row(kEdgesEndID, ""),
    Row(kGlowBlurAmountID, "Blur Amount", 1),
    Row(kGlowSpreadID, "Spread", 1),
    Popup(kGlowBlurQualityID, "Blur Quality", kQualityItems),
    Row(kGlowThresholdID, "Threshold", 0),
    Row(kGlowOverdriveID, "Overdrive", 1),
    Row(kGlowOverdriveSoftenID, "Overdrive Soften", 1),
    Popup(kGlowOverdriveApplyID, "Overdrive Apply", kApplyItems),
    Row(kGlowSoftnessID, "Softness", 1),
    Row(kGlowIntensityID, "Intensity", 1),
    Row(kGlowGammaID, "Gamma", 2),
    Row(kGlowAlphaOffsetID, "Alpha Offset", 1),
    Popup(kGlowOutputID, "Output", kOutputItems),
    Row(kGlowChokeID, "Choke", 2),
    Row(kMixID, "Mix with Original", 1),
    // The motion tracker's group.
    Row(0x400828, "Motion Tracker", 0, 0),
    Row(0x400015, "Motion Tracker", 0, 0),
    AEParamInfo(0x400001, "Tracking Source Layer", 0, 0, true, ParameterValue(-1)),
    Row(0x40082A, "Track On-the-Fly", 0, 0),
    Row(0x400002, "Tracker Center KF", 0, 4),
    Row(0x40000A, "Target Width", 0, 4),
    Row(0x40082F, "Apply", 0, 0),
    Row(0x400006, "Offset X", 0, 0),
    Row(0x400007, "Offset Y", 0, 0),
    Row(0x400829, "", 0, 0),
    // The pixel chooser's group.
    Popup(kChooserModeID, "Pixel Chooser", kChooserItems, 0),
    Row(0x610001, "Pixel Chooser", 0, 0),
    Row(0x610002, "Pixel Chooser", 0, 5001),
    Row(0x61001D, "PC Intensity", 0, 0),
    Row(0x610003, "Region", 0, 0),
    Row(0x610023, "Mask", 0, 0),
    Popup(0x610004, "Shape", kShapeItems, 0),
    Row(0x610005, "Point 1", 0, 256),
    Row(0x610007, "Point 2", 0, 256),
    Row(0x610009, "From", 0, 256),
    Row(0x61000A, "To", 0, 256),
    Row(0x61001F, "Scale", 0, 256),
    Row(0x61000C, "Stretch/Direction", 0, 256),
    Row(0x61000B, "Region Blend", 0, 256),
    Row(0x61000D, "Reverse Range", 0, 0),
    Row(0x61000E, "", 0, 0),
    Row(0x61000F, "Matte", 0, 0),
    Popup(0x610010, "Channel", kMatteChannelItems, 0),
    Row(0x610011, "Layer", 0, 0),
    Popup(0x610012, "Type", kTypeItems, 0),
    Row(0x610013, "Black/Threshold/From", 0, 0),
    Row(0x610014, "White/To", 0, 0),
    Row(0x610015, "Matte Softness", 0, 0),
    Row(0x610016, "Color", 0, 0),
    Row(0x610017, "Blur Matte", 0, 0),
    Row(0x610018, "Choke Matte", 0, 0),
    Row(0x610019, "Invert Matte", 0, 0),
    Row(0x61001A, "", 0, 0),
    Row(0x61001C, "", 0, 0),
};
constexpr SInt32 kRowCount = SInt32(sizeof gRows / sizeof gRows[0]);
static_assert(kRowCount == 63, "one row per host parameter");

ParamDescriptor Slider(float min, float max, float sliderMin, float sliderMax, float def) {
    return ParamDescriptor(min, max, sliderMin, sliderMax, def, 0, 0);
}
// The default is a zero-based position in the menu, as in Choice(2) for the output, which is Mult.
// Alpha.
ParamDescriptor Choice(UInt32 def) {
    return ParamDescriptor(def, 18, true);
}
} // namespace

// Render works in a fixed order: set up the pixel chooser, answer its own view if one is asked
// for, render the glow into dst, limit or mix the result toward src, then draw the chosen view
// from dst. Parameter IDs tie the parts together, since gRows, InitParameterMap, the supervision
// handler and the renderer share the same constants.
class GlowMatteFilter : public effectframe::SuiteEffect<AEPixelChooserFilter>,
                        public ParamDescriptionOwner {
public:
    GlowMatteFilter() : SuiteEffect(kName, nullptr, 0, 62) { InitParameterMap(GetParamInfo()); }
    ~GlowMatteFilter() override = default;

    SInt16 GetNumberOfParams() const override { return SInt16(kRowCount); }
    SInt32 MapControlID(SInt16 index) override {
        return index >= 0 && index < kRowCount ? gRows[index].GetParamID() : 0;
    }
    bool UsesNewPCScheme() const override { return true; }
    bool SuperviseAllControls() const override { return false; }
    UInt8 IsMPFilter() override { return 1; }

    void InitParamObjects() override {
        SetControl(0, new AEInputLayerControl);
        SetControl(1, new AEPresetHeaderControl(1, kName, 5159, 0, 0));
        AEControl::CollapseControls(true);
        // Skips the two rows whose controls are made by hand above, so row 2 becomes control 2 and
        // 61 rows are handed over.
        InitParamObjectArray(gRows + 2, 2, GetNumberOfParams() - 2);
        SetSupervisorParameters();
        // SuperviseAllControls returns false, so the channel popup is registered by itself; the
        // handler below bases its choices on it.
        SuperviseParameterControl(kGlowChannelID);
    }

    // Enables the edge controls for the four edge channels and disables them for the rest, after
    // the base class has done its own part. Without the parameter suite nothing can be switched,
    // and 0 is returned.
    SInt32 HandleUserChangedSupervisorParameter() override {
        AEPixelChooserFilter::HandleUserChangedSupervisorParameter();
        effectframe::Supervision supervision(*this);
        const PF_ParamUtilsSuite1* suite = supervision.Suite();
        if (!suite)
            return 0;
        PF_ParamDef* copies = supervision.Copies();
        const SInt32 channel = GetParameterPopup(kGlowChannelID);
        auto on = [&](SInt32 id, const char* label) { EnableParameter(id, copies, suite, label); };
        auto off = [&](SInt32 id) { DisableParameter(id, copies, suite, true); };
        if (channel == kLumaCartoonEdges || channel == kAlphaCartoonEdges) {
            on(kSourceEdgesID, "Source Edges");
            on(kGlowEdgePreBlurID, "Edge Pre Blur");
            on(kGlowEdgePostBlurID, "Edge Post Blur");
            on(kGlowCartoonThresholdID, "Cartoon Threshold");
            // One parameter serves two kinds of edge, so its label follows the channel: a
            // thickness for cartoon edges, an intensity for plain ones.
            on(kGlowThicknessID, "Cartoon Thickness");
        } else if (channel == kLumaEdges || channel == kAlphaEdges) {
            on(kSourceEdgesID, "Source Edges");
            on(kGlowEdgePreBlurID, "Edge Pre Blur");
            on(kGlowEdgePostBlurID, "Edge Post Blur");
            off(kGlowCartoonThresholdID);
            on(kGlowThicknessID, "Edge Intensity");
        } else {
            off(kGlowThicknessID);
            off(kGlowCartoonThresholdID);
            off(kSourceEdgesID);
            off(kGlowEdgePreBlurID);
            off(kGlowEdgePostBlurID);
        }
        return supervision.Result();
    }

    SInt32 Render(PixWorld& src, PixWorld& dst) override {
        Host* host = GetHost();
        // A separate frame holds the chooser's parameters, so the chooser mode forced below stays
        // out of the frame that the glow renderer gets from GetKeyFrame.
        KeyFrame keyFrame(host);
        StuffPixelChooserParmsInKeyframe(keyFrame);
        const bool chooserChannel = GetParameterPopup(kGlowChannelID) == kPixelChooserChannel;
        // The chooser as the glow's source is on even while its popup is off.
        if (chooserChannel && keyFrame.GetParamValue(kChooserModeID).GetUInt32() == 0)
            keyFrame.SetParamValue(kChooserModeID, ParameterValue(1u));
        PixelChooserSetup setup(host, keyFrame, dst, GetMaskPaths());
        FilterPixelChoosers choosers(host, GetPixelChooserWorld(src), setup);
        if (const SInt32 status = GetErrorStatus())
            return status;
        // Lives until Render returns, because matteSource below may refer to its pixels while the
        // glow is made.
        ShellLayer matteLayer(this, GetControlNumber(kMatteLayerID), SInt16(src.Height()),
                              SInt16(src.Width()));
        // A chooser view replaces the whole effect, so no glow is made and the mix and output
        // settings are not applied.
        if (setup.GetViewPixelChoosers()) {
            choosers.MaskPixelChooser(dst);
            return 0;
        }
        // Owned here and lent to the renderer as a raw pointer, so it has to outlive the renderer.
        // It stays null for the other channels, and the renderer then builds its own map.
        std::unique_ptr<ProcessMapCompositor> chooserMap;
        if (chooserChannel)
            chooserMap = MakeChooserMap(choosers, dst);
        const float mix = GetParamFloat(kMixID);
        const SInt32 output = GetParameterPopup(kGlowOutputID);
        // At a mix of 100 the result would be the input alone, so the glow is skipped and src is
        // copied. The Source output is left out because it shows the glow's source map, which is
        // not mixed.
        if (mix == 100.0f && output != kGlowOutputSource) {
            src.CopyTo(dst, nullptr);
        } else {
            // The optional matte layer supplies the pixels the glow is read from, and src stands
            // in when no layer is checked out. Render still gets src itself, whichever of the two
            // is used here.
            const PixWorld& matteSource =
                matteLayer.IsCheckedOut() ? matteLayer.GetPixWorld() : src;
            effectframe::WithEngineStatus(*this, [&] {
                GlowMatteRenderer renderer(host, GetKeyFrame(), matteSource, dst, chooserMap.get());
                renderer.Render(src);
            });
            // A null host counts as not aborted. After an abort the mix is skipped, as dst may
            // hold no finished matte.
            if (!(host && host->ProgressReport(0, 0)) && output != kGlowOutputSource) {
                // ApplyPixelChoosers takes both the selection and the mix in one call. When the
                // chooser is the glow's source, its selection already shapes the matte, so a plain
                // mix is used instead, on a scale of 256: a mix of 50 gives 128.
                if (!chooserChannel)
                    choosers.ApplyPixelChoosers(src, dst, mix);
                else if (mix != 0.0f)
                    MixPixMapsNoComposite(src, dst, mix * 2.56f);
            }
        }
        // The views are drawn last, from the alpha that remains after choke and mix. At a mix of
        // 100 they show the input's own alpha.
        if (output == kViewMatte)
            dst.DrawMaskAE(0);
        else if (output == kInverseMatte)
            dst.DrawMaskAE(1);
        else if (output == kMaskSource)
            MakeRubyMask(dst);
        return 0;
    }

private:
    // The product of the choosers that limit anything, or chooser 0's map
    // when none does; unscaled by the chooser's intensity.
    std::unique_ptr<ProcessMapCompositor> MakeChooserMap(FilterPixelChoosers& choosers,
                                                         const PixWorld& dst) {
        PixelChooser** list = choosers.GetPixelChooserList();
        const SInt32 count = std::min<SInt32>(choosers.GetPixelChooserCount(), 2);
        // Index of the first chooser that limits anything. If chooser 0 chooses all and chooser 1
        // does not, lead becomes 1 and the map is chooser 1's alone; if both limit, chooser 1
        // later scales chooser 0's map.
        SInt32 lead = -1;
        for (SInt32 i = 0; i < count && lead < 0; ++i)
            if (list[i] && !list[i]->GetChooseAll())
                lead = i;
        const bool anyLimits = lead >= 0;
        if (!anyLimits)
            lead = 0;
        Host* host = GetHost();
        auto map = std::make_unique<ProcessMapCompositor>(dst.Height(), dst.Width(),
                                                          host && host->GetFieldRendering());
        // With an empty chooser list the map is returned as it was constructed.
        if (lead < count && list[lead])
            list[lead]->MakeProcessMap(false, map.get());
        if (anyLimits)
            for (SInt32 i = lead + 1; i < count; ++i)
                if (list[i] && !list[i]->GetChooseAll())
                    list[i]->ScaleProcessMap(false, map.get());
        return map;
    }

    void InitParameterMap(ParamDescription& d) {
        // Leaves an existing entry alone, so the first description of an ID wins.
        auto add = [&d](SInt32 id, const ParamDescriptor& descriptor) {
            if (!d.exists(id))
                d[id] = descriptor;
        };
        // When values are held to the slider's range the sliders have to reach further, so
        // thickness runs to 500 instead of 200, and choke to 100 either way instead of 20.
        const bool limited = ValuesLimitedToSliderRange();
        add(kMatteLayerID, ParamDescriptor(UInt32(-1), 19, false));
        add(kGlowChannelID, Choice(0));
        add(kSourceEdgesID, ParamDescriptor(0u, 23, false));
        add(kGlowThicknessID, Slider(0, 10000, 0, limited ? 500.0f : 200.0f, 40));
        add(kGlowEdgePreBlurID, Slider(0, 1000, 0, 10, 1.5f));
        add(kGlowEdgePostBlurID, Slider(0, 1000, 0, 10, 1.5f));
        add(kGlowCartoonThresholdID, ParamDescriptor(0.0f, 255.0f, 127.0f, 0, 0));
        add(kEdgesEndID, ParamDescriptor(0u, 24, false));
        add(kGlowBlurAmountID, Slider(0, 1000, 0, 50, 5));
        add(kGlowSpreadID, Slider(0, 100, 0, 100, 50));
        add(kGlowBlurQualityID, Choice(0));
        add(kGlowThresholdID, Slider(0, 255, 0, 50, 6));
        add(kGlowOverdriveID, Slider(-1000, 1000, 0, 300, 100));
        add(kGlowOverdriveSoftenID, Slider(-100, 100, -100, 100, 0));
        add(kGlowOverdriveApplyID, Choice(0));
        add(kGlowSoftnessID, Slider(0, 1000, 0, 10, 1.5f));
        add(kGlowIntensityID, Slider(0, 10000, 0, 1000, 100));
        add(kGlowGammaID, Slider(0, 100, 0, 5, 1));
        add(kGlowAlphaOffsetID, ParamDescriptor(-100.0f, 100.0f, 0.0f, 0, 0));
        add(kGlowOutputID, Choice(2));
        add(kGlowChokeID,
            Slider(-200, 200, limited ? -100.0f : -20.0f, limited ? 100.0f : 20.0f, 0));
        add(kMixID, Slider(0, 100, 0, 100, 0));
        // Declared without a control; they keep their defaults.
        add(0x6C0013, Choice(3));
        add(0x6C0014, Slider(0, 100, 0, 100, 100));
        add(0x6C0004, Slider(0, 100, 0, 100, 15));
        // The renderer still reads this one, so it must stay described; its default of 0 adds no
        // offset to the overdrive.
        add(kGlowOverdriveOffsetID, Slider(-1000, 1000, -100, 100, 0));
        add(0x6C0011, ParamDescriptor(0u, 17, false));
        AEPixelChooserFilter::InitParameterMap(d, 0);
    }
};

} // namespace GlowMatteFilterNS

// Returns null when there is no memory for the object; otherwise the caller receives a raw owning
// pointer.
FilterShell* InstantiateFilter() {
    return new (std::nothrow) GlowMatteFilterNS::GlowMatteFilter;
}

const SInt32 gPluginFilterID = 49;

ZKT_END_NAMESPACE
