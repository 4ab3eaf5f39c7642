// Frames rendered end to end: PNG in, a real plug-in file, PNG out.
#include "HostCommandLine.h"
#include "PngBytes.h"
#include "PngImage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

using zkthost::PngFrame;
using zkthost::RunHostCommandLine;

const char* const kDir = ZKT_TEST_PLUGIN_DIR;

// The 16 bpc run must give back the exact 8-bit values too, so a rounding loss on the way to deep
// pixels and back would show.
TEST(Render, BaseRenderCopiesTheInputAtBothDepths) {
    const auto dir = std::filesystem::temp_directory_path() / "zkt_render_e2e";
    std::filesystem::create_directories(dir);
    std::vector<PF_Pixel> pixels;
    // Alpha climbs from 0 to 253 in steps of 23. Pixel 0 has alpha 0 but red 255, and pixel 1
    // alpha 23 with red 1: premultiplying anywhere on the way would lose both reds.
    for (int i = 0; i < 12; ++i) // straight alpha, including 0, 1, 254 and 255
        pixels.push_back(PF_Pixel{uint8_t(i * 23), uint8_t(i == 0 ? 255 : i), uint8_t(254), 0});
    PF_LayerDef world = {};
    world.width = 4;
    world.height = 3;
    world.rowbytes = 16;
    world.data = pixels.data();
    std::string error;
    const std::string in = (dir / "in.png").string();
    ASSERT_TRUE(PngFrame::Write(in, world, error)) << error;
    for (const char* bpc : {"8", "16"}) {
        const std::string out = (dir / (std::string("out") + bpc + ".png")).string();
        std::ostringstream o, e;
        ASSERT_EQ(0, RunHostCommandLine({"--plugins", kDir, "render", "ZKT Render Probe", "-i", in,
                                         "-o", out, "--bpc", bpc, "--set", "Amount=2.5"},
                                        o, e))
            << e.str();
        PngFrame result;
        ASSERT_TRUE(result.Read(out, error)) << error;
        const PF_LayerDef* back = result.World(false);
        ASSERT_EQ(4, back->width);
        ASSERT_EQ(3, back->height);
        // Pixels are indexed straight through, which relies on rows of exactly 16 bytes, as in the
        // world written above.
        const auto* got = static_cast<const PF_Pixel*>(back->data);
        for (size_t i = 0; i < pixels.size(); ++i) {
            EXPECT_EQ(pixels[i].alpha, got[i].alpha) << bpc << " bpc, pixel " << i;
            EXPECT_EQ(pixels[i].red, got[i].red) << bpc << " bpc, pixel " << i;
            EXPECT_EQ(pixels[i].green, got[i].green) << bpc << " bpc, pixel " << i;
            EXPECT_EQ(pixels[i].blue, got[i].blue) << bpc << " bpc, pixel " << i;
        }
    }
}

// A bad argument ends with 2, while a run that fails on its input ends with 1, as in the next
// test. The test creates no x.png: the message must be about --bpc.
TEST(Render, BadArgumentsGiveAClearMessage) {
    std::ostringstream o, e;
    EXPECT_EQ(2, RunHostCommandLine({"--plugins", kDir, "render", "ZKT Render Probe", "-i", "x.png",
                                     "-o", "y.png", "--bpc", "12"},
                                    o, e));
    EXPECT_NE(std::string::npos, e.str().find("--bpc takes 8 or 16"));
}

// 900 million pixels of 16-bit RGBA would take 7.2 GB at 8 bytes each, so the run must end with
// exit code 1 and a message.
TEST(Render, AnInputTooLargeForTheHostEndsWithAMessage) {
    // 30000 x 30000 declared in a file of some hundred bytes.
    const auto dir = std::filesystem::temp_directory_path() / "zkt_render_e2e";
    std::filesystem::create_directories(dir);
    const std::string in = (dir / "huge.png").string();
    const pngbytes::Bytes bytes = pngbytes::Png(30000, 30000, 16, 6, 0, pngbytes::Bytes(64, 0));
    // The stream is a temporary, closed at the end of this statement, so the whole file is on disk
    // before the host opens it.
    std::ofstream(in, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    std::ostringstream o, e;
    EXPECT_EQ(1, RunHostCommandLine({"--plugins", kDir, "render", "ZKT Render Probe", "-i", in,
                                     "-o", (dir / "never.png").string()},
                                    o, e));
    EXPECT_NE(std::string::npos, e.str().find("more than the host's memory allows")) << e.str();
    // The folder has a fixed name and is not removed, so no other test may write a never.png
    // there.
    EXPECT_FALSE(std::filesystem::exists(dir / "never.png"));
}

} // namespace
