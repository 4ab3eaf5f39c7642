// Light Wrap end to end: an opaque grey block on a clear frame, wrapped
// with a flat or graded background. The wrap's alpha is the inverted
// matte box-blurred by Width (computed here from the box weights), kept
// inside the foreground; the views show it alone, on black or applied.
#include "EffectBench.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace effectbench;

const char* const kWrap = "ZKT Light Wrap";
constexpr int32_t kW = 12, kH = 8;

bool Inside(int32_t x, int32_t y) {
    return x >= 2 && x <= 9 && y >= 1 && y <= 6;
}
Colour Foreground(int32_t x, int32_t y) {
    return Inside(x, y) ? Colour{255, 100, 100, 100} : Colour{0, 0, 0, 0};
}
const InputFrame kForeground{kW, kH, Foreground};

const Colour kFlat{255, 200, 60, 20};
const InputFrame kFlatBackground{kW, kH, [](int32_t, int32_t) { return kFlat; }};
// Three columns narrower, graded across.
Colour Graded(int32_t x, int32_t) {
    return Colour{255, uint8_t(20 * x + 10), 80, 40};
}
const InputFrame kNarrowBackground{kW - 3, kH, Graded};

using Plane = std::vector<std::vector<int>>;

// One box pass along rows with edge repetition, rounded; radius r whole.
Plane BoxRows(const Plane& p, int r) {
    Plane out = p;
    const int w = int(p[0].size());
    for (size_t y = 0; y < p.size(); ++y)
        for (int x = 0; x < w; ++x) {
            int sum = 0;
            for (int o = -r; o <= r; ++o)
                sum += p[y][size_t(std::clamp(x + o, 0, w - 1))];
            out[y][size_t(x)] = int(std::floor(double(sum) / (2 * r + 1) + 0.5));
        }
    return out;
}
Plane Transposed(const Plane& p) {
    Plane t(p[0].size(), std::vector<int>(p.size()));
    for (size_t y = 0; y < p.size(); ++y)
        for (size_t x = 0; x < p[0].size(); ++x)
            t[x][y] = p[y][x];
    return t;
}

// The inverted matte blurred by rx across and ry down.
int Matte(int32_t x, int32_t y, int rx, int ry, int w = kW, int h = kH,
          bool (*inside)(int32_t, int32_t) = Inside) {
    Plane m(size_t(h), std::vector<int>(size_t(w), 0));
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            m[size_t(j)][size_t(i)] = inside(i, j) ? 0 : 255;
    if (rx > 0)
        m = BoxRows(m, rx);
    if (ry > 0)
        m = Transposed(BoxRows(Transposed(m), ry));
    return m[size_t(y)][size_t(x)];
}

int Mul255(int a, int b) {
    const int t = a * b + 128;
    return (t + (t >> 8)) >> 8;
}

// Wrap Only over the flat background: its colour at the wrap's alpha
// inside the foreground.
Model WrapOnly(Colour background, int r) {
    return [background, r](int32_t x, int32_t y, int) {
        Colour c = background;
        c.alpha = uint8_t(std::min(Matte(x, y, r, r), int(Foreground(x, y).alpha)));
        return c;
    };
}

EffectCase Case(const char* name, std::vector<std::string> settings, Model model,
                int tolerance = 1) {
    EffectCase c{name, kWrap, std::move(settings), 0, kForeground};
    c.extension = ".ab8";
    c.layers.emplace_back("Background", kFlatBackground);
    c.model = std::move(model);
    c.tolerance = tolerance;
    return c;
}

const std::vector<std::string> kPlain = {"Softness=0", "Width=2"};
std::vector<std::string> Plain(std::vector<std::string> more) {
    more.insert(more.begin(), kPlain.begin(), kPlain.end());
    return more;
}

Colour Source(int32_t x, int32_t y, int) {
    return Foreground(x, y);
}

EffectCase NoBackground() {
    EffectCase c = Case("NoBackgroundGivesTheSource", Plain({}), Source, 0);
    c.withoutPixels = {{3, 0}};
    return c;
}

// Lighten of the flat background onto the grey, weighted by the wrap.
EffectCase NormalLighten() {
    EffectCase c = Case("NormalAppliesTheWrapInsideTheEdge", Plain({}), nullptr, 2);
    const auto at = [](int32_t x, int32_t y) {
        const int a = Matte(x, y, 2, 2);
        auto mix = [a](int s, int t) { return uint8_t(s + ((t - s) * a + 127) / 255); };
        return ChosenPixel{x, y, Colour{255, mix(100, 200), mix(100, 100), mix(100, 100)}};
    };
    // Deep inside the wrap does not reach: the source.
    c.pixels = {at(5, 3), at(2, 3), at(3, 1), at(2, 1), at(6, 6)};
    return c;
}

// A background 3 columns narrower sits one column right (offset -1),
// clear beyond it.
EffectCase NarrowBackground() {
    EffectCase c = Case("ANarrowerBackgroundIsCentredTowardZero", Plain({"View=Wrap Only"}),
                        [](int32_t x, int32_t y, int) {
                            const int32_t bx = x - 1;
                            const bool in = bx >= 0 && bx < kW - 3;
                            Colour col = in ? Graded(bx, y) : Colour{0, 0, 0, 0};
                            const int a = Mul255(Matte(x, y, 2, 2), col.alpha);
                            col.alpha = uint8_t(std::min(a, int(Foreground(x, y).alpha)));
                            return col;
                        });
    c.layers = {{"Background", kNarrowBackground}};
    return c;
}

// Half the resolution with pixels twice as wide: Width 10 blurs the matte
// by 10 across and 5 down. The host's half-resolution layers hold every
// second pixel of the 48 x 24 frames.
constexpr int32_t kHalfW = 24, kHalfH = 12;
bool InsideHalf(int32_t x, int32_t y) {
    return x >= 8 && x <= 15 && y >= 3 && y <= 8;
}
EffectCase Downsampled() {
    const InputFrame fg{
        2 * kHalfW, 2 * kHalfH, [](int32_t x, int32_t y) {
            return InsideHalf(x / 2, y / 2) ? Colour{255, 100, 100, 100} : Colour{0, 0, 0, 0};
        }};
    EffectCase c{"DownsampledWidthFollowsThePixelShape",
                 kWrap,
                 {"Softness=0", "Width=10", "View=Wrap Only"},
                 0,
                 fg};
    c.extension = ".ab8";
    c.layers.emplace_back(
        "Background", InputFrame{2 * kHalfW, 2 * kHalfH, [](int32_t, int32_t) { return kFlat; }});
    c.downsampleX = {1, 2};
    c.downsampleY = {1, 2};
    c.pixelAspect = {2, 1};
    c.tolerance = 1;
    c.model = [](int32_t x, int32_t y, int) {
        Colour col = kFlat;
        const int a = Matte(x, y, 10, 5, kHalfW, kHalfH, InsideHalf);
        col.alpha = uint8_t(InsideHalf(x, y) ? a : 0);
        return col;
    };
    return c;
}

// Pixels 65535 times as wide as tall stretch Width 2 past the widest blur
// across: it stops at the widest (32767), which reaches past the frame.
EffectCase WidePixels() {
    EffectCase c =
        Case("WidePixelsBlurAtMostTheWidestBlurAcross", Plain({"View=Wrap Only"}),
             [](int32_t x, int32_t y, int) {
                 Colour col = kFlat;
                 col.alpha = uint8_t(std::min(Matte(x, y, 32767, 2), int(Foreground(x, y).alpha)));
                 return col;
             });
    c.pixelAspect = {65535, 1};
    return c;
}

const EffectCase kCases[] = {
    NoBackground(),
    Case("MixFullGivesTheSource", Plain({"Mix with Original=100"}), Source, 0),
    Case("WidthBelowAHundredthOfAPixelGivesTheSource", {"Width=0.04"}, Source, 0),
    Case("WrapOnlyKeepsTheBandInsideTheMatte", Plain({"View=Wrap Only"}), WrapOnly(kFlat, 2)),
    Case("WrapOnBlackShowsTheBandOnBlack", Plain({"View=Wrap On Black"}),
         [](int32_t x, int32_t y, int) {
             const int m = std::min(Matte(x, y, 2, 2), int(Foreground(x, y).alpha));
             if (m == 0)
                 return Colour{255, 0, 0, 0};
             if (m == 255)
                 return kFlat;
             return Colour{255, uint8_t(Mul255(kFlat.red, m)), uint8_t(Mul255(kFlat.green, m)),
                           uint8_t(Mul255(kFlat.blue, m))};
         }),
    Case("LightnessMinusOneHalvesTheBackground", Plain({"View=Wrap Only", "Lightness=-1"}),
         WrapOnly(Colour{255, 100, 30, 10}, 2)),
    Case("LightnessOneLightensItHalfWayToWhite", Plain({"View=Wrap Only", "Lightness=1"}),
         WrapOnly(Colour{255, 227, 157, 137}, 2)),
    WithReference(Case("LightnessWithinAHundredthChangesNothing",
                       Plain({"View=Wrap Only", "Lightness=0.005"}), WrapOnly(kFlat, 2)),
                  Plain({"View=Wrap Only"}), false),
    // Softening a flat background leaves it flat inside; its alpha fades at
    // the frame's edges only where the box reaches past them, which the
    // edge repetition prevents.
    Case("SoftnessKeepsAFlatBackground", {"Softness=3", "Width=2", "View=Wrap Only"},
         WrapOnly(kFlat, 2)),
    NormalLighten(),
    WithReference(Case("BoostExpoOneRenders", Plain({"Apply Mode=Boost Expo 1"}), nullptr),
                  Plain({}), true),
    WithReference(Case("FiftyFiftyMixRenders", Plain({"Apply Mode=50 50 Mix"}), nullptr),
                  Plain({"Apply Mode=Boost Expo 1"}), true),
    NarrowBackground(),
    Downsampled(),
    WidePixels(),
};
ZKT_EFFECT_CASES(LightWrap, kCases);

} // namespace
