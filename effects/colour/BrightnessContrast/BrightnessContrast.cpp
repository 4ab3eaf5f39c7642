// Brightness and contrast of the chosen channels, under the pixel chooser.
#include "EffectFrame.h"
#include "PluginEntry.h"
#include "controls/AEPresetHeaderControl.h"
#include "render/filters/PixelFilter.h"

#include <new>

// Adjusts brightness and contrast on one of eight channel choices, then lets the result be mixed
// with the source. InitParamObjects builds six controls, and Render reads them back by the same
// indices, so the two have to change together. Render collects its values first and hands
// StandardRender a callback, which receives the chooser picture, its parameters and the mix to use
// for the engine call.
ZKT_BEGIN_NAMESPACE

namespace AEBCFilterNS {

namespace {
constexpr SInt32 kOwnIDs[] = {0, 1, 2, 3, 4, 5};
// Taken from the array, so a new control needs an entry in kOwnIDs as well as its SetControl call.
constexpr SInt32 kOwnCount = SInt32(sizeof kOwnIDs / sizeof kOwnIDs[0]);
} // namespace

class AEBCFilter : public effectframe::SuiteEffect<AEPixelChooserFilter> {
public:
    AEBCFilter() : SuiteEffect(kStrBC, kOwnIDs, kOwnCount, 46) {}
    ~AEBCFilter() override = default;

    void InitParamObjects() override {
        SetControl(0, new AEInputLayerControl);
        SetControl(1, new AEPresetHeaderControl(1, kStrBC, 5009, 0, 0));
        AEControl::CollapseControls(true);
        AEControl::SetDefaultPrecision(1);
        SetControl(2, new AEFixSliderControl(2, 1, "Brightness", 117, 0, nullptr, nullptr, 0));
        SetControl(3, new AEFixSliderControl(3, 1, "Contrast", 118, 0, nullptr, nullptr, 0));
        SetControl(4, new AEPopupControl(4, 1, "Channels",
                                         "RGB|Red|Green|Blue|Red and Green|Red and Blue|Green "
                                         "and Blue|Difference",
                                         8, 1, -1));
        // The default flags are shared AEControl state, so order counts: the bit is added after
        // controls 0 to 4 exist and is in force for Mix and the chooser controls.
        AEControl::SetDefaultParamFlags(AEControl::GetDefaultParamFlags() | 0x20);
        SetControl(5,
                   new AEFixSliderControl(5, 1, "Mix with Original", 116, 0, nullptr, nullptr, 0));
        InitPixelChooserParamObjects(0);
    }

    SInt32 Render(PixWorld& src, PixWorld& dst) override {
        const float mix = effectframe::FloatValue(*this, 5);
        const float brightness = effectframe::FloatValue(*this, 2);
        const float contrast = effectframe::FloatValue(*this, 3);
        // The choice is cast straight to the enum, so the order of the popup items and of
        // OutputChannelChoice must agree.
        const auto channels = OutputChannelChoice(effectframe::Choice(*this, 4));
        const unsigned char fields = GetHost()->GetFieldRendering() ? 1 : 0;
        return effectframe::StandardRender(
            *this, src, dst, mix, false,
            [&](const PixWorld& chooser, PcParms parms, float engineMix) {
                // The mix passed on is the one StandardRender supplies, not the slider value read
                // above.
                BrightnessContrast(GetHost(), src, dst, chooser, parms, engineMix, brightness,
                                   contrast, channels, fields);
            });
    }
};

} // namespace AEBCFilterNS

FilterShell* InstantiateFilter() {
    return new (std::nothrow) AEBCFilterNS::AEBCFilter;
}

const SInt32 gPluginFilterID = 9;

ZKT_END_NAMESPACE
