// Emboss as the host sees it beyond its frames: registration, host
// identifiers, ranges and defaults, "Apply Mix" greyed under "Normal", a
// user abort, and "Mix with Original" beyond 0..100 pushing the relief away
// from the source with every channel held to its range, in both mixes.
#include "OneFrame.h"
#include "PluginModule.h"
#include "SupervisedEffect.h"
#include "zktport/Statuses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr char kFile[] = "ZKT Emboss";

oneframe::Request Frame(std::vector<std::string> settings = {}) {
    oneframe::Request r =
        oneframe::CheckerFrame(std::string(ZKT_EFFECT_PLUGIN_DIR) + "/" + kFile + ".ab8", false);
    r.settings = std::move(settings);
    return r;
}

TEST(EmbossHost, Registration) {
    const auto p =
        zkthost::ReadPluginPipl(std::string(ZKT_EFFECT_PLUGIN_DIR) + "/" + kFile + ".ab8");
    ASSERT_TRUE(p);
    EXPECT_EQ(0x4008011u, p->globalFlags);
    EXPECT_EQ("ZKT Emboss", p->name);
    EXPECT_EQ("ZKT3 Effects", p->category);
    EXPECT_EQ("ZKT3Emboss", p->matchName);
    EXPECT_EQ(0x180E01u, p->version);
}

TEST(EmbossHost, HostIdentifiersRangesAndDefaults) {
    oneframe::Request r = Frame();
    r.about = true;
    const oneframe::Outcome o = oneframe::Render(r);
    ASSERT_EQ(0, o.status) << o.message;
    EXPECT_EQ("ZKT Emboss3.0\n", o.about.substr(0, o.about.find('\n') + 1));
    const std::vector<int32_t> ids = o.Ids();
    ASSERT_EQ(52u, ids.size());
    const std::vector<int32_t> own = {0,        1,        0x65000A, 0x650001, 0x650002,
                                      0x650003, 0x650004, 0x650005, 0x650006, 0x5E00B3,
                                      0x650007, 0x650008, 0x650009, 0x400828, 0x400015};
    EXPECT_EQ(own, std::vector<int32_t>(ids.begin(), ids.begin() + 15));
    EXPECT_EQ(0x610021, ids[23]);
    EXPECT_EQ(0x61001C, ids[51]);
    const std::vector<PF_ParamDef>& d = o.definitions;
    EXPECT_EQ(2, d[2].u.pd.dephault); // "Luma"
    EXPECT_EQ(6, d[2].u.pd.num_choices);
    EXPECT_EQ(20 * 65536, d[3].u.ad.dephault);
    EXPECT_EQ(5 * 65536, d[4].u.fd.dephault);
    EXPECT_EQ(3 * 65536, d[5].u.fd.dephault);
    EXPECT_EQ(235, d[6].u.cd.dephault.red);
    EXPECT_EQ(16, d[7].u.cd.dephault.blue);
    // "Highlight Balance" reaches -1000 but only 100.
    EXPECT_NEAR(-1000 * 65536, d[8].u.fd.valid_min, 1);
    EXPECT_NEAR(100 * 65536, d[8].u.fd.valid_max, 1);
    EXPECT_NEAR(-1000 * 65536, d[12].u.fd.valid_min, 1);
    EXPECT_NEAR(1000 * 65536, d[12].u.fd.valid_max, 1);
    EXPECT_NEAR(-300 * 65536, d[12].u.fd.slider_min, 1);
    EXPECT_EQ(1, d[10].u.pd.dephault); // "Normal"
    EXPECT_EQ(27, d[10].u.pd.num_choices);
    EXPECT_EQ(100 * 65536, d[11].u.fd.dephault);
}

TEST(EmbossHost, ApplyMixGreyedUnderNormal) {
    SupervisedEffect effect(kFile, ".ab8");
    effect.Set("Apply Mode=Normal");
    effect.Expect(11, kOff);
    effect.Set("Apply Mode=Multiply");
    effect.Expect(11, "Apply Mix");
    effect.Set("Apply Mode=50 50 Mix");
    effect.Expect(11, "Apply Mix");
    effect.Set("Apply Mode=Normal");
    effect.Expect(11, kOff);
}

TEST(EmbossHost, AbortAnswersTheCancel) {
    oneframe::Request r = Frame();
    r.abortAfter = 0;
    EXPECT_EQ(kEffectErrInterruptCancel, oneframe::Render(r).status);
}

std::vector<uint8_t> Bytes(std::vector<std::string> settings) {
    const oneframe::Outcome o = oneframe::Render(Frame(std::move(settings)));
    EXPECT_EQ(0, o.status) << o.message;
    return o.bytes;
}

// The source the frames start from, in the same packing.
std::vector<uint8_t> Source() {
    return Bytes({"Mix with Original=100"});
}

// With the chooser's selection as the relief the mix is uniform: m/256 of
// the source with m the mix times 2.56 rounded, the relief weighted by the
// rest, every channel held to 0..255.
TEST(EmbossHost, ChooserChannelMixIsUniformAndClamped) {
    const std::vector<std::string> relief = {"Emboss Channel=Pixel Chooser",
                                             "Shape=Inside Rectangle",
                                             "Point 1=4,3",
                                             "Point 2=12,9",
                                             "Region Blend=30",
                                             "Intensity=40"};
    auto with = [&](const char* mix) {
        std::vector<std::string> s = relief;
        s.push_back(mix);
        return Bytes(s);
    };
    const std::vector<uint8_t> source = Source();
    const std::vector<uint8_t> emboss = with("Mix with Original=0");
    ASSERT_EQ(source.size(), emboss.size());
    ASSERT_NE(source, emboss);
    for (const double mix : {50.0, -100.0, 1000.0}) {
        SCOPED_TRACE(mix);
        const std::vector<uint8_t> mixed =
            with(("Mix with Original=" + std::to_string(int(mix))).c_str());
        ASSERT_EQ(source.size(), mixed.size());
        const double m = std::round(mix * 2.56) / 256.0;
        int far = 0;
        for (size_t i = 0; i < source.size(); ++i) {
            const double want = std::clamp(
                double(emboss[i]) + (double(source[i]) - double(emboss[i])) * m, 0.0, 255.0);
            ASSERT_NEAR(want, double(mixed[i]), 1.0) << "byte " << i;
            far += mixed[i] == 0 || mixed[i] == 255;
        }
        if (mix != 50.0) {
            EXPECT_GT(far, 0); // some channels pushed to a limit
        }
    }
}

// Through the chooser's mix a negative or large mix moves each channel
// away from the source or from the relief, held to its range; outside the
// chooser's selection the source stays.
TEST(EmbossHost, ChooserMixBeyondItsRangeIsClamped) {
    const std::vector<std::string> limited = {"Pixel Chooser=On", "Shape=Inside Rectangle",
                                              "Point 1=0,0",      "Point 2=10,12",
                                              "Region Blend=0",   "Intensity=40"};
    auto with = [&](std::vector<std::string> more) {
        std::vector<std::string> s = limited;
        s.insert(s.end(), more.begin(), more.end());
        return Bytes(s);
    };
    const std::vector<uint8_t> source = Source();
    for (const std::vector<std::string>& extra :
         {std::vector<std::string>{}, std::vector<std::string>{"Pixel Chooser=Off"}}) {
        SCOPED_TRACE(extra.empty() ? "partial chooser" : "no chooser");
        const std::vector<uint8_t> emboss = with(extra);
        ASSERT_NE(source, emboss);
        std::vector<std::string> below = extra, above = extra;
        below.push_back("Mix with Original=-100");
        above.push_back("Mix with Original=1000");
        const std::vector<uint8_t> pushed = with(below);
        const std::vector<uint8_t> back = with(above);
        for (size_t i = 0; i < source.size(); ++i) {
            const int s = source[i], e = emboss[i];
            SCOPED_TRACE("byte " + std::to_string(i));
            // Below 0: past the relief, away from the source.
            if (e > s) {
                ASSERT_GE(pushed[i], e);
            } else if (e < s) {
                ASSERT_LE(pushed[i], e);
            }
            // Above 100: past the source, away from the relief.
            if (s > e) {
                ASSERT_GE(back[i], s);
            } else if (s < e) {
                ASSERT_LE(back[i], s);
            } else {
                ASSERT_EQ(back[i], s);
            }
        }
    }
}

} // namespace
