// The words name a folder the start could not resolve (a folder on its way
// closed to this user) as the start was given: a folder in it, or on the
// way to it, by the given steps; any other folder by none of them.
#include "LoadedFiles.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(LoadedFiles, AFolderIsNamedAsGivenOnlyInOrOnTheWayToTheOneRecorded) {
    const struct {
        const char* given;
        const char* real;
        const char* path;
        const char* named; // empty: no step of the given one names it
    } cases[] = {
        // In it, and below it.
        {"Q/bin", "/w/Q/bin", "/w/Q/bin", "Q/bin"},
        {"Q/bin", "/w/Q/bin", "/w/Q/bin/zkt-host.bin", "Q/bin/zkt-host.bin"},
        // Shorter: on its way, as far up as the given steps go.
        {"Q/bin", "/w/Q/bin", "/w/Q", "Q"},
        {"Q/bin", "/w/Q/bin", "/w", ""},
        {"Q/bin", "/w/Q/bin", "/", ""},
        {"../lib/zkt", "/w/U/lib/zkt", "/w/U/lib", "../lib"},
        {"../lib/zkt", "/w/U/lib/zkt", "/w/U", ".."},
        {"/w/L/bin", "/w/L/bin", "/w/L", "/w/L"},
        // Longer, and sideways: beside it, not on its way.
        {"Q/bin", "/w/Q/bin", "/w/Q/lib/zkt", ""},
        {"Q/bin", "/w/Q/bin", "/w/Q/lib/zkt/Lib/ZKT3BitDepthSupport", ""},
        {"Q/bin", "/w/Q/bin", "/w/Q/binary", ""},
        {"Q/bin", "/w/Q/bin", "/w/Q/lib", ""},
        {"lib/zkt", "/w/U/lib/zkt", "/w/U/bin", ""},
        {"lib/zkt", "/w/U/lib/zkt", "/w/V", ""},
        {"lib/zkt", "/w/U/lib/zkt", "/w/U/lib/zk", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.named, zktport::GivenOnTheWay(c.path, c.given, c.real))
            << c.given << " (" << c.real << "), asked of " << c.path;
}

} // namespace
