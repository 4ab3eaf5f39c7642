// The comet's render inside a real render, through the entry frame and the
// host library: the window and path arithmetic, the emitter records as the
// generator receives them, their places on the path, the opacity, blur and
// identity rules, the bound on the window and the frame drawn from the
// records made before a failed allocation.
#include "Comet.h"
#include "CometRender.h"
#include "CometWindow.h"
#include "EffectInstance.h"
#include "ParamSettings.h"
#include "PluginEntry.h"
#include "RefusedAllocations.h"
#include "image/PixelApplyMode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <new>
#include <sstream>
#include <string>
#include <vector>

using namespace zkt;
using namespace zkt::AECometFilterNS;

namespace {

constexpr bool kDeep = ZKT_IS_16BIT;

// One row: lifespan, time scale, start frame, completion, host time, time
// step, local step, total time; then the window and the path.
struct WindowRow {
    float lifespan, timeScale, start, completion;
    SInt32 tick, step, local, total;
    SInt64 lifeSteps;
    bool doubled;
    SInt64 currentFrame, firstStep, eventCount;
    bool notStarted;
    SInt64 oldestFrame, stepFrame, checkoutFrame;
    float head, tail;
};

TEST(CometWindow, Arithmetic) {
    const WindowRow rows[] = {
        // Frame 0 with the defaults on a 90-frame layer: the path's start.
        {30, 100, -30, 25, 0, 100, 100, 9000, 30, false, 0, 0, 30, false, -30, 0, 0, 0,
         float(-30 / 22.5)},
        // "Completion Time" 100 on 90 frames: half way at frame 45, 1.5 at
        // frame 135, not clamped.
        {30, 100, -30, 100, 4500, 100, 100, 9000, 30, false, 45, 0, 30, false, 15, 45, 45, 0.5f,
         float(15 / 90.0)},
        {30, 100, -30, 100, 13500, 100, 100, 9000, 30, false, 135, 0, 30, false, 105, 135, 135,
         1.5f, float(105 / 90.0)},
        // At the start frame: one slot, nothing emitted.
        {30, 100, 10, 100, 1000, 100, 100, 9000, 30, false, 10, 0, 1, true, 9, -1, 10,
         float(10 / 90.0), float(-20 / 90.0)},
        // One frame after it only the last slot lives.
        {30, 100, 10, 100, 1100, 100, 100, 9000, 30, false, 11, 29, 30, false, -19, 0, 11,
         float(11 / 90.0), float(-19 / 90.0)},
        // Forty frames old: every slot.
        {30, 100, 0, 100, 4000, 100, 100, 9000, 30, false, 40, 0, 30, false, 10, 10, 40,
         float(40 / 90.0), float(10 / 90.0)},
        // The floor step and a doubled step length.
        {1, 0, -30000, 100, 0, 100, 100, 9000, 10000, false, 0, 0, 10000, false, -10000, 20000, 0,
         0, float(-10000 / 90.0)},
        {30, 200, -30, 100, 0, 100, 100, 9000, 15, false, 0, 0, 15, false, -15, 15, 0, 0,
         float(-15 / 90.0)},
        // A lifespan under one frame: one slot.
        {0.5f, 100, -30, 100, 0, 100, 100, 9000, 0, false, 0, 0, 1, true, -1, 29, 0, 0, 0},
        // Twice the time step: double steps, checked out at twice the frame;
        // three and four times leave the step alone.
        {30, 100, -30, 100, 1000, 100, 200, 9000, 30, true, 5, 0, 30, false, -25, 5, 10,
         float(5 / 45.0), float(-25 / 45.0)},
        {30, 100, -30, 100, 1000, 100, 300, 9000, 30, false, 10, 0, 30, false, -20, 10, 10,
         float(10 / 90.0), float(-20 / 90.0)},
        {30, 100, -30, 100, 1000, 100, 400, 9000, 30, false, 10, 0, 30, false, -20, 10, 10,
         float(10 / 90.0), float(-20 / 90.0)},
        // A negative time rounds toward zero; so does the start frame.
        {30, 100, -2.9f, 100, -150, 100, 100, 9000, 30, false, -1, 29, 30, false, -31, 0, -1,
         float(-1 / 90.0), float(-31 / 90.0)},
        {30, 100, 2.9f, 100, 3500, 100, 100, 9000, 30, false, 35, 0, 30, false, 5, 3, 35,
         float(35 / 90.0), float(5 / 90.0)},
        // No span to travel: "Completion Time" 0, a clip of no length or one
        // shorter than a frame. The head has arrived.
        {30, 100, -30, 0, 4500, 100, 100, 9000, 30, false, 45, 0, 30, false, 15, 45, 45, 1, 1},
        {30, 100, -30, 100, 4500, 100, 100, 0, 30, false, 45, 0, 30, false, 15, 45, 45, 1, 1},
        {30, 100, -30, 100, 4500, 100, 100, 50, 30, false, 45, 0, 30, false, 15, 45, 45, 1, 1},
    };
    for (const WindowRow& r : rows) {
        SCOPED_TRACE(&r - rows);
        CometTimeControls c;
        c.lifespan = r.lifespan;
        c.timeScale = r.timeScale;
        c.startOnFrame = r.start;
        c.completionTime = r.completion;
        c.tickCount = r.tick;
        c.timeStep = r.step;
        c.localTimeStep = r.local;
        c.totalTime = r.total;
        const CometWindow w = MakeCometWindow(c);
        EXPECT_EQ(r.lifeSteps, w.lifeSteps);
        EXPECT_EQ(r.doubled, w.doubledStep);
        EXPECT_EQ(r.currentFrame, w.currentFrame);
        EXPECT_EQ(r.firstStep, w.firstStep);
        EXPECT_EQ(r.eventCount, w.eventCount);
        EXPECT_EQ(r.eventCount, w.stepEnd);
        EXPECT_EQ(r.notStarted, w.notStarted);
        EXPECT_EQ(r.oldestFrame, w.oldestFrame);
        EXPECT_EQ(r.stepFrame, w.stepFrame);
        EXPECT_EQ(r.checkoutFrame, w.checkoutFrame);
        EXPECT_FLOAT_EQ(r.head, w.headProgress);
        EXPECT_FLOAT_EQ(r.tail, w.tailProgress);
        EXPECT_EQ(w.oldestFrame * (r.doubled ? 2 : 1), w.EventFrame(0));
        EXPECT_TRUE(w.Fits());
    }
}

// 300 frames at the floor step are 3,000,000 slots: beyond the bound.
TEST(CometWindow, Bound) {
    CometTimeControls c;
    c.lifespan = 300;
    c.timeScale = 0;
    EXPECT_EQ(3000000, MakeCometWindow(c).lifeSteps);
    EXPECT_FALSE(MakeCometWindow(c).Fits());
    c.lifespan = 104.8576f; // 1,048,576 slots, the last window that fits
    EXPECT_TRUE(MakeCometWindow(c).Fits());
    c.lifespan = std::nanf("");
    EXPECT_EQ(0, MakeCometWindow(c).lifeSteps);
}

TEST(CometRules, OpacityAndBlur) {
    // x 327.68 (x 2.55): 100 gives a level below full scale.
    EXPECT_EQ(kDeep ? 32767 : 254, CometOpacity(100));
    EXPECT_EQ(kDeep ? 16383 : 127, CometOpacity(50));
    EXPECT_EQ(kDeep ? 3 : 0, CometOpacity(0.01f));
    EXPECT_EQ(0, CometOpacity(0));
    EXPECT_EQ(0, CometOpacity(std::nanf("")));
    // Radii in 24.8 fixed point: 0.6 x 720 / 360 = 1.2, 1 x 1920 / 360.
    EXPECT_EQ(153, CometBlurRadius(0.6f, 720));
    EXPECT_EQ(682, CometBlurRadius(1, 1920));
    EXPECT_EQ(0, CometBlurRadius(0, 1920));
}

TEST(CometIdentity, ControlIDsAndLists) {
    AECometFilter comet;
    EXPECT_EQ(56, comet.GetNumberOfParams());
    const struct {
        SInt16 index;
        SInt32 id;
    } ids[] = {{0, 0},   {8, 8},   {9, 43}, {13, 48}, {15, 10}, {25, 69},
               {54, 67}, {55, 68}, {56, 0}, {-1, 0},  {22, 73}, {14, 72}};
    for (const auto& r : ids)
        EXPECT_EQ(r.id, comet.MapControlID(r.index)) << r.index;
    std::vector<bool> seen(74, false);
    for (SInt16 i = 0; i < 56; ++i) {
        const SInt32 id = comet.MapControlID(i);
        ASSERT_GE(id, 0);
        ASSERT_LE(id, 73);
        EXPECT_FALSE(seen[size_t(id)]) << id;
        seen[size_t(id)] = true;
    }
    for (SInt32 unused : {20, 24, 38, 40, 47, 49, 55, 61})
        EXPECT_FALSE(seen[size_t(unused)]) << unused;
    const std::vector<SInt32> list = {7,  33, 34, 44, 45, 46, 35, 36, 37, 39, 14,
                                      16, 17, 27, 19, 21, 22, 23, 25, 26, 30, 28};
    const SInt32* checkOut = comet.GetCheckOutControls();
    for (size_t i = 0; i < list.size(); ++i)
        EXPECT_EQ(list[i], checkOut[i]) << i;
    EXPECT_EQ(-1, checkOut[list.size()]);
    EXPECT_EQ(6, comet.GetMyOutFlags());
    EXPECT_EQ(0x180E01u, comet.GetMyVersion());
    EXPECT_EQ(1, comet.IsMPFilter());
    EXPECT_EQ(3, comet.ControlIndexingMethod());
    EXPECT_TRUE(comet.SuperviseAllControls());
    EXPECT_TRUE(comet.NeedsTransparentDestImage());
    EXPECT_EQ(1u, comet.GetNumberAltLayersinAVX());
    EXPECT_EQ(86, comet.GetFilterNameStringID());
    EXPECT_STREQ("ZKT Comet", comet.GetFilterName());
}

// What the generator receives, and where the path put the records.
struct Seen {
    SInt32 status = 1;
    bool generated = false;
    CometWindow window;
    Vector3 source, destination;
    std::vector<bool> present;
    std::vector<GenerationEvent> events;
    std::vector<Vector3> centres;
    bool optimize = true;
    ShortRect midBox, endBox;
};
Seen gSeen;
long gFailingEvent = 0; // the record allocation that fails, from 1; 0 none

class EventsProbe : public CometRender {
public:
    using CometRender::CometRender;

protected:
    SInt32 Generate() override {
        gSeen.generated = true;
        gSeen.window = Window();
        gSeen.source = SourcePoint();
        gSeen.destination = DestinationPoint();
        gSeen.optimize = OptimizeAlgorithm();
        gSeen.midBox = MidColorImage().Valid() ? MidColorImage().Box() : ShortRect();
        gSeen.endBox = EndColorImage().Valid() ? EndColorImage().Box() : ShortRect();
        for (const GenerationEvent* e : Events()) {
            gSeen.present.push_back(e != nullptr);
            gSeen.events.push_back(e ? *e : GenerationEvent());
        }
        const SInt32 status = CometRender::Generate();
        for (const GenerationEvent* e : Events())
            gSeen.centres.push_back(e ? e->center : Vector3());
        return status;
    }
};

class EventsFilter : public AECometFilter {
public:
    SInt32 Render(PixWorld& source, PixWorld& output) override {
        EventsProbe render(*this, source, output);
        ScopedThrowingNewFailure failure(gFailingEvent, sizeof(GenerationEvent));
        gSeen.status = render.Run();
        return gSeen.status;
    }
};

FilterShell* NewProbe() {
    return new (std::nothrow) EventsFilter;
}

PF_Err Entry(int32_t cmd, PF_InData* in, PF_OutData* out, PF_ParamDef* params[],
             PF_LayerDef* output, void* extra) {
    const PluginCall call{cmd, in, out, params, output, extra};
    return RunPluginCall(call, NewProbe, 90, nullptr);
}

struct Frame {
    std::vector<std::string> settings;
    int32_t time = 0;
    int32_t width = 720, height = 480;
    int32_t duration = 9000; // 90 frames
    // Layer parameters by name, shown at their own size.
    std::map<std::string, PF_LayerDef*> layers = {};
};

// Renders one frame of a fresh instance.
Seen RenderOnce(const Frame& s) {
    using namespace zkthost;
    gSeen = Seen();
    HostOptions options;
    options.width = s.width;
    options.height = s.height;
    options.deep = kDeep;
    options.duration = s.duration;
    PF_LayerDef input = {}, output = {};
    const int32_t flags = kDeep ? PF_NewWorldFlag_DEEP_PIXELS : 0;
    HostUtilities().new_world(nullptr, s.width, s.height, flags, &input);
    HostUtilities().new_world(nullptr, s.width, s.height, flags, &output);
    {
        EffectInstance instance(Entry, options);
        instance.SetLayerSource(0, [&](int32_t, bool) { return &input; });
        EXPECT_EQ(0, instance.Send(PF_Cmd_GLOBAL_SETUP));
        EXPECT_EQ(0, instance.Send(PF_Cmd_PARAMS_SETUP));
        EXPECT_EQ(0, instance.Send(PF_Cmd_SEQUENCE_SETUP));
        for (const auto& layer : s.layers)
            for (int32_t i = 1; i < instance.Params().Count(); ++i)
                if (std::string(instance.Params().Definition(i).name) == layer.first) {
                    PF_LayerDef* world = layer.second;
                    instance.SetLayerSource(i, [world](int32_t, bool) { return world; });
                }
        for (const std::string& setting : s.settings) {
            std::ostringstream err;
            int32_t changed = -1;
            EXPECT_TRUE(ApplyParamSetting(instance, setting, err, changed)) << err.str();
        }
        instance.SetCurrentTime(s.time);
        EXPECT_EQ(0, instance.Send(PF_Cmd_FRAME_SETUP));
        instance.Send(PF_Cmd_RENDER, nullptr, &output);
        EXPECT_EQ(0, instance.OpenCheckouts());
        instance.Send(PF_Cmd_FRAME_SETDOWN);
        instance.Send(PF_Cmd_SEQUENCE_SETDOWN);
        instance.Send(PF_Cmd_GLOBAL_SETDOWN);
    }
    HostUtilities().dispose_world(nullptr, &input);
    HostUtilities().dispose_world(nullptr, &output);
    return gSeen;
}

// An 8-bit channel on the build's scale.
int Channel(int v) {
    return kDeep ? (v == 255 ? 32768 : v * 257 >> 1) : v;
}

// At 720 x 480: the source point half across and a quarter down at Z 1000;
// "Gravity" 100 pulls down with 72 / 160 x 100 = 45; "Particle Velocity"
// 24 gives 108, its variance 50 % 54; "Particle Density" 80 a birth rate
// of 80. "Start on Frame" -30 reads back from the host's 16.16 as
// -29.99998, truncated to -29: at frame 0 the oldest slot stays empty.
TEST(CometEvents, RecordFieldsAt720) {
    const Seen s = RenderOnce({{"Source XY=360,120", "Source Z=1000", "Gravity=100"}});
    ASSERT_EQ(0, s.status);
    ASSERT_TRUE(s.generated);
    EXPECT_FLOAT_EQ(360, s.source.x);
    EXPECT_FLOAT_EQ(120, s.source.y);
    EXPECT_FLOAT_EQ(-240000, s.source.z);
    EXPECT_FLOAT_EQ(540, s.destination.x);
    EXPECT_FLOAT_EQ(240, s.destination.y);
    EXPECT_FLOAT_EQ(240000, s.destination.z);
    ASSERT_EQ(30u, s.events.size());
    EXPECT_FALSE(s.present[0]);
    for (size_t i = 1; i < 30; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(s.present[i]);
        const GenerationEvent& e = s.events[i];
        EXPECT_FLOAT_EQ(80, e.birthRate);
        EXPECT_FLOAT_EQ(108, e.velocity);
        EXPECT_FLOAT_EQ(54, e.velocityVariance);
        EXPECT_NEAR(0, e.gravity[0], 1e-4);
        EXPECT_NEAR(45, e.gravity[1], 1e-4);
        EXPECT_EQ(1.5707963705062866f, e.tumble);
        EXPECT_FLOAT_EQ(float(70 * 6.28318530718 / 360), e.spreadAngle);
        EXPECT_EQ(2, e.spreadMode);
        EXPECT_EQ(ShapeRoundNoise, e.shape);
        EXPECT_EQ(0, e.compositeMode);
        EXPECT_FLOAT_EQ(0.01f, e.startSize);
        // -50 reaches the host as 16.16 rounded toward zero.
        EXPECT_NEAR(-0.5f, e.sizeVariance, 1e-6);
        EXPECT_EQ(ColorUseCustomColor, e.startColorUse);
        EXPECT_EQ(ColorUseCustomColor, e.midColorUse);
        EXPECT_EQ(ColorUseCustomColor, e.endColorUse);
        EXPECT_TRUE(e.useMidpoint);
        EXPECT_EQ(kDeep ? 32767 : 254, e.startColor.alpha);
        EXPECT_EQ(kDeep ? 16383 : 127, e.midColor.alpha);
        EXPECT_EQ(0, e.endColor.alpha);
        EXPECT_EQ(Channel(230), e.midColor.red);
        EXPECT_EQ(Channel(75), e.endColor.blue);
        EXPECT_EQ(SInt32(i) - 1, e.frameSerial);
        EXPECT_EQ(nullptr, e.attractorPositions);
    }
    EXPECT_TRUE(s.optimize);
}

// "Use Midpoint" off: the halves of the start and end colours and alphas,
// 132, 150, 165 and 127 in 8 bits; the mean of the sizes.
TEST(CometEvents, MidpointOff) {
    const Seen s = RenderOnce({{"Use Midpoint=0", "Particle End Size=1000"}, 0, 48, 32});
    ASSERT_EQ(30u, s.events.size());
    const GenerationEvent& e = s.events[5];
    EXPECT_FALSE(e.useMidpoint);
    EXPECT_EQ(ColorUseUnused, e.midColorUse);
    EXPECT_FLOAT_EQ(1, e.endSize);
    EXPECT_FLOAT_EQ(0.505f, e.midpointSize);
    if (!kDeep) {
        EXPECT_EQ(132, e.midColor.red);
        EXPECT_EQ(150, e.midColor.green);
        EXPECT_EQ(165, e.midColor.blue);
        EXPECT_EQ(127, e.midColor.alpha);
    } else {
        EXPECT_EQ((32768 + Channel(10)) >> 1, e.midColor.red);
        EXPECT_EQ((32768 + Channel(45)) >> 1, e.midColor.green);
        EXPECT_EQ((32768 + Channel(75)) >> 1, e.midColor.blue);
        EXPECT_EQ(16383, e.midColor.alpha);
    }
}

// The menus' items: the blend modes of their names, the boost items too.
TEST(CometEvents, ChoicesAndForces) {
    const struct {
        std::vector<std::string> settings;
        SInt32 mode;
        ParticleShapeType shape;
        bool optimize;
    } rows[] = {
        {{"Compositing=Add", "Particle Shape=Reference Boxes"}, 12, ShapeReferenceBoxes, true},
        {{"Compositing=50 50 Mix", "Particle Shape=Pointers"},
         SInt32(ConvertCompositeApplyMode(CompositeApplyMode(26))),
         ShapeReferencePointers,
         true},
        {{"Gravity=0@-10,100@0"}, 0, ShapeRoundNoise, false},
        {{"Gravity Angle=0@-10,90@0"}, 0, ShapeRoundNoise, false},
        {{"Air Resistance=1"}, 0, ShapeRoundNoise, false},
        {{"Gravity=50"}, 0, ShapeRoundNoise, true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.settings[0]);
        const Seen s = RenderOnce({r.settings, 0, 48, 32});
        ASSERT_EQ(30u, s.events.size());
        EXPECT_EQ(r.mode, s.events[29].compositeMode);
        EXPECT_EQ(r.shape, s.events[29].shape);
        EXPECT_EQ(r.optimize, s.optimize);
    }
    EXPECT_EQ(34, SInt32(ConvertCompositeApplyMode(CompositeApplyMode(26))));
}

// Slot i at i / n of the way from the tail to the head: evenly spaced on
// one line. "Completion Time" 0 puts every record on the destination.
TEST(CometEvents, RecordsOnThePath) {
    const Seen s = RenderOnce({{"Completion Time=100"}, 4500, 48, 32});
    ASSERT_EQ(0, s.status);
    EXPECT_FLOAT_EQ(0.5f, s.window.headProgress);
    ASSERT_EQ(30u, s.centres.size());
    const Vector3 a = s.centres[0], b = s.centres[29];
    for (size_t i = 0; i < 30; ++i) {
        SCOPED_TRACE(i);
        const double t = double(i) / 29;
        EXPECT_NEAR(a.x + (b.x - a.x) * t, s.centres[i].x, 1e-2);
        EXPECT_NEAR(a.y + (b.y - a.y) * t, s.centres[i].y, 1e-2);
        EXPECT_NEAR(a.z + (b.z - a.z) * t, s.centres[i].z, 1);
    }

    const Seen arrived = RenderOnce({{"Completion Time=0"}, 4500, 48, 32});
    ASSERT_EQ(0, arrived.status);
    EXPECT_EQ(1, arrived.window.headProgress);
    EXPECT_EQ(1, arrived.window.tailProgress);
    // The same frame with the source on the destination.
    const Seen still =
        RenderOnce({{"Source XY=36,16", "Source Z=-1000", "Completion Time=100"}, 4500, 48, 32});
    ASSERT_EQ(30u, arrived.centres.size());
    for (size_t i = 0; i < 30; ++i) {
        SCOPED_TRACE(i);
        const Vector3& c = arrived.centres[i];
        ASSERT_TRUE(std::isfinite(c.x) && std::isfinite(c.y) && std::isfinite(c.z));
        EXPECT_NEAR(still.centres[i].x, c.x, 1e-2);
        EXPECT_NEAR(still.centres[i].y, c.y, 1e-2);
        EXPECT_NEAR(still.centres[i].z, c.z, 1);
    }
}

// Before the start one record, born nothing.
TEST(CometEvents, NotStarted) {
    const Seen s = RenderOnce({{"Start on Frame=10"}, 500, 48, 32});
    ASSERT_EQ(0, s.status);
    ASSERT_EQ(1u, s.events.size());
    ASSERT_TRUE(s.present[0]);
    EXPECT_EQ(0, s.events[0].birthRate);
    EXPECT_EQ(nullptr, s.events[0].followingEvent);
    EXPECT_EQ(nullptr, s.events[0].previousEvent);
    EXPECT_EQ(-6, s.events[0].frameSerial);
}

// "Time Scale" 0 and a lifespan of 300 frames: three million slots, refused
// with -108 before anything is allocated.
TEST(CometEvents, WindowBound) {
    const Seen s = RenderOnce({{"Particle Lifespan=300", "Time Scale=0"}, 0, 48, 32});
    EXPECT_EQ(-108, s.status);
    EXPECT_FALSE(s.generated);
}

// The third record's allocation fails: the two before it are drawn.
TEST(CometEvents, PartialWindow) {
    gFailingEvent = 3;
    const Seen s = RenderOnce({{"Start on Frame=-100"}, 0, 48, 32});
    gFailingEvent = 0;
    EXPECT_EQ(0, s.status);
    ASSERT_TRUE(s.generated);
    ASSERT_EQ(30u, s.events.size());
    for (size_t i = 0; i < 30; ++i)
        EXPECT_EQ(i < 2, bool(s.present[i])) << i;
    EXPECT_EQ(nullptr, s.events[1].followingEvent);
}

// The midpoint and end sources come at the start source's size, or the
// source's without one.
TEST(CometEvents, ColourSourcesAtOneSize) {
    const int32_t flags = kDeep ? PF_NewWorldFlag_DEEP_PIXELS : 0;
    PF_LayerDef start = {}, mid = {};
    zkthost::HostUtilities().new_world(nullptr, 20, 10, flags, &start);
    zkthost::HostUtilities().new_world(nullptr, 7, 5, flags, &mid);
    Frame f{{}, 0, 48, 32};
    f.layers = {{"Midpoint Color Source", &mid}, {"End Color Source", &mid}};
    const Seen alone = RenderOnce(f);
    f.layers["Start Color Source"] = &start;
    const Seen withStart = RenderOnce(f);
    zkthost::HostUtilities().dispose_world(nullptr, &start);
    zkthost::HostUtilities().dispose_world(nullptr, &mid);
    ASSERT_EQ(0, alone.status);
    EXPECT_EQ(48, alone.midBox.right - alone.midBox.left);
    EXPECT_EQ(32, alone.endBox.bottom - alone.endBox.top);
    EXPECT_EQ(ColorUseCustomColor, alone.events[29].startColorUse);
    EXPECT_EQ(ColorUseRandomSource, alone.events[29].midColorUse);
    ASSERT_EQ(0, withStart.status);
    EXPECT_EQ(20, withStart.midBox.right - withStart.midBox.left);
    EXPECT_EQ(10, withStart.endBox.bottom - withStart.endBox.top);
    EXPECT_EQ(ColorUseRandomSource, withStart.events[29].startColorUse);
    EXPECT_EQ(ColorUseRandomSource, withStart.events[29].endColorUse);
}

} // namespace
