// The render probe renders with the shell's base render: a copy of the
// input, whatever its controls say and whenever.
#include "EffectBench.h"

namespace {

using namespace effectbench;

const InputFrame kRamp = Ramp(13, 9);

Colour Input(int32_t x, int32_t y, int) {
    return kRamp.pixel(x, y);
}

const EffectCase kCases[] = {
    {"CopiesTheInputBetweenKeyframes",
     "ZKT Render Probe",
     {"Amount=2.5", "Angle=0@0,90@10"},
     5,
     kRamp,
     {8, 16},
     Input},
    {"CopiesTheInputWithEveryKindOfControlSet",
     "ZKT Render Probe",
     {"Mode=Three", "Invert=on", "Tint=200,100,50@0;10,20,30@24", "Amount=-10@0,10@24"},
     24,
     kRamp,
     {8, 16},
     Input},
    {"CopiesASolidFrame",
     "ZKT Render Probe",
     {},
     0,
     Solid(3, 2, Colour{128, 255, 1, 0}),
     {8, 16},
     {},
     {{0, 0, Colour{128, 255, 1, 0}}, {2, 1, Colour{128, 255, 1, 0}}}},
};

ZKT_EFFECT_CASES(RenderProbe, kCases);

} // namespace
