// Multi Shadow through its real 8-bit file, asked for both depths, in the
// frame it grows. The shadows' values are the renderer's; the cases hold
// the layer alone when every shadow is off, the controls that reach the
// renderer, and the noise's frame: one seed a frame with "Auto Animate",
// one a pair of frames when the layers' own step is twice the host's and
// under Avid.
#include "EffectBench.h"

namespace {

using namespace effectbench;

constexpr int kWidth = 10, kHeight = 8;

// An opaque square on a transparent ground: the alpha casts the shadows.
const InputFrame kSquare{
    kWidth, kHeight, [](int32_t x, int32_t y) {
        const bool in = x >= 3 && x < 7 && y >= 2 && y < 6;
        return in ? Colour{255, uint8_t(200 - 10 * x), 180, uint8_t(20 * y)} : Colour{0, 0, 0, 0};
    }};

const std::vector<std::string> kNoShadows = {"Shadow 1 On=0", "Shadow 2 On=0", "Shadow 3 On=0"};
// Within the layer's own frame the shadows fall near it.
const std::vector<std::string> kClipped = {"Avoid Clipping=0", "Master Distance=10",
                                           "Master Softness=20"};
const std::vector<std::string> kNoise = {"Shadow Noise=1", "Noise Master Intensity=400",
                                         "Shadow 1 Noise=60", "Shadow 2 Noise=60",
                                         "Shadow 3 Noise=60"};

std::vector<std::string> With(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

EffectCase Case(const char* name, std::vector<std::string> settings, Model model) {
    EffectCase c;
    c.name = name;
    c.effect = "ZKT MultiShadow";
    c.extension = ".ab8";
    c.settings = std::move(settings);
    c.input = kSquare;
    c.model = std::move(model);
    return c;
}

EffectCase Compared(const char* name, std::vector<std::string> settings,
                    std::vector<EffectCase::Reference> references, int32_t frame = 0) {
    EffectCase c = Case(name, std::move(settings), nullptr);
    c.references = std::move(references);
    c.frame = frame;
    return c;
}

EffectCase HalfRate(EffectCase c) {
    c.localTimeStep = 200;
    return c;
}
// Avid's frames of this 8-bit effect are 8-bit ones.
EffectCase UnderAvid(EffectCase c) {
    c.wrapper = zkthost::HostWrapper::kAvid;
    c.depths = {8};
    return c;
}

const EffectCase kCases[] = {
    // Without a shadow nothing grows and the layer stands alone.
    Case("NoShadowsGiveTheLayer", kNoShadows,
         [](int32_t x, int32_t y, int) { return kSquare.pixel(x, y); }),
    Case("NoShadowsUnclipped", With(kNoShadows, {"Avoid Clipping=0"}),
         [](int32_t x, int32_t y, int) { return kSquare.pixel(x, y); }),
    // Each shadow and the channel they come from reach the renderer.
    Compared("ShadowsDrawn", kClipped,
             {OtherThan(With(kNoShadows, {"Avoid Clipping=0"})),
              OtherThan(With(kClipped, {"Shadow 2 On=0"}))}),
    Compared("FromLumaEdges", With(kClipped, {"Shadows From Channel=Luma Edges"}),
             {OtherThan(kClipped)}),
    Compared("SourceBehind", With(kClipped, {"Source Apply Mode=Behind"}), {OtherThan(kClipped)}),
    // The noise moves with the frame under "Auto Animate" only.
    Compared("AutoAnimateMovesTheNoise", kNoise, {OtherThan(kNoise, 1)}),
    Compared("StillNoiseStays", With(kNoise, {"Auto Animate=0"}),
             {SameAs(With(kNoise, {"Auto Animate=0"}), 1)}),
    // Layers of half the host's rate, and Avid, count pairs of frames.
    HalfRate(
        Compared("HalfRatePairsTheFrames", kNoise, {SameAs(kNoise, 3), OtherThan(kNoise, 4)}, 2)),
    UnderAvid(Compared("AvidPairsTheFrames", With(kClipped, kNoise),
                       {SameAs(With(kClipped, kNoise), 3), OtherThan(With(kClipped, kNoise), 4)},
                       2)),
};

ZKT_EFFECT_CASES(MultiShadow, kCases);

} // namespace
