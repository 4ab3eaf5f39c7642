// The hue chooser's per-pixel kernels: the whole degrees of known colours,
// and the AVX2 kernel against the plain loop over every 8-bit colour (the
// 16-bit build: a spread of values up to the top of the channel) and every
// tail length.
#include "render/chooser/PixelChooserHue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <vector>

using namespace zkt;

namespace {

using CV = EngineChannel;

EnginePixel Rgb(long r, long g, long b) {
    return EnginePixel(CV(kEngineChannelMax), CV(r), CV(g), CV(b));
}

// An 8-bit level on the build's scale.
long L(long v8) {
    return ZKT_IS_16BIT ? Channel8To16(UInt8(v8)) : v8;
}

TEST(PixelChooserHue, WholeDegreesOfKnownColours) {
    const struct {
        long r, g, b;
        SInt32 degrees;
    } cases[] = {
        {255, 0, 0, 0},     {255, 255, 0, 60},  {0, 255, 0, 120}, {0, 255, 255, 180},
        {0, 0, 255, 240},   {255, 0, 255, 300}, {90, 90, 90, 0}, // grey
        {255, 1, 0, 0},     {255, 0, 1, 0},                      // -0.24 truncates to 0
        {255, 0, 10, 358},                                       // -2.35 to -2, a turn up
        {255, 0, 254, 301},                                      // -59.76 to -59, a turn up
        {1, 0, 255, 240},   {200, 100, 0, 30},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.degrees, pchue::WholeHueDegrees(Rgb(L(c.r), L(c.g), L(c.b))))
            << c.r << "," << c.g << "," << c.b;
}

#if defined(__GNUC__) && defined(__x86_64__)

// Both kernels over the pixels with the identity table: the degrees.
void ExpectKernelsAgree(const std::vector<EnginePixel>& pixels) {
    std::vector<SInt32> table(pchue::kDegrees);
    std::iota(table.begin(), table.end(), 0);
    const SInt32 n = SInt32(pixels.size());
    std::vector<SInt32> plain(size_t(n) + 1, -1), fast(size_t(n) + 1, -1);
    pchue::HueBlends(pixels.data(), n, table.data(), plain.data());
    pchue::avx2::HueBlends(pixels.data(), n, table.data(), fast.data());
    for (SInt32 i = 0; i < n; ++i) {
        const EnginePixel& p = pixels[size_t(i)];
        ASSERT_EQ(plain[size_t(i)], fast[size_t(i)]) << p.red << "," << p.green << "," << p.blue;
    }
    EXPECT_EQ(-1, fast[size_t(n)]);
}

TEST(PixelChooserHue, Avx2KernelEqualsThePlainLoop) {
    if (!__builtin_cpu_supports("avx2"))
        GTEST_SKIP() << "no AVX2";
    std::vector<EnginePixel> pixels;
#if ZKT_IS_16BIT
    // Ties, neighbours and a pseudo-random spread over the whole 16 bits.
    const long edges[] = {0,      1,      2,      255,    256,    0x3FFF,
                          0x4000, 0x7FFF, 0x8000, 0x8001, 0xFFFE, 0xFFFF};
    for (long r : edges)
        for (long g : edges)
            for (long b : edges)
                pixels.push_back(Rgb(r, g, b));
    uint32_t s = 12345;
    auto next = [&s] {
        s = s * 1664525u + 1013904223u;
        return long(s >> 16);
    };
    for (int i = 0; i < 1 << 20; ++i) {
        const long r = next(), g = i % 3 ? next() : r, b = next() & (i % 5 ? 0xFFFF : 0x8000);
        pixels.push_back(Rgb(r & (i % 7 ? 0x7FFF : 0xFFFF), g, b));
    }
    ExpectKernelsAgree(pixels);
#else
    // Every colour, one red level at a time; the alphas vary too.
    for (long r = 0; r < 256; ++r) {
        pixels.clear();
        for (long g = 0; g < 256; ++g)
            for (long b = 0; b < 256; ++b)
                pixels.push_back(EnginePixel(CV((g * 7 + b) & 255), CV(r), CV(g), CV(b)));
        ExpectKernelsAgree(pixels);
        if (HasFatalFailure())
            return;
    }
#endif
    // Every tail length, from every start within a group of eight.
    std::vector<EnginePixel> row;
    for (long i = 0; i < 40; ++i)
        row.push_back(Rgb(L((i * 37) % 256), L((i * 91) % 256), L((i * 13) % 256)));
    for (size_t start = 0; start < 8; ++start)
        for (size_t n = 0; n <= 25; ++n)
            ExpectKernelsAgree(
                std::vector<EnginePixel>(row.begin() + long(start), row.begin() + long(start + n)));
}

#endif

} // namespace
