// What the host answers a plug-in beyond parameters: the Param Utils
// suite's saved states and their changes, recorded in the call log, and
// layers at the downsampled size of a render.
#include "EffectInstance.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace {

using zkthost::CallRecord;
using zkthost::EffectInstance;
using zkthost::HostOptions;

// Empty means a call does nothing extra. Some tests store lambdas that capture their locals by
// reference, so it must be emptied before those locals go out of scope.
std::function<void(PF_InData*)> gDuring;

// A plug-in of two sliders and a layer; gDuring runs inside each call.
PF_Err Entry(int32_t cmd, PF_InData* in, PF_OutData*, PF_ParamDef*[], PF_LayerDef*, void*) {
    if (cmd == PF_Cmd_PARAMS_SETUP) {
        // Each add appends (-1), after the input layer at index 0: the sliders become 1 and 2 and
        // the layer 3, the indices used by the tests below.
        for (int32_t type : {PF_Param_FIX_SLIDER, PF_Param_FIX_SLIDER, PF_Param_LAYER}) {
            PF_ParamDef def = {};
            def.param_type = type;
            std::strcpy(def.name, "P");
            in->inter.add_param(in->effect_ref, -1, &def);
        }
    }
    // Calling an empty std::function throws, so calls made with nothing set, such as the one in
    // SetUp, have to skip it.
    if (gDuring)
        gDuring(in);
    return 0;
}

// Acquiring the suite is itself a host call that lands in the call log, so each use of this helper
// adds a record.
const PF_ParamUtilsSuite1* Suite(const PF_InData& in) {
    const void* suite = nullptr;
    EXPECT_EQ(0, in.pica_basicP->AcquireSuite(kPFParamUtilsSuite, 1, &suite));
    return static_cast<const PF_ParamUtilsSuite1*>(suite);
}

class HostServices : public ::testing::Test {
protected:
    void SetUp() override {
        gDuring = nullptr;
        ASSERT_EQ(0, fHost.Send(PF_Cmd_PARAMS_SETUP));
        // The input layer and the three parameters Entry adds.
        ASSERT_EQ(4, fHost.Params().Count());
    }
    void TearDown() override { gDuring = nullptr; }

    // Whether parameter index (or all) changed since the state.
    bool Changed(const PF_State& state, int32_t index) {
        const PF_InData& in = fHost.LastInData();
        // Starts as neither true nor false. If the host left it unwritten it would read as
        // changed, and the expectations of no change would fail.
        PF_Boolean changed = 2;
        EXPECT_EQ(0, Suite(in)->PF_HasParamChanged(in.effect_ref, &state, index, &changed));
        return changed != 0;
    }

    EffectInstance fHost{Entry};
};

TEST_F(HostServices, ChangesSinceASavedState) {
    const PF_InData& in = fHost.LastInData();
    PF_State state;
    ASSERT_EQ(0, Suite(in)->PF_GetCurrentState(in.effect_ref, &state));
    for (int32_t index : {int32_t(PF_ParamIndex_CHECK_ALL), 1, 2, 3})
        EXPECT_FALSE(Changed(state, index)) << index;

    // A value, then a keyframe of the other slider.
    fHost.Params().Definition(2).u.fd.value = 5 << 16;
    EXPECT_TRUE(Changed(state, 2));
    EXPECT_FALSE(Changed(state, 1));
    EXPECT_TRUE(Changed(state, PF_ParamIndex_CHECK_ALL));
    PF_State later;
    ASSERT_EQ(0, Suite(in)->PF_GetCurrentState(in.effect_ref, &later));
    // The new state is saved after slider 2 was set, so the same value that differs from the first
    // state counts as unchanged here.
    EXPECT_FALSE(Changed(later, PF_ParamIndex_CHECK_ALL));
    // A copy, so slider 1's own value stays as it is and the keyframe is the only difference from
    // the later state.
    PF_ParamDef key = fHost.Params().Definition(1);
    key.u.fd.value = 9 << 16;
    fHost.Params().SetKeyframe(1, 300, key);
    EXPECT_TRUE(Changed(later, 1));
    EXPECT_FALSE(Changed(later, 2));
    // Taking the keyframe away again leaves the state as it was.
    fHost.Params().ClearKeyframes(1);
    EXPECT_FALSE(Changed(later, PF_ParamIndex_CHECK_ALL));

    // A state the host never saved tells nothing: everything changed.
    PF_State unknown = {};
    EXPECT_TRUE(Changed(unknown, 1));
    EXPECT_TRUE(Changed(unknown, PF_ParamIndex_CHECK_ALL));

    PF_Boolean changed = 0;
    // With four parameters the last index is 3, so 4 is the first one out of range.
    EXPECT_EQ(-50, Suite(in)->PF_HasParamChanged(in.effect_ref, &state, 4, &changed));
    EXPECT_EQ(-50, Suite(in)->PF_HasParamChanged(in.effect_ref, nullptr, 1, &changed));
    EXPECT_EQ(-50, Suite(in)->PF_GetCurrentState(in.effect_ref, nullptr));
}

TEST_F(HostServices, TheCallLogShowsEachStateCall) {
    gDuring = [](PF_InData* in) {
        // Acquired once and kept for the three calls below, which is why the log holds a single
        // AcquireSuite.
        const PF_ParamUtilsSuite1* suite = Suite(*in);
        PF_State state;
        suite->PF_GetCurrentState(in->effect_ref, &state);
        PF_Boolean changed = 0;
        suite->PF_HasParamChanged(in->effect_ref, &state, PF_ParamIndex_CHECK_ALL, &changed);
        PF_ParamDef def = {};
        def.ui_flags = PF_PUI_DISABLED;
        std::strcpy(def.name, "Unused");
        suite->PF_UpdateParamUI(in->effect_ref, 2, &def);
    };
    // Drops what SetUp logged, so that the records can be compared from the first one on.
    fHost.ClearCalls();
    fHost.Send(PF_Cmd_USER_CHANGED_PARAM);
    std::vector<CallRecord::Kind> kinds;
    for (const CallRecord& call : fHost.Calls())
        kinds.push_back(call.kind);
    EXPECT_EQ((std::vector<CallRecord::Kind>{CallRecord::AcquireSuite, CallRecord::CurrentState,
                                             CallRecord::ParamChanged, CallRecord::UpdateParamUI}),
              kinds);
    const std::vector<CallRecord>& calls = fHost.Calls();
    // The checks below index up to calls[3], so a shorter log has to end the test here.
    ASSERT_EQ(4u, calls.size());
    EXPECT_EQ(kPFParamUtilsSuite, calls[0].name);
    // For an acquired suite the record's index holds the version asked for.
    EXPECT_EQ(1, calls[0].index);
    EXPECT_EQ(PF_ParamIndex_CHECK_ALL, calls[2].index);
    EXPECT_EQ(0, calls[2].flags); // nothing changed
    EXPECT_EQ(2, calls[3].index);
    EXPECT_EQ(PF_PUI_DISABLED, calls[3].flags);
    EXPECT_EQ("Unused", calls[3].name);
}

TEST_F(HostServices, LayersComeAtTheDownsampledSize) {
    PF_LayerDef full = {};
    ASSERT_EQ(0, zkthost::HostUtilities().new_world(nullptr, 9, 6, 0, &full));
    // Alpha comes first, then red, green and blue, so the 2 looked for below is green.
    const PF_Pixel colour = {255, 1, 2, 3};
    zkthost::HostUtilities().fill(nullptr, &colour, nullptr, &full);
    fHost.SetLayerSource(3, [&](int32_t, bool) { return &full; });
    struct Case {
        PF_RationalScale x, y;
        int32_t width, height;
    };
    // Sides that do not divide evenly: 9 x 1/2 = 4.5 comes as 4 and 9 x 1/4 = 2.25 as 2, while 6 x
    // 1/8 = 0.75 comes as 1 and not as an empty side.
    for (const Case& c :
         {Case{{1, 1}, {1, 1}, 9, 6}, Case{{1, 2}, {1, 3}, 4, 2}, Case{{1, 4}, {1, 8}, 2, 1}}) {
        fHost.Options().downsampleX = c.x;
        fHost.Options().downsampleY = c.y;
        PF_ParamDef layer = {};
        gDuring = [&](PF_InData* in) {
            in->inter.checkout_param(in->effect_ref, 3, 0, 100, 3000, &layer);
            in->inter.checkin_param(in->effect_ref, &layer);
        };
        fHost.Send(PF_Cmd_USER_CHANGED_PARAM);
        // The lambda refers to this round's layer, which ends with the loop body.
        gDuring = nullptr;
        EXPECT_EQ(c.width, layer.u.ld.width);
        EXPECT_EQ(c.height, layer.u.ld.height);
        ASSERT_NE(nullptr, layer.u.ld.data);
        const PF_Pixel p = *static_cast<const PF_Pixel*>(layer.u.ld.data);
        EXPECT_EQ(2, p.green);
        // The layer handed over in the call's own parameter array has the downsampled width too,
        // not just the one checked out.
        EXPECT_EQ(c.width, fHost.LastCallParams()[3].u.ld.width);
    }
    // The source returns a pointer to full, so it is taken away before the world is disposed of.
    fHost.SetLayerSource(3, nullptr);
    zkthost::HostUtilities().dispose_world(nullptr, &full);
}

// A refused check-out answers the chosen code, for every check-out of the
// parameter or only its nth one; the others and other parameters succeed.
TEST_F(HostServices, RefusedCheckoutsWithACodeAtTheNthTime) {
    struct Case {
        // 0 refuses every check-out; otherwise the count starts at 1, so 3 lets two succeed,
        // refuses the third and lets the rest through.
        int32_t nth;
        std::vector<PF_Err> answers; // five check-outs of parameter 1
    };
    const Case cases[] = {{0, {-7, -7, -7, -7, -7}}, {3, {0, 0, -7, 0, 0}}, {1, {-7, 0, 0, 0, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nth);
        // Counting starts afresh with each call: the last case refuses its first check-out
        // although earlier rounds already made ten.
        fHost.RefuseCheckout(1, -7, c.nth);
        std::vector<PF_Err> answers;
        // Not 0, so that a lambda that never ran is not taken for a success.
        PF_Err other = 1;
        gDuring = [&](PF_InData* in) {
            PF_ParamDef def = {};
            for (int i = 0; i < 5; ++i) {
                answers.push_back(in->inter.checkout_param(in->effect_ref, 1, 0, 100, 3000, &def));
                // A refused check-out opens nothing, so only the successful ones are returned.
                // With nth 3 that is four check-ins for five attempts.
                if (answers.back() == 0)
                    in->inter.checkin_param(in->effect_ref, &def);
            }
            other = in->inter.checkout_param(in->effect_ref, 2, 0, 100, 3000, &def);
            in->inter.checkin_param(in->effect_ref, &def);
        };
        fHost.Send(PF_Cmd_USER_CHANGED_PARAM);
        gDuring = nullptr;
        EXPECT_EQ(c.answers, answers);
        EXPECT_EQ(0, other);
        // Zero shows that refusals were not counted as open and that each successful check-out was
        // matched by its check-in.
        EXPECT_EQ(0, fHost.OpenCheckouts());
    }
    fHost.RefuseCheckout(-1);
}

} // namespace
