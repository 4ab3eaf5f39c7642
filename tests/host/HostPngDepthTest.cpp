// What a 16-bit PNG keeps of a deep frame, as the README states it: every
// engine value 0..0x8000 survives a write and a read, and a PNG value reads
// as the engine value nearest to it.
#include "PngImage.h"

#include <gtest/gtest.h>

#include <cmath>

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

} // namespace
