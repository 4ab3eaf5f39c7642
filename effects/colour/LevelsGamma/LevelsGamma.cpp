// Input levels, gamma and output levels on the chosen channels, under the
// pixel chooser. The levels are given on the 0-255 scale in both builds.
#include "EffectFrame.h"
#include "PluginEntry.h"
#include "controls/AEPresetHeaderControl.h"
#include "render/filters/PixelFilter.h"

#include <new>

// Converts the level controls to the engine's range, keeps gamma off zero and runs LevelsGamma
// through the shared StandardRender. Render reads the controls by the index InitParamObjects gave
// them, so the two have to be changed together. The four levels are scaled, whereas gamma is a
// plain number and is the same in both builds.
ZKT_BEGIN_NAMESPACE

namespace AELevelsFilterNS {

namespace {
// The index and the host ID are equal for all nine controls.
constexpr SInt32 kOwnIDs[] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
constexpr SInt32 kOwnCount = SInt32(sizeof kOwnIDs / sizeof kOwnIDs[0]);
#if ZKT_IS_16BIT
// The 16-bit engine works in 0..32768.
constexpr float kLevelScale = 32768.0f / 255.0f;
#else
// The 8-bit build passes levels through unchanged. In the 16-bit build a level of 51 becomes
// 6553.6 and 255 becomes 32768.
constexpr float kLevelScale = 1.0f;
#endif
} // namespace

class AELevelsFilter : public effectframe::SuiteEffect<AEPixelChooserFilter> {
public:
    AELevelsFilter() : SuiteEffect(kStrLevels, kOwnIDs, kOwnCount, 54) {}
    ~AELevelsFilter() override = default;

    void InitParamObjects() override {
        StartControlsCollapsed(false);
        SetControl(0, new AEInputLayerControl);
        AEControl::SetDefaultPrecision(1);
        SetControl(1, new AEPresetHeaderControl(1, kStrLevels, 5024, 0, 0));
        AEControl::CollapseControls(true);
        SetControl(2, new AEFixSliderControl(2, 1, "Input Black", 127, 0, nullptr, nullptr, 0));
        SetControl(3, new AEFixSliderControl(3, 1, "Input White", 128, 0, nullptr, nullptr, 0));
        // The control allows 0, which Render raises to 0.1, so the lowest part of the slider has a
        // single effect.
        SetControl(4, new AECustomFixSliderControl(4, "Gamma", 0.0f, 10.0f, 0.0f, 5.0f, 1.0f, 2,
                                                   nullptr, nullptr, 0, false));
        SetControl(5, new AEFixSliderControl(5, 1, "Output Black", 130, 0, nullptr, nullptr, 0));
        SetControl(6, new AEFixSliderControl(6, 1, "Output White", 131, 0, nullptr, nullptr, 0));
        // Render casts the chosen position to OutputChannelChoice, so the eight items must stay in
        // the order of that enum.
        SetControl(7, new AEPopupControl(7, 1, "Channels",
                                         "RGB|Red|Green|Blue|Red and Green|Red and Blue|Green "
                                         "and Blue|Difference",
                                         8, 1, -1));
        SetControl(8,
                   new AEFixSliderControl(8, 1, "Mix with Original", 116, 0, nullptr, nullptr, 0));
        InitPixelChooserParamObjects(0);
    }

    SInt32 Render(PixWorld& src, PixWorld& dst) override {
        const float mix = effectframe::FloatValue(*this, 8);
        // Black and white are scaled alike, so their distance keeps its proportion to the full
        // range.
        const float inBlack = effectframe::FloatValue(*this, 2) * kLevelScale;
        const float inWhite = effectframe::FloatValue(*this, 3) * kLevelScale;
        const float gammaValue = effectframe::FloatValue(*this, 4);
        // Not-a-number fails the comparison and becomes 0.1 too.
        const float gamma = gammaValue > 0.1f ? gammaValue : 0.1f;
        // The output levels use the same factor as the input levels, so 0 and 255 at both ends
        // describe an unchanged range in either build.
        const float outBlack = effectframe::FloatValue(*this, 5) * kLevelScale;
        const float outWhite = effectframe::FloatValue(*this, 6) * kLevelScale;
        const auto channels = OutputChannelChoice(effectframe::Choice(*this, 7));
        const unsigned char fields = GetHost()->GetFieldRendering() ? 1 : 0;
        return effectframe::StandardRender(
            *this, src, dst, mix, true,
            [&](const PixWorld& chooser, PcParms parms, float engineMix) {
                // The scaled values are captured by reference and the mix comes from
                // StandardRender as engineMix, so the callback belongs to this call of Render
                // alone.
                LevelsGamma(GetHost(), src, dst, chooser, parms, engineMix, inBlack, inWhite, gamma,
                            outBlack, outWhite, channels, fields);
            });
    }
};

} // namespace AELevelsFilterNS

// Gives null on a failed allocation rather than throwing.
FilterShell* InstantiateFilter() {
    return new (std::nothrow) AELevelsFilterNS::AELevelsFilter;
}

const SInt32 gPluginFilterID = 18;

ZKT_END_NAMESPACE
