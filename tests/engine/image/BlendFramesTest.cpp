#include "PixelGrids.h"
#include "ScopedProcessorCount.h"
#include "TestHost.h"
#include "image/BlendFrames.h"

#include <gtest/gtest.h>

#include <array>

using namespace zkt;
using namespace pixtest;

namespace {

int Up(int v8) {
    return (v8 * kFull + 127) / 255;
}
#if ZKT_IS_16BIT
int Down(int v) {
    return (v * 255 + kFull / 2) / kFull;
}
#else
// One 8-bit pixel pair from the steps: premultiply with rounding, weights
// on 1024, divide back truncated.
Argb Blend8(const Argb& a, const Argb& b, float w) {
    const int wa = int(w * 1024), wb = int((1 - w) * 1024);
    auto pre = [](int c, int alpha) {
        const int t = c * alpha + 128;
        return (t + (t >> 8)) >> 8;
    };
    const int alpha = (b[0] * wb + a[0] * wa) >> 10;
    Argb o = {alpha, 0, 0, 0};
    for (int c = 1; c < 4; ++c) {
        const int v = (pre(b[c], b[0]) * wb + pre(a[c], a[0]) * wa) >> 10;
        o[c] = alpha == 0 ? 0 : (v * 255) / alpha;
    }
    return o;
}
#endif

TEST(BlendFrames, EndsLeaveOrCopy) {
    PixWorld a(3, 2), b(3, 2);
    FillWorld(a, Pixel({kFull, 1, 2, 3}));
    FillWorld(b, Pixel({Up(100), 4, 5, 6}));
    BlendFrames(a, b, 0.9995f);
    EXPECT_EQ((Argb{kFull, 1, 2, 3}), At(a, 1, 2));
    BlendFrames(a, b, 0.0005f);
    EXPECT_EQ((Argb{Up(100), 4, 5, 6}), At(a, 1, 2));
}

TEST(BlendFrames, ClearWithOpaqueAtHalf) {
    PixWorld a(2, 1), b(2, 1);
    Put(a, 0, 0, Pixel({0, 0, 0, 0}));
    Put(b, 0, 0, Pixel({kFull, kFull, 0, kFull}));
    Put(a, 0, 1, Pixel({kFull, kFull, 0, kFull}));
    BlendFrames(a, b, 0.5f);
    // Alpha (full * 512) >> 10, the colour back at the opaque one's.
    EXPECT_EQ((Argb{kFull / 2, kFull, 0, kFull}), At(a, 0, 0));
    EXPECT_EQ((Argb{kFull / 2, kFull, 0, kFull}), At(a, 0, 1));
    // A clear result is the transparent pixel.
    PixWorld c(1, 1), d(1, 1);
    Put(c, 0, 0, Pixel({0, 9, 9, 9}));
    Put(d, 0, 0, Pixel({0, 7, 7, 7}));
    BlendFrames(c, d, 0.4f);
    EXPECT_EQ((Argb{0, 0, 0, 0}), At(c, 0, 0));
}

#if ZKT_IS_16BIT
// The mix without rounding, on the 8-bit scale.
std::array<double, 4> Exact(const Argb& a, const Argb& b, float w) {
    const double wa = int(w * 1024) / 1024.0, wb = int((1 - w) * 1024) / 1024.0;
    const double alpha = b[0] * wb + a[0] * wa;
    std::array<double, 4> o = {alpha, 0, 0, 0};
    for (int c = 1; c < 4; ++c)
        o[c] = alpha == 0 ? 0 : (b[c] * b[0] * wb + a[c] * a[0] * wa) / alpha;
    return o;
}
#endif

// Pixels of many kinds at a few weights: the 8-bit build exactly as the
// steps say; the 16-bit one, taken to the 8-bit scale, within a step of the
// exact mix (the 8-bit steps themselves may lie further off where they
// divide a truncated premultiplied value back by a small alpha).
TEST(BlendFrames, EightBitStepsAndSixteenBitPrecision) {
    const SInt32 width = 256, height = 3;
    for (float w : {0.25f, 0.5f, 0.8f}) {
        PixWorld a(width, height), b(width, height);
        for (SInt32 y = 0; y < height; ++y)
            for (SInt32 x = 0; x < width; ++x) {
                Put(a, y, x, Pixel({Up(x), Up((x * 5) % 256), Up(255 - x), Up(y * 100)}));
                Put(b, y, x, Pixel({Up(255 - x / 2 - y * 20), Up(200), Up((x * 3) % 256), Up(9)}));
            }
        PixWorld before(width, height);
        a.CopyTo(before, nullptr);
        BlendFrames(a, b, w);
        for (SInt32 y = 0; y < height; ++y)
            for (SInt32 x = 0; x < width; ++x) {
                SCOPED_TRACE(testing::Message() << w << " " << y << "," << x);
                const Argb pa = At(before, y, x), pb = At(b, y, x), got = At(a, y, x);
#if ZKT_IS_16BIT
                Argb a8 = pa, b8 = pb;
                for (int c = 0; c < 4; ++c) {
                    a8[c] = Down(pa[c]);
                    b8[c] = Down(pb[c]);
                }
                const std::array<double, 4> exact = Exact(a8, b8, w);
                for (int c = 0; c < 4; ++c)
                    ASSERT_NEAR(exact[c], got[c] * 255.0 / kFull, 1.0) << "channel " << c;
#else
                ASSERT_EQ(Blend8(pa, pb, w), got);
#endif
            }
    }
}

// On a host's queue the rows come out as on the calling thread.
TEST(BlendFrames, BandsEqualSerial) {
    const SInt32 w = 53, h = 47;
    PixWorld a(w, h), b(w, h);
    UInt32 seed = 3;
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return int(seed >> 8) % (kFull + 1);
    };
    for (SInt32 y = 0; y < h; ++y)
        for (SInt32 x = 0; x < w; ++x) {
            Put(a, y, x, Pixel({next(), next(), next(), next()}));
            Put(b, y, x, Pixel({next(), next(), next(), next()}));
        }
    ScopedProcessorCount pin(4);
    TestHost host;
    ASSERT_NE(nullptr, host.GetBankQueue());
    for (const float weight : {0.2f, 0.5f, 0.93f}) {
        PixWorld serial(w, h), banded(w, h);
        serial.Duplicate(a);
        banded.Duplicate(a);
        BlendFrames(serial, b, weight);
        BlendFrames(banded, b, weight, &host);
        for (SInt32 y = 0; y < h; ++y)
            for (SInt32 x = 0; x < w; ++x)
                ASSERT_EQ(At(serial, y, x), At(banded, y, x)) << weight << " " << x << "," << y;
    }
}

} // namespace

// The 8-bit mix's own numbers: two opaque pixels at an even mix give their
// truncated means; a pixel of alpha 100 mixed with itself goes through
// 200 x 100 / 255 rounded (78) and back, 78 x 255 / 100 truncated (198).
TEST(BlendFrames, EightBitMeansAndPremultipliedSteps) {
    if (kFull != 255)
        GTEST_SKIP() << "8-bit steps";
    PixWorld a(2, 1), b(2, 1);
    Put(a, 0, 0, Pixel({255, 10, 101, 200}));
    Put(b, 0, 0, Pixel({255, 20, 50, 255}));
    Put(a, 0, 1, Pixel({100, 200, 0, 0}));
    Put(b, 0, 1, Pixel({100, 200, 0, 0}));
    BlendFrames(a, b, 0.5f);
    EXPECT_EQ((Argb{255, 15, 75, 227}), At(a, 0, 0));
    EXPECT_EQ((Argb{100, 198, 0, 0}), At(a, 0, 1));
}
