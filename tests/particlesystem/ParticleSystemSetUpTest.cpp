// The particle system's set-up phases inside a render, through the entry
// frame and the host library: the colour sources brought to one size, the
// references by quality, the field factor of the time scale, the producer
// centre at the history's last step, and the current frame's motion and
// brightness values.
#include "ParticleSystem.h"
#include "ParticleSystemProbe.h"
#include "ParticleSystemRender.h"
#include "shell/AEHost.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace zkt;
using namespace zkt::AEParticleSystemsFilterNS;

namespace {

// What the last render's set-up left.
struct Seen {
    SInt32 status = 1;
    HistoryWindow window;
    ReferenceDisplay references;
    Vector3 centre;
    SInt32 startWidth = -1, midpointWidth = -1, midpointHeight = -1, endWidth = -1, endHeight = -1;
    float gravity = 0, gravityAngle = 0, brightness = 0;
    bool sharedBrightness = false, solidEdges = false;
};
Seen gSeen;
bool gForceFields = false;

class SetUpProbe : public AEParticleSystemsFilter {
public:
    SInt32 Render(PixWorld& source, PixWorld& output) override {
        if (gForceFields && GetHost())
            GetHost()->SetForceFieldRendering(true);
        ParticleSystemRender render(*this, source, output);
        gSeen.status = render.Run();
        const ParticleRenderState& s = render.State();
        gSeen.window = s.window;
        gSeen.references = s.references;
        gSeen.centre = s.producerCenter;
        gSeen.startWidth = s.startColorWorld.Width();
        gSeen.midpointWidth = s.midpointColorWorld.Width();
        gSeen.midpointHeight = s.midpointColorWorld.Height();
        gSeen.endWidth = s.endColorWorld.Width();
        gSeen.endHeight = s.endColorWorld.Height();
        gSeen.gravity = s.currentGravity;
        gSeen.gravityAngle = s.currentGravityAngle;
        gSeen.brightness = s.systemProperties.startBrightnessVariance;
        gSeen.sharedBrightness = s.systemProperties.sameBrightnessVariation &&
                                 s.systemProperties.midBrightnessVariance == gSeen.brightness &&
                                 s.systemProperties.endBrightnessVariance == gSeen.brightness;
        gSeen.solidEdges = s.layerEdgesSolid;
        return gSeen.status;
    }
};

constexpr bool kDeep = ZKT_IS_16BIT;
constexpr int32_t kStartSource = 38, kMidpointSource = 43, kEndSource = 49;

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
    int32_t time = 4000;
    int32_t quality = PF_Quality_HI;
    // Sizes of the colour source layers; 0 for none.
    int32_t startWidth = 0, midpointWidth = 0, endWidth = 0;
};

// Renders one 8 x 6 frame and answers what the set-up left.
Seen RenderOnce(const Frame& s) {
    using namespace zkthost;
    gSeen = Seen();
    Layer input(8, 6), start(s.startWidth, 4), midpoint(s.midpointWidth, 3), end(s.endWidth, 6);
    HostOptions options;
    options.width = 8;
    options.height = 6;
    options.deep = kDeep;
    options.quality = s.quality;
    std::vector<EnginePixel> out(input.pixels.size());
    PF_LayerDef output = input.def;
    output.data = out.data();
    EffectInstance instance(particleprobe::Entry<SetUpProbe>, options);
    instance.SetLayerSource(0, [&](int32_t, bool) { return &input.def; });
    const std::pair<int32_t, Layer*> sources[] = {
        {kStartSource, &start}, {kMidpointSource, &midpoint}, {kEndSource, &end}};
    for (const auto& [index, layer] : sources)
        if (layer->def.width > 0)
            instance.SetLayerSource(index, [layer = layer](int32_t, bool) { return &layer->def; });
    particleprobe::RenderFrame(instance, s.settings, s.time, output);
    return gSeen;
}

// The midpoint and end sources take the start layer's size, or the
// effect's source's without one; a start layer keeps its own.
TEST(ParticleSystemSetUpPhases, ColourSourcesAtOneSize) {
    struct Case {
        int32_t start, midpoint, end;
        SInt32 wantStart, wantMidpoint, wantMidpointHeight, wantEnd, wantEndHeight;
    };
    const Case cases[] = {
        {0, 4, 8, 0, 8, 6, 8, 6}, // the source's 8 x 6
        {5, 4, 8, 5, 5, 4, 5, 4}, // the start layer's 5 x 4
        {5, 0, 0, 5, 0, 0, 0, 0}, // none given: empty
        {0, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + " " + std::to_string(c.midpoint) + " " +
                     std::to_string(c.end));
        Frame s;
        s.startWidth = c.start;
        s.midpointWidth = c.midpoint;
        s.endWidth = c.end;
        const Seen seen = RenderOnce(s);
        EXPECT_EQ(c.wantStart, seen.startWidth);
        EXPECT_EQ(c.wantMidpoint, seen.midpointWidth);
        EXPECT_EQ(c.wantMidpointHeight, seen.midpointHeight);
        EXPECT_EQ(c.wantEnd, seen.endWidth);
        EXPECT_EQ(c.wantEndHeight, seen.endHeight);
    }
}

TEST(ParticleSystemSetUpPhases, ReferencesByTheHostsQuality) {
    Frame s;
    s.settings = {"Show Reference=Floor: Draft Only"};
    EXPECT_FALSE(RenderOnce(s).references.floor);
    s.quality = PF_Quality_LO;
    EXPECT_TRUE(RenderOnce(s).references.floor);
    s.settings = {"Show Reference=Attractors: Render"};
    s.quality = PF_Quality_HI;
    const Seen seen = RenderOnce(s);
    EXPECT_TRUE(seen.references.attractors);
    EXPECT_FALSE(seen.references.floor);
}

// The host's field rendering halves the step time scale once more.
TEST(ParticleSystemSetUpPhases, FieldsHalveTheTimeScale) {
    Frame s;
    s.time = 20000;
    EXPECT_EQ(30, RenderOnce(s).window.lifeSteps);
    s.settings = {"Time Scale=50"};
    EXPECT_EQ(60, RenderOnce(s).window.lifeSteps);
    gForceFields = true;
    const Seen fields = RenderOnce(s);
    gForceFields = false;
    EXPECT_EQ(120, fields.window.lifeSteps);
    EXPECT_FLOAT_EQ(0.25f, fields.window.stepTimeScale);
}

// The centre at the history's last step: with "Absolute Time" the current
// frame's value, following the start frame the value one frame earlier
// (S = 1); in pixels, with "Center Z" towards the eye.
TEST(ParticleSystemSetUpPhases, ProducerCentreAtTheLastStep) {
    Frame s;
    s.settings = {"Center XY=10,20@0;50,40@40", "Center Z=-2"};
    const Seen absolute = RenderOnce(s);
    EXPECT_FLOAT_EQ(50, absolute.centre.x);
    EXPECT_FLOAT_EQ(40, absolute.centre.y);
    EXPECT_FLOAT_EQ(2 * 8.0f / 3, absolute.centre.z);
    s.settings.push_back("Keyframe Animation=Follow Start Frame");
    const Seen following = RenderOnce(s);
    EXPECT_FLOAT_EQ(49, following.centre.x);
    EXPECT_FLOAT_EQ(39.5f, following.centre.y);
    // The translation before the camera's turns moves it by frame widths.
    s.settings.push_back("Translate X=10");
    EXPECT_FLOAT_EQ(49 - 8 * 0.1f, RenderOnce(s).centre.x);
}

TEST(ParticleSystemSetUpPhases, CurrentMotionAndBrightness) {
    Frame s;
    s.time = 1001;
    s.settings = {"Gravity=20@0;60@20", "Gravity Angle=90", "System Brightness Var=-40",
                  "Layer Edges=Solid"};
    const Seen seen = RenderOnce(s);
    EXPECT_FLOAT_EQ(40, seen.gravity); // at frame 10
    EXPECT_FLOAT_EQ(90, seen.gravityAngle);
    EXPECT_FLOAT_EQ(-0.4f, seen.brightness);
    EXPECT_TRUE(seen.sharedBrightness);
    EXPECT_TRUE(seen.solidEdges);
    const Seen defaults = RenderOnce(Frame());
    EXPECT_FLOAT_EQ(50, defaults.gravity);
    EXPECT_FLOAT_EQ(180, defaults.gravityAngle);
    EXPECT_FLOAT_EQ(0, defaults.brightness);
    EXPECT_FALSE(defaults.solidEdges);
}

} // namespace
