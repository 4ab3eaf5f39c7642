// Eight colour classes: each pixel is sorted by three thresholds into a
// corner of the colour cube and drawn in that class's colour, made
// transparent or taken from the mix layer, pulled back toward the source by
// the class's mix, softened across the thresholds and blurred before and
// after, under the pixel chooser. A class's colour is live only while the
// class draws it.
#include "EffectFrame.h"
#include "PluginEntry.h"
#include "controls/AEPresetHeaderControl.h"
#include "foundation/FloatToInt.h"
#include "render/stylize/EightColorPoster.h"
#include "shell/ShellLayer.h"

#include <new>

// Sets up the controls of a posterising effect, keeps the colour controls in step with their
// popups, and packs the control values into one data block for EightColorPoster, which does the
// pixel work. The control IDs tie the steps together: InitParamObjects creates a control under
// each ID, and the supervisor handler and Render read them back through the same enum and PopupOf.
// Render fills in the class settings and thresholds first, then passes ChooserListRender a lambda
// that adds the blurs, softening and overall mix, checks out the mix layer and runs the poster.
// The class has no fields of its own, so the settings live in a block local to each Render call.
ZKT_BEGIN_NAMESPACE

namespace EightColorPosterFilterNS {

namespace {
// Runs from 0 to 38 without a gap, matching the IDs that InitParamObjects fills. A new control
// needs an enum value, an entry here and a SetControl call, all in step.
constexpr SInt32 kOwnIDs[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                              13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25,
                              26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38};
constexpr SInt32 kOwnCount = SInt32(sizeof kOwnIDs / sizeof kOwnIDs[0]);
enum : SInt32 {
    kCtlMixLayer = 2,
    // Eight classes of three controls take IDs 3 to 26, which is why the threshold group starts at
    // 27. Another class, or a fourth control per class, would shift every later ID.
    kCtlFirstClass = 3, // popup, colour, mix for each class in control order
    kCtlThresholdGroup = 27,
    kCtlRedThreshold = 28,
    kCtlThresholdEnd = 31,
    kCtlSoften = 32,
    kCtlBlurGroup = 33,
    kCtlPreBlur = 34,
    kCtlPostBlur = 35,
    kCtlAlphaBlur = 36,
    kCtlBlurEnd = 37,
    kCtlMix = 38
};

// The classes as the controls list them, with their class index (bit 0
// red, bit 1 green, bit 2 blue above its threshold).
struct ClassRow {
    const char* name;
    const char* colourName;
    const char* mixName;
    int index;
};
// Rows follow the order of the controls, not the index: Magenta is row 4 with index 5, and Yellow
// is row 5 with index 3. The indexes must stay a permutation of 0 to 7, or Render would write one
// slot of the block twice and skip another.
constexpr ClassRow kClasses[8] = {
    {"Black", "Black Color", "Black Mix", 0},       {"Red", "Red Color", "Red Mix", 1},
    {"Green", "Green Color", "Green Mix", 2},       {"Blue", "Blue Color", "Blue Mix", 4},
    {"Magenta", "Magenta Color", "Magenta Mix", 5}, {"Yellow", "Yellow Color", "Yellow Mix", 3},
    {"Cyan", "Cyan Color", "Cyan Mix", 6},          {"White", "White Color", "White Mix", 7},
};
// The colour sits at the result plus 1 and the mix at plus 2. Row 4 gives popup 15, colour 16 and
// mix 17.
constexpr SInt32 PopupOf(int row) {
    return kCtlFirstClass + 3 * row;
}

// The default colours stay inside video levels.
constexpr SInt32 Level(int index, int bit) {
    // Index 5 has bits 0 and 2 set, so bits 0, 1 and 2 give 235, 16 and 235, a magenta.
    return (index >> bit) & 1 ? 235 : 16;
}

SInt32 Fixed256(FilterShell& shell, SInt32 index) {
    return PercentToFixed256(effectframe::FloatValue(shell, index));
}
} // namespace

class EightColorPosterFilter : public effectframe::SuiteEffect<AEPixelChooserFilter> {
public:
    EightColorPosterFilter() : SuiteEffect(kStrArtistsPoster, kOwnIDs, kOwnCount, 44) {}
    ~EightColorPosterFilter() override = default;

    void InitParamObjects() override {
        StartControlsCollapsed(false);
        AEControl::SetDefaultPrecision(1);
        SetControl(0, new AEInputLayerControl);
        SetControl(1, new AEPresetHeaderControl(1, kStrArtistsPoster, 5042, 0, 0));
        AEControl::CollapseControls(true);
        SetControl(kCtlMixLayer, new AELayerControl(kCtlMixLayer, "Mix Layer", 0, false));
        for (int row = 0; row < 8; ++row) {
            const ClassRow& c = kClasses[row];
            const SInt32 popup = PopupOf(row);
            SetControl(popup, new AEPopupControl(popup, c.name, "Color|Transparent|Mix Layer", 3, 1,
                                                 -1, true));
            // The default colour is worked out from the same index that picks the slot in Render,
            // so a class starts out in the colour of its own cube corner.
            SetControl(popup + 1,
                       new AECustomColorControl(popup + 1, c.colourName, Level(c.index, 0),
                                                Level(c.index, 1), Level(c.index, 2)));
            SetControl(popup + 2, new AEFixSliderControl(popup + 2, 1, c.mixName, 116, 0, nullptr,
                                                         nullptr, 0));
        }
        SetControl(kCtlThresholdGroup, new AEGroupStartControl(kCtlThresholdGroup, "Threshold"));
        const char* thresholds[] = {"Red Threshold", "Green Threshold", "Blue Threshold"};
        // Fills IDs 28, 29 and 30. Render reads them back as red, green and blue, so the names
        // must keep that order.
        for (SInt32 c = 0; c < 3; ++c)
            SetControl(kCtlRedThreshold + c,
                       Slider(kCtlRedThreshold + c, thresholds[c], 0, 100, 100, 50, 1));
        SetControl(kCtlThresholdEnd, new AEGroupEndControl(kCtlThresholdEnd));
        // Where the host holds values to the slider, the slider reaches further.
        const bool limited = ValuesLimitedToSliderRange();
        StartControlsCollapsed(false);
        // The valid range is 0 to 255 in both cases; only the end of the slider moves, between 100
        // and 255.
        SetControl(kCtlSoften,
                   Slider(kCtlSoften, "Color Soften", 0, 255, limited ? 255 : 100, 20, 0));
        AEControl::CollapseControls(true);
        SetControl(kCtlBlurGroup, new AEGroupStartControl(kCtlBlurGroup, "Blurs"));
        SetControl(kCtlPreBlur, Slider(kCtlPreBlur, "Pre Blur", 0, 200, 20, 0, 2));
        SetControl(kCtlPostBlur, Slider(kCtlPostBlur, "Post Blur", 0, 200, 20, 0, 2));
        SetControl(kCtlAlphaBlur,
                   Slider(kCtlAlphaBlur, "Blur Transparency", 0, 200, limited ? 50 : 20, 0, 2));
        SetControl(kCtlBlurEnd, new AEGroupEndControl(kCtlBlurEnd));
        SetControl(kCtlMix, new AEFixSliderControl(kCtlMix, 1, "Mix with Original", 116, 0, nullptr,
                                                   nullptr, 0));
        InitPixelChooserParamObjects(0);
    }

    // The base class handles the change first, then all eight popups are checked again, whichever
    // control was changed. Without the suite no control can be updated, so the method stops with
    // 0.
    SInt32 HandleUserChangedSupervisorParameter() override {
        AEPixelChooserFilter::HandleUserChangedSupervisorParameter();
        effectframe::Supervision supervision(*this);
        if (!supervision.Suite())
            return 0;
        // For row 1 the popup is 6, and colour control 7 is live only while that popup is set to
        // Color. The mix slider at plus 2 is left alone.
        for (int row = 0; row < 8; ++row)
            supervision.Live(PopupOf(row) + 1,
                             effectframe::Choice(*this, PopupOf(row)) == ePosterColor);
        return supervision.Result();
    }

    SInt32 Render(PixWorld& src, PixWorld& dst) override {
        EightColorPosterDataBlock block;
        for (int row = 0; row < 8; ++row) {
            const SInt32 popup = PopupOf(row);
            // Moves from control order to class order: Blue is read from row 3 but stored in slot
            // 4, the slot for a pixel with only blue above its threshold.
            const int i = kClasses[row].index;
            block.modes[i] = UInt8(effectframe::Choice(*this, popup));
            block.colors[i] = effectframe::Colour8(*this, popup + 1);
            block.mixLevels[i] = Fixed256(*this, popup + 2);
        }
        block.redThreshold = Fixed256(*this, kCtlRedThreshold);
        block.greenThreshold = Fixed256(*this, kCtlRedThreshold + 1);
        block.blueThreshold = Fixed256(*this, kCtlRedThreshold + 2);

        // The lambda holds the block by reference and completes it, so it depends on the class
        // settings and thresholds stored above.
        return effectframe::ChooserListRender(*this, src, dst, [&](FilterPixelChoosers& choosers) {
            const float ratio = effectframe::DownsampleRatio(*this, src);
            // The three blurs are scaled by the downsample ratio so that a reduced preview looks
            // like the full frame: 20 at a ratio of 0.5 is stored as 10. Softening is a colour
            // distance, not a length, and stays unscaled.
            block.postBlur = effectframe::FloatValue(*this, kCtlPostBlur) * ratio;
            block.preBlur = effectframe::FloatValue(*this, kCtlPreBlur) * ratio;
            block.alphaBlur = effectframe::FloatValue(*this, kCtlAlphaBlur) * ratio;
            block.soften = TruncToSInt32(effectframe::FloatValue(*this, kCtlSoften));
            block.pixelChooserMix = Fixed256(*this, kCtlMix);
            block.hardTransparency = false;
            // At 256 the result is entirely the source, so it is copied and the method leaves
            // before the mix layer is checked out.
            if (block.pixelChooserMix >= 256) {
                src.CopyTo(dst, nullptr);
                return;
            }
            // Checked back in by its destructor on every way out; a layer
            // that names nothing gives way to the source.
            ShellLayer layer(this, kCtlMixLayer, SInt16(src.Height()), SInt16(src.Width()));
            // This is a reference, not a copy, so the layer has to be declared before the poster
            // and outlive its Render call.
            const PixWorld& mixWorld = layer.IsCheckedOut() ? layer.GetPixWorldParam() : src;
            EightColorPoster poster(GetHost(), src, dst, mixWorld, block,
                                    choosers.GetPixelChooserList(), 2);
            poster.Render();
        });
    }

private:
    // valid 0..validMax, slider 0..sliderMax.
    AEFixSliderControl* Slider(SInt32 index, const char* name, float validMin, float validMax,
                               float sliderMax, float def, UInt16 precision) {
        return new AECustomFixSliderControl(index, name, validMin, validMax, 0, sliderMax, def,
                                            precision, nullptr, nullptr, 0, false);
    }
};

} // namespace EightColorPosterFilterNS

FilterShell* InstantiateFilter() {
    // Gives null instead of throwing when memory runs out, so the caller has to check the result.
    return new (std::nothrow) EightColorPosterFilterNS::EightColorPosterFilter;
}

const SInt32 gPluginFilterID = 7;

ZKT_END_NAMESPACE
