// Misalignment as the host sees it beyond its frames: registration with its
// own output flags, the host identifiers and the fresh controls, and the
// apply level of "Apply Mix" in each build.
#include "HostFacts.h"
#include "OneFrame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr char kFile[] = "ZKT Misalignment";

TEST(MisalignmentHost, Registration) {
    hostfacts::ExpectRegistration(kFile, "ZKT Misalignment", "ZKT3 Effects", "ZKT3Misalignment",
                                  0x6008017u, 0x4008017u);
}

TEST(MisalignmentHost, HostIdentifiersAndFreshControls) {
    oneframe::Request r =
        oneframe::CheckerFrame(std::string(ZKT_EFFECT_PLUGIN_DIR) + "/" + kFile + ".aex", false);
    r.about = true;
    const oneframe::Outcome o = oneframe::Render(r);
    ASSERT_EQ(0, o.status) << o.message;
    EXPECT_EQ("ZKT Misalignment3.0\n", o.about.substr(0, o.about.find('\n') + 1));
    const std::vector<int32_t> ids = {0,        1,        0x740001, 0x740004, 0x740007, 0x74000A,
                                      0x74000B, 0x74000C, 0x74000D, 2051,     310};
    EXPECT_EQ(ids, o.Ids());
    const std::vector<PF_ParamDef>& d = o.definitions;
    EXPECT_STREQ("Red Offset", d[2].name);
    EXPECT_STREQ("Blue Offset", d[4].name);
    EXPECT_EQ(45 * 65536, d[2].u.td.x_dephault); // percent of the layer
    EXPECT_EQ(50 * 65536, d[3].u.td.x_dephault);
    EXPECT_EQ(55 * 65536, d[4].u.td.x_dephault);
    EXPECT_EQ(50 * 65536, d[4].u.td.y_dephault);
    for (int i : {5, 6, 7}) {
        EXPECT_EQ(0, d[size_t(i)].u.fd.dephault) << i;
        EXPECT_NEAR(-100 * 65536, d[size_t(i)].u.fd.valid_min, 1) << i;
        EXPECT_EQ(2, d[size_t(i)].u.fd.precision) << i;
    }
    EXPECT_EQ(1, d[8].u.pd.dephault); // "Single Channel"
    EXPECT_EQ(2, d[8].u.pd.num_choices);
    EXPECT_EQ(1, d[9].u.pd.dephault); // "Normal"
    EXPECT_EQ(27, d[9].u.pd.num_choices);
    EXPECT_EQ(100 * 65536, d[10].u.fd.dephault);
}

} // namespace
