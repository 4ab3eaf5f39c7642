// "ZKT Particle System" in a host without groups: its mirrors read the
// parameters of their own controls, whose host rows there lie below the
// control indexes.
#include "EffectBench.h"

#include <algorithm>

namespace {

using namespace effectbench;

EffectCase WithoutGroups() {
    EffectCase c;
    c.name = "WithoutGroupsTheMirrorsReadTheirOwnParameters";
    c.effect = "ZKT ParticleSys";
    c.input = Solid(8, 6, Colour{255, 30, 40, 50});
    c.specMajor = 11;
    c.specMinor = 7;
    // Frame 0 holds no particle yet.
    c.model = [](int32_t, int32_t, int) { return Colour{0, 0, 0, 0}; };
    c.checkCalls = [](const std::vector<zkthost::CallRecord>& calls) {
        // "Gravity" (control 25) is row 22 there and is read at the
        // current frame before the history loop reads row 25 ("Velocity
        // Variance", control 28).
        auto first = [&](int32_t row) {
            return std::find_if(calls.begin(), calls.end(), [row](const zkthost::CallRecord& r) {
                return r.kind == zkthost::CallRecord::Checkout && r.index == row;
            });
        };
        ASSERT_NE(calls.end(), first(22));
        ASSERT_NE(calls.end(), first(25));
        EXPECT_LT(first(22), first(25));
        EXPECT_EQ(0, first(22)->time);
    };
    return c;
}

const EffectCase kCases[] = {WithoutGroups()};

ZKT_EFFECT_CASES(ParticleSystemMirrors, kCases);

} // namespace
