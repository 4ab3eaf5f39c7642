// What the OpenGL effects' zkt-host tests share: a settings folder with
// OpenGL switched on, frames written and read as PNG, renders in this
// process (on any host's road) and in a process of their own, and the
// threads of this process.
#pragma once

#include "HostCommandLine.h"
#include "HostProgram.h"
#include "PngImage.h"
#include "RegistryHome.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace openglhost {

namespace fs = std::filesystem;

const std::string kOpenGLOn = "3 1\n4 268435456\n5 3\n";
// The same with OpenGL switched off by the user.
const std::string kOpenGLOff = "3 1\n4 268435456\n5 0\n";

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
inline bool operator==(const Frame& a, const Frame& b) {
    return a.width == b.width && a.height == b.height &&
           std::memcmp(a.pixels.data(), b.pixels.data(), a.pixels.size() * sizeof(PF_Pixel)) == 0;
}

class OpenGLEffectHost : public ::testing::Test {
protected:
    explicit OpenGLEffectHost(std::string effect) : fEffect(std::move(effect)) {}

    void SetUp() override {
        fScratch = fHome.path() + "/frames";
        fs::create_directories(fScratch);
        Options(kOpenGLOn);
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
    // zkt-host's answer and what it printed.
    int Run(std::vector<std::string> command, const char* app, std::string* out = nullptr,
            std::string* err = nullptr) const {
        std::ostringstream o, e;
        const int status = zkthost::RunHostCommandLine(Args(std::move(command), app), o, e);
        if (out)
            *out = o.str();
        if (err)
            *err = e.str();
        return status;
    }
    Frame Render(std::vector<std::string> extra, const char* app = "FXTC") {
        std::string err;
        return RenderExiting(0, std::move(extra), app, err);
    }

    // A render that draws the "Filter Disabled" card: exit status 3, and
    // stderr says so.
    Frame RenderCard(std::vector<std::string> extra) {
        std::string err;
        Frame card = RenderExiting(3, std::move(extra), "FXTC", err);
        EXPECT_NE(std::string::npos, err.find("\"Filter Disabled\" card")) << err;
        return card;
    }

    Frame RenderExiting(int status, std::vector<std::string> extra, const char* app,
                        std::string& err) {
        const std::string out = fScratch + "/out.png";
        fs::remove(out);
        std::vector<std::string> command = {"render", fEffect, "-i",    fInput,
                                            "-o",     out,     "--bpc", "8"};
        command.insert(command.end(), extra.begin(), extra.end());
        EXPECT_EQ(status, Run(command, app, nullptr, &err)) << err;
        return Read(out);
    }

    // The same in a zkt-host process of its own: what a host wrapper sets
    // in the engine stays with the process.
    Frame RenderElsewhere(const std::string& options, const std::string& settings) {
        const std::string out = fScratch + "/elsewhere.png";
        fs::remove(out);
        const std::string line = "ZKT_HOME='" + fHome.path() + "' '" ZKT_TEST_HOST "' --plugins '" +
                                 std::string(ZKT_EFFECT_PLUGIN_DIR) + "' " + options + " render '" +
                                 fEffect + "' -i '" + fInput + "' -o '" + out + "' --bpc 8 " +
                                 settings + " > /dev/null 2>&1";
        EXPECT_EQ(0, std::system(line.c_str())) << line;
        return Read(out);
    }

    // A dim ramp with one white block, where a glint or glare draws a star.
    std::string WriteBlockScene(int width, int height) {
        return Write("scene", width, height, [](int x, int y) {
            const bool block = x >= 20 && x < 26 && y >= 12 && y < 18;
            return block ? PF_Pixel{255, 255, 255, 255}
                         : PF_Pixel{255, uint8_t(2 * x), uint8_t(3 * y), 40};
        });
    }

    // The effect's title line, the out flags the host receives, the rows
    // given and no control beyond count.
    void ExpectControls(const std::string& title, const std::vector<std::string>& rows,
                        int count) const {
        std::string text, err;
        ASSERT_EQ(0, Run({"params", fEffect}, "FXTC", &text, &err)) << err;
        EXPECT_NE(std::string::npos, text.find(title + " (ZKT3 Lights)")) << text;
        EXPECT_NE(std::string::npos, text.find("global out flags 0x04008037"));
        for (const std::string& row : rows)
            EXPECT_NE(std::string::npos, text.find(row)) << row << "\n" << text;
        EXPECT_NE(std::string::npos, text.find("  " + std::to_string(count - 1) + ". "));
        EXPECT_EQ(std::string::npos, text.find("  " + std::to_string(count) + ". "));
    }

    // The about text starts with the name and the version.
    void ExpectAbout(const std::string& first) const {
        std::string text, err;
        ASSERT_EQ(0, Run({"about", fEffect}, "FXTC", &text, &err)) << err;
        EXPECT_EQ(0u, text.find(first + "3.0\n")) << text;
    }

    // "Enable OpenGL Filters" clicked, then OK, on the host app.
    void ExpectDialogSwitchesOpenGLOn(const char* app) {
        Options("3 1\n4 268435456\n5 0\n");
        std::string text, err;
        ASSERT_EQ(0,
                  Run({"dialog", fEffect, "--reply", "dialog=2001:toggle", "--reply", "dialog=1"},
                      app, &text, &err))
            << err;
        EXPECT_EQ("dialog: status 0\noption 5: 0 -> 3\n", text) << app;
    }

    // Threads of this process now, once the system lets joined ones go.
    static size_t Threads(size_t atMost) {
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

    std::string fEffect;
    RegistryHome fHome;
    std::string fScratch;
    std::string fInput;
};

} // namespace openglhost
