// Jitter Basic as the host sees it: its registration, its 33 rows with their
// IDs, ranges and defaults from its dictionary, the collapse flags, and its
// supervision as the user changes settings.
#include "HostProgram.h"
#include "HostWrapper.h"
#include "SupervisedEffect.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>

namespace {

// The plug-in is examined by three routes: its registration is read from the files, its parameter
// table comes from the host program's JSON output, and live instances are driven inside the test
// process. Process state matters here, because the first instance fixes the dictionary for later
// ones; the Final Cut Pro ranges are therefore read from a separate host program run. The
// supervision tests change settings in sequence on one instance, so their steps cannot be
// reordered freely.
const std::string kDir = ZKT_EFFECT_PLUGIN_DIR;
const std::string kAex = kDir + "/ZKT Jitter Short.aex";

// Packs four characters with the first in the highest byte, so "PrMr" gives 0x50724D72. The array
// of 5 counts the terminating zero and rejects literals of another length at compile time; the
// uint8_t casts stop a negative char from spreading its sign into the higher bytes.
constexpr uint32_t FourCC(const char (&c)[5]) {
    return uint32_t(uint8_t(c[0])) << 24 | uint32_t(uint8_t(c[1])) << 16 |
           uint32_t(uint8_t(c[2])) << 8 | uint32_t(uint8_t(c[3]));
}

TEST(JitterBasicHost, RegistrationOfBothBuilds) {
    const auto deep = zkthost::ReadPluginPipl(kAex);
    const auto eight =
        zkthost::ReadPluginPipl(kDir + "/Lib/ZKT3BitDepthSupport/ZKT Jitter Short.ab8");
    ASSERT_TRUE(deep && eight);
    // The two builds' flags differ in one bit, 0x2000000, which the .aex has and the .ab8 lacks.
    EXPECT_EQ(0x6008017u, deep->globalFlags);
    EXPECT_EQ(0x4008017u, eight->globalFlags);
    for (const zkthost::PiplInfo& p : {*deep, *eight}) {
        // The registered name differs from the file name: the host program and the test fixtures
        // find this effect as "ZKT Jitter Short".
        EXPECT_EQ("ZKT Jitter Basic", p.name);
        EXPECT_EQ("ZKT3 Time", p.category);
        EXPECT_EQ(1576449u, p.version);
    }
}

// The rows' IDs, typed from the control table, and what the dictionary
// gives them; 0x0067000D has no row of its own.
TEST(JitterBasicHost, RowsIDsRangesAndDefaults) {
    const std::string json = HostProgramOutput("--json", "params 'ZKT Jitter Short'");
    // Row 32 present and row 33 absent fix the count at 33, the bound of the ID loop below.
    EXPECT_FALSE(JsonRow(json, 32).empty());
    EXPECT_TRUE(JsonRow(json, 33).empty());
    // The position in this array is the host row, and the IDs do not rise with it: row 2 has
    // 0x670024, and row 16 has 0x670014 before row 17's 0x670013.
    const int32_t kIDs[33] = {0,        1,        0x670024, 0x670003, 0x670001, 0x670004, 0x670005,
                              0x670006, 0x670009, 0x67000A, 0x67000B, 0x67000C, 0x67000E, 0x67000F,
                              0x670010, 0x670011, 0x670014, 0x670013, 0x670015, 0x670016, 0x670017,
                              0x670018, 0x670019, 0x67001A, 0x67001B, 0x67001C, 0x67001D, 0x67001E,
                              0x67001F, 0x670020, 0x670021, 0x670022, 0x670023};
    for (int i = 0; i < 33; ++i)
        EXPECT_EQ(kIDs[i], JsonNumber(JsonRow(json, i), "id")) << i;
    // The first pair limits the value, the second only the slider's travel: row 9 accepts up to
    // 30000 although its slider ends at 300.
    const struct {
        int row;
        double min, max, sliderMin, sliderMax;
    } kRanges[] = {{6, 0, 60, 0, 60},
                   {9, 0, 30000, 0, 300},
                   {10, 0, 30000, 0, 300},
                   {15, 0, 100, 0, 100},
                   {19, 0, 3600, 0, 360},
                   {23, -30000, 30000, 0, 100},
                   {24, -30000, 30000, 0, 10},
                   {25, 1, 30000, 1, 300},
                   {26, -30000, 30000, -100, 100},
                   {28, -30000, 30000, -300, 300}};
    for (const auto& r : kRanges) {
        SCOPED_TRACE(r.row);
        const std::string row = JsonRow(json, r.row);
        EXPECT_EQ(r.min, JsonNumber(row, "min"));
        EXPECT_EQ(r.max, JsonNumber(row, "max"));
        EXPECT_EQ(r.sliderMin, JsonNumber(row, "slider_min"));
        EXPECT_EQ(r.sliderMax, JsonNumber(row, "slider_max"));
    }
    // Popups by their item lists.
    const struct {
        // These are fragments of the JSON item list, and a bracket pins an end: "Opacity" must be
        // the last item of row 27, while row 18 is matched as a whole list.
        int row;
        const char* text;
    } kChoices[] = {{22, "\"Off\", \"Noise Jumps\""},
                    {27, "\"Opacity\"]"},
                    {18, "[\"Rough\", \"Medium\", \"Smooth\", \"Smoothest\"]"},
                    {3, "\"Curves Over Comp: Render\"]"}};
    for (const auto& c : kChoices)
        EXPECT_NE(std::string::npos, JsonRow(json, c.row).find(c.text)) << c.row;
    const std::string fcp = HostProgramOutput("--wrapper fcp --json", "params 'ZKT Jitter Short'");
    // The wrapper widens only the slider, from 300 to 600; the value limit stays at 30000.
    for (int row : {9, 10}) {
        EXPECT_EQ(600, JsonNumber(JsonRow(fcp, row), "slider_max")) << row;
        EXPECT_EQ(30000, JsonNumber(JsonRow(fcp, row), "max")) << row;
    }
}

// The first instance in a process fixes the dictionary: a later one under
// Final Cut Pro keeps the 300 of the scale sliders.
TEST(JitterBasicHost, ASecondInstanceKeepsTheDictionary) {
    RegistryHome home;
    // One load of the plug-in (and so of its engine) for both instances.
    zkthost::PluginModule module(kAex);
    ASSERT_TRUE(module.Loaded()) << module.Error();
    // Each call builds an instance of its own from the same loaded module. Global set-up comes
    // before parameter set-up, which creates the definitions, and the maximum is copied out before
    // the set-down.
    auto sliderMax = [&module](int row) {
        zkthost::EffectInstance instance(module.Entry(), zkthost::HostOptions());
        EXPECT_EQ(0, instance.Send(PF_Cmd_GLOBAL_SETUP));
        EXPECT_EQ(0, instance.Send(PF_Cmd_PARAMS_SETUP));
        const int32_t max = instance.Params().Definition(row).u.fd.slider_max;
        instance.Send(PF_Cmd_GLOBAL_SETDOWN);
        return max;
    };
    // This call has to come before the wrapper is applied, since it is the one that fixes the
    // dictionary. Fixed sliders hold 16.16 values, so 300 is stored as 300 x 65536 = 19660800.
    EXPECT_EQ(300 * 65536, sliderMax(9));
    std::string error;
    ASSERT_TRUE(zkthost::ApplyHostWrapper(zkthost::HostWrapper::kFinalCut, kAex, error)) << error;
    EXPECT_EQ(300 * 65536, sliderMax(9));
    EXPECT_EQ(300 * 65536, sliderMax(10));
    // The wrapper is set for the process, not for an instance, so it is cleared before other tests
    // run here.
    zkthost::ClearHostWrapper();
}

// A fresh instance shows the dictionary's defaults.
TEST(JitterBasicHost, FreshInstanceDefaults) {
    SupervisedEffect e("ZKT Jitter Short");
    const struct {
        int row;
        double value;
    } kSliders[] = {{9, 100}, {10, 100}, {15, 100}, {19, 180}, {23, 60},
                    {24, 1},  {25, 1},   {26, 0},   {28, 100}, {30, 100}};
    // The table is in user units and the definitions in 16.16 fixed point: 180 must be stored as
    // 11796480.
    for (const auto& s : kSliders)
        EXPECT_EQ(s.value * 65536, double(e.Def(s.row).u.fd.value)) << s.row;
    // Popups hold 1-based items.
    const struct {
        // Item 1 of row 18, for example, is "Rough", the first entry of the list checked in the
        // ranges test.
        int row, item;
    } kPopups[] = {{3, 4}, {5, 1}, {18, 1}, {22, 8}, {27, 2}, {29, 1}, {31, 1}};
    for (const auto& p : kPopups)
        EXPECT_EQ(p.item, e.Def(p.row).u.pd.value) << p.row;
    EXPECT_EQ(1, e.Def(8).u.bd.value);
    EXPECT_EQ(0, e.Def(16).u.bd.value);
    EXPECT_EQ(1, e.Def(20).u.bd.value);
}

// Under After Effects the two groups start collapsed, the popups and
// checkboxes do not; other hosts collapse nothing.
TEST(JitterBasicHost, CollapsedGroupsOnlyUnderAfterEffects) {
    // A value of 0 leaves the host options' own application ID in place, which stands for After
    // Effects here.
    for (uint32_t app : {0u, FourCC("PrMr")}) {
        SCOPED_TRACE(app);
        RegistryHome home;
        zkthost::HostOptions options;
        if (app)
            options.applID = app;
        HostedEffect e(kAex, options);
        auto collapsed = [&](int row) {
            return (e.Def(row).flags & PF_ParamFlag_START_COLLAPSED) != 0;
        };
        for (int row : {4, 17})
            EXPECT_EQ(app == 0, collapsed(row)) << row;
        for (int row : {3, 5, 8, 16, 18, 20, 22, 27, 29, 31})
            EXPECT_FALSE(collapsed(row)) << row;
        // Under Premiere the check covers the whole table, not just the two groups and the
        // controls listed above.
        if (app) {
            for (int row = 0; row < 33; ++row)
                EXPECT_FALSE(collapsed(row)) << row;
        }
        // The deciding controls the effect supervises.
        for (int row : {8, 22, 27, 29, 31})
            EXPECT_NE(0, e.Def(row).flags & PF_ParamFlag_SUPERVISE) << row;
        for (int row : {3, 5, 16})
            EXPECT_EQ(0, e.Def(row).flags & PF_ParamFlag_SUPERVISE) << row;
    }
}

struct Supervised : SupervisedEffect {
    Supervised() : SupervisedEffect("ZKT Jitter Short") {}
};

TEST(JitterBasicSupervision, ShapeDecidesTheJitterRows) {
    Supervised e;
    // The default sine.
    e.Set("Opacity=90");
    // Opacity only sets the supervision going. The sine uses no random seed, so row 25 is greyed
    // while its neighbours keep a purpose.
    e.Expect(23, "Master Amount");
    e.Expect(24, "Frequency");
    e.Expect(25, kOff);
    e.Expect(26, "Frame Offset");
    e.Expect(10, kOff); // "Lock Scale" on
    const struct {
        const char* shape;
        const char* timing;
    } noise[] = {{"Noise Jumps", "Separation"},
                 {"Random Walk", "Separation"},
                 {"Smooth Noise", "Smoothness"},
                 {"Smooth Walk", "Smoothness"}};
    // Row 25 was greyed by the sine and must get its name back, and row 24 must change from
    // "Frequency" to the shape's own term.
    for (const auto& n : noise) {
        SCOPED_TRACE(n.shape);
        e.Set(std::string("Jitter Shape=") + n.shape);
        e.Expect(24, n.timing);
        e.Expect(25, "Random Seed");
        e.Expect(26, "Frame Offset");
    }
    e.Set("Jitter Shape=Constant");
    e.Expect(23, "Master Amount");
    for (int row : {24, 25, 26})
        e.Expect(row, kOff);
    // "Off" leaves the destinations and their amounts to their own rule.
    e.Set("Jitter Shape=Off");
    for (int row : {23, 24, 25, 26})
        e.Expect(row, kOff);
    // Destination 1 has a default other than "Off", so its amount stays live even with the shape
    // off; destinations 2 and 3 start at "Off", which greys rows 30 and 32.
    e.Expect(27, "Destination 1");
    e.Expect(28, "Amount 1");
    e.Expect(30, kOff);
    e.Expect(32, kOff);
    // The shape is still "Off" here, so rows 32 and 28 change through their destinations alone.
    e.Set("Destination 3=Spin");
    e.Expect(32, "Amount 3");
    e.Set("Destination 1=Off");
    e.Expect(28, kOff);
}

TEST(JitterBasicSupervision, ScaleMotionBlurAndCurves) {
    Supervised e;
    e.Set("Lock Scale=0");
    e.Expect(10, "Scale Y");
    e.Set("Lock Scale=1");
    e.Expect(10, kOff);
    // Motion blur is off by default, so its rows are already greyed after a change to an unrelated
    // control.
    for (int row : {18, 19, 20})
        e.Expect(row, kOff);
    e.Set("Motion Blur On=1");
    e.Expect(18, "Motion Blur Smoothness");
    e.Expect(19, "Shutter Angle");
    e.Expect(20, "Adaptive Motion Blur");
    e.Set("Curve View=Off");
    e.Expect(5, kOff);
    e.Expect(6, kOff);
    e.Set("Curve View=Curves: Render");
    e.Expect(5, "Time View");
    // Time View is still at its default first item, so showing the curves wakes row 5 but not the
    // scroll row, which also needs a shorter time view.
    e.Expect(6, kOff);
    e.Set("Time View=4 Seconds");
    e.Expect(6, "Scroll Curves");
}

// Without the basic suite, the parameter utilities or an effect reference,
// or under Premiere, the pass answers 0 and changes nothing.
TEST(JitterBasicSupervision, NothingChangesWithoutTheSuiteOrUnderOtherHosts) {
    using namespace zkthost;
    struct Case {
        const char* what;
        WithheldSuite withheld;
        bool nullRef;
        uint32_t app;
    };
    const Case cases[] = {{"no basic suite", WithheldSuite::kBasic, false, 0},
                          {"no param utils", WithheldSuite::kParamUtils, false, 0},
                          {"no effect reference", WithheldSuite::kNone, true, 0},
                          {"Premiere", WithheldSuite::kNone, false, FourCC("PrMr")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RegistryHome home;
        HostOptions options;
        if (c.app)
            options.applID = c.app;
        HostedEffect e(kAex, options);
        std::ostringstream err;
        int32_t changed = -1;
        ASSERT_TRUE(ApplyParamSetting(*e.instance, "Jitter Shape=Off", err, changed)) << err.str();
        // The setting was applied with the suites in place; the suite and the effect reference are
        // withheld only now, so they are missing for the pass itself. The Premiere ID, in
        // contrast, is there from the instance's creation.
        e.instance->Options().withheld = c.withheld;
        e.instance->Options().nullEffectRef = c.nullRef;
        EXPECT_EQ(0, e.instance->Send(PF_Cmd_USER_CHANGED_PARAM));
        // Restoring the case's options right after the pass confines the missing suite or
        // reference to that one call.
        e.instance->Options() = options;
        // A working pass would grey all four: row 10 by the scale lock, 23 and 24 by the shape, 30
        // by destination 2. "Timing" is row 24's set-up name, before a shape gives it another.
        const std::pair<int, const char*> rows[] = {
            {10, "Scale Y"}, {23, "Master Amount"}, {24, "Timing"}, {30, "Amount 2"}};
        for (const auto& row : rows) {
            EXPECT_EQ(0, e.Def(row.first).ui_flags & PF_PUI_DISABLED) << row.first;
            EXPECT_STREQ(row.second, e.Def(row.first).name);
        }
    }
    // The wrappers are tried through the host program, so their process-wide state does not reach
    // the instances in this process.
    for (const char* wrapper : {"--wrapper fcp", "--wrapper avx"}) {
        const std::string text =
            HostProgramOutput(wrapper, "params 'ZKT Jitter Short' --set 'Jitter Shape=Off'");
        EXPECT_NE(std::string::npos, text.find("23. Master Amount:")) << text;
        EXPECT_EQ(std::string::npos, text.find("Unused")) << text;
    }
}

} // namespace
