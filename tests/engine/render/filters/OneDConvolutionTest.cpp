/*
 * Checks the one-dimensional convolutions, the general pass and the one that splits a kernel into
 * nested boxes, on images, maps and alpha maps. The expectation is a plain convolution that reads
 * each tap directly, divides by the taps inside the line near the ends and uses a reciprocal in
 * the interior. Rows and columns are copied into the same line form, so one reference serves both
 * directions. Random content comes from a single global generator state that a test seeds before
 * filling. Other tests compare banded with serial runs, vector lanes with scalar sums, and check
 * areas, skip selectors and aborts.
 */
#include "render/filters/OneDConvolution.h"
#include "render/filters/SteppedLaneKernels.h"

#include "ScopedProcessorCount.h"
#include "TestHost.h"
#include "image/AlphaMap.h"
#include "image/PixWorld.h"
#include "image/ProcessMap.h"
#include "jobs/LensFlareTestParms.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <type_traits>
#include <vector>

using namespace zkt;

namespace {

#if ZKT_IS_16BIT
// The sums work on 10-bit values in this depth: full scale 0x8000 shifted right by 5 is 1024, and
// multiplying by 32 on the way out restores it.
constexpr int kBits = 10;
constexpr int64_t kSumFull = 1024;
constexpr int64_t kChannelFull = 0x8000;
int64_t In(int64_t c) {
    return c >> 5;
}
// Results are held to 0..1024 before scaling, so a total outside that range cannot leave the
// channel range.
int64_t Out(int64_t v) {
    return (v < 0 ? 0 : v > kSumFull ? kSumFull : v) * 32;
}
// Full alpha is 1024, so the shift by 10 returns the colour unchanged for an opaque pixel.
int64_t Premul(int64_t c, int64_t a) {
    return (c * a) >> 10;
}
#else
constexpr int kBits = 8;
constexpr int64_t kSumFull = 255;
constexpr int64_t kChannelFull = 255;
int64_t In(int64_t c) {
    return c;
}
// Keeps the low eight bits and does not clamp: 256 would become 0 and -1 would become 255.
int64_t Out(int64_t v) {
    return v & 0xFF;
}
// Divides by 255 without a division, since 32897 / 2^23 is just above 1 / 255: 255 * 255 gives
// 255, and 128 * 100 gives 50.
int64_t Premul(int64_t c, int64_t a) {
    return (c * a * 32897) >> 23;
}
#endif
using CV = EngineChannel;
using Taps = std::vector<SInt32>;
using Argb = std::array<int64_t, 4>;
using Line = std::vector<Argb>;

Argb Ch(const EnginePixel& p) {
    return {p.alpha, p.red, p.green, p.blue};
}

void Build(ConvolutionKernel& k, const Taps& taps) {
    for (size_t i = 0; i < taps.size(); ++i)
        k.elements[i] = taps[i];
    k.length = SInt32(taps.size());
    // Half the kernel counting the centre, so five taps have an extent of 3. The derived values
    // are computed last, once elements and length are in place.
    k.extent = (k.length + 1) / 2;
    k.symmetric = 1;
    k.ComputeDerivedValues();
}

// The division of the interior, as the normalisation formulas give it.
struct Norm {
    int64_t factor, rounding, shift, divisor;
    bool use;
    int64_t Apply(int64_t v) const { return use ? (v * factor + rounding) >> shift : v / divisor; }
};
// For a sum of 9 at 8 bits the shift is 23, the factor 932067 and the remainder 5, so the rounding
// term is 5 << 8 = 1280. A full total of 9 * 255 = 2295 then gives exactly 255; without that term
// it would come out as 254.
Norm Interior(int64_t sum, bool wide, int bits) {
    Norm n;
    // A kernel whose taps cancel out or sum below zero is divided by 1, which also keeps the
    // reciprocal defined.
    n.divisor = sum < 1 ? 1 : sum;
    n.shift = wide ? 31 - bits : 16;
    const int64_t p = int64_t(1) << n.shift;
    n.factor = p / n.divisor;
    n.rounding = (p - n.factor * n.divisor) << bits;
    // When the rounding term would reach a whole unit of the shift it would spoil the quotient, so
    // such sums are divided instead.
    n.use = n.rounding <= p - 1;
    return n;
}
// The ends of a line divide by the weight that fell inside it; the magnitude is used and is at
// least 1, so the division is defined for any weight.
Norm Divide(int64_t w) {
    return {0, 0, 0, std::llabs(w) < 1 ? 1 : std::llabs(w), false};
}

// A plain convolution of one line: every tap read directly, the edges
// divided by the taps inside, the interior by the normalisation.
Line Reference(const Line& line, const Taps& k, bool alphaWeighted) {
    // lead is the number of taps before the pixel: two of five, so tap j of pixel p reads position
    // p - lead + j.
    const int n = int(line.size()), len = int(k.size()), lead = (len - 1) / 2;
    int64_t sum = 0;
    bool wide = true;
    for (SInt32 t : k) {
        sum += t;
        // A single negative tap is enough to select the smaller shift of 16 in Interior.
        wide = wide && t >= 0;
    }
    const Norm inside = Interior(sum, wide, kBits);
    Line out(line.size());
    for (int p = 0; p < n; ++p) {
        int64_t t[4] = {0, 0, 0, 0}, weight = 0;
        for (int j = 0; j < len; ++j) {
            const int q = p - lead + j;
            // Taps beyond the line are left out of both the sums and the weight, so the ends
            // average what exists and do not darken.
            if (q < 0 || q >= n)
                continue;
            weight += k[j];
            const int64_t a = In(line[q][0]);
            for (int c = 1; c < 4; ++c) {
                const int64_t v = In(line[q][c]);
                // Opaque and clear pixels skip the multiplication; in between, the colour is
                // scaled by its alpha first, so that nearly clear pixels count for little.
                t[c] += k[j] * (!alphaWeighted || a == kSumFull ? v : a == 0 ? 0 : Premul(v, a));
            }
            t[0] += k[j] * a;
        }
        // The bounds are strict, so one pixel at each end divides even though all its taps lie
        // inside. With ten pixels and five taps, 3 to 6 are interior, while 2 and 7 are not.
        const bool interior = p > lead && p < n - 1 - lead;
        const Norm s = interior ? inside : Divide(weight);
        Argb& o = out[p];
        // The opaque rule ignores the source alpha altogether and writes full alpha.
        if (!alphaWeighted) {
            o = {kChannelFull, Out(s.Apply(t[1])), Out(s.Apply(t[2])), Out(s.Apply(t[3]))};
            continue;
        }
        // A zero alpha total means nothing visible was gathered; the pixel becomes clear, and the
        // division by that total below is avoided.
        if (t[0] == 0) {
            o = {0, 0, 0, 0};
            continue;
        }
        o[0] = Out(s.Apply(t[0]));
        // With the alpha back at full, the colour totals are normalised like the alpha; otherwise
        // they are divided by the alpha total to undo the weighting.
        if (o[0] == kChannelFull) {
            for (int c = 1; c < 4; ++c)
                o[c] = Out(s.Apply(t[c]));
            continue;
        }
        const int sh = t[0] >= (int64_t(1) << 24) ? 8 : 0;
        // Dividing by the alpha total keeps clear neighbours from diluting the colour. In 8 bits
        // an opaque 200 beside a clear pixel, each with weight 1, gives an alpha of 127 but a
        // colour of 200 * 255 / 255 = 200.
        for (int c = 1; c < 4; ++c)
            o[c] = Out((t[c] >> sh) * kSumFull / (t[0] >> sh));
    }
    return out;
}

// Shared by all the tests here, so each one sets it before drawing; its data then does not depend
// on which tests ran earlier.
uint32_t gState = 1;
int64_t Random(int64_t top) {
    gState = gState * 1103515245u + 12345u;
    // top itself can be drawn, because the modulus is top + 1.
    return int64_t((gState >> 8) % uint32_t(top + 1));
}

// Random pixels, a third of them opaque and some clear.
void FillRandom(const PixWorld& w, uint32_t seed) {
    gState = seed;
    for (SInt32 y = 0; y < w.Height(); ++y)
        for (SInt32 x = 0; x < w.Width(); ++x) {
            // Of the six outcomes two are opaque and one is clear. The colour draws are
            // constructor arguments, whose order the compiler may choose, so channels can differ
            // between compilers; expectations are therefore computed from the image and not
            // stored.
            const int64_t pick = Random(5);
            const int64_t a = pick < 2 ? kChannelFull : pick == 2 ? 0 : Random(kChannelFull);
            *w.PixelPtr(y, x) = EnginePixel(CV(a), CV(Random(kChannelFull)),
                                            CV(Random(kChannelFull)), CV(Random(kChannelFull)));
        }
}

Line RowOf(const PixWorld& w, SInt32 y) {
    Line l;
    for (SInt32 x = 0; x < w.Width(); ++x)
        l.push_back(Ch(w.Pixel(y, x)));
    return l;
}
// Gives a column the same form as a row, so Reference needs to know nothing about direction.
Line ColumnOf(const PixWorld& w, SInt32 x) {
    Line l;
    for (SInt32 y = 0; y < w.Height(); ++y)
        l.push_back(Ch(w.Pixel(y, x)));
    return l;
}
// Walks the height of the first image; both are expected to have the same size.
bool Same(const PixWorld& a, const PixWorld& b) {
    for (SInt32 y = 0; y < a.Height(); ++y)
        if (RowOf(a, y) != RowOf(b, y))
            return false;
    return true;
}

// Bottom and right are exclusive, and the arguments come as width, then height.
ShortRect Bounds(SInt32 w, SInt32 h) {
    ShortRect r;
    r.top = 0;
    r.left = 0;
    r.bottom = SInt16(h);
    r.right = SInt16(w);
    return r;
}

// The general pass with a chosen alpha rule.
class GeneralPass : public OneDConvolution {
public:
    // The base constructor takes no alpha rule, so it is set afterwards, which must happen before
    // a pass is run.
    GeneralPass(Host* host, ConvolutionKernel* k, ShortRect area, ConvolutionAlphaQuality q)
        : OneDConvolution(host, k, area) {
        fAlphaQuality = q;
    }
};

SteppedConvolution Stepped(Host* host, ConvolutionKernel& k, ShortRect area,
                           ConvolutionAlphaQuality q) {
    // The zeros leave the skip selectors and the curve off; the tests concerned with those call
    // the constructor directly.
    return SteppedConvolution(host, k, area, q, 0, 0, 0, 0.0f, 0);
}

// A single tap, a box, a pyramid, a raised centre, a centre lower than its sides, a ring with two
// levels, and a wide bell of 19 taps summing to 742. Tests refer to them by index, so new kernels
// belong at the end.
const Taps kKernels[] = {
    {7},
    {3, 3, 3, 3, 3},
    {1, 2, 3, 2, 1},
    {2, 2, 5, 2, 2},
    {5, 1, 5},
    {6, 6, 6, 20, 20, 20, 20, 20, 20, 20, 6, 6, 6},
    {1, 2, 6, 13, 24, 41, 60, 80, 94, 100, 94, 80, 60, 41, 24, 13, 6, 2, 1},
};

} // namespace

TEST(SteppedConvolution, StepsAreNestedCentredBoxes) {
    struct Case {
        Taps taps;
        std::vector<std::array<SInt32, 3>> steps; // weight, start, end
    };
    // A tap equals the sum of the weights of the boxes covering it, with both ends included. In
    // {2, 2, 5, 2, 2} the centre is 2 + 3; in {5, 1, 5} it is 5 - 4, so a dip needs a negative
    // weight.
    const Case cases[] = {
        {{3, 3, 3, 3, 3}, {{3, 0, 4}}},
        {{1, 2, 3, 2, 1}, {{1, 0, 4}, {1, 1, 3}, {1, 2, 2}}},
        {{2, 2, 5, 2, 2}, {{2, 0, 4}, {3, 2, 2}}},
        {{5, 1, 5}, {{5, 0, 2}, {-4, 1, 1}}},
        {{1, 2, 3, 4, 3, 2, 1}, {{1, 0, 6}, {1, 1, 5}, {1, 2, 4}, {1, 3, 3}}},
    };
    for (const Case& c : cases) {
        ConvolutionKernel k;
        Build(k, c.taps);
        const SteppedConvolution s = Stepped(nullptr, k, Bounds(10, 10), eAlphaWeighted);
        ASSERT_EQ(SInt32(c.steps.size()), s.StepCount());
        for (SInt32 i = 0; i < s.StepCount(); ++i) {
            EXPECT_EQ(c.steps[i][0], s.StepWeight(i));
            EXPECT_EQ(c.steps[i][1], s.StepStart(i));
            EXPECT_EQ(c.steps[i][2], s.StepEnd(i));
        }
        EXPECT_TRUE(s.Limited());
    }
}

// Kernels and passes own buffers: copies would share them.
static_assert(!std::is_copy_constructible<ConvolutionKernel>::value &&
                  !std::is_copy_assignable<ConvolutionKernel>::value,
              "kernels are not copied");
static_assert(!std::is_copy_constructible<OneDConvolution>::value &&
                  !std::is_copy_assignable<SteppedConvolution>::value,
              "convolutions are not copied");

TEST(OneDConvolution, EdgeTablesHoldTheTapsInsideTheLine) {
    ConvolutionKernel k;
    Build(k, {1, 2, 6, 2, 1, 4, 1}); // not symmetric: the two ends differ
    const OneDConvolution c(nullptr, &k, Bounds(10, 10));
    ASSERT_EQ(3, c.LeadingCount());
    ASSERT_EQ(3, c.TrailingCount());
    // Leading p: the last 4 + p taps; trailing p: the first 4 + p taps.
    const UInt32 leading[] = {8, 14, 16, 17};
    // The sum of all taps is 17. At the first pixel the last four taps 2, 1, 4 and 1 lie inside
    // and give 8; at the other end the first four, 1, 2, 6 and 2, give 11.
    const UInt32 trailing[] = {11, 12, 16, 17};
    // Index 3 is one past the edge positions and holds the sum of the whole kernel.
    for (SInt32 p = 0; p <= 3; ++p) {
        EXPECT_EQ(leading[p], c.LeadingDivisor(p)) << p;
        EXPECT_EQ(trailing[p], c.TrailingDivisor(p)) << p;
    }
    // A kernel that was never filled counts as valid and has no edge positions.
    ConvolutionKernel none;
    const OneDConvolution empty(nullptr, &none, Bounds(10, 10));
    EXPECT_TRUE(empty.Valid());
    EXPECT_EQ(0, empty.LeadingCount());
}

// Every kernel, both alpha rules, rows and columns, lines long and shorter
// than the kernel on both sides: the stepped and the general pass each give
// the plain convolution's bytes.
TEST(SteppedConvolution, PassesEqualThePlainConvolution) {
    const std::pair<SInt32, SInt32> sizes[] = {{23, 17}, {3, 2}, {1, 1}, {12, 40}};
    for (const Taps& taps : kKernels)
        for (auto size : sizes)
            for (ConvolutionAlphaQuality q : {eAlphaWeighted, eAlphaOpaque, eAlphaOpaqueInOneD}) {
                const SInt32 w = size.first, h = size.second;
                ConvolutionKernel k;
                Build(k, taps);
                PixWorld src(w, h), rows(w, h), cols(w, h), grows(w, h), gcols(w, h);
                // The seed depends on the width and the kernel length, so the combinations do not
                // all see the same pixels.
                FillRandom(src, uint32_t(w * 31 + taps.size()));
                SteppedConvolution s = Stepped(nullptr, k, Bounds(w, h), q);
                // False means that the pass was not stopped; with no host there is nobody to stop
                // it.
                EXPECT_FALSE(s.ConvolveImageRows(src, rows, 0));
                s.ConvolveImageColumns(src, cols, 0);
                GeneralPass g(nullptr, &k, Bounds(w, h), q);
                EXPECT_FALSE(g.ProcessRows(src, grows));
                g.ProcessColumns(src, gcols);
                // Both opaque rules are expected to ignore alpha, so they share one reference.
                const bool weighted = q == eAlphaWeighted;
                for (SInt32 y = 0; y < h; ++y)
                    ASSERT_EQ(Reference(RowOf(src, y), taps, weighted), RowOf(rows, y))
                        << taps.size() << " taps, " << w << "x" << h << " q" << int(q) << " row "
                        << y;
                for (SInt32 x = 0; x < w; ++x)
                    ASSERT_EQ(Reference(ColumnOf(src, x), taps, weighted), ColumnOf(cols, x))
                        << taps.size() << " taps, " << w << "x" << h << " column " << x;
                EXPECT_TRUE(Same(rows, grows));
                EXPECT_TRUE(Same(cols, gcols));
            }
}

// Weights whose alpha totals pass 2^24, where the mix drops eight bits of
// every total first, over frames wide and tall enough for whole blocks of
// lanes inside the line.
TEST(SteppedConvolution, HeavyWeightsEqualThePlainConvolution) {
    // The taps sum to 70000, so full alpha in 8 bits totals 17850000, above 2^24 = 16777216. The
    // rounding term for this sum is also too large, so the interior is divided and not multiplied.
    const Taps heavy = {20000, 30000, 20000};
    const SInt32 w = 45, h = 37;
    ConvolutionKernel k;
    Build(k, heavy);
    PixWorld src(w, h), rows(w, h), cols(w, h);
    FillRandom(src, 6569u);
    SteppedConvolution s = Stepped(nullptr, k, Bounds(w, h), eAlphaWeighted);
    EXPECT_FALSE(s.ConvolveImageRows(src, rows, 0));
    s.ConvolveImageColumns(src, cols, 0);
    for (SInt32 y = 0; y < h; ++y)
        ASSERT_EQ(Reference(RowOf(src, y), heavy, true), RowOf(rows, y)) << "row " << y;
    for (SInt32 x = 0; x < w; ++x)
        ASSERT_EQ(Reference(ColumnOf(src, x), heavy, true), ColumnOf(cols, x)) << "column " << x;
}

// A profile with more levels than 50 is convolved whole, never refused.
TEST(SteppedConvolution, ManyStepsRunWithAllTheirSteps) {
    Taps taps;
    // Rises from 1 to 80 and falls back to 1 over 159 taps. Each tap differs from its neighbour by
    // one, so the split yields 80 boxes.
    for (SInt32 i = 1; i <= 80; ++i)
        taps.push_back(i);
    for (SInt32 i = 79; i >= 1; --i)
        taps.push_back(i);
    ConvolutionKernel k;
    Build(k, taps);
    PixWorld src(300, 3), dst(300, 3);
    FillRandom(src, 7);
    SteppedConvolution s = Stepped(nullptr, k, Bounds(300, 3), eAlphaWeighted);
    ASSERT_EQ(80, s.StepCount());
    EXPECT_FALSE(s.ConvolveImageRows(src, dst, 0));
    for (SInt32 y = 0; y < 3; ++y)
        EXPECT_EQ(Reference(RowOf(src, y), taps, true), RowOf(dst, y));
}

// 3999 taps of 100 over full-scale channels: the sums pass 2^32 in the
// 16-bit build, yet every pixel stays full.
TEST(SteppedConvolution, TheWidestKernelDoesNotOverflow) {
    ConvolutionKernel k;
    Build(k, Taps(ConvolutionKernel::kMaxTaps, 100));
    const CV full = CV(kChannelFull);
    // With 1999 taps on either side of the centre, a line of 4200 leaves 200 interior pixels, 2000
    // to 2199, so the edge and the interior normalisation both run.
    PixWorld src(4200, 1), dst(4200, 1), gdst(4200, 1);
    for (SInt32 x = 0; x < 4200; ++x)
        *src.PixelPtr(0, x) = EnginePixel(full, full, full, full);
    for (ConvolutionAlphaQuality q : {eAlphaWeighted, eAlphaOpaque}) {
        SteppedConvolution s = Stepped(nullptr, k, Bounds(4200, 1), q);
        s.ConvolveImageRows(src, dst, 0);
        GeneralPass g(nullptr, &k, Bounds(4200, 1), q);
        g.ProcessRows(src, gdst);
        // Averaging a uniform full-scale line must return it exactly, with no loss from truncation
        // and under either alpha rule.
        const Line white(4200, Argb{kChannelFull, kChannelFull, kChannelFull, kChannelFull});
        EXPECT_EQ(white, RowOf(dst, 0)) << int(q);
        EXPECT_EQ(white, RowOf(gdst, 0)) << int(q);
    }
}

TEST(SteppedConvolution, UniformAndClearImagesAndANarrowArea) {
    ConvolutionKernel k;
    Build(k, kKernels[6]);
    const CV full = CV(kChannelFull);
    PixWorld flat(30, 30), clear(30, 30), out(30, 30);
    // The channels are made through Out, so in 16 bits they are multiples of 32 and come through
    // the 10-bit sums unchanged: 101 becomes 3232 and shifts back to 101.
    const EnginePixel colour(full, CV(Out(101)), CV(Out(7)), CV(Out(250)));
    for (SInt32 y = 0; y < 30; ++y)
        for (SInt32 x = 0; x < 30; ++x) {
            *flat.PixelPtr(y, x) = colour;
            *clear.PixelPtr(y, x) = EnginePixel(0, full, full, full);
        }
    for (ConvolutionAlphaQuality q : {eAlphaWeighted, eAlphaOpaque}) {
        SteppedConvolution s = Stepped(nullptr, k, Bounds(30, 30), q);
        s.ConvolveImageRows(flat, out, 0);
        EXPECT_TRUE(Same(flat, out)) << int(q);
        s.ConvolveImageColumns(flat, out, 0);
        EXPECT_TRUE(Same(flat, out)) << int(q);
    }
    // Lines shorter than the kernel on both sides divide by the taps inside
    // both ends: a uniform line of two or five stays uniform.
    for (SInt32 w : {2, 5}) {
        // At widths 2 and 5 the kernel of 19 taps overhangs both ends at once, so neither the
        // leading nor the trailing divisor alone would be right.
        PixWorld shortLine(w, 1), shortOut(w, 1), generalOut(w, 1);
        for (SInt32 x = 0; x < w; ++x)
            *shortLine.PixelPtr(0, x) = colour;
        SteppedConvolution s = Stepped(nullptr, k, Bounds(w, 1), eAlphaWeighted);
        s.ConvolveImageRows(shortLine, shortOut, 0);
        EXPECT_TRUE(Same(shortLine, shortOut)) << w;
        OneDConvolution g(nullptr, &k, Bounds(w, 1));
        g.ProcessRows(shortLine, generalOut);
        EXPECT_TRUE(Same(shortLine, generalOut)) << w;
    }
    SteppedConvolution s = Stepped(nullptr, k, Bounds(30, 30), eAlphaWeighted);
    // The clear image has full colour under zero alpha; none of that colour may reach the output.
    s.ConvolveImageRows(clear, out, 0);
    EXPECT_EQ(Line(30, Argb{0, 0, 0, 0}), RowOf(out, 9));

    // Outside the area the destination keeps its pixels; inside, the sums
    // still read the source outside it.
    PixWorld src(30, 20), dst(30, 20);
    FillRandom(src, 99);
    const EnginePixel marker(1, 2, 3, 4);
    for (SInt32 y = 0; y < 20; ++y)
        for (SInt32 x = 0; x < 30; ++x)
            *dst.PixelPtr(y, x) = marker;
    // Covers rows 2 to 10 and columns 5 to 16, well inside the image on each side.
    ShortRect area;
    area.top = 2;
    area.left = 5;
    area.bottom = 11;
    area.right = 17;
    SteppedConvolution narrow = Stepped(nullptr, k, area, eAlphaWeighted);
    narrow.ConvolveImageRows(src, dst, 0);
    for (SInt32 y = 0; y < 20; ++y) {
        // Computed over the whole row, since the divisors follow the ends of the image and not
        // those of the area.
        const Line expected = Reference(RowOf(src, y), kKernels[6], true);
        for (SInt32 x = 0; x < 30; ++x) {
            const bool inside = y >= 2 && y < 11 && x >= 5 && x < 17;
            EXPECT_EQ(inside ? expected[x] : Ch(marker), Ch(dst.Pixel(y, x))) << y << "," << x;
        }
    }
}

TEST(SteppedConvolution, SkipSelectorsLeaveTheDestination) {
    ConvolutionKernel k;
    Build(k, kKernels[2]);
    PixWorld src(10, 10), dst(10, 10);
    FillRandom(src, 3);
    // The first selector is left at 0 and the second set to 1; the object then reports that it is
    // not limited, and its pass writes nothing.
    SteppedConvolution skip(nullptr, k, Bounds(10, 10), eAlphaWeighted, 0, 1, 0, 0.0f, 0);
    EXPECT_FALSE(skip.Limited());
    skip.ConvolveImageRows(src, dst, 0);
    // The destination was never filled, so this relies on a new PixWorld starting out as zeros.
    EXPECT_EQ(Line(10, Argb{0, 0, 0, 0}), RowOf(dst, 4));
    // Option 2 skips a pass that has a pass flag; option 5 does not.
    SteppedConvolution option2(nullptr, k, Bounds(10, 10), eAlphaWeighted, 2, 0, 0, 0.0f, 0);
    option2.ConvolveImageRows(src, dst, 1);
    EXPECT_EQ(Line(10, Argb{0, 0, 0, 0}), RowOf(dst, 4));
    // Runs last because it is the one that writes; the checks before it need the shared
    // destination still at zero.
    SteppedConvolution option5(nullptr, k, Bounds(10, 10), eAlphaWeighted, 5, 0, 0, 0.0f, 0);
    option5.ConvolveImageRows(src, dst, 1);
    EXPECT_EQ(Reference(RowOf(src, 4), kKernels[2], true), RowOf(dst, 4));
}

// Bands on a four-worker queue write the serial run's bytes.
TEST(SteppedConvolution, BandsOnTheQueueEqualTheSerialRun) {
    ConvolutionKernel k;
    Build(k, kKernels[6]);
    PixWorld src(211, 157), serialRows(211, 157), serialCols(211, 157);
    FillRandom(src, 2024);
    SteppedConvolution serial = Stepped(nullptr, k, Bounds(211, 157), eAlphaWeighted);
    serial.ConvolveImageRows(src, serialRows, 0);
    // Columns run on the output of the rows, as in a full blur, so a difference in the first pass
    // would carry on into the second.
    serial.ConvolveImageColumns(serialRows, serialCols, 0);
    GeneralPass general(nullptr, &k, Bounds(211, 157), eAlphaWeighted);

    // In force before the host is built, so that its queue is made under this count.
    ScopedProcessorCount pin(4);
    TestHost host;
    // A missing queue would turn the comparison into serial against serial.
    ASSERT_NE(nullptr, host.GetBankQueue());
    PixWorld rows(211, 157), cols(211, 157), grows(211, 157), gcols(211, 157);
    SteppedConvolution banded = Stepped(&host, k, Bounds(211, 157), eAlphaWeighted);
    EXPECT_FALSE(banded.ConvolveImageRows(src, rows, 0));
    banded.ConvolveImageColumns(rows, cols, 0);
    EXPECT_TRUE(Same(serialRows, rows));
    EXPECT_TRUE(Same(serialCols, cols));
    GeneralPass generalBanded(&host, &k, Bounds(211, 157), eAlphaWeighted);
    generalBanded.ProcessRows(src, grows);
    generalBanded.ProcessColumns(grows, gcols);
    // The general pass in bands is held against the stepped serial result, which ties the two
    // methods together as well as the two ways of running them.
    EXPECT_TRUE(Same(serialCols, gcols));
    // Image passes in bands must not report progress to the host.
    EXPECT_TRUE(host.fProgressCalls.empty());
}

TEST(SteppedConvolution, AUserAbortStopsTheRows) {
    // One processor keeps the pass off the queue, so that the rows are polled and the prepared
    // answers are used.
    ScopedProcessorCount pin(1);
    TestHost host;
    host.fProgressAnswers = {false, true}; // polled at rows 0 and 32
    ConvolutionKernel k;
    Build(k, kKernels[1]);
    PixWorld src(20, 100), dst(20, 100);
    FillRandom(src, 5);
    const EnginePixel marker(1, 2, 3, 4);
    for (SInt32 y = 0; y < 100; ++y)
        for (SInt32 x = 0; x < 20; ++x)
            *dst.PixelPtr(y, x) = marker;
    SteppedConvolution s = Stepped(&host, k, Bounds(20, 100), eAlphaWeighted);
    // True reports the stop. Rows before the second poll stay finished, while row 32 and those
    // after it keep the marker.
    EXPECT_TRUE(s.ConvolveImageRows(src, dst, 0));
    EXPECT_EQ(Reference(RowOf(src, 31), kKernels[1], true), RowOf(dst, 31));
    EXPECT_EQ(Line(20, Ch(marker)), RowOf(dst, 32));
    EXPECT_EQ(Line(20, Ch(marker)), RowOf(dst, 99));
}

// The 16-bit passes agree with the 8-bit arithmetic within the depth
// conversion: both against the real-valued convolution of 8-bit values.
TEST(SteppedConvolution, DepthsAgreeWithTheRealConvolution) {
    const Taps& taps = kKernels[6];
    ConvolutionKernel k;
    Build(k, taps);
    const SInt32 w = 64, h = 4;
    PixWorld src(w, h), dst(w, h);
    // Keeps the 8-bit values next to the image, so both builds are judged against the same numbers
    // and not against their own converted ones.
    std::vector<std::vector<std::array<int, 4>>> v8(h, std::vector<std::array<int, 4>>(w));
    gState = 77;
    for (SInt32 y = 0; y < h; ++y)
        for (SInt32 x = 0; x < w; ++x) {
            auto& p = v8[y][x];
            // Row 0 is opaque, and the others have an alpha of at least 128. The weighted colours
            // are divided by the alpha total, so low alphas would magnify the rounding errors past
            // the tolerance.
            p = {int(y == 0 ? 255 : 128 + Random(127)), int(Random(255)), int(Random(255)),
                 int(Random(255))};
#if ZKT_IS_16BIT
            *src.PixelPtr(y, x) = EnginePixel(Channel8To16(UInt8(p[0])), Channel8To16(UInt8(p[1])),
                                              Channel8To16(UInt8(p[2])), Channel8To16(UInt8(p[3])));
#else
            *src.PixelPtr(y, x) = EnginePixel(UInt8(p[0]), UInt8(p[1]), UInt8(p[2]), UInt8(p[3]));
#endif
        }
    for (bool weighted : {true, false}) {
        SteppedConvolution s =
            Stepped(nullptr, k, Bounds(w, h), weighted ? eAlphaWeighted : eAlphaOpaque);
        s.ConvolveImageRows(src, dst, 0);
        const int lead = int(taps.size() - 1) / 2;
        for (SInt32 y = 0; y < h; ++y)
            for (SInt32 x = 0; x < w; ++x) {
                double t[4] = {0, 0, 0, 0}, weight = 0;
                for (int j = 0; j < int(taps.size()); ++j) {
                    const int q = x - lead + j;
                    if (q < 0 || q >= w)
                        continue;
                    const auto& p = v8[y][q];
                    // Alpha as a fraction: t[c] gathers taps times alpha times colour, and t[0]
                    // gathers taps times alpha on 0..255.
                    const double a = weighted ? p[0] / 255.0 : 1.0;
                    weight += taps[j];
                    t[0] += taps[j] * p[0];
                    for (int c = 1; c < 4; ++c)
                        t[c] += taps[j] * a * p[c];
                }
                const EnginePixel o = dst.Pixel(y, x);
                // Brings either depth back to 0..255, so one tolerance applies to both.
                const double got[4] = {o.alpha * 255.0 / kChannelFull, o.red * 255.0 / kChannelFull,
                                       o.green * 255.0 / kChannelFull,
                                       o.blue * 255.0 / kChannelFull};
                // Alpha is compared only when weighted; under the opaque rule the output alpha is
                // full whatever the source held.
                if (weighted) {
                    EXPECT_NEAR(t[0] / weight, got[0], 1.01) << y << "," << x;
                }
                for (int c = 1; c < 4; ++c) {
                    // The factor 255 cancels the scaling of alpha inside t[c], leaving the
                    // alpha-weighted mean of the colours. Without weighting the plain mean over
                    // the taps inside the line is enough.
                    const double expected = weighted ? t[c] * 255.0 / t[0] : t[c] / weight;
                    EXPECT_NEAR(expected, got[c], 2.01) << weighted << " " << y << "," << x;
                }
            }
    }
}

namespace {

// The map form of Reference: a single value per position, no alpha and no output scaling. The
// number of bits is passed in because it sets the shift of the interior reciprocal, and the larger
// shift is always taken.
std::vector<int64_t> MapReference(const std::vector<int64_t>& line, const Taps& k, int bits) {
    const int n = int(line.size()), len = int(k.size()), lead = (len - 1) / 2;
    int64_t sum = 0;
    for (SInt32 t : k)
        sum += t;
    const Norm inside = Interior(sum, true, bits);
    std::vector<int64_t> out(line.size());
    for (int p = 0; p < n; ++p) {
        int64_t total = 0, weight = 0;
        for (int j = 0; j < len; ++j) {
            const int q = p - lead + j;
            if (q >= 0 && q < n) {
                total += k[j] * line[q];
                weight += k[j];
            }
        }
        const bool interior = p > lead && p < n - 1 - lead;
        // Integer division, so a negative total at the ends truncates towards zero.
        out[p] = interior ? inside.Apply(total) : total / weight;
    }
    return out;
}

// Widened to 64 bits so that a row compares directly with the reference's totals.
std::vector<int64_t> MapRow(const ProcessMap& m, SInt32 y) {
    return std::vector<int64_t>(m.MapLineStart(y), m.MapLineStart(y) + m.Width());
}
std::vector<int64_t> MapColumn(const ProcessMap& m, SInt32 x) {
    std::vector<int64_t> v;
    for (SInt32 y = 0; y < m.Height(); ++y)
        v.push_back(m.MapValue(y, x));
    return v;
}
bool SameMaps(const ProcessMap& a, const ProcessMap& b) {
    for (SInt32 y = 0; y < a.Height(); ++y)
        if (MapRow(a, y) != MapRow(b, y))
            return false;
    return true;
}

} // namespace

TEST(SteppedConvolution, MapPassesBandedAndSerial) {
    const Taps& taps = kKernels[6];
    ConvolutionKernel k;
    Build(k, taps);
    const SInt32 w = 90, h = 150;
    // A map takes its height first, whereas the images take their width first; SetMapValue
    // likewise takes the row before the column.
    ProcessMap src(h, w, kProcessMapLevels);
    gState = 11;
    for (SInt32 y = 0; y < h; ++y)
        for (SInt32 x = 0; x < w; ++x)
            src.SetMapValue(y, x, SInt32(Random(1024)));
    for (int bits : {10, 16}) {
        ProcessMap rows(h, w, kProcessMapLevels), cols(h, w, kProcessMapLevels);
        SteppedConvolution s = Stepped(nullptr, k, Bounds(w, h), eAlphaWeighted);
        EXPECT_FALSE(s.ConvolveMapRows(src, rows, 0, bits));
        EXPECT_FALSE(s.ConvolveMapColumns(src, cols, 0, bits));
        // Samples every seventh row, and below every fifth column, against the slow reference; the
        // banded comparison then covers all rows.
        for (SInt32 y = 0; y < h; y += 7)
            EXPECT_EQ(MapReference(MapRow(src, y), taps, bits), MapRow(rows, y)) << bits;
        for (SInt32 x = 0; x < w; x += 5)
            EXPECT_EQ(MapReference(MapColumn(src, x), taps, bits), MapColumn(cols, x)) << bits;

        // Bands on the queue, and the serial switch that reports every 64 rows.
        ScopedProcessorCount pin(4);
        TestHost host;
        ProcessMap banded(h, w, kProcessMapLevels), direct(h, w, kProcessMapLevels);
        SteppedConvolution q = Stepped(&host, k, Bounds(w, h), eAlphaWeighted);
        EXPECT_FALSE(q.ConvolveMapRows(src, banded, 0, bits));
        EXPECT_TRUE(SameMaps(rows, banded));
        EXPECT_EQ(1u, host.fProgressCalls.size()); // only the final (0, 0)
        host.fProgressCalls.clear();
        // A process-wide switch that keeps this pass off the queue although the host has one. It
        // is put back before the results are checked, so later passes are banded again.
        gLensFlareTestParms[0] = 1;
        const bool aborted = q.ConvolveMapRows(src, direct, 0, bits);
        gLensFlareTestParms[0] = 0;
        EXPECT_FALSE(aborted);
        EXPECT_TRUE(SameMaps(rows, direct));
        // Polls at each 64th row of the 150 and then the closing (0, 0), which the banded run
        // reported as well.
        const std::vector<std::pair<SInt32, SInt32>> calls = {
            {0, 150}, {64, 150}, {128, 150}, {0, 0}};
        EXPECT_EQ(calls, host.fProgressCalls);
    }
}

// Whole passes take lines sixteen at a time in 32-bit lanes where no sum
// can leave them; a block with a value too large for that goes line by line.
// Either way each line equals its own line-by-line convolution.
TEST(SteppedConvolution, MapPassesInBlocksEqualLineByLine) {
    // Falls and rises again towards the centre, so its boxes carry negative weights: 2, 7, -5 and
    // -3, which add up to the centre tap of 1.
    const Taps ring = {2, 9, 9, 4, 4, 1, 4, 4, 9, 9, 2};
    // A sum whose reciprocal cannot take the rounding divides instead.
    const Taps heavy = {300, 500, 300};
    for (const Taps* taps : {&ring, &kKernels[6], &kKernels[0], &kKernels[3], &heavy}) {
        ConvolutionKernel k;
        Build(k, *taps);
        // Neither side is a multiple of sixteen: 37 and 53 both leave five lines over after whole
        // blocks, so the remainder is exercised in each direction.
        const SInt32 w = 37, h = 53;
        ProcessMap src(h, w, kProcessMapLevels);
        gState = 5;
        for (SInt32 y = 0; y < h; ++y)
            for (SInt32 x = 0; x < w; ++x) {
                // Values past the lanes' reach in some blocks of rows and of
                // columns, not in others.
                const bool large = (y >= 20 && y <= 22 && x < 10) || (x == 30 && y >= 40);
                // Ordinary values run from -2048 to 2048, while large ones reach 2^30, far beyond
                // what weighted 32-bit sums can hold.
                const int64_t v = large ? Random(1 << 30) : Random(4096) - 2048;
                // One of the large entries is negated, so a range test that looked only at the
                // maximum would miss it.
                src.SetMapValue(y, x, SInt32(y == 21 && x == 4 ? -v : v));
            }
        for (int bits : {10, 16}) {
            ProcessMap rows(h, w, kProcessMapLevels), cols(h, w, kProcessMapLevels);
            ProcessMap lineRows(h, w, kProcessMapLevels), lineCols(h, w, kProcessMapLevels);
            SteppedConvolution s = Stepped(nullptr, k, Bounds(w, h), eAlphaWeighted);
            EXPECT_FALSE(s.ConvolveMapRows(src, rows, 0, bits));
            EXPECT_FALSE(s.ConvolveMapColumns(src, cols, 0, bits));
            // Working space for one column, with an entry for each row, reused for all columns.
            std::vector<SInt32> buffer(static_cast<size_t>(h));
            // The calls for single lines take no bits of their own and follow the whole passes on
            // the same object; their results must match at both precisions.
            for (SInt32 y = 0; y < h; ++y)
                s.ConvolveMapRow(src, lineRows, y);
            for (SInt32 x = 0; x < w; ++x)
                s.ConvolveMapColumn(src, lineCols, x, buffer.data());
            for (SInt32 y = 0; y < h; ++y)
                ASSERT_EQ(MapRow(lineRows, y), MapRow(rows, y)) << taps->size() << " row " << y;
            for (SInt32 x = 0; x < w; ++x)
                ASSERT_EQ(MapColumn(lineCols, x), MapColumn(cols, x))
                    << taps->size() << " column " << x;
        }
    }
}

// The vector forms of a position of the lanes equal the scalar form and the
// 64-bit sums, negative step weights and values included.
template <int kLanes> void CheckLaneForms() {
    // Four boxes within positions 0 to 10, the last a single position, with one negative weight
    // among them.
    const SInt32 starts[] = {0, 2, 3, 5}, ends[] = {10, 8, 7, 5}, weights[] = {3, -7, 40, 100};
    const steppedlanes::Plan plan{starts, ends, weights, 4};
    gState = 3;
    // Twelve positions of kLanes values each: the one before the start and then 0 to 10. The sums
    // hold one running box for each step and lane.
    std::vector<SInt32> window(12 * kLanes), sums(4 * kLanes);
    for (SInt32& v : window)
        v = SInt32(Random(20000)) - 10000;
    for (SInt32& v : sums)
        v = SInt32(Random(200000)) - 100000;
    // Window position 0 is the one before the first; the steps read from -1.
    const SInt32* at = window.data() + kLanes;
    // The expected values are built in 64 bits, so a wrap in the 32-bit forms would show up as a
    // difference. With these ranges a total stays within 150 * 120000 = 18000000.
    std::vector<int64_t> wantSums(sums.begin(), sums.end()), wantTotal(kLanes, 0);
    for (int s = 0; s < 4; ++s)
        for (int l = 0; l < kLanes; ++l) {
            int64_t& box = wantSums[size_t(s * kLanes + l)];
            // The box slides by one: the value entering at its end is added and the one just
            // before its start leaves. The weighted boxes then add up to the lane's total, so the
            // cost depends on the steps and not on the taps.
            box += at[ends[s] * kLanes + l] - at[(starts[s] - 1) * kLanes + l];
            wantTotal[size_t(l)] += weights[s] * box;
        }
    using Step = void (*)(const steppedlanes::Plan&, SInt32*, const SInt32*, SInt32*);
    std::vector<std::pair<const char*, Step>> forms = {
        {"scalar", steppedlanes::StepScalar<kLanes>}};
#if defined(__SSE2__)
    forms.push_back({"sse2", steppedlanes::sse2::Step<kLanes>});
#endif
#if defined(__GNUC__) && defined(__x86_64__)
    // Whether the AVX2 form can run is known only on the machine at hand, so it is asked at run
    // time; SSE2 is settled when compiling.
    if (__builtin_cpu_supports("avx2"))
        forms.push_back({"avx2", steppedlanes::avx2::Step<kLanes>});
#endif
    for (const auto& form : forms) {
        // A step updates the running sums in place, so each form starts from its own copy.
        std::vector<SInt32> s = sums, total(kLanes);
        form.second(plan, s.data(), at, total.data());
        EXPECT_EQ(wantSums, std::vector<int64_t>(s.begin(), s.end())) << form.first;
        EXPECT_EQ(wantTotal, std::vector<int64_t>(total.begin(), total.end())) << form.first;
    }
}

TEST(SteppedConvolution, LaneFormsEqualTheirSums) {
    CheckLaneForms<16>();
    CheckLaneForms<64>();
}

// A kernel without steps writes nothing along columns, as along rows, even
// after a pass of another kernel on the same thread.
TEST(SteppedConvolution, AKernelWithoutStepsLeavesMapColumns) {
    const SInt32 w = 20, h = 30;
    ProcessMap src(h, w, kProcessMapLevels);
    gState = 7;
    for (SInt32 y = 0; y < h; ++y)
        for (SInt32 x = 0; x < w; ++x)
            src.SetMapValue(y, x, SInt32(Random(1024)));
    ConvolutionKernel full;
    Build(full, kKernels[2]);
    // The result of this pass is not looked at; it runs so that working memory from a real kernel
    // exists before the empty one.
    ProcessMap earlier(h, w, kProcessMapLevels);
    EXPECT_FALSE(Stepped(nullptr, full, Bounds(w, h), eAlphaWeighted)
                     .ConvolveMapColumns(src, earlier, 0, 10));
    ConvolutionKernel empty;
    // Taps of zero have a length but no level to build a box from.
    Build(empty, Taps{0, 0, 0});
    SteppedConvolution none = Stepped(nullptr, empty, Bounds(w, h), eAlphaWeighted);
    ProcessMap rows(h, w, kProcessMapLevels), cols(h, w, kProcessMapLevels);
    none.ConvolveMapRows(src, rows, 0, 10);
    none.ConvolveMapColumns(src, cols, 0, 10);
    EXPECT_TRUE(SameMaps(rows, cols));
    // The output equals a newly made map, so nothing was written, neither zeros over other content
    // nor sums left by the earlier pass.
    EXPECT_TRUE(SameMaps(ProcessMap(h, w, kProcessMapLevels), cols));
}

TEST(SteppedConvolution, MapColumnsWriteOnlyTheirArea) {
    // An area whose columns start and end inside blocks of columns.
    const Taps& taps = kKernels[6];
    ConvolutionKernel k;
    Build(k, taps);
    const SInt32 w = 90, h = 150;
    ProcessMap src(h, w, kProcessMapLevels);
    gState = 5;
    for (SInt32 y = 0; y < h; ++y)
        for (SInt32 x = 0; x < w; ++x)
            src.SetMapValue(y, x, SInt32(Random(1024)));
    ShortRect area;
    area.top = 9;
    area.left = 5;
    area.bottom = 120;
    area.right = 77;
    ScopedProcessorCount pin(3);
    ProcessMap cols(h, w, kProcessMapLevels);
    // The source values and taps are not negative, so no convolved value can be -1 and the marker
    // shows untouched entries beyond doubt.
    cols.Set(-1);
    SteppedConvolution s = Stepped(nullptr, k, area, eAlphaWeighted);
    EXPECT_FALSE(s.ConvolveMapColumns(src, cols, 0, 10));
    for (SInt32 x = 0; x < w; ++x) {
        // Taken over the full height: inside the area the sums still read rows above 9 and below
        // 119, and the divisors follow the map's ends.
        const std::vector<int64_t> expected = MapReference(MapColumn(src, x), taps, 10);
        const std::vector<int64_t> got = MapColumn(cols, x);
        for (SInt32 y = 0; y < h; ++y) {
            const bool inside = x >= 5 && x < 77 && y >= 9 && y < 120;
            ASSERT_EQ(inside ? expected[size_t(y)] : -1, got[size_t(y)]) << x << "," << y;
        }
    }
}

TEST(SteppedConvolution, TheCurveStopsOnlyTheMapRows) {
    ConvolutionKernel k;
    Build(k, kKernels[2]);
    ProcessMap src(8, 8, kProcessMapLevels), rows(8, 8, kProcessMapLevels),
        cols(8, 8, kProcessMapLevels);
    for (SInt32 y = 0; y < 8; ++y)
        for (SInt32 x = 0; x < 8; ++x)
            src.SetMapValue(y, x, (x * 37 + y * 11) % 1000);
    // The row pass must leave this fill alone, which tells a skipped pass from one that wrote
    // zeros.
    rows.Set(5);
    SteppedConvolution s(nullptr, k, Bounds(8, 8), eAlphaWeighted, 0, 0, 0, 0.01f, 128);
    EXPECT_TRUE(s.CurvePresent());
    EXPECT_EQ(256, s.CurveTable()[128]);
    s.ConvolveMapRows(src, rows, 0, 10);
    EXPECT_EQ(std::vector<int64_t>(8, 5), MapRow(rows, 3));
    // The same object with the same curve still convolves columns, and the result is the ordinary
    // one.
    s.ConvolveMapColumns(src, cols, 0, 10);
    EXPECT_EQ(MapReference(MapColumn(src, 3), kKernels[2], 10), MapColumn(cols, 3));
}

TEST(SteppedConvolution, AlphaMapPassesDivideByTheirEdgeChoice) {
    const Taps& taps = kKernels[2]; // sum 9
    ConvolutionKernel k;
    Build(k, taps);
    // Six rows of nine values; the map takes rows before columns, while Bounds below takes the
    // width first.
    AlphaMap src(nullptr, 6, 9), dst(nullptr, 6, 9);
    for (SInt32 y = 0; y < 6; ++y)
        for (SInt32 x = 0; x < 9; ++x)
            src.rows[y][x] = AlphaMap::Value(kChannelFull);
    SteppedConvolution s = Stepped(nullptr, k, Bounds(9, 6), eAlphaWeighted);
    // With per-position edges each end divides by the taps inside it, so a uniform map stays full
    // right up to its borders.
    EXPECT_FALSE(s.ConvolveAlphaMapRows(src, dst, true));
    for (SInt32 x = 0; x < 9; ++x)
        EXPECT_EQ(kChannelFull, dst.rows[2][x]) << x;
    // Without per-position edges the ends divide by the whole kernel.
    EXPECT_FALSE(s.ConvolveAlphaMapRows(src, dst, false));
    // At the first position the taps 3, 2 and 1 are inside, 6 of 9, which gives 170 in 8 bits; at
    // the second 8 of 9 are, giving 226. The border fades as if zeros lay beyond it.
    EXPECT_EQ(kChannelFull * 6 / 9, dst.rows[2][0]);
    EXPECT_EQ(kChannelFull * 8 / 9, dst.rows[2][1]);
    EXPECT_EQ(kChannelFull, dst.rows[2][4]);
    EXPECT_FALSE(s.ConvolveAlphaMapColumns(src, dst, false));
    // The same fade along the columns; row 2 of six is the first whose five taps all fall inside
    // the map.
    EXPECT_EQ(kChannelFull * 6 / 9, dst.rows[0][3]);
    EXPECT_EQ(kChannelFull, dst.rows[2][3]);
}
