// "ZKT Textured Wipe" through its real plug-in files: without influence or
// texture every pixel's value is 0, so the cut at "Wipe Amount" keeps or
// wipes the whole frame; the animated modes sweep the cut past every value;
// a white or black influence layer keeps or wipes all of a varied source;
// and, where no model gives the values, what the source standing in for the
// layer and each texture choice must change.
#include "EffectBench.h"
#include "HostProgram.h"

#include <string>
#include <vector>

namespace {

using namespace effectbench;

constexpr int32_t kW = 16, kH = 12;
const Colour kBack{255, 30, 60, 220};

// Dark on the left, bright on the right: the luma orders the pixels.
InputFrame Source() {
    return InputFrame{kW, kH, [](int32_t x, int32_t y) {
                          const uint8_t v = uint8_t(x < kW / 2 ? 20 + 3 * y : 220 - 3 * y);
                          return Colour{255, v, uint8_t(v / 2 + 40), 90};
                      }};
}
std::vector<std::string> Plus(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

EffectCase Case(const std::string& name, std::vector<std::string> settings, bool keepsSource,
                int32_t frame = 0, int32_t duration = -1) {
    EffectCase c;
    c.name = name;
    c.effect = "ZKT Textured Wipe";
    c.settings = Plus({"Softness=0"}, settings);
    c.input = Source();
    c.layers.emplace_back("Background", Solid(kW, kH, kBack));
    const InputFrame source = c.input;
    c.model = [source, keepsSource](int32_t x, int32_t y, int) {
        return keepsSource ? source.pixel(x, y) : kBack;
    };
    c.frame = frame;
    c.duration = duration;
    return c;
}

EffectCase WithInfluenceLayer(EffectCase c, InputFrame layer) {
    c.layers.emplace_back("Inf. Layer", std::move(layer));
    return c;
}

const EffectCase kCases[] = {
    // Every value 0: a cut above keeps the source, below wipes it all.
    Case("CutAboveEveryValueKeepsTheSource", {"Influence=Off", "Wipe Amount=10"}, true),
    Case("CutBelowEveryValueWipesIt", {"Influence=Off", "Wipe Amount=-10"}, false),
    // The animated modes sweep past every value the influence gives.
    Case("AutoAtTheStartKeepsTheSource", {"Animation=Auto"}, true, 0, 4),
    Case("AutoPastTheEndShowsTheBackground", {"Animation=Auto"}, false, 5, 4),
    Case("NoneDoneKeepsTheSource", {"Animation=Pct. Done", "Percent Done=0"}, true),
    Case("AllDoneShowsTheBackground", {"Animation=Pct. Done", "Percent Done=100"}, false),
    Case("MixFullGivesTheSource", {"Influence=Off", "Wipe Amount=-10", "Mix w Original=100"}, true),
    // The layer's luma, not the source's, sets the value: a white layer
    // lies far above the threshold and keeps the whole source, a black one
    // far below and wipes it all.
    WithInfluenceLayer(Case("WhiteInfluenceLayerKeepsTheSource", {}, true),
                       Solid(kW, kH, Colour{255, 255, 255, 255})),
    WithInfluenceLayer(Case("BlackInfluenceLayerWipesIt", {}, false),
                       Solid(kW, kH, Colour{255, 0, 0, 0})),
};

// Where no model gives the values: a soft cut through the influence.
EffectCase Reference(const std::string& name, std::vector<std::string> settings,
                     std::vector<EffectCase::Reference> references, int32_t frame = 0,
                     int32_t duration = -1) {
    EffectCase c = Case(name, {}, true, frame, duration);
    c.model = nullptr;
    const std::vector<std::string> soft = {"Softness=5"};
    c.settings = Plus(soft, settings);
    for (EffectCase::Reference& r : references)
        r.settings = Plus(soft, r.settings);
    c.references = std::move(references);
    c.tolerance = 1;
    c.deepTolerance = 3;
    return c;
}

std::vector<EffectCase> References() {
    std::vector<EffectCase> cases = {
        // The source's luma bends the cut: other than the flat frame
        // without influence.
        Reference("InfluenceOrdersThePixels", {}, {{{"Influence=Off"}, 0, true}}),
        Reference("IntensityScalesTheInfluence", {"Influence Intensity=40"}, {{{}, 0, true}}),
        // The animated modes take no "Wipe Amount".
        Reference("AutoIgnoresTheAmount", {"Animation=Auto", "Wipe Amount=60"},
                  {{{"Animation=Auto"}, 2}, {{"Animation=Auto"}, 1, true}}, 2, 4),
        Reference("PercentDoneIgnoresTheAmount",
                  {"Animation=Pct. Done", "Percent Done=40", "Wipe Amount=-60"},
                  {{{"Animation=Pct. Done", "Percent Done=40"}},
                   {{"Animation=Pct. Done", "Percent Done=60"}, 0, true}}),
        Reference("BorderDrawsOnTheCut", {"Border On=On", "Border Thickness=300"}, {{{}, 0, true}}),
    };
    // Each texture choice moves the cut over the flat frame.
    for (const char* texture : {"Fractal Noise", "White Noise", "Fractal and White Noise"})
        cases.push_back(Reference(std::string("Texture") + texture,
                                  {"Influence=Off", std::string("Texture=") + texture},
                                  {{{"Influence=Off"}, 0, true}}));
    return cases;
}

ZKT_EFFECT_CASES(TexturedWipe, kCases);
INSTANTIATE_TEST_SUITE_P(TexturedWipeReferences, EffectBench, ::testing::ValuesIn(References()),
                         ::effectbench::CaseName);

} // namespace

namespace {

// A fresh instance: "Influence" on at 100 (slider -100 to 100), "Wipe
// Amount" 0 within -2000 to 2000; no "Influence Map" group.
TEST(TexturedWipeHost, Controls) {
    const std::string json = HostProgramOutput("--json", "params 'ZKT Textured Wipe'");
    EXPECT_NE("", JsonRow(json, 78)) << json;
    EXPECT_EQ("", JsonRow(json, 79));
    EXPECT_NE(std::string::npos, JsonRow(json, 40).find("\"default\": \"2 (On)\""))
        << JsonRow(json, 40);
    const std::string intensity = JsonRow(json, 41);
    EXPECT_EQ(-1000, JsonNumber(intensity, "min")) << intensity;
    EXPECT_EQ(-100, JsonNumber(intensity, "slider_min")) << intensity;
    EXPECT_EQ(100, JsonNumber(intensity, "slider_max")) << intensity;
    EXPECT_NE(std::string::npos, intensity.find("\"default\": \"100\"")) << intensity;
    const std::string amount = JsonRow(json, 5);
    EXPECT_EQ(-2000, JsonNumber(amount, "min")) << amount;
    EXPECT_EQ(400, JsonNumber(amount, "slider_max")) << amount;
    EXPECT_NE(std::string::npos, amount.find("\"default\": \"0\"")) << amount;
    EXPECT_EQ(std::string::npos, json.find("Influence Map"));
    EXPECT_EQ(std::string::npos, json.find("Pattern"));
}

} // namespace
