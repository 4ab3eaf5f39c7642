// zkt-host render run as a user runs it on small frames of its own: the
// frames written as PNG files, the output read back in 8-bit pixels.
#pragma once

#include "PngImage.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace hostframes {

constexpr int32_t kWidth = 16, kHeight = 12;

// A 16 x 12 frame whose red and blue carry the tint, written into dir.
inline std::string WriteTinted(const std::string& dir, const std::string& name, uint8_t tint) {
    std::vector<PF_Pixel> pixels;
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x)
            pixels.push_back(PF_Pixel{255, uint8_t(tint + 9 * x), uint8_t(40 + 15 * y), tint});
    PF_LayerDef world = {};
    world.width = kWidth;
    world.height = kHeight;
    world.rowbytes = kWidth * 4;
    world.data = pixels.data();
    std::string error;
    const std::string path = dir + "/" + name + ".png";
    EXPECT_TRUE(zkthost::PngFrame::Write(path, world, error)) << error;
    return path;
}

// zkt-host render of file on input at depth with the further arguments,
// in a settings store of its own (dir); the output's pixels row by row.
inline std::vector<PF_Pixel> Render(const std::string& dir, const std::string& file,
                                    const std::string& input, int depth,
                                    const std::string& arguments) {
    const std::string out = dir + "/out" + std::to_string(depth) + ".png";
    std::filesystem::remove(out);
    const std::string line = "ZKT_HOME='" + dir + "' '" ZKT_TEST_HOST "' --plugins '" +
                             std::string(ZKT_EFFECT_PLUGIN_DIR) + "' render '" + file + "' -i '" +
                             input + "' -o '" + out + "' --bpc " + std::to_string(depth) + " " +
                             arguments + " > '" + dir + "/log.txt' 2>&1";
    std::vector<PF_Pixel> frame;
    EXPECT_EQ(0, std::system(line.c_str())) << line;
    zkthost::PngFrame png;
    std::string error;
    if (!png.Read(out, error)) {
        ADD_FAILURE() << error;
        return frame;
    }
    const PF_LayerDef* w = png.World(false);
    EXPECT_EQ(kWidth, w->width);
    for (int32_t y = 0; y < w->height; ++y) {
        const auto* row = reinterpret_cast<const PF_Pixel*>(static_cast<const char*>(w->data) +
                                                            ptrdiff_t(y) * w->rowbytes);
        frame.insert(frame.end(), row, row + w->width);
    }
    return frame;
}

// The 8-bit and the 16-bit frame agree within the depth conversion.
inline void ExpectDepthsAgree(const std::vector<PF_Pixel>& eight,
                              const std::vector<PF_Pixel>& sixteen) {
    ASSERT_EQ(eight.size(), sixteen.size());
    for (size_t i = 0; i < eight.size(); ++i) {
        EXPECT_NEAR(eight[i].alpha, sixteen[i].alpha, 4) << i;
        if (eight[i].alpha == 255 && sixteen[i].alpha == 255) {
            EXPECT_NEAR(eight[i].green, sixteen[i].green, 2) << i;
        }
    }
}

} // namespace hostframes
