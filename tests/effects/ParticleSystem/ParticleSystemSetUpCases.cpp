// "ZKT Particle System" through its plug-in files, as far as a render's
// set-up shows in the host's call log: which layers are checked out and
// when, the frames the centre and gravity are read at, the exits with the
// host's codes, and the byte budget of a long history. In both builds, the
// 16-bit file also through its 8-bit path.
#include "AlertCapture.h"
#include "ScopedEnvironment.h"
#include "SupervisedEffect.h"

#include <gtest/gtest.h>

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

std::vector<int32_t> Steps(int32_t first, int32_t last) {
    std::vector<int32_t> times;
    for (int32_t t = first; t <= last; t += 100)
        times.push_back(t);
    return times;
}

// With the defaults every layer is checked out once at the current time:
// the composite first, then the three colour sources, the boundary and the
// interaction layer; the centre and gravity are read at the current frame.
TEST(ParticleSystemSetUp, LayersAtTheCurrentTime) {
    for (const Build& b : kBuilds) {
        SCOPED_TRACE(Name(b));
        ParticleSystem e(b);
        const Frame f = e.RenderAt(4000);
        const std::vector<int32_t> now = {4000};
        for (int32_t index : {kComposite, kStartSource, kMidpointSource, kEndSource, kBoundary,
                              kInteraction, kCenterXY, kCenterZ, kGravity, kGravityAngle})
            EXPECT_EQ(now, f.Times(index)) << index;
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

// The centre is read once at the keyframe time of the history's last step,
// or taken as the current value; gravity at the start of the current frame.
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
            ParticleSystem e(b);
            for (const std::string& s : c.settings)
                e.Set(s);
            const Frame f = e.RenderAt(c.time);
            EXPECT_EQ(c.centre, f.Times(kCenterXY));
            EXPECT_EQ(c.centre, f.Times(kCenterZ));
            EXPECT_EQ(c.gravity, f.Times(kGravity));
            EXPECT_EQ(c.gravity, f.Times(kGravityAngle));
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

} // namespace
