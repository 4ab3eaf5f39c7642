// RGB Blend through its real plug-in files, with the mix layer from its own
// frame. The expected frames are worked out here on the 8-bit scale: each
// apply mode's formula of the top (the foreground) onto the base (the
// background), then the mixer's per-channel move from the background by
// the foreground's alpha times the weight (x 2.56, truncated), the alpha
// moved toward the screen of both alphas by the alpha mix, and the mix
// backs toward the plain composite or the background.
#include "BlendFormulas.h"
#include "EffectBench.h"

#include <cmath>
#include <cstdlib>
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
                          const uint8_t edges[] = {0, 255, 128, 127};
                          return Colour{255, uint8_t(230 - 27 * x),
                                        x == 7 ? edges[y % 4] : uint8_t(18 + 45 * y),
                                        uint8_t(64 + 23 * ((x + 2 * y) % 8))};
                      }};
// The source with alpha through 0, 255 and between.
const InputFrame kTranslucent{kW, kH, [](int32_t x, int32_t y) {
                                  Colour c = kSource.pixel(x, y);
                                  const uint8_t alphas[] = {0, 255, 64, 200, 128, 17};
                                  c.alpha = alphas[(x + y) % 6];
                                  return c;
                              }};

struct Mix {
    int mode = 0; // engine mode
    int weights[3] = {128, 128, 128};
    int alphaMix = 256;
    bool originalOnTop = false;
};

// The plain in-front rule of the mixer.
Colour Mixed(const Mix& m, const Colour& s, const Colour& l) {
    const Colour& b = m.originalOnTop ? l : s;
    const Colour& f = m.originalOnTop ? s : l;
    const Colour v = Blend(m.mode, f, b);
    Colour o;
    auto channel = [&](int k, int bk, int fk, int vk) {
        if (b.alpha == 0)
            return uint8_t(fk);
        if (f.alpha == 0)
            return uint8_t(bk);
        const int w = (f.alpha * m.weights[k]) >> 8;
        const int mk = w == 255 ? vk : bk + (((vk - bk) * w) >> 8);
        return uint8_t(b.alpha == 255 ? mk : fk + (((mk - fk) * b.alpha) >> 8));
    };
    o.red = channel(0, b.red, f.red, v.red);
    o.green = channel(1, b.green, f.green, v.green);
    o.blue = channel(2, b.blue, f.blue, v.blue);
    o.alpha = uint8_t(b.alpha + (((Screen(b.alpha, f.alpha) - b.alpha) * m.alphaMix) >> 8));
    return o;
}

Model Expect(Mix m, const InputFrame& source = kSource, const InputFrame* layer = &kMix) {
    return [=](int32_t x, int32_t y, int) {
        const Colour s = source.pixel(x, y);
        return Mixed(m, s, layer ? layer->pixel(x, y) : s);
    };
}

Mix Full(int mode) {
    Mix m;
    m.mode = mode;
    m.weights[0] = m.weights[1] = m.weights[2] = 256;
    return m;
}

const std::vector<std::string> kFull = {"Red Mix=100", "Green Mix=100", "Blue Mix=100"};

std::vector<std::string> With(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

EffectCase Case(std::string name, std::vector<std::string> settings, Model model, int tolerance = 0,
                const InputFrame& source = kSource, bool layer = true) {
    EffectCase c;
    c.name = std::move(name);
    c.effect = "ZKT RGB Blend";
    c.settings = std::move(settings);
    c.input = source;
    if (layer)
        c.layers.emplace_back("Mix Layer", kMix);
    c.model = std::move(model);
    c.tolerance = tolerance;
    c.deepTolerance = tolerance + 1;
    return c;
}

// The menu's items with the engine mode each names and the 16-bit build's
// allowance (its own scale rounds apart from the 8-bit formulas).
struct ModeRow {
    const char* item;
    int mode;
    int tolerance;
};
const ModeRow kModes[] = {
    {"Normal", 0, 0},
    {"Lighten", 1, 0},
    {"Darken", 2, 0},
    {"Multiply", 3, 0},
    {"Screen", 4, 0},
    {"Difference", 5, 0},
    {"Lighter", 6, 0},
    {"Darker", 7, 0},
    {"Scale Multiply", 8, 0},
    {"Scale Screen", 9, 0},
    {"Difference X 2", 10, 0},
    {"Difference X 4", 11, 0},
    {"Add", 12, 0},
    {"Subtract", 13, 0},
    {"Overlay", 14, 0},
    {"Soft Light", 15, 0},
    {"Hard Light", 16, 0},
    {"Hue", 17, 1},
    {"Saturation", 18, 1},
    {"Color", 19, 1},
    {"Lightness", 20, 1},
    {"Boost Eq Power +", 31, 1},
    {"Boost Eq Power -", 32, 1},
    {"50 50 Mix", 34, 0},
};

std::vector<EffectCase> Cases() {
    std::vector<EffectCase> cases;
    // No layer chosen: the source is mixed with a copy of itself.
    cases.push_back(Case("NoMixLayerMixesTheSourceWithItself", {"Apply Mode=Multiply"},
                         Expect(
                             [] {
                                 Mix m;
                                 m.mode = 3;
                                 return m;
                             }(),
                             kSource, nullptr),
                         0, kSource, false));
    for (const ModeRow& r : kModes) {
        EffectCase c =
            Case(NameOf("Mode", r.item), With(kFull, {std::string("Apply Mode=") + r.item}),
                 Expect(Full(r.mode)), 0);
        c.deepTolerance = 1 + r.tolerance + (r.mode == 11 ? 4 : r.mode == 10 ? 2 : 0);
        cases.push_back(c);
    }
    // The boost curves give a colour back when both layers hold it, and the
    // exponential and bias curves move it elsewhere.
    for (const char* boost :
         {"Boost Expo 1", "Boost Expo 2", "Boost Eq Power +", "Boost Eq Power -", "Boost Bias"}) {
        cases.push_back(Case(
            NameOf("SelfBoost", boost), With(kFull, {std::string("Apply Mode=") + boost}),
            [](int32_t x, int32_t y, int) { return kSource.pixel(x, y); }, 0, kSource, false));
    }
    for (const char* boost : {"Boost Expo 1", "Boost Expo 2", "Boost Bias"}) {
        EffectCase c = Case(NameOf("", boost) + "DiffersFromNormal",
                            With(kFull, {std::string("Apply Mode=") + boost}), nullptr);
        c.model = nullptr;
        c.references = {{kFull, 0, true}};
        cases.push_back(c);
    }
    // The default weights of 50 % (128).
    cases.push_back(Case("DefaultsMixHalfTheLayer", {}, Expect(Mix())));
    cases.push_back(
        Case("ChannelWeights", {"Red Mix=100", "Green Mix=0", "Blue Mix=99.9"}, Expect([] {
                 Mix m;
                 m.weights[0] = 256, m.weights[1] = 0, m.weights[2] = 255;
                 return m;
             }())));
    // Locked, green and blue take red's 30 % (76) whatever they hold.
    cases.push_back(
        Case("LockMixGivesRedsWeight",
             {"Lock Mix=1", "Red Mix=30", "Green Mix=90", "Blue Mix=10", "Apply Mode=Screen"},
             Expect([] {
                 Mix m;
                 m.mode = 4;
                 m.weights[0] = m.weights[1] = m.weights[2] = 76;
                 return m;
             }())));
    cases.push_back(Case("ApplyMixZeroTakesTheMixFromMode",
                         With(kFull, {"Apply Mode=Multiply", "Apply Mix=0", "Mix From=Difference"}),
                         Expect(Full(5))));
    cases.push_back(Case("OriginalOnTopSwapsTheLayers",
                         With(kFull, {"Order=Original On Top", "Apply Mode=Subtract"}), [] {
                             Mix m = Full(13);
                             m.originalOnTop = true;
                             return Expect(m);
                         }()));
    // Over a translucent source the alpha moves toward the union by the
    // alpha mix (80 % gives 204), which the lock leaves alone.
    for (int alphaMix : {0, 80, 100}) {
        Mix m = Full(0);
        m.alphaMix = int(alphaMix * 2.56);
        EffectCase c = Case("AlphaMix" + std::to_string(alphaMix),
                            With(kFull, {"Lock Mix=1", "Alpha Mix=" + std::to_string(alphaMix)}),
                            Expect(m, kTranslucent), 0, kTranslucent);
        c.premultipliedAgree = true;
        cases.push_back(c);
    }
    // The mix backs: the slider's full amount gives the plain composite (the
    // opaque layer), its negative the source; "Enable Mix Back" off leaves
    // the slider acting. By the choosers (all off, so choosing fully) the
    // maximum applies everywhere, and with the mix back off nothing does.
    const Model layer = [](int32_t x, int32_t y, int) { return kMix.pixel(x, y); };
    const Model source = [](int32_t x, int32_t y, int) { return kSource.pixel(x, y); };
    cases.push_back(Case("MixBackSliderTowardTheLayer",
                         With(kFull, {"Apply Mode=Multiply", "Mix Back/Mix Back Min=100"}), layer));
    cases.push_back(Case("MixBackSliderTowardTheSource",
                         With(kFull, {"Apply Mode=Multiply", "Mix Back/Mix Back Min=-100"}),
                         source));
    cases.push_back(
        Case("MixBackSliderActsWithMixBackOff",
             With(kFull, {"Apply Mode=Multiply", "Enable Mix Back=0", "Mix Back/Mix Back Min=100"}),
             layer));
    cases.push_back(
        Case("MixBackByChooserTakesTheMaximum",
             With(kFull, {"Apply Mode=Multiply", "Mix Back=PixelChooser", "Mix Back Max=100"}),
             [](int32_t x, int32_t y, int) {
                 return ChooserRamp(Mixed(Full(3), kSource.pixel(x, y), kMix.pixel(x, y)),
                                    kMix.pixel(x, y));
             }));
    cases.push_back(Case("MixBackByChooserOffIsNone",
                         With(kFull, {"Apply Mode=Multiply", "Mix Back=PixelChooser",
                                      "Mix Back Max=100", "Enable Mix Back=0"}),
                         Expect(Full(3))));
    // The source's alpha (opaque here) drives the maximum.
    cases.push_back(
        Case("MixBackByOriginalAlpha",
             With(kFull, {"Apply Mode=Multiply", "Mix Back=Original Alpha", "Mix Back Max=-100"}),
             source));
    // The geometry: at rest the placed layer is the layer; moved two pixels
    // right its first columns leave the source; cropped a quarter off the
    // left likewise; with no layer chosen the source itself is placed.
    cases.push_back(
        Case("GeometryAtRestIsTheLayer", With(kFull, {"Apply Geometrics to Mix Layer=1"}), layer));
    cases.push_back(Case("GeometryMovesTheLayer",
                         With(kFull, {"Apply Geometrics to Mix Layer=1", "Position XY=6,3"}),
                         [](int32_t x, int32_t y, int) {
                             return x < 2 ? kSource.pixel(x, y) : kMix.pixel(x - 2, y);
                         }));
    cases.push_back(Case(
        "GeometryCropsTheLayer",
        With(kFull, {"Apply Geometrics to Mix Layer=1", "Crop Top-Left=2,0"}),
        [](int32_t x, int32_t y, int) { return x < 2 ? kSource.pixel(x, y) : kMix.pixel(x, y); }));
    cases.push_back(Case(
        "GeometryPlacesTheSourceWithoutALayer",
        With(kFull, {"Apply Geometrics to Mix Layer=1", "Position XY=6,3", "Apply Mode=Multiply"}),
        [](int32_t x, int32_t y, int) {
            const Colour s = kSource.pixel(x, y);
            return x < 2 ? s : Blend(3, kSource.pixel(x - 2, y), s);
        },
        0, kSource, false));
    // "Source Opaque" draws a translucent layer as opaque; a soft border
    // changes the placed layer's edges.
    {
        EffectCase c = Case("GeometrySourceOpaque",
                            With(kFull, {"Apply Geometrics to Mix Layer=1", "Source Opaque=1"}),
                            Expect(Full(0), kSource, nullptr), 0, kSource, false);
        c.input = kTranslucent;
        c.model = [](int32_t x, int32_t y, int) {
            Colour c = kTranslucent.pixel(x, y);
            c.alpha = 255;
            return c;
        };
        c.premultipliedAgree = true;
        cases.push_back(c);
    }
    {
        EffectCase c = Case("GeometrySoftBorder",
                            With(kFull, {"Apply Geometrics to Mix Layer=1", "Blend=30"}), layer);
        c.model = nullptr;
        c.pixels = {{3, 3, kMix.pixel(3, 3)}};
        c.references = {{With(kFull, {"Apply Geometrics to Mix Layer=1"}), 0, true}};
        cases.push_back(c);
    }
    // Brightness: the lock gives green and blue red's values.
    {
        // The 16-bit build's tables are read at its own precision.
        EffectCase c =
            Case("LockBrightnessAndContrast",
                 {"Lock Brightness=1", "Red Brightness=20", "Lock Contrast=1", "Red Contrast=-30"},
                 nullptr);
        c.pixels = {};
        c.model = nullptr;
        c.deepTolerance = 2;
        c.references = {{{"Red Brightness=20", "Green Brightness=20", "Blue Brightness=20",
                          "Red Contrast=-30", "Green Contrast=-30", "Blue Contrast=-30"},
                         0,
                         false},
                        {{}, 0, true}};
        cases.push_back(c);
    }
    // A mix layer the host refuses: the source stands in and the host's
    // answer is returned after the render.
    {
        EffectCase c = Case("ARefusedMixLayerLeavesTheSourceInItsPlace", {"Apply Mode=Multiply"},
                            [](int32_t x, int32_t y, int) {
                                const Colour s = kSource.pixel(x, y);
                                Mix m;
                                m.mode = 3;
                                return Mixed(m, s, s);
                            });
        c.refused = {{2, 0}};
        c.status = zkthost::kHostRefused;
        cases.push_back(c);
    }
    cases.push_back(
        Case("ChooserViewInstead", {"Pixel Chooser=View Chosen Pixels"}, [](int32_t, int32_t, int) {
            return Colour{255, 255, 255, 255};
        }));
    return cases;
}

const std::vector<EffectCase> kCases = Cases();

ZKT_EFFECT_CASES(RGBBlend, kCases);

} // namespace
