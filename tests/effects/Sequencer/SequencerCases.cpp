// The Sequencer through its real plug-in files over a layer whose frames
// differ: which frame each output frame shows (by the frames checked out),
// passes and increments, the playing order, overlap tails over On and Gap
// steps, Off steps, field time, frame blending, the curves and frames
// before the first pass.
#include "EffectBench.h"

#include "PixelDepth.h"

#include <limits>
#include <vector>

namespace {

using namespace effectbench;
using zkthost::Channel16To8;
using zkthost::Channel8To16;

// Host parameters of the step layers where the host takes groups.
constexpr int32_t kLayerStep1 = 6;
constexpr int32_t kLayerStep2 = 17;
constexpr int32_t kLayerStep3 = 28;
constexpr int32_t kLayerStep4 = 39;

// Opaque; red and blue run with the frame, green across the frame.
Colour FrameColour(int32_t x, int32_t y, int32_t frame) {
    return Colour{255, uint8_t(frame), uint8_t(30 * x + 7 * y), uint8_t(255 - frame)};
}

InputFrame Moving() {
    InputFrame in;
    in.width = 4;
    in.height = 2;
    in.atFrame = FrameColour;
    in.firstFrame = 0;
    return in;
}

const Colour kOther{255, 10, 200, 90};
const Colour kThird{255, 240, 40, 160};

Model Frame(int32_t frame) {
    return [frame](int32_t x, int32_t y, int) { return FrameColour(x, y, frame); };
}

Model Flat(Colour c) {
    return [c](int32_t, int32_t, int) { return c; };
}

// over at weight / 256 on an opaque under, the step rounded down.
Model Over(Model over, Model under, int weight) {
    return [=](int32_t x, int32_t y, int depth) {
        const Colour a = over(x, y, depth), b = under(x, y, depth);
        auto mix = [weight](int s, int d) {
            const int step = (s - d) * weight;
            return uint8_t(d + (step >= 0 ? step / 256 : -((255 - step) / 256)));
        };
        return Colour{255, mix(a.red, b.red), mix(a.green, b.green), mix(a.blue, b.blue)};
    };
}

EffectCase Case(const char* name, std::vector<std::string> settings, int32_t frame) {
    EffectCase c;
    c.name = name;
    c.effect = "ZKT Sequencer";
    c.settings = std::move(settings);
    c.settings.insert(c.settings.begin(), "Composite Curve=Off");
    c.frame = frame;
    c.input = Moving();
    c.duration = 400;
    c.ownLayerCheckouts = true;
    return c;
}

// Shows the own layer's frame source, read once.
EffectCase Shows(const char* name, std::vector<std::string> settings, int32_t frame, int32_t source,
                 int32_t param = kLayerStep1) {
    EffectCase c = Case(name, std::move(settings), frame);
    c.model = Frame(source);
    c.checkouts = {{{param, source}}};
    return c;
}

EffectCase OtherLayers(EffectCase c) {
    c.layers = {{"Layer Step 2", Solid(4, 2, kOther)}, {"Layer Step 3", Solid(4, 2, kThird)}};
    return c;
}

EffectCase Ordered(const char* name, int32_t frame, Model model, int32_t param, int32_t source) {
    EffectCase c = OtherLayers(
        Case(name, {"Steps Used=3", "Order Step 1=5", "Order Step 2=1", "Order Step 3=1"}, frame));
    c.model = std::move(model);
    c.checkouts = {{{param, source}}};
    return c;
}

const std::vector<std::string> kTail = {"Steps Used=2", "Start Frame Step 1=10", "Length Step 1=20",
                                        "Overlap Step 1=10"};

EffectCase Tail(const char* name, int32_t frame, int weight) {
    EffectCase c = OtherLayers(Case(name, kTail, frame));
    c.model = Over(Frame(frame + 10), Flat(kOther), weight);
    c.checkouts = {{{kLayerStep2, frame - 20}, {kLayerStep1, frame + 10}}};
    return c;
}

EffectCase NoTailFromThirty() {
    EffectCase c = OtherLayers(Case("NoTailFromFrameThirty", kTail, 30));
    c.model = Flat(kOther);
    c.checkouts = {{{kLayerStep2, 10}}};
    return c;
}

EffectCase TailOverGap() {
    // A Gap keeps its time and draws nothing; the tail lies over
    // transparency.
    std::vector<std::string> s = kTail;
    s.push_back("Status Step 2=Gap");
    EffectCase c = Case("AGapShowsOnlyTheTailBeforeIt", s, 25);
    c.pixels = {{0, 0, Colour{uint8_t(255 * 128 / 256), 35, 0, 220}}};
    c.checkouts = {{{kLayerStep1, 35}}};
    c.tolerance = 1;
    return c;
}

EffectCase OffStep() {
    EffectCase c =
        OtherLayers(Case("AnOffStepTakesNoTime", {"Steps Used=2", "Status Step 1=Off"}, 5));
    c.model = Flat(kOther);
    c.checkouts = {{{kLayerStep2, 5}}};
    return c;
}

EffectCase OffTailEndsTheTail() {
    // An Off step with an overlap of its own shows nothing after its end and
    // still ends the tail of the step before it.
    EffectCase c = OtherLayers(
        Case("AnOffStepsOverlapDrawsNothing",
             {"Steps Used=3", "Overlap Step 1=10", "Status Step 2=Off", "Overlap Step 2=10"}, 33));
    c.model = Flat(kThird);
    c.checkouts = {{{kLayerStep3, 3}}};
    return c;
}

EffectCase FieldTime() {
    // The local step twice the step: start 10 and length 20 become 20 and
    // 40 output frames, the velocity stays; source 20 + 25 = 45 is the
    // layer's frame 22 by its own step.
    EffectCase c = Case("FieldTimeDoublesFrameCountsNotTheVelocity",
                        {"Steps Used=1", "Start Frame Step 1=10", "Length Step 1=20"}, 25);
    c.localTimeStep = 200;
    c.model = Frame(22);
    c.checkouts = {{{kLayerStep1, 22}}};
    return c;
}

EffectCase BeforeZero() {
    EffectCase c = Case("AFrameBeforeZeroIsTransparent", {}, 0);
    c.hostTime = -100;
    c.input.firstFrame = std::numeric_limits<int32_t>::min();
    c.model = Flat(Colour{0, 0, 0, 0});
    c.checkouts = std::vector<EffectCase::Checkout>();
    c.poison = true;
    return c;
}

// The mean of two opaque frames: exact at 8 bits; at 16 bits on 10-bit
// levels (channel >> 5).
uint8_t Mean(int a8, int b8, int depth) {
    if (depth == 8)
        return uint8_t((a8 + b8) / 2);
    const int a = Channel8To16(uint8_t(a8)) >> 5, b = Channel8To16(uint8_t(b8)) >> 5;
    return Channel16To8(uint16_t(((a + b) / 2) << 5));
}

EffectCase Blended() {
    // Velocity 50 puts frame 1 at source 10.5: frames 10 and 11 weigh the
    // same.
    EffectCase c = Case(
        "FrameBlendingAroundAFractionalFrame",
        {"Steps Used=1", "Start Frame Step 1=10", "Velocity Step 1=50", "Frame Blending Step 1=1"},
        1);
    c.model = [](int32_t x, int32_t y, int depth) {
        const Colour a = FrameColour(x, y, 10), b = FrameColour(x, y, 11);
        const int g16 = Channel8To16(a.green) & ~31;
        return Colour{255, Mean(a.red, b.red, depth),
                      depth == 16 ? Channel16To8(uint16_t(g16)) : a.green,
                      Mean(a.blue, b.blue, depth)};
    };
    c.checkouts = {{{kLayerStep1, 10}, {kLayerStep1, 11}}};
    c.deepTolerance = 1;
    return c;
}

EffectCase BlendAborted() {
    EffectCase c = Case(
        "TheUsersAbortInTheBlendGives517",
        {"Steps Used=1", "Start Frame Step 1=10", "Velocity Step 1=50", "Frame Blending Step 1=1"},
        1);
    c.abortAfterProgress = 0;
    c.status = 517;
    c.checkouts = {{{kLayerStep1, 10}}};
    return c;
}

EffectCase Refused() {
    EffectCase c = Case("ARefusedCheckoutEndsWithTheHostsAnswer", {}, 5);
    c.refused = {{kLayerStep1, 5}};
    c.checkouts = {{{kLayerStep1, 5}}};
    c.status = zkthost::kHostRefused;
    return c;
}

EffectCase Curves(const char* name, const char* choice, int32_t quality, bool drawn) {
    EffectCase c = Case(name, {choice}, 5);
    c.input.width = 40;
    c.input.height = 24;
    c.quality = quality;
    if (drawn) {
        // The border, and no frame read.
        c.pixels = {{0, 0, Colour{255, 70, 140, 180}}, {39, 23, Colour{255, 70, 140, 180}}};
        c.checkouts = std::vector<EffectCase::Checkout>();
    } else {
        c.model = Frame(5);
        c.checkouts = {{{kLayerStep1, 5}}};
    }
    return c;
}

EffectCase CurvesOverLayer() {
    EffectCase c =
        Case("CurvesOverLayerKeepTheFrameInside", {"Composite Curve=Curves Over Layer: Render"}, 5);
    c.input.width = 40;
    c.input.height = 24;
    c.pixels = {{0, 0, Colour{255, 70, 140, 180}}};
    c.checkouts = {{{kLayerStep1, 5}}};
    return c;
}

// The curves alone on a frame of 124 x 40 over 120 frames at 30 frames per
// second: output frame i at column trunc(i x 121 / 120 + 1), source frame v
// at rows 36 - trunc(34 v / 121) and the one below, in the colour of its
// play position screened over black.
EffectCase SawTooth(const char* name, std::vector<std::string> settings,
                    std::vector<ChosenPixel> pixels) {
    settings.insert(settings.begin(), "Composite Curve=Curves: Render");
    EffectCase c = Case(name, std::move(settings), 5);
    c.input.width = 124;
    c.input.height = 40;
    c.duration = 120;
    c.pixels = std::move(pixels);
    c.checkouts = std::vector<EffectCase::Checkout>();
    return c;
}

const Colour kBlack{255, 0, 0, 0};
const Colour kPosition0{255, 255, 50, 50}, kPosition1{255, 35, 180, 255},
    kPosition2{255, 35, 255, 255}, kPosition3{255, 35, 255, 35};

EffectCase ScrolledWindow() {
    // 25 frames per second, "4 Seconds" scrolled by 2: frames 50 to 150
    // across, columns trunc((i - 50) x 121 / 101 + 1); frame 80 shows step
    // 3's source frame 20 at rows 36 - trunc(34 x 20 / 201) and below.
    EffectCase c =
        SawTooth("TheWindowStartsAtTheScrollTime", {"Input Time View=4 Seconds", "Scroll Curves=2"},
                 {{36, 33, kPosition2}, {37, 34, kPosition2}, {36, 32, kBlack}});
    c.timeScale = 2500;
    c.duration = 200;
    c.frame = 50;
    return c;
}

const EffectCase kCases[] = {
    SawTooth("TheCurveIsASawToothOfFourColours", {},
             {{11, 34, kPosition0},
              {11, 35, kPosition0},
              {11, 33, kBlack},
              {41, 34, kPosition1},
              {71, 34, kPosition2},
              {101, 35, kPosition3}}),
    SawTooth("AGapLeavesAHole", {"Status Step 2=Gap"},
             {{11, 34, kPosition0}, {41, 34, kBlack}, {41, 35, kBlack}, {71, 34, kPosition2}}),
    SawTooth("AnOffStepLeavesNone", {"Status Step 2=Off"},
             {{11, 34, kPosition0}, {41, 34, kPosition2}, {71, 34, kPosition3}}),
    ScrolledWindow(),
    Shows("DefaultsShowFrameZeroFirst", {}, 0, 0),
    Shows("DefaultsShowFrame29", {}, 29, 29),
    Shows("DefaultsRepeatTheFirst30Frames", {}, 95, 5, kLayerStep4),
    Shows("Frame120StartsTheSecondPass", {}, 120, 0),
    Shows("AutoIncrementWithOneStepPlaysThrough", {"Steps Used=1", "Auto Increment Steps=1"}, 75,
          75),
    Shows("Velocity200FromStart10",
          {"Start Frame Step 1=10", "Length Step 1=20", "Velocity Step 1=200"}, 19, 48),
    Shows("Velocity200FromStart10AtFrame7",
          {"Start Frame Step 1=10", "Length Step 1=20", "Velocity Step 1=200"}, 7, 24),
    Shows("BackwardsFromStart50",
          {"Start Frame Step 1=50", "Length Step 1=10", "Velocity Step 1=-100"}, 9, 41),
    Shows("IncrementMovesTheNextPass", {"Increment Step 1=7", "Global Increment=3"}, 122, 12),
    Ordered("OrderFivePlaysStepOneLast", 60, Frame(0), kLayerStep1, 0),
    Ordered("OrderOnePlaysStepTwoFirst", 0, Flat(kOther), kLayerStep2, 0),
    Ordered("EqualOrdersKeepStepOrder", 30, Flat(kThird), kLayerStep3, 0),
    Tail("TheTailStartsAtFullWeight", 20, 256),
    Tail("TheTailAt179", 23, 179),
    Tail("TheTailAt25", 29, 25),
    NoTailFromThirty(),
    TailOverGap(),
    OffStep(),
    OffTailEndsTheTail(),
    FieldTime(),
    BeforeZero(),
    Blended(),
    BlendAborted(),
    Refused(),
    Curves("CurvesAloneAtDraft", "Composite Curve=Curves: Draft Only", PF_Quality_LO, true),
    Curves("DraftCurvesAreNotDrawnAtHighQuality", "Composite Curve=Curves: Draft Only",
           PF_Quality_HI, false),
    Curves("RenderCurvesAtHighQuality", "Composite Curve=Curves: Render", PF_Quality_HI, true),
    CurvesOverLayer(),
};

ZKT_EFFECT_CASES(Sequencer, kCases);

} // namespace
