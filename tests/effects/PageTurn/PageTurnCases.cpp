// Page Turn through its real plug-in files. The curl itself is the
// renderer's; the cases hold what the effect decides around it: the trails
// steps (which frames, at which opacity, which are skipped), the layers each
// step reads and when it checks them out, and the alternate back.
//
// With "Offset" 0 the page lies flat, so each drawn copy shows its frame as
// it is. Frame k of the input is one opaque column at x = k + 1: the alpha
// of that column is the opacity the copy of frame k was drawn with.
#include "EffectBench.h"

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace effectbench;

constexpr char kEffect[] = "ZKT PageTurn";
constexpr int32_t kWidth = 22, kHeight = 4;
constexpr Colour kInk{255, 200, 100, 50};
constexpr Colour kClear{0, 0, 0, 0};

// A column per frame; frames outside first..last have no pixels.
InputFrame Columns(int32_t first = std::numeric_limits<int32_t>::min()) {
    InputFrame f;
    f.width = kWidth;
    f.height = kHeight;
    f.atFrame = [](int32_t x, int32_t, int32_t frame) { return x == frame + 1 ? kInk : kClear; };
    f.firstFrame = first;
    return f;
}

// The copy of frame k drawn at opacity weights[k] (0 where none is drawn).
Model Copies(std::vector<double> weights) {
    return [weights](int32_t x, int32_t, int) {
        const size_t k = size_t(x - 1);
        if (x < 1 || k >= weights.size() || weights[k] == 0.0)
            return kClear;
        Colour c = kInk;
        c.alpha = uint8_t(std::lround(255.0 * weights[k]));
        return c;
    };
}

EffectCase Flat(const char* name, std::vector<std::string> settings, int32_t frame,
                std::vector<double> weights) {
    EffectCase c;
    c.name = name;
    c.effect = kEffect;
    settings.insert(settings.begin(), "Offset=0");
    c.settings = std::move(settings);
    c.frame = frame;
    c.input = Columns();
    c.model = Copies(std::move(weights));
    // The copies' opacities reach the pixels through the layer drawing's
    // and the composite's own rounding.
    c.tolerance = 2;
    return c;
}

using Checkouts = std::vector<EffectCase::Checkout>;

// Without trails, or with fewer than two, one page at the render time from
// the layers the host handed: the input is not checked out.
EffectCase NoTrails(const char* name, const char* trails) {
    EffectCase c = Flat(name, {trails}, 3, {0, 0, 0, 1});
    c.checkouts = Checkouts{};
    return c;
}

// 1.5: one step, at the render frame, at full opacity; the step's key frame
// checks the layers out at that frame, the drawing takes the render's.
EffectCase OneAndAHalf() {
    EffectCase c = Flat("TrailsOneAndAHalfIsOneStepAtFullOpacity", {"Trails=1.5"}, 3, {0, 0, 0, 1});
    c.checkouts = Checkouts{{0, 3}};
    return c;
}

// 10 at frame 3: the steps for frames -6 to -1 are skipped; frames 0 to 3
// at 7/10 to 10/10. Each earlier step checks the input out for its key
// frame and again for its drawing.
EffectCase TenAtFrameThree() {
    EffectCase c =
        Flat("TrailsTenAtFrameThreeDrawsFrames0To3", {"Trails=10"}, 3, {0.7, 0.8, 0.9, 1.0});
    c.checkouts = Checkouts{{0, 0}, {0, 0}, {0, 1}, {0, 1}, {0, 2}, {0, 2}, {0, 3}};
    return c;
}

// 20: twenty copies, from 19 frames back, at 1/20 to 20/20.
EffectCase Twenty() {
    std::vector<double> weights;
    for (int k = 1; k <= 20; ++k)
        weights.push_back(k / 20.0);
    return Flat("TrailsTwentyDrawsTwentyCopies", {"Trails=20"}, 19, weights);
}

// Frames before the input's clip have no page to turn: those steps draw
// nothing and the render succeeds.
EffectCase BeforeTheClip() {
    EffectCase c = Flat("StepsBeforeTheInputsClipDrawNothing", {"Trails=10"}, 3, {0, 0, 0.9, 1.0});
    c.input = Columns(2);
    return c;
}

// A render time between two frames: every step, the newest too, checks
// the layers out at its frame.
EffectCase BetweenFrames() {
    EffectCase c = Flat("TrailsBetweenFramesCheckEveryStepOut", {"Trails=3"}, 3,
                        {0, 1.0 / 3.0, 2.0 / 3.0, 1.0});
    c.hostTime = 350;
    c.checkouts = Checkouts{{0, 1}, {0, 1}, {0, 2}, {0, 2}, {0, 3}, {0, 3}};
    return c;
}

// Fields: two renders a frame at half the step, at times 6 and 7 of it.
// The steps count fields; a field's layers are those of its frame.
EffectCase Fields() {
    EffectCase c = Flat("TrailsOverFieldsStepByField", {"Trails=3"}, 3, {});
    c.model = nullptr;
    c.field = PF_Field_UPPER;
    c.checkouts =
        Checkouts{{0, 2}, {0, 2}, {0, 2}, {0, 2}, {0, 3}, {0, 2}, {0, 2}, {0, 3}, {0, 3}, {0, 3}};
    return c;
}

// The alternate back: checked out with the input at each earlier step, by
// the shell for the step's key frame and by the drawing; at the render
// frame for the key frame and at the render time for the drawing. A frame
// where it has no pixels is drawn with the front on both sides.
EffectCase BackOverTrails() {
    EffectCase c = Flat("AlternateBackOverTrails", {"Trails=3"}, 2, {1.0 / 3.0, 2.0 / 3.0, 1.0});
    InputFrame back = Solid(kWidth, kHeight, Colour{255, 0, 0, 255});
    back.missing = {1};
    c.layers = {{"Alternate Back", back}};
    c.checkouts = Checkouts{{0, 0}, {8, 0}, {8, 0}, {0, 0}, {0, 1}, {8, 1},
                            {8, 1}, {0, 1}, {0, 2}, {8, 2}, {8, 2}};
    return c;
}

// A red page curled at the defaults: its flap shows the blue back layer,
// or, without one, its own red picture.
bool AnyBlue(int32_t width, int32_t height, const std::function<Colour(int32_t, int32_t)>& at) {
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const Colour c = at(x, y);
            if (c.alpha > 64 && c.blue > c.red + 64)
                return true;
        }
    return false;
}

EffectCase Curled(const char* name, bool withBack) {
    EffectCase c;
    c.name = name;
    c.effect = kEffect;
    c.input = Solid(24, 16, Colour{255, 220, 30, 20});
    if (withBack)
        c.layers = {{"Alternate Back", Solid(24, 16, Colour{255, 20, 30, 220})}};
    c.references = {OtherThan({"Offset=0"})};
    c.premultipliedAgree = true;
    c.deepTolerance = 4;
    c.checkFrame = [withBack](int depth, int32_t w, int32_t h,
                              const std::function<Colour(int32_t, int32_t)>& at) {
        EXPECT_EQ(withBack, AnyBlue(w, h, at)) << depth << " bits";
    };
    return c;
}

// An opaque page lying flat stays opaque in every pixel: the page is
// composited at full strength, not at 255/256.
EffectCase OpaquePage() {
    EffectCase c;
    c.name = "AnOpaquePageStaysOpaque";
    c.effect = kEffect;
    c.settings = {"Offset=0"};
    c.input = Solid(kWidth, kHeight, kInk);
    c.model = [](int32_t, int32_t, int) { return kInk; };
    return c;
}

const EffectCase kCases[] = {
    OpaquePage(),
    NoTrails("TrailsZeroDrawsOnePage", "Trails=0"),
    NoTrails("TrailsOneDrawsOnePage", "Trails=1"),
    OneAndAHalf(),
    TenAtFrameThree(),
    Twenty(),
    BeforeTheClip(),
    BetweenFrames(),
    Fields(),
    BackOverTrails(),
    Curled("TheFlapShowsTheAlternateBack", true),
    Curled("WithoutABackTheFlapShowsTheFront", false),
};

} // namespace

ZKT_EFFECT_CASES(PageTurn, kCases);
