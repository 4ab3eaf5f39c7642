// The Wire Remover's pixel arithmetic by hand-worked values: the two-pixel
// mix at its exact ends, half way and from transparent, the feather weight,
// the grain's darkening factor and brightening step, and the clone offset
// with and without "Center Relative".
#include "WireRemoverCore.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zkt;
using namespace zkt::WireRemoverNS;

namespace {

constexpr SInt32 kFull = kEngineChannelMax;

EnginePixel Make(SInt32 a, SInt32 r, SInt32 g, SInt32 b) {
    EnginePixel p;
    p.alpha = EngineChannel(a);
    p.red = EngineChannel(r);
    p.green = EngineChannel(g);
    p.blue = EngineChannel(b);
    return p;
}

void ExpectPixel(const EnginePixel& want, const EnginePixel& got, const char* what) {
    EXPECT_EQ(want.alpha, got.alpha) << what;
    EXPECT_EQ(want.red, got.red) << what;
    EXPECT_EQ(want.green, got.green) << what;
    EXPECT_EQ(want.blue, got.blue) << what;
}

TEST(WireRemoverCore, MixTwoPixels) {
    const EnginePixel red = Make(kFull, kFull, 0, 0), green = Make(kFull, 0, kFull, 0);
    // Off-scale values show the ends are copies, not arithmetic.
    const EnginePixel odd = Make(7, 200, 3, 9), clear = Make(0, 0, 0, 0);
    const EnginePixel white = Make(kFull, kFull, kFull, kFull);
#if ZKT_IS_16BIT
    const EnginePixel halfway = Make(kFull, 16384, 16384, 0);
    const EnginePixel halfWhite = Make(16384, kFull, kFull, kFull);
#else
    // 255 + floor(-255 / 2) and 0 + floor(255 / 2).
    const EnginePixel halfway = Make(255, 127, 127, 0);
    const EnginePixel halfWhite = Make(127, 255, 255, 255);
#endif
    struct Case {
        const char* what;
        EnginePixel a, b;
        SInt32 weight;
        EnginePixel out;
    } const cases[] = {
        {"weight 0", odd, red, 0, odd},
        {"full weight", red, odd, kFullWeight, odd},
        {"half way", red, green, 0x8000, halfway},
        {"from transparent", clear, white, 0x8000, halfWhite},
        {"both transparent", Make(0, 90, 90, 90), Make(0, 10, 20, 30), 0x8000, clear},
    };
    for (const Case& c : cases) {
        EnginePixel out;
        EXPECT_EQ(&out, MixTwoPix(&out, &c.a, &c.b, c.weight)) << c.what;
        ExpectPixel(c.out, out, c.what);
    }
}

TEST(WireRemoverCore, FeatherWeight) {
    struct Case {
        float d, feathering;
        SInt32 weight;
    } const cases[] = {
        {0, 0.1f, kFullWeight}, {3, 0.1f, kFullWeight}, {0, 4, 0},           {1, 4, 16384},
        {2, 4, 32768},          {4, 4, kFullWeight},    {6, 4, kFullWeight}, {NAN, 4, kFullWeight},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.weight, FeatherWeight(c.d, c.feathering)) << c.d << " " << c.feathering;
}

TEST(WireRemoverCore, Grain) {
    // r 0 gives the factor -1, 32767 +1, 13107 about -0.2.
    struct Case {
        SInt32 in, r, out;
    } const cases[] = {
#if ZKT_IS_16BIT
        {16384, 0, 8192},      // k = 32 x 4
        {16384, 13107, 14592}, // k = 57 x 4: steps of 4
        {16384, 32767, 24576}, // delta (6291456 / 3) >> 8
        {16384, 16383, 16128}, // a hair darker still steps to k = 63 x 4
        {kFull, 32767, kFull},
        {0, 0, 0},
#else
        {128, 0, 64},
        {128, 13107, 114},
        {128, 32767, 191},
        {128, 16383, 126},
        {255, 32767, 255},
        {0, 0, 0},
#endif
    };
    const float noise = ZKT_IS_16BIT ? 24576.0f : 191.25f;
    for (const Case& c : cases) {
        EnginePixel p = Make(kFull / 2, c.in, c.in, c.in);
        AddGrain(p, noise, c.r);
        EXPECT_EQ(c.out, p.red) << c.in << " " << c.r;
        EXPECT_EQ(c.out, p.blue) << c.in << " " << c.r;
        EXPECT_EQ(kFull / 2, p.alpha);
    }
}

TEST(WireRemoverCore, CloneOffset) {
    struct Case {
        ShortRect box;
        ShortPoint center;
        bool relative;
        SInt32 dv, dh;
    } const cases[] = {
        {ShortRect(10, 20, 30, 60), ShortPoint(5, 7), false, -15, -33},
        {ShortRect(10, 20, 30, 60), ShortPoint(5, 7), true, -20, -43},
        {ShortRect(10, 20, 30, 60), ShortPoint(25, 50), true, 0, 0},
        // The box centre's halves truncate toward zero.
        {ShortRect(-5, -7, 4, 6), ShortPoint(3, 4), false, 3, 4},
    };
    for (const Case& c : cases) {
        SInt32 dv = 99, dh = 99;
        CloneOffset(c.box, c.center, c.relative, 100, 50, dv, dh);
        EXPECT_EQ(c.dv, dv) << c.box.top << " " << c.relative;
        EXPECT_EQ(c.dh, dh) << c.box.top << " " << c.relative;
    }
}

} // namespace
