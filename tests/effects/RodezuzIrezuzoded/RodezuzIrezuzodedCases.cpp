// Rodezuz Irezuzoded through its plug-in files: the settings that leave the
// frame exactly as it came, the sharpening steps, the mosaic's seed and
// scramble, the menu entries that name the boost modes, the region around
// its point and the chooser's view.
#include "EffectBench.h"

#include <vector>

namespace {

using namespace effectbench;

constexpr char kEffect[] = "ZKT VedarurIzerava";

const InputFrame kRamp = Ramp(16, 8);

// An inverted region of no size around a point right of the frame (the
// tracker's centre, 0.2 across, offset by the whole width): every pixel of
// the frame is chosen.
const std::vector<std::string> kEverywhere = {"Region Radius=0", "Softness=0", "Invert=1",
                                              "Offset X=1"};

std::vector<std::string> Everywhere(std::vector<std::string> settings) {
    settings.insert(settings.end(), kEverywhere.begin(), kEverywhere.end());
    return settings;
}

EffectCase Case(const char* name, std::vector<std::string> settings) {
    EffectCase c;
    c.name = name;
    c.effect = kEffect;
    c.settings = std::move(settings);
    c.input = kRamp;
    c.tolerance = 1;
    return c;
}

EffectCase Unchanged(const char* name, std::vector<std::string> settings) {
    EffectCase c = Case(name, std::move(settings));
    c.model = [](int32_t x, int32_t y, int) { return kRamp.pixel(x, y); };
    c.tolerance = 0;
    return c;
}

EffectCase Referenced(const char* name, std::vector<std::string> settings,
                      std::vector<EffectCase::Reference> references) {
    EffectCase c = Case(name, std::move(settings));
    c.references = std::move(references);
    return c;
}

// The case's frame against other settings' frames, every render over the
// whole frame chosen: equal, or (differs) not.
struct Other {
    std::vector<std::string> settings;
    bool differs;
};
EffectCase Compared(const char* name, std::vector<std::string> settings,
                    std::vector<Other> others) {
    std::vector<EffectCase::Reference> references;
    for (Other& o : others)
        references.push_back({Everywhere(std::move(o.settings)), 0, o.differs});
    return Referenced(name, Everywhere(std::move(settings)), std::move(references));
}

// For renders that mix colour into the ramp's nearly transparent pixels,
// colour that 8 bits cannot hold there: the depths agree by alpha and by
// colour times alpha, and the 8-bit ramp of the tint may stray 3 levels.
EffectCase Faint(EffectCase c) {
    c.premultipliedAgree = true;
    c.deepTolerance = 3;
    return c;
}

const std::vector<std::string> kScrambled = {"Effect Method=Mosaic", "Amount/Brightness=30",
                                             "Contrast/Scramble=80", "Seed=7"};

// Left half opaque red, right half opaque blue: a one-cell mosaic is their
// even mix everywhere.
const InputFrame kHalves{8, 4, [](int32_t x, int32_t) {
                             return x < 4 ? Colour{255, 255, 0, 0} : Colour{255, 0, 0, 255};
                         }};

// "50 50 Mix" lays the source on the mosaic twice, each time as an even
// mix: the cell (127.5, 0, 127.5) becomes (cell + 3 x source) / 4. Read as the raw menu index it
// would be a clipped subtract instead.
EffectCase EvenMixTwice() {
    EffectCase c = Case("FiftyFiftyMixIsTheBoostMenuEntry",
                        {"Effect Method=Mosaic", "Amount/Brightness=50", "Contrast/Scramble=0",
                         "Apply Mode=50 50 Mix", "Apply Mix=100"});
    c.settings = Everywhere(c.settings);
    c.input = kHalves;
    c.pixels = {{1, 1, Colour{255, 223, 0, 32}}, {6, 2, Colour{255, 32, 0, 223}}};
    c.tolerance = 2;
    return c;
}

// "Mix with Original" 30 weighs the one-cell mosaic by (1024 - 4 x 76) / 1024
// against the source in the region.
EffectCase MixedMosaic() {
    EffectCase c = Case("MixThirtyWeighsTheMethodBy720",
                        Everywhere({"Effect Method=Mosaic", "Amount/Brightness=50",
                                    "Contrast/Scramble=0", "Mix with Original=30"}));
    c.input = kHalves;
    c.pixels = {{1, 1, Colour{255, 165, 0, 90}}, {6, 2, Colour{255, 90, 0, 165}}};
    c.tolerance = 2;
    return c;
}

// Amount 0.04 blurs by radius 0.08 at full resolution; at half resolution
// both radii halve to 0.04, below the twentieth of a pixel that blurs.
EffectCase HalfResolutionBlur() {
    EffectCase c = Unchanged("HalfResolutionHalvesTheRadii", {"Amount/Brightness=0.04"});
    c.downsampleX = {1, 2};
    c.downsampleY = {1, 2};
    // The host's half-resolution layer holds every second pixel.
    c.model = [](int32_t x, int32_t y, int) { return kRamp.pixel(2 * x, 2 * y); };
    return c;
}

// The chooser's view of the region, here the whole frame, and nothing of
// the method, the apply step or the mix.
EffectCase View() {
    EffectCase c = Case("ViewShowsOnlyTheRegion",
                        {"View Mask=Chosen Pixels", "Mix with Original=50", "Apply Mode=Screen"});
    c.settings = Everywhere(c.settings);
    c.pixels = {{15, 7, Colour{255, 255, 255, 255}}, {8, 4, Colour{255, 255, 255, 255}}};
    c.tolerance = 0;
    return c;
}

// One colour under an alpha that runs across: blurring the colour alone
// keeps the alpha exactly and the colour within the 8-bit blur's steps.
const InputFrame kVeiled{16, 8, [](int32_t x, int32_t) {
                             return Colour{uint8_t(40 + 13 * x), 200, 100, 50};
                         }};

EffectCase AlphaKept() {
    EffectCase c = Unchanged("BlurWithoutProcessAlphaKeepsAlpha",
                             Everywhere({"Amount/Brightness=60", "Process Alpha=0"}));
    c.input = kVeiled;
    c.model = [](int32_t x, int32_t y, int) { return kVeiled.pixel(x, y); };
    c.tolerance = 2;
    c.references = {{Everywhere({"Amount/Brightness=60", "Process Alpha=1"}), 0, true}};
    return c;
}

const EffectCase kCases[] = {
    // Exact copies of the source.
    Unchanged("MixAboveNinetyNineAndAHalfBlur", {"Mix with Original=99.6"}),
    Unchanged("MixAboveNinetyNineAndAHalfMosaic",
              {"Effect Method=Mosaic", "Amount/Brightness=60", "Mix with Original=99.6"}),
    Unchanged("BlurAmountZero", {"Amount/Brightness=0"}),
    Unchanged("BlurRadiiBelowAHundredthOfAPixel", {"Amount/Brightness=0.02"}),
    Unchanged("TintAmountZero", {"Effect Method=Tint", "Amount/Brightness=0"}),
    Unchanged("TintAmountNegative", {"Effect Method=Tint", "Amount/Brightness=-40"}),
    Unchanged("SharpenStrengthZero", {"Amount/Brightness=-10"}),
    Unchanged("RegionOfNoPixels",
              {"Effect Method=Mosaic", "Amount/Brightness=60", "Region Radius=0", "Softness=0"}),
    // 99.5 itself still renders.
    Compared("MixOfNinetyNineAndAHalfRenders",
             {"Effect Method=Bright-Contrast", "Amount/Brightness=100", "Mix with Original=99.5"},
             {{{"Mix with Original=100"}, true}}),
    // Each method changes what the region chooses.
    Compared("BlurChangesTheRegion", {"Amount/Brightness=60"}, {{{"Mix with Original=100"}, true}}),
    Compared("MosaicChangesTheRegion", {"Effect Method=Mosaic", "Amount/Brightness=60"},
             {{{"Mix with Original=100"}, true}}),
    Compared("BrightContrastChangesTheRegion",
             {"Effect Method=Bright-Contrast", "Amount/Brightness=60"},
             {{{"Mix with Original=100"}, true}}),
    Faint(Compared("TintChangesTheRegion", {"Effect Method=Tint", "Amount/Brightness=60"},
                   {{{"Mix with Original=100"}, true}})),
    // Sharpening comes in three strengths, the amount rounded first.
    Compared("SharpenSteps", {"Amount/Brightness=-25"},
             {{{"Amount/Brightness=-74"}, false},
              {{"Amount/Brightness=-75"}, true},
              {{"Mix with Original=100"}, true}}),
    Compared("SharpenFullStrength", {"Amount/Brightness=-75"},
             {{{"Amount/Brightness=-100"}, false}}),
    // The mosaic's arrangement follows its seed; no scramble keeps the
    // cells in place, whatever the seed.
    Compared("MosaicSeedRepeats", kScrambled, {{kScrambled, false}}),
    Compared("MosaicWithoutScrambleKeepsCells",
             {"Effect Method=Mosaic", "Amount/Brightness=30", "Contrast/Scramble=0", "Seed=7"},
             {{{"Effect Method=Mosaic", "Amount/Brightness=30", "Contrast/Scramble=-60", "Seed=99"},
               false}}),
    // "Normal", or no apply mix, lays nothing back.
    Compared(
        "NormalOrNoApplyMixAppliesNothing",
        {"Effect Method=Bright-Contrast", "Amount/Brightness=40", "Apply Mix=50"},
        {{{"Effect Method=Bright-Contrast", "Amount/Brightness=40", "Apply Mode=Screen",
           "Apply Mix=0"},
          false},
         {{"Effect Method=Bright-Contrast", "Amount/Brightness=40", "Apply Mode=Screen"}, true}}),
    HalfResolutionBlur(),
    Faint(Compared("FullResolutionBlursTheSameAmount", {"Amount/Brightness=0.04"},
                   {{{"Mix with Original=100"}, true}})),
    AlphaKept(),
    MixedMosaic(),
    EvenMixTwice(),
    View(),
};

ZKT_EFFECT_CASES(RodezuzIrezuzoded, kCases);

} // namespace
