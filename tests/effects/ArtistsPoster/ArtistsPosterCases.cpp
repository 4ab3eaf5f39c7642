// Artist's Poster through its real plug-in files. The expected frames are
// posters worked out here on the 8-bit scale: percentages to 0..256 by
// trunc(x * 2.565), the class index from red, green and blue strictly above
// their thresholds, the soft tables and trilinear corner weights of the
// poster renderer, the class mixes toward the source, and the chooser's
// mix with the original. The 16-bit frames agree within the depth
// conversion.
#include "EffectBench.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace effectbench;

// Channel values about the thresholds of the cases: 0/1 for 0.4 %, 64 for
// 25 %, 128 for 50 %, 192 for 75 %, and the soft bands around them.
const int kValues[] = {0,   1,   2,   40,  63,  64,  65,  100, 110, 120, 127,
                       128, 129, 135, 148, 160, 191, 192, 193, 230, 254, 255};
constexpr int kValueCount = int(sizeof kValues / sizeof kValues[0]);
const InputFrame kProbe{11, 9, [](int32_t x, int32_t y) {
                            const uint8_t alphas[] = {255, 0, uint8_t(20 * x + 7 * y + 30), 200};
                            return Colour{alphas[(x + 2 * y) % 4],
                                          uint8_t(kValues[(x + 11 * y) % kValueCount]),
                                          uint8_t(kValues[(3 * x + 5 * y + 4) % kValueCount]),
                                          uint8_t(kValues[(7 * x + 2 * y + 9) % kValueCount])};
                        }};
const InputFrame kLayer{11, 9, [](int32_t x, int32_t y) {
                            return Colour{uint8_t(250 - 10 * y), uint8_t(20 * x + 3),
                                          uint8_t(200 - 15 * y), uint8_t(90 + 9 * x)};
                        }};

enum Mode { kColour = 0, kTransparent = 1, kMixLayer = 2 };
// By class index (bit 0 red, 1 green, 2 blue); the controls' names.
const char* const kNames[8] = {"Black", "Red",     "Green", "Yellow",
                               "Blue",  "Magenta", "Cyan",  "White"};

int Fixed256(double percent) {
    return int(percent * 2.565);
}

struct Poster {
    Mode modes[8] = {};
    Colour colours[8];
    double mixes[8] = {};
    double thresholds[3] = {50, 50, 50};
    double soften = 20;
    double mixOriginal = 0;
    bool layer = false;
    Poster() {
        for (int i = 0; i < 8; ++i)
            colours[i] = Colour{255, uint8_t(i & 1 ? 235 : 16), uint8_t(i & 2 ? 235 : 16),
                                uint8_t(i & 4 ? 235 : 16)};
    }
};

// s + ((q - s) * L >> 8), the shift rounding down.
uint8_t Toward(int s, int q, int L) {
    const int d = (q - s) * L;
    return uint8_t(s + (d >= 0 ? d / 256 : -((-d + 255) / 256)));
}
void TowardColour(Colour& q, const Colour& s, int L) {
    if (L <= 255) {
        q.red = Toward(s.red, q.red, L);
        q.green = Toward(s.green, q.green, L);
        q.blue = Toward(s.blue, q.blue, L);
    }
    q.alpha = s.alpha;
}
void TowardAll(Colour& q, const Colour& s, int L) {
    if (L > 255)
        return;
    q.alpha = Toward(s.alpha, q.alpha, L);
    q.red = Toward(s.red, q.red, L);
    q.green = Toward(s.green, q.green, L);
    q.blue = Toward(s.blue, q.blue, L);
}

Colour Cleared(Colour s) {
    s.alpha = 0;
    return s;
}

Model Expect(const Poster& p) {
    return [=](int32_t x, int32_t y, int) -> Colour {
        const Colour s = kProbe.pixel(x, y);
        const Colour k = p.layer ? kLayer.pixel(x, y) : s;
        const int M = Fixed256(p.mixOriginal);
        if (M >= 256)
            return s;
        int t[3], L[8];
        for (int c = 0; c < 3; ++c)
            t[c] = Fixed256(p.thresholds[c]);
        bool allColour = true;
        for (int i = 0; i < 8; ++i) {
            L[i] = 256 - std::clamp(Fixed256(p.mixes[i]), 0, 256);
            allColour = allColour && p.modes[i] == kColour;
        }
        const int v[3] = {s.red, s.green, s.blue};
        const int soften = int(p.soften);
        Colour q;
        auto byMode = [&](int c) {
            switch (p.modes[c]) {
            case kColour:
                q = p.colours[c];
                q.alpha = s.alpha;
                TowardColour(q, s, L[c]);
                break;
            case kTransparent:
                q = Cleared(s);
                TowardAll(q, s, L[c]);
                break;
            case kMixLayer:
                q = k;
                TowardAll(q, s, L[c]);
                break;
            }
        };
        if (soften == 0) {
            byMode((v[0] > t[0] ? 1 : 0) + (v[1] > t[1] ? 2 : 0) + (v[2] > t[2] ? 4 : 0));
        } else {
            // The weight of each threshold's upper side, 0..256; the ramp
            // keeps its span where a limit is cut at 0 or 255.
            int f[3];
            for (int c = 0; c < 3; ++c) {
                const int lower = std::max(t[c] - soften, 0), upper = std::min(t[c] + soften, 255);
                f[c] = v[c] <= lower   ? 0
                       : v[c] >= upper ? 256
                                       : (v[c] - lower) * 256 / (2 * soften);
            }
            const bool corner = std::all_of(f, f + 3, [](int e) { return e == 0 || e == 256; });
            const int cornerIndex = (f[0] != 0) + 2 * (f[1] != 0) + 4 * (f[2] != 0);
            uint64_t w[8], total = 0, level = 0, byKind[3] = {0, 0, 0};
            for (int i = 0; i < 8; ++i) {
                const uint64_t r = i & 1 ? f[0] : 256 - f[0], g = i & 2 ? f[1] : 256 - f[1],
                               b = i & 4 ? f[2] : 256 - f[2];
                w[i] = (r * g * b) >> 8;
                total += w[i];
                level += w[i] * uint64_t(L[i]);
                byKind[p.modes[i]] += w[i];
            }
            auto mixed = [&](uint64_t over) {
                uint64_t r = 0, g = 0, b = 0;
                for (int i = 0; i < 8; ++i)
                    if (p.modes[i] == kColour) {
                        r += w[i] * p.colours[i].red;
                        g += w[i] * p.colours[i].green;
                        b += w[i] * p.colours[i].blue;
                    }
                return Colour{s.alpha, uint8_t(r / over), uint8_t(g / over), uint8_t(b / over)};
            };
            if (allColour) {
                int weight = L[cornerIndex];
                q = corner ? p.colours[cornerIndex] : mixed(total);
                if (!corner)
                    weight = int(level / total);
                TowardColour(q, s, weight);
            } else if (corner) {
                // The corner's mode mixes it back by its weight, and the
                // soft blend's own mix once more.
                byMode(cornerIndex);
                TowardAll(q, s, L[cornerIndex]);
            } else {
                if (byKind[kColour] == total) {
                    q = mixed(total);
                } else if (byKind[kTransparent] == total) {
                    q = Cleared(s);
                } else if (byKind[kMixLayer] == total) {
                    q = k;
                } else {
                    const Colour c0 = byKind[kColour] ? mixed(byKind[kColour]) : Colour{};
                    const Colour c1 = Cleared(s);
                    auto blend = [&](uint8_t Colour::*ch) {
                        return uint8_t(
                            (byKind[0] * (c0.*ch) + byKind[1] * (c1.*ch) + byKind[2] * (k.*ch)) /
                            total);
                    };
                    q = Colour{blend(&Colour::alpha), blend(&Colour::red), blend(&Colour::green),
                               blend(&Colour::blue)};
                }
                TowardAll(q, s, int(level / total));
            }
        }
        // The chooser takes the result back toward the original by M / 256.
        auto back = [&](int e, int o) { return uint8_t(e + (o - e) * M * 4 / 1024); };
        return Colour{back(q.alpha, s.alpha), back(q.red, s.red), back(q.green, s.green),
                      back(q.blue, s.blue)};
    };
}

EffectCase Case(const char* name, std::vector<std::string> settings, const Poster& p,
                int tolerance = 0, int deepTolerance = 1) {
    EffectCase c;
    c.name = name;
    c.effect = "ZKT Artists Poster";
    c.settings = std::move(settings);
    c.input = kProbe;
    c.model = Expect(p);
    c.tolerance = tolerance;
    c.deepTolerance = deepTolerance;
    if (p.layer)
        c.layers.emplace_back("Mix Layer", kLayer);
    return c;
}

template <class F> Poster With(F f) {
    Poster p;
    f(p);
    return p;
}

const EffectCase kCases[] = {
    // Soften 20 about thresholds of 128, default colours.
    Case("Defaults", {}, Poster(), 0, 2),
    // A channel at its threshold counts as below it.
    Case("HardClasses", {"Color Soften=0"}, With([](Poster& p) { p.soften = 0; })),
    // 25 % gives 64, 75 % 192 and 0.4 % gives 1: blue 1 is not above it,
    // blue 2 is; 0.38 % gives 0, above which blue 1 lies.
    Case("ThresholdsByPercent",
         {"Color Soften=0", "Red Threshold=25", "Green Threshold=75", "Blue Threshold=0.4"},
         With([](Poster& p) {
             p.soften = 0;
             p.thresholds[0] = 25, p.thresholds[1] = 75, p.thresholds[2] = 0.4;
         })),
    Case("ThresholdJustAboveZero", {"Color Soften=0", "Blue Threshold=0.38"},
         With([](Poster& p) { p.soften = 0, p.thresholds[2] = 0.38; })),
    Case("OwnColours",
         {"Color Soften=0", "Red Color=1,2,3", "White Color=250,200,150", "Cyan Color=0,99,255"},
         With([](Poster& p) {
             p.soften = 0;
             p.colours[1] = Colour{255, 1, 2, 3};
             p.colours[7] = Colour{255, 250, 200, 150};
             p.colours[6] = Colour{255, 0, 99, 255};
         })),
    // Transparent gives alpha 0; Mix Layer takes the layer's pixel.
    Case("TransparentAndMixLayer", {"Color Soften=0", "Red=Transparent", "Blue=Mix Layer"},
         With([](Poster& p) {
             p.soften = 0;
             p.modes[1] = kTransparent, p.modes[4] = kMixLayer;
             p.layer = true;
         })),
    // With no layer named the source stands in.
    Case("MixLayerWithoutALayer", {"Color Soften=0", "Black=Mix Layer", "White=Mix Layer"},
         With([](Poster& p) {
             p.soften = 0;
             p.modes[0] = p.modes[7] = kMixLayer;
         })),
    // 0 gives the class colour, 100 the source pixel, between a share.
    Case("ClassMixes", {"Color Soften=0", "Red Mix=100", "Green Mix=50", "White Mix=12.5"},
         With([](Poster& p) {
             p.soften = 0;
             p.mixes[1] = 100, p.mixes[2] = 50, p.mixes[7] = 12.5;
         })),
    Case("ClassMixesOfOtherModes",
         {"Color Soften=0", "Red=Transparent", "Red Mix=50", "Blue=Mix Layer", "Blue Mix=30"},
         With([](Poster& p) {
             p.soften = 0;
             p.modes[1] = kTransparent, p.mixes[1] = 50;
             p.modes[4] = kMixLayer, p.mixes[4] = 30;
             p.layer = true;
         })),
    // 9.9 softens by 9.
    Case("SoftenTruncates", {"Color Soften=9.9"}, With([](Poster& p) { p.soften = 9; }), 0, 2),
    // Wider than a threshold: the ramp keeps its span and jumps at 255.
    Case("SoftenBeyondTheThresholds", {"Color Soften=200", "Red Threshold=25"},
         With([](Poster& p) { p.soften = 200, p.thresholds[0] = 25; }), 0, 2),
    Case("SoftWithMixes", {"Color Soften=30", "Magenta Mix=40", "Black Mix=100"},
         With([](Poster& p) {
             p.soften = 30;
             p.mixes[5] = 40, p.mixes[0] = 100;
         }),
         0, 2),
    // Soft bands across colour, transparent and layer classes.
    Case("SoftAcrossModes",
         {"Color Soften=25", "Green=Transparent", "Yellow=Mix Layer", "White=Transparent",
          "Cyan Mix=60"},
         With([](Poster& p) {
             p.soften = 25;
             p.modes[2] = p.modes[7] = kTransparent, p.modes[3] = kMixLayer;
             p.mixes[6] = 60;
             p.layer = true;
         }),
         0, 2),
    // From about 99.805 % the source is copied whatever the classes say.
    Case("MixWithOriginalAll", {"Mix with Original=100", "Black=Transparent", "Red Mix=30"},
         With([](Poster& p) {
             p.mixOriginal = 100;
             p.modes[0] = kTransparent, p.mixes[1] = 30;
         })),
    Case("MixWithOriginalAlmostAll", {"Mix with Original=99.9", "Color Soften=0"},
         With([](Poster& p) { p.mixOriginal = 99.9, p.soften = 0; })),
    // The chooser's mix rounds its own way.
    Case("MixWithOriginalHalf", {"Mix with Original=50", "Color Soften=0"},
         With([](Poster& p) { p.mixOriginal = 50, p.soften = 0; }), 1, 2),
    // The chooser's view wins over the copy: every pixel is chosen.
    [] {
        EffectCase c =
            Case("ChooserViewInstead",
                 {"Mix with Original=100", "Pixel Chooser=View Chosen Pixels"}, Poster());
        c.model = [](int32_t, int32_t, int) { return Colour{255, 255, 255, 255}; };
        c.deepTolerance = 0;
        return c;
    }(),
    // Blurs of a solid frame leave it as it was.
    [] {
        EffectCase c;
        c.name = "BlursOfASolidFrame";
        c.effect = "ZKT Artists Poster";
        c.settings = {"Color Soften=0", "Pre Blur=3", "Post Blur=2", "Blur Transparency=2"};
        c.input = Solid(9, 6, Colour{180, 200, 90, 140});
        c.model = [](int32_t, int32_t, int) { return Colour{180, 235, 16, 235}; };
        return c;
    }(),
};

ZKT_EFFECT_CASES(ArtistsPoster, kCases);

} // namespace
