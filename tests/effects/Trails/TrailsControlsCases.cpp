// "ZKT Trails" as the host sees it before it renders: its registration, the
// 125 controls with their host IDs, ranges and flags under each host, and
// the supervision that greys out and renames them.
#include "HostCommandLine.h"
#include "HostProgram.h"
#include "OneFrame.h"
#include "PluginModule.h"
#include "SupervisedEffect.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

namespace {

// Holds a hand-written table of the controls and compares it with what the plug-in reports by
// three routes: a one-frame render, a plug-in module sent host commands directly, and the host
// program's printed output. A row's place in the table is its control index, and the supervision
// tests name rows by that index, not by host ID. Adding or moving a control therefore shifts the
// row numbers used further down. The supervision tests change settings one after another on a
// single instance, so the order of their calls matters: later expectations rest on settings made
// earlier.
constexpr uint32_t FourCC(const char (&c)[5]) {
    return uint32_t(c[0]) << 24 | uint32_t(c[1]) << 16 | uint32_t(c[2]) << 8 | uint32_t(c[3]);
}

// Decides which fields of a row count and which part of the parameter definition gets compared. A
// kHeader row has its ID checked but not its type or name.
enum Kind {
    kLayer,
    kHeader,
    kGroup,
    kGroupEnd,
    kCheckbox,
    kSlider,
    kPoint,
    kAngle,
    kColour,
    kPopup
};

// One flat record for all kinds, with 0 in fields a kind does not use. The helpers below fill it
// by position in three brace lists, so a field that is added or moved must be changed in each of
// them.
struct Row {
    int index;
    // The host's ID for the control, independent of its place: "Position XY Source" sits at index
    // 7 with ID 3.
    int id;
    Kind kind;
    std::string name;
    // The valid range limits the value itself, the slider range just the stretch the slider spans:
    // "Scale X Source" accepts up to 30000 but drags to 200.
    float validMin, validMax, sliderMin, sliderMax; // sliders
    float fcpMin, fcpMax;                           // their slider range under Final Cut Pro
    // Popup defaults count items from 1, so 2 in a start list is "Trail 1". Angles hold whole
    // degrees, because the comparison cuts the value to an integer before scaling it.
    float def;                                      // sliders, angles, checkboxes, popups
    int precision;                                  // sliders
    int choices;                                    // popups
};

// Takes the default and precision before the Final Cut Pro range, while Row stores that range
// first. Keep the two orders apart when editing, since a swap of numbers still compiles.
Row Slider(int index, int id, std::string name, float vmin, float vmax, float smin, float smax,
           float def, int precision, float fcpMin, float fcpMax) {
    return {index, id, kSlider, name, vmin, vmax, smin, smax, fcpMin, fcpMax, def, precision, 0};
}
// For sliders that reach no further under Final Cut Pro: the usual slider range is passed a second
// time as the Final Cut Pro one, so "Manual Fade" expects 0 to 100 in both.
Row Slider(int index, int id, std::string name, float vmin, float vmax, float smin, float smax,
           float def, int precision) {
    return Slider(index, id, name, vmin, vmax, smin, smax, def, precision, smin, smax);
}
// The Z sliders' ranges come from the default dictionary.
Row ZSlider(int index, int id, const char* name) {
    return Slider(index, id, name, -20, 30000, -5, 5, 0, 2);
}
// Unlike the Z sliders, these widen under Final Cut Pro, from -5..5 to -20..20.
Row PivotOffset(int index, int id, const char* name) {
    return Slider(index, id, name, -1000, 1000, -5, 5, 0, 2, -20, 20);
}
Row Popup(int index, int id, std::string name, int choices, int def) {
    return {index, id, kPopup, name, 0, 0, 0, 0, 0, 0, float(def), 0, choices};
}
// For the kinds without a range. The default is compared for checkboxes and angles; for layers,
// points, colours and group rows it is ignored.
Row Other(int index, int id, Kind kind, std::string name, float def = 0) {
    return {index, id, kind, name, 0, 0, 0, 0, 0, 0, def, 0, 0};
}

// The list as the parameter set lays it down, host IDs in decimal.
std::vector<Row> ControlList() {
    // Rows 0 to 55 are written out; the later ones are partly computed in loops. Indices must run
    // without a gap, which the list test checks row by row.
    std::vector<Row> rows = {
        Other(0, 0, kLayer, "Input layer"),
        Other(1, 1, kHeader, "ZKT Trails"),
        Other(2, 2, kLayer, "Source Layer"),
        Other(3, 68, kGroup, "Source Geometry"),
        Other(4, 75, kCheckbox, "Lock to Scale X", 1),
        Slider(5, 76, "Scale X Source", 0, 30000, 0, 200, 100, 1, 0, 600),
        Slider(6, 77, "Scale Y Source", 0, 30000, 0, 200, 100, 1, 0, 600),
        Other(7, 3, kPoint, "Position XY Source"),
        ZSlider(8, 78, "Position Z Source"),
        Other(9, 79, kAngle, "Tumble Source"),
        Other(10, 80, kAngle, "Spin Source"),
        Other(11, 70, kAngle, "Rotate Source"),
        Other(12, 81, kCheckbox, "Pivot Source", 1),
        Other(13, 82, kPoint, "Pivot XY Source"),
        ZSlider(14, 83, "Pivot Z Source"),
        Other(15, 73, kGroupEnd, ""),
        Other(16, 57, kGroup, "Trails"),
        Slider(17, 4, "Frame Separation", -30000, 30000, 0, 30, 2, 0, 0, 100),
        Slider(18, 5, "Trail Count", 0, 100, 0, 30, 3, 0, 0, 60),
        Popup(19, 6, "Trails Before Start", 2, 2),
        Slider(20, 7, "Trail Intensity", 0, 1000, 0, 200, 100, 1, 0, 400),
        Other(21, 8, kCheckbox, "Auto Fade", 1),
        Slider(22, 9, "Manual Fade", 0, 100, 0, 100, 80, 1),
        Popup(23, 17, "Animation", 2, 1),
        Other(24, 58, kGroupEnd, ""),
        Other(25, 37, kGroup, "Trails Geometry"),
        Slider(26, 10, "Scale Trails", 0, 1000, 0, 200, 100, 1, 0, 600),
        Other(27, 11, kPoint, "Position XY Trails"),
        ZSlider(28, 84, "Position Z Trails"),
        Other(29, 85, kAngle, "Tumble Trails"),
        Other(30, 86, kAngle, "Spin Trails"),
        Other(31, 12, kAngle, "Rotate Trails"),
        PivotOffset(32, 87, "Pivot X Offset Trails"),
        PivotOffset(33, 88, "Pivot Y Offset Trails"),
        PivotOffset(34, 89, "Pivot Z Offset Trails"),
        Other(35, 38, kGroupEnd, ""),
        Other(36, 59, kGroup, "Trail Feedback"),
        Slider(37, 13, "Scale Feedback", 0, 1000, 0, 200, 80, 1, 0, 600),
        Slider(38, 14, "Displacement Feedback", -1000, 1000, 0, 50, 0, 1, 0, 200),
        Other(39, 15, kAngle, "Displacement Angle Feedback", 180),
        ZSlider(40, 90, "Position Z Feedback"),
        Other(41, 91, kAngle, "Tumble Feedback"),
        Other(42, 92, kAngle, "Spin Feedback"),
        Other(43, 16, kAngle, "Rotate Feedback"),
        PivotOffset(44, 93, "Pivot X Offset Feedback"),
        PivotOffset(45, 94, "Pivot Y Offset Feedback"),
        PivotOffset(46, 95, "Pivot Z Offset Feedback"),
        Other(47, 60, kGroupEnd, ""),
        Other(48, 18, kGroup, "Acceleration"),
        Slider(49, 19, "Scale Acceleration", 0, 1000, 0, 200, 100, 1, 0, 500),
        Slider(50, 20, "Displacement Acceleration", 0, 1000, 0, 50, 0, 1, 0, 200),
        Other(51, 21, kAngle, "Displacement Angle Acceleration", 180),
        Other(52, 143, kAngle, "Tumble Acceleration"),
        Other(53, 144, kAngle, "Spin Acceleration"),
        Other(54, 22, kAngle, "Rotation Acceleration"),
        Other(55, 26, kGroupEnd, ""),
    };
    // One line for each insert, its columns in the order the loop pushes the rows: effect, group
    // start, start, end, status, amount, parameter, colour, group end. The IDs follow no formula
    // (insert 1 starts 43, 39, 44), hence a table.
    const int insertIDs[3][9] = {{43, 39, 44, 45, 46, 47, 48, 49, 40},
                                 {50, 41, 51, 52, 53, 54, 55, 56, 42},
                                 {97, 96, 98, 99, 100, 101, 102, 103, 104}};
    for (int k = 0; k < 3; ++k) {
        // Nine rows an insert: the bases are 56, 65 and 74, and the last insert ends at 82, just
        // before "Curve View" at 83.
        const int b = 56 + 9 * k;
        const int* id = insertIDs[k];
        auto name = [&](const char* text) { return text + std::to_string(k + 1); };
        // The effect popup comes before its group start, so it lies outside the group and is no
        // part of what folds away.
        rows.push_back(Popup(b, id[0], name("Effect Insert "), 17, 1));
        rows.push_back(Other(b + 1, id[1], kGroup, name("Insert ")));
        rows.push_back(Popup(b + 2, id[2], name("Start Insert "), 31, 2));
        // One item more than the start list, because "Never" stands in front; default 1 is that
        // "Never".
        rows.push_back(Popup(b + 3, id[3], name("End Insert "), 32, 1));
        rows.push_back(Popup(b + 4, id[4], name("Status Insert "), 3, 2));
        rows.push_back(Slider(b + 5, id[5], name("Amount Insert "), -1000, 1000, -100, 100, 0, 1));
        rows.push_back(
            Slider(b + 6, id[6], name("Parameter Insert "), -1000, 1000, -100, 100, 0, 1));
        rows.push_back(Other(b + 7, id[7], kColour, name("Color Insert ")));
        rows.push_back(Other(b + 8, id[8], kGroupEnd, ""));
    }
    rows.push_back(Popup(83, 107, "Curve View", 7, 1));
    rows.push_back(Other(84, 105, kGroup, "Jitter Curves"));
    rows.push_back(Popup(85, 108, "Time View", 5, 1));
    rows.push_back(Slider(86, 109, "Scroll Curves", 0, 60, 0, 60, 0, 0));
    rows.push_back(Other(87, 110, kGroupEnd, ""));
    for (int n = 0; n < 2; ++n) {
        // Rows advance by 14 but IDs by 16. Jitter 2 therefore starts at index 102 with ID 127,
        // and its last row, 115, comes right before "Composite" at 116.
        const int b = 88 + 14 * n, id = 111 + 16 * n;
        // The number of choices differs between the jitters although both carry the same item
        // text, which the popup list test checks separately.
        const int choices = n == 0 ? 29 : 31;
        auto name = [&](const char* text) { return text + std::to_string(n + 1); };
        rows.push_back(Popup(b, id, name("Shape Jitter "), 46, 1));
        rows.push_back(Other(b + 1, id + 1, kGroup, name("Jitter ")));
        rows.push_back(
            Slider(b + 2, id + 2, name("Master Jitter "), -30000, 30000, -100, 100, 100, 1));
        rows.push_back(Slider(b + 3, id + 3, name("Timing Jitter "), -30000, 30000, 0, 10, 1, 2));
        rows.push_back(Slider(b + 4, id + 4, name("Random Seed Jitter "), 0, 32000, 0, 500, 0, 0));
        rows.push_back(
            Slider(b + 5, id + 5, name("Frame Offset Jitter "), -32000, 32000, -30, 30, 0, 1));
        rows.push_back(Popup(b + 6, id + 6, name("Start Jitter "), 31, 2));
        rows.push_back(Popup(b + 7, id + 7, name("End Jitter "), 32, 1));
        rows.push_back(Popup(b + 8, id + 8, name("Mode Jitter "), 5, 2));
        rows.push_back(Popup(b + 9, id + 9, name("Destination 1 Jitter "), choices, 1));
        rows.push_back(
            Slider(b + 10, id + 10, name("Amount 1 Jitter "), -30000, 30000, -100, 100, 10, 1));
        rows.push_back(Popup(b + 11, id + 11, name("Destination 2 Jitter "), choices, 1));
        rows.push_back(
            Slider(b + 12, id + 12, name("Amount 2 Jitter "), -30000, 30000, -100, 100, 10, 1));
        // The group end takes offset 15, not 13: IDs 124 and 125 in Jitter 1, and 140 and 141 in
        // Jitter 2, belong to no row of the list.
        rows.push_back(Other(b + 13, id + 15, kGroupEnd, ""));
    }
    const std::vector<Row> composite = {
        Other(116, 35, kGroup, "Composite"),
        Popup(117, 27, "Apply Mode", 27, 1),
        Slider(118, 28, "Apply Mix", 0, 100, 0, 100, 100, 0),
        Popup(119, 29, "Apply Mix From", 27, 1),
        Popup(120, 30, "Use Apply Settings", 4, 1),
        Popup(121, 31, "Composite Trails", 3, 1),
        Popup(122, 32, "Render Order", 2, 1),
        Slider(123, 74, "Source Opacity", 0, 100, 0, 100, 100, 1),
        Other(124, 36, kGroupEnd, ""),
    };
    rows.insert(rows.end(), composite.begin(), composite.end());
    return rows;
}

// Converts 16.16 fixed point, where 65536 is 1.0: 6553600 gives 100. The largest limit in the
// table, 32000, is 2097152000 in this form and still fits 32 signed bits.
float Fixed(int32_t v) {
    return float(v) / 65536.0f;
}

// Application 0 keeps the request's host at what the collapse test below treats as After Effects.
oneframe::Request Frame(uint32_t app = 0) {
    oneframe::Request r;
    r.path = std::string(ZKT_EFFECT_PLUGIN_DIR) + "/ZKT Trails.aex";
    r.applID = app;
    return r;
}

TEST(TrailsControls, RegistrationOfBothBuilds) {
    const std::string aex = std::string(ZKT_EFFECT_PLUGIN_DIR) + "/ZKT Trails.aex";
    const std::string ab8 =
        std::string(ZKT_EFFECT_PLUGIN_DIR) + "/Lib/ZKT3BitDepthSupport/ZKT Trails.ab8";
    const auto deep = zkthost::ReadPluginPipl(aex), eight = zkthost::ReadPluginPipl(ab8);
    // Both results are dereferenced below, so an unreadable resource has to end the test here.
    ASSERT_TRUE(deep && eight);
    // The effect's own output flags (wide time input, output that varies
    // without a parameter change) beside the suite's.
    EXPECT_EQ(0x6008011u | 6u, deep->globalFlags);
    // The two builds differ in a single flag bit: 0x6008011 less 0x4008011 is 0x2000000, set in
    // the first build and absent from this one.
    EXPECT_EQ(0x4008011u | 6u, eight->globalFlags);
    for (const zkthost::PiplInfo& p : {*deep, *eight}) {
        EXPECT_EQ("ZKT Trails", p.name);
        EXPECT_EQ("ZKT3 Time", p.category);
        // After Effects finds an effect in saved projects by its match name, so this string must
        // not change even if the displayed name does.
        EXPECT_EQ("ZKT3Trails", p.matchName);
        EXPECT_EQ(1576449u, p.version);
    }
    oneframe::Request r = Frame();
    r.about = true;
    const oneframe::Outcome o = oneframe::Render(r);
    // The running code must report the same version as the resource checked above, because After
    // Effects compares the two.
    EXPECT_EQ(1576449u, o.version);
    // Cuts out the first line with its newline. Without any newline, find gives npos, adding 1
    // wraps to 0, and the empty string fails the comparison instead of throwing.
    EXPECT_EQ("ZKT Trails3.0\n", o.about.substr(0, o.about.find('\n') + 1));
    EXPECT_EQ(125u, o.definitions.size());
}

TEST(TrailsControls, ListWithIDsRangesAndDefaults) {
    const std::vector<Row> rows = ControlList();
    ASSERT_EQ(125u, rows.size());
    const oneframe::Outcome o = oneframe::Render(Frame());
    // Must stop the test on a short list, since the loop indexes the definitions without a further
    // check.
    ASSERT_EQ(125u, o.definitions.size()) << o.message;
    for (const Row& row : rows) {
        SCOPED_TRACE("control " + std::to_string(row.index));
        // The pointer difference is the row's real place in the table. A mistyped index would
        // otherwise compare the row with another control's definition.
        ASSERT_EQ(size_t(row.index), &row - rows.data());
        const PF_ParamDef& d = o.definitions[size_t(row.index)];
        EXPECT_EQ(row.id, d.uu.id);
        // The names of rows 0 and 1, the input layer and the header, are labels for the reader and
        // are not compared.
        if (row.index > 1) {
            EXPECT_STREQ(row.name.c_str(), d.name);
        }
        switch (row.kind) {
        case kLayer:
            EXPECT_EQ(PF_Param_LAYER, d.param_type);
            break;
        case kHeader:
            break;
        case kGroup:
            EXPECT_EQ(PF_Param_GROUP_START, d.param_type);
            break;
        case kGroupEnd:
            EXPECT_EQ(PF_Param_GROUP_END, d.param_type);
            break;
        case kCheckbox:
            EXPECT_EQ(PF_Param_CHECKBOX, d.param_type);
            EXPECT_EQ(int(row.def), d.u.bd.dephault);
            break;
        case kSlider:
            // The definition's values sit in a union, so a wrong type would make the fields below
            // meaningless; the test ends here instead. The same holds for popups.
            ASSERT_EQ(PF_Param_FIX_SLIDER, d.param_type);
            EXPECT_NEAR(row.validMin, Fixed(d.u.fd.valid_min), 1e-4);
            EXPECT_NEAR(row.validMax, Fixed(d.u.fd.valid_max), 1e-4);
            EXPECT_NEAR(row.sliderMin, Fixed(d.u.fd.slider_min), 1e-4);
            EXPECT_NEAR(row.sliderMax, Fixed(d.u.fd.slider_max), 1e-4);
            EXPECT_NEAR(row.def, Fixed(d.u.fd.dephault), 1e-4);
            EXPECT_EQ(row.precision, d.u.fd.precision);
            break;
        case kPoint:
            // Points start at the layer's centre.
            EXPECT_EQ(PF_Param_POINT, d.param_type);
            // Point defaults are percentages of the layer's size in fixed point, so 50 on both
            // axes is the centre at any size.
            EXPECT_NEAR(50.0f, Fixed(d.u.td.x_dephault), 1e-4);
            EXPECT_NEAR(50.0f, Fixed(d.u.td.y_dephault), 1e-4);
            break;
        case kAngle:
            EXPECT_EQ(PF_Param_ANGLE, d.param_type);
            // Compared exactly in fixed point: 180 degrees is 180 * 65536 = 11796480.
            EXPECT_EQ(int32_t(row.def) * 65536, d.u.ad.dephault);
            break;
        case kColour:
            // The insert colours' entries are in no dictionary: black.
            EXPECT_EQ(PF_Param_COLOR, d.param_type);
            // The OR is 0 just when all three channels are 0. Alpha is not compared.
            EXPECT_EQ(0, d.u.cd.dephault.red | d.u.cd.dephault.green | d.u.cd.dephault.blue);
            break;
        case kPopup:
            ASSERT_EQ(PF_Param_POPUP, d.param_type);
            EXPECT_EQ(row.choices, d.u.pd.num_choices);
            EXPECT_EQ(int(row.def), d.u.pd.dephault);
            break;
        }
    }
    // Only "Scale Y Source" is linked to a master and a lock.
    for (size_t i = 1; i < o.definitions.size(); ++i)
        EXPECT_EQ(i == 6, (o.definitions[i].flags & PF_ParamFlag_SUPERVISE) != 0) << i;
}

// The start-collapsed flag only under After Effects, and never on the input
// layer or the preset header.
TEST(TrailsControls, CollapsedOnlyUnderAfterEffects) {
    // The made-up "XXXX" shows that an unknown host is treated like Premiere: the flag needs After
    // Effects, not merely a host other than Premiere. Under 0 it is expected on each row from 2
    // on, not just on groups.
    for (uint32_t app : {0u, FourCC("PrMr"), FourCC("XXXX")}) {
        SCOPED_TRACE(app);
        const oneframe::Outcome o = oneframe::Render(Frame(app));
        ASSERT_EQ(125u, o.definitions.size()) << o.message;
        for (size_t i = 0; i < o.definitions.size(); ++i)
            EXPECT_EQ(app == 0 && i >= 2,
                      (o.definitions[i].flags & PF_ParamFlag_START_COLLAPSED) != 0)
                << "control " << i;
    }
}

// A host below interface 11.8 gets no group rows; the other rows keep
// their IDs.
TEST(TrailsControls, OlderHostsGetNoGroupRows) {
    using namespace zkthost;
    // Locals are destroyed in reverse order, so the instance goes first, then the module whose
    // entry point it calls, and this object last.
    RegistryHome home;
    PluginModule module(std::string(ZKT_EFFECT_PLUGIN_DIR) + "/ZKT Trails.aex");
    ASSERT_TRUE(module.Loaded()) << module.Error();
    HostOptions options;
    options.specMajor = 11;
    // 11.7 is the last minor version below the 11.8 limit, so the test sits right at the edge.
    options.specMinor = 7;
    EffectInstance instance(module.Entry(), options);
    // Global setup has to come before parameter setup, as in a real host; 0 is the answer for no
    // error.
    ASSERT_EQ(0, instance.Send(PF_Cmd_GLOBAL_SETUP));
    ASSERT_EQ(0, instance.Send(PF_Cmd_PARAMS_SETUP));
    // Dropping the 12 group starts and 12 group ends leaves 101 IDs. Indices shift here ("Lock to
    // Scale X" moves from 4 to 3), so IDs are the one thing that can be compared with the table.
    std::vector<int32_t> expected;
    for (const Row& row : ControlList())
        if (row.kind != kGroup && row.kind != kGroupEnd)
            expected.push_back(row.id);
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < instance.Params().Count(); ++i)
        ids.push_back(instance.Params().Definition(i).uu.id);
    // Comparing whole vectors checks count and order along with the IDs.
    EXPECT_EQ(expected, ids);
    instance.Send(PF_Cmd_GLOBAL_SETDOWN);
}

// The options land in front of the subcommand, where the host program takes its global switches
// such as the wrapper.
std::string Params(const std::string& options) {
    return HostProgramOutput(options, "--json params 'ZKT Trails'");
}

// The index is the control's place in the list, the same number as Row::index, not its host ID.
std::string RowText(const std::string& json, int index) {
    return JsonRow(json, index);
}
double Field(const std::string& row, const std::string& key) {
    return JsonNumber(row, key);
}

// Under Final Cut Pro's wrapper the sliders reach further and "Source
// Layer" starts at no layer; valid ranges and defaults stay.
TEST(TrailsControls, FinalCutProWidensSliders) {
    // Each output is produced once and searched for all rows, which saves starting the host
    // program for every slider.
    const std::string plain = Params(""), fcp = Params("--wrapper fcp");
    for (const Row& row : ControlList()) {
        if (row.kind != kSlider)
            continue;
        SCOPED_TRACE(row.name);
        const std::string wide = RowText(fcp, row.index), usual = RowText(plain, row.index);
        for (const std::string* text : {&usual, &wide}) {
            EXPECT_NEAR(row.validMin, Field(*text, "min"), 1e-4) << *text;
            EXPECT_NEAR(row.validMax, Field(*text, "max"), 1e-4) << *text;
        }
        EXPECT_NEAR(row.sliderMin, Field(usual, "slider_min"), 1e-4) << usual;
        EXPECT_NEAR(row.sliderMax, Field(usual, "slider_max"), 1e-4) << usual;
        // "Scale X Source" must go from 200 to 600 here, while sliders made without a separate
        // range, such as "Manual Fade", must show their usual one again.
        EXPECT_NEAR(row.fcpMin, Field(wide, "slider_min"), 1e-4) << wide;
        EXPECT_NEAR(row.fcpMax, Field(wide, "slider_max"), 1e-4) << wide;
    }
    EXPECT_NE(std::string::npos, RowText(plain, 2).find("\"default\": \"this layer\""))
        << RowText(plain, 2);
    EXPECT_NE(std::string::npos, RowText(fcp, 2).find("\"default\": \"none\"")) << RowText(fcp, 2);
}

// The popups' item lists: Jitter 1's destinations offer 29 of the same 31
// items Jitter 2's offer; the end lists start with "Never".
TEST(TrailsControls, PopupItemLists) {
    const std::string json = Params("");
    const std::string items = "\"choices\": [\"Off\", \"Scale\"";
    // The destination popups sit at offsets 9 and 11 from the jitter bases 88 and 102.
    for (int row : {97, 99, 111, 113}) {
        const std::string text = RowText(json, row);
        EXPECT_NE(std::string::npos, text.find(items)) << text;
        // The closing bracket in the pattern pins these two as the last items. They are expected
        // for Jitter 1 as well, although its choice count stops at 29.
        EXPECT_NE(std::string::npos, text.find("\"Jitter 1 Scale\", \"Jitter 1 Add\"]")) << text;
    }
    for (int row : {58, 67, 76, 94, 108})
        EXPECT_NE(std::string::npos,
                  RowText(json, row).find("\"choices\": [\"Source\", \"Trail 1\","))
            << row;
    for (int row : {59, 68, 77, 95, 109})
        EXPECT_NE(std::string::npos,
                  RowText(json, row).find("\"choices\": [\"Never\", \"Source\", \"Trail 1\","))
            << row;
    const std::string shape = RowText(json, 88);
    // In After Effects' popup strings "(-" draws a separator line. It takes a number like any
    // other item, so removing one would renumber the items after it and change what saved values
    // mean.
    EXPECT_NE(std::string::npos, shape.find("\"Constant\", \"(-\", \"Sine\"")) << shape;
    EXPECT_NE(std::string::npos, shape.find("\"Zap\", \"Pulse\"]")) << shape;
}

// The supervision as the user changes settings, one table row a state.
struct Supervised : SupervisedEffect {
    Supervised() : SupervisedEffect("ZKT Trails") {}
};

TEST(TrailsSupervision, FreshInstanceGreysOutInsertsAndJitters) {
    Supervised e;
    // This setting has no bearing on the rows below, so their grey state comes from the inserts'
    // and jitters' defaults.
    e.Set("Trail Count=4");
    // Offsets 2 to 7 run from the start popup to the colour. The effect popup at offset 0 is left
    // out, as it is what switches an insert on.
    for (int b : {56, 65, 74})
        for (int row = 2; row <= 7; ++row)
            e.Expect(b + row, kOff);
    // Offsets 2 to 12 are the controls inside the jitter's group, here including the mode at
    // offset 8.
    for (int b : {88, 102})
        for (int row = 2; row <= 12; ++row)
            e.Expect(b + row, kOff);
    e.Expect(85, kOff);
    e.Expect(86, kOff);
    e.Expect(117, "Apply Mode");
    e.Expect(118, "Apply Mix");
    e.Expect(119, "Apply Mix From");
}

TEST(TrailsSupervision, InsertNamesFollowTheEffect) {
    struct Case {
        const char* effect;
        const char *amount, *parameter, *colour; // kOff: greyed out
    };
    // The blank after "Saturation" is part of the expected text. Where a column holds kOff instead
    // of a name, the row must be greyed out.
    const Case cases[] = {
        {"Brightness", "Insert 2 Brightness", "Insert 2 Contrast", kOff},
        {"Contrast", "Insert 2 Contrast", "Insert 2 Brightness", kOff},
        {"Hue", "Insert 2 Hue", "Insert 2 Saturation ", kOff},
        {"Saturation", "Insert 2 Saturation ", "Insert 2 Hue", kOff},
        {"Black & White", "Insert 2 Tint", kOff, kOff},
        {"Color & White", "Insert 2 Tint", kOff, "Insert 2 Color"},
        {"Invert", kOff, kOff, kOff},
        {"Blur", "Insert 2 Blur", "Insert 2 Aspect", kOff},
        {"Choke", "Insert 2 Choke", kOff, kOff},
        {"Radial Wipe", "Insert 2 Radius", "Insert 2 Softness", kOff},
        {"Key Out Light", "Insert 2 Threshold", "Insert 2 Softness", kOff},
        {"Key In Color", "Insert 2 Similarity", "Insert 2 Softness", "Insert 2 Color"},
    };
    // One instance goes through all cases, so each must also undo the one before: "Invert" has to
    // grey the colour row that "Color & White" has just brought to life.
    Supervised e;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.effect);
        e.Set(std::string("Effect Insert 2=") + c.effect);
        e.Expect(69, "Insert 2 Status");
        e.Expect(67, "Insert 2 Start");
        e.Expect(68, "Insert 2 End");
        e.Expect(70, c.amount);
        e.Expect(71, c.parameter);
        e.Expect(72, c.colour);
        // The other inserts stay off.
        e.Expect(61, kOff);
        e.Expect(79, kOff);
    }
    // Status "Off" keeps the status live and greys out the rest.
    e.Set("Status Insert 2=Off");
    // The effect is still "Key In Color" from the last case, which had amount, parameter and
    // colour all live, so the greying below is a real change for each of them.
    e.Expect(69, "Insert 2 Status");
    for (int row : {67, 68, 70, 71, 72})
        e.Expect(row, kOff);
}

TEST(TrailsSupervision, JitterRowsFollowShapeModeAndDestinations) {
    Supervised e;
    // Constant shape and mode: no timing, seed, offset, start or end.
    e.Set("Shape Jitter 1=Constant");
    e.Set("Mode Jitter 1=Constant");
    e.Expect(96, "Jitter 1 Mode");
    e.Expect(90, "Jitter 1 Master");
    // The amounts in rows 98 and 100 are grey for another reason than the rest: their destinations
    // are still at the first item, "Off".
    for (int row : {91, 92, 93, 94, 95, 98, 100})
        e.Expect(row, kOff);
    e.Expect(97, "Jitter 1 Destination 1");
    e.Expect(99, "Jitter 1 Destination 2");
    e.Set("Destination 2 Jitter 1=Opacity");
    // The two destinations work separately: giving the second a target wakes its own amount and
    // leaves the first one's grey.
    e.Expect(98, kOff);
    e.Expect(100, "Jitter 1 Amount 2");
    // A fade brings start and end; noise brings timing, offset and seed.
    e.Set("Mode Jitter 1=Fade Up");
    // The shape is still "Constant", so it is the mode alone that brings these two rows to life.
    e.Expect(94, "Jitter 1 Start");
    e.Expect(95, "Jitter 1 End");
    // Row 91 is one control whose name depends on the shape, while the seed in row 92 is live just
    // for the two random shapes listed.
    const struct {
        const char* shape;
        const char* timing;
        const char* seed;
    } shapes[] = {{"Noise Jumps", "Jitter 1 Separation", "Jitter 1 Random Seed"},
                  {"Smooth Walk", "Jitter 1 Smoothness", "Jitter 1 Random Seed"},
                  {"Sine", "Jitter 1 Frequency", kOff},
                  {"Pulse", "Jitter 1 Frequency", kOff}};
    for (const auto& s : shapes) {
        SCOPED_TRACE(s.shape);
        e.Set(std::string("Shape Jitter 1=") + s.shape);
        e.Expect(91, s.timing);
        e.Expect(93, "Jitter 1 Offset");
        e.Expect(92, s.seed);
    }
    // Mode "Off" keeps only the mode live.
    e.Set("Mode Jitter 1=Off");
    e.Expect(96, "Jitter 1 Mode");
    // Row 100 was live since its destination became "Opacity", so the mode has to override the
    // destination as well.
    for (int row : {90, 91, 92, 93, 94, 95, 97, 98, 99, 100})
        e.Expect(row, kOff);
    // Jitter 2 is supervised on its own.
    e.Set("Shape Jitter 2=Random Walk");
    // Jitter 1's mode is still "Off" at this point; live rows here prove that it has no hold on
    // Jitter 2.
    e.Expect(110, "Jitter 2 Mode");
    e.Expect(105, "Jitter 2 Separation");
    e.Expect(104, "Jitter 2 Master");
}

TEST(TrailsSupervision, CurveViewAndApplySettings) {
    Supervised e;
    e.Set("Time View=8 Seconds");
    // The time view keeps its new value while its row is grey, and the expectation for row 86
    // further down relies on that.
    e.Expect(85, kOff); // "Curve View" still "Off"
    e.Expect(86, kOff);
    e.Set("Curve View=Curves: Render");
    e.Expect(85, "Time View");
    // Live because the time view was set to 8 seconds before; with "Full Effect" the same row goes
    // grey again.
    e.Expect(86, "Scroll Curves");
    e.Set("Time View=Full Effect");
    e.Expect(86, kOff);
    e.Set("Use Apply Settings=Ignore");
    for (int row : {117, 118, 119})
        e.Expect(row, kOff);
    e.Set("Use Apply Settings=Composite Only");
    // Greying must be reversible: the three rows come back with their names after "Ignore".
    e.Expect(117, "Apply Mode");
    e.Expect(118, "Apply Mix");
    e.Expect(119, "Apply Mix From");
}

// Without the basic suite, without the parameter utilities, without an
// effect reference, or under the hosts that supervise nothing, the pass
// changes nothing.
TEST(TrailsSupervision, NothingChangesWithoutTheSuiteOrUnderOtherHosts) {
    using namespace zkthost;
    struct Case {
        const char* what;
        WithheldSuite withheld;
        bool nullRef;
        uint32_t app;
    };
    // Each case takes away a single condition and leaves the others in place, so a failure points
    // to one cause.
    const Case cases[] = {{"no basic suite", WithheldSuite::kBasic, false, 0},
                          {"no param utils", WithheldSuite::kParamUtils, false, 0},
                          {"no effect reference", WithheldSuite::kNone, true, 0},
                          {"Premiere", WithheldSuite::kNone, false, FourCC("PrMr")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RegistryHome home;
        PluginModule module(std::string(ZKT_EFFECT_PLUGIN_DIR) + "/ZKT Trails.aex");
        ASSERT_TRUE(module.Loaded());
        HostOptions options;
        // 0 means the case keeps the default host and must not be written into the options as an
        // ID.
        if (c.app)
            options.applID = c.app;
        EffectInstance instance(module.Entry(), options);
        ASSERT_EQ(0, instance.Send(PF_Cmd_GLOBAL_SETUP));
        ASSERT_EQ(0, instance.Send(PF_Cmd_PARAMS_SETUP));
        // The instance needs its sequence before a parameter change is reported, as in a real
        // host's order of calls.
        ASSERT_EQ(0, instance.Send(PF_Cmd_SEQUENCE_SETUP));
        std::ostringstream err;
        int32_t changed = -1;
        // Under working supervision "Hue" renames the insert's amount and parameter and greys its
        // colour, so unchanged rows afterwards show that the pass did nothing.
        ASSERT_TRUE(ApplyParamSetting(instance, "Effect Insert 1=Hue", err, changed)) << err.str();
        // Only the supervision's call comes without.
        instance.Options().withheld = c.withheld;
        instance.Options().nullEffectRef = c.nullRef;
        // A missing suite or reference has to be passed over quietly: the command still reports no
        // error.
        EXPECT_EQ(0, instance.Send(PF_Cmd_USER_CHANGED_PARAM));
        // Puts the full host back before the setdown commands, so they run under normal
        // conditions.
        instance.Options() = options;
        // The rows keep the names they were made with, all live.
        const std::pair<int, const char*> rows[] = {{61, "Amount Insert 1"},
                                                    {62, "Parameter Insert 1"},
                                                    {63, "Color Insert 1"},
                                                    {85, "Time View"},
                                                    {90, "Master Jitter 1"}};
        for (const auto& row : rows) {
            const PF_ParamDef& d = instance.Params().Definition(row.first);
            // Rows 85 and 90 are greyed by a normal pass at default settings, so finding them live
            // is evidence in itself.
            EXPECT_EQ(0, d.ui_flags & PF_PUI_DISABLED) << row.first;
            EXPECT_STREQ(row.second, d.name);
        }
        instance.Send(PF_Cmd_SEQUENCE_SETDOWN);
        instance.Send(PF_Cmd_GLOBAL_SETDOWN);
    }
}

// zkt-host's switch: the pass runs and leaves the names as they were.
TEST(TrailsSupervision, HostSwitchWithholdsTheSuite) {
    const std::string log =
        ::testing::TempDir() + "/trails_without_" + std::to_string(getpid()) + ".txt";
    for (const char* which : {"basic", "param-utils"}) {
        // The single quotes keep paths and names with spaces together in the shell, and 2>&1 after
        // the redirection sends error text to the log too. Each round overwrites the log of the
        // one before.
        const std::string command =
            std::string("'" ZKT_TEST_HOST "' --plugins '" ZKT_EFFECT_PLUGIN_DIR
                        "' --without-suite ") +
            which + " params 'ZKT Trails' --set 'Effect Insert 1=Hue' > '" + log + "' 2>&1";
        EXPECT_EQ(0, std::system(command.c_str())) << which;
        std::ifstream in(log);
        const std::string text((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        // If the log could not be opened the text is empty, and this search fails instead of
        // letting the test pass.
        EXPECT_NE(std::string::npos, text.find("61. Amount Insert 1:")) << text;
        EXPECT_NE(std::string::npos, text.find("85. Time View:")) << text;
        EXPECT_EQ(std::string::npos, text.find("Unused")) << text;
    }
    std::ostringstream out, err;
    // An unknown suite name is tried in-process, without the shell, so that the exit code 2 and
    // the error stream can be checked directly.
    EXPECT_EQ(2, zkthost::RunHostCommandLine({"--without-suite", "camera", "params", "ZKT Trails"},
                                             out, err));
    EXPECT_NE(std::string::npos, err.str().find("--without-suite takes basic or param-utils"));
}

} // namespace
