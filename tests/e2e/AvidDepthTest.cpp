// Frames of the other depth under Avid's wrapper, which gives no copy
// callback: the engine converts them itself. zkt-host runs in a process of
// its own, so the wrapper's flag stays out of this one.
#include "PngBytes.h"

#include "../support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A 9x7 RGBA frame whose channels all differ across it.
std::string InputPng() {
    pngbytes::Bytes rows;
    for (int y = 0; y < 7; ++y) {
        rows.push_back(0);
        for (int x = 0; x < 9; ++x) {
            rows.push_back(static_cast<unsigned char>(28 * x));
            rows.push_back(static_cast<unsigned char>(36 * y));
            rows.push_back(static_cast<unsigned char>(200 - 20 * x));
            rows.push_back(static_cast<unsigned char>(255 - 10 * y));
        }
    }
    const pngbytes::Bytes png = pngbytes::Png(9, 7, 8, 6, 0, rows);
    return std::string(png.begin(), png.end());
}

struct HostRun {
    int status = 0;
    std::string log;
    std::string png;
};

HostRun Render(const ScratchFolder& scratch, const std::string& effect, const std::string& wrapper,
               int bpc) {
    const std::string out = scratch / "out.png";
    const std::string log = scratch / "log.txt";
    std::remove(out.c_str());
    const std::string command = "ZKT_HOME='" + scratch.path() +
                                "' '" ZKT_TEST_HOST "' --plugins '" ZKT_DELIVERABLE_DIR "' " +
                                wrapper + " render '" + effect + "' -i '" + (scratch / "in.png") +
                                "' -o '" + out + "' --bpc " + std::to_string(bpc) + " > '" + log +
                                "' 2>&1";
    HostRun run;
    run.status = std::system(command.c_str());
    run.log = ReadAll(log);
    run.png = ReadAll(out);
    return run;
}

// The 8-bit-only effects take a deep frame in 8 bits (after the alert), and
// a deep effect takes an 8-bit frame in its own depth, as outside the
// wrapper: the same pixels, nothing overrun.
TEST(AvidDepth, AFrameOfTheOtherDepthRendersAsOutsideTheWrapper) {
    ScratchFolder scratch;
    scratch.Write("in.png", InputPng());
    for (const char* effect :
         {"ZKT Boost Blend", "ZKT Super Blend", "ZKT Colorize", "ZKT Pixel Chooser",
          "ZKT Glow Matte", "ZKT Light Matte", "ZKT Premult"}) {
        for (int bpc : {8, 16}) {
            SCOPED_TRACE(std::string(effect) + " at " + std::to_string(bpc) + " bits");
            const HostRun plain = Render(scratch, effect, "", bpc);
            ASSERT_EQ(0, plain.status) << plain.log;
            const HostRun avid = Render(scratch, effect, "--wrapper avx", bpc);
            ASSERT_EQ(0, avid.status) << avid.log;
            ASSERT_FALSE(avid.png.empty()) << avid.log;
            EXPECT_TRUE(avid.png == plain.png);
        }
    }
}

} // namespace
