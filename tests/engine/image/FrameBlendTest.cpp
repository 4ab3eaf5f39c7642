#include "PixelGrids.h"
#include "ScopedProcessorCount.h"
#include "TestHost.h"
#include "image/FrameBlend.h"
#include "image/ImageCompositing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace zkt;
using namespace pixtest;

namespace {

// 8-bit values in the build's scale and back, rounded.
int Up(int v8) {
    return (v8 * kFull + 127) / 255;
}
int Down(int v) {
    return (v * 255 + kFull / 2) / kFull;
}

// The 8-bit table of a weight, from its rule (half away; 256 makes
// 128..255 one more).
int Table8(int v, int weight) {
    if (weight == 256)
        return v >= 128 ? v + 1 : v;
    return int(v * weight / 256.0 + 0.5);
}

// The frame blend of one 8-bit pixel pair, by its integer steps.
Argb Blend8(const Argb& a, const Argb& b, int wA, int wB, bool opaque) {
    if (opaque) {
        Argb o = {255, 0, 0, 0};
        for (int c = 1; c < 4; ++c)
            o[c] = UInt8(b[c] + (((a[c] - b[c]) * wA) >> 8));
        return o;
    }
    const int ta = Table8(a[0], wA), tb = Table8(b[0], wB);
    if (ta != 0 && tb != 0) {
        const int s = ta + tb;
        Argb o = {std::min(s, 255), 0, 0, 0};
        for (int c = 1; c < 4; ++c)
            o[c] = (a[c] * ta + b[c] * tb) / s;
        return o;
    }
    Argb o = ta == 0 ? b : a;
    o[0] = std::min(ta == 0 ? tb : ta, 255);
    return o;
}

bool SameBytes(const PixWorld& a, const PixWorld& b) {
    for (SInt32 y = 0; y < a.Height(); ++y)
        if (std::memcmp(a.LineStart(y), b.LineStart(y), size_t(a.Width()) * sizeof(EnginePixel)))
            return false;
    return true;
}

// Weight pairs of the ratios: ceilings of (1 - r) * 256 and r * 256.
struct Ratio {
    float ratio;
    int wA, wB;
};
const Ratio kRatios[] = {
    {0.0f, 256, 0}, {1.0f, 0, 256}, {0.5f, 128, 128}, {0.3f, 180, 77}, {0.71f, 75, 182}};

// Alphas of A from 128 up against a few of B, at each ratio, in both
// lines: the 8-bit build exactly as the steps say, the 16-bit one, taken
// back to 8 bits, within what the 8-bit rounding of the weights moves.
// (Below that the 8-bit weights of faint pixels round to nothing.)
TEST(FrameBlend, WeightsAndLinesAgreeWithTheEightBitSteps) {
    const SInt32 width = 128, height = 4;
    const int alphasB[] = {0, 128, 200, 255};
    PixWorld a(width, height), b(width, height);
    for (SInt32 y = 0; y < height; ++y)
        for (SInt32 x = 0; x < width; ++x) {
            Put(a, y, x, Pixel({Up(128 + x), Up((x * 7) % 256), Up(255 - x), Up(60)}));
            Put(b, y, x, Pixel({Up(alphasB[y]), Up(200), Up((x * 3) % 256), Up(0)}));
        }
    for (const Ratio& r : kRatios)
        for (bool opaque : {false, true}) {
            SCOPED_TRACE(testing::Message() << r.ratio << (opaque ? " opaque" : ""));
            PixWorld out(width, height);
            FrameBlend(nullptr, a, b, out, r.ratio, opaque);
            for (SInt32 y = 0; y < height; ++y)
                for (SInt32 x = 0; x < width; ++x) {
                    Argb pa = At(a, y, x), pb = At(b, y, x), got = At(out, y, x);
                    for (int c = 0; c < 4; ++c) {
                        pa[c] = Down(pa[c]);
                        pb[c] = Down(pb[c]);
                        got[c] = Down(got[c]);
                    }
                    const Argb expected = Blend8(pa, pb, r.wA, r.wB, opaque);
                    for (int c = 0; c < 4; ++c)
                        ASSERT_NEAR(expected[c], got[c], ZKT_IS_16BIT ? (c == 0 ? 1 : 2) : 0)
                            << y << "," << x << " channel " << c;
                }
        }
}

TEST(FrameBlend, EdgeCases) {
    PixWorld a(4, 1), b(4, 1), out(4, 1);
    const Argb pa[] = {{kFull, 10, 20, 30}, {Up(100), 1, 2, 3}, {Up(200), 4, 5, 6}, {0, 7, 8, 9}};
    for (SInt32 x = 0; x < 4; ++x) {
        Put(a, 0, x, Pixel(pa[x]));
        Put(b, 0, x, Pixel({x == 3 ? 0 : kFull, 40, 50, 60}));
    }
    // Ratio 0, opaque: A's colours, alpha full.
    FrameBlend(nullptr, a, b, out, 0.0f, true);
    for (SInt32 x = 0; x < 4; ++x)
        EXPECT_EQ((Argb{kFull, pa[x][1], pa[x][2], pa[x][3]}), At(out, 0, x));
    // Ratio 1: B's colours.
    FrameBlend(nullptr, a, b, out, 1.0f, true);
    EXPECT_EQ((Argb{kFull, 40, 50, 60}), At(out, 0, 1));
    // Ratio 0 by alpha: A with the weight-256 table's alpha; a clear A
    // against a clear B gives B with alpha 0.
    FrameBlend(nullptr, a, b, out, 0.0f, false);
    EXPECT_EQ(pa[0], At(out, 0, 0));
#if ZKT_IS_16BIT
    EXPECT_EQ(pa[1], At(out, 0, 1));
    EXPECT_EQ(pa[2], At(out, 0, 2));
#else
    EXPECT_EQ((Argb{100, 1, 2, 3}), At(out, 0, 1));
    EXPECT_EQ((Argb{201, 4, 5, 6}), At(out, 0, 2));
#endif
    EXPECT_EQ((Argb{0, 40, 50, 60}), At(out, 0, 3));
    // Ratio 0.5 of two opaque pixels: alpha full, the truncated average.
    FrameBlend(nullptr, a, b, out, 0.5f, false);
    EXPECT_EQ((Argb{kFull, 25, 35, 45}), At(out, 0, 0));
}

// Ratios beyond 0..1 (whose weights could cancel to a zero sum) are the
// nearer end.
TEST(FrameBlend, RatiosOutsideTheRangeAreItsEnds) {
    PixWorld a(3, 2), b(3, 2), out(3, 2), end(3, 2);
    FillWorld(a, Pixel({Up(200), 1, 2, 3}));
    FillWorld(b, Pixel({Up(100), 4, 5, 6}));
    for (bool opaque : {false, true}) {
        FrameBlend(nullptr, a, b, out, 2.0f, opaque);
        FrameBlend(nullptr, a, b, end, 1.0f, opaque);
        EXPECT_TRUE(SameBytes(end, out));
        FrameBlend(nullptr, a, b, out, -3.0f, opaque);
        FrameBlend(nullptr, a, b, end, 0.0f, opaque);
        EXPECT_TRUE(SameBytes(end, out));
    }
}

TEST(FrameBlend, BandedBytesEqualSerialBytesAndSizesAreKept) {
    const SInt32 width = 50, height = 77;
    PixWorld a(width, height), b(width, height);
    UInt32 seed = 9;
    for (const PixWorld* w : {&a, &b})
        for (SInt32 y = 0; y < height; ++y)
            for (SInt32 x = 0; x < width; ++x) {
                seed = seed * 1664525u + 1013904223u;
                Put(*w, y, x,
                    Pixel({int((seed >> 3) % (kFull + 1)), int((seed >> 9) % (kFull + 1)),
                           int((seed >> 15) % (kFull + 1)), int((seed >> 21) % (kFull + 1))}));
            }
    ScopedProcessorCount pin(4);
    TestHost host;
    ASSERT_NE(nullptr, host.GetBankQueue());
    for (float ratio : {0.0f, 0.3f, 0.77f})
        for (bool opaque : {false, true}) {
            PixWorld serial(width, height), banded(width, height);
            FrameBlend(nullptr, a, b, serial, ratio, opaque);
            FrameBlend(&host, a, b, banded, ratio, opaque);
            EXPECT_TRUE(SameBytes(serial, banded)) << ratio << " " << opaque;
        }
    // A smaller frame bounds what is written.
    PixWorld small(10, 20), out(width, height);
    FillWorld(small, Pixel({kFull, 1, 1, 1}));
    FrameBlend(&host, a, small, out, 0.5f, true);
    EXPECT_EQ((Argb{0, 0, 0, 0}), At(out, 20, 0));
    EXPECT_EQ((Argb{0, 0, 0, 0}), At(out, 0, 10));
    EXPECT_EQ(kFull, At(out, 19, 9)[0]);
}

} // namespace
