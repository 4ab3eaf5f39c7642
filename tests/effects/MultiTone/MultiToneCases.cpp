// MultiTone Mix through its real plug-in files, with its layers from their
// own frames. The expected frames follow the ramp on the 8-bit scale: five
// levels from "Midpoint Level" and the two percentages, white at 256, the
// off tones dropped, colour segments interpolated and layer segments mixed
// per pixel by an entry weight of 256; the 16-bit frames agree within the
// depth conversion and the finer weights.
#include "EffectBench.h"

#include <algorithm>
#include <cstdlib>

namespace {

using namespace effectbench;

const InputFrame kRamp = Ramp(11, 7);
// Two layers that differ from the input everywhere.
const InputFrame kLayer1{11, 7, [](int32_t x, int32_t y) {
                             return Colour{uint8_t(255 - 9 * x), uint8_t(240 - 20 * y),
                                           uint8_t(30 + 20 * x), uint8_t(200 - 15 * (x + y) / 2)};
                         }};
const InputFrame kLayer2 = Solid(11, 7, Colour{120, 10, 180, 250});

enum Kind { kColour = 0, kLayerOne = 1, kLayerTwo = 2, kOff = 3 };

struct Ramp5 {
    Kind kinds[5] = {kColour, kColour, kLayerOne, kColour, kColour};
    Colour colours[5] = {{255, 0, 0, 0},
                         {255, 27, 57, 78},
                         {255, 165, 165, 165},
                         {255, 235, 235, 128},
                         {255, 255, 255, 255}};
    float midpoint = 128, source1 = 50, source3 = 50;
    int input = 0;                       // Luma, Red, Green, Blue, then their inverses
    int output = 0;                      // RGB, Red, ...
    bool layer1 = false, layer2 = false; // shown, else the source stands in
    float mix = 0;
};

int InputValue(const Colour& p, int choice) {
    const int luma = (77 * p.red + 150 * p.green + 29 * p.blue) >> 8;
    const int v[4] = {luma, p.red, p.green, p.blue};
    return choice < 4 ? v[choice] : 255 - v[choice - 4];
}

Model Expect(const Ramp5& r) {
    return [=](int32_t x, int32_t y, int) {
        const Colour in = kRamp.pixel(x, y);
        const Colour one = r.layer1 ? kLayer1.pixel(x, y) : in;
        const Colour two = r.layer2 ? kLayer2.pixel(x, y) : in;
        const double mid = std::clamp(double(r.midpoint), 0.1, 255.9);
        const double s1 = std::clamp(double(r.source1), 0.1, 99.9);
        const double s3 = std::clamp(double(r.source3), 0.1, 99.9);
        const double all[5] = {0, float(s1) * float(mid) / 100.0f, mid,
                               mid + (256 - mid) * s3 / 100, 256};
        double level[5];
        Colour tone[5];
        Kind kind[5];
        int n = 0;
        for (int t = 0; t < 5; ++t)
            if (r.kinds[t] != kOff) {
                level[n] = all[t];
                tone[n] = r.kinds[t] == kLayerOne   ? one
                          : r.kinds[t] == kLayerTwo ? two
                                                    : r.colours[t];
                kind[n++] = r.kinds[t];
            }
        const double v = InputValue(in, r.input);
        int k = 1;
        while (k < n - 1 && v > level[k])
            ++k;
        const double d = level[k] - level[k - 1], u = v - level[k - 1];
        const int w = int(u * 256 / d);
        auto channel = [&](uint8_t Colour::*c) -> uint8_t {
            const int lo = tone[k - 1].*c, hi = tone[k].*c;
            if (kind[k - 1] == kColour && kind[k] == kColour)
                return uint8_t((hi * u + lo * (d - u)) / d);
            if (kind[k - 1] == kind[k])
                return uint8_t(lo);
            if (kind[k - 1] == kColour)
                return uint8_t(((hi * w) >> 8) + int(lo * (level[k] - v) / d));
            if (kind[k] == kColour)
                return uint8_t(((lo * (256 - w)) >> 8) + int(hi * u / d));
            // Layer to the other layer: layer 2 plus layer 1's share.
            const int l1 = kind[k - 1] == kLayerOne ? lo : hi;
            const int l2 = kind[k - 1] == kLayerOne ? hi : lo;
            const int w1 = kind[k - 1] == kLayerOne ? 256 - w : w;
            return uint8_t(l2 + (((l1 - l2) * w1) >> 8));
        };
        Colour out{in.alpha, channel(&Colour::red), channel(&Colour::green),
                   channel(&Colour::blue)};
        if (r.output == 1)
            out.green = in.green, out.blue = in.blue;
        if (r.mix >= 100)
            out = in;
        return out;
    };
}

EffectCase Case(const char* name, std::vector<std::string> settings, const Ramp5& r,
                int tolerance = 0) {
    EffectCase c;
    c.name = name;
    c.effect = "ZKT MultiTone";
    c.settings = std::move(settings);
    c.input = kRamp;
    c.model = Expect(r);
    c.tolerance = tolerance;
    // The 8-bit tones stand on a scale to 256 and the 16-bit ones on one
    // to 32768 = 255 steps: above the midpoint the tones lie up to a step
    // apart, which a steep segment doubles.
    c.deepTolerance = 4;
    if (r.layer1)
        c.layers.emplace_back("Source Layer 1", kLayer1);
    if (r.layer2)
        c.layers.emplace_back("Source Layer 2", kLayer2);
    return c;
}

Ramp5 Gradient() {
    Ramp5 r;
    r.kinds[1] = r.kinds[2] = r.kinds[3] = kOff;
    r.colours[0] = Colour{255, 10, 200, 30};
    r.colours[4] = Colour{255, 250, 20, 140};
    r.input = 1;
    return r;
}

const std::vector<std::string> kGradient = {"Source 1=Off",          "Midpoint Source=Off",
                                            "Source 3=Off",          "Input Channel=Red",
                                            "Black Color=10,200,30", "White Color=250,20,140"};

std::vector<std::string> With(std::vector<std::string> base, std::vector<std::string> more) {
    base.insert(base.end(), more.begin(), more.end());
    return base;
}

Ramp5 Tweak(Ramp5 r, void (*f)(Ramp5&)) {
    f(r);
    return r;
}

const EffectCase kCases[] = {
    // The midpoint is "Layer 1", which names no layer: the source's pixel.
    Case("DefaultsMidpointIsTheSourcePixel", {}, Ramp5()),
    Case("DefaultsWithTheMidpointLayer", {}, Tweak(Ramp5(), [](Ramp5& r) { r.layer1 = true; })),
    Case("TwoColourGradient", kGradient, Gradient()),
    Case("InverseInput", With(kGradient, {"Input Channel=Blue Inverse"}),
         Tweak(Gradient(), [](Ramp5& r) { r.input = 7; })),
    Case("RedOutputOnly", With(kGradient, {"Output Channels=Red"}),
         Tweak(Gradient(), [](Ramp5& r) { r.output = 1; })),
    Case("LevelsPlaceTheTones",
         {"Midpoint Source=Midpoint Color", "Midpoint Color=0,255,0", "Midpoint Level=60",
          "Source 1 Level=20", "Source 3 Level=80", "Input Channel=Green"},
         Tweak(Ramp5(),
               [](Ramp5& r) {
                   r.kinds[2] = kColour;
                   r.colours[2] = Colour{255, 0, 255, 0};
                   r.midpoint = 60, r.source1 = 20, r.source3 = 80;
                   r.input = 2;
               })),
    // Layer tones on both sides of a colour and beside each other.
    Case("LayersBesideColoursAndEachOther",
         {"Source 1=Layer 2", "Midpoint Source=Layer 1", "Source 3=Layer 2", "Input Channel=Red"},
         Tweak(Ramp5(),
               [](Ramp5& r) {
                   r.kinds[1] = kLayerTwo, r.kinds[3] = kLayerTwo;
                   r.layer1 = r.layer2 = true;
                   r.input = 1;
               }),
         0),
    Case("OneLayerForTwoNeighbours",
         {"Midpoint Source=Layer 2", "Source 3=Layer 2", "White Source=Layer 1",
          "Input Channel=Luma Inverse"},
         Tweak(Ramp5(),
               [](Ramp5& r) {
                   r.kinds[2] = r.kinds[3] = kLayerTwo, r.kinds[4] = kLayerOne;
                   r.layer1 = r.layer2 = true;
                   r.input = 4;
               }),
         0),
    // Level sliders at their ends stay inside the ramp.
    Case("LevelsAtTheirEnds",
         {"Midpoint Source=Midpoint Color", "Midpoint Level=255", "Source 1 Level=100",
          "Source 3 Level=0", "Input Channel=Red"},
         Tweak(Ramp5(),
               [](Ramp5& r) {
                   r.kinds[2] = kColour;
                   r.midpoint = 255, r.source1 = 100, r.source3 = 0;
                   r.input = 1;
               }),
         0),
    // At 0 the midpoint is held to a tenth; at 255 (above) it stays 255.
    Case("MidpointLevelZeroIsATenth",
         {"Midpoint Source=Midpoint Color", "Midpoint Level=0", "Input Channel=Red"},
         Tweak(Ramp5(),
               [](Ramp5& r) {
                   r.kinds[2] = kColour;
                   r.midpoint = 0;
                   r.input = 1;
               }),
         0),
    Case("MixAllSource", With(kGradient, {"Mix with Original=100"}),
         Tweak(Gradient(), [](Ramp5& r) { r.mix = 100; }), 0),
    // The chooser's view instead of the tones: every pixel is chosen.
    [] {
        EffectCase c = Case("ChooserViewInstead",
                            With(kGradient, {"Pixel Chooser=View Chosen Pixels"}), Gradient());
        c.model = [](int32_t, int32_t, int) { return Colour{255, 255, 255, 255}; };
        c.deepTolerance = 0;
        return c;
    }(),
};

ZKT_EFFECT_CASES(MultiTone, kCases);

} // namespace
