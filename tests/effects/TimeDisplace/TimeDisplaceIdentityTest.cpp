// "ZKT Time Displacement" as the host sees it before it renders: the PiPL
// and GLOBAL_SETUP answers of both builds, the controls with their host IDs
// under the maker's own host and under any other, and the controls that
// start collapsed under After Effects only.
#include "BuildIdentity.h"
#include "EffectInstance.h"
#include "PluginModule.h"
#include "RegistryHome.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace zkthost;

const std::string kAex = std::string(ZKT_EFFECT_PLUGIN_DIR) + "/ZKT Time Displace.aex";

TEST(TimeDisplaceIdentity, BothBuildsAnswerTheirFlags) {
    ExpectBothBuilds({"ZKT Time Displace", "ZKT Time Displacement", "ZKT3 Time",
                      "ZKT3Time Displacement", 0x00180E01u, 0x06008013u, 0x04008013u});
}

std::vector<PF_ParamDef> Declared(bool makerHost, uint32_t applID) {
    RegistryHome home;
    PluginModule module(kAex);
    EXPECT_TRUE(module.Loaded()) << module.Error();
    HostOptions options;
    options.makerHost = makerHost;
    options.applID = applID;
    EffectInstance instance(module.Entry(), options);
    EXPECT_EQ(0, instance.Send(PF_Cmd_GLOBAL_SETUP));
    EXPECT_EQ(0, instance.Send(PF_Cmd_PARAMS_SETUP));
    std::vector<PF_ParamDef> defs;
    for (int32_t i = 1; i < instance.Params().Count(); ++i) {
        PF_ParamDef d = instance.Params().Definition(i);
        d.u.pd.namesptr = nullptr;
        defs.push_back(d);
    }
    instance.Send(PF_Cmd_GLOBAL_SETDOWN);
    return defs;
}

constexpr uint32_t kAfterEffects = FourCC('F', 'X', 'T', 'C');
constexpr uint32_t kOtherHost = FourCC('P', 'r', 'M', 'r');

TEST(TimeDisplaceIdentity, ControlsAndTheirHostIDs) {
    // Positions 1 to 47 in order; position 2 ("Input Layer", 18) only under
    // the maker's own host.
    const std::vector<int32_t> ids = {1,   18,  2,   3,   4,   5,   6,   7,   17,  8,   9,   10,
                                      11,  12,  13,  14,  15,  16,  986, 950, 951, 988, 977, 989,
                                      955, 956, 957, 958, 959, 982, 961, 960, 962, 978, 979, 963,
                                      964, 965, 966, 967, 968, 969, 970, 971, 972, 980, 974};
    for (bool maker : {true, false}) {
        SCOPED_TRACE(maker ? "maker's host" : "another host");
        std::vector<int32_t> want = ids;
        if (!maker)
            want.erase(want.begin() + 1);
        std::vector<int32_t> got;
        for (const PF_ParamDef& d : Declared(maker, kAfterEffects))
            got.push_back(d.uu.id);
        EXPECT_EQ(want, got);
    }
    const std::vector<PF_ParamDef> defs = Declared(false, kAfterEffects);
    ASSERT_EQ(46u, defs.size());
    // defs[k] is position k + 2 from "Map Layer" (position 3) on.
    EXPECT_STREQ("Map Layer", defs[1].name);
    EXPECT_EQ(PF_Param_LAYER, defs[1].param_type);
    EXPECT_STREQ("Map Gamma", defs[7].name);
    EXPECT_EQ(1 << 16, defs[7].u.fd.dephault);
    EXPECT_EQ(5 << 16, defs[7].u.fd.slider_max);
    EXPECT_EQ(10 << 16, defs[7].u.fd.valid_max);
    EXPECT_STREQ("Displacement Channel", defs[10].name);
    EXPECT_EQ(8, defs[10].u.pd.num_choices);
    EXPECT_EQ(4, defs[10].u.pd.dephault);
    EXPECT_STREQ("Displacement Amount (Frames)", defs[11].name);
    EXPECT_EQ(2 << 16, defs[11].u.fd.dephault);
    EXPECT_NEAR(-100 * 65536, defs[11].u.fd.valid_min, 1);
    EXPECT_NEAR(-60 * 65536, defs[11].u.fd.slider_min, 1);
    EXPECT_STREQ("Map Reference Level", defs[12].name);
    EXPECT_EQ(int32_t(127.5 * 65536), defs[12].u.fd.dephault);
    EXPECT_STREQ("End Behavior", defs[15].name);
    EXPECT_EQ(3, defs[15].u.pd.num_choices);
    EXPECT_STREQ("Map Behavior", defs[16].name);
    EXPECT_EQ(1, defs[16].u.pd.dephault);
}

TEST(TimeDisplaceIdentity, GroupsStartCollapsedUnderAfterEffectsOnly) {
    const std::vector<PF_ParamDef> ae = Declared(false, kAfterEffects);
    ASSERT_FALSE(ae.empty());
    EXPECT_EQ(0, ae[0].flags & PF_ParamFlag_START_COLLAPSED); // the header row
    // The effect's own controls from "Map Layer" to "Map Behavior"; the
    // chooser's block keeps its own choice.
    ASSERT_GE(ae.size(), 18u);
    for (size_t k = 1; k < 18; ++k)
        EXPECT_NE(0, ae[k].flags & PF_ParamFlag_START_COLLAPSED) << ae[k].name;
    for (const PF_ParamDef& d : Declared(false, kOtherHost))
        EXPECT_EQ(0, d.flags & PF_ParamFlag_START_COLLAPSED) << d.name;
}

} // namespace
