// The sparks render inside a real render, through the entry frame and the
// host library: the window arithmetic, the emitter records as the
// generator receives them, the fixed identity data, the bound on the
// window and the frame drawn from the records made before a failed
// allocation; the records' own rules as the effects use them.
#include "EffectInstance.h"
#include "ParamSettings.h"
#include "PluginEntry.h"
#include "RefusedAllocations.h"
#include "Sparks.h"
#include "SparksRender.h"
#include "SparksWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <new>
#include <sstream>
#include <string>
#include <vector>

using namespace zkt;
using namespace zkt::AESparksFilterNS;

namespace {

constexpr bool kDeep = ZKT_IS_16BIT;
constexpr long kNoEvent = -1;

// The window of one row: lifespan, time scale, fields, start frame,
// manual, host time and step.
struct WindowRow {
    float lifespan, timeScale;
    bool fields;
    float start;
    bool manual;
    SInt32 tick, step;
    SInt64 lifeSteps, currentFrame, systemAge, firstStep, eventCount, oldestFrame;
    bool notStarted;
    SInt64 stepFrame;
};

TEST(SparksWindow, Arithmetic) {
    const WindowRow rows[] = {
        // Frame 0 with the defaults.
        {4, 100, false, -30, false, 0, 100, 4, 0, 30, 0, 5, -4, false, 25},
        // Not started: one slot, firstStep 0.
        {4, 100, false, 10, false, 500, 100, 4, 5, -5, 0, 1, 1, true, -6},
        // Manual animation truncates the start frame toward zero.
        {4, 100, false, 2.9f, true, 900, 100, 4, 9, 2, 2, 5, 5, false, -1},
        {4, 100, false, -2.9f, true, 900, 100, 4, 9, -2, 0, 1, 5, true, -3},
        // A young system leaves the steps before its start out.
        {4, 100, false, -1, false, 0, 100, 4, 0, 1, 3, 5, -4, false, -1},
        // Lifespan 0: one slot.
        {0, 100, false, -30, false, 0, 100, 0, 0, 30, 0, 1, 0, false, 29},
        // Time scale 0 takes the floor step; fields halve it.
        {1, 0, false, -30, false, 0, 100, 10000, 0, 30, 9970, 10001, -10000, false, -1},
        {1, 0, true, -30, false, 0, 100, 20000, 0, 30, 19970, 20001, -20000, false, -1},
        {4, 100, true, -30, false, 0, 100, 8, 0, 30, 0, 9, -8, false, 21},
        // A negative time rounds toward zero: -1.5 frames is frame -1.
        {4, 100, false, -30, false, -150, 100, 4, -1, 29, 0, 5, -5, false, 24},
    };
    for (const WindowRow& r : rows) {
        SCOPED_TRACE(&r - rows);
        SparksTimeControls c;
        c.lifespan = r.lifespan;
        c.timeScale = r.timeScale;
        c.fieldRendering = r.fields;
        c.startOnFrame = r.start;
        c.manualAnimation = r.manual;
        c.tickCount = r.tick;
        c.timeStep = r.step;
        const SparksWindow w = MakeSparksWindow(c);
        EXPECT_EQ(r.lifeSteps, w.lifeSteps);
        EXPECT_EQ(r.currentFrame, w.currentFrame);
        EXPECT_EQ(r.systemAge, w.systemAge);
        EXPECT_EQ(r.firstStep, w.firstStep);
        EXPECT_EQ(r.eventCount, w.eventCount);
        EXPECT_EQ(r.eventCount, w.stepEnd);
        EXPECT_EQ(r.oldestFrame, w.oldestFrame);
        EXPECT_EQ(r.notStarted, w.notStarted);
        EXPECT_EQ(r.stepFrame, w.stepFrame);
        EXPECT_TRUE(w.Fits());
    }
}

// 300 frames at the floor step are 3,000,000 steps: beyond the bound.
TEST(SparksWindow, BoundAndHostTimes) {
    SparksTimeControls c;
    c.lifespan = 300;
    c.timeScale = 0;
    EXPECT_EQ(3000000, MakeSparksWindow(c).lifeSteps);
    EXPECT_FALSE(MakeSparksWindow(c).Fits());
    c.lifespan = 104.8575f; // 1,048,575 steps, the last window that fits
    EXPECT_TRUE(MakeSparksWindow(c).Fits());
    EXPECT_EQ(1048576, MakeSparksWindow(c).eventCount);
    EXPECT_EQ(21474836, HostFrame(SInt64(1) << 40, 100));
    EXPECT_EQ(-21474836, HostFrame(-(SInt64(1) << 40), 100));
    EXPECT_EQ(-7, HostFrame(-7, 100));
    EXPECT_EQ(-3, Truncated(-3.7));
    EXPECT_EQ(0, Truncated(std::nan("")));
}

TEST(SparksIdentity, ControlIDsAndLists) {
    AESparksFilter sparks;
    EXPECT_EQ(59, sparks.GetNumberOfParams());
    EXPECT_EQ(0, sparks.MapControlID(0));
    EXPECT_EQ(1, sparks.MapControlID(1));
    EXPECT_EQ(64, sparks.MapControlID(58));
    EXPECT_EQ(0, sparks.MapControlID(59));
    EXPECT_EQ(0, sparks.MapControlID(-1));
    std::vector<bool> seen(77, false);
    for (SInt16 i = 0; i < 59; ++i) {
        const SInt32 id = sparks.MapControlID(i);
        ASSERT_GE(id, 0);
        ASSERT_LE(id, 76);
        EXPECT_FALSE(seen[size_t(id)]) << id;
        seen[size_t(id)] = true;
    }
    const SInt32* list = sparks.GetCheckOutControls();
    size_t n = 0;
    while (list[n] != -1)
        ++n;
    EXPECT_EQ(22u, n);
    EXPECT_EQ(5, list[0]);
    EXPECT_EQ(75, list[21]);
    EXPECT_EQ(6, sparks.GetMyOutFlags());
    EXPECT_EQ(0x180E01u, sparks.GetMyVersion());
    EXPECT_EQ(1, sparks.IsMPFilter());
    EXPECT_EQ(3, sparks.ControlIndexingMethod());
    EXPECT_TRUE(sparks.SuperviseAllControls());
    EXPECT_EQ(3u, sparks.GetNumberAltLayersinAVX());
    EXPECT_EQ(90, sparks.GetFilterNameStringID());
    EXPECT_STREQ("ZKT Sparks", sparks.GetFilterName());
}

TEST(SparksRecords, DefaultsReleaseAndLinks) {
    GenerationEvent e;
    const EnginePixel black;
    EXPECT_EQ(kDeep ? 32768 : 255, e.startColor.alpha);
    for (const EnginePixel& p : {e.startColor, e.midColor, e.endColor}) {
        EXPECT_EQ(black.alpha, p.alpha);
        EXPECT_EQ(0, p.red + p.green + p.blue);
    }
    EXPECT_EQ(nullptr, e.mixer);
    EXPECT_EQ(nullptr, e.followingEvent);
    EXPECT_EQ(nullptr, e.previousEvent);
    EXPECT_EQ(nullptr, e.interactionLayer);
    EXPECT_EQ(nullptr, e.productionLayer);
    EXPECT_EQ(nullptr, e.attractorPositions);
    EXPECT_EQ(0, e.birthRate);
    EXPECT_FALSE(e.fallthruActive);

    // The release frees the attractor arrays and the record, and passes
    // over a null slot (the sanitizer sees the rest).
    GenerationEvent* events[4] = {new GenerationEvent, nullptr, new GenerationEvent,
                                  new GenerationEvent};
    events[2]->attractorPositions = new Vector3[2];
    events[2]->attractorStrengths = new float[4];
    events[2]->attractorRadii = new float[4];
    events[2]->attractorCount = 2;
    LinkGenerationEvents(events, 0, 4);
    EXPECT_EQ(nullptr, events[0]->previousEvent);
    EXPECT_EQ(nullptr, events[0]->followingEvent); // slot 1 is empty
    EXPECT_EQ(nullptr, events[2]->previousEvent);
    EXPECT_EQ(events[3], events[2]->followingEvent);
    EXPECT_EQ(events[2], events[3]->previousEvent);
    EXPECT_EQ(nullptr, events[3]->followingEvent);
    LinkGenerationEvents(events, 3, 4); // a window of one
    EXPECT_EQ(nullptr, events[3]->previousEvent);
    EXPECT_EQ(nullptr, events[3]->followingEvent);
    for (GenerationEvent*& event : events) {
        ReleaseGenerationEvent(event);
        EXPECT_EQ(nullptr, event);
    }
}

// What the generator receives: copies of the records, the links as slot
// numbers.
struct Seen {
    SInt32 status = 1;
    bool generated = false;
    SparksWindow window;
    std::vector<bool> present;
    std::vector<GenerationEvent> events;
    std::vector<long> next, previous;
    bool optimize = true;
    ParticleSystemProperties properties;
    ShortRect reflectBox;
};
Seen gSeen;
long gFailingEvent = 0; // the record allocation that fails, from 1; 0 none

long IndexOf(const std::vector<GenerationEvent*>& list, const GenerationEvent* event) {
    if (!event)
        return kNoEvent;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == event)
            return long(i);
    return -2;
}

class EventsProbe : public SparksRender {
public:
    using SparksRender::SparksRender;

protected:
    SInt32 Generate() override {
        const std::vector<GenerationEvent*>& list = Events();
        gSeen.generated = true;
        gSeen.window = Window();
        gSeen.optimize = OptimizeAlgorithm();
        gSeen.properties = *Properties();
        gSeen.reflectBox = ReflectBox();
        for (const GenerationEvent* e : list) {
            gSeen.present.push_back(e != nullptr);
            gSeen.events.push_back(e ? *e : GenerationEvent());
            gSeen.next.push_back(e ? IndexOf(list, e->followingEvent) : kNoEvent);
            gSeen.previous.push_back(e ? IndexOf(list, e->previousEvent) : kNoEvent);
        }
        return SparksRender::Generate();
    }
};

class EventsFilter : public AESparksFilter {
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
    return RunPluginCall(call, NewProbe, 97, nullptr);
}

struct Frame {
    std::vector<std::string> settings;
    int32_t time = 0;
    int32_t width = 720, height = 486;
    int16_t specMajor = 0, specMinor = 0;
    PF_LayerDef* reflection = nullptr;
    // The output before the render, and after it.
    std::function<void(PF_LayerDef&)> prepare = {}, inspect = {};
};

// Renders one frame of a fresh instance.
Seen RenderOnce(const Frame& s) {
    using namespace zkthost;
    gSeen = Seen();
    HostOptions options;
    options.width = s.width;
    options.height = s.height;
    options.deep = kDeep;
    options.specMajor = s.specMajor;
    options.specMinor = s.specMinor;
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
        if (s.reflection)
            for (int32_t i = 1; i < instance.Params().Count(); ++i)
                if (std::string(instance.Params().Definition(i).name) == "Reflect off Layer")
                    instance.SetLayerSource(i, [&](int32_t, bool) { return s.reflection; });
        for (const std::string& setting : s.settings) {
            std::ostringstream err;
            int32_t changed = -1;
            EXPECT_TRUE(ApplyParamSetting(instance, setting, err, changed)) << err.str();
        }
        instance.SetCurrentTime(s.time);
        EXPECT_EQ(0, instance.Send(PF_Cmd_FRAME_SETUP));
        if (s.prepare)
            s.prepare(output);
        instance.Send(PF_Cmd_RENDER, nullptr, &output);
        if (s.inspect)
            s.inspect(output);
        EXPECT_EQ(0, instance.OpenCheckouts());
        instance.Send(PF_Cmd_FRAME_SETDOWN);
        instance.Send(PF_Cmd_SEQUENCE_SETDOWN);
        instance.Send(PF_Cmd_GLOBAL_SETDOWN);
    }
    HostUtilities().dispose_world(nullptr, &input);
    HostUtilities().dispose_world(nullptr, &output);
    return gSeen;
}

// A percentage on the build's channel scale, as the Part gives it.
int Opacity(double percent) {
    const double v = std::trunc(percent * (kDeep ? 32768.0 : 256.0) / 100.0);
    return int(std::min(v, kDeep ? 32768.0 : 255.0));
}
// An 8-bit channel on the build's scale.
int Channel(int v) {
    return kDeep ? (v == 255 ? 32768 : v * 257 >> 1) : v;
}

// At 720 pixels, "Gravity" 100 pulls with 72 / 160 x 100 = 45 per step
// squared, "Spark Velocity" 150 gives 675 and its variance 50 % 337.5.
TEST(SparksEvents, RecordFieldsAt720) {
    const Seen s = RenderOnce({{"Gravity=100", "Start Opacity=33", "End Opacity=0"}});
    ASSERT_EQ(0, s.status);
    ASSERT_EQ(5u, s.events.size());
    const GenerationEvent& e = s.events[4];
    EXPECT_FLOAT_EQ(675.0f, e.velocity);
    EXPECT_FLOAT_EQ(337.5f, e.velocityVariance);
    EXPECT_NEAR(0.0, e.gravity[0], 1e-3); // 3 pi / 2 held as a float
    EXPECT_NEAR(45.0, e.gravity[1], 1e-4);
    EXPECT_FLOAT_EQ(35.0f, e.birthRate);
    // -45 degrees reach the host as 16.16 rounded toward zero.
    EXPECT_FLOAT_EQ(float(-2949119 / 65536.0 * 6.28318530718 / 360), e.rotate);
    EXPECT_FLOAT_EQ(float(30 * 6.28318530718 / 360), e.spreadAngle);
    EXPECT_EQ(2, e.spreadMode);
    EXPECT_EQ(ShapeStreaks, e.shape);
    EXPECT_NEAR(432.0, e.center.x, 1e-3); // 0.6 of 720
    EXPECT_NEAR(194.4, e.center.y, 1e-3); // 0.4 of 486
    EXPECT_EQ(0, e.center.z);
    EXPECT_EQ(ColorUseCustomColor, e.startColorUse);
    EXPECT_EQ(ColorUseCustomColor, e.endColorUse); // "Unused" takes the start's
    EXPECT_EQ(ColorUseUnused, e.midColorUse);
    EXPECT_EQ(Opacity(33), e.startColor.alpha); // 10813 in 16 bits
    EXPECT_EQ(0, e.endColor.alpha);
    EXPECT_EQ(Channel(234), e.endColor.red);
    EXPECT_EQ(Channel(21), e.endColor.blue);
    EXPECT_FLOAT_EQ(0.01f, e.startSize);
    EXPECT_FLOAT_EQ(0.01f, e.midpointSize);
    EXPECT_FLOAT_EQ(0.5f, e.midpointLocation);
    EXPECT_FLOAT_EQ(0.1f, e.midpointVariance);
    EXPECT_EQ(3, e.layerMode);
    EXPECT_EQ(0, e.floorMode);
    EXPECT_EQ(0, e.compositeMode);
    EXPECT_EQ(0, e.attractorCount);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_TRUE(s.present[i]);
        // "Start on Frame" -30 reads back from the host's 16.16 as -29.99998:
        // the system is 29 frames old, its first record number 29 - 5.
        EXPECT_EQ(SInt32(24 + i), s.events[i].frameSerial);
        EXPECT_EQ(i == 4 ? kNoEvent : long(i + 1), s.next[i]);
        EXPECT_EQ(i == 0 ? kNoEvent : long(i - 1), s.previous[i]);
    }
    EXPECT_TRUE(s.optimize);
}

// The default colours with a custom end colour: midpoint alpha 191, 149,
// 157, 106 in 8 bits; the halves of the 16-bit channels in 16.
TEST(SparksEvents, MidpointColour) {
    const Seen s = RenderOnce({{"End Color Mode=Custom Color"}});
    ASSERT_EQ(5u, s.events.size());
    const GenerationEvent& e = s.events[0];
    EXPECT_EQ(Opacity(100), e.startColor.alpha);
    EXPECT_EQ(Opacity(50), e.endColor.alpha);
    EXPECT_EQ((Opacity(100) + Opacity(50)) >> 1, e.midColor.alpha);
    EXPECT_EQ((Channel(234) + Channel(64)) >> 1, e.midColor.red);
    EXPECT_EQ((Channel(228) + Channel(86)) >> 1, e.midColor.green);
    EXPECT_EQ((Channel(21) + Channel(191)) >> 1, e.midColor.blue);
    if (!kDeep) {
        EXPECT_EQ(191, e.midColor.alpha);
        EXPECT_EQ(149, e.midColor.red);
        EXPECT_EQ(157, e.midColor.green);
        EXPECT_EQ(106, e.midColor.blue);
    } else {
        EXPECT_EQ(24576, e.midColor.alpha);
    }
    EXPECT_EQ(ColorUseCustomColor, e.endColorUse);
}

TEST(SparksEvents, ChoicesAndProperties) {
    const Seen s = RenderOnce(
        {{"Start Color Mode=Source as Gradient: Top to Bottom", "Spark Shape=Lines",
          "Start Brightness Variance=40", "End Brightness Variance=-20", "Spread Mode=Spiral"}});
    ASSERT_EQ(5u, s.events.size());
    EXPECT_EQ(ColorUseGradientTopToBottom, s.events[0].startColorUse);
    EXPECT_EQ(ColorUseGradientTopToBottom, s.events[0].endColorUse);
    EXPECT_EQ(ShapeLines, s.events[0].shape);
    EXPECT_EQ(5, s.events[0].spreadMode);
    EXPECT_FLOAT_EQ(0.4f, s.properties.startBrightnessVariance);
    EXPECT_FLOAT_EQ(-0.2f, s.properties.endBrightnessVariance);
    EXPECT_FLOAT_EQ(0.1f, s.properties.midBrightnessVariance);
    EXPECT_FALSE(s.properties.sameBrightnessVariation);
}

// Not yet started: one record without births, read at the oldest frame,
// without links.
TEST(SparksEvents, NotStartedAndYoung) {
    Seen s = RenderOnce({{"Start on Frame=10"}, 500});
    ASSERT_EQ(1u, s.events.size());
    EXPECT_TRUE(s.window.notStarted);
    EXPECT_EQ(0, s.events[0].birthRate);
    EXPECT_EQ(-6, s.events[0].frameSerial);
    EXPECT_EQ(kNoEvent, s.next[0]);
    EXPECT_EQ(kNoEvent, s.previous[0]);
    s = RenderOnce({{"Start on Frame=-1.5"}}); // reads back as -1.49998: one frame old
    ASSERT_EQ(5u, s.events.size());
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(i >= 3, bool(s.present[i])) << i;
    EXPECT_EQ(kNoEvent, s.previous[3]);
    EXPECT_EQ(4, s.next[3]);
}

// A gravity that changes inside the window, or any air resistance, turns
// the closed-form flight off; the current frame's values alone keep it.
TEST(SparksEvents, OptimizeTest) {
    EXPECT_FALSE(RenderOnce({{"Gravity=0@-4,100@0"}}).optimize);
    EXPECT_FALSE(RenderOnce({{"Gravity Angle=180@-4,90@0"}}).optimize);
    EXPECT_FALSE(RenderOnce({{"Air Resistance=1"}}).optimize);
    EXPECT_TRUE(RenderOnce({{"Gravity=300"}}).optimize);
    EXPECT_FALSE(RenderOnce({{"Gravity=100@0,0@5"}, 500}).optimize);
    EXPECT_FALSE(RenderOnce({{"Optimize Algorithm=0"}}).optimize);
}

// Without groups every record still reads its own parameters: a keyframed
// "Velocity Variance" (a slider after six group rows) gives each step its
// own value.
TEST(SparksEvents, LocalControlsWithoutGroups) {
    for (int16_t minor : {7, 0}) {
        SCOPED_TRACE(minor);
        Frame f{{"Velocity Variance=0@-4,100@0", "Bounce Friction=10"}};
        f.specMajor = minor ? 11 : 13;
        f.specMinor = minor;
        const Seen s = RenderOnce(f);
        ASSERT_EQ(5u, s.events.size());
        for (size_t i = 0; i < 5; ++i)
            EXPECT_NEAR(675.0 * 25 * double(i) / 100, s.events[i].velocityVariance, 1e-2) << i;
    }
}

// Beyond 2^20 slots the render ends with -108 before anything is made,
// nothing drawn.
TEST(SparksEvents, WindowBound) {
    const Seen s = RenderOnce({{"Spark Lifespan=300", "Time Scale=0"}, 0, 16, 8});
    EXPECT_EQ(-108, s.status);
    EXPECT_FALSE(s.generated);
}

// A refused record allocation at step k ends the loop: the records before
// it are linked and drawn, the slots from k on stay null.
TEST(SparksEvents, PartialWindow) {
    gFailingEvent = 3;
    const Seen s = RenderOnce({{}, 0, 48, 32});
    gFailingEvent = 0;
    EXPECT_EQ(0, s.status);
    ASSERT_TRUE(s.generated);
    ASSERT_EQ(5u, s.events.size());
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(i < 2, bool(s.present[i])) << i;
    EXPECT_EQ(1, s.next[0]);
    EXPECT_EQ(kNoEvent, s.next[1]);
    EXPECT_EQ(0, s.previous[1]);
}

// A reflection layer of another size than the output keeps its own.
TEST(SparksEvents, ReflectionKeepsItsSize) {
    PF_LayerDef layer = {};
    zkthost::HostUtilities().new_world(nullptr, 10, 6, kDeep ? PF_NewWorldFlag_DEEP_PIXELS : 0,
                                       &layer);
    Frame f{{}, 0, 32, 24};
    f.reflection = &layer;
    const Seen s = RenderOnce(f);
    zkthost::HostUtilities().dispose_world(nullptr, &layer);
    EXPECT_EQ(0, s.status);
    EXPECT_EQ(6, s.reflectBox.bottom - s.reflectBox.top);
    EXPECT_EQ(10, s.reflectBox.right - s.reflectBox.left);
}

// Alpha of pixel i of the output, on the build's scale.
int AlphaAt(const PF_LayerDef& w, int32_t i) {
    const auto* row = static_cast<const uint8_t*>(w.data) + ptrdiff_t(i / w.width) * w.rowbytes;
    const int32_t x = i % w.width;
    if (kDeep) {
        uint16_t a;
        std::memcpy(&a, row + size_t(x) * 8, 2);
        return a;
    }
    return row[size_t(x) * 4];
}

// Without sparks and on the output as handed over, the overall opacity
// pass alone acts: alpha x (1 + v / 100) truncated and held to full scale,
// the colour kept.
TEST(SparksOutput, OverallOpacityOnTheOutputsAlpha) {
    const int full = kDeep ? 32768 : 255;
    const int32_t w = 16, h = 4;
    auto alpha = [&](int32_t i) { return (i * (kDeep ? 547 : 5)) % (full + 1); };
    auto paint = [&](PF_LayerDef& out) {
        for (int32_t i = 0; i < w * h; ++i) {
            auto* row = static_cast<uint8_t*>(out.data) + ptrdiff_t(i / w) * out.rowbytes;
            if (kDeep) {
                const uint16_t px[4] = {uint16_t(alpha(i)), 1000, 2000, 3000};
                std::memcpy(row + size_t(i % w) * 8, px, 8);
            } else {
                const uint8_t px[4] = {uint8_t(alpha(i)), 10, 20, 30};
                std::memcpy(row + size_t(i % w) * 4, px, 4);
            }
        }
    };
    const struct {
        const char* opacity;
        double factor;
    } rows[] = {{"Overall Opacity=100", 2.0},
                {"Overall Opacity=-100", 0.0},
                {"Overall Opacity=0", 1.0},
                {"Overall Opacity=-50", 0.5}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.opacity);
        Frame f{{"Composite on Alpha=1", "Amount=0", r.opacity}, 0, w, h};
        f.prepare = paint;
        f.inspect = [&](PF_LayerDef& out) {
            for (int32_t i = 0; i < w * h; ++i) {
                const int want = int(std::min<double>(full, std::trunc(alpha(i) * r.factor)));
                ASSERT_EQ(want, AlphaAt(out, i)) << i;
            }
            const auto* first = static_cast<const uint8_t*>(out.data);
            if (kDeep) {
                uint16_t red;
                std::memcpy(&red, first + 2, 2);
                EXPECT_EQ(1000, red);
            } else {
                EXPECT_EQ(10, first[1]);
            }
        };
        EXPECT_EQ(0, RenderOnce(f).status);
    }
}

} // namespace
