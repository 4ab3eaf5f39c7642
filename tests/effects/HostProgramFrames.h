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

// The pixels of a PNG file row by row, 8-bit (PF_Pixel) or at the host's
// 16-bit scale (PF_Pixel16).
template <typename Pixel> std::vector<Pixel> ReadFrame(const std::string& path) {
    std::vector<Pixel> frame;
    zkthost::PngFrame png;
    std::string error;
    if (!png.Read(path, error)) {
        ADD_FAILURE() << error;
        return frame;
    }
    const PF_LayerDef* w = png.World(sizeof(Pixel) == sizeof(PF_Pixel16));
    EXPECT_EQ(kWidth, w->width);
    for (int32_t y = 0; y < w->height; ++y) {
        const auto* row = reinterpret_cast<const Pixel*>(static_cast<const char*>(w->data) +
                                                         ptrdiff_t(y) * w->rowbytes);
        frame.insert(frame.end(), row, row + w->width);
    }
    return frame;
}

// zkt-host render of file on input at depth with the further arguments,
// in a settings store of its own (dir); the output file's path.
inline std::string RenderFile(const std::string& dir, const std::string& file,
                              const std::string& input, int depth, const std::string& arguments) {
    const std::string out = dir + "/out" + std::to_string(depth) + ".png";
    std::filesystem::remove(out);
    const std::string line = "ZKT_HOME='" + dir + "' '" ZKT_TEST_HOST "' --plugins '" +
                             std::string(ZKT_EFFECT_PLUGIN_DIR) + "' render '" + file + "' -i '" +
                             input + "' -o '" + out + "' --bpc " + std::to_string(depth) + " " +
                             arguments + " > '" + dir + "/log.txt' 2>&1";
    EXPECT_EQ(0, std::system(line.c_str())) << line;
    return out;
}

// The same render's pixels row by row.
inline std::vector<PF_Pixel> Render(const std::string& dir, const std::string& file,
                                    const std::string& input, int depth,
                                    const std::string& arguments) {
    return ReadFrame<PF_Pixel>(RenderFile(dir, file, input, depth, arguments));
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

// A 16 x 12 frame of varied colours at the host's 16-bit scale, with a half
// clear last column and row, one clear and one nearly clear pixel.
inline PF_Pixel16 VariedPixel(int32_t x, int32_t y) {
    PF_Pixel16 p;
    p.alpha = x == kWidth - 1 || y == kHeight - 1 ? 0x4000 : 0x8000;
    p.red = uint16_t((1733 * x + 911 * y) % 0x8001);
    p.green = uint16_t((409 * x + 2741 * y + 5000) % 0x8001);
    p.blue = uint16_t(0x8000 - 1201 * x - 613 * y);
    if (x == 0 && y == 0)
        p = PF_Pixel16{0, 0, 0, 0};
    if (x == 3 && y == 5)
        p.alpha = 129; // 1 in 8 bits
    return p;
}

// A frame that is its own identity, at the host's scales: the 16-bit frame is
// the varied one (which a 16-bit PNG holds exactly), the 8-bit one its
// values rounded to 8 bits; a clear pixel is clear black in both.
template <typename Pixel> std::vector<Pixel> VariedFrame() {
    std::vector<Pixel> frame;
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x) {
            const PF_Pixel16 p = VariedPixel(x, y);
            if constexpr (sizeof(Pixel) == sizeof(PF_Pixel16)) {
                frame.push_back(p);
            } else {
                const auto eight = [](uint16_t v) { return uint8_t((v * 255u + 0x4000) >> 15); };
                Pixel q{eight(p.alpha), eight(p.red), eight(p.green), eight(p.blue)};
                if (q.alpha == 0)
                    q = Pixel{0, 0, 0, 0};
                frame.push_back(q);
            }
        }
    return frame;
}

// zkt-host render of file at its defaults on the varied frame gives that
// frame back exactly, at 8 and 16 bits.
inline void ExpectIdentityAtDefaults(const std::string& dir, const std::string& file) {
    for (int depth : {8, 16}) {
        SCOPED_TRACE(std::to_string(depth) + " bits");
        std::vector<PF_Pixel> eight = VariedFrame<PF_Pixel>();
        std::vector<PF_Pixel16> deep = VariedFrame<PF_Pixel16>();
        PF_LayerDef world = {};
        world.width = kWidth;
        world.height = kHeight;
        world.world_flags = depth == 16 ? PF_WorldFlag_DEEP : 0;
        world.rowbytes = kWidth * (depth == 16 ? 8 : 4);
        world.data = depth == 16 ? static_cast<void*>(deep.data()) : eight.data();
        const std::string input = dir + "/varied" + std::to_string(depth) + ".png";
        std::string error;
        ASSERT_TRUE(zkthost::PngFrame::Write(input, world, error)) << error;
        const std::string out = RenderFile(dir, file, input, depth, "");
        const auto same = [](const auto& a, const auto& b) {
            return a.alpha == b.alpha && a.red == b.red && a.green == b.green && a.blue == b.blue;
        };
        const auto check = [&](const auto& got, const auto& want) {
            ASSERT_EQ(want.size(), got.size());
            for (size_t i = 0; i < want.size(); ++i)
                EXPECT_TRUE(same(want[i], got[i]))
                    << "at " << i % kWidth << "," << i / kWidth << ": " << +got[i].alpha << " "
                    << +got[i].red << " " << +got[i].green << " " << +got[i].blue << ", expected "
                    << +want[i].alpha << " " << +want[i].red << " " << +want[i].green << " "
                    << +want[i].blue;
        };
        if (depth == 16)
            check(ReadFrame<PF_Pixel16>(out), deep);
        else
            check(ReadFrame<PF_Pixel>(out), eight);
    }
}

} // namespace hostframes
