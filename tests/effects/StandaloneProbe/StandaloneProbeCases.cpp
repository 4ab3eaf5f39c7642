// The standalone frame end to end: the probe inverts colours on a source
// enlarged to its grown output (two columns and one row more on every
// side, the source at (2, 1) over transparent black), so every pixel shows
// the road it took: off, post-effect, pre-effect and both placements of the
// chooser, and the chooser's view. Each case runs against the statically
// linked probe and against its build on the shared engine.
#include "EffectBench.h"

#include <cmath>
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

// An unchosen pixel pulled half-way to opaque red (the half step rounded
// down, as an arithmetic shift does): "Mask Unchosen Pixels".
Colour HalfwayToRed(Colour c) {
    auto half = [](int from, int to) { return uint8_t(from + int(std::floor((to - from) / 2.0))); };
    return Colour{half(c.alpha, 255), half(c.red, 255), half(c.green, 0), half(c.blue, 0)};
}

bool BrightHalf(int32_t x, int32_t y) {
    return OnSource(x, y) && x - kLeft >= kWidth / 2;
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
    {"MaskUnchosenPixelsSkipsTheCore",
     kProbe,
     With({"Pixel Chooser=Mask Unchosen Pixels"}),
     0,
     kFrame,
     {8, 16},
     [](int32_t x, int32_t y, int) {
         return BrightHalf(x, y) ? Enlarged(x, y) : HalfwayToRed(Enlarged(x, y));
     }},
    // Without a matte layer the matte source is the (enlarged) source.
    {"ViewMatteSourceShowsTheEnlargedSource",
     kProbe,
     With({"Pixel Chooser=View Matte Source"}),
     0,
     kFrame,
     {8, 16},
     [](int32_t x, int32_t y, int) { return Enlarged(x, y); }},
    // The selection is the product of the region's and the matte's: the
    // bright half's top rows. Pixels by the region's soft edge are
    // left out.
    {"TwoActiveChoosersMultiplyTheirSelections",
     kProbe,
     With({"Pixel Chooser=On", "Apply Pixel Chooser=Post-Effect", "Shape=Inside Rectangle",
           "Top-Left=0,0", "Bot-Right=8,2", "Region Blend=0"}),
     0,
     kFrame,
     {8, 16},
     {},
     {{6, 1, Invert(Enlarged(6, 1))},
      {7, 1, Invert(Enlarged(7, 1))},
      {6, 4, Enlarged(6, 4)},
      {9, 4, Enlarged(9, 4)},
      {3, 1, Enlarged(3, 1)},
      {3, 4, Enlarged(3, 4)}}},
    // In use, yet neither chooser restricts: no map, and the effect covers
    // the whole image before and after the chooser alike.
    {"ChoosersThatChooseAllLeaveTheEffectEverywhere",
     kProbe,
     {"Pixel Chooser=On", "Apply Pixel Chooser=Both", "Shape=All", "Channel=None"},
     0,
     kFrame,
     {8, 16},
     [](int32_t x, int32_t y, int) { return Invert(Enlarged(x, y)); }},
};

// What the host tells the render context: half-size downsampling and the
// D1 NTSC pixel aspect (648/720) come back as green 50 and blue 90, red the
// depth of the build that drew the frame.
EffectCase RenderContextCase() {
    EffectCase c{"TheRenderContextHoldsTheHostsDownsamplingAndPixelAspect",
                 kProbe,
                 {"Mode=Show Depth"},
                 0,
                 Solid(8, 4, Colour{255, 60, 60, 60}),
                 {8, 16},
                 [](int32_t, int32_t, int depth) {
                     return Colour{255, uint8_t(depth), 50, 90};
                 }};
    c.depthsAgree = false;
    c.downsampleX = {1, 2};
    c.downsampleY = {1, 2};
    c.pixelAspect = {648, 720};
    return c;
}

// Under the maker's own host the probe leaves green as it is.
EffectCase MakersHostCase() {
    EffectCase c{"UnderTheMakersHostGreenIsKept",
                 kProbe,
                 {},
                 0,
                 kFrame,
                 {8, 16},
                 [](int32_t x, int32_t y, int) {
                     Colour inverted = Invert(Enlarged(x, y));
                     inverted.green = Enlarged(x, y).green;
                     return inverted;
                 }};
    c.makerHost = true;
    return c;
}

// One instance renders frames 0, 1 and 2 of an input that brightens with
// the frame; the values are frame 2's. The host saw the supervision grey
// "Amount" through the parameter utilities.
EffectCase FramesInOrderCase() {
    InputFrame input{kWidth, kHeight, nullptr, [](int32_t, int32_t, int32_t frame) {
                         const uint8_t g = uint8_t(40 + 50 * frame);
                         return Colour{255, g, g, g};
                     }};
    EffectCase c{"OneInstanceRendersTheFramesInOrder",
                 kProbe,
                 {"Mode=Keep"},
                 2,
                 input,
                 {8, 16},
                 [](int32_t x, int32_t y, int) {
                     return OnSource(x, y) ? Colour{255, 140, 140, 140} : Colour{0, 0, 0, 0};
                 }};
    c.leadIn = {0, 1};
    c.checkCalls = [](const std::vector<zkthost::CallRecord>& calls) {
        int greyed = 0, suites = 0;
        for (const zkthost::CallRecord& call : calls) {
            if (call.kind == zkthost::CallRecord::UpdateParamUI && call.index == 3 &&
                (call.flags & PF_PUI_DISABLED))
                ++greyed;
            if (call.kind == zkthost::CallRecord::AcquireSuite && call.name == kPFParamUtilsSuite)
                ++suites;
        }
        EXPECT_LE(1, greyed);
        EXPECT_LE(1, suites);
    };
    return c;
}

const EffectCase kHostCases[] = {RenderContextCase(), MakersHostCase(), FramesInOrderCase()};
ZKT_EFFECT_CASES(StandaloneProbeHost, kHostCases);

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
