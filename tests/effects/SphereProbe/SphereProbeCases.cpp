// The sphere probe draws its input round a sphere through the free sphere
// renderer: a one-colour picture fills the outline and nothing outside, a
// crop wholly left of the picture draws nothing, a crop's edges round
// outward to whole pixels, scales below a hundredth draw as a hundredth,
// and a lit, turned, moved sphere over its input renders alike at both
// depths and on any number of processors.
#include "EffectBench.h"

namespace {

using namespace effectbench;

constexpr int32_t kW = 24, kH = 12;

const Colour kClear{0, 0, 0, 0};
const Colour kBlue{255, 40, 70, 230};
const InputFrame kBlueFrame{kW, kH, [](int32_t, int32_t) { return kBlue; }};

// Opaque, every pixel its own.
const InputFrame kOpaque{
    kW, kH, [](int32_t x, int32_t y) {
        return Colour{255, uint8_t(20 + 9 * x), uint8_t(30 + 19 * y), uint8_t(230 - 7 * (x + y))};
    }};

const char* kProbe = "ZKT Sphere Probe";

EffectCase Sphere(const char* name, std::vector<std::string> settings, const InputFrame& input) {
    EffectCase c;
    c.name = name;
    c.effect = kProbe;
    c.settings = std::move(settings);
    c.input = input;
    c.moreProcessors = {4, 20};
    return c;
}

// Scale 1 of a 12-row picture: an outline of radius about 5.9 round
// (12, 6).
EffectCase Filled() {
    EffectCase c = Sphere("AOneColourPictureFillsTheOutlineOnly", {"Scale=1"}, kBlueFrame);
    c.pixels = {{12, 6, kBlue},   {11, 5, kBlue}, {13, 7, kBlue},  {10, 6, kBlue}, {0, 0, kClear},
                {23, 11, kClear}, {4, 6, kClear}, {20, 6, kClear}, {23, 0, kClear}};
    c.tolerance = 1;
    return c;
}

EffectCase CropLeftOfThePicture() {
    EffectCase c = Sphere("ACropLeftOfThePictureDrawsNothing",
                          {"Scale=1", "Crop Left=-30", "Crop Right=-2"}, kOpaque);
    c.model = [](int32_t, int32_t, int) { return kClear; };
    return c;
}

EffectCase CropRoundsOutward() {
    EffectCase c = Sphere("ACropsEdgesRoundOutwardToWholePixels",
                          {"Scale=1", "Crop Left=10.4", "Crop Right=20.2"}, kOpaque);
    c.pixels = {{0, 0, kClear}};
    EffectCase::Reference same;
    same.settings = {"Scale=1", "Crop Left=10", "Crop Right=21"};
    EffectCase::Reference narrower;
    narrower.settings = {"Scale=1", "Crop Left=10", "Crop Right=20"};
    narrower.differs = true;
    c.references = {same, narrower};
    c.sampledAgree = true;
    c.tolerance = 1;
    return c;
}

EffectCase TinyScale() {
    EffectCase c = Sphere("AScaleBelowAHundredthDrawsAsAHundredth", {"Scale=0.005"}, kOpaque);
    c.pixels = {{0, 0, kClear}};
    EffectCase::Reference same;
    same.settings = {"Scale=0.01"};
    c.references = {same};
    return c;
}

EffectCase LitTurnedOverItsInput() {
    EffectCase c =
        Sphere("ALitTurnedMovedSphereOverItsInput",
               {"Scale=0.8", "Tumble=25", "Rotate=40", "Spin=15", "Ambient=30", "Diffuse=70",
                "Specular=40", "Light X=4", "Light Y=2", "Light Z=30", "Offset X=2.5",
                "Offset Y=-1.25", "Wrap=Tile", "Wrap Fraction=0.8", "Composite=On", "Opacity=80"},
               kOpaque);
    // Far from the sphere the input shows through.
    c.pixels = {{0, 0, kOpaque.pixel(0, 0)}, {23, 11, kOpaque.pixel(23, 11)}};
    c.sampledAgree = true;
    c.tolerance = 3;
    return c;
}

const EffectCase kCases[] = {
    Filled(), CropLeftOfThePicture(), CropRoundsOutward(), TinyScale(), LitTurnedOverItsInput(),
};

ZKT_EFFECT_CASES(SphereProbe, kCases);

} // namespace
