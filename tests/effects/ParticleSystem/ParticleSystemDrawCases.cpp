// "ZKT Particle System" drawn through its plug-in files: the frames that
// must stay transparent, where the first births lie, the system opacity on
// a composite layer, the settings that must and must not change the
// particles against a reference render, the custom shape's check-outs,
// the time controls, and the user's interruption. The particles have no
// model of their own: each case tells what its setting must change.
#include "EffectBench.h"

#include <algorithm>
#include <cmath>

namespace {

using namespace effectbench;

constexpr const char* kParticles = "ZKT ParticleSys";
constexpr int32_t kWidth = 32, kHeight = 24;
constexpr int32_t kCustomShape = 61;
const Colour kGround{255, 30, 140, 220};
const Colour kClear{0, 0, 0, 0};

// A sparse system: few particles, little overlap between them.
const std::vector<std::string> kSparse = {"Birth Rate=3"};

std::vector<std::string> Sparse(std::vector<std::string> more) {
    std::vector<std::string> s = kSparse;
    s.insert(s.end(), more.begin(), more.end());
    return s;
}

EffectCase Base(const char* name, std::vector<std::string> settings, int32_t frame = 3) {
    EffectCase c;
    c.name = name;
    c.effect = kParticles;
    c.settings = Sparse(std::move(settings));
    c.frame = frame;
    c.input = Solid(kWidth, kHeight, kGround);
    // Overlapping soft particles: each 8-bit composite falls up to a step
    // short of the 16-bit one (the shape renderers' arithmetic).
    c.deepTolerance = 9;
    c.premultipliedAgree = true;
    return c;
}

EffectCase Clear(const char* name, std::vector<std::string> settings, int32_t frame) {
    EffectCase c = Base(name, std::move(settings), frame);
    c.model = [](int32_t, int32_t, int) { return kClear; };
    c.deepTolerance = -1;
    return c;
}

EffectCase Against(const char* name, std::vector<std::string> settings,
                   std::vector<std::string> reference, bool differs, int32_t frame = 3) {
    EffectCase c = Base(name, std::move(settings), frame);
    c.references = {{Sparse(std::move(reference)), frame, differs}};
    return c;
}

using At = std::function<Colour(int32_t, int32_t)>;

// Frame 1 holds the first births, all close to the producer at 60 % and
// 40 % of the frame (19.2, 9.6).
EffectCase FirstBirths() {
    EffectCase c = Base("FirstBirthsLieAtTheProducer", {"Birth Rate=150"}, 1);
    c.checkFrame = [](int, int32_t w, int32_t h, const At& at) {
        double sx = 0, sy = 0, n = 0;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                if (at(x, y).alpha) {
                    EXPECT_LT(std::hypot(x - 19.2, y - 9.6), 6.0) << x << "," << y;
                    sx += x, sy += y, ++n;
                }
        ASSERT_GT(n, 0);
        EXPECT_NEAR(19.2, sx / n, 1.5);
        EXPECT_NEAR(9.6, sy / n, 1.5);
    };
    return c;
}

// Some particle is drawn, and every drawn pixel passes the test.
EffectCase Drawn(const char* name, std::vector<std::string> settings,
                 std::function<bool(const Colour&)> each) {
    EffectCase c = Base(name, std::move(settings));
    c.checkFrame = [each](int depth, int32_t w, int32_t h, const At& at) {
        int drawn = 0, wrong = 0;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                const Colour p = at(x, y);
                if (p.alpha || p.red || p.green || p.blue) {
                    ++drawn;
                    if (!each(p) && ++wrong == 1)
                        ADD_FAILURE()
                            << depth << " bits at " << x << "," << y << ": a " << int(p.alpha)
                            << " r " << int(p.red) << " g " << int(p.green) << " b " << int(p.blue);
                }
            }
        EXPECT_GT(drawn, 0) << depth;
        EXPECT_EQ(0, wrong) << depth;
    };
    return c;
}

// An opaque "Composite with Layer" at frame 0 (no particle yet) under
// "System Opacity" -10: the layer's colours with alpha trunc(255 x 0.9f)
// = 229 (29491 of 32768 at 16 bits).
EffectCase CompositeUnderSystemOpacity() {
    EffectCase c = Base("SystemOpacityScalesTheCompositeLayer", {"System Opacity=-10"}, 0);
    const Colour layer{255, 200, 100, 50};
    c.layers.emplace_back("Composite with Layer", Solid(kWidth, kHeight, layer));
    c.model = [](int32_t, int32_t, int) { return Colour{229, 200, 100, 50}; };
    c.deepTolerance = -1;
    return c;
}

// The check-outs of the custom shape's layer, by frame, in the order made.
std::vector<int32_t> ShapeFrames(const std::vector<zkthost::CallRecord>& calls) {
    std::vector<int32_t> frames;
    for (const zkthost::CallRecord& r : calls)
        if (r.kind == zkthost::CallRecord::Checkout && r.index == kCustomShape)
            frames.push_back(r.time / 100);
    return frames;
}

std::vector<int32_t> Frames(int32_t first, int32_t last) {
    std::vector<int32_t> frames;
    for (int32_t f = first; f <= last; ++f)
        frames.push_back(f);
    return frames;
}

// Large enough to cover pixels; the shape's own colour differs from the
// particles'.
EffectCase WithShape(EffectCase c) {
    c.settings.insert(c.settings.end(), {"Start Size=100", "End Size=100"});
    for (EffectCase::Reference& r : c.references)
        r.settings.insert(r.settings.end(), {"Start Size=100", "End Size=100"});
    c.layers.emplace_back("Custom Shape", Solid(4, 4, Colour{255, 250, 250, 0}));
    return c;
}

// "Shape Animation" and the frames it takes of the custom shape's layer:
// the current one, frames 0 to 14, or one per history step from 0. The
// shape is drawn: its colour mode changes the particles.
EffectCase ShapeCheckouts(const char* name, const char* animation, std::vector<int32_t> frames) {
    const std::string a = std::string("Shape Animation=") + animation;
    EffectCase c = WithShape(Against(name, {a}, {a, "Shape Mode=Upright Color"}, true, 10));
    c.checkCalls = [frames](const std::vector<zkthost::CallRecord>& calls) {
        EXPECT_EQ(frames, ShapeFrames(calls));
    };
    return c;
}

// A layer without pixels at frame 0 gives no custom shape for the frames
// from 0, even though its later frames have pixels: the colour mode then
// changes nothing.
EffectCase EmptyFirstShapeFrame() {
    const std::string a = "Shape Animation=First 15 Random Frames";
    EffectCase c = Against("AnEmptyFirstShapeFrameDrawsTheBuiltInShape", {a},
                           {a, "Shape Mode=Upright Color"}, false, 10);
    c = WithShape(c);
    c.layers.back().second.firstFrame = 1;
    c.checkCalls = [](const std::vector<zkthost::CallRecord>& calls) {
        EXPECT_EQ(Frames(0, 14), ShapeFrames(calls));
    };
    return c;
}

// A still input, locked to its start frame and following it, nothing
// keyframed: every frame is the frame of the system's age.
EffectCase LockedFollowing() {
    const std::vector<std::string> s = {"Manual Animation=1",
                                        "Keyframe Animation=Follow Start Frame"};
    EffectCase c = Against("LockedToItsStartFrameEveryFrameIsTheSame", s, s, false, 3);
    c.frame = 9;
    return c;
}

// Reversed, frame 0 of a 100-frame clip is the system at frame 100.
EffectCase ReversedFrame() {
    EffectCase c = Base("ReverseTimeShowsTheClipFromItsEnd", {"Reverse Time=1"}, 0);
    c.duration = 100;
    c.references = {{kSparse, 100, false}};
    return c;
}

// A frame rendered after its predecessors by the same instance is the
// frame rendered alone.
EffectCase AfterItsPredecessors() {
    EffectCase c = Against("AFrameAfterItsPredecessorsIsTheFrameAlone", {}, {}, false, 5);
    c.leadIn = {1, 2, 3, 4};
    return c;
}

// 5,000 particles at frame 10: a progress report every 64 while they are
// made (78), and again while they are drawn. The user's interruption in
// either ends the render with the interrupt status.
EffectCase Interrupted(const char* name, int32_t after) {
    EffectCase c = Base(name, {"Birth Rate=500"}, 10);
    c.abortAfterProgress = after;
    c.status = zkthost::kHostInterrupt;
    return c;
}

// The sixth of the 15 frames refused: the host's answer ends the render.
EffectCase RefusedShapeFrame() {
    EffectCase c = WithShape(Base("ARefusedShapeFrameEndsWithTheHostsAnswer",
                                  {"Shape Animation=First 15 Random Frames"}));
    c.refused = {{kCustomShape, 5}};
    c.status = zkthost::kHostRefused;
    c.poison = true;
    c.checkCalls = [](const std::vector<zkthost::CallRecord>& calls) {
        EXPECT_EQ(Frames(0, 5), ShapeFrames(calls));
    };
    return c;
}

EffectCase ShowReference(const char* name, const char* item, int32_t quality, bool differs) {
    EffectCase c =
        Against(name, {std::string("Show Reference=") + item}, {"Show Reference=None"}, differs);
    c.quality = quality;
    // The floor's grid lines at 8 bits fall up to 9 steps short of the
    // 16-bit ones where they cross (the line renderer's 8-bit arithmetic).
    c.deepTolerance = 12;
    return c;
}

// Full scale, never wrapped: where two particles overlap, the 8-bit
// composite may fall one step short.
bool WhiteWherever(const Colour& p) {
    return p.red >= 254 && p.green >= 254 && p.blue >= 254;
}

const std::vector<std::string> kWhite = {
    "Start Color Use=Custom Color", "Custom Start Color=255,255,255", "End Color Use=Custom Color",
    "Custom End Color=255,255,255"};

std::vector<std::string> White(std::vector<std::string> more) {
    std::vector<std::string> s = kWhite;
    s.insert(s.end(), more.begin(), more.end());
    return s;
}

// Each shape draws otherwise than the default "Blurs".
EffectCase ShapeDiffers(const char* shape) {
    EffectCase c = Against("", {std::string("Particle Shape=") + shape}, {}, true);
    c.name = shape;
    c.name.erase(std::remove(c.name.begin(), c.name.end(), ' '), c.name.end());
    c.name += "DrawOtherwiseThanBlurs";
    return c;
}

const EffectCase kCases[] = {
    Clear("DefaultsAtFrameZeroAreTransparent", {"Birth Rate=150"}, 0),
    FirstBirths(),
    Clear("BeforeTheStartFrameNothingIsDrawn", {"Start on Frame=20"}, 10),
    Clear("PastTheTimeLimitNothingIsDrawn", {"Time Limit=10"}, 41),
    CompositeUnderSystemOpacity(),
    Drawn("SystemOpacityMinus100KeepsTheColours", {"System Opacity=-100"},
          [](const Colour& p) { return p.alpha == 0; }),
    Against("SystemOpacity100RaisesTheAlpha", {"System Opacity=100"}, {}, true),
    Drawn("BrightnessVariationHoldsWhiteAtFullScale", White({"System Brightness Var=100"}),
          WhiteWherever),
    Against("BrightnessVariationBrightensGrey", {"System Brightness Var=100"}, {}, true),
    ShapeDiffers("Reference Boxes"),
    ShapeDiffers("Streaks"),
    ShapeDiffers("Pixel Streaks"),
    ShapeDiffers("Lines"),
    ShapeDiffers("Bubbles"),
    ShapeDiffers("Shaded Spheres"),
    ShapeDiffers("Wide Sparkles"),
    ShapeDiffers("Long Sparkles"),
    ShapeDiffers("Round Noise"),
    ShapeDiffers("Reference Pointers"),
    Against("AddCompositesOtherwiseThanNormal", {"Birth Rate=40", "Compositing=Add"},
            {"Birth Rate=40"}, true),
    Against("MixCompositesOtherwiseThanAdd", {"Birth Rate=40", "Compositing=50 50 Mix"},
            {"Birth Rate=40", "Compositing=Add"}, true),
    ShowReference("FloorDraftOnlyDrawsTheFloorInADraft", "Floor: Draft Only", PF_Quality_LO, true),
    ShowReference("FloorDraftOnlyDrawsNoFloorAtHighQuality", "Floor: Draft Only", PF_Quality_HI,
                  false),
    ShowReference("FloorRenderDrawsTheFloorAtHighQuality", "Floor: Render", PF_Quality_HI, true),
    ShowReference("FloorRenderDrawsTheFloorInADraft", "Floor: Render", PF_Quality_LO, true),
    Against("AttractorsRenderDrawsTheirMarks",
            {"Attractor 1 Power=50", "Show Reference=Attractors: Render"},
            {"Attractor 1 Power=50", "Show Reference=None"}, true),
    Against("AnAttractorPullsTheParticles", {"Attractor 1 Power=50"}, {}, true),
    Against("SeedsTruncateTowardZero", {"Random Seed=0.7"}, {"Random Seed=-0.7"}, false),
    Against("SeedTwoPointSevenIsSeedTwo", {"Random Seed=2.7"}, {"Random Seed=2"}, false),
    Against("ASeedChangesTheParticles", {"Random Seed=2"}, {}, true),
    Against("CameraViewOffIsTheDefaultCamera", {"Camera View=0"}, {}, false),
    Against("AngleSubtletyWeakensTheCamerasTurn", {"Camera Tumble=90", "Angle Subtlety=100"},
            {"Camera Tumble=90"}, true),
    Against("FieldOfViewZeroIsAParallelView", {"Field of View=0"}, {}, true),
    Against("GravityChangesTheFlight", {"Gravity=400"}, {}, true),
    Against("CustomColoursChangeTheParticles", White({}), {}, true),
    Against("StartSizeChangesTheParticles", {"Start Size=60"}, {}, true),
    ShapeCheckouts("CurrentTimeTakesTheShapeOnce", "Current Time", {10}),
    ShapeCheckouts("RandomFramesTakeTheFirst15", "First 15 Random Frames", Frames(0, 14)),
    ShapeCheckouts("BirthFramesTakeOnePerStep",
                   "Starting at Particle Birth (Warning: Memory Intensive; use lower lifespan "
                   "values)",
                   Frames(0, 30)),
    EmptyFirstShapeFrame(),
    RefusedShapeFrame(),
    LockedFollowing(),
    ReversedFrame(),
    AfterItsPredecessors(),
    Interrupted("AnInterruptionWhileTheParticlesAreMadeEndsTheRender", 2),
    Interrupted("AnInterruptionWhileTheParticlesAreDrawnEndsTheRender", 100),
};

ZKT_EFFECT_CASES(ParticleSystem, kCases);

} // namespace
