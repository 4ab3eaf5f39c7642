// The standalone frame end to end: the probe inverts colours on a source
// enlarged to its grown output (two columns and one row more on every
// side, the source at (2, 1) over transparent black), so every pixel shows
// the road it took: off, post-effect, pre-effect and both placements of the
// chooser, and the chooser's view. Each case runs against the statically
// linked probe and against its build on the shared engine.
#include "EffectBench.h"

#include <iterator>
#include <vector>

namespace {

using namespace effectbench;

const char* const kProbe = "ZKT Standalone Probe";
const char* const kSharedProbe = "ZKT Standalone Shared Probe";
constexpr int32_t kWidth = 8;
constexpr int32_t kHeight = 4;
constexpr int32_t kLeft = 2;
constexpr int32_t kTop = 1;

// Left half dark grey, right half light grey, opaque.
Colour Halves(int32_t x, int32_t) {
    const uint8_t g = x < kWidth / 2 ? 60 : 200;
    return Colour{255, g, g, g};
}
const InputFrame kFrame{kWidth, kHeight, Halves};

Colour Invert(Colour c) {
    return Colour{c.alpha, uint8_t(255 - c.red), uint8_t(255 - c.green), uint8_t(255 - c.blue)};
}

bool OnSource(int32_t x, int32_t y) {
    return x >= kLeft && x < kLeft + kWidth && y >= kTop && y < kTop + kHeight;
}

// The enlarged source at an output pixel.
Colour Enlarged(int32_t x, int32_t y) {
    return OnSource(x, y) ? Halves(x - kLeft, y - kTop) : Colour{0, 0, 0, 0};
}

// The bright half chosen, the rest (the transparent border included) left.
Colour BrightHalfInverted(int32_t x, int32_t y, int) {
    const Colour s = Enlarged(x, y);
    return OnSource(x, y) && x - kLeft >= kWidth / 2 ? Invert(s) : s;
}

const std::vector<std::string> kLumaThreshold = {"Channel=Luma", "Matte Type=Threshold",
                                                 "Threshold=128", "Matte Softness=0"};
std::vector<std::string> With(std::vector<std::string> head) {
    head.insert(head.end(), kLumaThreshold.begin(), kLumaThreshold.end());
    return head;
}

const EffectCase kStaticCases[] = {
    {"OffInvertsTheWholeEnlargedSource",
     kProbe,
     {},
     0,
     kFrame,
     {8, 16},
     [](int32_t x, int32_t y, int) { return Invert(Enlarged(x, y)); }},
    {"KeepCopiesTheEnlargedSource",
     kProbe,
     {"Mode=Keep"},
     0,
     kFrame,
     {8, 16},
     [](int32_t x, int32_t y, int) { return Enlarged(x, y); }},
    {"PostEffectChooserMixesBackTheUnchosen",
     kProbe,
     With({"Pixel Chooser=On", "Apply Pixel Chooser=Post-Effect"}),
     0,
     kFrame,
     {8, 16},
     BrightHalfInverted},
    {"PreEffectChooserCompositesOverTheSource",
     kProbe,
     With({"Pixel Chooser=On", "Apply Pixel Chooser=Pre-Effect"}),
     0,
     kFrame,
     {8, 16},
     BrightHalfInverted},
    {"BothPlacementsGiveTheSameSelection",
     kProbe,
     With({"Pixel Chooser=On", "Apply Pixel Chooser=Both"}),
     0,
     kFrame,
     {8, 16},
     BrightHalfInverted},
    {"ViewChosenPixelsSkipsTheCore",
     kProbe,
     With({"Pixel Chooser=View Chosen Pixels"}),
     0,
     kFrame,
     {8, 16},
     [](int32_t x, int32_t y, int) {
         const uint8_t g = OnSource(x, y) && x - kLeft >= kWidth / 2 ? 255 : 0;
         return Colour{255, g, g, g};
     }},
};

// The same cases through the probe on the shared engine.
std::vector<EffectCase> SharedCases() {
    std::vector<EffectCase> cases(std::begin(kStaticCases), std::end(kStaticCases));
    for (EffectCase& c : cases) {
        c.name = "Shared" + c.name;
        c.effect = kSharedProbe;
    }
    return cases;
}
const std::vector<EffectCase> kSharedCases = SharedCases();

ZKT_EFFECT_CASES(StandaloneProbe, kStaticCases);
ZKT_EFFECT_CASES(StandaloneSharedProbe, kSharedCases);

} // namespace
