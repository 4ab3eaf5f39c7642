// zkt-host's --mask option as a user meets it.
#include "HostCommandLine.h"
#include "PngImage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <vector>

namespace {

using zkthost::PngFrame;
using zkthost::RunHostCommandLine;

const char* const kDir = ZKT_TEST_PLUGIN_DIR;

TEST(MaskOption, IsInTheUsageText) {
    std::ostringstream o, e;
    EXPECT_EQ(0, RunHostCommandLine({"help"}, o, e));
    EXPECT_NE(std::string::npos, o.str().find("--mask NAME=[open:]X,Y;X,Y;..."));
}

// Both cases must end with code 2. The input is a real image written first, so the refusal comes
// from the mask words and not from a missing file.
TEST(MaskOption, NamesAMaskParameterAndAMask) {
    // The folder has a fixed name and is not removed at the end; create_directories accepts one
    // left by an earlier run.
    const auto dir = std::filesystem::temp_directory_path() / "zkt_mask_option";
    std::filesystem::create_directories(dir);
    std::vector<PF_Pixel> pixels(4, PF_Pixel{255, 1, 2, 3});
    PF_LayerDef world = {};
    world.width = 2;
    world.height = 2;
    // Two pixels of four bytes each make a row of 8 bytes, with no padding, so the four pixels
    // fill both rows exactly.
    world.rowbytes = 8;
    // The world only borrows the vector's storage, so pixels must outlive the write.
    world.data = pixels.data();
    std::string error;
    const std::string in = (dir / "in.png").string(), out = (dir / "out.png").string();
    ASSERT_TRUE(PngFrame::Write(in, world, error)) << error;
    struct Case {
        const char* mask;
        const char* message;
    };
    // The render probe has no path parameter.
    const Case cases[] = {
        {"Amount=1,2;3,4", "the effect has no mask parameter Amount"},
        {"1,2;3,4", "--mask takes NAME=X,Y;X,Y;..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        std::ostringstream o, e;
        EXPECT_EQ(2, RunHostCommandLine({"--plugins", kDir, "render", "ZKT Render Probe", "-i", in,
                                         "-o", out, "--mask", c.mask},
                                        o, e));
        // Both refusals share code 2, so only the message tells an unknown name from a missing
        // NAME=.
        EXPECT_NE(std::string::npos, e.str().find(c.message)) << e.str();
    }
}

} // namespace
