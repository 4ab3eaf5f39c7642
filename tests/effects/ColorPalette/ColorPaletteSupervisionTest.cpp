// Color Palette's view decides which of Hue and the tweak controls are
// live and what the three sliders are called. The tweak group is also
// called "Tweak"; a group heading never matches a setting's name, so
// "Tweak" is the popup.
#include "SupervisedEffect.h"

namespace {

enum Row { kHue = 4, kTweak = 6, kA = 7, kB = 8, kC = 9 };

TEST(ColorPaletteSupervision, TheViewAndTheTweakNameTheControls) {
    SupervisedEffect e("ZKT Color Palette");
    struct Step {
        const char* setting;
        const char* live; // Hue, Tweak, the three sliders
        const char* names[3];
    };
    const Step steps[] = {
        {"View=Swatches", "-----", {"Unused", "Unused", "Unused"}},
        {"View=Tweak Swatches", "-++++", {"Hue", "Saturation", "Lightness"}},
        {"Tweak=RGB", "-++++", {"Red", "Green", "Blue"}},
        {"View=Color Picker", "+----", {"Unused", "Unused", "Unused"}},
        {"View=Vary Color 3", "-----", {"Unused", "Unused", "Unused"}},
    };
    for (const Step& s : steps) {
        e.Set(s.setting);
        EXPECT_EQ(s.live, e.Live({kHue, kTweak, kA, kB, kC})) << s.setting;
        for (int i = 0; i < 3; ++i)
            EXPECT_STREQ(s.names[i], e.instance->Params().Definition(kA + i).name) << s.setting;
    }
}

} // namespace
