// Composite through its 8-bit file (at 16 bits through the shell's 8-bit
// fallback), with the mix layer from its own frame. The expected frames
// are worked out here on the 8-bit scale: the apply mode's formula of the
// mix layer onto the source, laid in front by the front amount
// (trunc(x * 2.565)) over the source's alpha, the alpha source, and the mix
// backs toward the plain composite or the source.
#include "BlendFormulas.h"
#include "EffectBench.h"

#include <string>
#include <vector>

namespace {

using namespace effectbench;
using namespace blendformulas;

constexpr int32_t kW = 8, kH = 6;

const InputFrame kSource{
    kW, kH, [](int32_t x, int32_t y) {
        return Colour{255, uint8_t(3 + 31 * x), uint8_t(250 - 41 * y), uint8_t(120 + 9 * (x - y))};
    }};
const InputFrame kMix{kW, kH, [](int32_t x, int32_t y) {
                          return Colour{255, uint8_t(230 - 27 * x), uint8_t(18 + 45 * y),
                                        uint8_t(64 + 23 * ((x + 2 * y) % 8))};
                      }};
const InputFrame kTranslucent{kW, kH, [](int32_t x, int32_t y) {
                                  Colour c = kSource.pixel(x, y);
                                  const uint8_t alphas[] = {0, 255, 64, 200, 128, 17};
                                  c.alpha = alphas[(x + y) % 6];
                                  return c;
                              }};

enum AlphaSource { kOriginal, kComposite, kMixLayer };

struct Front {
    int mode = 16; // Hard Light
    int amount = 256;
    AlphaSource alpha = kComposite;
};

// The in-front rule for an opaque mix layer of coverage a over the source.
Colour InFront(const Front& p, const Colour& b, const Colour& f) {
    const int a = (f.alpha * p.amount) >> 8;
    const Colour v = Blend(p.mode, f, b);
    Colour o;
    if (b.alpha == 0) {
        o = f;
        o.alpha = uint8_t(a);
    } else if (a == 0) {
        o = b;
    } else if (b.alpha == 255) {
        if (a == 255)
            return v;
        auto k = [&](int bk, int vk) { return uint8_t(bk + (((vk - bk) * a) >> 8)); };
        o = Colour{255, k(b.red, v.red), k(b.green, v.green), k(b.blue, v.blue)};
    } else {
        // Over a translucent source only full coverage is modelled: the
        // blend in front, pulled toward the layer where the source is thin.
        const int r = (a - b.alpha) * 256 / a;
        auto k = [&](int vk, int fk) { return uint8_t(vk + (((fk - vk) * r) >> 8)); };
        o = Colour{255, k(v.red, f.red), k(v.green, f.green), k(v.blue, f.blue)};
    }
    if (p.alpha == kOriginal)
        o.alpha = b.alpha;
    else if (p.alpha == kMixLayer)
        o.alpha = f.alpha;
    return o;
}

Model Expect(Front p, const InputFrame& source = kSource, bool layer = true) {
    return [=](int32_t x, int32_t y, int) {
        const Colour s = source.pixel(x, y);
        return InFront(p, s, layer ? kMix.pixel(x, y) : s);
    };
}

Front Mode(int mode) {
    Front p;
    p.mode = mode;
    return p;
}

EffectCase Case(std::string name, std::vector<std::string> settings, Model model,
                const InputFrame& source = kSource, bool layer = true) {
    EffectCase c;
    c.name = std::move(name);
    c.effect = "ZKT Composite";
    c.extension = ".ab8";
    c.settings = std::move(settings);
    c.input = source;
    if (layer)
        c.layers.emplace_back("Mix Layer", kMix);
    c.model = std::move(model);
    c.deepTolerance = 1;
    return c;
}

const Model kLayer = [](int32_t x, int32_t y, int) { return kMix.pixel(x, y); };
const Model kOriginalSource = [](int32_t x, int32_t y, int) { return kSource.pixel(x, y); };

std::vector<EffectCase> Cases() {
    std::vector<EffectCase> cases;
    // A new instance: Hard Light at full front amount; without a layer the
    // source is composited with itself.
    cases.push_back(Case("DefaultsHardLight", {}, Expect(Front())));
    cases.push_back(Case("NoMixLayerCompositesTheSourceWithItself", {},
                         Expect(Front(), kSource, false), kSource, false));
    struct Row {
        const char* item;
        int mode;
    };
    const Row rows[] = {
        {"Normal", 0},     {"Multiply", 3},          {"Screen", 4},   {"Difference", 5},
        {"Lighter", 6},    {"Subtract", 13},         {"Overlay", 14}, {"Soft Light", 15},
        {"50 50 Mix", 34}, {"Boost Eq Power +", 31}, {"Darker", 7},   {"Hue", 17},
        {"Lightness", 20}};
    for (const Row& r : rows) {
        cases.push_back(Case(NameOf("Mode", r.item), {std::string("Apply Mode=") + r.item},
                             Expect(Mode(r.mode))));
    }
    cases.push_back(Case("ApplyMixZeroTakesTheMixFromMode", {"Apply Mix=0", "Mix From=Multiply"},
                         Expect(Mode(3))));
    // Half the front amount: trunc(50 * 2.565) = 128, coverage 127.
    cases.push_back(Case("MixInFrontHalf", {"Mix in Front=50", "Apply Mode=Screen"}, [] {
        Front p = Mode(4);
        p.amount = 128;
        return Expect(p);
    }()));
    for (AlphaSource a : {kOriginal, kComposite}) {
        Front p = Mode(0);
        p.alpha = a;
        EffectCase c =
            Case(a == kOriginal ? "AlphaFromTheOriginal" : "AlphaFromTheComposite",
                 {"Apply Mode=Normal", a == kOriginal ? "Alpha=Original" : "Alpha=Composite"},
                 Expect(p, kTranslucent), kTranslucent);
        c.premultipliedAgree = true;
        cases.push_back(c);
    }
    cases.push_back(Case("MixBackSliderTowardTheLayer", {"Mix Back/Mix Back Min=100"}, kLayer));
    // The host holds -100 as just above it in 16.16, which the truncation
    // takes to -255: one step of the composite is left over the source.
    {
        EffectCase c =
            Case("MixBackSliderTowardTheSource", {"Mix Back/Mix Back Min=-100"}, kOriginalSource);
        c.tolerance = 1;
        cases.push_back(c);
    }
    cases.push_back(Case("MixBackOffIgnoresTheSlider",
                         {"Enable Mix Back=0", "Mix Back/Mix Back Min=100"}, Expect(Front())));
    cases.push_back(
        Case("MixBackByChooserTakesTheMaximum", {"Mix Back=PixelChooser", "Mix Back Max=100"},
             [](int32_t x, int32_t y, int) {
                 return ChooserRamp(InFront(Front(), kSource.pixel(x, y), kMix.pixel(x, y)),
                                    kMix.pixel(x, y));
             }));
    cases.push_back(Case("MixBackByOriginalAlpha", {"Mix Back=Original Alpha", "Mix Back Max=-100"},
                         kOriginalSource));
    cases.push_back(Case("GeometryAtRestIsTheLayer",
                         {"Apply Mode=Normal", "Apply Geometrics to Mix Layer=1"}, kLayer));
    cases.push_back(
        Case("GeometryMovesTheLayer",
             {"Apply Mode=Normal", "Apply Geometrics to Mix Layer=1", "Position XY=6,3"},
             [](int32_t x, int32_t y, int) {
                 return x < 2 ? kSource.pixel(x, y) : kMix.pixel(x - 2, y);
             }));
    cases.push_back(Case(
        "GeometryCropsTheLayer",
        {"Apply Mode=Normal", "Apply Geometrics to Mix Layer=1", "Crop Bot-Right=6,6"},
        [](int32_t x, int32_t y, int) { return x >= 6 ? kSource.pixel(x, y) : kMix.pixel(x, y); }));
    // Brightness acts only while enabled; levels only while enabled.
    {
        EffectCase c =
            Case("BrightnessContrastNeedsItsSwitch",
                 {"Enable Bright/Contrast=0", "Brightness=30", "Contrast=20"}, Expect(Front()));
        c.references = {{{"Brightness=30", "Contrast=20"}, 0, true}};
        cases.push_back(c);
    }
    {
        EffectCase c = Case("LevelsNeedTheirSwitch", {"Output Black=40"}, Expect(Front()));
        c.references = {{{"Output Black=40", "Enable Levels/Gamma=1"}, 0, true}};
        cases.push_back(c);
    }
    // A mix layer the host refuses ends the render with the host's answer.
    {
        EffectCase c = Case("ARefusedMixLayerEndsWithTheHostsAnswer", {}, nullptr);
        c.refused = {{2, 0}};
        c.status = zkthost::kHostRefused;
        // Through the 8-bit build directly nothing is drawn (the 16-bit
        // fallback converts its working frame back whatever the answer).
        c.depths = {8};
        c.poison = true;
        c.untouched = true;
        cases.push_back(c);
    }
    cases.push_back(
        Case("ChooserViewInstead", {"Pixel Chooser=View Chosen Pixels"}, [](int32_t, int32_t, int) {
            return Colour{255, 255, 255, 255};
        }));
    return cases;
}

const std::vector<EffectCase> kCases = Cases();

ZKT_EFFECT_CASES(Composite, kCases);

} // namespace
