// The particle probe draws the generator's particles over its input: every
// shape, the floor among the particles and on top of a layer, the blur, the
// seed, and the empty and over-budget histories, which leave the input as
// it was. The drawn frames have no model of their own: each case tells
// what its setting must change against a reference render.
#include "EffectBench.h"

namespace {

using namespace effectbench;

constexpr const char* kProbe = "ZKT Particle Probe";
const Colour kGround{255, 30, 40, 50};

InputFrame Ground() {
    return Solid(32, 24, kGround);
}

Colour Unchanged(int32_t, int32_t, int) {
    return kGround;
}

EffectCase Drawn(const char* name, std::vector<std::string> settings,
                 std::vector<std::string> reference) {
    EffectCase c;
    c.name = name;
    c.effect = kProbe;
    c.settings = std::move(settings);
    c.input = Ground();
    c.references = {{std::move(reference), 0, true}};
    // Each composite of the 8-bit build's coverage (alpha x weight >> 8 on a
    // full scale of 255) falls up to a step short of the 16-bit one's, and
    // overlapping particles add those steps up.
    c.deepTolerance = 5;
    return c;
}

// Trails, sparkle arms and the floor are anti-aliased lines, whose coverage
// each build carries through further truncating products, and whose
// crossings composite twice.
EffectCase Lined(EffectCase c) {
    c.deepTolerance = 9;
    return c;
}

EffectCase Shape(const char* name, const char* shape) {
    return Drawn(name, {std::string("Shape=") + shape},
                 {std::string("Shape=") + shape, "Birth Rate=0"});
}

EffectCase Untouched(const char* name, std::vector<std::string> settings) {
    EffectCase c;
    c.name = name;
    c.effect = kProbe;
    c.settings = std::move(settings);
    c.input = Ground();
    c.model = Unchanged;
    return c;
}

EffectCase WithLayer(EffectCase c) {
    c.layers.emplace_back("Layer", Solid(10, 6, Colour{255, 0, 200, 0}));
    return c;
}

const EffectCase kCases[] = {
    Shape("Boxes", "Boxes"),
    Lined(Shape("Streaks", "Streaks")),
    Lined(Shape("PixelStreaks", "Pixel Streaks")),
    Lined(Shape("Lines", "Lines")),
    Shape("Blurs", "Blurs"),
    Shape("Bubbles", "Bubbles"),
    Shape("ShadedSpheres", "Shaded Spheres"),
    Shape("WideSparkles", "Wide Sparkles"),
    Lined(Shape("LongSparkles", "Long Sparkles")),
    Shape("RoundNoise", "Round Noise"),
    Lined(Shape("Pointers", "Pointers")),
    Lined(Drawn("FloorAmongTheParticles", {"Floor=Shown"}, {"Floor=Off"})),
    Lined(Drawn("FloorAboveOnly", {"Floor=Above Floor", "Gravity=10"},
                {"Floor=Shown", "Gravity=10"})),
    Lined(WithLayer(Drawn("FloorOnTopOfALayer", {"Floor=Shown"}, {"Floor=Off"}))),
    WithLayer(Drawn("LayerAmongTheParticles", {"Birth Rate=2"}, {"Birth Rate=0"})),
    Drawn("Blurred", {"Shape=Boxes", "Blur=2"}, {"Shape=Boxes", "Blur=0"}),
    Drawn("SeedChanges", {"Seed=5"}, {"Seed=1"}),
    Drawn("AttractorShown", {"Attractor=300"}, {"Attractor=0"}),
    Untouched("NoBirthsDrawNothing", {"Birth Rate=0"}),
    // 10^10 particles: refused, alerted, and the render goes on.
    Untouched("AHistoryOverTheBudgetDrawsNothing", {"Birth Rate=100000", "Life Span=100000"}),
};

ZKT_EFFECT_CASES(ParticleProbe, kCases);

} // namespace
