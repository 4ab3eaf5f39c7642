// Rodezuz Irezuzoded as the host sees it beyond its frames: registration,
// the fixed host identifiers and the fresh controls, the region controls'
// supervision (none under Avid), the tracker over a moving spot and a
// user abort.
#include "HostFacts.h"
#include "OneFrame.h"
#include "zktport/Statuses.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr char kFile[] = "ZKT VedarurIzerava";
constexpr char kName[] = "ZKT RodezuzIrezuzoded";

oneframe::Request Frame(bool deep = false) {
    oneframe::Request r;
    r.path = std::string(ZKT_EFFECT_PLUGIN_DIR) + "/" + kFile + ".aex";
    r.deep = deep;
    r.width = 16;
    r.height = 10;
    r.paint = [](int32_t x, int32_t y, uint8_t argb[4]) {
        argb[0] = 255;
        argb[1] = uint8_t(15 * x);
        argb[2] = uint8_t(25 * y);
        argb[3] = uint8_t((x * y) % 256);
    };
    return r;
}

TEST(RodezuzIrezuzodedHost, Registration) {
    hostfacts::ExpectRegistration(kFile, kName, "ZKT3 Effects", "Vornak3RodezuzIrezuzoded",
                                  0x6008017u, 0x4008017u);
}

// The host keeps saved values under the rows' IDs; popups count from 1,
// sliders show the rows' decimals, and only the host that shows collapsed
// controls sees the rows that ask for it.
TEST(RodezuzIrezuzodedHost, HostIdentifiersAndFreshControls) {
    oneframe::Request r = Frame();
    r.about = true;
    const oneframe::Outcome o = oneframe::Render(r);
    ASSERT_EQ(0, o.status) << o.message;
    EXPECT_EQ("ZKT RodezuzIrezuzoded3.0\n", o.about.substr(0, o.about.find('\n') + 1));
    EXPECT_EQ(0x180E01u, o.version);
    const std::vector<int32_t> ids = {0x0,      0x1,      0x720816, 0x72080D, 0x720010, 0x720011,
                                      0x720012, 0x720013, 0x720806, 0x720808, 0x72000D, 0x72000C,
                                      0x72080E, 0x72080F, 0x400006, 0x400007, 0x61000A, 0x61000C,
                                      0x61000B, 0x61000D, 0x61001E, 0x720810, 0x400015, 0x400828,
                                      0x400001, 0x40082A, 0x400002, 0x40000A, 0x400829};
    EXPECT_EQ(ids, o.Ids());
    ASSERT_EQ(29u, o.definitions.size());
    const std::vector<PF_ParamDef>& d = o.definitions;
    EXPECT_STREQ("ZKT Vedarur Izerava", d[1].name);
    // Popups: "Blur", "Normal", "Output".
    for (int popup : {2, 9, 20})
        EXPECT_EQ(1, d[size_t(popup)].u.pd.dephault) << popup;
    EXPECT_EQ(4, d[2].u.pd.num_choices);
    EXPECT_EQ(27, d[9].u.pd.num_choices);
    EXPECT_EQ(4, d[20].u.pd.num_choices);
    // Decimals: one for the radius, softness and the two mixes, none for
    // the target size, two for the rest.
    for (int one : {10, 11, 16, 18})
        EXPECT_EQ(1, d[size_t(one)].u.fd.precision) << one;
    EXPECT_EQ(0, d[27].u.fd.precision);
    for (int two : {4, 5, 6, 14, 15, 17})
        EXPECT_EQ(2, d[size_t(two)].u.fd.precision) << two;
    EXPECT_EQ(10 * 65536, d[4].u.fd.dephault);
    EXPECT_EQ(15 * 65536, d[16].u.fd.dephault);
    EXPECT_EQ(100 * 65536, d[10].u.fd.dephault);
    // "Seed" takes 0..3000 on a slider to 1000, "Softness" 0..100 on one to 20.
    EXPECT_EQ(3000 * 65536, d[6].u.fd.valid_max);
    EXPECT_EQ(1000 * 65536, d[6].u.fd.slider_max);
    EXPECT_EQ(100 * 65536, d[18].u.fd.valid_max);
    EXPECT_EQ(20 * 65536, d[18].u.fd.slider_max);
    // The tracker's point and size do not interpolate and are not collapsed;
    // the popup-built rows are not collapsed either.
    for (int fixed : {26, 27}) {
        EXPECT_NE(0, d[size_t(fixed)].flags & PF_ParamFlag_CANNOT_INTERP) << fixed;
        EXPECT_EQ(0, d[size_t(fixed)].flags & PF_ParamFlag_START_COLLAPSED) << fixed;
    }
    for (int open : {2, 9, 19, 20})
        EXPECT_EQ(0, d[size_t(open)].flags & PF_ParamFlag_START_COLLAPSED) << open;
    for (int collapsed : {4, 5, 10, 11, 16, 25})
        EXPECT_NE(0, d[size_t(collapsed)].flags & PF_ParamFlag_START_COLLAPSED) << collapsed;
}

std::string Params(const std::string& wrapper) {
    const std::string log =
        ::testing::TempDir() + "/rodezuz_params_" + std::to_string(getpid()) + ".txt";
    const std::string command = "'" ZKT_TEST_HOST "' --plugins '" ZKT_EFFECT_PLUGIN_DIR "' " +
                                wrapper + " params '" + kFile + "' --set 'Region Radius=20' > '" +
                                log + "' 2>&1";
    EXPECT_EQ(0, std::system(command.c_str()));
    std::ifstream in(log);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One supervision names the stretch control "Stretch" and keeps the other
// region controls as they are; under Avid's wrapper nothing changes.
TEST(RodezuzIrezuzodedHost, SupervisionNamesTheStretch) {
    const std::string plain = Params("");
    EXPECT_NE(std::string::npos, plain.find("17. Stretch: slider")) << plain;
    for (const char* kept :
         {"16. Region Radius: slider", "18. Softness: slider", "19. Invert: checkbox"})
        EXPECT_NE(std::string::npos, plain.find(kept)) << kept;
    const std::string avx = Params("--wrapper avx");
    EXPECT_NE(std::string::npos, avx.find("17. Stretch/Direction: slider")) << avx;
}

TEST(RodezuzIrezuzodedHost, AbortAnswersTheCancel) {
    for (bool deep : {false, true}) {
        SCOPED_TRACE(deep ? "16" : "8");
        oneframe::Request r = Frame(deep);
        r.settings = {"Amount/Brightness=60"};
        r.abortAfter = 0;
        EXPECT_EQ(kEffectErrInterruptCancel, oneframe::Render(r).status);
    }
}

} // namespace
