// What a 16-bit PNG keeps of a deep frame, as the README states it: every
// engine value 0..0x8000 survives a write and a read, and a PNG value reads
// as the engine value nearest to it; frames written for speed read back
// pixel for pixel at both depths.
#include "PngImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace zkthost;

namespace {

TEST(HostPngDepth, EveryEngineValueRoundTripsAndPngValuesReadAsTheNearest) {
    for (uint32_t v = 0; v <= 0x8000; ++v)
        ASSERT_EQ(v, PngToHost16(Host16ToPng(uint16_t(v)))) << v;
    EXPECT_EQ(0, Host16ToPng(0));
    EXPECT_EQ(65535, Host16ToPng(0x8000));
    for (uint32_t p = 0; p <= 65535; ++p) {
        const double exact = p * 32768.0 / 65535.0;
        ASSERT_LE(std::fabs(exact - PngToHost16(uint16_t(p))), 0.5) << p;
    }
}

// Noise, runs and a smooth ramp, on an odd width: every filter and run case
// the writer meets, also across rows.
TEST(HostPngDepth, WrittenFramesReadBackPixelForPixelAtBothDepths) {
    const int32_t width = 37, height = 23;
    uint32_t seed = 12345;
    auto next = [&seed]() {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (bool deep : {false, true}) {
        SCOPED_TRACE(deep ? "16 bits" : "8 bits");
        const int32_t full = deep ? 0x8000 : 255;
        std::vector<uint16_t> values(size_t(width) * height * 4);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                for (int c = 0; c < 4; ++c) {
                    uint32_t v = 0;
                    if (y < 8)
                        v = next() % uint32_t(full + 1);
                    else if (y < 16)
                        v = x < 20 ? uint32_t(full) : 0;
                    else
                        v = uint32_t((x * 7 + y * 3 + c) % (full + 1));
                    values[(size_t(y) * width + x) * 4 + size_t(c)] = uint16_t(v);
                }
        std::vector<PF_Pixel> pixels8(size_t(width) * height);
        std::vector<PF_Pixel16> pixels16(size_t(width) * height);
        for (size_t i = 0; i < pixels8.size(); ++i) {
            const uint16_t* v = &values[i * 4];
            pixels8[i] = PF_Pixel{uint8_t(v[3]), uint8_t(v[0]), uint8_t(v[1]), uint8_t(v[2])};
            pixels16[i] = PF_Pixel16{v[3], v[0], v[1], v[2]};
        }
        PF_LayerDef world = {};
        world.width = width;
        world.height = height;
        world.rowbytes = width * (deep ? 8 : 4);
        world.world_flags = deep ? PF_WorldFlag_DEEP : 0;
        world.data = deep ? static_cast<void*>(pixels16.data()) : pixels8.data();
        const std::string path = ::testing::TempDir() + "zkt-png-roundtrip.png";
        std::string error;
        ASSERT_TRUE(PngFrame::Write(path, world, error)) << error;
        PngFrame frame;
        ASSERT_TRUE(frame.Read(path, error)) << error;
        ASSERT_EQ(width, frame.Width());
        ASSERT_EQ(height, frame.Height());
        const PF_LayerDef* read = frame.World(deep);
        const size_t bytes = size_t(width) * height * (deep ? 8 : 4);
        EXPECT_EQ(0, std::memcmp(world.data, read->data, bytes));
        std::remove(path.c_str());
    }
}

} // namespace
