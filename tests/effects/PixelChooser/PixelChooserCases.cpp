// Pixel Chooser through its real 8-bit file, asked for both depths. With
// the matte channel "None" and the shape "All" the choosers limit nothing;
// a hard rectangle (no region blend) then chooses exactly its pixels.
#include "EffectBench.h"

namespace {

using namespace effectbench;

// InBox, OffBox and FarFromTheEdge hold literal coordinates picked for this 16 x 8 frame, so a
// change of size means revising all three.
constexpr int kWidth = 16, kHeight = 8;

// BoxPixels reads this frame while kCases is being initialised, so it must stay defined above that
// array.
const InputFrame kRamp = Ramp(kWidth, kHeight);

Colour WithAlpha(Colour c, uint8_t alpha) {
    c.alpha = alpha;
    return c;
}

const Colour kWhite{255, 255, 255, 255};
const Colour kBlack{255, 0, 0, 0};

// Clearly inside and clearly outside the rectangle from (4, 2) to (12, 6).
bool InBox(int32_t x, int32_t y) {
    // Keeps one pixel clear of each side: columns 5 to 10 and rows 3 and 4, 12 pixels in all.
    return x >= 5 && x < 11 && y >= 3 && y < 5;
}
// Leaves out columns 3 to 12 of rows 1 to 6, which gives 68 pixels. A pixel in neither set, such
// as (4, 3), lies too near the border to be judged.
bool OffBox(int32_t x, int32_t y) {
    return x < 3 || x >= 13 || y < 1 || y >= 7;
}

// Lists 80 of the 128 pixels; the 48 around the border carry no expectation. The flag handed to
// value is true inside the rectangle.
std::vector<ChosenPixel> BoxPixels(std::function<Colour(Colour, bool)> value) {
    std::vector<ChosenPixel> out;
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x)
            if (InBox(x, y) || OffBox(x, y))
                out.push_back({x, y, value(kRamp.pixel(x, y), InBox(x, y))});
    return out;
}

// A case gives either a model for the whole frame or a null model with a list of pixels.
EffectCase Case(const char* name, std::vector<std::string> settings, InputFrame input, Model model,
                std::vector<ChosenPixel> pixels = {}, int tolerance = 0) {
    EffectCase c;
    c.name = name;
    c.effect = "ZKT Pixel Chooser";
    c.extension = ".ab8";
    c.settings = std::move(settings);
    c.input = std::move(input);
    c.model = std::move(model);
    c.pixels = std::move(pixels);
    c.tolerance = tolerance;
    return c;
}

// Reads kRamp and not the case's own input, so it suits only cases that render kRamp. The function
// is captured by copy because the model outlives this call.
Model OfSource(std::function<Colour(Colour)> f) {
    return [f](int32_t x, int32_t y, int) { return f(kRamp.pixel(x, y)); };
}

// The shape is not set here, so these cases rest on its default.
std::vector<std::string> Unlimited(const char* output) {
    return {"Channel=None", std::string("Output=") + output};
}

// The corners must agree with the margins written into InBox and OffBox.
std::vector<std::string> Box(const char* output) {
    return {"Channel=None",   "Shape=Inside Rectangle", "Top-Left=4,2",
            "Bot-Right=12,6", "Region Blend=0",         std::string("Output=") + output};
}

// Black on the left half, white on the right: a luma matte with a hard
// level step stays 0 and 255 far from the edge whatever the pre-blur.
const InputFrame kHalves{kWidth, kHeight, [](int32_t x, int32_t) {
                             // Columns 0 to 7 are black and 8 to 15 white. Alpha is 255 on both
                             // sides, so only the colour can tell them apart.
                             const uint8_t v = x < kWidth / 2 ? 0 : 255;
                             return Colour{255, v, v, v};
                         }};

// Columns 1 and 14 are each six columns from the nearest pixel of the other half, which leaves
// room for a blur of 2. Black keeps its colour and loses its alpha.
std::vector<ChosenPixel> FarFromTheEdge() {
    std::vector<ChosenPixel> out;
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x : {0, 1, 14, 15})
            out.push_back({x, y, x < kWidth / 2 ? Colour{0, 0, 0, 0} : kWhite});
    return out;
}

// Unlike the other setting lists this one leaves the matte channel at its default.
std::vector<std::string> LumaAlpha(std::vector<std::string> blur) {
    std::vector<std::string> s = {"Output=Alpha Channel"};
    s.insert(s.end(), blur.begin(), blur.end());
    return s;
}

// With everything chosen, Alpha Channel and Screen Alpha give the same frame; the rectangle
// separates them, since outside it the first writes 0 and the second keeps the source's alpha.
const EffectCase kCases[] = {
    Case("UnlimitedAlphaChannelIsOpaque", Unlimited("Alpha Channel"), kRamp,
         OfSource([](Colour c) { return WithAlpha(c, 255); })),
    Case("UnlimitedScreenAlphaIsOpaque", Unlimited("Screen Alpha"), kRamp,
         OfSource([](Colour c) { return WithAlpha(c, 255); })),
    Case("UnlimitedStencilAlphaIsClear", Unlimited("Stencil Alpha"), kRamp,
         OfSource([](Colour c) { return WithAlpha(c, 0); })),
    Case("UnlimitedMultiplyAlphaKeepsTheSource", Unlimited("Multiply Alpha"), kRamp,
         OfSource([](Colour c) { return c; })),
    Case("UnlimitedBWMatteIsWhite", Unlimited("B-W Matte"), kRamp,
         OfSource([](Colour) { return kWhite; })),
    Case("UnlimitedMaskUnchosenKeepsTheSource", Unlimited("Mask Unchosen Pixels"), kRamp,
         OfSource([](Colour c) { return c; })),
    Case("RectangleAlphaChannel", Box("Alpha Channel"), kRamp, nullptr,
         BoxPixels([](Colour c, bool in) { return WithAlpha(c, in ? 255 : 0); })),
    Case("RectangleStencilAlpha", Box("Stencil Alpha"), kRamp, nullptr,
         BoxPixels([](Colour c, bool in) { return WithAlpha(c, in ? 0 : c.alpha); })),
    Case("RectangleScreenAlpha", Box("Screen Alpha"), kRamp, nullptr,
         BoxPixels([](Colour c, bool in) { return WithAlpha(c, in ? 255 : c.alpha); })),
    Case("RectangleMultiplyAlpha", Box("Multiply Alpha"), kRamp, nullptr,
         BoxPixels([](Colour c, bool in) { return WithAlpha(c, in ? c.alpha : 0); })),
    Case("RectangleBWMatte", Box("B-W Matte"), kRamp, nullptr,
         BoxPixels([](Colour, bool in) { return in ? kWhite : kBlack; })),
    // An unchosen pixel is pulled halfway to opaque red.
    Case("RectangleMaskUnchosen", Box("Mask Unchosen Pixels"), kRamp, nullptr,
         BoxPixels([](Colour c, bool in) {
             if (in)
                 return c;
             // The int parameters keep the difference signed, and the division truncates toward
             // zero: 100 toward 255 gives 177, 101 toward 0 gives 51. The case's tolerance of 1
             // absorbs a different rounding.
             auto half = [](int from, int to) { return uint8_t(from + (to - from) / 2); };
             return Colour{half(c.alpha, 255), half(c.red, 255), half(c.green, 0), half(c.blue, 0)};
         }),
         1),
    Case("LumaMatteWithoutPreBlur", LumaAlpha({}), kHalves, nullptr, FarFromTheEdge()),
    Case("LumaMatteAfterAPyramidPreBlur", LumaAlpha({"Pre Blur=2"}), kHalves, nullptr,
         FarFromTheEdge()),
    Case("LumaMatteAfterASmootherPyramidPreBlur",
         LumaAlpha({"Pre Blur=2", "Blur Quality=Pyramid Smoother"}), kHalves, nullptr,
         FarFromTheEdge()),
    Case("LumaMatteAfterAGaussianPreBlur", LumaAlpha({"Pre Blur=2", "Blur Quality=Gaussian High"}),
         kHalves, nullptr, FarFromTheEdge()),
};

ZKT_EFFECT_CASES(PixelChooser, kCases);

} // namespace
