// Unsharp Mask through its real plug-in files: the settings under which the
// sharpening gives the source back, and the channel restore after it.
#include "EffectBench.h"

namespace {

using namespace effectbench;

// Opaque, with sharp steps in every colour channel.
const InputFrame kSteps{12, 6, [](int32_t x, int32_t y) {
                            const bool high = ((x / 3) + (y / 2)) % 2 == 0;
                            return Colour{255, uint8_t(high ? 220 : 40), uint8_t(high ? 60 : 190),
                                          uint8_t(30 + 15 * x)};
                        }};

// One vertical edge between columns 7 and 8: red and green step, blue and
// alpha stay flat.
const InputFrame kEdge{
    16, 4, [](int32_t x, int32_t) {
        const bool right = x >= 8;
        return Colour{255, uint8_t(right ? 220 : 40), uint8_t(right ? 40 : 220), 128};
    }};

// The largest amount drives both sides of the edge to the channel's ends;
// flat channels and the pixels far from the edge keep their values.
std::vector<ChosenPixel> Sharpened(std::vector<int32_t> rows, std::vector<int32_t> kept) {
    std::vector<ChosenPixel> p;
    for (int32_t y : rows) {
        p.push_back({7, y, {255, 0, 255, 128}});
        p.push_back({8, y, {255, 255, 0, 128}});
    }
    for (int32_t y : kept)
        for (int32_t x : {7, 8})
            p.push_back({x, y, kEdge.pixel(x, y)});
    return p;
}

EffectCase EdgeCase(const char* name, std::vector<std::string> settings,
                    std::vector<ChosenPixel> pixels) {
    EffectCase c;
    c.name = name;
    c.effect = "ZKT Unsharp Mask";
    c.settings = std::move(settings);
    c.input = kEdge;
    c.pixels = std::move(pixels);
    // At this amount the 16-bit blur's finer tail shows up far from the
    // edge, where the 8-bit blur gives the flat value back exactly.
    c.depthsAgree = false;
    return c;
}

Model Unchanged(const InputFrame& input) {
    return [=](int32_t x, int32_t y, int) { return input.pixel(x, y); };
}

EffectCase Case(const char* name, std::vector<std::string> settings, Model model,
                int tolerance = 0) {
    EffectCase c;
    c.name = name;
    c.effect = "ZKT Unsharp Mask";
    c.settings = std::move(settings);
    c.input = kSteps;
    c.model = std::move(model);
    c.tolerance = tolerance;
    return c;
}

// A flat layer has nothing to sharpen: it comes back as it went in, see-
// through or opaque.
EffectCase Flat(const char* name, Colour colour) {
    EffectCase c = Case(name, {"Radius=3", "Amount=150"}, nullptr);
    c.input = Solid(9, 5, colour);
    c.model = Unchanged(c.input);
    return c;
}

const EffectCase kCases[] = {
    Flat("AFlatSeeThroughLayerStays", Colour{90, 30, 30, 30}),
    Flat("AFlatOpaqueLayerStays", Colour{255, 120, 120, 120}),
    // A threshold level of 0: nothing passes it.
    Case("ThresholdFullKeepsTheSource", {"Radius=3", "Amount=200", "Threshold=255"},
         Unchanged(kSteps)),
    Case("AmountZeroKeepsTheSource", {"Radius=3", "Amount=0"}, Unchanged(kSteps)),
    Case("MixFullIsTheSource", {"Radius=3", "Amount=200", "Mix with Original=100"},
         Unchanged(kSteps)),
    // Only alpha is sharpened, and an opaque layer stays opaque.
    Case("AlphaOnlyKeepsTheColours", {"Radius=3", "Amount=200", "Output Channels=Alpha"},
         Unchanged(kSteps)),
    EdgeCase("SharpensTheEdge", {"Radius=1", "Amount=2000"}, Sharpened({0, 1, 2, 3}, {})),
    // The chooser takes the top two rows; the amount is scaled by it.
    EdgeCase("TheChooserScalesTheAmount",
             {"Radius=1", "Amount=2000", "Pixel Chooser=On", "Shape=Inside Rectangle",
              "Top-Left=0,0", "Bot-Right=16,2", "Region Blend=0", "Controls=Amount"},
             Sharpened({0, 1}, {2, 3})),
    // Unchosen pixels get a threshold that no difference passes.
    EdgeCase("TheChooserRaisesTheThreshold",
             {"Radius=1", "Amount=2000", "Pixel Chooser=On", "Shape=Inside Rectangle",
              "Top-Left=0,0", "Bot-Right=16,2", "Region Blend=0", "Controls=Threshold"},
             Sharpened({0, 1}, {2, 3})),
};

ZKT_EFFECT_CASES(UnsharpMask, kCases);

} // namespace
