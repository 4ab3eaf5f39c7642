// Rough Glow as the host sees it beyond its frames: registration, host
// identifiers and the fresh controls, slider ranges by host, "Apply Mix"
// live only for the modes that use it, and a user abort.
#include "HostFacts.h"
#include "SupervisedEffect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr char kFile[] = "ZKT Rough Glow";

using hostfacts::Slider;

oneframe::Request Frame(bool deep = false) {
    return hostfacts::Frame(kFile, deep);
}

TEST(RoughGlowHost, Registration) {
    hostfacts::ExpectRegistration(kFile, "ZKT Rough Glow", "ZKT3 Effects", "ZKT3Rough Glow");
}

// The host identifiers are the parameter IDs, saved in projects.
TEST(RoughGlowHost, HostIdentifiersAndFreshControls) {
    oneframe::Request r = Frame();
    r.about = true;
    const oneframe::Outcome o = oneframe::Render(r);
    ASSERT_EQ(0, o.status) << o.message;
    EXPECT_EQ("ZKT Rough Glow3.0\n", o.about.substr(0, o.about.find('\n') + 1));
    EXPECT_EQ(0x180E01u, o.version);
    const std::vector<int32_t> own = {
        0,        1,        0x660001, 0x66000B, 0x66000C, 0x660002, 0x660003, 0x660007, 0x660004,
        0x660005, 0x660006, 0x66000D, 0x66000F, 0x66000E, 0x660008, 0x660009, 0x5E00B3, 0x66000A,
        0x400828, 0x400015, 0x400001, 0x40082A, 0x400002, 0x40000A, 0x40082F, 0x400006, 0x400007,
        0x400829, 0x610021, 0x610022, 0x610001, 0x610002, 0x61001D, 0x610003, 0x610023, 0x610004};
    const std::vector<int32_t> ids = o.Ids();
    ASSERT_EQ(58u, ids.size());
    EXPECT_EQ(own, std::vector<int32_t>(ids.begin(), ids.begin() + 36));
    EXPECT_EQ(0x61001C, ids[57]);
    const std::vector<PF_ParamDef>& d = o.definitions;
    EXPECT_STREQ("Opaque Source", d[2].name);
    EXPECT_EQ(0, d[2].u.bd.dephault);
    EXPECT_EQ(100 * 65536, d[3].u.fd.dephault); // Glow Scale
    EXPECT_EQ(5 * 65536, d[5].u.fd.dephault);   // Blur Amount
    EXPECT_EQ(50 * 65536, d[6].u.fd.dephault);  // Spread
    EXPECT_EQ(3, d[7].u.pd.dephault);           // Blur Quality "High"
    EXPECT_EQ(6 * 65536, d[8].u.fd.dephault);   // Threshold
    EXPECT_EQ(0, d[8].u.fd.precision);
    EXPECT_EQ(2, d[10].u.pd.dephault); // Overdrive "Lighten"
    EXPECT_EQ(5, d[14].u.pd.dephault); // Apply Mode "Lighten"
    EXPECT_EQ(30, d[14].u.pd.num_choices);
    EXPECT_EQ(1, d[16].u.pd.dephault); // Reduce Flicker "Off"
    EXPECT_EQ(0, d[17].u.fd.dephault); // Mix with Original
    EXPECT_STREQ("Apply Pixel Chooser", d[29].name);
    EXPECT_EQ(1, d[29].u.pd.dephault); // "Post-Effect"
}

std::string Params(const std::string& wrapper) {
    return hostfacts::Params(kFile, wrapper);
}

// Final Cut Pro's sliders reach further; the valid ranges stay.
TEST(RoughGlowHost, FinalCutSliderRanges) {
    const std::string plain = Params("");
    const std::string fcp = Params("--wrapper fcp");
    struct Row {
        int index;
        const char* name;
        int min, max, plainMin, plainMax, fcpMin, fcpMax;
    };
    const Row rows[] = {{5, "Blur Amount", 0, 1000, 0, 50, 0, 100},
                        {8, "Threshold", 0, 255, 0, 50, 0, 255},
                        {9, "Overdrive Amount", -1000, 1000, 0, 300, -1000, 1000},
                        {11, "Softness", 0, 1000, 0, 10, 0, 40},
                        {3, "Glow Scale", 0, 1000, 0, 400, 0, 400},
                        {4, "Glow Aspect", -30000, 30000, -200, 200, -200, 200},
                        {13, "Glow Opacity Scale", 0, 10000, 0, 500, 0, 500}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_NE(std::string::npos, plain.find(Slider(row.index, row.name, row.min, row.max,
                                                       row.plainMin, row.plainMax)))
            << plain;
        EXPECT_NE(std::string::npos,
                  fcp.find(Slider(row.index, row.name, row.min, row.max, row.fcpMin, row.fcpMax)))
            << fcp;
    }
}

// "Apply Mix" means nothing before "Lighten": greyed as unused there.
TEST(RoughGlowHost, ApplyMixLiveOnlyForBlends) {
    SupervisedEffect effect(kFile, ".aex");
    struct Mode {
        const char* setting;
        bool live;
    };
    const Mode modes[] = {{"Apply Mode=Behind", false},   {"Apply Mode=None", false},
                          {"Apply Mode=3", false},        {"Apply Mode=In Front", false},
                          {"Apply Mode=Lighten", true},   {"Apply Mode=Behind", false},
                          {"Apply Mode=50 50 Mix", true}, {"Apply Mode=Boost Expo 1", true},
                          {"Apply Mode=Difference", true}};
    for (const Mode& m : modes) {
        SCOPED_TRACE(m.setting);
        effect.Set(m.setting);
        effect.Expect(15, m.live ? "Apply Mix" : kOff);
    }
}

TEST(RoughGlowHost, AbortAnswersTheCancel) {
    hostfacts::ExpectAbortAnswersTheCancel(kFile);
}

} // namespace
