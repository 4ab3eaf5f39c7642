// The host as a timeline: check-outs floor their time to a frame by the
// local step, refusals and empty frames injected per parameter and frame,
// and the record of every check-out and its check-in.
#include "EffectInstance.h"

#include <gtest/gtest.h>

#include <vector>

using namespace zkthost;

namespace {

PF_Err NoEntry(int32_t, PF_InData*, PF_OutData*, PF_ParamDef**, PF_LayerDef*, void*) {
    return 0;
}

// The input layer: one world, shown at frames 0 to 9.
struct Layer {
    std::vector<PF_Pixel> pixels = std::vector<PF_Pixel>(4, PF_Pixel{255, 1, 2, 3});
    PF_LayerDef world = {};
    std::vector<int32_t> asked;
    Layer() {
        world.width = 2;
        world.height = 2;
        world.rowbytes = 8;
        world.data = pixels.data();
    }
};

TEST(HostTimeline, CheckoutsFloorTheirTimeByTheLocalStepAndAreRecorded) {
    HostOptions options;
    options.timeStep = 100;
    options.localTimeStep = 200;
    EffectInstance instance(NoEntry, options);
    Layer layer;
    instance.SetLayerSource(0, [&layer](int32_t frame, bool) -> const PF_LayerDef* {
        layer.asked.push_back(frame);
        return frame >= 0 && frame < 10 ? &layer.world : nullptr;
    });
    const struct {
        int32_t time, frame;
        bool pixels;
    } cases[] = {{0, 0, true}, {399, 1, true}, {-1, -1, false}, {1999, 9, true}, {2000, 10, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        PF_ParamDef def = {};
        ASSERT_EQ(0, instance.CheckoutParam(0, c.time, &def));
        EXPECT_EQ(c.pixels, def.u.ld.data != nullptr);
        EXPECT_EQ(c.frame, layer.asked.back());
        const CallRecord& out = instance.Calls().back();
        EXPECT_EQ(CallRecord::Checkout, out.kind);
        EXPECT_EQ(c.time, out.time);
        EXPECT_EQ(c.frame, out.frame);
        EXPECT_EQ(c.pixels, out.pixels);
        EXPECT_EQ(1, instance.OpenCheckouts());
        ASSERT_EQ(0, instance.CheckinParam(&def));
        // The check-in names what it returns.
        const CallRecord& in = instance.Calls().back();
        EXPECT_EQ(CallRecord::Checkin, in.kind);
        EXPECT_EQ(0, in.index);
        EXPECT_EQ(c.time, in.time);
        EXPECT_EQ(c.frame, in.frame);
        EXPECT_EQ(0, instance.OpenCheckouts());
    }
}

// A walk over every frame before a late one: the log keeps its first
// 2^19 check-outs and check-ins and counts the rest, until the next frame.
TEST(HostTimeline, ALongWalkOfCheckoutsKeepsABoundedLog) {
    EffectInstance instance(NoEntry);
    Layer layer;
    instance.SetLayerSource(0, [&layer](int32_t, bool) { return &layer.world; });
    constexpr size_t kKept = size_t(1) << 19;
    for (int32_t i = 0; i < int32_t(kKept / 2) + 5; ++i) {
        PF_ParamDef def = {};
        ASSERT_EQ(0, instance.CheckoutParam(0, i * 100, &def));
        ASSERT_EQ(0, instance.CheckinParam(&def));
    }
    EXPECT_EQ(kKept, instance.Calls().size());
    EXPECT_EQ(10u, instance.UnloggedChecks());
    EXPECT_EQ(0, instance.OpenCheckouts());
    instance.ClearCalls();
    EXPECT_EQ(0u, instance.UnloggedChecks());
    PF_ParamDef def = {};
    ASSERT_EQ(0, instance.CheckoutParam(0, 0, &def));
    EXPECT_EQ(1u, instance.Calls().size());
    ASSERT_EQ(0, instance.CheckinParam(&def));
}

TEST(HostTimeline, RefusalsAndEmptyFramesHitOneParameterAtOneFrame) {
    EffectInstance instance(NoEntry);
    Layer layer;
    instance.SetLayerSource(0, [&layer](int32_t, bool) { return &layer.world; });
    instance.RefuseCheckoutAt(0, 3);
    instance.NoPixelsAt(0, 5);
    PF_ParamDef def = {};
    EXPECT_EQ(kHostRefused, instance.CheckoutParam(0, 300, &def));
    EXPECT_EQ(0, instance.OpenCheckouts());
    EXPECT_FALSE(instance.Calls().back().pixels);
    EXPECT_EQ(0, instance.CheckoutParam(0, 399 + 100, &def)); // frame 4
    EXPECT_NE(nullptr, def.u.ld.data);
    instance.CheckinParam(&def);
    EXPECT_EQ(0, instance.CheckoutParam(0, 550, &def)); // frame 5: no pixels, no error
    EXPECT_EQ(nullptr, def.u.ld.data);
    EXPECT_FALSE(instance.Calls().back().pixels);
    instance.CheckinParam(&def);
    instance.ClearInjections();
    EXPECT_EQ(0, instance.CheckoutParam(0, 300, &def));
    EXPECT_NE(nullptr, def.u.ld.data);
    instance.CheckinParam(&def);
    // Parameter 1 does not exist: the host's own error, no refusal.
    instance.RefuseCheckoutAt(1, 3);
    EXPECT_EQ(paramErr, instance.CheckoutParam(1, 300, &def));
}

// A layer parameter left at the effect's own layer shows the input at the
// check-out's time, not at the current time.
TEST(HostTimeline, TheOwnLayerIsShownAtTheCheckoutsTime) {
    EffectInstance instance(NoEntry);
    Layer layer;
    instance.SetLayerSource(0, [&layer](int32_t frame, bool) -> const PF_LayerDef* {
        layer.asked.push_back(frame);
        return &layer.world;
    });
    PF_ParamDef own = {};
    own.param_type = PF_Param_LAYER;
    own.u.ld.dephault = 1; // the input layer
    const int32_t index = instance.Params().Add(own);
    instance.SetCurrentTime(1000);
    PF_ParamDef def = {};
    ASSERT_EQ(0, instance.CheckoutParam(index, 700, &def));
    EXPECT_NE(nullptr, def.u.ld.data);
    ASSERT_FALSE(layer.asked.empty());
    EXPECT_EQ(7, layer.asked.back());
    instance.CheckinParam(&def);
}

// Many value check-outs cost the log no allocation each: records carry no
// text.
TEST(HostTimeline, ValueCheckoutsLeaveTheirRecordsWithoutText) {
    EffectInstance instance(NoEntry);
    PF_ParamDef def = {};
    def.param_type = PF_Param_FIX_SLIDER;
    instance.Params().Add(def);
    for (int32_t t = 0; t < 1000; ++t) {
        PF_ParamDef value = {};
        ASSERT_EQ(0, instance.CheckoutParam(1, t, &value));
        ASSERT_EQ(0, instance.CheckinParam(&value));
    }
    ASSERT_EQ(2000u, instance.Calls().size());
    for (const CallRecord& r : instance.Calls())
        ASSERT_TRUE(r.name.empty());
    EXPECT_TRUE(instance.Calls().back().pixels);
}

// Fields as a host renders them: two calls a frame at half its step into
// one output, the field named first, the layers' step kept.
struct RenderSeen {
    int32_t time, step, localStep, field;
};
std::vector<RenderSeen> gRenders;
constexpr PF_Err kOutOfMemory = -108;

PF_Err FieldEntry(int32_t command, PF_InData* in, PF_OutData*, PF_ParamDef**, PF_LayerDef* out,
                  void*) {
    if (command != PF_Cmd_RENDER)
        return 0;
    gRenders.push_back({in->current_time, in->time_step, in->local_time_step, in->field});
    // Each call marks its own row, so the output shows both.
    static_cast<PF_Pixel*>(out->data)[gRenders.size() - 1] = PF_Pixel{255, 9, 9, 9};
    return gRenders.size() == 3 ? kOutOfMemory : PF_Err_NONE;
}

TEST(HostTimeline, FieldsAreTwoRendersAtHalfTheStepIntoOneOutput) {
    const struct {
        int32_t field;
        std::vector<RenderSeen> seen;
    } cases[] = {
        {PF_Field_FRAME, {{700, 100, 100, PF_Field_FRAME}}},
        {PF_Field_UPPER, {{700, 50, 100, PF_Field_UPPER}, {750, 50, 100, PF_Field_LOWER}}},
        {PF_Field_LOWER, {{700, 50, 100, PF_Field_LOWER}, {750, 50, 100, PF_Field_UPPER}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        HostOptions options;
        options.field = c.field;
        EffectInstance instance(FieldEntry, options);
        instance.SetCurrentTime(700);
        std::vector<PF_Pixel> pixels(4, PF_Pixel{});
        PF_LayerDef world = {};
        world.width = 1;
        world.height = 4;
        world.rowbytes = 4;
        world.data = pixels.data();
        gRenders.clear();
        ASSERT_EQ(PF_Err_NONE, instance.RenderFrame(&world));
        ASSERT_EQ(c.seen.size(), gRenders.size());
        for (size_t i = 0; i < gRenders.size(); ++i) {
            EXPECT_EQ(c.seen[i].time, gRenders[i].time);
            EXPECT_EQ(c.seen[i].step, gRenders[i].step);
            EXPECT_EQ(c.seen[i].localStep, gRenders[i].localStep);
            EXPECT_EQ(c.seen[i].field, gRenders[i].field);
            EXPECT_EQ(9, pixels[i].red);
            // Both field times lie in frame 7 of the layers.
            EXPECT_EQ(7, instance.FrameAt(gRenders[i].time));
        }
        // The host's own options and time come back as they were.
        EXPECT_EQ(700, instance.CurrentTime());
        EXPECT_EQ(100, instance.Options().timeStep);
        EXPECT_EQ(c.field, instance.Options().field);
        if (c.field == PF_Field_UPPER) {
            // A failing first field ends the frame with its status.
            gRenders.assign(2, RenderSeen{});
            EXPECT_EQ(kOutOfMemory, instance.RenderFrame(&world));
            EXPECT_EQ(3u, gRenders.size());
        }
    }
}

TEST(HostTimeline, FieldsOfAnOddStepAreRefused) {
    // 1001 has no whole half: the second field would fall short of 2f + 1.
    for (const int32_t step : {1001, 1}) {
        HostOptions options;
        options.field = PF_Field_LOWER;
        options.timeStep = step;
        EffectInstance instance(FieldEntry, options);
        PF_Pixel pixel = {};
        PF_LayerDef world = {};
        world.width = world.height = 1;
        world.rowbytes = 4;
        world.data = &pixel;
        gRenders.clear();
        EXPECT_EQ(paramErr, instance.RenderFrame(&world)) << step;
        EXPECT_TRUE(gRenders.empty()) << step;
    }
}

} // namespace
