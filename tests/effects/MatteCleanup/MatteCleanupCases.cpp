// Matte Cleanup through its real plug-in files. The levels snap is worked
// here as described: left to right in place over the rectangle (its last
// column excepted), each alpha compared with the alphas Spread pixels
// either way; the levels come from the percentages (x 2.555 in 8 bits,
// x 327.685 in 16). The choke grows or shrinks a hard edge by |Choke| x
// 0.0255 pixels (0.0256 in 16 bits).
#include "EffectBench.h"
#include "PixelDepth.h"

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

using namespace effectbench;
using zkthost::Channel16To8;
using zkthost::Channel8To16;

constexpr int kWidth = 16, kHeight = 8;
// Flat nearly clear and nearly opaque runs with edges between them.
constexpr uint8_t kAlphas[kWidth] = {10,  12, 10, 10, 120, 245, 243, 245,
                                     245, 60, 10, 10, 250, 250, 250, 8};

const InputFrame kMatte{
    kWidth, kHeight, [](int32_t x, int32_t y) {
        const uint8_t a = uint8_t(kAlphas[(x + y) % kWidth]);
        return Colour{a, uint8_t(15 * x), uint8_t(30 * y), uint8_t(200 - 9 * x)};
    }};

struct Snap {
    float black = 0, white = 100, gain = 80;
    int spread = 1;
    // The rectangle in pixels: top, left, bottom, right.
    int top = 0, left = 0, bottom = kHeight, right = kWidth;
    bool showMatte = false;
};

int Level(float percent, int depth) {
    return depth == 8 ? int(percent * 2.555f) : int(percent * 327.685f);
}

// The frame's alphas after the snap, at the depth's own scale.
std::vector<int> Snapped(const Snap& s, int depth) {
    const int full = depth == 8 ? 255 : 0x8000;
    std::vector<int> a(size_t(kWidth * kHeight));
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const uint8_t v = kMatte.pixel(x, y).alpha;
            a[size_t(y * kWidth + x)] = depth == 8 ? v : Channel8To16(v);
        }
    const int gain = Level(s.gain, depth), black = Level(s.black, depth);
    const int white = Level(s.white, depth);
    if (s.black == 0 && s.white == 100)
        return a;
    for (int y = s.top; y < s.bottom; ++y) {
        int* row = &a[size_t(y * kWidth)];
        for (int x = s.left; x <= s.right - 2; ++x) {
            const int left = row[x - std::min(s.spread, x)];
            const int right = row[x + std::min(s.spread, kWidth - 1 - x)];
            if (std::abs(row[x] - left) < gain && std::abs(row[x] - right) < gain) {
                if (row[x] <= black)
                    row[x] = 0;
                else if (row[x] >= white)
                    row[x] = full;
            }
        }
    }
    return a;
}

Model Expect(Snap s) {
    return [=](int32_t x, int32_t y, int depth) {
        const std::vector<int> a = Snapped(s, depth);
        const int v = a[size_t(y * kWidth + x)];
        const uint8_t alpha = depth == 8 ? uint8_t(v) : Channel16To8(uint16_t(v));
        if (s.showMatte)
            return Colour{255, alpha, alpha, alpha};
        Colour c = kMatte.pixel(x, y);
        c.alpha = alpha;
        return c;
    };
}

// An opaque band over columns 8 to 15 of a clear frame.
const InputFrame kBand{
    24, 4, [](int32_t x, int32_t y) {
        return Colour{uint8_t(x >= 8 && x < 16 ? 255 : 0), uint8_t(10 * x), uint8_t(50 * y), 77};
    }};

// Choke 100 and -100 move the band's edges 2.55 pixels (2.56 in 16 bits):
// two pixels whole, the third by the fraction.
Model ExpectChoke(bool grow) {
    return [=](int32_t x, int32_t y, int depth) {
        const float fraction = depth == 8 ? 0.55f : 0.56f;
        // Distance into the band (positive) or out of it (negative) from its edge.
        const int inside = x < 12 ? x - 8 : 15 - x;
        float a;
        if (grow)
            a = inside >= -2 ? 1.0f : inside == -3 ? fraction : 0.0f;
        else
            a = inside >= 3 ? 1.0f : inside == 2 ? 1.0f - fraction : 0.0f;
        Colour c = kBand.pixel(x, y);
        c.alpha = uint8_t(std::lround(a * 255.0f));
        return c;
    };
}

EffectCase Case(const char* name, std::vector<std::string> settings, Model model,
                InputFrame input = kMatte, int tolerance = 1) {
    EffectCase c;
    c.name = name;
    c.effect = "ZKT Matte Cleanup";
    c.settings = std::move(settings);
    c.input = std::move(input);
    c.model = std::move(model);
    c.tolerance = tolerance;
    return c;
}

Snap Levels(float black, float white, float gain, int spread) {
    Snap s;
    s.black = black, s.white = white, s.gain = gain, s.spread = spread;
    return s;
}

Snap Inside(Snap s, int top, int left, int bottom, int right) {
    s.top = top, s.left = left, s.bottom = bottom, s.right = right;
    return s;
}

Snap ShowingMatte(Snap s) {
    s.showMatte = true;
    return s;
}

const std::vector<std::string> kSnap = {"Black=20", "White=80", "Gain=30", "Spread=1"};

std::vector<std::string> With(std::vector<std::string> a, std::vector<std::string> b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const EffectCase kCases[] = {
    Case("DefaultsLeaveTheLayer", {}, Expect(Snap{})),
    Case("FlatRunsSnap", kSnap, Expect(Levels(20, 80, 30, 1))),
    Case("WideSpread", {"Black=20", "White=80", "Gain=30", "Spread=3"},
         Expect(Levels(20, 80, 30, 3))),
    // Spread 0 compares each pixel with itself: every low or high alpha snaps.
    Case("SpreadZeroSnapsEveryEnd", {"Black=20", "White=80", "Gain=1", "Spread=0"},
         Expect(Levels(20, 80, 1, 0))),
    Case("GainZeroSnapsNothing", {"Black=20", "White=80", "Gain=0"}, Expect(Snap{})),
    Case("OnlyInsideTheRectangle",
         With(kSnap, {"Region of Interest Top-Left=2,1", "Region of Interest Bot-Right=10,5"}),
         Expect(Inside(Levels(20, 80, 30, 1), 1, 2, 5, 10))),
    // The top-left point right of and below the bottom-right: nothing changes.
    Case("CrossedCornersChangeNothing",
         With(kSnap, {"Region of Interest Top-Left=12,6", "Region of Interest Bot-Right=4,2"}),
         Expect(Snap{})),
    Case("ShowMatteIsOpaqueGreyOfTheCleanedAlpha", With(kSnap, {"Output=Show Matte"}),
         Expect(ShowingMatte(Levels(20, 80, 30, 1)))),
    // A box average of an even alpha is that alpha.
    Case(
        "BlendKeepsAnEvenMatte", {"Blend=2"},
        [](int32_t, int32_t, int) {
            return Colour{90, 10, 20, 30};
        },
        Solid(kWidth, kHeight, Colour{90, 10, 20, 30})),
    Case("ChokeGrows", {"Choke=100"}, ExpectChoke(true), kBand, 3),
    Case("ChokeShrinks", {"Choke=-100"}, ExpectChoke(false), kBand, 3),
};

ZKT_EFFECT_CASES(MatteCleanup, kCases);

} // namespace
