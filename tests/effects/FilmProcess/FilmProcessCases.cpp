// Film Process through its plug-in files, in both qualities: the mix that
// copies the source, defaults that keep opaque pixels, "Preprocess Only",
// the gammas, saturation toward the pixel's own luma, the brightened
// half-transparent pixel, the tint ramps and the warm/cool balance.
#include "EffectBench.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace effectbench;

constexpr char kEffect[] = "ZKT FilmProcess";

uint8_t Level(int32_t v) {
    return uint8_t(std::clamp(v, 0, 255));
}

// Opaque and colourful: every channel varies, lumas cover the whole range.
const InputFrame kColours{16, 8, [](int32_t x, int32_t y) {
                              return Colour{255, Level(x * 17), Level(y * 36), Level(255 - x * 12)};
                          }};
const InputFrame kGreys{16, 4, [](int32_t x, int32_t y) {
                            const uint8_t v = Level((x + 16 * y) * 4);
                            return Colour{255, v, v, v};
                        }};

float Unit(uint8_t c) {
    return float(c) / 255.0f;
}
uint8_t Byte(float v) {
    return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}
float LumaOf(const Colour& c) {
    return 0.3f * Unit(c.red) + 0.59f * Unit(c.green) + 0.11f * Unit(c.blue);
}

EffectCase Case(std::string name, bool smoother, std::vector<std::string> settings,
                const InputFrame& input, int tolerance) {
    EffectCase c;
    c.name = name + (smoother ? "Smoother" : "Faster");
    c.effect = kEffect;
    if (smoother)
        settings.insert(settings.begin(), "Quality=Smoother");
    c.settings = std::move(settings);
    c.input = input;
    c.tolerance = tolerance;
    return c;
}

EffectCase Unchanged(std::string name, bool smoother, std::vector<std::string> settings) {
    EffectCase c = Case(std::move(name), smoother, std::move(settings), kColours, 0);
    c.model = [](int32_t x, int32_t y, int) { return kColours.pixel(x, y); };
    return c;
}

// Each colour channel through f.
template <class F>
EffectCase PerChannel(std::string name, bool smoother, std::vector<std::string> settings,
                      const InputFrame& input, int tolerance, F f) {
    EffectCase c = Case(std::move(name), smoother, std::move(settings), input, tolerance);
    c.model = [input, f](int32_t x, int32_t y, int) {
        const Colour s = input.pixel(x, y);
        return Colour{s.alpha, Byte(f(0, Unit(s.red))), Byte(f(1, Unit(s.green))),
                      Byte(f(2, Unit(s.blue)))};
    };
    return c;
}

// A grey tint (the white default) moves each channel toward the pixel's
// luma by the ramp's weight.
template <class W>
EffectCase GreyTint(std::string name, bool smoother, std::vector<std::string> settings, W weight) {
    // The Faster form steps its weights and table entries by whole luma
    // indices from the rounded threshold, each step weighing 255 / 65536
    // of the ramp's span.
    EffectCase c = Case(std::move(name), smoother, std::move(settings), kColours, smoother ? 2 : 6);
    if (!smoother)
        c.deepTolerance = 5;
    c.model = [weight](int32_t x, int32_t y, int) {
        const Colour s = kColours.pixel(x, y);
        const float k = LumaOf(s), w = weight(k);
        auto to = [k, w](uint8_t v) { return Byte(Unit(v) + w * (k - Unit(v))); };
        return Colour{255, to(s.red), to(s.green), to(s.blue)};
    };
    return c;
}

EffectCase Balance(std::string name, bool smoother, std::string balance, std::string hue, float r,
                   float g, float b) {
    const float e[3] = {r, g, b};
    EffectCase c = PerChannel(std::move(name), smoother,
                              {"Warm/Cool Balance=" + balance, "Warm/Cool Hue=" + hue}, kColours, 2,
                              [e](int k, float v) { return std::pow(v, e[k]); });
    // The Faster 16-bit curves are read at c / 128 over entries of i / 255,
    // which steep exponents turn into a few steps.
    if (!smoother)
        c.deepTolerance = 5;
    return c;
}

std::vector<EffectCase> Cases() {
    std::vector<EffectCase> cases;
    {
        EffectCase c = Case("MixOfAHundredCopies", false, {"Mix with Original=100", "Contrast=80"},
                            Ramp(16, 8), 0);
        const InputFrame ramp = c.input;
        c.model = [ramp](int32_t x, int32_t y, int) { return ramp.pixel(x, y); };
        cases.push_back(c);
    }
    for (bool smoother : {false, true}) {
        cases.push_back(Unchanged("DefaultsKeepOpaquePixels", smoother, {}));
        cases.push_back(
            Unchanged("PreprocessOnlyIgnoresTheOtherGroups", smoother,
                      {"Operation=Preprocess Only", "Highlight Mist=80", "Shadow Mist=80",
                       "Overall Tint=100", "Overall Color=255,0,0", "Warm/Cool Balance=60",
                       "Post Brightness=50", "Output Gamma=2"}));
        cases.push_back(
            Unchanged("MistBelowATenthOfAPercentIsSkipped", smoother,
                      {"Highlight Mist=0.05", "Highlight Spread=50", "Highlight Threshold=0"}));
        // An empty ramp at either end of the luma range tints nothing.
        cases.push_back(
            Unchanged("TintThresholdsAtTheEnds", smoother,
                      {"Highlight Tint=100", "Highlight Color=255,0,0", "Highlight Threshold#2=100",
                       "Shadow Tint=100", "Shadow Color=0,0,255", "Shadow Threshold#2=0"}));
        cases.push_back(PerChannel("GammaCompensationTwo", smoother, {"Gamma Compensation=2"},
                                   kGreys, 1, [](int, float v) { return v * v; }));
        cases.push_back(PerChannel("OutputGammaTwo", smoother, {"Output Gamma=2"}, kGreys, 1,
                                   [](int, float v) { return std::sqrt(v); }));
        {
            EffectCase c =
                Case("SaturationGreysAtTheOwnLuma", smoother, {"Saturation=-100"}, kColours, 1);
            c.model = [](int32_t x, int32_t y, int) {
                const uint8_t g = Byte(LumaOf(kColours.pixel(x, y)));
                return Colour{255, g, g, g};
            };
            cases.push_back(c);
        }
        {
            EffectCase c = Case("BrightenedHalfTransparentPixelLimitsAtWhite", smoother,
                                {"Brightness=100"}, Solid(6, 4, Colour{128, 100, 100, 100}), 0);
            c.model = [](int32_t, int32_t, int) { return Colour{128, 255, 255, 255}; };
            cases.push_back(c);
        }
        cases.push_back(
            GreyTint("HighlightTintRampsAboveHalf", smoother, {"Highlight Tint=100"}, [](float k) {
                return k <= 0.5f ? 0.0f : std::min((k - 0.5f) / 0.25f, 1.0f);
            }));
        cases.push_back(
            GreyTint("ShadowTintFadesOutAtHalf", smoother, {"Shadow Tint=100"}, [](float k) {
                return k >= 0.5f ? 0.0f : std::min((0.5f - k) / 0.25f, 1.0f);
            }));
        cases.push_back(Balance("CoolBalance", smoother, "100", "0", 5.0f, 1.0f, 0.2f));
        cases.push_back(Balance("WarmBalance", smoother, "-100", "0", 0.2f, 1.0f, 5.0f));
        cases.push_back(Balance("CoolTowardMagenta", smoother, "100", "100", 0.2f, 5.0f, 0.2f));
        cases.push_back(Balance("CoolTowardGreen", smoother, "100", "-100", 5.0f, 0.2f, 5.0f));
        // Unblurred, the glow is the cut-out itself: the matte times the colour
        // added back.
        if (smoother)
            cases.push_back(PerChannel(
                "SharpHighlightMistAddsItsCutOut", smoother,
                {"Highlight Mist=50", "Highlight Threshold=50"}, kGreys, 2, [](int, float v) {
                    const float ramp = v < 0.5f ? 0.0f : std::min((v - 0.5f) / 0.05f, 1.0f);
                    return v + 0.5f * ramp * v;
                }));
    }
    return cases;
}

const std::vector<EffectCase> kCases = Cases();

ZKT_EFFECT_CASES(FilmProcess, kCases);

} // namespace
