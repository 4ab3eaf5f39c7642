// The key effects through their real files: each 8-bit build loaded by
// itself answers and renders as its 16-bit build and the gasket; the host
// parameter IDs follow each effect's table, as do those of the family's
// other 8-bit builds; the keys grey their dependent controls through the
// host's parameter utilities; an abort after the key ends the render with
// 517 before the refinements.
#include "OneFrame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::string kFolder = ZKT_DELIVERABLE_DIR;

using oneframe::Ab8;
using oneframe::Aex;

// Greys across, alpha falling down the rows.
void GreyLayer(int32_t x, int32_t y, uint8_t v[4]) {
    v[0] = uint8_t(255 - 20 * y);
    v[1] = uint8_t(21 * x);
    v[2] = uint8_t(21 * x + 2);
    v[3] = uint8_t(21 * x + 4);
}

struct Outcome {
    PF_Err status = 0;
    std::string message;
    std::string about;
    uint32_t version = 0;
    std::vector<int32_t> ids;
    std::vector<bool> collapsed;            // by host row, the start-collapsed flag
    std::vector<zkthost::CallRecord> calls; // of the last setting's supervision
    std::vector<uint8_t> bytes;
};

// One frame from set-up to set-down, the output filled with 0x5A bytes
// first; abortAfter interrupts after that many progress reports of the
// render.
Outcome Render(const std::string& path, const std::vector<std::string>& settings, bool deep,
               int32_t abortAfter = -1) {
    oneframe::Request r;
    r.path = path;
    r.settings = settings;
    r.deep = deep;
    r.paint = GreyLayer;
    r.abortAfter = abortAfter;
    r.about = true;
    const oneframe::Outcome f = oneframe::Render(r);
    Outcome o{f.status, f.message, f.about, f.version, f.Ids(), {}, f.calls, f.bytes};
    for (const PF_ParamDef& d : f.definitions)
        o.collapsed.push_back((d.flags & PF_ParamFlag_START_COLLAPSED) != 0);
    return o;
}

struct Effect {
    const char* file;
    const char* name;
    std::vector<std::string> settings;     // a render that uses most steps
    std::vector<int32_t> ids;              // host IDs, by control
    int32_t firstCollapsed, lastCollapsed; // the controls that start collapsed
    int32_t firstFlagged;                  // the first control given its own flags
};

const Effect kEffects[] = {
    {"ZKT Chroma Key",
     "ZKT Chroma Key",
     {"Color=60,80,100", "Lightness=20", "Crop Top-Left=1,0"},
     {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 15, 16, 17, 18, 19},
     6,
     18,
     3},
    {"ZKT LinearColorKey",
     "ZKT Linear Color Key",
     {"Color Matching=RGB", "Key Color=100,100,100", "Softness=30", "Post Blur=20", "Gamma=1.5",
      "Alpha Offset=-10", "Choke=3", "Output=Gel", "Gel Color=1,2,3"},
     {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 19, 20, 18, 11, 12, 13, 14, 15, 16, 17},
     2,
     14,
     0},
    {"ZKT LinearLumaKey",
     "ZKT Linear Luma Key",
     {"Key Type=Key Out Similar", "Softness=30", "Post Blur=20", "Gamma=0.7", "Alpha Offset=10",
      "Choke=-3", "Output=Mask Transparent Pixels"},
     {0, 1, 2, 3, 4, 5, 6, 7, 8, 17, 18, 16, 9, 10, 11, 12, 13, 14, 15},
     2,
     12,
     0},
    {"ZKT Two Way Key",
     "ZKT Two Way Key",
     {"Key Color=40,60,80", "Keep Color=50,60,70", "Keep Similarity=10", "Softness=30",
      "Post Blur=20", "Gamma=1.5", "Alpha Offset=-10", "Choke=3", "Output=Gel - Inv Alpha",
      "Gel Color=1,2,3"},
     {0, 1, 2, 3, 4, 5, 6, 7, 8, 17, 18, 16, 9, 10, 11, 12, 13, 14, 15},
     2,
     12,
     0},
};

void PrintTo(const Effect& e, std::ostream* os) {
    *os << e.file;
}

template <class Row> std::string Name(const ::testing::TestParamInfo<Row>& info) {
    return oneframe::TestName(info.param.file);
}

class KeyEffects : public ::testing::TestWithParam<Effect> {};

TEST_P(KeyEffects, TheEightBitBuildAnswersAndRendersAsTheGasketHandsIt) {
    const Effect& e = GetParam();
    const Outcome direct = Render(Ab8(e.file), e.settings, false);
    const Outcome gasket = Render(Aex(e.file), e.settings, false);
    const Outcome deep = Render(Aex(e.file), e.settings, true);
    ASSERT_EQ(0, direct.status) << direct.message;
    ASSERT_EQ(0, gasket.status) << gasket.message;
    ASSERT_EQ(0, deep.status) << deep.message;
    EXPECT_EQ(std::string::npos, gasket.message.find("8-bit optimization library"))
        << gasket.message;
    EXPECT_EQ(direct.bytes, gasket.bytes);
    // The identity answers are the same in both builds.
    EXPECT_EQ(0, direct.about.rfind(std::string(e.name) + "3.0", 0)) << direct.about;
    EXPECT_EQ(direct.about, deep.about);
    EXPECT_EQ(0x180E01u, direct.version);
    EXPECT_EQ(direct.version, deep.version);
    EXPECT_EQ(direct.ids, deep.ids);
}

// Under After Effects, the test host's default. Chroma Key's first three
// controls take the default flags in force when the set-up begins.
TEST_P(KeyEffects, TheirControlsStartCollapsedFromTheirOwnRow) {
    const Effect& e = GetParam();
    for (const std::string& path : {Ab8(e.file), Aex(e.file)}) {
        const Outcome o = Render(path, {}, false);
        ASSERT_EQ(0, o.status) << o.message;
        ASSERT_EQ(e.ids.size(), o.collapsed.size());
        for (int32_t i = e.firstFlagged; i < int32_t(o.collapsed.size()); ++i)
            EXPECT_EQ(i >= e.firstCollapsed && i <= e.lastCollapsed, bool(o.collapsed[size_t(i)]))
                << path << " row " << i;
    }
}

TEST_P(KeyEffects, HostParameterIDsFollowTheEffectsTable) {
    const Effect& e = GetParam();
    const Outcome o = Render(Ab8(e.file), {}, false);
    ASSERT_EQ(0, o.status) << o.message;
    // The input layer is the host's parameter 0 and carries no ID of its own.
    ASSERT_EQ(e.ids.size(), o.ids.size());
    EXPECT_EQ(std::vector<int32_t>(e.ids.begin() + 1, e.ids.end()),
              std::vector<int32_t>(o.ids.begin() + 1, o.ids.end()));
}

INSTANTIATE_TEST_SUITE_P(All, KeyEffects, ::testing::ValuesIn(kEffects), Name<Effect>);

// The other 8-bit builds of the family, with the pixel chooser's controls
// where the effect has them: each answers as its 16-bit build, under the
// host IDs of its table, and renders what the gasket hands it.
struct Twin {
    const char* file;
    const char* name;
    std::vector<int32_t> ids; // host IDs, by control
};

std::vector<int32_t> WithChooser(std::vector<int32_t> own, int32_t popup = 0) {
    for (int32_t id : {986, 950, 951, 988, 977, 989, 955, 956, 957, 958, 959, 982, 961, 960, 962,
                       978, 979, 963, 964, 965, 966, 967, 968, 969, 970, 971, 972, 980, 974}) {
        own.push_back(id);
        if (id == 988 && popup)
            own.push_back(popup);
    }
    return own;
}

const Twin kTwins[] = {
    {"ZKT MultiTone", "ZKT MultiTone Mix",
     WithChooser({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19})},
    {"ZKT Correct Sel", "ZKT Correct Selected Color",
     WithChooser({0, 1, 21, 2, 3, 4, 5, 6, 15, 7, 9, 10, 11, 16, 12, 13, 14, 17, 18, 19, 20, 22})},
    {"ZKT Color Correct", "ZKT Color Correction", WithChooser({0, 1, 2, 3, 4, 9, 5, 6, 7, 8})},
    {"ZKT Matte Choker",
     "ZKT Matte Choker",
     {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 0}},
    // "Input Alpha" (953) follows the chooser's intensity.
    {"ZKT Make Alpha", "ZKT Make Alpha Key",
     WithChooser({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 11}, 953)},
};

void PrintTo(const Twin& t, std::ostream* os) {
    *os << t.file;
}

class EightBitTwins : public ::testing::TestWithParam<Twin> {};

TEST_P(EightBitTwins, AnswerAsTheirSixteenBitBuildsUnderTheirTables) {
    const Twin& t = GetParam();
    const Outcome direct = Render(Ab8(t.file), {}, false);
    const Outcome gasket = Render(Aex(t.file), {}, false);
    const Outcome deep = Render(Aex(t.file), {}, true);
    ASSERT_EQ(0, direct.status) << direct.message;
    ASSERT_EQ(0, gasket.status) << gasket.message;
    ASSERT_EQ(0, deep.status) << deep.message;
    // The gasket found the twin by its PiPL name: no warning.
    EXPECT_EQ(std::string::npos, gasket.message.find("8-bit optimization library"))
        << gasket.message;
    EXPECT_EQ(direct.bytes, gasket.bytes);
    EXPECT_EQ(0, direct.about.rfind(std::string(t.name) + "3.0\n", 0)) << direct.about;
    EXPECT_EQ(direct.about, deep.about);
    EXPECT_EQ(0x180E01u, direct.version);
    EXPECT_EQ(direct.version, deep.version);
    // The input layer is the host's parameter 0 and carries no ID of its own.
    ASSERT_EQ(t.ids.size(), direct.ids.size());
    EXPECT_EQ(std::vector<int32_t>(t.ids.begin() + 1, t.ids.end()),
              std::vector<int32_t>(direct.ids.begin() + 1, direct.ids.end()));
    EXPECT_EQ(direct.ids, deep.ids);
}

INSTANTIATE_TEST_SUITE_P(All, EightBitTwins, ::testing::ValuesIn(kTwins), Name<Twin>);

// The UI flags each supervision gave the rows it updated.
std::vector<std::pair<int32_t, bool>> Greyed(const Outcome& o) {
    std::vector<std::pair<int32_t, bool>> rows;
    for (const zkthost::CallRecord& c : o.calls)
        if (c.kind == zkthost::CallRecord::UpdateParamUI)
            rows.emplace_back(c.index, (c.flags & PF_PUI_DISABLED) != 0);
    return rows;
}

TEST(LinearColorKey, RGBEnablesTheWeightsAndGelItsColour) {
    using Rows = std::vector<std::pair<int32_t, bool>>;
    const struct {
        std::vector<std::string> settings;
        Rows rows;
    } cases[] = {
        {{"Color Matching=RGB"}, {{6, false}, {7, false}, {8, false}, {20, true}}},
        {{"Color Matching=Hue"}, {{6, true}, {7, true}, {8, true}, {20, true}}},
        {{"Output=Gel"}, {{6, true}, {7, true}, {8, true}, {20, false}}},
        {{"Output=Gel - Inv Alpha"}, {{6, true}, {7, true}, {8, true}, {20, false}}},
        {{"Output=Keep Color"}, {{6, true}, {7, true}, {8, true}, {20, true}}},
    };
    for (const auto& c : cases) {
        for (const char* file : {"ZKT LinearColorKey.aex", "Lib/ZKT3BitDepthSupport/"
                                                           "ZKT LinearColorKey.ab8"}) {
            const Outcome o = Render(kFolder + "/" + file, c.settings, false);
            ASSERT_EQ(0, o.status) << o.message;
            EXPECT_EQ(c.rows, Greyed(o)) << c.settings[0] << " " << file;
        }
    }
}

TEST(LinearLumaKey, BandTypesEnableSimilarityAndGelItsColour) {
    using Rows = std::vector<std::pair<int32_t, bool>>;
    const struct {
        std::vector<std::string> settings;
        Rows rows;
    } cases[] = {
        {{"Key Type=Key Out Brighter"}, {{6, true}, {18, true}}},
        {{"Key Type=Key Out Darker"}, {{6, true}, {18, true}}},
        {{"Key Type=Key Out Similar"}, {{6, false}, {18, true}}},
        {{"Key Type=Key Out Dissimilar"}, {{6, false}, {18, true}}},
        {{"Output=Gel"}, {{6, true}, {18, false}}},
        {{"Output=Mask Transparent Pixels"}, {{6, true}, {18, true}}},
    };
    for (const auto& c : cases) {
        const Outcome o = Render(Aex("ZKT LinearLumaKey"), c.settings, true);
        ASSERT_EQ(0, o.status) << o.message;
        EXPECT_EQ(c.rows, Greyed(o)) << c.settings[0];
    }
}

TEST(TwoWayKey, GelOutputsEnableTheGelColour) {
    using Rows = std::vector<std::pair<int32_t, bool>>;
    const struct {
        const char* output;
        bool greyed;
    } cases[] = {{"Composite", true},
                 {"Composite - Inv Alpha", true},
                 {"Show Matte", true},
                 {"Show Invert Matte", true},
                 {"Gel", false},
                 {"Gel - Inv Alpha", false},
                 {"Mask Transparent Pixels", true}};
    for (const auto& c : cases) {
        for (const std::string& path : {Ab8("ZKT Two Way Key"), Aex("ZKT Two Way Key")}) {
            const Outcome o = Render(path, {std::string("Output=") + c.output}, false);
            ASSERT_EQ(0, o.status) << o.message;
            EXPECT_EQ((Rows{{18, c.greyed}}), Greyed(o)) << c.output << " " << path;
        }
    }
}

// The choke works inside the corner rectangle whatever the region: with
// "All" the columns past the corners keep the unchoked matte.
TEST(TwoWayKey, TheChokeStaysInsideTheCorners) {
    const std::vector<std::string> all = {"Similarity=0", "Softness=0", "Region of Interest=All",
                                          "Region Top-Left=0,0", "Region Bot-Right=6,6"};
    std::vector<std::string> choked = all;
    choked.push_back("Choke=8");
    for (bool deep : {false, true}) {
        const Outcome plain = Render(Aex("ZKT Two Way Key"), all, deep);
        const Outcome o = Render(Aex("ZKT Two Way Key"), choked, deep);
        ASSERT_EQ(0, plain.status) << plain.message;
        ASSERT_EQ(0, o.status) << o.message;
        ASSERT_EQ(plain.bytes.size(), o.bytes.size());
        const size_t pixel = deep ? 8 : 4, row = 12 * pixel;
        bool insideChanged = false;
        for (size_t i = 0; i < o.bytes.size(); ++i) {
            if ((i % row) / pixel >= 6)
                EXPECT_EQ(plain.bytes[i], o.bytes[i]) << "byte " << i << (deep ? " 16" : " 8");
            else
                insideChanged = insideChanged || plain.bytes[i] != o.bytes[i];
        }
        EXPECT_TRUE(insideChanged) << deep;
    }
}

// Viewing the pixel chooser replaces the new alpha, but the output step
// still acts on the view.
TEST(MakeAlpha, AChooserViewStillTakesTheOutputStep) {
    const std::vector<std::string> view = {"Pixel Chooser=View Chosen Pixels"};
    auto with = [&](const char* s) {
        std::vector<std::string> v = view;
        v.push_back(s);
        return v;
    };
    for (bool deep : {false, true}) {
        const Outcome plain = Render(Aex("ZKT Make Alpha"), view, deep);
        const Outcome red = Render(Aex("ZKT Make Alpha"), with("Alpha From Channel=Red"), deep);
        const Outcome inverted =
            Render(Aex("ZKT Make Alpha"), with("Output=Show Invert Matte"), deep);
        const Outcome normal = Render(Aex("ZKT Make Alpha"), {}, deep);
        for (const Outcome* o : {&plain, &red, &inverted, &normal})
            ASSERT_EQ(0, o->status) << o->message;
        EXPECT_EQ(plain.bytes, red.bytes) << deep;
        EXPECT_NE(plain.bytes, inverted.bytes) << deep;
        EXPECT_NE(plain.bytes, normal.bytes) << deep;
    }
}

// The user stops the render once the key has run: 517, and the output is
// the plain key, without the matte view asked for. Stopped at the key's
// first row, the key writes nothing: the output holds what the host gave.
TEST(LinearKeys, AnAbortInOrAfterTheKeySkipsTheRefinements) {
    for (const char* file :
         {"ZKT LinearColorKey", "ZKT LinearLumaKey", "ZKT Two Way Key", "ZKT Make Alpha"}) {
        for (bool deep : {false, true}) {
            SCOPED_TRACE(std::string(file) + (deep ? " 16" : " 8"));
            const Outcome plain = Render(Aex(file), {}, deep);
            const Outcome matte = Render(Aex(file), {"Output=Show Matte"}, deep);
            // The key asks once (row 0), the render once after it.
            const Outcome stopped = Render(Aex(file), {"Output=Show Matte"}, deep, 1);
            ASSERT_EQ(0, plain.status) << plain.message;
            ASSERT_EQ(0, matte.status) << matte.message;
            EXPECT_EQ(517, stopped.status);
            EXPECT_NE(plain.bytes, matte.bytes);
            EXPECT_EQ(plain.bytes, stopped.bytes);
            const Outcome early = Render(Aex(file), {"Output=Show Matte"}, deep, 0);
            EXPECT_EQ(517, early.status);
            EXPECT_EQ(std::vector<uint8_t>(early.bytes.size(), 0x5A), early.bytes);
        }
    }
}

} // namespace
