// Star Matte as the host sees it beyond its frames: registration, about
// text and control IDs, a user abort, the panel's supervision, the choke's
// slider under Final Cut Pro and the radial matte in fields (both through
// zkt-host, as the wrappers hold for the process).
#include "OneFrame.h"
#include "PluginModule.h"
#include "PngImage.h"
#include "SupervisedEffect.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The plug-in exists only as an .ab8 file, which the registration test confirms by requiring that
// no .aex lies beside it, so each path and each SupervisedEffect here has to give that extension.
const std::string kAb8 = std::string(ZKT_EFFECT_PLUGIN_DIR) + "/ZKT Star Matte.ab8";

// Host indexes of the rows.
enum Row {
    // These index Outcome::definitions directly, so a control added or moved in the effect shifts
    // the values after it. A variance's destinations repeat every three rows as destination,
    // amount and skip: from kDestination21 at 48, the third destination is at 54, its amount at 55
    // and its skip at 56. Variance 2 lies 15 rows after variance 1.
    kFocusInside = 6,
    kRadius = 7,
    kOutsideFalloff = 8,
    kSplitSeed = 25,
    kSplitStart = 26,
    kSeed1 = 31,
    kStart1 = 32,
    kDestination11 = 33,
    kAmount11 = 34,
    kSkip11 = 35,
    kSeed2 = 46,
    kStart2 = 47,
    kDestination21 = 48,
    kAmount23 = 55,
    kSkip23 = 56
};

// An opaque gradient small enough that no channel wraps in its byte: red ends at 12 * 19 = 228 and
// green at 20 * 11 = 220.
oneframe::Request Frame() {
    oneframe::Request r;
    r.path = kAb8;
    r.width = 20;
    r.height = 12;
    r.paint = [](int32_t x, int32_t y, uint8_t argb[4]) {
        argb[0] = 255;
        argb[1] = uint8_t(12 * x);
        argb[2] = uint8_t(20 * y);
        argb[3] = 70;
    };
    return r;
}

TEST(StarMatteHost, RegistrationAboutAndControls) {
    const auto pipl = zkthost::ReadPluginPipl(kAb8);
    ASSERT_TRUE(pipl);
    EXPECT_EQ(0x4008015u, pipl->globalFlags);
    EXPECT_EQ("ZKT Star Matte", pipl->name);
    EXPECT_EQ("ZKT3 Keys & Matte", pipl->category);
    EXPECT_EQ("ZKT3Star Matte", pipl->matchName);
    EXPECT_EQ(0x180E01u, pipl->version);
    EXPECT_FALSE(fs::exists(std::string(ZKT_EFFECT_PLUGIN_DIR) + "/ZKT Star Matte.aex"));
    oneframe::Request r = Frame();
    r.about = true;
    const oneframe::Outcome o = oneframe::Render(r);
    ASSERT_EQ(0, o.status) << o.message;
    // The name and version are joined without a space. Text with no line break fails too, because
    // npos + 1 is 0 and the comparison then sees an empty string.
    EXPECT_EQ("ZKT Star Matte3.0\n", o.about.substr(0, o.about.find('\n') + 1));
    // The count is asserted before the indexing below, which reads up to the last entry, 69.
    ASSERT_EQ(70u, o.definitions.size());
    EXPECT_EQ(0x4F000F, o.definitions[2].uu.id);
    EXPECT_EQ(0x5F0004, o.definitions[69].uu.id);
    // The destinations start at "Thickness" and "Focus Intensity", the
    // others "Off" (host popups count from 1).
    EXPECT_EQ(2, o.definitions[kDestination11].u.pd.value);
    EXPECT_EQ(4, o.definitions[kDestination21].u.pd.value);
    // Three rows on from the first destination is the second destination of variance 1.
    EXPECT_EQ(1, o.definitions[kDestination11 + 3].u.pd.value);
}

TEST(StarMatteHost, AUserAbortAnswersTheCancel) {
    // The counts move the abort to different points of the render, and the non-default corrections
    // give it work beyond the burst. The cancel has to come back as the same status from each.
    for (int32_t after : {0, 1, 2, 4}) {
        oneframe::Request r = Frame();
        r.settings = {"Gamma=2", "Choke=3", "Alpha Offset=5"};
        r.abortAfter = after;
        EXPECT_EQ(517, oneframe::Render(r).status) << "after " << after;
    }
}

TEST(StarMatteSupervision, UniformFocusHidesTheFalloffs) {
    SupervisedEffect e("ZKT Star Matte", ".ab8");
    // Switching on and then off checks both directions, as the rows must also regain their own
    // names.
    e.Set("Uniform Angular Focus=1");
    for (int row : {kFocusInside, kRadius, kOutsideFalloff})
        e.Expect(row, kOff);
    e.Set("Uniform Angular Focus=0");
    e.Expect(kFocusInside, "Focus Inside Falloff");
    e.Expect(kRadius, "Focus Radius");
    e.Expect(kOutsideFalloff, "Focus Outside Falloff");
}

// One effect instance lives through the whole test, so each popup change starts from the state the
// previous one left, as it would in a panel.
TEST(StarMatteSupervision, VarianceTypesAndDestinations) {
    SupervisedEffect e("ZKT Star Matte", ".ab8");
    struct Type {
        const char* item;
        const char* first;
        const char* second;
    };
    // A null-like kOff in the second column marks types that use a single row; the first row stays
    // visible for all five types and only changes its label.
    const Type types[] = {{"Fractal", "Multiplier", "Start"},
                          {"Sine", "Frequency", "Phase"},
                          {"Spectrum 3", "Frequency", "Phase"},
                          {"Constant", "Amount", kOff},
                          {"Noise", "Seed", kOff}};
    const struct {
        const char* popup;
        int first, second;
    } groups[] = {{"Split Variance Type", kSplitSeed, kSplitStart},
                  {"Variance 1 Type", kSeed1, kStart1},
                  {"Variance 2 Type", kSeed2, kStart2}};
    for (const auto& g : groups)
        for (const Type& t : types) {
            SCOPED_TRACE(std::string(g.popup) + " " + t.item);
            e.Set(std::string(g.popup) + "=" + t.item);
            e.Expect(g.first, t.first);
            e.Expect(g.second, t.second);
        }
    e.Set("Variance 2 Destination 3=Angle");
    e.Expect(kAmount23, "Amount");
    e.Expect(kSkip23, "Skip");
    e.Set("Variance 2 Destination 3=Off");
    e.Expect(kAmount23, kOff);
    e.Expect(kSkip23, kOff);
    // Variance 1's first destination was never touched and starts at an item other than "Off", so
    // its rows must have survived the changes made to variance 2.
    e.Expect(kAmount11, "Amount");
    e.Expect(kSkip11, "Skip");
}

// zkt-host in a process of its own; false with its message on failure.
bool RunHost(const std::string& args, const std::string& log, std::string& output) {
    // The arguments reach the shell as they are, so callers quote names and paths that contain
    // spaces. Error output joins the log, which is how a failed run's message ends up in output.
    const std::string command = "'" ZKT_TEST_HOST "' --plugins '" ZKT_EFFECT_PLUGIN_DIR "' " +
                                args + " > '" + log + "' 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream in(log);
    output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return status == 0;
}

TEST(StarMatteHost, TheChokeSliderReachesFurtherUnderFinalCut) {
    const std::string log =
        ::testing::TempDir() + "/star_matte_params_" + std::to_string(getpid()) + ".json";
    for (const auto& [wrapper, slider] :
         {std::pair<std::string, int>{"", 20}, {"--wrapper fcp", 100}}) {
        std::string json;
        ASSERT_TRUE(RunHost(wrapper + " --json params 'ZKT Star Matte'", log, json)) << json;
        // Only the slider's travel depends on the wrapper; the valid range stays at -200 to 200.
        // The closing comma keeps a maximum of 20 from matching 200.
        const std::string choke = "\"index\": 69, \"name\": \"Choke\", \"type\": \"slider\", "
                                  "\"min\": -200, \"max\": 200, \"slider_min\": -" +
                                  std::to_string(slider) +
                                  ", \"slider_max\": " + std::to_string(slider) + ",";
        EXPECT_NE(std::string::npos, json.find(choke)) << wrapper << json;
    }
}

// The rows and columns of a frame that hold any lit pixel.
void LitExtent(const std::string& path, int& rows, int& columns) {
    // ASSERT_TRUE returns without a value, so this function must be void and gives its counts back
    // through references.
    zkthost::PngFrame png;
    std::string error;
    ASSERT_TRUE(png.Read(path, error)) << error;
    const PF_LayerDef* w = png.World(false);
    std::vector<bool> lit(size_t(w->width), false);
    rows = 0;
    for (int32_t y = 0; y < w->height; ++y) {
        // Rows are stepped by rowbytes rather than by width, since a row may be padded.
        const auto* row = reinterpret_cast<const PF_Pixel*>(static_cast<const char*>(w->data) +
                                                            ptrdiff_t(y) * w->rowbytes);
        bool any = false;
        for (int32_t x = 0; x < w->width; ++x)
            if (row[x].red > 128) {
                any = true;
                // Columns are collected over the whole frame, so one lit in several rows still
                // counts once.
                lit[size_t(x)] = true;
            }
        rows += any;
    }
    columns = 0;
    for (bool b : lit)
        columns += b;
}

// Fields double the vertical distance: the solid disc of the radial matte
// is half as tall.
TEST(StarMatteHost, FieldsHalveTheRadialMatte) {
    const std::string folder =
        (fs::temp_directory_path() / ("zkt_star_fields_" + std::to_string(getpid()))).string();
    fs::create_directories(folder + "/home");
    // A flat opaque picture is enough, because the matte view shows the disc and not the source's
    // colours.
    std::vector<PF_Pixel> pixels(48 * 32, PF_Pixel{255, 40, 90, 160});
    PF_LayerDef world = {};
    world.width = 48;
    world.height = 32;
    world.rowbytes = 48 * 4;
    world.data = pixels.data();
    std::string error;
    ASSERT_TRUE(zkthost::PngFrame::Write(folder + "/in.png", world, error)) << error;
    int rows[2], columns[2];
    const char* fields[] = {"off", "upper"};
    for (int i = 0; i < 2; ++i) {
        std::string message;
        // Both passes use the same wrapper and settings and differ only in the fields option, so
        // any change in extent comes from the fields.
        ASSERT_TRUE(RunHost("--wrapper avx render 'ZKT Star Matte' -i '" + folder +
                                "/in.png' -o '" + folder + "/out.png' --bpc 8 --fields " +
                                fields[i] +
                                " --set Count=0 --set 'Radial Matte On=1' --set 'Inside "
                                "Radius=20' --set 'Inside Blend=0' --set 'Apply Mode=View Matte'",
                            folder + "/log.txt", message))
            << message;
        // Measured inside the loop because the next pass writes to the same out.png.
        LitExtent(folder + "/out.png", rows[i], columns[i]);
    }
    fs::remove_all(folder);
    // A radius of 9.6 pixels about (24, 16), by squared distances averaged
    // over the pixel's edges: 20 rows and columns on a frame; with the rows
    // twice as far apart, 10 rows, and the widest row no longer reaches the
    // outermost columns.
    EXPECT_EQ(20, rows[0]);
    EXPECT_EQ(20, columns[0]);
    // The limit is 9.6 squared, 92.16. With rows doubled, the fifth row from the centre spans 8 to
    // 10 and gives (0 + 1 + 64 + 100) / 2 = 82.5, inside; the sixth gives 122.5, outside. Five
    // rows on each side make 10.
    EXPECT_EQ(10, rows[1]);
    // The tenth column from the centre gives (81 + 100 + 0 + 1) / 2 = 91 on a frame, just inside,
    // but (81 + 100 + 0 + 4) / 2 = 92.5 in fields, just outside, so one column is lost on each
    // side.
    EXPECT_EQ(18, columns[1]);
}

} // namespace
