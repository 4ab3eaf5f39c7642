// The band probe renders in bands on the job queue: alpha and blue stay,
// red is inverted, green is scaled by Level percent, rounded and clipped.
#include "EffectBench.h"

#include <algorithm>
#include <cmath>

namespace {

using namespace effectbench;

Colour Levelled(Colour in, double percent) {
    const long green = std::lround(in.green * percent / 100.0);
    return Colour{in.alpha, uint8_t(255 - in.red), uint8_t(std::min(255L, green)), in.blue};
}

// Tall enough for several bands of the queue's minimum height.
const InputFrame kRamp = Ramp(13, 41);

Model RampAt(double percent) {
    return [percent](int32_t x, int32_t y, int) { return Levelled(kRamp.pixel(x, y), percent); };
}

const Colour kSolid{200, 10, 100, 50};

EffectCase WithChosenPixels() {
    EffectCase c;
    c.name = "KeyframesHoldAfterTheLast";
    c.effect = "ZKT Band Probe";
    c.settings = {"Level=250@0,150@20"};
    c.frame = 30;
    c.input = Solid(7, 33, kSolid);
    const Colour want = Levelled(kSolid, 150);
    c.pixels = {{0, 0, want}, {6, 0, want}, {3, 16, want}, {0, 32, want}, {6, 32, want}};
    return c;
}

const EffectCase kCases[] = {
    {"TheDefaultLevelKeepsGreen", "ZKT Band Probe", {}, 0, kRamp, {8, 16}, RampAt(100)},
    // Tolerance 1: halves round once at 8 bits, again after the depth conversion.
    {"LevelInterpolatesBetweenKeyframes",
     "ZKT Band Probe",
     {"Level=0@0,100@10"},
     5,
     kRamp,
     {8, 16},
     RampAt(50),
     {},
     1},
    {"GreenClipsAtFullScale", "ZKT Band Probe", {"Level=400"}, 0, kRamp, {8, 16}, RampAt(400)},
    WithChosenPixels(),
};

ZKT_EFFECT_CASES(BandProbe, kCases);

} // namespace
