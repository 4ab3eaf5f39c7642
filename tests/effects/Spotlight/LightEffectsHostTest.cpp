// The four light effects as the host sees them beyond their frames: the
// about text, the control lists with their flags and host-dependent slider
// ranges, a user abort, and the alpha spot's untouched colours.
#include "HostCommandLine.h"
#include "OneFrame.h"
#include "PluginModule.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

struct Light {
    const char* file;
    const char* name;
    size_t controls;
    const char* category;
};
const Light kLights[] = {{"ZKT Spotlight", "ZKT Spotlight", 33, "ZKT3 Lights"},
                         {"ZKT Reverse Spot", "ZKT Reverse Spotlight", 33, "ZKT3 Lights"},
                         {"ZKT Zorov Evazu", "ZKT Zorov Evazu", 61, "ZKT3 Lights"},
                         {"ZKT Alpha Spot", "ZKT Zevid Ododevazo", 14, "ZKT3 Effects"}};

oneframe::Request Frame(const char* file, bool deep = false) {
    oneframe::Request r;
    r.path = std::string(ZKT_EFFECT_PLUGIN_DIR) + "/" + file + ".aex";
    r.deep = deep;
    r.width = 16;
    r.height = 12;
    r.paint = [](int32_t x, int32_t y, uint8_t argb[4]) {
        argb[0] = uint8_t((x + y) % 3 ? 255 : 60 * x);
        argb[1] = uint8_t(15 * x);
        argb[2] = uint8_t(20 * y);
        argb[3] = uint8_t(7 * x * y);
    };
    return r;
}

TEST(LightEffects, AboutTextAndControlCount) {
    for (const Light& light : kLights) {
        SCOPED_TRACE(light.file);
        oneframe::Request r = Frame(light.file);
        r.about = true;
        const oneframe::Outcome o = oneframe::Render(r);
        ASSERT_EQ(0, o.status) << o.message;
        EXPECT_EQ(std::string(light.name) + "3.0\n", o.about.substr(0, o.about.find('\n') + 1));
        EXPECT_EQ(light.controls, o.definitions.size());
    }
}

// Each pair's registration: the 16-bit build adds deep colour to the
// 8-bit build's flags; the global set-up reports the same version.
TEST(LightEffects, Registration) {
    for (const Light& light : kLights) {
        SCOPED_TRACE(light.file);
        const std::string aex = std::string(ZKT_EFFECT_PLUGIN_DIR) + "/" + light.file + ".aex";
        const std::string ab8 =
            std::string(ZKT_EFFECT_PLUGIN_DIR) + "/Lib/ZKT3BitDepthSupport/" + light.file + ".ab8";
        const auto deep = zkthost::ReadPluginPipl(aex), eight = zkthost::ReadPluginPipl(ab8);
        ASSERT_TRUE(deep && eight);
        EXPECT_EQ(0x6008011u, deep->globalFlags);
        EXPECT_EQ(0x4008011u, eight->globalFlags);
        for (const zkthost::PiplInfo& p : {*deep, *eight}) {
            EXPECT_EQ(light.name, p.name);
            EXPECT_EQ(light.category, p.category);
            EXPECT_EQ(std::string("ZKT3") + (light.name + 4), p.matchName);
            EXPECT_EQ(0x180E01u, p.version);
        }
        EXPECT_EQ(0x180E01u, oneframe::Render(Frame(light.file)).version);
    }
}

// zkt-host's about command prints the text; a wrapper it does not know is
// refused before anything loads.
TEST(LightEffects, AboutCommandAndWrapperWords) {
    std::ostringstream out, err;
    EXPECT_EQ(0, zkthost::RunHostCommandLine(
                     {"--plugins", ZKT_EFFECT_PLUGIN_DIR, "about", "ZKT Zorov Evazu"}, out, err))
        << err.str();
    EXPECT_EQ(0u, out.str().rfind("ZKT Zorov Evazu3.0\n", 0)) << out.str();
    std::ostringstream out2, err2;
    EXPECT_EQ(2, zkthost::RunHostCommandLine({"--wrapper", "mac", "about", "ZKT Zorov Evazu"}, out2,
                                             err2));
    EXPECT_NE(std::string::npos, err2.str().find("--wrapper takes fcp or avx")) << err2.str();
    // Commands that run no effect under a wrapper refuse one, before anything
    // runs: a look made by event holds the values it starts with outside one.
    for (const char* command : {"list", "event", "dialog"}) {
        std::ostringstream out3, err3;
        EXPECT_EQ(2, zkthost::RunHostCommandLine({"--plugins", ZKT_EFFECT_PLUGIN_DIR, "--wrapper",
                                                  "avx", command, "ZKT Zorov Evazu"},
                                                 out3, err3));
        EXPECT_EQ(std::string("zkt-host: --wrapper applies to params, render and about, not ") +
                      command + "\n",
                  err3.str());
        EXPECT_EQ("", out3.str());
    }
}

// The start-collapsed flag comes on after the preset header, and only under
// the host that shows it; 0x100 marks one point of each spotlight.
TEST(LightEffects, CollapsedAndPointFlags) {
    constexpr uint32_t kPrMr = 'P' << 24 | 'r' << 16 | 'M' << 8 | 'r';
    for (const Light& light : kLights) {
        SCOPED_TRACE(light.file);
        for (uint32_t app : {0u, kPrMr}) {
            oneframe::Request r = Frame(light.file);
            r.applID = app;
            const oneframe::Outcome o = oneframe::Render(r);
            ASSERT_EQ(0, o.status) << o.message;
            const size_t own = light.controls == 61 ? 32 : light.controls;
            for (size_t i = 1; i < own; ++i)
                EXPECT_EQ(app == 0 && i >= 2, (o.definitions[i].flags & 0x20) != 0)
                    << "control " << i;
        }
    }
    const oneframe::Outcome spot = oneframe::Render(Frame("ZKT Spotlight"));
    const oneframe::Outcome reverse = oneframe::Render(Frame("ZKT Reverse Spot"));
    for (size_t i = 1; i < 33; ++i) {
        EXPECT_EQ(i == 3, (spot.definitions[i].flags & 0x100) != 0) << "control " << i;
        EXPECT_EQ(i == 4, (reverse.definitions[i].flags & 0x100) != 0) << "control " << i;
    }
}

// One process builds the Spotlight's list, then the alpha spot's: the
// second starts from its own defaults.
TEST(LightEffects, OneListLeavesNoDefaultsToTheNext) {
    const oneframe::Outcome alone = oneframe::Render(Frame("ZKT Alpha Spot"));
    oneframe::Request spot = Frame("ZKT Spotlight");
    spot.applID = 'P' << 24 | 'r' << 16 | 'M' << 8 | 'r';
    ASSERT_EQ(0, oneframe::Render(spot).status);
    const oneframe::Outcome after = oneframe::Render(Frame("ZKT Alpha Spot"));
    ASSERT_EQ(alone.definitions.size(), after.definitions.size());
    for (size_t i = 0; i < after.definitions.size(); ++i) {
        EXPECT_EQ(alone.definitions[i].flags, after.definitions[i].flags) << "control " << i;
        EXPECT_EQ(alone.definitions[i].u.fd.precision, after.definitions[i].u.fd.precision);
    }
}

// Under Final Cut Pro's wrapper the sliders travel further; valid ranges
// stay. zkt-host runs in a process of its own, as the flag holds for good.
std::string Params(const std::string& effect, const std::string& wrapper) {
    const std::string log =
        ::testing::TempDir() + "/light_params_" + std::to_string(getpid()) + ".json";
    const std::string command = "'" ZKT_TEST_HOST "' --plugins '" ZKT_EFFECT_PLUGIN_DIR "' " +
                                wrapper + " --json params '" + effect + "' > '" + log + "' 2>&1";
    EXPECT_EQ(0, std::system(command.c_str()));
    std::ifstream in(log);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Slider(int index, const char* name, int max, int sliderMin, int sliderMax) {
    return "\"index\": " + std::to_string(index) + ", \"name\": \"" + name +
           "\", \"type\": \"slider\", \"min\": 0, \"max\": " + std::to_string(max) +
           ", \"slider_min\": " + std::to_string(sliderMin) +
           ", \"slider_max\": " + std::to_string(sliderMax) + ",";
}

TEST(LightEffects, FinalCutSliderRanges) {
    struct Row {
        int index;
        const char* name;
        int max, plain, fcp;
    };
    const Row rows[] = {{5, "Light Elevation", 1000, 400, 1000},
                        {6, "Light Cone Width", 120, 60, 120},
                        {7, "Intensity", 2000, 200, 500},
                        {15, "Edge Intensity", 500, 200, 500}};
    const std::string plain = Params("ZKT Spotlight", "");
    const std::string fcp = Params("ZKT Spotlight", "--wrapper fcp");
    for (const Row& row : rows) {
        EXPECT_NE(std::string::npos, plain.find(Slider(row.index, row.name, row.max, 0, row.plain)))
            << row.name << " in " << plain;
        EXPECT_NE(std::string::npos, fcp.find(Slider(row.index, row.name, row.max, 0, row.fcp)))
            << row.name << " in " << fcp;
    }
    // The Reverse Spotlight's edge falloff reaches lower, its elevation not.
    const std::string reverse = Params("ZKT Reverse Spot", "--wrapper fcp");
    EXPECT_NE(std::string::npos, reverse.find(Slider(5, "Light Elevation", 100, 0, 100)));
    const size_t falloff = reverse.find("\"name\": \"Edge Falloff\"");
    ASSERT_NE(std::string::npos, falloff) << reverse;
    const std::string row = reverse.substr(falloff, reverse.find('}', falloff) - falloff);
    EXPECT_NE(std::string::npos, row.find("\"slider_min\": 1, \"slider_max\": 100,")) << row;
}

// An abort while the light works answers the abort in all four.
TEST(LightEffects, AbortAnswersTheCancel) {
    for (const Light& light : kLights)
        for (bool deep : {false, true}) {
            SCOPED_TRACE(std::string(light.file) + (deep ? " 16" : " 8"));
            oneframe::Request r = Frame(light.file, deep);
            r.abortAfter = 0;
            EXPECT_EQ(kEffectErrInterruptCancel, oneframe::Render(r).status);
        }
}

// The alpha spot writes alpha alone, in every mode.
TEST(LightEffects, AlphaSpotKeepsTheColours) {
    const char* modes[] = {"Normal", "Invert", "Add", "Subtract", "Multiply", "Screen"};
    for (const char* mode : modes) {
        SCOPED_TRACE(mode);
        oneframe::Request r = Frame("ZKT Alpha Spot");
        r.settings = {std::string("Apply Mode=") + mode};
        const oneframe::Outcome o = oneframe::Render(r);
        ASSERT_EQ(0, o.status) << o.message;
        ASSERT_EQ(size_t(r.width * r.height * 4), o.bytes.size());
        for (int32_t y = 0; y < r.height; ++y)
            for (int32_t x = 0; x < r.width; ++x) {
                uint8_t in[4];
                r.paint(x, y, in);
                const uint8_t* out = &o.bytes[size_t(y * r.width + x) * 4];
                for (int c = 1; c < 4; ++c)
                    ASSERT_EQ(in[c], out[c]) << "at " << x << "," << y << " channel " << c;
            }
    }
}

} // namespace
