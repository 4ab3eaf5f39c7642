// Inversion of chosen channels or of one luminance, hue, saturation or
// lightness component, under the pixel chooser.
#include "EffectFrame.h"
#include "PluginEntry.h"
#include "controls/AEPresetHeaderControl.h"
#include "render/filters/HSLFilters.h"

#include <new>

// Reads one channel choice and one mix value and runs Invert through the shared StandardRender,
// which supplies the chooser picture, its parameters and the mix for the callback. There is no
// switch over the thirteen choices here: the popup position itself is cast to the channel enum.
ZKT_BEGIN_NAMESPACE

namespace AEInvertFilterNS {

namespace {
// Index and host ID are equal for all four controls; a control inserted between them would need ID
// 4 and break that pattern.
constexpr SInt32 kOwnIDs[] = {0, 1, 2, 3};
constexpr SInt32 kOwnCount = SInt32(sizeof kOwnIDs / sizeof kOwnIDs[0]);
} // namespace

class AEInvertFilter : public effectframe::SuiteEffect<AEPixelChooserFilter> {
public:
    AEInvertFilter() : SuiteEffect(kStrInvert, kOwnIDs, kOwnCount, 53) {}
    ~AEInvertFilter() override = default;

    void InitParamObjects() override {
        SetControl(0, new AEInputLayerControl);
        StartControlsCollapsed(false);
        AEControl::SetDefaultPrecision(1);
        SetControl(1, new AEPresetHeaderControl(1, kStrInvert, 5023, 0, 0));
        AEControl::CollapseControls(true);
        // The item order is part of the behaviour, since Render casts the chosen position to
        // InvertChannelChoice. Items may not be reordered without changing that enum.
        SetControl(2, new AEPopupControl(2, 1, "Channels",
                                         "RGB|RGBA|Alpha|Red|Green|Blue|Red and Green|Red and "
                                         "Blue|Green and Blue|Luminance|Hue|Saturation|Lightness",
                                         13, 1, -1));
        SetControl(3,
                   new AEFixSliderControl(3, 1, "Mix with Original", 116, 0, nullptr, nullptr, 0));
        InitPixelChooserParamObjects(0);
    }

    SInt32 Render(PixWorld& src, PixWorld& dst) override {
        const float mix = effectframe::FloatValue(*this, 3);
        const auto channels = InvertChannelChoice(effectframe::Choice(*this, 2));
        const unsigned char fields = GetHost()->GetFieldRendering() ? 1 : 0;
        return effectframe::StandardRender(
            *this, src, dst, mix, false,
            [&](const PixWorld& chooser, PcParms parms, float engineMix) {
                // The callback works with engineMix from StandardRender instead of the percentage
                // read above, and refers to locals of Render, so it is valid only during this
                // call.
                Invert(GetHost(), src, dst, chooser, parms, engineMix, channels, fields);
            });
    }
};

} // namespace AEInvertFilterNS

// Null tells the caller that the allocation failed.
FilterShell* InstantiateFilter() {
    return new (std::nothrow) AEInvertFilterNS::AEInvertFilter;
}

const SInt32 gPluginFilterID = 17;

ZKT_END_NAMESPACE
