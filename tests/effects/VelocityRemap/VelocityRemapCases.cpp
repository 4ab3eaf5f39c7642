// Velocity Remap through its real plug-in files over a layer whose frames
// differ: which source frames each output frame reads (by the frames
// checked out) and how they are blended, the "Source Layer" and the input
// fallback, field time, the curves and the user's abort.
#include "EffectBench.h"
#include "MovingClip.h"

#include "PixelDepth.h"

#include <vector>

namespace {

using namespace effectbench;

constexpr int32_t kInput = 0;
constexpr int32_t kSourceLayer = 2;

using movingclip::FrameColour;
using movingclip::LayerColour;
using movingclip::Moving;

InputFrame Layer(int32_t lastFrame) {
    InputFrame in;
    in.width = 4;
    in.height = 2;
    in.atFrame = LayerColour;
    in.firstFrame = 0;
    in.lastFrame = lastFrame;
    return in;
}

Model Frame(int32_t frame) {
    return [frame](int32_t x, int32_t y, int) { return FrameColour(x, y, frame); };
}

// Frames a and b of opaque colours cross-faded, b weighing weight / 256.
Model Mixed(Colour (*colour)(int32_t, int32_t, int32_t), int32_t a, int32_t b, int weight) {
    return [=](int32_t x, int32_t y, int) {
        const Colour p = colour(x, y, a), q = colour(x, y, b);
        auto mix = [weight](int s, int t) { return uint8_t(s + ((t - s) * weight + 128) / 256); };
        return Colour{255, mix(p.red, q.red), mix(p.green, q.green), mix(p.blue, q.blue)};
    };
}

EffectCase Case(const char* name, std::vector<std::string> settings, int32_t frame) {
    EffectCase c;
    c.name = name;
    c.effect = "ZKT Velocity Remap";
    c.settings = std::move(settings);
    c.settings.insert(c.settings.begin(), "Composite Curve=Off");
    c.frame = frame;
    c.input = Moving();
    c.duration = 400;
    return c;
}

EffectCase Shows(const char* name, std::vector<std::string> settings, int32_t frame,
                 int32_t source) {
    settings.insert(settings.begin(), "Frame Blending Mode=Fast");
    EffectCase c = Case(name, std::move(settings), frame);
    c.model = Frame(source);
    c.checkouts = {{{kInput, source}}};
    return c;
}

EffectCase Fast(const char* name, std::vector<std::string> settings, int32_t frame, int32_t a,
                int weight) {
    settings.insert(settings.begin(), "Frame Blending Mode=Fast");
    EffectCase c = Case(name, std::move(settings), frame);
    c.model = Mixed(FrameColour, a, a + 1, weight);
    c.checkouts = {{{kInput, a}, {kInput, a + 1}}};
    // The weights rounded up to whole 1/256 and the alpha-weighted mean.
    c.tolerance = 2;
    return c;
}

EffectCase BeforeTheClip() {
    // S = -0.25: frames -1 and 0 at f = 0.75; frame -1 has no pixels and
    // counts as transparent, so frame 0 shows at alpha 192 / 256.
    EffectCase c = Case("ANegativePositionBlendsFrameMinusOneAsTransparent",
                        {"Frame Blending Mode=Fast", "Velocity=-25"}, 1);
    c.model = [](int32_t x, int32_t y, int) {
        Colour p = FrameColour(x, y, 0);
        p.alpha = 191;
        return p;
    };
    c.checkouts = {{{kInput, -1}, {kInput, 0}}};
    c.tolerance = 1;
    return c;
}

EffectCase BoostAverage() {
    // "Boost Mix" 0 leaves the plain average of frames 0 and 1; at f = 0.25
    // the position leans half way back to frame 0: 3/4 frame 0, 1/4 frame 1.
    EffectCase c =
        Case("ABoostModeLeansTowardTheBaseFrame",
             {"Frame Blending Mode=Boost Equal Power Pos", "Boost Mix=0", "Velocity=25"}, 1);
    c.model = Mixed(FrameColour, 0, 1, 64);
    c.checkouts = {{{kInput, 0}, {kInput, 1}}};
    c.tolerance = 1;
    return c;
}

EffectCase FromTheSourceLayer() {
    EffectCase c = Case("TheSourceLayerGivesTheFrame", {"Frame Blending=0"}, 5);
    c.layers = {{"Source Layer", Layer(20)}};
    c.model = [](int32_t x, int32_t y, int) { return LayerColour(x, y, 5); };
    c.checkouts = {{{kSourceLayer, 5}}};
    return c;
}

EffectCase SourceLayerLacksTheNextFrame() {
    // S = 20.5 at frame 41: the layer has frame 20 but not 21, so both come
    // from the input.
    EffectCase c = Case("ASourceLayerWithoutTheNextFrameGivesWayToTheInput",
                        {"Frame Blending Mode=Fast", "Velocity=50"}, 41);
    c.layers = {{"Source Layer", Layer(20)}};
    c.model = Mixed(FrameColour, 20, 21, 128);
    c.checkouts = {{{kSourceLayer, 20}, {kSourceLayer, 21}, {kInput, 20}, {kInput, 21}}};
    c.tolerance = 1;
    return c;
}

EffectCase FieldTime() {
    // Local step 200: the start counts double (20), the integral (4) does
    // not; source 24 is the layer's frame 12 by its own step.
    EffectCase c = Case("FieldTimeDoublesTheSourceStartOnly",
                        {"Frame Blending Mode=Fast", "Source Start=10"}, 4);
    c.localTimeStep = 200;
    c.model = Frame(12);
    c.checkouts = {{{kInput, 12}}};
    return c;
}

EffectCase CurvesAlone(const char* name, const char* choice, int32_t quality) {
    EffectCase c = Case(name, {choice}, 5);
    c.input.width = 40;
    c.input.height = 24;
    c.quality = quality;
    // The border on opaque black, and no frame read.
    c.pixels = {{0, 0, Colour{255, 70, 140, 180}}, {39, 23, Colour{255, 70, 140, 180}}};
    c.checkouts = std::vector<EffectCase::Checkout>();
    return c;
}

EffectCase DraftCurvesAtHighQuality() {
    EffectCase c = Shows("DraftCurvesAreNotDrawnAtHighQuality",
                         {"Composite Curve=Curves Over Comp: Draft Only"}, 5, 5);
    c.quality = PF_Quality_HI;
    return c;
}

EffectCase Aborted(const char* name, const char* mode) {
    // The curves are still drawn over the composition.
    EffectCase c = Case(name, {mode, "Velocity=50", "Composite Curve=Curves Over Comp: Render"}, 1);
    c.input.width = 40;
    c.input.height = 24;
    c.abortAfterProgress = 0;
    c.status = 517;
    c.pixels = {{0, 0, Colour{255, 70, 140, 180}}};
    return c;
}

EffectCase ExtremeVelocity() {
    // 30000 % widens the blur's window to its cap; the frames around source
    // frame 300 are blended.
    EffectCase c = Case("TheTemporalBlurAtTheHighestVelocityRenders",
                        {"Velocity=30000", "Temporal Blur Amount=100"}, 1);
    c.model = [](int32_t x, int32_t y, int) {
        Colour p = FrameColour(x, y, 0);
        p.red = p.blue = 0;
        return p;
    };
    c.tolerance = 255;
    return c;
}

EffectCase Refused() {
    EffectCase c = Case("ARefusedCheckoutEndsWithTheHostsAnswer", {"Frame Blending=0"}, 5);
    c.layers = {{"Source Layer", Layer(20)}};
    c.refused = {{kSourceLayer, 5}};
    c.checkouts = {{{kSourceLayer, 5}}};
    c.status = zkthost::kHostRefused;
    return c;
}

EffectCase Blurred() {
    // The default blur at velocity 100: three frames around source 7.
    EffectCase c = Case("TheTemporalBlurReadsTheFramesAroundThePosition", {}, 7);
    c.checkouts = {{{kInput, 6}, {kInput, 7}, {kInput, 8}}};
    c.tolerance = 255;
    return c;
}

const EffectCase kCases[] = {
    Shows("Velocity100ShowsFrameN", {}, 7, 7),
    Shows("FrameZeroShowsTheSourceStart", {"Source Start=12"}, 0, 12),
    Shows("NoBlurAmountShowsOneFrame",
          {"Frame Blending Mode=Temporal Blur", "Velocity=50", "Temporal Blur Amount=0"}, 3, 1),
    Blurred(),
    Shows("WholePositionsShowOneFrameInEveryMode",
          {"Frame Blending Mode=Boost Bias", "Velocity=200"}, 3, 6),
    Fast("Constant50BlendsOddFramesHalfAndHalf", {"Velocity=50"}, 3, 1, 128),
    Fast("ARampFromZeroToHundredGivesHalfAFrame", {"Velocity=0@0,100@1"}, 1, 0, 128),
    Fast("FastAtAQuarter", {"Velocity=25"}, 1, 0, 64),
    BeforeTheClip(),
    BoostAverage(),
    FromTheSourceLayer(),
    SourceLayerLacksTheNextFrame(),
    FieldTime(),
    CurvesAlone("CurvesRenderAloneOnBlack", "Composite Curve=Curves: Render", PF_Quality_HI),
    CurvesAlone("DraftCurvesAloneAtDraftQuality", "Composite Curve=Curves: Draft Only",
                PF_Quality_LO),
    DraftCurvesAtHighQuality(),
    Aborted("AnAbortInTheBlurGives517WithTheCurves", "Frame Blending Mode=Temporal Blur"),
    Aborted("AnAbortInTheBoostGives517WithTheCurves", "Frame Blending Mode=Boost Bias"),
    ExtremeVelocity(),
    Refused(),
};

ZKT_EFFECT_CASES(VelocityRemap, kCases);

} // namespace
