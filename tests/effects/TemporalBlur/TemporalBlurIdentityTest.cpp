// "ZKT Temporal Blur" as the host sees it before it renders: the PiPL and
// GLOBAL_SETUP answers of both builds, and the controls with their host IDs
// under the maker's own host and under any other.
#include "BuildIdentity.h"
#include "EffectInstance.h"
#include "PluginModule.h"
#include "RegistryHome.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace zkthost;

const std::string kAex = std::string(ZKT_EFFECT_PLUGIN_DIR) + "/ZKT Temporal Blur.aex";

TEST(TemporalBlurIdentity, BothBuildsAnswerTheirFlags) {
    ExpectBothBuilds({"ZKT Temporal Blur", "ZKT Temporal Blur", "ZKT3 Time", "ZKT3Temporal Blur",
                      0x00180E01u, 0x06008013u, 0x04008013u});
}

// The declared parameters in order; popup items are copied out, as the
// plug-in's texts go with its file.
struct Declaration {
    PF_ParamDef def;
    std::string items;
};

std::vector<Declaration> Declared(bool makerHost) {
    RegistryHome home;
    PluginModule module(kAex);
    EXPECT_TRUE(module.Loaded()) << module.Error();
    HostOptions options;
    options.makerHost = makerHost;
    EffectInstance instance(module.Entry(), options);
    EXPECT_EQ(0, instance.Send(PF_Cmd_GLOBAL_SETUP));
    EXPECT_EQ(0, instance.Send(PF_Cmd_PARAMS_SETUP));
    std::vector<Declaration> defs;
    for (int32_t i = 1; i < instance.Params().Count(); ++i) {
        Declaration d{instance.Params().Definition(i), {}};
        if (d.def.param_type == PF_Param_POPUP && d.def.u.pd.namesptr)
            d.items = d.def.u.pd.namesptr;
        d.def.u.pd.namesptr = nullptr;
        defs.push_back(d);
    }
    instance.Send(PF_Cmd_GLOBAL_SETDOWN);
    return defs;
}

TEST(TemporalBlurIdentity, ControlsAndTheirHostIDs) {
    // Positions 1 to 48 in order; position 2 ("Input Layer", 18) only under
    // the maker's own host.
    const std::vector<int32_t> ids = {1,   18,  2,   3,   4,   5,   6,   7,   8,   9,   10,  15,
                                      16,  17,  11,  12,  13,  14,  986, 987, 950, 951, 988, 977,
                                      989, 955, 956, 957, 958, 959, 982, 961, 960, 962, 978, 979,
                                      963, 964, 965, 966, 967, 968, 969, 970, 971, 972, 980, 974};
    for (bool maker : {true, false}) {
        SCOPED_TRACE(maker ? "maker's host" : "another host");
        const std::vector<Declaration> defs = Declared(maker);
        std::vector<int32_t> want = ids;
        if (!maker)
            want.erase(want.begin() + 1);
        std::vector<int32_t> got;
        for (const Declaration& d : defs)
            got.push_back(d.def.uu.id);
        EXPECT_EQ(want, got);
    }
    const std::vector<Declaration> defs = Declared(false);
    ASSERT_GE(defs.size(), 18u);
    // Position 3 onward (the list starts at position 1, without position 2).
    const PF_ParamDef& amount = defs[1].def;
    EXPECT_STREQ("Amount (Frames)", amount.name);
    EXPECT_NE(0, amount.flags & PF_ParamFlag_SUPERVISE);
    EXPECT_EQ(2 << 16, amount.u.fd.dephault);
    EXPECT_EQ(60 << 16, amount.u.fd.slider_max);
    const PF_ParamDef& shape = defs[6].def;
    EXPECT_STREQ("Blur Shape", shape.name);
    EXPECT_EQ("Gaussian|Flat ", defs[6].items);
    const PF_ParamDef& threshold = defs[9].def;
    EXPECT_STREQ("Blur Threshold", threshold.name);
    EXPECT_EQ(50 << 16, threshold.u.fd.slider_max);
    EXPECT_EQ(200 << 16, threshold.u.fd.valid_max);
    const PF_ParamDef& mix = defs[16].def;
    EXPECT_STREQ("Mix with Original", mix.name);
    // Within the last fixed-point step.
    EXPECT_NEAR(-300 * 65536, mix.u.fd.slider_min, 1);
    EXPECT_NEAR(-1000 * 65536, mix.u.fd.valid_min, 1);
    EXPECT_EQ(27, defs[13].def.u.pd.num_choices); // "Apply Mode"
}

} // namespace
