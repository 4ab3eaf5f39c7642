// The gasket probe's frames tell which build rendered them: red is the
// engine's depth, so 8-bit frames come from the 8-bit twin and deep ones
// from the host-facing build; green counts the module's frames, 1 after a
// fresh load; blue is 1 when the rendering build reaches the sequence data
// the host-facing build made.
#include "EffectBench.h"

namespace {

using namespace effectbench;

Colour Build(int32_t, int32_t, int depth) {
    return Colour{255, uint8_t(depth), 1, 1};
}

EffectCase TellsTheBuild() {
    EffectCase c;
    c.name = "EachDepthIsRenderedByItsBuild";
    c.effect = "ZKT Gasket Probe";
    c.input = Ramp(6, 5);
    c.model = Build;
    c.depthsAgree = false; // the frames differ by design
    return c;
}

const EffectCase kCases[] = {TellsTheBuild()};

ZKT_EFFECT_CASES(GasketProbe, kCases);

} // namespace
