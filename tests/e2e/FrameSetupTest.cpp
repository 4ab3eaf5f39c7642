// An effect that grows its frame at FRAME_SETUP, rendered by zkt-host: the
// output has the size it answered and the input lies at the origin it
// answered, in both builds.
#include "HostCommandLine.h"
#include "PngImage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

using namespace zkthost;

namespace {

// Writes a 5 x 3 PNG of one colour, renders it at 8 and then 16 bits through the command line in
// this process, and reads each result back to check its size and the alpha of every pixel. The
// steps must keep this order, since they meet only through files in one temporary folder.
const std::string kDir = ZKT_TEST_PLUGIN_DIR;

TEST(FrameSetup, AGrownFrameHoldsTheInputAtItsOrigin) {
    const auto dir = std::filesystem::temp_directory_path() / "zkt_frame_setup_e2e";
    std::filesystem::create_directories(dir);
    // The channels run alpha, red, green, blue. Red and blue differ, so a swap of the two would
    // fail the comparisons below.
    constexpr PF_Pixel kInput = {255, 200, 100, 50};
    std::vector<PF_Pixel> pixels(5 * 3, kInput);
    PF_LayerDef world = {};
    world.width = 5;
    world.height = 3;
    world.rowbytes = 5 * 4;
    world.data = pixels.data();
    std::string error;
    const std::string in = (dir / "input.png").string();
    ASSERT_TRUE(PngFrame::Write(in, world, error)) << error;
    for (const char* bpc : {"8", "16"}) {
        SCOPED_TRACE(bpc);
        const std::string out = (dir / (std::string("grown") + bpc + ".png")).string();
        std::ostringstream o, e;
        ASSERT_EQ(0, RunHostCommandLine({"--plugins", kDir, "render", "ZKT Frame Probe", "-i", in,
                                         "-o", out, "--bpc", bpc},
                                        o, e))
            << e.str();
        PngFrame result;
        ASSERT_TRUE(result.Read(out, error)) << error;
        const PF_LayerDef* back = result.World(false);
        // 4 more on each side across, 3 more down.
        ASSERT_EQ(13, back->width);
        ASSERT_EQ(9, back->height);
        for (int32_t y = 0; y < 9; ++y) {
            const auto* row = reinterpret_cast<const PF_Pixel*>(
                static_cast<const char*>(back->data) + ptrdiff_t(y) * back->rowbytes);
            for (int32_t x = 0; x < 13; ++x) {
                // At origin 4, 3 the 5 x 3 input covers columns 4 to 8 and rows 3 to 5. Outside it
                // only alpha is compared, so the margin must be transparent but its colour is left
                // open.
                const bool inside = x >= 4 && x < 9 && y >= 3 && y < 6;
                EXPECT_EQ(inside ? 255 : 0, row[x].alpha) << x << "," << y;
                if (inside) {
                    EXPECT_EQ(kInput.red, row[x].red) << x << "," << y;
                    EXPECT_EQ(kInput.blue, row[x].blue) << x << "," << y;
                }
            }
        }
    }
}

} // namespace
