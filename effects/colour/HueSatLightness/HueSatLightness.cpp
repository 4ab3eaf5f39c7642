// Hue rotation, saturation and lightness of the chosen pixels. The fine
// hue slider was added after the others and took the next host ID.
#include "EffectFrame.h"
#include "PluginEntry.h"
#include "controls/AEPresetHeaderControl.h"
#include "render/filters/HSLFilters.h"

#include <new>

// Gathers the slider values and hands HSL to the shared StandardRender as a callback, so the
// chooser and mix handling stay outside this effect. The control indexes set in InitParamObjects
// are the ones Render reads by plain number, and the ID table follows the same positions.
ZKT_BEGIN_NAMESPACE

namespace AEHSLFilterNS {

namespace {
// Index 3, Hue Fine Control, has host ID 6, so the controls after it keep the IDs 3, 4 and 5
// although their indexes are 4, 5 and 6.
constexpr SInt32 kOwnIDs[] = {0, 1, 2, 6, 3, 4, 5};
constexpr SInt32 kOwnCount = SInt32(sizeof kOwnIDs / sizeof kOwnIDs[0]);
} // namespace

class AEHSLFilter : public effectframe::SuiteEffect<AEPixelChooserFilter> {
public:
    AEHSLFilter() : SuiteEffect(kStrHSL, kOwnIDs, kOwnCount, 52) {}
    ~AEHSLFilter() override = default;

    void InitParamObjects() override {
        StartControlsCollapsed(false);
        SetControl(0, new AEInputLayerControl);
        AEControl::SetDefaultPrecision(1);
        SetControl(1, new AEPresetHeaderControl(1, kStrHSL, 5022, 0, 0));
        AEControl::CollapseControls(true);
        SetControl(2, new AEAngleControl(2, 1, "Hue", 132, nullptr, 0));
        // The slider covers -60 to 60 for fine moves, while the value itself may reach 30000
        // either way.
        SetControl(3,
                   new AECustomFixSliderControl(3, "Hue Fine Control", -30000.0f, 30000.0f, -60.0f,
                                                60.0f, 0.0f, 1, nullptr, nullptr, 0, false));
        SetControl(4, new AEFixSliderControl(4, 1, "Saturation", 133, 0, nullptr, nullptr, 0));
        SetControl(5, new AEFixSliderControl(5, 1, "Lightness", 134, 0, nullptr, nullptr, 0));
        SetControl(6,
                   new AEFixSliderControl(6, 1, "Mix with Original", 116, 0, nullptr, nullptr, 0));
        InitPixelChooserParamObjects(0);
    }

    SInt32 Render(PixWorld& src, PixWorld& dst) override {
        const float mix = effectframe::FloatValue(*this, 6);
        // The two hue controls simply add up: 30 and 1.5 turn the hue by 31.5.
        const float hue = effectframe::FloatValue(*this, 2) + effectframe::FloatValue(*this, 3);
        const float saturation = effectframe::FloatValue(*this, 4);
        const float lightness = effectframe::FloatValue(*this, 5);
        const unsigned char fields = GetHost()->GetFieldRendering() ? 1 : 0;
        return effectframe::StandardRender(
            *this, src, dst, mix, true,
            [&](const PixWorld& chooser, PcParms parms, float engineMix) {
                // Use engineMix here, not the captured mix, because StandardRender decides what
                // the filter is given. The captures are references to locals, so the callback must
                // not outlive this call.
                HSL(GetHost(), src, dst, chooser, parms, engineMix, hue, saturation, lightness,
                    fields);
            });
    }
};

} // namespace AEHSLFilterNS

// A failed allocation gives null instead of throwing.
FilterShell* InstantiateFilter() {
    return new (std::nothrow) AEHSLFilterNS::AEHSLFilter;
}

const SInt32 gPluginFilterID = 16;

ZKT_END_NAMESPACE
