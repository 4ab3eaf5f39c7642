// Composite Choker through its real plug-in files. Two equal chokes give
// two equal mattes whatever a choke does to a matte: their difference is
// clear and the source alpha less it is the source alpha, with or without
// a post blur (the blur of a clear matte is clear). That fixes every
// pixel, so the region and view rules are checked on a ramp.
#include "EffectBench.h"

namespace {

using namespace effectbench;

constexpr int kWidth = 16, kHeight = 8;

const InputFrame kRamp = Ramp(kWidth, kHeight);

// Clearly inside and clearly outside the rectangle from (4, 2) to (12, 6);
// the pixels about its edge are left out.
bool InBox(int32_t x, int32_t y) {
    return x >= 5 && x < 11 && y >= 3 && y < 5;
}
bool OffBox(int32_t x, int32_t y) {
    return x < 3 || x >= 13 || y < 1 || y >= 7;
}

Colour Cleared(Colour c) {
    c.alpha = 0;
    return c;
}

Colour Grey(Colour c) {
    return Colour{255, c.alpha, c.alpha, c.alpha};
}

Model Source() {
    return [](int32_t x, int32_t y, int) { return kRamp.pixel(x, y); };
}

Model AllCleared() {
    return [](int32_t x, int32_t y, int) { return Cleared(kRamp.pixel(x, y)); };
}

// The pixels clearly in or clearly out of the box.
std::vector<ChosenPixel> BoxPixels(bool inside, bool view) {
    std::vector<ChosenPixel> out;
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x) {
            if (!InBox(x, y) && !OffBox(x, y))
                continue;
            Colour c = kRamp.pixel(x, y);
            if (InBox(x, y) == inside)
                c = Cleared(c);
            out.push_back({x, y, view ? Grey(c) : c});
        }
    return out;
}

EffectCase Case(const char* name, std::vector<std::string> settings, Model model,
                std::vector<ChosenPixel> pixels = {}) {
    EffectCase c;
    c.name = name;
    c.effect = "ZKT CompositeChoke";
    c.settings = {"Choke 1=6", "Choke 2=6"};
    c.settings.insert(c.settings.end(), settings.begin(), settings.end());
    c.input = kRamp;
    c.model = std::move(model);
    c.pixels = std::move(pixels);
    return c;
}

const std::vector<std::string> kBox = {"Region Top-Left=4,2", "Region Bot-Right=12,6"};

std::vector<std::string> With(std::vector<std::string> a, std::vector<std::string> b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Clearly inside and outside the rectangle from far off the layer to (6, 3).
std::vector<ChosenPixel> OffLayerPixels() {
    std::vector<ChosenPixel> out;
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x) {
            const Colour c = kRamp.pixel(x, y);
            if (x <= 5 && y <= 2)
                out.push_back({x, y, Cleared(c)});
            else if (x >= 8 || y >= 5)
                out.push_back({x, y, c});
        }
    return out;
}

const EffectCase kCases[] = {
    // The default rectangle (0, 0) to (1, 1) of the layer covers the frame.
    Case("DifferenceOfEqualChokesClearsTheFrame", {"Output=Difference"}, AllCleared()),
    Case("SubtractDifferenceOfEqualChokesKeepsTheSource", {"Output=Subtract Difference"}, Source()),
    Case("PostBlurredDifferenceStaysClear", {"Output=Difference", "Post Blur=12"}, AllCleared()),
    Case("PostBlurredSubtractDifferenceKeepsTheSource",
         {"Output=Subtract Difference", "Post Blur=12", "Blur Quality=Gaussian Low"}, Source()),
    Case("InsideRectangle", With({"Output=Difference"}, kBox), nullptr, BoxPixels(true, false)),
    Case("OutsideRectangle",
         With({"Output=Difference", "Region of Interest=Outside Rectangle"}, kBox), nullptr,
         BoxPixels(false, false)),
    Case("AllIgnoresTheCorners", With({"Output=Difference", "Region of Interest=All"}, kBox),
         AllCleared()),
    // A second corner above and left of the first selects nothing.
    Case("ReversedCornersKeepTheSource",
         {"Output=Difference", "Region Top-Left=12,6", "Region Bot-Right=4,2"}, Source()),
    Case("ReversedCornersViewTheSourceAlpha",
         {"Output=Difference", "View Matte=1", "Region Top-Left=12,6", "Region Bot-Right=4,2"},
         [](int32_t x, int32_t y, int) { return Grey(kRamp.pixel(x, y)); }),
    // Corners off the layer are used as they are.
    Case("CornersOffTheLayer",
         {"Output=Difference", "Region Top-Left=-40,-40", "Region Bot-Right=6,3"}, nullptr,
         OffLayerPixels()),
    Case("ViewMatteShowsTheRebuiltAlphaInsideAndTheSourceOutside",
         With({"Output=Difference", "View Matte=1"}, kBox), nullptr, BoxPixels(true, true)),
};

ZKT_EFFECT_CASES(CompositeChoker, kCases);

} // namespace
