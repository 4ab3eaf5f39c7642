// The texture effects as the host sees them beyond their frames: their
// registration, about text and control lists, the greying of Scale Y and of
// the spot rows, Final Cut Pro's slider ranges, and the offset point of an
// effect's very first object in a process.
#include "HostInputFrame.h"
#include "OneFrame.h"
#include "PluginModule.h"
#include "SupervisedEffect.h"
#include "PngImage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// Where one effect keeps the rows the tests look at. The row numbers index the parameter list
// directly, and inserting or removing a control before one of them shifts every later number.
struct Texture {
    const char* file;
    const char* name;
    size_t controls;
    int spotRow, lightTypeRow, lockRow, scaleYRow;
    // Only a table entry with an eighth value replaces this label. Tests also build settings from
    // it, such as "Lock to Scale X=0", so it must match the control's name to the letter.
    const char* lock = "Lock to Scale X";
};
// File and display name differ for "ZKT Wood" and "ZKT Fractal Knots", so both are listed. Wooden
// Planks has other rows before its offset and lock, and the tests below recognise it by its 56
// controls. In every entry the light type sits five rows above the first spot row.
const Texture kTextures[] = {
    {"ZKT Wooden Planks", "ZKT Wooden Planks", 56, 39, 34, 20, 22},
    {"ZKT Wood", "ZKT Wood Grain", 36, 25, 20, 3, 5},
    {"ZKT Granite", "ZKT Granite", 43, 32, 27, 3, 5},
    {"ZKT Fractal Knots", "ZKT Fractal Noise", 42, 31, 26, 3, 5},
    {"ZKT Veined Marble", "ZKT Veined Marble", 38, 27, 22, 3, 5},
    {"ZKT Weave", "ZKT Weave", 35, 24, 19, 3, 5},
    {"ZKT Reptilian", "ZKT Reptilian", 37, 26, 21, 3, 5, "Lock to X Scale"}};

std::string Aex(const char* file) {
    return std::string(ZKT_EFFECT_PLUGIN_DIR) + "/" + file + ".aex";
}

// Reads the registration resource of both builds of each effect, then renders the deep one once to
// get its about text and parameter definitions. The later checks index those definitions by the
// table's rows.
TEST(TextureEffects, RegistrationAboutAndControls) {
    for (const Texture& t : kTextures) {
        SCOPED_TRACE(t.file);
        const auto deep = zkthost::ReadPluginPipl(Aex(t.file));
        const auto eight = zkthost::ReadPluginPipl(std::string(ZKT_EFFECT_PLUGIN_DIR) +
                                                   "/Lib/ZKT3BitDepthSupport/" + t.file + ".ab8");
        // Both are dereferenced below, so a file that gives no resource has to end the test here.
        ASSERT_TRUE(deep && eight);
        // The two builds differ in one bit, 0x2000000, which only the deep one sets.
        EXPECT_EQ(0x6008011u, deep->globalFlags);
        EXPECT_EQ(0x4008011u, eight->globalFlags);
        for (const zkthost::PiplInfo& p : {*deep, *eight}) {
            EXPECT_EQ(t.name, p.name);
            EXPECT_EQ("ZKT3 Generators", p.category);
            // Skipping four characters drops "ZKT " with its space: "ZKT Wood Grain" must register
            // as "ZKT3Wood Grain".
            EXPECT_EQ(std::string("ZKT3") + (t.name + 4), p.matchName);
        }
        oneframe::Request r;
        r.path = Aex(t.file);
        r.about = true;
        const oneframe::Outcome o = oneframe::Render(r);
        ASSERT_EQ(0, o.status) << o.message;
        EXPECT_EQ(0x180E01u, o.version);
        // The version follows the name without a space, as in "ZKT Weave3.0". Only the first line
        // is compared. Without a line break, find gives npos, adding 1 wraps it to 0, and the
        // empty string fails the comparison.
        EXPECT_EQ(std::string(t.name) + "3.0\n", o.about.substr(0, o.about.find('\n') + 1));
        EXPECT_EQ(t.controls, o.definitions.size());
        // Offset XY is the point over the offset's two coordinates.
        const int offsetRow = t.controls == 56 ? 19 : 2;
        EXPECT_EQ(PF_Param_POINT, o.definitions[offsetRow].param_type);
        EXPECT_EQ(0x07D10097, o.definitions[offsetRow].uu.id);
        // The lock and the light type are supervised and fixed over time.
        const PF_ParamDef& lock = o.definitions[size_t(t.lockRow)];
        const PF_ParamDef& light = o.definitions[size_t(t.lightTypeRow)];
        EXPECT_STREQ(t.lock, lock.name);
        EXPECT_EQ(PF_Param_CHECKBOX, lock.param_type);
        EXPECT_EQ(1, lock.u.bd.dephault);
        // The mask demands both bits and leaves the other flags free.
        EXPECT_EQ(0x42, lock.flags & 0x42);
        EXPECT_STREQ("Light Type", light.name);
        EXPECT_EQ(PF_Param_POPUP, light.param_type);
        EXPECT_EQ(3, light.u.pd.num_choices);
        EXPECT_EQ(0x42, light.flags & 0x42);
        EXPECT_STREQ("Scale Y", o.definitions[size_t(t.scaleYRow)].name);
        EXPECT_STREQ("Spot XY", o.definitions[size_t(t.spotRow)].name);
        EXPECT_EQ(PF_Param_POINT, o.definitions[size_t(t.spotRow)].param_type);
        // "Apply Mode" is four rows above the light type, for Weave 19 - 4 = 15, except in Wooden
        // Planks, where it comes after the lighting rows at 53.
        const PF_ParamDef& mode = o.definitions[t.controls == 56 ? 53 : size_t(t.lightTypeRow) - 4];
        EXPECT_STREQ("Apply Mode", mode.name);
        EXPECT_EQ(27, mode.u.pd.num_choices);
    }
}

// Live gives one character per row asked for, "+" for live and "-" for greyed. One instance goes
// through all the settings, so the spot rows must also grey again after having been live.
TEST(TextureEffects, ScaleLockAndSpotRows) {
    for (const Texture& t : kTextures) {
        SCOPED_TRACE(t.file);
        SupervisedEffect e(t.file);
        const int spot[] = {t.spotRow, t.spotRow + 1, t.spotRow + 2};
        e.Set("Light Type=Point");
        EXPECT_EQ("---", e.Live({spot[0], spot[1], spot[2]}));
        // Nothing has touched the lock yet: its default of 1 is what greys Scale Y here.
        EXPECT_EQ("-", e.Live({t.scaleYRow}));
        e.Set("Light Type=Spot");
        EXPECT_EQ("+++", e.Live({spot[0], spot[1], spot[2]}));
        e.Set("Light Type=Distant");
        EXPECT_EQ("---", e.Live({spot[0], spot[1], spot[2]}));
        e.Set(std::string(t.lock) + "=0");
        EXPECT_EQ("+", e.Live({t.scaleYRow}));
        // Greyed rows keep their names.
        EXPECT_STREQ("Spot Light Angle", e.Def(spot[1]).name);
    }
}

TEST(TextureEffects, SecondColourRowsFollowTheirCheckbox) {
    SupervisedEffect e("ZKT Fractal Knots");
    // Off comes first, so that the second half proves the five rows come back to life and were not
    // merely live from the start.
    e.Set("Use Color 2=0");
    EXPECT_EQ("-----", e.Live({15, 16, 17, 18, 19}));
    e.Set("Use Color 2=1");
    EXPECT_EQ("+++++", e.Live({15, 16, 17, 18, 19}));
}

// The two texture effects without bump mapping: their own offset point and
// lock, the rows a new instance starts with, and the lock's greying.
TEST(TextureEffects, PlainTexturesControlsAndLock) {
    // Only the lock's label and two rows vary: "Opacity" and "Source Alpha" stand at 15 and 16 in
    // both effects, but in opposite order. The other rows checked in the loop are shared.
    struct Plain {
        const char* file;
        const char* lock;
        int opacityRow, sourceAlphaRow;
    };
    for (const Plain& p : {Plain{"ZKT Mixed Colors", "Lock to Scale X", 16, 15},
                           Plain{"ZKT Cloth", "Lock to X Scale", 15, 16}}) {
        SCOPED_TRACE(p.file);
        const auto pipl = zkthost::ReadPluginPipl(Aex(p.file));
        ASSERT_TRUE(pipl);
        EXPECT_EQ(0x6008011u, pipl->globalFlags);
        oneframe::Request r;
        r.path = Aex(p.file);
        r.about = true;
        const oneframe::Outcome o = oneframe::Render(r);
        ASSERT_EQ(0, o.status) << o.message;
        ASSERT_EQ(19u, o.definitions.size());
        EXPECT_EQ(PF_Param_POINT, o.definitions[2].param_type);
        // Not the 0x07D10097 that the bump-mapped textures use for their offset point.
        EXPECT_EQ(0x07D10065, o.definitions[2].uu.id);
        EXPECT_STREQ(p.lock, o.definitions[3].name);
        EXPECT_EQ(0x07D10066, o.definitions[3].uu.id);
        EXPECT_EQ(0x42, o.definitions[3].flags & 0x42);
        EXPECT_STREQ("Opacity", o.definitions[size_t(p.opacityRow)].name);
        EXPECT_STREQ("Source Alpha", o.definitions[size_t(p.sourceAlphaRow)].name);
        EXPECT_STREQ("Apply Mode", o.definitions[17].name);
        EXPECT_EQ(27, o.definitions[17].u.pd.num_choices);
        SupervisedEffect e(p.file);
        // The lock is set outright in both directions, so this check does not depend on its
        // default.
        e.Set(std::string(p.lock) + "=1");
        EXPECT_EQ("-", e.Live({5}));
        e.Set(std::string(p.lock) + "=0");
        EXPECT_EQ("+", e.Live({5}));
    }
    oneframe::Request r;
    r.path = Aex("ZKT Mixed Colors");
    r.about = true;
    const oneframe::Outcome mixed = oneframe::Render(r);
    ASSERT_EQ(19u, mixed.definitions.size());
    EXPECT_STREQ("Contrast", mixed.definitions[8].name);
    // Slider values are 16.16 fixed point, so 25 is stored as 25 x 65536 = 1638400.
    EXPECT_EQ(25 << 16, mixed.definitions[8].u.fd.dephault);
    r.path = Aex("ZKT Cloth");
    const oneframe::Outcome cloth = oneframe::Render(r);
    ASSERT_EQ(19u, cloth.definitions.size());
    EXPECT_EQ(5, cloth.definitions[6].u.pd.num_choices);
    EXPECT_EQ(196, cloth.definitions[7].u.cd.dephault.red);
    EXPECT_EQ(64, cloth.definitions[7].u.cd.dephault.green);
    EXPECT_EQ(64, cloth.definitions[7].u.cd.dephault.blue);
    // 0.8 has no exact 16.16 value (0.8 x 65536 = 52428.8). The tolerance of 1e-4 is about six
    // steps.
    EXPECT_NEAR(0.8, cloth.definitions[10].u.fd.dephault / 65536.0, 1e-4);
}

// zkt-host runs in a process of its own: the dictionaries are process state.
std::string RunHost(const std::string& arguments, const std::string& log) {
    // The quotes keep paths with spaces whole; callers must quote names inside their own
    // arguments. Each run overwrites the log, so the text returned is that run's alone, with its
    // error output mixed in.
    const std::string command = "'" ZKT_TEST_HOST "' --plugins '" ZKT_EFFECT_PLUGIN_DIR "' " +
                                arguments + " > '" + log + "' 2>&1";
    EXPECT_EQ(0, std::system(command.c_str())) << command;
    std::ifstream in(log);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The exact text the host prints for one slider, so key order and spacing count. The comma at the
// end keeps a maximum of 100 from matching the start of 1000.
std::string Slider(int index, const char* name, int min, int max, int sliderMin, int sliderMax) {
    return "\"index\": " + std::to_string(index) + ", \"name\": \"" + name +
           "\", \"type\": \"slider\", \"min\": " + std::to_string(min) +
           ", \"max\": " + std::to_string(max) + ", \"slider_min\": " + std::to_string(sliderMin) +
           ", \"slider_max\": " + std::to_string(sliderMax) + ",";
}

TEST(TextureEffects, FinalCutSliderRanges) {
    // The process number keeps test programs running at the same time from writing to one log.
    const std::string log =
        ::testing::TempDir() + "/texture_params_" + std::to_string(getpid()) + ".json";
    // One slider with its fixed limits, min and max, which hold in both runs, and the upper end of
    // its visible range without and with the Final Cut Pro wrapper.
    struct Row {
        const char* file;
        int index;
        const char* name;
        int min, max, plain, fcp; // the slider's low end is -high where min < 0
    };
    const Row rows[] = {{"ZKT Wood", 23, "Light Intensity", 0, 1000, 200, 400},
                        {"ZKT Wood", 33, "Bump Height", -1000, 1000, 100, 400},
                        {"ZKT Wooden Planks", 37, "Light Intensity", 0, 1000, 200, 400},
                        {"ZKT Granite", 30, "Light Intensity", 0, 1000, 200, 400},
                        {"ZKT Veined Marble", 12, "Vein Thickness", 0, 15, 10, 15},
                        {"ZKT Veined Marble", 35, "Bump Height", -1000, 1000, 100, 400},
                        {"ZKT Weave", 22, "Light Intensity", 0, 1000, 200, 400},
                        {"ZKT Reptilian", 24, "Light Intensity", 0, 1000, 200, 400},
                        {"ZKT Reptilian", 10, "Spot Density", 0, 100, 100, 100},
                        {"ZKT Cloth", 10, "Thread Depth", 0, 10, 2, 10},
                        // Fractal Noise always takes the narrower sliders.
                        {"ZKT Fractal Knots", 29, "Light Intensity", 0, 1000, 200, 200},
                        {"ZKT Fractal Knots", 39, "Bump Height", -1000, 1000, 100, 100}};
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.file) + " " + r.name);
        for (bool fcp : {false, true}) {
            // Wood's "Bump Height" can go below 0, so its slider runs from -100 to 100, and from
            // -400 to 400 under the wrapper. "Vein Thickness" cannot, and goes from 0 to 10 or 0
            // to 15.
            const int high = fcp ? r.fcp : r.plain;
            const std::string json = RunHost(
                std::string(fcp ? "--wrapper fcp " : "") + "--json params '" + r.file + "'", log);
            EXPECT_NE(std::string::npos,
                      json.find(Slider(r.index, r.name, r.min, r.max, r.min < 0 ? -high : 0, high)))
                << json;
        }
    }
}

// The controls of an effect's very first object in a process: the 8-bit
// twin makes its first one for a forwarded call, and the bump map declares
// the offset point's ID as a colour. Each build runs in a process of its own
// (the dictionaries are process state), as a death test re-runs the program.
void FirstObjectBuildsTheOffsetPoint(const std::string& path) {
    // Each way out has its own exit code: 2 for a module that does not load, 3 for a failed
    // parameter setup, 1 for a wrong type or ID at the offset row, 0 for success. The function
    // must end the process and never return, as the death test waits for an exit.
    zkthost::PluginModule module(path);
    if (!module.Loaded())
        std::exit(2);
    zkthost::EffectInstance instance(module.Entry(), zkthost::HostOptions());
    if (instance.Send(PF_Cmd_PARAMS_SETUP) != 0)
        std::exit(3);
    // The effect's name is part of the path in both builds, so the path alone tells which row to
    // look at.
    const int row = path.find("Wooden Planks") != std::string::npos ? 19 : 2;
    const PF_ParamDef& d = instance.Params().Definition(row);
    std::exit(d.param_type == PF_Param_POINT && d.uu.id == 0x07D10097 ? 0 : 1);
}

TEST(TextureEffectsDeathTest, FirstObjectInAProcessBuildsTheOffsetPoint) {
    // This style starts the test program anew for each death test. A plain fork would hand the
    // child whatever process state the parent already has.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const Texture& t : kTextures)
        for (const std::string& path :
             {Aex(t.file),
              std::string(ZKT_EFFECT_PLUGIN_DIR) + "/Lib/ZKT3BitDepthSupport/" + t.file + ".ab8"}) {
            SCOPED_TRACE(path);
            // The empty pattern accepts any error output; only the exit code decides.
            EXPECT_EXIT(FirstObjectBuildsTheOffsetPoint(path), ::testing::ExitedWithCode(0), "");
        }
}

// A first frame in a fresh zkt-host process follows the offset point, at
// both depths, shaded or not.
TEST(TextureEffects, FirstFrameInAProcessFollowsTheOffsetPoint) {
    // Each combination of effect, depth and shading is rendered twice, with the offset moved and
    // without, and the two files must differ. Every render is a host process of its own, which
    // makes each one a first frame.
    const std::string dir = ::testing::TempDir();
    const std::string in = dir + "/texture_in.png";
    std::string error;
    ASSERT_TRUE(hostinput::WriteFrame(in, 16, 8, error)) << error;
    const auto read = hostinput::ReadBytes;
    for (const Texture& t : kTextures)
        for (const char* bpc : {"8", "16"})
            for (const char* bump : {"0", "1"}) {
                SCOPED_TRACE(std::string(t.file) + " " + bpc + " bump " + bump);
                const std::string base = std::string("render '") + t.file + "' -i '" + in +
                                         "' --bpc " + bpc + " --set 'Use Bump Map=" + bump + "'";
                const std::string moved = dir + "/texture_moved.png",
                                  plain = dir + "/texture_plain.png";
                RunHost(base + " --set 'Offset XY=3,2' -o '" + moved + "'", dir + "/texture.log");
                RunHost(base + " -o '" + plain + "'", dir + "/texture.log");
                const std::string a = read(moved), b = read(plain);
                // An empty result would also differ from the plain frame and pass the next check,
                // so it is ruled out first.
                ASSERT_FALSE(a.empty());
                EXPECT_NE(a, b);
            }
}

} // namespace
