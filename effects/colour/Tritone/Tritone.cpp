// A channel of the layer through a ramp of two colours, or of three with
// the midpoint colour placed at a level, under the pixel chooser. The
// midpoint's controls are live only while the midpoint colour is used.
#include "EffectFrame.h"
#include "PluginEntry.h"
#include "controls/AEPresetHeaderControl.h"
#include "render/filters/PixelFilter.h"

#include <algorithm>
#include <new>

// Recolours the source from the level of one input channel, reading the settings here and leaving
// the drawing to shared code. InitParamObjects builds this effect's own controls and then the
// pixel chooser's. Render reads the controls into locals and hands StandardRender a callback that
// runs either the three-colour or the two-colour routine. The checkbox behind that choice also
// drives the supervision handler, which keeps the midpoint controls in step with it.
ZKT_BEGIN_NAMESPACE

namespace AETintFilterNS {

namespace {
// The position in this table is the control index and the value is its ID; here the two agree, so
// index 11 has ID 11. A new control needs an entry, as kOwnCount is derived from the table.
constexpr SInt32 kOwnIDs[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
constexpr SInt32 kOwnCount = SInt32(sizeof kOwnIDs / sizeof kOwnIDs[0]);
// Control indexes (named apart from the chooser base's members).
enum : SInt32 {
    kCtlBlack = 2,
    kCtlMidColour = 3,
    kCtlUseMid = 4,
    kCtlWhite = 5,
    kCtlMidpoint = 6,
    kCtlInput = 7,
    kCtlOutput = 8,
    kCtlRepeats = 9,
    kCtlRepeatMode = 10,
    kCtlMix = 11
};

} // namespace

class AETintFilter : public effectframe::SuiteEffect<AEPixelChooserFilter> {
public:
    AETintFilter() : SuiteEffect(kStrTritone, kOwnIDs, kOwnCount, 59) {}
    ~AETintFilter() override = default;

    void InitParamObjects() override {
        StartControlsCollapsed(false);
        SetControl(0, new AEInputLayerControl);
        // The precision is a class-wide default and not an argument of the sliders, so it has to
        // be set before they are made.
        AEControl::SetDefaultPrecision(1);
        SetControl(1, new AEPresetHeaderControl(1, kStrTritone, 5031, 0, 0));
        AEControl::CollapseControls(true);
        SetControl(kCtlBlack, new AEColorControl(kCtlBlack, 1, "Black Color", 122));
        SetControl(kCtlMidColour, new AEColorControl(kCtlMidColour, 1, "Midpoint Color", 125));
        auto* useMid =
            new AECheckboxControl(kCtlUseMid, 1, "Use Midpoint Color", "Use Midpoint Color", 1, -1);
        // After Effects reports a change of a parameter to the effect only when it carries this
        // flag; without it a click on the checkbox would not reach
        // HandleUserChangedSupervisorParameter.
        useMid->AddParamFlag(PF_ParamFlag_SUPERVISE);
        SetControl(kCtlUseMid, useMid);
        SetControl(kCtlWhite, new AEColorControl(kCtlWhite, 1, "White Color", 123));
        SetControl(kCtlMidpoint, new AEFixSliderControl(kCtlMidpoint, 1, "Midpoint", 126, 0,
                                                        nullptr, nullptr, 0));
        // The item order matters: Render casts the choice straight to InputChannelChoice, so an
        // item moved or inserted here would select another channel.
        SetControl(kCtlInput,
                   new AEPopupControl(kCtlInput, 1, "Input Channel",
                                      "Luma|Red|Green|Blue|Luma Inverse|Red Inverse|Green "
                                      "Inverse|Blue Inverse",
                                      8, 1, -1));
        SetControl(kCtlOutput, new AEPopupControl(kCtlOutput, 1, "Output Channels",
                                                  "RGB|Red|Green|Blue|Red and Green|Red and "
                                                  "Blue|Green and Blue|Difference",
                                                  8, 1, -1));
        SetControl(kCtlRepeats,
                   new AEFixSliderControl(kCtlRepeats, 1, "Repeats", 149, 0, nullptr, nullptr, 0));
        SetControl(kCtlRepeatMode, new AEPopupControl(kCtlRepeatMode, 1, "Repeat Mode",
                                                      "Back and Forth|Jump", 2, 1, -1));
        SetControl(kCtlMix, new AEFixSliderControl(kCtlMix, 1, "Mix with Original", 116, 0, nullptr,
                                                   nullptr, 0));
        InitPixelChooserParamObjects(0);
    }

    SInt32 Render(PixWorld& src, PixWorld& dst) override {
        const float mix = effectframe::FloatValue(*this, kCtlMix);
        const EnginePixel dark = effectframe::Colour(*this, kCtlBlack);
        const EnginePixel light = effectframe::Colour(*this, kCtlWhite);
        const EnginePixel mid = effectframe::Colour(*this, kCtlMidColour);
        const float level = effectframe::FloatValue(*this, kCtlMidpoint);
        // Neither drawing routine is given a zero or negative count: a slider at 0 arrives as
        // 0.001.
        const float repeats = std::max(0.001f, effectframe::FloatValue(*this, kCtlRepeats));
        const auto output = OutputChannelChoice(effectframe::Choice(*this, kCtlOutput));
        const auto input = InputChannelChoice(effectframe::Choice(*this, kCtlInput));
        const auto loop = ColorLoopMode(effectframe::Choice(*this, kCtlRepeatMode));
        const bool useMid = IsChecked(kCtlUseMid);
        const unsigned char fields = GetHost()->GetFieldRendering() ? 1 : 0;
        // The callback captures the locals by reference, so it may run only while this call lasts.
        // It draws with engineMix, the value StandardRender passes to it, and not with the
        // slider's own mix.
        return effectframe::StandardRender(
            *this, src, dst, mix, false,
            [&](const PixWorld& chooser, PcParms parms, float engineMix) {
                // Tint takes neither the midpoint colour nor its level, so with the checkbox off
                // those two controls cannot affect the picture.
                if (useMid)
                    Tritone(GetHost(), src, dst, chooser, parms, engineMix, dark, mid, light, level,
                            repeats, loop, input, output, fields);
                else
                    Tint(GetHost(), src, dst, chooser, parms, engineMix, dark, light, repeats, loop,
                         input, output, fields);
            });
    }

    SInt32 HandleUserChangedSupervisorParameter() override {
        AEPixelChooserFilter::HandleUserChangedSupervisorParameter();
        effectframe::Supervision supervision(*this);
        // Without the suite no control can be greyed or enabled; that counts as success and leaves
        // the controls as they are.
        if (!supervision.Suite())
            return 0;
        const bool useMid = IsChecked(kCtlUseMid);
        supervision.Live(kCtlMidColour, useMid);
        supervision.Live(kCtlMidpoint, useMid);
        return supervision.Result();
    }
};

} // namespace AETintFilterNS

FilterShell* InstantiateFilter() {
    // Running out of memory gives a null pointer here instead of std::bad_alloc; an exception
    // thrown by the constructor itself would still pass through.
    return new (std::nothrow) AETintFilterNS::AETintFilter;
}

const SInt32 gPluginFilterID = 23;

ZKT_END_NAMESPACE
