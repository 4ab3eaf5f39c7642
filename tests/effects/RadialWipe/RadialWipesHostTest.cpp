// The Radial, Multi Stretch and Rectangular Wipes as zkt-host reports and
// renders them, each run a process of its own as the dictionaries hold for
// good: their control lists' ends, the entries each declares before the
// wipe base, the taffy rates no entry declares, and a frame rendered from
// the files at both depths.
#include "HostInputFrame.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::string RunHost(const std::string& arguments, int expected = 0) {
    // One file per test and call: ctest runs the tests side by side.
    static int calls = 0;
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string log = ::testing::TempDir() + "/radial_wipes_" + test->name() + "_" +
                            std::to_string(++calls) + ".txt";
    const std::string command = "'" ZKT_TEST_HOST "' --plugins '" ZKT_EFFECT_PLUGIN_DIR "' " +
                                arguments + " > '" + log + "' 2>&1";
    EXPECT_EQ(expected, std::system(command.c_str())) << command;
    std::ifstream in(log);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Effect {
    const char* file;
    const char* name;
    int count;
    std::vector<std::string> expected;
};

const Effect kEffects[] = {
    {"ZKT Radial Wipe",
     "ZKT Radial Wipe",
     96,
     {"{\"index\": 7, \"name\": \"Scale Others to Radius\", \"type\": \"checkbox\", \"default\": "
      "\"off\",",
      "{\"index\": 10, \"name\": \"Stretch\", \"type\": \"slider\", \"min\": 1, \"max\": 10000, "
      "\"slider_min\": 1, \"slider_max\": 500, \"default\": \"100\",",
      "{\"index\": 11, \"name\": \"Stretch Angle\", \"type\": \"angle\", \"default\": \"90\",",
      "{\"index\": 47, \"name\": \"Pattern\", \"type\": \"popup\", \"default\": \"1 (Off)\", "
      "\"choices\": [\"Off\", \"Noise\", \"Noise Symm 2\",",
      "\"Medium Wave Bunch\", \"Wide Wave Bunch\"]",
      "{\"index\": 51, \"name\": \"Pattern Rotation\", \"type\": \"angle\", \"default\": \"90\","}},
    {"ZKT MultiStretch Wipe",
     "ZKT Multi Stretch Wipe",
     109,
     {"{\"index\": 11, \"name\": \"Ellipse Stretch\", \"type\": \"slider\", \"min\": 1, \"max\": "
      "10000, \"slider_min\": 1, \"slider_max\": 500, \"default\": \"130\",",
      // Declared nowhere: block 1's ranges and default.
      "{\"index\": 21, \"name\": \"Taffy 2 Rot. Rate\", \"type\": \"slider\", \"min\": -10000, "
      "\"max\": 10000, \"slider_min\": -720, \"slider_max\": 720, \"default\": \"0\",",
      "{\"index\": 24, \"name\": \"Taffy 3 Rot. Rate\", \"type\": \"slider\", \"min\": -10000, "
      "\"max\": 10000, \"slider_min\": -720, \"slider_max\": 720, \"default\": \"0\",",
      "{\"index\": 19, \"name\": \"Taffy Stretch 2\", \"type\": \"slider\", \"min\": -10000, "
      "\"max\": 10000, \"slider_min\": -300, \"slider_max\": 300, \"default\": \"-60\",",
      "{\"index\": 23, \"name\": \"Taffy 3 Angle\", \"type\": \"angle\", \"default\": \"180\",",
      "{\"index\": 14, \"name\": \"Taffiness\", \"type\": \"slider\", \"min\": -10000, \"max\": "
      "10000, \"slider_min\": 0, \"slider_max\": 500, \"default\": \"100\","}},
    {"ZKT Rectangular Wipe",
     "ZKT Rectangular Wipe",
     87,
     {// This effect's default wins over the base's.
      "{\"index\": 9, \"name\": \"Scale Aspect to Image\", \"type\": \"checkbox\", \"default\": "
      "\"on\",",
      "{\"index\": 12, \"name\": \"Distortion\", \"type\": \"popup\", \"default\": \"1 (None)\", "
      "\"choices\": [\"None\", \"Semi-Elliptical\"]",
      "{\"index\": 6, \"name\": \"Width\", \"type\": \"slider\", \"min\": -1000, \"max\": 1000, "
      "\"slider_min\": -100, \"slider_max\": 400, \"default\": \"35\","}},
};

TEST(RadialWipesHost, ControlsAndAbout) {
    for (const Effect& e : kEffects) {
        SCOPED_TRACE(e.file);
        const std::string json = RunHost(std::string("--json params '") + e.file + "'");
        EXPECT_NE(std::string::npos, json.find(std::string("\"name\": \"") + e.name + "\""));
        EXPECT_NE(std::string::npos, json.find("\"category\": \"ZKT3 Wipe Transitions\""));
        const std::string last = "{\"index\": " + std::to_string(e.count - 1) +
                                 ", \"name\": \"\", \"type\": \"group end\", \"id\": 7405630,";
        EXPECT_NE(std::string::npos, json.find(last)) << json;
        EXPECT_EQ(std::string::npos, json.find("\"index\": " + std::to_string(e.count) + ","));
        for (const std::string& x : e.expected)
            EXPECT_NE(std::string::npos, json.find(x)) << x << "\nin " << json;
        const std::string about = RunHost(std::string("about '") + e.file + "'");
        EXPECT_EQ(0u, about.find(std::string(e.name) + "3.0\n")) << about;
    }
}

// Each effect renders a soft frame from its files at both depths, the
// 8-bit frame through the gasket, and draws a transition.
TEST(RadialWipesHost, RendersAtBothDepths) {
    const std::string dir = ::testing::TempDir();
    const std::string in = dir + "/radial_wipes_in.png";
    std::string error;
    ASSERT_TRUE(hostinput::WriteFrame(in, 16, 12, error)) << error;
    const auto read = hostinput::ReadBytes;
    const std::string input = read(in);
    for (const Effect& e : kEffects)
        for (const char* bpc : {"8", "16"}) {
            SCOPED_TRACE(std::string(e.file) + " " + bpc);
            const std::string out = dir + "/radial_wipes_out_" + bpc + ".png";
            RunHost(std::string("render '") + e.file + "' -i '" + in + "' -o '" + out + "' --bpc " +
                    bpc + " --set Softness=20");
            const std::string frame = read(out);
            ASSERT_FALSE(frame.empty());
            if (std::string(bpc) == "8") {
                EXPECT_NE(input, frame);
            }
        }
}

} // namespace
