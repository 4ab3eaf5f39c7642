// Unsharp masking with a threshold, the pixel chooser varying the amount,
// the threshold or both; then flicker reduction, the unchosen channels back
// from the source and a mix with the source that may go beyond it.
#include "EffectFrame.h"
#include "PluginEntry.h"
#include "controls/AEPresetHeaderControl.h"
#include "image/Deinterlacing.h"
#include "render/chooser/PixelChooser.h"
#include "render/filters/ChannelMixer.h"
#include "render/filters/UnSharpMask.h"

#include <cmath>
#include <memory>
#include <new>

// Sharpens the source into the destination and then applies its own finishing steps, running the
// pixel chooser directly instead of through a shared render routine. The control values are first
// converted to engine units that depend on the channel depth of the build. Render then works on
// the destination in a fixed order: sharpen or copy, reduce flicker, restore channels, mix. Each
// step reads what the one before left in the destination, so the order is part of the result.
ZKT_BEGIN_NAMESPACE

namespace AEUnSharpMaskFilterNS {

namespace {
// The last two entries are crossed: control index 6, the flicker popup, has ID 7, and index 7, the
// mix, has ID 6. An index and an ID must therefore not be used for one another.
constexpr SInt32 kOwnIDs[] = {0, 1, 2, 3, 4, 5, 7, 6};
constexpr SInt32 kOwnCount = SInt32(sizeof kOwnIDs / sizeof kOwnIDs[0]);
// The chooser's controls with its "Controls" popup (952) after "PC Intensity".
constexpr SInt32 kChooserCount = effectframe::kChooserControlCount + 1;

enum : SInt32 {
    kCtlRadius = 2,
    kCtlAmount = 3,
    kCtlThreshold = 4,
    kCtlChannels = 5,
    kCtlFlicker = 6,
    kCtlMix = 7,
    kCtlChooserControls = 12
};

#if ZKT_IS_16BIT
// The 16-bit sharpening takes its amount on 0..0x8000 (256 is 0x8000) and
// its threshold control on the channel scale.
constexpr SInt32 kAmountScale = 128;
// A threshold of 10 becomes about 1285 on this scale, and 255 becomes 32768.
constexpr float kLevelScale = 32768.0f / 255.0f;
#else
constexpr SInt32 kAmountScale = 1;
constexpr float kLevelScale = 1.0f;
#endif

// Halves away from zero.
double RoundedHalfAway(double v) {
    // 2.5 gives 3 and -2.5 gives -3, so positive and negative values round symmetrically.
    return v < 0.0 ? std::ceil(v - 0.5) : std::floor(v + 0.5);
}
} // namespace

class AEUnSharpMaskFilter : public effectframe::SuiteEffect<AEPixelChooserFilter> {
public:
    AEUnSharpMaskFilter() : SuiteEffect(kStrUnSharpMask, kOwnIDs, kOwnCount, 41) {}
    ~AEUnSharpMaskFilter() override = default;

    SInt16 GetNumberOfParams() const override { return SInt16(kOwnCount + kChooserCount); }
    SInt32 MapControlID(SInt16 index) override {
        return effectframe::MapControlIDWithChooserPopup(kOwnIDs, kOwnCount, index, 952);
    }
    UInt8 IsMPFilter() override { return 1; }

    void InitParamObjects() override {
        StartControlsCollapsed(false);
        AEControl::SetDefaultPrecision(1);
        SetControl(0, new AEInputLayerControl);
        SetControl(1, new AEPresetHeaderControl(1, kStrUnSharpMask, 5048, 0, 0));
        AEControl::CollapseControls(true);
        // When values are held to the slider's range, the sliders get a wider one, so that Amount
        // reaches 1000 instead of 200 and the mix 1000 instead of 300 either way.
        const bool limited = ValuesLimitedToSliderRange();
        auto slider = [this](SInt32 index, const char* name, float vmin, float vmax, float smin,
                             float smax, float def, UInt16 precision) {
            SetControl(index, new AECustomFixSliderControl(index, name, vmin, vmax, smin, smax, def,
                                                           precision, nullptr, nullptr, 0, false));
        };
        slider(kCtlRadius, "Radius", 0, 2000, 0, 100, 1, 1);
        slider(kCtlAmount, "Amount", 0, 2000, 0, limited ? 1000 : 200, 50, 1);
        slider(kCtlThreshold, "Threshold", 0, 255, 0, limited ? 255 : 100, 0, 0);
        SetControl(kCtlChannels, new AEPopupControl(kCtlChannels, 1, "Output Channels",
                                                    "RGBA|RGB|Alpha|Red|Green|Blue|Red and "
                                                    "Green|Red and Blue|Green and Blue",
                                                    9, 1, -1));
        SetControl(kCtlFlicker, new AEPopupControl(kCtlFlicker, 1, "Reduce Flicker",
                                                   "Off|1-2-1|2-3-2|1-1-1", 4, 1, -1));
        slider(kCtlMix, "Mix with Original", -1000, 1000, limited ? -1000 : -300,
               limited ? 1000 : 300, 0, 0);
        InitPixelChooserParamObjects(kPcControlsPopup);
    }

    SInt32 Render(PixWorld& src, PixWorld& dst) override {
        Host* host = GetHost();
        KeyFrame keyFrame(host);
        // The chooser's settings must be in the key frame before the setup is built from it, and
        // the setup before the choosers.
        StuffPixelChooserParmsInKeyframe(keyFrame);
        PixelChooserSetup setup(host, keyFrame, dst, GetMaskPaths());
        FilterPixelChoosers choosers(host, GetPixelChooserWorld(src), setup);
        if (const SInt32 status = GetErrorStatus())
            return status;
        ShortRect area;
        choosers.GetBoundingRectangle(area);

        // The radius is meant for full resolution and shrinks with the picture: a source 960 wide
        // of a full 1920 turns a radius of 10 into 5. An unknown full width, 0 or less, leaves it
        // unscaled.
        const SInt32 fullWidth = FullResPixelWidth();
        const float radius = effectframe::FloatValue(*this, kCtlRadius) *
                             (fullWidth > 0 ? float(src.Width()) / float(fullWidth) : 1.0f);
        const SInt32 channels = effectframe::Choice(*this, kCtlChannels);
        // 255 less the threshold, on the build's channel scale.
        const SInt32 threshold =
            SInt32(RoundedHalfAway(effectframe::FloatValue(*this, kCtlThreshold)));
        const SInt32 thresholdLevel = kEngineChannelMax - SInt32(float(threshold) * kLevelScale);
        // An amount of 50 gives 128, and 100 gives 256; the 16-bit build multiplies these to 16384
        // and 32768.
        const SInt32 amount =
            SInt32(RoundedHalfAway(double(effectframe::FloatValue(*this, kCtlAmount)) * 2.56)) *
            kAmountScale;
        const auto option =
            UnSharpPixelChooserOption(effectframe::Choice(*this, kCtlChooserControls));
        // 100 percent is 256 here, and the slider's limits of -1000 and 1000 become -2560 and
        // 2560.
        const float mix = effectframe::FloatValue(*this, kCtlMix) * 2.56f;

        // Viewing the chooser shows its mask alone, so none of the later steps may touch the
        // destination.
        if (setup.GetViewPixelChoosers()) {
            choosers.MaskPixelChooser(dst);
            return 0;
        }
        UnSharpMask renderer(host, src, dst, radius, radius, false, area, thresholdLevel, amount,
                             option, choosers.GetPixelChooserList(), 2);
        // At a mix of 256 the source replaces the result anyway, so the sharpening is saved. The
        // copy is still needed, because the steps below work on dst whether or not it was
        // sharpened.
        if (renderer.IsValid() && !choosers.GetChooseNone() && mix != 256.0f)
            renderer.Render();
        else
            src.CopyTo(dst, nullptr);
        if (!host->GetFieldRendering())
            Deflicker(dst, ReduceFlickerType(effectframe::Choice(*this, kCtlFlicker)));
        // Choice 0, RGBA, has nothing to restore. Coming after the flicker reduction, this step
        // also undoes that reduction in the unchosen channels.
        if (channels != 0) {
            ChannelMixer mixer(src, dst, src, eOutputRGB);
            mixer.CopySource(BlurChannels(channels));
        }
        // Only an exact 0 is skipped; negative mixes must get through, as they push the result
        // away from the source.
        if (mix != 0.0f) {
            PixelChooser all(0, PcParms(), src, nullptr, 100.0f, nullptr);
            all.MixPixMaps(src, dst, mix);
        }
        return 0;
    }
};

} // namespace AEUnSharpMaskFilterNS

FilterShell* InstantiateFilter() {
    return new (std::nothrow) AEUnSharpMaskFilterNS::AEUnSharpMaskFilter;
}

const SInt32 gPluginFilterID = 6;

ZKT_END_NAMESPACE
