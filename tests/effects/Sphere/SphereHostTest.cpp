// The Sphere's 98 controls as zkt-host's --json params shows them from both
// plug-in files: name, kind, host ID (the index itself), the defaults the
// effect sets, the sliders' decimals and the flags its geometry asks for.
#include "HostProgram.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Compares a table of expected controls with the JSON text the host program prints for each
// plug-in file. Expected() builds the table, ParamsJson() fetches the text and Params() cuts it
// into one piece per parameter, which the first test then looks up by Control::index. Nothing
// parses the JSON: the checks are plain text searches, so expected fields must be spelled exactly
// as printed, spaces and escapes included. The second test searches the uncut text for the fields
// that belong to the effect as a whole.
struct Control {
    int index;
    std::string name, type;
    // Only what is listed here is compared; an empty list leaves the control checked by index,
    // name, type, ID and flags alone.
    std::vector<std::string> more; // further fields, as printed
};

// Adds no escaping, so a value must already be in its JSON spelling.
std::string Quoted(const std::string& key, const std::string& value) {
    return "\"" + key + "\": \"" + value + "\"";
}

// Defaults are printed as strings whatever the control's kind, so the ambient light's 75 is
// expected as "75" in quotes.
std::string Default(const std::string& value) {
    return Quoted("default", value);
}

// The test finds each control by its index field, not by its place in this list. A repeated index
// would keep the count right but leave another parameter unchecked, so the numbers must run from 0
// to 97 without gaps.
std::vector<Control> Expected() {
    // A ready-made JSON array, appended after the "choices" key for each of the three lights.
    const std::string lightTypes = "[\"Diffuse\", \"Spotlight\", \"Zorov Evazu\"]";
    std::vector<Control> c = {
        {0, "Input layer", "layer", {}},
        {1, "ZKT Sphere", "no data", {}},
        {2, "Faces", "group start", {}},
        {3, "Source", "layer", {Default("this layer")}},
        {4,
         "Wrap",
         "popup",
         {Default("1 (Around)"), "\"choices\": [\"Around\", \"One Way Repeat\", \"Back & Forth "
                                 "Repeat\", \"Front\", \"Tile\"]"}},
        {5,
         "Faces",
         "popup",
         {Default("3 (Both)"), "\"choices\": [\"Front\", \"Back\", \"Both\"]"}},
        {6, "Front Opacity", "slider", {"\"precision\": 1"}},
        {7, "Alternate Back", "layer", {Default("none")}},
        {8, "", "group end", {}},
        {9, "Geometry", "group start", {}},
        {10, "Position ", "point", {Default("50%, 50%")}},
        {11, "Position Z", "slider", {"\"precision\": 2"}},
        {12, "Wrap Percentage", "slider", {"\"precision\": 1"}},
        {13, "Scale", "slider", {"\"precision\": 1"}},
        {14, "Tumble", "angle", {}},
        {15, "Spin", "angle", {}},
        {16, "Rotate", "angle", {}},
        {17, "Crop Top-Left", "point", {Default("0%, 0%")}},
        {18, "Crop Bot-Right", "point", {Default("100%, 100%")}},
        {19, "", "group end", {}},
        {20, "Motion Blur On", "checkbox", {Default("off")}},
        {21, "Motion Blur", "group start", {}},
        {22,
         "Motion Blur",
         "popup",
         {Default("1 (Rough)"), "\"choices\": [\"Rough\", \"Medium\", \"Smooth\", \"Smoothest\"]"}},
        {23, "Shutter Angle", "slider", {"\"precision\": 1"}},
        {24, "", "group end", {}},
        {25, "Camera/Pivot", "group start", {}},
        {26, "Lock Pivot", "checkbox", {Default("on")}},
        {27, "Pivot XY", "point", {}},
        {28, "Pivot Z", "slider", {"\"precision\": 2"}},
        {29, "Camera XY", "point", {}},
        {30, "Camera Z", "slider", {"\"precision\": 2"}},
        {31, "", "group end", {}},
        {32, "Ambient Light", "slider", {Default("75"), "\"precision\": 1"}},
    };
    // One entry per light: each source sits 15% right of the previous light's, and each target 5%
    // right of its own source.
    const char* const sourceX[3] = {"5%", "20%", "35%"};
    const char* const targetX[3] = {"10%", "25%", "40%"};
    for (int n = 1; n <= 3; ++n) {
        // A light takes 19 consecutive controls and the first starts right after "Ambient Light"
        // at 32. The lights therefore begin at 33, 52 and 71, and the third ends at 71 + 18 = 89.
        const int f = 33 + 19 * (n - 1);
        const std::string l = " Light " + std::to_string(n);
        // The three blocks share one layout. What varies, besides the number in the names and the
        // point positions, is that light 1 alone is on, has a listed direction default and applies
        // as Overlay, and that light 3's type popup is called "Light" instead of "Type".
        const std::vector<Control> light = {
            {f, "Light " + std::to_string(n) + " On", "checkbox", {Default(n == 1 ? "on" : "off")}},
            {f + 1, "Light " + std::to_string(n), "group start", {}},
            {f + 2,
             n == 3 ? "Light" : "Type",
             "popup",
             {Default("1 (Diffuse)"), "\"choices\": " + lightTypes}},
            {f + 3,
             "Source",
             "popup",
             {Default("2 (Directional)"), "\"choices\": [\"XYZ\", \"Directional\"]"}},
            // The points just above the layer: -0.05 as the host's fixed
            // point shows it.
            {f + 4,
             "Source XY" + l,
             "point",
             {Default(std::string(sourceX[n - 1]) + ", -4.99998%")}},
            {f + 5, "Source Z" + l, "slider", {"\"precision\": 2"}},
            {f + 6, "Elevation" + l, "slider", {"\"precision\": 1"}},
            {f + 7, "Direction" + l, "angle",
             n == 1 ? std::vector<std::string>{Default("-90")} : std::vector<std::string>{}},
            {f + 8, "Distance" + l, "slider", {"\"precision\": 2"}},
            {f + 9,
             "Target XY" + l,
             "point",
             {Default(std::string(targetX[n - 1]) + ", -4.99998%")}},
            {f + 10, "Width" + l, "slider", {"\"precision\": 1"}},
            {f + 11, "Intensity" + l, "slider", {"\"precision\": 1"}},
            {f + 12, "Specular" + l, "slider", {"\"precision\": 1"}},
            {f + 13, "Color" + l, "colour", {}},
            {f + 14, "Falloff" + l, "slider", {"\"precision\": 1"}},
            {f + 15, "Sweep Angle" + l, "angle", {}},
            {f + 16,
             "Apply Mode",
             "popup",
             {Default(n == 1 ? "15 (Overlay)" : "1 (Normal)"),
              "\"choices\": [\"Normal\", \"Lighten\", \"Darken\", \"Multiply\", \"Screen\", "
              "\"Difference\", \"Lighter\", \"Darker\", \"Scale Multiply\", \"Scale "
              "Screen\\t\\t\", \"Difference X 2\", \"Difference X 4\\t\\t\", \"Add\", "
              "\"Subtract\", \"Overlay\", \"Soft Light\", \"Hard Light\", \"Hue\", "
              "\"Saturation\", \"Color\", \"Lightness\", \"Transparency\"]"}},
            {f + 17, "Apply Mix" + l, "slider", {"\"precision\": 1"}},
            {f + 18, "", "group end", {}},
        };
        c.insert(c.end(), light.begin(), light.end());
    }
    // Fixed indexes that continue from the third light's group end at 89; adding a control to the
    // light block would mean renumbering these.
    const std::vector<Control> shadow = {
        {90, "Drop Shadow On", "checkbox", {Default("on")}},
        {91, "Drop Shadow", "group start", {}},
        {92, "Shadow Distance", "slider", {Default("60"), "\"precision\": 1"}},
        {93, "Shadow Intensity", "slider", {"\"precision\": 1"}},
        {94, "Shadow Softness", "slider", {"\"precision\": 1"}},
        {95, "Shadow Angle", "angle", {}},
        {96, "Shadow Color", "colour", {}},
        {97, "", "group end", {}},
    };
    c.insert(c.end(), shadow.begin(), shadow.end());
    return c;
}

// zkt-host's --json params of file in the plug-in folder.
std::string ParamsJson(const std::string& file) {
    // The path goes in single quotes because the file names contain a space. The folder macro has
    // to be a string literal, since it is joined to its neighbours before file is added.
    return HostProgramOutput("--json", "params '" ZKT_EFFECT_PLUGIN_DIR "/" + file + "'");
}

// The same, one text per parameter.
std::vector<std::string> Params(const std::string& file) {
    const std::string text = ParamsJson(file);
    std::vector<std::string> params;
    // Opens each parameter's object, so the position of one mark up to the next spans exactly one
    // parameter and its trailing separator.
    const std::string mark = "{\"index\": ";
    // Without any mark in the text the loop does not run and the result is empty, which the
    // caller's size check reports.
    for (size_t at = text.find(mark); at != std::string::npos;) {
        // Searching from at + 1 steps past the current mark; from at it would find the same one
        // again and never advance.
        const size_t next = text.find(mark, at + 1);
        // The last parameter has no mark after it, so its piece runs to the end of the text and
        // includes whatever is printed after the list.
        params.push_back(
            text.substr(at, next == std::string::npos ? std::string::npos : next - at));
        at = next;
    }
    return params;
}

TEST(SphereHost, TheControlsOfBothFiles) {
    const std::vector<Control> expected = Expected();
    // Guards the table itself: 33 controls up to the ambient light, 3 * 19 for the lights and 8
    // for the shadow make 98.
    ASSERT_EQ(98u, expected.size());
    for (const char* file : {"ZKT Sphere.aex", "Lib/ZKT3BitDepthSupport/ZKT Sphere.ab8"}) {
        SCOPED_TRACE(file);
        const std::vector<std::string> params = Params(file);
        // Has to stop the test on a mismatch, because the pieces are indexed below without a
        // bounds check.
        ASSERT_EQ(expected.size(), params.size());
        for (const Control& c : expected) {
            const std::string& p = params[size_t(c.index)];
            SCOPED_TRACE(p);
            // Position 0 ties the match to the start of the piece, so index, name and type must
            // come first and in this order.
            EXPECT_EQ(0u, p.find("{\"index\": " + std::to_string(c.index) + ", " +
                                 Quoted("name", c.name) + ", " + Quoted("type", c.type)));
            // The host ID of control i is i.
            EXPECT_NE(std::string::npos, p.find("\"id\": " + std::to_string(c.index) + ","));
            // These may stand anywhere in the piece, so their order in the table does not matter.
            for (const std::string& field : c.more)
                EXPECT_NE(std::string::npos, p.find(field)) << field;
            // Every control after the header starts collapsed; the
            // geometry asks for 0x100 besides.
            const bool geometry = c.index == 10 || (c.index >= 13 && c.index <= 16);
            // Leaves out the input layer, the header and the layer controls, whose flags are not
            // compared.
            if (c.index >= 2 && c.type != "layer") {
                // The flags are printed in decimal: 32 is 0x20, the collapsed flag, and 288 is
                // 0x100 + 0x20. The larger value is expected for the position, the scale and the
                // three angles, but not for "Position Z" or "Wrap Percentage". The comma keeps 32
                // from matching a longer number.
                EXPECT_NE(std::string::npos,
                          p.find(std::string("\"flags\": ") + (geometry ? "288" : "32") + ","));
            }
        }
    }
}

TEST(SphereHost, TheRegistration) {
    for (const char* file : {"ZKT Sphere.aex", "Lib/ZKT3BitDepthSupport/ZKT Sphere.ab8"}) {
        SCOPED_TRACE(file);
        const std::string text = ParamsJson(file);
        // The two files' global flags differ by 0x02000000, the After Effects SDK's bit for deep
        // colour awareness, which only the .aex is expected to set. The extension tells them apart
        // because both base names are the same.
        const bool deep = std::string(file).find(".aex") != std::string::npos;
        EXPECT_NE(std::string::npos,
                  text.find(Quoted("category", "ZKT3 Distortion & Perspective")));
        EXPECT_NE(std::string::npos, text.find(Quoted("match_name", "ZKT3Sphere")));
        EXPECT_NE(std::string::npos, text.find("\"version_code\": 1576449,")); // 0x00180E01
        // 0x06008013 and 0x04008013.
        EXPECT_NE(std::string::npos, text.find(std::string("\"global_out_flags\": ") +
                                               (deep ? "100696083" : "67141651")));
    }
}

} // namespace
