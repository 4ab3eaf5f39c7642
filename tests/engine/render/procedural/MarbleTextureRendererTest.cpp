/*
 * Checks the marble and veined-marble renderers against reference maths written out again in
 * double. MarbleKnots turns a MarbleCase into expected knots and MarblePixel turns those knots
 * plus summed noise into an expected pixel, while the tests load the same numbers into a
 * StoredKeyFrame, draw into a PixWorld and compare. PixelMarble is a second, float reference that
 * must match byte for byte, and images drawn serially, in bands, as fields and in either row order
 * are compared with each other. The remaining tests cover abort polling, render key order and
 * parameter declarations. Noise tables must be set up before a reference calls the noise functions
 * itself.
 */
#include "render/procedural/MarbleTextureRenderer.h"
#include "render/procedural/VeinedMarbleTextureRenderer.h"

#include "ScopedProcessorCount.h"
#include "StoredKeyFrame.h"
#include "TextureTestSupport.h"
#include "TestHost.h"
#include "foundation/CatmullRomSpline.h"
#include "params/ParamDescription.h"
#include "params/RenderKey.h"
#include "render/noise/GradientNoise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

using namespace zkt;
using namespace texture_test;

namespace {

// Alpha comes first, as in the pixel constructors. The channels are widened to int so that
// differences cannot wrap and failures print as numbers.
void ExpectPixel(const EnginePixel& p, int a, int r, int g, int b, int tol) {
    EXPECT_NEAR(int(p.alpha), a, tol);
    EXPECT_NEAR(int(p.red), r, tol);
    EXPECT_NEAR(int(p.green), g, tol);
    EXPECT_NEAR(int(p.blue), b, tol);
}

// Marble parameters; colours 8-bit as the effect stores them.
struct MarbleCase {
    Pix32 colour1, colour2;
    // The amplitudes, offsets and knotLum are percentages: an offset of 50 shifts its wave by half
    // a turn. A frequency counts waves across the 13 knots. alpha2 runs from 0 to 255, and any
    // nonzero useColor2 turns the second colour on.
    float knotLum, smooth, amp, offset, freq, amp2, offset2, freq2, useColor2, alpha2;
};

void SetMarble(StoredKeyFrame& k, const MarbleCase& c) {
    k.fValues[0x07D10016] = c.colour1;
    k.fValues[0x07D10048] = c.colour2;
    k.fValues[0x07D10035] = c.knotLum;
    k.fValues[0x07D10034] = c.smooth;
    k.fValues[0x07D10045] = c.amp;
    k.fValues[0x07D10046] = c.offset;
    k.fValues[0x07D10047] = c.freq;
    k.fValues[0x07D1004B] = c.amp2;
    k.fValues[0x07D1004C] = c.offset2;
    k.fValues[0x07D1004D] = c.freq2;
    // The switch is stored as an integer, unlike its neighbours, which are stored as floats.
    k.fValues[0x07D10049] = int(c.useColor2);
    k.fValues[0x07D1004A] = c.alpha2;
}

// The knots, worked in double from the formulas.
struct RefKnots {
    // Colours are already multiplied by luminance. They are capped at 1 but may be negative, so a
    // reader has to clamp after interpolating.
    float r[13], g[13], b[13], a[13];
    // When false the alpha spline is ignored and pixels get full alpha, even if the second colour
    // is on.
    bool useAlpha;
};
RefKnots MarbleKnots(const MarbleCase& c) {
    static const double base[13] = {0.95, 0.95, 0.9, 0.9, 0.9,  0.95, 0.95,
                                    0.76, 0.76, 0.7, 0.7, 0.95, 0.7};
    // The starting values are the wrong way round on purpose. Luminance is clamped to 0..1 before
    // it is compared, so the first knot replaces them or ties with them.
    double lum[13], lo = 1, hi = 0;
    for (int i = 0; i < 13; ++i) {
        lum[i] = std::min(1.0, std::max(0.0, base[i] + c.amp * 0.01 *
                                                           std::sin(i * 2 * kPi / 13 * c.freq +
                                                                    c.offset * 2 * kPi * 0.01)));
        lo = std::min(lo, lum[i]);
        hi = std::max(hi, lum[i]);
    }
    // The reciprocal of the spread makes knotLum independent of how far apart the knots are. With
    // equal knots there is no spread, and 0 avoids the division and leaves them unchanged.
    const double g = hi > lo ? 1 / (hi - lo) : 0;
    const double a2 = c.alpha2 / 255;
    RefKnots k{};
    k.useAlpha = c.useColor2 != 0 && a2 < 1;
    for (int i = 0; i < 13; ++i) {
        // The brightest knot stays put and the darkest moves by the full knotLum percentage. With
        // defaults hi is 0.95 and lo 0.7, so g is 4, and a knotLum of 60 would take the darkest
        // from 0.7 to 0.1. A negative knotLum lifts the dark knots instead. hi must be the value
        // from before this loop.
        lum[i] += (lum[i] - hi) * c.knotLum * 0.01 * g;
        double w = 1, al = 1;
        if (c.useColor2 != 0) {
            // w is the share of colour 1. With amp2 at 100 it swings over 0..1, with 80 over
            // 0.1..0.9. In the last case knot 0 has phase 0.6 pi and sine 0.951, so w is about
            // 0.024.
            w = (1 - c.amp2 * 0.01 *
                         std::sin(i * 2 * kPi / 13 * c.freq2 + c.offset2 * 2 * kPi * 0.01)) *
                0.5;
            // Colour 1 counts as opaque and colour 2 as a2, mixed by the same weight as the
            // colours. With alpha2 at 64, a2 is 0.251, and a w of 0.024 gives an alpha of about
            // 0.27.
            al = a2 < 1 ? (1 - w) * a2 + w : 1;
        }
        const auto mix = [&](UInt8 c1, UInt8 c2) {
            // Only the top is cut here. Luminance pushed below 0 by knotLum goes into the spline
            // as a negative knot and also pulls down the values between knots.
            return float(std::min(1.0, (w * Fraction(c1) + (1 - w) * Fraction(c2)) * lum[i]));
        };
        k.r[i] = mix(c.colour1.red, c.colour2.red);
        k.g[i] = mix(c.colour1.green, c.colour2.green);
        k.b[i] = mix(c.colour1.blue, c.colour2.blue);
        k.a[i] = float(al);
    }
    return k;
}

// Pix32 takes alpha first, then red, green and blue. After the colours the numbers follow the
// member order of MarbleCase, so the second number is the lacunarity and the last two are the
// switch and alpha2.
const MarbleCase kMarbleCases[] = {
    // Defaults: base knots times colour 1, alpha full.
    {Pix32(255, 165, 165, 255), Pix32(255, 50, 50, 255), 0, 2, 0, 50, 1, 100, 0, 2, 0, 255},
    // A luminance wave and knot luminance.
    {Pix32(255, 200, 120, 30), Pix32(255, 50, 50, 255), 60, 2.5f, 30, 20, 3, 100, 0, 2, 0, 255},
    // Colour 2 at full alpha: colours blend, alpha stays full.
    {Pix32(255, 165, 165, 255), Pix32(255, 10, 240, 60), -40, 2, 10, 50, 1, 80, 15, 2, 1, 255},
    // Colour 2 with alpha below full: alpha follows its spline.
    {Pix32(255, 165, 165, 255), Pix32(255, 10, 240, 60), 0, 3, 0, 50, 1, 100, 30, 1.5f, 1, 64},
};

TEST(TextureAdjustForFieldRendering, FieldsFirstLineAndLineCount) {
    const struct {
        bool withHost, fields, asFrames;
        SInt32 format;
        int fieldCount, firstLine;
        long lines;
    } cases[] = {
        {false, true, false, ZKT_FOURCC('F', 'l', 'd', '2'), 1, 0, 240},
        {true, false, false, ZKT_FOURCC('F', 'l', 'd', '2'), 1, 0, 240},
        {true, true, true, ZKT_FOURCC('F', 'l', 'd', '2'), 1, 0, 240},
        {true, true, false, ZKT_FOURCC('F', 'l', 'd', '2'), 2, 1, 480},
        {true, true, false, ZKT_FOURCC('F', 'l', 'd', '1'), 2, 0, 480},
    };
    for (const auto& c : cases) {
        FieldHost host;
        host.fFieldRendering = c.fields;
        host.fAsFrames = c.asFrames;
        host.fFormat = c.format;
        // Both outputs start at 7, which no case expects, so a path that forgets to write them
        // fails.
        int fieldCount = 7, firstLine = 7;
        long lines = 240;
        TextureAdjustForFieldRendering(c.withHost ? &host : nullptr, fieldCount, firstLine, lines);
        EXPECT_EQ(c.fieldCount, fieldCount);
        EXPECT_EQ(c.firstLine, firstLine);
        EXPECT_EQ(c.lines, lines);
        // A host is polled once during the adjustment, whether or not fields apply. Without one,
        // the local host is never passed in and its count stays 0.
        EXPECT_EQ(c.withHost ? 1u : 0u, host.fProgressCalls.size());
    }
}

TEST(MarbleTextureRenderer, KnotsFollowTheWaveAndTheSecondColour) {
    for (const auto& c : kMarbleCases) {
        StoredKeyFrame k;
        SetMarble(k, c);
        PixWorld world;
        // The knots depend on the key alone, so a null host and a default world are enough here.
        const auto knots = MarbleTextureRenderer(nullptr, k, world).MakeKnots();
        const RefKnots ref = MarbleKnots(c);
        EXPECT_EQ(ref.useAlpha, knots.useAlpha);
        for (int i = 0; i < 13; ++i) {
            EXPECT_NEAR(ref.r[i], knots.red[i], 1e-5);
            EXPECT_NEAR(ref.g[i], knots.green[i], 1e-5);
            EXPECT_NEAR(ref.b[i], knots.blue[i], 1e-5);
            EXPECT_NEAR(ref.a[i], knots.alpha[i], 1e-5);
        }
    }
    // Defaults, in plain numbers: red knot 0 is 0.95 x 165 / 255.
    StoredKeyFrame k;
    SetMarble(k, kMarbleCases[0]);
    PixWorld world;
    const auto knots = MarbleTextureRenderer(nullptr, k, world).MakeKnots();
    EXPECT_NEAR(0.95 * Fraction(165), knots.red[0], 1e-6);
    EXPECT_NEAR(0.7 * Fraction(255), knots.blue[12], 1e-6);
}

TEST(MarbleTextureRenderer, EqualKnotsGiveAFlatTexture) {
    // Amplitude 100 at frequency 0 drives every knot to 1 (sin of the phase > 0).
    MarbleCase c = kMarbleCases[0];
    c.amp = 10000;
    c.freq = 0;
    c.offset = 10;
    // With lowest and highest knot equal, this luminance has nothing to spread. The knots must
    // stay at 165 / 255 rather than turn into NaN from a division by zero.
    c.knotLum = 50;
    StoredKeyFrame k;
    SetMarble(k, c);
    SetFrame(k, 0, 0, 0.3f, 100, 100, 0);
    PixWorld world(6, 4);
    MarbleTextureRenderer r(nullptr, k, world);
    const auto knots = r.MakeKnots();
    for (int i = 0; i < 13; ++i)
        EXPECT_FLOAT_EQ(float(Fraction(165)), knots.red[i]);
    // A spline through equal knots is constant, so the noise value under a pixel does not matter
    // and the expected colour needs no noise reference.
    r.DrawTexture();
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 6; ++col)
            ExpectPixel(world.Pixel(row, col), int(kMax), Quantise(Fraction(165)),
                        Quantise(Fraction(165)), Quantise(Fraction(255)), 1);
}

// The marble of one pixel: octaves at L, L^2 ... while the weight exceeds 0.01.
EnginePixel MarblePixel(const RefKnots& knots, double L, Point p, float z) {
    // The first octave is already scaled by L, not by 1. For L = 2 the weights run 1, 1/2 ...
    // 1/64, which makes seven octaves, since 1/128 falls below the limit. L must be above 1: from
    // there down to 0 the weight would not shrink and the loop would not end.
    double f = 1, amp = 1, sum = 0;
    do {
        f *= L;
        sum += Noise3(float(p.x * f), float(p.y * f), float(z * f)) * amp;
        amp /= L;
    } while (amp > 0.01);
    // Noise sums can be negative or exceed 1. Those collapse onto the first or last knot, which
    // keeps t inside the spline.
    const float t = Clamp01(sum);
    // The clamp after the spline is needed too, because a Catmull-Rom curve can overshoot its
    // knots.
    const auto ch = [&](const float* kn) { return Quantise(Clamp01(CatmullRomSpline(t, 13, kn))); };
    return EnginePixel(EngineChannel(knots.useAlpha ? ch(knots.a) : int(kMax)),
                       EngineChannel(ch(knots.r)), EngineChannel(ch(knots.g)),
                       EngineChannel(ch(knots.b)));
}

TEST(MarbleTextureRenderer, DrawsTheSplinesOfTheNoiseSum) {
    // The reference calls Noise3 directly, so the tables are set up here instead of counting on
    // the renderer to do it.
    InitNoiseTables();
    const struct {
        float offX, offY, z, sx, sy, rot;
    } frames[] = {{0, 0, 0.25f, 100, 100, 0},
                  {0.3f, -0.2f, 1.5f, 80, 140, 30},
                  {-0.1f, 0.4f, 0, 120, 120, 90}};
    const int w = 9, h = 7;
    for (const auto& fr : frames) {
        for (const auto& c : kMarbleCases) {
            StoredKeyFrame k;
            SetMarble(k, c);
            SetFrame(k, fr.offX, fr.offY, fr.z, fr.sx, fr.sy, fr.rot);
            PixWorld world(w, h);
            MarbleTextureRenderer(nullptr, k, world).DrawTexture();
            const RefKnots knots = MarbleKnots(c);
            // Scale is in percent and divides, so a larger scale gives larger features: 100 gives
            // about 5.88 and 80 about 7.35.
            const double fx = 1000 / (1.7 * fr.sx), fy = 1000 / (1.7 * fr.sy);
            int off = 0;
            for (int row = 0; row < h; ++row)
                for (int col = 0; col < w; ++col) {
                    const EnginePixel want =
                        MarblePixel(knots, c.smooth, SamplePoint(k, w, h, row, col, fx, fy), fr.z);
                    const EnginePixel got = world.Pixel(row, col);
                    // Sample points differ from the double reference in the last bits.
                    off += std::abs(int(want.red) - int(got.red)) > 1 ||
                           std::abs(int(want.alpha) - int(got.alpha)) > 1 ||
                           std::abs(int(want.blue) - int(got.blue)) > 1;
                }
            // One pixel of the 63 may miss by more than a level, where a last-bit difference in
            // position lands on a steep part of the noise.
            EXPECT_LE(off, 1) << "rotation " << fr.rot;
        }
    }
}

// The draw as it was: a pixel at a time through DrawFrame, with the scalar
// noise and the spline.
class PixelMarble : public MarbleTextureRenderer {
public:
    using MarbleTextureRenderer::MarbleTextureRenderer;
    void DrawPixels() {
        InitNoiseTables();
        const Knots knots = MakeKnots();
        const float z = Mutation();
        float lacunarity = GetParam(kSmoothKnots);
        // Written as a negated comparison so that NaN also takes 1.2. At exactly 1 the octave
        // weight would stay at 1 and the loop below would never finish.
        if (!(lacunarity > 1.0f))
            lacunarity = 1.2f;
        const float fx = 1000.0f / (1.7f * ScaleX());
        const float fy = 1000.0f / (1.7f * ScaleY());
        const EngineChannel full = EngineChannel(kEngineChannelMax);
        DrawFrame(fx, fy, [&](float x, float y, float, float) {
            // Everything stays in float and in this order of operations. The result is compared
            // byte for byte, and a double or a regrouped product could change the last bits.
            float f = 1.0f, amp = 1.0f, sum = 0.0f;
            do {
                f *= lacunarity;
                sum += Noise3(x * f, y * f, z * f) * amp;
                amp /= lacunarity;
            } while (amp > 0.01f);
            const float t = Clamp01(sum);
            const auto ch = [&](const float* k) {
                return ToChannel(Clamp01(CatmullRomSpline(t, kKnots, k)));
            };
            return EnginePixel(knots.useAlpha ? ch(knots.alpha) : full, ch(knots.red),
                               ch(knots.green), ch(knots.blue));
        });
    }
};

// Compares row by row over the visible width, so bytes between the end of one row and the start of
// the next do not count. The size is taken from a, and b must have the same one.
bool SameBytes(const PixWorld& a, const PixWorld& b) {
    for (SInt32 row = 0; row < a.Height(); ++row)
        if (std::memcmp(a.LineStart(row), b.LineStart(row),
                        size_t(a.Width()) * sizeof(EnginePixel)))
            return false;
    return true;
}

// The runs of the frame give the bytes the pixel-at-a-time draw gave: every
// parameter case, frames turned and moved (one far enough out that the
// noise leaves the fast cells), rows longer than a run, and lacunarities
// with many octaves and held ones.
TEST(MarbleTextureRenderer, RunsDrawWhatThePixelDrawDrew) {
    const struct {
        float offX, offY, z, sx, sy, rot;
    } frames[] = {{0, 0, 0.5f, 100, 100, 10},
                  {0.3f, -0.2f, 1.5f, 80, 140, 33},
                  {-0.1f, 0.4f, -7.25f, 1, 3, 90},
                  {2.0e5f, -1.0e5f, 0.2f, 1, 1, 45}};
    for (const auto& fr : frames)
        for (const auto& mc : kMarbleCases)
            for (float smooth : {mc.smooth, 1.05f, 1.0f, 100.0f}) {
                MarbleCase c = mc;
                c.smooth = smooth;
                StoredKeyFrame k;
                SetMarble(k, c);
                SetFrame(k, fr.offX, fr.offY, fr.z, fr.sx, fr.sy, fr.rot);
                for (const auto& size : {std::make_pair(300, 3), std::make_pair(13, 7)}) {
                    PixWorld want(size.first, size.second), got(size.first, size.second);
                    PixelMarble(nullptr, k, want).DrawPixels();
                    MarbleTextureRenderer(nullptr, k, got).DrawTexture();
                    // An assertion rather than an expectation: the loops make many images, and the
                    // first mismatch already names its case.
                    ASSERT_TRUE(SameBytes(want, got))
                        << "rotation " << fr.rot << " smooth " << smooth << " width " << size.first;
                }
            }
}

// Bands on four workers give the serial bytes, for frames and both fields,
// as whole bands and (on a frame tall enough) in runs of lines.
TEST(MarbleTextureRenderer, BandsDrawWhatOneThreadDraws) {
    const StoredKeyFrame key = [] {
        StoredKeyFrame k;
        // This case has colour 2 below full alpha, so the alpha spline is compared along with the
        // colours.
        SetMarble(k, kMarbleCases[3]);
        SetFrame(k, 0.1f, 0.2f, 0.7f, 90, 90, 15);
        return k;
    }();
    for (SInt32 format : {ZKT_FOURCC('F', 'r', 'a', 'm'), ZKT_FOURCC('F', 'l', 'd', '1'),
                          ZKT_FOURCC('F', 'l', 'd', '2')}) {
        for (const auto& size : {std::make_pair(70, 61), std::make_pair(9, 300)}) {
            StoredKeyFrame k = key;
            PixWorld serial(size.first, size.second), banded(size.first, size.second);
            FieldHost one;
            // Keeps the reference draw on the calling thread.
            one.fCanMP = false;
            one.fFieldRendering = format != ZKT_FOURCC('F', 'r', 'a', 'm');
            one.fFormat = format;
            MarbleTextureRenderer(&one, k, serial).DrawTexture();
            // Set after the serial draw and before the host is asked for its queue. It lives to
            // the end of the loop body and so covers the banded draw.
            ScopedProcessorCount four(4);
            FieldHost host;
            host.fFieldRendering = one.fFieldRendering;
            host.fFormat = format;
            // Without a queue there would be no workers, and equal bytes would prove nothing about
            // bands.
            ASSERT_NE(nullptr, host.GetBankQueue());
            MarbleTextureRenderer(&host, k, banded).DrawTexture();
            EXPECT_TRUE(SameBytes(serial, banded)) << format << " height " << size.second;
            EXPECT_EQ(1u, host.fProgressCalls.size()); // the set-up poll only
        }
    }
}

TEST(MarbleTextureRenderer, SmoothKnotsAtOrBelowOneEnd) {
    // Held to the declared minimum 1.2: the same image as 1.2.
    for (float smooth : {1.0f, 0.5f, -3.0f}) {
        MarbleCase c = kMarbleCases[0];
        StoredKeyFrame k, k12;
        c.smooth = smooth;
        SetMarble(k, c);
        // k already holds the low value, so changing c now affects only k12.
        c.smooth = 1.2f;
        SetMarble(k12, c);
        SetFrame(k, 0, 0, 0.5f, 100, 100, 0);
        SetFrame(k12, 0, 0, 0.5f, 100, 100, 0);
        PixWorld a(5, 3), b(5, 3);
        MarbleTextureRenderer(nullptr, k, a).DrawTexture();
        MarbleTextureRenderer(nullptr, k12, b).DrawTexture();
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 5; ++col)
                EXPECT_EQ(Ch(b.Pixel(row, col)), Ch(a.Pixel(row, col)));
    }
}

// Shared by the tests below. The rotation and the luminance wave make the image vary in both
// directions, so a shifted or flipped row shows up. Colour 2 is off, so every drawn pixel has full
// alpha.
StoredKeyFrame MarbleKey() {
    StoredKeyFrame k;
    SetMarble(k, kMarbleCases[1]);
    SetFrame(k, 0.1f, 0.2f, 0.7f, 90, 90, 15);
    return k;
}

TEST(TextureRenderer, FieldsSampleTheFrameLinesOfTheirField) {
    InitNoiseTables();
    const int w = 8, h = 30;
    StoredKeyFrame k = MarbleKey();
    PixWorld frame(w, 2 * h);
    MarbleTextureRenderer(nullptr, k, frame).DrawTexture();
    for (SInt32 format : {ZKT_FOURCC('F', 'l', 'd', '2'), ZKT_FOURCC('F', 'l', 'd', '1')}) {
        FieldHost host;
        host.fFieldRendering = true;
        host.fFormat = format;
        host.fCanMP = false; // rows on this thread poll (bands on the queue do not)
        PixWorld field(w, h);
        MarbleTextureRenderer(&host, k, field).DrawTexture();
        // Both fields sample the positions of the frame's even lines (the
        // vertical steps add up in float: within one 8-bit level).
        for (int row = 0; row < h; ++row)
            for (int col = 0; col < w; ++col) {
                const std::vector<int> a = Ch(frame.Pixel(2 * row, col));
                const std::vector<int> b = Ch(field.Pixel(row, col));
                for (int i = 0; i < 4; ++i)
                    ASSERT_NEAR(a[i], b[i], kMax / 255) << row << "," << col;
            }
        // One poll to set up, then frame lines 0, 10 ... 50, or 9, 27, 45 for field 2.
        EXPECT_EQ(format == ZKT_FOURCC('F', 'l', 'd', '2') ? 4u : 7u, host.fProgressCalls.size());
    }
}

TEST(TextureRenderer, AbortStopsBeforeTheNextPolledLine) {
    StoredKeyFrame k = MarbleKey();
    TestHost host;
    host.fCanMP = false;
    host.fProgressAnswers = {false, false, true}; // set-up, line 0, line 10
    PixWorld world(4, 25);
    // The draw cannot produce this pixel by chance, since MarbleKey gives full alpha and this
    // alpha is 1.
    const EnginePixel sentinel(1, 2, 3, 4);
    for (int row = 0; row < 25; ++row)
        for (int col = 0; col < 4; ++col)
            *world.PixelPtr(row, col) = sentinel;
    MarbleTextureRenderer(&host, k, world).DrawTexture();
    EXPECT_EQ(3u, host.fProgressCalls.size());
    // Both sides are booleans: rows 0 to 9 must have been overwritten, and rows from 10 on must
    // still hold the sentinel.
    for (int row = 0; row < 25; ++row)
        EXPECT_EQ(row >= 10, Ch(world.Pixel(row, 2)) == Ch(sentinel)) << row;
}

TEST(TextureRenderer, TopDownAndBottomUpLookTheSameAndEmptyDrawsNothing) {
    StoredKeyFrame k = MarbleKey();
    const int w = 6, h = 5;
    PixWorld bottomUp(w, h);
    std::vector<EnginePixel> memory(w * h);
    // The world draws into the vector's memory, which is declared first and so outlives it. The
    // positive row stride makes the rows run top down.
    PixWorld topDown(w, h, SInt32(w * sizeof(EnginePixel)), memory.data());
    ASSERT_FALSE(topDown.IsBottomUp());
    ASSERT_TRUE(bottomUp.IsBottomUp());
    MarbleTextureRenderer(nullptr, k, bottomUp).DrawTexture();
    MarbleTextureRenderer(nullptr, k, topDown).DrawTexture();
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col)
            EXPECT_EQ(Ch(bottomUp.Pixel(row, col)), Ch(topDown.Pixel(row, col)));
    EXPECT_EQ(Ch(memory[0]), Ch(topDown.Pixel(0, 0))); // the top row first in memory

    // An empty world still goes through set-up, so each of the two draws polls once and then has
    // no line to poll for.
    TestHost host;
    PixWorld empty;
    MarbleTextureRenderer(&host, k, empty).DrawTexture();
    VeinedMarbleTextureRenderer(&host, k, empty).DrawTexture();
    EXPECT_EQ(2u, host.fProgressCalls.size()); // the set-up polls only
}

struct VeinCase {
    Pix32 vein, back;
    float thickness, blend, variation, detail, veinAlpha, backAlpha;
};

TEST(VeinedMarbleTextureRenderer, VeinsAndHaloOverTheVariedBackground) {
    InitNoiseTables();
    // The colours carry alpha 0 on purpose: the expected alpha comes from veinAlpha and backAlpha,
    // so the alpha inside a colour must be ignored.
    const VeinCase cases[] = {
        {Pix32(0, 20, 30, 100), Pix32(0, 212, 234, 255), 1, 5, 0.2f, 25, 255, 255}, // defaults
        {Pix32(0, 20, 30, 100), Pix32(0, 212, 234, 255), 0, 5, 0.2f, 25, 255, 255}, // halo only
        {Pix32(0, 250, 10, 0), Pix32(0, 30, 60, 90), 3, 0.6f, 1.5f, 47, 200, 40},
        {Pix32(0, 250, 10, 0), Pix32(0, 30, 60, 90), 0.4f, 12, 0, 10, 0, 255},
    };
    const int w = 9, h = 6;
    for (const auto& c : cases) {
        StoredKeyFrame k;
        SetFrame(k, 0.2f, -0.1f, 0.9f, 70, 110, 20);
        k.fValues[0x07D10017] = c.vein;
        k.fValues[0x07D10018] = c.back;
        k.fValues[0x07D10019] = c.thickness;
        k.fValues[0x07D1001A] = c.blend;
        k.fValues[0x07D1001B] = c.variation;
        k.fValues[0x07D1001C] = c.detail;
        k.fValues[0x07D10056] = c.veinAlpha;
        k.fValues[0x07D10057] = c.backAlpha;
        PixWorld world(w, h);
        VeinedMarbleTextureRenderer(nullptr, k, world).DrawTexture();
        const double T = c.thickness, B = c.blend;
        // Sharpness and peak of the vein. Thickness 1 gives about 428 and a peak of 1, and
        // thickness 3 lowers the sharpness to about 287, which widens the vein. Below 1 the peak
        // fades too, down to no vein at all at 0.
        const double k1 = 450 * std::exp(-0.05 * T * T), m1 = std::min(T, 1.0);
        // The halo has the same shape but is wider and never peaks above one half. A blend of 5
        // gives a sharpness of about 28.7, and 0.6 gives a peak of 0.3.
        const double k2 = 100 * std::exp(-0.05 * B * B), m2 = B < 1 ? B * 0.5 : 0.5;
        // Counts single channels, not pixels: 9 x 6 x 4 makes 216 comparisons for each case.
        int off = 0;
        for (int row = 0; row < h; ++row)
            for (int col = 0; col < w; ++col) {
                const Point p = SamplePoint(k, w, h, row, col, 200 / 70.0, 200 / 110.0);
                // The 0.9 repeats the z passed to SetFrame above, just as 70 and 110 in the sample
                // point repeat its scales. Detail enters as a tenth, so 25 becomes 2.5.
                const double n =
                    fBm(float(p.x), float(p.y), 0.9f, 0.6f, 2.1f, float(c.detail * 0.1));
                // Veins lie where the noise crosses zero, and the stronger of vein and halo wins
                // instead of their sum. With the defaults and n = 0.05 the vein gives about 0.34
                // and the halo about 0.47, so the halo decides.
                const double v =
                    std::min(std::max(m1 * std::exp(-k1 * n * n), m2 * std::exp(-k2 * n * n)), 1.0);
                // Zero at |n| = 1 and negative below it, so the background darkens towards the
                // veins. With variation 0.2 and |n| = 0.5 it is -0.1, taking a red of 212 / 255
                // from 0.83 to 0.73. Large variations can pass 0 or 1, hence the clamp in varied.
                const double d = (std::fabs(n) - 1) * c.variation;
                const auto ch = [&](double vein, double back) {
                    return int(std::min(kMax, kMax * (vein * v + back * (1 - v))));
                };
                const auto varied = [&](UInt8 b) { return Clamp01(Fraction(b) + d); };
                const EnginePixel got = world.Pixel(row, col);
                const int want[4] = {ch(c.veinAlpha / 255, c.backAlpha / 255),
                                     ch(Fraction(c.vein.red), varied(c.back.red)),
                                     ch(Fraction(c.vein.green), varied(c.back.green)),
                                     ch(Fraction(c.vein.blue), varied(c.back.blue))};
                const int have[4] = {got.alpha, got.red, got.green, got.blue};
                for (int i = 0; i < 4; ++i)
                    off += std::abs(want[i] - have[i]) > 1;
            }
        // The veins are steep: a sample point a few bits off may land apart.
        EXPECT_LE(off, 2) << c.thickness;
    }
}

TEST(TextureRenderers, KeysStreamTheParametersInOrder) {
    StoredKeyFrame k;
    const auto check = [&](std::function<void(BaseKeyFrame&, RenderKey&)> build,
                           std::vector<uint32_t> ids) {
        for (uint32_t id : ids)
            k.fValues[id] = float(id & 0xff) + 0.5f;
        RenderKey key;
        build(k, key);
        ASSERT_EQ(int32_t(ids.size()), key.size());
        // The render key counts from 1 and the id list from 0.
        for (size_t i = 0; i < ids.size(); ++i)
            EXPECT_EQ(float(ids[i] & 0xff) + 0.5f, key[int32_t(i + 1)].GetFloat()) << i;
    };
    // The order is that of the key, not of the ids: 0x07D10006 comes sixteenth here but sixth in
    // the veined key. Whatever reads the key by position depends on it.
    check(MarbleTextureRenderer::BuildRenderKey,
          {0x07D10001, 0x07D10002, 0x07D10003, 0x07D10004, 0x07D10005, 0x07D10016, 0x07D10045,
           0x07D10046, 0x07D10047, 0x07D1004B, 0x07D1004C, 0x07D1004D, 0x07D10048, 0x07D10049,
           0x07D1004A, 0x07D10006, 0x07D10034, 0x07D10035});
    check(VeinedMarbleTextureRenderer::BuildRenderKey,
          {0x07D10001, 0x07D10002, 0x07D10003, 0x07D10004, 0x07D10005, 0x07D10006, 0x07D10017,
           0x07D10018, 0x07D10019, 0x07D1001A, 0x07D1001B, 0x07D1001C, 0x07D10056, 0x07D10057});
}

TEST(TextureRenderers, ParameterDeclarations) {
    ParamDescription d;
    MarbleTextureRenderer::InitParameterMap(d);
    // The slider covers only 2 to 25 of the allowed 1.2 to 100, so values outside the slider range
    // are still valid.
    const ParamDescriptor& smooth = d[0x07D10034];
    EXPECT_EQ(1.2f, smooth.GetMinValue());
    EXPECT_EQ(100.0f, smooth.GetMaxValue());
    EXPECT_EQ(2.0f, smooth.GetMinSliderValue());
    EXPECT_EQ(25.0f, smooth.GetMaxSliderValue());
    EXPECT_EQ(2.0f, smooth.GetDefaultValue().GetFloat());
    EXPECT_EQ(1, smooth.GetAnimatable());
    EXPECT_EQ(Ch(EnginePixel(Pix32(255, 165, 165, 255))),
              Ch(EnginePixel(d[0x07D10016].GetDefaultValue().GetPix32())));
    EXPECT_EQ(12, d[0x07D10048].GetParameterType());
    EXPECT_EQ(17, d[0x07D10049].GetParameterType());
    EXPECT_EQ(0, d[0x07D10049].GetAnimatable());
    EXPECT_EQ(255.0f, d[0x07D1004A].GetMaxSliderValue());

    // The flag changes how far the sliders reach, not what is allowed: thickness keeps its maximum
    // of 15 either way.
    for (bool limited : {true, false}) {
        ParamDescription v;
        VeinedMarbleTextureRenderer::InitParameterMap(v, limited);
        EXPECT_EQ(limited ? 15.0f : 10.0f, v[0x07D10019].GetMaxSliderValue());
        EXPECT_EQ(15.0f, v[0x07D10019].GetMaxValue());
        EXPECT_EQ(limited ? 5.0f : 1.2f, v[0x07D1001B].GetMaxSliderValue());
        EXPECT_EQ(0.2f, v[0x07D1001B].GetDefaultValue().GetFloat());
        EXPECT_EQ(Ch(EnginePixel(Pix32(0, 20, 30, 100))),
                  Ch(EnginePixel(v[0x07D10017].GetDefaultValue().GetPix32())));
    }
    // Already declared: left alone.
    ParamDescription taken;
    // Planting this single id is enough to make the whole declaration step back, so thickness is
    // not added either.
    taken[0x07D10017] = ParamDescriptor(7u);
    VeinedMarbleTextureRenderer::InitParameterMap(taken, true);
    // Asked through exists, because indexing can create an entry, as the assignment above does.
    EXPECT_FALSE(taken.exists(0x07D10019));
    EXPECT_EQ(7u, taken[0x07D10017].GetDefaultValue().GetUInt32());
}

} // namespace
