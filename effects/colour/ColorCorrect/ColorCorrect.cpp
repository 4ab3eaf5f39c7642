// Hue and saturation, then brightness, contrast and output levels in one
// table, under the pixel chooser. A stage at its neutral values is skipped,
// except that one table pass always fills the output.
#include "EffectFrame.h"
#include "PluginEntry.h"
#include "controls/AEPresetHeaderControl.h"
#include "render/filters/HSLFilters.h"
#include "render/filters/PixelFilter.h"

#include <new>

// Runs up to two colour passes over the layer: a hue and saturation pass, then a table pass for
// tone and output levels. Render reads the sliders by the indices of the enum below and picks the
// passes inside the StandardRender callback. When both run, the second works in place on the first
// one's output, so their order matters.
ZKT_BEGIN_NAMESPACE

namespace AEMultiFilterNS {

namespace {
// Ordered by control index, not by value: index 5, the fine hue control, lines up with 9, and
// index 9, the mix, lines up with 8.
constexpr SInt32 kOwnIDs[] = {0, 1, 2, 3, 4, 9, 5, 6, 7, 8};
constexpr SInt32 kOwnCount = SInt32(sizeof kOwnIDs / sizeof kOwnIDs[0]);

enum : SInt32 {
    kCtlBrightness = 2,
    kCtlContrast = 3,
    kCtlHue = 4,
    kCtlHueFine = 5,
    kCtlSaturation = 6,
    kCtlOutBlack = 7,
    kCtlOutWhite = 8,
    kCtlMix = 9
};

#if ZKT_IS_16BIT
constexpr float kLevelScale = 32768.0f / 255.0f;
#else
// Output levels are set on a 0 to 255 scale. In the 16-bit build 255 becomes 32768 and 16 becomes
// about 2056; here they pass unchanged.
constexpr float kLevelScale = 1.0f;
#endif
} // namespace

class AEMultiFilter : public effectframe::SuiteEffect<AEPixelChooserFilter> {
public:
    AEMultiFilter() : SuiteEffect(kStrColorCorrection, kOwnIDs, kOwnCount, 48) {}
    ~AEMultiFilter() override = default;

    void InitParamObjects() override {
        AEControl::SetDefaultParamFlags(0);
        SetControl(0, new AEInputLayerControl);
        AEControl::SetDefaultPrecision(1);
        SetControl(1, new AEPresetHeaderControl(1, kStrColorCorrection, 5017, 0, 0));
        AEControl::CollapseControls(true);
        // One index serves as both the slot and the control's own number, so the two cannot drift
        // apart.
        auto fixed = [this](SInt32 index, const char* name, SInt32 paramID) {
            SetControl(index,
                       new AEFixSliderControl(index, 1, name, paramID, 0, nullptr, nullptr, 0));
        };
        fixed(kCtlBrightness, "Brightness", 117);
        fixed(kCtlContrast, "Contrast", 118);
        SetControl(kCtlHue, new AEAngleControl(kCtlHue, 1, "Hue", 132, nullptr, 0));
        SetControl(kCtlHueFine,
                   new AECustomFixSliderControl(kCtlHueFine, "Hue Fine Control", -30000, 30000, -60,
                                                60, 0, 1, nullptr, nullptr, 0, false));
        fixed(kCtlSaturation, "Saturation", 133);
        fixed(kCtlOutBlack, "Output Black", 130);
        fixed(kCtlOutWhite, "Output White", 131);
        // Added late on purpose: the flags were cleared to 0 at the top, so only Mix and the
        // chooser controls are built with the collapsed flag.
        AEControl::SetDefaultParamFlags(AEControl::GetDefaultParamFlags() |
                                        PF_ParamFlag_START_COLLAPSED);
        fixed(kCtlMix, "Mix with Original", 116);
        InitPixelChooserParamObjects(0);
    }

    SInt32 Render(PixWorld& src, PixWorld& dst) override {
        const float mix = effectframe::FloatValue(*this, kCtlMix);
        const float brightness = effectframe::FloatValue(*this, kCtlBrightness);
        const float contrast = effectframe::FloatValue(*this, kCtlContrast);
        // The coarse and fine angles simply add, so 10 and -10 cancel and the hue counts as
        // neutral, while a full 360 does not.
        const float hue =
            effectframe::FloatValue(*this, kCtlHue) + effectframe::FloatValue(*this, kCtlHueFine);
        const float saturation = effectframe::FloatValue(*this, kCtlSaturation);
        const float black = effectframe::FloatValue(*this, kCtlOutBlack) * kLevelScale;
        const float white = effectframe::FloatValue(*this, kCtlOutWhite) * kLevelScale;
        Host* host = GetHost();
        const unsigned char fields = host->GetFieldRendering() ? 1 : 0;
        return effectframe::StandardRender(
            *this, src, dst, mix, false, [&](const PixWorld& chooser, PcParms parms, float) {
                // An exact comparison with zero is enough, since the values come from controls and
                // a skipped pass must change nothing.
                if (hue != 0.0f || saturation != 0.0f) {
                    HSL(host, src, dst, chooser, parms, 0.0f, hue, saturation, 0.0f, 0);
                    // HSL has already filled dst, so a neutral table pass can be left out.
                    // Otherwise it reads dst, not src, to keep the hue change.
                    if (!BrightnessContrastOutputIsNeutral(brightness, contrast, black, white))
                        BrightnessContrastOutput(host, dst, dst, chooser, parms, 0.0f, brightness,
                                                 contrast, black, white, fields, true);
                } else {
                    // No neutral test on this branch: nothing has written dst yet, so the table
                    // pass must run even when it changes no value.
                    BrightnessContrastOutput(host, src, dst, chooser, parms, 0.0f, brightness,
                                             contrast, black, white, fields, true);
                }
            });
    }
};

} // namespace AEMultiFilterNS

FilterShell* InstantiateFilter() {
    return new (std::nothrow) AEMultiFilterNS::AEMultiFilter;
}

const SInt32 gPluginFilterID = 11;

ZKT_END_NAMESPACE
