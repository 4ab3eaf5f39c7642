// The Wire Remover's controls as the host shows them: a fresh instance's
// defaults, the "Method" supervision that greys the "Cover"-only and
// "Clone"-only rows, and the trackers' "Apply" items.
#include "SupervisedEffect.h"

#include <cstring>
#include <string>

namespace {

TEST(WireRemoverSupervision, FreshInstanceDefaults) {
    SupervisedEffect e("ZKT WireRemover");
    const auto& p = e.instance->Params();
    auto def = [&](int32_t id) -> const PF_ParamDef& {
        const int row = e.RowOf(id);
        EXPECT_LE(0, row) << id;
        return p.Definition(row < 0 ? 0 : row);
    };
    // The host counts popups from 1.
    EXPECT_EQ(1, def(851).u.pd.dephault);
    EXPECT_EQ(3, def(851).u.pd.num_choices);
    EXPECT_EQ(1, def(852).u.pd.dephault);
    EXPECT_EQ(10 * 65536, def(805).u.fd.dephault);
    EXPECT_EQ(50 * 65536, def(805).u.fd.slider_max);
    EXPECT_EQ(1000 * 65536, def(805).u.fd.valid_max);
    EXPECT_EQ(4 * 65536, def(809).u.fd.dephault);
    EXPECT_EQ(10 * 65536, def(809).u.fd.slider_max);
    EXPECT_EQ(0, def(189).u.fd.dephault);
    EXPECT_EQ(1, def(810).u.bd.dephault);
    EXPECT_EQ(0, def(808).u.fd.dephault);
    // Negative ends reach the host within one 16.16 step.
    EXPECT_NEAR(-10 * 65536, def(808).u.fd.slider_min, 1);
    EXPECT_NEAR(-1000 * 65536, def(808).u.fd.valid_min, 1);
    EXPECT_EQ(0, def(808).u.fd.precision);
    EXPECT_EQ(0, def(520).u.fd.dephault);
    // End Point 1 at a quarter, End Point 2 at three quarters, the clone
    // centre in the middle.
    const PF_PointDef& one = def(801).u.td;
    const PF_PointDef& two = def(803).u.td;
    const PF_PointDef& centre = def(806).u.td;
    EXPECT_EQ(3 * int64_t(one.x_dephault), int64_t(two.x_dephault));
    EXPECT_EQ(3 * int64_t(one.y_dephault), int64_t(two.y_dephault));
    EXPECT_EQ(2 * int64_t(one.x_dephault), int64_t(centre.x_dephault));
}

TEST(WireRemoverSupervision, MethodGreysTheOtherMethodsRows) {
    SupervisedEffect e("ZKT WireRemover");
    const int noise = e.RowOf(189), centre = e.RowOf(806), relative = e.RowOf(810),
              offset = e.RowOf(808);
    ASSERT_LT(0, noise);
    // Noise, Clone Center, Center Relative, Clone Time Offset.
    struct Case {
        const char* method;
        const char* live;
    } const cases[] = {{"Clone", "-+++"}, {"Mask", "----"}, {"Cover", "+---"}, {"Clone", "-+++"}};
    for (const Case& c : cases) {
        e.Set(std::string("Method=") + c.method);
        EXPECT_EQ(c.live, e.Live({noise, centre, relative, offset})) << c.method;
        // Width, Feathering and the mix are never greyed.
        EXPECT_EQ("+++", e.Live({e.RowOf(805), e.RowOf(809), e.RowOf(520)})) << c.method;
    }
}

TEST(WireRemoverSupervision, TrackersApplyToEitherEndPoint) {
    SupervisedEffect e("ZKT WireRemover");
    for (int32_t id : {0x40082F, 0x400830}) {
        const int row = e.RowOf(id);
        ASSERT_LE(0, row) << id;
        const PF_ParamDef& d = e.Def(row);
        EXPECT_EQ(4, d.u.pd.num_choices) << id;
        ASSERT_NE(nullptr, d.u.pd.namesptr) << id;
        EXPECT_STREQ("None|Pixel Chooser|EndPoint 1|EndPoint 2", d.u.pd.namesptr) << id;
    }
}

} // namespace
