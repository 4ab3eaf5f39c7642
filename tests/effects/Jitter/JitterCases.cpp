// Jitter through its real plug-in files: the copy at the controls' values,
// moved and turned by constant generators, modulated by a higher jitter,
// faded by its opacity, taken from its "Source" layer, drawn with motion
// blur, and the curve view instead of or over it.
#include "EffectBench.h"

#include "PixelDepth.h"

#include <string>
#include <utility>
#include <vector>

namespace {

using namespace effectbench;
using zkthost::Channel16To8;
using zkthost::Channel8To16;

constexpr int32_t kWidth = 20, kHeight = 10;

Colour RampPixel(int32_t x, int32_t y) {
    return Ramp(kWidth, kHeight).pixel(x, y);
}

EffectCase Case(const char* name, std::vector<std::string> settings) {
    EffectCase c;
    c.name = name;
    c.effect = "ZKT Jitter";
    c.settings = std::move(settings);
    c.input = Ramp(kWidth, kHeight);
    return c;
}

// The layer moved right by shift pixels; the uncovered columns are clear.
Model Shifted(int32_t shift) {
    return [shift](int32_t x, int32_t y, int) {
        return x >= shift ? RampPixel(x - shift, y) : Colour{0, 0, 0, 0};
    };
}

// An opaque layer for the copies that are resampled or recoloured, whose
// faint edges the depths hold differently.
InputFrame Opaque() {
    return InputFrame{
        kWidth, kHeight, [](int32_t x, int32_t y) {
            return Colour{255, uint8_t(23 * x + 5), uint8_t(29 * y + 3), uint8_t(7 * x + 13 * y)};
        }};
}

EffectCase Resampled(const char* name, std::vector<std::string> settings) {
    EffectCase c = Case(name, std::move(settings));
    c.input = Opaque();
    c.premultipliedAgree = true;
    c.tolerance = 1;
    // The resampler's edge weights and the tints are finer at 16 bits.
    c.deepTolerance = 4;
    return c;
}

EffectCase Identity(const char* name, std::vector<std::string> settings) {
    EffectCase c = Case(name, std::move(settings));
    c.model = Shifted(0);
    return c;
}

EffectCase HalfOpacity() {
    // The alpha times trunc(50 x 2.565) / 256 at 8 bits and
    // trunc(50 x 327.685) / 32768 at 16.
    EffectCase c = Case("Opacity50ScalesTheAlpha", {"Opacity=50"});
    c.model = [](int32_t x, int32_t y, int depth) {
        Colour p = RampPixel(x, y);
        p.alpha = depth == 8 ? uint8_t(p.alpha * 128 >> 8)
                             : Channel16To8(uint16_t(Channel8To16(p.alpha) * 16384 >> 15));
        return p;
    };
    return c;
}

EffectCase NoOpacity() {
    EffectCase c = Case("OpacityZeroLeavesTheOutput", {"Opacity=0"});
    c.poison = true;
    c.untouched = true;
    return c;
}

// Jitter 1 a constant 1 at master 100: "Position X" 10 is a tenth of the
// width.
EffectCase ConstantMove() {
    EffectCase c = Case("ConstantPositionXMovesATenthOfTheWidth",
                        {"Shape Jitter 1=Constant", "Destination 1 Jitter 1=Position X"});
    c.frame = 7;
    c.model = Shifted(kWidth / 10);
    return c;
}

EffectCase Modulated() {
    // Jitter 2 (evaluated first) scales jitter 1 by 1 x 50 / 100: half of
    // a tenth of the width.
    EffectCase c = Case("Jitter2ScalesJitter1",
                        {"Shape Jitter 1=Constant", "Destination 1 Jitter 1=Position X",
                         "Shape Jitter 2=Constant", "Destination 1 Jitter 2=Jitter 1 Scale",
                         "Amount 1 Jitter 2=50"});
    c.model = Shifted(kWidth / 20);
    return c;
}

EffectCase Turned() {
    // 10 and 20 on "Rotation" turn by (10 + 20) x 3.6 degrees.
    EffectCase c = Resampled("TwoRotationTargetsAddUp",
                             {"Shape Jitter 1=Constant", "Destination 1 Jitter 1=Rotation",
                              "Destination 2 Jitter 1=Rotation", "Amount 2 Jitter 1=20"});
    c.references = {{{"Rotate=108"}, 0, false}, {{"Rotate=100"}, 0, true}};
    return c;
}

EffectCase BetweenFrames() {
    // A host time 2.9 frames in renders frame 2 of the noise.
    EffectCase c = Resampled("AHostTimeWithinAFrameIsThatFrame",
                             {"Shape Jitter 1=Random Walk", "Destination 1 Jitter 1=Position X",
                              "Amount 1 Jitter 1=30"});
    c.hostTime = 290;
    c.references = {{c.settings, 2, false}, {c.settings, 3, true}};
    return c;
}

const Colour kAxis = {255, 200, 200, 200};
const Colour kBlack = {255, 0, 0, 0};
const Colour kMarker = {255, 30, 30, 255};

EffectCase Curves(const char* name, std::vector<std::string> settings) {
    EffectCase c = Case(name, std::move(settings));
    c.input = Ramp(24, 16);
    c.duration = 30;
    return c;
}

EffectCase CurvesAlone() {
    // Black with the grey axis at row 16 / 2; "Source" is never read.
    EffectCase c = Curves("CurvesRenderIsBlackWithTheAxis", {"Curve View=Curves: Render"});
    c.layers = {{"Source", Solid(24, 16, Colour{255, 90, 90, 90})}};
    c.pixels = {{12, 8, kAxis}, {7, 8, kAxis}, {12, 6, kBlack}, {12, 10, kBlack}};
    c.checkouts = std::vector<EffectCase::Checkout>();
    return c;
}

EffectCase DraftAtHighQuality() {
    EffectCase c = Case("DraftCurvesAtHighQualityRenderWithoutCurves",
                        {"Curve View=Curves Over Layer: Draft Only"});
    c.model = Shifted(0);
    return c;
}

EffectCase DraftAtLowQuality() {
    EffectCase c = Curves("DraftCurvesAtLowQualityDrawTheAxis", {"Curve View=Curves: Draft Only"});
    c.quality = PF_Quality_LO;
    c.pixels = {{12, 8, kAxis}, {12, 6, kBlack}};
    return c;
}

EffectCase OverLayer() {
    // The copy made opaque, then the axis over it.
    EffectCase c =
        Curves("CurvesOverLayerMakeTheCopyOpaque", {"Curve View=Curves Over Layer: Render"});
    Colour under = Ramp(24, 16).pixel(12, 6);
    under.alpha = 255;
    c.pixels = {{12, 8, kAxis}, {12, 6, under}};
    return c;
}

EffectCase Scrolled(const char* name, const char* scroll, int32_t column) {
    // "2 Seconds" from the scroll time: frame 150 is the window's first
    // frame at scroll 5 (column 1, marked two wide) and its 31st at 4.
    EffectCase c = Curves(name, {"Curve View=Curves: Render", "Time View=2 Seconds", scroll});
    c.duration = 300;
    c.frame = 150;
    c.pixels = {{column, 8, kMarker}, {column + 1, 8, kMarker}};
    return c;
}

EffectCase Blurred(const char* name, std::vector<std::string> extra) {
    std::vector<std::string> settings = {"Position XY=10,5@0,16,5@10", "Motion Blur On=1"};
    settings.insert(settings.end(), extra.begin(), extra.end());
    EffectCase c = Resampled(name, settings);
    c.frame = 4;
    return c;
}

EffectCase NoShutter() {
    EffectCase c = Blurred("ShutterAngleZeroDrawsOneSample", {"Shutter Angle=0"});
    c.references = {{{"Position XY=10,5@0,16,5@10"}, 4, false}};
    return c;
}

EffectCase MovingBlur() {
    EffectCase c = Blurred("AMovingCopyIsBlurred", {"Motion Blur=Smoothest"});
    c.references = {{{"Position XY=10,5@0,16,5@10"}, 4, true}};
    return c;
}

EffectCase StillBlur() {
    // A copy that does not move during the shutter gets no sub-frames.
    EffectCase c = Resampled("AStillCopyIsNotBlurred", {"Motion Blur On=1", "Rotate=30"});
    c.references = {{{"Rotate=30"}, 0, false}};
    return c;
}

// "Motion" follows the animated position, read 0.01 s either side of the
// time; at 30 units a second both reads round to the same unit and it
// collapses.
EffectCase Motion(const char* name, uint32_t scale, int32_t step, bool moves) {
    const std::string path = "Position XY=4,5@0,16,5@10";
    EffectCase c = Resampled(name, {path, "Shape Jitter 1=Constant",
                                    "Destination 1 Jitter 1=Motion", "Amount 1 Jitter 1=100"});
    c.frame = 4;
    c.timeScale = scale;
    c.timeStep = step;
    c.references = {{{path}, 4, moves}};
    return c;
}

EffectCase FromSource() {
    EffectCase c = Case("TheSourceLayerIsCopied", {});
    const Colour solid = {255, 40, 120, 200};
    c.layers = {{"Source", Solid(kWidth, kHeight, solid)}};
    c.model = [solid](int32_t, int32_t, int) { return solid; };
    c.frame = 3;
    c.checkouts = {{{7, 3}}};
    return c;
}

EffectCase SourceWithoutPixels() {
    EffectCase c = Case("ASourceWithoutPixelsDrawsNothing", {});
    c.layers = {{"Source", Solid(kWidth, kHeight, Colour{255, 1, 2, 3})}};
    c.withoutPixels = {{7, 0}};
    c.poison = true;
    c.untouched = true;
    return c;
}

EffectCase InsertAlone(const char* name, const char* popup) {
    EffectCase c = Resampled(name, {popup, "Color Insert 1=250,0,0", "Color Insert 2=250,0,0",
                                    "Amount Insert 1=70", "Amount Insert 2=70"});
    return c;
}

EffectCase Insert2Alone() {
    // Insert 2 alone runs as insert 1 alone does, straight into the output.
    EffectCase c = InsertAlone("Insert2AloneWritesStraight", "Effect Insert 2=Colorize");
    c.references = {
        {{"Effect Insert 1=Colorize", "Color Insert 1=250,0,0", "Amount Insert 1=70"}, 0, false},
        {{}, 0, true}};
    return c;
}

EffectCase InsertsInOrder() {
    // Colorize then black and white differs from black and white then
    // colorize; all three and a turn go through working images.
    EffectCase c =
        Resampled("InsertsRunInOrderBeforeTheTransform",
                  {"Effect Insert 1=Colorize", "Color Insert 1=250,0,0", "Amount Insert 1=100",
                   "Effect Insert 2=Black & White", "Amount Insert 2=50",
                   "Effect Insert 3=Bright-Contrast", "Amount Insert 3=20", "Rotate=15"});
    c.references = {{{"Effect Insert 1=Black & White", "Amount Insert 1=50",
                      "Effect Insert 2=Colorize", "Color Insert 2=250,0,0", "Amount Insert 2=100",
                      "Effect Insert 3=Bright-Contrast", "Amount Insert 3=20", "Rotate=15"},
                     0,
                     true}};
    return c;
}

const EffectCase kCases[] = {
    Identity("AllShapesOffCopiesTheLayer", {}),
    HalfOpacity(),
    NoOpacity(),
    ConstantMove(),
    Modulated(),
    Turned(),
    BetweenFrames(),
    CurvesAlone(),
    DraftAtHighQuality(),
    DraftAtLowQuality(),
    OverLayer(),
    Scrolled("TwoSecondsScrolledFiveStartAtFrame150", "Scroll Curves=5", 1),
    Scrolled("TwoSecondsScrolledFourShowFrame150Later", "Scroll Curves=4", 11),
    NoShutter(),
    MovingBlur(),
    StillBlur(),
    Motion("MotionFollowsTheAnimatedPosition", 3000, 100, true),
    Motion("MotionCollapsesAtACoarseTimeScale", 30, 1, false),
    FromSource(),
    SourceWithoutPixels(),
    Insert2Alone(),
    InsertsInOrder(),
};

ZKT_EFFECT_CASES(Jitter, kCases);

} // namespace
