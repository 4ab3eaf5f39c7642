// "ZKT Particle System" through its plug-in files: registration and about
// text, the 127 controls as the host receives them under each host and
// interface, the supervision that greys controls out, and a first frame
// without particles.
#include "HostProgram.h"
#include "OneFrame.h"
#include "PluginModule.h"
#include "SupervisedEffect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Holds the effect's expected control list as data and compares it with what the host receives.
// ControlList() builds the rows through one short builder per kind; tests walk that table either
// in process, through an Instance, or against the JSON printed by zkt-host. The supervision tests
// work on settings instead: they change a control or a layer, let the effect update its interface,
// and read which controls are disabled. The engine's default flags outlive a single build, so the
// flags of the first controls are compared only where the process's earlier builds are known.
constexpr uint32_t FourCC(const char (&c)[5]) {
    return uint32_t(c[0]) << 24 | uint32_t(c[1]) << 16 | uint32_t(c[2]) << 8 | uint32_t(c[3]);
}

const std::string kAex = std::string(ZKT_EFFECT_PLUGIN_DIR) + "/ZKT ParticleSys.aex";
// The file of the 8-bit build. The .aex is the 16-bit one but also renders 8-bit frames, which is
// why the render test below has three cases for two files.
const std::string kAb8 =
    std::string(ZKT_EFFECT_PLUGIN_DIR) + "/Lib/ZKT3BitDepthSupport/ZKT ParticleSys.ab8";

// The kind tells the list test which member of the PF_ParamDef union to read. kInput and kHeader
// mark rows 0 and 1, for which neither name nor type is compared.
enum Kind {
    kInput,
    kHeader,
    kGroup,
    kGroupEnd,
    kLayer,
    kSlider,
    kPopup,
    kCheckbox,
    kColour,
    kAngle,
    kPoint
};

// One control as the host receives it under After Effects: flags as
// declared (a layer adds "cannot interpolate" when it declares itself).
struct Row {
    // The position in the full list, group rows included. It equals the row's place in
    // ControlList(), and the list test asserts that.
    int index;
    // The ID is independent of the position: "Shape Character" sits at 3 with ID 116. It stays the
    // same when the group rows are absent and the positions shift.
    int id;
    Kind kind;
    const char* name;
    int flags;
    // The valid range bounds the value itself, the slider range only the span of the track. "Birth
    // Rate" accepts up to 2000 while its track ends at 500.
    double validMin = 0, validMax = 0, sliderMin = 0, sliderMax = 0;
    double def = 0;  // slider, angle, checkbox, popup item (1-based); point x %
    double defY = 0; // point y %
    int precision = 0;
    const char* text = nullptr; // popup items, checkbox label
    int count = 0;              // popup items
    int rgb = 0;                // colour default
};

// The arguments run valid range, slider range, default, precision, flags. They are plain numbers
// here; the list test converts them with Fixed() when it compares.
Row S(int index, int id, const char* name, double vmin, double vmax, double smin, double smax,
      double def, int precision, int flags) {
    // The braces fill the first five members in declaration order, and the others keep their
    // initialisers. Reordering the members of Row would therefore change what every builder here
    // stores.
    Row r{index, id, kSlider, name, flags};
    r.validMin = vmin, r.validMax = vmax, r.sliderMin = smin, r.sliderMax = smax;
    r.def = def, r.precision = precision;
    return r;
}
// The count is given by hand and compared with the host's num_choices, so adding an item means
// changing both. The default counts from 1: 5 in "Particle Shape" is "Blurs".
Row P(int index, int id, const char* name, const char* items, int count, int def, int flags) {
    Row r{index, id, kPopup, name, flags};
    r.text = items, r.count = count, r.def = def;
    return r;
}
// The label is the text beside the box, separate from the control's name. It may be empty, as for
// "Camera View".
Row C(int index, int id, const char* name, const char* label, int def, int flags) {
    Row r{index, id, kCheckbox, name, flags};
    r.text = label, r.def = def;
    return r;
}
// The colour is packed as 0xRRGGBB: 0x482400 is red 72, green 36, blue 0. Alpha is not stored,
// since the list test expects 255 for every colour control.
Row K(int index, int id, const char* name, int rgb) {
    Row r{index, id, kColour, name, 0x20};
    r.rgb = rgb;
    return r;
}
// The default is in degrees and is compared as 16.16, so 30 becomes 1966080.
Row A(int index, int id, const char* name, double def) {
    Row r{index, id, kAngle, name, 0x20};
    r.def = def;
    return r;
}
// Both defaults are percentages in 16.16 form: 60, 40 for "Center XY" become 3932160 and 2621440.
// The flags are the usual 0x20 with 0x100 added, which is also what the Z sliders next to the
// points carry.
Row T(int index, int id, const char* name, double x, double y) {
    Row r{index, id, kPoint, name, 0x120};
    r.def = x, r.defY = y;
    return r;
}
// The flags are passed in because layers differ: each has 0x4, and the two layers that decide over
// other controls, "Custom Shape" and "Interaction Layer", have 0x40 as well.
Row L(int index, int id, const char* name, int flags) {
    return Row{index, id, kLayer, name, flags};
}
// Each group row is closed by a later E row before the next group opens, so groups do not nest.
// There are eight such pairs in the list.
Row G(int index, int id, const char* name) {
    return Row{index, id, kGroup, name, 0x20};
}
// A closing row has an empty name but an ID of its own, which is compared like the others.
Row E(int index, int id) {
    return Row{index, id, kGroupEnd, "", 0x20};
}

// Shared by the midpoint, which starts on item 7, "Unused", and the end colour, which starts on
// item 4, "Random Source". The start colour has a separate list, with two gradients in place of
// "Unused".
const char* const kColourUses = "Source Point|Source Update|Source within System|Random "
                                "Source|Random Source 2|Custom Color|Unused";
// The label of the two "Animate ..." checkboxes. The second item of "Shape Animation" spells the
// same words inside its own string, so a change of wording touches both places.
const char* const kWarning = "(Warning: Memory Intensive; use lower lifespan values)";

// The list as the host receives it on a first build in a process, when the
// default flags are still the engine's own 0x20, and where the effect is
// not a generator ("Start Color Use" and "End Color Use" start on "Random
// Source").
std::vector<Row> ControlList() {
    // The order is part of the expectation. Inserting a row means renumbering all later ones, and
    // also the positions written out in the supervision tests, such as 37, 67 to 79 and 99. The
    // nine rows with 0x40 in their flags are the controls whose settings decide what the
    // supervision greys out.
    return {
        Row{0, 0, kInput, "", 0},
        Row{1, 1, kHeader, "ZKT Particle System", 0x2},
        P(2, 2, "Particle Shape",
          "Reference Boxes|Streaks|Pixel Streaks|Lines|Blurs|Bubbles|Shaded Spheres|Wide "
          "Sparkles|Long Sparkles|Round Noise|Reference Pointers",
          11, 5, 0x20),
        S(3, 116, "Shape Character", -100, 100, -100, 100, 0, 2, 0x20),
        L(4, 86, "Composite with Layer", 0x24),
        P(5, 136, "Show Reference",
          "None|Floor and Attractors: Draft Only|Floor: Draft Only|Attractors: Draft Only|Floor "
          "and Attractors: Render|Floor: Render|Attractors: Render",
          7, 2, 0x2),
        S(6, 5, "Birth Rate", 0, 2000, 0, 500, 150, 2, 0),
        S(7, 6, "Life Span", 0, 30000, 0, 100, 30, 0, 0x20),
        G(8, 7, "Production"),
        L(9, 95, "Production Boundary", 0x24),
        T(10, 8, "Center XY", 60, 40),
        S(11, 9, "Center Z", -10000, 10000, -500, 1000, 0, 2, 0x120),
        S(12, 10, "Width", 0, 1000, 0, 100, 0, 2, 0x20),
        S(13, 11, "Height", 0, 1000, 0, 100, 0, 2, 0x20),
        S(14, 12, "Depth", 0, 1000, 0, 100, 0, 2, 0x20),
        S(15, 102, "Position Randomness", 0, 100, 0, 100, 100, 2, 0x20),
        S(16, 21, "Initial Velocity", -10000, 10000, 0, 100, 60, 2, 0),
        A(17, 15, "Tumble", 30),
        A(18, 16, "Spin", 0),
        A(19, 17, "Rotate", 0),
        S(20, 19, "Spread Amount", 0, 720, 0, 360, 180, 2, 0),
        P(21, 18, "Spread Mode", "Fountain|Flat Fan|3D|Sine Cannon|Circular|Spiral", 6, 3, 0x20),
        S(22, 20, "Spread Character", -100, 100, -100, 100, 0, 2, 0x20),
        E(23, 13),
        G(24, 14, "Movement"),
        S(25, 23, "Gravity", -10000, 10000, 0, 100, 50, 2, 0),
        A(26, 24, "Gravity Angle", 180),
        S(27, 25, "Air Resistance", 0, 100, 0, 100, 0, 2, 0x20),
        S(28, 22, "Velocity Variance", 0, 200, 0, 100, 50, 2, 0x20),
        S(29, 26, "Amplitude", -100, 100, -100, 100, 0, 0, 0x20),
        S(30, 27, "Amplitude Variance", -100, 100, -100, 100, 0, 0, 0x20),
        S(31, 28, "Frequency", -1000, 1000, -100, 100, 50, 0, 0x20),
        S(32, 29, "Frequency Variance", -100, 100, -100, 100, 0, 0, 0x20),
        E(33, 30),
        G(34, 39, "Appearance"),
        P(35, 3, "Compositing",
          "Normal|Lighten|Darken|Multiply|Screen|Difference|Lighter|Darker|Scale Multiply|Scale "
          "Screen|Difference X 2|Difference X 4|Add|Subtract|Overlay|Soft Light|Hard "
          "Light|Hue|Saturation|Color|Lightness|Boost Expo 1|Boost Expo 2|Boost Eq Power "
          "+|Boost Eq Power -|Boost Bias|50 50 Mix",
          27, 1, 0x20),
        P(36, 40, "Start Color Use",
          "Source Point|Source Update|Source within System|Random Source|Random Source 2|Custom "
          "Color|Source as Gradient: Left to Right|Source as Gradient: Top to Bottom",
          8, 4, 0x60),
        K(37, 42, "Custom Start Color", 0xbfbfbf),
        L(38, 105, "Start Color Source Layer", 0x24),
        S(39, 43, "Start Opacity", 0, 100, 0, 100, 100, 0, 0x20),
        S(40, 44, "Start Size", 0, 1000, 0, 100, 15, 0, 0x20),
        P(41, 45, "Midpoint Color Use", kColourUses, 7, 7, 0x60),
        K(42, 47, "Custom Midpoint Color", 0xffffff),
        L(43, 134, "Midpoint Color Source Layer", 0x24),
        S(44, 48, "Midpoint Opacity", 0, 100, 0, 100, 100, 0, 0x20),
        S(45, 49, "Midpoint Size", 0, 1000, 0, 100, 15, 0, 0x20),
        C(46, 50, "Use Midpoint", "Size/Opacity", 0, 0x60),
        P(47, 51, "End Color Use", kColourUses, 7, 4, 0x60),
        K(48, 53, "Custom End Color", 0x482400),
        L(49, 135, "End Color Source Layer", 0x24),
        S(50, 54, "End Opacity", 0, 100, 0, 100, 50, 0, 0x20),
        S(51, 55, "End Size", 0, 1000, 0, 100, 15, 0, 0x20),
        S(52, 56, "Midpoint Location", 0, 100, 0, 100, 50, 0, 0x20),
        S(53, 57, "Midpoint Variance", -100, 100, -100, 100, 10, 0, 0x20),
        C(54, 103, "Sparkle Fade", "Sparkle Fade", 0, 0x60),
        S(55, 104, "Sparkle Fade Speed", 0, 100, 0, 100, 50, 0, 0x20),
        S(56, 58, "System Opacity", -100, 10000, -100, 100, 0, 0, 0x20),
        S(57, 59, "System Size Variance", -100, 10000, -100, 200, -50, 2, 0x20),
        S(58, 41, "System Brightness Var", -100, 100, -100, 100, 0, 0, 0x20),
        E(59, 60),
        G(60, 88, "Custom Shape"),
        L(61, 89, "Custom Shape", 0x64),
        P(62, 90, "Shape Mode",
          "Upright Source|Weighted Source|Tilting Source|Upright Color|Weighted Color|Tilting "
          "Color",
          6, 1, 0x20),
        P(63, 130, "Shape Animation",
          "Current Time|Starting at Particle Birth (Warning: Memory Intensive; use lower "
          "lifespan values)|First 15 Random Frames",
          3, 1, 0x20),
        E(64, 92),
        G(65, 31, "Camera"),
        C(66, 123, "Camera View", "", 1, 0x60),
        S(67, 36, "Camera Zoom", 0, 1000, 0, 200, 60, 2, 0),
        S(68, 35, "Field of View", 0, 180, 0, 180, 130, 2, 0x20),
        A(69, 32, "Camera Tumble", 0),
        A(70, 33, "Camera Spin", 0),
        A(71, 34, "Camera Rotate", 0),
        S(72, 132, "Angle Subtlety", 0, 100, 0, 100, 0, 2, 0x20),
        P(73, 133, "Pivot Point", "World Center|Camera", 2, 1, 0x20),
        P(74, 93, "Floor Follows", "Pivot Point|Horizontally with Producer|Producer Point", 3, 2,
          0x20),
        C(75, 37, "Point Positioning", "Ignore Camera", 0, 0x20),
        S(76, 119, "Translate X", -10000, 10000, -100, 100, 0, 2, 0x20),
        S(77, 120, "Translate Y", -10000, 10000, -100, 100, 0, 2, 0x20),
        S(78, 121, "Translate Z", -10000, 10000, -1000, 500, 0, 2, 0x20),
        C(79, 122, "Translation", "After Camera Rotate", 0, 0x20),
        E(80, 38),
        G(81, 74, "Attractors"),
        S(82, 75, "Attractor 1 Power", -10000, 10000, -100, 100, 0, 2, 0),
        S(83, 98, "Attractor 1 Radius", 0, 10000, 0, 100, 50, 2, 0x20),
        S(84, 108, "Attractor 1 Falloff Radius", 0, 10000, 0, 100, 0, 2, 0x20),
        S(85, 110, "Attractor 1 Gradient", -100, 100, -100, 100, 0, 2, 0x20),
        T(86, 76, "Attractor 1 XY", 25, 50),
        S(87, 77, "Attractor 1 Z", -10000, 10000, -100, 100, 0, 2, 0x120),
        S(88, 78, "Attractor 2 Power", -10000, 10000, -100, 100, 0, 2, 0),
        S(89, 99, "Attractor 2 Radius", 0, 10000, 0, 100, 50, 2, 0x20),
        S(90, 109, "Attractor 2 Falloff Radius", 0, 10000, 0, 100, 0, 2, 0x20),
        S(91, 111, "Attractor 2 Gradient", -100, 100, -100, 100, 0, 2, 0x20),
        T(92, 79, "Attractor 2 XY", 75, 50),
        S(93, 80, "Attractor 2 Z", -10000, 10000, -100, 100, 0, 2, 0x120),
        C(94, 128, "Attractor 2D Mode", "", 0, 0x20),
        E(95, 81),
        G(96, 84, "Interaction"),
        P(97, 65, "Floor Properties", "Ignore|Stick|Slide|Bounce", 4, 1, 0x60),
        S(98, 63, "Floor Height", 0, 10000, 0, 200, 100, 2, 0x20),
        S(99, 87, "Bounce Friction", 0, 100, 0, 100, 40, 0, 0x20),
        P(100, 82, "Render", "Ravarara System|Above Floor|Below Floor", 3, 1, 0x20),
        L(101, 96, "Interaction Layer", 0x64),
        P(102, 97, "Layer Mode", "Stick|Fall|Slide|Bounce", 4, 1, 0x20),
        P(103, 124, "Layer Use Channel", "Luma|Inv Luma|Red|Green|Blue|Inv Red|Inv Green|Inv Blue",
          8, 1, 0x20),
        P(104, 126, "Layer Edges", "None|Solid", 2, 1, 0x20),
        S(105, 64, "Floor Size", 0, 10000, 0, 400, 180, 2, 0x20),
        S(106, 83, "Floor Grid Resolution", 1, 100, 1, 10, 7, 0, 0x20),
        K(107, 94, "Floor Color", 0x8080ff),
        E(108, 85),
        G(109, 61, "Animation"),
        S(110, 66, "Start on Frame", -10000, 10000, -300, 300, 1, 0, 0),
        C(111, 67, "Manual Animation", "Lock to Start Frame", 0, 0x20),
        P(112, 129, "Keyframe Animation", "Follow Start Frame|Absolute Time", 2, 2, 0x20),
        C(113, 127, "Use Particle History", "Use Particle History", 1, 0x20),
        S(114, 68, "Time Limit", 0, 10000, 0, 100, 0, 0, 0x20),
        S(115, 69, "Time Scale", 0, 1000, 0, 200, 100, 2, 0x20),
        C(116, 70, "Reverse Time", "Reverse Time", 0, 0x20),
        S(117, 71, "Delay", 0, 100, 0, 100, 0, 0, 0x20),
        S(118, 112, "Precision", 1, 100, 1, 10, 1, 2, 0x20),
        S(119, 72, "Random Seed", -3200, 3200, -3200, 3200, 0, 1, 0x20),
        C(120, 113, "Partial Render", "Partial Render", 0, 0x20),
        S(121, 114, "Farthest Z", -10000, 10000, -100, 100, 100, 2, 0x20),
        S(122, 115, "Closest Z", -10000, 10000, -100, 100, -100, 2, 0x20),
        C(123, 107, "Optimize Algorithm", "(use best available algorithm)", 1, 0x20),
        C(124, 117, "Animate Production Boundary", kWarning, 0, 0x20),
        C(125, 118, "Animate Interaction Layer", kWarning, 0, 0x20),
        E(126, 73),
    };
}

// The controls' 16.16 form: v x 65536 + 0.5, truncated toward zero, so a
// negative value lands one step nearer zero.
int32_t Fixed(double v) {
    // 100 gives 6553600.5 and is stored as 6553600, but -50 gives -3276799.5 and is stored as
    // -3276799. The result must fit 32 bits, so values have to stay below 32768; the largest in
    // the list is 30000.
    return int32_t(v * 65536.0 + 0.5);
}

// One instance of either file with a settings folder of its own, for any
// host options.
struct Instance : private RegistryHome, HostedEffect {
    // RegistryHome is the first base, so the settings folder exists before HostedEffect loads the
    // plug-in and is released only after the effect is gone. Swapping the bases would reverse
    // both.
    explicit Instance(const zkthost::HostOptions& options = zkthost::HostOptions(),
                      const std::string& path = kAex)
        : HostedEffect(path, options) {}
    int32_t Count() const { return instance->Params().Count(); }
};

// Changes the host's application code and leaves every other option at its default.
zkthost::HostOptions WithApp(uint32_t app) {
    zkthost::HostOptions options;
    options.applID = app;
    return options;
}

TEST(ParticleSystemIdentity, RegistrationAndAboutOfBothBuilds) {
    const auto deep = zkthost::ReadPluginPipl(kAex), eight = zkthost::ReadPluginPipl(kAb8);
    ASSERT_TRUE(deep && eight);
    EXPECT_EQ(0x06008017u, deep->globalFlags);
    EXPECT_EQ(0x04008017u, eight->globalFlags);
    // Name, category, match name and version must be the same in both files; only the flag words
    // differ, by the bit 0x02000000.
    for (const zkthost::PiplInfo& p : {*deep, *eight}) {
        EXPECT_EQ("ZKT Particle System", p.name);
        EXPECT_EQ("ZKT3 Generators", p.category);
        EXPECT_EQ("ZKT3Particle System", p.matchName);
        EXPECT_EQ(0x180e01u, p.version);
    }
    for (const std::string& path : {kAex, kAb8}) {
        SCOPED_TRACE(path);
        oneframe::Request r;
        r.path = path;
        r.about = true;
        const oneframe::Outcome o = oneframe::Render(r);
        EXPECT_EQ(0x180e01u, o.version);
        // Three lines, the host's carriage return after the last.
        ASSERT_GE(o.about.size(), 2u);
        // The text is cut just after its first newline. Without a newline, find() returns npos,
        // adding 1 wraps to 0, and the empty string fails the comparison instead of throwing.
        EXPECT_EQ("ZKT Particle System3.0\n", o.about.substr(0, o.about.find('\n') + 1));
        // Two newlines separate three lines, and the carriage return ends the third. Since the
        // character before it is not a newline, the third line cannot be empty.
        EXPECT_EQ(2, std::count(o.about.begin(), o.about.end(), '\n')) << o.about;
        EXPECT_EQ('\r', o.about.back());
        EXPECT_NE('\n', o.about[o.about.size() - 2]);
        EXPECT_EQ(127u, o.definitions.size());
    }
}

// Every control's label, kind, ranges, default, precision, items and ID,
// and from control 5 on its flags, which do not depend on what the
// process built before; in both builds.
TEST(ParticleSystemControls, ListAsTheHostReceivesIt) {
    const std::vector<Row> rows = ControlList();
    ASSERT_EQ(127u, rows.size());
    for (const std::string& path : {kAex, kAb8}) {
        SCOPED_TRACE(path);
        Instance e(zkthost::HostOptions(), path);
        ASSERT_EQ(127, e.Count());
        for (const Row& row : rows) {
            SCOPED_TRACE("control " + std::to_string(row.index));
            // The loop takes the rows by reference, so the address difference is the row's place
            // in the vector. A misnumbered row stops here, before it is compared with the wrong
            // control.
            ASSERT_EQ(size_t(row.index), size_t(&row - rows.data()));
            const PF_ParamDef& d = e.Def(row.index);
            EXPECT_EQ(row.id, d.uu.id);
            // Controls 0 to 4 carry whatever default flags the last build in this process left,
            // which depends on the tests that ran before. The two flag tests below cover those
            // controls.
            if (row.index >= 5) {
                EXPECT_EQ(row.flags, d.flags);
            }
            if (row.kind != kInput && row.kind != kHeader) {
                EXPECT_STREQ(row.name, d.name);
            }
            // Each control case settles the type before its defaults are read: a union member
            // means something only for its own type, and a mismatch would otherwise yield a string
            // of misleading failures.
            switch (row.kind) {
            case kInput:
            case kHeader:
                break;
            case kGroup:
                EXPECT_EQ(PF_Param_GROUP_START, d.param_type);
                break;
            case kGroupEnd:
                EXPECT_EQ(PF_Param_GROUP_END, d.param_type);
                break;
            case kLayer:
                EXPECT_EQ(PF_Param_LAYER, d.param_type);
                EXPECT_EQ(0, d.u.ld.dephault); // no layer
                break;
            case kSlider:
                ASSERT_EQ(PF_Param_FIX_SLIDER, d.param_type);
                EXPECT_EQ(Fixed(row.validMin), d.u.fd.valid_min);
                EXPECT_EQ(Fixed(row.validMax), d.u.fd.valid_max);
                EXPECT_EQ(Fixed(row.sliderMin), d.u.fd.slider_min);
                EXPECT_EQ(Fixed(row.sliderMax), d.u.fd.slider_max);
                EXPECT_EQ(Fixed(row.def), d.u.fd.dephault);
                // The value is compared as well as the default, because a new instance has to
                // start on its default.
                EXPECT_EQ(Fixed(row.def), d.u.fd.value);
                EXPECT_EQ(row.precision, d.u.fd.precision);
                break;
            case kPopup:
                ASSERT_EQ(PF_Param_POPUP, d.param_type);
                EXPECT_EQ(row.count, d.u.pd.num_choices);
                EXPECT_EQ(int(row.def), d.u.pd.dephault);
                EXPECT_EQ(int(row.def), d.u.pd.value);
                EXPECT_STREQ(row.text, d.u.pd.namesptr);
                break;
            case kCheckbox:
                ASSERT_EQ(PF_Param_CHECKBOX, d.param_type);
                EXPECT_EQ(int(row.def), d.u.bd.dephault);
                // A null label counts as an empty one, so the rows with "" accept either form.
                EXPECT_STREQ(row.text, d.u.bd.nameptr ? d.u.bd.nameptr : "");
                break;
            case kColour:
                ASSERT_EQ(PF_Param_COLOR, d.param_type);
                EXPECT_EQ(255, d.u.cd.dephault.alpha);
                // 0x8080ff, the floor's colour, splits into 128, 128 and 255.
                EXPECT_EQ(row.rgb >> 16, d.u.cd.dephault.red);
                EXPECT_EQ((row.rgb >> 8) & 0xff, d.u.cd.dephault.green);
                EXPECT_EQ(row.rgb & 0xff, d.u.cd.dephault.blue);
                break;
            case kAngle:
                ASSERT_EQ(PF_Param_ANGLE, d.param_type);
                EXPECT_EQ(Fixed(row.def), d.u.ad.dephault);
                break;
            case kPoint:
                ASSERT_EQ(PF_Param_POINT, d.param_type);
                EXPECT_EQ(Fixed(row.def), d.u.td.x_dephault);
                EXPECT_EQ(Fixed(row.defY), d.u.td.y_dephault);
                EXPECT_EQ(0, d.u.td.restrict_bounds); // free to leave the layer
                break;
            }
        }
    }
}

// The default flags are the engine's, shared by every build while the
// engine stays loaded: controls 0 to 4 take what the last build left.
// Another host drops the start-collapsed flag, which the next build's
// first controls then lack too.
TEST(ParticleSystemControls, FlagsOfLaterBuildsInAProcess) {
    struct Step {
        uint32_t app;
        int shape, layer; // controls 2 and 4; -1: as the process found them
        int lifeSpan;     // control 7
    };
    // The first step cannot know what earlier tests left, so it skips controls 2 to 4; its build
    // ends with the default at 0. The second build therefore starts with 0 and 0x4. The third runs
    // as After Effects, yet its first controls still find that 0, while control 7 is back at 0x20.
    // Only the fourth starts with 0x20 and 0x24. Reordering the steps changes the expected
    // numbers.
    const Step steps[] = {{FourCC("XXXX"), -1, -1, 0},
                          {FourCC("XXXX"), 0, 0x4, 0},
                          {FourCC("FXTC"), 0, 0x4, 0x20},
                          {FourCC("FXTC"), 0x20, 0x24, 0x20}};
    RegistryHome home;
    // Loaded once for all four steps, so that the engine and its default flags persist from one
    // build to the next. Loading it inside the loop would leave that to chance.
    zkthost::PluginModule module(kAex);
    ASSERT_TRUE(module.Loaded()) << module.Error();
    for (const Step& s : steps) {
        SCOPED_TRACE(&s - steps);
        zkthost::EffectInstance e(module.Entry(), WithApp(s.app));
        ASSERT_EQ(0, e.Send(PF_Cmd_GLOBAL_SETUP));
        ASSERT_EQ(0, e.Send(PF_Cmd_PARAMS_SETUP));
        const zkthost::ParamTimeline& p = e.Params();
        ASSERT_EQ(127, p.Count());
        if (s.shape >= 0) {
            EXPECT_EQ(s.shape, p.Definition(2).flags);
            EXPECT_EQ(s.shape, p.Definition(3).flags);
            EXPECT_EQ(s.layer, p.Definition(4).flags);
        }
        EXPECT_EQ(s.lifeSpan, p.Definition(7).flags);
        EXPECT_EQ(0x2, p.Definition(5).flags);
        // Only 0x20 comes from the shared default; the control's other bits are its own. Control
        // 36 has 0x60 under After Effects and 0x40 elsewhere, control 61 has 0x64 or 0x44, and
        // control 86 has 0x120 or 0x100.
        EXPECT_EQ(0x40 | s.lifeSpan, p.Definition(36).flags);
        EXPECT_EQ(0x44 | s.lifeSpan, p.Definition(61).flags);
        EXPECT_EQ(0x100 | s.lifeSpan, p.Definition(86).flags);
        e.Send(PF_Cmd_GLOBAL_SETDOWN);
    }
}

// A fresh zkt-host builds the list first in its process: controls 0 to 4
// find the engine's own 0x20 under any host; from control 5 on only After
// Effects keeps it.
TEST(ParticleSystemControls, FirstBuildThroughTheHostProgram) {
    for (const char* app : {"FXTC", "XXXX"}) {
        SCOPED_TRACE(app);
        const bool ae = std::string(app) == "FXTC";
        const std::string json =
            HostProgramOutput(std::string("--app ") + app, "--json params 'ZKT Particle System'");
        for (const Row& row : ControlList()) {
            if (row.index == 0)
                continue;
            // Under XXXX, control 3 keeps its 0x20 because it comes before control 5, while
            // control 36 drops from 0x60 to 0x40. Rows without 0x20, such as "Birth Rate", are the
            // same under both hosts.
            const int expected = row.index < 5 || ae ? row.flags : row.flags & ~0x20;
            const std::string text = JsonRow(json, row.index);
            EXPECT_EQ(expected, JsonNumber(text, "flags")) << text;
            EXPECT_EQ(row.id, JsonNumber(text, "id")) << text;
        }
    }
}

// Negative defaults reach the host as the nearest 16.16 value.
TEST(ParticleSystemControls, NegativeDefaultsThroughTheHostProgram) {
    // "System Size Variance" at 57 and "Closest Z" at 122 are stored one step nearer zero, -50 as
    // -3276799. The JSON must still show the round number.
    const std::string json = HostProgramOutput("", "--json params 'ZKT Particle System'");
    EXPECT_NE(std::string::npos, JsonRow(json, 57).find("\"default\": \"-50\""))
        << JsonRow(json, 57);
    EXPECT_NE(std::string::npos, JsonRow(json, 122).find("\"default\": \"-100\""))
        << JsonRow(json, 122);
}

// Below interface 11.8 the host gets no group rows: 111 parameters, the
// others in order with their IDs, "Production Boundary" at 8.
TEST(ParticleSystemControls, OlderInterfaceWithoutGroups) {
    zkthost::HostOptions options;
    options.specMajor = 11;
    options.specMinor = 7;
    Instance e(options);
    // The 127 controls less eight group starts and eight group ends. Only the group rows go; the
    // rest keep their order.
    ASSERT_EQ(111, e.Count());
    std::vector<int32_t> expected, ids;
    for (const Row& row : ControlList())
        if (row.kind != kGroup && row.kind != kGroupEnd)
            expected.push_back(row.id);
    for (int32_t i = 0; i < e.Count(); ++i)
        ids.push_back(e.Def(i).uu.id);
    // Comparing the whole vectors catches a wrong order as well as a missing or extra control.
    EXPECT_EQ(expected, ids);
    // One place earlier than in the full list, where it is 9, because the "Production" group row
    // before it is gone.
    EXPECT_STREQ("Production Boundary", e.Def(8).name);
    const std::string text =
        HostProgramOutput("--interface-version 11.7", "params 'ZKT Particle System'");
    EXPECT_NE(std::string::npos, text.find("8. Production Boundary:")) << text;
    // Positions count from 0, so the last of 111 parameters is 110 and no line may start with 111.
    EXPECT_EQ(std::string::npos, text.find("111.")) << text;
}

// At frame 0 the defaults draw nothing yet: the output handed over filled
// with a pattern comes back transparent, in both builds and through the
// 16-bit file's 8-bit path.
TEST(ParticleSystemRender, FrameZeroIsTransparent) {
    const struct {
        const std::string* path;
        bool deep;
    } cases[] = {{&kAex, true}, {&kAex, false}, {&kAb8, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(*c.path + (c.deep ? " 16" : " 8"));
        oneframe::Request r;
        r.path = *c.path;
        r.deep = c.deep;
        const oneframe::Outcome o = oneframe::Render(r);
        EXPECT_EQ(0, o.status);
        // Without this check, a render that returned no bytes would pass, because two empty
        // vectors compare equal.
        ASSERT_FALSE(o.bytes.empty());
        EXPECT_EQ(std::vector<uint8_t>(o.bytes.size(), 0), o.bytes);
    }
}

// The render's own control objects leave no parameter checked out.
TEST(ParticleSystemRender, LeavesNoCheckoutOpen) {
    Instance e;
    PF_LayerDef out = {};
    ASSERT_EQ(0, zkthost::HostUtilities().new_world(nullptr, 8, 6, 0, &out));
    // The render's result is not compared, since this test is only about the balance of
    // check-outs. The output world belongs to the test, which disposes of it before counting.
    e.instance->Send(PF_Cmd_RENDER, nullptr, &out);
    zkthost::HostUtilities().dispose_world(nullptr, &out);
    EXPECT_EQ(0, e.instance->OpenCheckouts());
}

// The supervision's 30 controls, '+' live and '-' greyed out, grouped as
// 37 38 | 41 42 43 | 44 45 | 47 48 49 | 55 | 62 63 | 67 to 79 | 99 |
// 102 103 104.
std::string Supervised(Instance& e) {
    // The numbers are host positions, which match the control indices only when the host shows the
    // group rows. With an older interface they would name other controls; the layer test below
    // therefore searches by name.
    const std::vector<std::vector<int>> groups = {
        {37, 38},
        {41, 42, 43},
        {44, 45},
        {47, 48, 49},
        {55},
        {62, 63},
        {67, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79},
        {99},
        {102, 103, 104}};
    std::string s;
    for (const std::vector<int>& group : groups) {
        if (!s.empty())
            s += ' ';
        // A blank goes before each group but the first, so the result lines up with the expected
        // strings character by character.
        for (int row : group)
            s += (e.Def(row).ui_flags & PF_PUI_DISABLED) ? '-' : '+';
    }
    return s;
}

// At the defaults the start and end colours use "Random Source", so their source layers are live
// and the custom colours grey. The midpoint is "Unused", which leaves only its popup live, and its
// size and opacity wait for "Use Midpoint". The sparkle speed, the shape controls, the bounce
// friction and the layer controls are grey because their switches are off or no layer is chosen.
// The thirteen camera controls are live.
const char* const kDefaults = "-+ +-- -- +-+ - -- +++++++++++++ - ---";

// Applies one "Name=Value" setting and then tells the effect about it as a host would after a
// user's edit; that message triggers the supervision. A failed assertion only leaves this
// function, and the calling test goes on.
void Set(Instance& e, const std::string& setting) {
    std::ostringstream err;
    int32_t changed = -1;
    ASSERT_TRUE(zkthost::ApplyParamSetting(*e.instance, setting, err, changed)) << err.str();
    ASSERT_EQ(0, e.instance->Send(PF_Cmd_USER_CHANGED_PARAM));
}

TEST(ParticleSystemSupervision, DefaultsAfterUpdate) {
    Instance e;
    // Drops the calls recorded during setup, so that the counts below belong to the one update.
    e.instance->ClearCalls();
    ASSERT_EQ(0, e.instance->Send(PF_Cmd_UPDATE_PARAMS_UI));
    EXPECT_EQ(kDefaults, Supervised(e));
    // One update for each of the 30, none renamed.
    std::set<int32_t> updated;
    for (const zkthost::CallRecord& call : e.instance->Calls())
        if (call.kind == zkthost::CallRecord::UpdateParamUI)
            updated.insert(call.index);
    // 30 different controls here and 30 calls in total below together mean that each control was
    // updated exactly once.
    EXPECT_EQ(30u, updated.size());
    size_t updates = 0;
    for (const zkthost::CallRecord& call : e.instance->Calls())
        updates += call.kind == zkthost::CallRecord::UpdateParamUI;
    EXPECT_EQ(30u, updates);
    // A sample from three groups: an update sends the whole definition back, so the name could be
    // lost along with the changed flag.
    for (int row : {37, 67, 99})
        EXPECT_STREQ(ControlList()[size_t(row)].name, e.Def(row).name);
}

// The rule table over the deciding controls, each case from the defaults.
TEST(ParticleSystemSupervision, Rules) {
    // The settings of a case are applied in order, and each one runs the supervision; the string
    // is read once, after the last. "Floor Properties=Bounce", for example, differs from the
    // defaults in one character, the one for control 99.
    const struct {
        std::vector<std::string> settings;
        const char* expected; // as Supervised() spells it
    } cases[] = {
        {{}, kDefaults},
        {{"Start Color Use=Custom Color"}, "+- +-- -- +-+ - -- +++++++++++++ - ---"},
        // A gradient start greys out the midpoint and end colours whatever
        // their uses; the midpoint's size and opacity follow their switch.
        {{"Start Color Use=Source as Gradient: Top to Bottom", "Use Midpoint=1",
          "End Color Use=Custom Color"},
         "-+ --- ++ --- - -- +++++++++++++ - ---"},
        {{"Start Color Use=Source as Gradient: Left to Right"},
         "-+ --- -- --- - -- +++++++++++++ - ---"},
        {{"Start Color Use=Random Source 2", "Midpoint Color Use=Custom Color"},
         "-+ ++- -- +-+ - -- +++++++++++++ - ---"},
        {{"Midpoint Color Use=Source Point", "End Color Use=Custom Color"},
         "-+ +-+ -- ++- - -- +++++++++++++ - ---"},
        {{"Use Midpoint=1", "Sparkle Fade=1"}, "-+ +-- ++ +-+ + -- +++++++++++++ - ---"},
        {{"Camera View=0"}, "-+ +-- -- +-+ - -- ------------- - ---"},
        {{"Floor Properties=Bounce"}, "-+ +-- -- +-+ - -- +++++++++++++ + ---"},
    };
    for (const auto& c : cases) {
        // A new instance for every case, so no setting carries over from the case before.
        Instance e;
        std::string trace;
        for (const std::string& s : c.settings) {
            trace += s + "; ";
            Set(e, s);
        }
        SCOPED_TRACE(trace);
        // With no setting there is no edit to start the supervision, so the first case asks for
        // the update directly.
        if (c.settings.empty()) {
            ASSERT_EQ(0, e.instance->Send(PF_Cmd_UPDATE_PARAMS_UI));
        }
        EXPECT_EQ(c.expected, Supervised(e));
    }
}

// The layer questions go to the layers' own host positions, also where
// the host shows no group rows and those positions differ from the
// control indices.
TEST(ParticleSystemSupervision, LayersChosenUnderEitherInterface) {
    // A two by two transparent picture is enough: the supervision is tested for whether a layer is
    // chosen, not for what it shows.
    PF_Pixel pixels[4] = {};
    PF_LayerDef world = {};
    world.width = world.height = 2;
    world.rowbytes = 2 * 4;
    world.data = pixels;
    world.extent_hint = {0, 0, 2, 2};
    for (int16_t minor : {0, 7}) {
        zkthost::HostOptions options;
        // The pair 0 and 7 stands for interface 13.0, which has group rows, and 11.7, which has
        // none.
        options.specMajor = minor ? 11 : 13;
        options.specMinor = minor;
        SCOPED_TRACE(minor);
        for (const char* layer : {"Custom Shape", "Interaction Layer"}) {
            SCOPED_TRACE(layer);
            Instance e(options);
            // The type is checked along with the name because a group and a layer are both called
            // "Custom Shape". With group rows the two layers are at 61 and 101; without them seven
            // and thirteen rows drop out ahead, leaving 54 and 88.
            int32_t host = -1;
            for (int32_t i = 1; i < e.Count(); ++i)
                if (e.Def(i).param_type == PF_Param_LAYER && std::string(e.Def(i).name) == layer)
                    host = i;
            ASSERT_GT(host, 0);
            // The source answers with the same picture for every request. It captures the world by
            // reference, which works because the world is declared outside the loops and outlives
            // the instance.
            e.instance->SetLayerSource(host, [&world](int32_t, bool) { return &world; });
            ASSERT_EQ(0, e.instance->Send(PF_Cmd_UPDATE_PARAMS_UI));
            const bool shape = std::string(layer) == "Custom Shape";
            auto live = [&](const char* name) {
                for (int32_t i = 1; i < e.Count(); ++i)
                    if (std::string(e.Def(i).name) == name)
                        return (e.Def(i).ui_flags & PF_PUI_DISABLED) == 0;
                ADD_FAILURE() << name;
                return false;
            };
            // Each layer wakes only its own controls. "Bounce Friction" goes with the interaction
            // layer, although "Floor Properties" is still on "Ignore", so that control has two
            // ways to become live.
            EXPECT_EQ(shape, live("Shape Mode"));
            EXPECT_EQ(shape, live("Shape Animation"));
            for (const char* name :
                 {"Layer Mode", "Layer Use Channel", "Layer Edges", "Bounce Friction"})
                EXPECT_EQ(!shape, live(name)) << name;
        }
    }
}

// Without the host's suites or an effect reference, or under the hosts
// that supervise nothing, the pass changes nothing.
TEST(ParticleSystemSupervision, NothingChangesWithoutTheSuiteOrUnderOtherHosts) {
    using zkthost::WithheldSuite;
    // An application code of 0 leaves the default host in place; only the last case changes it.
    const struct {
        const char* what;
        WithheldSuite withheld;
        bool nullRef;
        uint32_t app;
    } cases[] = {{"no basic suite", WithheldSuite::kBasic, false, 0},
                 {"no param utils", WithheldSuite::kParamUtils, false, 0},
                 {"no effect reference", WithheldSuite::kNone, true, 0},
                 {"Premiere", WithheldSuite::kNone, false, FourCC("PrMr")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        zkthost::HostOptions options;
        if (c.app)
            options.applID = c.app;
        Instance e(options);
        // Withheld only now, after the instance has been set up with everything present, so the
        // cases concern the update alone and not a failing setup.
        e.instance->Options().withheld = c.withheld;
        e.instance->Options().nullEffectRef = c.nullRef;
        const std::string before = Supervised(e);
        e.instance->ClearCalls();
        // The update must still report success: having nothing to supervise with is not an error
        // for the host.
        EXPECT_EQ(0, e.instance->Send(PF_Cmd_UPDATE_PARAMS_UI));
        // Puts the suites and the effect reference back, so that they are there when the instance
        // is torn down.
        e.instance->Options() = options;
        // Equal strings alone could hide an update that rewrote the same state, so the recorded
        // calls are searched as well.
        EXPECT_EQ(before, Supervised(e));
        for (const zkthost::CallRecord& call : e.instance->Calls())
            EXPECT_NE(zkthost::CallRecord::UpdateParamUI, call.kind);
    }
}

// Through the host program: a setting's supervision, and the switch that
// withholds the suites.
TEST(ParticleSystemSupervision, ThroughTheHostProgram) {
    const std::string json =
        HostProgramOutput("", "--json params 'ZKT Particle System' --set 'Camera View=0'");
    // Turning the camera view off greys all thirteen controls of its group from 67 to 79. Control
    // 38, outside the group, must stay live, which shows that the setting did not grey out
    // everything.
    for (int row = 67; row <= 79; ++row)
        EXPECT_NE(std::string::npos, JsonRow(json, row).find("\"disabled\": true"))
            << JsonRow(json, row);
    EXPECT_NE(std::string::npos, JsonRow(json, 38).find("\"disabled\": false"));
    for (const char* which : {"basic", "param-utils"}) {
        const std::string text =
            HostProgramOutput(std::string("--json --without-suite ") + which,
                              "params 'ZKT Particle System' --set 'Camera View=0'");
        // The same setting greys thirteen controls when the suites are present, so finding none
        // disabled shows that the switch reached the effect.
        EXPECT_EQ(std::string::npos, text.find("\"disabled\": true")) << which;
    }
}

} // namespace
