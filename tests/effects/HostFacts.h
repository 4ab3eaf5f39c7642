// What the host-facing tests of an effect's files read alike: one checker
// frame through the host-facing file, the registration of both builds, the
// parameters as zkt-host lists them (under a wrapper) with a slider's row
// of that list, and the user's abort at both depths.
#pragma once

#include "OneFrame.h"
#include "PluginModule.h"
#include "zktport/Statuses.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

namespace hostfacts {

inline oneframe::Request Frame(const std::string& file, bool deep = false) {
    return oneframe::CheckerFrame(std::string(ZKT_EFFECT_PLUGIN_DIR) + "/" + file + ".aex", deep);
}

// The PiPL of the host-facing build and of its 8-bit twin: the global flags
// of each build, then the same name, category, match name and version.
inline void ExpectRegistration(const std::string& file, const std::string& name,
                               const std::string& category, const std::string& matchName,
                               uint32_t deepFlags = 0x6008011u, uint32_t eightFlags = 0x4008011u) {
    const std::string dir = ZKT_EFFECT_PLUGIN_DIR;
    const auto deep = zkthost::ReadPluginPipl(dir + "/" + file + ".aex");
    const auto eight = zkthost::ReadPluginPipl(dir + "/Lib/ZKT3BitDepthSupport/" + file + ".ab8");
    ASSERT_TRUE(deep && eight);
    EXPECT_EQ(deepFlags, deep->globalFlags);
    EXPECT_EQ(eightFlags, eight->globalFlags);
    for (const zkthost::PiplInfo& p : {*deep, *eight}) {
        EXPECT_EQ(name, p.name);
        EXPECT_EQ(category, p.category);
        EXPECT_EQ(matchName, p.matchName);
        EXPECT_EQ(0x180E01u, p.version);
    }
}

// zkt-host's JSON list of the effect's parameters, with its wrapper
// arguments ("" for none).
inline std::string Params(const std::string& file, const std::string& wrapper) {
    std::string stem = file;
    for (char& c : stem)
        if (c == ' ')
            c = '_';
    const std::string log =
        ::testing::TempDir() + "/" + stem + "_params_" + std::to_string(getpid()) + ".json";
    const std::string command = "'" ZKT_TEST_HOST "' --plugins '" ZKT_EFFECT_PLUGIN_DIR "' " +
                                wrapper + " --json params '" + file + "' > '" + log + "' 2>&1";
    EXPECT_EQ(0, std::system(command.c_str()));
    std::ifstream in(log);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A slider's row of that list, up to its slider range.
inline std::string Slider(int index, const char* name, int min, int max, int sliderMin,
                          int sliderMax) {
    return "\"index\": " + std::to_string(index) + ", \"name\": \"" + name +
           "\", \"type\": \"slider\", \"min\": " + std::to_string(min) +
           ", \"max\": " + std::to_string(max) + ", \"slider_min\": " + std::to_string(sliderMin) +
           ", \"slider_max\": " + std::to_string(sliderMax) + ",";
}

// An abort before the first progress report answers the cancel at both
// depths.
inline void ExpectAbortAnswersTheCancel(const std::string& file) {
    for (bool deep : {false, true}) {
        SCOPED_TRACE(deep ? "16" : "8");
        oneframe::Request r = Frame(file, deep);
        r.abortAfter = 0;
        EXPECT_EQ(kEffectErrInterruptCancel, oneframe::Render(r).status);
    }
}

} // namespace hostfacts
