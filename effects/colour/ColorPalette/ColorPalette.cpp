// A palette tool drawn as the output: a picker plane for one hue, 24 user
// swatches (plain, tweaked or as ramps of variations) and the variations
// of one colour. A host-facing build over the 8-bit engine.
#include "EffectFrame.h"
#include "PluginEntry.h"
#include "controls/AECustomControl.h"
#include "controls/AEPresetHeaderControl.h"
#include "render/filters/PaletteViews.h"

#include <new>
#include <string>

// Draws a colour reference chart in place of the layer, or passes the layer through in the Source
// view. The View popup steers everything: HandleUserChangedSupervisorParameter uses it to enable
// the controls that matter, and Render copies the control values into a PaletteSettings for
// DrawPaletteView. Disabling a control affects only the panel, since Render still reads hue,
// tweaks and swatches in each view but Source. The swatches occupy a consecutive run of indices,
// so loops reach them by offset.
ZKT_BEGIN_NAMESPACE

namespace ColorPaletteFilterNS {

namespace {
// Follows control index order, so the swatches at indices 11 to 34 line up with 4 to 27, and the
// ramp at index 2 with 34.
constexpr SInt32 kOwnIDs[] = {0,  1,  34, 2,  3,  28, 33, 29, 30, 31, 32, 4,  5,  6,  7,  8,  9, 10,
                              11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27};
constexpr SInt32 kOwnCount = SInt32(sizeof kOwnIDs / sizeof kOwnIDs[0]);
// Eleven fixed controls plus 24 swatches; a changed swatch count has to be matched in kOwnIDs.
static_assert(kOwnCount == 35, "35 controls");

// Indices into the control list. The three tweak sliders must stay adjacent and the swatches last,
// because both groups are addressed as first index plus i.
enum Control {
    kCtlRamp = 2,
    kCtlView = 3,
    kCtlHue = 4,
    kCtlTweakGroup = 5,
    kCtlTweak = 6,
    kCtlTweakA = 7,
    kCtlTweakB = 8,
    kCtlTweakC = 9,
    kCtlTweakEnd = 10,
    kCtlFirstColour = 11
};
constexpr SInt32 kSupervise = 0x40;
constexpr SInt32 kHueEntry = 132;
} // namespace

class ColorPaletteFilter : public effectframe::SuiteEffect<FilterShell> {
public:
    ColorPaletteFilter() : SuiteEffect(kStrColorPalette, kOwnIDs, kOwnCount, 49) {}
    ~ColorPaletteFilter() override = default;

    UInt8 IsMPFilter() override { return 1; }
    UInt32 GetNumberAltLayersinAVX() const override { return 1; }

    void InitParamObjects() override {
        SetControl(0, new AEInputLayerControl);
        AEControl::SetDefaultPrecision(1);
        SetControl(1, new AEPresetHeaderControl(1, kStrColorPalette, 5127, 0, 0));
        SetControl(kCtlRamp, new AEPixSeparatorControl(kCtlRamp, "Color Ramp", 5129, 0));
        // The count of 35 includes the "(-" separator. Choices count from zero, so the ten general
        // views are 0 to 9, the separator is 10, and Vary Color 1 to 24 are 11 to 34.
        auto* view = new AEPopupControl(
            kCtlView, 1, "View",
            "Color Picker|Source|Swatches|Tweak Swatches|Vary Hue Sat|Vary Hue Lightness|Vary "
            "Sat Lightness|Vary Red Green|Vary Red Blue|Vary Green Blue|(-|Vary Color 1|Vary "
            "Color 2|Vary Color 3|Vary Color 4|Vary Color 5|Vary Color 6|Vary Color 7|Vary "
            "Color 8|Vary Color 9|Vary Color 10|Vary Color 11|Vary Color 12|Vary Color 13|Vary "
            "Color 14|Vary Color 15|Vary Color 16|Vary Color 17|Vary Color 18|Vary Color "
            "19|Vary Color 20|Vary Color 21|Vary Color 22|Vary Color 23|Vary Color 24",
            35, 1, -1);
        // ORed in so the popup keeps its other flags. View and Tweak both get it because the
        // handler below depends on their values.
        view->SetParamFlags(view->GetParamFlags() | kSupervise);
        SetControl(kCtlView, view);
        SetControl(kCtlHue, new AEAngleControl(kCtlHue, 1, "Hue", kHueEntry, nullptr, 0));
        SetControl(kCtlTweakGroup, new AEGroupStartControl(kCtlTweakGroup, "__ Tweak __"));
        auto* tweak = new AEPopupControl(kCtlTweak, 1, "Tweak", "HSL|RGB", 2, 1, -1);
        tweak->SetParamFlags(tweak->GetParamFlags() | kSupervise);
        SetControl(kCtlTweak, tweak);
        // These names cover both meanings; the handler passes a shorter one once the tweak mode is
        // known.
        const char* sliders[3] = {"Tweak Red/Hue", "Tweak Green/Saturation",
                                  "Tweak Blue/Lightness"};
        for (int i = 0; i < 3; ++i)
            SetControl(kCtlTweakA + i, new AECustomFixSliderControl(
                                           kCtlTweakA + i, sliders[i], -255.0f, 255.0f, -50.0f,
                                           50.0f, 0.0f, 0, nullptr, nullptr, 0, false));
        SetControl(kCtlTweakEnd, new AEGroupEndControl(kCtlTweakEnd));
        for (int i = 0; i < kPaletteColours; ++i) {
            // The starting colours count in base 3 with steps of 85. For i = 5 the components are
            // 170, 85, 0, and for i = 23 they are 170, 85, 170, so no two of the 24 swatches begin
            // alike.
            const std::string name = "Color " + std::to_string(i + 1);
            SetControl(kCtlFirstColour + i,
                       new AECustomColorControl(kCtlFirstColour + i, name.c_str(), (i % 3) * 85,
                                                ((i / 3) % 3) * 85, ((i / 9) % 3) * 85));
        }
    }

    SInt32 HandleUserChangedSupervisorParameter() override {
        effectframe::Supervision supervision(*this);
        const PF_ParamUtilsSuite1* suite = supervision.Suite();
        // Without the suite nothing can be enabled or disabled, so the handler leaves quietly with
        // 0.
        if (!suite)
            return 0;
        PF_ParamDef* copies = supervision.Copies();
        const SInt32 view = effectframe::Choice(*this, kCtlView);
        if (view == ePaletteTweakSwatches) {
            EnableControl(kCtlTweak, copies, suite, "Tweak");
            // The second item, RGB, is choice 1; the labels follow it so the sliders read as
            // channels or as hue, saturation and lightness.
            const bool rgb = effectframe::Choice(*this, kCtlTweak) == 1;
            EnableControl(kCtlTweakA, copies, suite, rgb ? "Red" : "Hue");
            EnableControl(kCtlTweakB, copies, suite, rgb ? "Green" : "Saturation");
            EnableControl(kCtlTweakC, copies, suite, rgb ? "Blue" : "Lightness");
        } else {
            // The mode popup goes too, because it only has a meaning while swatches are being
            // tweaked.
            for (SInt32 c : {kCtlTweak, kCtlTweakA, kCtlTweakB, kCtlTweakC})
                DisableControl(c, copies, suite, true);
        }
        // Tested apart from the tweak controls, so switching between views always leaves Hue in
        // the right state.
        if (view == ePaletteColorPicker)
            EnableControl(kCtlHue, copies, suite, "Hue");
        else
            DisableControl(kCtlHue, copies, suite, true);
        return supervision.Result();
    }

    SInt32 Render(PixWorld& src, PixWorld& dst) override {
        PaletteSettings settings;
        settings.view = effectframe::Choice(*this, kCtlView);
        // Handled before the rest is read, since a plain copy needs no hue, tweak or swatch.
        if (settings.view == ePaletteSource) {
            src.CopyTo(dst, nullptr);
            return 0;
        }
        settings.hue = effectframe::FloatValue(*this, kCtlHue);
        settings.tweak = effectframe::Choice(*this, kCtlTweak);
        for (int i = 0; i < 3; ++i)
            settings.tweaks[i] = effectframe::FloatValue(*this, kCtlTweakA + i);
        for (int i = 0; i < kPaletteColours; ++i) {
            const auto* colour =
                dynamic_cast<const AEColorControl*>(GetControl(kCtlFirstColour + i));
            // The cast yields null for a control of another type or a missing one, and the swatch
            // then takes a default Pix32.
            settings.colours[i] = colour ? colour->GetColorValue() : Pix32();
        }
        // The source gives only its size here; its pixels play no part in the drawn views.
        DrawPaletteView(settings, src.Width(), src.Height(), dst, GetHost());
        return 0;
    }
};

} // namespace ColorPaletteFilterNS

FilterShell* InstantiateFilter() {
    return new (std::nothrow) ColorPaletteFilterNS::ColorPaletteFilter;
}

const SInt32 gPluginFilterID = 12;

ZKT_END_NAMESPACE
