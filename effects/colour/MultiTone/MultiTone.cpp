// One input channel of the layer mapped onto a ramp of five tones (black,
// source 1, midpoint, source 3, white), each a colour, the pixel of one of
// two layers, or off, under the pixel chooser. A tone's colour and level are
// live only while the tone uses them.
#include "EffectFrame.h"
#include "PluginEntry.h"
#include "controls/AEPresetHeaderControl.h"
#include "render/filters/MultiTone.h"
#include "shell/ShellLayer.h"

#include <algorithm>
#include <new>

// Defines the five-tone effect: its controls, which of them are live, and the step from control
// values to the arguments of the tone mixer. Each tone has a source popup whose choice doubles as
// the tone's kind, so the supervision and the render read the same numbers. Render collects
// colours, kinds and five rising levels, then hands them to MultiToneMix inside the shared render
// frame, with the two source layers checked out just for that call. Apart from the control values,
// the class keeps no state of its own between calls.
ZKT_BEGIN_NAMESPACE

namespace AEMultiToneFilterNS {

namespace {
// The count passed to the base class follows from this list, so a new control needs its number
// here as well as in the enum below.
constexpr SInt32 kOwnIDs[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
constexpr SInt32 kOwnCount = SInt32(sizeof kOwnIDs / sizeof kOwnIDs[0]);
// These numbers serve both as slots in SetControl and as keys when values are read back, so the
// two uses must change together. Slots 0 and 1 go to the input layer and the preset header.
enum : SInt32 {
    kCtlBlackSource = 2,
    kCtlBlackColour = 3,
    kCtlSource1 = 4,
    kCtlColour1 = 5,
    kCtlMidSource = 6,
    kCtlMidColour = 7,
    kCtlSource3 = 8,
    kCtlColour3 = 9,
    kCtlWhiteSource = 10,
    kCtlWhiteColour = 11,
    kCtlSource1Level = 12,
    kCtlMidLevel = 13,
    kCtlSource3Level = 14,
    kCtlLayer1 = 15,
    kCtlLayer2 = 16,
    kCtlInput = 17,
    kCtlOutput = 18,
    kCtlMix = 19
};
// Each tone's popup and colour, from black to white.
constexpr SInt32 kSourceCtl[kToneCount] = {kCtlBlackSource, kCtlSource1, kCtlMidSource, kCtlSource3,
                                           kCtlWhiteSource};
constexpr SInt32 kColourCtl[kToneCount] = {kCtlBlackColour, kCtlColour1, kCtlMidColour, kCtlColour3,
                                           kCtlWhiteColour};
// Position of Off in the popups of source 1, midpoint and source 3, counted from 0. Before it come
// the tone's own colour at 0, layer 1 at 1 and layer 2 at 2.
constexpr UInt8 kOff = 3;

#if ZKT_IS_16BIT
constexpr float kTop = 32768.0f;
// Carries the midpoint slider from 8-bit levels to this build's scale: 255 becomes 32768, which
// kMidMax then holds just under kTop so that the midpoint stays below white.
constexpr float kMidScale = 128.50196838378906f; // 32768 / 255
constexpr float kMidMax = 32767.9f;
#else
constexpr float kTop = 256.0f;
constexpr float kMidScale = 1.0f;
constexpr float kMidMax = 255.9f;
#endif

} // namespace

class AEMultiToneFilter : public effectframe::SuiteEffect<AEPixelChooserFilter> {
public:
    AEMultiToneFilter() : SuiteEffect(kStrMultiTone, kOwnIDs, kOwnCount, 55) {}
    ~AEMultiToneFilter() override = default;

    UInt32 GetNumberAltLayersinAVX() const override { return 4; }

    // The item order in the popups is part of the logic, since Render turns the choice number
    // straight into a kind, an input or an output. New items belong at the end, together with
    // support for them in the mixer. The black and white popups have no Off because the ramp needs
    // both ends.
    void InitParamObjects() override {
        StartControlsCollapsed(false);
        SetControl(0, new AEInputLayerControl);
        SetControl(1, new AEPresetHeaderControl(1, kStrMultiTone, 5027, 0, 0));
        AEControl::SetDefaultPrecision(1);
        Popup(kCtlBlackSource, "Black Source", "Black Color|Layer 1|Layer 2", 3, 1);
        SetControl(kCtlBlackColour, new AEColorControl(kCtlBlackColour, 1, "Black Color", 122));
        Popup(kCtlSource1, "Source 1", "Color 1|Layer 1|Layer 2|Off", 4, 1);
        SetControl(kCtlColour1, new AECustomColorControl(kCtlColour1, "Color 1", 27, 57, 78));
        Popup(kCtlMidSource, "Midpoint Source", "Midpoint Color|Layer 1|Layer 2|Off", 4, 2);
        SetControl(kCtlMidColour, new AEColorControl(kCtlMidColour, "Midpoint Color", 248));
        Popup(kCtlSource3, "Source 3", "Color 3|Layer 1|Layer 2|Off", 4, 1);
        SetControl(kCtlColour3, new AECustomColorControl(kCtlColour3, "Color 3", 235, 235, 128));
        Popup(kCtlWhiteSource, "White Source", "White Color|Layer 1|Layer 2", 3, 1);
        SetControl(kCtlWhiteColour, new AEColorControl(kCtlWhiteColour, 1, "White Color", 123));
        SetControl(kCtlSource1Level, new AEFixSliderControl(kCtlSource1Level, 1, "Source 1 Level",
                                                            44, 0, nullptr, nullptr, 0));
        SetControl(kCtlMidLevel, new AEFixSliderControl(kCtlMidLevel, 1, "Midpoint Level", 126, 0,
                                                        nullptr, nullptr, 0));
        SetControl(kCtlSource3Level, new AEFixSliderControl(kCtlSource3Level, 1, "Source 3 Level",
                                                            44, 0, nullptr, nullptr, 0));
        SetControl(kCtlLayer1, new AELayerControl(kCtlLayer1, "Source Layer 1", 0, false));
        SetControl(kCtlLayer2, new AELayerControl(kCtlLayer2, "Source Layer 2", 0, false));
        SetControl(kCtlInput,
                   new AEPopupControl(kCtlInput, 1, "Input Channel",
                                      "Luma|Red|Green|Blue|Luma Inverse|Red Inverse|Green "
                                      "Inverse|Blue Inverse",
                                      8, 1, -1));
        SetControl(kCtlOutput, new AEPopupControl(kCtlOutput, 1, "Output Channels",
                                                  "RGB|Red|Green|Blue|Red and Green|Red and "
                                                  "Blue|Green and Blue|Difference",
                                                  8, 1, -1));
        StartControlsCollapsed(true);
        SetControl(kCtlMix, new AEFixSliderControl(kCtlMix, 1, "Mix with Original", 116, 0, nullptr,
                                                   nullptr, 0));
        InitPixelChooserParamObjects(0);
    }

    // The base class handles its own controls first. Without a suite nothing can be switched and
    // the answer is 0; otherwise the result gathered by the supervision object is returned.
    SInt32 HandleUserChangedSupervisorParameter() override {
        AEPixelChooserFilter::HandleUserChangedSupervisorParameter();
        effectframe::Supervision supervision(*this);
        if (!supervision.Suite())
            return 0;
        auto live = [&](SInt32 index, bool on) { supervision.Live(index, on); };
        // A colour is live only while its popup stands at the first item, choice 0, which means
        // the tone uses that colour.
        for (int t = 0; t < kToneCount; ++t)
            live(kColourCtl[t], effectframe::Choice(*this, kSourceCtl[t]) == 0);
        // The midpoint level has no such switch: Render places source 1 and source 3 relative to
        // it, so it matters even while the midpoint tone is off.
        live(kCtlSource1Level, effectframe::Choice(*this, kCtlSource1) != kOff);
        live(kCtlSource3Level, effectframe::Choice(*this, kCtlSource3) != kOff);
        return supervision.Result();
    }

    SInt32 Render(PixWorld& src, PixWorld& dst) override {
        const unsigned char fields = GetHost()->GetFieldRendering() ? 1 : 0;
        const float mix = effectframe::FloatValue(*this, kCtlMix);
        EnginePixel colours[kToneCount];
        UInt8 kinds[kToneCount];
        // Colours are read for every tone, even where a layer or Off is chosen; the kind tells the
        // mixer which of them to use.
        for (int t = 0; t < kToneCount; ++t) {
            colours[t] = effectframe::Colour(*this, kColourCtl[t]);
            kinds[t] = UInt8(effectframe::Choice(*this, kSourceCtl[t]));
        }
        // Black and white are never off; a stray value counts as the colour.
        for (int t : {0, kToneCount - 1})
            if (kinds[t] > 2)
                kinds[t] = 0;
        // Clamped so that the five levels rise strictly.
        const float mid =
            std::clamp(effectframe::FloatValue(*this, kCtlMidLevel) * kMidScale, 0.1f, kMidMax);
        // Both are percentages of a span, source 1 between black and midpoint, source 3 between
        // midpoint and white. In the 8-bit build a midpoint of 128 with both at 50 gives 0, 64,
        // 128, 192 and 256. Holding them within 0.1 and 99.9 keeps two neighbouring levels from
        // meeting.
        const float s1 = std::clamp(effectframe::FloatValue(*this, kCtlSource1Level), 0.1f, 99.9f);
        const float s3 = std::clamp(effectframe::FloatValue(*this, kCtlSource3Level), 0.1f, 99.9f);
        const float levels[kToneCount] = {0.0f, s1 * mid / 100.0f, mid,
                                          mid + (kTop - mid) * s3 / 100.0f, kTop};
        // The choice number is cast directly, so the enumerators have to keep the order of the
        // popup items.
        const auto output = OutputChannelChoice(effectframe::Choice(*this, kCtlOutput));
        const auto input = InputChannelChoice(effectframe::Choice(*this, kCtlInput));
        return effectframe::StandardRender(
            *this, src, dst, mix, true, [&](const PixWorld& chooser, PcParms parms, float) {
                // Checked back in by their destructors on every way out; a
                // layer that names nothing gives way to the source.
                ShellLayer one(this, kCtlLayer1, SInt16(src.Height()), SInt16(src.Width()));
                ShellLayer two(this, kCtlLayer2, SInt16(src.Height()), SInt16(src.Width()));
                // These references may point into the two layer objects above, so those must stay
                // alive until MultiToneMix returns. Both layers are requested at the size of the
                // source.
                const PixWorld& layer1 = one.IsCheckedOut() ? one.GetPixWorldParam() : src;
                const PixWorld& layer2 = two.IsCheckedOut() ? two.GetPixWorldParam() : src;
                MultiToneMix(GetHost(), src, dst, chooser, parms, colours, kinds, levels, layer1,
                             layer2, input, output, fields);
            });
    }

private:
    // Uses the same number as slot and control index, which keeps the five source popups in step
    // with the enum.
    void Popup(SInt32 index, const char* name, const char* items, SInt16 count, SInt32 def) {
        SetControl(index, new AEPopupControl(index, name, items, count, def, -1, true));
    }
};

} // namespace AEMultiToneFilterNS

// A failed allocation gives a null pointer instead of an exception, so the caller has to check the
// result. Nothing here keeps hold of the object.
FilterShell* InstantiateFilter() {
    return new (std::nothrow) AEMultiToneFilterNS::AEMultiToneFilter;
}

const SInt32 gPluginFilterID = 19;

ZKT_END_NAMESPACE
