// The particle system's history loop inside a render, through the entry
// frame and the host library: the values each generation event takes from
// the emitter's controls, the window of events with their links and frame
// numbers, the switch of the closed-form flight, and the guard that keeps
// the events made before a failed allocation.
#include "AlertCapture.h"
#include "ParticleSystem.h"
#include "ParticleSystemProbe.h"
#include "ParticleSystemRender.h"
#include "RefusedAllocations.h"
#include "ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace zkt;
using namespace zkt::AEParticleSystemsFilterNS;

namespace {

constexpr long kNoEvent = -1;

// One attractor entry of an event, read out before the render releases it.
struct AttractorEntry {
    Vector3 position;
    float inner = 0, outer = 0; // powers at the falloff radius and at the radius
    float radius = 0, falloff = 0;
};

// The events as the drawing phase receives them: copies of the events at
// their indices, and the links as indices into the list.
struct Seen {
    SInt32 status = 1;
    HistoryWindow window;
    std::vector<bool> present;
    std::vector<GenerationEvent> events;
    std::vector<long> next, previous;
    // Per entry: the attractors, whether all three arrays are null, and the
    // element of the working worlds each layer points at (-1 none).
    std::vector<std::vector<AttractorEntry>> attractors;
    std::vector<bool> noArrays;
    std::vector<long> interaction, boundary;
    bool optimize = true;
    size_t alerts = 0; // of the history loop

    std::vector<long> Present() const {
        std::vector<long> indices;
        for (size_t i = 0; i < present.size(); ++i)
            if (present[i])
                indices.push_back(long(i));
        return indices;
    }
};
Seen gSeen;
long gFailingEvent = 0; // the event allocation that fails, from 1; 0 none

long IndexOf(const std::vector<GenerationEvent*>& list, const GenerationEvent* event) {
    if (!event)
        return kNoEvent;
    const auto at = std::find(list.begin(), list.end(), event);
    return at == list.end() ? -2 : long(at - list.begin());
}

class EventsProbe : public ParticleSystemRender {
public:
    using ParticleSystemRender::ParticleSystemRender;

protected:
    SInt32 Draw() override {
        const std::vector<GenerationEvent*>& list = Events();
        gSeen.window = State().window;
        gSeen.optimize = OptimizeAlgorithm();
        for (const GenerationEvent* e : list) {
            gSeen.present.push_back(e != nullptr);
            gSeen.events.push_back(e ? *e : GenerationEvent());
            gSeen.next.push_back(e ? IndexOf(list, e->followingEvent) : kNoEvent);
            gSeen.previous.push_back(e ? IndexOf(list, e->previousEvent) : kNoEvent);
            std::vector<AttractorEntry> entries;
            for (SInt32 k = 0; e && e->attractorPositions && k < e->attractorCount; ++k)
                entries.push_back({e->attractorPositions[k], e->attractorStrengths[2 * k],
                                   e->attractorStrengths[2 * k + 1], e->attractorRadii[2 * k],
                                   e->attractorRadii[2 * k + 1]});
            gSeen.attractors.push_back(entries);
            gSeen.noArrays.push_back(
                !e || (!e->attractorPositions && !e->attractorStrengths && !e->attractorRadii));
            gSeen.interaction.push_back(
                e && e->interactionLayer ? long(e->interactionLayer - InteractionWorlds()) : -1);
            gSeen.boundary.push_back(
                e && e->productionLayer ? long(e->productionLayer - BoundaryWorlds()) : -1);
        }
        return ParticleSystemRender::Draw();
    }
};

class EventsFilter : public AEParticleSystemsFilter {
public:
    SInt32 Render(PixWorld& source, PixWorld& output) override {
        EventsProbe render(*this, source, output);
        ScopedThrowingNewFailure failure(gFailingEvent, sizeof(GenerationEvent));
        gSeen.status = render.Run();
        return gSeen.status;
    }
};

constexpr bool kDeep = ZKT_IS_16BIT;

struct Frame {
    std::vector<std::string> settings;
    int32_t time = 1000; // frame 10
    int32_t width = 720, height = 486;
};

// Renders one frame of a fresh instance and answers what the loop left.
Seen RenderOnce(const Frame& s) {
    using namespace zkthost;
    gSeen = Seen();
    HostOptions options;
    options.width = s.width;
    options.height = s.height;
    options.deep = kDeep;
    PF_LayerDef input = {}, output = {};
    const int32_t flags = kDeep ? PF_NewWorldFlag_DEEP_PIXELS : 0;
    HostUtilities().new_world(nullptr, s.width, s.height, flags, &input);
    HostUtilities().new_world(nullptr, s.width, s.height, flags, &output);
    {
        EffectInstance instance(particleprobe::Entry<EventsFilter>, options);
        instance.SetLayerSource(0, [&](int32_t, bool) { return &input; });
        AlertCapture alerts;
        particleprobe::RenderFrame(instance, s.settings, s.time, output);
        // A budget the history used up also leaves the custom shape ("682")
        // and the generator ("674") without room.
        for (const CapturedAlert& a : alerts.alerts()) {
            // Each code, with the words of a refused budget after it.
            const std::string code = a.text.substr(0, 3);
            gSeen.alerts += code == "679";
            EXPECT_TRUE(code == "679" || code == "682" || code == "674") << a.text;
        }
    }
    HostUtilities().dispose_world(nullptr, &input);
    HostUtilities().dispose_world(nullptr, &output);
    return gSeen;
}

using Field = float (*)(const GenerationEvent&);

// A value every event holds after the settings, at the output width.
struct FieldCase {
    const char* what;
    std::vector<std::string> settings;
    Field field;
    float want;
    int32_t width = 720;
};

// Every event of a frame rendered with the settings (at 720 x 486, or 640 x
// 480) holds the value.
void ExpectInEveryEvent(const std::vector<std::string>& settings, Field field, float want,
                        int32_t width = 720) {
    Frame frame;
    frame.settings = settings;
    frame.width = width;
    frame.height = width == 720 ? 486 : 480;
    const Seen seen = RenderOnce(frame);
    ASSERT_FALSE(seen.Present().empty());
    for (long i : seen.Present())
        EXPECT_FLOAT_EQ(want, field(seen.events[size_t(i)])) << "event " << i;
}

// One value of every event at frame 10 (steps 21 to 30) of a 720 x 486
// output (unit X 72, unit Y 48.6, unit Z 240) unless the case says 640 x
// 480 (unit X 64); "Time Scale" 50 makes ts 0.5.
TEST(ParticleSystemEvents, ValuesFromTheControls) {
    using Case = FieldCase;
    const auto x = [](const GenerationEvent& e) { return e.center.x; };
    const auto y = [](const GenerationEvent& e) { return e.center.y; };
    const auto z = [](const GenerationEvent& e) { return e.center.z; };
    const auto birth = [](const GenerationEvent& e) { return e.birthRate; };
    const auto speed = [](const GenerationEvent& e) { return e.velocity; };
    const auto spread = [](const GenerationEvent& e) { return e.velocityVariance; };
    const auto tumble = [](const GenerationEvent& e) { return e.tumble; };
    const auto spin = [](const GenerationEvent& e) { return e.spin; };
    const auto rotate = [](const GenerationEvent& e) { return e.rotate; };
    const auto angle = [](const GenerationEvent& e) { return e.spreadAngle; };
    const auto character = [](const GenerationEvent& e) { return e.spreadCharacter; };
    const auto mode = [](const GenerationEvent& e) { return float(e.spreadMode); };
    const auto boxX = [](const GenerationEvent& e) { return e.productionWidth; };
    const auto boxY = [](const GenerationEvent& e) { return e.productionHeight; };
    const auto boxZ = [](const GenerationEvent& e) { return e.productionDepth; };
    const auto gx = [](const GenerationEvent& e) { return e.gravity[0]; };
    const auto gy = [](const GenerationEvent& e) { return e.gravity[1]; };
    const auto air = [](const GenerationEvent& e) { return e.airResistance; };
    const auto sizes = [](const GenerationEvent& e) { return e.sizeVariance; };
    const auto blend = [](const GenerationEvent& e) { return float(e.compositeMode); };
    const auto shape = [](const GenerationEvent& e) { return float(e.shape); };
    const auto midpoint = [](const GenerationEvent& e) { return e.midpointVariance; };
    const auto amplitude = [](const GenerationEvent& e) { return e.amplitude; };
    const auto amplitudes = [](const GenerationEvent& e) { return e.amplitudeVariance; };
    const auto frequency = [](const GenerationEvent& e) { return e.frequency; };
    const auto frequencies = [](const GenerationEvent& e) { return e.frequencyVariance; };
    const std::string half = "Time Scale=50";
    const Case cases[] = {
        {"default centre", {}, x, 432},
        {"default centre", {}, y, 194.39999f},
        {"default centre", {}, z, 0},
        {"centre outside the layer", {"Center XY=-360,729"}, x, -360},
        {"centre outside the layer", {"Center XY=-360,729"}, y, 729},
        {"centre depth grows away", {"Center Z=3"}, z, -720},
        {"translation before the turns",
         {"Translate X=10", "Center Z=5", "Translate Z=5"},
         x,
         432 - 72},
        {"translation before the turns", {"Translate X=10", "Center Z=5", "Translate Z=5"}, z, 0},
        {"birth rate", {}, birth, 150},
        {"birth rate at ts 0.5", {half}, birth, 75},
        {"birth rate below 1", {half, "Birth Rate=1"}, birth, 0.5f},
        // 2^-10: the host holds sliders in 16.16.
        {"birth rate below 0.001", {"Birth Rate=0.0009765625"}, birth, 0.0009765625f},
        {"speed", {}, speed, 270},
        {"speed spread", {}, spread, 135},
        {"speed at 640", {}, speed, 240, 640},
        {"speed spread at 640", {}, spread, 120, 640},
        {"no speed, no spread", {"Initial Velocity=0", "Velocity Variance=200"}, spread, 0},
        {"speed spread 200", {"Velocity Variance=200"}, spread, 540},
        {"default tumble", {}, tumble, 0.5235988f},
        {"tumble unwrapped", {"Tumble=-90"}, tumble, -1.5707964f},
        {"spin", {"Spin=720"}, spin, 12.566371f},
        {"rotate", {"Rotate=45"}, rotate, 0.7853982f},
        {"default spread", {}, angle, 3.1415927f},
        {"spread unwrapped", {"Spread Amount=720"}, angle, 12.566371f},
        {"spread character", {"Spread Character=-50"}, character, -0.5f},
        {"default spread mode 3D", {}, mode, 2},
        {"spiral", {"Spread Mode=Spiral"}, mode, 5},
        {"fountain", {"Spread Mode=Fountain"}, mode, 0},
        {"width 1 is half the frame", {"Width=1"}, boxX, 360},
        {"width 2, height 2: the frame", {"Width=2", "Height=2"}, boxX, 720},
        {"width 2, height 2: the frame", {"Width=2", "Height=2"}, boxY, 486},
        {"depth by unit X", {"Depth=1"}, boxZ, 360},
        {"depth 1.5 at 640", {"Depth=1.5"}, boxZ, 480, 640},
        {"gravity down", {}, gy, 22.5f},
        {"gravity angle 0 up", {"Gravity Angle=0"}, gy, -22.5f},
        {"gravity angle 90 right", {"Gravity Angle=90"}, gx, 22.5f},
        {"gravity angle 270 left", {"Gravity Angle=270"}, gx, -22.5f},
        {"negative gravity pulls up", {"Gravity=-50"}, gy, -22.5f},
        {"gravity at ts 0.5", {half}, gy, 5.625f},
        {"air resistance", {"Air Resistance=30"}, air, 0.3f},
        {"size variance", {"System Size Variance=-40"}, sizes, -0.4f},
        {"normal", {"Compositing=Normal"}, blend, 0},
        {"screen", {"Compositing=Screen"}, blend, 4},
        {"lightness", {"Compositing=Lightness"}, blend, 20},
        // The boost items as the blend modes they stand for.
        {"boost expo 1", {"Compositing=Boost Expo 1"}, blend, 29},
        {"boost bias", {"Compositing=Boost Bias"}, blend, 33},
        {"50 50 mix", {"Compositing=50 50 Mix"}, blend, 34},
        {"default shape", {}, shape, 4},
        {"reference pointers", {"Particle Shape=Reference Pointers"}, shape, 10},
        {"midpoint variance", {"Midpoint Variance=-25"}, midpoint, -0.25f},
        {"amplitude", {"Amplitude=10"}, amplitude, 36},
        {"amplitude at 640", {"Amplitude=100"}, amplitude, 320, 640},
        {"amplitude variance", {"Amplitude Variance=60"}, amplitudes, 0.6f},
        {"default frequency", {}, frequency, 1},
        {"frequency at ts 0.5", {half}, frequency, 0.5f},
        {"frequency variance", {"Frequency Variance=-100"}, frequencies, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectInEveryEvent(c.settings, c.field, c.want, c.width);
    }
}

// The 3π/2 of the angle is a float: at 180 degrees the pull has a small
// sideways part, not none.
TEST(ParticleSystemEvents, GravityKeepsTheFloatTurn) {
    const Seen seen = RenderOnce(Frame());
    const GenerationEvent& e = seen.events.back();
    EXPECT_NE(0.0f, e.gravity[0]);
    EXPECT_NEAR(3e-6, e.gravity[0], 1e-6);
}

// At frame 10 with the defaults (life 30, start frame 1): entries 0 to 20
// hold no event, 21 to 30 one each with frames 1 to 10, linked in order
// with open ends. An empty history has one event that makes nothing.
TEST(ParticleSystemEvents, TheWindowAndItsLinks) {
    const Seen seen = RenderOnce(Frame());
    ASSERT_EQ(31u, seen.present.size());
    std::vector<long> window;
    for (long i = 21; i <= 30; ++i)
        window.push_back(i);
    EXPECT_EQ(window, seen.Present());
    for (long i = 21; i <= 30; ++i) {
        const size_t at = size_t(i);
        EXPECT_EQ(i - 20, seen.events[at].frameSerial);
        EXPECT_EQ(i == 30 ? kNoEvent : i + 1, seen.next[at]);
        EXPECT_EQ(i == 21 ? kNoEvent : i - 1, seen.previous[at]);
    }
    EXPECT_EQ(0u, seen.alerts);

    Frame empty;
    empty.time = 0;
    empty.settings = {"Birth Rate=2000"};
    const Seen one = RenderOnce(empty);
    ASSERT_EQ(1u, one.present.size());
    ASSERT_TRUE(one.present[0]);
    EXPECT_EQ(0.0f, one.events[0].birthRate);
    EXPECT_EQ(kNoEvent, one.next[0]);
    EXPECT_EQ(kNoEvent, one.previous[0]);
    EXPECT_EQ(SInt32(one.window.firstStepFrame), one.events[0].frameSerial);
    // Its other values are read as usual.
    EXPECT_FLOAT_EQ(270, one.events[0].velocity);
}

// Values animated over the history reach each step's own event.
TEST(ParticleSystemEvents, EachStepReadsItsOwnFrame) {
    Frame frame;
    frame.settings = {"Initial Velocity=0@0;100@100", "Gravity Angle=0@0;100@10"};
    const Seen absolute = RenderOnce(frame);
    frame.settings.push_back("Keyframe Animation=Follow Start Frame");
    const Seen following = RenderOnce(frame);
    for (long i = 21; i <= 30; ++i) {
        const size_t at = size_t(i);
        const double f = double(i - 20); // the step's frame
        EXPECT_FLOAT_EQ(float(f * 72 / 16), absolute.events[at].velocity) << i;
        EXPECT_FLOAT_EQ(float((f - 1) * 72 / 16), following.events[at].velocity) << i;
        EXPECT_EQ(i - 20, following.events[at].frameSerial);
    }
    // Gravity Angle 100 at frame 10: the pull points a little below right.
    const GenerationEvent& last = absolute.events[30];
    EXPECT_NEAR(22.5 * std::cos(10 * 3.14159265359 / 180), last.gravity[0], 1e-4);
    EXPECT_NEAR(22.5 * std::sin(10 * 3.14159265359 / 180), last.gravity[1], 1e-4);
}

// The closed-form flight stays allowed only while every step has the
// current frame's gravity and angle and no air resistance.
TEST(ParticleSystemEvents, OptimizeSwitchesOffForVaryingMotion) {
    struct Case {
        std::vector<std::string> settings;
        bool optimize;
    };
    const Case cases[] = {
        {{}, true},
        {{"Optimize Algorithm=off"}, false},
        {{"Gravity=20@0;60@20"}, false},
        {{"Gravity Angle=90@0;180@20"}, false},
        {{"Air Resistance=1"}, false},
        {{"Air Resistance=0.01"}, false},
        // Keyframes that change only after the current frame.
        {{"Gravity=50@0;50@10;90@30"}, true},
        // Constant values away from the defaults.
        {{"Gravity=-3000", "Gravity Angle=33"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings.empty() ? "defaults" : c.settings.front());
        Frame frame;
        frame.settings = c.settings;
        EXPECT_EQ(c.optimize, RenderOnce(frame).optimize);
    }
}

// A failed event allocation shows "679" once; the events made before it
// stay, linked, the later entries hold none, and the frame goes on to the
// drawing as an unbroken one does.
TEST(ParticleSystemEvents, AFailedAllocationKeepsTheEventsMade) {
    const SInt32 unbroken = RenderOnce(Frame()).status;
    gFailingEvent = 5;
    const Seen seen = RenderOnce(Frame());
    gFailingEvent = 0;
    EXPECT_EQ(1u, seen.alerts);
    EXPECT_EQ(unbroken, seen.status);
    ASSERT_EQ(31u, seen.present.size());
    EXPECT_EQ((std::vector<long>{21, 22, 23, 24}), seen.Present());
    EXPECT_EQ(kNoEvent, seen.previous[21]);
    EXPECT_EQ(22, seen.next[21]);
    EXPECT_EQ(23, seen.previous[24]);
    EXPECT_EQ(kNoEvent, seen.next[24]);
    EXPECT_EQ(4, seen.events[24].frameSerial);

    // The first event: none at all, and still no crash.
    gFailingEvent = 1;
    const Seen none = RenderOnce(Frame());
    gFailingEvent = 0;
    EXPECT_EQ(1u, none.alerts);
    EXPECT_TRUE(none.Present().empty());
}

// The events count against the particle byte budget: a budget that holds
// the list and four events ends the loop like a failed allocation.
TEST(ParticleSystemEvents, EventsCountAgainstTheByteBudget) {
    const size_t bytes = 31 * sizeof(GenerationEvent*) + 4 * sizeof(GenerationEvent) + 1;
    ScopedEnvironment budget("ZKT_PARTICLE_BYTES", std::to_string(bytes).c_str());
    const Seen seen = RenderOnce(Frame());
    EXPECT_EQ(1u, seen.alerts);
    EXPECT_EQ((std::vector<long>{21, 22, 23, 24}), seen.Present());
}

// Full scale of the build's colours, and an opacity of 50 there: 0x4000, or
// trunc(127.5) at 8 bits.
constexpr float kFull = kDeep ? 32768 : 255;
constexpr float kHalf = kDeep ? 16384 : 127;

// An 8-bit colour channel as the build holds it.
constexpr float Channel(int v) {
    return kDeep ? float(v == 255 ? 0x8000 : (v * 257) >> 1) : float(v);
}

// The three life stages of every event at frame 10, 720 x 486.
TEST(ParticleSystemStages, ColoursOpacitiesAndSizes) {
    using Case = FieldCase;
    const auto startUse = [](const GenerationEvent& e) { return float(e.startColorUse); };
    const auto midUse = [](const GenerationEvent& e) { return float(e.midColorUse); };
    const auto endUse = [](const GenerationEvent& e) { return float(e.endColorUse); };
    const auto startA = [](const GenerationEvent& e) { return float(e.startColor.alpha); };
    const auto startR = [](const GenerationEvent& e) { return float(e.startColor.red); };
    const auto midA = [](const GenerationEvent& e) { return float(e.midColor.alpha); };
    const auto midR = [](const GenerationEvent& e) { return float(e.midColor.red); };
    const auto midG = [](const GenerationEvent& e) { return float(e.midColor.green); };
    const auto midB = [](const GenerationEvent& e) { return float(e.midColor.blue); };
    const auto endA = [](const GenerationEvent& e) { return float(e.endColor.alpha); };
    const auto endR = [](const GenerationEvent& e) { return float(e.endColor.red); };
    const auto endG = [](const GenerationEvent& e) { return float(e.endColor.green); };
    const auto endB = [](const GenerationEvent& e) { return float(e.endColor.blue); };
    const auto startSize = [](const GenerationEvent& e) { return e.startSize; };
    const auto midSize = [](const GenerationEvent& e) { return e.midpointSize; };
    const auto endSize = [](const GenerationEvent& e) { return e.endSize; };
    const auto location = [](const GenerationEvent& e) { return e.midpointLocation; };
    const auto useMid = [](const GenerationEvent& e) { return float(e.useMidpoint); };
    const auto layer = [](const GenerationEvent& e) { return float(e.layerMode); };
    const auto floor = [](const GenerationEvent& e) { return float(e.floorMode); };
    const std::string custom = "Start Color Use=Custom Color";
    const std::string white = "Custom Start Color=255,255,255";
    const std::string black = "Custom End Color=0,0,0";
    const std::string endUnused = "End Color Use=Unused";
    const std::string midCustom = "Midpoint Color Use=Custom Color";
    const Case cases[] = {
        {"opacity 100", {}, startA, kFull},
        {"opacity 50", {"Start Opacity=50"}, startA, kHalf},
        {"opacity 0", {"Start Opacity=0"}, startA, 0},
        {"end opacity default 50", {}, endA, kHalf},
        {"start size 15", {}, startSize, 0.015f},
        {"end size", {"End Size=35"}, endSize, 0.035f},
        {"location", {"Midpoint Location=30"}, location, 0.3f},
        {"custom colour use", {custom}, startUse, 5},
        {"gradient left to right",
         {"Start Color Use=Source as Gradient: Left to Right"},
         startUse,
         7},
        {"gradient top to bottom",
         {"Start Color Use=Source as Gradient: Top to Bottom"},
         startUse,
         8},
        {"midpoint use as chosen", {midCustom}, midUse, 5},
        {"end use as chosen", {"End Color Use=Random Source 2"}, endUse, 4},
        // The custom colours arrive whatever their use.
        {"start colour", {"Custom Start Color=10,20,30"}, startR, Channel(10)},
        {"custom end colour default", {}, endR, Channel(72)},
        {"custom end colour default", {}, endG, Channel(36)},
        {"custom end colour default", {}, endB, 0},
        // An unused end takes the start's use, even a gradient, and colour,
        // with its own opacity.
        {"unused end keeps a gradient",
         {"Start Color Use=Source as Gradient: Left to Right", endUnused},
         endUse,
         7},
        {"unused end takes the start's use", {custom, endUnused}, endUse, 5},
        {"unused end takes the start's colour",
         {"Custom Start Color=10,20,30", endUnused},
         endG,
         Channel(20)},
        {"unused end keeps its opacity", {endUnused, "End Opacity=20"}, endA, kDeep ? 6553 : 51},
        // An unused midpoint is the mean of start and end.
        {"mean of white and black", {white, black}, midR, kHalf},
        {"mean of white and black", {white, black}, midB, kHalf},
        {"mean of a start and its copy",
         {"Custom Start Color=10,20,30", endUnused},
         midB,
         Channel(30)},
        {"custom midpoint", {midCustom, "Custom Midpoint Color=0,255,0"}, midG, kFull},
        {"custom midpoint", {midCustom, "Custom Midpoint Color=0,255,0"}, midR, 0},
        // Without "Use Midpoint" the midpoint's alpha and size are means;
        // its alpha never comes from its colour.
        {"use midpoint off", {}, useMid, 0},
        {"mean alpha of 100 and 50", {}, midA, kDeep ? 0x6000 : 191},
        {"mean alpha with a custom midpoint", {midCustom}, midA, kDeep ? 0x6000 : 191},
        {"mean size of 15 and 25", {"End Size=25"}, midSize, 0.02f},
        {"mean size of 15 and 35", {"End Size=35"}, midSize, 0.025f},
        {"use midpoint on", {"Use Midpoint=on"}, useMid, 1},
        {"midpoint opacity", {"Use Midpoint=on", "Midpoint Opacity=50"}, midA, kHalf},
        {"midpoint opacity on a mean colour",
         {"Use Midpoint=on", "Midpoint Opacity=0", white, black},
         midA,
         0},
        {"midpoint size", {"Use Midpoint=on", "Midpoint Size=50"}, midSize, 0.05f},
        {"layer mode", {"Layer Mode=Bounce"}, layer, 3},
        {"layer mode default", {}, layer, 0},
        {"floor properties", {"Floor Properties=Slide"}, floor, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectInEveryEvent(c.settings, c.field, c.want);
    }
}

// Every event points at its own step's world of an animated layer, else at
// the one shared world.
TEST(ParticleSystemStages, LayersOfTheStep) {
    const Seen still = RenderOnce(Frame());
    Frame frame;
    frame.settings = {"Animate Interaction Layer=on"};
    const Seen interaction = RenderOnce(frame);
    frame.settings = {"Animate Production Boundary=on"};
    const Seen boundary = RenderOnce(frame);
    ASSERT_EQ(31u, still.present.size());
    for (long i : still.Present()) {
        const size_t at = size_t(i);
        EXPECT_EQ(0, still.interaction[at]) << i;
        EXPECT_EQ(0, still.boundary[at]) << i;
        EXPECT_EQ(i, interaction.interaction[at]) << i;
        EXPECT_EQ(0, interaction.boundary[at]) << i;
        EXPECT_EQ(0, boundary.interaction[at]) << i;
        EXPECT_EQ(i, boundary.boundary[at]) << i;
    }
}

// At 720 x 486, unit X 72 and unit Z 240: a power of 100 is 72 (18 at ts
// 0.5), the default radius 50 is 3600, attractor 1 sits at (180, 243, 0)
// and attractor 2 at (540, 243, 0).
TEST(ParticleSystemStages, AttractorsThatAct) {
    struct Case {
        const char* what;
        std::vector<std::string> settings;
        std::vector<AttractorEntry> want;
    };
    const std::string one = "Attractor 1 Power=100";
    const std::string two = "Attractor 2 Power=100";
    const Vector3 at1(180, 243, 0), at2(540, 243, 0);
    const Case cases[] = {
        {"both powers 0", {}, {}},
        {"attractor 1", {one}, {{at1, 72, 72, 3600, 0}}},
        {"at ts 0.5", {one, "Time Scale=50"}, {{at1, 18, 18, 3600, 0}}},
        {"falloff equal to the radius", {one, "Attractor 1 Falloff Radius=50"}, {}},
        {"falloff beyond the radius", {one, "Attractor 1 Falloff Radius=60"}, {}},
        {"radius 0", {one, "Attractor 1 Radius=0"}, {}},
        {"a falloff", {one, "Attractor 1 Falloff Radius=10"}, {{at1, 72, 72, 3600, 720}}},
        {"only attractor 2", {two}, {{at2, 72, 72, 3600, 0}}},
        {"both, attractor 1 first",
         {one, "Attractor 2 Power=-50"},
         {{at1, 72, 72, 3600, 0}, {at2, -36, -36, 3600, 0}}},
        {"gradient 100", {one, "Attractor 1 Gradient=100"}, {{at1, 144, 0, 3600, 0}}},
        {"gradient -100", {one, "Attractor 1 Gradient=-100"}, {{at1, 0, 144, 3600, 0}}},
        {"gradient -50", {one, "Attractor 1 Gradient=-50"}, {{at1, 36, 108, 3600, 0}}},
        {"attractor 2's own gradient",
         {two, "Attractor 2 Gradient=50", "Attractor 1 Gradient=100"},
         {{at2, 108, 36, 3600, 0}}},
        {"depth 30", {one, "Attractor 1 Z=30"}, {{Vector3(180, 243, -7200), 72, 72, 3600, 0}}},
        {"position outside the layer",
         {two, "Attractor 2 XY=-72,972"},
         {{Vector3(-72, 972, 0), 72, 72, 3600, 0}}},
        // The translation before the camera's turns moves it as the centre.
        {"translated",
         {one, "Translate X=10", "Translate Z=5"},
         {{Vector3(108, 243, 1200), 72, 72, 3600, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Frame frame;
        frame.settings = c.settings;
        const Seen seen = RenderOnce(frame);
        ASSERT_FALSE(seen.Present().empty());
        for (long i : seen.Present()) {
            const size_t at = size_t(i);
            const GenerationEvent& e = seen.events[at];
            ASSERT_EQ(SInt32(c.want.size()), e.attractorCount) << i;
            EXPECT_EQ(c.want.empty(), seen.noArrays[at]) << i;
            for (size_t k = 0; k < c.want.size(); ++k) {
                const AttractorEntry& want = c.want[k];
                const AttractorEntry& got = seen.attractors[at][k];
                EXPECT_FLOAT_EQ(want.position.x, got.position.x) << i << " " << k;
                EXPECT_FLOAT_EQ(want.position.y, got.position.y) << i << " " << k;
                EXPECT_FLOAT_EQ(want.position.z, got.position.z) << i << " " << k;
                // A negative slider reaches us a 16.16 step short of its
                // value (-100 as -99.99998), so the powers get a margin.
                EXPECT_NEAR(want.inner, got.inner, 1e-4) << i << " " << k;
                EXPECT_NEAR(want.outer, got.outer, 1e-4) << i << " " << k;
                EXPECT_FLOAT_EQ(want.radius, got.radius) << i << " " << k;
                EXPECT_FLOAT_EQ(want.falloff, got.falloff) << i << " " << k;
            }
        }
    }
}

// A power keyframed from 0 at frame 5 to 100 at frame 15: steps at frames 1
// to 5 have no attractor, each later one its own power.
TEST(ParticleSystemStages, EachStepKeepsItsOwnAttractors) {
    Frame frame;
    frame.settings = {"Attractor 1 Power=0@0;0@5;100@15"};
    const Seen seen = RenderOnce(frame);
    for (long i = 21; i <= 30; ++i) {
        const size_t at = size_t(i);
        const long f = i - 20; // the step's frame
        if (f <= 5) {
            EXPECT_EQ(0, seen.events[at].attractorCount) << i;
            EXPECT_TRUE(seen.noArrays[at]) << i;
            continue;
        }
        ASSERT_EQ(1, seen.events[at].attractorCount) << i;
        EXPECT_FLOAT_EQ(float((f - 5) * 10 * 720 / 1000.0), seen.attractors[at][0].inner) << i;
    }
}

// An attractor array that does not fit ends the loop as a failed event
// does ("679"), with the events made so far; the event whose second or
// third array failed keeps no attractor, and nothing it made stays behind.
TEST(ParticleSystemStages, AFailedAttractorArrayLeavesNone) {
    const size_t list = 31 * sizeof(GenerationEvent*);
    const size_t event = sizeof(GenerationEvent);
    const size_t arrays = sizeof(Vector3) + 4 * sizeof(float);
    // The second event's positions fit, its powers or its radii do not.
    for (const size_t extra : {sizeof(Vector3), sizeof(Vector3) + 2 * sizeof(float)}) {
        SCOPED_TRACE(extra);
        const size_t bytes = list + 2 * event + arrays + extra + 1;
        ScopedEnvironment budget("ZKT_PARTICLE_BYTES", std::to_string(bytes).c_str());
        Frame frame;
        frame.settings = {"Attractor 1 Power=100"};
        const Seen seen = RenderOnce(frame);
        EXPECT_EQ(1u, seen.alerts);
        ASSERT_EQ((std::vector<long>{21, 22}), seen.Present());
        EXPECT_EQ(1, seen.events[21].attractorCount);
        EXPECT_EQ(0, seen.events[22].attractorCount);
        EXPECT_TRUE(seen.noArrays[22]);
    }
}

} // namespace
