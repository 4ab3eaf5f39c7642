// The key functions: the key tables, the colour distances, the region walk
// and the alpha they write, in both builds.
#include "render/chooser/KeyFunctions.h"

#include "TestHost.h"
#include "image/PixWorld.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

using namespace zkt;

namespace {

using CV = EngineChannel;
using Argb = std::array<long, 4>;
constexpr long F = kEngineChannelMax;
constexpr bool k16 = F != 255;
constexpr long kChannelTable = kKeyChannelTableSize;
constexpr long kColorTable = kKeyColorTableSize;

EnginePixel Px(long a, long r, long g, long b) {
    return EnginePixel(CV(a), CV(r), CV(g), CV(b));
}
// A colour given on 0..255, on the build's scale (255 * 128 = 32640 is not
// full scale, so the 16-bit values stay exact multiples of 128).
EnginePixel Px8(long a, long r, long g, long b) {
    return k16 ? Px(a * 128, r * 128, g * 128, b * 128) : Px(a, r, g, b);
}
Argb Ch(const EnginePixel& p) {
    return {p.alpha, p.red, p.green, p.blue};
}
void Fill(const PixWorld& w, const EnginePixel& p) {
    for (SInt32 y = 0; y < w.Height(); ++y)
        for (SInt32 x = 0; x < w.Width(); ++x)
            w.LineStart(y)[x] = p;
}
float Scale() {
    return k16 ? 4097.0f / 255.0f : 1.0f;
}
long Trunc(double v) {
    return long(v);
}
long Ramp(double v) {
    return v < 0 ? 0 : v > F ? F : Trunc(v);
}

// ---- channel key tables

// Entry i of the channel key by the rule of each type, one index at a time.
long ChannelEntry(LumaKeyType type, float threshold, float similarity, float softness, long i) {
    const float a = threshold * Scale(), b = similarity * Scale(), c = softness * Scale();
    const float lo = a - b, hi = a + b;
    const bool ramps = c != 0;
    const float x = float(i);
    auto ramp = [&](float e) { return Ramp(e * float(F) / c); };
    switch (type) {
    case eKeyOutBrighter:
        if (x < a)
            return F;
        if (ramps && i < Trunc(a + c))
            return ramp(a + c - x);
        return 0;
    case eKeyOutDarker:
        if (i < Trunc(a - c))
            return 0;
        if (ramps && x < a)
            return ramp(x - (a - c));
        return F;
    case eKeyOutSimilar:
    case eKeyOutDissimilar: {
        const bool similar = type == eKeyOutSimilar;
        const long out = similar ? F : 0, in = similar ? 0 : F;
        if (x < lo)
            return out;
        if (ramps && i < Trunc(std::min(a, lo + c)))
            return similar ? ramp(lo + c - x) : ramp(x - lo);
        if (i < Trunc(hi - c))
            return in;
        if (ramps && i < Trunc(hi) + 1)
            return similar ? ramp(x - (hi - c)) : ramp(hi - x);
        return out;
    }
    }
    return -1;
}

TEST(KeyFromChannel, TablesFollowTheirPhases) {
    struct Case {
        LumaKeyType type;
        float threshold, similarity, softness;
    } cases[] = {
        {eKeyOutBrighter, 100, 0, 20},    {eKeyOutBrighter, 100, 0, 0},
        {eKeyOutBrighter, 250, 0, 40},    {eKeyOutDarker, 100, 0, 20},
        {eKeyOutDarker, 10, 0, 30},       {eKeyOutDarker, 100, 0, 0},
        {eKeyOutSimilar, 100, 30, 10},    {eKeyOutSimilar, 100, 30, 50},
        {eKeyOutSimilar, 200, 20, 5},     {eKeyOutSimilar, 128, 10, 0},
        {eKeyOutDissimilar, 100, 30, 10}, {eKeyOutDissimilar, 240, 40, 25},
        {eKeyOutDissimilar, 128, 10, 0},  {eKeyOutSimilar, 250, 20, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.type << " " << c.threshold << " " << c.similarity << " " << c.softness);
        const KeyFromChannel key(c.threshold, c.similarity, c.softness, c.type, eInputLuma);
        ASSERT_EQ(long(key.Table().size()), kChannelTable);
        for (long i = 0; i < kChannelTable; ++i)
            ASSERT_EQ(key.Table()[size_t(i)],
                      ChannelEntry(c.type, c.threshold, c.similarity, c.softness, i))
                << i;
    }
}

#if !ZKT_IS_16BIT
TEST(KeyFromChannel, EntriesOnTheEightBitScale) {
    struct Case {
        LumaKeyType type;
        float threshold, similarity, softness;
        std::vector<std::pair<int, int>> entries; // index, factor
    } cases[] = {
        {eKeyOutBrighter,
         100,
         0,
         20,
         {{99, 255}, {100, 255}, {101, 242}, {110, 127}, {119, 12}, {120, 0}}},
        {eKeyOutDarker, 100, 0, 20, {{79, 0}, {80, 0}, {81, 12}, {90, 127}, {99, 242}, {100, 255}}},
        {eKeyOutSimilar,
         100,
         30,
         10,
         {{69, 255},
          {70, 255},
          {71, 229},
          {79, 25},
          {80, 0},
          {119, 0},
          {125, 127},
          {130, 255},
          {255, 255}}},
        {eKeyOutDissimilar,
         100,
         30,
         10,
         {{69, 0}, {71, 25}, {80, 255}, {119, 255}, {121, 229}, {130, 0}, {131, 0}, {255, 0}}},
        // Hard keys step without a ramp.
        {eKeyOutBrighter, 100, 0, 0, {{99, 255}, {100, 0}}},
        {eKeyOutDarker, 100, 0, 0, {{99, 0}, {100, 255}}},
        // The band's last phase runs through the last entry.
        {eKeyOutSimilar, 200, 20, 5, {{220, 255}, {221, 255}, {255, 255}}},
        {eKeyOutDissimilar, 200, 20, 5, {{214, 255}, {219, 51}, {220, 0}, {221, 0}, {255, 0}}},
    };
    for (const Case& c : cases) {
        const KeyFromChannel key(c.threshold, c.similarity, c.softness, c.type, eInputLuma);
        for (auto [i, v] : c.entries)
            EXPECT_EQ(key.Table()[size_t(i)], v) << c.type << " entry " << i;
    }
}

#endif

// ---- colour key tables, colour conversion and distances

TEST(KeyFromRGB, TableRampsFromSimilarityLessSoftnessToSimilarity) {
    PixWorld none;
    struct Case {
        float similarity, softness;
    } cases[] = {{50, 10}, {10, 0}, {5, 20}, {300, 10}, {250, 40}};
    for (const Case& c : cases) {
        const KeyFromRGB key(c.similarity, 0, 0, 0, c.softness, Px(F, 0, 0, 0), 0, none, none, 0,
                             eMatchRGB);
        const float a = 3 * c.similarity * Scale(), e = 3 * c.softness * Scale();
        const long lo = std::min(Trunc(a - e), kColorTable - 1);
        const long hi = std::min(Trunc(a), kColorTable - 1);
        ASSERT_EQ(long(key.Table().size()), kColorTable);
        for (long i = 0; i < kColorTable; ++i) {
            const long expected = i < lo ? 0 : i < hi ? Ramp((i - lo) * float(F) / e) : F;
            ASSERT_EQ(key.Table()[size_t(i)], expected) << c.similarity << " " << i;
        }
    }
    if (!k16) {
        const KeyFromRGB key(50, 0, 0, 0, 10, Px(F, 0, 0, 0), 0, none, none, 0, eMatchRGB);
        const std::vector<std::pair<int, int>> entries{
            {119, 0}, {120, 0}, {121, 8}, {135, 127}, {149, 246}, {150, 255}, {767, 255}};
        for (auto [i, v] : entries)
            EXPECT_EQ(key.Table()[size_t(i)], v) << i;
    }
}

TEST(KeyColorToHSL, HueSaturationAndLightness) {
    const double h = F / 255.0; // one step of the 0..255 scale
    struct Case {
        long r, g, b;
        float hue, saturation, lightness;
    } cases[] = {
        {F, 0, 0, 0, 1, F / 2.0f},
        {0, F, 0, 120, 1, F / 2.0f},
        {0, 0, F, 240, 1, F / 2.0f},
        {F, F, 0, 60, 1, F / 2.0f}, // red wins the tie
        {F, 0, long(64 * h), float(-60.0 * long(64 * h) / F), 1, F / 2.0f},
        {long(100 * h), long(100 * h), long(100 * h), 0, 0, float(long(100 * h))},
    };
    for (const Case& c : cases) {
        const KeyHSL hsl = KeyColorToHSL(Px(F, c.r, c.g, c.b));
        EXPECT_NEAR(hsl.hue, c.hue, 0.01) << c.r << "," << c.g << "," << c.b;
        EXPECT_NEAR(hsl.saturation, c.saturation, 1e-4);
        EXPECT_NEAR(hsl.lightness, c.lightness, 1e-3);
    }
    // Past half lightness the saturation is taken against twice full scale.
    const long mx = k16 ? 32768 : 255, mn = k16 ? 25600 : 200;
    const double twice = k16 ? 65536 : 510;
    EXPECT_NEAR(KeyColorToHSL(Px(F, mx, mn, mn)).saturation, (mx - mn) / (twice - mx - mn), 1e-5);
    EXPECT_NEAR(KeyHueDistance(350, 10), 20, 1e-4);
    EXPECT_NEAR(KeyHueDistance(-50, 300), 10, 1e-4);
    EXPECT_NEAR(KeyHueDistance(0, 180), 180, 1e-4);
}

TEST(KeyFromRGB, DistancesOfEachMethod) {
    PixWorld none;
    // Key (200, 100, 50): lightness 125, saturation 0.6, hue 20. Pixel
    // (190, 120, 50): lightness 120, saturation 7/12, hue 30.
    const EnginePixel key = Px8(255, 200, 100, 50), pixel = Px8(255, 190, 120, 50);
    struct Case {
        const char* what;
        MatchMethod method;
        float redWeight;
        unsigned char useWeights;
        long index8, index16;
    } cases[] = {
        {"rgb", eMatchRGB, 0, 0, 30, 480},
        // (256 * 30 - 10 * 50) >> 8; 16 bits: (256 * 960 - 320 * 50) >> 9.
        {"weighted", eMatchRGB, 5, 1, 28, 448},
        {"weights past the sum", eMatchRGB, 100, 1, 0, 0},
        // 5 + 10 * 255 / 180 + 255 / 60; 16 bits: 640 * 4097 / 32768 +
        // 10 * 4097 / 180 + 4097 / 60.
        {"hsl", eMatchHSL, 0, 0, 23, 375},
        {"chroma", eMatchChroma, 0, 0, 27, 443},
        {"hue", eMatchHue, 0, 0, 42, 682},
    };
    for (const Case& c : cases) {
        const KeyFromRGB k(10, c.redWeight, 0, 0, 0, key, c.useWeights, none, none, 0, c.method);
        EXPECT_EQ(k.Distance(pixel), k16 ? c.index16 : c.index8) << c.what;
    }
    // Distances stay within the table.
    const KeyFromRGB rgb(10, 0, 0, 0, 0, Px(F, 0, 0, 0), 0, none, none, 0, eMatchRGB);
    EXPECT_EQ(rgb.Distance(Px(F, F, F, F)), k16 ? 12288 : 765);
    // Stored values past full scale (16 bits hold up to 0xFFFF) stay within
    // the tables too.
    const long top = k16 ? 0xFFFF : 0xFF;
    const EnginePixel over = Px(top, top, top, 0);
    for (MatchMethod m : {eMatchRGB, eMatchHSL, eMatchChroma, eMatchHue}) {
        const KeyFromRGB k(10, 0, 0, 0, 0, Px(F, 0, 0, top), 0, none, none, 0, m);
        const SInt32 d = k.Distance(over);
        EXPECT_GE(d, 0) << m;
        EXPECT_LT(d, kColorTable) << m;
    }
    // Far past the table (a saturation of 65535 in 16 bits) is the last entry.
    if (k16) {
        const KeyFromRGB k(10, 0, 0, 0, 0, Px(F, 0, 0, 0), 0, none, none, 0, eMatchHSL);
        EXPECT_EQ(k.Distance(over), kColorTable - 1);
    }
    const PixWorld src(1, 1), dst(1, 1);
    src.LineStart(0)[0] = over;
    LinearLuma(nullptr, src, dst, 100, 0, 0, eKeyOutDarker, eInputLuma, 0, 0, 0, 0, kAllRegion,
               false);
    EXPECT_EQ(dst.LineStart(0)[0].alpha, top);
}

// ---- the walk and the written pixels

// Alpha of every pixel, rows from the top.
std::vector<std::vector<long>> Alphas(const PixWorld& w) {
    std::vector<std::vector<long>> g(size_t(w.Height()), std::vector<long>(size_t(w.Width())));
    for (SInt32 y = 0; y < w.Height(); ++y)
        for (SInt32 x = 0; x < w.Width(); ++x)
            g[size_t(y)][size_t(x)] = w.LineStart(y)[x].alpha;
    return g;
}

// Keyed columns [from, to) of each row, and the alpha of keyed and other
// pixels.
using Spans = std::vector<std::pair<int, int>>;
std::vector<std::vector<long>> Expected(const Spans& spans, int width, long keyed, long rest) {
    std::vector<std::vector<long>> g;
    for (auto [from, to] : spans) {
        std::vector<long> row(size_t(width), rest);
        for (int x = from; x < to; ++x)
            row[size_t(x)] = keyed;
        g.push_back(row);
    }
    return g;
}

TEST(KeyRegions, RowsAndColumnsTheKeyReaches) {
    constexpr int W = 12, H = 8;
    const Spans none(H, {0, 0}), all(H, {0, W});
    // Rectangle 2.5, 1.7 .. 8.9, 5.2: rows 1 to 5 with column 2 up to, not
    // with, column 8. Oval 1, 1 .. 11, 7: centre (6, 4), radii 5 and 3.
    const Spans rect{{0, 0}, {2, 8}, {2, 8}, {2, 8}, {2, 8}, {2, 8}, {0, 0}, {0, 0}};
    const Spans oval{{0, 0}, {6, 6}, {2, 9}, {1, 10}, {1, 11}, {1, 10}, {2, 9}, {6, 6}};
    const Spans thin{{0, 0}, {0, 0}, {0, 0}, {2, 9}, {0, 0}, {0, 0}, {0, 0}, {0, 0}};
    struct Case {
        const char* what;
        float l, t, r, b;
        RegionOfInterest region;
        Spans spans;
        bool outside; // the spans are where the key does not apply
    } cases[] = {
        {"all", 5, 5, 6, 6, kAllRegion, all, false},
        {"inside rectangle", 2.5f, 1.7f, 8.9f, 5.2f, kInsideRectangle, rect, false},
        {"outside rectangle", 2.5f, 1.7f, 8.9f, 5.2f, kOutsideRectangle, rect, true},
        {"inside oval", 1, 1, 11, 7, kInsideOval, oval, false},
        {"outside oval", 1, 1, 11, 7, kOutsideOval, oval, true},
        {"oval under a pixel tall is a rectangle", 2, 3, 9, 3.9f, kInsideOval, thin, false},
        {"rectangle past the frame", -3, -2, 20, 30, kInsideRectangle, all, false},
        {"empty rectangle outside", 4, 4, 4, 3, kOutsideRectangle, none, true},
    };
    const PixWorld src(W, H), dst(W, H);
    Fill(src, Px(F, 100, 100, 100));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Keyed pixels become transparent ("darker" than a full threshold),
        // the others keep the source alpha.
        Fill(dst, Px(1, 2, 3, 4));
        LinearLuma(nullptr, src, dst, 255, 0, 0, eKeyOutDarker, eInputLuma, c.l, c.t, c.r, c.b,
                   c.region, false);
        auto want = Expected(c.spans, W, c.outside ? F : 0, c.outside ? 0 : F);
        EXPECT_EQ(Alphas(dst), want);
        // Untouched keys with the rest made transparent: the same pattern.
        Fill(dst, Px(1, 2, 3, 4));
        LinearLuma(nullptr, src, dst, 255, 0, 0, eKeyOutBrighter, eInputLuma, c.l, c.t, c.r, c.b,
                   c.region, true);
        want = Expected(c.spans, W, c.outside ? 0 : F, c.outside ? F : 0);
        EXPECT_EQ(Alphas(dst), want);
        for (SInt32 y = 0; y < H; ++y)
            for (SInt32 x = 0; x < W; ++x)
                ASSERT_EQ(Ch(dst.LineStart(y)[x])[1], Ch(src.LineStart(y)[x])[1]);
    }
}

TEST(KeyRegions, CommonRowsAndColumnsOfImagesOfOtherSizes) {
    const PixWorld src(6, 4), dst(8, 3);
    Fill(src, Px8(255, 100, 100, 100));
    Fill(dst, Px(7, 9, 9, 9));
    LinearLuma(nullptr, src, dst, 255, 0, 0, eKeyOutDarker, eInputLuma, 0, 0, 0, 0, kAllRegion,
               false);
    for (SInt32 y = 0; y < 3; ++y)
        for (SInt32 x = 0; x < 8; ++x)
            EXPECT_EQ(dst.LineStart(y)[x].alpha, x < 6 ? 0 : 7) << x << "," << y;
    // A wider source than destination: the rows stop at the destination.
    const PixWorld wide(10, 2), narrow(4, 2);
    Fill(wide, Px8(255, 100, 100, 100));
    TwoWayKey(nullptr, wide, narrow, 0, 0, 0, Px(F, 0, 0, 0), Px(F, 0, 0, 0), 0, 0, 0, 0,
              kAllRegion, false);
    EXPECT_EQ(Ch(narrow.LineStart(1)[3]), Ch(wide.LineStart(1)[3]));
}

TEST(KeyRegions, ACancelStopsTheWalkAtItsRow) {
    const PixWorld src(3, 130), dst(3, 130);
    Fill(src, Px8(255, 100, 100, 100));
    Fill(dst, Px(5, 5, 5, 5));
    TestHost host;
    host.fProgressAnswers = {false, true};
    LinearLuma(&host, src, dst, 255, 0, 0, eKeyOutDarker, eInputLuma, 0, 0, 0, 0, kAllRegion,
               false);
    ASSERT_EQ(host.fProgressCalls.size(), 2u);
    EXPECT_EQ(host.fProgressCalls[1], std::make_pair(SInt32(0), SInt32(0)));
    EXPECT_EQ(dst.LineStart(63)[2].alpha, 0);
    EXPECT_EQ(Ch(dst.LineStart(64)[0]), (Argb{5, 5, 5, 5}));
    EXPECT_EQ(Ch(dst.LineStart(129)[2]), (Argb{5, 5, 5, 5}));
}

TEST(KeyFunctions, UnknownKeysCopyTheSourceWithItsAlpha) {
    const PixWorld src(4, 2), dst(4, 2);
    const EnginePixel p = Px8(77, 10, 200, 30);
    Fill(src, p);
    auto run = [&](auto key) {
        Fill(dst, Px(1, 1, 1, 1));
        key();
        for (SInt32 x = 0; x < 4; ++x)
            EXPECT_EQ(Ch(dst.LineStart(1)[x]), Ch(p));
    };
    const RegionOfInterest all = kAllRegion;
    run([&] {
        LinearLuma(nullptr, src, dst, 255, 0, 0, LumaKeyType(7), eInputLuma, 0, 0, 0, 0, all,
                   false);
    });
    run([&] {
        LinearLuma(nullptr, src, dst, 255, 0, 0, eKeyOutDarker, InputChannelChoice(5), 0, 0, 0, 0,
                   all, false);
    });
    run([&] {
        LinearColorKey(nullptr, src, dst, 100, 0, 0, 0, 0, p, 0, 0, 0, 0, all, false,
                       eOutputComposite, MatchMethod(4));
    });
}

TEST(KeyFunctions, ChannelKeyReadsItsChannel) {
    // Factors by channel value: "darker" with threshold 100 and no
    // softness keys out values below 100 (16 bits: below 100 * 4097 / 255
    // on the table, the value >> 3).
    const PixWorld src(1, 1), dst(1, 1);
    struct Case {
        InputChannelChoice channel;
        long r, g, b;
        bool kept;
    } cases[] = {
        {eInputRed, 120, 0, 0, true},      {eInputRed, 90, 255, 255, false},
        {eInputGreen, 0, 120, 0, true},    {eInputBlue, 255, 255, 90, false},
        {eInputLuma, 90, 110, 100, true},  // (77 * 90 + 150 * 110 + 29 * 100) >> 8 = 102
        {eInputLuma, 90, 100, 100, false}, // 96
    };
    for (const Case& c : cases) {
        src.LineStart(0)[0] = Px8(200, c.r, c.g, c.b);
        LinearLuma(nullptr, src, dst, 100, 0, 0, eKeyOutDarker, c.channel, 0, 0, 0, 0, kAllRegion,
                   false);
        EXPECT_EQ(dst.LineStart(0)[0].alpha, c.kept ? src.LineStart(0)[0].alpha : 0)
            << c.channel << " " << c.r;
        EXPECT_EQ(dst.LineStart(0)[0].green, src.LineStart(0)[0].green);
    }
}

TEST(KeyFunctions, ColourKeyAlphaAndKeepColour) {
    const PixWorld src(2, 1), dst(2, 1);
    const EnginePixel key = Px8(255, 100, 150, 50);
    // A pixel at the key colour: transparent when 3 (similarity - softness)
    // is 1 or more, opaque with "Keep Color", whose transparent outside
    // does not apply.
    src.LineStart(0)[0] = Px(F / 2, key.red, key.green, key.blue);
    src.LineStart(0)[1] = Px(F / 2, key.red, key.green, key.blue);
    LinearColorKey(nullptr, src, dst, 10, 0, 0, 0, 9.5f, key, 0, 0, 1, 1, kInsideRectangle, true,
                   eOutputComposite, eMatchRGB);
    EXPECT_EQ(dst.LineStart(0)[0].alpha, 0);
    EXPECT_EQ(dst.LineStart(0)[1].alpha, 0); // outside, made transparent
    LinearColorKey(nullptr, src, dst, 10, 0, 0, 0, 9.5f, key, 0, 0, 1, 1, kInsideRectangle, true,
                   eOutputKeepColor, eMatchRGB);
    EXPECT_EQ(dst.LineStart(0)[0].alpha, F);
    EXPECT_EQ(dst.LineStart(0)[1].alpha, F / 2);
    EXPECT_EQ(Ch(dst.LineStart(0)[0])[2], key.green);
    if (!k16) {
        // Distance 135 on the ramp 120..150: factor 127. Alpha 100 becomes
        // 100 * 127 / 255, or 255 - 155 * 127 / 255 kept.
        src.LineStart(0)[0] = Px(100, 145, 145, 145);
        const EnginePixel grey = Px(255, 100, 100, 100);
        LinearColorKey(nullptr, src, dst, 50, 0, 0, 0, 10, grey, 0, 0, 0, 0, kAllRegion, false,
                       eOutputComposite, eMatchRGB);
        EXPECT_EQ(dst.LineStart(0)[0].alpha, 49);
        LinearColorKey(nullptr, src, dst, 50, 0, 0, 0, 10, grey, 0, 0, 0, 0, kAllRegion, false,
                       eOutputKeepColor, eMatchRGB);
        EXPECT_EQ(dst.LineStart(0)[0].alpha, 178);
    }
}

TEST(KeyFunctions, TwoWayKeyPushesTheKeepColourAway) {
    // Key (0, 0, 200), keep (0, 0, 180): the keep colour is 20 from the key.
    // Similarity 30 and softness 30 ramp over 0..90; keep similarity 10
    // gives a threshold of 30 (in table units).
    const EnginePixel key = Px8(255, 0, 0, 200), keep = Px8(255, 0, 0, 180);
    const PixWorld src(2, 1), dst(2, 1);
    src.LineStart(0)[0] = keep;
    src.LineStart(0)[1] = Px8(255, 20, 0, 200); // 20 from the key, 40 from keep
    TwoWayKey(nullptr, src, dst, 30, 10, 30, key, keep, 0, 0, 0, 0, kAllRegion, false);
    PixWorld none;
    const KeyFromRGB table(30, 0, 0, 0, 30, key, 0, none, none, 0, eMatchRGB);
    const long d = k16 ? (20 * 128) >> 3 : 20;
    const long threshold = Trunc(float(30) * Scale());
    auto alpha = [&](long index) {
        const long t = table.Table()[size_t(index)];
        const long a = keep.alpha;
        return k16 ? (a * t) >> 15 : (a * t * 32897) >> 23;
    };
    EXPECT_EQ(dst.LineStart(0)[0].alpha, alpha(d + threshold));
    EXPECT_EQ(dst.LineStart(0)[1].alpha, alpha(d));
    if (!k16) {
        EXPECT_EQ(dst.LineStart(0)[0].alpha, 141); // 50 * 255 / 90
        EXPECT_EQ(dst.LineStart(0)[1].alpha, 56);  // 20 * 255 / 90
    }
}

TEST(KeyFunctions, MakeAlphaTakesTheChannelOfTheOtherImage) {
    const PixWorld src(4, 3), alphaSource(3, 2), dst(4, 3);
    Fill(src, Px8(255, 10, 20, 30));
    for (SInt32 y = 0; y < 2; ++y)
        for (SInt32 x = 0; x < 3; ++x)
            alphaSource.Line(y)[x] = Px(F, 8 * (10 * y + x + 1), 0, 0);
    struct Case {
        ChannelFrom channel;
        long inside;  // alpha of pixel (x, y) inside the alpha source
        long outside; // past it (transparent black)
    } cases[] = {
        {eFromRed, -1, 0}, {eFromFull, F, F}, {eFromZero, 0, 0}, {ChannelFrom(40), -2, -2}};
    for (const Case& c : cases) {
        Fill(dst, Px(1, 1, 1, 1));
        PcParms parms;
        MakeAlpha(nullptr, src, alphaSource, eAlphaInputDefault, dst, src, parms, 100, 0, F, 1, 0,
                  F, c.channel, 0);
        for (SInt32 y = 0; y < 3; ++y)
            for (SInt32 x = 0; x < 4; ++x) {
                const bool in = y < 2 && x < 3;
                long want = in ? c.inside : c.outside;
                if (want == -1)
                    want = 8 * (10 * y + x + 1);
                if (want == -2) // a channel the mixer does not know: the source alpha
                    want = src.LineStart(y)[x].alpha;
                const Argb got = Ch(dst.LineStart(y)[x]);
                EXPECT_EQ(got[0], want) << c.channel << " at " << x << "," << y;
                EXPECT_EQ(got[1], src.LineStart(y)[x].red);
                EXPECT_EQ(got[3], src.LineStart(y)[x].blue);
            }
    }
}

} // namespace

#if ZKT_IS_16BIT
// The luma key's defaults on opaque greys (4097 steps, T = 100 x 4097 / 255
// and W = 5 x 4097 / 255 kept as floats): up to 12215 the grey goes, from
// 12856 on it stays, in between it is partly covered; and without softness
// steps up to 1606 keep full alpha under "Key Out Brighter".
TEST(LinearLuma, StepsOfTheLumaKeyDefaults) {
    const PixWorld src(6, 1), dst(6, 1);
    const long greys[] = {12207, 12215, 12216, 12855, 12856, 20000};
    for (SInt32 x = 0; x < 6; ++x)
        src.LineStart(0)[x] = Px(F, greys[x], greys[x], greys[x]);
    LinearLuma(nullptr, src, dst, 100, 40, 5, eKeyOutDarker, eInputLuma, 0, 0, 0, 0, kAllRegion,
               true);
    const long alphas[] = {0, 0, -1, -1, F, F};
    for (SInt32 x = 0; x < 6; ++x) {
        const long a = dst.LineStart(0)[x].alpha;
        if (alphas[x] < 0)
            EXPECT_TRUE(a > 0 && a < F) << greys[x] << ": " << a;
        else
            EXPECT_EQ(a, alphas[x]) << greys[x];
    }
    const KeyFromChannel hard(100, 0, 0, eKeyOutBrighter, eInputLuma);
    EXPECT_EQ(hard.Table()[1606], F);
    EXPECT_EQ(hard.Table()[1607], 0);
}

// The colour key's defaults in RGB on a black key: distances (the summed
// differences >> 3) below 1687 clear, from 1928 on keep, and between them
// the alpha is scaled by trunc((d - 1687) x 32768 / 241).
TEST(LinearColorKey, StepsOfTheRGBKey) {
    const long greys[] = {4496, 4499, 4800, 5139, 5142}; // d 1686, 1687, 1800, 1927, 1928
    const PixWorld src(5, 1), dst(5, 1);
    for (SInt32 x = 0; x < 5; ++x)
        src.LineStart(0)[x] = Px(F, greys[x], greys[x], greys[x]);
    LinearColorKey(nullptr, src, dst, 40, 0, 0, 0, 5, Px(F, 0, 0, 0), 0, 0, 0, 0, kAllRegion, false,
                   eOutputComposite, eMatchRGB);
    const long want[] = {0, 0, (113 * 32768) / 241, (240 * 32768) / 241, F};
    for (SInt32 x = 0; x < 5; ++x)
        EXPECT_EQ(dst.LineStart(0)[x].alpha, want[x]) << greys[x];
}
#endif
