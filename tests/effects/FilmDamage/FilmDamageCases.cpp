// Film Damage through its 8-bit plug-in file: the sections that leave the
// frame alone, the repeat of a frame and the change from one frame to the
// next, still walks at frame 0, and the pixel chooser's view and limit.
#include "EffectBench.h"

#include <vector>

namespace {

using namespace effectbench;

const InputFrame kRamp = Ramp(11, 7);

Model Source() {
    return [](int32_t x, int32_t y, int) { return kRamp.pixel(x, y); };
}

EffectCase Case(const char* name, std::vector<std::string> settings, int32_t frame = 3) {
    EffectCase c;
    c.name = name;
    c.effect = "ZKT Film Damage";
    c.extension = ".ab8";
    c.settings = std::move(settings);
    c.input = kRamp;
    c.frame = frame;
    c.tolerance = 1;
    return c;
}

EffectCase Unchanged(const char* name, std::vector<std::string> settings) {
    EffectCase c = Case(name, std::move(settings));
    c.model = Source();
    c.tolerance = 0;
    return c;
}

EffectCase Referenced(const char* name, std::vector<std::string> settings, int32_t frame,
                      std::vector<EffectCase::Reference> references) {
    EffectCase c = Case(name, std::move(settings), frame);
    c.references = std::move(references);
    return c;
}

const std::vector<std::string> kNoParticles = {"Dirt On=0", "Hair On=0", "Scratches On=0"};

std::vector<std::string> With(std::vector<std::string> more) {
    std::vector<std::string> s = kNoParticles;
    s.insert(s.end(), more.begin(), more.end());
    return s;
}

// A luma threshold at 128 over a dark left and a bright right half, viewed.
EffectCase View() {
    EffectCase c = Case("ViewShowsTheMatteAndNoDamage",
                        {"Pixel Chooser=View Chosen Pixels", "Channel=Luma", "Matte Type=Threshold",
                         "Threshold=128", "Matte Softness=0"});
    c.model = [](int32_t x, int32_t, int) {
        const uint8_t g = x < 4 ? 0 : 255;
        return Colour{255, g, g, g};
    };
    c.tolerance = 0;
    c.input = InputFrame{8, 4, [](int32_t x, int32_t) {
                             const uint8_t g = x < 4 ? 60 : 200;
                             return Colour{255, g, g, g};
                         }};
    return c;
}

// The chooser limited to the rectangle 2,2 to 6,6 with hard edges.
EffectCase Chosen() {
    EffectCase c = Case("UnchosenPixelsKeepTheSource",
                        {"Pixel Chooser=On", "Shape=Inside Rectangle", "Top-Left=2,2",
                         "Bot-Right=6,6", "Region Blend=0", "Red Amount=80"});
    c.pixels = {{0, 0, kRamp.pixel(0, 0)},
                {10, 6, kRamp.pixel(10, 6)},
                {0, 6, kRamp.pixel(0, 6)},
                {10, 0, kRamp.pixel(10, 0)}};
    // The grain inside must show: the frame differs from the source's.
    c.references = {
        {{"Color On=0", "Grain On=0", "Dirt On=0", "Hair On=0", "Scratches On=0"}, 3, true}};
    return c;
}

const EffectCase kCases[] = {
    Unchanged("EverySectionOffIsTheInput", With({"Color On=0", "Grain On=0"})),
    Unchanged("NeutralColourIsTheInput", With({"Grain On=0", "Tint Amount=0"})),
    Unchanged("GrainBelowOneLevelIsTheInput", With({"Color On=0", "Red Amount=1.5"})),
    Unchanged("NoScratchAtDensityZero",
              {"Color On=0", "Grain On=0", "Dirt On=0", "Hair On=0", "Scratch Density=0"}),
    // A frame repeats on every render and the next frame differs.
    Referenced("DefaultsRepeatAndChangeByFrame", {}, 4, {{{}, 4, false}, {{}, 5, true}}),
    // Frame 0: every walk is 0, so flicker and shake move nothing.
    Referenced("FrameZeroWalksStandStill",
               {"Flicker On=1", "Flicker Amount=200", "Shake On=1", "Shake X=500", "Shake Y=500"},
               0, {{{}, 0, false}}),
    // Later frames do move.
    Referenced(
        "LaterFramesFlickerAndShake",
        {"Flicker On=1", "Flicker Amount=200", "Shake On=1", "Shake X=500", "Shake Y=500",
         "Grain On=0", "Dirt On=0", "Hair On=0", "Scratches On=0", "Color On=0"},
        6, {{{"Grain On=0", "Dirt On=0", "Hair On=0", "Scratches On=0", "Color On=0"}, 6, true}}),
    View(),
    Chosen(),
};

ZKT_EFFECT_CASES(FilmDamage, kCases);

} // namespace
