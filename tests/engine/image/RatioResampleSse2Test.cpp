// The SSE2 halving (and the 16-bit build's AVX2 one, where the processor has
// it) against the mean of each 2 x 2 block, channel by channel, on random
// rows of odd widths over every channel value, opaque or not.
#include "image/RatioResampleAvx2.h"
#include "image/RatioResampleSse2.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace zkt;

namespace {

#if defined(__SSE2__)

using Channel = decltype(EnginePixel::alpha);
using Halve = void (*)(const EnginePixel*, const EnginePixel*, EnginePixel*, bool);

// One halving function with its step. A call reads 2 * group pixels from each of two rows and
// writes group pixels, which lets one loop drive kernels of different widths.
struct Kernel {
    const char* name;
    Halve halve;
    SInt32 group; // output pixels per call
};

// The 8-bit build has a single SSE2 kernel of four output pixels. The 16-bit build has one of two,
// and adds the AVX2 one only after asking the processor, since executing AVX2 code without support
// would stop the test program.
std::vector<Kernel> Kernels() {
#if ZKT_IS_16BIT
    std::vector<Kernel> kernels = {{"sse2", sse2::HalveTwo, 2}};
#if defined(__GNUC__) && defined(__x86_64__)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2"))
        kernels.push_back({"avx2", avx2::HalveFour, 4});
#endif
#else
    std::vector<Kernel> kernels = {{"sse2", sse2::HalveFour, 4}};
#endif
    return kernels;
}

TEST(RatioResampleSse2, HalvingEqualsTheBlockMean) {
    for (const Kernel& kernel : Kernels()) {
        std::mt19937 rng(17);
        // Every value a channel can hold, the 16-bit ones past full scale too.
        std::uniform_int_distribution<UInt32> value(0, ZKT_IS_16BIT ? 0xFFFF : 0xFF);
        const SInt32 kGroup = kernel.group;
        for (const SInt32 groups : {1, 3, 7, 101}) {
            for (const bool opaque : {false, true}) {
                // The source pixels used per row: a group of 4 and 3 groups give 24, halved to 12
                // output pixels in three calls.
                const SInt32 n = 2 * kGroup * groups;
                // The extra pixel makes the row width odd; no output pixel depends on it.
                std::vector<EnginePixel> a(size_t(n) + 1), b(size_t(n) + 1);
                for (size_t i = 0; i < a.size(); ++i) {
                    a[i] = EnginePixel(Channel(value(rng)), Channel(value(rng)),
                                       Channel(value(rng)), Channel(value(rng)));
                    b[i] = EnginePixel(Channel(value(rng)), Channel(value(rng)),
                                       Channel(value(rng)), Channel(value(rng)));
                    // Every fifth pixel of the upper row is full in all channels. As 5 is odd,
                    // these fall in turn on the left and the right column of a block.
                    if (i % 5 == 0)
                        a[i] = EnginePixel(Channel(kEngineChannelMax), Channel(kEngineChannelMax),
                                           Channel(kEngineChannelMax), Channel(kEngineChannelMax));
                }
                std::vector<EnginePixel> out(size_t(n / 2));
                for (SInt32 i = 0; i < n / 2; i += kGroup)
                    kernel.halve(&a[size_t(2 * i)], &b[size_t(2 * i)], &out[size_t(i)], opaque);
                for (SInt32 i = 0; i < n / 2; ++i) {
                    const EnginePixel &p = a[size_t(2 * i)], &q = a[size_t(2 * i + 1)],
                                      &u = b[size_t(2 * i)], &v = b[size_t(2 * i + 1)];
                    // The sum is taken in 32 bits because four channels of 0xFFFF come to 262140,
                    // which 16 bits cannot hold. The division drops the remainder, so 1, 1, 1 and
                    // 0 give 0; a kernel that rounds would fail.
                    auto mean = [](UInt32 w, UInt32 x, UInt32 y, UInt32 z) {
                        return Channel((w + x + y + z) / 4);
                    };
                    const EnginePixel& o = out[size_t(i)];
                    // With opaque set the alpha must be full scale whatever the source alphas are,
                    // while the colours remain plain means.
                    ASSERT_EQ(opaque ? Channel(kEngineChannelMax)
                                     : mean(p.alpha, q.alpha, u.alpha, v.alpha),
                              o.alpha)
                        << kernel.name << " " << i;
                    ASSERT_EQ(mean(p.red, q.red, u.red, v.red), o.red) << kernel.name << " " << i;
                    ASSERT_EQ(mean(p.green, q.green, u.green, v.green), o.green)
                        << kernel.name << " " << i;
                    ASSERT_EQ(mean(p.blue, q.blue, u.blue, v.blue), o.blue)
                        << kernel.name << " " << i;
                }
            }
        }
    }
}

#endif

} // namespace
