/*
 * Checks pixel mixing, premultiplying and alpha arithmetic against values worked out in the
 * engine's own integer steps, with separate numbers for 8-bit and 16-bit channels. Expected values
 * follow the shift and its flooring exactly, since a result rounded another way would differ by
 * one. Several tests run a chain of calls on one image, where each call reads what the one before
 * left, so their order matters.
 */
#include "PixelGrids.h"
#include "image/PixMapMix.h"
#include "zktport/CRandom.h"

#include <gtest/gtest.h>

using namespace zkt;
using namespace pixtest;

namespace {

using channelmath::kShift;
// The weight at which a mix yields one input alone: 256 in 8 bits, 32768 in 16.
constexpr int kWeightFull = 1 << kShift;

TEST(MixPixel, ShiftedStepsWrapOrClamp) {
    struct Case {
        int a, b, weight;
        int plain, clamped; // of every channel
    };
#if ZKT_IS_16BIT
    // The result is b + ((a - b) * weight >> shift). In the third case 0x4000 + 0x8000 = 0xC000
    // still fits in 16 bits, so the plain mix keeps it, while the clamped one stops at full,
    // 0x8000.
    const Case cases[] = {
        {0x6000, 0x2000, 0x4000, 0x4000, 0x4000},
        {100, 200, 1, 199, 199}, // -100 * 1 >> 15 floors to -1
        {0x8000, 0x4000, 0x10000, 0xC000, 0x8000},
        {200, 100, -0x10000, 65436, 0},
    };
#else
    // Weight 512 gives 100 + 200 = 300, which wraps to 44 or clamps to 255; weight -512 gives 100
    // - 200 = -100, which wraps to 156 or clamps to 0.
    const Case cases[] = {
        {200, 100, 128, 150, 150},
        {100, 200, 1, 199, 199}, // -100 * 1 >> 8 floors to -1
        {200, 100, 512, 44, 255},
        {200, 100, -512, 156, 0},
    };
#endif
    for (const Case& c : cases) {
        const EnginePixel a = Pixel({c.a, c.a, c.a, c.a}), b = Pixel({c.b, c.b, c.b, c.b});
        EnginePixel out;
        MixPixel(out, a, b, c.weight);
        EXPECT_EQ((Argb{c.plain, c.plain, c.plain, c.plain}), Channels(out)) << c.weight;
        MixPixelClamped(out, a, b, c.weight);
        EXPECT_EQ((Argb{c.clamped, c.clamped, c.clamped, c.clamped}), Channels(out)) << c.weight;
    }
}

TEST(MixPixMaps, ByMixAndByWeight) {
    const Argb av = {kFull, 200, 0, 100}, bv = {0, 100, 100, 100};
    // The result replaces b, so each call needs new images. Pixel (1, 2) is the last one, which
    // shows that the walk reaches the end.
    auto mixed = [&](float mix) {
        PixWorld a(3, 2), b(3, 2);
        FillWorld(a, Pixel(av));
        FillWorld(b, Pixel(bv));
        MixPixMapsNoComposite(a, b, mix);
        return At(b, 1, 2);
    };
    EXPECT_EQ(bv, mixed(0));
    EXPECT_EQ(av, mixed(float(kWeightFull)));
    // 128.5 rounds to 129: weight 127 (0x8000 - 129 in 16 bits).
    const int w = kWeightFull - 129;
    // The weight belongs to b here, so it is full minus the mix. In 8 bits step(200, 100) is 200 +
    // (-12700 >> 8) = 200 - 50 = 150, as the shift floors the negative product.
    auto step = [w](int a, int b) { return a + (((b - a) * w) >> kShift); };
    EXPECT_EQ((Argb{step(av[0], 0), step(200, 100), step(0, 100), 100}), mixed(128.5f));
    // A negative mix doubles the step away from a, clamped.
    EXPECT_EQ((Argb{0, 0, 200, 100}), mixed(float(-kWeightFull)));

    PixWorld src(2, 2), dst(2, 2);
    FillWorld(src, Pixel(av));
    FillWorld(dst, Pixel(bv));
    MixPixMapsWeighted(src, dst, 0);
    EXPECT_EQ(bv, At(dst, 0, 0));
    MixPixMapsWeighted(src, dst, UInt32(kWeightFull / 4));
    // A source weight of one quarter leaves the destination three quarters: 200 and 100 give 125.
    const int w3 = kWeightFull - kWeightFull / 4;
    auto step3 = [w3](int a, int b) { return a + (((b - a) * w3) >> kShift); };
    EXPECT_EQ((Argb{step3(kFull, 0), step3(200, 100), step3(0, 100), 100}), At(dst, 1, 1));
}

TEST(PreMultiply, AgainstBlackAndAgainstAColour) {
    const int half = kFull / 2;
    PixWorld src(3, 1), dst(3, 1);
    Put(src, 0, 0, Pixel({0, 9, 9, 9}));
    Put(src, 0, 1, Pixel({kFull, 9, 9, 9}));
    Put(src, 0, 2, Pixel({half, 200, 0, 100}));
    PreMultiplyPixMap(src, dst);
    EXPECT_EQ((Argb{0, 0, 0, 0}), At(dst, 0, 0));
    // Full alpha must pass the colour as it is: in 8 bits 9 * 255 >> 8 would lose one and give 8.
    EXPECT_EQ((Argb{kFull, 9, 9, 9}), At(dst, 0, 1));
    EXPECT_EQ((Argb{half, (200 * half) >> kShift, 0, (100 * half) >> kShift}), At(dst, 0, 2));
    // Colours now move from the given colour towards the source by alpha: in 8 bits 200 becomes
    // 100 + 49 = 149 and 0 becomes 100 - 50 = 50. The alpha stays the source's.
    PreMultiplyWithColor(src, dst, Pixel({kFull, 100, 100, 100}), 0);
    EXPECT_EQ((Argb{half, 100 + ((100 * half) >> kShift), 100 + ((-100 * half) >> kShift), 100}),
              At(dst, 0, 2));
#if ZKT_IS_16BIT
    // An alpha above full passes the pixel as full does.
    Put(src, 0, 1, Pixel({0xFFFF, 30000, 9, 9}));
    PreMultiplyWithColor(src, dst, Pixel({kFull, 100, 100, 100}), 0);
    EXPECT_EQ((Argb{0xFFFF, 30000, 9, 9}), At(dst, 0, 1));
#endif
}

TEST(ScaleAlpha, PercentOfAlpha) {
    PixWorld w(2, 1), copy(2, 1);
    const int a = ZKT_IS_16BIT ? 0x6000 : 200;
    Put(w, 0, 0, Pixel({kFull, 1, 2, 3}));
    Put(w, 0, 1, Pixel({a, 1, 2, 3}));
    // 50 % is 128 (16384 in 16 bits).
    CopyPixMapWithOpacity(w, copy, 50);
    EXPECT_EQ((Argb{kFull / 2, 1, 2, 3}), At(copy, 0, 0));
    // Finding alpha a unchanged after 100 % also shows that the copy with opacity left its source
    // alone.
    w.ScaleAlpha(100);
    EXPECT_EQ(a, At(w, 0, 1)[0]);
    w.ScaleAlpha(50);
    EXPECT_EQ((Argb{kFull / 2, 1, 2, 3}), At(w, 0, 0));
    EXPECT_EQ(a / 2, At(w, 0, 1)[0]);
    // Above 100 % alpha stops at full.
    w.ScaleAlpha(400);
    EXPECT_EQ(kFull, At(w, 0, 0)[0]);
}

TEST(AlphaArithmetic, TwoImages) {
    struct Case {
        const char* name;
        // MultiplyAlpha also has a form with a separate output image, used at the end of this
        // test; this pointer type selects the two-image form.
        void (*op)(const PixWorld&, const PixWorld&, Host*);
        int s, d, expected;
    };
#if ZKT_IS_16BIT
    const Case cases[] = {
        {"multiply", MultiplyAlpha, 0x4000, 0x6000, 0x3000},
        {"screen full", ScreenAlpha, 0x8000, 0x1234, 0x8000},
        {"screen none", ScreenAlpha, 0, 0x1234, 0x1234},
        {"screen halves", ScreenAlpha, 0x4000, 0x4000, 0x6000},
        {"copy", CopyAlpha, 77, 5, 77},
        {"difference", DifferenceAlpha, 100, 0x8000, 0x8000 - 100},
    };
#else
    // Screen is s + d less their product: 128 + 128 - 64 = 192. Difference is absolute; the 16-bit
    // table has the case where the destination is larger.
    const Case cases[] = {
        {"multiply", MultiplyAlpha, 100, 200, 78},
        {"screen full", ScreenAlpha, 255, 77, 255},
        {"screen none", ScreenAlpha, 0, 77, 77},
        {"screen halves", ScreenAlpha, 128, 128, 192},
        {"copy", CopyAlpha, 77, 5, 77},
        {"difference", DifferenceAlpha, 100, 30, 70},
    };
#endif
    for (const Case& c : cases) {
        PixWorld src(2, 2), dst(2, 2);
        FillWorld(src, Pixel({c.s, 1, 2, 3}));
        FillWorld(dst, Pixel({c.d, 4, 5, 6}));
        c.op(src, dst, nullptr);
        EXPECT_EQ((Argb{c.expected, 4, 5, 6}), At(dst, 1, 1)) << c.name;
    }
    PixWorld a(1, 1), b(1, 1), out(1, 1);
    Put(a, 0, 0, Pixel({kFull, 1, 2, 3}));
    Put(b, 0, 0, Pixel({kFull / 2, 9, 9, 9}));
    MultiplyAlpha(a, b, out, nullptr);
    // The separate output takes its colours from the first image, not the second.
    EXPECT_EQ((Argb{ZKT_IS_16BIT ? 0x4000 : 127, 1, 2, 3}), At(out, 0, 0));
}

TEST(AlphaArithmetic, OneImage) {
    PixWorld w(3, 1);
    Put(w, 0, 0, Pixel({7, kFull, kFull, kFull}));
    Put(w, 0, 1, Pixel({7, 0, 0, 0}));
    Put(w, 0, 2, Pixel({7, 100, 200, 50}));
    // The weights 77, 150 and 29 add up to 256, so white gives exactly full alpha.
    ConvertLumaToAlpha(w, false, nullptr);
    // (77 * 100 + 150 * 200 + 29 * 50) >> 8 = 152
    EXPECT_EQ((Argb{kFull, kFull, 0, 152}),
              (Argb{At(w, 0, 0)[0], At(w, 0, 0)[1], At(w, 0, 1)[0], At(w, 0, 2)[0]}));
    ConvertLumaToAlpha(w, true, nullptr);
    EXPECT_EQ(kFull - 152, At(w, 0, 2)[0]);
    // Alpha is full - 152 after the inverted call, so inverting again brings 152 into the colours.
    // Alpha then becomes full, which is why the next call gives white.
    ConvertAlphaToLuma(w, true, nullptr);
    EXPECT_EQ((Argb{kFull, 152, 152, 152}), At(w, 0, 2));
    ConvertAlphaToLuma(w, false, nullptr);
    EXPECT_EQ((Argb{kFull, kFull, kFull, kFull}), At(w, 0, 2));

    PixWorld o(1, 1);
    Put(o, 0, 0, Pixel({100, 1, 2, 3}));
    AddAlphaOffset(o, 0);
    EXPECT_EQ(100, At(o, 0, 0)[0]);
    AddAlphaOffset(o, 40000);
    EXPECT_EQ(kFull, At(o, 0, 0)[0]);
    AddAlphaOffset(o, -40000);
    EXPECT_EQ(0, At(o, 0, 0)[0]);
    AddAlphaOffset(o, 30);
    EXPECT_EQ(30, At(o, 0, 0)[0]);
}

TEST(MakeRubyMask, RedWhereTransparent) {
    PixWorld w(2, 1);
    Put(w, 0, 0, Pixel({kFull, 10, 20, 30}));
    Put(w, 0, 1, Pixel({0, 0, 0, 0}));
    MakeRubyMask(w);
    EXPECT_EQ((Argb{kFull, 10, 20, 30}), At(w, 0, 0));
    EXPECT_EQ((Argb{kFull, ZKT_IS_16BIT ? 0x4000 : 127, 0, 0}), At(w, 0, 1));
}

TEST(PercentTransparent, RandomSamples) {
    PixWorld clear(5, 3), half(2, 2);
    EXPECT_FLOAT_EQ(100.0f, PercentTransparent(clear, 10));
    FillWorld(half, Pixel({kFull, 0, 0, 0}));
    Put(half, 0, 0, Pixel({0, 0, 0, 0}));
    // From state 1 the eight samples hit pixel (0, 0) three times.
    zkt_srand(1);
    // Three hits of eight give 37.5 %. The seed must be set just before this call, because earlier
    // sampling moves the generator on.
    EXPECT_FLOAT_EQ(37.5f, PercentTransparent(half, 8));
    // No samples, or an image without pixels, gives 0 rather than a division by zero.
    EXPECT_FLOAT_EQ(0.0f, PercentTransparent(half, 0));
    PixWorld none;
    EXPECT_FLOAT_EQ(0.0f, PercentTransparent(none, 8));
}

} // namespace
