// The tone ramp's lookup (colours, layer modes and weights per entry) and
// the frame through it with layers and output channels.
#include "render/filters/MultiTone.h"

#include "TestHost.h"
#include "image/PixWorld.h"
#include "render/chooser/PixelChooser.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zkt;

namespace {

constexpr long F = kEngineChannelMax;
constexpr int N = PixelFilter::kTableSize;
constexpr bool kDeep = F == 32768;
// The input scale's top and the input value of entry i.
constexpr double kTop = kDeep ? 32768.0 : 256.0;
// Entry i stands for the input i * kStep. In 16 bits entry 4096 reaches the top of 32768, while in
// 8 bits the last input is 255 and the top of 256 stays out of reach.
constexpr double kStep = kDeep ? 8.0 : 1.0;
constexpr long kWeightFull = kDeep ? 32768 : 256;

using Mode = MultiToneFilterRender::EntryMode;

// Alpha moves from last place here to first in the pixel, and is opaque unless given.
EnginePixel Rgb(long r, long g, long b, long a = F) {
    return EnginePixel(EngineChannel(a), EngineChannel(r), EngineChannel(g), EngineChannel(b));
}
// An 8-bit colour on the build's scale.
long S(long v8) {
    // Integer division truncates, yet S(255) is still exactly F.
    return v8 * F / 255;
}

// Five tones from black to white, each with a colour, a kind and a level. Kind 0 is a plain
// colour; the tests change single fields of a copy and read back what the lookup makes of them.
struct Ramp {
    EnginePixel colours[kToneCount] = {Rgb(0, 0, 0), Rgb(S(200), S(10), S(40)),
                                       Rgb(S(30), S(220), S(90)), Rgb(S(120), S(60), S(250)),
                                       Rgb(F, F, F)};
    UInt8 kinds[kToneCount] = {0, 0, 0, 0, 0};
    // On entries: 16-bit 1000, 2000, 3000; 8-bit 50, 100, 180.
    float levels[kToneCount] = {0.0f, float(kDeep ? 8000 : 50), float(kDeep ? 16000 : 100),
                                float(kDeep ? 24000 : 180), float(kTop)};
};

// Builds the lookup alone, without running a frame. The members are initialised in the order
// declared, so the images and the chooser must stay above the filter that is constructed from
// them.
struct Filter {
    PixWorld src{2, 2}, dst{2, 2}, layer{2, 2};
    PixelChooser chooser{0, PcParms(), src, nullptr, 100.0f, nullptr};
    MultiToneFilterRender filter;
    explicit Filter(const Ramp& r)
        : filter(src, dst, src, chooser, eInputRed, &layer, &layer, r.kinds) {
        filter.MakeMultiToneLookup(r.colours, r.kinds, r.levels);
    }
    long Red(int i) const { return filter.RedTable()[i]; }
    long Green(int i) const { return filter.GreenTable()[i]; }
    long Blue(int i) const { return filter.BlueTable()[i]; }
};

// Exact for the ramp's own levels, which are multiples of the step: 8000 / 8 = 1000 in 16 bits.
int EntryOf(float level) {
    return int(level / kStep);
}

TEST(MultiTone, ColourTonesSitExactlyOnTheirLevels) {
    const Ramp r;
    const Filter f(r);
    EXPECT_FALSE(f.filter.UsesLayers());
    for (int t = 0; t < kToneCount; ++t) {
        if (!kDeep && t == kToneCount - 1)
            continue; // no 8-bit entry stands for 256
        const int i = EntryOf(r.levels[t]);
        SCOPED_TRACE(t);
        EXPECT_EQ(long(r.colours[t].red), f.Red(i));
        EXPECT_EQ(long(r.colours[t].green), f.Green(i));
        EXPECT_EQ(long(r.colours[t].blue), f.Blue(i));
        EXPECT_EQ(Mode::eTableColour, f.filter.Mode(i));
    }
    // Linear between: every entry against the interpolation of its segment.
    for (int i = 0; i < N; ++i) {
        const double x = i * kStep;
        // k ends as the upper tone of the segment. The strict comparison puts an entry lying
        // exactly on a tone into the segment below it, and k stops at the last tone.
        int k = 1;
        while (k < 4 && x > r.levels[k])
            ++k;
        const double d = r.levels[k] - r.levels[k - 1], u = x - r.levels[k - 1];
        // Both products are summed before one division and one truncation. In 8 bits entry 75 is
        // halfway between levels 50 and 100, so green is (220 * 25 + 10 * 25) / 50 = 115.
        const double want = (r.colours[k].green * u + r.colours[k - 1].green * (d - u)) / d;
        ASSERT_EQ(long(want), f.Green(i)) << i;
    }
}

TEST(MultiTone, EightBitWhiteIsJustOutOfReach) {
    if (kDeep)
        GTEST_SKIP() << "the 16-bit top entry is the white tone";
    const Ramp r;
    const Filter f(r);
    // 255 is (255 - 180) / (256 - 180) of the way from tone 3 to white.
    const double share = 75.0 / 76.0;
    // The sum is 255 * 75 / 76 + 120 / 76 = 253.2, so the table holds 253 for the brightest
    // possible input.
    EXPECT_EQ(long(255 * share + r.colours[3].red * (1 - share)), f.Red(255));
    EXPECT_LT(f.Red(255), 255);
}

TEST(MultiTone, TheSixteenBitTopEntriesShareEightValues) {
    if (!kDeep)
        GTEST_SKIP() << "8-bit entries are the values themselves";
    const Ramp r;
    const Filter f(r);
    // Entry 4096 is the input 32768, the white tone's own level. Entry 4095 is 32760, where blue
    // works out at 32767.4 and truncates below full.
    EXPECT_EQ(F, f.Red(4096));
    EXPECT_EQ(F, f.Blue(4096));
    EXPECT_LT(f.Blue(4095), F);
}

TEST(MultiTone, MiddleTonesOffMakeATwoColourGradient) {
    Ramp r;
    r.colours[0] = Rgb(S(20), S(200), S(0));
    r.colours[4] = Rgb(S(220), S(0), S(255));
    // With the three middle tones off, one segment spans 0 to the top, and their levels no longer
    // matter.
    r.kinds[1] = r.kinds[2] = r.kinds[3] = eToneOff;
    const Filter f(r);
    for (int i = 0; i < N; ++i) {
        const double x = i * kStep;
        // In 8 bits red at entry 128 is (220 * 128 + 20 * 128) / 256 = 120.
        ASSERT_EQ(long((r.colours[4].red * x + r.colours[0].red * (kTop - x)) / kTop), f.Red(i))
            << i;
        ASSERT_EQ(long((r.colours[4].green * x + r.colours[0].green * (kTop - x)) / kTop),
                  f.Green(i))
            << i;
    }
}

TEST(MultiTone, AnOffToneLeavesItsNeighboursWhereTheyAre) {
    const Ramp all;
    Ramp off = all;
    off.kinds[1] = eToneOff;
    const Filter a(all), b(off);
    // Only the segments touching the missing tone may change; from the midpoint's level upwards
    // both lookups must agree.
    for (int i = EntryOf(all.levels[2]); i < N; ++i)
        ASSERT_EQ(a.Red(i), b.Red(i)) << i;
    // Below the midpoint the gap runs from black straight to the midpoint.
    const int i = EntryOf(all.levels[1]);
    // Black adds nothing, so only the midpoint's share is left: 30 * 50 / 100 = 15 in 8 bits.
    EXPECT_EQ(long(off.colours[2].red * double(all.levels[1]) / all.levels[2]), b.Red(i));
}

TEST(MultiTone, ModesAndWeightsNextToLayerTones) {
    Ramp r;
    r.kinds[2] = eToneLayer1; // colour, colour, layer 1, colour, colour
    const Filter f(r);
    EXPECT_TRUE(f.filter.UsesLayers());
    const int l1 = EntryOf(r.levels[1]), l2 = EntryOf(r.levels[2]), l3 = EntryOf(r.levels[3]);
    const Filter plain{Ramp()};
    for (int i = 0; i <= l1; ++i) { // colour to colour: as without layers
        ASSERT_EQ(Mode::eTableColour, f.filter.Mode(i)) << i;
        ASSERT_EQ(plain.Red(i), f.Red(i)) << i;
    }
    const double d12 = r.levels[2] - r.levels[1], d23 = r.levels[3] - r.levels[2];
    // The table holds the colour already scaled by its share, and the weight is the layer's. In 8
    // bits entry 75 has weight 128 and red 200 * 25 / 50 = 100; at the layer's level the weight is
    // full and the colour 0.
    for (int i = l1 + 1; i <= l2; ++i) { // colour to layer: the colour's share
        const double u = i * kStep - r.levels[1];
        ASSERT_EQ(Mode::eLayer1PlusColour, f.filter.Mode(i)) << i;
        ASSERT_EQ(long(u * kWeightFull / d12), f.filter.Weight(i)) << i;
        ASSERT_EQ(long(r.colours[1].red * (r.levels[2] - i * kStep) / d12), f.Red(i)) << i;
    }
    for (int i = l2 + 1; i <= l3; ++i) { // layer to colour
        const double u = i * kStep - r.levels[2];
        ASSERT_EQ(Mode::eLayer1PlusColour, f.filter.Mode(i)) << i;
        // Here the colour's share is truncated and then taken from the full weight, which is not
        // the same as truncating the layer's share. In 8 bits entry 101 gives 256 - 3 = 253, while
        // 256 * 79 / 80 would truncate to 252.
        ASSERT_EQ(kWeightFull - long(u * kWeightFull / d23), f.filter.Weight(i)) << i;
        ASSERT_EQ(long(r.colours[3].blue * u / d23), f.Blue(i)) << i;
    }
    // The next segment joins two colour tones again, so the layer drops out at once.
    EXPECT_EQ(Mode::eTableColour, f.filter.Mode(l3 + 1));

    Ramp layers;
    layers.kinds[1] = eToneLayer2;
    layers.kinds[2] = eToneLayer2;
    layers.kinds[3] = eToneLayer1;
    const Filter g(layers);
    // The entry on the first layer tone still belongs to the segment coming from black. After it
    // both ends are layer 2, which needs no mixing.
    EXPECT_EQ(Mode::eLayer2PlusColour, g.filter.Mode(l1));
    EXPECT_EQ(Mode::eLayer2, g.filter.Mode(l1 + 1));
    EXPECT_EQ(Mode::eLayer2, g.filter.Mode(l2));
    // Layer 2 to layer 1: the weight is layer 1's share.
    const int mid = (l2 + l3) / 2;
    EXPECT_EQ(Mode::eLayer1OverLayer2, g.filter.Mode(mid));
    // In 8 bits the middle entry is 140, and (140 - 100) * 256 / 80 = 128.
    EXPECT_EQ(long((mid * kStep - layers.levels[2]) * kWeightFull / d23), g.filter.Weight(mid));
}

// A source row whose red runs through the given values, on the build's
// scale; alphas vary.
struct Frame {
    // One row with a pixel for each red value. The two layers are uniform and carry alphas of
    // their own, while the source alphas cycle through clear, half and full, so a layer's alpha
    // reaching the output would show.
    PixWorld src, dst, one, two;
    explicit Frame(const std::vector<long>& reds)
        : src(SInt32(reds.size()), 1), dst(SInt32(reds.size()), 1), one(SInt32(reds.size()), 1),
          two(SInt32(reds.size()), 1) {
        for (size_t x = 0; x < reds.size(); ++x) {
            *src.PixelPtr(0, SInt32(x)) = Rgb(reds[x], S(77), S(150), F * long(x % 3) / 2);
            *one.PixelPtr(0, SInt32(x)) = Rgb(S(250), S(100), S(10), S(33));
            *two.PixelPtr(0, SInt32(x)) = Rgb(S(0), S(200), S(140), S(99));
        }
    }
    EnginePixel At(SInt32 x) const { return *dst.PixelPtr(0, x); }
    // Red is the input channel, so the values given to the constructor decide which table entry
    // each pixel uses.
    void Run(const Ramp& r, OutputChannelChoice out = eOutputRGB) {
        TestHost host;
        MultiToneMix(&host, src, dst, src, PcParms(), r.colours, r.kinds, r.levels, one, two,
                     eInputRed, out, 0);
    }
};

TEST(MultiTone, LayerTonesGiveTheLayerPixelAtTheirLevel) {
    Ramp r;
    r.kinds[2] = eToneLayer1;
    // On the colour tone, on the layer tone, and midway between them; the frame adds input 0 as a
    // fourth pixel.
    const long l1 = long(r.levels[1]), l2 = long(r.levels[2]), half = (l1 + l2) / 2;
    Frame f({l1, l2, half, 0});
    f.Run(r);
    const EnginePixel layer = *f.one.PixelPtr(0, 0);
    EXPECT_EQ(long(r.colours[1].red), long(f.At(0).red));
    EXPECT_EQ(long(r.colours[1].blue), long(f.At(0).blue));
    EXPECT_EQ(long(layer.red), long(f.At(1).red));
    EXPECT_EQ(long(layer.green), long(f.At(1).green));
    // Halfway, half of each within truncation.
    EXPECT_NEAR((r.colours[1].red + layer.red) / 2.0, double(f.At(2).red), F / 255.0 + 1);
    EXPECT_NEAR((r.colours[1].green + layer.green) / 2.0, double(f.At(2).green), F / 255.0 + 1);
    for (SInt32 x = 0; x < 4; ++x)
        EXPECT_EQ(long(f.src.PixelPtr(0, x)->alpha), long(f.At(x).alpha)) << x;
}

TEST(MultiTone, LayerSegmentsCopyOrCrossFade) {
    Ramp r;
    r.kinds[1] = r.kinds[2] = eToneLayer2;
    r.kinds[3] = eToneLayer1;
    const long l1 = long(r.levels[1]), l2 = long(r.levels[2]), l3 = long(r.levels[3]);
    // The inputs fall between the two layer 2 tones, midway from layer 2 to layer 1, and exactly
    // on the layer 1 tone.
    Frame f({(l1 + l2) / 2, (l2 + l3) / 2, l3});
    f.Run(r);
    const EnginePixel one = *f.one.PixelPtr(0, 0), two = *f.two.PixelPtr(0, 0);
    EXPECT_EQ(long(two.red), long(f.At(0).red));
    EXPECT_EQ(long(two.blue), long(f.At(0).blue));
    EXPECT_NEAR((one.green + two.green) / 2.0, double(f.At(1).green), kDeep ? 8 : 1);
    EXPECT_EQ(long(one.red), long(f.At(2).red));
    for (SInt32 x = 0; x < 3; ++x)
        EXPECT_EQ(long(f.src.PixelPtr(0, x)->alpha), long(f.At(x).alpha)) << x;
}

TEST(MultiTone, OutputChannelsPutTheOthersBackFromTheSource) {
    const Ramp r;
    Frame rgb({0, S(60), S(128), F}), red({0, S(60), S(128), F}), diff({0, S(60), S(128), F});
    rgb.Run(r);
    red.Run(r, eOutputRed);
    diff.Run(r, eOutputDifference);
    for (SInt32 x = 0; x < 4; ++x) {
        // The RGB run serves as the reference: the red run must take just its red from it, and the
        // difference run holds the absolute distance between it and the source. Alpha comes from
        // the source in each case.
        const EnginePixel s = *rgb.src.PixelPtr(0, x), m = rgb.At(x);
        EXPECT_EQ(long(m.red), long(red.At(x).red));
        EXPECT_EQ(long(s.green), long(red.At(x).green));
        EXPECT_EQ(long(s.blue), long(red.At(x).blue));
        EXPECT_EQ(std::labs(long(m.green) - long(s.green)), long(diff.At(x).green));
        EXPECT_EQ(long(s.alpha), long(red.At(x).alpha));
        EXPECT_EQ(long(s.alpha), long(diff.At(x).alpha));
    }
}

TEST(MultiTone, ALayerSmallerThanTheFrameGivesWayToTheSource) {
    Ramp r;
    r.kinds[2] = eToneLayer1;
    // The input sits exactly on the layer tone, where the layer would have full weight, so what
    // replaces it is seen undiluted.
    Frame f({long(r.levels[2])});
    PixWorld small(0, 0);
    TestHost host;
    MultiToneMix(&host, f.src, f.dst, f.src, PcParms(), r.colours, r.kinds, r.levels, small, f.two,
                 eInputRed, eOutputRGB, 0);
    EXPECT_EQ(long(f.src.PixelPtr(0, 0)->red), long(f.At(0).red));
    EXPECT_EQ(long(f.src.PixelPtr(0, 0)->green), long(f.At(0).green));
}

} // namespace
