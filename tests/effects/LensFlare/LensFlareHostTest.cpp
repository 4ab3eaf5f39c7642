// Lens Flare through zkt-host as a user runs it: its controls and their
// defaults, the notice without OpenGL, where the flare sits and how fields
// and a wide pixel aspect squeeze it, the same bytes on Premiere Pro's road
// (whose render thread the unload ends), again in one process and in
// another, and the options dialog of its own file.
#include "HostProgram.h"
#include "RegistryHome.h"
#include "HostCommandLine.h"
#include "PngImage.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const char kEffect[] = "ZKT Lens Flare";
const std::string kOpenGLOn = "3 1\n4 268435456\n5 3\n";
constexpr int kWidth = 96, kHeight = 64;

struct Frame {
    int width = 0, height = 0;
    std::vector<PF_Pixel> pixels;
    const PF_Pixel& At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    int Light(int x, int y) const {
        const PF_Pixel& p = At(x, y);
        return p.red + p.green + p.blue;
    }
};

// Byte for byte.
bool operator==(const Frame& a, const Frame& b) {
    return a.width == b.width && a.height == b.height &&
           std::memcmp(a.pixels.data(), b.pixels.data(), a.pixels.size() * sizeof(PF_Pixel)) == 0;
}

class LensFlareHost : public ::testing::Test {
protected:
    void SetUp() override {
        fScratch = fHome.path() + "/frames";
        fs::create_directories(fScratch);
        Options(kOpenGLOn);
        fInput = Write("black", kWidth, kHeight, [](int, int) { return PF_Pixel{255, 0, 0, 0}; });
    }

    void Options(const std::string& lines) {
        std::ofstream(fHome.path() + "/VornakFX ZKT.ini") << lines;
    }
    std::string OptionsFile() const {
        std::ifstream in(fHome.path() + "/VornakFX ZKT.ini");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::string Write(const std::string& name, int width, int height,
                      const std::function<PF_Pixel(int, int)>& pixel) {
        std::vector<PF_Pixel> pixels;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixels.push_back(pixel(x, y));
        PF_LayerDef world = {};
        world.width = width;
        world.height = height;
        world.rowbytes = width * 4;
        world.data = pixels.data();
        const std::string path = fScratch + "/" + name + ".png";
        std::string error;
        EXPECT_TRUE(zkthost::PngFrame::Write(path, world, error)) << error;
        return path;
    }
    static Frame Read(const std::string& path) {
        Frame f;
        zkthost::PngFrame png;
        std::string error;
        if (!png.Read(path, error)) {
            ADD_FAILURE() << error;
            return f;
        }
        const PF_LayerDef* world = png.World(false);
        f.width = world->width;
        f.height = world->height;
        for (int y = 0; y < world->height; ++y) {
            const auto* row = reinterpret_cast<const PF_Pixel*>(
                static_cast<const char*>(world->data) + ptrdiff_t(y) * world->rowbytes);
            f.pixels.insert(f.pixels.end(), row, row + world->width);
        }
        return f;
    }
    std::vector<std::string> Args(std::vector<std::string> command, const char* app) const {
        std::vector<std::string> args = {"--plugins", ZKT_EFFECT_PLUGIN_DIR, "--app", app};
        args.insert(args.end(), command.begin(), command.end());
        return args;
    }
    Frame Render(std::vector<std::string> extra, const char* app = "FXTC") {
        const std::string out = fScratch + "/out.png";
        fs::remove(out);
        std::vector<std::string> command = {"render", kEffect, "-i",    fInput,
                                            "-o",     out,     "--bpc", "8"};
        command.insert(command.end(), extra.begin(), extra.end());
        std::ostringstream o, e;
        EXPECT_EQ(0, zkthost::RunHostCommandLine(Args(command, app), o, e)) << e.str();
        return Read(out);
    }

    // The same in a zkt-host process of its own: what a host wrapper sets
    // in the engine stays with the process.
    Frame RenderElsewhere(const std::string& options, const std::string& settings) {
        const std::string out = fScratch + "/elsewhere.png";
        fs::remove(out);
        const std::string line = "ZKT_HOME='" + fHome.path() + "' '" ZKT_TEST_HOST "' --plugins '" +
                                 std::string(ZKT_EFFECT_PLUGIN_DIR) + "' " + options + " render '" +
                                 kEffect + "' -i '" + fInput + "' -o '" + out + "' --bpc 8 " +
                                 settings + " > /dev/null 2>&1";
        EXPECT_EQ(0, std::system(line.c_str())) << line;
        return Read(out);
    }

    RegistryHome fHome;
    std::string fScratch;
    std::string fInput;
};

TEST_F(LensFlareHost, ControlsAndDefaults) {
    std::ostringstream o, e;
    ASSERT_EQ(0, zkthost::RunHostCommandLine(Args({"params", kEffect}, "FXTC"), o, e)) << e.str();
    const std::string text = o.str();
    EXPECT_NE(std::string::npos, text.find("ZKT Lens Flare (ZKT3 Lights)"));
    EXPECT_NE(std::string::npos, text.find("global out flags 0x04008037"));
    const char* rows[] = {
        "  2. Global Intensity: slider, 0 to 300, default 100;",
        "  3. Global Scale: slider, 0 to 5, default 1;",
        "  4. Light Source: point, default 80%, 20%;",
        "  5. Pivot Point: point, default 50%, 50%;",
        "  6. Color: colour, default #FFFFFF;",
        "  7. Lens Type: popup, default 1 (50-300mm Zoom) [50-300mm Zoom | 35mm Prime | 105mm "
        "Prime];",
        "  8. Lens Flare BackGround Map Layer: layer, default none;",
        "  9. Preserve Alpha: slider, 0 to 100, default 100;",
        "  10. Mix With Original: slider, 0 to 100, default 0;",
        "  17. Apply: popup, default 1 (None) [None | Light Source];",
        "  20. : group end;",
    };
    for (const char* row : rows)
        EXPECT_NE(std::string::npos, text.find(row)) << row << "\n" << text;
    EXPECT_EQ(std::string::npos, text.find("  21."));
}

TEST_F(LensFlareHost, FreshOptionsDrawTheNotice) {
    Options("");
    const Frame notice = Render({});
    // The hardware is measured, found too slow and OpenGL switched off.
    EXPECT_NE(std::string::npos, OptionsFile().find("5 0")) << OptionsFile();
    Options(kOpenGLOn);
    const Frame flare = Render({});
    ASSERT_EQ(notice.pixels.size(), flare.pixels.size());
    EXPECT_FALSE(notice == flare);
    // The notice is text on the frame: the light's corner stays dark.
    EXPECT_LT(notice.Light(int(0.8f * kWidth), int(0.2f * kHeight)),
              flare.Light(int(0.8f * kWidth), int(0.2f * kHeight)));
}

// The brightest pixel of the frame.
std::pair<int, int> Brightest(const Frame& f) {
    std::pair<int, int> at{0, 0};
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x)
            if (f.Light(x, y) > f.Light(at.first, at.second))
                at = {x, y};
    return at;
}

TEST_F(LensFlareHost, TheFlareCentresOnTheLightSource) {
    const struct {
        std::vector<std::string> settings;
        float x, y;
    } cases[] = {{{}, 0.8f * kWidth, 0.2f * kHeight},
                 {{"--set", "Light Source=20,40"}, 20, 40},
                 {{"--set", "Light Source=70,50", "--set", "Lens Type=105mm Prime"}, 70, 50}};
    for (const auto& c : cases) {
        const auto at = Brightest(Render(c.settings));
        EXPECT_NEAR(c.x, at.first + 0.5f, 1.5f) << c.x << "," << c.y;
        EXPECT_NEAR(c.y, at.second + 0.5f, 1.5f) << c.x << "," << c.y;
    }
}

// How many pixels of the light's row and column are lit.
std::pair<int, int> LitAcrossAndDown(const Frame& f, int x, int y) {
    int across = 0, down = 0;
    for (int i = 0; i < f.width; ++i)
        across += f.Light(i, y) > 60;
    for (int j = 0; j < f.height; ++j)
        down += f.Light(x, j) > 60;
    return {across, down};
}

TEST_F(LensFlareHost, FieldsHalveTheHeightAndAWidePixelTheWidth) {
    // The flare alone at the centre: the pivot under the light, nothing of
    // the shapes beyond the glow.
    const std::vector<std::string> centred = {
        "--set", "Light Source=48,32", "--set", "Pivot Point=48,32", "--set", "Global Scale=0.4"};
    auto with = [&](std::vector<std::string> more) {
        more.insert(more.begin(), centred.begin(), centred.end());
        return LitAcrossAndDown(Render(more), 48, 32);
    };
    const auto frames = with({});
    // Only Avid's wrapper renders fields as fields; other hosts as frames.
    const auto fields = LitAcrossAndDown(
        RenderElsewhere("--wrapper avx",
                        "--set 'Light Source=48,32' --set 'Pivot Point=48,32' --set 'Global "
                        "Scale=0.4' --fields upper"),
        48, 32);
    const auto wide = with({"--aspect", "2/1"});
    ASSERT_GT(frames.first, 10);
    ASSERT_GT(frames.second, 10);
    EXPECT_NEAR(frames.first, fields.first, 2);
    EXPECT_NEAR(frames.second * 0.5, fields.second, 3);
    EXPECT_NEAR(frames.first * 0.5, wide.first, 3);
    EXPECT_NEAR(frames.second, wide.second, 2);
}

// Threads of this process now, once the system lets joined ones go.
size_t Threads(size_t atMost) {
    size_t n = 0;
    for (int i = 0; i < 500; ++i) {
        n = size_t(
            std::distance(fs::directory_iterator("/proc/self/task"), fs::directory_iterator()));
        if (n <= atMost)
            break;
        usleep(10000);
    }
    return n;
}

TEST_F(LensFlareHost, PremiereProAndRepeatedRendersGiveTheSameBytes) {
    const std::vector<std::string> settings = {"--set", "Lens Type=35mm Prime"};
    const Frame here = Render(settings);
    EXPECT_TRUE(here == Render(settings));
    const size_t before = Threads(0);
    const Frame premiere = Render(settings, "PrMr");
    EXPECT_TRUE(here == premiere);
    // The set-down and the unload ended the plug-in's render thread.
    EXPECT_EQ(before, Threads(before));
    // Another process draws the same.
    EXPECT_TRUE(here == RenderElsewhere("", "--set 'Lens Type=35mm Prime'"));
}

TEST_F(LensFlareHost, ItsOwnDialogSwitchesOpenGL) {
    Options("3 1\n4 268435456\n5 0\n");
    std::ostringstream o, e;
    ASSERT_EQ(0, zkthost::RunHostCommandLine(Args({"dialog", kEffect, "--reply",
                                                   "dialog=2001:toggle", "--reply", "dialog=1"},
                                                  "FXTC"),
                                             o, e))
        << e.str();
    EXPECT_EQ("dialog: status 0\noption 5: 0 -> 3\n", o.str());
}

} // namespace
