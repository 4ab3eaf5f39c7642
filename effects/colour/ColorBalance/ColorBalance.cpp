// Red, green and blue balance as a photographic positive or negative
// exposure or a linear offset, under the pixel chooser.
#include "EffectFrame.h"
#include "PluginEntry.h"
#include "controls/AEPresetHeaderControl.h"
#include "render/filters/PixelFilter.h"

#include <new>

// Shifts red, green and blue by separate amounts, with a popup choosing how the shift acts on the
// tones. InitParamObjects sets up seven controls under fixed indices, and Render reads the type
// and the three balances from those indices. The pixel work happens in ColorCorrect, called back
// from StandardRender with the chooser data and an engine mix.
ZKT_BEGIN_NAMESPACE

namespace AEColorBalanceFilterNS {

namespace {
constexpr SInt32 kOwnIDs[] = {0, 1, 2, 3, 4, 5, 6};
constexpr SInt32 kOwnCount = SInt32(sizeof kOwnIDs / sizeof kOwnIDs[0]);
} // namespace

class AEColorBalanceFilter : public effectframe::SuiteEffect<AEPixelChooserFilter> {
public:
    AEColorBalanceFilter() : SuiteEffect(kStrColorBalance, kOwnIDs, kOwnCount, 47) {}
    ~AEColorBalanceFilter() override = default;

    void InitParamObjects() override {
        SetControl(0, new AEInputLayerControl);
        StartControlsCollapsed(false);
        // Precision is shared state read as controls are made: the balance sliders are built under
        // 0, and it is raised to 1 just before Mix.
        AEControl::SetDefaultPrecision(0);
        SetControl(1, new AEPresetHeaderControl(1, kStrColorBalance, 5016, 0, 0));
        AEControl::CollapseControls(true);
        SetControl(
            2, new AEPopupControl(2, 1, "Type", "Photo Positive|Photo Negative|Linear", 3, 1, -1));
        SetControl(3, new AEFixSliderControl(3, 1, "Red Balance", 119, 0, nullptr, nullptr, 0));
        SetControl(4, new AEFixSliderControl(4, 1, "Green Balance", 120, 0, nullptr, nullptr, 0));
        SetControl(5, new AEFixSliderControl(5, 1, "Blue Balance", 121, 0, nullptr, nullptr, 0));
        AEControl::SetDefaultParamFlags(AEControl::GetDefaultParamFlags() | 0x20);
        AEControl::SetDefaultPrecision(1);
        SetControl(6,
                   new AEFixSliderControl(6, 1, "Mix with Original", 116, 0, nullptr, nullptr, 0));
        InitPixelChooserParamObjects(0);
    }

    SInt32 Render(PixWorld& src, PixWorld& dst) override {
        const float mix = effectframe::FloatValue(*this, 6);
        const float red = effectframe::FloatValue(*this, 3);
        const float green = effectframe::FloatValue(*this, 4);
        const float blue = effectframe::FloatValue(*this, 5);
        // A plain cast from the popup position, so reordering the Type items without the enum
        // would swap the modes.
        const auto mode = ColorCorrectionMode(effectframe::Choice(*this, 2));
        const unsigned char fields = GetHost()->GetFieldRendering() ? 1 : 0;
        return effectframe::StandardRender(
            *this, src, dst, mix, false,
            [&](const PixWorld& chooser, PcParms parms, float engineMix) {
                // The lambda captures by reference, so it may run only while this Render call is
                // still active.
                ColorCorrect(GetHost(), src, dst, chooser, parms, engineMix, red, green, blue, mode,
                             fields);
            });
    }
};

} // namespace AEColorBalanceFilterNS

FilterShell* InstantiateFilter() {
    // A failed allocation gives a null pointer here instead of an exception, so the caller has to
    // test the result.
    return new (std::nothrow) AEColorBalanceFilterNS::AEColorBalanceFilter;
}

const SInt32 gPluginFilterID = 10;

ZKT_END_NAMESPACE
