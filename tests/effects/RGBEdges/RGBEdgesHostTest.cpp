// RGB Edges as the host sees it beyond its frames: registration, host
// identifiers and the fresh controls, slider ranges by host, collapsed
// controls only under the host that shows them, the names the locks give the red rows,
// and a user abort.
#include "HostFacts.h"
#include "SupervisedEffect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr char kFile[] = "ZKT RGB Edges";

using hostfacts::Slider;

oneframe::Request Frame(bool deep = false) {
    return hostfacts::Frame(kFile, deep);
}

TEST(RGBEdgesHost, Registration) {
    hostfacts::ExpectRegistration(kFile, "ZKT RGB Edges", "ZKT3 Effects", "ZKT3RGB Edges");
}

// The host identifiers are saved in projects and are fixed: 6, 11, 12, 17,
// 20 and 26 belong to no control, and the two mixes take 31 and 30.
TEST(RGBEdgesHost, HostIdentifiersAndFreshControls) {
    oneframe::Request r = Frame();
    r.about = true;
    const oneframe::Outcome o = oneframe::Render(r);
    ASSERT_EQ(0, o.status) << o.message;
    EXPECT_EQ("ZKT RGB Edges3.0\n", o.about.substr(0, o.about.find('\n') + 1));
    EXPECT_EQ(0x180E01u, o.version);
    const std::vector<int32_t> ids = {0,   1,   2,   3,   4,   5,   7,   8,   9,   10,  13,
                                      14,  15,  16,  18,  19,  21,  22,  23,  24,  25,  27,
                                      28,  29,  31,  30,  986, 950, 951, 988, 977, 989, 955,
                                      956, 957, 958, 959, 982, 961, 960, 962, 978, 979, 963,
                                      964, 965, 966, 967, 968, 969, 970, 971, 972, 980, 974};
    EXPECT_EQ(ids, o.Ids());
    ASSERT_EQ(55u, o.definitions.size());
    const std::vector<PF_ParamDef>& d = o.definitions;
    EXPECT_STREQ("Light  Direction", d[4].name);
    EXPECT_EQ(45 * 65536, d[4].u.ad.dephault);
    EXPECT_EQ(1, d[2].u.pd.dephault);   // "Enhance" Highlight
    EXPECT_EQ(6, d[20].u.pd.dephault);  // "Post Blur Quality" Pyramid
    EXPECT_EQ(1, d[22].u.pd.dephault);  // "Reduce Flicker" Off
    EXPECT_EQ(13, d[23].u.pd.dephault); // "Apply Mode" Add
    EXPECT_EQ(27, d[23].u.pd.num_choices);
    for (int lock : {6, 10, 16})
        EXPECT_EQ(1, d[size_t(lock)].u.bd.dephault) << lock;
    for (int off : {3, 21})
        EXPECT_EQ(0, d[size_t(off)].u.bd.dephault) << off;
    // The channel sliders' own ranges, defaults and precisions.
    EXPECT_EQ(25 * 65536, d[7].u.fd.dephault);
    EXPECT_EQ(5 * 65536, d[8].u.fd.dephault);
    EXPECT_EQ(5 * 65536, d[9].u.fd.dephault);
    EXPECT_EQ(2, d[7].u.fd.precision);
    EXPECT_EQ(1, d[11].u.fd.precision);
    // The dictionary's sliders show one decimal.
    EXPECT_EQ(1, d[5].u.fd.precision);
    EXPECT_EQ(50 * 65536, d[5].u.fd.dephault);
    EXPECT_EQ(3 * 65536, d[15].u.fd.dephault);
    EXPECT_EQ(10 * 65536, d[17].u.fd.dephault);
    EXPECT_EQ(100 * 65536, d[24].u.fd.dephault);
    EXPECT_EQ(0, d[25].u.fd.dephault);
    // A slave with both its master and its lock is supervised.
    for (int slave : {8, 9, 12, 13, 18, 19})
        EXPECT_NE(0, d[size_t(slave)].flags & PF_ParamFlag_SUPERVISE) << slave;
}

std::string Params(const std::string& wrapper) {
    return hostfacts::Params(kFile, wrapper);
}

// Final Cut Pro's channel sliders travel the whole valid range.
TEST(RGBEdgesHost, FinalCutSliderRanges) {
    const std::string plain = Params("");
    const std::string fcp = Params("--wrapper fcp");
    for (int i : {7, 8, 9}) {
        const char* name = i == 7 ? "Red Intensity" : i == 8 ? "Green Intensity" : "Blue Intensity";
        EXPECT_NE(std::string::npos, plain.find(Slider(i, name, 0, 100, 0, 25))) << plain;
        EXPECT_NE(std::string::npos, fcp.find(Slider(i, name, 0, 100, 0, 100))) << fcp;
    }
    EXPECT_NE(std::string::npos, plain.find(Slider(11, "Red Threshold", -100, 100, -20, 20)));
    EXPECT_NE(std::string::npos, fcp.find(Slider(11, "Red Threshold", -100, 100, -100, 100)));
    EXPECT_NE(std::string::npos, plain.find(Slider(15, "Pre Blur", 0, 1000, 0, 10)));
}

// The controls after the preset header start collapsed only under the
// host's own application, the one that shows it.
TEST(RGBEdgesHost, CollapsedOnlyUnderItsHost) {
    constexpr uint32_t kPrMr = 'P' << 24 | 'r' << 16 | 'M' << 8 | 'r';
    for (const uint32_t app : {0u, kPrMr}) {
        oneframe::Request r = Frame();
        r.applID = app;
        const oneframe::Outcome o = oneframe::Render(r);
        ASSERT_EQ(0, o.status) << o.message;
        for (size_t i = 1; i < 26; ++i)
            EXPECT_EQ(app == 0 && i >= 2,
                      (o.definitions[i].flags & PF_ParamFlag_START_COLLAPSED) != 0)
                << "control " << i;
    }
}

// With a lock on, the red row stands for all three channels under the
// row's plain name, and the shell greys the green and blue rows under
// their own names; apart, each row is live under its channel's name.
TEST(RGBEdgesHost, LocksNameTheRedRows) {
    SupervisedEffect effect(kFile, ".aex");
    struct Row {
        const char* lock;
        int red;
        const char* common;
        const char* names[3];
    };
    const Row rows[] = {
        {"Lock Intensity", 7, "Intensity", {"Red Intensity", "Green Intensity", "Blue Intensity"}},
        {"Lock Threshold", 11, "Threshold", {"Red Threshold", "Green Threshold", "Blue Threshold"}},
        {"Lock Post Blur",
         17,
         "Post Blur",
         {"Red Post Blur", "Green Post Blur", "Blue Post Blur"}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.lock);
        effect.Set(std::string(row.lock) + "=1");
        effect.Expect(row.red, row.common);
        for (int i = 1; i < 3; ++i) {
            EXPECT_STREQ(row.names[i], effect.Def(row.red + i).name);
            EXPECT_NE(0, effect.Def(row.red + i).ui_flags & PF_PUI_DISABLED);
        }
        effect.Set(std::string(row.lock) + "=0");
        for (int i = 0; i < 3; ++i)
            effect.Expect(row.red + i, row.names[i]);
    }
}

TEST(RGBEdgesHost, AbortAnswersTheCancel) {
    hostfacts::ExpectAbortAnswersTheCancel(kFile);
}

} // namespace
