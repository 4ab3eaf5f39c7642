// "ZKT Particle System" through its plug-in files, as far as a render's
// set-up shows in the host's call log: which layers are checked out and
// when, the frames the centre and gravity are read at, the exits with the
// host's codes, and the byte budget of a long history. In both builds, the
// 16-bit file also through its 8-bit path.
#include "AlertCapture.h"
#include "ScopedEnvironment.h"
#include "SupervisedEffect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

using zkthost::CallRecord;

const std::string kAex = std::string(ZKT_EFFECT_PLUGIN_DIR) + "/ZKT ParticleSys.aex";
const std::string kAb8 =
    std::string(ZKT_EFFECT_PLUGIN_DIR) + "/Lib/ZKT3BitDepthSupport/ZKT ParticleSys.ab8";

constexpr int32_t kComposite = 4, kBoundary = 9, kCenterXY = 10, kCenterZ = 11, kGravity = 25,
                  kGravityAngle = 26, kStartSource = 38, kMidpointSource = 43, kEndSource = 49,
                  kInteraction = 101;

struct Build {
    const std::string* path;
    bool deep;
};
const Build kBuilds[] = {{&kAex, true}, {&kAex, false}, {&kAb8, false}};

std::string Name(const Build& b) {
    return *b.path + (b.deep ? " at 16 bits" : " at 8 bits");
}

zkthost::HostOptions Options(bool deep) {
    zkthost::HostOptions options;
    options.deep = deep;
    options.width = 8;
    options.height = 6;
    return options;
}

struct Frame {
    PF_Err status = 0;
    std::vector<CallRecord> calls;
    int32_t open = -1;

    // The host times of the check-outs of one parameter, in order.
    std::vector<int32_t> Times(int32_t index) const {
        std::vector<int32_t> times;
        for (const CallRecord& c : calls)
            if (c.kind == CallRecord::Checkout && c.index == index)
                times.push_back(c.time);
        return times;
    }
    // Whether every check-out of the parameter is checked in before the
    // host hears anything else.
    bool CheckedInAtOnce(int32_t index) const {
        for (size_t i = 0; i < calls.size(); ++i)
            if (calls[i].kind == CallRecord::Checkout && calls[i].index == index &&
                (i + 1 == calls.size() || calls[i + 1].kind != CallRecord::Checkin))
                return false;
        return true;
    }
    // The same among the first end records of the log.
    std::vector<int32_t> TimesBefore(int32_t index, size_t end) const {
        std::vector<int32_t> times;
        for (size_t i = 0; i < end && i < calls.size(); ++i)
            if (calls[i].kind == CallRecord::Checkout && calls[i].index == index)
                times.push_back(calls[i].time);
        return times;
    }
    // The position of the parameter's first check-out; the log's size
    // without one.
    size_t First(int32_t index) const {
        for (size_t i = 0; i < calls.size(); ++i)
            if (calls[i].kind == CallRecord::Checkout && calls[i].index == index)
                return i;
        return calls.size();
    }
};

// One instance with a settings folder of its own on an 8 x 6 input; the
// boundary and interaction layers show a small image at every frame from 0
// on.
struct ParticleSystem : private RegistryHome, HostedEffect {
    explicit ParticleSystem(const Build& b, int32_t layerWidth = 5, int32_t layerHeight = 4)
        : HostedEffect(*b.path, Options(b.deep)), deep(b.deep) {
        zkthost::HostUtilities().new_world(nullptr, layerWidth, layerHeight,
                                           deep ? PF_NewWorldFlag_DEEP_PIXELS : 0, &layer);
        zkthost::HostUtilities().new_world(nullptr, 8, 6, deep ? PF_NewWorldFlag_DEEP_PIXELS : 0,
                                           &input);
        instance->SetLayerSource(0, [this](int32_t, bool) { return &input; });
        auto source = [this](int32_t frame, bool) -> const PF_LayerDef* {
            return frame >= 0 ? &layer : nullptr;
        };
        instance->SetLayerSource(kBoundary, source);
        instance->SetLayerSource(kInteraction, source);
    }
    ~ParticleSystem() {
        instance->SetLayerSource(kBoundary, nullptr);
        instance->SetLayerSource(kInteraction, nullptr);
        instance->SetLayerSource(0, nullptr);
        zkthost::HostUtilities().dispose_world(nullptr, &layer);
        zkthost::HostUtilities().dispose_world(nullptr, &input);
    }

    Frame RenderAt(int32_t time, int32_t refuse = -1, PF_Err code = zkthost::kHostRefused,
                   int32_t nth = 0) {
        Frame f;
        instance->SetCurrentTime(time);
        EXPECT_EQ(0, instance->Send(PF_Cmd_FRAME_SETUP));
        PF_LayerDef out = {};
        zkthost::HostUtilities().new_world(nullptr, 8, 6, deep ? PF_NewWorldFlag_DEEP_PIXELS : 0,
                                           &out);
        instance->ClearCalls();
        instance->RefuseCheckout(refuse, code, nth);
        f.status = instance->Send(PF_Cmd_RENDER, nullptr, &out);
        instance->RefuseCheckout(-1);
        f.calls = instance->Calls();
        f.open = instance->OpenCheckouts();
        zkthost::HostUtilities().dispose_world(nullptr, &out);
        instance->Send(PF_Cmd_FRAME_SETDOWN);
        return f;
    }

    bool deep;
    PF_LayerDef layer = {};
    PF_LayerDef input = {};
};

// A fresh instance with the settings, rendered at the host time.
Frame RenderWith(const Build& b, const std::vector<std::string>& settings, int32_t time) {
    ParticleSystem e(b);
    for (const std::string& s : settings)
        e.Set(s);
    return e.RenderAt(time);
}

std::vector<int32_t> Steps(int32_t first, int32_t last) {
    std::vector<int32_t> times;
    for (int32_t t = first; t <= last; t += 100)
        times.push_back(t);
    return times;
}

// With the defaults every layer is checked out once at the current time:
// the composite first, then the three colour sources, the boundary and the
// interaction layer; the centre and gravity are read at the current frame
// before the history loop.
TEST(ParticleSystemSetUp, LayersAtTheCurrentTime) {
    for (const Build& b : kBuilds) {
        SCOPED_TRACE(Name(b));
        ParticleSystem e(b);
        const Frame f = e.RenderAt(4000);
        const std::vector<int32_t> now = {4000};
        // Gravity and its angle are the set-up's last reads.
        const size_t setUp = f.First(kGravity) + 4;
        for (int32_t index : {kComposite, kStartSource, kMidpointSource, kEndSource, kBoundary,
                              kInteraction, kCenterXY, kCenterZ, kGravity, kGravityAngle})
            EXPECT_EQ(now, f.TimesBefore(index, setUp)) << index;
        EXPECT_LT(f.First(kComposite), f.First(kStartSource));
        EXPECT_LT(f.First(kStartSource), f.First(kMidpointSource));
        EXPECT_LT(f.First(kEndSource), f.First(kBoundary));
        EXPECT_LT(f.First(kBoundary), f.First(kInteraction));
        EXPECT_EQ(0, f.open);
    }
}

// An animated layer is copied at every generated step's frame, ascending,
// each checked in before the next; the other layer stays at the current
// time.
TEST(ParticleSystemSetUp, AnimatedCapturesAtEveryGeneratedStep) {
    struct Case {
        const char* setting;
        int32_t animated, still;
        int32_t time;
        std::vector<int32_t> times;
    };
    const Case cases[] = {
        {"Animate Production Boundary=on", kBoundary, kInteraction, 4000, Steps(1000, 4000)},
        {"Animate Interaction Layer=on", kInteraction, kBoundary, 4000, Steps(1000, 4000)},
        // Steps 0 to 20 generate nothing at frame 10.
        {"Animate Production Boundary=on", kBoundary, kInteraction, 1000, Steps(100, 1000)},
        // An empty history copies once, at the frame of its one step.
        {"Animate Interaction Layer=on", kInteraction, kBoundary, 0, {-3000}},
    };
    for (const Build& b : kBuilds)
        for (const Case& c : cases) {
            SCOPED_TRACE(Name(b) + " " + c.setting + " at " + std::to_string(c.time));
            ParticleSystem e(b);
            e.Set(c.setting);
            const Frame f = e.RenderAt(c.time);
            EXPECT_EQ(c.times, f.Times(c.animated));
            EXPECT_EQ(std::vector<int32_t>{c.time}, f.Times(c.still));
            EXPECT_TRUE(f.CheckedInAtOnce(c.animated));
            EXPECT_EQ(0, f.open);
        }
}

// Before the history loop the centre is read once at the keyframe time of
// the history's last step, or taken as the current value; gravity at the
// start of the current frame, just before the loop.
TEST(ParticleSystemSetUp, CentreAndGravityFrames) {
    struct Case {
        std::vector<std::string> settings;
        int32_t time;
        std::vector<int32_t> centre, gravity;
    };
    const std::vector<std::string> locked = {"Manual Animation=on", "Start on Frame=50"};
    std::vector<std::string> following = locked;
    following.push_back("Keyframe Animation=Follow Start Frame");
    const Case cases[] = {
        {{}, 4000, {4000}, {4000}},
        {{}, 1001, {1000}, {1000}},
        {{"Keyframe Animation=Follow Start Frame"}, 4000, {3900}, {4000}},
        {following, 7000, {5000}, {7000}},
        {locked, 7000, {}, {7000}},
        {{}, 0, {}, {0}}, // an empty history
    };
    for (const Build& b : kBuilds)
        for (const Case& c : cases) {
            SCOPED_TRACE(Name(b) + " at " + std::to_string(c.time) + " after " +
                         std::to_string(c.settings.size()) + " settings");
            const Frame f = RenderWith(b, c.settings, c.time);
            const size_t loop = f.First(kGravity);
            EXPECT_EQ(c.centre, f.TimesBefore(kCenterXY, loop));
            EXPECT_EQ(c.centre, f.TimesBefore(kCenterZ, loop));
            EXPECT_EQ(c.gravity, f.TimesBefore(kGravity, loop + 1));
            EXPECT_EQ(c.gravity, f.TimesBefore(kGravityAngle, loop + 3));
            EXPECT_EQ(0, f.open);
        }
}

// A refused check-out ends the render with the host's code, widened with
// its sign, at the exit after it: nothing later is checked out, nothing
// stays checked out, and no alert is shown.
TEST(ParticleSystemSetUp, RefusalsEndWithTheHostsCode) {
    struct Case {
        const char* setting; // or null
        int32_t refuse, nth;
        PF_Err code;
        PF_Err status;
        int32_t boundaryCheckouts, interactionCheckouts;
    };
    const Case cases[] = {
        {nullptr, kComposite, 0, -5, -5, 0, 0},
        {nullptr, kComposite, 0, 0xFFFF, -1, 0, 0},
        {nullptr, kComposite, 0, 0x8001, -32767, 0, 0},
        // The start colour source's refusal ends the render at the next exit.
        {nullptr, kStartSource, 0, -6, -6, 1, 0},
        {nullptr, kBoundary, 0, -7, -7, 1, 0},
        {"Animate Production Boundary=on", kBoundary, 3, -8, -8, 3, 0},
        {nullptr, kInteraction, 0, -9, -9, 1, 1},
        {"Animate Interaction Layer=on", kInteraction, 5, -10, -10, 1, 5},
    };
    for (const Build& b : kBuilds)
        for (const Case& c : cases) {
            SCOPED_TRACE(Name(b) + " refusing " + std::to_string(c.refuse) + " with " +
                         std::to_string(c.code));
            ParticleSystem e(b);
            if (c.setting)
                e.Set(c.setting);
            AlertCapture alerts;
            const Frame f = e.RenderAt(4000, c.refuse, c.code, c.nth);
            EXPECT_EQ(c.status, f.status);
            EXPECT_EQ(size_t(c.boundaryCheckouts), f.Times(kBoundary).size());
            EXPECT_EQ(size_t(c.interactionCheckouts), f.Times(kInteraction).size());
            EXPECT_TRUE(f.Times(kGravity).empty());
            EXPECT_EQ(0, f.open);
            EXPECT_TRUE(alerts.alerts().empty());
        }
}

// A history whose allocations would pass the particle byte budget ends the
// render with -108 before they are made: the event list of "Life Span"
// 30000 at "Time Scale" 0, or the copies of an animated layer, charged as
// a running total (a 200 x 100 layer takes 160,000 bytes at 16 bits and
// 80,000 at 8).
TEST(ParticleSystemSetUp, TheByteBudgetEndsALongHistory) {
    for (const Build& b : kBuilds) {
        SCOPED_TRACE(Name(b));
        {
            ScopedEnvironment budget("ZKT_PARTICLE_BYTES", "1073741824");
            ParticleSystem e(b);
            e.Set("Life Span=30000");
            e.Set("Time Scale=0");
            const Frame f = e.RenderAt(1000);
            EXPECT_EQ(-108, f.status);
            EXPECT_TRUE(f.Times(kBoundary).empty());
            EXPECT_EQ(0, f.open);
        }
        {
            ScopedEnvironment budget("ZKT_PARTICLE_BYTES", "100000");
            ParticleSystem e(b, 200, 100);
            e.Set("Animate Production Boundary=on");
            const Frame f = e.RenderAt(4000);
            EXPECT_EQ(-108, f.status);
            EXPECT_EQ(b.deep ? 1u : 2u, f.Times(kBoundary).size());
            EXPECT_TRUE(f.Times(kInteraction).empty());
            EXPECT_EQ(0, f.open);
        }
        {
            // The same with the machine's budget: every step is copied.
            ScopedEnvironment budget("ZKT_PARTICLE_BYTES", nullptr);
            ParticleSystem e(b, 200, 100);
            e.Set("Animate Production Boundary=on");
            const Frame f = e.RenderAt(4000);
            EXPECT_NE(-108, f.status);
            EXPECT_EQ(31u, f.Times(kBoundary).size());
        }
    }
}

// A history that would read at a host time beyond 32 bits (its one step
// lies 300,000,007 frames back) ends with -108 and reads nothing.
TEST(ParticleSystemSetUp, HostTimesBeyond32BitsEndTheRender) {
    for (const Build& b : kBuilds) {
        SCOPED_TRACE(Name(b));
        ParticleSystem e(b);
        e.Set("Life Span=30000");
        e.Set("Time Scale=0");
        const Frame f = e.RenderAt(0);
        EXPECT_EQ(-108, f.status);
        EXPECT_TRUE(f.Times(kCenterXY).empty());
        EXPECT_TRUE(f.Times(kBoundary).empty());
        EXPECT_EQ(0, f.open);
    }
}

// The emitter's controls in the order each step reads them.
const int32_t kStepReads[] = {10, 11, 6,  16, 28, 17, 18, 19, 20, 22, 21, 12, 13,
                              14, 25, 26, 27, 57, 35, 2,  53, 29, 30, 31, 32};

// Every generated step checks the emitter's controls out at its keyframe
// time in that order, each checked in before the next: at frame 10 steps
// 21 to 30 read frames 1 to 10, or 0 to 9 following the start frame; locked
// to start frame 10 with a life of 20, steps 10 to 20 read frames 0 to 10.
TEST(ParticleSystemHistory, StepsReadAtTheirKeyframeTimes) {
    struct Case {
        std::vector<std::string> settings;
        int32_t time;
        int32_t firstFrame, steps;
    };
    const std::string follow = "Keyframe Animation=Follow Start Frame";
    const Case cases[] = {
        {{}, 1000, 1, 10},
        {{follow}, 1000, 0, 10},
        {{follow, "Manual Animation=on", "Start on Frame=10", "Life Span=20"}, 5000, 0, 11},
        {{"Manual Animation=on", "Start on Frame=10", "Life Span=20"}, 5000, 40, 11},
        {{}, 0, -30, 1}, // an empty history reads its one step
    };
    const std::set<int32_t> read(std::begin(kStepReads), std::end(kStepReads));
    for (const Build& b : kBuilds)
        for (const Case& c : cases) {
            SCOPED_TRACE(Name(b) + " at " + std::to_string(c.time) + " after " +
                         std::to_string(c.settings.size()) + " settings");
            const Frame f = RenderWith(b, c.settings, c.time);
            std::vector<const CallRecord*> reads;
            for (const CallRecord& r : f.calls)
                if (r.kind == CallRecord::Checkout && read.count(r.index))
                    reads.push_back(&r);
            const size_t perStep = std::size(kStepReads);
            ASSERT_GE(reads.size(), perStep * size_t(c.steps));
            const size_t first = reads.size() - perStep * size_t(c.steps);
            for (size_t k = 0; k < reads.size() - first; ++k) {
                const CallRecord& r = *reads[first + k];
                EXPECT_EQ(kStepReads[k % perStep], r.index) << k;
                EXPECT_EQ((c.firstFrame + int32_t(k / perStep)) * 100, r.time) << k;
            }
            for (int32_t index : kStepReads)
                EXPECT_TRUE(f.CheckedInAtOnce(index)) << index;
            EXPECT_EQ(0, f.open);
        }
}

// After the emitter's controls each step reads its life stages, layer and
// floor modes and attractors at its keyframe time, each checked in before
// the next: the midpoint's custom colour only when it is used, its opacity
// and size only with "Use Midpoint", and an attractor's place and gradient
// only when it acts.
TEST(ParticleSystemHistory, StagesReadAtTheirKeyframeTimes) {
    struct Case {
        const char* what;
        std::vector<std::string> settings;
        std::vector<int32_t> reads;
    };
    const std::vector<int32_t> stages = {36, 37, 39, 40, 46, 41, 52, 47, 48, 50, 51};
    const std::vector<int32_t> layers = {102, 97};
    const std::vector<int32_t> sizes = {82, 88, 83, 84, 89, 90};
    const auto join = [](std::initializer_list<std::vector<int32_t>> parts) {
        std::vector<int32_t> all;
        for (const std::vector<int32_t>& p : parts)
            all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    const Case cases[] = {
        {"defaults", {}, join({stages, layers, sizes})},
        {"attractor 2 alone",
         {"Attractor 2 Power=10"},
         join({stages, layers, sizes, {92, 93, 91}})},
        {"custom midpoint with its sizes, attractor 1",
         {"Midpoint Color Use=Custom Color", "Use Midpoint=on", "Attractor 1 Power=-10"},
         join({stages, {42, 44, 45}, layers, sizes, {86, 87, 85}})},
        {"both attractors",
         {"Attractor 1 Power=10", "Attractor 2 Power=10"},
         join({stages, layers, sizes, {86, 87, 85, 92, 93, 91}})},
    };
    const std::set<int32_t> read = {36, 37, 39, 40, 41, 42, 44, 45, 46, 47, 48, 50, 51, 52,
                                    82, 83, 84, 85, 86, 87, 88, 89, 90, 91, 92, 93, 97, 102};
    for (const Build& b : kBuilds)
        for (const Case& c : cases) {
            SCOPED_TRACE(Name(b) + " " + c.what);
            const Frame f = RenderWith(b, c.settings, 1000);
            std::vector<const CallRecord*> reads;
            for (const CallRecord& r : f.calls)
                if (r.kind == CallRecord::Checkout && read.count(r.index))
                    reads.push_back(&r);
            // Steps 21 to 30 read frames 1 to 10.
            const size_t perStep = c.reads.size();
            ASSERT_EQ(perStep * 10, reads.size());
            for (size_t k = 0; k < reads.size(); ++k) {
                EXPECT_EQ(c.reads[k % perStep], reads[k]->index) << k;
                EXPECT_EQ(int32_t(1 + k / perStep) * 100, reads[k]->time) << k;
            }
            for (int32_t index : read)
                EXPECT_TRUE(f.CheckedInAtOnce(index)) << index;
            EXPECT_EQ(0, f.open);
        }
}

// A long history looks at the user's interruption every 1024 steps and
// ends with the host's interrupt status before the generator starts.
TEST(ParticleSystemHistory, AnInterruptionEndsALongHistory) {
    for (const Build& b : kBuilds) {
        SCOPED_TRACE(Name(b));
        ParticleSystem e(b);
        for (const char* s : {"Life Span=3000", "Manual Animation=on", "Start on Frame=3000"})
            e.Set(s);
        e.instance->Interrupt();
        const Frame f = e.RenderAt(100);
        EXPECT_EQ(zkthost::kHostInterrupt, f.status);
        EXPECT_EQ(1024u, f.Times(kCenterXY).size());
        EXPECT_EQ(1u, std::count_if(f.calls.begin(), f.calls.end(), [](const CallRecord& r) {
                      return r.kind == CallRecord::Abort;
                  }));
        EXPECT_EQ(0, f.open);
    }
}

} // namespace
