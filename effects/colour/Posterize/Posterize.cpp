// Each colour channel reduced to a few levels, with per-channel bias, soft
// steps and a seeded shuffle of the levels, blurs before and after, and the
// source mixed back by the pixel choosers. Green and blue follow red while
// their lock is on.
#include "EffectFrame.h"
#include "PluginEntry.h"
#include "controls/AEPresetHeaderControl.h"
#include "foundation/FloatToInt.h"
#include "render/filters/Posterize.h"

#include <array>
#include <new>

// Lays out a panel of 24 controls and, for a frame, gathers their values into one PosterizeParms
// that a Posterize object works from. InitParamObjects builds the panel through LockGroup and
// Slider; Render reads the same controls back by their kCtl indices, so both must agree on the
// numbering. The bias and soften locks are settled while the values are read, but the level lock
// travels on as a flag. The drawing runs in a callback given to ChooserListRender, which supplies
// the pixel choosers.
ZKT_BEGIN_NAMESPACE

namespace PosterizeFilterNS {

namespace {
// Host IDs by control index: not in control order, and kept so.
constexpr SInt32 kOwnIDs[] = {0,  1,  2, 3, 4,  5,  18, 6,  19, 20, 21, 7,
                              22, 23, 8, 9, 16, 10, 11, 12, 13, 14, 17, 15};
// Derived from the table, so a new control needs its ID at its own index: control 6 has ID 18 and
// control 7 has ID 6.
constexpr SInt32 kOwnCount = SInt32(sizeof kOwnIDs / sizeof kOwnIDs[0]);
// Only red is named in a channel group. Green and blue take the next two indices, so kCtlRedLevels
// + 2 is 5, the blue levels; the loops in Render rely on the three staying together.
enum : SInt32 {
    kCtlLockLevels = 2,
    kCtlRedLevels = 3,
    kCtlLockBias = 6,
    kCtlRedBias = 7,
    kCtlLockSoften = 10,
    kCtlRedSoften = 11,
    kCtlPreBlur = 14,
    kCtlPostBlur = 15,
    kCtlScrambleGroup = 16,
    kCtlRedScramble = 17,
    kCtlMaxScramble = 20,
    kCtlSeed = 21,
    kCtlScrambleEnd = 22,
    kCtlMix = 23
};

// Halves go away from zero, so 3.5 becomes 4.
SInt32 Rounded(FilterShell& shell, SInt32 index) {
    return RoundHalfAwayToSInt32(effectframe::FloatValue(shell, index));
}
// Drops the fraction: a soften of 9.7 gives 9, where Rounded would give 10.
SInt32 Truncated(FilterShell& shell, SInt32 index) {
    return TruncToSInt32(effectframe::FloatValue(shell, index));
}
} // namespace

class PosterizeFilter : public effectframe::SuiteEffect<AEPixelChooserFilter> {
public:
    PosterizeFilter() : SuiteEffect(kStrPosterize, kOwnIDs, kOwnCount, 56) {}
    ~PosterizeFilter() override = default;

    // Fills indices 0 to 23, one for each entry of kOwnIDs. A lock checkbox is made before its
    // group because LockGroup hands its pointer to green and blue.
    void InitParamObjects() override {
        StartControlsCollapsed(false);
        AEControl::SetDefaultPrecision(0);
        SetControl(0, new AEInputLayerControl);
        SetControl(1, new AEPresetHeaderControl(1, kStrPosterize, 5043, 0, 0));
        AEControl::CollapseControls(true);
        AEControl::SetDefaultPrecision(1);
        auto* lockLevels =
            new AECheckboxControl(kCtlLockLevels, 0, "Lock Level Count", "Lock to Red", 1, -1);
        SetControl(kCtlLockLevels, lockLevels);
        LockGroup(kCtlRedLevels, lockLevels, {"Red Levels", "Green Levels", "Blue Levels"}, 2, 50,
                  2, 50, 4, 4, 0);
        auto* lockBias = new AECheckboxControl(kCtlLockBias, 0, "Lock Bias", "Lock to Red", 1, -1);
        SetControl(kCtlLockBias, lockBias);
        LockGroup(kCtlRedBias, lockBias, {"Red Bias", "Green Bias", "Blue Bias"}, -100, 100, -100,
                  100, 0, 0, 1);
        auto* lockSoften =
            new AECheckboxControl(kCtlLockSoften, 0, "Lock Soften", "Lock to Red", 1, -1);
        SetControl(kCtlLockSoften, lockSoften);
        // Red starts at 10 but green and blue at 0, a difference that Render ignores while the
        // lock is on.
        LockGroup(kCtlRedSoften, lockSoften, {"Red Soften", "Green Soften", "Blue Soften"}, 0, 100,
                  0, 100, 10, 0, 0);
        // Where the host holds values to the slider, the slider reaches further.
        const float blurSlider = ValuesLimitedToSliderRange() ? 20.0f : 5.0f;
        SetControl(kCtlPreBlur, Slider(kCtlPreBlur, "Pre Blur", 0, 200, 0, blurSlider, 1, 2));
        SetControl(kCtlPostBlur, Slider(kCtlPostBlur, "Post Blur", 0, 200, 0, blurSlider, 0, 2));
        SetControl(kCtlScrambleGroup, new AEGroupStartControl(kCtlScrambleGroup, "__ Scramble __"));
        const char* scrambles[] = {"Red Scramble", "Green Scramble", "Blue Scramble"};
        // These sliders get no master and no lock, so each channel keeps its own scramble amount
        // whatever the three locks say.
        for (SInt32 c = 0; c < 3; ++c)
            SetControl(kCtlRedScramble + c,
                       Slider(kCtlRedScramble + c, scrambles[c], 0, 50, 0, 50, 0, 0));
        SetControl(kCtlMaxScramble,
                   Slider(kCtlMaxScramble, "Maximum Scramble", 1, 100, 1, 100, 1, 0));
        SetControl(kCtlSeed, Slider(kCtlSeed, "Random Seed", 0, 32000, 0, 500, 0, 0));
        SetControl(kCtlScrambleEnd, new AEGroupEndControl(kCtlScrambleEnd));
        SetControl(kCtlMix, new AEFixSliderControl(kCtlMix, 1, "Mix with Original", 116, 0, nullptr,
                                                   nullptr, 0));
        InitPixelChooserParamObjects(0);
    }

    SInt32 Render(PixWorld& src, PixWorld& dst) override {
        PosterizeParms parms;
        for (SInt32 c = 0; c < 3; ++c) {
            parms.levels[c] = Rounded(*this, kCtlRedLevels + c);
            parms.scramble[c] = Rounded(*this, kCtlRedScramble + c);
        }
        // A missing control counts as unlocked. Green and blue levels were read from their own
        // sliders above, so this flag is what tells the renderer that red should stand for them.
        const auto* lockLevels = GetControl(kCtlLockLevels);
        parms.lockLevels = lockLevels && lockLevels->GetBooleanValue();
        const bool lockBias = IsChecked(kCtlLockBias);
        const bool lockSoften = IsChecked(kCtlLockSoften);
        for (SInt32 c = 0; c < 3; ++c) {
            // With the lock on, the three passes read the same red slider: red 20 and green -5
            // give 20, 20, 20. With it off, green keeps its -5.
            parms.bias[c] =
                effectframe::FloatValue(*this, lockBias ? kCtlRedBias : kCtlRedBias + c);
            parms.soften[c] = Truncated(*this, lockSoften ? kCtlRedSoften : kCtlRedSoften + c);
        }
        parms.maximumScramble = Rounded(*this, kCtlMaxScramble);
        // Turns a percentage into a weight out of 256: 50 becomes 128 and 100 becomes 256.
        parms.mix = effectframe::FloatValue(*this, kCtlMix) * 2.56f;
        parms.seed = Truncated(*this, kCtlSeed);
        // Blur amounts follow the size of the frame being rendered: at a ratio of 0.5 a blur of 10
        // becomes 5.
        const float ratio = effectframe::DownsampleRatio(*this, src);
        parms.postBlur = effectframe::FloatValue(*this, kCtlPostBlur) * ratio;
        parms.preBlur = effectframe::FloatValue(*this, kCtlPreBlur) * ratio;

        // The lambda captures by reference, so parms, src and dst must be alive when it runs. It
        // returns nothing; the status comes from ChooserListRender.
        return effectframe::ChooserListRender(*this, src, dst, [&](FilterPixelChoosers& choosers) {
            Posterize posterize(GetHost(), src, dst, parms, choosers.GetPixelChooserList(), 2);
            posterize.DoPosterize();
        });
    }

private:
    // With master and lock left null the slider stands alone; LockGroup passes both for green and
    // blue.
    AEFixSliderControl* Slider(SInt32 index, const char* name, float validMin, float validMax,
                               float sliderMin, float sliderMax, float def, UInt16 precision,
                               AEControl* master = nullptr, AECheckboxControl* lock = nullptr) {
        return new AECustomFixSliderControl(index, name, validMin, validMax, sliderMin, sliderMax,
                                            def, precision, master, lock, 0, false);
    }

    // Red, then green and blue under red's master and the lock, each the
    // other's second slave.
    void LockGroup(SInt32 red, AECheckboxControl* lock, const std::array<const char*, 3>& names,
                   float validMin, float validMax, float sliderMin, float sliderMax, float redDef,
                   float otherDef, UInt16 precision) {
        SetControl(red, Slider(red, names[0], validMin, validMax, sliderMin, sliderMax, redDef,
                               precision));
        // Red must already be stored, since it is fetched back here to serve as master.
        AEControl* master = GetControl(red);
        AEFixSliderControl* green = Slider(red + 1, names[1], validMin, validMax, sliderMin,
                                           sliderMax, otherDef, precision, master, lock);
        SetControl(red + 1, green);
        AEFixSliderControl* blue = Slider(red + 2, names[2], validMin, validMax, sliderMin,
                                          sliderMax, otherDef, precision, master, lock);
        SetControl(red + 2, blue);
        // The two can be linked only after both exist, and the link has to be made in each
        // direction.
        green->Set2ndSlaveControl(blue);
        blue->Set2ndSlaveControl(green);
    }
};

} // namespace PosterizeFilterNS

// A failed allocation gives null instead of an exception, so the caller has to test the result.
FilterShell* InstantiateFilter() {
    return new (std::nothrow) PosterizeFilterNS::PosterizeFilter;
}

const SInt32 gPluginFilterID = 20;

ZKT_END_NAMESPACE
