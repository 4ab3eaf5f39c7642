// The Cylinder as the host keeps it: its registration in the PiPL, the
// host identifiers of its 41 parameters (saved in projects, so fixed),
// their defaults and precisions, and the fields under Avid's wrapper.
#include "HostCommandLine.h"
#include "HostInputFrame.h"
#include "SupervisedEffect.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr char kFile[] = "ZKT Cylinder";

std::string Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos ? std::string() : "no \"" + part + "\" in: " + text;
}

TEST(CylinderHost, RegistrationAndHostIdentifiers) {
    for (const char* file : {"ZKT Cylinder", "Lib/ZKT3BitDepthSupport/ZKT Cylinder"}) {
        SCOPED_TRACE(file);
        std::ostringstream out, err;
        ASSERT_EQ(0, zkthost::RunHostCommandLine(
                         {"--plugins", ZKT_EFFECT_PLUGIN_DIR, "params",
                          std::string(ZKT_EFFECT_PLUGIN_DIR) + "/" + file +
                              (std::string(file).find("Lib/") == 0 ? ".ab8" : ".aex")},
                         out, err))
            << err.str();
        EXPECT_EQ("", Contains(out.str(), "match name ZKT3Cylinder, version 3.0.1 (0x00180E01)"));
    }
    SupervisedEffect e(kFile);
    ASSERT_EQ(41, e.instance->Params().Count());
    // 12 and 20 belong to no control; 42 and 41 stand in the middle.
    const std::vector<int32_t> ids = {0,  1,  42, 2,  3,  41, 4,  5,  6,  7,  8,  9,  10, 11,
                                      29, 13, 14, 15, 16, 30, 17, 18, 19, 31, 21, 22, 23, 24,
                                      25, 26, 27, 28, 32, 33, 34, 35, 36, 37, 38, 39, 40};
    for (int row = 1; row < 41; ++row)
        EXPECT_EQ(ids[size_t(row)], e.Def(row).uu.id) << row;
    EXPECT_STREQ("Wrap Percentage", e.Def(4).name);
    EXPECT_EQ(100L << 16, e.Def(4).u.fd.value);
    EXPECT_EQ(80L << 16, e.Def(6).u.fd.value);             // "Perspective"
    EXPECT_EQ(1, e.Def(5).u.bd.dephault);                  // "Unwrap as Transition"
    EXPECT_EQ(3, e.Def(16).u.pd.dephault);                 // "Faces" Both
    EXPECT_EQ(1, e.Def(15).u.pd.dephault);                 // "Wrap" Around
    EXPECT_EQ(2, e.Def(25).u.fd.precision);                // "Light Z"
    EXPECT_EQ(1, e.Def(26).u.fd.precision);                // "Ambient Light"
    EXPECT_EQ(1, e.Def(10).u.fd.precision);                // "Axial Displacement"
    EXPECT_EQ(0, e.Def(33).u.bd.dephault);                 // "Drop Shadow On"
    EXPECT_NE(0, e.Def(9).flags & PF_ParamFlag_SUPERVISE); // "Scale Y" locked to "Scale X"
    EXPECT_EQ(0, e.Def(8).flags & PF_ParamFlag_SUPERVISE);
}

// Under Avid's wrapper the vertical values of a field are not halved, so
// a crop at line 10 cuts there rather than at line 6 of the field.
TEST(CylinderHost, AvidFieldsKeepTheVerticalValues) {
    const std::string input = ::testing::TempDir() + "/cylinder_fields_in.png";
    std::string error;
    ASSERT_TRUE(hostinput::WriteFrame(input, 24, 16, error)) << error;
    const auto render = [&](bool avid, const char* bottom) {
        const std::string output = ::testing::TempDir() + "/cylinder_fields_out.png";
        std::vector<std::string> args = {"--plugins", ZKT_EFFECT_PLUGIN_DIR};
        if (avid)
            args.insert(args.end(), {"--wrapper", "avx"});
        args.insert(args.end(),
                    {"render", kFile, "-i", input, "-o", output, "--bpc", "16", "--fields", "upper",
                     "--set", "Faces=Front", "--set", std::string("Crop Bot-Right=24,") + bottom});
        std::ostringstream out, err;
        EXPECT_EQ(0, zkthost::RunHostCommandLine(args, out, err)) << err.str();
        return hostinput::ReadBytes(output);
    };
    const std::string avid = render(true, "10");
    EXPECT_FALSE(avid.empty());
    EXPECT_NE(render(false, "10"), avid);
}

} // namespace
