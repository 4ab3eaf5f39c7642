// The mix layer laid over (or behind) the source through one of 27 apply
// modes, cross-faded with a second, after its brightness, contrast and
// levels, optionally placed in 3D first; the alpha from either layer or the
// composite, and a mix back. An 8-bit build only.
#include "EffectFrame.h"
#include "colour/common/MixLayerGeometry.h"
#include "PluginEntry.h"
#include "controls/AEPresetHeaderControl.h"
#include "foundation/FloatToInt.h"
#include "foundation/LException.h"
#include "render/chooser/PixelChooser.h"
#include "render/compositing/LayeredComposite.h"
#include "shell/ShellLayer.h"

#include <cmath>
#include <new>

// Combines the layer with a second one, the mix layer, and leaves the blending itself to
// LayeredComposite. Render works in a fixed order: it fills one data block from the controls,
// checks out the mix layer, decides which picture stands for it, sets up the choosers and then
// composites. Controls for geometry and mix back come from the shared mixlayer helpers, which also
// read them. The choosers act either inside the composite or after it, depending on the mix-back
// type.
ZKT_BEGIN_NAMESPACE

namespace AdvancedCompositeFilterNS {

namespace {
// In control order, so Apply Mode at index 18 lines up with 7. The values run out of sequence and
// cannot be worked out from the index.
constexpr SInt32 kOwnIDs[] = {0,  1,  2,  23, 24, 25, 26, 27, 28, 29, 30, 31, 32,
                              33, 35, 36, 37, 34, 7,  8,  9,  38, 5,  6,  15, 16,
                              17, 18, 19, 20, 21, 22, 4,  3,  10, 14, 11, 12, 13};
constexpr SInt32 kOwnCount = SInt32(sizeof kOwnIDs / sizeof kOwnIDs[0]);
static_assert(kOwnCount == 39, "39 own controls");

// Indices 3 to 17 and 35 to 38 are left free here for the geometry and mix-back controls, which
// the mixlayer calls in InitParamObjects add.
enum Control : SInt32 {
    kCtlMixLayer = 2,
    kCtlApplyMode = 18,
    kCtlApplyMix = 19,
    kCtlMixFrom = 20,
    kCtlEnableBrightContrast = 21,
    kCtlBrightness = 22,
    kCtlContrast = 23,
    kCtlEnableLevels = 24,
    kCtlLevelsStart = 25,
    kCtlInputBlack = 26,
    kCtlInputWhite = 27,
    kCtlGamma = 28,
    kCtlOutputBlack = 29,
    kCtlOutputWhite = 30,
    kCtlLevelsEnd = 31,
    kCtlMixInFront = 32,
    kCtlMixBehind = 33,
    kCtlAlpha = 34
};

} // namespace

class AdvancedCompositeFilter : public effectframe::SuiteEffect<AEPixelChooserFilter> {
public:
    AdvancedCompositeFilter() : SuiteEffect(kStrAdvComposite, kOwnIDs, kOwnCount, 50) {}
    ~AdvancedCompositeFilter() override = default;

    UInt32 GetNumberRTLayersinAVX() const override { return 2; }
    void HasAVXGeometrics(bool& geometrics, bool& other) override {
        geometrics = false;
        other = true;
    }
    bool HasAVXDropShadow() override { return false; }

    void InitParamObjects() override {
        AEControl::CollapseControls(true);
        AEControl::SetDefaultPrecision(1);
        SetControl(0, new AEInputLayerControl);
        SetControl(1, new AEPresetHeaderControl(1, kStrAdvComposite, 5058, 0, 0));
        SetControl(kCtlMixLayer, new AELayerControl(kCtlMixLayer, "Mix Layer", -1, false));
        // Fills the gap between the layer control and Apply Mode, so both index ranges must stay
        // in step with the helper.
        mixlayer::InitMixLayerGeometricsParamObjects(*this);
        SetControl(kCtlApplyMode,
                   new AEPopupControl(kCtlApplyMode, 1, "Apply Mode", mixlayer::kApplyModeItems,
                                      mixlayer::kApplyModeCount, 17, -1));
        SetControl(kCtlApplyMix,
                   new AECustomFixSliderControl(kCtlApplyMix, "Apply Mix", 0.0f, 100.0f, 0.0f,
                                                100.0f, 100.0f, 1, nullptr, nullptr, 0, false));
        // Uses the same item list as Apply Mode, so one position means the same mode in both
        // popups.
        SetControl(kCtlMixFrom,
                   new AEPopupControl(kCtlMixFrom, 1, "Mix From", mixlayer::kApplyModeItems,
                                      mixlayer::kApplyModeCount, 1, -1));
        SetControl(kCtlEnableBrightContrast,
                   new AECheckboxControl(kCtlEnableBrightContrast, "Enable Bright/Contrast", "", 1,
                                         -1, 0, 0, false));
        SetControl(kCtlBrightness, new AEFixSliderControl(kCtlBrightness, 1, "Brightness", 117, 0,
                                                          nullptr, nullptr, 0));
        SetControl(kCtlContrast, new AEFixSliderControl(kCtlContrast, 1, "Contrast", 118, 0,
                                                        nullptr, nullptr, 0));
        SetControl(kCtlEnableLevels, new AECheckboxControl(kCtlEnableLevels, "Enable Levels/Gamma",
                                                           "", 0, -1, 0, 0, false));
        SetControl(kCtlLevelsStart, new AEGroupStartControl(kCtlLevelsStart, "Levels/Gamma"));
        SetControl(kCtlInputBlack, new AEFixSliderControl(kCtlInputBlack, 1, "Input Black", 127, 0,
                                                          nullptr, nullptr, 0));
        SetControl(kCtlInputWhite, new AEFixSliderControl(kCtlInputWhite, 1, "Input White", 128, 0,
                                                          nullptr, nullptr, 0));
        SetControl(kCtlGamma,
                   new AECustomFixSliderControl(kCtlGamma, "Gamma", 0.0f, 10.0f, 0.0f, 5.0f, 1.0f,
                                                2, nullptr, nullptr, 0, false));
        SetControl(kCtlOutputBlack,
                   new AECustomFixSliderControl(kCtlOutputBlack, "Output Black", 0.0f, 255.0f, 0.0f,
                                                255.0f, 16.0f, 1, nullptr, nullptr, 0, false));
        SetControl(kCtlOutputWhite,
                   new AECustomFixSliderControl(kCtlOutputWhite, "Output White", 0.0f, 255.0f, 0.0f,
                                                255.0f, 235.0f, 1, nullptr, nullptr, 0, false));
        SetControl(kCtlLevelsEnd, new AEGroupEndControl(kCtlLevelsEnd));
        SetControl(kCtlMixInFront,
                   new AECustomFixSliderControl(kCtlMixInFront, "Mix in Front", 0.0f, 100.0f, 0.0f,
                                                100.0f, 100.0f, 1, nullptr, nullptr, 0, false));
        SetControl(kCtlMixBehind,
                   new AECustomFixSliderControl(kCtlMixBehind, "Mix Behind", 0.0f, 100.0f, 0.0f,
                                                100.0f, 0.0f, 1, nullptr, nullptr, 0, false));
        SetControl(kCtlAlpha, new AEPopupControl(kCtlAlpha, 1, "Alpha",
                                                 "Original|Composite|Mix Layer", 3, 2, -1));
        // Placed before the chooser controls, so the effect's own 39 come first and the chooser's
        // follow.
        mixlayer::InitMixBackParamObjects(*this);
        StartControlsCollapsed(false);
        InitPixelChooserParamObjects(0);
    }

    SInt32 HandleUserChangedSupervisorParameter() override {
        return mixlayer::SuperviseMixBack(*this);
    }

    SInt32 Render(PixWorld& src, PixWorld& dst) override {
        // Both leading words stay zero.
        LayeredCompositeDataBlock block;
        block.fFirstWord = 0;
        block.fSecondWord = 0;
        // A reference into block, so the settings written through data reach LayeredComposite with
        // the rest of the block.
        CompositeDataBlock& data = block.fCompositeData;
        block.fLayerOpacity = float(PercentToFixed256(Value(kCtlMixInFront)));
        block.fBehindAmount = float(PercentToFixed256(Value(kCtlMixBehind)));
        // When the box is off these six fields keep what the block was constructed with. One
        // slider value goes to red, green and blue alike, so the adjustment does not tint.
        if (IsChecked(kCtlEnableBrightContrast)) {
            data.fRedBrightness = data.fGreenBrightness = data.fBlueBrightness =
                Value(kCtlBrightness);
            data.fRedContrast = data.fGreenContrast = data.fBlueContrast = Value(kCtlContrast);
        }
        data.fIsVKFComposite = true;
        data.fInputBlack = Value(kCtlInputBlack);
        data.fInputWhite = Value(kCtlInputWhite);
        data.fOutputBlack = Value(kCtlOutputBlack);
        data.fOutputWhite = Value(kCtlOutputWhite);
        data.fGamma = Value(kCtlGamma);
        const SInt32 alpha = effectframe::Choice(*this, kCtlAlpha);
        // Items 0 to 2 cast directly; any other value falls back to the composite's alpha.
        block.fAlphaSource = alpha >= 0 && alpha <= 2 ? CompositeAlphaMode(alpha) : eCompositeAlpha;
        // The level values above are stored either way, and this flag tells the compositor whether
        // to use them.
        data.fUsesLevelsGamma = IsChecked(kCtlEnableLevels);

        // Checked back in by its destructor on every way out, exceptions
        // included.
        const bool geometry = IsChecked(mixlayer::kCtlApplyGeometrics);
        // With geometry on, the size is passed as 0 by 0, since PlaceMixLayer fits the layer
        // later. Otherwise the source's height and width are asked for, as the layer is then used
        // directly.
        ShellLayer layer(this, kCtlMixLayer, geometry ? 0 : SInt16(src.Height()),
                         geometry ? 0 : SInt16(src.Width()));
        if (const SInt32 status = GetErrorStatus())
            return status;
        // False when no mix layer could be had; the source then takes its place below.
        bool layerUsed = layer.IsCheckedOut();

        data.fMixApplyMode = mixlayer::ApplyModeOf(*this, kCtlApplyMode);
        data.fMixToApplyMode = mixlayer::ApplyModeOf(*this, kCtlMixFrom);
        // Turns percent into 256ths: 100 becomes 256, 50 becomes 128, and 0.39 gives 0.998 and
        // truncates to 0.
        data.fApplyMix = UInt32(TruncToSInt32(std::trunc(double(Value(kCtlApplyMix)) * 2.56)));
        // At zero weight the first mode has no share, so it is set to Mix From and both fields
        // name the mode that counts.
        if (data.fApplyMix == 0)
            data.fMixApplyMode = data.fMixToApplyMode;

        // The mix back truncates (where RGB Blend rounds).
        const SInt32 mixBack =
            TruncToSInt32(std::trunc(float(double(Value(mixlayer::kCtlMixBack)) * 2.56)));
        data.fMixWithOriginal = mixBack;
        data.fMixBackType = mixlayer::MixBackTypeOf(*this);
        // The minimum is the truncated amount while the maximum keeps its fraction: 50.2 percent
        // gives 128 as a minimum and 128.512 as a maximum.
        data.fMixBackMin = float(mixBack);
        data.fMixBackMax = float(double(Value(mixlayer::kCtlMixBackMax)) * 2.56);
        // Comes after the values are stored and clears them again. The mix-back type is left
        // alone, so it still decides below how the choosers are used.
        if (!IsChecked(mixlayer::kCtlEnableMixBack)) {
            data.fMixWithOriginal = 0;
            data.fMixBackMin = data.fMixBackMax = 0.0f;
        }
        block.fLastWord = 0;

        PixWorld work;
        // With no layer and no placement, a copy of the source serves as the mix layer, so the
        // source is composited with itself.
        if (!layerUsed && !geometry) {
            mixlayer::SizeLikeSource(src, work);
            src.CopyTo(work, nullptr);
        }
        // The placed picture always lands in work, even when it came from a real layer. Clearing
        // layerUsed makes the choice of mix below take work rather than the unplaced layer.
        if (geometry) {
            mixlayer::PlaceMixLayer(*this, src, layerUsed ? layer.GetPixWorldParam() : src, work);
            layerUsed = false;
        }
        // Only a reference, so layer and work must both outlive the composite.
        const PixWorld& mix = layerUsed ? layer.GetPixWorldParam() : work;

        Host* host = GetHost();
        KeyFrame keyFrame(host);
        // Filled before the set-up is built from it, as the set-up takes its chooser settings from
        // this key frame.
        StuffPixelChooserParmsInKeyframe(keyFrame);
        PixelChooserSetup setup(host, keyFrame, dst, GetMaskPaths());
        FilterPixelChoosers choosers(host, GetPixelChooserWorld(src), setup);
        if (const SInt32 status = GetErrorStatus())
            return status;
        // The chooser view replaces the result, so nothing is composited.
        if (setup.GetViewPixelChoosers()) {
            choosers.MaskPixelChooser(dst);
            return 0;
        }
        // Either the compositor uses the two choosers for its mix back, or they limit the finished
        // picture afterwards. Doing both would apply the selection twice.
        const bool byChooser = data.fMixBackType == eMixBackFromPixelChooser;
        PixelChooser** list = choosers.GetPixelChooserList();
        LayeredComposite composite(src, mix, dst, block, byChooser ? 2 : 0, list);
        // The host is set before Render starts.
        composite.SetHost(host);
        composite.Render(nullptr);
        if (!byChooser)
            for (int i = 0; i < 2; ++i)
                if (list[i])
                    list[i]->MixPixMaps(src, dst, 0.0f);
        return 0;
    }

private:
    // Keeps the long run of slider reads in Render short; it takes a control index, not an ID.
    float Value(SInt32 index) { return effectframe::FloatValue(*this, index); }
};

} // namespace AdvancedCompositeFilterNS

FilterShell* InstantiateFilter() {
    // Only the allocation is covered by nothrow; an exception from the constructor would still
    // reach the caller.
    return new (std::nothrow) AdvancedCompositeFilterNS::AdvancedCompositeFilter;
}

const SInt32 gPluginFilterID = 14;

ZKT_END_NAMESPACE
