// Z Space III as the host keeps it: its registration, the persistent IDs,
// precisions and flags of its 127 parameters, the menus and ranges the user
// meets, and the light rows its supervision names and greys out, as the
// host's call log records them.
#include "HostProgram.h"
#include "HostProgramFrames.h"
#include "SupervisedEffect.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr char kFile[] = "ZKT ZSpaceIII";

std::string Params(const std::string& options = "--json") {
    return HostProgramOutput(options, std::string("params '") + kFile + "'");
}

TEST(ZSpaceIIIHost, RegistrationOfBothBuilds) {
    const std::string deep = Params();
    EXPECT_NE(std::string::npos, deep.find("\"name\": \"ZKT Z Space III\""));
    EXPECT_NE(std::string::npos, deep.find("\"match_name\": \"ZKT3Z Space III\""));
    EXPECT_NE(std::string::npos, deep.find("\"category\": \"ZKT3 Distortion & Perspective\""));
    EXPECT_NE(std::string::npos, deep.find("\"version_code\": 1576449,"));       // 0x00180E01
    EXPECT_NE(std::string::npos, deep.find("\"global_out_flags\": 100696083,")); // 0x6008013
    const std::string twin = HostProgramOutput(
        "--json", std::string("params '" ZKT_EFFECT_PLUGIN_DIR "/Lib/ZKT3BitDepthSupport/") +
                      kFile + ".ab8'");
    EXPECT_NE(std::string::npos, twin.find("\"global_out_flags\": 67141651,")); // 0x4008013
    const std::string about = HostProgramOutput("", std::string("about '") + kFile + "'");
    EXPECT_EQ(0u, about.find("ZKT Z Space III3.0\n"));
}

TEST(ZSpaceIIIHost, PersistentIDsPrecisionsAndFlags) {
    const std::string json = Params();
    ASSERT_FALSE(JsonRow(json, 126).empty());
    EXPECT_TRUE(JsonRow(json, 127).empty());
    const struct {
        int index;
        double id;
    } kIDs[] = {{0, 0}, {12, 14}, {36, 136}, {39, 125}, {107, 107}, {112, 135}, {126, 124}};
    for (const auto& r : kIDs)
        EXPECT_EQ(r.id, JsonNumber(JsonRow(json, r.index), "id")) << r.index;
    std::set<int> ids;
    const std::set<int> twoDecimals = {8, 29, 35, 50, 68, 76, 92, 112};
    // The container's transform rows alone carry 0x100.
    const std::set<int> container = {5, 6, 7, 8, 9, 10, 11};
    for (int i = 0; i < 127; ++i) {
        SCOPED_TRACE("row " + std::to_string(i));
        const std::string row = JsonRow(json, i);
        const int id = int(JsonNumber(row, "id"));
        EXPECT_TRUE(ids.insert(id).second) << id;
        EXPECT_GE(id, 0);
        EXPECT_LE(id, 154);
        const double precision = JsonNumber(row, "precision");
        if (precision != 1e30)
            EXPECT_EQ(twoDecimals.count(i) ? 2 : 1, precision);
        else
            EXPECT_EQ(0u, twoDecimals.count(i));
        const int flags = int(JsonNumber(row, "flags"));
        EXPECT_EQ(container.count(i) != 0, (flags & 0x100) != 0);
        // Under 'FXTC' every row after the header starts collapsed.
        EXPECT_EQ(i >= 2, (flags & 0x20) != 0);
    }
    // Supervised: the locked Y scales, the shadow popup, the layers and
    // the lock and light switches.
    for (int i : {4, 6, 14, 21, 24, 26, 33, 44, 62, 74, 86, 107})
        EXPECT_NE(0, int(JsonNumber(JsonRow(json, i), "flags")) & 0x40) << i;
    for (int i : {5, 25, 109, 110})
        EXPECT_EQ(0, int(JsonNumber(JsonRow(json, i), "flags")) & 0x40) << i;
    const std::string other = HostProgramOutput("--json --app ABCD", "params 'ZKT ZSpaceIII'");
    for (int i = 0; i < 127; ++i)
        EXPECT_EQ(0, int(JsonNumber(JsonRow(other, i), "flags")) & 0x20) << i;
}

TEST(ZSpaceIIIHost, MenusRangesAndNames) {
    const std::string json = Params();
    const std::string distance = JsonRow(json, 112);
    EXPECT_EQ(10000, JsonNumber(distance, "max"));
    EXPECT_EQ(5, JsonNumber(distance, "slider_max"));
    const std::vector<std::string> light = JsonChoices(JsonRow(json, 122));
    ASSERT_EQ(22u, light.size());
    EXPECT_EQ("Transparency", light.back());
    for (int row : {41, 59, 83, 104}) {
        const std::vector<std::string> modes = JsonChoices(JsonRow(json, row));
        ASSERT_EQ(27u, modes.size()) << row;
        EXPECT_EQ("50 50 Mix", modes.back());
        EXPECT_EQ(std::vector<std::string>(light.begin(), light.end() - 1),
                  std::vector<std::string>(modes.begin(), modes.begin() + 21));
    }
    EXPECT_EQ(2u, JsonChoices(JsonRow(json, 23)).size()); // Plane 1 cannot follow itself
    EXPECT_EQ(3u, JsonChoices(JsonRow(json, 46)).size());
    // The groups show their bare names.
    for (const auto& [row, name] : std::vector<std::pair<int, std::string>>{{3, "Container"},
                                                                            {13, "Shadows"},
                                                                            {22, "Plane 1"},
                                                                            {45, "Plane 2"},
                                                                            {63, "Sphere 1"},
                                                                            {87, "Sphere 2"},
                                                                            {108, "Light"}})
        EXPECT_NE(std::string::npos, JsonRow(json, row).find("\"name\": \"" + name + "\"")) << row;
}

// The updates one supervision handed the host: row, name and greyed out.
struct Update {
    int row;
    std::string name;
    bool disabled;
    bool operator==(const Update& o) const {
        return row == o.row && name == o.name && disabled == o.disabled;
    }
};
std::vector<Update> Updates(SupervisedEffect& e) {
    std::vector<Update> u;
    for (const zkthost::CallRecord& c : e.instance->Calls())
        if (c.kind == zkthost::CallRecord::UpdateParamUI)
            u.push_back({c.index, c.name, (c.flags & PF_PUI_DISABLED) != 0});
    return u;
}
void PrintTo(const Update& u, std::ostream* os) {
    *os << u.row << " \"" << u.name << "\"" << (u.disabled ? " off" : "");
}

// The light rows by type and source, in the order the host is told, after
// the locked Y scales' updates.
TEST(ZSpaceIIIHost, SupervisionOfTheLight) {
    SupervisedEffect e(kFile);
    e.Set("Light Type=Spotlight");
    e.Set("Source=Directional");
    const std::vector<Update> spot = {
        {6, "Scale Y Container", true},  {26, "Y Scale Plane 1", true},
        {118, "Intensity", false},       {119, "Unused", true},
        {121, "Falloff", false},         {115, "Target", false},
        {116, "Cone Width", false},      {117, "Unused", true},
        {111, "Unused", true},           {112, "Light Distance", false},
        {113, "Light Elevation", false}, {114, "Light Direction", false}};
    EXPECT_EQ(spot, Updates(e));
    e.Set("Light Type=Diffuse-Specular");
    e.Set("Source=XYZ");
    e.Expect(118, "Diffuse Light");
    e.Expect(119, "Specular Light");
    e.Expect(121, "Specular Falloff");
    e.Expect(111, "Light Source XY");
    e.Expect(112, "Light Distance Z");
    for (int row : {115, 116, 117, 113, 114})
        e.Expect(row, kOff);
    e.Set("Light Type=Zorov Evazu");
    e.Expect(116, "Sweep Width");
    e.Expect(117, "Sweep Angle");
    e.Set("Light Type=Spotlight");
    e.Expect(116, "Cone Width");
    e.Expect(117, kOff);
    // No value changes.
    EXPECT_EQ(2, e.Def(109).u.pd.value);
    EXPECT_EQ(20L << 16, e.Def(116).u.fd.value);
}

TEST(ZSpaceIIIHost, TheLockedScalesFollowTheirLocks) {
    SupervisedEffect e(kFile);
    e.Set("Lock Scale#1=0");
    EXPECT_EQ("+-", e.Live({6, 26}));
    e.Set("Lock Scale#2=0");
    EXPECT_EQ("++", e.Live({6, 26}));
    e.Set("Lock Scale#1=1");
    EXPECT_EQ("-+", e.Live({6, 26}));
    EXPECT_STREQ("Scale Y Container", e.Def(6).name);
}

// Without the suite, and under Final Cut Pro's and Avid's wrappers, nothing
// is renamed or greyed out; with the suite "Spotlight" greys out the
// specular row.
TEST(ZSpaceIIIHost, WithoutTheSuiteOrUnderOtherHostsNothingChanges) {
    const std::string command = std::string("params '") + kFile + "' --set 'Light Type=Spotlight'";
    const std::string supervised = HostProgramOutput("--json", command);
    EXPECT_NE(std::string::npos, JsonRow(supervised, 119).find("\"name\": \"Unused\""));
    EXPECT_NE(std::string::npos, JsonRow(supervised, 119).find("\"disabled\": true"));
    for (const char* options :
         {"--json --without-suite param-utils", "--json --wrapper fcp", "--json --wrapper avx"}) {
        SCOPED_TRACE(options);
        const std::string json = HostProgramOutput(options, command);
        for (int row : {111, 112, 113, 114, 115, 116, 117, 118, 119, 121})
            EXPECT_NE(std::string::npos, JsonRow(json, row).find("\"disabled\": false")) << row;
        EXPECT_NE(std::string::npos, JsonRow(json, 119).find("\"name\": \"Specular Intensity\""));
        EXPECT_NE(std::string::npos,
                  JsonRow(json, 111).find("\"name\": \"Source XY Spotlight 1\""));
    }
}

// zkt-host render as a user runs it, the layers from their own files:
// "View" "Sphere 1" draws the first sphere alone, at both depths alike.
TEST(ZSpaceIIIHost, TheHostProgramRendersOneLayerAlone) {
    const std::string dir = ::testing::TempDir() + "/zspace3_host_program";
    std::filesystem::create_directories(dir);
    const std::string input = hostframes::WriteTinted(dir, "plane1", 20),
                      plane2 = hostframes::WriteTinted(dir, "plane2", 90),
                      sphere = hostframes::WriteTinted(dir, "sphere1", 160);
    std::vector<PF_Pixel> frames[2];
    for (int depth : {8, 16}) {
        SCOPED_TRACE(depth);
        const std::vector<PF_Pixel>& f = frames[depth == 16] =
            hostframes::Render(dir, kFile, input, depth,
                               "--layer 'Plane 2=" + plane2 + "' --layer 'Sphere 1=" + sphere +
                                   "' --set 'View=Sphere 1' --set 'Scale Sphere 1=60'");
        ASSERT_EQ(size_t(16 * 12), f.size());
        EXPECT_EQ(255, f[6 * 16 + 8].alpha); // the sphere's centre
        for (int32_t x : {0, 15})            // the planes' corners
            for (int32_t y : {0, 11})
                EXPECT_EQ(0, f[size_t(y * 16 + x)].alpha) << x << "," << y;
    }
    hostframes::ExpectDepthsAgree(frames[0], frames[1]);
}

// At its defaults the effect draws the input as it is, at both depths: its
// last row and column, half clear pixels and nearly clear ones too.
TEST(ZSpaceIIIHost, AtItsDefaultsTheInputIsUnchanged) {
    const std::string dir = ::testing::TempDir() + "/zspace3_identity";
    std::filesystem::create_directories(dir);
    hostframes::ExpectIdentityAtDefaults(dir, kFile);
}

} // namespace
