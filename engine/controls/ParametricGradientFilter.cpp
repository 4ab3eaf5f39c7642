/*
 * Declares a gradient's parameters and turns their current values into a ParametricGradient for
 * rendering or preview. InitGradientParams fills the description, and later
 * CreateParametricGradient reads the same IDs back through the shell. Both render methods build a
 * fresh gradient for each call and free it afterwards, so no gradient state is kept between calls.
 * The last two methods switch the controls of gradient 0 off and on.
 */
#include "ParametricGradientFilter.h"

#include "params/ParamDescription.h"
#include "render/lightrays/ParametricGradient.h"
#include "shell/FilterShell.h"

#include <memory>

ZKT_BEGIN_NAMESPACE

namespace {

// Parameter type codes of the block's rows.
constexpr uint8_t kSliderType = 0, kAngleType = 1, kColorType = 12, kCheckboxType = 17,
                  kPopupType = 18, kGroupStartType = 23, kGroupEndType = 24, kHeaderType = 27,
                  kPresetType = 29;

// Eight-bit colours in both builds.
const Pix32 kDefaultColors[6] = {Pix32(255, 16, 16, 16),    Pix32(255, 235, 16, 16),
                                 Pix32(255, 127, 127, 160), Pix32(255, 16, 200, 200),
                                 Pix32(255, 16, 16, 235),   Pix32(255, 235, 235, 235)};
// These are the switches of colours 2 to 5. Only colour 3 is on, so with the two ends a default
// six-colour gradient uses slots 0, 2 and 5.
const bool kDefaultMiddleOn[4] = {false, true, false, false};

void Declare(ParamDescription& d, SInt32 id, const ParamDescriptor& descriptor) {
    // An effect can declare its own version of a row first and have it win. This also lets several
    // gradients share the fixed group and preset rows, which only the first call then adds.
    if (!d.exists(id))
        d[id] = descriptor;
}

ParamDescriptor Row(uint8_t type) {
    return ParamDescriptor(0u, type, false);
}

ParamDescriptor Slider(float min, float max, float smin, float smax, float def) {
    return ParamDescriptor(min, max, smin, smax, def, kSliderType, 0);
}

} // namespace

void ParametricGradientFilter::InitGradientParams(ParamDescription& d, int g, int n, int s,
                                                  const Pix32* defaultColors,
                                                  const bool* defaultOn) {
    Declare(d, BlockID(g, kHeaderRow), Row(kHeaderType));
    Declare(d, BlockID(g, kColorSpace), ParamDescriptor(0u, kPopupType, true));

    // Colours are addressed by slot, not by gradient: with g 1 and s 6 the first colour is slot 6,
    // ID 0x636003, while the same gradient's black point is 0x631005.
    const int first = g * s;
    if (defaultColors) {
        // The caller's array must hold at least n colours.
        for (int i = 0; i < n; ++i)
            Declare(d, ColorID(first + i), ParamDescriptor(defaultColors[i], kColorType, 0));
    } else {
        for (int i = 0; i < 6; ++i)
            Declare(d, ColorID(first + i), ParamDescriptor(kDefaultColors[i], kColorType, 0));
    }

    auto checkbox = [](bool on) { return ParamDescriptor(on ? 1u : 0u, kCheckboxType, true); };
    // CreateParametricGradient takes the first colour without reading this switch.
    Declare(d, ColorOnID(first), checkbox(true));
    Declare(d, ColorOnID(first + 5), checkbox(true));
    if (defaultOn) {
        // The array starts at the second colour: with n 6, entries 0 to 3 set the switches of
        // slots first + 1 to first + 4.
        for (int i = 1; i <= n - 2; ++i)
            Declare(d, ColorOnID(first + i), checkbox(defaultOn[i - 1]));
    } else {
        for (int i = 1; i <= 4; ++i)
            Declare(d, ColorOnID(first + i), checkbox(kDefaultMiddleOn[i - 1]));
    }

    // Where values cannot leave the slider's range, the slider itself is made wider, so that
    // points beyond 100 can still be reached.
    const float pointSlider = ValuesLimitedToSliderRange() ? 300.0f : 100.0f;
    Declare(d, BlockID(g, kBlackPoint), Slider(-10000, 10000, -pointSlider, pointSlider, 0));
    Declare(d, BlockID(g, kWhitePoint), Slider(-10000, 10000, -pointSlider, pointSlider, 100));
    Declare(d, BlockID(g, kSqueeze), Slider(-100, 100, -100, 100, 0));
    // The group rows have fixed IDs that do not depend on g.
    Declare(d, kAdvancedGroupStart, Row(kGroupStartType));
    Declare(d, BlockID(g, kColorEase), Slider(-200, 100, -100, 100, 0));
    Declare(d, BlockID(g, kGradientOffset), Slider(-10000, 10000, -300, 300, 0));
    Declare(d, BlockID(g, kLoopCount), Slider(-100, 100, -10, 10, 1));
    Declare(d, kAdvancedGroupEnd, Row(kGroupEndType));
    Declare(d, kHSLGroupStart, Row(kGroupStartType));
    Declare(d, BlockID(g, kHue), ParamDescriptor(-35999, 35999, -360, 360, 0, kAngleType, 0));
    Declare(d, BlockID(g, kSaturation), Slider(-100, 100, -100, 100, 0));
    Declare(d, BlockID(g, kLightness), Slider(-100, 100, -100, 100, 0));
    Declare(d, kHSLGroupEnd, Row(kGroupEndType));
    Declare(d, BlockID(g, kLoopMode), ParamDescriptor(0u, kPopupType, true));
    Declare(d, BlockID(g, kCrossfade), Slider(0, 100, 0, 100, 0));
    Declare(d, kPresetRow, Row(kPresetType));
}

ParametricGradient* ParametricGradientFilter::CreateParametricGradient(int g, int n, int s) {
    FilterShell& shell = *mShell;
    const auto space = ColorSpace(shell.GetParameterPopup(BlockID(g, kColorSpace)));
    // The point, squeeze and ease values are percentages turned into fractions, so the default
    // white point of 100 becomes 1. Hue, saturation and lightness are passed on unscaled.
    const float black = shell.GetParamFloat(BlockID(g, kBlackPoint)) / 100;
    const float white = shell.GetParamFloat(BlockID(g, kWhitePoint)) / 100;
    const float squeeze = shell.GetParamFloat(BlockID(g, kSqueeze)) / 100;
    const float ease = shell.GetParamFloat(BlockID(g, kColorEase)) / 100;
    const float hue = shell.GetParamFloat(BlockID(g, kHue));
    const float saturation = shell.GetParamFloat(BlockID(g, kSaturation));
    const float lightness = shell.GetParamFloat(BlockID(g, kLightness));
    // Effects without the advanced controls never loop.
    float loops = 1, offset = 0;
    GradientLoopMode mode = eGradientLoopOff;
    // The loop count's control stands for all three loop settings: without it neither the offset
    // nor the mode is read.
    if (shell.ParameterHasAControl(UInt32(BlockID(g, kLoopCount)))) {
        loops = shell.GetParamFloat(BlockID(g, kLoopCount));
        offset = shell.GetParamFloat(BlockID(g, kGradientOffset));
        // The popup's value is cast as it is, so the menu's numbering must match the enum's.
        mode = GradientLoopMode(shell.GetParameterPopup(BlockID(g, kLoopMode)));
    }
    const float crossfade = shell.GetParamFloat(BlockID(g, kCrossfade));

    auto gradient =
        std::make_unique<ParametricGradient>(space, black, white, squeeze, ease, hue, saturation,
                                             lightness, loops, offset, mode, crossfade);
    for (int i = 0; i < n; ++i) {
        const int slot = g * s + i;
        // The end colours go in whatever their switches say, and a middle colour only when its
        // switch is on. The gradient may therefore hold fewer than n colours, but they stay in
        // slot order.
        if (i == 0 || i == n - 1 || shell.IsParameterChecked(ColorOnID(slot)))
            gradient->AddColor(shell.GetParamColor(ColorID(slot)));
    }
    // Until this point the unique_ptr frees the gradient if anything throws; from here the caller
    // must.
    return gradient.release();
}

void ParametricGradientFilter::RenderGradientColorMap(const PixWorld& source,
                                                      const PixWorld& destination, int g, int n,
                                                      int s, const ChannelProcessMap* chooser) {
    std::unique_ptr<ParametricGradient> gradient(CreateParametricGradient(g, n, s));
    // The input channel is read from gradient 0's row whatever g is. InitGradientParams does not
    // declare that row, so the effect has to.
    const auto channel = InputChannelChoice(mShell->GetParameterPopup(BlockID(0, kInput)));
    gradient->RenderColorMap(source, destination, channel, mShell->GetReportingHost(), chooser);
}

void ParametricGradientFilter::RenderGradientPreview(const PixWorld& world, int g, int n, int s) {
    std::unique_ptr<ParametricGradient> gradient(CreateParametricGradient(g, n, s));
    gradient->DrawPreview(world);
}

void ParametricGradientFilter::DisableAllGradientControls(const PF_ParamUtilsSuite1* suite,
                                                          PF_ParamDef* params, int colorCount) {
    auto off = [&](SInt32 id) { mShell->DisableParameter(id, params, suite, ""); };
    // Only gradient 0 is handled, with its colours in slots 0 to colorCount - 1.
    off(BlockID(0, kColorSpace));
    for (int i = 0; i < colorCount; ++i) {
        off(ColorID(i));
        // The switches of the first and last colour are left alone, as the gradient uses those
        // colours anyway.
        if (i > 0 && i < colorCount - 1)
            off(ColorOnID(i));
    }
    for (SInt32 offset : {kBlackPoint, kWhitePoint, kSqueeze, kLoopMode, kLoopCount,
                          kGradientOffset, kCrossfade, kColorEase, kHue, kSaturation, kLightness})
        off(BlockID(0, offset));
}

void ParametricGradientFilter::EnabledUsedGradientControls(const PF_ParamUtilsSuite1* suite,
                                                           PF_ParamDef* params, int) {
    // The IDs are those of gradient 0 with six colours, written out: 0x632003 is ColorID(2), named
    // Color 3 because the names count from 1. The set matches what DisableAllGradientControls
    // turns off for a count of 6, so a control added to one must be added to the other, or it
    // would stay grey or never be greyed.
    static const struct {
        SInt32 id;
        const char* name;
    } kRows[] = {{0x630002, "Color Space"},     {0x631004, "Color 2 On"},
                 {0x632004, "Color 3 On"},      {0x633004, "Color 4 On"},
                 {0x634004, "Color 5 On"},      {0x630003, "Color 1"},
                 {0x635003, "Color 6"},         {0x631003, "Color 2"},
                 {0x632003, "Color 3"},         {0x633003, "Color 4"},
                 {0x634003, "Color 5"},         {0x630005, "Black Point"},
                 {0x630006, "White Point"},     {0x630007, "Squeeze"},
                 {0x630016, "Loop Mode"},       {0x63000F, "Loop Count"},
                 {0x630010, "Gradient Offset"}, {0x630014, "Crossfade End Colors"},
                 {0x630009, "Color Ease"},      {0x63000B, "Hue"},
                 {0x63000C, "Saturation"},      {0x63000D, "Lightness"}};
    // Enabling passes each control's name, where disabling passes an empty string, so the names
    // here must be kept in step with the controls.
    for (const auto& row : kRows)
        mShell->EnableParameter(row.id, params, suite, row.name);
}

ZKT_END_NAMESPACE
