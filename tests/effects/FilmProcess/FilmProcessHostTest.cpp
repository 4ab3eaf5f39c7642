// Film Process as the host sees it beyond its case table: both files'
// registration and the places of its parameters.
#include "HostProgram.h"
#include "PluginModule.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace zkthost;

const std::string kDir = ZKT_EFFECT_PLUGIN_DIR;

TEST(FilmProcessHost, Registration) {
    const auto deep = ReadPluginPipl(kDir + "/ZKT FilmProcess.aex");
    const auto eight = ReadPluginPipl(kDir + "/Lib/ZKT3BitDepthSupport/ZKT FilmProcess.ab8");
    // Both results are dereferenced below, so a file that can't be read has to end the test here.
    ASSERT_TRUE(deep && eight);
    // The two builds differ only in bit 0x2000000; name, category, match name and version must be
    // the same.
    EXPECT_EQ(0x6008011u, deep->globalFlags);
    EXPECT_EQ(0x4008011u, eight->globalFlags);
    for (const PiplInfo& p : {*deep, *eight}) {
        EXPECT_EQ("ZKT Film Process", p.name);
        EXPECT_EQ("ZKT3 Effects", p.category);
        EXPECT_EQ("ZKT3Film Process", p.matchName);
        EXPECT_EQ(0x180E01u, p.version);
    }
    const std::string json = HostProgramOutput("--json", "params 'ZKT FilmProcess'");
    // IDs don't follow the row order, so three rows are sampled: a shifted table would put other
    // IDs there.
    EXPECT_EQ(852, JsonNumber(JsonRow(json, 2), "id"));
    EXPECT_EQ(831, JsonNumber(JsonRow(json, 30), "id"));
    EXPECT_EQ(520, JsonNumber(JsonRow(json, 36), "id"));
    EXPECT_NE("", JsonRow(json, 75));
    // An empty answer means no such row, so 75 is the last.
    EXPECT_EQ("", JsonRow(json, 76));
}

} // namespace
