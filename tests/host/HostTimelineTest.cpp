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

// Fields as a host renders them: two calls a frame at half its step, each
// drawing a whole frame, the field named first, the layers' step kept; the
// frame holds each call's own field's rows.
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
    // Each call fills the whole frame with its own number.
    for (int32_t row = 0; row < out->height; ++row)
        reinterpret_cast<PF_Pixel*>(static_cast<char*>(out->data) + row * out->rowbytes)[0] =
            PF_Pixel{255, uint8_t(gRenders.size()), 0, 0};
    return gRenders.size() == 3 ? kOutOfMemory : PF_Err_NONE;
}

TEST(HostTimeline, FieldsAreTwoRendersAtHalfTheStepEachKeepingItsRows) {
    // The call whose rows the frame holds, rows 0 to 4: the upper field is
    // the even rows.
    const struct {
        int32_t field;
        std::vector<RenderSeen> seen;
        std::vector<int> rows;
    } cases[] = {
        {PF_Field_FRAME, {{700, 100, 100, PF_Field_FRAME}}, {1, 1, 1, 1, 1}},
        {PF_Field_UPPER,
         {{700, 50, 100, PF_Field_UPPER}, {750, 50, 100, PF_Field_LOWER}},
         {1, 2, 1, 2, 1}},
        {PF_Field_LOWER,
         {{700, 50, 100, PF_Field_LOWER}, {750, 50, 100, PF_Field_UPPER}},
         {2, 1, 2, 1, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        HostOptions options;
        options.field = c.field;
        EffectInstance instance(FieldEntry, options);
        instance.SetCurrentTime(700);
        PF_LayerDef world = {};
        ASSERT_EQ(0, HostUtilities().new_world(nullptr, 1, 5, 0, &world));
        const PF_Pixel* pixels = static_cast<const PF_Pixel*>(world.data);
        gRenders.clear();
        ASSERT_EQ(PF_Err_NONE, instance.RenderFrame(&world));
        ASSERT_EQ(c.seen.size(), gRenders.size());
        for (size_t i = 0; i < gRenders.size(); ++i) {
            EXPECT_EQ(c.seen[i].time, gRenders[i].time);
            EXPECT_EQ(c.seen[i].step, gRenders[i].step);
            EXPECT_EQ(c.seen[i].localStep, gRenders[i].localStep);
            EXPECT_EQ(c.seen[i].field, gRenders[i].field);
            // Both field times lie in frame 7 of the layers.
            EXPECT_EQ(7, instance.FrameAt(gRenders[i].time));
        }
        for (size_t row = 0; row < c.rows.size(); ++row)
            EXPECT_EQ(c.rows[row], pixels[row].red) << row;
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
        HostUtilities().dispose_world(nullptr, &world);
    }
}

// A downsampled frame's points: the parameters' full-size 16.16 values
// scaled by the ratio across and down at frame set-up and render, rounded
// to the nearest, with the timeline's values kept; a point checked out at
// a time stays at full size but where Avid's wrapper hands it.
struct PointSeen {
    int32_t command;
    PF_Fixed x, y;
};
std::vector<PointSeen> gPoints;

PF_Err PointEntry(int32_t command, PF_InData*, PF_OutData*, PF_ParamDef** params, PF_LayerDef*,
                  void*) {
    gPoints.push_back({command, params[1]->u.td.x_value, params[1]->u.td.y_value});
    return 0;
}

TEST(HostTimeline, ADownsampledFramesPointsComeScaledAsTheFrameIs) {
    // 384.5 across and 144 down of a 640x360 layer; -3/65536 and 5/65536
    // round half away from zero.
    const struct {
        PF_Fixed x, y, x2, y3;
    } kValues[] = {{384 * 65536 + 32768, 144 * 65536, 192 * 65536 + 16384, 48 * 65536},
                   {-3, 5, -2, 2}};
    for (const auto& v : kValues)
        for (HostWrapper wrapper : {HostWrapper::kNone, HostWrapper::kAvid}) {
            SCOPED_TRACE(v.x);
            HostOptions options;
            options.width = 640;
            options.height = 360;
            options.downsampleX = {1, 2};
            options.downsampleY = {1, 3};
            options.wrapper = wrapper;
            EffectInstance instance(PointEntry, options);
            PF_ParamDef point = {};
            point.param_type = PF_Param_POINT;
            point.u.td.x_value = v.x;
            point.u.td.y_value = v.y;
            instance.Params().Add(point);
            gPoints.clear();
            for (int32_t command : {PF_Cmd_FRAME_SETUP, PF_Cmd_RENDER, PF_Cmd_EVENT,
                                    PF_Cmd_USER_CHANGED_PARAM, PF_Cmd_SEQUENCE_SETUP})
                instance.Send(command);
            ASSERT_EQ(5u, gPoints.size());
            for (const PointSeen& seen : gPoints) {
                const bool scaled =
                    seen.command == PF_Cmd_FRAME_SETUP || seen.command == PF_Cmd_RENDER;
                EXPECT_EQ(scaled ? v.x2 : v.x, seen.x) << seen.command;
                EXPECT_EQ(scaled ? v.y3 : v.y, seen.y) << seen.command;
            }
            EXPECT_EQ(v.x, instance.Params().Definition(1).u.td.x_value);
            EXPECT_EQ(v.y, instance.Params().Definition(1).u.td.y_value);
            // A render's check-out at another time.
            instance.Send(PF_Cmd_RENDER);
            PF_ParamDef out = {};
            ASSERT_EQ(0, instance.CheckoutParam(1, 300, &out));
            const bool avid = wrapper == HostWrapper::kAvid;
            EXPECT_EQ(avid ? v.x2 : v.x, out.u.td.x_value);
            EXPECT_EQ(avid ? v.y3 : v.y, out.u.td.y_value);
            instance.CheckinParam(&out);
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
