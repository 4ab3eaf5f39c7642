// A second layer boosted into the source by one of the engine's boost
// curves, weighted against the plain 50/50 mix and mixed back, under the
// pixel chooser. An 8-bit build only.
#include "EffectFrame.h"
#include "PluginEntry.h"
#include "controls/AEPresetHeaderControl.h"
#include "foundation/FloatToInt.h"
#include "image/Boost.h"
#include "image/RGBMix.h"
#include "render/chooser/PixelChooser.h"
#include "shell/ShellLayer.h"

#include <cmath>
#include <new>

// Blends a chosen layer into the source through RGBMix, with the curve and weights taken from six
// controls. Render turns the control values into a BoostDataBlock, checks out the layer, builds
// the pixel choosers, runs the mix into the destination and then lets the choosers blend the
// source back in. The supervisor handler changes the names and state of two sliders to suit the
// mode, because their meaning depends on it.
ZKT_BEGIN_NAMESPACE

namespace BoostBlendFilterNS {

namespace {
constexpr SInt32 kOwnIDs[] = {0, 1, 2, 3, 4, 5, 6, 7};
constexpr SInt32 kOwnCount = SInt32(sizeof kOwnIDs / sizeof kOwnIDs[0]);

enum Control {
    kCtlLayer = 2,
    kCtlMixBack = 3,
    kCtlMode = 4,
    kCtlMinWeight = 5,
    kCtlOffset = 6,
    kCtlBoostMix = 7
};
// Zero-based positions in the Mode popup, naming just the two modes that use the weight and offset
// sliders. Reordering the popup text means changing these values too.
enum Mode { kExponential = 0, kBias = 3 };
} // namespace

class BoostBlendFilter : public effectframe::SuiteEffect<AEPixelChooserFilter> {
public:
    BoostBlendFilter() : SuiteEffect(kStrBoostBlend, kOwnIDs, kOwnCount, 45) {}
    ~BoostBlendFilter() override = default;

    UInt8 IsMPFilter() override { return 1; }
    UInt32 GetNumberRTLayersinAVX() const override { return 2; }
    bool HasAVXDropShadow() override { return false; }

    void InitParamObjects() override {
        StartControlsCollapsed(false);
        AEControl::SetDefaultPrecision(0);
        SetControl(0, new AEInputLayerControl);
        SetControl(1, new AEPresetHeaderControl(1, kStrBoostBlend, 5108, 0, 0));
        AEControl::CollapseControls(true);
        SetControl(kCtlLayer, new AELayerControl(kCtlLayer, "Blend Layer", -1, false));
        // The first pair of numbers is the valid range and the second the slider range, so values
        // down to -1000 or up to 1000 can be set although the slider covers -100 to 100.
        SetControl(kCtlMixBack,
                   new AECustomFixSliderControl(kCtlMixBack, "Mix Back", -1000.0f, 1000.0f, -100.0f,
                                                100.0f, 0.0f, 1, nullptr, nullptr, 0, false));
        SetControl(kCtlMode, new AEPopupControl(kCtlMode, 1, "Mode",
                                                "Exponential|Equal Power Pos|Equal Power Neg|"
                                                "Bias|Off",
                                                5, 1, -1));
        SetControl(kCtlMinWeight, new AECustomFixSliderControl(
                                      kCtlMinWeight, "Bias/Expon. Min Weight", 0.0f, 100.0f, 0.0f,
                                      100.0f, 20.0f, 2, nullptr, nullptr, 0, false));
        SetControl(kCtlOffset, new AECustomFixSliderControl(kCtlOffset, "Bias/Exponent Offset",
                                                            -1000.0f, 1000.0f, -100.0f, 200.0f,
                                                            0.0f, 2, nullptr, nullptr, 0, false));
        SetControl(kCtlBoostMix,
                   new AECustomFixSliderControl(kCtlBoostMix, "Boost Mix", -1000.0f, 1000.0f, 0.0f,
                                                100.0f, 100.0f, 1, nullptr, nullptr, 0, false));
        InitPixelChooserParamObjects(0);
    }

    SInt32 HandleUserChangedSupervisorParameter() override {
        AEPixelChooserFilter::HandleUserChangedSupervisorParameter();
        effectframe::Supervision supervision(*this);
        const PF_ParamUtilsSuite1* suite = supervision.Suite();
        if (!suite)
            return 0;
        const SInt32 mode = effectframe::Choice(*this, kCtlMode);
        // One pair of sliders serves two modes, so each is renamed as it is enabled. The equal
        // power modes and Off use neither, and both are disabled.
        if (mode == kExponential || mode == kBias) {
            const bool bias = mode == kBias;
            EnableControl(kCtlMinWeight, supervision.Copies(), suite,
                          bias ? "Bias Min Weight" : "Exponent");
            EnableControl(kCtlOffset, supervision.Copies(), suite,
                          bias ? "Bias Offset" : "Exponent Offset");
        } else {
            DisableControl(kCtlOffset, supervision.Copies(), suite, true);
            DisableControl(kCtlMinWeight, supervision.Copies(), suite, true);
        }
        return supervision.Result();
    }

    SInt32 Render(PixWorld& src, PixWorld& dst) override {
        BoostDataBlock block;
        block.fMixBack = PercentToFixed256(effectframe::FloatValue(*this, kCtlMixBack));
        block.fBoostMix = PercentToFixed256(effectframe::FloatValue(*this, kCtlBoostMix));
        block.fBoostMode = BoostMode(UInt8(effectframe::Choice(*this, kCtlMode)));
        // Scales 100 percent to 256 and drops the fraction toward zero, so 10 becomes 25 and -10
        // becomes -25.
        block.fOffset =
            TruncToSInt32(std::trunc(double(effectframe::FloatValue(*this, kCtlOffset)) * 2.56));
        const float w = effectframe::FloatValue(*this, kCtlMinWeight);
        // A higher weight gives a smaller number: 0 gives 500, the default 20 gives 400 / 21, cut
        // to 19, and 100 gives 0. The added 1 keeps the divisor above zero when the slider is at
        // 0.
        block.fBiasMinWeight =
            TruncToSInt32(std::trunc((100.0 - double(w)) * 5.0 / (double(w) + 1.0)));
        const float scale = w / 100.0f;
        // The same slider also supplies the exponent, whatever the mode: 20 gives 0.2. The floor
        // of 0.001 applies to settings below 0.1 and keeps the exponent above zero.
        block.fExponent = scale < 0.001f ? 0.001f : scale;

        // Checked back in by its destructor on every way out.
        ShellLayer layer(this, kCtlLayer, SInt16(src.Height()), SInt16(src.Width()));
        // With no blend layer there is nothing to mix, so the source passes through unchanged and
        // the choosers are never built.
        if (!layer.IsCheckedOut()) {
            src.CopyTo(dst, nullptr);
            return 0;
        }
        // Errors are checked after the checkout and again after the choosers are built, so a
        // failure in either step ends the render before any mixing.
        if (const SInt32 status = GetErrorStatus())
            return status;
        Host* host = GetHost();
        KeyFrame keyFrame(host);
        StuffPixelChooserParmsInKeyframe(keyFrame);
        PixelChooserSetup setup(host, keyFrame, dst, GetMaskPaths());
        FilterPixelChoosers choosers(host, GetPixelChooserWorld(src), setup);
        if (const SInt32 status = GetErrorStatus())
            return status;
        // When the choosers themselves are to be viewed, the mask is drawn into the destination
        // and the blend is skipped, since it would overwrite the mask.
        if (setup.GetViewPixelChoosers()) {
            choosers.MaskPixelChooser(dst);
            return 0;
        }
        // Takes the block by address and reads the layer's pixels, so both must stay alive until
        // the render is done; each is a local declared earlier.
        RGBMix mix(src, layer.GetPixWorldParam(), dst, &block);
        mix.SetHost(host);
        mix.Render(nullptr);
        PixelChooser** list = choosers.GetPixelChooserList();
        // Runs after the mix because it works on the finished destination, bringing the source
        // back where a chooser calls for it. Either of the two entries can be null and is then
        // skipped.
        for (int i = 0; i < 2; ++i)
            if (list[i])
                list[i]->MixPixMaps(src, dst, 0.0f);
        return 0;
    }
};

} // namespace BoostBlendFilterNS

// ArtistsPoster.cpp defines a function with this same name and signature, so the two effects have
// to be built as separate plug-ins.
FilterShell* InstantiateFilter() {
    return new (std::nothrow) BoostBlendFilterNS::BoostBlendFilter;
}

const SInt32 gPluginFilterID = 8;

ZKT_END_NAMESPACE
