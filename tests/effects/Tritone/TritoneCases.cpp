// Tritone through its real plug-in files: the two-colour ramp, the repeats
// floor and the midpoint colour.
#include "EffectBench.h"

namespace {

using namespace effectbench;

// Greys, one per column.
const InputFrame kGreys{6, 1, [](int32_t x, int32_t) {
                            const uint8_t v[] = {0, 40, 100, 128, 200, 255};
                            return Colour{255, v[x], v[x], v[x]};
                        }};

uint8_t Grey(int32_t x) {
    return kGreys.pixel(x, 0).red;
}

// The two-colour ramp from dark to light at index d.
uint8_t Ramp2(int dark, int light, int d) {
    return uint8_t(dark + (((light - dark) * d) >> 8));
}

EffectCase Case(const char* name, std::vector<std::string> settings, Model model,
                int tolerance = 1) {
    EffectCase c;
    c.name = name;
    c.effect = "ZKT Tritone";
    c.settings = std::move(settings);
    c.input = kGreys;
    c.model = std::move(model);
    c.tolerance = tolerance;
    return c;
}

const EffectCase kCases[] = {
    Case("TwoColoursFromBlackToWhite", {"Use Midpoint Color=0"},
         [](int32_t x, int32_t, int) {
             const uint8_t v = Ramp2(0, 255, Grey(x));
             return Colour{255, v, v, v};
         }),
    Case("TwoColoursOwnEnds",
         {"Use Midpoint Color=0", "Black Color=200,0,40", "White Color=0,250,90"},
         [](int32_t x, int32_t, int) {
             const int d = Grey(x);
             return Colour{255, Ramp2(200, 0, d), Ramp2(0, 250, d), Ramp2(40, 90, d)};
         }),
    // Without the midpoint colour its controls do not count.
    Case("MidpointUnusedWhenOff", {"Use Midpoint Color=0", "Midpoint Color=255,0,0", "Midpoint=20"},
         [](int32_t x, int32_t, int) {
             const uint8_t v = Ramp2(0, 255, Grey(x));
             return Colour{255, v, v, v};
         }),
    // Repeats 0 reaches the engine as 0.001: every index is 0, the dark end.
    Case("NoRepeatsIsTheDarkEnd", {"Use Midpoint Color=0", "Black Color=30,60,90", "Repeats=0"},
         [](int32_t, int32_t, int) {
             return Colour{255, 30, 60, 90};
         }),
};

// The ends and the midpoint exactly, the rest unchecked.
EffectCase Ends() {
    EffectCase c;
    c.name = "ThreeColoursMeetTheirColours";
    c.effect = "ZKT Tritone";
    c.input = kGreys;
    c.pixels = {{0, 0, {255, 0, 0, 0}}, {3, 0, {255, 57, 115, 148}}, {5, 0, {255, 255, 255, 255}}};
    c.tolerance = 2;
    return c;
}

const EffectCase kEnds[] = {Ends()};

ZKT_EFFECT_CASES(Tritone, kCases);
ZKT_EFFECT_CASES(TritoneEnds, kEnds);

} // namespace
