// A layer turned into a drawing: the edges of a channel (or of another
// layer, or of the pixel chooser's selection) stroked between two widths,
// blurred, lit in the stroke colour and laid over the source or into its
// alpha, then mixed back toward the source through the chooser.
#include "EdgeOutline.h"
#include "EffectFrame.h"
#include "PluginEntry.h"
#include "controls/AEPresetHeaderControl.h"
#include "foundation/FloatToInt.h"
#include "image/ChannelProcessMap.h"
#include "params/ParamDescriptionOwner.h"
#include "render/chooser/PixelChooser.h"
#include "shell/ShellLayer.h"

#include <algorithm>
#include <memory>
#include <new>

ZKT_BEGIN_NAMESPACE

namespace ZorevudozFilterNS {

namespace {

using namespace effectframe;

// Host identifiers 2, 3, 12, 13, 14, 23 and 24 are never used.
constexpr SInt32 kOwnIDs[] = {0,  1,  4,  5,  6,  7,  25, 9,  26, 8, 10,
                              11, 15, 16, 17, 18, 19, 20, 27, 21, 22};
// The place in the table is the control index and the entry is the host's identifier: index 6, the
// "Width" popup, has identifier 25.
constexpr SInt32 kOwnCount = SInt32(sizeof kOwnIDs / sizeof kOwnIDs[0]);
static_assert(kOwnCount == 21, "the effect's own controls");

// Indices into kOwnIDs, not host identifiers. A new control needs an entry at the same place in
// both lists.
enum : SInt32 {
    kCtlEdgeSource = 2,
    kCtlEdgesFrom = 3,
    kCtlThreshold = 4,
    kCtlPreBlur = 5,
    kCtlWidth = 6,
    kCtlMinWidth = 7,
    kCtlMaxWidth = 8,
    kCtlDistance = 9,
    kCtlPostBlur = 10,
    kCtlBlurQuality = 11,
    kCtlIntensity = 12,
    kCtlColor = 13,
    kCtlAmbient = 14,
    kCtlFollow = 15,
    kCtlAlpha = 16,
    kCtlFlicker = 17,
    kCtlApplyMode = 18,
    kCtlApplyMix = 19,
    kCtlMix = 20
};

constexpr SInt32 kMixID = 0x74;
// The chooser's mode option in a key frame; Render treats 0 as off and writes 1 to switch the
// chooser on.
constexpr UInt32 kChooserModeID = 0x610021;
// The place of "Pixel Chooser" in the "Edges From" menu, counted from zero.
constexpr UInt32 kEdgesFromChooser = 5;

// The "Width" choices.
enum : SInt32 {
    // These follow the order of the "Width" menu, so a popup selection can be compared with them
    // directly.
    kWidthConstant = 0,
    kWidthChooser = 1,
    kWidthMin = 2,
    kWidthAverage = 3,
    kWidthMax = 4
};

// The first pair limits the value and the second pair the slider's travel, so the distance accepts
// -100 to 100 while its slider runs from -40 to 40.
ParamDescriptor Slider(float min, float max, float sliderMin, float sliderMax, float def) {
    return ParamDescriptor(min, max, sliderMin, sliderMax, def, 0, 0);
}

} // namespace

// Owns the controls, fills the key frame from them and drives EdgeOutline. Values reach the
// renderer through the key frame, so whatever Render changes there must be in place before the
// EdgeOutline is constructed, as its constructor reads them.
class ZorevudozFilter : public SuiteEffect<AEPixelChooserFilter>, public ParamDescriptionOwner {
public:
    ZorevudozFilter() : SuiteEffect(kStrZorevudoz, kOwnIDs, kOwnCount, 70) {
        // Fix and the colour control pass a parameter ID without limits or a default, so these
        // descriptions have to exist before InitParamObjects builds the controls.
        const OwnEntry own[] = {
            {kOutlineThresholdID, Slider(0, 255, 0, 255, 127)},
            {kOutlineDistanceID, Slider(-100, 100, -40, 40, 0)},
            {kOutlineMinWidthID, Slider(0, 1000, 0, 50, 3)},
            {kOutlineMaxWidthID, Slider(0, 1000, 0, 50, 3)},
            {kOutlineColorID, ParamDescriptor(Pix32(255, 235, 235, 235), 12, 0)},
            {kOutlineFollowID, Slider(0, 100, 0, 100, 0)},
            {kOutlineApplyMixID, Slider(0, 100, 0, 100, 100)},
            {kOutlineAmbientID, Slider(0, 100, 0, 100, 0)},
        };
        DescribeIfAbsent(GetParamInfo(), own);
    }
    ~ZorevudozFilter() override = default;

    AvxFieldRndrOption GetFieldRenderDefaultValue() const override { return 1; }
    AVXFieldRndrMenuChoices GetFieldRenderPopupContent() const override { return 2; }

    void InitParamObjects() override {
        ResetControlDefaults();
        SetControl(0, new AEInputLayerControl);
        AEControl::CollapseControls(true);
        SetControl(1, new AEPresetHeaderControl(1, kStrZorevudoz, 5122, 0, 0));
        SetControl(kCtlEdgeSource, new AELayerControl(kCtlEdgeSource, "Edge Source", 0, false));
        SetControl(kCtlEdgesFrom,
                   new AEPopupControl(kCtlEdgesFrom, 1, "Edges From",
                                      "Alpha|Luma|Red|Green|Blue|Pixel Chooser", 6, 2, -1));
        Fix(kCtlThreshold, "Threshold", kOutlineThresholdID);
        const bool limited = ValuesLimitedToSliderRange();
        // Where typed values are held to the slider's travel, the slider gets a longer one, or
        // larger values would be out of reach. Elsewhere the short travel is easier to set and
        // values up to 1000 can still be typed.
        Custom(kCtlPreBlur, "Pre Blur", limited ? 50.0f : 20.0f, 3);
        SetControl(kCtlWidth, new AEPopupControl(kCtlWidth, "Width",
                                                 "Constant|Pixel Chooser|Min - PC Disabled|"
                                                 "Average - PC Disabled|Max - PC Disabled",
                                                 5, 1, -1, true));
        auto* minWidth = new AEFixSliderControl(kCtlMinWidth, 1, "Min Stroke Width",
                                                kOutlineMinWidthID, 0, nullptr, nullptr, 0);
        // Replaces the default of 3 from the parameter's description, so a new effect starts with
        // a minimum of 2.5 and a maximum of 3.
        minWidth->SetDefault(2.5f);
        SetControl(kCtlMinWidth, minWidth);
        Fix(kCtlMaxWidth, "Max Stroke Width", kOutlineMaxWidthID);
        // The default precision is shared by the controls created after it, so it is set to 0 for
        // the distance alone and put back to 1 straight afterwards. Whole numbers suit the
        // distance, which EdgeOutline rounds.
        AEControl::SetDefaultPrecision(0);
        Fix(kCtlDistance, "Stroke Distance", kOutlineDistanceID);
        AEControl::SetDefaultPrecision(1);
        Custom(kCtlPostBlur, "Post Blur", 100.0f, 1);
        SetControl(kCtlBlurQuality,
                   new AEPopupControl(kCtlBlurQuality, 1, "Post Blur Quality",
                                      "Gaussian Low|Gaussian Medium|Gaussian High|Gaussian "
                                      "Higher|Gaussian Highest|Pyramid|Pyramid Smoother",
                                      7, 6, -1));
        Custom(kCtlIntensity, "Intensity", limited ? 500.0f : 200.0f, 50);
        SetControl(kCtlColor, new AEColorControl(kCtlColor, 1, "Color", kOutlineColorID));
        Fix(kCtlAmbient, "Ambient Light", kOutlineAmbientID);
        Fix(kCtlFollow, "Ambient Follow", kOutlineFollowID);
        SetControl(kCtlAlpha, new AEPopupControl(kCtlAlpha, "Alpha",
                                                 "Source Alpha|Edges Only|Screen Alpha|Multiply "
                                                 "Alpha|Composite Under|Mask|Stencil",
                                                 7, 1, -1, true));
        SetControl(kCtlFlicker, new AEPopupControl(kCtlFlicker, 1, "Reduce Flicker",
                                                   "Off|1-2-1|2-3-2|1-1-1", 4, 1, -1));
        SetControl(kCtlApplyMode, new AEPopupControl(kCtlApplyMode, 1, "Apply Mode",
                                                     kLightApplyModeMenu, 23, 1, -1));
        Fix(kCtlApplyMix, "Apply Mix", kOutlineApplyMixID);
        Fix(kCtlMix, "Mix with Original", kMixID);
        InitPixelChooserParamObjects(0);
    }

    // Copies the values whose controls were made without a parameter ID, as well as the popup
    // options and the colour. The "Width" popup is left out because Render reads it from the
    // control and turns it into the two width parameters.
    void InitKeyFrame(KeyFrame* keyFrame) override {
        SetKeyFrameOption(*keyFrame, kOutlineEdgesFromID, kCtlEdgesFrom);
        SetKeyFrameOption(*keyFrame, kOutlineBlurQualityID, kCtlBlurQuality);
        SetKeyFrameOption(*keyFrame, kOutlineApplyModeID, kCtlApplyMode);
        SetKeyFrameOption(*keyFrame, kOutlineAlphaID, kCtlAlpha);
        SetKeyFrameOption(*keyFrame, kOutlineFlickerID, kCtlFlicker);
        keyFrame->SetAssistParam(kOutlinePreBlurID, FloatValue(*this, kCtlPreBlur));
        keyFrame->SetAssistParam(kOutlinePostBlurID, FloatValue(*this, kCtlPostBlur));
        keyFrame->SetAssistParam(kOutlineIntensityID, FloatValue(*this, kCtlIntensity));
        keyFrame->SetParamValue(kOutlineColorID, ParameterValue(Colour8(*this, kCtlColor)));
    }

    // Greys out and renames controls to match the current choices. The base class runs first for
    // the pixel chooser's own controls; without the host's parameter suite nothing more can be
    // changed and 0 is returned.
    SInt32 HandleUserChangedSupervisorParameter() override {
        AEPixelChooserFilter::HandleUserChangedSupervisorParameter();
        Supervision supervision(*this);
        const PF_ParamUtilsSuite1* suite = supervision.Suite();
        if (!suite)
            return 0;
        PF_ParamDef* copies = supervision.Copies();
        auto on = [&](SInt32 index, const char* name) {
            EnableControl(index, copies, suite, name);
        };
        auto off = [&](SInt32 index) { DisableControl(index, copies, suite, true); };
        const SInt32 alpha = GetPopupSelection(kCtlAlpha);
        // These are the modes in which EdgeOutline runs its light, so the colour, ambient and
        // apply controls count. Composite Under still needs the colour for what it lays behind the
        // source, while Mask and Stencil use only the strokes.
        if (alpha <= kOutlineMultiplyAlpha) {
            on(kCtlColor, "Color");
            on(kCtlAmbient, "Ambient Light");
            on(kCtlFollow, "Ambient Follow");
            on(kCtlApplyMix, "Apply Mix");
            on(kCtlApplyMode, "Apply Mode");
        } else {
            if (alpha == kOutlineCompositeUnder)
                on(kCtlColor, "Color");
            else
                off(kCtlColor);
            off(kCtlAmbient);
            off(kCtlFollow);
            off(kCtlApplyMix);
            off(kCtlApplyMode);
        }
        // A constant width is set by one slider, so the minimum slider takes the name "Stroke
        // Width" and gets its old name back in the other modes.
        if (GetPopupSelection(kCtlWidth) == kWidthConstant) {
            on(kCtlMinWidth, "Stroke Width");
            off(kCtlMaxWidth);
        } else {
            on(kCtlMinWidth, "Min Stroke Width");
            on(kCtlMaxWidth, "Max Stroke Width");
        }
        return supervision.Result();
    }

    // Settles the chooser and the stroke widths, draws the outline and mixes the result back
    // toward the source. It returns 0 when done, 517 when the outline was aborted, or the error
    // status found after the choosers were set up.
    SInt32 Render(PixWorld& src, PixWorld& dst) override {
        Host* host = GetHost();
        const bool edgesFromChooser = GetOption(kOutlineEdgesFromID) == kEdgesFromChooser;
        // A key frame of its own for the chooser, so that switching the mode on below leaves the
        // effect's key frame as it was.
        KeyFrame chooserKeys(host);
        StuffPixelChooserParmsInKeyframe(chooserKeys);
        // Edges taken from the chooser overrule the "Width" popup: the width then counts as
        // constant and the popup is not read.
        SInt32 widthMode = edgesFromChooser ? kWidthConstant : GetPopupSelection(kCtlWidth);
        // The chooser that drives the edges or the width is on for this
        // render whatever its popup says.
        if ((edgesFromChooser || widthMode == kWidthChooser) &&
            chooserKeys.GetOption(kChooserModeID) == 0)
            chooserKeys.SetOption(kChooserModeID, 1);
        // Built from chooserKeys, so the mode has to be settled before this point.
        PixelChooserSetup setup(host, chooserKeys, dst, GetMaskPaths());
        FilterPixelChoosers choosers(host, GetPixelChooserWorld(src), setup);
        if (const SInt32 status = GetErrorStatus())
            return status;

        ShortRect area = src.Box();
        KeyFrame& keys = GetKeyFrame();
        const float mix = keys.GetParam(kMixID);
        // The view option shows the chooser's mask in place of the effect, so neither the edge
        // layer nor the outline is needed.
        if (setup.GetViewPixelChoosers()) {
            choosers.MaskPixelChooser(dst);
            return 0;
        }
        // Kept until the end of the method because the outline is given a pointer to this layer's
        // pixels.
        ShellLayer edgeSource(this, kCtlEdgeSource, SInt16(src.Height()), SInt16(src.Width()));
        const bool haveEdgeSource = edgeSource.IsCheckedOut();

        // At a mix of 100 the result would be the source itself, so the outline is not drawn.
        bool renderWanted = mix != 100.0f;
        bool mixThroughMap = false;
        std::unique_ptr<ChannelProcessMap> chooserMap;
        switch (widthMode) {
        // The chooser is off for the width in this mode and the next two. Making both widths equal
        // gives one constant width: the minimum here, the average or the maximum below.
        case kWidthMin:
            keys.SetAssistParam(kOutlineMaxWidthID, keys.GetParam(kOutlineMinWidthID));
            break;
        case kWidthAverage:
            // Sliders at 3 and 7 give 5 for both widths. The minimum is written first, since the
            // next statement copies it to the maximum.
            keys.SetAssistParam(
                kOutlineMinWidthID,
                (FloatValue(*this, kCtlMinWidth) + FloatValue(*this, kCtlMaxWidth)) / 2.0f);
            keys.SetAssistParam(kOutlineMaxWidthID, keys.GetParam(kOutlineMinWidthID));
            break;
        case kWidthMax:
            keys.SetAssistParam(kOutlineMinWidthID, FloatValue(*this, kCtlMaxWidth));
            keys.SetAssistParam(kOutlineMaxWidthID, keys.GetParam(kOutlineMinWidthID));
            break;
        // Reached for a constant width and for one driven by the chooser. ChooserMap can also
        // clear renderWanted here, which is why that flag is tested only after the switch.
        default:
            chooserMap =
                ChooserMap(choosers, dst, widthMode, edgesFromChooser, renderWanted, mixThroughMap);
            break;
        }

        if (!renderWanted) {
            src.CopyTo(dst, nullptr);
            return 0;
        }
        SInt32 result = 0;
        WithEngineStatus(*this, [&] {
            EdgeOutline outline(host, keys, src, area, 1);
            if (outline.Render(src, dst, haveEdgeSource ? &edgeSource.GetPixWorld() : nullptr,
                               chooserMap.get()))
                result = 517;
        });
        // Percent to a scale of 0 to 255. The map's mix takes a whole number, so 50 gives 127,
        // while the chooser below gets 127.5.
        const SInt32 amount = TruncToSInt32(mix * 2.55f);
        // ChooserMap sets this flag only along with a map it returns, so the pointer is not null
        // here. The mix runs even at an amount of 0, because the map still decides where the
        // effect shows.
        if (mixThroughMap) {
            chooserMap->MixPixMaps(src, dst, amount);
        } else if (mix != 0.0f) {
            PixelChooser chooser(host && host->GetFieldRendering() ? 1 : 0, PcParms(), src, host,
                                 100.0f, nullptr);
            chooser.MixFinalPixMaps(src, dst, mix * 2.55f);
        }
        return result;
    }

private:
    void Fix(SInt32 index, const char* name, SInt32 paramID) {
        SetControl(index, new AEFixSliderControl(index, 1, name, paramID, 0, nullptr, nullptr, 0));
    }
    void Custom(SInt32 index, const char* name, float sliderMax, float def) {
        // Values run from 0 to 1000 whatever the slider's travel. No parameter ID is attached, so
        // InitKeyFrame has to copy the value over.
        SetControl(index, new AECustomFixSliderControl(index, name, 0, 1000, 0, sliderMax, def, 1,
                                                       nullptr, nullptr, 0, false));
    }

    // The chooser's part in a constant or chooser-driven width: whether the
    // render runs at all, whether the final mix goes through the map, and
    // the map itself when one is wanted.
    std::unique_ptr<ChannelProcessMap> ChooserMap(FilterPixelChoosers& choosers,
                                                  const PixWorld& dst, SInt32 widthMode,
                                                  bool edgesFromChooser, bool& renderWanted,
                                                  bool& mixThroughMap) {
        PixelChooser** list = choosers.GetPixelChooserList();
        // No more than two choosers take part, even if the list holds more.
        const SInt32 count = std::min<SInt32>(choosers.GetPixelChooserCount(), 2);
        bool mapWanted = false;
        // Larger than any index reached here, so it stands for "none found" and the first match
        // replaces it.
        SInt32 first = 9999;
        for (SInt32 i = 0; i < count; ++i) {
            if (!list[i])
                continue;
            // A chooser that selects nothing leaves the source unchanged, so the render can be
            // dropped. When it drives the width or the edges, an empty selection is still a value
            // to draw with.
            if (list[i]->GetChooseNone() && widthMode != kWidthChooser && !edgesFromChooser)
                renderWanted = false;
            // A chooser that selects everything needs no map unless it sets the width. With the
            // first selecting everything and the second only a part, first becomes 1 and the map
            // starts from the second.
            if (renderWanted && (!list[i]->GetChooseAll() || widthMode == kWidthChooser)) {
                mapWanted = true;
                first = std::min(first, i);
                // The map limits the final mix only when it is not already used for the width or
                // the edges.
                mixThroughMap = widthMode != kWidthChooser && !edgesFromChooser;
            }
        }
        // Edges from the chooser need a map even when it selects everything, so the first slot is
        // used as a fallback. If that slot is empty, the test below returns no map.
        if (edgesFromChooser && !mapWanted) {
            mapWanted = true;
            first = 0;
        }
        if (!mapWanted || first >= count || !list[first])
            return nullptr;
        Host* host = GetHost();
        auto map = std::make_unique<ChannelProcessMap>(dst.Height(), dst.Width(),
                                                       host && host->GetFieldRendering(), true);
        CombineChoosersIntoMap(list, count, first, *map);
        return map;
    }
};

} // namespace ZorevudozFilterNS

FilterShell* InstantiateFilter() {
    // Gives the host a null pointer instead of an exception when the memory for the effect can't
    // be had.
    return new (std::nothrow) ZorevudozFilterNS::ZorevudozFilter;
}

const SInt32 gPluginFilterID = 143;

ZKT_END_NAMESPACE
