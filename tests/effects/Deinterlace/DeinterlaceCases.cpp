// Deinterlace through its plug-in files: the copy-throughs, the comb
// threshold just under and over at sensitivities 0, 50 and 100, the plain
// average of slant 0, the motion mask, the 2:3 cadences' source frames, a
// different output field order, the reverse cadence's kept fields, a
// source ending before a needed frame, the maker's own source layer, and
// fields rendered as a host renders them.
// Frames are grey rows, so a row's value names the frame and field it came
// from; the rows of a comb differ by d between even and odd rows.
#include "EffectBench.h"

#include <vector>

namespace {

using namespace effectbench;

constexpr int32_t kWidth = 5, kHeight = 8;

Colour Grey(int v, int alpha = 255) {
    return Colour{uint8_t(alpha), uint8_t(v), uint8_t(v), uint8_t(v)};
}

// Even rows `even`, odd rows `even + d`.
InputFrame Comb(int even, int d, int alpha = 255) {
    return InputFrame{kWidth, kHeight, [=](int32_t, int32_t y) {
                          return Grey(y % 2 == 0 ? even : even + d, alpha);
                      }};
}

// Frame k: even rows 10 + 20 k, odd rows 15 + 20 k (or progressive: both
// 10 + 20 k).
int EvenValue(int32_t frame) {
    return 10 + 20 * frame;
}
InputFrame Sequence(bool combed) {
    InputFrame f;
    f.width = kWidth;
    f.height = kHeight;
    f.atFrame = [combed](int32_t, int32_t y, int32_t frame) {
        return Grey(EvenValue(frame) + (combed && y % 2 == 1 ? 5 : 0));
    };
    return f;
}

EffectCase Case(const char* name, std::vector<std::string> settings, InputFrame input) {
    EffectCase c;
    c.name = name;
    c.effect = "ZKT Deinterlace";
    c.settings = std::move(settings);
    c.input = std::move(input);
    c.tolerance = 1;
    return c;
}

Model Rows(int even, int odd, int alpha) {
    return [=](int32_t, int32_t y, int) { return Grey(y % 2 == 0 ? even : odd, alpha); };
}

// Lower field first: the even rows are field 1 and are rebuilt where the
// comb is found; rows 2, 4 and 6 then take their neighbours' value and
// become opaque.
EffectCase Threshold(const char* name, const char* sensitivity, int d, bool found) {
    EffectCase c = Case(name, {sensitivity, "Interpolation Slant=0"}, Comb(100, d, 200));
    const Colour kept = Grey(100, 200), odd = Grey(100 + d, 200);
    for (int32_t y = 1; y < kHeight - 1; ++y)
        for (int32_t x = 0; x < kWidth; ++x)
            c.pixels.push_back({x, y, y % 2 == 1 ? odd : found ? Grey(100 + d) : kept});
    return c;
}

// Slant 0 averages the pixels straight above and below.
EffectCase SlantZero() {
    auto pixel = [](int32_t x, int32_t y) {
        return y % 2 == 0
                   ? Grey(200)
                   : Colour{255, uint8_t(20 + 30 * x), uint8_t(10 * y), uint8_t(90 - 10 * x)};
    };
    EffectCase c = Case("SlantZeroAveragesTheRowsAboveAndBelow",
                        {"Motion Sensitivity=100", "Interpolation Slant=0"},
                        InputFrame{kWidth, kHeight, pixel});
    for (int32_t y = 2; y < kHeight - 1; y += 2)
        for (int32_t x = 0; x < kWidth; ++x) {
            const Colour a = pixel(x, y - 1), b = pixel(x, y + 1);
            c.pixels.push_back(
                {x, y,
                 Colour{255, uint8_t((a.red + b.red) >> 1), uint8_t((a.green + b.green) >> 1),
                        uint8_t((a.blue + b.blue) >> 1)}});
        }
    return c;
}

EffectCase Mask(const char* name, int d, int grey) {
    EffectCase c = Case(name, {"Operation=View Motion Mask"}, Comb(100, d, 120));
    c.model = [grey](int32_t, int32_t, int) { return Grey(grey); };
    return c;
}

// Progressive source frames and no comb: each output field holds its
// source frame's rows unchanged, the odd rows (field 0, lower first) and
// the even rows (field 1).
EffectCase Pulldown(const char* name, const char* phase, int32_t frame, int32_t s0, int32_t s1) {
    EffectCase c = Case(name, {"Operation=Simulate Pulldown", std::string("Pulldown=") + phase},
                        Sequence(false));
    c.frame = frame;
    c.duration = 10;
    c.model = Rows(EvenValue(s1), EvenValue(s0), 255);
    return c;
}

// Upper field first in, lower first out, found everywhere: field 0's
// pick lies on the other rows and is rebuilt (odd rows), field 1 is copied.
EffectCase OtherOutputOrder() {
    EffectCase c = Case("ADifferentOutputOrderSwapsCopyAndInterpolation",
                        {"Operation=Simulate Pulldown", "Input Field Order=Upper Field First",
                         "Output Field Order=Lower Field First", "Motion Sensitivity=100",
                         "Interpolation Slant=0"},
                        Comb(100, 40, 200));
    for (int32_t y = 0; y < kHeight - 1; ++y)
        for (int32_t x = 0; x < kWidth; ++x)
            c.pixels.push_back({x, y, y % 2 == 0 ? Grey(100, 200) : Grey(100)});
    return c;
}

// Frames 0, 1 and 4 keep field 0 (odd rows), 2 and 3 field 1 (even rows),
// of the source frame with the same number.
EffectCase Reverse(const char* name, int32_t frame, bool keepsOdd) {
    EffectCase c = Case(
        name, {"Operation=29.97i -> 23.976p", "Motion Sensitivity=100", "Interpolation Slant=0"},
        Sequence(true));
    c.frame = frame;
    const Colour kept = Grey(EvenValue(frame) + (keepsOdd ? 5 : 0));
    for (int32_t y = 1; y < kHeight - 1; ++y)
        for (int32_t x = 0; x < kWidth; ++x)
            c.pixels.push_back({x, y, kept});
    return c;
}

// "SSWWW" frame 0 reads frames 0 and 1; the clip holds only frame 0.
EffectCase SourceEnds() {
    EffectCase c = Case("ASourceEndingBeforeANeededFrameGivesOpaqueBlack",
                        {"Operation=Simulate Pulldown", "Pulldown=SSWWW", "Mix with Original=50"},
                        Sequence(false));
    c.input.lastFrame = 0;
    c.model = [](int32_t, int32_t, int) { return Grey(0); };
    return c;
}

// The earliest host time over a step of -1 holds 2^31 frames, one past the
// 32-bit range: the frame is cut to it, and the clip's two earliest frames
// show the comb whose mask is white.
EffectCase HostileTime() {
    EffectCase c = Case("TheEarliestTimeOverANegativeStepIsCutToTheRange",
                        {"Operation=View Motion Mask"}, Comb(60, 120, 200));
    c.hostTime = INT32_MIN;
    c.timeStep = -1;
    c.localTimeStep = 1;
    c.duration = 1;
    c.input.firstFrame = INT32_MIN;
    c.input.lastFrame = INT32_MIN + 1;
    c.model = [](int32_t, int32_t, int) { return Grey(255); };
    return c;
}

EffectCase HalfResolution() {
    EffectCase c =
        Case("HalfResolutionCopiesTheSource", {"Motion Sensitivity=100"}, Comb(60, 120, 200));
    c.input.width = 10;
    c.input.height = 16;
    c.downsampleX = {1, 2};
    c.downsampleY = {1, 2};
    c.references = {{{"Motion Sensitivity=100", "Mix with Original=100"}, 0, false}};
    return c;
}

// The maker's host reads "Input Layer": its comb is deinterlaced, not the
// effect's input.
EffectCase MakerHost() {
    EffectCase c = Case("TheMakersHostReadsItsSourceLayer",
                        {"Motion Sensitivity=100", "Interpolation Slant=0"}, Comb(30, 0));
    c.makerHost = true;
    c.layers = {{"Input Layer", Comb(100, 40, 200)}};
    for (int32_t y = 1; y < kHeight - 1; ++y)
        for (int32_t x = 0; x < kWidth; ++x)
            c.pixels.push_back({x, y, y % 2 == 1 ? Grey(140, 200) : Grey(140)});
    return c;
}

// Fields as the host renders them: each of the frame's two renders writes
// its own field's rows, the second reading only the second source frame.
EffectCase PulldownFields(const char* name, int32_t frame, int32_t s0, int32_t s1) {
    EffectCase c = Pulldown(name, "WWSSW", frame, s0, s1);
    c.field = PF_Field_LOWER;
    // Per render the shell's source, then both fields of the one source
    // frame that render's field needs.
    c.checkouts = std::vector<EffectCase::Checkout>{{0, frame}, {0, s0}, {0, s0},
                                                    {0, frame}, {0, s1}, {0, s1}};
    return c;
}

// The host's field order, not the control, sets the input order: the
// lower field first keeps the odd rows and rebuilds the even ones, the
// upper first the other way round.
EffectCase FieldOrder(const char* name, int32_t field, const char* control) {
    EffectCase c = Case(name, {control, "Motion Sensitivity=100", "Interpolation Slant=0"},
                        Comb(100, 40, 200));
    c.field = field;
    const bool lower = field == PF_Field_LOWER;
    for (int32_t y = 1; y < kHeight - 1; ++y)
        for (int32_t x = 0; x < kWidth; ++x) {
            const bool kept = (y % 2 == 1) == lower;
            c.pixels.push_back(
                {x, y, kept ? Grey(y % 2 == 1 ? 140 : 100, 200) : Grey(y % 2 == 1 ? 100 : 140)});
        }
    return c;
}

EffectCase Copied(const char* name, std::vector<std::string> settings) {
    EffectCase c = Case(name, std::move(settings), Comb(60, 120, 200));
    c.model = Rows(60, 180, 200);
    // Only the shell's own source: no frame is fetched.
    c.checkouts = std::vector<EffectCase::Checkout>{{0, 0}};
    return c;
}

// The maker's host reads "Input Layer" at the cadence's times: output frame
// 2 of "WWSSW" takes its fields from the layer's frames 1 and 2.
EffectCase MakerHostPulldown() {
    EffectCase c = Case("TheMakersHostReadsItsSourceLayerAtTheCadencesFrames",
                        {"Operation=Simulate Pulldown"}, Comb(30, 0));
    c.makerHost = true;
    c.frame = 2;
    c.duration = 10;
    c.layers = {{"Input Layer", Sequence(false)}};
    c.model = Rows(EvenValue(2), EvenValue(1), 255);
    c.checkouts = std::vector<EffectCase::Checkout>{{2, 2}, {2, 1}, {2, 2}};
    return c;
}

// A refused first check-out of a source frame ends the render with the
// host's code before anything is written ("WWSSW" frame 3 reads frames 2
// and 3; the shell's own source is frame 3).
EffectCase FirstCheckoutRefused() {
    EffectCase c = Case("ARefusedSourceFrameEndsWithTheHostsCode", {"Operation=Simulate Pulldown"},
                        Sequence(false));
    c.frame = 3;
    c.duration = 10;
    c.refused = {{0, 2}};
    c.status = zkthost::kHostRefused;
    c.untouched = true;
    return c;
}

// Layers at the field rate: the second field of source frame 1 is layer
// frame 3. Refused, it ends in the black fill, the host's code kept; the
// first field's render ends the frame.
EffectCase SecondFieldRefused() {
    EffectCase c = Case("ARefusedSecondFieldFillsBlackAndKeepsTheCode", {}, Sequence(true));
    c.frame = 1;
    c.field = PF_Field_LOWER;
    c.localTimeStep = 50;
    c.duration = 10;
    c.refused = {{0, 3}};
    c.status = zkthost::kHostRefused;
    c.model = [](int32_t, int32_t, int) { return Grey(0); };
    c.checkouts = std::vector<EffectCase::Checkout>{{0, 2}, {0, 2}, {0, 3}};
    return c;
}

const EffectCase kCases[] = {
    Copied("MixOfOneHundredCopiesTheSource", {"Motion Sensitivity=100", "Mix with Original=100"}),
    HalfResolution(),
    Threshold("SensitivityZeroMissesACombOf100", "Motion Sensitivity=0", 100, false),
    Threshold("SensitivityZeroFindsACombOf101", "Motion Sensitivity=0", 101, true),
    Threshold("SensitivityFiftyMissesACombOf8", "Motion Sensitivity=50", 8, false),
    Threshold("SensitivityFiftyFindsACombOf9", "Motion Sensitivity=50", 9, true),
    Threshold("SensitivityHundredFindsEveryPixel", "Motion Sensitivity=100", 0, true),
    SlantZero(),
    Mask("TheMaskOfACombIsWhite", 60, 255),
    Mask("TheMaskOfAFlatFrameIsBlack", 0, 0),
    Pulldown("WWSSWFrame0", "WWSSW", 0, 0, 0),
    Pulldown("WWSSWFrame1", "WWSSW", 1, 1, 1),
    Pulldown("WWSSWFrame2", "WWSSW", 2, 1, 2),
    Pulldown("WWSSWFrame3", "WWSSW", 3, 2, 3),
    Pulldown("WWSSWFrame4", "WWSSW", 4, 3, 3),
    Pulldown("WWSSWFrame5", "WWSSW", 5, 5, 5),
    Pulldown("WWSSWFrame6", "WWSSW", 6, 6, 6),
    Pulldown("WWSSWFrame7", "WWSSW", 7, 6, 7),
    Pulldown("WWSSWFrame8", "WWSSW", 8, 7, 8),
    Pulldown("WWSSWFrame9", "WWSSW", 9, 8, 8),
    Pulldown("SSWWWFrame0", "SSWWW", 0, 0, 1),
    Pulldown("SSWWWFrame1", "SSWWW", 1, 1, 2),
    Pulldown("SSWWWFrame2", "SSWWW", 2, 2, 2),
    Pulldown("SSWWWFrame3", "SSWWW", 3, 4, 4),
    Pulldown("SSWWWFrame5", "SSWWW", 5, 5, 6),
    OtherOutputOrder(),
    Reverse("ReverseFrame0KeepsField0", 0, true),
    Reverse("ReverseFrame1KeepsField0", 1, true),
    Reverse("ReverseFrame2KeepsField1", 2, false),
    Reverse("ReverseFrame3KeepsField1", 3, false),
    Reverse("ReverseFrame4KeepsField0", 4, true),
    SourceEnds(),
    HostileTime(),
    MakerHost(),
    MakerHostPulldown(),
    FirstCheckoutRefused(),
    SecondFieldRefused(),
    PulldownFields("LowerFieldsWWSSWFrame2", 2, 1, 2),
    PulldownFields("LowerFieldsWWSSWFrame4", 4, 3, 3),
    FieldOrder("LowerFieldsReadTheLowerFieldFirst", PF_Field_LOWER,
               "Input Field Order=Upper Field First"),
    FieldOrder("UpperFieldsReadTheUpperFieldFirst", PF_Field_UPPER,
               "Input Field Order=Lower Field First"),
};
ZKT_EFFECT_CASES(Deinterlace, kCases);

} // namespace
