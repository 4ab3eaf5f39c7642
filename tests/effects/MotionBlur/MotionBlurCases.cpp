// Motion Blur through its real plug-in files over a textured square that
// moves two pixels per frame to the right across a still background, with
// a second square under the "FG Mask Layer" moving the other way: the
// frames it checks out, the paths that leave the input, the smear and the
// sharpening, the foreground pass, the finishing steps and the chooser.
#include "EffectBench.h"

#include <algorithm>
#include <cmath>

namespace {

using namespace effectbench;

// Draws a synthetic clip in which any pixel of any frame can be computed, renders it with one set
// of settings per case and checks the result. FrameColour is both the input and the expected
// source, so a case can demand an exact copy through a model. Where the smear has no simple
// formula, the case names reference renders it must equal or differ from; "Mix with Original=100"
// serves there as the plain copy. The small builders start from Case and change the fields they
// need, and kCases collects them.
constexpr char kEffect[] = "ZKT MotionBlur";
constexpr int32_t kWidth = 24;
constexpr int32_t kHeight = 16;
constexpr int32_t kClip = 12;

// Six columns wide and six rows high: columns 2 to 7 in frame 0, 10 to 15 in frame 4. In frame 11
// it starts at column 24 and has left the frame.
bool InMain(int32_t x, int32_t y, int32_t frame) {
    const int32_t left = 2 + 2 * frame;
    return x >= left && x < left + 6 && y >= 2 && y < 8;
}

bool InForeground(int32_t x, int32_t y, int32_t frame) {
    // Columns 16 to 20 in frame 0, 8 to 12 in frame 4. Its rows 9 to 13 never meet the main
    // square's rows 2 to 7.
    const int32_t left = 16 - 2 * frame;
    return x >= left && x < left + 5 && y >= 9 && y < 14;
}

// Inside a square the colour depends on the position within that square, so the texture travels
// with it; the background ignores the frame. The factors keep each channel within 0 to 255 at the
// present sizes. A wider main square would wrap: column 9 would give red 220 - 225.
Colour FrameColour(int32_t x, int32_t y, int32_t frame) {
    if (InForeground(x, y, frame)) {
        const int32_t u = x - (16 - 2 * frame), v = y - 9;
        return Colour{255, uint8_t(30 + 40 * v), uint8_t(230 - 35 * u), 200};
    }
    if (InMain(x, y, frame)) {
        const int32_t u = x - (2 + 2 * frame), v = y - 2;
        return Colour{255, uint8_t(220 - 25 * u), uint8_t(50 + 30 * v), uint8_t(40 + 20 * (u ^ v))};
    }
    return Colour{255, uint8_t(60 + 2 * x), 90, uint8_t(100 + 3 * y)};
}

// White over the foreground square, black elsewhere; opaque.
Colour MaskColour(int32_t x, int32_t y, int32_t frame) {
    // Red, green and blue are equal and alpha is full everywhere, so the Alpha channel selects the
    // whole frame where the other mask channels select the square.
    const uint8_t v = InForeground(x, y, frame) ? 255 : 0;
    return Colour{255, v, v, v};
}

InputFrame Moving(int32_t width = kWidth, int32_t height = kHeight) {
    InputFrame in;
    in.width = width;
    in.height = height;
    in.atFrame = FrameColour;
    in.firstFrame = 0;
    in.lastFrame = kClip - 1;
    return in;
}

InputFrame Still() {
    InputFrame in = Moving();
    // Answers with frame 3 whatever frame is asked for, so no motion can be found between any two.
    in.atFrame = [](int32_t x, int32_t y, int32_t) { return FrameColour(x, y, 3); };
    return in;
}

InputFrame MaskLayer() {
    InputFrame in = Moving();
    in.atFrame = MaskColour;
    return in;
}

Model Source(int32_t frame) {
    return [frame](int32_t x, int32_t y, int) { return FrameColour(x, y, frame); };
}

// The builders below write frame 4 into their references, so a case at another frame needs
// references of its own, as LastFrame shows.
EffectCase Case(const char* name, std::vector<std::string> settings, int32_t frame = 4) {
    EffectCase c;
    c.name = name;
    c.effect = kEffect;
    c.settings = std::move(settings);
    c.frame = frame;
    c.input = Moving();
    c.duration = kClip;
    // Smeared and foreground pixels: one 8-bit level between the depths.
    c.tolerance = 1;
    // The smear samples between pixels along motion the two depths
    // estimate from frames that differ by their rounding.
    c.sampledAgree = true;
    return c;
}

// The frame as the input: a copy, whatever else happens.
EffectCase Copy(const char* name, std::vector<std::string> settings, int32_t frame = 4) {
    EffectCase c = Case(name, std::move(settings), frame);
    c.model = Source(frame);
    return c;
}

// A render that smears: it differs from the input's copy, and equals the
// render of the given settings (or none).
EffectCase Smeared(const char* name, std::vector<std::string> settings,
                   std::vector<std::string> same = {}, bool sameGiven = false) {
    // In a reference the last value tells whether the renders must differ (true) or match (false).
    EffectCase c = Case(name, std::move(settings));
    // The copy at the same frame; without this check a render that did nothing could pass.
    c.references.push_back({{"Mix with Original=100"}, 4, true});
    // An empty list is a valid reference, the defaults, so a separate flag tells whether one was
    // given.
    if (sameGiven)
        c.references.push_back({same, 4, false});
    return c;
}

// Differs from the default render.
EffectCase Changed(const char* name, std::vector<std::string> settings,
                   std::vector<std::string> base = {}) {
    // The sharpening cases pass the copy as base, since differing from the default smear would not
    // show that the source was changed.
    EffectCase c = Case(name, std::move(settings));
    c.references.push_back({base, 4, true});
    return c;
}

std::vector<std::string> WithMask(std::vector<std::string> more = {}) {
    // The foreground amount is 0 on a new instance, so it is set here before the case's own
    // settings are added.
    std::vector<std::string> s = {"FG Motion Blur Amt=1"};
    s.insert(s.end(), more.begin(), more.end());
    return s;
}

EffectCase Foreground(const char* name, std::vector<std::string> settings, bool differsFromMain) {
    EffectCase c = Case(name, WithMask(std::move(settings)));
    c.layers = {{"FG Mask Layer", MaskLayer()}};
    // The reference has no settings, so its foreground amount is 0 and a difference comes from the
    // foreground controls.
    c.references.push_back({{}, 4, differsFromMain});
    return c;
}

EffectCase CheckedOutAtTimeZero() {
    EffectCase c = Case("AtTimeZeroFramesZeroToThreeAndTheMaskAtZeroAndOne", {}, 0);
    c.layers = {{"FG Mask Layer", MaskLayer()}};
    c.settings = WithMask();
    c.ownLayerCheckouts = true;
    // The held source layer at the current time, four frames, the mask twice.
    c.checkouts =
        std::vector<EffectCase::Checkout>{{2, 0}, {2, 0}, {2, 1}, {2, 2}, {2, 3}, {7, 0}, {7, 1}};
    return c;
}

EffectCase LastFrame() {
    EffectCase c = Smeared("TheLastFrameOfTheClip", {});
    // In frame 11 both squares are outside the picture, the main one from column 24 on and the
    // foreground one up to column -2. Frame 10 still shows a part of each. The references are
    // replaced because those of Smeared are for frame 4.
    c.frame = kClip - 1;
    c.references = {{{"Mix with Original=100"}, kClip - 1, true}};
    return c;
}

EffectCase StillClip() {
    EffectCase c = Case("AStillClipIsLeftAsItIs", {});
    c.input = Still();
    // The case renders frame 4, but the still input holds frame 3's picture there.
    c.model = Source(3);
    return c;
}

EffectCase Aborted() {
    EffectCase c = Case("AnAbortEndsWithTheShellsStatus", {});
    c.abortAfterProgress = 40;
    c.status = zkthost::kHostInterrupt;
    c.poison = true;
    // The corner lies on the background, clear of both squares in frame 4, and must hold the
    // source.
    c.pixels = {{0, 0, FrameColour(0, 0, 4)}};
    return c;
}

EffectCase RefusedMask() {
    EffectCase c = Case("ARefusedMaskCheckoutAnswersTheHostsCode", WithMask());
    c.layers = {{"FG Mask Layer", MaskLayer()}};
    // At frame 4 the mask is also needed one frame back, and that checkout is the one refused.
    c.refused = {{7, 3}};
    c.status = zkthost::kHostRefused;
    c.poison = true;
    c.untouched = true;
    return c;
}

EffectCase Sharpened() {
    return Changed("AmountMinus2_5Sharpens", {"Motion Blur Amt=-2.5"}, {"Mix with Original=100"});
}

EffectCase SourceWithoutPixels() {
    EffectCase c = Case("ASourceLayerWithoutPixelsFallsBackToTheInput", {});
    // Row 2 has no pixels at frame 2, the first of the window. After that failure all four frames
    // come from row 0, the input. The source layer is the effect's own by default, so the result
    // must equal the default render.
    c.withoutPixels = {{2, 2}};
    c.ownLayerCheckouts = true;
    c.checkouts = std::vector<EffectCase::Checkout>{{2, 4}, {2, 2}, {0, 2}, {0, 3}, {0, 4}, {0, 5}};
    c.references.push_back({{}, 4, false});
    return c;
}

// The chooser over the upper right, which holds the main square: the
// foreground square below it keeps the source.
EffectCase Chosen(const char* name, const char* apply) {
    // In frame 4 the rectangle holds the whole main square, columns 10 to 15 and rows 2 to 7, and
    // ends above row 9, where the foreground square begins.
    EffectCase c =
        Case(name, {"Pixel Chooser=On", "Shape=Inside Rectangle", "Top-Left=8,0", "Bot-Right=24,9",
                    "Region Blend=0", std::string("Apply Pixel Chooser=") + apply});
    // Three points on the moving foreground square, where a smear would show, and one on the
    // background below the rectangle.
    for (auto [x, y] : {std::pair<int32_t, int32_t>{9, 11}, {11, 12}, {12, 10}, {2, 14}})
        c.pixels.push_back({x, y, FrameColour(x, y, 4)});
    c.references.push_back({{"Mix with Original=100"}, 4, true});
    return c;
}

EffectCase ChoosesAll(const char* name, const char* apply) {
    // No shape is set, and with the remaining defaults every pixel is chosen, so the render must
    // equal the one without a chooser.
    EffectCase c = Case(name, {"Pixel Chooser=On", std::string("Apply Pixel Chooser=") + apply});
    c.references.push_back({{}, 4, false});
    return c;
}

EffectCase Tiny(const char* name, int32_t width, int32_t height) {
    EffectCase c = Case(name, {});
    c.input = Moving(width, height);
    // Neither size reaches row 2, where the main square begins, or row 9, so all frames are the
    // same still background and the amount cannot matter.
    c.references.push_back({{"Motion Blur Amt=2.5"}, 4, false});
    return c;
}

Colour Grey(double blend) {
    const auto g = uint8_t(std::lround(255 * blend));
    return Colour{255, g, g, g};
}

const EffectCase kCases[] = {
    Copy("MixWithOriginal100CopiesTheSource", {"Mix with Original=100"}),
    Copy("MixWithOriginal99_6CopiesTheSource", {"Mix with Original=99.6"}),
    Copy("MixWithOriginal100_4CopiesTheSource", {"Mix with Original=100.4"}),
    Smeared("MixWithOriginal99_5Renders", {"Mix with Original=99.5"}),
    Smeared("MixWithOriginal100_5Renders", {"Mix with Original=100.5"}),
    Smeared("TheDefaultsSmear", {}),
    CheckedOutAtTimeZero(),
    LastFrame(),
    StillClip(),
    Copy("AmountZeroLeavesTheInput", {"Motion Blur Amt=0"}),
    Smeared("AmountTwoIsTheDefault", {"Motion Blur Amt=2"}, {}, true),
    Changed("AmountOneSmearsLess", {"Motion Blur Amt=1"}),
    Changed("AmountTenSmearsFurther", {"Motion Blur Amt=10"}),
    Copy("AmountMinus0_3SharpensWithStrengthZero", {"Motion Blur Amt=-0.3"}),
    Changed("AmountMinus0_5Sharpens", {"Motion Blur Amt=-0.5"}, {"Mix with Original=100"}),
    Sharpened(),
    Changed("SmearWithFalloff0", {"Blur Type=Smear", "Smear Falloff=0"}),
    Changed("SmearWithFalloff50", {"Blur Type=Smear", "Smear Falloff=50"}),
    Changed("SmearWithFalloff100", {"Blur Type=Smear", "Smear Falloff=100"}),
    Smeared("TheFalloffOfBlurTypeBlurIsNotRead", {"Smear Falloff=0"}, {}, true),
    [] {
        EffectCase c = Smeared("LowQualityCapsTheSamples", {"Motion Blur Amt=10"});
        c.quality = PF_Quality_LO;
        return c;
    }(),
    Foreground("TheForegroundPassUnderLuma", {}, true),
    Foreground("TheForegroundPassUnderRed", {"FG Mask Channel=Red"}, true),
    Foreground("TheForegroundPassUnderGreen", {"FG Mask Channel=Green"}, true),
    Foreground("TheForegroundPassUnderBlue", {"FG Mask Channel=Blue"}, true),
    Foreground("TheForegroundPassUnderAlpha", {"FG Mask Channel=Alpha"}, true),
    Foreground("TheForegroundSmear", {"FG Blur Type=Smear", "FG Smear Falloff=50"}, true),
    Copy("BlurThreshold0_4SkipsTheLimitButTheDeviation0Copies",
         {"Blur Threshold=0.4", "Maximum Deviation=0"}),
    Changed("BlurThreshold0_5RunsTheLimit", {"Blur Threshold=0.5"}),
    Changed("MaximumDeviation254_4RunsTheLimit", {"Maximum Deviation=254.4", "Blur Threshold=0"},
            {"Mix with Original=100"}),
    Smeared("ApplyModeNormalIgnoresTheMix", {"Apply Mode=Normal", "Apply Mix=33.3"}, {}, true),
    Changed("ApplyModeScreen", {"Apply Mode=Screen", "Apply Mix=33.3"}),
    Changed("ApplyModeBoost", {"Apply Mode=Boost Expo 1", "Apply Mix=33.3"}),
    Changed("MixWithOriginalMinus300", {"Mix with Original=-300"}),
    Aborted(),
    RefusedMask(),
    SourceWithoutPixels(),
    Chosen("ThePostEffectChooserKeepsTheUnchosenSource", "Post-Effect"),
    Chosen("ThePreEffectChooserKeepsTheUnchosenSource", "Pre-Effect"),
    Chosen("BothChoosersKeepTheUnchosenSource", "Both"),
    ChoosesAll("AChooserOfEveryPixelAfterTheEffectChangesNothing", "Post-Effect"),
    ChoosesAll("AChooserOfEveryPixelBeforeAndAfterChangesNothing", "Both"),
    Tiny("AOnePixelFrame", 1, 1),
    Tiny("AThreeByTwoFrame", 3, 2),
    [] {
        EffectCase c = Case("ChooserViewOfEveryPixel", {"Pixel Chooser=View Chosen Pixels"});
        // Every pixel is chosen in full, so the view is opaque white.
        c.model = [](int32_t, int32_t, int) { return Grey(1.0); };
        return c;
    }(),
};

ZKT_EFFECT_CASES(MotionBlur, kCases);

} // namespace
