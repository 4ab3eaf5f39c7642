// The generator probe paints opaque red where its source is transparent
// black; a generator's source is the transparent output, so it paints red
// whatever the input layer holds.
#include "EffectBench.h"

namespace {

using namespace effectbench;

Colour Red(int32_t, int32_t, int) {
    return Colour{255, 255, 0, 0};
}

const EffectCase kCases[] = {
    {"PaintsRedOverItsTransparentSource", "ZKT Generator Probe", {}, 0, Ramp(12, 7), {8, 16}, Red},
    {"IgnoresAnOpaqueInput",
     "ZKT Generator Probe",
     {},
     3,
     Solid(5, 3, Colour{255, 9, 9, 9}),
     {8, 16},
     Red},
};

ZKT_EFFECT_CASES(GeneratorProbe, kCases);

} // namespace
