// "ZKT Linear Wipe"'s controls as zkt-host reports them, each run a process
// of its own as the dictionary and the host wrapper hold for good: the
// entries the effect declares before the wipe base, the defaults of the
// later borders, the post-process choke under Final Cut Pro, and the about
// text.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace {

std::string RunHost(const std::string& arguments) {
    // One file per test: ctest runs the tests side by side.
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string log = ::testing::TempDir() + "/linear_wipe_" + test->name() + ".txt";
    const std::string command = "'" ZKT_TEST_HOST "' --plugins '" ZKT_EFFECT_PLUGIN_DIR "' " +
                                arguments + " > '" + log + "' 2>&1";
    EXPECT_EQ(0, std::system(command.c_str())) << command;
    std::ifstream in(log);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Params(const std::string& wrapper = "") {
    return RunHost(wrapper + " --json params 'ZKT Linear Wipe'");
}

TEST(LinearWipeHost, ControlsKeepTheFirstDeclarations) {
    const std::string json = Params();
    const char* expected[] = {
        // Declared by the effect first: not the base's default 35 and slider
        // -100 to 400.
        "{\"index\": 6, \"name\": \"Wipe Amount\", \"type\": \"slider\", \"min\": -1000, "
        "\"max\": 1000, \"slider_min\": -300, \"slider_max\": 500, \"default\": \"0\",",
        "{\"index\": 7, \"name\": \"Direction\", \"type\": \"angle\", \"default\": \"90\",",
        // The ranges of border 1, defaults of their own.
        "{\"index\": 27, \"name\": \"Border 2 Thickness\", \"type\": \"slider\", \"min\": 0, "
        "\"max\": 5000, \"slider_min\": 0, \"slider_max\": 300, \"default\": \"10\",",
        "{\"index\": 37, \"name\": \"Border 3 Color\", \"type\": \"colour\", \"default\": "
        "\"#1010EB\",",
        "{\"index\": 47, \"name\": \"Pattern Offset\", \"type\": \"slider\", \"min\": -10000, "
        "\"max\": 10000, \"slider_min\": -300, \"slider_max\": 300, \"default\": \"0\",",
        "{\"index\": 83, \"name\": \"Choke\", \"type\": \"slider\", \"min\": -200, \"max\": 200, "
        "\"slider_min\": -50, \"slider_max\": 50,",
        // "Percent Done"'s 0x100 is not a control flag; popups start open.
        "{\"index\": 3, \"name\": \"Percent Done\", \"type\": \"slider\", \"min\": 0, \"max\": "
        "100, \"slider_min\": 0, \"slider_max\": 100, \"default\": \"50\", \"set\": \"a "
        "number\", \"id\": 7405625, \"precision\": 2, \"flags\": 0,",
        "{\"index\": 91, \"name\": \"\", \"type\": \"group end\", \"id\": 7405630,",
        "\"category\": \"ZKT3 Wipe Transitions\"",
    };
    for (const char* e : expected)
        EXPECT_NE(std::string::npos, json.find(e)) << e << "\nin " << json;
    EXPECT_EQ(std::string::npos, json.find("\"index\": 92,"));
    EXPECT_NE(std::string::npos, json.find("\"index\": 43, \"name\": \"Pattern\", \"type\": "
                                           "\"popup\", \"default\": \"1 (Off)\""));
}

// Under Final Cut Pro the post-process choke's slider reaches -100 to 100;
// the influence map's "Choke" keeps -50 to 50.
TEST(LinearWipeHost, FinalCutWidensThePostProcessChoke) {
    const std::string json = Params("--wrapper fcp");
    EXPECT_NE(std::string::npos,
              json.find("{\"index\": 83, \"name\": \"Choke\", \"type\": \"slider\", \"min\": "
                        "-200, \"max\": 200, \"slider_min\": -100, \"slider_max\": 100,"))
        << json;
    EXPECT_NE(std::string::npos,
              json.find("{\"index\": 59, \"name\": \"Choke\", \"type\": \"slider\", \"min\": "
                        "-200, \"max\": 200, \"slider_min\": -50, \"slider_max\": 50,"))
        << json;
}

TEST(LinearWipeHost, AboutNamesTheVersion) {
    const std::string about = RunHost("about 'ZKT Linear Wipe'");
    EXPECT_EQ(0u, about.find("ZKT Linear Wipe3.0\n")) << about;
}

} // namespace
