/*
 * Runs the HSL shift, the inversions and the hue helper over small images and checks each result
 * against an expectation worked out independently in double. A test fills a source, calls the
 * filter into a destination holding a known marker, and passes ExpectImage a function that gives
 * the wanted pixel for a position. Colours are written on 0..255 and scaled to the build's channel
 * range, so one set of numbers serves both depths. Two further tests compare a queued run with a
 * serial one byte for byte and stop a serial run through the host's progress answers.
 */
#include "ScopedProcessorCount.h"
#include "TestHost.h"
#include "image/PixWorld.h"
#include "render/filters/HSLFilters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>

using namespace zkt;

namespace {

using CV = EngineChannel;
using Argb = std::array<long, 4>;
constexpr long F = kEngineChannelMax;

// Alpha comes first in both directions, so index 0 is alpha and 1 to 3 are red, green and blue
// throughout the expectations. The casts narrow, so each value has to lie in 0..F already.
EnginePixel Px(const Argb& c) {
    return EnginePixel(CV(c[0]), CV(c[1]), CV(c[2]), CV(c[3]));
}
Argb Ch(const EnginePixel& p) {
    return {p.alpha, p.red, p.green, p.blue};
}
// A colour given on 0..255 in the build's scale.
long C(double v8) {
    // Rounds to the nearest step: with F = 32768, C(200) is 25700.39 rounded to 25700, while with
    // F = 255 the value passes through unchanged.
    return long(std::lround(v8 * F / 255.0));
}

// The conversions in double, on the build's scale.
struct Model {
    // Hue is in degrees and may lie outside one turn, saturation runs 0..1, and lightness stays on
    // the channel scale 0..F.
    double h, s, l;
};
Model ToHsl(const Argb& p) {
    const double r = p[1], g = p[2], b = p[3];
    const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    Model m{0, 0, (mx + mn) / 2};
    // A grey pixel leaves here with hue and saturation 0; going on would divide by a zero spread.
    if (mx == mn)
        return m;
    const double d = mx - mn;
    // The divisor changes at half lightness so that saturation can reach 1 on either side. On the
    // 8-bit scale (10, 240, 120) has L 125 and S 230 / 250 = 0.92, while (30, 60, 250) has L 140
    // and S 220 / (510 - 280) = 0.957.
    m.s = m.l <= F / 2.0 ? d / (mx + mn) : d / (2.0 * F - (mx + mn));
    // The largest channel picks the sector, red winning ties over green. With red largest and blue
    // above green the hue comes out negative, which HueChannel wraps later.
    m.h = 60 * (r == mx ? (g - b) / d : g == mx ? 2 + (b - r) / d : 4 + (r - g) / d);
    return m;
}
double HueChannel(double m1, double m2, double h) {
    // Callers pass hues moved by 120 degrees either way on top of any shift, so the angle may be
    // several turns off before these loops.
    while (h < 0)
        h += 360;
    while (h >= 360)
        h -= 360;
    // One channel over the circle: it climbs from m1 to m2 in the first 60 degrees, stays at m2 up
    // to 180, falls back by 240 and rests at m1 for the remainder.
    return h < 60    ? m1 + (m2 - m1) * h / 60
           : h < 180 ? m2
           : h < 240 ? m1 + (m2 - m1) * (240 - h) / 60
                     : m1;
}
Argb FromHsl(const Model& m, long alpha) {
    // Without saturation the hue has no meaning, and all three colours take the truncated
    // lightness.
    if (m.s == 0)
        return {alpha, long(m.l), long(m.l), long(m.l)};
    // m2 and m1 are the largest and smallest channel being rebuilt. For L 140 and S 220 / 230 on
    // the 8-bit scale, m2 = 140 + 115 * 220 / 230 = 250 and m1 = 280 - 250 = 30, the extremes of
    // (30, 60, 250).
    const double m2 = m.l < F / 2.0 ? m.l * (m.s + 1) : m.l + F * m.s - m.l * m.s;
    const double m1 = 2 * m.l - m2;
    // The value is truncated, not rounded, so a channel that lands just under a whole number loses
    // one; the comparisons with this model therefore allow a difference of 1.
    auto ch = [&](double h) { return std::clamp<long>(long(HueChannel(m1, m2, h)), 0, F); };
    return {alpha, ch(m.h + 120), ch(m.h), ch(m.h - 120)};
}

constexpr SInt32 kW = 7, kH = 4;
Argb PatternAt(SInt32 x, SInt32 y) {
    const Argb colours[] = {{255, 200, 100, 50}, {128, 255, 0, 0}, {255, 10, 240, 120},
                            {0, 90, 90, 90},     {255, 0, 0, 0},   {255, 255, 255, 255},
                            {77, 30, 60, 250}};
    // The step of 3 per row starts the rows at colours 0, 3, 6 and 2, and a width of seven puts
    // every colour into every row, each time in another column.
    Argb c = colours[(x + 3 * y) % 7];
    for (long& v : c)
        v = C(double(v));
    return c;
}
void Fill(const PixWorld& w, const std::function<Argb(SInt32, SInt32)>& at) {
    for (SInt32 y = 0; y < w.Height(); ++y)
        for (SInt32 x = 0; x < w.Width(); ++x)
            w.LineStart(y)[x] = Px(at(x, y));
}
// Alpha is compared like the colours, and EXPECT keeps going, so one run lists each differing
// channel with its position.
void ExpectImage(const PixWorld& w, const std::function<Argb(SInt32, SInt32)>& want, long tol) {
    for (SInt32 y = 0; y < w.Height(); ++y)
        for (SInt32 x = 0; x < w.Width(); ++x) {
            const Argb got = Ch(w.LineStart(y)[x]), exp = want(x, y);
            for (int c = 0; c < 4; ++c)
                EXPECT_NEAR(double(exp[c]), double(got[c]), double(tol))
                    << x << "," << y << " c" << c;
        }
}

// Fresh images for one filter call. The destination starts at 3 in each channel, so a pixel the
// filter leaves alone is told apart from one it writes.
struct Images {
    PixWorld src{kW, kH}, dst{kW, kH}, mask{kW, kH};
    Images() {
        Fill(src, PatternAt);
        Fill(dst, [](SInt32, SInt32) { return Argb{3, 3, 3, 3}; });
    }
};

TEST(HSL, ShiftsFollowTheConversionsOfEveryPixel) {
    // Degrees of hue, then percent of saturation and of lightness. The rows take the hue
    // backwards, through two whole turns, and drive saturation and lightness to their limits.
    const float cases[][3] = {{45, 20, -10}, {-200, -35, 30}, {720, 100, 0}, {10, 0, -100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c[0]);
        Images im;
        HSL(nullptr, im.src, im.dst, im.mask, PcParms(), 100, c[0], c[1], c[2], 0);
        ExpectImage(
            im.dst,
            [&](SInt32 x, SInt32 y) {
                const Argb p = PatternAt(x, y);
                Model m = ToHsl(p);
                m.h += c[0];
                // Only coloured pixels gain saturation. A grey has hue 0 from ToHsl, so raising
                // its saturation would tint it red.
                if (m.s > 0)
                    m.s = std::clamp(m.s + c[1] * 0.01, 0.0, 1.0);
                // The shift is a percentage of full scale, not of the pixel's own lightness: -10
                // takes 25.5 off any pixel in 8 bits, held at 0.
                m.l = std::clamp(m.l + c[2] * F / 100.0, 0.0, double(F));
                return FromHsl(m, p[0]);
            },
            1);
    }
}

TEST(HSL, EdgeSettings) {
    Images im;
    // A full turn and no change give the source back, up to truncation.
    HSL(nullptr, im.src, im.dst, im.mask, PcParms(), 100, 360, 0, 0, 0);
    ExpectImage(im.dst, PatternAt, 1);
    // Saturation -100 makes every pixel grey; lightness 100 white.
    HSL(nullptr, im.src, im.dst, im.mask, PcParms(), 100, 0, -100, 0, 0);
    ExpectImage(
        im.dst,
        [](SInt32 x, SInt32 y) {
            const Argb p = PatternAt(x, y);
            // The half is cut off: pure red in 8 bits gives 255 / 2 = 127.5 and so 127. The zero
            // tolerance asks the filter to truncate likewise.
            const long l =
                long((std::max({p[1], p[2], p[3]}) + std::min({p[1], p[2], p[3]})) / 2.0);
            return Argb{p[0], l, l, l};
        },
        0);
    HSL(nullptr, im.src, im.dst, im.mask, PcParms(), 100, 30, 50, 100, 0);
    // At L = F both ends of the channel ramp equal F (F + F * s - F * s), so neither the hue of 30
    // nor the saturation of 50 can show, and the result is exact.
    ExpectImage(
        im.dst,
        [](SInt32 x, SInt32 y) {
            return Argb{PatternAt(x, y)[0], F, F, F};
        },
        0);
    // Pure red turned by 120 degrees is pure green.
    PixWorld red(2, 1), out(2, 1);
    Fill(red, [](SInt32, SInt32) { return Argb{F, F, 0, 0}; });
    HSL(nullptr, red, out, red, PcParms(), 100, 120, 0, 0, 0);
    ExpectImage(
        out,
        [](SInt32, SInt32) {
            return Argb{F, 0, F, 0};
        },
        0);
    // Saturation on a grey image changes nothing.
    Fill(red, [](SInt32, SInt32) { return Argb{F, C(90), C(90), C(90)}; });
    HSL(nullptr, red, out, red, PcParms(), 100, 77, 100, 0, 0);
    ExpectImage(
        out,
        [](SInt32, SInt32) {
            return Argb{F, C(90), C(90), C(90)};
        },
        0);
}

TEST(Invert, ChannelChoices) {
    const struct {
        int choice;
        std::array<bool, 4> inverted; // alpha, red, green, blue
    } cases[] = {
        {0, {0, 1, 1, 1}}, {1, {1, 1, 1, 1}}, {2, {1, 0, 0, 0}},
        {3, {0, 1, 0, 0}}, {4, {0, 0, 1, 0}}, {5, {0, 0, 0, 1}},
        {6, {0, 1, 1, 0}}, {7, {0, 1, 0, 1}}, {8, {0, 0, 1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.choice);
        Images im;
        Invert(nullptr, im.src, im.dst, im.mask, PcParms(), 100, InvertChannelChoice(c.choice), 0);
        ExpectImage(
            im.dst,
            [&](SInt32 x, SInt32 y) {
                Argb p = PatternAt(x, y);
                // The flags share Argb's order, so k selects the same channel in both arrays; F -
                // p is exact in either depth and needs no tolerance.
                for (int k = 0; k < 4; ++k)
                    if (c.inverted[k])
                        p[k] = F - p[k];
                return p;
            },
            0);
    }
    // Choices past 12 write nothing.
    Images im;
    Invert(nullptr, im.src, im.dst, im.mask, PcParms(), 100, InvertChannelChoice(13), 0);
    ExpectImage(
        im.dst,
        [](SInt32, SInt32) {
            return Argb{3, 3, 3, 3};
        },
        0);
}

TEST(Invert, LumaAndHslComponents) {
    Images im;
    // YIQ luma: black to white and white to black (the 16-bit build within
    // the depth conversion).
    PixWorld bw(2, 1), out(2, 1);
    Fill(bw, [](SInt32 x, SInt32) { return x == 0 ? Argb{F, 0, 0, 0} : Argb{F, F, F, F}; });
    Invert(nullptr, bw, out, bw, PcParms(), 100, eInvertLuma, 0);
    ExpectImage(
        out,
        [](SInt32 x, SInt32) {
            return x == 0 ? Argb{F, F, F, F} : Argb{F, 0, 0, 0};
        },
        F == 255 ? 0 : 127);
    // Saturation inverted keeps black and white.
    Invert(nullptr, bw, out, bw, PcParms(), 100, eInvertSaturation, 0);
    // Both go from S 0 to S 1 but survive, because at L 0 and at L F the ramp has no height: m1
    // and m2 are both 0 or both F.
    ExpectImage(
        out,
        [](SInt32 x, SInt32) {
            return x == 0 ? Argb{F, 0, 0, 0} : Argb{F, F, F, F};
        },
        0);
    // Worked by hand on (200, 100, 50): H 20, S 0.6, L 125.
    PixWorld one(1, 1), res(1, 1);
    Fill(one, [](SInt32, SInt32) { return Argb{F, C(200), C(100), C(50)}; });
    Invert(nullptr, one, res, one, PcParms(), 100, eInvertLightness, 0);
    // L 125 becomes 130, so m2 = 130 + 125 * 0.6 = 205 and m1 = 260 - 205 = 55; at hue 20 green is
    // 55 + 150 * 20 / 60 = 105.
    ExpectImage(
        res,
        [](SInt32, SInt32) {
            return Argb{F, C(205), C(105), C(55)};
        },
        F == 255 ? 1 : 2);
    Invert(nullptr, one, res, one, PcParms(), 100, eInvertHue, 0);
    // Hue 20 becomes 340. Red reads the ramp at 100 and stays 200, green at 340 gets 50, and blue
    // at 220 gets 50 + 150 * 20 / 60 = 100.
    ExpectImage(
        res,
        [](SInt32, SInt32) {
            return Argb{F, C(200), C(50), C(100)};
        },
        F == 255 ? 1 : 2);
    // The YIQ luma of every pixel of the pattern inverted, in double.
    Invert(nullptr, im.src, im.dst, im.mask, PcParms(), 100, eInvertLuma, 0);
    ExpectImage(
        im.dst,
        [](SInt32 x, SInt32 y) {
            const Argb p = PatternAt(x, y);
            const double r = double(p[1]), g = double(p[2]), b = double(p[3]);
            // Only the luma is turned over; i and q keep the tint. For (200, 100, 50) in 8 bits
            // the luma 124.2 becomes 130.8, and with i = 75.65 and q = 5.15 the pixel becomes
            // (206, 106, 55).
            const double l = F - (0.299 * r + 0.587 * g + 0.114 * b);
            const double i = 0.596 * r - 0.275 * g - 0.321 * b;
            const double q = 0.212 * r - 0.528 * g + 0.311 * b;
            auto ch = [](double v) { return std::clamp<long>(long(v), 0, F); };
            return Argb{p[0], ch(l + 0.955 * i + 0.618 * q), ch(l - 0.271 * i - 0.644 * q),
                        ch(l - 1.11 * i + 1.7 * q)};
        },
        1);
    // Every pixel of the pattern against the model.
    for (InvertChannelChoice choice : {eInvertHue, eInvertSaturation, eInvertLightness}) {
        Invert(nullptr, im.src, im.dst, im.mask, PcParms(), 100, choice, 0);
        ExpectImage(
            im.dst,
            [&](SInt32 x, SInt32 y) {
                const Argb p = PatternAt(x, y);
                // Unlike the shift test, no exception is made for greys here: inverting the
                // saturation of (90, 90, 90) gives S 1 at hue 0 and so (180, 0, 0) in 8 bits.
                Model m = ToHsl(p);
                if (choice == eInvertHue)
                    m.h = 360 - m.h;
                else if (choice == eInvertSaturation)
                    m.s = 1 - m.s;
                else
                    m.l = F - m.l;
                return FromHsl(m, p[0]);
            },
            1);
    }
}

// Every choice in bands on a four-worker queue writes the bytes of the run
// on the calling thread, over rows of every colour and alpha.
TEST(Invert, BandsOnTheQueueEqualTheSerialRun) {
    PixWorld src(61, 203), serial(61, 203), banded(61, 203);
    UInt32 seed = 11u;
    Fill(src, [&seed](SInt32, SInt32) {
        Argb p;
        for (long& v : p) {
            seed = seed * 1664525u + 1013904223u;
            // The modulus is F + 1, so full scale itself can occur; the shift drops the lowest
            // bits of the generator, which repeat with short periods.
            v = long((seed >> 9) % UInt32(F + 1));
        }
        return p;
    });
    // Declared before the host so that the count holds while the host is built and until after it
    // is destroyed.
    ScopedProcessorCount pin(4);
    TestHost host;
    // Without a queue both runs would be serial and their equality would prove nothing.
    ASSERT_NE(nullptr, host.GetBankQueue());
    for (int choice = 0; choice <= 12; ++choice) {
        SCOPED_TRACE(choice);
        // Both destinations are reset for each choice, so a row missed by a band cannot pass on
        // the strength of the previous choice's output.
        Fill(serial, [](SInt32, SInt32) { return Argb{1, 2, 3, 4}; });
        Fill(banded, [](SInt32, SInt32) { return Argb{1, 2, 3, 4}; });
        Invert(nullptr, src, serial, src, PcParms(), 100, InvertChannelChoice(choice), 0);
        Invert(&host, src, banded, src, PcParms(), 100, InvertChannelChoice(choice), 0);
        for (SInt32 y = 0; y < src.Height(); ++y)
            ASSERT_EQ(0, std::memcmp(serial.LineStart(y), banded.LineStart(y),
                                     size_t(src.Width()) * sizeof(EnginePixel)))
                << "row " << y;
    }
}

TEST(HSL, AMismatchedImageOrAbortStopsTheWriting) {
    Images im;
    PixWorld other(kW + 1, kH);
    HSL(nullptr, im.src, other, im.mask, PcParms(), 100, 90, 0, 0, 0);
    ExpectImage(
        im.dst,
        [](SInt32, SInt32) {
            return Argb{3, 3, 3, 3};
        },
        0);

    // With 129 rows another poll would fall due at row 128 if the run went on past the abort at
    // row 64.
    PixWorld tall(2, 129), dst(2, 129);
    Fill(tall, [](SInt32, SInt32) { return Argb{F, C(10), C(20), C(30)}; });
    Fill(dst, [](SInt32, SInt32) { return Argb{1, 1, 1, 1}; });
    // On one thread the rows are polled (banded rows on the queue are not).
    TestHost host;
    host.fCanMP = false;
    // The first poll lets the run go on and the second one stops it.
    host.fProgressAnswers = {false, true};
    Invert(&host, tall, dst, tall, PcParms(), 100, eInvertRGB, 0);
    ASSERT_EQ(2u, host.fProgressCalls.size());
    EXPECT_EQ(std::make_pair(SInt32(64), SInt32(129)), host.fProgressCalls[1]);
    ExpectImage(
        dst,
        [](SInt32, SInt32 y) {
            // Rows finished before the abort stay inverted, alpha untouched; row 64 was polled
            // before it was written, so it still holds the marker.
            return y < 64 ? Argb{F, F - C(10), F - C(20), F - C(30)} : Argb{1, 1, 1, 1};
        },
        0);
}

TEST(HSL, HueToChannelWrapsAnyAngle) {
    const float m1 = 40, m2 = 200;
    EXPECT_EQ(HueToRGBChannel(m1, m2, 330), HueToRGBChannel(m1, m2, -30));
    EXPECT_EQ(HueToRGBChannel(m1, m2, 30), HueToRGBChannel(m1, m2, 750));
    EXPECT_EQ(120, long(HueToRGBChannel(m1, m2, 30))); // 40 + 160 * 30 / 60
    EXPECT_EQ(200, long(HueToRGBChannel(m1, m2, 100)));
    EXPECT_EQ(80, long(HueToRGBChannel(m1, m2, 225))); // 40 + 160 * 15 / 60
    EXPECT_EQ(40, long(HueToRGBChannel(m1, m2, 300)));
    // Huge and endless angles end (on some bound).
    for (float h : {1e30f, -1e30f, INFINITY, NAN}) {
        // At 1e30 a float cannot register a step of 360, so wrapping by repeated subtraction would
        // never finish. These angles only have to return something between the two bounds.
        const long v = HueToRGBChannel(m1, m2, h);
        EXPECT_TRUE(v >= 40 && v <= 200) << h;
    }
}

} // namespace
