// The particle system's drawing phase inside a render, through the entry
// frame and the host library: the custom shape's mode and frame plan, the
// frames it takes of its layer (sizes, an empty first frame, the byte
// budget, a refused frame), the last reads handed to the generator, and
// the opacity pass's numbers.
#include "AlertCapture.h"
#include "generators/common/ParticleOpacity.h"
#include "ParticleSystem.h"
#include "ParticleSystemProbe.h"
#include "ParticleSystemRender.h"
#include "ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace zkt;
using namespace zkt::AEParticleSystemsFilterNS;

namespace {

constexpr bool kDeep = ZKT_IS_16BIT;
constexpr int32_t kCustomShape = 61;

// What the last render's drawing phase left.
struct Seen {
    SInt32 status = 1;
    DrawingValues drawing;
    bool framesKept = false;
    std::vector<SInt32> widths, heights; // of the planned frames
};
Seen gSeen;
SInt32 gPlanned = 0;

class DrawingProbe : public ParticleSystemRender {
public:
    using ParticleSystemRender::ParticleSystemRender;

protected:
    SInt32 Draw() override {
        gPlanned = Drawing().customShapeFrameCount;
        const SInt32 status = ParticleSystemRender::Draw();
        gSeen.drawing = Drawing();
        const PixWorld* frames = CustomShapeFrames();
        gSeen.framesKept = frames != nullptr;
        for (SInt32 k = 0; frames && k < gPlanned; ++k) {
            gSeen.widths.push_back(frames[k].Width());
            gSeen.heights.push_back(frames[k].Height());
        }
        return status;
    }
};

class DrawingFilter : public AEParticleSystemsFilter {
public:
    SInt32 Render(PixWorld& source, PixWorld& output) override {
        DrawingProbe render(*this, source, output);
        gSeen.status = render.Run();
        return gSeen.status;
    }
};

// A layer of the engine's depth whose pixels the host shows.
struct Layer {
    Layer(int32_t width, int32_t height) : pixels(size_t(width) * height) {
        def.width = width;
        def.height = height;
        def.rowbytes = width * SInt32(sizeof(EnginePixel));
        def.data = pixels.data();
        if (kDeep)
            def.world_flags = PF_WorldFlag_DEEP;
    }
    std::vector<EnginePixel> pixels;
    PF_LayerDef def = {};
};

struct Frame {
    std::vector<std::string> settings;
    int32_t time = 1000; // frame 10
    // The custom shape's frame k, or null for none.
    std::function<const PF_LayerDef*(int32_t frame)> shape;
    int32_t refuseNth = -1; // the custom shape's check-out refused
};

struct Outcome {
    Seen seen;
    std::vector<std::string> alerts;
    std::vector<uint32_t> alertFlags;
    std::vector<int32_t> shapeTimes;
};

Outcome RenderOnce(const Frame& s) {
    using namespace zkthost;
    gSeen = Seen();
    gPlanned = 0;
    Layer input(8, 6);
    HostOptions options;
    options.width = 8;
    options.height = 6;
    options.deep = kDeep;
    std::vector<EnginePixel> out(input.pixels.size());
    PF_LayerDef output = input.def;
    output.data = out.data();
    Outcome o;
    {
        EffectInstance instance(particleprobe::Entry<DrawingFilter>, options);
        instance.SetLayerSource(0, [&](int32_t, bool) { return &input.def; });
        if (s.shape)
            instance.SetLayerSource(kCustomShape,
                                    [&](int32_t frame, bool) { return s.shape(frame); });
        if (s.refuseNth >= 0)
            instance.RefuseCheckout(kCustomShape, kHostRefused, s.refuseNth);
        AlertCapture alerts;
        particleprobe::RenderFrame(instance, s.settings, s.time, output);
        for (const CapturedAlert& a : alerts.alerts()) {
            o.alerts.push_back(a.text);
            o.alertFlags.push_back(a.flags);
        }
        for (const CallRecord& r : instance.Calls())
            if (r.kind == CallRecord::Checkout && r.index == kCustomShape)
                o.shapeTimes.push_back(r.time);
    }
    o.seen = gSeen;
    return o;
}

std::vector<int32_t> Times(int32_t first, int32_t last) {
    std::vector<int32_t> times;
    for (int32_t t = first; t <= last; ++t)
        times.push_back(t * 100);
    return times;
}

TEST(ParticleSystemDrawing, FramePlans) {
    struct Case {
        SInt32 choice;
        SInt64 steps;
        SInt32 frames;
    };
    const Case cases[] = {{0, 31, 1}, {1, 1, 1},   {1, 31, 31}, {1, 250000, 100000},
                          {2, 1, 15}, {2, 31, 15}, {3, 31, 1},  {255, 31, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(c.frames, PlannedShapeFrames(c.choice, c.steps)) << c.choice << " " << c.steps;
}

// "Shape Mode": three shape types, each with and without the particle's
// colour.
TEST(ParticleSystemDrawing, ShapeModes) {
    const struct {
        const char* item;
        int type;
        bool colour;
    } cases[] = {{"Upright Source", 0, false}, {"Weighted Source", 1, false},
                 {"Tilting Source", 2, false}, {"Upright Color", 0, true},
                 {"Weighted Color", 1, true},  {"Tilting Color", 2, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        Frame f;
        f.settings = {std::string("Shape Mode=") + c.item};
        const Seen seen = RenderOnce(f).seen;
        EXPECT_EQ(0, seen.status);
        EXPECT_EQ(c.type, int(seen.drawing.customShapeType));
        EXPECT_EQ(c.colour, seen.drawing.customShapeUsesColor);
    }
}

// The seed truncated toward zero, the randomness and the fade speed on
// their scales.
TEST(ParticleSystemDrawing, LastReads) {
    const Seen defaults = RenderOnce(Frame()).seen;
    EXPECT_EQ(0, defaults.drawing.randomSeed);
    EXPECT_FLOAT_EQ(1.0f, defaults.drawing.positionRandomness);
    EXPECT_FLOAT_EQ(1.0f, defaults.drawing.sparkleFadeSpeed);
    EXPECT_FALSE(defaults.drawing.sparkleFade);
    // Without a layer there is no custom shape.
    EXPECT_EQ(0, defaults.drawing.customShapeFrameCount);
    EXPECT_FALSE(defaults.drawing.customShapeAvailable);

    const struct {
        const char* seed;
        SInt32 want;
    } seeds[] = {{"Random Seed=12.7", 12}, {"Random Seed=-3.7", -3}, {"Random Seed=2.9", 2}};
    for (const auto& c : seeds) {
        Frame f;
        f.settings = {c.seed, "Position Randomness=25", "Sparkle Fade=1", "Sparkle Fade Speed=100"};
        const Seen seen = RenderOnce(f).seen;
        EXPECT_EQ(c.want, seen.drawing.randomSeed) << c.seed;
        EXPECT_FLOAT_EQ(0.25f, seen.drawing.positionRandomness);
        EXPECT_TRUE(seen.drawing.sparkleFade);
        EXPECT_FLOAT_EQ(2.0f, seen.drawing.sparkleFadeSpeed);
    }
}

// Each frame of the layer at its own size, taken at frame k's time when
// several are planned, else at the current time; an empty frame 0 leaves
// no custom shape, an empty later frame stays empty.
TEST(ParticleSystemDrawing, CustomShapeFrames) {
    Layer small(3, 2), wide(5, 4);
    const auto shape = [&](int32_t missing) {
        return [&small, &wide, missing](int32_t frame) -> const PF_LayerDef* {
            if (frame == missing)
                return nullptr;
            return frame % 2 ? &wide.def : &small.def;
        };
    };
    const std::string birth = "Shape Animation=Starting at Particle Birth (Warning: Memory "
                              "Intensive; use lower lifespan values)";
    struct Case {
        const char* what;
        std::vector<std::string> settings;
        int32_t time;
        int32_t missing;
        std::vector<int32_t> times;
        SInt32 count;
        bool available;
    };
    const Case cases[] = {
        {"current time", {}, 1000, -1, {1000}, 1, true},
        {"current time, empty", {}, 1000, 10, {1000}, 0, false},
        {"15 frames", {"Shape Animation=First 15 Random Frames"}, 1000, -1, Times(0, 14), 15, true},
        {"15 frames, frame 3 empty",
         {"Shape Animation=First 15 Random Frames"},
         1000,
         3,
         Times(0, 14),
         15,
         true},
        {"15 frames, frame 0 empty",
         {"Shape Animation=First 15 Random Frames"},
         1000,
         0,
         Times(0, 14),
         0,
         false},
        {"one per step", {birth}, 1000, -1, Times(0, 30), 31, true},
        // An empty history has one step: one frame, at the current time.
        {"one step", {birth}, 0, -1, {0}, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Frame f;
        f.settings = c.settings;
        f.time = c.time;
        f.shape = shape(c.missing);
        const Outcome o = RenderOnce(f);
        EXPECT_EQ(0, o.seen.status);
        EXPECT_TRUE(o.alerts.empty());
        EXPECT_EQ(c.times, o.shapeTimes);
        EXPECT_EQ(c.count, o.seen.drawing.customShapeFrameCount);
        EXPECT_EQ(c.available, o.seen.drawing.customShapeAvailable);
        ASSERT_EQ(c.times.size(), o.seen.widths.size());
        for (size_t k = 0; k < c.times.size(); ++k) {
            const int32_t frame = c.times.size() > 1 ? int32_t(k) : c.time / 100;
            const bool empty = frame == c.missing;
            EXPECT_EQ(empty ? 0 : frame % 2 ? 5 : 3, o.seen.widths[k]) << k;
            EXPECT_EQ(empty ? 0 : frame % 2 ? 4 : 2, o.seen.heights[k]) << k;
        }
    }
}

// Copies beyond the particle byte budget: "682" once, the frames released,
// the particles drawn without a custom shape, the render ends well; the
// alert says the render went on (a host's warning, not a failed frame).
TEST(ParticleSystemDrawing, FramesBeyondTheBudgetLeaveNoCustomShape) {
    Layer big(100, 100);
    // Room for the history and about a dozen 16-bit copies (80,000 bytes
    // each; 40,000 at 8 bits).
    ScopedEnvironment budget("ZKT_PARTICLE_BYTES", kDeep ? "1000000" : "500000");
    Frame f;
    f.settings = {"Shape Animation=First 15 Random Frames"};
    f.shape = [&big](int32_t) { return &big.def; };
    const Outcome o = RenderOnce(f);
    EXPECT_EQ(0, o.seen.status);
    ASSERT_EQ(1u, o.alerts.size());
    EXPECT_EQ("682: a custom shape frame would take ", o.alerts[0].substr(0, 37));
    EXPECT_EQ(uint32_t(kZktAlertBeep | kZktAlertIconStop | kZktAlertFallback), o.alertFlags[0]);
    EXPECT_EQ(0, o.seen.drawing.customShapeFrameCount);
    EXPECT_FALSE(o.seen.drawing.customShapeAvailable);
    EXPECT_FALSE(o.seen.framesKept);
    EXPECT_GT(o.shapeTimes.size(), 1u);
    EXPECT_LT(o.shapeTimes.size(), 15u);
}

// The host refusing the sixth of 15 frames: its answer ends the render,
// no alert, nothing left checked out.
TEST(ParticleSystemDrawing, ARefusedFrameEndsTheRender) {
    Layer small(3, 2);
    Frame f;
    f.settings = {"Shape Animation=First 15 Random Frames"};
    f.shape = [&small](int32_t) { return &small.def; };
    f.refuseNth = 5;
    const Outcome o = RenderOnce(f);
    EXPECT_EQ(zkthost::kHostRefused, o.seen.status);
    EXPECT_TRUE(o.alerts.empty());
    // The refused sixth is not a check-out.
    EXPECT_EQ(Times(0, 4), o.shapeTimes);
}

// Alpha x f truncated and held to full scale, f a float: -10 gives
// 0.89999998; the colour stays.
TEST(ParticleSystemOpacity, AlphaTimesTheFactor) {
    constexpr SInt32 kFull = kDeep ? 32768 : 255;
    const std::vector<SInt32> alphas =
        kDeep ? std::vector<SInt32>{0, 1, 3, 10, 100, 325, 16384, 24576, 32768}
              : std::vector<SInt32>{0, 1, 3, 10, 100, 200, 255};
    const struct {
        float opacity;
        std::vector<SInt32> want16, want8;
    } rows[] = {
        {-10, {0, 0, 2, 8, 89, 292, 14745, 22118, 29491}, {0, 0, 2, 8, 89, 179, 229}},
        {-50, {0, 0, 1, 5, 50, 162, 8192, 12288, 16384}, {0, 0, 1, 5, 50, 100, 127}},
        {-100, {0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0}},
        {100, {0, 2, 6, 20, 200, 650, 32768, 32768, 32768}, {0, 2, 6, 20, 200, 255, 255}},
        {10000,
         {0, 101, 303, 1010, 10100, 32768, 32768, 32768, 32768},
         {0, 101, 255, 255, 255, 255, 255}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.opacity);
        PixWorld world;
        ASSERT_TRUE(world.Size(ShortRect(0, 0, 1, SInt16(alphas.size()))));
        const PixLine line = world.Line(0);
        for (size_t x = 0; x < alphas.size(); ++x) {
            line[SInt32(x)].alpha = EngineChannel(alphas[x]);
            line[SInt32(x)].red = EngineChannel(kFull / 2);
        }
        effectframe::ScaleAlpha(world, world.Width(), world.Height(),
                                float(r.opacity / 100.0 + 1.0));
        const std::vector<SInt32>& want = kDeep ? r.want16 : r.want8;
        for (size_t x = 0; x < alphas.size(); ++x) {
            EXPECT_EQ(want[x], SInt32(line[SInt32(x)].alpha)) << alphas[x];
            EXPECT_EQ(kFull / 2, SInt32(line[SInt32(x)].red));
        }
    }
}

} // namespace
