// Twirl as the host sees it beyond its frames: an 8-bit file only, its 62
// controls with their host IDs (the parameter IDs), the tracker's "Apply"
// items, its defaults, and the slider maxima under Final Cut Pro.
#include "HostProgram.h"
#include "OneFrame.h"
#include "SupervisedEffect.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr char kFile[] = "ZKT Twirl";

std::string Path(const char* extension) {
    return std::string(ZKT_EFFECT_PLUGIN_DIR) + "/" + kFile + extension;
}

TEST(TwirlHost, RegistrationAnEightBitFileOnly) {
    const auto p = zkthost::ReadPluginPipl(Path(".ab8"));
    ASSERT_TRUE(p);
    EXPECT_EQ(0x4008011u, p->globalFlags);
    EXPECT_EQ("ZKT Twirl", p->name);
    EXPECT_EQ("ZKT3 Distortion & Perspective", p->category);
    EXPECT_EQ("ZKT3Twirl", p->matchName);
    EXPECT_EQ(0x180E01u, p->version);
    EXPECT_FALSE(std::filesystem::exists(Path(".aex")));
}

TEST(TwirlHost, ControlsAsTheHostShowsThem) {
    SupervisedEffect e(kFile, ".ab8");
    ASSERT_EQ(62, e.instance->Params().Count());
    const struct {
        int row;
        int32_t id;
        const char* name;
    } rows[] = {{2, 0x640015, "Process Alpha Only"},
                {3, 0x64000C, "Twirl Center"},
                {4, 0x64000E, "Twirl Style"},
                {5, 0x64000F, "Twirl Radius"},
                {6, 0x640011, "Twirl Angle"},
                {10, 0x640013, "Aspect"},
                {17, 0x40082F, "Apply"},
                {21, 0x610021, "Pixel Chooser"},
                {27, 0x610004, "Shape"},
                {50, 0x801, "Pin"},
                {53, 0x640006, "Pin Point 1"},
                {61, 0x640003, ""}};
    for (const auto& r : rows) {
        EXPECT_EQ(r.id, e.Def(r.row).uu.id) << r.row;
        if (r.name[0])
            EXPECT_STREQ(r.name, e.Def(r.row).name) << r.row;
    }
    // The tracker's "Apply" offers what the effect names.
    EXPECT_EQ(3, e.Def(17).u.pd.num_choices);
    ASSERT_NE(nullptr, e.Def(17).u.pd.namesptr);
    EXPECT_STREQ("None|Pixel Chooser|Center", e.Def(17).u.pd.namesptr);
    EXPECT_EQ(4, e.Def(4).u.pd.num_choices);
    EXPECT_EQ(1, e.Def(4).u.pd.dephault); // "Linear"
    EXPECT_EQ(11, e.Def(27).u.pd.num_choices);
    EXPECT_EQ(11, e.Def(50).u.pd.num_choices);
    EXPECT_EQ(300 * 65536, e.Def(6).u.ad.dephault);
    EXPECT_EQ(30 * 65536, e.Def(5).u.fd.dephault);
    EXPECT_EQ(15 * 65536, e.Def(7).u.fd.dephault);          // "Outside Soften"
    EXPECT_EQ(25 * 65536, e.Def(9).u.fd.dephault);          // "Inside Falloff"
    EXPECT_NEAR(-1000 * 65536, e.Def(8).u.fd.valid_min, 1); // "Inset"
    EXPECT_NEAR(-50 * 65536, e.Def(10).u.fd.slider_min, 1); // "Aspect"
    EXPECT_EQ(0, e.Def(2).u.bd.dephault);
}

// Under Final Cut Pro, which holds values to the slider, the radius and the
// falloff slide further.
TEST(TwirlHost, FinalCutSliderMaxima) {
    const std::string plain = HostProgramOutput("--json", "params '" + std::string(kFile) + "'");
    const std::string fcp =
        HostProgramOutput("--json --wrapper fcp", "params '" + std::string(kFile) + "'");
    EXPECT_EQ(100, JsonNumber(JsonRow(plain, 5), "slider_max")) << plain;
    EXPECT_EQ(100, JsonNumber(JsonRow(plain, 9), "slider_max"));
    EXPECT_EQ(1000, JsonNumber(JsonRow(fcp, 5), "slider_max")) << fcp;
    EXPECT_EQ(500, JsonNumber(JsonRow(fcp, 9), "slider_max"));
    for (const std::string* json : {&plain, &fcp}) {
        EXPECT_EQ(1000, JsonNumber(JsonRow(*json, 5), "max"));
        EXPECT_EQ(1000, JsonNumber(JsonRow(*json, 9), "max"));
    }
}

} // namespace
