#include "image/PixWorld.h"
#include "render/chooser/PixelChooser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

using namespace zkt;

namespace {

using CV = EngineChannel;
constexpr long F = kEngineChannelMax;

PcParms Range(long mode, float low, float high, float softness, bool invert = false) {
    PcParms p;
    p.mode = mode;
    p.low = low;
    p.high = high;
    p.softness = softness;
    p.invert = invert;
    return p;
}

PcParms Place(long mode, float centerV, float centerH, float low, float high, float softness,
              bool invert = false) {
    PcParms p = Range(mode, low, high, softness, invert);
    p.center.y = centerV;
    p.center.x = centerH;
    return p;
}

// An 8-bit channel in this build.
long C(long v8) {
    return ZKT_IS_16BIT ? Channel8To16(UInt8(v8)) : v8;
}
EnginePixel Px8(long a, long r, long g, long b) {
    return EnginePixel(CV(C(a)), CV(C(r)), CV(C(g)), CV(C(b)));
}

// Every line of a chooser's blends, top first.
std::vector<std::vector<SInt32>> Lines(PixelChooser& chooser) {
    std::vector<std::vector<SInt32>> out;
    for (SInt32 y = 0; y < chooser.GetHeight(); ++y) {
        std::vector<SInt32> line(size_t(chooser.GetWidth()) + 1);
        chooser.MakeLineBlends(y, line.data(), false);
        line.pop_back();
        out.push_back(line);
    }
    return out;
}

// The four soft-range tests on values of the colour scale (luma: 16 a level).
TEST(PixelChooserBlends, SoftRangeTestsOnTheColourScale) {
    struct Case {
        const char* name;
        PcParms parms;
        std::vector<SInt32> values, blends;
    };
    const Case cases[] = {
        // lowI 1600, lowInnerI 1920, centerI 2400, highInnerI 2880, highI 3200.
        {"inside 100 .. 200, softness 20",
         Range(1, 100, 200, 20),
         {1520, 1599, 1600, 1760, 1919, 1920, 2400, 2880, 3040, 3200, 3201},
         {0, 0, 0, 512, 1020, 1024, 1024, 1024, 512, 0, 0}},
        // lowOuterI 1280, highOuterI 3520.
        {"outside 100 .. 200, softness 20",
         Range(1, 100, 200, 20, true),
         {1000, 1280, 1281, 1440, 1599, 1600, 2400, 3200, 3360, 3519, 3520},
         {1024, 1024, 1020, 512, 3, 0, 0, 0, 512, 1020, 1024}},
        // From below 0: less than 100 (1600), softness 20 (320).
        {"less than 100",
         Range(1, -20, 100, 20),
         {0, 1280, 1440, 1599, 1600, 1601},
         {1024, 1024, 512, 3, 0, 0}},
        {"greater than 100",
         Range(1, -20, 100, 20, true),
         {1600, 1601, 1760, 1920, 1921, 4080},
         {0, 3, 512, 1024, 1024, 1024}},
        // Hard edges: no ramp and no division.
        {"inside, hard", Range(1, 100, 200, 0), {1599, 1600, 3200, 3201}, {0, 1024, 1024, 0}},
        {"outside, hard",
         Range(1, 100, 200, 0, true),
         {1599, 1600, 3200, 3201},
         {1024, 0, 0, 1024}},
        {"less than, hard", Range(1, 0, 100, 0), {0, 1600, 1601}, {1024, 1024, 0}},
        {"greater than, hard", Range(1, 0, 100, 0, true), {1600, 1601, 4080}, {0, 1024, 1024}},
        // Saturation thresholds are four to the unit: 40 .. 200 is 160 .. 800.
        {"saturation",
         Range(6, 40, 200, 10),
         {159, 160, 180, 200, 800, 801},
         {0, 0, 512, 1024, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PixWorld source(SInt32(c.values.size()), 1);
        PixelChooser chooser(0, c.parms, source, nullptr, 100.0f, nullptr);
        std::vector<SInt32> out(c.values.size());
        chooser.MakeLineBlendsFromArray(0, out.data(), false, c.values.data());
        EXPECT_EQ(c.blends, out);
        // The single-value tests of the same kind agree.
        for (size_t i = 0; i < c.values.size(); ++i) {
            SInt32 b = -1;
            switch (chooser.GetCompareKind()) {
            case PixelChooser::kGreater:
                chooser.ScaleGreater(&b, c.values[i]);
                break;
            case PixelChooser::kLessThan:
                chooser.ScaleLessthan(&b, c.values[i]);
                break;
            case PixelChooser::kInRange:
                chooser.ScaleinRange(&b, c.values[i]);
                break;
            default:
                chooser.ScaleoutofRange(&b, c.values[i]);
                break;
            }
            EXPECT_EQ(c.blends[i], b) << i;
        }
    }
    // The modes choosing all or nothing give zeros.
    PixWorld source(2, 1);
    PixelChooser none(0, Range(1, 5, 5, 0), source, nullptr, 100.0f, nullptr);
    const SInt32 values[2] = {0, 4000};
    SInt32 out[2] = {7, 7};
    none.MakeLineBlendsFromArray(0, out, false, values);
    EXPECT_EQ(0, out[0]);
    EXPECT_EQ(0, out[1]);
}

// Channels of this build on the colour scale, 16 to an 8-bit level: 16 bits
// shift right by 3 and stop at 8-bit white's 4080.
long Scaled(long v) {
    return ZKT_IS_16BIT ? std::min(v >> 3, 4080L) : v * 16;
}
double Saturation(const EnginePixel& p) {
    const double mx = std::max({p.red, p.green, p.blue}), mn = std::min({p.red, p.green, p.blue});
    if (mx == mn)
        return 0.0;
    const double bound = ZKT_IS_16BIT ? 16386 : 127.5, twice = ZKT_IS_16BIT ? 65536 : 510;
    return (mx + mn) / 2 <= bound ? (mx - mn) / (mx + mn) : (mx - mn) / (twice - (mx + mn));
}
long LumaValue(const EnginePixel& p) {
    return Scaled((77 * long(p.red) + 150 * long(p.green) + 29 * long(p.blue)) >> 8);
}
long RedValue(const EnginePixel& p) {
    return Scaled(p.red);
}
long GreenValue(const EnginePixel& p) {
    return Scaled(p.green);
}
long BlueValue(const EnginePixel& p) {
    return Scaled(p.blue);
}
long AlphaValue(const EnginePixel& p) {
    return Scaled(p.alpha);
}
long SaturationValue(const EnginePixel& p) {
    return long(float(Saturation(p)) * 1024);
}
long LightnessValue(const EnginePixel& p) {
    const long sum = std::max({long(p.red), long(p.green), long(p.blue)}) +
                     std::min({long(p.red), long(p.green), long(p.blue)});
    return ZKT_IS_16BIT ? std::min(sum >> 6, 1020L) : sum * 2;
}

// Luma 100 .. 200, softness 20, inside: a grey of luma 110 levels sits at
// 1760, half way up the lower ramp; white stays inside a range up to 255.
TEST(PixelChooserBlends, ChannelValuesOnTheColourScale) {
    const long grey110 = ZKT_IS_16BIT ? 14080 : 110; // 14080 >> 3 = 1760
    const long full = F;
    PixWorld source(2, 1);
    source.LineStart(0)[0] = EnginePixel(CV(full), CV(grey110), CV(grey110), CV(grey110));
    source.LineStart(0)[1] = EnginePixel(CV(full), CV(full), CV(full), CV(full));
    struct Case {
        long mode;
        float low, high, softness;
        std::array<SInt32, 2> blends;
    };
    const Case cases[] = {
        {1, 100, 200, 20, {512, 0}},
        {2, 100, 200, 20, {512, 0}},
        // Up to 255, hard: white is inside for luma, channels and lightness.
        {1, 0, 255, 0, {1024, 1024}},
        {3, 0, 255, 0, {1024, 1024}},
        {5, 0, 255, 0, {1024, 1024}},
        {8, 0, 255, 0, {1024, 1024}},
        // Lightness: 2 x 110 levels is 440 of 1020, past 100 (400) by 40 of
        // a 160 ramp.
        {8, 100, 200, 40, {256, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        PixelChooser chooser(0, Range(c.mode, c.low, c.high, c.softness), source, nullptr, 100.0f,
                             nullptr);
        chooser.ComputeLineBlends(0);
        EXPECT_EQ(c.blends[0], chooser.GetLineBlends()[0]);
        EXPECT_EQ(c.blends[1], chooser.GetLineBlends()[1]);
    }
}

// What each colour mode measures, read back through a linear ramp: with
// low -S, high S and softness S the blend of a value v is (kS - v) * 1024 / kS.
TEST(PixelChooserBlends, ColourModesMeasureThePixel) {
    const EnginePixel pixels[] = {Px8(255, 0, 0, 0),       Px8(255, 255, 255, 255),
                                  Px8(200, 200, 100, 50),  Px8(9, 30, 180, 90),
                                  Px8(255, 128, 128, 128), Px8(0, 250, 10, 10)};
    constexpr int n = int(sizeof(pixels) / sizeof(pixels[0]));
    struct Mode {
        long mode;
        long k;
        long (*value)(const EnginePixel&);
    };
    const Mode modes[] = {{1, 16, LumaValue},    {2, 16, RedValue},   {3, 16, GreenValue},
                          {4, 16, BlueValue},    {5, 16, AlphaValue}, {6, 4, SaturationValue},
                          {8, 4, LightnessValue}};
    PixWorld source(n, 1);
    for (int x = 0; x < n; ++x)
        source.LineStart(0)[x] = pixels[x];
    for (const Mode& m : modes) {
        SCOPED_TRACE(m.mode);
        const float S = 256;
        PixelChooser chooser(0, Range(m.mode, -S, S, S), source, nullptr, 100.0f, nullptr);
        ASSERT_EQ(PixelChooser::kLessThan, chooser.GetCompareKind());
        chooser.ComputeLineBlends(0);
        const long kS = long(m.k * S);
        for (int x = 0; x < n; ++x) {
            const long v = m.value(pixels[x]);
            const long expect = v <= 0 ? 1024 : v > kS ? 0 : (kS - v) * 1024 / kS;
            EXPECT_EQ(expect, chooser.GetLineBlends()[x]) << x;
        }
    }
}

TEST(PixelChooserBlends, ColourDistancesToTheReference) {
    PixWorld source(1, 1);
    PcParms parms = Range(9, 0, 10, 0);
    parms.color = Pix32(255, 100, 150, 200);
    PixelChooser rgb(0, parms, source, nullptr, 100.0f, nullptr);
    // Only the blue difference is divided by 3.
    const EnginePixel blue30 = Px8(255, 100, 150, 230), other = Px8(0, 130, 120, 200);
    EXPECT_EQ(ZKT_IS_16BIT ? 3855 / 3 : 10, rgb.RGBdiff(&blue30));
    // Through the kernel both builds measure 10 levels (160): less than 5
    // (thresholds times 3: 240) with a ramp of 10 levels (160) gives 512.
    PixWorld one(1, 1);
    one.LineStart(0)[0] = blue30;
    PcParms soft = parms;
    soft.low = -10;
    soft.high = 5;
    soft.softness = 10;
    PixelChooser rgbSoft(0, soft, one, nullptr, 100.0f, nullptr);
    ASSERT_EQ(PixelChooser::kLessThan, rgbSoft.GetCompareKind());
    rgbSoft.ComputeLineBlends(0);
    EXPECT_EQ(512, rgbSoft.GetLineBlends()[0]);
    EXPECT_EQ(C(130) - C(100) + C(150) - C(120), rgb.RGBdiff(&other));
    const EnginePixel ref = Px8(255, 100, 150, 200);
    EXPECT_EQ(0, rgb.RGBdiff(&ref));
    EXPECT_EQ(0, rgb.HSLdiff(&ref));
    EXPECT_EQ(0, rgb.ChromaDiff(&ref));
    EXPECT_EQ(0, rgb.HueDiff(&ref));

    // Hues 350 and 10 lie 20 degrees apart: 20 * 1024 / 180 = 113.
    parms.color = Pix32(255, 240, 40, 0);
    PixelChooser hue(0, parms, source, nullptr, 100.0f, nullptr);
    const EnginePixel h350 = Px8(255, 240, 0, 40);
    EXPECT_EQ(113, hue.HueDiff(&h350));
    // Chroma adds half the saturation difference (both saturations 1 here).
    EXPECT_EQ(56, hue.ChromaDiff(&h350));
    // Opposite colours of full saturation: hue 180 apart, lightness the same.
    parms.color = Pix32(255, 255, 0, 0);
    PixelChooser red(0, parms, source, nullptr, 100.0f, nullptr);
    const EnginePixel cyan = Px8(255, 0, 255, 255), black = Px8(255, 0, 0, 0);
    EXPECT_EQ(1024, red.HueDiff(&cyan));
    EXPECT_EQ(512, red.ChromaDiff(&cyan));
    EXPECT_EQ(SInt32(1024.0 / 180 * 180 / 3), red.HSLdiff(&cyan));
    // Black: hue 0, saturation 0 and lightness 0 against 127.5 (16384).
    const double light = ZKT_IS_16BIT ? 16384 * 1024.0 / 32768 : 127.5 * 1024 / 255;
    EXPECT_EQ(SInt32((1024 + light) / 3), red.HSLdiff(&black));
    EXPECT_EQ(512, red.ChromaDiff(&black));
}

TEST(PixelChooserBlends, HueRangesAreCircular) {
    // Whole degrees: red 0, (255, 43, 0) 10, (43, 255, 0) 109, green 120,
    // blue 240, (255, 0, 43) -10 and so 350.
    const EnginePixel pixels[] = {Px8(255, 255, 0, 0), Px8(255, 255, 43, 0), Px8(255, 43, 255, 0),
                                  Px8(255, 0, 255, 0), Px8(255, 0, 0, 255),  Px8(255, 255, 0, 43)};
    PixWorld source(6, 1);
    for (int x = 0; x < 6; ++x)
        source.LineStart(0)[x] = pixels[x];
    struct Case {
        PcParms parms;
        std::array<SInt32, 6> blends;
    };
    const Case cases[] = {
        // 0 .. 120 with 20 of softness: ramps 0..20 and 100..120.
        {Range(7, 0, 120, 20), {0, 512, 563, 0, 0, 0}},
        {Range(7, 0, 120, 0), {1024, 1024, 1024, 1024, 0, 0}},
        // 300 .. 420 wraps through 0.
        {Range(7, 300, 420, 0), {1024, 1024, 0, 0, 0, 1024}},
        // Outside 0 .. 120 with softness 20: ramps 120..140 and 340..360.
        {Range(7, 0, 120, 20, true), {0, 0, 0, 0, 1024, 512}},
    };
    for (const Case& c : cases) {
        PixelChooser chooser(0, c.parms, source, nullptr, 100.0f, nullptr);
        chooser.ComputeLineBlends(0);
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(c.blends[size_t(x)], chooser.GetLineBlends()[x]) << c.parms.low << " " << x;
    }
    PixelChooser range(0, Range(7, 300, 420, 0), source, nullptr, 100.0f, nullptr);
    unsigned char in = 9, out = 9;
    range.TestinRangeAngle(&in, 30);
    range.TestoutofRangeAngle(&out, 30);
    EXPECT_EQ(1, in);
    EXPECT_EQ(0, out);
    range.TestinRangeAngle(&in, 200);
    range.TestoutofRangeAngle(&out, 200);
    EXPECT_EQ(0, in);
    EXPECT_EQ(1, out);
}

TEST(PixelChooserBlends, UntestedModesLeaveTheLine) {
    PixWorld source(3, 2);
    for (const PcParms& parms : {Range(0, 0, 0, 0), Range(10, 0, 5, 0)}) {
        PixelChooser chooser(0, parms, source, nullptr, 100.0f, nullptr);
        chooser.MakeLineBlends();
        chooser.ComputeLineBlends(1);
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(1024, chooser.GetLineBlends()[x]);
        chooser.MakeLineBlendsOff();
        chooser.ComputeLineBlends(0);
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(0, chooser.GetLineBlends()[x]);
    }
}

TEST(PixelChooserBlends, ArraysScaleByTheLine) {
    PixWorld source(4, 1);
    const EnginePixel greys[4] = {Px8(255, 0, 0, 0), Px8(255, 40, 40, 40), Px8(255, 80, 80, 80),
                                  Px8(255, 120, 120, 120)};
    std::copy(greys, greys + 4, source.LineStart(0));
    // Red below 60 (960) fully, ramping to 0 at 100.
    PixelChooser chooser(0, Range(2, -40, 100, 40), source, nullptr, 100.0f, nullptr);
    SInt32 values[4] = {1000, 1000, 1000, -1000};
    SInt32 blends[5] = {};
    chooser.MakeAndScaleArrayByLineBlends(0, blends, values, false);
    SInt32 expect[4];
    for (int x = 0; x < 4; ++x) {
        // 16 bits: the widened level shifted right by 3.
        const long v = ZKT_IS_16BIT ? C(40 * x) >> 3 : 640 * x;
        expect[x] = v <= 960 ? 1024 : v > 1600 ? 0 : SInt32((1600 - v) * 1024 / 640);
        EXPECT_EQ(expect[x], blends[x]) << x;
    }
    EXPECT_EQ(1000, values[0]);
    EXPECT_EQ((1000 * expect[2]) >> 10, values[2]);
    EXPECT_EQ((-1000 * expect[3]) >> 10, values[3]);
    SInt32 again[4] = {512, 512, 512, 512};
    chooser.ScaleArrayByLineBlends(0, again, true);
    EXPECT_EQ((512 * expect[2]) >> 10, again[2]);

    // Line flags: set where the blend is not 0.
    chooser.MakeLineFlags(source.LineStart(0));
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(expect[x] != 0, chooser.GetLineFlags()[x] != 0) << x;
}

// An oval of radius 5 around pixel (10, 10), softness 0: the ramp lies over
// 1.66 pixels inside the edge (1280 down to 1280 - 424).
TEST(PixelChooserBlends, OvalDistances) {
    PixWorld source(21, 21);
    PixelChooser chooser(0, Place(11, 10.5f, 10.5f, 0, 5, 0), source, nullptr, 100.0f, nullptr);
    ASSERT_EQ(PixelChooser::kLessThan, chooser.GetCompareKind());
    const auto lines = Lines(chooser);
    EXPECT_TRUE(chooser.GetMapMade());
    struct Case {
        int line, column;
        SInt32 blend;
    };
    const Case cases[] = {
        {10, 10, 1024},
        {10, 13, 1024},
        {10, 14, (1280 - 1024) * 1024 / 424},
        {10, 15, 0},
        {10, 16, 0},
        {14, 10, (1280 - 1024) * 1024 / 424},
        {6, 10, 618},
        {13, 14, 0}, // 3-4-5: exactly on the edge
        {12, 14, (1280 - 71 * 16) * 1024 / 424},
        {10, 6, 618},
        {0, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.blend, lines[size_t(c.line)][size_t(c.column)]) << c.line << "," << c.column;
}

// Distances past 4096 pixels: the squares no longer fit 32 bits.
TEST(PixelChooserBlends, OvalDistancesBeyondFourThousandPixels) {
    PixWorld source(5100, 1);
    // Outside a circle of radius 2000 with a softness of 2800 pixels.
    PixelChooser chooser(0, Place(11, 0.5f, 0.5f, -2800, 2000, 2800, true), source, nullptr, 100.0f,
                         nullptr);
    ASSERT_EQ(PixelChooser::kGreater, chooser.GetCompareKind());
    chooser.ComputeLineBlends(0);
    const SInt32* b = chooser.GetLineBlends();
    // high24 512000, soft24 717224 (2801.66 pixels): the ramp ends at 4801.66.
    auto ramp = [](long x) { return SInt32((x * 256LL - 512000) * 1024 / 717224); };
    EXPECT_EQ(0, b[1999]);
    EXPECT_EQ(0, b[2000]);
    EXPECT_EQ(ramp(3000), b[3000]);
    EXPECT_EQ(ramp(4000), b[4000]);
    EXPECT_EQ(913, b[4500]);
    EXPECT_EQ(1023, b[4801]);
    EXPECT_EQ(1024, b[4802]);
    EXPECT_EQ(1024, b[5099]);
}

// Whole frames of 3840 x 2160 and wider: the point and edge distances of
// every sampled pixel against the 24.8 formulas, worked here in 64 bits.
TEST(PixelChooserBlends, PlaceDistancesOnLargeFrames) {
    struct Case {
        const char* what;
        long mode;
        SInt32 width, height;
        float centerV, centerH, low, high, softness;
        bool invert;
    } cases[] = {
        // The far corner lies some 4770 pixels from a centre off the frame,
        // inside the 2800-pixel ramp beyond the radius of 2000.
        {"outside a point off the frame", 11, 3840, 2160, -200.5f, -300.25f, -2800, 2000, 2800,
         true},
        {"inside a point, the ramp reaching the corners", 11, 3840, 2160, 1080, 1920, -2600, 2500,
         2600, false},
        {"a point past 8000 pixels", 11, 8200, 6, 3, -1000, -2800, 2000, 2800, true},
        {"near the edge", 13, 3840, 2160, 0, 0, -600, 900, 600, false},
        {"away from the edge", 13, 4096, 2304, 0, 0, -300, 1000, 300, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PixWorld source(c.width, c.height);
        PixelChooser chooser(
            0, Place(c.mode, c.centerV, c.centerH, c.low, c.high, c.softness, c.invert), source,
            nullptr, 100.0f, nullptr);
        ASSERT_TRUE(chooser.IsValid());
        const int64_t soft24 = int64_t((c.softness + (c.mode == 11 ? 1.66 : 1.0)) * 256);
        const int64_t high24 = int64_t(c.high * 256);
        const int64_t outer = high24 + soft24, inner = high24 - soft24;
        auto test = [&](int64_t v) -> SInt32 {
            if (c.invert) // greater than high
                return SInt32(v > outer ? 1024 : v > high24 ? (v - high24) * 1024 / soft24 : 0);
            return SInt32(v <= inner ? 1024 : v > high24 ? 0 : (high24 - v) * 1024 / soft24);
        };
        const int64_t cv24 = int64_t((c.centerV - 0.5f) * 256);
        const int64_t ch24 = int64_t((c.centerH - 0.5f) * 256);
        auto expected = [&](int64_t y, int64_t x) {
            if (c.mode == 13) {
                const int64_t dv = std::min(y, c.height - y) * 256;
                const int64_t dh = std::min(x, c.width - x) * 256;
                return test(std::min(dh, dv));
            }
            const int64_t dy = std::llabs(y * 256 - cv24), dx = x * 256 - ch24;
            const int64_t sum = (dx >> 4) * (dx >> 4) + (dy >> 4) * (dy >> 4);
            int64_t root = int64_t(std::sqrt(double(sum)));
            while (root * root > sum)
                --root;
            while ((root + 1) * (root + 1) <= sum)
                ++root;
            return test(root * 16);
        };
        std::vector<SInt32> line(size_t(c.width) + 1);
        std::vector<SInt32> ys, xs;
        for (SInt32 y = 0; y < c.height; y += std::max(1, c.height / 37))
            ys.push_back(y);
        ys.push_back(c.height - 1);
        for (SInt32 x = 0; x < c.width; x += 53)
            xs.push_back(x);
        xs.push_back(c.width - 1);
        bool ramped = false;
        for (SInt32 y : ys) {
            chooser.MakeLineBlends(y, line.data(), false);
            for (SInt32 x : xs) {
                const SInt32 want = expected(y, x);
                ramped |= want > 0 && want < 1024;
                ASSERT_EQ(want, line[size_t(x)]) << y << "," << x;
            }
        }
        EXPECT_TRUE(ramped);
    }
}

// A rectangle from (2, 2) to (5, 9) in a 12 x 8 frame (centre (3.5, 5.5),
// half extents 2 and 4 pixels).
TEST(PixelChooserBlends, RectangleInsideAndOutside) {
    PixWorld source(12, 8);
    Vector2 p1, p2;
    p1.y = 2;
    p1.x = 2;
    p2.y = 5;
    p2.x = 9;
    RegionChooser inside(false, kInsideRectangle, p1, p2, 0, source);
    RegionChooser outside(false, kOutsideRectangle, p1, p2, 0, source);
    const auto in = Lines(inside), out = Lines(outside);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 12; ++x) {
            const bool core = y >= 2 && y <= 4 && x >= 2 && x <= 8;
            EXPECT_EQ(core ? 1024 : 0, in[size_t(y)][size_t(x)]) << y << "," << x;
            // Outside: the ring of pixels one past the edge is not chosen.
            const bool near = y >= 1 && y <= 5 && x >= 1 && x <= 9;
            EXPECT_EQ(near ? 0 : 1024, out[size_t(y)][size_t(x)]) << y << "," << x;
        }
}

// A square ring from 3 to 8 pixels around pixel (10, 10), softness 1 (a ramp
// of two pixels): solid from 5 to 6 pixels on all four sides.
TEST(PixelChooserBlends, RectangularRings) {
    PixWorld source(21, 21);
    PixelChooser ring(0, Place(12, 10.5f, 10.5f, 3, 8, 1), source, nullptr, 100.0f, nullptr);
    PixelChooser gap(0, Place(12, 10.5f, 10.5f, 3, 8, 1, true), source, nullptr, 100.0f, nullptr);
    ASSERT_EQ(PixelChooser::kInRange, ring.GetCompareKind());
    ASSERT_EQ(PixelChooser::kOutOfRange, gap.GetCompareKind());
    const auto r = Lines(ring), g = Lines(gap);
    for (int d : {5, 6})
        for (const auto& at :
             {std::array<int, 2>{10, 10 + d}, std::array<int, 2>{10, 10 - d},
              std::array<int, 2>{10 + d, 10}, std::array<int, 2>{10 - d, 10},
              std::array<int, 2>{10 + d, 10 + 2}, std::array<int, 2>{10 - d, 10 + d}})
            EXPECT_EQ(1024, r[size_t(at[0])][size_t(at[1])]) << at[0] << "," << at[1];
    struct Case {
        int line, column;
        SInt32 ring, gap;
    };
    const Case cases[] = {
        {10, 10, 0, 1024}, {10, 12, 0, 512}, {10, 13, 0, 0},    {10, 14, 512, 0},  {10, 17, 512, 0},
        {10, 18, 0, 0},    {10, 19, 0, 512}, {10, 20, 0, 1024}, {12, 12, 0, 256},  {19, 12, 0, 512},
        {19, 19, 0, 512},  {17, 19, 0, 512}, {12, 15, 1024, 0}, {13, 15, 1024, 0}, {14, 14, 512, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.ring, r[size_t(c.line)][size_t(c.column)]) << c.line << "," << c.column;
        EXPECT_EQ(c.gap, g[size_t(c.line)][size_t(c.column)]) << c.line << "," << c.column;
        EXPECT_EQ(c.ring,
                  ring.ScaleInsideRect(std::abs(c.column - 10) * 256, std::abs(c.line - 10) * 256));
        EXPECT_EQ(c.gap,
                  gap.ScaleOutsideRect(std::abs(c.column - 10) * 256, std::abs(c.line - 10) * 256));
    }
}

// Distance to the frame edge: 0 at column 0 and line 0, one pixel at the
// last column and line. From 0.5 pixels: 0 at distance 0, 512 at 1, then 1024.
TEST(PixelChooserBlends, EdgeDistance) {
    PixWorld source(6, 4);
    PixelChooser chooser(0, Range(13, 0.5f, 10, 0), source, nullptr, 100.0f, nullptr);
    const auto lines = Lines(chooser);
    const std::vector<std::vector<SInt32>> expect = {
        {0, 0, 0, 0, 0, 0},
        {0, 512, 512, 512, 512, 512},
        {0, 512, 1024, 1024, 1024, 512},
        {0, 512, 512, 512, 512, 512},
    };
    EXPECT_EQ(expect, lines);
    // Extended, the line repeats its last value once more.
    SInt32 extended[7] = {};
    chooser.MakeLineBlends(2, extended, true);
    EXPECT_EQ(512, extended[5]);
    EXPECT_EQ(512, extended[6]);
}

// Rendering fields, a line stands for two rows of the frame: vertical
// distances double.
TEST(PixelChooserBlends, FieldsDoubleTheVerticalDistances) {
    PixWorld source(21, 21);
    const PcParms oval = Place(11, 10.5f, 10.5f, 0, 5, 0);
    PixelChooser frames(0, oval, source, nullptr, 100.0f, nullptr);
    PixelChooser fields(1, oval, source, nullptr, 100.0f, nullptr);
    const auto a = Lines(frames), b = Lines(fields);
    EXPECT_EQ(a[14], b[12]);
    EXPECT_EQ(a[6], b[8]);
    EXPECT_EQ(a[10], b[10]);
    // Edge distance: line 1 of fields lies two rows from the edge.
    PixWorld small(6, 4);
    PixelChooser edgeFrames(0, Range(13, 0.5f, 10, 0), small, nullptr, 100.0f, nullptr);
    PixelChooser edgeFields(1, Range(13, 0.5f, 10, 0), small, nullptr, 100.0f, nullptr);
    EXPECT_EQ(Lines(edgeFrames)[2], Lines(edgeFields)[1]);
}

TEST(PixelChooserBlends, GradientsAndLines) {
    PixWorld source(11, 3);
    PcParms ramp = Range(18, 0, 1, 0);
    ramp.point1.y = 0.5f;
    ramp.point1.x = 0.5f;
    ramp.point2.y = 0.5f;
    ramp.point2.x = 10.5f;
    PixelChooser up(0, ramp, source, nullptr, 100.0f, nullptr);
    ramp.invert = true;
    PixelChooser down(0, ramp, source, nullptr, 100.0f, nullptr);
    const auto u = Lines(up), d = Lines(down);
    for (size_t y = 0; y < 3; ++y) {
        EXPECT_EQ(0, u[y][0]);
        EXPECT_EQ(1024, u[y][10]);
        EXPECT_NEAR(512, u[y][5], 1);
        for (size_t x = 0; x < 11; ++x) {
            EXPECT_EQ(1024 - u[y][x], d[y][x]);
            if (x > 0) {
                EXPECT_GT(u[y][x], u[y][x - 1]);
            }
        }
    }
    // Distance to the line along row 0: 0, 1 and 2 pixels, softness 1.
    PcParms line = ramp;
    line.mode = 19;
    line.invert = false;
    line.low = -1;
    line.high = 2;
    line.softness = 1;
    PixelChooser near(0, line, source, nullptr, 100.0f, nullptr);
    const auto n = Lines(near);
    for (size_t x = 0; x < 11; ++x) {
        EXPECT_EQ(1024, n[0][x]);
        EXPECT_EQ(512, n[1][x]);
        EXPECT_EQ(0, n[2][x]);
    }
}

TEST(PixelChooserBlends, SingleValueTestsOnTheFixedScale) {
    PixWorld source(21, 21);
    // Inside 3 .. 8 pixels, softness 1: 24.8 low 768, lowInner 1280, highInner 1536, high 2048.
    PixelChooser ring(0, Place(12, 10.5f, 10.5f, 3, 8, 1), source, nullptr, 100.0f, nullptr);
    EXPECT_EQ(512, ring.ScaleinRangeFixed24(1024));
    EXPECT_EQ(1024, ring.ScaleinRangeFixed24(1400));
    EXPECT_EQ(0, ring.ScaleoutofRangeFixed24(1400));
    EXPECT_EQ(512, ring.ScaleoutofRangeFixed24(512));
    SInt32 b = -1;
    ring.ScaleinRange(&b, 1024.5f);
    EXPECT_EQ(SInt32(256.5 * 1024 / 512), b);
    ring.ScaleoutofRange(&b, 2304.0f);
    EXPECT_EQ(512, b);
    ring.ScaleGreaterFixed24(&b, 2304);
    EXPECT_EQ(512, b);
    ring.ScaleLessthanFixed24(&b, 1792);
    EXPECT_EQ(512, b);
}

} // namespace
