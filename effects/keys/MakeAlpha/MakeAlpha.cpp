// A new alpha from one channel of a chosen layer (or of the input): the
// channel goes through input levels, a gamma and output levels; the input's
// colour stays. The alpha is then blurred, offset and choked and shown in
// one of five output modes, all under the pixel chooser.
#include "EffectFrame.h"
#include "keys/common/KeyEffectFrame.h"
#include "PluginEntry.h"
#include "controls/AEPresetHeaderControl.h"
#include "shell/ShellLayer.h"

#include <new>

// Builds a new alpha under the control of a pixel chooser. Render first fills a key frame with the
// chooser's parameters and makes the chooser objects from it, then reads the levels and picks the
// layer that supplies the channel. It either draws the chooser's mask or makes the alpha and
// applies the choosers to it, and in both cases RefineKey finishes the destination. The parameter
// count, the ID mapping, the Input Alpha index and the chooser's setup flag describe one control
// layout and must change together.
ZKT_BEGIN_NAMESPACE

namespace AEMakeAlphaFilterNS {

namespace {
// The last two numbers are swapped: control 11, the alpha offset, has host number 12, and control
// 12, the choke, has number 11. Sorting this table would exchange the two controls for the host.
constexpr SInt32 kOwnIDs[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 11};
constexpr SInt32 kOwnCount = SInt32(sizeof kOwnIDs / sizeof kOwnIDs[0]);
enum : SInt32 {
    kCtlLayer = 2,
    kCtlChannel = 3,
    kCtlOutput = 4,
    kCtlInputBlack = 5,
    kCtlInputWhite = 6,
    kCtlGamma = 7,
    kCtlOutputBlack = 8,
    kCtlOutputWhite = 9,
    kCtlPostBlur = 10,
    kCtlAlphaOffset = 11,
    kCtlChoke = 12,
    // The chooser's "Input Alpha" popup, after its intensity.
    kCtlInputAlpha = kOwnCount + 4
};
#if ZKT_IS_16BIT
// 32768 / 255 in single precision.
constexpr float kLevelScale = 128.50197f;
#else
constexpr float kLevelScale = 1.0f;
#endif
} // namespace

class AEMakeAlphaFilter : public effectframe::SuiteEffect<AEPixelChooserFilter> {
public:
    AEMakeAlphaFilter() : SuiteEffect(kStrMakeAlpha, kOwnIDs, kOwnCount, 104) {}
    ~AEMakeAlphaFilter() override = default;

    // The chooser's block holds its "Input Alpha" popup.
    SInt16 GetNumberOfParams() const override {
        // The block of chooser controls follows the 13 own controls, and the extra 1 counts the
        // "Input Alpha" popup. That popup sits at index 13 + 4 = 17.
        return SInt16(kOwnCount + effectframe::kChooserControlCount + 1);
    }
    SInt32 MapControlID(SInt16 index) override {
        return effectframe::MapControlIDWithChooserPopup(kOwnIDs, kOwnCount, index, 953);
    }
    UInt8 IsMPFilter() override { return 1; }
    UInt32 GetNumberRTLayersinAVX() const override { return 2; }

    void InitParamObjects() override {
        AEControl::SetDefaultParamFlags(0);
        SetControl(0, new AEInputLayerControl);
        SetControl(1, new AEPresetHeaderControl(1, kStrMakeAlpha, 5026, 0, 0));
        AEControl::CollapseControls(true);
        SetControl(kCtlLayer, new AELayerControl(kCtlLayer, "Alpha Source Layer", 0, false));
        SetControl(kCtlChannel,
                   new AEPopupControl(kCtlChannel, 1, "Alpha From Channel",
                                      "Luminance|Red|Green|Blue|Alpha|Full On|Full Off|Luma "
                                      "Inverse|Red Inverse|Green Inverse|Blue Inverse|Luma "
                                      "Folded|Red Folded|Green Folded|Blue Folded",
                                      15, 1, -1));
        SetControl(kCtlOutput, new AEPopupControl(kCtlOutput, 1, "Output",
                                                  "Composite|Composite Inv Alpha|Show "
                                                  "Matte|Show Invert Matte|Mask Transparent "
                                                  "Pixels",
                                                  5, 1, -1));
        Level(kCtlInputBlack, "Input Black", 127);
        Level(kCtlInputWhite, "Input White", 128);
        SetControl(kCtlGamma, new AECustomFixSliderControl(kCtlGamma, "Gamma", 0, 10, 0, 5, 1, 2,
                                                           nullptr, nullptr, 0, false));
        Level(kCtlOutputBlack, "Output Black", 130);
        Level(kCtlOutputWhite, "Output White", 131);
        Level(kCtlPostBlur, "Post Blur", 116);
        SetControl(kCtlAlphaOffset,
                   new AECustomFixSliderControl(kCtlAlphaOffset, "Alpha Offset", -255, 255, -255,
                                                255, 0, 1, nullptr, nullptr, 0, false));
        // If values cannot leave the slider's range, the slider spans -100 to 100 so that strong
        // chokes stay within reach. Otherwise it spans a finer -20 to 20, while the value itself
        // may go to -200 or 200.
        const bool limited = ValuesLimitedToSliderRange();
        SetControl(kCtlChoke, new AECustomFixSliderControl(
                                  kCtlChoke, "Choke", -200, 200, limited ? -100.0f : -20.0f,
                                  limited ? 100.0f : 20.0f, 0, 1, nullptr, nullptr, 0, false));
        // The flag adds the popup that GetNumberOfParams counts and that Render reads through
        // kCtlInputAlpha.
        InitPixelChooserParamObjects(kPcInputAlphaPopup);
    }

    SInt32 Render(PixWorld& src, PixWorld& dst) override {
        using effectframe::FloatValue;
        Host* host = GetHost();
        KeyFrame keyFrame(host);
        // The key frame must be filled before PixelChooserSetup is built from it, and the choosers
        // in turn are built from that setup.
        StuffPixelChooserParmsInKeyframe(keyFrame);
        PixelChooserSetup setup(host, keyFrame, dst, GetMaskPaths());
        FilterPixelChoosers choosers(host, GetPixelChooserWorld(src), setup);
        if (const SInt32 status = GetErrorStatus())
            return status;

        // Levels are entered on an 8-bit scale and brought to the engine's depth here. In a 16-bit
        // build 255 becomes about 32768 and 128 about 16448; otherwise the numbers stay as they
        // are.
        const float inBlack = FloatValue(*this, kCtlInputBlack) * kLevelScale;
        const float inWhite = FloatValue(*this, kCtlInputWhite) * kLevelScale;
        // The Gamma slider goes down to 0, so the value gets a floor before MakeAlpha uses it.
        const float gammaValue = FloatValue(*this, kCtlGamma);
        // Not-a-number fails the comparison and becomes 0.1 too.
        const float gamma = gammaValue > 0.1f ? gammaValue : 0.1f;
        const float outBlack = FloatValue(*this, kCtlOutputBlack) * kLevelScale;
        const float outWhite = FloatValue(*this, kCtlOutputWhite) * kLevelScale;
        const auto channel = ChannelFrom(effectframe::Choice(*this, kCtlChannel));

        ShellLayer layer(this, kCtlLayer, SInt16(src.Height()), SInt16(src.Width()));
        // Without a checked-out layer the channel comes from the input. The reference may point
        // into the layer object, which therefore has to stay in scope until MakeAlpha is done.
        const PixWorld& alphaSource = layer.IsCheckedOut() ? layer.GetPixWorldParam() : src;
        const SInt32 inputAlpha = effectframe::Choice(*this, kCtlInputAlpha);
        const SInt32 outputChoice = effectframe::Choice(*this, kCtlOutput);

        if (setup.GetViewPixelChoosers()) {
            choosers.MaskPixelChooser(dst);
        } else {
            // Where the chooser leaves pixels out, "Off" clears them, "On"
            // makes them opaque and "Layer Alpha" keeps the input's alpha.
            PixWorld copy;
            // The alpha is changed on a copy because src may also be the alpha source. With "Off"
            // and no source layer, MakeAlpha still reads the channel from the untouched input
            // while its working image has alpha 0. If the copy cannot be sized, the render stops
            // before MakeAlpha.
            if (inputAlpha != 2) {
                if (!copy.Size(src.Box()))
                    return -108;
                src.CopyTo(copy, nullptr);
                copy.SetAlpha(inputAlpha == 0 ? 0 : kEngineChannelMax);
            }
            const PixWorld& working = inputAlpha == 2 ? src : copy;
            MakeAlpha(host, working, alphaSource, AlphaInputMode(2), dst,
                      GetPixelChooserWorld(working), setup.GetSinglePcParms(), 0.0f, inBlack,
                      inWhite, gamma, outBlack, outWhite, channel, 0);
            // This has to follow MakeAlpha, since it combines the working image with the result
            // already in dst.
            choosers.ApplyPixelChoosers(working, dst, 0.0f);
        }

        KeyRefinement refinement;
        refinement.postBlur = FloatValue(*this, kCtlPostBlur);
        refinement.blurWidth = PixelWidth();
        refinement.alphaOffset = FloatValue(*this, kCtlAlphaOffset);
        refinement.choke = FloatValue(*this, kCtlChoke);
        refinement.chokeArea = src.Box();
        // This popup has no gel or keep-colour items, so its last item is choice 4, which the
        // colour key's popup uses for "Gel". A direct conversion as in that effect would select
        // the wrong mode.
        refinement.output = effectframe::KeyOutputMode(outputChoice, 4);
        return RefineKey(host, dst, refinement);
    }

private:
    // The dictionary ID selects the slider's description, so the range and default are not set
    // here.
    void Level(SInt32 index, const char* name, SInt32 dictionaryID) {
        SetControl(index,
                   new AEFixSliderControl(index, 1, name, dictionaryID, 0, nullptr, nullptr, 0));
    }
};

} // namespace AEMakeAlphaFilterNS

FilterShell* InstantiateFilter() {
    return new (std::nothrow) AEMakeAlphaFilterNS::AEMakeAlphaFilter;
}

const SInt32 gPluginFilterID = 54;

ZKT_END_NAMESPACE
