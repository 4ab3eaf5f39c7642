/*
 * Compares the line blending functions with a slow reference model worked out in long arithmetic.
 * Lines generates repeatable pixels, weights and a mask; Ref gives a mode's full-strength result,
 * and Mix moves that result toward the base by a weight. The parameterised fixture runs each mode
 * number from 0 to 36 through the plain, masked, opacity, weighted, mix-line, colour and ambient
 * forms, whose treatment of some modes differs. Small cases with hand-worked numbers follow, then
 * empty counts, ambient dimming, menu conversions and the weight scale. Formulas and constants
 * depend on whether channels have 8 or 16 bits.
 */
#include "image/PixelApply.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace zkt;

namespace {

using CV = EngineChannel;
using Argb = std::array<long, 4>;

// The build's constants, written out.
#if ZKT_IS_16BIT
constexpr long F = 0x8000, H = 0x4000, W = 0x8000;
constexpr int WS = 15;
#else
// A full channel is 255 but a full weight is 256, so that a difference times W shifted by WS comes
// back unchanged. In the 16-bit build both are 0x8000.
constexpr long F = 255, H = 128, W = 256;
constexpr int WS = 8;
#endif

EnginePixel Px(const Argb& c) {
    return EnginePixel(CV(c[0]), CV(c[1]), CV(c[2]), CV(c[3]));
}
Argb Ch(const EnginePixelBase& p) {
    return {p.alpha, p.red, p.green, p.blue};
}
long Store(long v) {
    return long(CV(v)); // the channel's low bits
}
long Abs(long v) {
    return v < 0 ? -v : v;
}
long Min(long a, long b) {
    return a < b ? a : b;
}
long Max(long a, long b) {
    return a > b ? a : b;
}
// The factors add up to 256, so a grey of value c sums to exactly 256 * c, and Sum >> 8 is the
// luma on the channel scale. Some modes compare the unshifted sum, where smaller differences still
// count.
long Sum(const Argb& p) {
    return 77 * p[1] + 150 * p[2] + 29 * p[3];
}

// One channel of the channel-wise modes, from the mode table.
long RefChannel(int mode, long t, long b) {
    // Here t is the top channel and b the base channel. Results may lie outside the channel until
    // the caller passes them through Store.
    switch (mode) {
    case 1:
        return Max(b, t);
    case 2:
        return Min(b, t);
#if ZKT_IS_16BIT
    case 3:
        return t == 0x8000 ? b : (t * b) >> 15;
    case 4:
        return 0x8000 - (((0x8000 - t) * (0x8000 - b)) >> 15);
    case 8:
        return Min((t * b) >> 13, 0x8000);
    case 9:
        return 0x8000 - Min(((0x8000 - t) * (0x8000 - b)) >> 14, 0x8000);
    case 13:
        // The remainder takes the sign of t - b, so the modulus is added and taken again to land
        // in 0 to 0x8000.
        return ((t - b) % 0x8001 + 0x8001) % 0x8001;
    case 14:
        return b < 0x4000 ? (t * b) >> 14 : 0x8000 - (((0x8000 - t) * (0x8000 - b)) >> 14);
    case 15:
        return b + (((((0x8000 - b) * (t - 0x4000)) >> 15) * b) >> 14);
    case 16: {
        const long s = 0x8000 - (((0x8000 - b) * (0x8000 - t)) >> 15), m = (b * t) >> 15;
        // Kept at full scale: a full top would reach 0x8001 over 0x3FFF.
        return t <= 0x4000 ? b + ((m - b) * (0x4000 - t)) / 0x4000
                           : Min(b + ((s - b) * (t - 0x4000)) / 0x3FFF, 0x8000);
    }
#else
    case 3:
        // A full top must keep the base exactly; the shift alone would turn 77 into (255 * 77) >>
        // 8 = 76.
        return t == 255 ? b : (t * b) >> 8;
    case 4:
        // Multiplying by 32897 and shifting by 23 divides by 255, rounding down, for any product
        // of two channels. The largest, 65025 * 32897 = 2139127425, still fits a 32-bit long.
        return 255 - (((255 - t) * (255 - b) * 32897) >> 23);
    case 8:
        return Min((t * b) >> 6, 255);
    case 9:
        // Shifting by 22 instead of 23 doubles the product, so it can pass 255 and needs the
        // clamp.
        return 255 - Min(((255 - t) * (255 - b) * 32897) >> 22, 255);
    case 13:
        return ((t - b) % 256 + 256) % 256;
    case 14:
        // No clamp is needed: the largest lower value is (255 * 127) >> 7 = 253, and the upper
        // branch subtracts at most (255 * 127) >> 7.
        return b < 128 ? (t * b) >> 7 : 255 - (((255 - t) * (255 - b)) >> 7);
    case 15:
        // A top of 128 leaves the base alone. Below that the product is negative and the shift
        // rounds down: base 60 with top 0 gives 60 - 46 = 14.
        return b + (((255 - b) * (t - 128) * b) >> 15);
    case 16: {
        const long s = 255 - (((255 - b) * (255 - t) * 32897) >> 23), m = (b * t) >> 8;
        // Runs from the multiply value m at top 0, through the base at 128, to the screen value s
        // at 255. The halves span 128 and 127 steps, hence the two divisors.
        return t <= 128 ? b + ((m - b) * (128 - t)) / 128 : b + ((s - b) * (t - 128)) / 127;
    }
#endif
    case 5:
        return Abs(t - b);
    case 10:
        return Min(Abs(2 * (b - t)), F);
    case 11:
        return Min(Abs(4 * (b - t)), F);
    case 12:
        return Min(t + b, F);
    case 23:
        // Takes the channel nearer the middle, and mode 27 the one farther from it. On a tie both
        // keep the top.
        return Abs(t - H) > Abs(b - H) ? b : t;
    case 25:
        return Max(b - t, 0);
    case 26:
        return Max(t - b, 0);
    case 27:
        return Abs(t - H) < Abs(b - H) ? b : t;
    case 34:
        return (t + b) >> 1;
    }
    // Reached only if a mode is listed as having a formula but has none here or in Ref; the test
    // then fails instead of comparing with a made-up value.
    ADD_FAILURE() << "no channel formula for " << mode;
    return 0;
}

long Clamp(long v) {
    return v < 0 ? 0 : v > F ? F : v;
}
long Range(const Argb& p) {
    return Max(Max(p[1], p[2]), p[3]) - Min(Min(p[1], p[2]), p[3]);
}
void OnLuma(Argb& p, const long d[3], long l) {
    // The offsets have a small luma of their own, from rounding or scaling. Taking it off before
    // adding l brings the result to the wanted luma, apart from the final clamp. Alpha is not
    // touched.
    const long v = l - ((77 * d[0] + 150 * d[1] + 29 * d[2]) >> 8);
    for (int c = 0; c < 3; ++c)
        p[c + 1] = Clamp(d[c] + v);
}
// The chroma of p on the luma of q.
void RefLightness(Argb& p, const Argb& q) {
    const long lp = Sum(p) >> 8, lq = Sum(q) >> 8;
    long d[3] = {p[1] - lp, p[2] - lp, p[3] - lp};
    long double s = 1;
    // Finds the one scale that keeps all three channels in range; using it for all of them
    // preserves their proportions. In 8-bit, an offset of 179 on a luma of 200 allows only 55 /
    // 179.
    for (long c : d) {
        long double sc = 1;
        if (lq + c > F)
            sc = (long double)(F - lq) / c;
        else if (lq + c < 0)
            sc = (long double)(-lq) / c;
        s = sc < s ? sc : s;
    }
    // Offsets are only ever shrunk here, never stretched.
    if (s < 1)
        for (long& c : d)
            c = long(c * s);
    OnLuma(p, d, lq);
}
long double Limit(long double l, const long d[3], long lb) {
    // A factor of 1 or less passes through unchanged. A stretch is cut to what the tightest
    // channel allows, measured in 8-bit against 256 rather than 255; OnLuma clamps what still
    // sticks out.
    if (l > 1)
        for (int c = 0; c < 3; ++c) {
            long double r = l;
            if (d[c] > 0)
                r = ((ZKT_IS_16BIT ? 32768.0L : 256.0L) - lb) / d[c];
            else if (d[c] < 0)
                r = (long double)(-lb) / d[c];
            l = r < l ? r : l;
        }
    return l;
}
void RefHueOrSaturation(bool hue, Argb& top, const Argb& base) {
    const long lb = Sum(base) >> 8;
    // Hue takes the top's offsets and stretches them to the base's range; saturation takes the
    // base's offsets and stretches them to the top's range. Both end on the base's luma.
    const Argb& from = hue ? top : base;
    const long lf = Sum(from) >> 8;
    long d[3] = {from[1] - lf, from[2] - lf, from[3] - lf};
    const long rt = Range(top), rb = Range(base);
    // A grey has range 0 and would be divided by below. A grey top has no hue to give, so the
    // result is grey at the base's luma with the top's alpha.
    if (hue && rt == 0) {
        top[1] = top[2] = top[3] = lb;
        return;
    }
    if (!hue && rb == 0) {
        top = base;
        return;
    }
    const long double l = Limit(hue ? (long double)rb / rt : (long double)rt / rb, d, lb);
    for (long& c : d)
        c = long(c * l);
    OnLuma(top, d, lb);
}

// Modes with a formula of their own. For the other numbers the top is used as it is.
bool IsTable(int m) {
    return (m >= 1 && m <= 20) || (m >= 23 && m <= 28) || m == 34;
}
// The masked and per-pixel weighted forms have no formula for 25 and 26 and treat them like a
// plain top.
bool IsWeighted(int m) {
    return IsTable(m) && m != 25 && m != 26;
}
// The colour forms know fewer modes still: 23 to 28 all fall back to the plain colour.
bool IsColour(int m) {
    return (m >= 1 && m <= 20) || m == 34;
}

// The full-strength result of the table, top over base.
Argb Ref(int m, const Argb& top, const Argb& base) {
    // Starting from the top keeps its alpha in the channel-wise modes. Modes 6, 7, 24 and 28
    // instead pick one pixel whole, alpha included, and keep the top when the comparison ties.
    Argb r = top;
    switch (m) {
    case 6:
        return Sum(base) > Sum(top) ? base : top;
    case 7:
        return Sum(base) < Sum(top) ? base : top;
    case 24:
        // H is compared with unshifted sums that reach 256 * F, so in 8-bit black is 128 away from
        // it and white is 65152 away.
        return Abs(Sum(base) - H) > Abs(Sum(top) - H) ? base : top;
    case 28:
        return Abs(Sum(base) - H) < Abs(Sum(top) - H) ? base : top;
    case 17:
    case 18:
        RefHueOrSaturation(m == 17, r, base);
        return r;
    case 19:
        RefLightness(r, base);
        return r;
    case 20:
        // Mode 19 with the roles swapped: the base's chroma on the top's luma. The alpha then has
        // to be taken back from the top.
        r = base;
        RefLightness(r, top);
        r[0] = top[0];
        return r;
    }
    for (int c = 1; c < 4; ++c)
        r[c] = Store(RefChannel(m, top[c], base[c]));
    return r;
}

// r's colour from o toward it by w; `skip` keeps r at a full weight or more.
Argb Mix(Argb r, const Argb& o, long w, bool skip) {
    // Without this return a weight above full overshoots: from 100 toward 200 by 266 of 256 gives
    // 100 + 103 = 203. With it the result stays at 200.
    if (skip && w >= W)
        return r;
    // The right shift rounds negative steps down, so a difference of -1 moves by a whole step even
    // at weight 1. Alpha stays that of r.
    for (int c = 1; c < 4; ++c)
        r[c] = Store(o[c] + (((r[c] - o[c]) * w) >> WS));
    return r;
}

Argb Sharpen(const Argb& base, const Argb& top, long opacity) {
    // Both builds reach k = 768 at full opacity, which makes x equal to 256 * (4 * base - 3 *
    // top). At opacity 0, k is 0 and the base comes out unchanged.
    const long k = ZKT_IS_16BIT ? (3 * opacity) >> 7 : 3 * opacity;
    Argb r;
    for (int c = 0; c < 4; ++c) {
        const long x = base[c] * (k + 256) - top[c] * k;
        // The limits are F * 256, so clamping happens before the shift. Alpha is sharpened like
        // the colours.
        r[c] = x >= (ZKT_IS_16BIT ? 0x800000 : 0xFF00) ? F : x <= 0 ? 0 : x >> 8;
    }
    return r;
}

// Deterministic pixels with the extremes and the middle mixed in.
struct Lines {
    std::vector<Argb> base, top, extra;
    std::vector<long> weights;
    std::vector<bool> mask;
    explicit Lines(int n) {
        // A constant seed makes each run and each fixture see the same pixels, so a reported index
        // can be reproduced.
        unsigned s = 12345;
        auto next = [&s] {
            s = s * 1103515245u + 12345u;
            // The low bits of such a generator repeat after short periods, so they are dropped.
            // What is left also fits a signed 32-bit long without turning negative.
            return long(s >> 8);
        };
        const long special[] = {0, F, H, H - 1, H + 1, 1, F - 1};
        // About one channel in four is an extreme or lies next to the middle, where clamps and
        // branches change over.
        auto channel = [&] { return next() % 4 == 0 ? special[next() % 7] : next() % (F + 1); };
        // Braces evaluate the four calls from left to right, so the channel order is the same with
        // every compiler.
        auto pixel = [&] { return Argb{channel(), channel(), channel(), channel()}; };
        for (int i = 0; i < n; ++i) {
            base.push_back(pixel());
            // Every ninth top is grey, to reach the zero-range branch of the hue mode.
            top.push_back(i % 9 == 0 ? Argb{base[i][0], 77, 77, 77} : pixel()); // greys
            if (i % 13 == 0)
                top[i] = base[i]; // equal sums
            extra.push_back(pixel());
            // W + 44 lies above full on purpose: it shows which forms clamp a weight and which
            // overshoot.
            const long ws[] = {0, W, W + 44, 1, W - 1, W / 2};
            weights.push_back(i % 3 == 0 ? ws[next() % 6] : next() % (W + 1));
            mask.push_back(next() % 3 != 0);
        }
    }
};

std::vector<EnginePixel> ToLine(const std::vector<Argb>& v) {
    std::vector<EnginePixel> out;
    for (const Argb& p : v)
        out.push_back(Px(p));
    return out;
}

constexpr int kPixels = 300;

class ApplyPixelLineModes : public ::testing::TestWithParam<int> {
protected:
    // Must be declared before the pixel lines, which are built from it during initialisation.
    Lines l{kPixels};
    std::vector<EnginePixel> base = ToLine(l.base), top = ToLine(l.top);
    // A vector of bool is packed and has no bool pointer to pass, so the mask is copied into a
    // plain array.
    std::unique_ptr<bool[]> mask{new bool[kPixels]};
    void SetUp() override {
        for (int i = 0; i < kPixels; ++i)
            mask[i] = l.mask[i];
    }
    PixelApplyMode Mode() const { return PixelApplyMode(GetParam()); }
    // Takes a function from index to expected pixel and compares alpha as well. A failed ASSERT_EQ
    // leaves only this helper, so the calling test goes on to its next form.
    template <class Expect>
    void Check(const std::vector<EnginePixel>& got, Expect expect, const char* form) {
        for (int i = 0; i < kPixels; ++i)
            ASSERT_EQ(expect(i), Ch(got[i])) << form << " mode " << GetParam() << " pixel " << i
                                             << " base " << ::testing::PrintToString(l.base[i])
                                             << " top " << ::testing::PrintToString(l.top[i]);
    }
};

TEST_P(ApplyPixelLineModes, FullStrengthAndMasked) {
    const int m = GetParam();
    // The functions write their result over the top line, so every call gets a new copy.
    std::vector<EnginePixel> t = top;
    ApplyPixelLine(base.data(), t.data(), kPixels, Mode());
    Check(
        t, [&](int i) { return IsTable(m) ? Ref(m, l.top[i], l.base[i]) : l.top[i]; }, "full");

    t = top;
    // Modes 25 and 26 differ here from the call above: with a mask they leave the top unchanged
    // even where the mask is true.
    ApplyPixelLine(base.data(), t.data(), kPixels, Mode(), mask.get());
    Check(
        t,
        [&](int i) { return l.mask[i] && IsWeighted(m) ? Ref(m, l.top[i], l.base[i]) : l.top[i]; },
        "masked");
}

TEST_P(ApplyPixelLineModes, UniformOpacity) {
    const int m = GetParam();
    for (long op : {0L, 1L, W / 2, W - 1, W, W + 10}) {
        SCOPED_TRACE(op);
        std::vector<EnginePixel> t = top;
        ApplyPixelLine(base.data(), t.data(), kPixels, op, Mode());
        Check(
            t,
            [&](int i) {
                const Argb &b = l.base[i], &tp = l.top[i];
                // Only the unmasked opacity form sharpens for mode 25, and it does so at every
                // opacity, full included.
                if (m == 25)
                    return Sharpen(b, tp, op);
                // Mode 26 skips this shortcut but reaches the same full result, because Mix
                // returns it unmixed at W.
                if (op == W && m != 26)
                    return IsTable(m) ? Ref(m, tp, b) : tp;
                return IsTable(m) ? Mix(Ref(m, tp, b), b, op, true) : Mix(tp, b, op, false);
            },
            "opacity");

        t = top;
        ApplyPixelLine(base.data(), t.data(), kPixels, op, Mode(), mask.get());
        Check(
            t,
            [&](int i) {
                const Argb &b = l.base[i], &tp = l.top[i];
                // Where the mask is false the top stays as it was; the base is not copied in.
                if (!l.mask[i])
                    return tp;
                if (op == W)
                    return IsWeighted(m) ? Ref(m, tp, b) : tp;
                return IsWeighted(m) ? Mix(Ref(m, tp, b), b, op, true) : Mix(tp, b, op, false);
            },
            "opacity masked");
    }
}

TEST_P(ApplyPixelLineModes, WeightsAndMixLine) {
    const int m = GetParam();
    // Past full weight, modes with a formula stop at the full result, while the plain top
    // overshoots the base-to-top difference and may wrap in Store.
    auto weighted = [&](int i) {
        const Argb &b = l.base[i], &tp = l.top[i];
        const long w = l.weights[i];
        return IsWeighted(m) ? Mix(Ref(m, tp, b), b, w, true) : Mix(tp, b, w, false);
    };
    std::vector<EnginePixel> t = top;
    ApplyPixelLine(base.data(), t.data(), kPixels, l.weights.data(), Mode());
    Check(t, weighted, "weights");

    t = top;
    ApplyPixelLine(base.data(), t.data(), kPixels, l.weights.data(), Mode(), mask.get());
    Check(
        t, [&](int i) { return l.mask[i] ? weighted(i) : l.top[i]; }, "weights masked");

    for (long op : {0L, W / 4, W}) {
        t = top;
        std::vector<EnginePixel> mix = ToLine(l.extra);
        ApplyPixelLine(base.data(), mix.data(), t.data(), kPixels, Mode(), op);
        // The top line receives the full-strength result whatever the opacity. The mix line keeps
        // W - op of its own colour and takes the rest from that result: at 0 it is unchanged, at W
        // it has the result's colour. Its own alpha stays.
        auto full = [&](int i) { return IsTable(m) ? Ref(m, l.top[i], l.base[i]) : l.top[i]; };
        Check(t, full, "mix line top");
        Check(
            mix, [&](int i) { return Mix(l.extra[i], full(i), W - op, false); }, "mix line");
    }
}

TEST_P(ApplyPixelLineModes, ColourAndAmbient) {
    const int m = GetParam();
    const Argb colours[] = {l.top[1], l.top[2], {F, 77, 77, 77}};
    for (const Argb& colour : colours) {
        for (long ambient : {256L, 0L, 100L}) {
            SCOPED_TRACE(ambient);
            std::vector<EnginePixel> line = base;
            // The weights are copied because the call may write them back, and the original values
            // are needed for the expectation.
            std::vector<long> w = l.weights;
            // An ambient of 256 means no dimming, so it stands here for the form without that
            // argument.
            if (ambient == 256)
                ApplyPixelLine(line.data(), Px(colour), kPixels, w.data(), Mode());
            else
                ApplyPixelLineAmbient(line.data(), Px(colour), kPixels, w.data(), Mode(), ambient);
            Check(
                line,
                [&](int i) {
                    const Argb& old = l.base[i];
                    const long wi = l.weights[i];
                    // These two modes change alpha alone, subtracting or adding the weight and
                    // stopping at 0 or F. Ambient plays no part in them.
                    if (m == 21 || m == 22) {
                        Argb r = old;
                        if (wi != 0)
                            r[0] = m == 21 ? Max(old[0] - wi, 0) : Min(old[0] + wi, F);
                        return r;
                    }
                    // A weight of 0 leaves the colour out, but the ambient form still dims the
                    // pixel underneath.
                    if (wi == 0) {
                        if (ambient == 256)
                            return old;
                        Argb r = old;
                        for (int c = 1; c < 4; ++c)
                            r[c] = (old[c] * ambient) >> 8;
                        return r;
                    }
                    const long cw = Min(wi, W);
                    Argb c = colour;
                    // The colour borrows the pixel's alpha, so the line's alpha survives even in
                    // modes that pick a whole pixel.
                    c[0] = old[0];
                    if (ambient == 256)
                        return IsColour(m) ? Mix(Ref(m, c, old), old, cw, true)
                                           : Mix(c, old, cw, false);
                    // The formula sees the undimmed pixel; ambient dims only the part that shows
                    // through. At full weight the ambient value therefore has no effect on the
                    // result.
                    Argb r = IsColour(m) ? Ref(m, c, old) : c, d = old;
                    for (int k = 1; k < 4; ++k)
                        d[k] = (old[k] * ambient) >> 8;
                    return Mix(r, d, cw, false);
                },
                "colour");
            // Weights above full are written back clamped, except where
            // Transparency and Opacity read them.
            for (int i = 0; i < kPixels; ++i)
                ASSERT_EQ(m == 21 || m == 22 ? l.weights[i] : Min(l.weights[i], W), w[i]);
        }
    }
}

// Every value of the enumeration and two past it.
INSTANTIATE_TEST_SUITE_P(AllModes, ApplyPixelLineModes, ::testing::Range(0, 37));

// The modes' edge cases, with their numbers.
struct Pair {
    // A single base pixel, a single top pixel and the result at full strength, each as alpha, red,
    // green, blue.
    int mode;
    Argb base, top, expect;
};

#if !ZKT_IS_16BIT
TEST(ApplyPixelLine, EdgeCasesOfTheModes) {
    // For the mode 24 rows the distances are taken from 128. Black is 128 away, a sum of 77 is 51
    // away and loses to it, and a sum of 261 is 133 away and wins.
    const Pair cases[] = {
        {3, {255, 77, 0, 9}, {255, 255, 255, 255}, {255, 77, 0, 9}}, // not (255 * b) >> 8
        {4, {255, 0, 255, 9}, {255, 0, 9, 255}, {255, 0, 255, 255}},
        {13, {255, 20, 0, 0}, {255, 10, 0, 0}, {255, 246, 0, 0}},
        {26, {255, 20, 0, 0}, {255, 10, 0, 0}, {255, 0, 0, 0}},
        {25, {255, 20, 0, 0}, {255, 10, 0, 0}, {255, 10, 0, 0}},
        // A brighter base wins whole, alpha included; equal sums keep the top.
        {6, {40, 10, 21, 30}, {200, 10, 20, 30}, {40, 10, 21, 30}},
        {6, {40, 10, 20, 30}, {200, 10, 20, 30}, {200, 10, 20, 30}},
        {7, {40, 10, 19, 30}, {200, 10, 20, 30}, {40, 10, 19, 30}},
        // Least Gray on the unshifted sum: a white top stays; a black base
        // replaces a top whose sum is 77 (strictly between 0 and 256).
        {24, {255, 0, 0, 0}, {9, 255, 255, 255}, {9, 255, 255, 255}},
        {24, {255, 0, 0, 0}, {9, 1, 0, 0}, {255, 0, 0, 0}},
        {24, {255, 0, 0, 0}, {9, 0, 0, 9}, {9, 0, 0, 9}}, // sum 261
        {16, {255, 60, 60, 60}, {255, 128, 0, 255}, {255, 60, 0, 255 - ((195 * 0 * 32897) >> 23)}},
        // Hue with a grey top: grey at the base's luma (150 * 100 >> 8).
        {17, {255, 0, 100, 0}, {255, 90, 90, 90}, {255, 58, 58, 58}},
        // Saturation with a grey base: the base, alpha included.
        {18, {40, 70, 70, 70}, {255, 0, 200, 0}, {40, 70, 70, 70}},
    };
    for (const Pair& c : cases) {
        EnginePixel b = Px(c.base), t = Px(c.top);
        ApplyPixelLine(&b, &t, 1, PixelApplyMode(c.mode));
        EXPECT_EQ(c.expect, Ch(t)) << "mode " << c.mode;
    }
    // Hard Light: a top of 128 keeps the base, 0 gives 0, 255 the screen value.
    EXPECT_EQ(60, HardLightChannel(60, 128));
    EXPECT_EQ(0, HardLightChannel(60, 0));
    EXPECT_EQ(255, HardLightChannel(60, 255));
}

TEST(ApplyPixelLine, OpacityEdgeCases) {
    // Mode 25 sharpens even at full opacity: 4 * base - 3 * top, clamped.
    EnginePixel b = Px({255, 100, 20, 200}), t = Px({255, 90, 30, 100});
    // Red is 400 - 270 = 130, green 80 - 90 is held at 0, and blue 800 - 300 is held at 255.
    ApplyPixelLine(&b, &t, 1, 256L, ePixelApplyReverseSubtract);
    EXPECT_EQ((Argb{255, 130, 0, 255}), Ch(t));
    // Mode 26 at full opacity is the full-strength clipped subtraction.
    b = Px({255, 10, 50, 0});
    t = Px({255, 30, 20, 0});
    // Top minus base: red 30 - 10 = 20, while green 20 - 50 stops at 0.
    ApplyPixelLine(&b, &t, 1, 256L, ePixelApplyClippedSubtract);
    EXPECT_EQ((Argb{255, 20, 0, 0}), Ch(t));
    // Weighted Normal with weight 0: the base's colour, the top's alpha.
    b = Px({255, 1, 2, 3});
    t = Px({9, 100, 100, 100});
    // The weight goes by address to select the per-pixel form; a bare 0 could also be taken as an
    // opacity.
    const long zero = 0;
    ApplyPixelLine(&b, &t, 1, &zero, ePixelApplyNormal);
    EXPECT_EQ((Argb{9, 1, 2, 3}), Ch(t));
    // Colour form: weight 0 leaves the pixel; 300 is stored back as 256.
    EnginePixel p = Px({7, 1, 2, 3});
    long w[2] = {0, 300};
    EnginePixel line[2] = {p, p};
    ApplyPixelLine(line, Px({255, 200, 200, 200}), 2, w, ePixelApplyNormal);
    EXPECT_EQ(Ch(p), Ch(line[0]));
    EXPECT_EQ((Argb{7, 200, 200, 200}), Ch(line[1]));
    EXPECT_EQ(256, w[1]);
    // Ambient form: weight 0 dims the pixel to (c * ambient) >> 8.
    line[0] = Px({7, 200, 100, 3});
    w[0] = 0;
    // With weight 0 the mode has no say. Blue shows the rounding down: (3 * 128) >> 8 = 1.
    ApplyPixelLineAmbient(line, Px({255, 0, 0, 0}), 1, w, ePixelApplyAdd, 128);
    EXPECT_EQ((Argb{7, 100, 50, 1}), Ch(line[0]));
}
#else
TEST(ApplyPixelLine, EdgeCasesOfTheModes16) {
    // In the mode 17 row the base's luma is (150 * 0x4000) >> 8 = 9600. In the mode 13 row, blue 0
    // - 0x8000 wraps to 1.
    const Pair cases[] = {
        {3, {0x8000, 1234, 0, 0x8000}, {0x8000, 0x8000, 0x8000, 0x8000}, {0x8000, 1234, 0, 0x8000}},
        {4, {0x8000, 0, 0x8000, 9}, {0x8000, 0, 9, 0x8000}, {0x8000, 0, 0x8000, 0x8000}},
        // Subtract wraps within the 0x8001 values: 10 - 20 gives 0x8001 - 10.
        {13, {0x8000, 20, 0, 0x8000}, {0x8000, 10, 0, 0}, {0x8000, 0x8001 - 10, 0, 1}},
        {26, {0x8000, 20, 0, 0}, {0x8000, 10, 0, 0}, {0x8000, 0, 0, 0}},
        {16, {0x8000, 5000, 5000, 5000}, {0x8000, 0x4000, 0, 0x8000}, {0x8000, 5000, 0, 0x8000}},
        {17, {0x8000, 0, 0x4000, 0}, {0x8000, 90, 90, 90}, {0x8000, 9600, 9600, 9600}},
    };
    for (const Pair& c : cases) {
        EnginePixel b = Px(c.base), t = Px(c.top);
        ApplyPixelLine(&b, &t, 1, PixelApplyMode(c.mode));
        EXPECT_EQ(c.expect, Ch(t)) << "mode " << c.mode;
    }
    // Colour takes the base's luma; a grey above the range (as some hosts
    // send) has no offsets to limit and lands on full.
    {
        EnginePixel base = Px({0x8000, 0x9000, 0x9000, 0x9000}),
                    top = Px({0x8000, 0x9000, 0x9000, 0x9000});
        ApplyPixelLine(&base, &top, 1, ePixelApplyColor);
        EXPECT_EQ((Argb{0x8000, 0x8000, 0x8000, 0x8000}), Ch(top));
    }
    // Mode 25 at full opacity: 4 * base - 3 * top, clamped at 0x8000.
    EnginePixel b = Px({0x8000, 0x4000, 100, 0x7000}), t = Px({0x8000, 0x3000, 200, 0x1000});
    // Red is 0x10000 - 0x9000 = 0x7000, green 400 - 600 is held at 0, and blue 0x1C000 - 0x3000 is
    // held at 0x8000.
    ApplyPixelLine(&b, &t, 1, 0x8000L, ePixelApplyReverseSubtract);
    EXPECT_EQ((Argb{0x8000, 0x7000, 0, 0x8000}), Ch(t));
}
#endif

TEST(ApplyPixelLine, CountZeroOrLessTouchesNothing) {
    EnginePixel b = Px({F, 1, 2, 3}), t = Px({F, 4, 5, 6});
    long w = W / 2;
    for (long count : {0L, -3L}) {
        ApplyPixelLine(&b, &t, count, ePixelApplyAdd);
        ApplyPixelLine(&b, &t, count, W / 2, ePixelApplyAdd);
        ApplyPixelLine(&b, &t, count, &w, ePixelApplyAdd);
        // The colour form writes its first argument, so t is passed there; one check of t at the
        // end then covers all five calls. A single pixel processed by mistake would show up as a
        // changed colour.
        ApplyPixelLine(&t, b, count, &w, ePixelApplyAdd);
        MixAmbientLight(&t, count, 3);
    }
    EXPECT_EQ((Argb{F, 4, 5, 6}), Ch(t));
}

TEST(MixAmbientLight, LeavesAlpha) {
    EnginePixel line[1] = {Px({9, 200, 100, F})};
    MixAmbientLight(line, 1, 256);
    EXPECT_EQ((Argb{9, 200, 100, F}), Ch(line[0]));
    // Each call works on what the previous one left: the first, at 256, changes nothing, so 200
    // here becomes (200 * 64) >> 8 = 50. Zero has to come last because black cannot be brightened
    // again.
    MixAmbientLight(line, 1, 64);
    EXPECT_EQ((Argb{9, 50, 25, F / 4}), Ch(line[0]));
    MixAmbientLight(line, 1, 0);
    EXPECT_EQ((Argb{9, 0, 0, 0}), Ch(line[0]));
}

TEST(ApplyModeMenus, Conversions) {
    for (int m = 0; m < 256; ++m) {
        // Composite values 21 to 26 move up to 29 to 34, stepping over numbers with other meanings
        // in the line functions; all the others pass through, even those beyond the menu. Light
        // values above 22 fall back to 0.
        const int composite = m >= 21 && m <= 26 ? m + 8 : m;
        EXPECT_EQ(composite, ConvertCompositeApplyMode(CompositeApplyMode(m))) << m;
        EXPECT_EQ(m <= 22 ? m : 0, ConvertLightApplyMode(LightApplyMode(m))) << m;
    }
    auto items = [](const char* menu) {
        // Entries are separated by bars, so there is one more entry than bars. The 27 and 23 below
        // match the values 0 to 26 and 0 to 22.
        int n = 1;
        for (const char* c = menu; *c; ++c)
            n += *c == '|';
        return n;
    };
    EXPECT_EQ(27, items(kCompositeApplyModeMenu));
    EXPECT_EQ(23, items(kLightApplyModeMenu));
    EXPECT_EQ(22, items(kLightApplyModeMenuNoOpacity));
}

TEST(BlendWeights, FromPercentScale) {
    // In 8-bit the conversion changes nothing; in 16-bit 256 becomes 0x8000 and 128 becomes
    // 0x4000.
    EXPECT_EQ(long(W), BlendWeightFrom256(256));
    EXPECT_EQ(long(W / 2), BlendWeightFrom256(128));
    EXPECT_EQ(0, BlendWeightFrom256(0));
    EXPECT_EQ(W, kBlendWeightFull);
}

} // namespace
